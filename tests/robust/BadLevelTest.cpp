// Level files that are damaged or make no sense, through the real screens: the goals
// page, the play screen with the bot playing it, the fail page. Nothing crashes, the
// board keeps its invariants after every clearing pass, and the screens come up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Automation.h"
#include "HeadlessSession.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "GameResultScene.h"
#include "LevelData.h"
#include "PlayGameLayer.h"
#include "engine/Engine.h"

namespace {

// Feeds raw level text to the game as stage1_1.txt and checks what the real screens make of it. A
// row of the parameter table supplies the bytes, and the fixture puts them in a temporary folder
// that its headless session takes as an extra resource folder. The test then shows the goals page,
// the play screen and the fail page in turn, while an observer collects the first broken board
// rule for judging after the bot's turns. The move-limit test at the end skips the screens and
// calls LevelText::moves directly.
std::string rows(const std::string& row, int count = 9) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + row;
    return text;
}

// The outer brackets are added here, so callers pass bare comma-joined elements, and an empty
// target gives "target":[]. Nothing is checked or escaped, which lets a table row slip elements
// such as 7 or {"a":1} in among the board's rows.
std::string level(const std::string& tileMap, int moves, const std::string& target) {
    return "{\"tileMap\":[" + tileMap + "],\"moves\":" + std::to_string(moves) + ",\"target\":[" + target + "]}";
}

const std::string kFull = rows("[1,1,1,1,1,1,1,1]");
const std::string kCandyGoal = R"({"type":1,"data":[{"candy_type":2,"collects":10}]})";

struct LevelRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string text;
    bool playable;   // the bot finds swaps to make before the level ends
};

