#pragma once
// Stored settings: text and integer values by key, kept in one file that survives
// restarts, power cuts, a full disk and a second process on the same folder.
//
// Every write is one change: under the folder's lock (an advisory lock on
// "<file>.lock") the store reads what the disk holds now, applies the change, writes the
// whole state with a higher generation and a checksum to a temporary file of its own
// ("<file>.<pid>.tmp"), flushes it, keeps the current good file as "<file>.bak", renames
// the new one into place and flushes the folder. At every moment the file, its backup or
// a complete temporary file holds a whole state, and a start-up takes the newest
// complete one. A write that fails, or that would pass the size limit, changes nothing,
// on the disk or in memory. A damaged file, or anything but a file at one of the
// store's names, is moved aside (kept, never overwritten) with one log line.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/FileLayer.h"

namespace engine {

class UserDefault {
public:
    // The largest settings file written or read, in bytes. A write past it is refused.
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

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
    // Each set writes the file at once (or at the end of the open batch). Returns false
    // when the write was refused: the disk failed or the file would pass kMaxFileBytes.
    // A refused write changes nothing; the store keeps what the disk holds.
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setIntegerForKey(const std::string& key, int value);
    // A change decided on what the disk holds when it is written, under the folder's
    // lock: `update` gets the stored text (nullptr for none) and returns the new one.
    // Another process's write since this store last read is built on, never undone.
    // `update` may run more than once (for reads in a batch, and at the write).
    using Update = std::function<std::string(const std::string* stored)>;
    bool updateStringForKey(const std::string& key, const Update& update);
    bool flush();
    // Why the last refused write was refused ("" after one that succeeded).
    std::string lastWriteFailure() const;
    bool hasKey(const std::string& key) const;

    // Sets between beginBatch() and the matching endBatch() reach the disk as one write
    // when the outermost batch ends: all of them, or none when that write is refused.
    // Reads see them at once. endBatch() answers whether the write succeeded.
    void beginBatch();
    bool endBatch();

    // For a platform that keeps the file in a place of its own besides the folder (the
    // browser's IndexedDB, shared by every tab of the site): the changes written since
    // they were last published there are kept, so that they can be applied again on what
    // another copy published meanwhile.
    // Set before the first write (it holds for every instance).
    static void keepUnpublished(bool keep);
    size_t unpublishedCount() const;
    // The file now holds the shared state (the platform wrote it there): take it as the
    // state, apply the unpublished changes on it and write the result. False when that
    // write was refused. `count`: how many changes the file holds; once it is published,
    // forgetPublished() with that count.
    bool rebaseOnFile(size_t& count);
    void forgetPublished(size_t count);

    // Takes the folder's lock for as long as this store lives, so that no other process
    // writes there meanwhile (their writes wait for it). False when another process
    // holds it already. A folder that cannot hold a lock file (read-only) answers true.
    bool holdLock();

    UserDefault();
    ~UserDefault();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
