// Whole runs through the real screens, from launch, with touches where the buttons are.
#include <gtest/gtest.h>

#include <functional>

#include "FileHelper.h"
#include "GameApp.h"
#include "GameResultScene.h"
#include "MainMenuLayer.h"
#include "MapGrid.h"
#include "PlayDriver.h"
#include "SelectWorldScene.h"
#include "StageScene.h"

namespace {

HostMessage level(const char* method, const char* name) { return {method, {{"level", name}}}; }

engine::Node* worldPicture(int w) { return findOnScreen("world" + std::to_string(w)); }

// Levels count from 1 and list items from 0, so level 1 is item 0. Gives null when no StageScene
// is on show, so settle on the list before calling it.
engine::Widget* listItem(int level) {
    StageScene* list = findLayer<StageScene>();
    return list ? list->getListView()->getItem(size_t(level - 1)) : nullptr;
}

}  // namespace

// The one test here that starts from the app's own launch. The host messages are never drained on
// the way, so the transcript at the end covers the whole run, and one extra tap or screen changes
// it.
TEST(Flow, AFreshInstallPlaysFromTheLogoThroughAWinToTheNextLevelAndBackToTheList) {
    GameTestEnv env;
    ScreenDriver screen(env);
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(env.topLayerName(), "LoadLayer");

    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    screen.tap("play");
    ASSERT_TRUE(screen.settleOn("SelectWorldScene"));
    screen.tap(worldPicture(1));
    ASSERT_TRUE(screen.settleOn("StageScene"));
    screen.tap(listItem(1));
    // The goals page, the finish page and the fail page are all GameResultScene. Settling on that
    // name does not tell which one came up; the page kind does.
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    screen.tap("play");
    ASSERT_TRUE(screen.settleOn("PlayGameLayer"));

    bool won = false;
    // True only says that the level ended within the time limit, won or lost. The win is asserted
    // on its own, so a stall and an unlucky seed fail with different messages.
    ASSERT_TRUE(playToTheEnd(env, &won));
    ASSERT_TRUE(won) << "the player lost level 1-1 with this seed";
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    GameResultScene* result = findLayer<GameResultScene>();
    ASSERT_EQ(result->getPageKind(), GameResultScene::kFinishPage);
    const StageInfo record = getStageInfo(1, 1);
    EXPECT_EQ(record.state, kStagePassed);
    EXPECT_EQ(record.stars, result->getStars());
    EXPECT_GT(record.bestScore, 0);
    EXPECT_EQ(getStageInfo(1, 2).state, kStageOpen);

    // The layer has the same name before and after this tap, so the page kind below is what shows
    // that the finish page gave way to the next level's goals.
    screen.tap("next");
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    EXPECT_EQ(findLayer<GameResultScene>()->getPageKind(), GameResultScene::kGoalsPage);
    screen.tap("play");
    ASSERT_TRUE(screen.settleOn("PlayGameLayer"));
    EXPECT_EQ(findLayer<PlayGameLayer>()->getLevel(), 2);
    screen.back();
    ASSERT_TRUE(screen.settleOn("StageScene"));
    EXPECT_EQ(getStageInfo(1, 2).state, kStageOpen);   // leaving a level records nothing

    // The order matters as much as the content: a page's end comes before the next page's start,
    // and startLevel and finishLevel fall between the two. Level 1-2 is left with the back key, so
    // it has a startLevel but no finishLevel or failLevel. The last StagePage has no end because
    // it is still on show.
    const std::vector<HostMessage> expected = {
        page("onPageStart", "LoadingPage"),
        page("onPageEnd", "LoadingPage"),
        {"showAdmobAds", {}},
        page("onPageStart", "MainPage"),
        {"showOblimoAds", {{"adsType", "1"}}},
        page("onPageEnd", "MainPage"),
        page("onPageStart", "SelectWorldPage"),
        page("onPageEnd", "SelectWorldPage"),
        page("onPageStart", "StagePage"),
        page("onPageEnd", "StagePage"),
        page("onPageStart", "GoalsPage"),
        page("onPageEnd", "GoalsPage"),
        level("startLevel", "level-1-1"),
        page("onPageStart", "PlayGamePage"),
        page("onPageEnd", "PlayGamePage"),
        level("finishLevel", "level-1-1"),
        page("onPageStart", "FinishPage"),
        {"submitLevel", {{"level", "1"}}},
        {"showInterstitialsAds", {}},
        page("onPageEnd", "FinishPage"),
        page("onPageStart", "GoalsPage"),
        page("onPageEnd", "GoalsPage"),
        level("startLevel", "level-1-2"),
        page("onPageStart", "PlayGamePage"),
        page("onPageEnd", "PlayGamePage"),
        page("onPageStart", "StagePage"),
    };
    EXPECT_EQ(env.host, expected);
}

