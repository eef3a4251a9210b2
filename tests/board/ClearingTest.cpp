// The clearing pass on a running play screen: blasts and their score, falls past holes,
// donuts, layers, keys and the refill.
#include "BoardFixture.h"

using namespace board;

namespace {

struct ShapeCase {
    const char* name;
    BoardLevel level;
    int r1, c1, r2, c2;   // the swap
    int score;            // after the first clearing pass
    int lightning;
};

BoardLevel withPieces(std::initializer_list<std::array<int, 3>> pieces) {
    BoardLevel level;
    for (const auto& p : pieces) level.piece(p[0], p[1], p[2]);
    return level;
}

void PrintTo(const ShapeCase& tc, std::ostream* os) { *os << tc.name; }

class ShapeScore : public BoardTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeScore, SwapClearsTheShapeWithItsBlasts) {
    const ShapeCase& tc = GetParam();
    ASSERT_TRUE(start(tc.level));
    ASSERT_EQ(screen->getScore(), 0) << "the board must start without a line";
    swapCells(tc.r1, tc.c1, tc.r2, tc.c2);
    EXPECT_EQ(screen->getMoves(), 19);
    tick(kPassDelay);
    EXPECT_EQ(screen->getScore(), tc.score);
    EXPECT_EQ(lightningCount(), tc.lightning);
    EXPECT_EQ(screen->checkInvariants(), "");
    EXPECT_TRUE(env.logged("doEliminateAction"));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeScore,
    ::testing::Values(
        ShapeCase{"Three", threeInRow3(), 2, 4, 3, 4, 300, 0},
        // 3 3 3 3 in row 3, columns 1-4: the run and the other four candies of the row.
        ShapeCase{"FourBlastsItsRow", withPieces({{3, 1, 3}, {3, 4, 3}, {4, 3, 3}}),
                  4, 3, 3, 3, 8 * 300, 1},
        // Five 4s in row 3: every 4 on the board goes, 105 each (5 in the run, 11 elsewhere).
        ShapeCase{"FiveBlastsItsKind", withPieces({{3, 0, 4}, {3, 1, 4}, {3, 4, 4}, {4, 2, 4}}),
                  4, 2, 3, 2, 16 * 105, 0},
        // Corner at (3,2): row 3 and column 2 are blasted, one effect each.
        ShapeCase{"LShapeBlastsRowAndColumn", withPieces({{3, 3, 1}, {3, 4, 1}, {4, 2, 1}}),
                  2, 2, 3, 2, 300 + 4 * 100 + 5 * 300 + 6 * 300, 2}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A column with a hole in row 4 whose piece in row 3 is cleared: the piece in row 5 falls
// past the hole marker, which stays.
TEST_F(BoardTest, PieceFallsPastAHole) {
    BoardLevel level = threeInRow3();
    level.cell(4, 3, kCellHole);
    ASSERT_TRUE(start(level));
    Candy* marker = screen->candyAt(4, 3);
    Candy* above[4] = {screen->candyAt(5, 3), screen->candyAt(6, 3), screen->candyAt(7, 3),
                       screen->candyAt(8, 3)};
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);

    EXPECT_EQ(screen->candyAt(3, 3), above[0]);
    EXPECT_EQ(screen->candyAt(4, 3), marker);
    EXPECT_EQ(screen->candyAt(5, 3), above[1]);
    EXPECT_EQ(screen->candyAt(6, 3), above[2]);
    EXPECT_EQ(screen->candyAt(7, 3), above[3]);
    Candy* arrived = screen->candyAt(8, 3);
    EXPECT_TRUE(std::find(std::begin(above), std::end(above), arrived) == std::end(above));
    EXPECT_FALSE(arrived->isVisible()) << "a new piece is hidden until its fall starts";
    EXPECT_EQ(screen->checkInvariants(), "");

    // A fall of n rows takes 0.4 + 0.1 n + 0.3 s; then every piece stands on its cell.
    tick(0.4 + 0.2 + 0.3 + kFrame);
    EXPECT_TRUE(arrived->isVisible());
    EXPECT_EQ(above[0]->getPosition(), screen->gridAt(3, 3)->getGridPosition());
    EXPECT_EQ(arrived->getPosition(), screen->gridAt(8, 3)->getGridPosition());
}

// A swap made while both pieces still fall (input is open during a cascade): the swap's
// move and the falls add up, and every piece ends exactly on its cell.
TEST_F(BoardTest, SwapMidFallEndsOnTheCells) {
    ASSERT_TRUE(start(threeInRow3()));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay + 0.45);   // the columns above the line are dropping
    Candy* left = screen->candyAt(4, 2);
    Candy* right = screen->candyAt(4, 3);
    ASSERT_NE(left->getPosition(), screen->gridAt(4, 2)->getGridPosition()) << "the piece is still falling";
    ASSERT_NE(right->getPosition(), screen->gridAt(4, 3)->getGridPosition()) << "the piece is still falling";
    swapCells(4, 2, 4, 3);
    for (int i = 0; i < 40 && !screen->isSettled(); ++i) tick(0.5);
    ASSERT_TRUE(screen->isSettled());
    EXPECT_EQ(screen->checkInvariants(), "");
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const engine::Vec2 at = screen->candyAt(r, c)->getPosition();
            const engine::Vec2 cell = screen->gridAt(r, c)->getGridPosition();
            EXPECT_NEAR(at.x, cell.x, 0.01f) << "(" << r << "," << c << ")";
            EXPECT_NEAR(at.y, cell.y, 0.01f) << "(" << r << "," << c << ")";
        }
    }
}

