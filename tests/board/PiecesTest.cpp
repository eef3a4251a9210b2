// Candy pieces and grid cells on their own: pictures by type, marks, goal counts and the
// animations that must not run.
#include "BoardFixture.h"

#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using namespace board;

namespace {

// Each test gets a newly built fixture, so pieces, scenes and marks can't carry over through it.
// Pictures are checked in two ways: shows() for frames named in the sprite frame cache,
// showsFile() for images loaded from a file of their own, such as the grid cells.
class Pieces : public ::testing::Test {
protected:
    // The environment is a member, so it is already built when this body runs. The atlases have to
    // be in before a test calls shows(), which fails for a name the cache doesn't hold.
    Pieces() { env.loadBoardAtlases(); }

    // Compares the frame objects themselves, not their contents. The null check makes a misspelt
    // name fail instead of matching a sprite that has no frame either.
    static bool shows(const engine::Sprite* sprite, const std::string& frameName) {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        return frame != nullptr && sprite->getSpriteFrame() == frame;
    }
    // Compares only the end of the path, so a directory in front of the file doesn't matter. The
    // length test comes first because the unsigned subtraction would wrap for a shorter path; a
    // sprite without a texture has an empty path and fails there.
    static bool showsFile(const engine::Sprite* sprite, const std::string& file) {
        const engine::Texture2D* texture = sprite->getTexture();
        const std::string path = texture ? texture->getPath() : "";
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    }

