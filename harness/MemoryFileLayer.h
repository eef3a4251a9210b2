#pragma once
// Files kept in memory: the stored settings run their real write path (temporary file,
// flush, rename, folder flush) without touching a disk, so a fuzzer can write thousands
// of times a second and a test can look at every file the store left.
#include <fcntl.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "engine/UserDefault.h"

namespace harness {

class MemoryFileLayer : public engine::FileLayer {
public:
    std::map<std::string, std::string> files;   // path -> bytes

    int open(const std::string& path, int flags, int) override {
        auto found = files.find(path);
        if (found == files.end()) {
            if (!(flags & O_CREAT)) return fail(ENOENT);
            files[path];
        } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
            return fail(EEXIST);
        } else if (flags & O_TRUNC) {
            found->second.clear();
        }
        const int fd = nextFd_++;
        open_[fd] = path;
        return fd;
    }
    long write(int fd, const void* data, size_t size) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        files[it->second].append(static_cast<const char*>(data), size);
        return long(size);
    }
    int fsync(int fd) override { return open_.count(fd) ? 0 : fail(EBADF); }
    int close(int fd) override { return open_.erase(fd) ? 0 : fail(EBADF); }
    int rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return fail(ENOENT);
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return 0;
    }
    int fsyncFolder(const std::string&) override { return 0; }
    bool readWhole(const std::string& path, std::string& out) override {
        auto it = files.find(path);
        if (it == files.end()) return fail(ENOENT), false;
        out = it->second;
        return true;
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    int unlink(const std::string& path) override { return files.erase(path) ? 0 : fail(ENOENT); }
    Kind kind(const std::string& path) override { return files.count(path) ? Kind::FILE : Kind::NONE; }
    std::vector<std::string> list(const std::string& folder) override {
        std::vector<std::string> names;
        const std::string prefix = folder + "/";
        for (const auto& file : files)
            if (file.first.compare(0, prefix.size(), prefix) == 0 && file.first.find('/', prefix.size()) == std::string::npos)
                names.push_back(file.first.substr(prefix.size()));
        return names;
    }
    int makeFolders(const std::string&) override { return 0; }
    // One process: the lock is always free.
    int lock(const std::string&, bool) override { return 0; }
    void unlock(int) override {}

private:
    static int fail(int code) {
        errno = code;
        return -1;
    }
    std::map<int, std::string> open_;   // descriptor -> path
    int nextFd_ = 1000;
};

}  // namespace harness
