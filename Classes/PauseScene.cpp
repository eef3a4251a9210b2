/*
 * Builds the overlay of a paused level and turns a tap on one of its buttons into a change of
 * screen. createScene puts the grey still of the board in first and the layer after it; init makes
 * the pictures and buttons, and layoutScreen fits them to the screen area. All three buttons leave
 * through beginLeaving, which reports the page's end and pops the overlay before the level list or
 * the level is opened. initData has to run before a tap, since world and level say where to go.
 */
#include "PauseScene.h"

#include <algorithm>
#include <functional>

#include "AudioTools.h"
#include "HostBridge.h"
#include "ScreenRouter.h"

using namespace engine;

namespace {

constexpr float kPanelY = 0.6f;     // fraction of the column's height
constexpr float kButtonY = 0.2f;    // fraction of the column's height
// Index i here belongs to entries[i] and buttons[i], so the three must keep the same order.
constexpr float kButtonX[3] = {0.2f, 0.5f, 0.8f};   // fractions of the column's width

// The picture stretched over the whole visible area.
void cover(Node* picture, const Rect& visible) {
    // The still is absent when there was no snapshot, and a picture without size would divide by
    // zero. The axes scale separately: 800 x 600 over 1600 x 900 gets 2 and 1.5.
    if (!picture) return;
    const Size size = picture->getContentSize();
    picture->setPosition(visible.getMidX(), visible.getMidY());
    if (size.width > 0 && size.height > 0) picture->setScale(visible.size.width / size.width, visible.size.height / size.height);
}

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

}  // namespace

Scene* PauseScene::createScene(RenderTexture* snapshot, int world, int level) {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    const Size win = Director::getInstance()->getWinSize();

    // A null snapshot and a snapshot without a texture both end in the branch that only logs.
    if (Texture2D* picture = snapshot ? snapshot->getTexture() : nullptr) {
        Sprite* still = Sprite::createWithTexture(picture);
        still->setPosition(win.width / 2, win.height / 2);
        // The render texture keeps its picture upright, so no flip. It may hold more pixels
        // than design units (drawn at the frame's resolution): stretch it over the window.
        const Size size = still->getContentSize();
        if (size.width > 0 && size.height > 0) still->setScale(win.width / size.width, win.height / size.height);
        still->setColor(Color3B::GRAY);
        // layoutScreen finds the still through the parent by this name, so both strings must
        // agree.
        still->setName("snapshot");
        scene->addChild(still);
    } else {
        log("PauseScene: no snapshot of the board; the overlay shows the mask alone");
    }

    // If the layer cannot be made, the scene is still returned, without buttons.
    if (PauseScene* layer = PauseScene::create()) {
        layer->initData(world, level);
        scene->addChild(layer);
    }
    return scene;
}

// A layer whose init succeeds is handed to autorelease; one that fails is deleted here and the
// caller gets null.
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
    // A missing picture only costs its look: the overlay must keep its buttons, or the
    // paused level could never be left.
    if ((mask = Sprite::create("gameresult/pause_mask.png"))) {
        addChild(mask);
    } else {
        log("PauseScene: gameresult/pause_mask.png is missing");
    }
    if ((panel = Sprite::create("gameresult/pause_bg.png"))) {
        addChild(panel);
    } else {
        log("PauseScene: gameresult/pause_bg.png is missing");
    }

    using namespace std::placeholders;
    struct ButtonEntry {
        const char* name;
        const char* normal;
        const char* pressed;
        Widget::TouchCallback callback;
    };
    const ButtonEntry entries[] = {
        {"level_list", "gameresult/menu1.png", "gameresult/menu2.png",
         std::bind(&PauseScene::menuMainMenuCallback, this, _1, _2)},
        {"retry", "gameresult/retry1.png", "gameresult/retry2.png",
         std::bind(&PauseScene::menuRetryCallback, this, _1, _2)},
        {"resume", "gameresult/resume1.png", "gameresult/resume2.png",
         std::bind(&PauseScene::menuResumeCallback, this, _1, _2)},
    };
    for (int i = 0; i < 3; ++i) {
        const ButtonEntry& entry = entries[i];
        Button* button = Button::create(entry.normal, entry.pressed, "");
        if (!button) {
            log("PauseScene: button image %s is missing", entry.normal);
            // The slot stays null, which layoutScreen checks for, and the remaining buttons are
            // still made.
            continue;
        }
        button->setName(entry.name);
        button->setTouchEnabled(true);
        button->addTouchEventListener(entry.callback);
        addChild(button);
        buttons[i] = button;
    }

    // Comes after the pictures and buttons exist, because the layout skips whatever is still null.
    relayout();
    // The page's start is reported once per layer, from here; beginLeaving sends the matching end.
    onPageStart();
    return true;
}

// During init the layer has no parent yet, hence the check before the still is looked up;
// createScene has stretched it by then.
void PauseScene::layoutScreen(const ScreenArea& area) {
    // The still of the board beside this layer, and the mask, dim the whole screen.
    if (getParent()) cover(getParent()->getChildByName("snapshot"), area.visible);
    // One scale serves both axes, so the mask covers the area undistorted and never shrinks: 640 x
    // 960 over 960 x 1200 takes max(1, 1.5, 1.25) = 1.5.
    if (mask) {
        const Size size = mask->getContentSize();
        mask->setPosition(area.visible.getMidX(), area.visible.getMidY());
        if (size.width > 0 && size.height > 0)
            mask->setScale(std::max({1.f, area.visible.size.width / size.width, area.visible.size.height / size.height}));
    }
    if (panel) {
        panel->setPosition(area.at(0.5f, kPanelY));
        panel->setScale(area.panelScale(panel->getContentSize().width));
    }
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i]) continue;
        buttons[i]->setPosition(area.at(kButtonX[i], kButtonY));
        buttons[i]->setScale(area.scale);
    }
}

void PauseScene::initData(int world_, int level_) {
    world = world_;
    level = level_;
}

// When claimLeaving refuses, nothing is reported, played or popped, and the caller must not change
// the screen either.
bool PauseScene::beginLeaving() {
    if (!claimLeaving()) return false;
    onPageEnd();
    playClick();
    router::popOverlay();
    return true;
}

void PauseScene::menuMainMenuCallback(Ref* sender, Widget::TouchEventType type) {
    // The type is tested first, so a press or a drag does not use up the claim to leave.
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    router::goToListOf(router::levelAt(world, level));
}

void PauseScene::menuRetryCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    // Requested after the overlay's pop, with the ids initData stored.
    router::goToPlay(router::levelAt(world, level));
}

void PauseScene::menuResumeCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    // The result is ignored because popping the overlay is all that resuming takes.
    beginLeaving();
}

void PauseScene::onPageStart() { sendToHost("onPageStart", {{"page", "PausePage"}}); }

void PauseScene::onPageEnd() { sendToHost("onPageEnd", {{"page", "PausePage"}}); }
