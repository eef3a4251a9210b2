#include "GameApp.h"

#include "AudioTools.h"
#include "GameScale.h"
#include "LaunchOptions.h"
#include "LevelData.h"
#include "ScreenLayer.h"
#include "ScreenRouter.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"

namespace {
const float kFrameInterval = 1.0f / 30.0f;   // seconds per frame
const char* const kWindowTitle = "My Game";
const char* const kBoardAtlases[] = {"game/candy.plist", "game/candy_effect.plist",
                                     "game/lightning_effect.plist"};

// A level to open directly, or nullptr to start at the loading screen.
engine::Scene* directLevelScene() {
    const LaunchOptions& options = launchOptions();
    if (!options.levelText.empty()) {
        GameApp::loadBoardAtlases();
        AudioTools::getInstance();
        const LevelRef given{kGivenLevelWorld, kGivenLevelNumber, options.levelText};
        router::setRunningLevel(given);
        engine::Scene* scene = router::playScene(given);
        if (scene == nullptr) engine::log("launch: the given level could not be built; starting at the loading screen");
        return scene;
    }
    if (options.level <= 0) return nullptr;
    if (options.level > getWorldStageCount(options.world)) {
        engine::log("launch: there is no level %d-%d; starting at the loading screen",
                    options.world, options.level);
        return nullptr;
    }
    // What the loading screen would have done before the board can be built.
    GameApp::loadBoardAtlases();
    AudioTools::getInstance();
    const LevelRef level = LevelRef::of(options.world, options.level);
    router::setRunningLevel(level);
    engine::Scene* scene = router::playScene(level);
    if (scene == nullptr)
        engine::log("launch: level %d-%d could not be built; starting at the loading screen",
                    options.world, options.level);
    return scene;
}
}  // namespace

GameApp::GameApp() = default;

GameApp::~GameApp() = default;

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::View* view = director->getView();
    if (view == nullptr) {
        view = engine::View::create(kWindowTitle);
        director->setView(view);
    }

    director->setAnimationInterval(kFrameInterval);

    // The design area takes the frame's aspect ratio, so one uniform scale fills the
    // screen with nothing cropped or bordered.
    const engine::Size& frame = view->getFrameSize();
    float designWidth, designHeight;
    designResolutionForFrame(frame.width, frame.height, designWidth, designHeight);
    view->setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::NO_BORDER);
    if (launchOptions().safeAreaGiven) view->setSafeAreaInsets(launchOptions().safeArea);

    // A turned phone, a resized page or new insets lay every screen out again.
    followLayoutChanges();
    engine::Scene* scene = directLevelScene();
    if (scene == nullptr) scene = router::loadingScene();
    director->runWithScene(scene);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

void GameApp::loadBoardAtlases() {
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const char* atlas : kBoardAtlases) frames->addSpriteFramesWithFile(atlas);
}