// Three cleared in one column: the pieces above fall three rows and the new ones start one,
// two and three rows above the board.
TEST_F(BoardTest, ColumnRefillStartsAboveTheBoard) {
    BoardLevel level;
    level.piece(2, 5, 6).piece(4, 6, 6);   // (3,5) is a 6 already
    ASSERT_TRUE(start(level));
    Candy* above[4] = {screen->candyAt(5, 5), screen->candyAt(6, 5), screen->candyAt(7, 5),
                       screen->candyAt(8, 5)};
    swapCells(4, 6, 4, 5);
    tick(kPassDelay);
    EXPECT_EQ(screen->getScore(), 300);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->candyAt(2 + i, 5), above[i]) << i;
    for (int n = 0; n < 3; ++n) {
        const Candy* piece = screen->candyAt(6 + n, 5);
        EXPECT_EQ(piece->getRow(), 6 + n);
        EXPECT_FLOAT_EQ(piece->getPositionY(), (kRows + n) * kCellSize + kCellSize / 2) << n;
    }
}

// A donut blocks its column: the cells that empty below it get fillers at once and
// nothing from above falls past it.
TEST_F(BoardTest, DonutBlocksItsColumn) {
    BoardLevel level;
    level.piece(2, 1, 1).piece(1, 3, 1).cell(5, 3, kCellDonut);   // (2,2) is a 1 already
    ASSERT_TRUE(start(level));
    Candy* donutFiller = screen->candyAt(5, 3);
    Candy* between[2] = {screen->candyAt(3, 3), screen->candyAt(4, 3)};
    Candy* top[3] = {screen->candyAt(6, 3), screen->candyAt(7, 3), screen->candyAt(8, 3)};
    swapCells(1, 3, 2, 3);
    tick(kPassDelay);

    EXPECT_EQ(screen->candyAt(2, 3), between[0]);
    EXPECT_EQ(screen->candyAt(3, 3), between[1]);
    EXPECT_EQ(typeAt(4, 3), kDonutFiller);
    EXPECT_EQ(screen->candyAt(5, 3), donutFiller);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->candyAt(6 + i, 3), top[i]);
    EXPECT_EQ(screen->gridAt(5, 3)->getType(), kCellDonut);
    EXPECT_EQ(screen->checkInvariants(), "");
}

// A line beside a donut clears it: it counts for the donut goal, and its filler goes in the
// same pass, so the piece above falls into the cell.
TEST_F(BoardTest, LineBesideADonutClearsIt) {
    BoardLevel level = threeInRow3();
    level.cell(3, 5, kCellDonut);
    level.mapGoals = {mapGoal(kCellDonut, 2)};
    ASSERT_TRUE(start(level));
    MapGrid* donut = screen->gridAt(3, 5);
    ASSERT_NE(donut->getChildByTag(kDonutOverlayTag), nullptr);
    Candy* aboveDonut = screen->candyAt(4, 5);
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);

    EXPECT_EQ(donut->getType(), kCellPlain);
    EXPECT_EQ(donut->getChildByTag(kDonutOverlayTag), nullptr);
    EXPECT_EQ(screen->getMapTargets()[0]->getCollectCount(), 1);
    EXPECT_EQ(screen->candyAt(3, 5), aboveDonut);
    EXPECT_EQ(screen->getScore(), 300) << "a donut scores nothing";
}

TEST_F(BoardTest, ClearedLayeredCellLosesOneLayer) {
    BoardLevel level = threeInRow3();
    level.cell(3, 3, 4);
    level.mapGoals = {mapGoal(kCellLayerMin, 12), mapGoal(kCellDonut, 3)};
    ASSERT_TRUE(start(level));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_EQ(screen->gridAt(3, 3)->getType(), 3);
    EXPECT_EQ(screen->getMapTargets()[0]->getCollectCount(), 11);
    EXPECT_EQ(screen->getMapTargets()[1]->getCollectCount(), 3);
    EXPECT_EQ(screen->gridAt(3, 3)->getActionType(), kActionNone);
}

TEST_F(BoardTest, KeyCountsInsteadOfItsCandy) {
    BoardLevel level = threeInRow3();
    level.key(3, 3);
    level.candyGoals = {candyGoal(1, 10)};
    level.keyGoals = {keyGoal(1)};
    ASSERT_TRUE(start(level));
    ASSERT_TRUE(screen->candyAt(3, 3)->isKey());
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_EQ(screen->getKeyTargets()[0]->getCollectCount(), 0);
    EXPECT_EQ(screen->getCandyTargets()[0]->getCollectCount(), 8);
}

// A row blast passes over a cake and a filler and leaves them.
TEST_F(BoardTest, RowBlastLeavesCakeAndFiller) {
    BoardLevel level;
    level.piece(3, 1, 3).piece(3, 4, 3).piece(4, 3, 3).piece(3, 6, 10);
    level.cell(3, 7, kCellDonut);
    level.candyGoals = {candyGoal(10, 1)};
    ASSERT_TRUE(start(level));
    Candy* cake = screen->candyAt(3, 6);
    swapCells(4, 3, 3, 3);
    tick(kPassDelay);
    EXPECT_EQ(screen->getScore(), 6 * 300);
    EXPECT_EQ(screen->candyAt(3, 6), cake);
    EXPECT_EQ(typeAt(3, 7), kDonutFiller);
    EXPECT_EQ(screen->checkInvariants(), "");
}

// Clearing the selected piece drops the selection.
TEST_F(BoardTest, RefillDropsAClearedSelection) {
    ASSERT_TRUE(start(threeInRow3()));
    swapCells(2, 4, 3, 4);
    tapCell(3, 2);   // selected while its clearing pass is still waiting
    ASSERT_EQ(screen->getSelectedCandy(), screen->candyAt(3, 2));
    tick(kPassDelay);
    EXPECT_EQ(screen->getSelectedCandy(), nullptr);
}

}  // namespace
