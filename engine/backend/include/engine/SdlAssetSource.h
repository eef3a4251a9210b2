#pragma once
// Assets read through SDL_RWFromFile. On Android a relative path there names a file
// among the APK's packaged assets (SDL reads them through the app's AssetManager), so
// the phone runs with no search folder and this source; on the desktop the same calls
// read the file system, which is how the suite checks it.
#include <string>

#include "engine/AssetSource.h"

namespace engine {

class SdlAssetSource : public AssetSource {
public:
    bool exists(const std::string& path) const override;
    bool read(const std::string& path, std::string& bytes) const override;

    // A file larger than this is refused rather than read whole into memory.
    static constexpr long long kMaxAssetBytes = 256ll << 20;
};

}  // namespace engine
