#pragma once
// What the core asks of a drawing backend. Every call takes positions in the current
// target's design units (y up); the backend maps them to pixels. The screen target maps
// the View's design area onto the frame; a texture target maps (0,0)-(designSize) onto
// the whole texture, upright.
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Texture2D;
struct Image;

struct Vertex {
    Vec2 position;   // design units in the current target
    Vec2 texCoord;   // 0..1 across the texture, v = 0 at the texture's top row
    Color4B color;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A frame on the screen target.
    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;  // presents

    // Draws `texture`'s `sourcePixels` rectangle (top-left origin) as the quad
    // (0,0)-(quadSize) transformed by `transform`, multiplied by `color`.
    virtual void drawTexture(Texture2D* texture, const Rect& sourcePixels, bool rotated,
                             const Size& quadSize, const AffineTransform& transform,
                             const Color4B& color, bool flipX, bool flipY) = 0;
    // Triangles of a textured mesh (grid effects). `texture` may be nullptr for flat colour.
    virtual void drawTriangles(Texture2D* texture, const std::vector<Vertex>& vertices,
                               const std::vector<int>& indices) = 0;
    // A flat rectangle (fades, masks): (0,0)-(size) through `transform`.
    virtual void fillRect(const Size& size, const AffineTransform& transform, const Color4B& color) = 0;

    // Clipping to a rectangle of the current target (design units), nested.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    // Render targets, nested. `designSize` is the area of design units the texture shows.
    virtual void pushTarget(Texture2D* target, const Size& designSize, const Color4B& clear) = 0;
    virtual void popTarget() = 0;

    // Reads the current picture of the screen (or of `target`) as RGBA rows top to bottom.
    virtual bool readPixels(Image& out, Texture2D* target = nullptr) = 0;

    // Counters of the last frame, for benchmarks.
    virtual int drawCallsLastFrame() const { return 0; }
};

}  // namespace engine
