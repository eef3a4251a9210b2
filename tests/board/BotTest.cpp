// The bot plays real levels through touches at virtual time.
#include <cstdlib>
#include <filesystem>

#include "BoardFixture.h"
#include "BotPlayer.h"
#include "LevelData.h"
#include "support/GameProcess.h"

using namespace board;

namespace {

// The bot's choice: goal pieces first, then the biggest clear, and the hint's move when
// nothing is better.
TEST_F(BoardTest, BotPrefersGoalCandiesThenTheBiggestClear) {
    // Moves that clear three each: 2s in row 0 (the hint's, found first) and 5s around
    // rows 5-7.
    BoardLevel level;
    level.piece(0, 3, 2).piece(1, 2, 2).piece(6, 1, 5).piece(6, 2, 5).piece(5, 3, 5).piece(6, 4, 2).piece(4, 2, 2);
    ASSERT_TRUE(start(level));
    CandyTypes types;
    TileMap cells;
    screen->candyTypes(types);
    screen->cellTypes(cells);
    Move moves[kMaxMoves];
    const int n = searchMoves(types, cells, moves, kMaxMoves);
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
        const bot::Swap s{moves[i].moverRow, moves[i].moverColumn, moves[i].targetRow, moves[i].targetColumn};
        ASSERT_EQ(bot::valueOf(*screen, s).cleared, 3)
            << "move " << i << ": (" << s.row1 << "," << s.column1 << ")-(" << s.row2 << "," << s.column2 << ")";
    }
    bot::Swap swap;
    ASSERT_TRUE(bot::chooseSwap(*screen, swap));
    EXPECT_EQ(std::make_pair(swap.row1, swap.column1), std::make_pair(1, 2)) << "the hint when nothing is better";

    BoardLevel wanted = level;
    wanted.candyGoals = {candyGoal(5, 9)};
    ASSERT_TRUE(start(wanted));
    ASSERT_TRUE(bot::chooseSwap(*screen, swap));
    EXPECT_EQ(swap.row1, 5);
    EXPECT_EQ(bot::valueOf(*screen, swap).goal, 3);

    // With no goal served the biggest clear wins: of the hint's three, the row four
    // (3,3)-(4,3) clearing 8 and the column four (4,3)-(4,4) clearing 9, the last.
    BoardLevel fours;
    fours.piece(0, 3, 2).piece(1, 2, 2).piece(3, 1, 3).piece(3, 4, 3).piece(4, 3, 3);
    ASSERT_TRUE(start(fours));
    EXPECT_EQ(bot::valueOf(*screen, bot::Swap{4, 3, 3, 3}).cleared, 8);
    ASSERT_TRUE(bot::chooseSwap(*screen, swap));
    EXPECT_EQ(std::make_tuple(swap.row1, swap.column1, swap.row2, swap.column2), std::make_tuple(4, 3, 4, 4));
    EXPECT_EQ(bot::valueOf(*screen, swap).cleared, 9);
}

TEST_F(BoardTest, BotValuesAKeyAndACakeComingDown) {
    BoardLevel level = threeInRow3();
    level.key(3, 2).piece(4, 3, 9);   // the key in the line, a cake above it
    level.keyGoals = {keyGoal(1)};
    level.candyGoals = {candyGoal(9, 1)};
    ASSERT_TRUE(start(level));
    const bot::SwapValue value = bot::valueOf(*screen, bot::Swap{2, 4, 3, 4});
    EXPECT_EQ(value.cleared, 3);
    EXPECT_EQ(value.goal, 3 + 2) << "the key, and one row for the cake over (3,3)";
}

bool levelExists(int world, int level) {
    return std::filesystem::exists(std::string(GAME_RESOURCES_DIR) + "/" + levelFileName(world, level));
}

