// The real-time loop's clock: fixed steps as the elapsed time holds them, the remainder
// carried to the next frame, and a stall capped so the game never runs more than four
// steps in one frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/FrameClock.h"

namespace {

using engine::FrameClock;

TEST(FrameClock, StepsAsTheElapsedTimeHoldsThemAndAStallIsCapped) {
    const double step = 1.0 / 30.0;
    const struct {
        const char* name;
        std::vector<double> elapsed;   // seconds before each frame
        std::vector<int> steps;        // steps run at each frame
    } rows[] = {
        {"first frame", {0.0}, {0}},
        {"on time", {step, step, step}, {1, 1, 1}},
        {"a fast display carries the remainder", {0.02, 0.02, 0.02, 0.02}, {0, 1, 0, 1}},
        {"a slow frame catches up", {3 * step + 0.001}, {3}},
        // A one-second stall: the backlog is capped at 0.25 s, four steps run and the rest,
        // bar one step, is dropped; the next frame on time runs that one and its own.
        {"a stall", {1.0, step, step}, {4, 2, 1}},
        {"time going back counts as none", {-1.0, step}, {0, 1}},
    };
    for (const auto& row : rows) {
        FrameClock clock;
        std::vector<int> got;
        for (double e : row.elapsed) got.push_back(clock.advance(e, step));
        EXPECT_EQ(got, row.steps) << row.name;
        EXPECT_GE(clock.backlog(), 0.0) << row.name;
        EXPECT_LT(clock.backlog(), step + 1e-12) << row.name;
    }
}

TEST(FrameClock, TheStepFollowsTheAnimationIntervalWithinBounds) {
    EXPECT_DOUBLE_EQ(FrameClock::stepFor(1.f / 60.f), double(1.f / 60.f));
    EXPECT_DOUBLE_EQ(FrameClock::stepFor(0.f), 1.0 / 240.0);
    EXPECT_DOUBLE_EQ(FrameClock::stepFor(5.f), 0.1);
}

}  // namespace
