#pragma once
// A list of sprite frames shown one after another, `delayPerUnit` seconds each.
#include <vector>

#include "engine/Ref.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops = 1);
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    // Whether the sprite gets its first image back when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }

protected:
    Animation() = default;
    ~Animation() override;

private:
    std::vector<SpriteFrame*> frames_;  // retained
    float delay_ = 0.f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

}  // namespace engine
