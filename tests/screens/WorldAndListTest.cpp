// World select and level list: locks, stars, records, badges and the ways in and out.
#include <gtest/gtest.h>

#include "FileHelper.h"
#include "GameResultScene.h"
#include "ScreenDriver.h"
#include "SelectWorldScene.h"
#include "StageScene.h"

namespace {

// The driver refers to env, so env must stay declared before it. The helpers look nodes up afresh
// on each call and so stay right after a test shows another scene.
struct Worlds : ::testing::Test {
    GameTestEnv env;
    ScreenDriver screen{env};

    static engine::Layout* world(int w) {
        return dynamic_cast<engine::Layout*>(findOnScreen("world" + std::to_string(w)));
    }
    // Takes the first label inside the world's picture. A locked world has no label and gives an
    // empty text, which the tests use as a sign of the lock.
    static std::string starCount(int w) {
        engine::Label* label = findFirstOf<engine::Label>(world(w));
        return label ? label->getString() : "";
    }
};

struct LevelList : ::testing::Test {
    GameTestEnv env;
    ScreenDriver screen{env};

    // Levels count from 1 and list entries from 0, so level 1 is entry 0. The level must be at
    // least 1, since 0 would wrap round to a huge index.
    static engine::Widget* item(int level) {
        StageScene* list = findLayer<StageScene>();
        return list ? list->getListView()->getItem(size_t(level - 1)) : nullptr;
    }
    static int named(engine::Node* node, const char* name) {
        std::vector<engine::Node*> found;
        findAll(node, name, found);
        return int(found.size());
    }
    // The order is fixed by collectLabels, so tests can compare whole lists: the level number
    // comes first, then the best score if there is one. The node must not be null.
    static std::vector<std::string> labels(engine::Node* node) {
        std::vector<std::string> out;
        collectLabels(node, out);
        return out;
    }
    // Walks depth first, taking a node's own text before that of its children, and the children in
    // their stored order.
    static void collectLabels(engine::Node* node, std::vector<std::string>& out) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label->getString());
        for (engine::Node* child : node->getChildren()) collectLabels(child, out);
    }
};

}  // namespace

TEST_F(Worlds, AFreshInstallOpensOnlyWorldOne) {
    screen.show(SelectWorldScene::createScene());
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{page("onPageStart", "SelectWorldPage")}));
    ASSERT_NE(world(1), nullptr);
    EXPECT_TRUE(world(1)->isTouchEnabled());
    // 30 levels with up to 3 stars each make the 90.
    EXPECT_EQ(starCount(1), "0/90");
    for (int w = 2; w <= kWorldCount; ++w) {
        SCOPED_TRACE(w);
        ASSERT_NE(world(w), nullptr);
        EXPECT_FALSE(world(w)->isTouchEnabled());
        // The first sprite found in a locked world is its own background picture.
        EXPECT_EQ(findFirstOf<engine::Sprite>(world(w)), world(w)->getBackGroundImage());
        EXPECT_EQ(starCount(w), "");
    }
    // World 2's place takes no touch.
    const int clicksBefore = clicks(env);
    // The tap goes to the place where the picture is drawn, whether or not it accepts touches, so
    // this really tries the locked world.
    screen.tap(world(2));
    screen.settle();
    EXPECT_EQ(env.topLayerName(), "SelectWorldScene");
    EXPECT_TRUE(screen.newMessages().empty());
    EXPECT_EQ(clicks(env), clicksBefore);
}

TEST_F(Worlds, AWorldOpensWhenTheLastLevelBeforeItIsPassedAndCountsItsStars) {
    // Level 30 has stars but is only open, so it must not unlock world 2. Level 40 of world 2 is
    // passed, which opens world 3 even though world 2 itself is still locked: only the last level
    // of the world before counts.
    storeRecord(1, 29, 3, kStagePassed, 100);
    storeRecord(1, 30, 2, kStageOpen, 0);   // open, not passed: world 2 stays locked
    storeRecord(2, 1, 3, kStagePassed, 100);
    storeRecord(2, 2, 2, kStagePassed, 100);
    storeRecord(2, 40, 1, kStagePassed, 100);
    screen.show(SelectWorldScene::createScene());
    EXPECT_FALSE(world(2)->isTouchEnabled());
    EXPECT_TRUE(world(3)->isTouchEnabled());   // world 2's last level is passed
    EXPECT_EQ(starCount(3), "0/90");
    EXPECT_FALSE(world(4)->isTouchEnabled());

    // Only the state of level 30 changes, from open to passed. The page is then created again so
    // that it shows the new records.
    storeRecord(1, 30, 2, kStagePassed, 100);
    screen.show(SelectWorldScene::createScene());
    EXPECT_TRUE(world(2)->isTouchEnabled());
    // Levels 29 and 30 add 3 and 2 stars to make 5.
    EXPECT_EQ(starCount(1), "5/90");
    // 3, 2 and 1 stars make 6, out of 40 levels times 3.
    EXPECT_EQ(starCount(2), "6/120");
    screen.newMessages();
    screen.tap(world(2));
    // Both messages are out right after the tap, before settleOn waits for the change of screen to
    // finish.
    EXPECT_EQ(screen.newMessages(),
              (std::vector<HostMessage>{page("onPageEnd", "SelectWorldPage"), page("onPageStart", "StagePage")}));
    ASSERT_TRUE(screen.settleOn("StageScene"));
    EXPECT_EQ(findLayer<StageScene>()->getWorldIndex(), 2);
}

