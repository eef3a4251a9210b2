#pragma once
// Every asset of a game in one file, read through the asset source interface: a port
// that ships its assets as one file (or a test that shows nothing reads around the
// source) installs an ArchiveAssetSource.
//
// The file, all numbers little-endian:
//   "CGPAK\0\0\1"                          8 bytes
//   entry count                            u32
//   per entry: name length u32, name (UTF-8, '/'-separated, relative), offset u64, size u64
//   the entries' bytes, anywhere after the index
// Archives come from outside the program, so opening one checks all of it before any
// read: names must be relative without "." or ".." parts, backslashes or NUL bytes and
// must not repeat, and every entry must lie inside the file. A bad archive is refused
// whole, with the reason.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/AssetSource.h"

namespace engine {

class ArchiveAssetSource : public AssetSource {
public:
    // Opens and checks `archivePath`; nullptr with `error` set when it cannot be used.
    // The source answers for "<mount>/<name>" (or the name alone when `mount` is empty),
    // so it fits behind FileUtils' search path like a folder would.
    static std::shared_ptr<ArchiveAssetSource> open(const std::string& archivePath, const std::string& mount,
                                                    std::string& error);
    ~ArchiveAssetSource() override;

    bool exists(const std::string& path) const override;
    bool read(const std::string& path, std::string& bytes) const override;
    size_t entryCount() const { return entries_.size(); }
    std::vector<std::string> entryNames() const;   // in name order

    // Limits that keep a hostile index from asking for unbounded memory.
    static constexpr uint32_t kMaxEntries = 1u << 20;
    static constexpr uint32_t kMaxNameLength = 1024;
    // No asset is read whole past this (the game's largest is about a megabyte): an entry
    // claiming more is refused at open, whatever the archive's own size.
    static constexpr uint64_t kMaxEntryBytes = uint64_t(256) << 20;

private:
    struct Entry {
        uint64_t offset, size;
    };
    ArchiveAssetSource() = default;
    bool nameFor(const std::string& path, std::string& name) const;

    std::string mount_;   // with a trailing '/', or empty
    std::map<std::string, Entry> entries_;
    FILE* file_ = nullptr;
    mutable std::mutex mutex_;   // reads come from the texture loader's thread too
};

// Packs every regular file under `folder` (names relative to it, sorted) into
// `archivePath`. False with `error` set when a file cannot be read or written.
bool writeAssetArchive(const std::string& folder, const std::string& archivePath, std::string& error);

// True when `name` may name an entry: relative, '/'-separated, no empty, "." or ".."
// part, no backslash or NUL byte.
bool isSafeAssetName(const std::string& name);

}  // namespace engine
