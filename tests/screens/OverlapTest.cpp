// Scene changes that overlap: a second press before the first one's fade started, a
// level that ends while the fade into it still runs. Nothing is lost, shown stale or
// sent twice.
#include <gtest/gtest.h>

#include <functional>

#include "GameResultScene.h"
#include "MainMenuLayer.h"
#include "PauseScene.h"
#include "PlayDriver.h"
#include "SelectWorldScene.h"
#include "StageScene.h"

namespace {

// One row of the table below. The screen is opened through a function because it needs the driver
// of its own loop pass, and sent is the complete list of messages after both presses.
struct DoublePress {
    const char* name;
    std::function<void(ScreenDriver&)> open;   // shows the screen
    const char* button;                        // nullptr: the back key
    const char* after;
    std::vector<HostMessage> sent;
};

void showScene(ScreenDriver& screen, engine::Scene* scene) { screen.show(scene); }

// Two presses queued for the same frame: both reach the screen before its change applies.
void pressTwice(GameTestEnv& env, const char* button) {
    if (!button) {
        env.keyBack();
        env.keyBack();
    } else {
        engine::Node* node = findOnScreen(button);
        // A failed assertion in a helper leaves only the helper. The test itself goes on, and its
        // later checks fail as well.
        ASSERT_NE(node, nullptr) << button;
        // Taken once for both presses: no frame runs between them, so the button can't have moved.
        const engine::Vec2 p = framePointOf(node);
        for (int i = 0; i < 2; ++i) {
            env.downAt(p.x, p.y);
            env.upAt(p.x, p.y);
        }
    }
    // The only tick comes after all the input is queued. A tick between the presses could let the
    // first scene change begin, and the second press would then meet another situation.
    env.tick(kFrame);
}

}  // namespace

TEST(Overlap, APressRepeatedBeforeTheFadeStartsActsOnce) {
    const HostMessage menuStart = page("onPageStart", "MainPage");
    const HostMessage admob = {"showAdmobAds", {}};
    // Each list is what a single press sends. If the second press also acted, its page end or page
    // start would appear twice and the comparison would fail.
    const std::vector<DoublePress> cases = {
        {"menu play", [](ScreenDriver& s) { showScene(s, MainMenuLayer::createScene()); }, "play", "SelectWorldScene",
         {page("onPageEnd", "MainPage"), page("onPageStart", "SelectWorldPage")}},
        {"worlds back key", [](ScreenDriver& s) { showScene(s, SelectWorldScene::createScene()); }, nullptr,
         "MainMenuLayer", {page("onPageEnd", "SelectWorldPage"), admob, menuStart}},
        {"worlds back button", [](ScreenDriver& s) { showScene(s, SelectWorldScene::createScene()); }, "previous",
         "MainMenuLayer", {page("onPageEnd", "SelectWorldPage"), admob, menuStart}},
        {"world picture", [](ScreenDriver& s) { showScene(s, SelectWorldScene::createScene()); }, "world1",
         "StageScene", {page("onPageEnd", "SelectWorldPage"), page("onPageStart", "StagePage")}},
        {"list back key", [](ScreenDriver& s) { showScene(s, StageScene::createScene(1)); }, nullptr,
         "SelectWorldScene", {page("onPageEnd", "StagePage"), page("onPageStart", "SelectWorldPage")}},
        {"list back button", [](ScreenDriver& s) { showScene(s, StageScene::createScene(1)); }, "previous",
         "SelectWorldScene", {page("onPageEnd", "StagePage"), page("onPageStart", "SelectWorldPage")}},
        {"goals play", [](ScreenDriver& s) { showScene(s, GameResultScene::createGoalsScene(1, 1)); }, "play",
         "PlayGameLayer",
         {page("onPageEnd", "GoalsPage"), {"startLevel", {{"level", "level-1-1"}}}, page("onPageStart", "PlayGamePage")}},
        {"result level list", [](ScreenDriver& s) { showScene(s, GameResultScene::createScene(false, 1, 1, 0, 0)); },
         "level_list", "StageScene", {page("onPageEnd", "FailPage"), page("onPageStart", "StagePage")}},
        {"result next", [](ScreenDriver& s) { showScene(s, GameResultScene::createScene(true, 1, 1, 100, 3)); },
         "next", "GameResultScene", {page("onPageEnd", "FinishPage"), page("onPageStart", "GoalsPage")}},
        {"pause resume",
         [](ScreenDriver& s) {
             // The overlay exists only above a running level, so the pause cases first start one,
             // press pause and let it settle. The stack is then two scenes deep before the double
             // press.
             showScene(s, PlayGameLayer::createScene(1, 1));
             s.tap(pauseButton());
             s.settle();
         },
         "resume", "PlayGameLayer", {page("onPageEnd", "PausePage")}},
        {"pause level list",
         [](ScreenDriver& s) {
             showScene(s, PlayGameLayer::createScene(1, 1));
             s.tap(pauseButton());
             s.settle();
         },
         "level_list", "StageScene", {page("onPageEnd", "PausePage"), page("onPageStart", "StagePage")}},
    };
    for (const DoublePress& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestEnv env;
        env.loadBoardAtlases();
        ScreenDriver screen(env);
        c.open(screen);
        // Drops what opening the screen sent, including the page change into the pause overlay, so
        // only the double press is compared.
        screen.newMessages();
        const int clicksBefore = clicks(env);
        pressTwice(env, c.button);
        EXPECT_TRUE(screen.settleOn(c.after));
        EXPECT_EQ(screen.newMessages(), c.sent);
        // The second press may still make its click sound, so one or two clicks are accepted. Only
        // the action has to happen once.
        EXPECT_LE(clicks(env), clicksBefore + 2);
        // One scene must be left in every case. For the pause cases this shows that the overlay
        // was popped and no second scene stayed behind.
        EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 1u);
    }
}

