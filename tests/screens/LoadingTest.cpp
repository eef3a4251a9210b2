// The loading screen: atlases in order, the menu after the third, a broken atlas skipped.
#include <gtest/gtest.h>

#include "LoadLayer.h"
#include "ScreenDriver.h"

namespace {

// One frame from each atlas, in loading order. The index matters: entry i must be in the cache
// exactly when more than i atlases are loaded.
const char* const kAtlasFrames[] = {"candy1.png", "candy_effect1.png", "lightning_effect1.png"};

// The cache returns a pointer, and null, meaning no such frame, becomes false.
bool hasFrame(const char* name) { return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

}  // namespace

TEST(LoadingScreen, AddsTheAtlasesInOrderAndShowsTheMenuOnlyAfterTheThird) {
    GameTestEnv env;
    ScreenDriver screen(env);
    engine::Director::getInstance()->runWithScene(LoadLayer::createScene());
    bool sawLoading = false;
    // The limit of 300 frames keeps a stuck loading screen from hanging the test; the settleOn
    // check after the loop then decides whether the menu came.
    for (int frame = 0; frame < 300 && env.topLayerName() == "LoadLayer"; ++frame) {
        LoadLayer* load = findLayer<LoadLayer>();
        ASSERT_NE(load, nullptr);
        sawLoading = true;
        const int loaded = load->getLoadedCount();
        // Checked in every frame. With one atlas loaded, candy1.png must be there and the other
        // two must not, so an atlas added early or out of order is caught.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(hasFrame(kAtlasFrames[i]), i < loaded) << "atlas " << i << " at " << loaded;
        env.tick(kFrame);
    }
    // Without this, a loading screen that was never on top would skip the loop and its checks
    // unnoticed.
    EXPECT_TRUE(sawLoading);
    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    for (const char* name : kAtlasFrames) EXPECT_TRUE(hasFrame(name)) << name;

    // Five more seconds on the menu, to show that no message is repeated or sent late.
    env.tick(5.0);
    const std::vector<HostMessage> expected = {
        page("onPageStart", "LoadingPage"), page("onPageEnd", "LoadingPage"),  {"showAdmobAds", {}},
        page("onPageStart", "MainPage"),    {"showOblimoAds", {{"adsType", "1"}}},
    };
    EXPECT_EQ(env.host, expected);
}

TEST(LoadingScreen, AnAtlasImageThatCannotBeLoadedIsLoggedAndSkipped) {
    // The middle atlas is the broken one, so the frames on either side show both that the first
    // was kept and that loading went on to the third.
    AssetOverride broken({{"game/candy_effect.png", "this is not a picture"}});
    GameTestEnv env(broken.options());
    ScreenDriver screen(env);
    engine::Director::getInstance()->runWithScene(LoadLayer::createScene());

    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    EXPECT_TRUE(env.logged("game/candy_effect.png could not be loaded"));
    EXPECT_TRUE(hasFrame("candy1.png"));
    EXPECT_FALSE(hasFrame("candy_effect1.png"));
    EXPECT_TRUE(hasFrame("lightning_effect1.png"));
}
