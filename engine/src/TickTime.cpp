/*
 * Keeps the remaining tick time in one global that scopes overwrite and then restore, and reports
 * it only during a tick.
 */
#include "TickTime.h"

namespace engine::detail {

namespace {
// Main thread only, like everything that ticks.
float g_timeLeft = -1.f;
bool g_inTick = false;
}  // namespace

float tickTimeLeft() { return g_inTick ? g_timeLeft : -1.f; }

void setTickInProgress(bool inProgress) {
    g_inTick = inProgress;
    g_timeLeft = -1.f;
}

TickTimeLeftScope::TickTimeLeftScope(float secondsLeft) : saved_(g_timeLeft) {
    // Clamped at zero because a negative value means no claim.
    g_timeLeft = secondsLeft < 0.f ? 0.f : secondsLeft;
}

TickTimeLeftScope::~TickTimeLeftScope() { g_timeLeft = saved_; }

}  // namespace engine::detail
