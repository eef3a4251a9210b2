#pragma once
// Image decoding and PNG writing with SDL_image. Decoding works from bytes already read
// (FileUtils), so it is safe on the texture cache's worker thread.
#include <string>

#include "engine/Texture2D.h"

namespace engine {

// Largest side and largest area we accept (pixels); anything bigger is refused from the
// size its header declares, before the decoder allocates anything. The game's largest
// picture is about one million pixels.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 4096LL * 4096LL;

// Sets SDL_image up once; called before any worker thread decodes. Idempotent.
void initImageCodec();
// Decodes PNG or JPEG bytes into RGBA rows top to bottom. False with `why` filled, also
// for any other format (the game's pictures are PNG and JPEG only).
bool decodeImage(const std::string& bytes, Image& out, std::string& why);
// A thread that decoded images calls this before it ends: SDL keeps per-thread error
// text for threads it did not start, and only frees it when asked.
void releaseImageCodecThreadState();
bool encodePng(const Image& image, const std::string& path, std::string& why);

}  // namespace engine
