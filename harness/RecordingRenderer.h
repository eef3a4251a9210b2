#pragma once
// A drawing backend that draws nothing and remembers what it was asked to draw: every
// picture of the frame (with its source, size, transform and colour), the filled
// rectangles and clips, and counts of the rest. What a frame costs without a renderer
// can be measured with `keepQuads` off: then only the counts are kept.
#include <cmath>
#include <vector>

#include "engine/Renderer.h"

namespace harness {

class RecordingRenderer : public engine::Renderer {
public:
    struct Quad {
        engine::Texture2D* texture;
        engine::Rect source;
        bool rotated;
        engine::Size size;
        engine::AffineTransform transform;
        engine::Color4B color;
        bool flipX, flipY;
    };
    struct Fill {
        engine::Size size;
        engine::Color4B color;
    };

    explicit RecordingRenderer(bool keepQuads = true) : keepQuads_(keepQuads) {}

    // Of the frame begun last:
    std::vector<Quad> quads;
    std::vector<Fill> fills;
    std::vector<engine::Rect> clips;
    int calls = 0;        // draw calls: pictures, triangle meshes and fills
    double pixels = 0;    // design units covered by visible pictures
    // Since the renderer was made:
    int frames = 0;
    int textureDraws = 0;
    int triangleCalls = 0;
    int targetsPushed = 0, targetsPopped = 0;

    void beginFrame(const engine::Color4B&) override {
        quads.clear();
        fills.clear();
        clips.clear();
        calls = 0;
        pixels = 0;
        ++frames;
    }
    void endFrame() override {}
    void drawTexture(engine::Texture2D* texture, const engine::Rect& source, bool rotated, const engine::Size& size,
                     const engine::AffineTransform& m, const engine::Color4B& color, bool flipX,
                     bool flipY) override {
        ++calls;
        ++textureDraws;
        if (color.a > 0) pixels += std::abs(m.a * m.d - m.b * m.c) * size.width * size.height;
        if (keepQuads_) quads.push_back({texture, source, rotated, size, m, color, flipX, flipY});
    }
    void drawTriangles(engine::Texture2D*, const std::vector<engine::Vertex>&, const std::vector<int>&) override {
        ++calls;
        ++triangleCalls;
    }
    void fillRect(const engine::Size& size, const engine::AffineTransform&, const engine::Color4B& color) override {
        ++calls;
        if (keepQuads_) fills.push_back({size, color});
    }
    void pushClip(const engine::Rect& r) override {
        if (keepQuads_) clips.push_back(r);
    }
    void popClip() override {}
    void pushTarget(engine::Texture2D*, const engine::Size&, const engine::Color4B&) override { ++targetsPushed; }
    void popTarget() override { ++targetsPopped; }
    bool readPixels(engine::Image&, engine::Texture2D*) override { return false; }
    int drawCallsLastFrame() const override { return calls; }

private:
    bool keepQuads_;
};

}  // namespace harness
