// Touches on the board: selection, swaps by tap and by drag, swaps that make no line,
// second fingers, cancelled touches and the end of input at the last move.
#include "BoardFixture.h"

using namespace board;
using Kind = engine::Director::InputKind;

namespace {

TEST_F(BoardTest, TapsSelectMoveTheSelectionAndSkipMarkers) {
    BoardLevel level;
    level.cell(0, 0, kCellHole).cell(0, 7, kCellDonut);
    ASSERT_TRUE(start(level));

    tapCell(0, 0);   // a hole marker: claimed, not selected
    EXPECT_EQ(screen->getSelectedCandy(), nullptr);
    EXPECT_EQ(screen->getTouchId(), -1) << "the touch ended";

    tapCell(4, 4);
    Candy* first = screen->candyAt(4, 4);
    EXPECT_EQ(screen->getSelectedCandy(), first);
    EXPECT_NE(first->getChildByTag(kSelectMarkTag), nullptr);

    tapCell(0, 7);   // a donut filler keeps the selection
    tapCell(4, 4);   // the selected piece itself keeps it too
    EXPECT_EQ(screen->getSelectedCandy(), first);

    tapCell(5, 5);   // a diagonal neighbour: the selection moves, no swap
    EXPECT_EQ(screen->getSelectedCandy(), screen->candyAt(5, 5));
    EXPECT_EQ(first->getChildByTag(kSelectMarkTag), nullptr);
    EXPECT_EQ(screen->candyAt(4, 4), first);
    EXPECT_EQ(screen->getMoves(), 20);
}

TEST_F(BoardTest, CakeCanBeSelectedAndSwapped) {
    BoardLevel level = threeInRow3();
    level.piece(3, 4, 9);   // the cake moves down as the 1 comes up
    level.candyGoals = {candyGoal(9, 1)};
    ASSERT_TRUE(start(level));
    Candy* cake = screen->candyAt(3, 4);
    swapCells(3, 4, 2, 4);
    EXPECT_EQ(screen->candyAt(2, 4), cake);
    EXPECT_EQ(cake->getRow(), 2);
    EXPECT_EQ(screen->getMoves(), 19);
}

// A swap that makes no line: the model swaps back at once, no move is counted and each
// piece goes out and back in 0.4 s.
TEST_F(BoardTest, SwapWithoutLinePlaysBack) {
    ASSERT_TRUE(start(BoardLevel()));
    Candy* a = screen->candyAt(0, 0);
    Candy* b = screen->candyAt(0, 1);
    const engine::Vec2 home = a->getPosition();
    swapCells(0, 0, 0, 1);
    EXPECT_EQ(screen->candyAt(0, 0), a);
    EXPECT_EQ(screen->candyAt(0, 1), b);
    EXPECT_EQ(a->getColumn(), 0);
    EXPECT_EQ(screen->getMoves(), 20);
    EXPECT_EQ(screen->getSelectedCandy(), nullptr);
    tick(0.2 - kFrame);
    EXPECT_GT(a->getPositionX(), home.x + 0.8f * kCellSize) << "out by about 0.2 s";
    tick(0.2 + kFrame);
    EXPECT_EQ(a->getPosition(), home) << "back by 0.4 s";
}

// Dragging from a selected piece swaps it with the first neighbour the finger enters; a
// diagonal cell before it and the cell after it do nothing.
TEST_F(BoardTest, DragSwapsWithTheFirstNeighbourOnly) {
    ASSERT_TRUE(start(threeInRow3()));
    Candy* mover = screen->candyAt(2, 4);
    Candy* diagonal = screen->candyAt(3, 5);
    touch(Kind::TOUCH_DOWN, 1, cellPixel(2, 4));
    touch(Kind::TOUCH_MOVE, 1, cellPixel(3, 5));
    touch(Kind::TOUCH_MOVE, 1, cellPixel(3, 4));
    touch(Kind::TOUCH_MOVE, 1, cellPixel(4, 4));
    touch(Kind::TOUCH_UP, 1, cellPixel(4, 4));
    tick(kFrame);
    EXPECT_EQ(screen->candyAt(3, 5), diagonal);
    EXPECT_EQ(screen->candyAt(3, 4), mover);
    EXPECT_EQ(screen->getMoves(), 19);
    EXPECT_EQ(screen->getSelectedCandy(), nullptr);
}

TEST_F(BoardTest, SecondFingerIsIgnoredUntilTheFirstLifts) {
    ASSERT_TRUE(start(BoardLevel()));
    touch(Kind::TOUCH_DOWN, 1, cellPixel(4, 4));
    touch(Kind::TOUCH_DOWN, 2, cellPixel(7, 1));
    tick(kFrame);
    EXPECT_EQ(screen->getSelectedCandy(), screen->candyAt(4, 4));
    touch(Kind::TOUCH_UP, 2, cellPixel(7, 1));
    touch(Kind::TOUCH_UP, 1, cellPixel(4, 4));
    tick(kFrame);
    tapCell(7, 1);
    EXPECT_EQ(screen->getSelectedCandy(), screen->candyAt(7, 1));
}

// A touch the system cancels frees the board like a lifted finger.
TEST_F(BoardTest, CancelledTouchFreesTheBoard) {
    ASSERT_TRUE(start(BoardLevel()));
    touch(Kind::TOUCH_DOWN, 1, cellPixel(4, 4));
    tick(kFrame);
    ASSERT_EQ(screen->getTouchId(), 1);
    touch(Kind::TOUCH_CANCEL, 1, cellPixel(4, 4));
    tick(kFrame);
    EXPECT_EQ(screen->getTouchId(), -1);
    tapCell(7, 1);
    EXPECT_EQ(screen->getSelectedCandy(), screen->candyAt(7, 1));
}

TEST_F(BoardTest, TouchOutsideTheBoardIsNotClaimed) {
    ASSERT_TRUE(start(BoardLevel()));
    touch(Kind::TOUCH_DOWN, 1, engine::Vec2(400.f, 40.f));   // the top bar
    tick(kFrame);
    EXPECT_EQ(screen->getTouchId(), -1);
    EXPECT_EQ(screen->getSelectedCandy(), nullptr);
}

// The last move stops input at once, even while its cascade still runs.
TEST_F(BoardTest, LastMoveStopsInput) {
    BoardLevel level = threeInRow3();
    level.moves = 1;
    ASSERT_TRUE(start(level));
    swapCells(2, 4, 3, 4);
    EXPECT_EQ(screen->getMoves(), 0);
    EXPECT_EQ(screen->getMovesLabel()->getString(), "0");
    tapCell(6, 6);
    EXPECT_EQ(screen->getSelectedCandy(), nullptr);
    EXPECT_EQ(screen->getTouchId(), -1);
}

}  // namespace
