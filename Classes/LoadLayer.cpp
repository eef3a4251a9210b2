#include "LoadLayer.h"

#include <string>
#include <vector>

#include "AudioTools.h"
#include "HostBridge.h"
#include "ScreenRouter.h"

using namespace engine;

namespace {

struct Atlas {
    const char* frameList;
    const char* image;
};

// Load order: the board takes every frame from the cache by name once this screen is done.
constexpr Atlas kAtlases[] = {
    {"game/candy.plist", "game/candy.png"},
    {"game/candy_effect.plist", "game/candy_effect.png"},
    {"game/lightning_effect.plist", "game/lightning_effect.png"},
};
constexpr int kAtlasCount = int(sizeof(kAtlases) / sizeof(kAtlases[0]));

// The pictures this screen and the main menu show first, decoded side by side from the
// start (the board's atlases follow them): this screen waits for the first four, and the
// menu finds the others in the cache.
const char* const kFirstPictures[] = {
    "loading/bg.png",    "loading/logo_beam.png", "loading/logo_tovel_action.png", "loading/company_logo.png",
    "main/bg.jpg",       "main/logo.png",         "main/play.png",                 "main/rate.png",
    "main/more.png",     "main/rank.png",         "main/music1.png",               "main/music2.png",
};

constexpr float kLogoY = 400.f;              // design units above the bottom of 1280
constexpr float kBeamFrameSeconds = 0.08f;
constexpr float kBeamPauseSeconds = 1.0f;
constexpr float kTovelFrameSeconds = 0.1f;
constexpr float kTovelPauseSeconds = 0.5f;

// The frames name%d.png for 1..count that the cache knows, in order.
std::vector<SpriteFrame*> collectFrames(const char* nameFormat, int count) {
    std::vector<SpriteFrame*> frames;
    char name[64];
    for (int i = 1; i <= count; ++i) {
        snprintf(name, sizeof name, nameFormat, i);
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            frames.push_back(frame);
        } else {
            log("LoadLayer: logo frame %s is missing; the animation skips it", name);
        }
    }
    return frames;
}

// Runs the frames once, then waits, forever.
void runLoopedAnimation(Sprite* sprite, const std::vector<SpriteFrame*>& frames, float frameSeconds,
                        float pauseSeconds) {
    if (frames.empty()) return;
    Animation* animation = Animation::createWithSpriteFrames(frames, frameSeconds, 1);
    sprite->runAction(RepeatForever::create(
        Sequence::create(Animate::create(animation), DelayTime::create(pauseSeconds))));
}

}  // namespace

Scene* LoadLayer::createScene() {
    Scene* scene = Scene::create();
    if (LoadLayer* layer = LoadLayer::create()) scene->addChild(layer);
    return scene;
}

LoadLayer* LoadLayer::create() {
    LoadLayer* layer = new LoadLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LoadLayer::init() {
    if (!Layer::init()) return false;
    setName("LoadLayer");
    for (const char* picture : kFirstPictures) TextureCache::getInstance()->prefetch(picture);

    // Creating the audio manager preloads every sound before the menu is shown.
    AudioTools::getInstance();

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("loading/logo_beam.plist");
    frames->addSpriteFramesWithFile("loading/logo_tovel_action.plist");

    addBackground("loading/bg.png");
    if ((logo = Sprite::create("loading/company_logo.png"))) {
        addChild(logo);
        doLogoBeamAction(logo);
        doLogoTovelAction(logo);
    }
    relayout();

    onPageStart();
    return true;
}

void LoadLayer::layoutScreen(const ScreenArea& area) {
    // Its height above the bottom scales with the column, as everything else does.
    if (logo) logo->setPosition(area.at(0.5f, 0.f).x, area.column.getMinY() + kLogoY * area.column.size.height / 1280.f);
}

void LoadLayer::onEnter() {
    Layer::onEnter();
    loading();
}

void LoadLayer::doLogoBeamAction(Sprite* logo) {
    Sprite* beam = Sprite::createWithSpriteFrameName("logo_beam1.png");
    if (!beam) return;
    const Size logoSize = logo->getContentSize();
    beam->setPosition(logoSize.width / 2, logoSize.height / 2);
    logo->addChild(beam);
    runLoopedAnimation(beam, collectFrames("logo_beam%d.png", 14), kBeamFrameSeconds, kBeamPauseSeconds);
}

void LoadLayer::doLogoTovelAction(Sprite* logo) {
    Sprite* figure = Sprite::createWithSpriteFrameName("logo_tovel_action1.png");
    if (!figure) return;
    const Size logoSize = logo->getContentSize();
    // Stands on the logo's top edge.
    figure->setPosition(logoSize.width / 2, logoSize.height + figure->getContentSize().height / 2);
    logo->addChild(figure);
    runLoopedAnimation(figure, collectFrames("logo_tovel_action%d.png", 3), kTovelFrameSeconds,
                       kTovelPauseSeconds);
}

void LoadLayer::loading() {
    // onEnter may run again (a scene pushed over this one and popped): each atlas is
    // asked for once. All at once, so the cache decodes them side by side where the
    // machine has the cores; the call-backs still come one by one in this order.
    if (finished) return;
    // The pending call-back keeps the layer alive, so a load that completes after the
    // screen was replaced never touches a freed layer.
    RefPtr<LoadLayer> self(this);
    for (; requestedCount < kAtlasCount; ++requestedCount)
        TextureCache::getInstance()->addImageAsync(kAtlases[requestedCount].image,
                                                   [self](Texture2D* texture) { self->loadFinish(texture); });
}

void LoadLayer::loadFinish(Texture2D* texture) {
    if (finished || loadedCount >= kAtlasCount) return;

    const Atlas& atlas = kAtlases[loadedCount];
    if (texture) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas.frameList, texture);
    } else {
        // Never hang on the logo: the board draws what it has, and the log says what is missing.
        log("LoadLayer: atlas image %s could not be loaded; the frames of %s are missing", atlas.image,
            atlas.frameList);
    }
    ++loadedCount;

    if (loadedCount < kAtlasCount) return;
    finished = true;
    // Something else may have replaced this screen meanwhile (a level opened directly),
    // or asked for another in this very frame: the atlases are in, but the menu must not
    // cover what is showing now, nor take the place of a screen about to be shown.
    if (!isRunning() || Director::getInstance()->hasPendingSceneChange()) return;
    onPageEnd();
    router::goToMainMenu();
    sendToHost("showOblimoAds", {{"adsType", "1"}});
}

void LoadLayer::onPageStart() { sendToHost("onPageStart", {{"page", "LoadingPage"}}); }

void LoadLayer::onPageEnd() { sendToHost("onPageEnd", {{"page", "LoadingPage"}}); }
