// Faults a player met on the play screen: a level with no moves that never ended, taps
// that hit pieces nobody could see, and new pieces drawn over the top bar and outside
// the board's outline while they fell in.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "BoardNode.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"

namespace {

using Kind = engine::Director::InputKind;

// ---- a move limit of 0 or less ------------------------------------------------------

class NoMovesLevel : public BoardTest, public ::testing::WithParamInterface<int> {};

// A line on the first deal keeps the board busy; a swap that would make a line is tried
// while that first cascade runs. With no moves the swap is refused, the count stays at
// 0, and the level ends once the board is quiet.
TEST_P(NoMovesLevel, AcceptsNoSwapAndEndsOnceTheFirstBoardIsQuiet) {
    BoardLevel level = threeInRow3();
    level.piece(7, 0, 2).piece(7, 1, 2).piece(7, 2, 2);   // a line on the first deal
    level.moves = GetParam();
    ASSERT_TRUE(start(level));
    EXPECT_EQ(screen->getMoves(), 0);
    EXPECT_EQ(screen->getMovesLabel()->getString(), "0");
    swapCells(2, 4, 3, 4);
    EXPECT_EQ(screen->getMoves(), 0);
    EXPECT_EQ(screen->getMovesLabel()->getString(), "0");
    EXPECT_EQ(typeAt(2, 4), 1) << "the swap was made";
    for (int i = 0; i < 300 && !screen->getIsGameOver(); ++i) tick(kFrame);
    EXPECT_TRUE(screen->getIsGameOver());
    EXPECT_TRUE(sent("failLevel"));
    EXPECT_EQ(screen->getMoves(), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, NoMovesLevel, ::testing::Values(0, -3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? "minus" + std::to_string(-info.param) : std::to_string(info.param);
                         });

// ---- touches hit only what the player sees -------------------------------------------

// Right after a clearing pass the new pieces of columns 2-4 wait, hidden, above the
// board: a touch there lands on the top bar, and selects nothing.
TEST_F(BoardTest, ATouchAboveTheBoardSelectsNoHiddenPiece) {
    ASSERT_TRUE(start(threeInRow3()));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    bool hiddenAbove = false;
    for (engine::Node* child : screen->getBoardNode()->getChildren())
        if (dynamic_cast<Candy*>(child) && !child->isVisible() &&
            child->getPositionY() > board::kRows * board::kCellSize)
            hiddenAbove = true;
    ASSERT_TRUE(hiddenAbove) << "the fixture needs new pieces waiting above the board";
    for (int column = 2; column <= 4; ++column) {
        for (int row = board::kRows; row < board::kRows + 2; ++row) {
            touch(Kind::TOUCH_DOWN, 1, cellPixel(row, column));
            tick(kFrame);
            EXPECT_EQ(screen->getSelectedCandy(), nullptr) << "row " << row << ", column " << column;
            EXPECT_EQ(screen->getTouchId(), -1);
            touch(Kind::TOUCH_UP, 1, cellPixel(row, column));
        }
    }
}

// ---- pieces drawn only inside the board -----------------------------------------------

TEST(PieceArea, CoversExactlyTheCellsThatAreNotHoles) {
    const boardtext::Rows shapes[] = {
        boardtext::Rows(board::kRows, "11111111"),
        {"11100111", "11100111", "11111111", "01111110", "00111100", "01111110", "11111111", "11100111", "11000011"},
        {"10000001", "00000000", "00011000", "00011000", "11111111", "10101010", "00000000", "00000001", "10000000"},
    };
    for (const boardtext::Rows& shape : shapes) {
        TileMap cells;
        boardtext::cellsFrom(shape, cells);
        const std::vector<engine::Rect> area = pieceAreaOf(cells, 1.f);
        for (int r = 0; r < board::kRows; ++r) {
            for (int c = 0; c < board::kColumns; ++c) {
                int covering = 0;
                for (const engine::Rect& rect : area)
                    covering += rect.containsPoint(engine::Vec2(c + 0.5f, r + 0.5f));
                EXPECT_EQ(covering, cells[r][c] == board::kCellHole ? 0 : 1) << "row " << r << ", column " << c;
            }
        }
    }
    TileMap full;
    boardtext::cellsFrom(shapes[0], full);
    EXPECT_EQ(pieceAreaOf(full, 1.f).size(), 1u) << "a full board is one rectangle";
}

// The frame as the player sees it, read back.
engine::Image drawnFrame() {
    auto* director = engine::Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    engine::Image out;
    if (!renderer || !director->getRunningScene()) return out;
    renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
    director->getRunningScene()->visit(renderer, engine::AffineTransform(), engine::DrawState());
    renderer->readPixels(out);
    renderer->endFrame();
    return out;
}

uint32_t pixelAt(const engine::Image& img, const engine::Vec2& p) {
    const int x = int(p.x), y = int(p.y);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    const uint8_t* px = &img.rgba[(size_t(y) * img.width + x) * 4];
    return uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3];
}

GameTestEnv::Options drawingOptions() {
    GameTestEnv::Options o;
    o.sdlPlatform = true;
    return o;
}

struct DrawnBoard : BoardTest {
    DrawnBoard() : BoardTest(drawingOptions()) {}
};

// Column 3 has a hole in the top row: its new pieces fall from above the board, past the
// hole, into the cells below. Over the whole fall, the top bar above the column and the
// hole itself show what they showed on the quiet board.
TEST_F(DrawnBoard, NewPiecesAreNeverDrawnOverTheTopBarOrAHole) {
    BoardLevel level = threeInRow3();
    level.cell(8, 3, board::kCellHole);
    ASSERT_TRUE(start(level));
    const engine::Vec2 hole = cellPixel(8, 3), aboveBoard = cellPixel(9, 3), higher = cellPixel(10, 3);
    const engine::Image quiet = drawnFrame();
    ASSERT_TRUE(quiet.valid()) << "no renderer";
    swapCells(2, 4, 3, 4);
    int framesWithPiecesFalling = 0;
    for (int i = 0; i < 45; ++i) {
        tick(kFrame);
        const engine::Image frame = drawnFrame();
        for (const engine::Vec2& p : {hole, aboveBoard, higher})
            EXPECT_EQ(pixelAt(frame, p), pixelAt(quiet, p)) << "frame " << i << " at " << p.x << "," << p.y;
        for (engine::Node* child : screen->getBoardNode()->getChildren())
            if (dynamic_cast<Candy*>(child) && child->isVisible() && child->getPositionX() > 3 * board::kCellSize &&
                child->getPositionX() < 4 * board::kCellSize && child->getPositionY() > 8 * board::kCellSize) {
                ++framesWithPiecesFalling;
                break;
            }
    }
    EXPECT_GT(framesWithPiecesFalling, 0) << "no piece fell past the hole: the test saw nothing";
}

}  // namespace