TEST_F(Worlds, APressGrowsThePictureAndADragAwayShrinksItBackAndOpensNothing) {
    screen.show(SelectWorldScene::createScene());
    screen.newMessages();
    // The resting scale is read rather than assumed, because the growth is checked as 0.1 on top
    // of it.
    const float scale = world(1)->getScale();
    const engine::Vec2 p = framePointOf(world(1));
    env.downAt(p.x, p.y);
    env.tick(kFrame);
    EXPECT_FLOAT_EQ(world(1)->getScale(), scale + 0.1f);
    env.moveAt(2, 2);
    env.upAt(2, 2);
    // A second of game time lets the picture shrink back, and would also let a wrongly opened page
    // appear.
    env.tick(1.0);
    EXPECT_FLOAT_EQ(world(1)->getScale(), scale);
    EXPECT_EQ(env.topLayerName(), "SelectWorldScene");
    EXPECT_TRUE(screen.newMessages().empty());
}

TEST_F(Worlds, BackKeyEndsThePageBeforeItsClickAndTheButtonClicksOnTouchDown) {
    screen.show(SelectWorldScene::createScene());
    {
        // The inner block ends this timeline before the next one is made. Its destructor puts
        // plain recorders back in place of its observers, so if it ended later it would cut off
        // the second timeline.
        Timeline timeline(env);
        screen.back();
        // At least two, not exactly two, since the page that follows may add its own lines.
        ASSERT_GE(timeline.lines.size(), 2u);
        EXPECT_EQ(timeline.lines[0], "host onPageEnd SelectWorldPage");
        EXPECT_EQ(timeline.lines[1], "sound playEffect music/click.mp3");
        ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    }
    screen.show(SelectWorldScene::createScene());
    // Made after the page is shown, so the page's opening messages are not among the lines.
    Timeline timeline(env);
    const engine::Vec2 p = framePointOf(findOnScreen("previous"));
    env.downAt(p.x, p.y);
    env.tick(kFrame);
    // The press alone gives the click and nothing else. The page ends on release, so the order is
    // the reverse of the back key's.
    EXPECT_EQ(timeline.lines, (std::vector<std::string>{"sound playEffect music/click.mp3"}));
    env.upAt(p.x, p.y);
    env.tick(kFrame);
    ASSERT_GE(timeline.lines.size(), 2u);
    EXPECT_EQ(timeline.lines[1], "host onPageEnd SelectWorldPage");
    EXPECT_TRUE(screen.settleOn("MainMenuLayer"));
}

TEST_F(LevelList, AFreshWorldOneOpensItsFirstLevelAndLocksTheRest) {
    screen.show(StageScene::createScene(1));
    ASSERT_EQ(findLayer<StageScene>()->getListView()->getItems().size(), 30u);
    // Opening the list is what stores the first level as open; nothing was saved before.
    EXPECT_EQ(FileHelper::getDataFromSD("stage_1_1", ""), "1-1-0-1-0");

    engine::Widget* first = item(1);
    EXPECT_EQ(labels(first), (std::vector<std::string>{"01", "0"}));
    EXPECT_EQ(named(first, "star_off"), 3);
    EXPECT_EQ(named(first, "new_level"), 1);
    // A level near the start, one in the middle and the last stand for the locked ones. Each shows
    // only its number, without stars or badge, and showing it must not write a record.
    for (int level : {2, 17, 30}) {
        SCOPED_TRACE(level);
        char number[8];
        // Pads to two digits as the list does: level 2 becomes "02".
        snprintf(number, sizeof number, "%02d", level);
        EXPECT_EQ(labels(item(level)), (std::vector<std::string>{number}));
        EXPECT_EQ(named(item(level), "star_off") + named(item(level), "star_on"), 0);
        EXPECT_EQ(named(item(level), "new_level"), 0);
        EXPECT_EQ(FileHelper::getDataFromSD("stage_1_" + std::to_string(level), ""), "");
    }
}

