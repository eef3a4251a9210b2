// The short soak: a dozen levels back to back in one process through the real screens,
// drawn through SDL's software renderer at every scene change. The long one is the
// `soak` tool (docs/robustness.md).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// A level can end while the fade to its play screen still runs: here it has no moves, so
// it is lost once its first board is quiet. The soak plays it as the game it is.
TEST(ShortSoak, ALevelOverBeforeItsFadeEndsIsAGameNotAStall) {
    char pattern[] = "/tmp/robust-soak-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/config");
    std::string rows;
    for (int i = 0; i < 9; ++i) rows += std::string(i ? "," : "") + "[1,1,1,1,1,1,1,1]";
    std::ofstream(folder + "/config/stage1_1.txt")
        << R"({"moves":0,"tileMap":[)" << rows << R"(],"target":[{"type":1,"data":[{"candy_type":2,"collects":10}]}]})";

    harness::HeadlessSession::Options setup = harness::HeadlessSession::inMemory();
    setup.extraResources = {folder};
    robust::SoakReport report;
    {
        harness::HeadlessSession game(setup);
        robust::SoakOptions options;
        options.seed = 12;
        options.levels = {{1, 1}};
        options.maxLevels = 4;
        options.retryChance = 0.5;
        report = robust::Soak(game, options).run();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    EXPECT_EQ(report.failure, "") << report.summary();
    EXPECT_GT(report.endedBeforePlay, 0) << report.summary();
    EXPECT_EQ(report.losses, report.levels + report.retries) << report.summary();
    EXPECT_EQ(report.turns, 0) << report.summary();
}

}  // namespace