// A seeded level played to its end, with the play page's messages in their order.
TEST(Bot, PlaysASeededLevelToItsEnd) {
    if (!levelExists(1, 1)) GTEST_SKIP() << "no level file 1-1";
    GameTestEnv env;
    env.loadBoardAtlases();
    const bot::RunResult run = bot::playLevel(1, 1);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.invariantFailure, "");
    EXPECT_GT(run.turns, 0);
    EXPECT_EQ(run.movesUsed + run.movesLeft, getMoves(1, 1));
    EXPECT_EQ(run.stars, run.won ? std::min(run.movesLeft, 3) : 0);

    std::vector<std::string> play;
    for (const HostMessage& m : env.host) {
        const bool playPage = m.params.count("page") && m.params.at("page") == "PlayGamePage";
        if (playPage || m.method == "startLevel" || m.method == "finishLevel" || m.method == "failLevel") {
            play.push_back(m.method);
        }
    }
    EXPECT_EQ(play, (std::vector<std::string>{"startLevel", "onPageStart", "onPageEnd",
                                              run.won ? "finishLevel" : "failLevel"}));
}

TEST(Bot, SameSeedGivesTheSameGame) {
    if (!levelExists(2, 5)) GTEST_SKIP() << "no level file 2-5";
    auto play = [] {
        GameTestEnv env;
        env.loadBoardAtlases();
        const bot::RunResult r = bot::playLevel(2, 5);
        return std::make_tuple(r.won, r.score, r.movesUsed, r.turns, r.virtualSeconds);
    };
    EXPECT_EQ(play(), play());
}

// The executable: one line per run, then the summary; the same --time, the same games.
TEST(Bot, AutoplayRepeatsItselfForTheSameTime) {
    if (!gameExecutableExists() || !levelExists(1, 2)) GTEST_SKIP() << "the game or level 1-2 is missing";
    auto lines = [] {
        const GameRun run = runGame({"--headless", "--autoplay", "1-2", "--runs", "3", "--time", "31337"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.outLines();
    };
    const std::vector<std::string> first = lines(), second = lines();
    ASSERT_EQ(first.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // The first game too: the start-up screen finishing its loads must not take over.
        EXPECT_EQ(first[i].find("\"stuck\""), std::string::npos) << first[i];
        EXPECT_EQ(first[i].rfind("{\"level\":\"1-2\",\"run\":" + std::to_string(i + 1) + ",\"won\":", 0), 0u)
            << first[i];
        EXPECT_NE(first[i].find("\"virtual_s\":"), std::string::npos);
        // The level lab's figure of turns that serve no goal reads these two.
        EXPECT_NE(first[i].find("\"turns\":"), std::string::npos);
        EXPECT_NE(first[i].find("\"goalless_turns\":"), std::string::npos);
        EXPECT_EQ(first[i], second[i]);
    }
    EXPECT_EQ(first[3].rfind("{\"level\":\"1-2\",\"runs\":3,\"wins\":", 0), 0u) << first[3];
    EXPECT_NE(first[3].find("\"wall_s\":"), std::string::npos);
}

TEST(Bot, AutoplayRefusesALevelThatIsNotThere) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game is not built";
    const GameRun run = runGame({"--headless", "--autoplay", "9-99", "--runs", "1"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Every level file present, played BOARD_SOAK_RUNS times each (1 by default; the
// sanitizer build runs it with more), with the invariants checked after every pass.
TEST(Bot, EveryLevelKeepsTheBoardsInvariants) {
    const char* env = std::getenv("BOARD_SOAK_RUNS");
    const int runs = env ? std::max(1, std::atoi(env)) : 1;
    int played = 0;
    for (int world = 1; world <= kWorldCount; ++world) {
        for (int level = 1; level <= getWorldStageCount(world); ++level) {
            if (!levelExists(world, level)) continue;
            for (int run = 0; run < runs; ++run) {
                GameTestEnv::Options options;
                options.clockSeconds = 1700000000 + 977 * run + 31 * level + world;
                GameTestEnv game(options);
                game.loadBoardAtlases();
                const bot::RunResult r = bot::playLevel(world, level);
                ASSERT_TRUE(r.started) << world << "-" << level;
                EXPECT_TRUE(r.finished) << world << "-" << level << " run " << run;
                EXPECT_EQ(r.invariantFailure, "") << world << "-" << level << " run " << run;
                ++played;
            }
        }
    }
    if (played == 0) GTEST_SKIP() << "no level files";
}

}  // namespace
