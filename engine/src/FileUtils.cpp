/*
 * Turns asset names into full paths and reads them through a replaceable AssetSource. Reads and
 * existence checks both go through fullPathForFilename, which refuses unusable names and then
 * tries the search paths in order until the source knows one. An empty path means "not found"
 * throughout. Search folders are stored with a trailing slash, so joining a name is plain
 * concatenation.
 */
#include "engine/FileUtils.h"

#include "engine/Log.h"

namespace engine {

namespace {

// An empty folder stays empty; adding a slash would turn it into the root.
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
        // "a/../b" is caught at its second segment, while "a..b" passes.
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

FileUtils::FileUtils() : source_(std::make_shared<FileSystemAssetSource>()) {}

void FileUtils::setAssetSource(std::shared_ptr<const AssetSource> source) {
    // Null puts the plain file system source back, so source_ is never left empty.
    source_ = source ? std::move(source) : std::make_shared<FileSystemAssetSource>();
}

void FileUtils::addSearchPath(const std::string& folder, bool front) {
    std::string f = withTrailingSlash(folder);
    if (f.empty()) return;
    // A folder already listed keeps its place, even when front is set.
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
    // C file calls stop at a NUL, so they would open a shorter name than the one checked here.
    if (name.find('\0') != std::string::npos) {
        logWarning("FileUtils: refusing a file name with a NUL byte (%zu bytes)", name.size());
        return "";
    }
    // Absolute names skip the search paths.
    if (name[0] == '/') return source_->exists(name) ? name : "";
    if (climbsOut(name)) {
        logWarning("FileUtils: refusing \"%s\": asset names may not climb out with \"..\"", name.c_str());
        return "";
    }
    if (searchPaths_.empty()) return source_->exists(name) ? name : "";
    // The first match wins, so earlier folders override later ones.
    for (const auto& folder : searchPaths_) {
        std::string candidate = folder + name;
        if (source_->exists(candidate)) return candidate;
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
    if (source_->read(path, out)) return true;
    // A failed read may leave part of the data behind; callers get an empty string instead.
    out.clear();
    return false;
}

// A missing file and an empty one both give ""; use getDataFromFile to tell them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string out;
    getDataFromFile(name, out);
    return out;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath_ = withTrailingSlash(folder);
}

}  // namespace engine
