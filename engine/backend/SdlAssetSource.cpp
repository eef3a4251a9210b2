/*
 * Checks for and reads whole assets through SDL's file streams, which on Android also reach files
 * packed into the app. Both calls open the path, judge it by its reported size and close the
 * stream before returning, so no state is kept between them.
 */
#include "engine/SdlAssetSource.h"

#include <SDL.h>

namespace engine {

bool SdlAssetSource::exists(const std::string& path) const {
    if (path.empty()) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    // A folder opens on some systems too; only something with a size is an asset.
    Sint64 size = SDL_RWsize(rw);
    char probe;
    bool readable = size >= 0 && (size == 0 || SDL_RWread(rw, &probe, 1, 1) == 1);
    SDL_RWclose(rw);
    return readable;
}

bool SdlAssetSource::read(const std::string& path, std::string& bytes) const {
    bytes.clear();
    if (path.empty()) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    Sint64 size = SDL_RWsize(rw);
    bool ok = size >= 0 && size <= kMaxAssetBytes;
    if (ok) {
        bytes.resize(size_t(size));
        size_t done = 0;
        // A stream may hand over less than asked, so reading resumes at `done`; ending short
        // counts as failure.
        while (done < bytes.size()) {
            size_t n = SDL_RWread(rw, &bytes[done], 1, bytes.size() - done);
            if (n == 0) break;
            done += n;
        }
        ok = done == bytes.size();
    }
    SDL_RWclose(rw);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace engine
