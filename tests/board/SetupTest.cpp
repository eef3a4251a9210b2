// Building a level: the board's geometry, markers and fillers, the outline pieces, the
// goal panel, the first key and cake, and the seeded first deal.
#include "BoardFixture.h"
#include "BoardOutline.h"

#include <set>

using namespace board;

namespace {

struct FrameCase {
    float frameWidth, frameHeight;
    float boardWidth, boardHeight;   // drawn size, design units
};

// On a 1080 x 1920 frame the design area is 720 x 1280 and the board shrinks by 0.9.
TEST(BoardGeometry, BoardNodeIsScaledAndPlacedBelowTheMiddle) {
    for (const FrameCase& tc : {FrameCase{800, 1280, 728, 819}, FrameCase{1080, 1920, 655.2f, 737.1f}}) {
        GameTestEnv env(tc.frameWidth, tc.frameHeight);
        env.loadBoardAtlases();
        engine::RefPtr<PlayGameLayer> screen(PlayGameLayer::createForTest(1, 1, toSetup(BoardLevel())));
        const engine::Node* node = screen->getBoardNode();
        ASSERT_NE(node, nullptr);
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        EXPECT_EQ(node->getPosition(), engine::Vec2(win.width / 2, win.height / 2 - 0.03f * win.height));
        EXPECT_NEAR(node->getBoundingBox().size.width, tc.boardWidth, 0.01);
        EXPECT_NEAR(node->getBoundingBox().size.height, tc.boardHeight, 0.01);
        EXPECT_EQ(screen->candyAt(0, 0)->getPosition(), engine::Vec2(45.5f, 45.5f));
        EXPECT_EQ(screen->candyAt(8, 7)->getPosition(), engine::Vec2(682.5f, 773.5f));
        EXPECT_EQ(screen->gridAt(8, 7)->getGridPosition(), engine::Vec2(682.5f, 773.5f));
        EXPECT_EQ(screen->candyAt(3, 3)->getLocalZOrder(), kPieceZ);
        EXPECT_EQ(screen->gridAt(3, 3)->getLocalZOrder(), kCellZ);
    }
}

TEST_F(BoardTest, HolesHoldMarkersAndDonutsFillersAndBadCodesAreHoles) {
    BoardLevel level;
    level.cell(8, 0, kCellHole).cell(4, 4, kCellDonut).cell(2, 6, 9).cell(1, 1, 3);
    ASSERT_TRUE(start(level));
    EXPECT_EQ(typeAt(8, 0), kHoleMarker);
    EXPECT_EQ(typeAt(4, 4), kDonutFiller);
    EXPECT_EQ(screen->gridAt(2, 6)->getType(), kCellHole);
    EXPECT_EQ(typeAt(2, 6), kHoleMarker);
    EXPECT_TRUE(env.logged("cell (2,6) has code 9"));
    EXPECT_EQ(screen->gridAt(1, 1)->getType(), 3);
    EXPECT_TRUE(isOrdinaryCandy(typeAt(1, 1)));
    EXPECT_EQ(screen->checkInvariants(), "");
    // The outline runs around the holes: the bad cell's neighbours see a hole beside them.
    EXPECT_EQ(screen->gridAt(2, 5)->getBorderType(), kBorderRight);
    EXPECT_EQ(screen->gridAt(8, 1)->getBorderType(), kBorderLeftTop);
}

// The outline pieces hang where the cell's border type and corner flags say.
TEST_F(BoardTest, CellsBuildTheirOutlinePieces) {
    BoardLevel level;
    level.cell(4, 3, kCellHole);
    ASSERT_TRUE(start(level));
    auto sprites = [](const MapGrid* cell) {
        size_t n = 0;
        for (const engine::Node* child : cell->getChildren()) n += dynamic_cast<const engine::Sprite*>(child) != nullptr;
        return n;
    };
    EXPECT_EQ(sprites(screen->gridAt(4, 3)), 4u) << "a hole among cells: four inner corners";
    EXPECT_EQ(sprites(screen->gridAt(6, 6)), 0u) << "an inner cell";
    const MapGrid* corner = screen->gridAt(0, 0);
    ASSERT_EQ(sprites(corner), 1u) << "one corner piece";
    EXPECT_EQ(corner->getChildren()[0]->getChildrenCount(), 2u) << "with its two lines";
    EXPECT_EQ(sprites(screen->gridAt(0, 3)), 1u) << "one bottom line";
    EXPECT_TRUE(screen->gridAt(4, 2)->hasInnerRightTop());
    EXPECT_TRUE(screen->gridAt(4, 2)->hasInnerRightBottom());
}

// Four goals fill the panel two by two; a fifth lies over the third.
TEST_F(BoardTest, GoalIconsFillThePanelInFileOrder) {
    BoardLevel level;
    level.candyGoals = {candyGoal(2, 20), candyGoal(9, 1)};
    level.mapGoals = {mapGoal(kCellDonut, 3), mapGoal(3, 1)};
    level.keyGoals = {keyGoal(2)};
    ASSERT_TRUE(start(level));
    const std::vector<const engine::Node*> icons = {
        screen->getCandyTargets()[0].get(), screen->getCandyTargets()[1].get(),
        screen->getMapTargets()[0].get(), screen->getMapTargets()[1].get(), screen->getKeyTargets()[0].get()};
    const engine::Node* panel = icons[0]->getParent();
    const engine::Size size = panel->getContentSize();
    EXPECT_EQ(icons[0]->getPosition(), engine::Vec2(size.width * 0.25f, size.height * 0.65f));
    EXPECT_EQ(icons[1]->getPosition(), engine::Vec2(size.width * 0.68f, size.height * 0.65f));
    EXPECT_EQ(icons[2]->getPosition(), engine::Vec2(size.width * 0.25f, size.height * 0.37f));
    EXPECT_EQ(icons[3]->getPosition(), engine::Vec2(size.width * 0.68f, size.height * 0.37f));
    EXPECT_EQ(icons[4]->getPosition(), icons[2]->getPosition());
    for (const engine::Node* icon : icons) {
        EXPECT_EQ(icon->getParent(), panel);
        EXPECT_FLOAT_EQ(icon->getScale(), 0.85f);
    }
    EXPECT_EQ(screen->getCandyTargets()[0]->getCollectLabel()->getString(), "20");
    EXPECT_EQ(screen->getKeyTargets()[0]->getCollectLabel()->getString(), "2");
}

// The first key and cake go to the topmost row with candies, never to the same piece.
TEST_F(BoardTest, FirstKeyAndCakeStartInTheTopmostCandyRow) {
    BoardLevel level;
    level.cells[0] = "00000000";    // row 8: all holes
    level.cells[1] = "00111100";    // row 7: candies in columns 2-5
    level.candyGoals = {candyGoal(10, 1), candyGoal(9, 0)};   // the 9 is done already
    level.keyGoals = {keyGoal(1)};
    for (int64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        engine::Clock::fix(1700000000 + seed);
        engine::RefPtr<PlayGameLayer> s(PlayGameLayer::createForTest(1, 1, toSetup(level)));
        int keys = 0, cakes = 0;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const Candy* piece = s->candyAt(r, c);
                if (piece->isKey() || isCake(piece->getCandyType())) {
                    EXPECT_EQ(r, 7) << "seed " << seed;
                }
                keys += piece->isKey();
                if (isCake(piece->getCandyType())) {
                    ++cakes;
                    EXPECT_EQ(piece->getCandyType(), 10);
                    EXPECT_FALSE(piece->isKey());
                }
            }
        }
        EXPECT_EQ(keys, 1) << "seed " << seed;
        EXPECT_EQ(cakes, 1) << "seed " << seed;
    }
}

