#pragma once
// Stored settings: text and integer values by key, kept in one file that survives
// restarts. Every set writes the whole file through a temporary file, flushed and
// renamed over the old one (then the folder is flushed), so a kill at any moment
// leaves either the old or the new file. A damaged file is moved aside (kept, never
// overwritten), one log line says so, and the last good copy (a backup kept beside
// it) or else an empty store is used.
#include <map>
#include <memory>
#include <string>

namespace engine {

// The file operations the store uses; tests swap in one that fails on purpose.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    virtual int open(const std::string& path, int flags, int mode);
    virtual long write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int fsyncFolder(const std::string& folder);
    virtual bool readWhole(const std::string& path, std::string& out);
    virtual bool exists(const std::string& path);
    virtual int unlink(const std::string& path);
};

class UserDefault {
public:
    static UserDefault* getInstance();
    // Where the store lives; call before the first getInstance() use (the platform
    // does: the per-user data folder, or --data-dir). Reloads if already loaded.
    static void setFilePath(const std::string& path);
    static std::string getFilePath();
    // Replaces the file operations (nullptr restores the real ones); for tests.
    static void setFileLayer(FileLayer* layer);
    // Drops the instance so the next getInstance() reads the file again.
    static void destroyInstance();

    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    int getIntegerForKey(const std::string& key, int defaultValue);
    // Each set writes the file at once. Returns false when the write failed (the value
    // is kept in memory and written again with the next set or flush).
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setIntegerForKey(const std::string& key, int value);
    bool flush();
    bool hasKey(const std::string& key) const;

    UserDefault();
    ~UserDefault();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
