#pragma once
// Textures by resolved path. Loads through the asset search path and source (FileUtils)
// and the installed image decoder. The asynchronous load decodes on worker threads, several
// side by side where the machine has the cores (or,
// without one, on the main thread when completions are processed); its call-back runs
// on the main thread, during Director::tick, in the order the loads were asked for.
//
// High-density pictures: where the view's scale is above 1 (a design unit covers more
// than one frame pixel, so a picture drawn pixel for unit would be enlarged), a picture
// "name.png" that has a version "name@2x.png" in the same folder loads that one instead:
// twice the pixels each way, with a pixel density of 2 (Texture2D::getPixelDensity), so
// sprites draw it at the same size and no layout changes. Callers keep naming the 1x
// file. The version is chosen by the scale at each load, so a sprite made after the frame
// changed gets the right one; sprites made before keep the texture they were given.
// Atlas and font pages must have no such version: their frames are given in pixels.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ImageDecoder;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();

    static constexpr const char* kHighDensitySuffix = "@2x";
    static constexpr float kHighDensity = 2.f;
    // The view's scale (frame pixels per design unit) above which the high-density
    // versions load.
    static constexpr float kHighDensityAboveScale = 1.f;

    // nullptr (and one log line) when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& path);
    // The call-back receives nullptr when the image could not be loaded (one log line).
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // Starts decoding on the workers a picture that will soon be asked for, so that the
    // pictures of a screen decode side by side. Nothing is called back: it enters the cache
    // with the completions (in request order), or when addImage asks for it first, which
    // then waits for it instead of decoding it again. Without workers it does nothing.
    void prefetch(const std::string& path);
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeUnusedTextures();   // those only the cache still holds
    void removeAllTextures();
    size_t textureCount() const;

    // Main thread: hands finished asynchronous loads to their call-backs.
    // When `waitForAll` is set it first waits for every outstanding load, so that runs at
    // virtual time are the same every time.
    void processAsyncCompletions(bool waitForAll);
    size_t pendingAsyncLoads() const;

    // The decoder every cache uses; the backend installs its own before the game starts.
    // Without one every image fails to load, with one log line each. Loads already
    // asked for keep the decoder they were asked with.
    static void setImageDecoder(std::shared_ptr<const ImageDecoder> decoder);
    static const std::shared_ptr<const ImageDecoder>& getImageDecoder();
    // Whether asynchronous loads decode on a worker thread (the default where threads
    // exist). Off, the main thread decodes them in processAsyncCompletions: all of them
    // when it waits for all, otherwise the oldest one per call. Completion order is the
    // request order either way.
    void setBackgroundDecoding(bool onWorker);
    // For a run that never draws (the bot's games): loads read only each image's size
    // from its header, and the textures they make have no pixels (Texture2D::isSizeOnly)
    // and draw nothing. Sprites, frames and layout are as with the pixels. Turned off,
    // the cache forgets those textures, so the next load of each image decodes it.
    void setPixelsSkipped(bool on);
    bool arePixelsSkipped() const;

    TextureCache();
    ~TextureCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
