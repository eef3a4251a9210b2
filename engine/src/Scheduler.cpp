/*
 * Calls back per-frame updates and keyed timers, grouped by target, as update is given time. Each
 * update runs the per-frame call-backs of all unpaused targets first, then advances their timers.
 * Call-backs may change the schedule, so while updating is set, removed timers are only marked
 * dead and tidy clears them at the end. Timers that fire part-way through a tick publish the time
 * left, which schedule credits to timers made in that call.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "TickTime.h"
#include "engine/Action.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr float kNoEvent = 1.0e9f;  // seconds: "nothing scheduled"

struct Timer {
    Scheduler::Callback callback;
    std::string key;
    double interval = 0.0;   // seconds; 0 = every tick
    int repeat = -1;         // extra firings after the first; -1 forever
    double firstAt = 0.0;    // seconds after scheduling of the first firing
    double elapsed = 0.0;    // seconds since scheduling
    double nextAt = 0.0;     // elapsed time of the next firing
    unsigned fired = 0;
    bool everyTick = false;  // fires once per tick, with that tick's dt
    bool alive = true;
};

// Everything scheduled for one target, sharing one pause flag. Entries, timers and the update
// call-back are held by shared pointers so that a running update can keep using them after they
// are unscheduled or replaced.
struct TargetTimers {
    void* target = nullptr;
    bool paused = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<Scheduler::Callback> update;
};

}  // namespace

// order fixes the sequence of calls and byTarget finds an entry quickly; both hold the same
// entries and must be changed together.
struct Scheduler::Impl {
    std::vector<std::shared_ptr<TargetTimers>> order;
    std::unordered_map<void*, std::shared_ptr<TargetTimers>> byTarget;
    bool updating = false;

    // paused applies only to an entry created here; an existing one keeps its flag.
    std::shared_ptr<TargetTimers> get(void* target, bool create, bool paused) {
        auto it = byTarget.find(target);
        if (it != byTarget.end()) return it->second;
        if (!create) return nullptr;
        auto t = std::make_shared<TargetTimers>();
        t->target = target;
        t->paused = paused;
        order.push_back(t);
        byTarget[target] = t;
        return t;
    }

    void dropIfEmpty(void* target) {
        if (updating) return;  // tidied after the update
        auto it = byTarget.find(target);
        if (it == byTarget.end()) return;
        if (!it->second->timers.empty() || it->second->update) return;
        order.erase(std::remove(order.begin(), order.end(), it->second), order.end());
        byTarget.erase(it);
    }

    void tidy() {
        std::vector<std::shared_ptr<TargetTimers>> keep;
        for (auto& t : order) {
            t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(),
                                           [](const std::shared_ptr<Timer>& x) { return !x->alive; }),
                            t->timers.end());
            auto it = byTarget.find(t->target);
            bool current = it != byTarget.end() && it->second == t;
            if (current && (t->timers.empty() && !t->update)) {
                byTarget.erase(it);
                current = false;
            }
            if (current) keep.push_back(t);
        }
        order.swap(keep);
    }

    // Fires a timer as often as its schedule says within the time it has been given.
    static void advance(const std::shared_ptr<Timer>& timer, float dt) {
        Timer& t = *timer;
        if (t.everyTick) {
            // A delayed every-tick timer only collects time until its delay is over. The tick that
            // completes the delay then passes its full dt, not just the part after the delay.
            if (t.elapsed + dt < t.firstAt - kActionTimeEpsilon) {
                t.elapsed += dt;
                return;
            }
            t.elapsed += dt;
            fire(timer, dt, -1.f);
            return;
        }
        t.elapsed += dt;
        // A long tick fires a timer several times: with an interval of 0.5 and a first tick of
        // 1.2, it fires with 0.7 and then 0.2 seconds left, and next at 1.5. Adding to nextAt, not
        // to elapsed, keeps late ticks from shifting the schedule. Checking alive lets a call-back
        // end the loop by unscheduling its timer.
        while (t.alive && t.elapsed >= t.nextAt - kActionTimeEpsilon) {
            float arg = float(t.fired == 0 ? t.firstAt : t.interval);
            float left = float(std::max(0.0, t.elapsed - t.nextAt));
            t.nextAt += t.interval;
            fire(timer, arg, left);
        }
    }

    static void fire(const std::shared_ptr<Timer>& timer, float arg, float timeLeft) {
        Timer& t = *timer;
        ++t.fired;
        // repeat counts the extra firings, so a repeat of 2 ends with the third call and 0 with
        // the first.
        bool last = t.repeat >= 0 && t.fired > unsigned(t.repeat);
        if (last) t.alive = false;  // before the call, so it may schedule the key anew
        Scheduler::Callback cb = t.callback;
        // Every-tick timers pass -1, so their call-backs run without a published remainder.
        if (timeLeft >= 0.f) {
            detail::TickTimeLeftScope scope(timeLeft);
            cb(arg);
        } else {
            cb(arg);
        }
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() = default;

void Scheduler::schedule(const Callback& callback, void* target, float interval, int repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback || !target) {
        logWarning("Scheduler::schedule: timer \"%s\" has no %s (ignored)", key.c_str(),
            callback ? "target" : "call-back");
        return;
    }
    auto entry = impl_->get(target, true, paused);
    // Sets the flag for the whole target, so its earlier timers and its per-frame update are
    // paused or resumed too.
    entry->paused = paused;
    for (auto& old : entry->timers) {
        if (old->alive && old->key == key) old->alive = false;  // scheduling a key again replaces it
    }
    auto t = std::make_shared<Timer>();
    t->callback = callback;
    t->key = key;
    t->interval = interval > 0.f ? interval : 0.0;
    t->repeat = repeat < 0 ? -1 : repeat;
    // Without a delay the first firing waits one interval: an interval of 1 with repeat 2 fires at
    // 1, 2 and 3 seconds. A delay of 0.25 makes that 0.25, 1.25 and 2.25.
    t->firstAt = delay > 0.f ? double(delay) : t->interval;
    t->nextAt = t->firstAt;
    t->everyTick = t->interval == 0.0;
    // Scheduled part-way through a tick: the rest of the tick already counts.
    float left = detail::tickTimeLeft();
    if (left > 0.f) t->elapsed = left;
    // An every-tick timer without a delay has no waiting time to credit.
    if (t->everyTick && delay <= 0.f) t->elapsed = 0.0;
    entry->timers.push_back(t);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto entry = impl_->get(target, false, false);
    if (!entry) return;
    // Marking comes before erasing because a running update holds its own copy of the list and
    // skips timers by this flag.
    for (auto& t : entry->timers)
        if (t->key == key) t->alive = false;
    if (!impl_->updating)
        entry->timers.erase(std::remove_if(entry->timers.begin(), entry->timers.end(),
                                           [](const std::shared_ptr<Timer>& x) { return !x->alive; }),
                            entry->timers.end());
    impl_->dropIfEmpty(target);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto entry = impl_->get(target, false, false);
    if (!entry) return;
    for (auto& t : entry->timers) t->alive = false;
    if (!impl_->updating) entry->timers.clear();
    entry->update.reset();
    impl_->dropIfEmpty(target);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return false;
    // Dead timers can stay in the list until the next clean-up, so a matching key alone is not
    // enough.
    for (auto& t : it->second->timers)
        if (t->alive && t->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(void* target, const std::function<void(float)>& update) {
    if (!target || !update) return;
    auto entry = impl_->get(target, true, false);
    // Replaces the previous update call-back in a new object; one that is running right now is
    // kept alive by update's own pointer.
    entry->update = std::make_shared<Callback>(update);
}

void Scheduler::unscheduleUpdate(void* target) {
    auto entry = impl_->get(target, false, false);
    if (!entry) return;
    entry->update.reset();
    impl_->dropIfEmpty(target);
}

void Scheduler::pauseTarget(void* target) {
    // A target with nothing scheduled has no entry, so pausing it has no effect and is not
    // remembered for later.
    if (auto entry = impl_->get(target, false, false)) entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (auto entry = impl_->get(target, false, false)) entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = impl_->byTarget.find(target);
    return it != impl_->byTarget.end() && it->second->paused;
}

void Scheduler::update(float dt) {
    Impl& m = *impl_;
    if (m.updating) {
        logWarning("Scheduler::update: called from inside an update (ignored)");
        return;
    }
    if (dt < 0.f) dt = 0.f;
    m.updating = true;
    // Work on a snapshot: call-backs may schedule, unschedule or pause anything.
    // Timers made during this update start counting on the next one.
    std::vector<std::shared_ptr<TargetTimers>> targets = m.order;

    // Per-frame updates first, then the timers.
    for (auto& entry : targets) {
        if (entry->paused) continue;
        // This copy keeps the function alive if it unschedules or replaces itself during the call.
        std::shared_ptr<Callback> update = entry->update;
        if (update) (*update)(dt);
    }
    for (auto& entry : targets) {
        // Copied because a call-back may add to the entry's list, which could move its storage
        // under the loop.
        std::vector<std::shared_ptr<Timer>> timers = entry->timers;
        for (auto& t : timers) {
            // Checked before each timer, so a call-back that pauses its own target holds back the
            // timers after it.
            if (entry->paused) break;
            if (!t->alive) continue;
            Impl::advance(t, dt);
        }
    }
    m.updating = false;
    m.tidy();
}

float Scheduler::timeToNextEvent() const {
    // Timers that fire on every tick do so whatever the tick's length, so they do not
    // limit how far a virtual-time driver may step.
    double best = kNoEvent;
    for (auto& entry : impl_->order) {
        if (entry->paused) continue;
        for (auto& t : entry->timers) {
            if (!t->alive) continue;
            if (t->everyTick) {
                // Only a delay still running counts here: with firstAt 2 and 0.5 elapsed, the next
                // event is 1.5 seconds away.
                if (t->fired == 0 && t->firstAt > t->elapsed) best = std::min(best, t->firstAt - t->elapsed);
                continue;
            }
            // An overdue timer counts as 0, never as negative time. If nothing limits the step,
            // the result stays kNoEvent.
            best = std::min(best, std::max(0.0, t->nextAt - t->elapsed));
        }
    }
    return float(best);
}

}  // namespace engine
