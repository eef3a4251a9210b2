#include "StageScene.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "AudioTools.h"
#include "HostBridge.h"
#include "LevelData.h"
#include "ScreenRouter.h"

using namespace engine;

namespace {

const Size kListSize(800.f, 840.f);      // design units, before the screen's scale
constexpr float kListRaise = 70.f;       // design units above the column's centre, before the scale
constexpr float kItemsMargin = -10.f;    // each item overlaps the one above it
constexpr float kBackButtonY = 0.15f;    // fraction of the column's height
constexpr float kBackButtonRoom = 60.f;  // design units, before the scale, from the back button's centre to the list
constexpr float kPressGrow = 0.1f;
constexpr float kStarGap = 20.f;         // design units between the stars of an item
// The best-score slot drawn on an open item: 230 of the item's 800 wide, less a margin
// of 16 on each side; a longer number is shrunk to fit instead of running over its edges.
constexpr float kBestScoreRoom = 198.f / 800.f;

const Size kWaveGrid(10.f, 10.f);        // the back button's wobble

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

// Gives an empty sprite when the picture is missing, so callers can name, place and add the result
// without a null test.
Sprite* spriteOrEmpty(const char* file) {
    if (Sprite* sprite = Sprite::create(file)) return sprite;
    return Sprite::create();
}

// Number, best score, stars and badge on an item's background.
void decorateItem(Sprite* background, int level, const StageInfo& record) {
    // Places below are fractions of this size, so the decorations follow the background picture.
    const Size size = background->getContentSize();
    const bool locked = record.state == kStageLocked;
    char text[32];
    // Padded to two digits: level 7 reads "07", level 12 reads "12".
    snprintf(text, sizeof text, "%02d", level);
    if (Label* number = Label::createWithBMFont(locked ? "stage/levellock_num.fnt" : "stage/levelunlock_num.fnt",
                                                text, TextHAlignment::LEFT)) {
        number->setPosition(0.153f * size.width, 0.58f * size.height);
        background->addChild(number);
    }
    log("world:%d,level:%d,starcount:%d,isPass:%d", record.world, record.level, record.stars, record.state);
    // A locked item shows its number and nothing more.
    if (locked) return;

    snprintf(text, sizeof text, "%d", record.bestScore);
    if (Label* best = Label::createWithBMFont("gameresult/score_num.fnt", text)) {
        best->setName("best_score");
        best->setPosition(0.4f * size.width, 0.44f * size.height);
        // On an item 800 wide the room is 198, so a number 264 wide is drawn at 0.75. One that
        // fits keeps its full size.
        const float room = kBestScoreRoom * size.width, width = best->getContentSize().width;
        if (width > room) best->setScale(room / width);
        background->addChild(best);
    }
    // With 2 stars the first two are lit and the third is not. A record holding more than 3 still
    // draws three.
    for (int i = 1; i <= 3; ++i) {
        Sprite* star = spriteOrEmpty(record.stars >= i ? "stage/star_1.png" : "stage/star_2.png");
        star->setName(record.stars >= i ? "star_on" : "star_off");
        // On an item 800 wide with star pictures 60 wide, the stars stand at x = 512, 592 and 672.
        star->setPosition(0.64f * size.width + (star->getContentSize().width + kStarGap) * float(i - 1),
                          0.6f * size.height);
        background->addChild(star);
    }
    // A passed level gets no badge; it marks levels that are open but not yet won.
    if (record.state == kStageOpen) {
        Sprite* badge = spriteOrEmpty("stage/new_level.png");
        badge->setName("new_level");
        badge->setPosition(0.88f * size.width, 0.75f * size.height);
        background->addChild(badge);
    }
}

}  // namespace

Scene* StageScene::createScene(int world) {
    Scene* scene = Scene::create();
    if (StageScene* layer = StageScene::create()) {
        // Needs the list that init made, so it comes after create. A layer from create alone has
        // an empty list.
        layer->setWorldIndex(world);
        scene->addChild(layer);
    }
    return scene;
}

StageScene* StageScene::create() {
    StageScene* layer = new StageScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // init failed before the layer was handed to the pool, so it is freed directly; the destructor
    // unregisters the key listener.
    delete layer;
    return nullptr;
}

bool StageScene::init() {
    if (!Layer::init()) return false;
    setName("StageScene");
    addBackground("stage/bg.png");

    listView = ListView::create();
    listView->setDirection(ListView::Direction::VERTICAL);
    listView->setTouchEnabled(true);
    listView->setBounceEnabled(true);
    listView->setContentSize(kListSize);
    listView->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    listView->setGravity(ListView::Gravity::CENTER_VERTICAL);
    listView->setItemsMargin(kItemsMargin);
    addChild(listView);

    using namespace std::placeholders;
    back = addWavingButton("previous", "stage/previous.png", kWaveGrid,
                           std::bind(&StageScene::menuPreviousCallback, this, _1, _2));
    relayout();

    onPageStart();
    return true;
}

