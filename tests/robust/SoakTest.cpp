// The short soak: a dozen levels back to back in one process through the real screens,
// drawn through SDL's software renderer at every scene change. The long one is the
// `soak` tool (docs/robustness.md).
#include <gtest/gtest.h>

#include "Automation.h"
#include "HeadlessSession.h"
#include "Soak.h"

namespace {

TEST(ShortSoak, LevelsBackToBackThroughEveryScreenKeepTheBoardSoundAndLeaveNothingBehind) {
    harness::HeadlessSession::Options setup = harness::HeadlessSession::inMemory();
    setup.sdlPlatform = true;
    harness::HeadlessSession game(setup);

    robust::SoakOptions options;
    options.seed = 3;
    // The rate dialog's levels, a breather, the hardest levels (lost often), one level of
    // each other world, and a run of levels so the next button comes up.
    options.levels = {{1, 5}, {1, 6}, {4, 35}, {1, 11}, {1, 12}, {3, 30}, {2, 1}, {2, 2}, {4, 40}, {1, 21}, {1, 22}};
    options.maxLevels = 14;
    options.pauseChance = 0.6;
    options.retryChance = 0.35;
    options.nextChance = 0.6;
    options.backKeyChance = 0.1;
    const robust::SoakReport report = robust::Soak(game, options).run();

    ASSERT_EQ(report.failure, "") << report.summary();
    // Every path of the screens came up at least once.
    EXPECT_GT(report.wins, 0) << report.summary();
    EXPECT_GT(report.losses, 0) << report.summary();
    EXPECT_GT(report.retries, 0) << report.summary();
    EXPECT_GT(report.pauses, 0) << report.summary();
    EXPECT_GT(report.rateDialogs, 0) << report.summary();
    EXPECT_GT(report.nexts, 0) << report.summary();
    EXPECT_GT(report.abandoned, 0) << report.summary();
    // Each level came back to the menu with the counts of the first visit.
    EXPECT_EQ(report.countChecks, report.levels - report.nexts) << report.summary();
    EXPECT_GE(report.invariantChecks, report.clearingPasses);
    EXPECT_GT(report.clearingPasses, report.turns / 2);
}

}  // namespace
