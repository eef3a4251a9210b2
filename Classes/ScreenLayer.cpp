/*
 * Works out which part of the display a screen may use and lays screens out in it. A layout change
 * sets the view's design resolution again, then walks every scene's node tree and calls relayout
 * on each ScreenLayer found. Relayout measures a fresh ScreenArea, fits the background to it and
 * hands it to the subclass's layoutScreen. The base layer also supplies the back key listener, the
 * waving buttons and a one-time claim on leaving the screen.
 */
#include "ScreenLayer.h"

#include <algorithm>

#include "GameScale.h"

using namespace engine;

namespace {

constexpr float kWaveSeconds = 6.f;       // one slow cycle of the button's wobble
constexpr unsigned kWaves = 3;
constexpr float kWaveAmplitude = 5.f;     // design units

// The parent is laid out before its children are read, so nodes it adds while doing so are visited
// too.
void relayoutTree(Node* node) {
    if (auto* screen = dynamic_cast<ScreenLayer*>(node)) screen->relayout();
    // A copy: a screen may replace its nodes while it lays them out.
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) relayoutTree(child);
}

// A panel keeps a small margin from the safe area's sides.
constexpr float kPanelRoom = 0.97f;

}  // namespace

float ScreenArea::panelScale(float pictureWidth) const {
    float fit = std::min(1.f, column.size.height / kDesignHeight);
    if (pictureWidth > 0.f) fit = std::min(fit, kPanelRoom * safe.size.width / pictureWidth);
    return fit;
}

ScreenArea screenArea() {
    ScreenArea area;
    View* view = Director::getInstance()->getView();
    if (view == nullptr) {
        const Size win = Director::getInstance()->getWinSize();
        area.visible = area.safe = area.column = Rect(0, 0, win.width, win.height);
        area.scale = getScaleWH();
        return area;
    }
    const Vec2 origin = view->getVisibleOrigin();
    const Size visible = view->getVisibleSize();
    area.visible = Rect(origin.x, origin.y, visible.width, visible.height);
    area.safe = view->getSafeAreaInsets() == Insets() ? area.visible : view->getSafeAreaRect();
    area.column = area.safe;
    // The width a column of the design's proportions has at the safe area's height. A wider safe
    // area gets a centred column; a narrower one is used whole.
    const float shapeWidth = area.safe.size.height * kDesignWidth / kDesignHeight;
    if (area.safe.size.width > shapeWidth) {
        area.column.origin.x = area.safe.getMidX() - shapeWidth / 2;
        area.column.size.width = shapeWidth;
    }
    area.scale = std::min({1.f, area.column.size.width / kDesignWidth, area.column.size.height / kDesignHeight});
    if (view->getSafeAreaInsets() == Insets() && area.column.size == area.visible.size)
        area.scale = getScaleWH();   // the same number, to the last bit, as before insets
    return area;
}

// Accepts null, so the result of addWavingButton can be passed on unchecked. On such a grid the
// scale multiplies the button's own.
void place(Node* node, const Vec2& position, float scale) {
    if (!node) return;
    node->setPosition(position);
    node->setScale(scale);
}

void relayoutScreens() {
    Director* director = Director::getInstance();
    View* view = director->getView();
    if (view == nullptr) return;
    const Size frame = view->getFrameSize();
    float designWidth, designHeight;
    designResolutionForFrame(frame.width, frame.height, designWidth, designHeight);
    // Must come before the walk, because each relayout measures the view through screenArea.
    view->setDesignResolutionSize(designWidth, designHeight, ResolutionPolicy::NO_BORDER);
    director->forEachScene([](Scene* scene) { relayoutTree(scene); });
}

void followLayoutChanges() { Director::getInstance()->setLayoutChangedHandler(relayoutScreens); }

ScreenLayer::ScreenLayer() {
    keyListener = EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener.get(), this);
}

// The listener's callback holds a bare this, so it must not outlive the layer.
ScreenLayer::~ScreenLayer() { getEventDispatcher()->removeEventListener(keyListener.get()); }

// A subclass that overrides this without calling it gets no onBackKey.
void ScreenLayer::onKeyReleased(KeyCode code, Event* event) {
    if (code == KeyCode::KEY_BACK) onBackKey();
}

void ScreenLayer::relayout() {
    const ScreenArea area = screenArea();
    if (background) {
        const Size picture = background->getContentSize();
        float cover = 1.f;
        if (picture.width > 0.f && picture.height > 0.f)
            cover = std::max({1.f, area.visible.size.width / picture.width, area.visible.size.height / picture.height});
        background->setScale(cover);
        // The anchor point sits at the visible centre, but the picture still covers the
        // whole visible area.
        const float slackX = std::max(0.f, picture.width * cover - area.visible.size.width) / 2;
        const float slackY = std::max(0.f, picture.height * cover - area.visible.size.height) / 2;
        // An anchor left of the middle pushes the picture right, but only as far as its overhang.
        // At 1000 wide over 800 visible, the slack is 100; anchor 0.3 asks for 200 and gets 100,
        // which puts the left edges together.
        const float shiftX = std::max(-slackX, std::min(slackX, (0.5f - backgroundAnchor.x) * picture.width * cover));
        const float shiftY = std::max(-slackY, std::min(slackY, (0.5f - backgroundAnchor.y) * picture.height * cover));
        background->setPosition(area.visible.getMidX() + shiftX, area.visible.getMidY() + shiftY);
    }
    layoutScreen(area);
}

Sprite* ScreenLayer::addBackground(const char* file) {
    background = Sprite::create(file);
    if (background) {
        background->setName("background");
        addChild(background);
    }
    return background;
}

NodeGrid* ScreenLayer::addWavingButton(const char* name, const char* image, const Size& waveGrid,
                                       const Widget::TouchCallback& callback, float buttonScale,
                                       const char* pressedImage) {
    Button* button = Button::create(image, pressedImage, "");
    if (!button) {
        log("%s: %s is missing; the %s button is not shown", getName().c_str(), image, name);
        return nullptr;
    }
    button->setName(name);
    button->setTouchEnabled(true);
    button->setScale(buttonScale);
    button->addTouchEventListener(callback);
    NodeGrid* grid = NodeGrid::create();
    grid->addChild(button);
    grid->runAction(RepeatForever::create(Liquid::create(kWaveSeconds, waveGrid, kWaves, kWaveAmplitude)));
    addChild(grid);
    return grid;
}

// True for the first caller only; later calls get false, so a second press can't start another
// change of screen.
bool ScreenLayer::claimLeaving() {
    if (leaving) return false;
    leaving = true;
    return true;
}
