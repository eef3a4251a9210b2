// The main menu: music switch, host buttons, back key, and the way on to the worlds.
#include <gtest/gtest.h>

#include "FileHelper.h"
#include "MainMenuLayer.h"
#include "ScreenDriver.h"
#include "SelectWorldScene.h"

namespace {

// The driver is built from env, so env must be declared first. menu() searches afresh on each call
// and so follows scene changes; it is null while no menu is found.
struct MainMenu : ::testing::Test {
    GameTestEnv env;
    ScreenDriver screen{env};
    MainMenuLayer* menu() { return findLayer<MainMenuLayer>(); }
};

}  // namespace

TEST_F(MainMenu, FirstLaunchPlaysTheMusicAndShowsTheOnSwitch) {
    screen.show(MainMenuLayer::createScene());
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{{"showAdmobAds", {}}, page("onPageStart", "MainPage")}));
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->getMusicOnButton()->isVisible());
    EXPECT_FALSE(menu()->getMusicOffButton()->isVisible());
    EXPECT_EQ(countCalls(env, "playMusic", "music/bg_music.mp3"), 1);
}

TEST_F(MainMenu, TheSwitchTogglesTheStoredSettingAndTheMusic) {
    // The setting must be stored before the menu is built, because its first state comes from it.
    // With 0 stored, opening the menu neither starts nor stops music and shows the off switch.
    FileHelper::saveDataToSD("KEY_MUSIC", 0);
    screen.show(MainMenuLayer::createScene());
    EXPECT_EQ(countCalls(env, "playMusic", ""), 0);
    EXPECT_EQ(countCalls(env, "stopMusic", ""), 0);
    EXPECT_TRUE(menu()->getMusicOffButton()->isVisible());
    EXPECT_FALSE(menu()->getMusicOnButton()->isVisible());

    screen.tap("music_off");
    // The default of -1 tells a missing value from a stored 0 or 1, so this passes only if the tap
    // really wrote the setting.
    EXPECT_EQ(FileHelper::getIntDataFromSD("KEY_MUSIC", -1), 1);
    EXPECT_TRUE(menu()->getMusicOnButton()->isVisible());
    EXPECT_FALSE(menu()->getMusicOffButton()->isVisible());
    EXPECT_EQ(countCalls(env, "playMusic", "music/bg_music.mp3"), 1);

    // The same place now holds the on switch: the next tap turns the music off again.
    screen.tap("music_on");
    EXPECT_EQ(FileHelper::getIntDataFromSD("KEY_MUSIC", -1), 0);
    EXPECT_TRUE(menu()->getMusicOffButton()->isVisible());
    EXPECT_EQ(countCalls(env, "stopMusic", ""), 1);
    EXPECT_EQ(env.topLayerName(), "MainMenuLayer");
}

TEST_F(MainMenu, TheMotionSwitchStoresReducedMotionAndSurvivesARestart) {
    screen.show(MainMenuLayer::createScene());
    EXPECT_TRUE(findOnScreen("motion_full")->isVisible()) << "full motion on a fresh install";
    EXPECT_FALSE(findOnScreen("motion_reduced")->isVisible());
    // Clears the messages of opening the menu, so the empty check below is about the tap alone.
    screen.newMessages();
    screen.tap("motion_full");
    EXPECT_EQ(FileHelper::getIntDataFromSD("KEY_REDUCE_MOTION", -1), 1);
    EXPECT_TRUE(findOnScreen("motion_reduced")->isVisible());
    EXPECT_TRUE(screen.newMessages().empty()) << "a setting of the game's own: the host is not told";
    // The menu built after the store's restart must show the reduced switch again, which takes the
    // stored value and not just the state of the old menu's buttons.
    env.restartStore();
    screen.show(MainMenuLayer::createScene());
    EXPECT_TRUE(findOnScreen("motion_reduced")->isVisible());
    screen.tap("motion_reduced");
    EXPECT_EQ(FileHelper::getIntDataFromSD("KEY_REDUCE_MOTION", -1), 0);
    EXPECT_TRUE(findOnScreen("motion_full")->isVisible());
}

TEST_F(MainMenu, HostButtonsSendTheirMessageAndKeepThePageOpen) {
    // The button's name and the message can differ: "rank" sends showRank. Each message goes out
    // without parameters.
    const struct {
        const char* button;
        const char* message;
    } cases[] = {{"rate", "rate"}, {"more", "more"}, {"rank", "showRank"}};
    screen.show(MainMenuLayer::createScene());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        screen.newMessages();
        // The three cases share one environment and its click count keeps growing, so each case
        // compares with the count just before its own tap.
        const int clicksBefore = clicks(env);
        screen.tap(c.button);
        EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{{c.message, {}}}));
        EXPECT_EQ(clicks(env), clicksBefore + 1);
        screen.settle();
        EXPECT_EQ(env.topLayerName(), "MainMenuLayer");
    }
}

TEST_F(MainMenu, EveryBackKeyReleaseClicksThenAsksForAnAdAndTheMenuStays) {
    screen.show(MainMenuLayer::createScene());
    // Started after the menu is up, so it holds only what the back keys cause. Sounds and host
    // messages share one list, which lets the test check the order between them.
    Timeline timeline(env);
    for (int i = 0; i < 3; ++i) screen.back();
    screen.settle();
    const std::vector<std::string> once = {"sound playEffect music/click.mp3", "host showOblimoAds 2"};
    std::vector<std::string> expected;
    // Three releases give six lines, click and ad request in turn. Three clicks followed by three
    // requests would fail.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(timeline.lines, expected);
    EXPECT_EQ(env.topLayerName(), "MainMenuLayer");
}

TEST_F(MainMenu, ATouchReleasedOffPlayOnlyClicks) {
    screen.show(MainMenuLayer::createScene());
    screen.newMessages();
    const engine::Vec2 play = framePointOf(findOnScreen("play"));
    // The finger goes down on Play, slides to y = 5 and is released there. The click is heard
    // once, but no page message is sent and the menu stays.
    env.downAt(play.x, play.y);
    env.moveAt(play.x, 5);
    env.upAt(play.x, 5);
    env.tick(1.0);
    EXPECT_EQ(clicks(env), 1);
    EXPECT_TRUE(screen.newMessages().empty());
    EXPECT_EQ(env.topLayerName(), "MainMenuLayer");
}

TEST_F(MainMenu, PlayEndsThePageThenFadesToTheWorldsWhileTheMusicPlaysOn) {
    screen.show(MainMenuLayer::createScene());
    screen.newMessages();
    screen.tap("play");
    // Both messages are already there before the fade has settled, so the new page's start does
    // not wait for the fade to finish.
    EXPECT_EQ(screen.newMessages(),
              (std::vector<HostMessage>{page("onPageEnd", "MainPage"), page("onPageStart", "SelectWorldPage")}));
    ASSERT_TRUE(screen.settleOn("SelectWorldScene"));

    // Back to the menu: the music is not started again from the beginning.
    screen.tap("previous");
    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    // The count covers the whole test. It is still 1 after the second menu was built, so the music
    // from the first one was left running.
    EXPECT_EQ(countCalls(env, "playMusic", "music/bg_music.mp3"), 1);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}