TEST(Overlap, ALevelWonByItsFirstBoardDuringTheFadeIntoItShowsItsWinPage) {
    // A level without goals has nothing left to collect, so it is won as soon as its first board
    // is there, while the fade into it is still running.
    AssetOverride levels({{"config/stage1_1.txt", levelFile("[]")}});
    GameTestEnv env(levels.options());
    env.loadBoardAtlases();
    ScreenDriver screen(env);
    screen.show(GameResultScene::createGoalsScene(1, 1));
    screen.newMessages();
    screen.tap("play");
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    // Three more seconds give a late scene change the chance to replace the win page. The page
    // kind is checked as well, because the goals page the test started from is also a
    // GameResultScene.
    env.tick(3.0);
    EXPECT_EQ(env.topLayerName(), "GameResultScene");
    EXPECT_EQ(findLayer<GameResultScene>()->getPageKind(), GameResultScene::kFinishPage);
    EXPECT_EQ(getStageInfo(1, 1).state, kStagePassed);
    EXPECT_EQ(getStageInfo(1, 2).state, kStageOpen);
    // The two page starts follow each other because the level was over before its own start was
    // sent. Each message still goes out exactly once.
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{
                                        page("onPageEnd", "GoalsPage"),
                                        // The first turn-loop step ends the level before its start is sent.
                                        page("onPageEnd", "PlayGamePage"),
                                        {"finishLevel", {{"level", "level-1-1"}}},
                                        {"startLevel", {{"level", "level-1-1"}}},
                                        page("onPageStart", "PlayGamePage"),
                                        page("onPageStart", "FinishPage"),
                                        {"submitLevel", {{"level", "1"}}},
                                        {"showInterstitialsAds", {}},
                                    }));
}

TEST(Overlap, InputDuringAFadeIsDropped) {
    GameTestEnv env;
    ScreenDriver screen(env);
    screen.show(StageScene::createScene(1));
    screen.newMessages();
    screen.back();
    // Makes sure the fade is really running. Otherwise the second press would be ordinary input
    // and the test would prove nothing about fades.
    ASSERT_TRUE(engine::Director::getInstance()->isInTransition());
    // The new screen's back key, pressed while it fades in, is not heard.
    screen.back();
    EXPECT_TRUE(screen.settleOn("SelectWorldScene"));
    // Had the second press been heard, the world screen would have gone on to the menu and added
    // the end of SelectWorldPage and the messages of the main page.
    EXPECT_EQ(screen.newMessages(),
              (std::vector<HostMessage>{page("onPageEnd", "StagePage"), page("onPageStart", "SelectWorldPage")}));
}

// The play screen's own ways out, pressed twice in one frame: one page end, one list, one
// overlay (two overlays would leave the second one up after a resume).
TEST(Overlap, ThePlayScreensBackKeyAndPauseButtonActOncePerFrame) {
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "pause button" : "back key");
        GameTestEnv env;
        env.loadBoardAtlases();
        ScreenDriver screen(env);
        screen.show(PlayGameLayer::createScene(1, 1));
        screen.newMessages();
        if (pause) {
            // The point is read before any input and used for both presses, which are queued
            // together ahead of a single tick.
            const engine::Vec2 p = framePointOf(pauseButton());
            for (int i = 0; i < 2; ++i) {
                env.downAt(p.x, p.y);
                env.upAt(p.x, p.y);
            }
            env.tick(kFrame);
            // The level and one overlay make two scenes. An overlay for each press would make
            // three.
            EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 2u);
            EXPECT_EQ(screen.newMessages(),
                      (std::vector<HostMessage>{page("onPageEnd", "PlayGamePage"), page("onPageStart", "PausePage")}));
        } else {
            pressTwice(env, nullptr);
            EXPECT_TRUE(screen.settleOn("StageScene"));
            EXPECT_EQ(screen.newMessages(),
                      (std::vector<HostMessage>{page("onPageEnd", "PlayGamePage"), page("onPageStart", "StagePage")}));
        }
    }
}
