// A seeded level played by the bot one 1/30 s frame per tick and in big steps (one tick up
// to the engine's next event), with or without the pictures nobody sees, is the same
// game: the same host messages in the same order, the same board after every clearing
// pass, the same result at the same moment.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BotPlayer.h"
#include "PlayGameLayer.h"
#include "support/GameTestEnv.h"

namespace {

struct Played {
    std::vector<HostMessage> host;
    std::vector<std::string> boards;   // candy types after each clearing pass
    bot::RunResult result;
    unsigned ticks = 0;
};

std::string boardText(const PlayGameLayer& screen) {
    int types[board::kRows][board::kColumns];
    screen.candyTypes(types);
    std::string text;
    for (int r = board::kRows - 1; r >= 0; --r) {
        for (int c = 0; c < board::kColumns; ++c) text += char('0' + types[r][c]);
        text += '/';
    }
    return text;
}

Played play(int world, int level, long long seed, bool byEvents, bool skipPictures = false) {
    GameTestEnv::Options options;
    options.clockSeconds = seed;
    GameTestEnv env(options);
    env.loadBoardAtlases();
    engine::Director::getInstance()->setPicturesSkipped(skipPictures);
    Played played;
    PlayGameLayer::setClearingPassObserver(
        [&played](PlayGameLayer& screen) { played.boards.push_back(boardText(screen)); });
    bot::RunOptions run;
    run.checkInvariants = false;
    run.stepByEvents = byEvents;
    played.result = bot::playLevel(world, level, run);
    PlayGameLayer::setClearingPassObserver(nullptr);
    played.host = env.host;
    played.ticks = engine::Director::getInstance()->getTotalFrames();
    engine::Director::getInstance()->setPicturesSkipped(false);
    return played;
}

struct SeededLevel {
    int world, level;
    long long seed;
};

void PrintTo(const SeededLevel& p, std::ostream* os) {
    *os << "level " << p.world << "-" << p.level << ", seed " << p.seed;
}

class StepSizeTest : public ::testing::TestWithParam<SeededLevel> {};

void expectSameGame(const Played& frames, const Played& other) {
    ASSERT_TRUE(frames.result.finished);
    ASSERT_GT(frames.boards.size(), 3u);
    EXPECT_EQ(other.host, frames.host);
    EXPECT_EQ(other.boards, frames.boards);
    EXPECT_EQ(other.result.won, frames.result.won);
    EXPECT_EQ(other.result.score, frames.result.score);
    EXPECT_EQ(other.result.stars, frames.result.stars);
    EXPECT_EQ(other.result.turns, frames.result.turns);
    EXPECT_EQ(other.result.movesLeft, frames.result.movesLeft);
    EXPECT_NEAR(other.result.virtualSeconds, frames.result.virtualSeconds, 1e-3);
}

TEST_P(StepSizeTest, BigStepsPlayTheSameGame) {
    const SeededLevel& p = GetParam();
    const Played frames = play(p.world, p.level, p.seed, false);
    const Played steps = play(p.world, p.level, p.seed, true);
    expectSameGame(frames, steps);
    // The steps are big: several frames per tick on average.
    EXPECT_LT(steps.ticks * 3, frames.ticks);
}

// As autoplay runs: big steps and no pictures made. Still the same game, to the moment.
TEST_P(StepSizeTest, BigStepsWithoutPicturesPlayTheSameGame) {
    const SeededLevel& p = GetParam();
    expectSameGame(play(p.world, p.level, p.seed, false), play(p.world, p.level, p.seed, true, true));
}

// Levels with cakes, keys, donuts and layers, and seeds whose games reshuffle the board.
INSTANTIATE_TEST_SUITE_P(Levels, StepSizeTest,
                         ::testing::Values(SeededLevel{1, 1, 1700000000}, SeededLevel{2, 5, 1700000011},
                                           SeededLevel{3, 12, 1700000023}, SeededLevel{4, 40, 1700000037}),
                         [](const ::testing::TestParamInfo<SeededLevel>& info) {
                             return "level_" + std::to_string(info.param.world) + "_" +
                                    std::to_string(info.param.level);
                         });

}  // namespace
