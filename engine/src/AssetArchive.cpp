/*
 * Packs a folder of assets into one file and serves them from it. The file holds a magic, an entry
 * count, an index of names with absolute offsets and sizes, then the contents back to back.
 * Opening parses the whole index once, checks it against the file's real size and keeps the
 * handle. A later lookup strips the mount prefix from the path, finds the rest in the index and
 * reads through that shared handle. Packing and opening apply the same name rule, so a name's form
 * is judged alike on both sides.
 */
#include "engine/AssetArchive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {

namespace {

const char kMagic[8] = {'C', 'G', 'P', 'A', 'K', 0, 0, 1};

// Lowest byte first on every host, matching Reader::number: 258 (0x102) is written as 02 01 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Reads little-endian numbers from a file, remembering the first short read.
struct Reader {
    FILE* file;
    bool ok = true;
    // After one short read nothing more is read, so a caller can make several reads in a row and
    // test ok once.
    bool bytes(void* into, size_t n) {
        if (ok && std::fread(into, 1, n, file) != n) ok = false;
        return ok;
    }
    // Takes a width of at most 8, the buffer's size. A failed read gives 0, which is also a valid
    // number, so callers must look at ok and not at the value.
    uint64_t number(int width) {
        unsigned char b[8] = {};
        if (!bytes(b, size_t(width))) return 0;
        uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[i];
        return v;
    }
};

bool seekTo(FILE* file, uint64_t offset) {
    // off_t is signed: a larger offset would turn negative in the cast below.
    if (offset > uint64_t(INT64_MAX)) return false;
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
}

}  // namespace

bool isSafeAssetName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Checks whole parts between slashes, so "a/../b" and "a//b" are refused while "a..b" passes.
    // After the last part, start becomes size + 1 and ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<ArchiveAssetSource> ArchiveAssetSource::open(const std::string& archivePath, const std::string& mount,
                                                             std::string& error) {
    // The source owns the file from here on, so each early return below closes it through the
    // destructor.
    std::shared_ptr<ArchiveAssetSource> source(new ArchiveAssetSource());
    source->file_ = std::fopen(archivePath.c_str(), "rb");
    if (!source->file_) {
        error = "cannot open " + archivePath;
        return nullptr;
    }
    FILE* file = source->file_;
    if (fseeko(file, 0, SEEK_END) != 0) {
        error = "cannot find the size of " + archivePath;
        return nullptr;
    }
    const off_t end = ftello(file);
    if (end < 0 || !seekTo(file, 0)) {
        error = "cannot find the size of " + archivePath;
        return nullptr;
    }
    const uint64_t fileSize = uint64_t(end);

    Reader in{file};
    char magic[8];
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        error = archivePath + " is not an asset archive";
        return nullptr;
    }
    // The smallest index entry is 4 bytes of name length, 1 of name and 16 of offset and size. A
    // 4-byte count times 21 cannot overflow 64 bits.
    const uint64_t count = in.number(4);
    // Each entry's index takes at least 21 bytes: a count beyond that cannot be true.
    if (!in.ok || count > kMaxEntries || count * 21 > fileSize) {
        error = archivePath + ": the entry count does not fit the file";
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t length = in.number(4);
        if (!in.ok || length == 0 || length > kMaxNameLength) {
            error = archivePath + ": entry " + std::to_string(i) + " has a bad name length";
            return nullptr;
        }
        std::string name(size_t(length), '\0');
        in.bytes(&name[0], name.size());
        const uint64_t offset = in.number(8);
        const uint64_t size = in.number(8);
        if (!in.ok) {
            error = archivePath + ": the index ends early";
            return nullptr;
        }
        if (!isSafeAssetName(name)) {
            error = archivePath + ": entry " + std::to_string(i) + " has an unsafe name";
            return nullptr;
        }
        // Written as a subtraction because offset + size could wrap around. In a file of 100
        // bytes, offset 90 with size 11 is refused, since only 10 bytes remain.
        if (offset > fileSize || size > fileSize - offset) {
            error = archivePath + ": " + name + " lies outside the file";
            return nullptr;
        }
        if (size > kMaxEntryBytes) {
            error = archivePath + ": " + name + " claims " + std::to_string(size) + " bytes, past the limit of " +
                    std::to_string(kMaxEntryBytes);
            return nullptr;
        }
        // emplace keeps the first entry and reports false for a repeated name, which makes the
        // whole archive fail to open.
        if (!source->entries_.emplace(name, Entry{offset, size}).second) {
            error = archivePath + ": " + name + " is in it twice";
            return nullptr;
        }
    }
    source->mount_ = mount;
    // The closing slash makes the prefix end at a folder: "res" becomes "res/", which does not
    // match "resource/a". An empty mount stays empty and matches every path.
    if (!source->mount_.empty() && source->mount_.back() != '/') source->mount_ += '/';
    return source;
}

