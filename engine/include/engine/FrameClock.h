#pragma once
// The real-time frame loop's clock, one for every platform (the desktop window, the
// browser page, the phone): the game advances in fixed steps of the director's animation
// interval, as many as the time since the last frame holds. At most kMaxSteps run in one
// frame and the backlog is capped, so a long stall (a debugger, a slow disk, a tab that was
// hidden) does not turn into a spiral of catching up.

namespace engine {

class FrameClock {
public:
    static constexpr int kMaxSteps = 4;
    static constexpr double kMaxBacklogSeconds = 0.25;

    // The step for an animation interval, kept between 1/240 s and 1/10 s.
    static double stepFor(float animationInterval);

    // A frame came `elapsedSeconds` after the previous one (0 for the first): the number
    // of fixed steps of `step` seconds to tick now, taken off the backlog.
    int advance(double elapsedSeconds, double step);
    // Time owed to the game that is less than a step (what the next frame starts from).
    double backlog() const { return backlog_; }
    void reset() { backlog_ = 0.0; }

private:
    double backlog_ = 0.0;
};

}  // namespace engine
