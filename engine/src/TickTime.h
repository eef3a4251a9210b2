#pragma once
// How much of the current Director::tick is still to come after "now".
//
// Work started in the middle of a tick (a call-back inside a sequence, a timer that
// fires part-way through a long step) has already missed the part of the tick before
// it. Actions and timers created at such a moment read this value so they start with
// exactly the time that is left, which keeps timing the same at any step size.
// Negative when no tick is in progress or nothing has claimed a point in time.
namespace engine::detail {

float tickTimeLeft();

// Set by Director::tick around the whole tick; outside a tick no point in time is known.
void setTickInProgress(bool inProgress);

class TickTimeLeftScope {
public:
    explicit TickTimeLeftScope(float secondsLeft);
    ~TickTimeLeftScope();
    TickTimeLeftScope(const TickTimeLeftScope&) = delete;
    TickTimeLeftScope& operator=(const TickTimeLeftScope&) = delete;

private:
    float saved_;
};

}  // namespace engine::detail
