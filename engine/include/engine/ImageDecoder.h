#pragma once
// Turns an image file's bytes into pixels. The core knows no image format: the backend
// installs its decoder (TextureCache::setImageDecoder), and tests may install their own.
#include <string>

#include "engine/Image.h"

namespace engine {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes `bytes` into `out` (RGBA rows top to bottom). False with `error` saying
    // why, in words for a log line. Runs on the texture cache's worker thread as well as
    // on the main thread, so it must be safe to call from any thread.
    virtual bool decode(const std::string& bytes, Image& out, std::string& error) const = 0;
    // A worker thread that decoded calls this before it ends, for decoders that keep
    // state per thread.
    virtual void releaseThreadState() const {}
};

}  // namespace engine
