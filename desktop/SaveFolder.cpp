/*
 * Works out the current and the older save folder from the environment and moves the older one's
 * contents across once. moveOldSaveFolder checks cheaply first, then takes ParentLock and checks
 * again before it changes anything. It tries a plain rename, and falls to moveByCopy when the two
 * folders lie on different file systems or the caller asks for a copy. The copy is built under a
 * temporary name and flushed by copyFlushed before it takes the final name, and the old tree is
 * deleted last. Errors come back through error codes and end as a SaveMoveResult.
 */
#include "SaveFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

const char* const kFolderName = "sugar-swap";
const char* const kOldFolder = "CandyStudio/CandyGame";
const char* const kCopySuffix = ".moving";   // the copy in progress, beside the new folder

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Stops at one character, so "/" stays the root instead of becoming an empty path.
std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Goes through a fresh descriptor because the copying calls leave none to sync; fsync covers the
// file's data whichever descriptor wrote it.
bool flush(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool flushFolder(const fs::path& folder) { return flush(folder.string(), O_RDONLY | O_DIRECTORY); }

// False for a missing folder or one that cannot be read, so doubt counts as "holds something" and
// the caller does not remove it.
bool isEmptyFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder, ec) && fs::is_empty(folder, ec) && !ec;
}

// Copies the tree and flushes every file and folder of the copy to the disk.
bool copyFlushed(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_directory(to, ec);
    if (ec) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        fs::path target = to / entry.path().filename();
        if (entry.is_directory(ec)) {
            if (!copyFlushed(entry.path(), target, ec)) return false;
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
            if (!flush(target.string(), O_RDONLY)) {
                ec = std::error_code(errno, std::generic_category());
                return false;
            }
        }
    }
    // An iterator that fails to open gives a loop with no rounds; without this check an unreadable
    // folder would pass for an empty one.
    if (ec) return false;
    flushFolder(to);
    return true;
}

SaveMoveResult moveByCopy(const fs::path& from, const fs::path& to) {
    fs::path copy = to.string() + kCopySuffix;
    std::error_code ec;
    fs::remove_all(copy, ec);   // what an interrupted start left
    if (!copyFlushed(from, copy, ec)) {
        engine::logWarning("saves: cannot copy %s to %s (%s); the old folder stays in use", from.c_str(),
                           copy.c_str(), ec.message().c_str());
        fs::remove_all(copy, ec);
        return SaveMoveResult::FAILED;
    }
    // Both names share a parent, so this rename stays on one file system and the finished tree
    // appears in a single step.
    fs::rename(copy, to, ec);
    if (ec) {
        engine::logWarning("saves: cannot put %s in place (%s); the old folder stays in use", to.c_str(),
                           ec.message().c_str());
        fs::remove_all(copy, ec);
        return SaveMoveResult::FAILED;
    }
    // The new name has to reach the disk before the old tree is deleted, or a power cut could lose
    // both.
    flushFolder(to.parent_path());
    fs::remove_all(from, ec);
    flushFolder(from.parent_path());
    return SaveMoveResult::MOVED;
}

// The parent folder of the new one, locked while the move is looked at and made: two
// first starts at once take turns, and the second finds the move done.
class ParentLock {
public:
    explicit ParentLock(const fs::path& parent) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        // The descriptor carries the lock, so it stays open for the object's lifetime, and closing
        // it in the destructor lets the next process in.
        fd_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int rc = -1;
        if (fd_ >= 0) {
            // A signal can interrupt the wait for the lock; only that case is tried again.
            do rc = ::flock(fd_, LOCK_EX);
            while (rc != 0 && errno == EINTR);
        }
        if (rc != 0) engine::logInfo("saves: cannot lock %s (%s); moving unguarded", parent.c_str(), std::strerror(errno));
    }
    ~ParentLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ParentLock(const ParentLock&) = delete;
    ParentLock& operator=(const ParentLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

SaveFolders defaultSaveFolders() {
    SaveFolders folders;
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Relative values are ignored, as the XDG rules ask. With XDG_DATA_HOME=/data the current
    // folder is /data/sugar-swap/; with it unset and HOME=/home/u it is
    // /home/u/.local/share/sugar-swap/.
    if (data != nullptr && data[0] == '/') base = data;
    else if (home != nullptr && home[0] == '/') base = std::string(home) + "/.local/share";
    if (base.empty()) return folders;
    base = withSlash(base);
    folders.current = base + kFolderName + "/";
    folders.old = base + kOldFolder + "/";
    return folders;
}

SaveMoveResult moveOldSaveFolder(const std::string& oldFolder, const std::string& currentFolder, SaveMove how) {
    // The trailing slash must go: parent_path() of "/data/sugar-swap/" is "/data/sugar-swap", not
    // "/data", and the copy's suffix would land inside the folder instead of giving
    // "/data/sugar-swap.moving".
    const fs::path from = withoutSlash(oldFolder), to = withoutSlash(currentFolder);
    std::error_code ec;
    fs::path leftover = to.string() + kCopySuffix;
    // The usual start, long after the move: nothing to look at under the lock.
    if (!fs::is_directory(from, ec) && !fs::exists(leftover, ec)) return SaveMoveResult::NOTHING_TO_MOVE;
    const ParentLock lock(to.parent_path());
    // Asked again because another process may have finished the move while this one waited for the
    // lock.
    if (!fs::is_directory(from, ec)) {
        fs::remove_all(leftover, ec);
        return SaveMoveResult::NOTHING_TO_MOVE;
    }
    if (fs::exists(to, ec)) {
        if (!isEmptyFolder(to)) {
            fs::remove_all(leftover, ec);
            engine::logInfo("saves: %s and the older %s both hold saves; using the first, the other is left as it is",
                            to.c_str(), from.c_str());
            return SaveMoveResult::KEPT_BOTH;
        }
        fs::remove(to, ec);   // an empty folder made before (by SDL, by a file manager)
    }
    fs::create_directories(to.parent_path(), ec);

    if (how == SaveMove::RENAME_OR_COPY) {
        fs::rename(from, to, ec);
        if (!ec) {
            flushFolder(to.parent_path());
            flushFolder(from.parent_path());
            fs::remove(from.parent_path(), ec);   // the maker's folder, when nothing else is in it
            engine::logInfo("saves: moved %s to %s", from.c_str(), to.c_str());
            return SaveMoveResult::MOVED;
        }
        // Only a move between file systems goes on to the copy; any other error, such as a refused
        // permission, ends here with the old folder in use.
        if (ec != std::errc::cross_device_link) {
            engine::logWarning("saves: cannot move %s to %s (%s); the old folder stays in use", from.c_str(),
                               to.c_str(), ec.message().c_str());
            return SaveMoveResult::FAILED;
        }
    }
    SaveMoveResult result = moveByCopy(from, to);
    if (result == SaveMoveResult::MOVED) engine::logInfo("saves: copied %s to %s", from.c_str(), to.c_str());
    return result;
}