TEST(Flow, ALostLevelWritesNothingAndOffersItsGoalsAgain) {
    // One move for a goal no single swap can meet.
    AssetOverride levels({{"config/stage1_1.txt",
                           levelFile(R"([{"type":1,"data":[{"candy_type":1,"collects":60}]}])", 1)}});
    // The options come from the override, so it is declared first, which also means it outlives
    // the environment.
    GameTestEnv env(levels.options());
    env.loadBoardAtlases();
    ScreenDriver screen(env);
    screen.show(StageScene::createScene(1));
    // Kept as raw text and not as a parsed record, so a rewrite that changes any part of it shows.
    // It is read once the list is up, so whatever opening the list may store counts as before the
    // game.
    const std::string before = FileHelper::getDataFromSD("stage_1_1", "");
    screen.tap(listItem(1));
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    screen.tap("play");
    ASSERT_TRUE(screen.settleOn("PlayGameLayer"));
    // Drops the messages of the list and the goals page, so the comparison below starts with the
    // end of the play page.
    screen.newMessages();
    ASSERT_TRUE(playToTheEnd(env));
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    EXPECT_EQ(findLayer<GameResultScene>()->getPageKind(), GameResultScene::kFailPage);
    // Unlike a win, a loss sends failLevel in place of finishLevel and no submitLevel; the
    // interstitial is asked for either way.
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{
                                        page("onPageEnd", "PlayGamePage"),
                                        level("failLevel", "level-1-1"),
                                        page("onPageStart", "FailPage"),
                                        {"showInterstitialsAds", {}},
                                    }));
    EXPECT_EQ(FileHelper::getDataFromSD("stage_1_1", ""), before);
    EXPECT_EQ(FileHelper::getDataFromSD("stage_1_2", ""), "");
    engine::Node* row = findOnScreen("goal_row");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getChildren().size(), 1u);
    // The level file has one goal, hence one child. It must show the full 60 again, not what was
    // left after the single move.
    EXPECT_EQ(dynamic_cast<Candy*>(row->getChildren()[0])->getCollectCount(), 60);
}

TEST(Flow, WorldTwoOpensOnlyOnceWorldOnesLastLevelIsWon) {
    GameTestEnv env;
    env.loadBoardAtlases();
    ScreenDriver screen(env);
    // Levels 1 to 29 are passed and 30 is merely open, so the last level is the only thing that
    // can still hold world 2 back.
    for (int level = 1; level <= 29; ++level) storeRecord(1, level, 3, kStagePassed, 1000);
    storeRecord(1, 30, 0, kStageOpen, 0);

    screen.show(SelectWorldScene::createScene());
    auto* world2 = dynamic_cast<engine::Widget*>(worldPicture(2));
    ASSERT_NE(world2, nullptr);
    EXPECT_FALSE(world2->isTouchEnabled());
    screen.tap(world2);
    screen.settle();
    EXPECT_EQ(env.topLayerName(), "SelectWorldScene");

    // World 1's last level is won; the result page leads back through the list.
    screen.show(GameResultScene::createScene(true, 1, 30, 2000, 4));
    // No level is played in this test: showing the won result page for level 30 is enough to open
    // world 2.
    screen.tap("level_list");
    ASSERT_TRUE(screen.settleOn("StageScene"));
    screen.back();
    ASSERT_TRUE(screen.settleOn("SelectWorldScene"));
    // Looked up again because the earlier pointer belongs to a world screen that has since been
    // replaced.
    world2 = dynamic_cast<engine::Widget*>(worldPicture(2));
    ASSERT_NE(world2, nullptr);
    EXPECT_TRUE(world2->isTouchEnabled());
    screen.tap(world2);
    ASSERT_TRUE(screen.settleOn("StageScene"));
    EXPECT_EQ(findLayer<StageScene>()->getWorldIndex(), 2);
    EXPECT_EQ(getStageInfo(2, 1).state, kStageOpen);
    screen.tap(listItem(1));
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    EXPECT_EQ(findLayer<GameResultScene>()->getPageKind(), GameResultScene::kGoalsPage);
}