void StageScene::layoutScreen(const ScreenArea& area) {
    const Vec2 backPlace = area.at(0.5f, kBackButtonY);
    if (back) back->setPosition(backPlace);
    if (!listView) return;
    // The list is as on an upright phone, but never taller than the room between the
    // safe area's top and the back button.
    const float top = area.safe.getMaxY();
    const float bottom = backPlace.y + kBackButtonRoom * area.scale;
    const Vec2 centre(area.at(0.5f, 0.5f).x, area.at(0.5f, 0.5f).y + kListRaise * area.scale);
    float scale = area.scale;
    const float halfHeight = kListSize.height / 2;
    if (centre.y + halfHeight * scale > top || centre.y - halfHeight * scale < bottom) {
        // Fit what room there is: shrink the list's height, keep its width and scale.
        const float room = std::max(0.f, top - bottom) / scale;
        listView->setContentSize(Size(kListSize.width, std::min(kListSize.height, room)));
        listView->setPosition(area.at(0.5f, 0.f).x, bottom + listView->getContentSize().height * scale / 2);
    } else {
        listView->setContentSize(kListSize);
        listView->setPosition(centre);
    }
    listView->setScale(scale);
}

void StageScene::setWorldIndex(int world) {
    // Set before the items are built, since loading the records reads it. Call this once per
    // layer: initStageItem appends to the list and does not empty it.
    worldIndex = world;
    initStageItem();
}

void StageScene::loadStageInfo(StageInfo* records, int count) {
    for (int i = 0; i < count; ++i) records[i] = getStageInfo(worldIndex, i + 1);
    // Opening a world's list is what makes its first level playable.
    if (count > 0 && records[0].state == kStageLocked) {
        unLockStageLevel(records[0]);
        records[0] = getStageInfo(worldIndex, 1);
        records[0].state = std::min(records[0].state, kStageOpen);   // playable even when the disk refused
    }
}

void StageScene::initStageItem() {
    const int count = getWorldStageCount(worldIndex);
    // Returns before the count becomes a vector size, where a negative number would turn into a
    // huge one.
    if (count <= 0) {
        log("StageScene: world %d has no levels", worldIndex);
        return;
    }
    std::vector<StageInfo> records(static_cast<size_t>(count));
    // Loaded before any item is made, so a first level opened just now is already drawn as open.
    loadStageInfo(records.data(), count);

    using namespace std::placeholders;
    for (int n = 1; n <= count; ++n) {
        const StageInfo& record = records[size_t(n - 1)];
        Sprite* background =
            spriteOrEmpty(record.state == kStageLocked ? "stage/lock_bg.png" : "stage/unlock_bg.png");
        // The item takes the background's size, which makes the touch area match the picture.
        const Size size = background->getContentSize();
        Layout* item = Layout::create();
        item->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        item->setContentSize(size);
        // Locked items take touches too; listItemTouchCallback turns them away.
        item->setTouchEnabled(true);
        item->addTouchEventListener(std::bind(&StageScene::listItemTouchCallback, this, _1, _2));
        // The callback gets the level number back from this tag.
        item->setTag(n);
        item->setName("level" + std::to_string(n));   // scripts and tests aim at it by name
        background->setPosition(size.width / 2, size.height / 2);
        item->addChild(background);
        decorateItem(background, n, record);
        listView->pushBackCustomItem(item);
    }
}

void StageScene::listItemTouchCallback(Ref* sender, Widget::TouchEventType type) {
    Node* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    const int level = item->getTag();
    if (getStageInfo(worldIndex, level).state == kStageLocked) return;
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        log("TOUCH_EVENT_BEGAN");
        break;
    case Widget::TouchEventType::MOVED:
        log("TOUCH_EVENT_MOVED");
        break;
    case Widget::TouchEventType::ENDED:
        log("TOUCH_EVENT_ENDED");
        if (!claimLeaving()) return;
        onPageEnd();
        playClick();
        item->setScale(item->getScale() + kPressGrow);
        router::goToGoals(LevelRef::of(worldIndex, level));
        break;
    case Widget::TouchEventType::CANCELED:
        log("TOUCH_EVENT_CANCELED");
        break;
    }
}

void StageScene::menuPreviousCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type != Widget::TouchEventType::ENDED || !claimLeaving()) return;
    onPageEnd();
    leaveToWorlds();
}

void StageScene::onBackKey() {
    if (!claimLeaving()) return;
    onPageEnd();
    playClick();
    leaveToWorlds();
}

void StageScene::leaveToWorlds() {
    router::goToWorlds();
}

void StageScene::onPageStart() { sendToHost("onPageStart", {{"page", "StagePage"}}); }

void StageScene::onPageEnd() { sendToHost("onPageEnd", {{"page", "StagePage"}}); }
