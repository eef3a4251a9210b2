#include "engine/FileLayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/UserDefault.h"

namespace engine {

// mode counts only when flags ask for the file to be created; the process umask then trims it.
int FileLayer::open(const std::string& path, int flags, int mode) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// May write fewer bytes than asked without failing, so the caller has to go on from the returned
// count.
long FileLayer::write(int fd, const void* data, size_t size) {
    ssize_t n;
    do n = ::write(fd, data, size);
    while (n < 0 && errno == EINTR);
    return long(n);
}

int FileLayer::fsync(int fd) { return ::fsync(fd); }
// Not repeated after EINTR: Linux has already freed the number, and a second close could hit a
// file another thread just opened.
int FileLayer::close(int fd) { return ::close(fd); }
int FileLayer::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

// Flushes the folder's own entries. After a rename, syncing the file alone does not make its new
// name survive a power cut.
int FileLayer::fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = ::fsync(fd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

bool FileLayer::readWhole(const std::string& path, std::string& out) {
    out.clear();
    // Look before opening: opening a FIFO waits for a writer, a device may never end.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    int fd;
    // O_NONBLOCK keeps this open from hanging if the path has become a FIFO since the stat.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // It may have been swapped for something else since the look.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(UserDefault::kMaxFileBytes)) {
        ::close(fd);
        errno = S_ISREG(st.st_mode) ? EFBIG : EINVAL;
        return false;
    }
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
        // Checked again while reading, because the file may grow after the fstat. On failure out
        // keeps what was read so far, so go by the return value.
        if (out.size() > UserDefault::kMaxFileBytes) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
    }
    ::close(fd);
    return true;
}

// lstat looks at the link itself, so a dangling link counts as existing.
bool FileLayer::exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

int FileLayer::unlink(const std::string& path) { return ::unlink(path.c_str()); }

FileLayer::Kind FileLayer::kind(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        // Something we may not look at is tried as a file; reading it says why it fails.
        return errno == ENOENT || errno == ENOTDIR ? Kind::NONE : Kind::FILE;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return Kind::OTHER;   // a dangling link
    // For a link, st now describes its target: a link to a regular file is FILE, one to a folder
    // is OTHER.
    return S_ISREG(st.st_mode) ? Kind::FILE : Kind::OTHER;
}

// Gives bare names in the order the system returns them, subfolders included. A folder that can't
// be opened gives the same empty list as an empty one.
std::vector<std::string> FileLayer::list(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

int FileLayer::makeFolders(const std::string& folder) {
    std::string path;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if ((i == folder.size() || folder[i] == '/') && !path.empty()) {
            // Folders made here hold the player's progress: theirs alone, whatever the umask.
            if (::mkdir(path.c_str(), 0700) == 0)
                ::chmod(path.c_str(), 0700);
            else if (errno != EEXIST)
                return -1;
        }
        if (i < folder.size()) path += folder[i];
    }
    return 0;
}

int FileLayer::lock(const std::string& path, bool wait) {
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY;
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    while (fd < 0 && errno == EINTR);
    // A read-only folder may still hold the lock file; a read-only descriptor locks too.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if ((st.st_mode & 0777) != 0600 && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);   // whatever the umask made it
    int rc;
    do rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Closing, not LOCK_UN: a forked child closing its copy must not free its parent's lock.
// A close that reports a failure may have left the descriptor open (where the system
// does not free it, or under fault injection): the lock is then let go by hand, or this
// process would wait for its own lock at the next write.
void FileLayer::unlock(int handle) {
    if (handle >= 0 && ::close(handle) != 0 && errno != EBADF) ::flock(handle, LOCK_UN);
}

}  // namespace engine
