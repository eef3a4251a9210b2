#pragma once
// Textures by resolved path. Loads through the asset search path (FileUtils) and the
// image decoder. The asynchronous load decodes on a worker thread; its call-back runs
// on the main thread, during Director::tick, in the order the loads were asked for.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();

    // nullptr (and one log line) when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& path);
    // The call-back receives nullptr when the image could not be loaded (one log line).
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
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

    TextureCache();
    ~TextureCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
