/*
 * Runs timed and instant changes on a node: moves, jumps, scales, turns, fades, delays,
 * call-backs, and composites that chain, overlap or repeat them. startWithTarget records the node
 * and resets the progress, step then feeds in time until isDone, and stop clears the target.
 * Interval actions turn elapsed time into a fraction from 0 to 1 and pass it to update. An action
 * that ends partway through a step reports the unused time as overshoot, which the composites hand
 * to whatever follows. Composites retain their children, and take a target_ that became null
 * during a child's step as the sign that they were stopped.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "TickTime.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {

// Keeps the counted children of a composite action.
std::vector<FiniteTimeAction*> retainAll(FiniteTimeAction* const* actions, size_t count, const char* owner) {
    // Null entries are dropped here, so the composites can walk their lists without checking. Each
    // kept child carries one reference, which releaseAll gives back in the owner's destructor.
    std::vector<FiniteTimeAction*> kept;
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a) {
            logWarning("%s: a null action in the list was skipped", owner);
            continue;
        }
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}

// Leaves the new action's first reference to the autorelease pool, so whoever wants to keep the
// action must retain it, as the composites do with their children.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

// --- Action ---

void Action::startWithTarget(Node* target) {
    // Two copies are kept because stop() clears only target_; originalTarget_ still names the node
    // afterwards.
    target_ = target;
    originalTarget_ = target;
}

// The null target doubles as the stopped flag: the composites test it after each child step, since
// a call-back may have stopped them.
void Action::stop() { target_ = nullptr; }

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float d) {
    // Negative durations become 0, and so does NaN, because the comparison fails for it.
    duration_ = d > 0.f ? d : 0.f;
    return true;
}

// A full reset of the clock, so the same object can be run again; Repeat and RepeatForever rely on
// this to restart their inner action each round.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    finished_ = false;
    overshoot_ = 0.f;
}

// Adds the step to the clock and answers whether the end is reached. The epsilon lets a sum of
// steps that falls a rounding error short still count as finished. With a duration of 1.0 and a
// clock at 1.05, the overshoot is 0.05; an early finish within the epsilon gives 0, never a
// negative value.
bool ActionInterval::advance(float dt) {
    if (dt > 0.f) elapsed_ += dt;
    if (elapsed_ >= double(duration_) - kActionTimeEpsilon) {
        finished_ = true;
        overshoot_ = float(std::max(0.0, elapsed_ - double(duration_)));
        return true;
    }
    return false;
}

void ActionInterval::step(float dt) {
    // Once finished, a further step must not apply the final update a second time.
    if (finished_) return;
    bool atEnd = advance(dt);
    // The division is reached only before the end. A zero duration finishes in advance() at once,
    // so it cannot divide by zero, and the last update gets exactly 1.
    float t = atEnd ? 1.f : float(elapsed_ / double(duration_));
    update(std::min(1.f, std::max(0.f, t)));
}

bool ActionInterval::isDone() const { return finished_; }

// Offsets are relative to start; previous is what this action has applied so far. If start is
// (0,0), previous (10,0) and wanted (15,0), a node found at (10,0) is set to (15,0). Had another
// action lifted it to (10,4), only the difference (5,0) is added, giving (15,4), so both movements
// survive.
void ActionInterval::moveTarget(const Vec2& start, Vec2& previous, const Vec2& wanted) {
    if (!target_) return;
    const Vec2& now = target_->getPosition();
    // Alone on the node, place it exactly; with other movers, add only our change.
    if (now == start + previous)
        target_->setPosition(start + wanted);
    else
        target_->setPosition(now + (wanted - previous));
    previous = wanted;
}

double ActionInterval::timeLeft() const {
    return finished_ ? 0.0 : std::max(0.0, double(duration_) - elapsed_);
}

// --- ActionInstant ---

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
    overshoot_ = 0.f;
}

// An instant runs once and uses no time, so the whole step becomes overshoot. done_ is set before
// execute(), so a call-back that steps this action again does not run it twice.
void ActionInstant::step(float dt) {
    if (done_) return;
    done_ = true;
    overshoot_ = dt > 0.f ? dt : 0.f;
    // Whatever the call-back starts has only the rest of this step left.
    detail::TickTimeLeftScope scope(overshoot_);
    execute();
}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

// The start is read when the action begins, not when it is created, so a move placed later in a
// sequence sets out from where the earlier parts left the node.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2();
    previous_ = Vec2();
}

void MoveBy::update(float t) {
    if (!target_) return;
    Vec2 wanted = delta_ * t;
    moveTarget(start_, previous_, wanted);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, Vec2(-delta_.x, -delta_.y)); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

// The base class must run first: it fills start_, from which the distance to the fixed end point
// is worked out. From then on MoveBy::update does the work.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

// Only the end point is known before a run, so there is no way back to compute and the reverse is
// a plain copy. ScaleTo and FadeTo do the same.
MoveTo* MoveTo::reverse() const { return clone(); }

// --- JumpBy ---

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    // At least one hop, so a zero or negative count still gives a jump.
    a->jumps_ = jumps > 0 ? jumps : 1;
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2();
    previous_ = Vec2();
}

void JumpBy::update(float t) {
    if (!target_) return;
    Vec2 wanted = delta_;
    if (t < 1.f) {
        // Each hop is a parabola that leaves and lands on the straight line.
        float frac = std::fmod(t * float(jumps_), 1.f);
        // frac is the progress within the current hop, and 4 * frac * (1 - frac) peaks at 1 in its
        // middle. With 2 jumps and height 40, t = 0.25 gives frac 0.5 and a lift of 40; t = 0.5
        // gives frac 0 and a lift of 0.
        wanted = delta_ * t + Vec2(0.f, height_ * 4.f * frac * (1.f - frac));
    }
    moveTarget(start_, previous_, wanted);
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

JumpBy* JumpBy::reverse() const {
    return JumpBy::create(duration_, Vec2(-delta_.x, -delta_.y), height_, jumps_);
}

// --- ScaleTo ---

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target ? target->getScaleX() : 1.f;
    startY_ = target ? target->getScaleY() : 1.f;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // The end values are written directly, so rounding in the interpolation cannot leave the scale
    // slightly off. Unlike moves and turns, this sets absolute values, so it overwrites what
    // another action did to the scale.
    if (t >= 1.f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleTo* ScaleTo::reverse() const { return clone(); }

// --- RotateBy ---

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = deltaDegrees;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getRotation() : 0.f;
    applied_ = 0.f;
}

// Same scheme as moveTarget, with applied_ as the part already turned: if the node is not where
// this action left it, only the new difference is added, so several turns can add up.
void RotateBy::update(float t) {
    if (!target_) return;
    float wanted = delta_ * t;
    float now = target_->getRotation();
    if (now == start_ + applied_)
        target_->setRotation(start_ + wanted);
    else
        target_->setRotation(now + (wanted - applied_));
    applied_ = wanted;
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }

RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -delta_); }

// --- FadeTo ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target ? target->getOpacity() : 255;
}

// Computed in float because the change may be negative, then clamped and rounded before narrowing
// to 8 bits. From 255 to 0 at t = 0.5 the value 127.5 becomes 128.
void FadeTo::update(float t) {
    if (!target_) return;
    float v = float(from_) + (float(to_) - float(from_)) * t;
    target_->setOpacity(uint8_t(std::lround(std::min(255.f, std::max(0.f, v)))));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

FadeTo* FadeTo::reverse() const { return clone(); }

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

DelayTime* DelayTime::reverse() const { return clone(); }

// --- Sequence ---

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return create(actions.data(), actions.size());
}

// The duration is the sum of the children's. An empty list gives a sequence of length 0 that
// finishes on its first step and passes the whole step on.
Sequence* Sequence::create(FiniteTimeAction* const* actions, size_t count) {
    auto* a = new Sequence();
    a->actions_ = retainAll(actions, count, "Sequence");
    float total = 0.f;
    for (FiniteTimeAction* child : a->actions_) total += child->getDuration();
    a->initWithDuration(total);
    return autoreleased(a);
}

Sequence::~Sequence() { releaseAll(actions_); }

// No part is started here. step() starts each one when its turn comes, so that it reads the node's
// state as the part before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only a part that is under way needs stopping; finished parts were stopped by step(), and later
// ones have not begun.
void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// With parts of 0.5 s, a call-back and 1 s, a step of 0.6 ends the first with 0.1 over, runs the
// call-back, and advances the third by 0.1. Members are read again after each part's step, so the
// caller must keep this action alive even if a call-back lets go of it.
void Sequence::step(float dt) {
    if (finished_ || !target_) return;
    float left = dt > 0.f ? dt : 0.f;
    elapsed_ += left;
    // The time one part did not need goes to the next part within the same step, so
    // a call-back whose moment falls inside this step runs in this step.
    while (current_ < actions_.size()) {
        FiniteTimeAction* part = actions_[current_];
        if (!currentStarted_) {
            part->startWithTarget(target_);
            currentStarted_ = true;
        }
        part->step(left);
        if (!target_) return;  // a call-back stopped this sequence
        if (!part->isDone()) return;
        left = part->getOvershoot();
        part->stop();
        currentStarted_ = false;
        ++current_;
    }
    // The end is decided by the parts having run out, not by comparing elapsed_ with duration_, so
    // rounding in the summed duration cannot cut off a part.
    finished_ = true;
    overshoot_ = left;
}

bool Sequence::isDone() const { return finished_; }

// The parts end one after another, each on its own clock.
double Sequence::timeLeft() const {
    if (finished_) return 0.0;
    double left = 0.0;
    for (size_t i = current_; i < actions_.size(); ++i) {
        const bool running = i == current_ && currentStarted_;
        left += running ? actions_[i]->timeLeft() : double(actions_[i]->getDuration());
    }
    return left;
}

// Seconds until a call-back is next due, or kNoActionEvent if none remains. The running part is
// asked first; if it has no call left, its remaining time starts the count and the parts not yet
// begun are searched. With 0.6 s left of a delay, then a 2 s delay, a call at the start of the
// third part is 2.6 s away.
double Sequence::timeToNextCall() const {
    if (finished_) return kNoActionEvent;
    double before = 0.0;   // seconds until part i starts
    size_t i = current_;
    if (currentStarted_ && i < actions_.size()) {
        const double t = actions_[i]->timeToNextCall();
        if (t < kNoActionEvent) return t;
        before = actions_[i]->timeLeft();
        ++i;
    }
    for (; i < actions_.size(); ++i) {
        const double t = actions_[i]->firstCallAfterStart();
        if (t < kNoActionEvent) return before + t;
        before += actions_[i]->getDuration();
    }
    return kNoActionEvent;
}

// Measured from a fresh start, so it ignores current_; enclosing composites use it for a part or
// round that has not begun.
double Sequence::firstCallAfterStart() const {
    double before = 0.0;
    for (FiniteTimeAction* part : actions_) {
        const double t = part->firstCallAfterStart();
        if (t < kNoActionEvent) return before + t;
        before += part->getDuration();
    }
    return kNoActionEvent;
}

// The children are cloned too, because each one holds its own clock and target and could not serve
// two running sequences.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return Sequence::create(copies);
}

// Both the order and each part are reversed: A, B becomes reversed B, then reversed A.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) reversed.push_back((*it)->reverse());
    return Sequence::create(reversed);
}

// --- Spawn ---

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return create(actions.data(), actions.size());
}

Spawn* Spawn::create(FiniteTimeAction* const* actions, size_t count) {
    auto* a = new Spawn();
    a->actions_ = retainAll(actions, count, "Spawn");
    // The parts run side by side, so the longest one sets the duration.
    float longest = 0.f;
    for (FiniteTimeAction* child : a->actions_) longest = std::max(longest, child->getDuration());
    a->initWithDuration(longest);
    return autoreleased(a);
}

Spawn::~Spawn() { releaseAll(actions_); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    childDone_.assign(actions_.size(), false);
    // All parts begin together and so read the same starting state, unlike those of a Sequence.
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

// Marking every part done keeps a second stop() from reaching them again. Before the first start
// childDone_ is empty, so the size check leaves the parts alone.
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < childDone_.size() && !childDone_[i]) actions_[i]->stop();
    childDone_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    if (finished_ || !target_) return;
    float left = dt > 0.f ? dt : 0.f;
    elapsed_ += left;
    bool allDone = true;
    // Starts at the full step, so that an empty spawn passes all of it on. If the last two parts
    // end in this step with 0.3 and 0.1 unused, the smaller 0.1 is the result.
    float overshoot = left;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (childDone_[i]) continue;
        actions_[i]->step(left);
        // A call-back in this part stopped the spawn, which has already stopped the remaining
        // parts.
        if (!target_) return;
        if (actions_[i]->isDone()) {
            childDone_[i] = true;
            // The last part to finish decides what is left of the step.
            overshoot = std::min(overshoot, actions_[i]->getOvershoot());
            actions_[i]->stop();
        } else {
            allDone = false;
        }
    }
    if (allDone) {
        finished_ = true;
        overshoot_ = overshoot;
    }
}

bool Spawn::isDone() const { return finished_; }

double Spawn::timeLeft() const {
    if (finished_) return 0.0;
    double left = 0.0;
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < childDone_.size() && !childDone_[i]) left = std::max(left, actions_[i]->timeLeft());
    return left;
}

// The soonest call among the parts still running; finished ones have nothing more to report.
double Spawn::timeToNextCall() const {
    if (finished_) return kNoActionEvent;
    double next = kNoActionEvent;
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < childDone_.size() && !childDone_[i]) next = std::min(next, actions_[i]->timeToNextCall());
    return next;
}

double Spawn::firstCallAfterStart() const {
    double next = kNoActionEvent;
    for (FiniteTimeAction* part : actions_) next = std::min(next, part->firstCallAfterStart());
    return next;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return Spawn::create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : actions_) reversed.push_back(a->reverse());
    return Spawn::create(reversed);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logWarning("Repeat::create: no action to repeat");
        return nullptr;
    }
    auto* a = new Repeat();
    action->retain();
    a->inner_ = action;
    a->times_ = times;
    // Three rounds of 0.5 s give 1.5 s; zero rounds give 0.
    a->initWithDuration(action->getDuration() * float(times));
    return autoreleased(a);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

// After the last round step() has already stopped the inner action, and with times_ at 0 it was
// never started, so both cases are left out.
void Repeat::stop() {
    if (!finished_ && done_ < times_) inner_->stop();
    ActionInterval::stop();
}

// Rounds follow each other within one step as long as time is left. With an inner action of 0.2 s
// repeated 3 times, a step of 0.5 completes two rounds and puts the third 0.1 s in. Inner actions
// that take no time run all their rounds in a single step.
void Repeat::step(float dt) {
    if (finished_ || !target_) return;
    float left = dt > 0.f ? dt : 0.f;
    elapsed_ += left;
    if (times_ == 0) {
        finished_ = true;
        overshoot_ = left;
        return;
    }
    for (;;) {
        inner_->step(left);
        if (!target_) return;
        if (!inner_->isDone()) return;
        left = inner_->getOvershoot();
        inner_->stop();
        if (++done_ >= times_) {
            finished_ = true;
            overshoot_ = left;
            return;
        }
        inner_->startWithTarget(target_);
    }
}

bool Repeat::isDone() const { return finished_; }

double Repeat::timeLeft() const {
    if (finished_ || times_ == 0) return 0.0;
    // The current round's remainder plus the full rounds after it: in round 2 of 3, with 0.2 s
    // left of 0.5, that is 0.2 + 1 * 0.5 = 0.7. While unfinished, done_ stays below times_, so the
    // unsigned subtraction cannot wrap.
    return inner_->timeLeft() + double(times_ - done_ - 1) * double(inner_->getDuration());
}

double Repeat::timeToNextCall() const {
    if (finished_ || times_ == 0) return kNoActionEvent;
    const double t = inner_->timeToNextCall();
    if (t < kNoActionEvent) return t;
    // This round has no call left, so the next one is in the following round, provided there is
    // one.
    const double first = inner_->firstCallAfterStart();
    if (done_ + 1 < times_ && first < kNoActionEvent) return inner_->timeLeft() + first;
    return kNoActionEvent;
}

double Repeat::firstCallAfterStart() const {
    return times_ > 0 ? inner_->firstCallAfterStart() : kNoActionEvent;
}

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const { return Repeat::create(inner_->reverse(), times_); }

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        logWarning("RepeatForever::create: no action to repeat");
        return nullptr;
    }
    auto* a = new RepeatForever();
    action->retain();
    a->inner_ = action;
    return autoreleased(a);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The target check keeps a repeated stop() from stopping the inner action again.
void RepeatForever::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    float left = dt > 0.f ? dt : 0.f;
    // The overshoot of one round starts the next, so the rhythm never drifts.
    for (;;) {
        inner_->step(left);
        if (!target_) return;
        if (!inner_->isDone()) return;
        left = inner_->getOvershoot();
        inner_->stop();
        // The next round is started at once, even with no time left over, so between steps the
        // inner action is running and timeToNextCall() can ask it.
        inner_->startWithTarget(target_);
        // A round that takes no time would spin for ever within one step: one per step.
        if (double(inner_->getDuration()) <= kActionTimeEpsilon) return;
    }
}

// Looks past the end of the current round just once: every round is the same, so if a fresh round
// has no call, none will come.
double RepeatForever::timeToNextCall() const {
    const double t = inner_->timeToNextCall();
    if (t < kNoActionEvent) return t;
    const double first = inner_->firstCallAfterStart();
    return first < kNoActionEvent ? inner_->timeLeft() + first : kNoActionEvent;
}

double RepeatForever::firstCallAfterStart() const { return inner_->firstCallAfterStart(); }

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const { return RepeatForever::create(inner_->reverse()); }

// --- call-backs and instants ---

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    auto* a = new CallFunc();
    a->fn_ = fn;
    return autoreleased(a);
}

void CallFunc::execute() {
    // A copy, so the call-back may drop this action (and the lambda with it).
    std::function<void()> fn = fn_;
    if (fn) fn();
}

CallFunc* CallFunc::clone() const { return CallFunc::create(fn_); }

// A function cannot be undone, so the reverse calls the same one again.
CallFunc* CallFunc::reverse() const { return clone(); }

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    auto* a = new CallFuncN();
    a->fn_ = fn;
    return autoreleased(a);
}

void CallFuncN::execute() {
    std::function<void(Node*)> fn = fn_;
    // The node is read before the call as well, so nothing of this action is needed once the
    // call-back runs.
    Node* node = target_;
    if (fn) fn(node);
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fn_); }

CallFuncN* CallFuncN::reverse() const { return clone(); }

Show* Show::create() { return autoreleased(new Show()); }

void Show::execute() {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return Show::create(); }

// Show and Hide undo each other, which is why reverse() returns their common base type instead of
// its own class.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::execute() {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return Hide::create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

}  // namespace engine
