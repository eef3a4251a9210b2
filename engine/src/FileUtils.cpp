#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/Log.h"

namespace engine {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withTrailingSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// True when one of the '/'-separated segments is exactly "..".
bool climbsOut(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never destroyed: loaders may still ask for files while static objects go away.
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::addSearchPath(const std::string& folder, bool front) {
    std::string f = withTrailingSlash(folder);
    if (f.empty()) return;
    for (const auto& existing : searchPaths_)
        if (existing == f) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), f);
    else
        searchPaths_.push_back(f);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    searchPaths_.clear();
    for (const auto& f : folders) addSearchPath(f);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.find('\0') != std::string::npos) {
        log("FileUtils: refusing a file name with a NUL byte (%zu bytes)", name.size());
        return "";
    }
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    if (climbsOut(name)) {
        log("FileUtils: refusing \"%s\": asset names may not climb out with \"..\"", name.c_str());
        return "";
    }
    if (searchPaths_.empty()) return isRegularFile(name) ? name : "";
    for (const auto& folder : searchPaths_) {
        std::string candidate = folder + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::getDataFromFile(const std::string& name, std::string& out) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string out;
    getDataFromFile(name, out);
    return out;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath_ = withTrailingSlash(folder);
}

}  // namespace engine
