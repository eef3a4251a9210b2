#include "GameResultScene.h"

#include <algorithm>
#include <functional>

#include "AudioTools.h"
#include "Candy.h"
#include "Confetti.h"
#include "GameScale.h"
#include "HostBridge.h"
#include "LevelData.h"
#include "LevelTips.h"
#include "MapGrid.h"
#include "MaskScene.h"
#include "PlayFeel.h"
#include "PlayGameLayer.h"
#include "SceneFade.h"
#include "StageInfo.h"
#include "StageScene.h"

using namespace engine;

namespace {


// The goal row: icons of scale 0.8 centred in 320 x 60 units with gaps of 20.
const Size kGoalRowSize(320.f, 60.f);
constexpr float kGoalGap = 20.f;
constexpr float kGoalIconScale = 0.8f;
// A first-time tip under the goals panel: its height on the page, picture and gap in
// design units before the page scale, and the share of the width it may take.
constexpr float kTipY = 0.287f;
constexpr float kTipPictureHeight = 64.f;
constexpr float kTipGap = 14.f;
constexpr float kTipWidth = 0.92f;
// The win page's sugar bursts, over everything on the page.
constexpr int kCelebrationZ = 50;

constexpr float kWaveSeconds = 6.f;
const Size kWaveGrid(30.f, 10.f);
constexpr unsigned kWaves = 3;
constexpr float kWaveAmplitude = 5.f;      // design units

// The win page's stars: shown at three times their size, each shrinking into its slot.
constexpr float kStarStartScale = 3.f;
constexpr float kStarShrinkSeconds = 0.2f;
struct StarSlot {
    Vec2 place;        // fractions of the star panel
    float delay;       // seconds from the start of the page's fade-in
};
const StarSlot kStarSlots[3] = {{{0.2f, 0.7f}, 0.5f}, {{0.5f, 0.9f}, 0.9f}, {{0.8f, 0.7f}, 1.3f}};

// World 1's levels after which the player is asked to rate the game.
constexpr int kRateLevels[] = {5, 11, 21};

void playClick() { AudioTools::getInstance()->playerEffectMusic("music/click.mp3", 0); }

Sprite* addSprite(Node* parent, const char* file, const Vec2& position) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) sprite = Sprite::create();   // keeps the layout going; the engine logged the file
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

Vec2 within(Node* node, float fx, float fy) {
    const Size size = node->getContentSize();
    return Vec2(fx * size.width, fy * size.height);
}

// The name lets tests and tools find the button; touches still go to where it is drawn.
Button* addButton(Node* parent, const char* name, const char* normal, const char* pressed, const char* disabled,
                  const Vec2& position, float scale, const Widget::TouchCallback& callback) {
    Button* button = Button::create(normal, pressed, disabled);
    if (!button) {
        log("GameResultScene: button image %s is missing", normal);
        return nullptr;
    }
    button->setName(name);
    button->setTouchEnabled(true);
    button->setScale(scale);
    button->setPosition(position);
    button->addTouchEventListener(callback);
    parent->addChild(button);
    return button;
}

void fadeToLevel(float seconds, int world, int level) { fadeToScene(PlayGameLayer::createScene(world, level), seconds); }

// A run that draws nothing (the bot's games) gets the page's records and messages but
// not its pictures, buttons and animations.
bool pictureless() { return Director::getInstance()->arePicturesSkipped(); }

}  // namespace

Scene* GameResultScene::createGoalsScene(int world, int level) {
    Scene* scene = Scene::create();
    if (GameResultScene* layer = GameResultScene::create()) {
        layer->initGoals(world, level);
        scene->addChild(layer);
    }
    return scene;
}

Scene* GameResultScene::createScene(bool win, int world, int level, int score, int movesLeft, WinRecord record) {
    Scene* scene = Scene::create();
    if (GameResultScene* layer = GameResultScene::create()) {
        layer->winRecord = record;
        layer->initData(win, world, level, score, movesLeft);
        scene->addChild(layer);
    }
    return scene;
}

