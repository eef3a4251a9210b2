/*
 * Keeps an off-screen picture that nodes can be drawn into and a sprite that shows it at its
 * design size. Drawing happens between begin and end, which push and pop the renderer's target;
 * drawing_ records whether a push is still open, so unmatched calls do nothing. capture wraps one
 * node's visit in such a pair.
 */
#include "engine/RenderTexture.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/View.h"

namespace engine {

namespace {
constexpr int kMaxSide = 8192;  // pixels
}

RenderTexture* RenderTexture::create(int width, int height, bool matchFrameResolution) {
    auto* r = new RenderTexture();
    if (r->init(width, height, matchFrameResolution)) {
        r->autorelease();
        return r;
    }
    r->release();
    return nullptr;
}

bool RenderTexture::init(int width, int height, bool matchFrameResolution) {
    if (!Node::init()) return false;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        logWarning("RenderTexture: refusing a picture of %d x %d design units", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    float sx = 1.f, sy = 1.f;
    View* view = Director::getInstance()->getView();
    if (matchFrameResolution && view) {
        sx = view->getScaleX();
        sy = view->getScaleY();
    }
    // At a view scale of 1.5, 100 x 50 units become 150 x 75 pixels, and the sprite is scaled by
    // 100 / 150 to make up for it. Clamping a side changes only the sharpness, as the sprite's
    // scale uses the clamped count.
    int pw = std::max(1, std::min(kMaxSide, int(std::lround(width * sx))));
    int ph = std::max(1, std::min(kMaxSide, int(std::lround(height * sy))));
    Texture2D* texture = Texture2D::createRenderTarget(pw, ph);
    sprite_ = Sprite::createWithTexture(texture);
    if (!sprite_) return false;
    sprite_->retain();
    // The sprite shows the picture at its design size whatever its pixel count.
    if (pw != width || ph != height) sprite_->setScale(float(width) / float(pw), float(height) / float(ph));
    setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    // Closes an open target before the sprite goes, because end still needs the sprite's texture.
    if (drawing_) end();
    if (sprite_) sprite_->release();
}

Texture2D* RenderTexture::getTexture() const { return sprite_ ? sprite_->getTexture() : nullptr; }

void RenderTexture::begin() { beginWithClear(Color4B(0, 0, 0, 0)); }

void RenderTexture::beginWithClear(const Color4B& color) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer || drawing_) return;  // no renderer (bot runs): the picture stays blank
    // The target is measured in design units, so drawing code need not know the pixel count.
    renderer->pushTarget(getTexture(), Size(float(width_), float(height_)), color);
    drawing_ = true;
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    renderer->popTarget();
    // A snapshot is drawn once and shown for long: its picture is kept in memory too, so
    // it survives the renderer losing its textures.
    Image picture;
    if (renderer->readPixels(picture, getTexture())) getTexture()->keepTargetPicture(std::move(picture));
}

void RenderTexture::capture(Node* node) {
    if (!node) return;
    begin();
    // Stays false without a renderer. If the caller had already begun, the node is added to that
    // picture without clearing it, and the end below closes it.
    if (drawing_) {
        Node* parent = node->getParent();
        // The node adds its own transform in visit, so it lands at its world position: at (10, 10)
        // under a parent at (100, 50), it is drawn at (110, 60).
        AffineTransform toWorld = parent ? parent->getNodeToWorldTransform() : AffineTransform();
        node->visit(Director::getInstance()->getRenderer(), toWorld, DrawState());
    }
    end();
}

bool RenderTexture::readPixels(Image& out) const {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer || !getTexture()) return false;
    return renderer->readPixels(out, getTexture());
}

}  // namespace engine
