// The pause overlay over a running level: its picture, its three ways out.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "PauseScene.h"
#include "engine/Renderer.h"
#include "engine/SdlPlatform.h"
#include "engine/Texture2D.h"
#include "PlayDriver.h"
#include "StageScene.h"

namespace {

// env comes first because the driver is built from it. play is a plain pointer to the level's
// layer and can be used only as long as that level's scene exists, which includes the time under
// the overlay.
struct Pause : ::testing::Test {
    GameTestEnv env;
    ScreenDriver screen{env};
    PlayGameLayer* play = nullptr;

    // Leaves each test with the overlay just opened over a level in which one swap was made. If an
    // assertion in here fails, the test body is not run.
    void SetUp() override {
        env.loadBoardAtlases();
        screen.show(PlayGameLayer::createScene(1, 1));
        play = findLayer<PlayGameLayer>();
        ASSERT_NE(play, nullptr);
        // One swap, so there is something to keep across the pause.
        board::Move move;
        ASSERT_TRUE(chooseMove(*play, move));
        swipe(env, play->candyAt(move.moverRow, move.moverColumn), play->candyAt(move.targetRow, move.targetColumn));
        env.tick(0.2);
        // Cleared before the pause tap and not after it, so the two messages of pausing are still
        // unread when a test begins. Tests that don't want them call newMessages() first.
        screen.newMessages();
        screen.tap(pauseButton());
        env.tick(kFrame);
    }
    static size_t stackSize() { return engine::Director::getInstance()->getSceneStackSize(); }
};

}  // namespace

TEST_F(Pause, PushesADimmedUprightPictureOfTheBoardOverThePausedLevel) {
    EXPECT_EQ(screen.newMessages(),
              (std::vector<HostMessage>{page("onPageEnd", "PlayGamePage"), page("onPageStart", "PausePage")}));
    EXPECT_EQ(env.topLayerName(), "PauseScene");
    EXPECT_EQ(stackSize(), 2u);
    auto* still = dynamic_cast<engine::Sprite*>(findOnScreen("snapshot"));
    ASSERT_NE(still, nullptr);
    // Our render textures keep their pictures upright: a flip would show the board upside down.
    EXPECT_FALSE(still->isFlippedY());
    // The picture is dimmed by its tint: 166 of 255 keeps about 65 percent of each colour channel.
    EXPECT_EQ(still->getColor(), engine::Color3B(166, 166, 166));
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The picture has to cover the window exactly, with the same size and the same centre, give or
    // take one unit for rounding.
    const engine::Rect box = still->getBoundingBox();
    EXPECT_NEAR(box.size.width, win.width, 1.f);
    EXPECT_NEAR(box.size.height, win.height, 1.f);
    EXPECT_NEAR(box.getMidX(), win.width / 2, 1.f);
    EXPECT_NEAR(box.getMidY(), win.height / 2, 1.f);
    // The back key does nothing while the overlay is up.
    screen.back();
    screen.settle();
    EXPECT_EQ(env.topLayerName(), "PauseScene");
    EXPECT_TRUE(screen.newMessages().empty());
}

TEST_F(Pause, ResumeContinuesTheSameLevelWithoutANewPageStart) {
    // Discards the two messages of pausing left over from SetUp.
    screen.newMessages();
    const int moves = play->getMoves();
    const int score = play->getScore();
    screen.tap("resume");
    screen.settle();
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{page("onPageEnd", "PausePage")}));
    EXPECT_EQ(stackSize(), 1u);
    // The same pointer as before the pause: the level was uncovered again and not rebuilt, so its
    // moves and score must be unchanged too.
    EXPECT_EQ(findLayer<PlayGameLayer>(), play);
    EXPECT_EQ(play->getMoves(), moves);
    EXPECT_EQ(play->getScore(), score);
}

struct PauseExitCase {
    const char* button;
    const char* layer;
    std::vector<HostMessage> sent;
};

// Builds on the Pause fixture, so every button is tried from a freshly paused level.
struct PauseExit : Pause, ::testing::WithParamInterface<PauseExitCase> {};

TEST_P(PauseExit, PopsTheOverlayAndFadesAwayFromTheUnrecordedLevel) {
    const PauseExitCase& c = GetParam();
    screen.newMessages();
    const int clicksBefore = clicks(env);
    screen.tap(c.button);
    EXPECT_EQ(clicks(env), clicksBefore + 1);
    // Right after the tap the running scene must be the fade itself. The cast gives null for any
    // other scene, so a change without a fade stops here.
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    ASSERT_TRUE(screen.settleOn(c.layer));
    EXPECT_EQ(stackSize(), 1u);
    EXPECT_EQ(screen.newMessages(), c.sent);
    // A level left through the overlay must not count as passed, whichever button was used.
    EXPECT_NE(getStageInfo(1, 1).state, kStagePassed);
    // A retry starts the level afresh, with every move back.
    if (PlayGameLayer* replay = findLayer<PlayGameLayer>()) {
        // SetUp made one swap, so a full count of moves can only come from a new level. The list
        // case finds no play layer and skips this check.
        EXPECT_EQ(replay->getMoves(), getMoves(1, 1));
    }
}

// The button's name becomes the end of the test's name. Such names may hold only letters, digits
// and underscores, which "level_list" and "retry" do.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PauseExit,
    ::testing::Values(
        PauseExitCase{"level_list", "StageScene", {page("onPageEnd", "PausePage"), page("onPageStart", "StagePage")}},
        PauseExitCase{"retry",
                      "PlayGameLayer",
                      {page("onPageEnd", "PausePage"), {"startLevel", {{"level", "level-1-1"}}},
                       page("onPageStart", "PlayGamePage")}}),
    [](const ::testing::TestParamInfo<PauseExitCase>& info) { return std::string(info.param.button); });

