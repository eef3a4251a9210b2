// levellab verdict: one level file played by the bot, one JSON line of figures; the same
// file, runs and seed give the same line.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/GameProcess.h"

namespace {

const std::string kLevels = std::string(GAME_RESOURCES_DIR) + "/config/";

GameRun verdict(const std::vector<std::string>& args) {
    return runProgram(std::string(GAME_BINARY_DIR) + "/levellab", args);
}

Json::Value parseLine(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << text;
    return root;
}

bool built() { return access((std::string(GAME_BINARY_DIR) + "/levellab").c_str(), X_OK) == 0 && gameExecutableExists(); }

TEST(LevellabVerdict, OneLineOfFiguresThatAddUpAndRepeatWithTheSeed) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    const GameRun first = verdict({"verdict", kLevels + "stage1_8.txt", "--runs", "60", "--seed", "7"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.outLines().size(), 1u) << first.out;
    const Json::Value v = parseLine(first.out);
    EXPECT_EQ(v["runs"].asInt(), 60);
    EXPECT_EQ(v["player"].asString(), "greedy");
    int games = 0, zeroStarGames = 0;
    for (int s = 0; s < 4; ++s) games += v["stars"][s].asInt();
    zeroStarGames = v["stars"][0].asInt();
    EXPECT_EQ(games, 60) << "every game has its stars";
    EXPECT_GE(zeroStarGames, 60 - v["wins"].asInt()) << "a lost game earns no star";
    EXPECT_NEAR(v["win_rate"].asDouble(), v["wins"].asInt() / 60.0, 1e-4);
    EXPECT_LE(v["win_rate_low"].asDouble(), v["win_rate"].asDouble());
    EXPECT_GE(v["win_rate_high"].asDouble(), v["win_rate"].asDouble());
    for (const char* share : {"goalless_share", "decided_before_first_move"}) {
        EXPECT_GE(v[share].asDouble(), 0.0) << share;
        EXPECT_LE(v[share].asDouble(), 1.0) << share;
    }
    EXPECT_EQ(verdict({"verdict", kLevels + "stage1_8.txt", "--runs", "60", "--seed", "7", "--jobs", "1"}).out,
              first.out)
        << "the same games however many processes play them";
    EXPECT_NE(verdict({"verdict", kLevels + "stage1_8.txt", "--runs", "60", "--seed", "8"}).out, first.out);
}

// The simulated match plays the game's own games: the same line as the full game's
// processes give, for a level with cakes, donuts and layers.
TEST(LevellabVerdict, TheSimulationGivesTheFullGamesFigures) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    const std::string file = kLevels + "stage2_20.txt";
    const GameRun simulated = verdict({"verdict", file, "--runs", "80", "--seed", "11"});
    const GameRun game = verdict({"verdict", file, "--runs", "80", "--seed", "11", "--play", "full"});
    ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
    EXPECT_EQ(simulated.out, game.out);
}

// The careful bot looks ahead through each swap's cascade: on a hard level it wins more
// often than the greedy one, and its line says which bot played.
TEST(LevellabVerdict, TheCarefulBotWinsMoreOfAHardLevel) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    const std::string file = kLevels + "stage4_40.txt";
    const Json::Value greedy = parseLine(verdict({"verdict", file, "--runs", "300"}).out);
    const GameRun run = verdict({"verdict", file, "--runs", "300", "--player", "careful"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json::Value careful = parseLine(run.out);
    EXPECT_EQ(careful["player"].asString(), "careful");
    EXPECT_GT(careful["wins"].asInt(), greedy["wins"].asInt());
    EXPECT_EQ(verdict({"verdict", file, "--runs", "300", "--player", "careful", "--jobs", "3"}).out, run.out);
}

// The verdict plays the file it is given, not the shipped level of the same board: a level
// with one move fewer loses games the shipped one wins.
TEST(LevellabVerdict, PlaysTheFileItIsGiven) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    const std::string shipped = readWholeFile(kLevels + "stage1_8.txt");
    std::string shorter = shipped;
    const std::string limit = "\"moves\": 22";
    ASSERT_NE(shorter.find(limit), std::string::npos);
    shorter.replace(shorter.find(limit), limit.size(), "\"moves\": 8");
    char folder[] = "/tmp/verdict-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/mine.txt";
    std::ofstream(file, std::ios::binary) << shorter;
    const Json::Value mine = parseLine(verdict({"verdict", file, "--runs", "40"}).out);
    const Json::Value game = parseLine(verdict({"verdict", kLevels + "stage1_8.txt", "--runs", "40"}).out);
    EXPECT_LT(mine["wins"].asInt(), game["wins"].asInt());
    std::filesystem::remove_all(folder);
}

TEST(LevellabVerdict, SaysWhatIsWrongWithItsArguments) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"verdict"}, 2, "name the level file"},
        {{"verdict", "--runs", "5"}, 2, "name the level file"},
        {{"verdict", kLevels + "stage1_1.txt", "--player", "lucky"}, 2, "--player wants greedy or careful"},
        {{"verdict", kLevels + "stage1_1.txt", "--runs", "0"}, 2, "--runs wants"},
        {{"verdict", kLevels + "stage1_1.txt", "--play", "later"}, 2, "--play wants simulated or full"},
        {{"verdict", kLevels + "stage1_1.txt", "--player", "careful", "--play", "full"}, 2, "only the simulated match"},
        {{"verdict", "/nonexistent/level.txt"}, 1, "cannot read /nonexistent/level.txt"},
    };
    for (const Case& c : cases) {
        const GameRun run = verdict(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.says;
    }
}

// The game reads a file that is no level as an empty one, won before the first move: a
// verdict of it would be a perfect score for nothing.
TEST(LevellabVerdict, RefusesAFileThatIsNoLevel) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    char folder[] = "/tmp/verdict-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const char* text : {"", "garbage", "[1, 2, 3]", "{\"moves\": 20"}) {
        const std::string file = std::string(folder) + "/broken.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        const GameRun run = verdict({"verdict", file, "--runs", "5"});
        EXPECT_EQ(run.exitCode, 1) << text;
        EXPECT_NE(run.err.find("is not a level file"), std::string::npos) << text << ": " << run.err;
        EXPECT_EQ(run.out, "") << text;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// balance --player careful: the same page, played by the careful bot, and saying so.
TEST(LevellabBalance, TheCarefulBotPlaysTheBalanceAndThePageSaysSo) {
    if (!built()) GTEST_SKIP() << "levellab or game not built";
    char folder[] = "/tmp/balance-careful-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const GameRun run = verdict({"balance", "--runs", "20", "--levels", "4-39..4-40", "--player", "careful", "--out", folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = readWholeFile(std::string(folder) + "/balance.md");
    EXPECT_NE(page.find("The careful bot"), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("levellab balance --runs 20 --seed 1 --player careful"), std::string::npos) << "the command that makes it";
    EXPECT_EQ(verdict({"tune", "--runs", "5", "--player", "careful"}).exitCode, 2) << "tune sets limits by the game's bot";
    std::filesystem::remove_all(folder);
}

}  // namespace
