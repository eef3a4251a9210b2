#include "engine/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

// --- the real file operations -------------------------------------------------------

int FileLayer::open(const std::string& path, int flags, int mode) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

long FileLayer::write(int fd, const void* data, size_t size) {
    ssize_t n;
    do n = ::write(fd, data, size);
    while (n < 0 && errno == EINTR);
    return long(n);
}

int FileLayer::fsync(int fd) { return ::fsync(fd); }
int FileLayer::close(int fd) { return ::close(fd); }
int FileLayer::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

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
    // Settings are a few kilobytes; anything huge is not ours and is not read into memory.
    constexpr off_t kMaxSettingsFile = 16 * 1024 * 1024;
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettingsFile) {
        ::close(fd);
        errno = EFBIG;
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
        if (out.size() > size_t(kMaxSettingsFile)) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool FileLayer::exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

int FileLayer::unlink(const std::string& path) { return ::unlink(path.c_str()); }

// --- the file format -----------------------------------------------------------------
//
//   candy-settings 1
//   s <key> <value>        text value
//   i <key> <value>        integer value
//   end <entries> <fnv1a-64 of every byte above, hex>
//
// Keys and text values are written as ':' followed by the bytes, with every byte
// outside '!'..'~' (and '\') as \xx hex, so a token never holds a space or a newline.

namespace {

const char kHeader[] = "candy-settings 1\n";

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

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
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
    std::map<std::string, Entry> entries;
    std::string path;
    bool loaded = false;
    // The file under `path` is one we read as valid or wrote ourselves. Only such a file
    // may become the backup: an unreadable one must never push out a good backup.
    bool fileIsGood = false;
    bool warnedNoPath = false;

    FileLayer& fs() { return injectedLayer() ? *injectedLayer() : realLayer(); }

    std::string serialize() const {
        std::string body = kHeader;
        for (const auto& [key, e] : entries) {
            if (e.isInteger)
                body += "i " + escapeToken(key) + " " + std::to_string(e.integer) + "\n";
            else
                body += "s " + escapeToken(key) + " " + escapeToken(e.text) + "\n";
        }
        char end[64];
        std::snprintf(end, sizeof end, "end %zu %016llx\n", entries.size(),
                      (unsigned long long)fnv1a(body.data(), body.size()));
        return body + end;
    }

    // Parses a whole file; false when it is not exactly a file we wrote.
    static bool deserialize(const std::string& data, std::map<std::string, Entry>& out) {
        out.clear();
        const size_t headerLen = sizeof kHeader - 1;
        if (data.size() < headerLen || data.compare(0, headerLen, kHeader) != 0) return false;
        if (data.back() != '\n') return false;
        size_t endLine = data.rfind('\n', data.size() - 2);
        if (endLine == std::string::npos || endLine + 1 < headerLen) return false;
        size_t bodyLen = endLine + 1;
        std::vector<std::string> last = splitSpaces(data.substr(bodyLen, data.size() - bodyLen - 1));
        if (last.size() != 3 || last[0] != "end" || last[2].size() != 16) return false;
        char sum[17];
        std::snprintf(sum, sizeof sum, "%016llx", (unsigned long long)fnv1a(data.data(), bodyLen));
        if (last[2] != sum) return false;
        size_t pos = headerLen;
        while (pos < bodyLen) {
            size_t nl = data.find('\n', pos);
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
            out[key] = e;
        }
        return std::to_string(out.size()) == last[1];
    }

    enum class Read { MISSING, VALID, DAMAGED, UNREADABLE };

    Read readFile(const std::string& file, std::map<std::string, Entry>& out) {
        if (!fs().exists(file)) return Read::MISSING;
        std::string data;
        if (!fs().readWhole(file, data)) return Read::UNREADABLE;
        return deserialize(data, out) ? Read::VALID : Read::DAMAGED;
    }

    // Moves a damaged file to "<file>.damaged-<n>" with a fresh n; never overwrites.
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

    static const char* describe(Read r) {
        switch (r) {
            case Read::MISSING: return "missing";
            case Read::VALID: return "valid";
            case Read::DAMAGED: return "damaged";
            case Read::UNREADABLE: return "unreadable";
        }
        return "?";
    }

    void load() {
        loaded = true;
        entries.clear();
        fileIsGood = false;
        if (path.empty()) return;
        const std::string backup = path + ".bak";
        const std::string tmp = path + ".tmp";
        // A temporary file is a write that never finished its rename: the file or its
        // backup holds the state from before it.
        bool removedTmp = fs().exists(tmp) && fs().unlink(tmp) == 0;

        Read main = readFile(path, entries);
        if (main == Read::VALID) {
            fileIsGood = true;
            if (removedTmp) log("UserDefault: removed an unfinished write \"%s\"", tmp.c_str());
            return;
        }
        std::string aside;
        bool movedAside = false;
        if (main == Read::DAMAGED || main == Read::UNREADABLE) movedAside = moveAside(path, aside);

        std::map<std::string, Entry> fromBackup;
        Read back = readFile(backup, fromBackup);
        std::string asideBackup;
        if (back == Read::DAMAGED) moveAside(backup, asideBackup);
        if (back == Read::VALID) entries = std::move(fromBackup);

        if (main == Read::MISSING && back == Read::MISSING) {
            if (removedTmp) log("UserDefault: removed an unfinished write \"%s\"", tmp.c_str());
            return;  // first start
        }
        std::string what = main == Read::MISSING ? std::string("settings file missing")
                                                 : std::string("settings file ") + describe(main);
        if (main != Read::MISSING)
            what += movedAside ? " (kept as \"" + aside + "\")" : std::string(" (could not be moved aside)");
        log("UserDefault: %s; %s%s%s", what.c_str(),
            back == Read::VALID ? "using the backup \"" : "backup ",
            back == Read::VALID ? (backup + "\"").c_str() : describe(back),
            back == Read::VALID ? "" : ", starting with empty settings");
    }

    void ensureLoaded() {
        if (!loaded) load();
    }

    // Writes every entry: temporary file, flush, backup the current good file, rename,
    // flush the folder. At every moment the file or its backup holds a whole state.
    bool write(std::string& failure) {
        if (path.empty()) {
            failure = "no settings file is set; values are kept in memory only";
            return false;
        }
        const std::string tmp = path + ".tmp";
        const std::string backup = path + ".bak";
        const std::string data = serialize();
        int fd = fs().open(tmp, O_CREAT | O_TRUNC | O_WRONLY, 0644);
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
        if (!fileIsGood && fs().exists(path)) {
            // Something we did not write sits there: keep it rather than replace it.
            std::string aside;
            if (moveAside(path, aside)) log("UserDefault: moved an unknown \"%s\" aside to \"%s\"", path.c_str(), aside.c_str());
        }
        if (fileIsGood && fs().exists(path) && fs().rename(path, backup) != 0) {
            failure = "cannot keep the backup \"" + backup + "\": " + std::strerror(errno);
            fs().unlink(tmp);
            return false;
        }
        if (fs().rename(tmp, path) != 0) {
            // The backup holds the state before this write; the file is found missing at
            // the next start and the backup is used.
            failure = "cannot rename \"" + tmp + "\" over \"" + path + "\": " + std::strerror(errno);
            fileIsGood = false;
            fs().unlink(tmp);
            return false;
        }
        fileIsGood = true;
        if (fs().fsyncFolder(folderOf(path)) != 0) {
            failure = "cannot flush the folder of \"" + path + "\": " + std::strerror(errno);
            return false;
        }
        return true;
    }

    bool save(const char* what, const std::string& key) {
        std::string failure;
        if (write(failure)) return true;
        if (path.empty()) {
            if (!warnedNoPath) log("UserDefault: %s", failure.c_str());
            warnedNoPath = true;
        } else {
            log("UserDefault: %s \"%s\" kept in memory only: %s", what, key.c_str(), failure.c_str());
        }
        return false;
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
    impl_->ensureLoaded();
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return defaultValue;
    return it->second.isInteger ? std::to_string(it->second.integer) : it->second.text;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    impl_->ensureLoaded();
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return defaultValue;
    if (it->second.isInteger) return it->second.integer;
    // A text value counts by its leading digits, like the platform stores do.
    const std::string& s = it->second.text;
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
    impl_->ensureLoaded();
    Impl::Entry& e = impl_->entries[key];
    e.isInteger = false;
    e.text = value;
    e.integer = 0;
    return impl_->save("text", key);
}

bool UserDefault::setIntegerForKey(const std::string& key, int value) {
    impl_->ensureLoaded();
    Impl::Entry& e = impl_->entries[key];
    e.isInteger = true;
    e.integer = value;
    e.text.clear();
    return impl_->save("integer", key);
}

bool UserDefault::flush() {
    impl_->ensureLoaded();
    return impl_->save("flush of", "all values");
}

bool UserDefault::hasKey(const std::string& key) const {
    impl_->ensureLoaded();
    return impl_->entries.count(key) != 0;
}

}  // namespace engine