GameResultScene* GameResultScene::create() {
    GameResultScene* layer = new GameResultScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GameResultScene::init() {
    if (!Layer::init()) return false;
    setName("GameResultScene");
    if (pictureless()) return true;
    const Size win = Director::getInstance()->getWinSize();
    addSprite(this, "game/bg.jpg", Vec2(win.width / 2, win.height / 2));
    return true;
}

// ---------------------------------------------------------------- goals page

void GameResultScene::initGoals(int world_, int level_) {
    level = level_;
    world = world_;
    pageKind = kGoalsPage;
    const Size win = Director::getInstance()->getWinSize();

    Sprite* panel = addSprite(this, "gameresult/goals_bg.png", Vec2(0.5f * win.width, 0.6f * win.height));
    addSprite(panel, "gameresult/goals_rule_point.png", within(panel, 0.21f, 0.32f));
    addSprite(panel, "gameresult/goals_rule1_title.png", within(panel, 0.5f, 0.32f));
    addGoalRow(panel, within(panel, 0.5f, 0.26f));
    addSprite(panel, "gameresult/goals_rule_point.png", within(panel, 0.21f, 0.2f));
    addSprite(panel, "gameresult/goals_rule2_title.png", within(panel, 0.5f, 0.2f));
    addTip(Vec2(0.5f * win.width, kTipY * win.height));

    using namespace std::placeholders;
    Button* play = Button::create("gameresult/resume1.png", "gameresult/resume2.png", "");
    if (play) {
        play->setName("play");
        play->setTouchEnabled(true);
        play->setScale(getScaleWH());
        play->addTouchEventListener(std::bind(&GameResultScene::menuPlayCallback, this, _1, _2));
        NodeGrid* grid = NodeGrid::create();
        grid->addChild(play);
        grid->runAction(RepeatForever::create(Liquid::create(kWaveSeconds, kWaveGrid, kWaves, kWaveAmplitude)));
        grid->setPosition(0.5f * win.width, 0.2f * win.height);
        addChild(grid);
    } else {
        log("GameResultScene: gameresult/resume1.png is missing; the goals page has no play button");
    }

    onPageStart();
}

void GameResultScene::addTip(const Vec2& position) {
    // The level that first brings a mechanic explains it, until the level is passed.
    const LevelTip* tip = tipFor(world, level);
    if (!tip || getStageInfo(world, level).state == kStagePassed) return;
    Label* text = Label::createWithBMFont("gameresult/tip.fnt", tip->text);
    if (!text) return;
    Node* row = Node::create();
    row->setName("tip");
    Node* picture = tipPicture(tip->mechanic);
    float pictureWidth = 0;
    if (picture) {
        const Size size = picture->getContentSize();
        picture->setScale(kTipPictureHeight / std::max(1.f, size.height));
        pictureWidth = size.width * picture->getScale();
        row->addChild(picture);
    }
    row->addChild(text);
    const float gap = picture ? kTipGap : 0.f;
    const float width = pictureWidth + gap + text->getContentSize().width;
    if (picture) picture->setPosition(-width / 2 + pictureWidth / 2, 0);
    text->setPosition(-width / 2 + pictureWidth + gap + text->getContentSize().width / 2, 0);
    // the whole line fits the screen, and grows with it like the rest of the page
    const float room = kTipWidth * Director::getInstance()->getWinSize().width;
    row->setScale(std::min(getScaleWH(), room / std::max(1.f, width)));
    row->setPosition(position);
    addChild(row);
}

void GameResultScene::addGoalRow(Node* panel, const Vec2& position) {
    Node* row = Node::create();
    row->setContentSize(kGoalRowSize);
    row->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    row->setPosition(position);
    row->setName("goal_row");
    panel->addChild(row);

    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
    getTarget(world, level, candyGoals, mapGoals, keyGoals);
    const int n = int(candyGoals.size() + mapGoals.size() + keyGoals.size());
    if (n == 0) return;

    // Every icon is spaced as if it were as wide as a plain candy; the piece is only measured.
    float pieceWidth = 0.f;
    if (Node* piece = Candy::RandomCandy(0, 0, 1, false)) {
        piece->setScale(kGoalIconScale);
        pieceWidth = piece->getBoundingBox().size.width;
    }
    const float x0 = (kGoalRowSize.width - float(n - 1) * kGoalGap - float(n) * pieceWidth) / 2;

    auto value = [](const GoalRecord& goal, const char* key) {
        auto it = goal.find(key);
        return it == goal.end() ? 0 : it->second;
    };
    std::vector<Node*> icons;
    for (const GoalRecord& goal : candyGoals)
        icons.push_back(Candy::createCollectCandy(value(goal, "candy_type"), value(goal, "collects")));
    for (const GoalRecord& goal : mapGoals)
        icons.push_back(MapGrid::createCollectMap(value(goal, "map_type"), value(goal, "collects")));
    for (const GoalRecord& goal : keyGoals) icons.push_back(Candy::createCollectKey(value(goal, "collects")));

    for (size_t k = 0; k < icons.size(); ++k) {
        Node* icon = icons[k];
        if (!icon) continue;
        icon->setScale(kGoalIconScale);
        const float iconWidth = icon->getBoundingBox().size.width;
        icon->setPosition(iconWidth * float(2 * k + 1) / 2 + x0 + float(k) * kGoalGap, kGoalRowSize.height / 2);
        row->addChild(icon);
    }
}

void GameResultScene::menuPlayCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    fadeToLevel(kLongFadeTime, world, level);
}

