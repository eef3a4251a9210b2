#pragma once
// Timed actions. Every action advances by exactly the time the Director gives it:
// a step that runs past the end of one part of a sequence hands the rest of its time
// to the next part, so timing is the same at any step size. An action (or timer)
// started by a call-back part-way through a step gets the rest of that step too.
//
// Creators return autoreleased actions; running an action retains it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Animation;
class SpriteFrame;

// Steps that end within this much of an action's end (seconds) finish it, so that
// float steps such as 1/30 s add up to a duration without losing a frame.
constexpr double kActionTimeEpsilon = 1e-6;

// "Never" for the event times below (seconds).
constexpr double kNoActionEvent = 1.0e9;

class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds; returns nothing, isDone() tells when it is over.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    // Seconds until this running action next runs an instant part (a call-back, show or
    // hide), or kNoActionEvent. Between such moments it only interpolates, so a
    // virtual-time driver may step over them in one go.
    virtual double timeToNextCall() const { return kNoActionEvent; }
    // The same, counted from the action's start: for parts that have not started yet.
    virtual double firstCallAfterStart() const { return kNoActionEvent; }
    // The next call or the action's end, whichever comes first.
    virtual double timeToNextEvent() const { return timeToNextCall(); }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    friend class ActionManager;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a duration (seconds).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Time left over after this action finished during the last step (seconds).
    float getOvershoot() const { return overshoot_; }
    // Seconds until this running action ends.
    virtual double timeLeft() const = 0;
    double timeToNextEvent() const override { return std::min(timeToNextCall(), timeLeft()); }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float duration_ = 0.f;
    float overshoot_ = 0.f;
};

// Interpolates from 0 to 1 over its duration through update(t).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;   // t in [0, 1]
    float getElapsed() const { return float(elapsed_); }
    double timeLeft() const override;

protected:
    bool initWithDuration(float d);
    // Adds dt to the elapsed time; true when that reaches the end (overshoot_ is then set).
    bool advance(float dt);
    // Moves the target to `wanted` from `start`, where this action had put it at `previous`
    // from there: exactly, when nothing else moved it meanwhile; else by the change only,
    // so another mover's part stays. `previous` becomes `wanted`.
    void moveTarget(const Vec2& start, Vec2& previous, const Vec2& wanted);
    double elapsed_ = 0.0;   // seconds; double so long runs of small steps stay exact
    bool finished_ = false;
};

// Happens at once (its duration is 0).
class ActionInstant : public FiniteTimeAction {
public:
    void step(float dt) override;
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    virtual void execute() = 0;
    double timeLeft() const override { return 0.0; }
    double timeToNextCall() const override { return done_ ? kNoActionEvent : 0.0; }
    double firstCallAfterStart() const override { return 0.0; }

private:
    bool done_ = false;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // not reversible: returns a copy

private:
    Vec2 end_;
};

// Hops `jumps` times by an arc of `height`, ending displaced by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

private:
    Vec2 delta_, start_, previous_;
    float height_ = 0.f;
    int jumps_ = 1;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // not reversible: returns a copy

private:
    float endX_ = 1.f, endY_ = 1.f, startX_ = 1.f, startY_ = 1.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float delta_ = 0.f, start_ = 0.f, applied_ = 0.f;   // degrees; applied_: the part turned so far
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override;

private:
    uint8_t to_ = 255, from_ = 255;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Runs its actions one after another.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        FiniteTimeAction* const list[] = {first, rest...};   // no vector made just to be copied
        return create(list, 1 + sizeof...(rest));
    }
    static Sequence* create(FiniteTimeAction* const* actions, size_t count);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override {}
    double timeLeft() const override;
    double timeToNextCall() const override;
    double firstCallAfterStart() const override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    ~Sequence() override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        FiniteTimeAction* const list[] = {first, rest...};
        return create(list, 1 + sizeof...(rest));
    }
    static Spawn* create(FiniteTimeAction* const* actions, size_t count);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override {}
    double timeLeft() const override;
    double timeToNextCall() const override;
    double firstCallAfterStart() const override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    ~Spawn() override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<bool> childDone_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override {}
    double timeLeft() const override;
    double timeToNextCall() const override;
    double firstCallAfterStart() const override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    ~Repeat() override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1, done_ = 0;
};

// Restarts its action each time it ends, never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    double timeToNextCall() const override;
    double firstCallAfterStart() const override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ~RepeatForever() override;

private:
    FiniteTimeAction* inner_ = nullptr;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    void execute() override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

private:
    std::function<void()> fn_;
};

// A call-back that receives the node running the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    void execute() override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void execute() override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void execute() override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

// Plays an Animation's frames on a Sprite.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;
    ~Animate() override;

private:
    Animation* animation_ = nullptr;  // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running, to restore it
    int lastFrame_ = -1;
};

}  // namespace engine
