/*
 * Shows a dialog with a close and a rate button over a dimming picture, and keeps touches from
 * reaching the page below. The constructor registers the touch listener, init builds mask, dialog
 * and buttons as nested children, and place fits them again to a given screen area. The close
 * button removes the layer, while the rate button passes a request to the host.
 */
#include "MaskScene.h"

#include <algorithm>
#include <functional>

#include "AudioTools.h"
#include "GameScale.h"
#include "HostBridge.h"

using namespace engine;

namespace {

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

// An empty sprite stands in for a missing picture, so mask and dialog can be used without null
// checks.
Sprite* spriteOrEmpty(const char* file) {
    if (Sprite* sprite = Sprite::create(file)) return sprite;
    return Sprite::create();
}

// Turns fractions into the node's own units: (0.95, 0.96) in a node of 400 by 300 gives (380,
// 288).
Vec2 within(Node* node, float fx, float fy) {
    const Size size = node->getContentSize();
    return Vec2(fx * size.width, fy * size.height);
}

}  // namespace

MaskScene* MaskScene::create() {
    MaskScene* layer = new MaskScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // The constructor has already registered the listener; deleting the layer removes it again
    // through the destructor.
    delete layer;
    return nullptr;
}

MaskScene::MaskScene() {
    // Claims and swallows every touch its buttons leave, so the page below stays inert.
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
}

// The listener's callbacks hold a bare pointer to this layer, so it must not stay registered after
// the layer is gone.
MaskScene::~MaskScene() { getEventDispatcher()->removeEventListener(touchListener.get()); }

bool MaskScene::init() {
    if (!Layer::init()) return false;
    setName("MaskScene");
    const Size win = Director::getInstance()->getWinSize();
    const float scale = getScaleWH();

    mask = spriteOrEmpty("gameresult/pause_mask.png");
    mask->setPosition(0.5f * win.width, 0.5f * win.height);
    addChild(mask);

    dialog = spriteOrEmpty("gameresult/rate_dialog.png");
    // The dialog is a child of the mask, so its position is in the mask's units and the mask must
    // exist first.
    dialog->setPosition(within(mask, 0.5f, 0.55f));
    dialog->setScale(scale);
    mask->addChild(dialog);

    using namespace std::placeholders;
    if (Button* close = Button::create("gameresult/rate_close.png")) {
        close->setTouchEnabled(true);
        close->setPosition(within(dialog, 0.95f, 0.96f));
        close->setScale(scale);
        // place finds the buttons again by these names, so they must match its list.
        close->setName("close");
        close->addTouchEventListener(std::bind(&MaskScene::menuCloseCallback, this, _1, _2));
        dialog->addChild(close);
    } else {
        log("MaskScene: gameresult/rate_close.png is missing");
    }
    if (Button* rate = Button::create("gameresult/rate_btn.png")) {
        rate->setTouchEnabled(true);
        rate->setPosition(within(dialog, 0.5f, 0.2f));
        rate->setScale(scale);
        rate->setName("rate");
        rate->addTouchEventListener(std::bind(&MaskScene::menuRateCallback, this, _1, _2));
        dialog->addChild(rate);
    } else {
        log("MaskScene: gameresult/rate_btn.png is missing");
    }
    return true;
}

void MaskScene::place(const ScreenArea& area) {
    const Size size = mask->getContentSize();
    // Never smaller than the visible area, so the page below stays dimmed to its edges.
    float cover = 1.f;
    // An empty mask has no size to divide by and keeps scale 1. A mask of 640 by 960 over a
    // visible 768 by 1024 needs max(1, 1.2, 1.07) = 1.2.
    if (size.width > 0.f && size.height > 0.f)
        cover = std::max({1.f, area.visible.size.width / size.width, area.visible.size.height / size.height});
    mask->setScale(cover);
    mask->setPosition(area.visible.getMidX(), area.visible.getMidY());
    // The target point is in this layer's space and is converted through world space into the
    // mask's. The mask's new scale and position must therefore be set first.
    dialog->setPosition(mask->convertToNodeSpace(convertToWorldSpace(area.at(0.5f, 0.55f))));
    // The dialog inherits the mask's scale, so that is divided out: with an area scale of 0.9 and
    // a cover of 1.2 it gets 0.75, which shows as 0.9.
    dialog->setScale(area.scale / cover);
    for (const char* name : {"close", "rate"})
        if (Node* button = dialog->getChildByName(name)) button->setScale(area.scale);
}

// Returning true is what claims the touch; with false it would pass on to the page below.
bool MaskScene::onTouchBegan(Touch* touch, Event* event) { return true; }

void MaskScene::onTouchMoved(Touch* touch, Event* event) {}

void MaskScene::onTouchEnded(Touch* touch, Event* event) {}

void MaskScene::menuCloseCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    // Removal can destroy this layer, so nothing may use its members afterwards.
    if (type == Widget::TouchEventType::ENDED && getParent()) removeFromParentAndCleanup(true);
}

// The dialog stays open after the request, so each further release sends another one.
void MaskScene::menuRateCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type == Widget::TouchEventType::ENDED) sendToHost("rate");
}
