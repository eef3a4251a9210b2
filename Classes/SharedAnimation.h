#pragma once
// A frame animation made once and shared by every effect that plays it. Looking its
// frames up by formatted name for each cleared piece cost more than the rest of the
// clearing pass. An Animation never changes once made, so any number of Animate actions
// may run it at once. It is made again when the sprite-frame cache changes (the atlases
// were loaded anew).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"

class SharedAnimation {
public:
    // Frames `format` % 1 .. `frames`, `delay` seconds each.
    SharedAnimation(const char* format, int frames, float delay) : delay_(delay) {
        for (int i = 1; i <= frames; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, format, i);
            names_.emplace_back(name);
        }
    }

    // The animation, or null when none of its frames is in the cache.
    engine::Animation* get() {
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        if (made_ && generation_ == cache->generation()) return animation_.get();
        made_ = true;
        generation_ = cache->generation();
        std::vector<engine::SpriteFrame*> frames;
        for (const std::string& name : names_)
            if (engine::SpriteFrame* f = cache->getSpriteFrameByName(name)) frames.push_back(f);
        animation_ = frames.empty() ? engine::RefPtr<engine::Animation>()
                                    : engine::RefPtr<engine::Animation>(
                                          engine::Animation::createWithSpriteFrames(frames, delay_));
        return animation_.get();
    }

    const std::string& firstFrameName() const { return names_.front(); }
    // Its first frame, or null.
    engine::SpriteFrame* firstFrame() {
        engine::Animation* animation = get();
        return animation && !animation->getFrames().empty() ? animation->getFrames().front() : nullptr;
    }

private:
    std::vector<std::string> names_;
    float delay_;
    engine::RefPtr<engine::Animation> animation_;
    bool made_ = false;
    unsigned generation_ = 0;   // of the frame cache when it was made
};
