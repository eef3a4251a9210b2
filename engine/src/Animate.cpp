// Frame animation: chooses which frame of the Animation a sprite shows at each moment.
#include <algorithm>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        logWarning("Animate::create: no animation");
        return nullptr;
    }
    auto* a = new Animate();
    animation->retain();
    a->animation_ = animation;
    a->initWithDuration(animation->getDuration());
    a->autorelease();
    return a;
}

Animate::~Animate() {
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    lastFrame_ = -1;
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        logWarning("Animate: the target is not a sprite; the animation shows nothing");
        return;
    }
    if (animation_->getRestoreOriginalFrame() && sprite->getSpriteFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
        originalFrame_->retain();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const std::vector<SpriteFrame*>& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    int loops = int(std::max(1u, animation_->getLoops()));
    int total = int(frames.size()) * loops;
    // Frame k shows from k * delay until (k + 1) * delay; the last one stays at the end.
    // The small bias keeps a step that lands exactly on a frame's start from showing
    // the previous frame because of rounding.
    int index = t >= 1.f ? total - 1 : std::min(total - 1, int(t * float(total) + 1e-4f));
    if (index == lastFrame_) return;
    lastFrame_ = index;
    sprite->setSpriteFrame(frames[size_t(index) % frames.size()]);
}

void Animate::stop() {
    if (originalFrame_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(originalFrame_);
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

Animate* Animate::clone() const { return Animate::create(animation_); }

Animate* Animate::reverse() const {
    std::vector<SpriteFrame*> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    Animation* reversed = Animation::createWithSpriteFrames(frames, animation_->getDelayPerUnit(),
                                                            animation_->getLoops());
    if (!reversed) return clone();
    reversed->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return Animate::create(reversed);
}

}  // namespace engine
