/*
 * Holds a retained list of sprite frames with a delay and loop count, and releases the frames when
 * the animation is destroyed.
 */
#include <cstddef>

#include "engine/Animation.h"

#include <cmath>

#include "engine/SpriteFrame.h"

namespace engine {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) {
        if (!f) continue;  // a frame the cache did not know; the rest still play
        f->retain();
        a->frames_.push_back(f);
    }
    // NaN, infinite, zero and negative delays all become 0, so the stored delay is finite.
    a->delay_ = (std::isfinite(delayPerUnit) && delayPerUnit > 0.f) ? delayPerUnit : 0.f;
    a->loops_ = loops == 0 ? 1 : loops;
    a->autorelease();
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

}  // namespace engine
