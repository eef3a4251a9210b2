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
    // The picture's size alone, for runs that never draw (TextureCache::setPixelsSkipped).
    // By default the whole picture is decoded and its pixels dropped; a decoder that can
    // read the size from the file's header does that instead.
    virtual bool readSize(const std::string& bytes, int& width, int& height, std::string& error) const {
        Image image;
        if (!decode(bytes, image, error)) return false;
        width = image.width;
        height = image.height;
        return true;
    }
    // A worker thread that decoded calls this before it ends, for decoders that keep
    // state per thread.
    virtual void releaseThreadState() const {}
};

}  // namespace engine
