// The match's generator and the game with no screen against the game on its screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "Random48.h"

namespace {

// The match draws exactly what the C library's lrand48 draws after srand48, seed for
// seed, so old recordings and every platform give the same games.
TEST(Random48, DrawsTheSequenceOfLrand48) {
    for (long seed : {0L, 1L, 1000L, 1700000000L, -1L, -123456789L, 0x1234567890L, 0x7fffffffL}) {
        srand48(seed);
        board::Random48 random(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(random.next(), lrand48()) << "seed " << seed << " draw " << i;
    }
}

std::string withoutWallTime(const std::string& line) {
    const size_t at = line.find(",\"wall_s\":");
    return at == std::string::npos ? line : line.substr(0, at) + "}";
}

// Field for field the same lines (the summary's wall time aside), on levels that deal
// keys, cakes, donuts and layers and reshuffle with pieces still falling; the full sweep
// over every level is scripts/compare-simulate.py.
TEST(Simulation, PlaysTheSameGamesAsAutoplay) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game is not built";
    for (const char* level : {"1-1", "1-12", "2-5", "2-23", "3-9", "3-27", "4-18", "4-40"}) {
        const std::vector<std::string> common = {"--runs", "12", "--time", "4242"};
        std::vector<std::string> autoplay = {"--headless", "--autoplay", level}, simulate = {"--simulate", level};
        autoplay.insert(autoplay.end(), common.begin(), common.end());
        simulate.insert(simulate.end(), common.begin(), common.end());
        const GameRun played = runGame(autoplay), simulated = runGame(simulate);
        ASSERT_EQ(played.exitCode, 0) << level << played.err;
        ASSERT_EQ(simulated.exitCode, 0) << level << simulated.err;
        const std::vector<std::string> a = played.outLines(), b = simulated.outLines();
        ASSERT_EQ(a.size(), 13u) << level;
        ASSERT_EQ(b.size(), a.size()) << level;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(withoutWallTime(b[i]), withoutWallTime(a[i])) << level;
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Its wins are stored as the play screen stores them: the same data folder afterwards.
TEST(Simulation, LeavesTheDataFolderAsAutoplayDoes) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game is not built";
    char pattern[] = "/tmp/simulation-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const GameRun played = runGame({"--headless", "--autoplay", "2-5", "--runs", "6", "--time", "77",
                                    "--data-dir", folder + "/played"});
    const GameRun simulated = runGame({"--simulate", "2-5", "--runs", "6", "--time", "77", "--data-dir", folder + "/simulated"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    const std::string stored = fileText(folder + "/played/settings.dat");
    EXPECT_NE(stored.find("stage_2_5"), std::string::npos) << stored;
    EXPECT_EQ(fileText(folder + "/simulated/settings.dat"), stored);
    std::filesystem::remove_all(folder);
}

TEST(Simulation, RefusesALevelThatIsNotThere) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game is not built";
    const GameRun missing = runGame({"--simulate", "9-99"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.empty()) << missing.out;
}

}  // namespace
