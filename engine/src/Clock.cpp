/*
 * Gives the time in seconds, real or fixed; fix stores the value before raising the flag, so
 * whoever sees the flag also sees that value.
 */
#include "engine/Clock.h"

#include <atomic>
#include <ctime>

namespace engine {

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<int64_t> g_fixedSeconds{0};
}  // namespace

int64_t Clock::nowSeconds() {
    if (g_fixed.load()) return g_fixedSeconds.load();
    return int64_t(std::time(nullptr));
}

void Clock::fix(int64_t seconds) {
    g_fixedSeconds.store(seconds);
    g_fixed.store(true);
}

void Clock::unfix() { g_fixed.store(false); }

bool Clock::isFixed() { return g_fixed.load(); }

}  // namespace engine
