#pragma once
// A rectangle of a texture, as an atlas lists it.
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rect: the frame's pixels in the texture (top-left origin, as atlases store it);
    // rotated: stored turned 90 degrees clockwise in the texture; offset: centre of the
    // trimmed rect relative to the untrimmed one (y up); originalSize: untrimmed size.
    // Offset and original size are in the texture's units (its pixels over its density,
    // Texture2D::getPixelDensity), the rect in its pixels.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2(), const Size& originalSize = Size());
    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

protected:
    SpriteFrame() = default;
    ~SpriteFrame() override;

private:
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
