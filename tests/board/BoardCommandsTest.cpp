// The board's automation commands, run in-process on a known board.
#include <cstdlib>

#include "Automation.h"
#include "BoardCommands.h"
#include "BoardFixture.h"

using namespace board;

namespace {

class BoardCommands : public BoardTest {
protected:
    // GoogleTest builds a new fixture for each test, so the commands are registered each time,
    // after BoardTest has set up the environment and loaded the atlases.
    BoardCommands() { registerBoardCommands(); }
};

// start() is not called, so there is no play screen. The arguments are well formed, so the failure
// comes from the absent screen and not from parsing.
TEST_F(BoardCommands, WithoutAPlayScreenTheyFail) {
    for (const char* line : {"board", "state", "cell 0 0", "quiet", "put 0 0 1"}) {
        // rfind with position 0 looks at the very start only, so this is a prefix test and the
        // error text is left open.
        EXPECT_EQ(automation::execute(line).rfind("{\"ok\":false", 0), 0u) << line;
    }
}

TEST_F(BoardCommands, BoardAndStateDescribeTheScreen) {
    BoardLevel level = threeInRow3();
    level.cell(8, 0, kCellHole).cell(0, 7, kCellDonut).key(0, 0);
    level.mapGoals = {mapGoal(kCellDonut, 3)};
    level.candyGoals = {candyGoal(2, 20)};
    level.keyGoals = {keyGoal(1)};
    level.moves = 17;
    ASSERT_TRUE(start(level));
    tapCell(4, 4);

    const std::string board = automation::execute("board");
    EXPECT_EQ(board.rfind("{\"ok\":true,\"candies\":[[1,2,3,4,5,6,1,7],[3,4,5,6,1,2,3,4],", 0), 0u) << board;
    // Row 8, with its hole marker, ends the candies; row 0 starts the cells.
    EXPECT_NE(board.find("[8,6,1,2,3,4,5,6]],\"cells\":[[1,1,1,1,1,1,1,5],[1,1,1,1,1,1,1,1]"), std::string::npos)
        << board;
    EXPECT_NE(board.find("\"keys\":[[0,0]],\"selected\":[4,4]}"), std::string::npos) << board;

    EXPECT_EQ(automation::execute("state"),
              "{\"ok\":true,\"world\":1,\"level\":1,\"moves\":17,\"score\":0,\"gameOver\":false,\"goals\":["
              "{\"kind\":\"candy\",\"type\":2,\"left\":20},{\"kind\":\"map\",\"type\":5,\"left\":3},"
              "{\"kind\":\"key\",\"left\":1}]}");
}

// Reads the number after the first match of the quoted name; the 3 skips two quotes and the colon.
// A missing field gives -1e9, far from the expected coordinates, where 0 could pass for a value.
double field(const std::string& json, const std::string& name) {
    const size_t at = json.find("\"" + name + "\":");
    return at == std::string::npos ? -1e9 : std::strtod(json.c_str() + at + name.size() + 3, nullptr);
}

TEST_F(BoardCommands, CellGivesTheFramePixelAScriptTaps) {
    ASSERT_TRUE(start(BoardLevel()));
    // 800 x 1280: the board's bottom-left corner is at design (36, 192.1), y up; frame
    // pixels count y down from the top.
    const std::string first = automation::execute("cell 0 0");
    // A cell is 91 wide and the point is its middle: 36 + 45.5 = 81.5, and upwards 192.1 + 45.5 =
    // 237.6. Cell (8, 7) adds 7 x 91 and 8 x 91, which gives 718.5 and 965.6.
    EXPECT_NEAR(field(first, "x"), 81.5, 0.01) << first;
    EXPECT_NEAR(field(first, "y"), 1280 - 237.6, 0.01) << first;
    const std::string last = automation::execute("cell 8 7");
    EXPECT_NEAR(field(last, "x"), 718.5, 0.01) << last;
    EXPECT_NEAR(field(last, "y"), 1280 - 965.6, 0.01) << last;
    for (const char* bad : {"cell 9 0", "cell 0 8", "cell -1 0", "cell 1", "cell a b", "cell 1 2 3"}) {
        EXPECT_EQ(automation::execute(bad).rfind("{\"ok\":false", 0), 0u) << bad;
    }
}

TEST_F(BoardCommands, PutSetsATypeButNotOnMarkers) {
    BoardLevel level;
    level.cell(0, 0, kCellHole).cell(0, 1, kCellDonut);
    ASSERT_TRUE(start(level));
    EXPECT_EQ(automation::execute("put 3 3 2"), "{\"ok\":true}");
    EXPECT_EQ(typeAt(3, 3), 2);
    EXPECT_EQ(automation::execute("put 3 4 10"), "{\"ok\":true}");
    EXPECT_EQ(typeAt(3, 4), 10);
    // The first two aim at marker pieces. The others ask for types 7 and 8, the filler and the
    // hole marker themselves, or for 0 and 12, which are out of range.
    for (const char* refused : {"put 0 0 2", "put 0 1 2", "put 3 3 7", "put 3 3 8", "put 3 3 0", "put 3 3 12"}) {
        EXPECT_EQ(automation::execute(refused).rfind("{\"ok\":false", 0), 0u) << refused;
    }
    EXPECT_EQ(typeAt(0, 0), kHoleMarker);
}

// quiet runs the turn to its end: the swap, the pass, the falls and the next turn-loop step.
TEST_F(BoardCommands, QuietWaitsForTheBoardToSettle) {
    ASSERT_TRUE(start(threeInRow3()));
    const double before = engine::Director::getInstance()->getTotalTime();
    swapCells(2, 4, 3, 4);
    const std::string reply = automation::execute("quiet");
    ASSERT_EQ(reply.rfind("{\"ok\":true,\"time\":", 0), 0u) << reply;
    EXPECT_TRUE(screen->isSettled());
    // The test makes no tick of its own after the swap, so quiet itself has run this second or
    // more of virtual time.
    EXPECT_GE(engine::Director::getInstance()->getTotalTime() - before, 1.0);
    EXPECT_GT(screen->getScore(), 0);
}

}  // namespace
