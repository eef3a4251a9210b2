// Compiled into every program that links the SDL backend (the build adds it to each of
// them, not to the backend's archive, so the linker cannot leave it out): before main()
// it installs SDL_image as the engine's image decoder. Headless tests and tools that
// never start the platform still decode pictures; SdlPlatform::init keeps it.
#include <memory>

#include "engine/SdlImageCodec.h"
#include "engine/TextureCache.h"

namespace {

const bool installed = [] {
    if (!engine::TextureCache::getImageDecoder())
        engine::TextureCache::setImageDecoder(std::make_shared<engine::SdlImageDecoder>());
    return true;
}();

}  // namespace
