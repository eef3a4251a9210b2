/*
 * Turns picture bytes into packed RGBA rows and writes such rows out as a PNG, passing through SDL
 * surfaces both ways. Decoding and encoding each run the one-time SDL_image set-up themselves, so
 * neither depends on an earlier call. A failure returns false with its text in `why`, after the
 * surfaces made so far are freed.
 */
#include "ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

namespace engine {

void initImageCodec() {
    // Threads that arrive together wait here until the first one has finished the set-up.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

bool decodeImage(const std::string& bytes, Image& out, std::string& why) {
    // Cleared first, so a failed decode does not leave the caller's previous picture in place.
    out = Image();
    if (bytes.empty()) {
        why = "empty file";
        return false;
    }
    initImageCodec();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) {
        why = IMG_GetError();
        return false;
    }
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageSide || loaded->h > kMaxImageSide) {
        why = "unsupported size " + std::to_string(loaded->w) + "x" + std::to_string(loaded->h);
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        why = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Surface rows may be padded to `pitch` bytes while ours are packed, so rows are copied
    // singly: with a width of 3, row 1 starts at byte 12 of `out` but at byte `pitch` of the
    // source.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[size_t(y) * out.width * 4], src + size_t(y) * rgba->pitch, size_t(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

void releaseImageCodecThreadState() { SDL_TLSCleanup(); }

bool encodePng(const Image& image, const std::string& path, std::string& why) {
    if (!image.valid()) {
        why = "no picture";
        return false;
    }
    initImageCodec();
    // SDL only reads the pixels here, the const_cast does not write through.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        why = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        why = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
