/*
 * Makes textures from a decoded image, as a render target or with a size alone. Each factory
 * returns null for unusable input and otherwise an autoreleased object, so a caller that keeps it
 * must retain it.
 */
#include "engine/Texture2D.h"

#include <atomic>
#include <cmath>

namespace engine {

namespace {
std::atomic<int64_t> liveTextures{0};
}

Texture2D::Texture2D() { ++liveTextures; }

Texture2D::~Texture2D() {
    if (handle_ && destroy_) destroy_(handle_);
    --liveTextures;
}

Texture2D* Texture2D::createWithImage(Image image) {
    if (!image.valid()) return nullptr;
    auto* t = new Texture2D();
    t->width_ = image.width;
    t->height_ = image.height;
    t->image_ = std::move(image);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createRenderTarget(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    auto* t = new Texture2D();
    t->width_ = pixelWidth;
    t->height_ = pixelHeight;
    t->renderTarget_ = true;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createSizeOnly(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    auto* t = new Texture2D();
    t->width_ = pixelWidth;
    t->height_ = pixelHeight;
    t->sizeOnly_ = true;
    t->autorelease();
    return t;
}

void Texture2D::setPixelDensity(float pixelsPerUnit) {
    // Zero, negative, infinite or NaN values leave the earlier density in place, because
    // SpriteFrame::create divides by it.
    if (std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.f) density_ = pixelsPerUnit;
}

void Texture2D::releaseImage() {
    image_.rgba.clear();
    // Clearing alone keeps the capacity, so the pixel memory would stay allocated.
    image_.rgba.shrink_to_fit();
}

int64_t Texture2D::liveCount() { return liveTextures.load(); }

}  // namespace engine
