#pragma once
// An off-screen picture: draw nodes into it, then show it with a sprite. The picture is
// stored upright (its first row is the top of what was drawn), so a sprite made from it
// needs no flip.
#include "engine/Node.h"

namespace engine {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // width x height in design units; the picture has one pixel per design unit, or as
    // many pixels as the frame shows when `matchFrameResolution` is set.
    static RenderTexture* create(int width, int height, bool matchFrameResolution = false);
    bool init(int width, int height, bool matchFrameResolution);

    // Between begin() and end(), node->visit(...) draws into the picture; visit with
    // AffineTransform::IDENTITY draws a node at its world place.
    void begin();          // clears to transparent
    void beginWithClear(const Color4B& color);
    void end();
    // begin(); draw `node` with its world transform; end().
    void capture(Node* node);

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const;
    // Copies the picture out (RGBA rows top to bottom). False without a renderer.
    bool readPixels(struct Image& out) const;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    Sprite* sprite_ = nullptr;  // retained, not a child: visiting the RenderTexture draws nothing
    int width_ = 0, height_ = 0;
    bool drawing_ = false;      // begin() pushed a target that end() must pop
};

}  // namespace engine