TEST(Flow, TheBackKeyOnEachScreenDoesWhatThatScreenPromises) {
    struct Case {
        const char* name;
        // A function and not a ready scene: the table is filled before the loop, while a scene has
        // to be built inside the environment its own case sets up.
        std::function<engine::Scene*()> build;
        const char* after;                 // the layer on top once it settled
        std::vector<HostMessage> sent;     // host messages of the back key
    };
    // The menu is the one screen the back key does not leave; it only sends an ad message. The
    // others end their own page and start the one they lead to.
    const std::vector<Case> cases = {
        {"menu", [] { return MainMenuLayer::createScene(); }, "MainMenuLayer", {{"showOblimoAds", {{"adsType", "2"}}}}},
        {"worlds", [] { return SelectWorldScene::createScene(); }, "MainMenuLayer",
         {page("onPageEnd", "SelectWorldPage"), {"showAdmobAds", {}}, page("onPageStart", "MainPage")}},
        {"level list", [] { return StageScene::createScene(1); }, "SelectWorldScene",
         {page("onPageEnd", "StagePage"), page("onPageStart", "SelectWorldPage")}},
        // The pages around a level go to its level list, as their list buttons do.
        {"goals", [] { return GameResultScene::createGoalsScene(1, 1); }, "StageScene",
         {page("onPageEnd", "GoalsPage"), page("onPageStart", "StagePage")}},
        {"win", [] { return GameResultScene::createScene(true, 1, 2, 100, 3); }, "StageScene",
         {page("onPageEnd", "FinishPage"), page("onPageStart", "StagePage")}},
        {"loss", [] { return GameResultScene::createScene(false, 1, 2, 100, 0); }, "StageScene",
         {page("onPageEnd", "FailPage"), page("onPageStart", "StagePage")}},
        {"play", [] { return PlayGameLayer::createScene(1, 1); }, "StageScene",
         {page("onPageEnd", "PlayGamePage"), page("onPageStart", "StagePage")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestEnv env;
        env.loadBoardAtlases();
        ScreenDriver screen(env);
        screen.show(c.build());
        // Building a screen sends messages too; they are dropped so that only those of the back
        // key are compared.
        screen.newMessages();
        screen.back();
        // Expected and not asserted, so one wrong screen does not stop the remaining cases. The
        // messages are read after settling, since the new page's start belongs to them.
        EXPECT_TRUE(screen.settleOn(c.after));
        EXPECT_EQ(screen.newMessages(), c.sent);
    }
}

// A reload or a kill during the goal tick and the fade to the result page must not cost
// the win: it is on the disk the moment the last goal is met, before the turn loop ends
// the level.
TEST(Flow, AWinIsOnTheDiskTheMomentTheLastGoalIsMet) {
    GameTestEnv env;
    ScreenDriver screen(env);
    screen.show(PlayGameLayer::createScene(1, 1));
    ASSERT_TRUE(screen.settleOn("PlayGameLayer"));
    std::string onDiskAtGoal;   // the record a fresh start would read then
    // -1 means the goals have not been seen met yet. It also makes the observer record the first
    // such pass only, as later passes may raise the score.
    int scoreAtGoal = -1, movesAtGoal = -1;
    PlayGameLayer::setClearingPassObserver([&](PlayGameLayer& play) {
        // Starts true only while the game still runs and nothing is recorded, then each goal of
        // the three lists can turn it false. An empty list changes nothing, so a level needs no
        // goals of each kind.
        bool met = !play.getIsGameOver() && scoreAtGoal < 0;
        for (const auto& goal : play.getCandyTargets()) met = met && goal->isCollectSuccess();
        for (const auto& goal : play.getMapTargets()) met = met && goal->isCollectSuccess();
        for (const auto& goal : play.getKeyTargets()) met = met && goal->isCollectSuccess();
        if (!met) return;
        engine::UserDefault disk;   // reads the file, as the next start would
        onDiskAtGoal = disk.getStringForKey("stage_1_1", "");
        scoreAtGoal = play.getScore();
        movesAtGoal = play.getMoves();
    });
    bool won = false;
    const bool ended = playToTheEnd(env, &won);
    // The observer holds references to this test's locals, so it is removed before the assertions,
    // which can return early and would leave it pointing at dead variables.
    PlayGameLayer::setClearingPassObserver(nullptr);
    ASSERT_TRUE(ended && won) << "the player lost level 1-1 with this seed";
    // Shows that the observer caught the goals met before the game was over; otherwise there would
    // be no record to compare.
    ASSERT_GE(scoreAtGoal, 0);
    // With 3 stars for the moves left and a score of 4200 at that pass, the text must be
    // 1-1-3-0-4200. Score and moves are those of the goal pass, not of the end of the level.
    EXPECT_EQ(onDiskAtGoal, "1-1-" + std::to_string(starsForMovesLeft(movesAtGoal)) + "-0-" + std::to_string(scoreAtGoal));

    // The result page shows what was stored.
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    // Restarted before the records are read, so the page's stars are checked against what was
    // stored.
    env.restartStore();
    EXPECT_EQ(findLayer<GameResultScene>()->getStars(), getStageInfo(1, 1).stars);
    EXPECT_EQ(getStageInfo(1, 2).state, kStageOpen);
}
