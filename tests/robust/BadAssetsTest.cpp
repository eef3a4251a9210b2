// The game with its assets damaged on the device: every picture, atlas list, font and
// sound replaced by junk, or every picture by a 1 x 1 one. Each screen is built, drawn, touched
// all over and left with the back key; nothing crashes and the game logs what it lacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Automation.h"
#include "HeadlessSession.h"
#include "GameApp.h"
#include "GameResultScene.h"
#include "MainMenuLayer.h"
#include "MaskScene.h"
#include "PauseScene.h"
#include "PlayGameLayer.h"
#include "SelectWorldScene.h"
#include "StageScene.h"
#include "engine/Engine.h"
#include "engine/SdlPlatform.h"
#include "engine/Texture2D.h"

namespace {

enum class Damage { JUNK, TINY_PICTURES };

// A copy of the game's art folders, damaged, searched before the real assets.
class DamagedArt {
public:
    explicit DamagedArt(Damage damage) {
        char pattern[] = "/tmp/robust-art-XXXXXX";
        path = mkdtemp(pattern);
        engine::Image tiny;
        tiny.width = tiny.height = 1;
        tiny.rgba = {255, 0, 255, 255};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_RESOURCES_DIR)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            const bool picture = ext == ".png" || ext == ".jpg";
            if (!picture && ext != ".plist" && ext != ".fnt" && ext != ".mp3") continue;
            if (damage == Damage::TINY_PICTURES && !picture) continue;
            const auto relative = std::filesystem::relative(entry.path(), GAME_RESOURCES_DIR);
            const std::string target = path + "/" + relative.string();
            std::filesystem::create_directories(std::filesystem::path(target).parent_path());
            if (damage == Damage::TINY_PICTURES) {
                // A PNG under the .jpg names too: the decoder goes by the bytes.
                engine::SdlPlatform::writePng(tiny, target);
            } else {
                std::ofstream(target, std::ios::binary) << "\x89PNG junk where " << relative.string() << " was";
            }
            ++files;
        }
    }
    ~DamagedArt() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
    int files = 0;
};

class BadAssets : public ::testing::TestWithParam<Damage> {
protected:
    BadAssets() : art(GetParam()), game(setup()) {}
    harness::HeadlessSession::Options setup() {
        harness::HeadlessSession::Options s = harness::HeadlessSession::inMemory();
        s.extraResources = {art.path};
        s.sdlPlatform = true;
        return s;
    }

    // Shows the scene, draws it, taps all over it (on a coarse grid and at random),
    // presses back, and lets whatever that starts run out.
    void exercise(engine::Scene* scene, const char* what) {
        SCOPED_TRACE(what);
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        game.frame();
        game.draw();
        std::uniform_real_distribution<float> x(0, 800), y(0, 1280);
        for (float py = 40; py < 1280; py += 160)
            for (float px = 40; px < 800; px += 160) {
                game.tapAt(px, py);
                game.draw();
            }
        for (int i = 0; i < 20; ++i) game.tapAt(x(random), y(random));
        game.tick(2.0);
        game.draw();
        game.pressBack();
        game.tick(2.0);
        game.draw();
        EXPECT_NE(director->getRunningScene(), nullptr);
    }

    DamagedArt art;
    harness::HeadlessSession game;
    std::mt19937 random{5};
};

TEST_P(BadAssets, EveryScreenIsBuiltDrawnTouchedAndLeftWithoutACrash) {
    ASSERT_GT(art.files, 90);
    GameApp app;
    app.applicationDidFinishLaunching();   // the loading screen, its atlases unreadable
    game.tick(10.0);
    game.draw();
    EXPECT_GT(game.logCount, 0u) << "nothing said what was missing";

    exercise(MainMenuLayer::createScene(), "main menu");
    exercise(SelectWorldScene::createScene(), "world select");
    for (int world = 1; world <= kWorldCount; ++world) exercise(StageScene::createScene(world), "level list");
    exercise(GameResultScene::createGoalsScene(1, 1), "goals page");
    for (auto [world, level] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{3, 12}, std::pair{4, 40}})
        exercise(PlayGameLayer::createScene(world, level), "play screen");
    exercise(GameResultScene::createScene(true, 1, 5, 12345, 3), "win page with the rate dialog");
    exercise(GameResultScene::createScene(false, 2, 7, 99, 0), "fail page");

    // The pause overlay over a live board, with the board's picture as its background.
    exercise(PlayGameLayer::createScene(1, 2), "play screen before the pause");
    engine::Director* director = engine::Director::getInstance();
    auto* snapshot = engine::RenderTexture::create(800, 1280);
    director->pushScene(PauseScene::createScene(snapshot, 1, 2));
    game.frame();
    exercise(PauseScene::createScene(nullptr, 1, 2), "pause overlay without a picture");
}

INSTANTIATE_TEST_SUITE_P(Art, BadAssets, ::testing::Values(Damage::JUNK, Damage::TINY_PICTURES),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param == Damage::JUNK ? "Junk" : "TinyPictures");
                         });

}  // namespace
