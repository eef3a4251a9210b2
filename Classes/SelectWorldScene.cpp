/*
 * Builds the world choice page and leads from it to a world's level list or back to the main menu.
 * init makes the nodes first, then relayout places them through layoutScreen, and only then is the
 * page start reported to the host. Each world picture and the back button react to touches, and
 * every exit must win claimLeaving before it reports the page end and asks the router for the next
 * scene. So two quick presses, or a press and the back key together, start one fade and send one
 * page end.
 */
#include "SelectWorldScene.h"

#include <functional>
#include <string>

#include "AudioTools.h"
#include "HostBridge.h"
#include "LevelData.h"
#include "ScreenRouter.h"
#include "StageInfo.h"

using namespace engine;

namespace {

constexpr float kPanelSide = 800.f;      // design units; world places are fractions of it
constexpr float kPanelY = 0.6f;          // fraction of the column's height
constexpr float kBackButtonY = 0.2f;     // fraction of the column's height
constexpr float kPressGrow = 0.1f;       // added to a world picture's scale while pressed
constexpr int kStarsPerLevel = 3;

const Size kWaveGrid(10.f, 10.f);        // the back button's wobble

// Where the count stands relative to the star icon.
enum class CountPlace { Below, Right };

struct WorldLook {
    const char* openPicture;
    const char* lockedPicture;   // world 1 is never locked
    Vec2 place;                  // fractions of the 800 x 800 panel
    int zOrder;                  // world 2 lies beneath the others where they overlap
    Vec2 star;                   // fractions of the world picture
    CountPlace count;
};

// Row w - 1 describes world w, and initWorldInfo reads its handlers by the same index. A larger
// kWorldCount would compile with the missing rows zeroed, leaving null picture names, so both
// tables must grow with it.
const WorldLook kWorlds[kWorldCount] = {
    {"stage/world1_1.png", "stage/world1_1.png", {0.265f, 0.7f}, 1, {0.4f, 0.87f}, CountPlace::Below},
    {"stage/world2_1.png", "stage/world2_2.png", {0.673f, 0.708f}, 0, {0.78f, 0.88f}, CountPlace::Below},
    {"stage/world3_1.png", "stage/world3_2.png", {0.325f, 0.29f}, 1, {0.23f, 0.35f}, CountPlace::Right},
    {"stage/world4_1.png", "stage/world4_2.png", {0.735f, 0.305f}, 1, {0.72f, 0.57f}, CountPlace::Below},
};

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

// The star icon with the world's "earned/possible" count beside or below it.
Sprite* makeStarCount(int world, CountPlace place) {
    Sprite* star = Sprite::create("stage/star_1.png");
    // An empty sprite stands in for a missing picture, so the count still has a parent and the
    // caller can position the result without a null check.
    if (!star) star = Sprite::create();
    char text[32];
    // The possible total is three stars a level: 20 levels with 45 stars earned read "45/60". Two
    // ints of any value and the slash need at most 24 bytes with the terminator, so the buffer
    // holds them.
    snprintf(text, sizeof text, "%d/%d", getWorldStarCount(world), getWorldStageCount(world) * kStarsPerLevel);
    if (Label* count = Label::createWithBMFont("stage/star_num.fnt", text, TextHAlignment::LEFT)) {
        const Size starSize = star->getContentSize();
        const Size labelSize = count->getContentSize();
        count->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        // The label is centred on its position, so half its size makes it touch the star's edge.
        // For a star 40 wide and a label 30 x 20, Below gives (20, -10), and Right gives x = 55.
        if (place == CountPlace::Below)
            count->setPosition(starSize.width / 2, -labelSize.height / 2);
        else
            count->setPosition(starSize.width + labelSize.width / 2, starSize.height / 2);
        star->addChild(count);
    }
    return star;
}

}  // namespace

Scene* SelectWorldScene::createScene() {
    Scene* scene = Scene::create();
    if (SelectWorldScene* layer = SelectWorldScene::create()) scene->addChild(layer);
    return scene;
}

SelectWorldScene* SelectWorldScene::create() {
    SelectWorldScene* layer = new SelectWorldScene();
    // Only an initialised layer goes to the autorelease pool; a failed one is deleted here and
    // must not be in the pool as well. createScene then returns a scene without a layer.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool SelectWorldScene::init() {
    if (!Layer::init()) return false;
    setName("SelectWorldScene");
    addBackground("stage/bg.png");
    initWorldInfo();
    using namespace std::placeholders;
    back = addWavingButton("previous", "stage/previous.png", kWaveGrid,
                           std::bind(&SelectWorldScene::menuPreviousCallback, this, _1, _2));
    // Has to follow the creation of the panel and the back button: layoutScreen skips null
    // members, so an earlier call would leave them unplaced.
    relayout();

    verifyData();
    onPageStart();
    return true;
}

