#pragma once
// A flat rectangle of one colour over its content size, faded with the node's opacity:
// the band under a banner, a dimmed backdrop.
#include "engine/Node.h"
#include "engine/Renderer.h"

class Shade : public engine::Node {
public:
    static Shade* create(const engine::Color4B& colour, float width, float height) {
        Shade* shade = new Shade();
        if (!shade->init()) {
            delete shade;
            return nullptr;
        }
        shade->colour = colour;
        shade->setContentSize(engine::Size(width, height));
        shade->autorelease();
        return shade;
    }

    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform,
              const engine::DrawState& state) override {
        if (!renderer) return;
        engine::Color4B shown = colour;
        shown.a = uint8_t((unsigned(colour.a) * unsigned(state.opacity) + 127u) / 255u);
        renderer->fillRect(getContentSize(), transform, shown);
    }

private:
    Shade() = default;
    engine::Color4B colour;
};