TEST_F(BoardTest, NoKeyOrCakeWithoutTheirGoals) {
    BoardLevel level;
    level.candyGoals = {candyGoal(10, 0)};   // a cake goal already met
    level.keyGoals = {keyGoal(0)};           // a key goal already met
    ASSERT_TRUE(start(level));
    EXPECT_FALSE(screen->hasKey());
    EXPECT_FALSE(screen->hasCake());
}

// With two key goals, keys keep coming while either is open: a second key goal that
// outlasts the first would otherwise be unwinnable.
TEST_F(BoardTest, KeysKeepComingWhileAnyKeyGoalIsOpen) {
    BoardLevel level;
    level.keyGoals = {keyGoal(0), keyGoal(2)};   // the first is met from the start
    ASSERT_TRUE(start(level));
    ASSERT_TRUE(screen->getKeyTargets()[0]->isCollectSuccess());
    EXPECT_TRUE(screen->hasKey());
}

// A refill can hand over a single new piece that just got the key: no cake goes on it,
// and the draw ends.
TEST_F(BoardTest, CakeIsNeverPutOnAKeyAndThePlacementEnds) {
    BoardLevel level;
    level.key(3, 3);
    level.candyGoals = {candyGoal(11, 1)};
    level.keyGoals = {keyGoal(1)};
    ASSERT_TRUE(start(level));
    for (int c = 0; c < kColumns; ++c) {   // take back the first cake the set-up placed
        if (isCake(typeAt(8, c))) screen->putPiece(8, c, 1);
    }
    ASSERT_FALSE(screen->hasCake());
    Candy* keyPiece = screen->candyAt(3, 3);
    screen->randomCake({keyPiece});
    EXPECT_FALSE(screen->hasCake());
    screen->randomCake({keyPiece, screen->candyAt(3, 4)});
    EXPECT_EQ(typeAt(3, 4), 11);
    EXPECT_EQ(keyPiece->getCandyType(), 4) << "unchanged";
    screen->randomKey({screen->candyAt(5, 5)});
    EXPECT_FALSE(screen->candyAt(5, 5)->isKey()) << "one key at a time";
}

// Two screens built in the same second deal the same first candies.
TEST(BoardDeal, SameSecondGivesTheSameBoard) {
    GameTestEnv env;
    env.loadBoardAtlases();
    auto deal = [](int64_t seconds) {
        engine::Clock::fix(seconds);
        engine::RefPtr<engine::Scene> scene(PlayGameLayer::createScene(1, 1));
        int types[kRows][kColumns];
        PlayGameLayer::current()->candyTypes(types);
        return boardtext::formatCandies(types);
    };
    EXPECT_EQ(deal(1700000100), deal(1700000100));
    EXPECT_NE(deal(1700000100), deal(1700000101));
}

}  // namespace