// The worlds sit in a fixed 800 x 800 container, so layoutScreen moves and scales them as one and
// their positions are set just once. World 1, at (0.265, 0.7), lands on (212, 560) inside it.
void SelectWorldScene::initWorldInfo() {
    Node* container = Node::create();
    container->setContentSize(Size(kPanelSide, kPanelSide));
    container->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(container);
    worlds = container;

    using namespace std::placeholders;
    const Widget::TouchCallback handlers[kWorldCount] = {
        std::bind(&SelectWorldScene::menuWorld1Callback, this, _1, _2),
        std::bind(&SelectWorldScene::menuWorld2Callback, this, _1, _2),
        std::bind(&SelectWorldScene::menuWorld3Callback, this, _1, _2),
        std::bind(&SelectWorldScene::menuWorld4Callback, this, _1, _2),
    };

    for (int w = 1; w <= kWorldCount; ++w) {
        const WorldLook& look = kWorlds[w - 1];
        // A locked world is never asked for its stars.
        const bool open = w == 1 || worldUnLocked(w);
        Layout* panel = Layout::create();
        panel->setBackGroundImage(open ? look.openPicture : look.lockedPicture);
        // The picture's own size becomes the panel's size, which the star's fractions are
        // multiplied by further down, so the picture must be set first.
        panel->setContentSize(panel->getBackGroundImageTextureSize());
        panel->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        panel->setPosition(look.place.x * kPanelSide, look.place.y * kPanelSide);
        panel->setName("world" + std::to_string(w));
        panel->setTag(w);
        container->addChild(panel, look.zOrder);
        // A locked world stops here with its picture only: no touch, no handler and no star count.
        if (!open) continue;

        panel->setTouchEnabled(true);
        panel->addTouchEventListener(handlers[w - 1]);
        Sprite* star = makeStarCount(w, look.count);
        const Size size = panel->getContentSize();
        star->setPosition(look.star.x * size.width, look.star.y * size.height);
        panel->addChild(star);
    }
}

void SelectWorldScene::layoutScreen(const ScreenArea& area) {
    // On an 800 x 1280 column at the origin with scale 1, the panel is centred at (400, 768) and
    // reaches down to 368, clear of the back button's centre at 256. The back button may be null
    // when its picture is missing.
    if (worlds) {
        worlds->setScale(area.scale);
        worlds->setPosition(area.at(0.5f, kPanelY));
    }
    if (back) back->setPosition(area.at(0.5f, kBackButtonY));
}

void SelectWorldScene::menuWorld1Callback(Ref* sender, Widget::TouchEventType type) { worldTouched(1, sender, type); }
void SelectWorldScene::menuWorld2Callback(Ref* sender, Widget::TouchEventType type) { worldTouched(2, sender, type); }
void SelectWorldScene::menuWorld3Callback(Ref* sender, Widget::TouchEventType type) { worldTouched(3, sender, type); }
void SelectWorldScene::menuWorld4Callback(Ref* sender, Widget::TouchEventType type) { worldTouched(4, sender, type); }

// Shared by the four world handlers. The press effect is relative: BEGAN adds 0.1 to the scale,
// and ENDED or CANCELED takes the same 0.1 off, so 1 goes to 1.1 and back to 1. A new way for a
// touch to end must undo it too.
void SelectWorldScene::worldTouched(int world, Ref* sender, Widget::TouchEventType type) {
    Node* panel = dynamic_cast<Node*>(sender);
    if (!panel) return;
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        playClick();
        panel->setScale(panel->getScale() + kPressGrow);
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::ENDED:
        panel->setScale(panel->getScale() - kPressGrow);
        // Tested after the scale is restored, so a picture released too late to leave does not
        // stay enlarged.
        if (!claimLeaving()) return;
        onPageEnd();
        router::goToLevelList(world);
        break;
    case Widget::TouchEventType::CANCELED:
        panel->setScale(panel->getScale() - kPressGrow);
        break;
    }
}

void SelectWorldScene::menuPreviousCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    // The order of the two tests matters: claimLeaving is reached only for ENDED. Calling it for
    // BEGAN or MOVED would use up the one way out before the finger lifts.
    if (type != Widget::TouchEventType::ENDED || !claimLeaving()) return;
    onPageEnd();
    router::goToMainMenu();
}

void SelectWorldScene::onBackKey() {
    // The claim comes before the sound and the page end, so repeated back keys during the fade do
    // nothing. The click is played here because a key has no BEGAN touch to play it.
    if (!claimLeaving()) return;
    onPageEnd();
    playClick();
    router::goToMainMenu();
}

void SelectWorldScene::onPageStart() { sendToHost("onPageStart", {{"page", "SelectWorldPage"}}); }

void SelectWorldScene::onPageEnd() { sendToHost("onPageEnd", {{"page", "SelectWorldPage"}}); }