    GameTestEnv env;
};

TEST_F(Pieces, CandyPicturesFollowTypeAndKey) {
    engine::RefPtr<Candy> candy(Candy::RandomCandy(2, 5, 3, false));
    EXPECT_TRUE(shows(candy.get(), "candy3.png"));
    // The row comes first in RandomCandy, but x comes from the column: row 2, column 5 gives
    // (500.5, 227.5), the middle of a 91-wide cell.
    EXPECT_EQ(candy->getCandyPosition(), engine::Vec2(5 * 91 + 45.5f, 2 * 91 + 45.5f));
    candy->setKey();
    EXPECT_TRUE(candy->isKey());
    EXPECT_TRUE(shows(candy.get(), "candy3_key.png"));
    // Cake pictures count from type 9, so 10 shows cake2 and 11 shows cake3. The keyed candy
    // turned into a cake loses its key picture.
    candy->setCandyType(10);
    EXPECT_TRUE(shows(candy.get(), "cake2.png"));

    engine::RefPtr<Candy> cake(Candy::RandomCandy(0, 0, 11, false));
    cake->setKey();
    EXPECT_FALSE(cake->isKey()) << "only ordinary candies carry keys";
    EXPECT_TRUE(shows(cake.get(), "cake3.png"));

    // Asked for with a key, yet it gets none. Its blank picture still measures a full 91 by 91
    // cell.
    engine::RefPtr<Candy> marker(Candy::RandomCandy(0, 0, kHoleMarker, true));
    EXPECT_FALSE(marker->isKey());
    EXPECT_TRUE(showsFile(marker.get(), "grid/blank.png"));
    EXPECT_EQ(marker->getContentSize(), engine::Size(91, 91));
}

TEST_F(Pieces, FillersAndMarkersKeepNoMark) {
    for (int type : {kDonutFiller, kHoleMarker}) {
        engine::RefPtr<Candy> piece(Candy::RandomCandy(1, 1, type, false));
        piece->setActionType(kActionClear);
        EXPECT_EQ(piece->getActionType(), kActionNone) << type;
    }
    engine::RefPtr<Candy> cake(Candy::RandomCandy(1, 1, 9, false));
    cake->setActionType(kActionCake);
    EXPECT_EQ(cake->getActionType(), kActionCake);
}

TEST_F(Pieces, GoalIconsCountDownToZeroAndStop) {
    engine::RefPtr<Candy> icon(Candy::createCollectCandy(2, 2));
    EXPECT_FALSE(icon->isCollectSuccess());
    icon->collecting();
    icon->collecting();
    EXPECT_TRUE(icon->isCollectSuccess());
    // One call more than the goal of 2: the count stays at 0 and doesn't go negative.
    icon->collecting();
    EXPECT_EQ(icon->getCollectCount(), 0);
    EXPECT_EQ(icon->getCollectLabel()->getString(), "0");
    // a met goal shows a tick in its count's place
    EXPECT_FALSE(icon->getCollectLabel()->isVisible());
    ASSERT_NE(icon->getChildByName("goal_tick"), nullptr);
    EXPECT_TRUE(icon->getChildByName("goal_tick")->isVisible());

    // A piece that is no goal icon reads -1, which keeps it apart from a goal counted down to 0.
    engine::RefPtr<Candy> piece(Candy::RandomCandy(0, 0, 2, false));
    piece->collecting();
    EXPECT_EQ(piece->getCollectCount(), -1);
    EXPECT_FALSE(piece->isCollectSuccess()) << "a board piece is never a finished goal";

    engine::RefPtr<MapGrid> layers(MapGrid::createCollectMap(2, 12));
    EXPECT_TRUE(showsFile(layers.get(), "grid/collect_map2.png"));
    EXPECT_EQ(layers->getCollectLabel()->getString(), "12");
    // 11 of 12 leaves one, so no tick child exists yet; the next call brings it.
    for (int i = 0; i < 11; ++i) layers->collecting();
    EXPECT_EQ(layers->getChildByName("goal_tick"), nullptr) << "one layer still to go";
    EXPECT_TRUE(layers->getCollectLabel()->isVisible());
    layers->collecting();
    EXPECT_TRUE(layers->isCollectSuccess());
    EXPECT_EQ(layers->getCollectLabel()->getString(), "0");
    EXPECT_FALSE(layers->getCollectLabel()->isVisible());
    EXPECT_NE(layers->getChildByName("goal_tick"), nullptr);
    engine::RefPtr<MapGrid> cell(MapGrid::create(0, 0, kCellPlain, 16));
    cell->collecting();
    EXPECT_FALSE(cell->isCollectSuccess());
}

// A fall of no rows runs nothing and leaves a hidden piece hidden; stopping a hint that
// never started only straightens the piece.
TEST_F(Pieces, IdleCallsRunNoAnimation) {
    engine::RefPtr<Candy> piece(Candy::RandomCandy(4, 4, 1, false));
    // Hidden first, so that a down() which showed the piece without moving it would be noticed.
    piece->setVisible(false);
    piece->setOffsetRow(0);
    piece->down();
    EXPECT_EQ(piece->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(piece->isVisible());
    piece->setRotation(12.f);
    piece->stopPrompts();
    EXPECT_EQ(piece->getRotation(), 0.f);
    // No expectation follows: the call only has to return normally.
    piece->uncheck();   // nothing selected: nothing to remove

    // Neither kind has a layer to lose, so the type passed in equals the current one and nothing
    // may start.
    for (int type : {kCellHole, kCellPlain}) {
        engine::RefPtr<MapGrid> cell(MapGrid::create(0, 0, type, 16));
        cell->doBackgroundAction(board::afterHit(type));
        EXPECT_EQ(cell->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(cell->getType(), type);
    }
}

TEST_F(Pieces, ReshuffleKeepsTheKey) {
    engine::RefPtr<Candy> piece(Candy::RandomCandy(4, 4, 1, true));
    engine::Node* boardNode = engine::Node::create();
    boardNode->addChild(piece.get());
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(boardNode);
    // Actions advance only on nodes in a running scene, so the piece is attached before the
    // reshuffle starts.
    engine::Director::getInstance()->runWithScene(scene);
    piece->doRegenerateAction([] { return 3; });
    env.tick(1.6 + kFrame);
    EXPECT_TRUE(piece->isKey());
    // The name is built from whatever type the piece now has, so this checks the key picture and
    // not which candy was drawn.
    EXPECT_TRUE(shows(piece.get(), "candy" + std::to_string(piece->getCandyType()) + "_key.png"));
    EXPECT_FLOAT_EQ(piece->getScale(), 1.f);
}

// The plain cells form a checkerboard from (0,0); layers fall one per clearing.
TEST_F(Pieces, CellPicturesAndTheirClearing) {
    for (int column = 0; column < 3; ++column) {
        engine::RefPtr<MapGrid> bottom(MapGrid::create(0, column, kCellPlain, 16));
        engine::RefPtr<MapGrid> above(MapGrid::create(1, column, kCellPlain, 16));
        EXPECT_TRUE(showsFile(bottom.get(), column % 2 ? "grid/grid_2.png" : "grid/grid_1.png")) << column;
        EXPECT_TRUE(showsFile(above.get(), column % 2 ? "grid/grid_1.png" : "grid/grid_2.png")) << column;
    }

    engine::RefPtr<MapGrid> layered(MapGrid::create(2, 3, 4, 16));
    EXPECT_TRUE(showsFile(layered.get(), "grid/grid4.png"));
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layered.get());
    engine::Director::getInstance()->runWithScene(scene);
    // Pictures after each of four hits on a cell starting at 4. Its row and column add up to 5, an
    // odd sum, so once plain it shows grid_2; the fourth hit changes nothing.
    const char* expected[] = {"grid/grid3.png", "grid/grid2.png", "grid/grid_2.png", "grid/grid_2.png"};
    for (int i = 0; i < 4; ++i) {
        layered->doBackgroundAction(board::afterHit(layered->getType()));
        // Expected types are 3, 2, 1 and 1. The type changes within the call, while the picture is
        // checked only after the animation's time has passed.
        EXPECT_EQ(layered->getType(), std::max(1, 3 - i)) << "at once";
        env.tick(0.6 + kFrame);
        EXPECT_TRUE(showsFile(layered.get(), expected[i])) << i;
        EXPECT_FLOAT_EQ(layered->getScaleX(), 1.f);
    }

    engine::RefPtr<MapGrid> donut(MapGrid::create(0, 0, kCellDonut, 16));
    ASSERT_NE(donut->getChildByTag(kDonutOverlayTag), nullptr);
    EXPECT_TRUE(showsFile(donut.get(), "grid/grid_1.png"));
    // The donut is a child over the plain picture. Clearing it removes that child within the call,
    // so no scene or tick is needed here.
    donut->doBackgroundAction(board::afterHit(donut->getType()));
    EXPECT_EQ(donut->getType(), kCellPlain);
    EXPECT_EQ(donut->getChildByTag(kDonutOverlayTag), nullptr);
    EXPECT_EQ(donut->getNumberOfRunningActions(), 0u);
    donut->doBackgroundAction(board::afterHit(donut->getType()));
    EXPECT_EQ(donut->getType(), kCellPlain);
}

}  // namespace
