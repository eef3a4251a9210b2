#include "engine/FrameClock.h"

#include <algorithm>

namespace engine {

double FrameClock::stepFor(float animationInterval) {
    return std::clamp(double(animationInterval), 1.0 / 240.0, 0.1);
}

int FrameClock::advance(double elapsedSeconds, double step) {
    backlog_ = std::min(backlog_ + std::max(0.0, elapsedSeconds), kMaxBacklogSeconds);
    int steps = 0;
    while (backlog_ >= step && steps < kMaxSteps) {
        backlog_ -= step;
        ++steps;
    }
    // Behind by more than a frame's worth: what is left is dropped, bar one step.
    if (steps == kMaxSteps) backlog_ = std::min(backlog_, step);
    return steps;
}

}  // namespace engine
