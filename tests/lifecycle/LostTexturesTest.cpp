// What a phone does to a running game besides background and foreground: the renderer
// loses its textures (every one, or only the render targets) and the system runs short
// of memory. After a loss the next frame must look exactly as before; after low memory
// the caches hold less and the game goes on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "GameApp.h"
#include "PauseScene.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/SdlPlatform.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "screens/PlayDriver.h"

namespace {

GameTestEnv::Options withRenderer() {
    GameTestEnv::Options o;
    o.sdlPlatform = true;
    return o;
}

// The frame as the player would see it next.
engine::Image nextFrame() {
    engine::Image out;
    EXPECT_TRUE(engine::SdlPlatform::getInstance()->captureFrame(out));
    return out;
}

void keep(const engine::Image& image, const std::string& name) {
    const std::string folder = std::string(GAME_BINARY_DIR) + "/lifecycle";
    std::filesystem::create_directories(folder);
    engine::SdlPlatform::writePng(image, folder + "/" + name + ".png");
}

size_t differingPixels(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++n;
    return n;
}

void send(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    engine::SdlPlatform::getInstance()->handleEvent(event);
}

struct LossCase {
    const char* name;
    Uint32 event;
    bool paused;   // over the pause overlay, whose picture of the board is a render target
};

class LostTextures : public ::testing::TestWithParam<LossCase> {
protected:
    GameTestEnv env{withRenderer()};
    ScreenDriver screen{env};

    void SetUp() override {
        ASSERT_TRUE(env.hasRenderer());
        env.loadBoardAtlases();
        screen.show(PlayGameLayer::createScene(1, 1));
        auto* play = findLayer<PlayGameLayer>();
        ASSERT_NE(play, nullptr);
        // Mid-level: one swap made and its clearing pass under way.
        board::Move move;
        ASSERT_TRUE(chooseMove(*play, move));
        swipe(env, play->candyAt(move.moverRow, move.moverColumn), play->candyAt(move.targetRow, move.targetColumn));
        env.tick(0.4);
        if (GetParam().paused) {
            screen.tap(pauseButton());
            env.tick(kFrame);
            ASSERT_EQ(env.topLayerName(), "PauseScene");
        }
    }
};

TEST_P(LostTextures, TheNextFrameLooksTheSame) {
    const LossCase& c = GetParam();
    const engine::Image before = nextFrame();
    keep(before, std::string(c.name) + "-before");

    // The snapshot behind the pause overlay, or any picture of the board.
    engine::Texture2D* watched = nullptr;
    if (c.paused) {
        auto* still = dynamic_cast<engine::Sprite*>(findOnScreen("snapshot"));
        ASSERT_NE(still, nullptr);
        watched = still->getTexture();
        ASSERT_TRUE(watched->isRenderTarget());
    } else {
        watched = engine::TextureCache::getInstance()->addImage("game/candy.png");
    }
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(watched->getBackendHandle(), nullptr) << "drawn, so uploaded";

    send(c.event);
    const bool lost = c.event == SDL_RENDER_DEVICE_RESET || watched->isRenderTarget();
    EXPECT_EQ(watched->getBackendHandle() == nullptr, lost) << "the loss reached the renderer";

    const engine::Image after = nextFrame();
    keep(after, std::string(c.name) + "-after");
    EXPECT_EQ(differingPixels(before, after), 0u);
    EXPECT_NE(watched->getBackendHandle(), nullptr) << "made again when drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LostTextures,
    ::testing::Values(LossCase{"play-device-reset", SDL_RENDER_DEVICE_RESET, false},
                      LossCase{"play-targets-reset", SDL_RENDER_TARGETS_RESET, false},
                      LossCase{"pause-device-reset", SDL_RENDER_DEVICE_RESET, true},
                      LossCase{"pause-targets-reset", SDL_RENDER_TARGETS_RESET, true}),
    [](const ::testing::TestParamInfo<LossCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(Background, SdlsEventsStopAndRestartTheFrameLoopAndLeaveTheGameWhereItWas) {
    GameTestEnv env(withRenderer());
    ASSERT_TRUE(env.hasRenderer());
    ScreenDriver screen(env);
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    engine::Director* director = engine::Director::getInstance();
    const engine::Image before = nextFrame();
    for (int round = 0; round < 3; ++round) {
        send(SDL_APP_WILLENTERBACKGROUND);
        EXPECT_FALSE(director->isAnimating());
        send(SDL_APP_WILLENTERBACKGROUND);   // told twice, still one background
        send(SDL_APP_DIDENTERFOREGROUND);
        EXPECT_TRUE(director->isAnimating());
    }
    EXPECT_EQ(differingPixels(before, nextFrame()), 0u);
    EXPECT_EQ(env.topLayerName(), "MainMenuLayer");
    screen.tap("play");
    EXPECT_TRUE(screen.settleOn("SelectWorldScene")) << "the game goes on after coming back";
}

TEST(LowMemory, DropsTexturesNoSceneUsesAndTheGameGoesOn) {
    GameTestEnv env(withRenderer());
    ASSERT_TRUE(env.hasRenderer());
    ScreenDriver screen(env);
    env.loadBoardAtlases();
    screen.show(PlayGameLayer::createScene(1, 1));
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // A picture a screen already gone had used: only the cache holds it now.
    engine::Texture2D* stale = cache->addImage("gameresult/fail_bg.png");
    ASSERT_NE(stale, nullptr);
    const std::string stalePath = stale->getPath();
    engine::Director::getInstance()->drawFrame();
    engine::AutoreleasePool::instance().drain();
    const engine::Image before = nextFrame();
    const size_t cached = cache->textureCount();

    send(SDL_APP_LOWMEMORY);

    EXPECT_LT(cache->textureCount(), cached);
    EXPECT_EQ(cache->getTextureForKey(stalePath), nullptr);
    EXPECT_EQ(differingPixels(before, nextFrame()), 0u) << "what the screen shows stays";
    // Sprite frames stay: the next level looks its pieces up by name.
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("candy1.png"), nullptr);
    EXPECT_TRUE(env.logged("low memory"));
    screen.show(PlayGameLayer::createScene(1, 2));
    ASSERT_NE(findLayer<PlayGameLayer>(), nullptr);
    nextFrame();
}

}  // namespace