ArchiveAssetSource::~ArchiveAssetSource() {
    if (file_) std::fclose(file_);
}

std::vector<std::string> ArchiveAssetSource::entryNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
}

bool ArchiveAssetSource::nameFor(const std::string& path, std::string& name) const {
    // A path shorter than the mount does not match. One equal to it gives an empty name, which the
    // index cannot contain because open refuses length 0.
    if (path.compare(0, mount_.size(), mount_) != 0) return false;
    name = path.substr(mount_.size());
    return true;
}

bool ArchiveAssetSource::exists(const std::string& path) const {
    std::string name;
    return nameFor(path, name) && entries_.count(name) > 0;
}

bool ArchiveAssetSource::read(const std::string& path, std::string& bytes) const {
    // Emptied first and filled only by the final swap, so a failed read leaves no partial contents
    // with the caller.
    bytes.clear();
    std::string name;
    if (!nameFor(path, name)) return false;
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    std::string out(size_t(it->second.size), '\0');
    // The file position is shared, so the seek and the read after it must happen under one lock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!seekTo(file_, it->second.offset)) return false;
    if (!out.empty() && std::fread(&out[0], 1, out.size(), file_) != out.size()) return false;
    bytes.swap(out);
    return true;
}

bool writeAssetArchive(const std::string& folder, const std::string& archivePath, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        names.push_back(fs::relative(it->path(), folder, ec).generic_string());
    }
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting makes the same files give the same archive bytes.
    std::sort(names.begin(), names.end());

    // All contents are loaded before the output is opened, so an unreadable asset leaves an
    // existing archive untouched.
    std::vector<std::string> contents;
    FileSystemAssetSource files;
    for (const std::string& name : names) {
        if (!isSafeAssetName(name)) {
            error = "cannot pack " + name + ": not a plain relative name";
            return false;
        }
        contents.emplace_back();
        if (!files.read(folder + "/" + name, contents.back())) {
            error = "cannot read " + folder + "/" + name;
            return false;
        }
    }
    std::string index(kMagic, sizeof kMagic);
    putU32(index, uint32_t(names.size()));
    uint64_t indexSize = index.size();
    // Offsets count from the file's start, so the index size must be known before the first is
    // written. A single "a.png" of 10 bytes needs 8 + 4 + (4 + 5 + 16) = 37, so its contents
    // occupy bytes 37 to 46.
    for (const std::string& name : names) indexSize += 4 + name.size() + 16;
    uint64_t offset = indexSize;
    for (size_t i = 0; i < names.size(); ++i) {
        putU32(index, uint32_t(names[i].size()));
        index += names[i];
        putU64(index, offset);
        putU64(index, contents[i].size());
        offset += contents[i].size();
    }
    FILE* out = std::fopen(archivePath.c_str(), "wb");
    if (!out) {
        error = "cannot write " + archivePath;
        return false;
    }
    bool ok = std::fwrite(index.data(), 1, index.size(), out) == index.size();
    for (const std::string& data : contents) ok = ok && std::fwrite(data.data(), 1, data.size(), out) == data.size();
    // fclose writes out what is still buffered, so its result counts too. It stands first in the
    // expression so that the file is closed even after a failed write.
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) error = "cannot write " + archivePath;
    return ok;
}

}  // namespace engine
