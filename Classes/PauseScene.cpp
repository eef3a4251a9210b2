/*
 * Builds the pause overlay as a scene of its own and handles the ways out of it. createScene puts
 * the board's still at the back and the layer over it; init adds the mask, panel and buttons and
 * reports the page start to the host. All three buttons leave through beginLeaving, which lets one
 * release through, reports the page end and pops the scene. Level list and retry then fade on to a
 * new scene, built from the world and level that initData stored.
 */
#include "PauseScene.h"

#include <functional>

#include "AudioTools.h"
#include "GameScale.h"
#include "HostBridge.h"
#include "PlayGameLayer.h"
#include "SceneFade.h"
#include "StageScene.h"

using namespace engine;

namespace {

constexpr float kPanelY = 0.6f;     // fraction of the window height
constexpr float kButtonY = 0.2f;    // fraction of the window height

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

}  // namespace

Scene* PauseScene::createScene(RenderTexture* snapshot, int world, int level) {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    const Size win = Director::getInstance()->getWinSize();

    if (Texture2D* picture = snapshot ? snapshot->getTexture() : nullptr) {
        Sprite* still = Sprite::createWithTexture(picture);
        still->setPosition(win.width / 2, win.height / 2);
        // The render texture keeps its picture upright, so no flip. It may hold more pixels
        // than design units (drawn at the frame's resolution): stretch it over the window.
        const Size size = still->getContentSize();
        // Width and height scale separately, so the still fills the window even if the proportions
        // differ: a picture 1440 wide on a 720-unit window gets an x scale of 0.5. The size check
        // avoids a division by zero.
        if (size.width > 0 && size.height > 0) still->setScale(win.width / size.width, win.height / size.height);
        // The tint multiplies the picture's colours, which darkens the still without another layer
        // over it.
        still->setColor(Color3B::GRAY);
        still->setName("snapshot");
        scene->addChild(still);
    } else {
        log("PauseScene: no snapshot of the board; the overlay shows the mask alone");
    }

    if (PauseScene* layer = PauseScene::create()) {
        // Comes after create, so init cannot use the world or level: both are still 0 while it
        // runs.
        layer->initData(world, level);
        scene->addChild(layer);
    }
    return scene;
}

PauseScene* PauseScene::create() {
    PauseScene* layer = new PauseScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PauseScene::init() {
    if (!Layer::init()) return false;
    setName("PauseScene");
    const Size win = Director::getInstance()->getWinSize();

    // A missing picture only costs its look: the overlay must keep its buttons, or the
    // paused level could never be left.
    if (Sprite* mask = Sprite::create("gameresult/pause_mask.png")) {
        mask->setPosition(0.5f * win.width, 0.5f * win.height);
        addChild(mask);
    } else {
        log("PauseScene: gameresult/pause_mask.png is missing");
    }
    if (Sprite* panel = Sprite::create("gameresult/pause_bg.png")) {
        panel->setPosition(0.5f * win.width, kPanelY * win.height);
        addChild(panel);
    } else {
        log("PauseScene: gameresult/pause_bg.png is missing");
    }

    using namespace std::placeholders;
    struct ButtonEntry {
        const char* name;
        const char* normal;
        const char* pressed;
        float x;  // fraction of the window width
        Widget::TouchCallback callback;
    };
    const ButtonEntry buttons[] = {
        {"level_list", "gameresult/menu1.png", "gameresult/menu2.png", 0.2f,
         std::bind(&PauseScene::menuMainMenuCallback, this, _1, _2)},
        {"retry", "gameresult/retry1.png", "gameresult/retry2.png", 0.5f,
         std::bind(&PauseScene::menuRetryCallback, this, _1, _2)},
        {"resume", "gameresult/resume1.png", "gameresult/resume2.png", 0.8f,
         std::bind(&PauseScene::menuResumeCallback, this, _1, _2)},
    };
    for (const ButtonEntry& entry : buttons) {
        Button* button = Button::create(entry.normal, entry.pressed, "");
        if (!button) {
            log("PauseScene: button image %s is missing", entry.normal);
            // One missing picture drops only its own button; the others are still added.
            continue;
        }
        button->setName(entry.name);
        button->setTouchEnabled(true);
        button->setScale(getScaleWH());
        button->setPosition(entry.x * win.width, kButtonY * win.height);
        button->addTouchEventListener(entry.callback);
        addChild(button);
    }

    // Sent last, so a layer whose base init failed reports no page start. Its counterpart is the
    // page end in beginLeaving.
    onPageStart();
    return true;
}

void PauseScene::initData(int world_, int level_) {
    world = world_;
    level = level_;
}

// Returns true for the first caller only. The flag is set before anything else happens, so a
// second button released while the overlay is going away can neither pop another scene nor send a
// second page end.
bool PauseScene::beginLeaving() {
    if (leaving) return false;
    leaving = true;
    onPageEnd();
    playClick();
    Director::getInstance()->popScene();
    return true;
}

void PauseScene::menuMainMenuCallback(Ref* sender, Widget::TouchEventType type) {
    // The order of the two tests matters: beginLeaving pops the scene as a side effect, so it must
    // run only once the event is known to be a release. With the tests swapped, a mere press would
    // leave the page.
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    fadeToScene(StageScene::createScene(world));
}

void PauseScene::menuRetryCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    Scene* replay = PlayGameLayer::createScene(world, level);
    fadeToScene(replay);
}

void PauseScene::menuResumeCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    // Resume needs no new scene: the pop alone uncovers the one this overlay was pushed over.
    beginLeaving();
}

void PauseScene::onPageStart() { sendToHost("onPageStart", {{"page", "PausePage"}}); }

void PauseScene::onPageEnd() { sendToHost("onPageEnd", {{"page", "PausePage"}}); }