TEST_F(Pause, AReleaseOffAButtonDoesNothing) {
    screen.newMessages();
    // The finger goes down on Resume but is released near the corner, at (5, 5). Even after a full
    // second the overlay is still up and nothing has been sent.
    const engine::Vec2 resume = framePointOf(findOnScreen("resume"));
    env.downAt(resume.x, resume.y);
    env.moveAt(5, 5);
    env.upAt(5, 5);
    env.tick(1.0);
    EXPECT_EQ(env.topLayerName(), "PauseScene");
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_TRUE(screen.newMessages().empty());
}

namespace {

// A headless SDL platform for one test, so render textures really draw. Made before the
// test's GameTestEnv and shut down after it, so textures go before their renderer.
struct HeadlessPlatform {
    HeadlessPlatform() {
        // mkdtemp writes the final name into this array, so it has to be writable and not a
        // pointer to a literal. If it fails, dataDir stays empty and the destructor has no folder
        // to delete.
        char folder[] = "/tmp/screens-platform-XXXXXX";
        if (mkdtemp(folder)) dataDir = folder;
        engine::PlatformOptions options;
        options.headless = true;
        // The pixel positions and the size checks in the test below count on this frame of 800 by
        // 1280.
        options.framePixels = engine::Size(800, 1280);
        options.dataDir = dataDir;
        options.builtInResources = GAME_RESOURCES_DIR;
        // A constructor can't return a result, so the outcome is kept in up for the test to assert
        // before it draws.
        up = engine::SdlPlatform::create()->init(options);
    }
    ~HeadlessPlatform() {
        // The platform is shut down before its data folder is removed. The form of remove_all that
        // takes an error code is used so that a failed removal doesn't throw out of a destructor.
        if (engine::SdlPlatform* platform = engine::SdlPlatform::getInstance()) platform->shutdown();
        std::error_code ignored;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    }
    std::string dataDir;
    bool up = false;
};

// Draws one frame of the scene over black and returns its pixels. They are read before endFrame,
// while the frame is still open. Live and paused scenes go through the same steps, so their images
// can be compared point by point.
engine::Image drawScene(engine::Scene* scene) {
    engine::Renderer* r = engine::Director::getInstance()->getRenderer();
    engine::Image out;
    r->beginFrame(engine::Color4B(0, 0, 0, 255));
    scene->visit(r, engine::AffineTransform(), engine::DrawState());
    r->readPixels(out);
    r->endFrame();
    return out;
}

// Brightness of one pixel from 0 to 255, as the three weights add up to 1. Pixels lie row by row
// with four bytes each: in an image 800 wide, (8, 4) starts at byte (4 * 800 + 8) * 4 = 12832. x
// and y must lie inside the image.
float luminance(const engine::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// How closely two series rise and fall together, from -1 to 1. Scaling a series by a positive
// factor doesn't change the result, so an evenly dimmed copy still gives about 1. A series without
// variation gives 0, which avoids a division by zero. b must be at least as long as a.
float correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const float n = float(a.size());
    float ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    float ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.f;
}

}  // namespace

TEST(PauseSnapshot, ShowsTheBoardTheRightWayUpAndDimmed) {
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.up);
    GameTestEnv env;
    env.loadBoardAtlases();
    ScreenDriver screen(env);
    screen.show(PlayGameLayer::createScene(1, 1));
    // The live board is drawn before the pause tap, and no time is ticked by the test in between,
    // so both images should show the same board.
    const engine::Image live = drawScene(engine::Director::getInstance()->getRunningScene());
    screen.tap(pauseButton());
    ASSERT_EQ(env.topLayerName(), "PauseScene");
    const engine::Image paused = drawScene(engine::Director::getInstance()->getRunningScene());
    ASSERT_EQ(live.width, 800);
    ASSERT_EQ(paused.height, 1280);

    // Down both side strips, clear of the overlay's panel and buttons: the paused picture
    // follows the live one, not its mirror image, and is darker.
    std::vector<float> now, before, mirrored;
    // Three columns on each side and 54 rows, from y = 4 to 1276 in steps of 24, give 324 samples
    // per series.
    for (int x : {8, 24, 40, 760, 776, 792})
        for (int y = 4; y < 1280; y += 24) {
            now.push_back(luminance(paused, x, y));
            before.push_back(luminance(live, x, y));
            // The same column read from the other end: y = 4 is paired with row 1275. This is what
            // an upside-down picture would match.
            mirrored.push_back(luminance(live, x, 1279 - y));
        }
    EXPECT_GT(correlation(now, before), 0.8f);
    // A background that looks much the same from top and bottom would match both ways, so a high
    // value alone isn't enough. The upright match must beat the mirrored one by a clear margin.
    EXPECT_GT(correlation(now, before), correlation(now, mirrored) + 0.2f);
    float sumNow = 0, sumBefore = 0;
    for (size_t i = 0; i < now.size(); ++i) sumNow += now[i], sumBefore += before[i];
    // Correlation doesn't notice dimming, so it is checked on its own. A tint of 166 would bring
    // the sum to about 65 percent, well below the limit of 80.
    EXPECT_LT(sumNow, 0.8f * sumBefore);
}
