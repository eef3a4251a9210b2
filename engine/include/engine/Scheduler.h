#pragma once
// Timers keyed by (target, key). Driven by Director::tick(dt); a timer whose interval
// elapses several times within one long step fires that many times, in time order.
// Call-backs may schedule, unschedule and pause anything, their own timer included.
// A timer made during a tick counts from that moment but fires at the earliest on
// the next tick.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // interval in seconds (0: every tick); repeat: extra firings after the first, -1 forever;
    // delay: when above 0, the first firing comes after `delay` seconds, the next ones every
    // `interval`; when 0, the first firing comes after one interval.
    void schedule(const Callback& callback, void* target, float interval, int repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void scheduleUpdate(void* target, const std::function<void(float)>& update);
    void unscheduleUpdate(void* target);
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Advances every timer of every unpaused target by dt seconds.
    void update(float dt);

    // The smallest time until some timer fires (seconds), or a large number (1e9) when
    // none. Lets a virtual-time driver take big steps without skipping over a firing.
    // Per-tick updates and every-tick timers do not count: they run whatever the step.
    float timeToNextEvent() const;

    Scheduler();
    ~Scheduler();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
