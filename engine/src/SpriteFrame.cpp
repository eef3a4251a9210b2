/*
 * Builds frames that describe a rectangle of a texture and share ownership of that texture: create
 * retains it when it is not null, and the destructor gives that reference back.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    if (texture) texture->retain();
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // An untrimmed frame is as large as its rectangle, in the texture's units.
    const float density = texture ? texture->getPixelDensity() : 1.f;
    // A 100x50 rectangle at density 2 gives 50x25; an original size with either side zero or
    // negative counts as not given.
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0)
                           ? originalSize
                           : Size(rect.size.width / density, rect.size.height / density);
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

}  // namespace engine
