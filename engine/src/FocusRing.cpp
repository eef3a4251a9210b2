/*
 * Draws a two-coloured frame around a target node, or around a part of it. setTarget only records
 * what to surround; the box is worked out afresh at each draw, so the ring follows a target that
 * moves, scales or scrolls. targetBox takes the target's corners to world space and back to the
 * space of the ring's parent, and draw paints the wide dark frame first and the narrow gold one
 * over it.
 */
#include "engine/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"

namespace engine {

namespace {

const float kOuterWidth = 9.f;   // design units
const float kInnerWidth = 5.f;
const Color4B kOuterColour(74, 31, 110, 255);   // the deep plum of the panels' outlines
const Color4B kInnerColour(255, 226, 90, 255);  // gold

AffineTransform translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

// A frame of `width` just outside `box`.
void frame(Renderer* renderer, const AffineTransform& transform, const Rect& box, float width, const Color4B& colour) {
    // The bars lie outside the box: a 100 by 40 box at (0, 0) with width 9 starts at (-9, -9) and
    // measures 118 by 58. The side bars are shortened to 40, so they don't overlap the top and
    // bottom ones.
    const float x0 = box.getMinX() - width, y0 = box.getMinY() - width;
    const float w = box.size.width + 2 * width, h = box.size.height + 2 * width;
    renderer->fillRect(Size(w, width), transform.concat(translation(x0, y0)), colour);
    renderer->fillRect(Size(w, width), transform.concat(translation(x0, y0 + h - width)), colour);
    renderer->fillRect(Size(width, h - 2 * width), transform.concat(translation(x0, y0 + width)), colour);
    renderer->fillRect(Size(width, h - 2 * width), transform.concat(translation(x0 + w - width, y0 + width)), colour);
}

}  // namespace

FocusRing* FocusRing::create() {
    auto* ring = new FocusRing();
    if (!ring->init()) {
        delete ring;
        return nullptr;
    }
    ring->autorelease();
    return ring;
}

// Null is allowed and leaves the ring with nothing to draw.
void FocusRing::setTarget(Node* target) {
    target_ = target;
    wholeTarget_ = true;
}

// part is in the target's own coordinates and is not updated when the target's size changes.
void FocusRing::setTarget(Node* target, const Rect& part) {
    target_ = target;
    part_ = part;
    wholeTarget_ = false;
}

Rect FocusRing::targetBox() const {
    if (!target_) return Rect();
    const Rect local = wholeTarget_ ? Rect(0, 0, target_->getContentSize().width, target_->getContentSize().height) : part_;
    const Vec2 corners[4] = {{local.getMinX(), local.getMinY()}, {local.getMaxX(), local.getMinY()},
                             {local.getMinX(), local.getMaxY()}, {local.getMaxX(), local.getMaxY()}};
    // Taking the extremes of all four corners gives an upright box even when the target is rotated
    // or flipped. The infinities make the first corner replace every bound.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vec2& c : corners) {
        Vec2 p = target_->convertToWorldSpace(c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The world is this ring's scene; the ring itself may sit anywhere in it.
    Vec2 origin = getParent() ? getParent()->convertToWorldSpace(Vec2()) : Vec2();
    return Rect(minX - origin.x, minY - origin.y, maxX - minX, maxY - minY);
}

void FocusRing::draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) {
    if (!target_ || !target_->isRunning()) return;
    // isVisible speaks for one node alone, so a hidden ancestor has to be looked for up the whole
    // chain.
    for (const Node* n = target_.get(); n; n = n->getParent())
        if (!n->isVisible()) return;
    Rect box = targetBox();
    frame(renderer, transform, box, kOuterWidth, kOuterColour);
    // Pulling the box in by 1 makes the gold run from 1 unit inside the target to 4 outside. The
    // dark frame reaches 9 outside, so 5 units of it stay visible around the gold.
    frame(renderer, transform, Rect(box.origin.x + 1, box.origin.y + 1, box.size.width - 2, box.size.height - 2),
          kInnerWidth, kInnerColour);
}

}  // namespace engine
