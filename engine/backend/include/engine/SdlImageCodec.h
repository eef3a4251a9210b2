#pragma once
// Image decoding and PNG writing with SDL_image. Decoding works from bytes the asset
// source already read, so it is safe on the texture cache's worker thread.
#include <string>

#include "engine/Image.h"
#include "engine/ImageDecoder.h"

namespace engine {

// Largest side and largest area we accept (pixels); anything bigger is refused from the
// size its header declares, before the decoder allocates anything. The game's largest
// picture is about one million pixels.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 4096LL * 4096LL;

// PNG and JPEG (the game's pictures are PNG and JPEG only; any other format is refused).
class SdlImageDecoder : public ImageDecoder {
public:
    bool decode(const std::string& bytes, Image& out, std::string& error) const override;
    // From the header alone: the size decode would check the pixels against.
    bool readSize(const std::string& bytes, int& width, int& height, std::string& error) const override;
    // SDL keeps per-thread error text for threads it did not start, and only frees it
    // when asked.
    void releaseThreadState() const override;
};

// Sets SDL_image up once. Idempotent and safe from any thread.
void initImageCodec();
bool encodePng(const Image& image, const std::string& path, std::string& why);

}  // namespace engine
