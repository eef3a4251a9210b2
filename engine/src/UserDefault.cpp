#include "engine/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

// --- the file format -----------------------------------------------------------------
//
//   candy-settings 2
//   gen <n>                one more than the state it replaced; the newest state wins
//   s <key> <value>        text value
//   i <key> <value>        integer value
//   end <entries> <fnv1a-64 of every byte above, hex>
//
// Keys and text values are written as ':' followed by the bytes, with every byte
// outside '!'..'~' (and '\') as \xx hex, so a token never holds a space or a newline.
// Files of version 1 (no "gen" line, generation 0) are read too.

namespace {

const char kHeader[] = "candy-settings 2\n";
const char kHeaderVersion1[] = "candy-settings 1\n";

uint64_t fnv1a(const char* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

std::string escapeToken(const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    std::string out = ":";
    for (unsigned char c : s) {
        if (c > ' ' && c <= '~' && c != '\\') {
            out += char(c);
        } else {
            out += '\\';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeToken(const std::string& token, std::string& out) {
    out.clear();
    if (token.empty() || token[0] != ':') return false;
    for (size_t i = 1; i < token.size(); ++i) {
        char c = token[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= token.size()) return false;
        int hi = hexDigit(token[i + 1]), lo = hexDigit(token[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::vector<std::string> splitSpaces(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        words.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return words;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

bool parseGeneration(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 19) return false;   // below 10^19: never wraps
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + uint64_t(c - '0');
    }
    return true;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string& configuredPath() {
    static auto* path = new std::string();
    return *path;
}

FileLayer*& injectedLayer() {
    static FileLayer* layer = nullptr;
    return layer;
}

FileLayer& realLayer() {
    static auto* layer = new FileLayer();
    return *layer;
}

bool& keepingUnpublished() {
    static bool keep = false;
    return keep;
}

UserDefault*& sharedInstance() {
    static UserDefault* instance = nullptr;
    return instance;
}

}  // namespace

struct UserDefault::Impl {
    struct Entry {
        bool isInteger = false;
        std::string text;
        int integer = 0;
    };
    using Entries = std::map<std::string, Entry>;
    // One change of one key, decided on the value the disk holds when it is written
    // (nullptr: none), so that a change made by another process meanwhile is built on.
    struct Change {
        std::string key;
        std::function<Entry(const Entry*)> apply;
    };
    using Changes = std::vector<Change>;
    static std::string textOf(const Entry& e) { return e.isInteger ? std::to_string(e.integer) : e.text; }
    static void applyTo(Entries& all, const Change& change) {
        auto it = all.find(change.key);
        Entry next = change.apply(it == all.end() ? nullptr : &it->second);
        all[change.key] = std::move(next);
    }

    // What one of the store's files held when it was looked at.
    enum class Read { MISSING, VALID, DAMAGED, UNREADABLE, NOT_A_FILE };
    struct Found {
        std::string file;
        Read read = Read::MISSING;
        Entries entries;
        uint64_t generation = 0;
        uint64_t checksum = 0;
        bool known = false;   // the state in memory; its entries were not parsed again
        int error = 0;        // why it could not be read (UNREADABLE)
        bool valid() const { return read == Read::VALID; }
    };
    // The file, its backup (looked at only when the file is not valid) and every
    // temporary file a write left behind.
    struct Scan {
        Found main, backup;
        std::vector<Found> temps;

        // The newest whole state: the file, unless a complete temporary file is newer
        // (a kill before its rename); without a valid file, the newest of the backup and
        // the temporary files (a kill between the two renames; a temporary file is newer
        // than the backup even when both come from a game that wrote no generations).
        const Found* newest() const {
            const Found* best = main.valid() ? &main : backup.valid() ? &backup : nullptr;
            for (const Found& t : temps)
                if (t.valid() && (best == nullptr || t.generation > best->generation ||
                                  (best == &backup && t.generation == backup.generation)))
                    best = &t;
            return best;
        }
    };

    Entries entries;            // the state on the disk, as last read or written
    uint64_t generation = 0;    // of that state
    uint64_t checksum = 0;      // of the file that held it; 0 for none
    Changes pending;            // the open batch's changes, not yet written
    Changes unpublished;        // written, not yet published (keepUnpublished)
    int batchDepth = 0;
    std::string path;
    bool loaded = false;
    bool warnedNoPath = false;
    bool warnedWaiting = false;
    // Set while the settings file is there but cannot be read (no descriptors left, no
    // permission, an I/O error): a write would replace a state we never saw, so every
    // write is refused with this reason until a read succeeds.
    std::string unreadable;
    std::string lastFailure;   // of the last write; "" when it succeeded
    int heldLock = -1;          // the folder's lock, kept for the store's life (holdLock)
    FileLayer* heldLayer = nullptr;

    ~Impl() {
        if (heldLock >= 0) heldLayer->unlock(heldLock);
    }

    FileLayer& fs() { return injectedLayer() ? *injectedLayer() : realLayer(); }
    std::string folder() const { return folderOf(path); }
    std::string backupName() const { return path + ".bak"; }
    std::string lockName() const { return path + ".lock"; }
    // Unique to this process: two processes never write one temporary file.
    std::string tempName() const { return path + "." + std::to_string(::getpid()) + ".tmp"; }

    // "<file>.tmp" (an older game's) and "<file>.<pid>.tmp".
    std::vector<std::string> tempFiles() {
        const std::string base = nameOf(path);
        std::vector<std::string> out;
        for (const std::string& name : fs().list(folder())) {
            if (name == base + ".tmp") {
                out.push_back(folder() + "/" + name);
                continue;
            }
            if (!startsWith(name, base + ".") || !endsWith(name, ".tmp")) continue;
            const std::string middle = name.substr(base.size() + 1, name.size() - base.size() - 5);
            if (!middle.empty() && middle.find_first_not_of("0123456789") == std::string::npos)
                out.push_back(folder() + "/" + name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string serialize(const Entries& all, uint64_t gen, uint64_t& sum) {
        std::string body = kHeader;
        body += "gen " + std::to_string(gen) + "\n";
        for (const auto& [key, e] : all) {
            if (e.isInteger)
                body += "i " + escapeToken(key) + " " + std::to_string(e.integer) + "\n";
            else
                body += "s " + escapeToken(key) + " " + escapeToken(e.text) + "\n";
        }
        sum = fnv1a(body.data(), body.size());
        char end[64];
        std::snprintf(end, sizeof end, "end %zu %016llx\n", all.size(), (unsigned long long)sum);
        return body + end;
    }

    // Parses a whole file; false when it is not exactly a file we wrote. A file whose
    // checksum is `known` holds the state in memory: its entries are not parsed again.
    static bool deserialize(const std::string& data, Found& f, uint64_t known = 0) {
        f.entries.clear();
        f.generation = 0;
        size_t pos = 0;
        const bool version2 = startsWith(data, kHeader);
        if (version2)
            pos = sizeof kHeader - 1;
        else if (startsWith(data, kHeaderVersion1))
            pos = sizeof kHeaderVersion1 - 1;
        else
            return false;
        if (data.back() != '\n') return false;
        const size_t endLine = data.rfind('\n', data.size() - 2);
        if (endLine == std::string::npos || endLine + 1 < pos) return false;
        const size_t bodyLen = endLine + 1;
        std::vector<std::string> last = splitSpaces(data.substr(bodyLen, data.size() - bodyLen - 1));
        if (last.size() != 3 || last[0] != "end" || last[2].size() != 16) return false;
        f.checksum = fnv1a(data.data(), bodyLen);
        char sum[17];
        std::snprintf(sum, sizeof sum, "%016llx", (unsigned long long)f.checksum);
        if (last[2] != sum) return false;
        if (version2) {
            const size_t nl = data.find('\n', pos);
            if (nl >= bodyLen) return false;
            std::vector<std::string> w = splitSpaces(data.substr(pos, nl - pos));
            if (w.size() != 2 || w[0] != "gen" || !parseGeneration(w[1], f.generation)) return false;
            pos = nl + 1;
        }
        if (known != 0 && f.checksum == known) {
            f.known = true;
            return true;
        }
        while (pos < bodyLen) {
            const size_t nl = data.find('\n', pos);
            std::vector<std::string> w = splitSpaces(data.substr(pos, nl - pos));
            pos = nl + 1;
            Entry e;
            std::string key;
            if (w.size() != 3 || !unescapeToken(w[1], key)) return false;
            if (w[0] == "i") {
                e.isInteger = true;
                if (!parseInt(w[2], e.integer)) return false;
            } else if (w[0] == "s") {
                if (!unescapeToken(w[2], e.text)) return false;
            } else {
                return false;
            }
            f.entries[key] = e;
        }
        return std::to_string(f.entries.size()) == last[1];
    }

    Found look(const std::string& file) {
        Found f;
        f.file = file;
        switch (fs().kind(file)) {
            case FileLayer::Kind::NONE: f.read = Read::MISSING; break;
            case FileLayer::Kind::OTHER: f.read = Read::NOT_A_FILE; break;
            case FileLayer::Kind::FILE: {
                std::string data;
                if (readRetrying(file, data, f.error))
                    f.read = deserialize(data, f, checksum) ? Read::VALID : Read::DAMAGED;
                else if (f.error == EFBIG)
                    f.read = Read::DAMAGED;   // its size is wrong: no file of ours is that large
                else if (f.error == ENOENT)
                    f.read = Read::MISSING;   // removed since the look
                else
                    f.read = Read::UNREADABLE;
                break;
            }
        }
        if (!f.valid()) {
            f.entries.clear();
            f.generation = f.checksum = 0;
        }
        return f;
    }

    // A failed open or read is most often passing (descriptors or memory short for a
    // moment, a signal): tried again briefly before the file counts as unreadable.
    bool readRetrying(const std::string& file, std::string& data, int& error) {
        static const int kWaitsMs[] = {0, 2, 10, 40};
        for (int wait : kWaitsMs) {
            if (wait > 0) ::usleep(useconds_t(wait) * 1000);
            if (fs().readWhole(file, data)) return true;
            error = errno;
            if (error == EFBIG || error == ENOENT || error == EISDIR || error == EINVAL) return false;
        }
        return false;
    }

    // Whether the scan saw a file that holds a state it could not read: the file itself,
    // or the backup when the file is not whole. Writing then would lose that state.
    bool blockedBy(const Scan& s, std::string& why) const {
        const Found* f = s.main.read == Read::UNREADABLE ? &s.main
                         : !s.main.valid() && s.backup.read == Read::UNREADABLE ? &s.backup
                                                                                   : nullptr;
        if (f == nullptr) return false;
        why = "\"" + f->file + "\" is there but could not be read (" + std::strerror(f->error) +
              "); writes are refused so that it is not replaced";
        return true;
    }

    Scan scan() {
        Scan s;
        s.main = look(path);
        if (!s.main.valid()) s.backup = look(backupName());
        for (const std::string& t : tempFiles()) s.temps.push_back(look(t));
        return s;
    }

    static const char* describe(Read r) {
        switch (r) {
            case Read::MISSING: return "missing";
            case Read::VALID: return "valid";
            case Read::DAMAGED: return "damaged";
            case Read::UNREADABLE: return "unreadable";
            case Read::NOT_A_FILE: return "not a file";
        }
        return "?";
    }

    // Moves a file (or whatever sits at the name) to "<name>.damaged-<n>" with a fresh n;
    // never overwrites.
    bool moveAside(const std::string& file, std::string& where) {
        for (int n = 1; n < 100000; ++n) {
            std::string candidate = file + ".damaged-" + std::to_string(n);
            if (fs().exists(candidate)) continue;
            if (fs().rename(file, candidate) != 0) return false;
            where = candidate;
            return true;
        }
        return false;
    }

    // Anything but a file at one of the store's names would refuse every write.
    void clearObstacle(const std::string& name) {
        if (fs().kind(name) != FileLayer::Kind::OTHER) return;
        std::string aside;
        if (moveAside(name, aside))
            logWarning("UserDefault: \"%s\" was not a file; moved it aside to \"%s\"", name.c_str(), aside.c_str());
    }

    // The data folder went away while the game ran (or never was): make it again.
    bool remakeFolder() {
        if (fs().makeFolders(folder()) != 0) return false;
        logInfo("UserDefault: the data folder \"%s\" was missing; made it", folder().c_str());
        if (heldLock >= 0) {
            // The held lock went with the old folder: take the new folder's.
            heldLayer->unlock(heldLock);
            heldLayer = &fs();
            heldLock = fs().lock(lockName(), false);
        }
        return true;
    }

    // Takes the folder's lock: a handle, or -1 with the reason (errno EWOULDBLOCK when
    // another process holds it and `wait` is false). A link, a file this user may not
    // open or anything but a file at the lock's name would let a second process past
    // it: it is moved aside (kept, one log line) and the lock taken on a fresh file.
    int takeLock(bool wait, bool makeFolder, std::string& why) {
        const std::string name = lockName();
        int err = 0;
        for (int attempt = 0; attempt < 4; ++attempt) {
            int handle = fs().lock(name, false);
            if (handle >= 0) return handle;
            err = errno;
            if (err == EWOULDBLOCK) {
                if (!wait) {
                    why = "another process holds the data folder \"" + folder() + "\"";
                    errno = EWOULDBLOCK;
                    return -1;
                }
                if (!warnedWaiting)
                    logWarning("UserDefault: another process is using the data folder \"%s\"; waiting for it",
                               folder().c_str());
                warnedWaiting = true;
                handle = fs().lock(name, true);
                if (handle >= 0) return handle;
                err = errno;
                continue;
            }
            if (err == ENOENT && makeFolder && remakeFolder()) continue;
            // Only what is wrong with the thing at the name is moved aside; a lock that
            // fails otherwise (an I/O error, no locks left) may still be held by another
            // process on that very file.
            const bool odd = err == ELOOP || err == EACCES || err == EPERM || err == EINVAL || err == ENXIO || err == EISDIR;
            if (!odd || !fs().exists(name)) break;
            std::string aside;
            if (!moveAside(name, aside)) {
                err = errno;
                break;
            }
            logWarning("UserDefault: the folder's lock \"%s\" was a link, not a file or could not be opened (%s); "
                       "moved it aside to \"%s\"",
                       name.c_str(), std::strerror(err), aside.c_str());
        }
        why = "cannot take the folder's lock \"" + name + "\": " + std::strerror(err);
        errno = err;
        return -1;
    }

    // The folder's lock for one load or one write, unless the store holds it for good.
    class FolderLock {
    public:
        explicit FolderLock(Impl& store) : store_(store) {}
        ~FolderLock() {
            if (handle_ >= 0) store_.fs().unlock(handle_);
        }
        FolderLock(const FolderLock&) = delete;
        FolderLock& operator=(const FolderLock&) = delete;

        // Waits while another process holds it. A load goes on without it (a read-only
        // folder has no lock file to take); a write is refused without it.
        void take(bool makeFolder) {
            if (store_.heldLock >= 0) return;
            handle_ = store_.takeLock(true, makeFolder, why_);
        }
        bool held() const { return handle_ >= 0 || store_.heldLock >= 0; }
        const std::string& why() const { return why_; }

    private:
        Impl& store_;
        int handle_ = -1;
        std::string why_;
    };

    void adopt(const Found& f) {
        if (f.known && f.checksum == checksum && f.generation == generation) return;
        entries = f.entries;
        generation = f.generation;
        checksum = f.checksum;
    }

    // Gives the newest state, found in a temporary file, the file's name.
    bool promote(const Found& temp, const Scan& s) {
        if (s.main.valid()) {
            clearObstacle(backupName());
            if (fs().rename(path, backupName()) != 0) return false;
        }
        if (fs().rename(temp.file, path) != 0) return false;
        fs().fsyncFolder(folder());
        return true;
    }

    void load() {
        loaded = true;
        entries.clear();
        generation = checksum = 0;
        if (path.empty()) return;
        FolderLock lock(*this);
        lock.take(false);
        const Scan s = scan();
        const Found* best = s.newest();
        std::vector<std::string> notes;   // what this start found, in one log line
        unreadable.clear();
        const bool blocked = blockedBy(s, unreadable);

        if (blocked) {
            // Only a file whose bytes were read and are wrong is damaged: this one stays
            // where it is, and the next start (or write) reads it again.
            notes.push_back(unreadable);
            if (best != nullptr) notes.push_back("showing \"" + best->file + "\" meanwhile");
            adopt(best != nullptr ? *best : Found());
            std::string line;
            for (const std::string& note : notes) line += (line.empty() ? "" : "; ") + note;
            logWarning("UserDefault: %s", line.c_str());
            return;
        }
        if (s.main.read != Read::MISSING && !s.main.valid()) {
            std::string aside;
            notes.push_back(std::string("settings file ") + describe(s.main.read) +
                            (moveAside(path, aside) ? " (kept as \"" + aside + "\")" : " (could not be moved aside)"));
        } else if (s.main.read == Read::MISSING && (best != nullptr || s.backup.read != Read::MISSING)) {
            notes.push_back("settings file missing");
        }
        if (s.backup.read == Read::DAMAGED || s.backup.read == Read::NOT_A_FILE) {
            std::string aside;
            notes.push_back(std::string("backup ") + describe(s.backup.read) +
                            (moveAside(s.backup.file, aside) ? " (kept as \"" + aside + "\")" : ""));
        }
        if (best != nullptr) adopt(*best);
        if (best != nullptr && best != &s.main && best != &s.backup) {
            notes.push_back("recovered the newest complete write \"" + best->file + "\"" +
                            (promote(*best, s) ? "" : " (could not give it the file's name)"));
        } else if (best == &s.backup) {
            notes.push_back("using the backup \"" + s.backup.file + "\"");
        } else if (best == nullptr && !notes.empty()) {
            const bool told = s.backup.read == Read::DAMAGED || s.backup.read == Read::NOT_A_FILE;
            notes.push_back(told ? std::string("starting with empty settings")
                                 : std::string("backup ") + describe(s.backup.read) + ", starting with empty settings");
        }
        // The other temporary files are writes that never finished, or older states.
        int removed = 0;
        if (lock.held())
            for (const Found& t : s.temps)
                if (&t != best && t.read != Read::NOT_A_FILE && fs().unlink(t.file) == 0) ++removed;
        if (removed > 0) notes.push_back("removed " + std::to_string(removed) + " unfinished write(s)");

        if (notes.empty()) return;
        std::string line;
        for (const std::string& note : notes) line += (line.empty() ? "" : "; ") + note;
        logWarning("UserDefault: %s", line.c_str());
    }

    void ensureLoaded() {
        if (!loaded) load();
    }

    // Creates this process's temporary file, making way for it if needed.
    int createTemp(const std::string& tmp) {
        int fd = -1;
        for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
            fd = fs().open(tmp, O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY, 0600);
            if (fd >= 0) {
                // Progress is the player's own: readable by them alone, whatever the umask.
                ::fchmod(fd, 0600);
                break;
            }
            if (errno == EEXIST) {
                // A file: left by an older process of our number, and read by the scan
                // before this write. Anything else is an obstacle to keep aside.
                if (fs().kind(tmp) == FileLayer::Kind::FILE)
                    fs().unlink(tmp);
                else
                    clearObstacle(tmp);
                continue;
            }
            if (errno != ENOENT || !remakeFolder()) break;
        }
        return fd;
    }

    bool writeTemp(const std::string& tmp, const std::string& data, std::string& failure) {
        const int fd = createTemp(tmp);
        if (fd < 0) {
            failure = "cannot create \"" + tmp + "\": " + std::strerror(errno);
            return false;
        }
        size_t done = 0;
        while (done < data.size()) {
            long n = fs().write(fd, data.data() + done, data.size() - done);
            if (n <= 0) {
                failure = "cannot write \"" + tmp + "\": " + std::strerror(n < 0 ? errno : EIO);
                fs().close(fd);
                fs().unlink(tmp);
                return false;
            }
            done += size_t(n);
        }
        if (fs().fsync(fd) != 0) {
            failure = "cannot flush \"" + tmp + "\": " + std::strerror(errno);
            fs().close(fd);
            fs().unlink(tmp);
            return false;
        }
        if (fs().close(fd) != 0) {
            failure = "cannot close \"" + tmp + "\": " + std::strerror(errno);
            fs().unlink(tmp);
            return false;
        }
        return true;
    }

    // One change: under the folder's lock, what the disk holds now plus `changes`,
    // written whole. False (with the reason) when it did not reach its place; then
    // nothing of `changes` is kept.
    bool commit(const Changes& changes, std::string& failure, bool fresh = true) {
        FolderLock lock(*this);
        lock.take(true);
        if (!lock.held()) {
            failure = lock.why();
            return false;
        }
        const Scan s = scan();
        if (blockedBy(s, unreadable)) {
            failure = unreadable;
            return false;
        }
        if (!unreadable.empty()) logWarning("UserDefault: the settings file can be read again; writes go on");
        unreadable.clear();
        uint64_t top = generation;
        if (const Found* newest = s.newest()) {
            // Another process wrote since we last looked: build on its state.
            if (newest->generation > generation || (newest->generation == generation && newest->checksum != checksum))
                adopt(*newest);
            for (const Found* f : {&s.main, &s.backup}) top = std::max(top, f->generation);
            for (const Found& t : s.temps) top = std::max(top, t.generation);
        }
        Entries next = entries;
        for (const Change& change : changes) applyTo(next, change);
        uint64_t sum = 0;
        const std::string data = serialize(next, top + 1, sum);
        if (data.size() > kMaxFileBytes) {
            failure = "the settings file would grow to " + std::to_string(data.size()) + " bytes, past the limit of " +
                      std::to_string(kMaxFileBytes);
            return false;
        }
        const std::string tmp = tempName();
        if (!writeTemp(tmp, data, failure)) return false;

        // Make way: a good file becomes the backup; anything else there is kept aside.
        if (s.main.valid()) {
            clearObstacle(backupName());
            if (fs().rename(path, backupName()) != 0) {
                failure = "cannot keep the backup \"" + backupName() + "\": " + std::strerror(errno);
                fs().unlink(tmp);
                return false;
            }
        } else if (s.main.read != Read::MISSING) {
            std::string aside;
            if (moveAside(path, aside))
                logWarning("UserDefault: moved an unreadable \"%s\" aside to \"%s\"", path.c_str(), aside.c_str());
        }
        if (fs().rename(tmp, path) != 0) {
            // The backup (or a newer temporary file) holds the state before this write.
            failure = "cannot rename \"" + tmp + "\" over \"" + path + "\": " + std::strerror(errno);
            fs().unlink(tmp);
            return false;
        }
        entries = std::move(next);
        generation = top + 1;
        checksum = sum;
        if (keepingUnpublished() && fresh) unpublished.insert(unpublished.end(), changes.begin(), changes.end());
        // Under the lock no one else is writing: the other temporary files are dead
        // writes, and the newest of them is part of this state.
        for (const Found& t : s.temps)
            if (t.read != Read::NOT_A_FILE && t.read != Read::UNREADABLE) fs().unlink(t.file);
        // The new file is in place: every later read, here or in another process, sees
        // it. Only a power cut before the folder reaches the disk could still undo it,
        // so the write counts as done (undoing the rename could fail the same way).
        if (fs().fsyncFolder(folder()) != 0)
            logWarning("UserDefault: the new settings are in place, but their folder \"%s\" could not be flushed "
                       "(%s); a power cut now could still lose them",
                       folder().c_str(), std::strerror(errno));
        return true;
    }

    bool save(const char* what, const std::string& keys, const Changes& changes) {
        if (path.empty()) {
            // No file at all: a store in memory by choice (the platform found no folder).
            for (const Change& change : changes) applyTo(entries, change);
            if (!warnedNoPath) logWarning("UserDefault: no settings file is set; values are kept in memory only");
            warnedNoPath = true;
            return false;
        }
        std::string failure;
        lastFailure.clear();
        if (commit(changes, failure)) return true;
        logWarning("UserDefault: %s %s not stored: %s", what, keys.c_str(), failure.c_str());
        lastFailure = failure;
        return false;
    }

    bool change(const char* what, Change c) {
        ensureLoaded();
        if (batchDepth > 0) {
            pending.push_back(std::move(c));
            return true;
        }
        const std::string keys = "\"" + c.key + "\"";
        return save(what, keys, Changes{std::move(c)});
    }

    bool set(const char* what, const std::string& key, const Entry& e) {
        return change(what, Change{key, [e](const Entry*) { return e; }});
    }

    // The value a read sees: what the disk held, then the open batch's changes.
    bool find(const std::string& key, Entry& out) {
        ensureLoaded();
        auto it = entries.find(key);
        bool found = it != entries.end();
        if (found) out = it->second;
        for (const Change& c : pending) {
            if (c.key != key) continue;
            out = c.apply(found ? &out : nullptr);
            found = true;
        }
        return found;
    }
};

UserDefault* UserDefault::getInstance() {
    UserDefault*& instance = sharedInstance();
    if (!instance) instance = new UserDefault();
    return instance;
}

void UserDefault::setFilePath(const std::string& path) {
    configuredPath() = path;
    if (sharedInstance()) destroyInstance();
}

std::string UserDefault::getFilePath() {
    if (!configuredPath().empty()) return configuredPath();
    std::string writable = FileUtils::getInstance()->getWritablePath();
    return writable.empty() ? std::string() : writable + "settings.dat";
}

void UserDefault::setFileLayer(FileLayer* layer) { injectedLayer() = layer; }

void UserDefault::destroyInstance() {
    delete sharedInstance();
    sharedInstance() = nullptr;
}

UserDefault::UserDefault() : impl_(new Impl) { impl_->path = getFilePath(); }

UserDefault::~UserDefault() = default;

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Impl::Entry e;
    return impl_->find(key, e) ? Impl::textOf(e) : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    Impl::Entry e;
    if (!impl_->find(key, e)) return defaultValue;
    if (e.isInteger) return e.integer;
    // A text value counts by its leading digits, like the platform stores do.
    const std::string& s = e.text;
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t digits = i + ((i < s.size() && (s[i] == '-' || s[i] == '+')) ? 1 : 0);
    if (digits >= s.size() || s[digits] < '0' || s[digits] > '9') return defaultValue;
    errno = 0;
    long long v = std::strtoll(s.c_str() + i, nullptr, 10);
    if (errno != 0 || v < INT_MIN || v > INT_MAX) return defaultValue;
    return int(v);
}

bool UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    Impl::Entry e;
    e.text = value;
    return impl_->set("text", key, e);
}

bool UserDefault::updateStringForKey(const std::string& key, const Update& update) {
    return impl_->change("text", Impl::Change{key, [update](const Impl::Entry* stored) {
                             Impl::Entry e;
                             if (stored == nullptr) {
                                 e.text = update(nullptr);
                             } else {
                                 const std::string before = Impl::textOf(*stored);
                                 e.text = update(&before);
                             }
                             return e;
                         }});
}

bool UserDefault::setIntegerForKey(const std::string& key, int value) {
    Impl::Entry e;
    e.isInteger = true;
    e.integer = value;
    return impl_->set("integer", key, e);
}

bool UserDefault::flush() {
    impl_->ensureLoaded();
    if (impl_->batchDepth > 0) return true;   // the batch's end writes
    return impl_->save("flush of", "all values", Impl::Changes());
}

std::string UserDefault::lastWriteFailure() const { return impl_->lastFailure; }

bool UserDefault::hasKey(const std::string& key) const {
    Impl::Entry e;
    return impl_->find(key, e);
}

void UserDefault::beginBatch() { ++impl_->batchDepth; }

bool UserDefault::endBatch() {
    Impl& im = *impl_;
    if (im.batchDepth == 0 || --im.batchDepth > 0 || im.pending.empty()) return true;
    Impl::Changes changes;
    changes.swap(im.pending);
    std::string keys;
    for (const auto& change : changes) keys += (keys.empty() ? "\"" : ", \"") + change.key + "\"";
    return im.save("values", keys, changes);
}

void UserDefault::keepUnpublished(bool keep) { keepingUnpublished() = keep; }

size_t UserDefault::unpublishedCount() const { return impl_->unpublished.size(); }

bool UserDefault::rebaseOnFile(size_t& count) {
    Impl& im = *impl_;
    im.ensureLoaded();
    count = im.unpublished.size();
    if (im.path.empty()) return true;
    Impl::Changes changes = im.unpublished;
    {
        Impl::FolderLock lock(im);
        lock.take(false);
        Impl::Found shared = im.look(im.path);
        if (shared.read == Impl::Read::MISSING) {
            // Removed meanwhile: the changes go on an empty state.
            im.entries.clear();
            im.generation = im.checksum = 0;
        } else if (!shared.valid()) {
            // Nothing to build on: this copy's whole state goes there instead (the write
            // keeps the damaged file aside).
            logWarning("UserDefault: the shared settings are %s; keeping this copy's", Impl::describe(shared.read));
            changes.clear();
        } else if (!shared.known) {
            im.entries = shared.entries;
            im.generation = shared.generation;
            im.checksum = shared.checksum;
        } else if (changes.empty()) {
            return true;
        }
    }
    std::string failure;
    if (im.commit(changes, failure, false)) return true;
    logWarning("UserDefault: this copy's changes could not be applied on the shared settings: %s", failure.c_str());
    count = 0;
    return false;
}

void UserDefault::forgetPublished(size_t count) {
    Impl::Changes& u = impl_->unpublished;
    u.erase(u.begin(), u.begin() + long(std::min(count, u.size())));
}

bool UserDefault::holdLock() {
    Impl& im = *impl_;
    if (im.heldLock >= 0 || im.path.empty()) return true;
    std::string why;
    const int handle = im.takeLock(false, true, why);
    // Without the lock (a read-only folder, a lock file that cannot be replaced) the
    // game still runs: its writes are refused, each with this reason.
    if (handle < 0) return errno != EWOULDBLOCK;
    im.heldLock = handle;
    im.heldLayer = &im.fs();
    return true;
}

}  // namespace engine
