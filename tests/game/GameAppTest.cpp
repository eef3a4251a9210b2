/*
 * Launches the game's application object inside the test process and checks what the player would
 * meet first: the display setup, the opening screen, and the stop and restart around the
 * background. A test builds a GameTestEnv, changes the director or the launch options if it needs
 * to, calls launch() and then moves time on with env.tick(). The director, the application and the
 * launch options are reached through global accessors, so whatever launch() should see must be set
 * before it is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameApp.h"
#include "GameStartup.h"
#include "LaunchOptions.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "support/GameTestEnv.h"

namespace {

// Expects a GameTestEnv to be alive already. The checks are EXPECT and not ASSERT because ASSERT
// returns without a value, which does not compile in a function that returns a pointer.
engine::Application* launch() {
    gameStartupHook();
    gameStartupHook();   // the platform may call it again; still one app
    engine::Application* app = engine::Application::getInstance();
    EXPECT_NE(dynamic_cast<GameApp*>(app), nullptr);
    EXPECT_TRUE(app->applicationDidFinishLaunching());
    return app;
}

TEST(GameApp, LaunchSetsTheDisplayAndShowsTheLoadingScreen) {
    struct Case {
        float frameWidth, frameHeight, designWidth, designHeight;
    };
    const Case cases[] = {{1080, 2340, 590.77f, 1280}, {1536, 2048, 800, 1066.67f}, {400, 640, 800, 1280}};
    for (const Case& c : cases) {
        GameTestEnv env(c.frameWidth, c.frameHeight);
        engine::Director* director = engine::Director::getInstance();
        // A deliberately wrong interval, so that the 1/30 found below can only have been set by
        // the launch.
        director->setAnimationInterval(1.f);
        launch();
        engine::View* view = director->getView();
        EXPECT_NEAR(view->getDesignResolutionSize().width, c.designWidth, 0.01);
        EXPECT_NEAR(view->getDesignResolutionSize().height, c.designHeight, 0.01);
        EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.f / 30.f);
        // The loading screen comes first. At virtual time its three atlases, asked for at
        // once, are in after the first frame, which then starts the fade to the menu.
        EXPECT_EQ(env.topLayerName(), "LoadLayer");
        env.tick(1.0 / 30);
        // Stops the test if no message came, since front() on an empty list is undefined.
        ASSERT_FALSE(env.host.empty());
        EXPECT_EQ(env.host.front(), (HostMessage{"onPageStart", {{"page", "LoadingPage"}}}));
    }
}

TEST(GameApp, LaunchWithoutAViewMakesOneTitledMyGame) {
    GameTestEnv env;
    engine::Director* director = engine::Director::getInstance();
    // Takes away the view the environment supplied, so that the launch has to make its own.
    director->setView(nullptr);
    launch();
    engine::View* view = director->getView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTitle(), "My Game");
    float designWidth, designHeight;
    // The test does not assume the size of the new window: it takes the frame the view reports and
    // works out the design area that belongs to it.
    designResolutionForFrame(view->getFrameSize().width, view->getFrameSize().height, designWidth, designHeight);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, designWidth);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, designHeight);
}

TEST(GameApp, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    GameTestEnv env;
    engine::Application* app = launch();
    engine::Director* director = engine::Director::getInstance();
    env.tick(0.1);
    // Three rounds show that a restart leaves the loop in a state that can be stopped again.
    for (int round = 0; round < 3; ++round) {
        double before = director->getTotalTime();
        std::string screen = env.topLayerName();
        size_t messages = env.host.size();
        app->applicationDidEnterBackground();
        EXPECT_FALSE(director->isAnimating());
        env.tick(5.0);   // long enough for the loading screen to have moved on
        app->applicationWillEnterForeground();
        EXPECT_TRUE(director->isAnimating());
        // Exact equality is right here: nothing may have been added to the total, so there is no
        // rounding to allow for.
        EXPECT_EQ(director->getTotalTime(), before);
        EXPECT_EQ(env.topLayerName(), screen);
        EXPECT_EQ(env.host.size(), messages);
        env.tick(0.1);
        EXPECT_GT(director->getTotalTime(), before);
    }
}

TEST(GameApp, AMissingLevelFallsBackToTheLoadingScreen) {
    GameTestEnv env;
    // World 1 ends at level 30, so 99 names a level that does not exist. The launch must still
    // succeed, show the loading screen and log the level it could not find.
    launchOptions().world = 1;
    launchOptions().level = 99;
    launch();
    EXPECT_EQ(env.topLayerName(), "LoadLayer");
    env.tick(1.0 / 30);
    EXPECT_TRUE(env.logged("no level 1-99"));
}

TEST(GameApp, ALevelOpensDirectlyWithTheBoardAtlases) {
    char pattern[] = "/tmp/directlevel-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/config");
    // Writes world 2, level 5 into a folder of its own. The stream is a temporary, so the file is
    // closed and complete when the statement ends.
    std::ofstream(folder + "/config/stage2_5.txt")
        << R"({"moves":20,"tileMap":[)" << [] {
               // Builds nine rows of eight ones; the test on r puts a comma before every row but
               // the first, as JSON allows none at the end.
               std::string rows;
               for (int r = 0; r < 9; ++r) rows += std::string(r ? "," : "") + "[1,1,1,1,1,1,1,1]";
               return rows;
           }() << R"(],"target":[{"type":1,"data":[{"candy_type":1,"collects":10}]}]})";
    {
        // The inner block ends the environment before the folder it reads from is removed below.
        GameTestEnv::Options options;
        options.extraResources = folder;
        GameTestEnv env(options);
        launchOptions().world = 2;
        launchOptions().level = 5;
        launch();
        env.tick(1.0 / 30);
        EXPECT_EQ(env.topLayerName(), "PlayGameLayer");
        auto methods = env.hostMethods();
        EXPECT_NE(std::find(methods.begin(), methods.end(), "startLevel"), methods.end());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
