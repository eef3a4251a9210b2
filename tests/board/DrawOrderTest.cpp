// The order of the shared generator's draws decides which candies a seeded board gets:
// the first deal row by row from the bottom, each row from the right; refills column by
// column, the lowest gap first; the reshuffle in the first deal's order.
#include <stdlib.h>

#include "BoardFixture.h"

using namespace board;

namespace {

int draw() { return int(lrand48() % kCandyKinds) + kCandyMin; }

// Holes and donut cells take no draw.
TEST(DrawOrder, FirstDealGoesRowByRowFromTheRight) {
    GameTestEnv env;
    env.loadBoardAtlases();
    PlayGameLayer::BoardSetup setup;   // every candy drawn
    setup.cells[0][0] = kCellHole;
    setup.cells[4][5] = kCellDonut;
    setup.useLevelGoals = false;
    setup.mapGoals = {{{"map_type", 3}, {"collects", 1}}};
    // Find a second whose deal has no line, so the first turn-loop step leaves it as dealt.
    for (int64_t seconds = 1700000000; seconds < 1700000100; ++seconds) {
        srand48(long(seconds));
        int expected[kRows][kColumns];
        for (int r = 0; r < kRows; ++r) {
            for (int c = kColumns - 1; c >= 0; --c) {
                expected[r][c] = setup.cells[r][c] == kCellHole    ? kHoleMarker
                                 : setup.cells[r][c] == kCellDonut ? kDonutFiller
                                                                   : draw();
            }
        }
        ActionMarks pieces, cells;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) pieces[r][c] = cells[r][c] = kActionNone;
        if (findLines(expected, pieces, cells)) continue;

        engine::Clock::fix(seconds);
        engine::RefPtr<PlayGameLayer> screen(PlayGameLayer::createForTest(1, 1, setup));
        int dealt[kRows][kColumns];
        screen->candyTypes(dealt);
        EXPECT_EQ(boardtext::formatCandies(dealt), boardtext::formatCandies(expected));
        return;
    }
    FAIL() << "no deal without a line in 100 seconds";
}

// The three new pieces of a cleared row arrive column by column; the key and cake draws
// come after them.
TEST_F(BoardTest, RefillDrawsColumnByColumn) {
    ASSERT_TRUE(start(threeInRow3()));   // given candies and no key or cake goal: no draw yet
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    srand48(long(env.options().clockSeconds));
    EXPECT_EQ(typeAt(8, 2), draw());
    EXPECT_EQ(typeAt(8, 3), draw());
    EXPECT_EQ(typeAt(8, 4), draw());
}

TEST_F(BoardTest, ReshuffleDrawsInTheDealsOrder) {
    ASSERT_TRUE(start(BoardLevel()));   // no move: reshuffled at once
    tick(0.8 + kFrame);
    srand48(long(env.options().clockSeconds));
    for (int r = 0; r < kRows; ++r)
        for (int c = kColumns - 1; c >= 0; --c) ASSERT_EQ(typeAt(r, c), draw()) << r << "," << c;
}

}  // namespace
