#pragma once
// The file operations of the stored settings (engine/UserDefault.h).
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// The file operations the store uses; tests swap in one that fails on purpose.
class FileLayer {
public:
    enum class Kind { NONE, FILE, OTHER };   // OTHER: a folder, a FIFO, a device, a dangling link

    virtual ~FileLayer() = default;
    virtual int open(const std::string& path, int flags, int mode);
    virtual long write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int fsyncFolder(const std::string& folder);
    // The whole of a regular file of at most UserDefault::kMaxFileBytes; never blocks
    // on a FIFO or a device.
    virtual bool readWhole(const std::string& path, std::string& out);
    virtual bool exists(const std::string& path);
    virtual int unlink(const std::string& path);
    // What is at the path (a link to a regular file counts as a file).
    virtual Kind kind(const std::string& path);
    // The names in a folder, without "." and ".."; empty when it cannot be read.
    virtual std::vector<std::string> list(const std::string& folder);
    // Makes the folder and every missing parent.
    virtual int makeFolders(const std::string& folder);
    // An exclusive advisory lock on the file at the path (made when missing): a handle
    // >= 0, or -1 with errno (EWOULDBLOCK while another process holds it and `wait` is
    // false). Released by unlock() or when the process ends.
    virtual int lock(const std::string& path, bool wait);
    virtual void unlock(int handle);
};

}  // namespace engine
