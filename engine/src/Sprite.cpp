/*
 * Draws one picture, a frame cut from a texture, as a node. The static makers differ only in the
 * init they run, and a picture given by file, texture or frame name ends up in the pointer form of
 * setSpriteFrame. That method alone replaces frame_ and resets the content size to fit it. Drawing
 * then works from frame_ and the flip flags, placing the frame's pixels inside the untrimmed box.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// new + init, autoreleased; nullptr (object freed) when init fails.
template <class Init>
Sprite* make(Sprite* s, Init init) {
    if (init(s)) {
        // The pool gives up this reference at its next drain, so a caller who keeps the sprite
        // longer must retain it.
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

// Every pixel of the texture, drawn at the picture's size (its pixels over its density).
SpriteFrame* wholeTextureFrame(Texture2D* texture) {
    return SpriteFrame::create(texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())),
                               false, Vec2(), texture->getContentSize());
}

// In pixels, to compare with a frame's rect, which is not divided by the density.
Size pixelSize(const Texture2D* texture) { return Size(float(texture->getPixelsWide()), float(texture->getPixelsHigh())); }

}  // namespace

Sprite::Sprite() {}

Sprite::~Sprite() {
    if (frame_) frame_->release();
}

Sprite* Sprite::create() {
    return make(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (!init()) return false;
    return setTexture(filename);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    if (!init()) return false;
    return setSpriteFrame(frameName);
}

// A null frame fails here, though setSpriteFrame takes null as a request to clear the picture.
bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture || !init()) return false;
    setTexture(texture);
    return true;
}

// On failure the sprite keeps the picture it had.
bool Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;  // the cache named the file in its log line
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        return;
    }
    // A frame that already shows the whole texture, unrotated and at its full size, is kept, so
    // setting the same texture again builds no new one.
    if (frame_ && frame_->getTexture() == texture && !frame_->isRotated() &&
        frame_->getRect().size == pixelSize(texture) && frame_->getOriginalSize() == texture->getContentSize())
        return;
    setSpriteFrame(wholeTextureFrame(texture));
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        logWarning("Sprite: no sprite frame named \"%s\" in the frame cache", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

// The sprite owns one reference to its frame, given back here or in the destructor. The new frame
// is retained before the old one is released, so nothing freed with the old can take it along.
// Setting the same frame again leaves the content size untouched.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == frame_) return;
    if (frame) frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) {
    if (!renderer || !frame_ || !frame_->getTexture()) return;
    const Rect& rect = frame_->getRect();
    const Size& original = frame_->getOriginalSize();
    // The frame's pixels cover fewer units on a high-density texture.
    const float density = frame_->getTexture()->getPixelDensity();
    const Size drawn(rect.size.width / density, rect.size.height / density);
    // A trimmed frame sits inside the untrimmed box, shifted by its offset; flipping
    // mirrors the offset with the picture.
    Vec2 offset = frame_->getOffset();
    // For example, a 120-pixel-wide rect at density 2 is drawn 60 wide. In a 100-wide box with
    // offset 5 it starts at 20 + 5 = 25, or flipped at 20 - 5 = 15, which was the gap on its
    // right.
    float x = (original.width - drawn.width) * 0.5f + (flippedX_ ? -offset.x : offset.x);
    float y = (original.height - drawn.height) * 0.5f + (flippedY_ ? -offset.y : offset.y);
    AffineTransform place;  // identity
    place.tx = x;
    place.ty = y;
    // Alpha comes from state.opacity alone.
    Color4B color(state.color.r, state.color.g, state.color.b, state.opacity);
    renderer->drawTexture(frame_->getTexture(), rect, frame_->isRotated(), drawn, transform.concat(place),
                          color, flippedX_, flippedY_);
}

}  // namespace engine
