/*
 * Serves assets from the file system: exists accepts regular files alone, so a directory does not
 * count, and read appends 64 KiB chunks and leaves the string empty when it returns false.
 */
#include "engine/AssetSource.h"

#include <sys/stat.h>

#include <cstdio>

namespace engine {

bool FileSystemAssetSource::exists(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystemAssetSource::read(const std::string& path, std::string& bytes) const {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace engine
