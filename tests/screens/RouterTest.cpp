// The router: the level after each one, and a level given as a file's text played through
// the same screens as the game's own, leaving the stored progress alone.
#include <gtest/gtest.h>

#include "GameResultScene.h"
#include "PlayDriver.h"
#include "ScreenRouter.h"
#include "StageInfo.h"
#include "engine/UserDefault.h"

TEST(Router, TheLevelAfterEachOneFollowsTheWorldsInOrder) {
    struct Case {
        LevelRef level;
        LevelRef next;
    };
    const Case cases[] = {
        {LevelRef::of(1, 1), LevelRef::of(1, 2)},
        {LevelRef::of(1, 30), LevelRef::of(2, 1)},     // a world's last leads to the next world
        {LevelRef::of(2, 40), LevelRef::of(3, 1)},
        {LevelRef::of(4, 40), LevelRef()},             // the game's last: nothing after it
        {LevelRef{0, 0, levelFile("[]")}, LevelRef()},  // a given level has no next
        {LevelRef::of(5, 1), LevelRef()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(router::nextLevel(c.level) == c.next) << c.level.world << "-" << c.level.level;
}

TEST(Router, AGivenLevelPlaysFromItsTextAndItsWinLeadsToTheWorlds) {
    GameTestEnv env;
    env.loadBoardAtlases();
    ScreenDriver screen(env);
    // Seven moves and a goal out of reach: the text is what is read, and back leaves it for
    // the worlds.
    const LevelRef hard{0, 0, levelFile(R"([{"type":1,"data":[{"candy_type":1,"collects":99}]}])", 7)};
    router::setRunningLevel(hard);
    screen.show(router::playScene(hard));
    PlayGameLayer* play = findLayer<PlayGameLayer>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getMoves(), 7);
    ASSERT_EQ(play->getCandyTargets().size(), 1u);
    screen.back();
    EXPECT_TRUE(screen.settleOn("SelectWorldScene"));

    // No goals: won at the first step of the turn loop.
    const LevelRef given{0, 0, levelFile("[]", 7)};
    router::goToPlay(given);
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    GameResultScene* page = findLayer<GameResultScene>();
    EXPECT_EQ(page->getPageKind(), GameResultScene::kFinishPage);
    ASSERT_NE(page->getNextButton(), nullptr);
    EXPECT_FALSE(page->getNextButton()->isTouchEnabled()) << "a given level has no next level";
    screen.tap("level_list");
    EXPECT_TRUE(screen.settleOn("SelectWorldScene")) << "a given level has no level list of its own";
    for (const char* key : {"stage_0_1", "stage_1_1"})
        EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey(key)) << key << " was written by a given level";
}
