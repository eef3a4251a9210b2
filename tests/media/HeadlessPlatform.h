#pragma once
// One headless SDL platform for the whole test program: a 200 x 200 frame showing a
// 200 x 200 design area, so one design unit is one pixel (pixel y = 200 - design y).
#include "MediaTestSupport.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SdlPlatform.h"
#include "engine/View.h"

namespace mediatest {

constexpr int kFrame = 200;

inline engine::Renderer* headlessRenderer() {
    static TempDir* data = new TempDir();
    if (!engine::SdlPlatform::getInstance()) {
        engine::PlatformOptions options;
        options.headless = true;
        options.framePixels = engine::Size(kFrame, kFrame);
        options.dataDir = data->path();
        options.builtInResources = GAME_RESOURCES_DIR;
        if (!engine::SdlPlatform::create()->init(options)) return nullptr;
    }
    engine::Director* director = engine::Director::getInstance();
    director->getView()->setDesignResolutionSize(kFrame, kFrame, engine::ResolutionPolicy::EXACT_FIT);
    return director->getRenderer();
}

// Draws `node` alone on a black frame and reads the frame back.
inline engine::Image drawAlone(engine::Node* node) {
    engine::Renderer* r = headlessRenderer();
    engine::Image out;
    if (!r) return out;
    r->beginFrame(engine::Color4B(0, 0, 0, 255));
    node->visit(r, engine::AffineTransform(), engine::DrawState());
    r->readPixels(out);
    r->endFrame();
    return out;
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

}  // namespace mediatest