class BadLevelTest : public ::testing::TestWithParam<LevelRow> {
protected:
    // Members are built in declaration order, so folder must stay declared before game:
    // setup(folder) needs the finished path. The temporary stream closes at the end of its
    // statement, so the whole text is on disk before a screen is shown.
    BadLevelTest() : folder(makeFolder()), game(setup(folder)) {
        std::ofstream(folder + "/config/stage1_1.txt", std::ios::binary) << GetParam().text;
        GameApp::loadBoardAtlases();
    }
    ~BadLevelTest() override {
        // The observer holds a reference to the test body's local string, which is gone by now, so
        // it is dropped before anything else is torn down.
        PlayGameLayer::setClearingPassObserver(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::string makeFolder() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/robust-badlevel-XXXXXX";
        std::string path = mkdtemp(pattern);
        std::filesystem::create_directories(path + "/config");
        return path;
    }
    static harness::HeadlessSession::Options setup(const std::string& folder) {
        harness::HeadlessSession::Options s = harness::HeadlessSession::inMemory();
        s.extraResources = {folder};
        return s;
    }
    void show(engine::Scene* scene) {
        // The first scene has to start the director; later ones replace the running scene. The
        // tick gives the change time to happen before the caller looks at the top layer.
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        game.tick(0.5);
    }
    std::string folder;
    harness::HeadlessSession game;
};

TEST_P(BadLevelTest, GoalsPagePlayAndFailPageComeUpAndTheBoardStaysSound) {
    show(GameResultScene::createGoalsScene(1, 1));
    EXPECT_EQ(automation::topLayerName(), "GameResultScene");

    std::string broken;
    // Set before the play screen is created so that passes on the very first board count too. Only
    // the first problem is kept, since later ones may just follow from it.
    PlayGameLayer::setClearingPassObserver([&broken](PlayGameLayer& screen) {
        if (broken.empty()) broken = screen.checkInvariants();
    });
    show(PlayGameLayer::createScene(1, 1));
    // Holds a reference for the rest of the test, because the loop still asks this layer whether
    // the game is over after the level may have ended.
    engine::RefPtr<PlayGameLayer> play(PlayGameLayer::current());
    ASSERT_TRUE(play);
    // A board that can never settle (nothing to refill it with) still must not break.
    const bool settled = bot::waitUntilQuiet(30.0);
    if (settled && !play->getIsGameOver()) {
        EXPECT_EQ(play->checkInvariants(), "");
    }
    int swaps = 0;
    // The turn cap is what ends the HugeMoves row, whose 2147483647 moves would never run out.
    for (int turn = 0; turn < 25 && !play->getIsGameOver(); ++turn) {
        bot::Swap swap;
        if (!bot::chooseSwap(*play, swap)) {
            // A turn without a swap still uses up one of the 25 and moves game time on; without
            // the tick the next turn would look at the same frozen board.
            game.tick(2.0);
            continue;
        }
        bot::tapCell(*play, swap.row1, swap.column1);
        bot::tapCell(*play, swap.row2, swap.column2);
        ++swaps;
        bot::waitUntilQuiet(30.0);
    }
    EXPECT_EQ(broken, "");
    // One-sided on purpose of the flag: a row marked false may still see swaps, and only a row
    // marked true must have at least one.
    if (GetParam().playable) {
        EXPECT_GT(swaps, 0) << "the level could not be played at all";
    }
    game.tick(3.0);

    show(GameResultScene::createScene(false, 1, 1, 0, 0));
    EXPECT_EQ(automation::topLayerName(), "GameResultScene");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadLevelTest,
    ::testing::Values(
        LevelRow{"Empty", "", false},
        LevelRow{"Junk", "\xff\xfe{{{ not a level", false},
        LevelRow{"NestedTooDeep", std::string(5000, '['), false},
        LevelRow{"NoBoard", R"({"moves":20,"target":[)" + kCandyGoal + "]}", false},
        LevelRow{"AllHoles", level(rows("[0,0,0,0,0,0,0,0]"), 20, kCandyGoal), false},
        LevelRow{"OneCell", level(rows("[0,0,0,0,0,0,0,0]", 8) + ",[0,0,0,1,0,0,0,0]", 20, kCandyGoal), false},
        LevelRow{"AllDonuts", level(rows("[5,5,5,5,5,5,5,5]"), 20, R"({"type":2,"data":[{"map_type":5,"collects":72}]})"), false},
        LevelRow{"CodesOutOfRange", level(rows("[6,99,-1,2147483647,1,1,1,1]"), 20, kCandyGoal), true},
        LevelRow{"RowsOfOddLengths", level("[1],[1,1,1,1,1,1,1,1,1,1,1],[],7,{\"a\":1}," + rows("[1,1,1,1,1,1,1,1]", 5), 20, kCandyGoal), true},
        LevelRow{"NoMoves", level(kFull, 0, kCandyGoal), false},
        LevelRow{"NegativeMoves", level(kFull, -5, kCandyGoal), false},
        LevelRow{"HugeMoves", level(kFull, 2147483647, kCandyGoal), true},
        LevelRow{"NoGoals", level(kFull, 20, ""), false},
        LevelRow{"GoalTypesNoPieceHas",
                 level(kFull, 20,
                       R"({"type":1,"data":[{"candy_type":0,"collects":3},{"candy_type":7,"collects":3},)"
                       R"({"candy_type":8,"collects":3},{"candy_type":99,"collects":3},{"candy_type":-1,"collects":3}]})"), true},
        LevelRow{"GoalCountsOdd",
                 level(kFull, 20,
                       R"({"type":1,"data":[{"candy_type":1,"collects":-4},{"candy_type":2,"collects":0},)"
                       R"({"candy_type":3,"collects":2147483647}]},{"type":3,"collects":-1})"), true},
        LevelRow{"CellGoalsOfUnknownKinds",
                 level(kFull, 20, R"({"type":2,"data":[{"map_type":3,"collects":4},{"map_type":99,"collects":4},{"map_type":-7}]})"), true},
        LevelRow{"KeysWithNoCandyToCarryThem",
                 level(rows("[5,5,5,5,5,5,5,5]", 8) + ",[0,0,0,0,0,0,0,0]", 20, R"({"type":3,"collects":5})"), false},
        LevelRow{"CakesOnAOneColumnBoard",
                 level(rows("[0,0,0,1,0,0,0,0]"), 20,
                       R"({"type":1,"data":[{"candy_type":9,"collects":2},{"candy_type":10,"collects":2},{"candy_type":11,"collects":2}]})"), false},
        LevelRow{"TwentyGoals",
                 level(kFull, 20,
                       [] {
                           // Candy types cycle from 1 to 6, so they repeat: i = 5 gives type 6, i
                           // = 6 gives type 1 again, and the last, i = 19, gives type 2.
                           std::string goals;
                           for (int i = 0; i < 20; ++i)
                               goals += std::string(i ? "," : "") + R"({"type":1,"data":[{"candy_type":)" +
                                        std::to_string(1 + i % 6) + R"(,"collects":5}]})";
                           return goals;
                       }()), true},
        LevelRow{"LayersEverywhere", level(rows("[4,4,4,4,4,4,4,4]"), 30, R"({"type":2,"data":[{"map_type":2,"collects":216}]})"), true}),
    [](const ::testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.name); });

// Every move limit the game cannot play reads as 0 with one log line; a limit it can play
// reads as it is, without a word.
TEST(BadMoveLimits, EachReadsAsZeroWithOneLogLine) {
    struct Row {
        const char* text;
        int moves;
        size_t logLines;
    };
    // The limits sit on both sides of the int range: 2147483647 is kept and 2147483648 reads as 0.
    // 18446744073709551615 is 2^64 - 1, which a plain narrowing to int would turn into -1, and
    // 25.5 must not be cut down to 25.
    const Row rows[] = {
        {"25", 25, 0},
        {"2147483647", 2147483647, 0},
        {"-5", 0, 1},
        {"-2147483648", 0, 1},
        {"2147483648", 0, 1},
        {"-2147483649", 0, 1},
        {"99999999999999999999", 0, 1},
        {"18446744073709551615", 0, 1},
        {"1e300", 0, 1},
        {"-1e300", 0, 1},
        {"25.5", 0, 1},
    };
    std::vector<std::string> log;
    engine::setLogQuiet(true);
    engine::setLogSink([&log](const std::string& line) { log.push_back(line); });
    for (const Row& row : rows) {
        // Emptied for each row so that the count below belongs to this text alone. The checks are
        // EXPECTs, so a failing row still lets the loop finish and the log settings be restored.
        log.clear();
        EXPECT_EQ(LevelText::moves(std::string(R"({"moves":)") + row.text + "}"), row.moves) << row.text;
        EXPECT_EQ(log.size(), row.logLines) << row.text;
    }
    // The sink refers to the local log, so it must be removed before this function returns.
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
}

}  // namespace