TEST_F(LevelList, APassedLevelShowsItsStarsAndBestAndNoBadge) {
    storeRecord(2, 1, 2, kStagePassed, 4150);
    storeRecord(2, 2, 0, kStageOpen, 0);
    screen.show(StageScene::createScene(2));
    ASSERT_EQ(findLayer<StageScene>()->getListView()->getItems().size(), 40u);
    EXPECT_EQ(labels(item(1)), (std::vector<std::string>{"01", "4150"}));
    // The 2 stored stars are lit and the third place stays dark, so the two counts add up to 3.
    EXPECT_EQ(named(item(1), "star_on"), 2);
    EXPECT_EQ(named(item(1), "star_off"), 1);
    EXPECT_EQ(named(item(1), "new_level"), 0);
    EXPECT_EQ(named(item(2), "new_level"), 1);
    // Level 40 has no record here. Its number is the first label collected, so front() is enough.
    EXPECT_EQ(labels(item(40)).front(), "40");
    // Opening the list leaves a passed first level passed.
    EXPECT_EQ(FileHelper::getDataFromSD("stage_2_1", ""), "2-1-2-0-4150");
}

TEST_F(LevelList, EveryBestScoreStaysInsideItsSlot) {
    // The slot drawn on an open item: 230 of its 800 wide, centred at 40 %.
    const int scores[] = {7, 4150, 99999, 123456, 98765432};
    for (int level = 1; level <= 5; ++level) storeRecord(1, level, 3, kStagePassed, scores[level - 1]);
    screen.show(StageScene::createScene(1));
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(scores[level - 1]);
        engine::Node* best = findNode(item(level), "best_score");
        ASSERT_NE(best, nullptr);
        // The slot is a share of the parent's width: half of 230 is 115, so it runs from 205 to
        // 435 on an item 800 wide, and scales with other widths.
        const float w = best->getParent()->getContentSize().width;
        const engine::Rect box = best->getBoundingBox();
        EXPECT_GE(box.getMinX(), (0.4f - 115.f / 800.f) * w);
        EXPECT_LE(box.getMaxX(), (0.4f + 115.f / 800.f) * w);
        // A label with no width would pass the two edge checks, so it must also have a size.
        EXPECT_GT(box.size.width, 0.f);
    }
}

TEST_F(LevelList, AnOpenLevelLeadsToItsGoalsAndALockedOneIgnoresTouches) {
    screen.show(StageScene::createScene(1));
    screen.newMessages();
    const int clicksBefore = clicks(env);
    // Level 2 has no record in a fresh world and is therefore locked.
    screen.tap(item(2));
    screen.settle();
    EXPECT_EQ(env.topLayerName(), "StageScene");
    EXPECT_TRUE(screen.newMessages().empty());
    EXPECT_EQ(clicks(env), clicksBefore);

    screen.tap(item(1));
    EXPECT_EQ(screen.newMessages(),
              (std::vector<HostMessage>{page("onPageEnd", "StagePage"), page("onPageStart", "GoalsPage")}));
    // The count taken before the locked level was touched still holds, as that touch made no
    // click.
    EXPECT_EQ(clicks(env), clicksBefore + 1);
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    GameResultScene* goals = findLayer<GameResultScene>();
    EXPECT_EQ(goals->getPageKind(), GameResultScene::kGoalsPage);
}

TEST_F(LevelList, ADragThatScrollsTheListOpensNothing) {
    screen.show(StageScene::createScene(1));
    screen.newMessages();
    const engine::Vec2 p = framePointOf(item(1));
    env.downAt(p.x, p.y);
    // Ten moves of 30 pixels with a frame after each, so the list sees a gradual drag of 300
    // pixels instead of a single jump.
    for (int step = 1; step <= 10; ++step) {
        env.moveAt(p.x, p.y - 30.f * float(step));
        env.tick(kFrame);
    }
    env.upAt(p.x, p.y - 300.f);
    env.tick(2.0);
    EXPECT_EQ(env.topLayerName(), "StageScene");
    EXPECT_TRUE(screen.newMessages().empty());
    // Proves that the drag reached the list; without it, a touch that missed would pass the checks
    // above as well.
    EXPECT_GT(findLayer<StageScene>()->getListView()->getScrollOffset(), 0.f);
}

TEST_F(LevelList, BackKeyAndBackButtonBothReturnToTheWorlds) {
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "key" : "button");
        // Shown again in each round, because the round before ended on the world page.
        screen.show(StageScene::createScene(1));
        screen.newMessages();
        if (key)
            screen.back();
        else
            screen.tap("previous");
        EXPECT_EQ(screen.newMessages(),
                  (std::vector<HostMessage>{page("onPageEnd", "StagePage"), page("onPageStart", "SelectWorldPage")}));
        EXPECT_TRUE(screen.settleOn("SelectWorldScene"));
    }
}