// ---------------------------------------------------------------- result pages

void GameResultScene::initData(bool win, int world_, int level_, int score_, int movesLeft_) {
    level = level_;
    score = score_;
    movesLeft = movesLeft_;
    world = world_;
    if (win) {
        pageKind = kFinishPage;
        initSuccess();
        processStageInfo(score);
        sendToHost("submitLevel", {{"level", std::to_string(getTotalLevel(world, level))}});
        if (world == 1 && std::find(std::begin(kRateLevels), std::end(kRateLevels), level) != std::end(kRateLevels))
            openRateDialog();
    } else {
        pageKind = kFailPage;
        initFail();
    }
    sendToHost("showInterstitialsAds");
}

void GameResultScene::initSuccess() {
    if (pictureless()) {
        stars = starsForMovesLeft(movesLeft);
        onPageStart();
        return;
    }
    const Size win = Director::getInstance()->getWinSize();
    char text[32];

    Sprite* panel = addSprite(this, "gameresult/success_bg.png", Vec2(0.5f * win.width, 0.57f * win.height));

    Node* title = Node::create();
    title->setContentSize(Size(250.f, 61.f));
    title->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    title->setPosition(within(panel, 0.5f, 1.05f));   // overlaps the panel's top edge
    panel->addChild(title);
    addSprite(title, "gameresult/level_title.png", within(title, 0.24f, 0.5f));
    snprintf(text, sizeof text, "%d-%d", world, level);
    if (Label* number = Label::createWithBMFont("gameresult/score_num.fnt", text)) {
        number->setPosition(within(title, 0.85f, 0.5f));
        title->addChild(number);
    }

    // Placed by the panel's width on both axes.
    const float panelWidth = panel->getContentSize().width;
    Sprite* starPanel = addSprite(panel, "gameresult/star_panel.png", Vec2(0.5f * panelWidth, 0.76f * panelWidth));
    starPanel->setName("star_panel");

    using namespace std::placeholders;
    if (Button* rate = addButton(starPanel, "rate", "gameresult/rate_thumbs.png", "", "", within(starPanel, 0.5f, 0.43f), 1.f,
                                 std::bind(&GameResultScene::menuRateCallback, this, _1, _2))) {
        rate->runAction(RepeatForever::create(Sequence::create(
            ScaleTo::create(0.25f, 0.9f), ScaleTo::create(0.25f, 1.0f), ScaleTo::create(0.25f, 1.1f))));
    }
    for (const StarSlot& slot : kStarSlots)
        addSprite(starPanel, "gameresult/star1.png", within(starPanel, slot.place.x, slot.place.y));
    playStarAnimation(starPanel);
    celebrate(panel);

    snprintf(text, sizeof text, "%d", score);
    if (Label* scoreLabel = Label::createWithBMFont("gameresult/score_num.fnt", text)) {
        scoreLabel->setPosition(within(panel, 0.5f, 0.314f));
        scoreLabel->setName("score");
        panel->addChild(scoreLabel);
    }

    // The record still holds the best before this win.
    Sprite* bestTitle = addSprite(panel, "gameresult/bestscore_title.png", within(panel, 0.38f, 0.2f));
    snprintf(text, sizeof text, "%d", std::max(getBestScore(world, level), score));
    if (Label* best = Label::createWithBMFont("gameresult/bestscore_num.fnt", text)) {
        best->setPosition(within(bestTitle, 1.3f, 0.5f));
        best->setName("best_score");
        bestTitle->addChild(best);
    }

    const float scale = getScaleWH();
    const float buttonY = 0.15f * win.height;
    addButton(this, "level_list", "gameresult/menu1.png", "gameresult/menu2.png", "", Vec2(0.2f * win.width, buttonY), scale,
              std::bind(&GameResultScene::menuMainMenuCallback, this, _1, _2));
    addButton(this, "retry", "gameresult/retry1.png", "gameresult/retry2.png", "", Vec2(0.5f * win.width, buttonY), scale,
              std::bind(&GameResultScene::menuRetryCallback, this, _1, _2));
    nextButton = addButton(this, "next", "gameresult/resume1.png", "gameresult/resume2.png", "gameresult/resume3.png",
                           Vec2(0.8f * win.width, buttonY), scale,
                           std::bind(&GameResultScene::menuNextCallback, this, _1, _2));

    onPageStart();
}

void GameResultScene::celebrate(Node* panel) {
    // Two bursts of sugar from the panel's upper corners; nothing waits for them.
    const Size size = panel->getContentSize();
    const bool reduced = feel::reduceMotion();
    const unsigned seed = unsigned(world * 1000 + level);
    for (int side = 0; side < 2; ++side) {
        const Vec2 from = panel->convertToWorldSpace(Vec2(size.width * (side ? 0.85f : 0.15f), size.height * 0.9f));
        if (Node* burst = makeSugarBurst(convertToNodeSpace(from), size.width * getScaleWH(), seed + side, reduced)) {
            burst->setName("celebration");
            addChild(burst, kCelebrationZ);
        }
    }
}

