#pragma once
// A decoded picture. The pixels stay in memory (RGBA, 8 bits each, rows top to bottom)
// after the renderer uploads them, so a lost device can be given them again; headless
// runs that never draw never upload. Render-target textures hold at most a copy of
// their last picture (keepTargetPicture).
#include <cstdint>
#include <string>

#include "engine/Geometry.h"
#include "engine/Image.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(Image image);
    // A texture the renderer draws into (RenderTexture, NodeGrid). Size in pixels.
    static Texture2D* createRenderTarget(int pixelWidth, int pixelHeight);
    // A picture's size without its pixels, for a run that never draws: it draws nothing.
    static Texture2D* createSizeOnly(int pixelWidth, int pixelHeight);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // The picture's size where it is drawn: its pixels over its density.
    Size getContentSize() const { return Size(float(width_) / density_, float(height_) / density_); }
    // Pixels per unit of the picture: 1 for a picture drawn pixel for unit, 2 for a
    // high-density version of it (twice as many pixels each way, drawn at the same size).
    // Values that are not positive and finite leave it as it was.
    float getPixelDensity() const { return density_; }
    void setPixelDensity(float pixelsPerUnit);
    bool isRenderTarget() const { return renderTarget_; }
    bool isSizeOnly() const { return sizeOnly_; }
    const Image& getImage() const { return image_; }
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }

    // The backend's handle (its own texture object); owned by the renderer that made it.
    void* getBackendHandle() const { return handle_; }
    void setBackendHandle(void* handle, void (*destroy)(void*)) { handle_ = handle; destroy_ = destroy; }
    // The image may be dropped once uploaded, to save memory.
    void releaseImage();
    // A render target's picture as last drawn into it (RGBA as readPixels gives it),
    // kept so the renderer can put it back when the device lost its textures (a phone
    // leaving the foreground). Targets redrawn every frame keep none.
    void keepTargetPicture(Image picture) {
        if (renderTarget_) image_ = std::move(picture);
    }

    static int64_t liveCount();

protected:
    Texture2D();
    ~Texture2D() override;

private:
    int width_ = 0, height_ = 0;
    float density_ = 1.f;
    bool renderTarget_ = false;
    bool sizeOnly_ = false;
    Image image_;
    std::string path_;
    void* handle_ = nullptr;
    void (*destroy_)(void*) = nullptr;
};

}  // namespace engine
