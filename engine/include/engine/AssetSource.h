#pragma once
// Where the game's assets come from. Every read of a text, an image, an atlas list, a
// font or a sound goes through the one source FileUtils holds, so a port whose assets
// live elsewhere (a phone's packaged assets, one archive file) replaces this one class.
//
// A source answers for paths as FileUtils builds them: a search folder followed by the
// asset's name ("/home/me/game/Resources/config/stage1_1.txt"), or the name alone when
// there is no search folder. It does no searching of its own.
//
// Both calls may run on the texture cache's worker thread while the main thread makes
// them too, so an implementation keeps no unguarded state that changes.
#include <string>

namespace engine {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // True when `path` names an asset that read() can give.
    virtual bool exists(const std::string& path) const = 0;
    // The whole asset into `bytes` (replacing what was there); false when it is missing
    // or cannot be read, and `bytes` is then empty.
    virtual bool read(const std::string& path, std::string& bytes) const = 0;
};

// Regular files of the file system: the desktop's assets, and the browser's files
// preloaded into its in-memory file system. The default source.
class FileSystemAssetSource : public AssetSource {
public:
    bool exists(const std::string& path) const override;
    bool read(const std::string& path, std::string& bytes) const override;
};

}  // namespace engine