void GameResultScene::playStarAnimation(Node* starPanel) {
    stars = starsForMovesLeft(movesLeft);

    for (int i = 0; i < stars; ++i) {
        const StarSlot& slot = kStarSlots[i];
        Sprite* star = addSprite(starPanel, "gameresult/star2.png", within(starPanel, slot.place.x, slot.place.y));
        star->setName("earned_star");
        star->setScale(kStarStartScale);
        if (i == 0) {
            star->runAction(Sequence::create(DelayTime::create(slot.delay),
                                             ScaleTo::create(kStarShrinkSeconds, 1.0f)));
        } else {
            star->setVisible(false);
            star->runAction(Sequence::create(DelayTime::create(slot.delay),
                                             CallFuncN::create([this](Node* node) { showStarCallback(node); }),
                                             ScaleTo::create(kStarShrinkSeconds, 1.0f)));
        }
    }
}

void GameResultScene::showStarCallback(Node* node) {
    if (node) node->setVisible(true);
}

void GameResultScene::processStageInfo(int newScore) {
    // The game's last level: nothing comes after it.
    if (level >= getWorldStageCount(world) && world >= kWorldCount && nextButton) {
        nextButton->setTouchEnabled(false);
        nextButton->setBright(false);
    }
    // The play screen stores a win at the moment it is won; a page shown otherwise
    // stores it here. The page then shows what the store holds.
    if (winRecord == WinRecord::kStoreOnPage)
        winRecord = saveWonLevel(world, level, stars, newScore) ? WinRecord::kStored : WinRecord::kRefused;
}

void GameResultScene::initFail() {
    if (pictureless()) {
        onPageStart();
        return;
    }
    const Size win = Director::getInstance()->getWinSize();
    Sprite* panel = addSprite(this, "gameresult/fail_bg.png", Vec2(0.5f * win.width, 0.6f * win.height));
    addSprite(panel, "gameresult/fail_forbid.png", within(panel, 0.5f, 0.713f));
    addSprite(panel, "gameresult/rule_point.png", within(panel, 0.21f, 0.32f));
    addSprite(panel, "gameresult/rule1_title.png", within(panel, 0.5f, 0.32f));
    addGoalRow(panel, within(panel, 0.5f, 0.26f));
    addSprite(panel, "gameresult/rule_point.png", within(panel, 0.21f, 0.2f));
    addSprite(panel, "gameresult/rule2_title.png", within(panel, 0.5f, 0.2f));

    using namespace std::placeholders;
    const float scale = getScaleWH();
    addButton(this, "level_list", "gameresult/menu1.png", "gameresult/menu2.png", "", Vec2(0.3f * win.width, 0.2f * win.height),
              scale, std::bind(&GameResultScene::menuMainMenuCallback, this, _1, _2));
    addButton(this, "retry", "gameresult/retry1.png", "gameresult/retry2.png", "", Vec2(0.7f * win.width, 0.2f * win.height),
              scale, std::bind(&GameResultScene::menuRetryCallback, this, _1, _2));

    onPageStart();
}

void GameResultScene::openRateDialog() {
    if (pictureless()) return;
    if (MaskScene* dialog = MaskScene::create()) addChild(dialog);
}

bool GameResultScene::beginLeaving() {
    // A second release while the fade is asked for must not send a second page end.
    if (leaving) return false;
    leaving = true;
    onPageEnd();
    playClick();
    return true;
}

void GameResultScene::menuMainMenuCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    fadeToScene(StageScene::createScene(world), kLongFadeTime);
}

void GameResultScene::menuRetryCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    fadeToLevel(kLongFadeTime, world, level);
}

void GameResultScene::menuNextCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !beginLeaving()) return;
    int nextWorld = world, nextLevel = level + 1;
    if (level >= getWorldStageCount(world)) {
        nextWorld = world + 1;
        nextLevel = 1;
    }
    fadeToScene(createGoalsScene(nextWorld, nextLevel));
}

void GameResultScene::menuRateCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type == Widget::TouchEventType::ENDED) sendToHost("rate");
}

void GameResultScene::onPageStart() {
    sendToHost("onPageStart", {{"page", pageName()}});
}

void GameResultScene::onPageEnd() {
    sendToHost("onPageEnd", {{"page", pageName()}});
}

const char* GameResultScene::pageName() const {
    switch (pageKind) {
    case kFailPage: return "FailPage";
    case kFinishPage: return "FinishPage";
    default: return "GoalsPage";
    }
}
