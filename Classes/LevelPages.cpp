#include "LevelPages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioTools.h"
#include "Candy.h"
#include "Confetti.h"
#include "GameResultScene.h"
#include "HostBridge.h"
#include "LevelData.h"
#include "LevelTips.h"
#include "MapGrid.h"
#include "MaskScene.h"
#include "PlayFeel.h"
#include "ScreenRouter.h"
#include "StageInfo.h"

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

// The goals page's Play button wobbles on a grid of this many cells.
const Size kWaveGrid(30.f, 10.f);

// Where each page's panel and buttons sit, as fractions of the screen's column.
constexpr float kGoalsPanelY = 0.6f;
constexpr float kGoalsPlayY = 0.2f;
constexpr float kWinPanelY = 0.57f;
constexpr float kWinButtonsY = 0.15f;
constexpr float kSaveNoticeY = 0.245f;   // between the panel and the buttons
constexpr float kFailPanelY = 0.6f;
constexpr float kFailButtonsY = 0.2f;

// The win page's stars: shown at three times their size, each shrinking into its slot.
constexpr float kStarStartScale = 3.f;
constexpr float kStarShrinkSeconds = 0.2f;
struct StarSlot {
    Vec2 place;        // fractions of the star panel
    float delay;       // seconds from the start of the page's fade-in
};
const StarSlot kStarSlots[3] = {{{0.2f, 0.7f}, 0.5f}, {{0.5f, 0.9f}, 0.9f}, {{0.8f, 0.7f}, 1.3f}};

// Over the stars in the star panel.
constexpr int kRateZ = 5;
// Behind the win panel: the sugar bursts fly out around it and never over its title,
// stars or numbers.
constexpr int kBurstBehindPanelZ = -1;
// The goals page's two lines under its goals: the move limit and what three stars take.
constexpr float kMoveLimitY = 0.092f;
constexpr float kThreeStarsY = 0.048f;
constexpr float kStakesScale = 0.85f;
constexpr float kStakesWidth = 0.86f;
// The win page's score counts up from 0 once the page has faded in.
constexpr float kScoreCountDelay = 0.5f;
constexpr float kScoreCountSeconds = 1.0f;
// The fail page's line of how close the player came: its height on the panel and the
// share of the panel's width it may take.
constexpr float kHowCloseY = 0.1f;
constexpr float kHowCloseWidth = 0.9f;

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
                  const Widget::TouchCallback& callback) {
    Button* button = Button::create(normal, pressed, disabled);
    if (!button) {
        log("GameResultScene: button image %s is missing", normal);
        return nullptr;
    }
    button->setName(name);
    button->setTouchEnabled(true);
    button->addTouchEventListener(callback);
    parent->addChild(button);
    return button;
}

// A run that draws nothing (the bot's games) gets the page's records and messages but
// not its pictures, buttons and animations.
bool pictureless() { return Director::getInstance()->arePicturesSkipped(); }

LevelRef levelOf(const LevelPage& page) { return router::levelAt(page.getWorld(), page.getLevel()); }

}  // namespace

// ---------------------------------------------------------------- shared

Node* LevelPage::addGoalRow(Node* panel, const Vec2& position) const {
    Node* row = Node::create();
    row->setContentSize(kGoalRowSize);
    row->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    row->setPosition(position);
    row->setName("goal_row");
    panel->addChild(row);

    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
    getTarget(world, level, candyGoals, mapGoals, keyGoals);
    const int n = int(candyGoals.size() + mapGoals.size() + keyGoals.size());
    if (n == 0) return row;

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
    return row;
}

void LevelPage::menuLevelListCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !screen->beginLeaving()) return;
    screen->leaveToLevelList();
}

void LevelPage::menuPlayLevelCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED || !screen->beginLeaving()) return;
    router::goToPlay(levelOf(*this), kLongFadeTime);
}

// ---------------------------------------------------------------- goals page

int GoalsPage::kind() const { return GameResultScene::kGoalsPage; }

void GoalsPage::build(GameResultScene& shown) {
    screen = &shown;
    panel = addSprite(screen, "gameresult/goals_bg.png", Vec2::ZERO);
    panel->setName("goals_card");
    addSprite(panel, "gameresult/goals_rule_point.png", within(panel, 0.21f, 0.32f));
    addSprite(panel, "gameresult/goals_rule1_title.png", within(panel, 0.5f, 0.32f));
    addGoalRow(panel, within(panel, 0.5f, 0.26f));
    addSprite(panel, "gameresult/goals_rule_point.png", within(panel, 0.21f, 0.2f));
    addSprite(panel, "gameresult/goals_rule2_title.png", within(panel, 0.5f, 0.2f))->setName("moves_rule");
    addStakes();
    addTip();

    using namespace std::placeholders;
    play = screen->addWavingButton("play", "gameresult/resume1.png", kWaveGrid,
                                   std::bind(&GoalsPage::menuPlayLevelCallback, this, _1, _2), 1.f,
                                   "gameresult/resume2.png");
    screen->onPageStart();
}

std::string movesText(int moves) { return std::to_string(moves) + (moves == 1 ? " move" : " moves"); }

std::string threeStarsText() {
    // The fewest moves left that the star rule gives three stars for.
    int needed = 0;
    while (needed < 100 && starsForMovesLeft(needed) < 3) ++needed;
    return "3 stars: finish with " + movesText(needed) + " left";
}

void GoalsPage::addStakes() {
    // What the level gives to reach its goals, and what three stars take, under the goals.
    LevelRecord file;
    ::getLevel(world, level, file);
    const float room = kStakesWidth * panel->getContentSize().width;
    const struct {
        const char* name;
        std::string words;
        float y;
    } lines[] = {{"move_limit", movesText(std::max(0, file.moves)), kMoveLimitY},
                 {"three_stars", threeStarsText(), kThreeStarsY}};
    for (const auto& line : lines) {
        Label* label = Label::createWithBMFont("gameresult/tip.fnt", line.words);
        if (!label) continue;
        label->setName(line.name);
        label->setPosition(within(panel, 0.5f, line.y));
        label->setScale(std::min(kStakesScale, room / std::max(1.f, label->getContentSize().width)));
        panel->addChild(label);
    }
}

void GoalsPage::addTip() {
    // The level that first brings a mechanic explains it, until the level is passed.
    const LevelTip* shown = tipFor(world, level);
    if (!shown || getStageInfo(world, level).state == kStagePassed) return;
    Label* text = Label::createWithBMFont("gameresult/tip.fnt", shown->text);
    if (!text) return;
    Node* row = Node::create();
    row->setName("tip");
    Node* picture = tipPicture(shown->mechanic);
    float pictureWidth = 0;
    if (picture) {
        const Size size = picture->getContentSize();
        picture->setScale(kTipPictureHeight / std::max(1.f, size.height));
        pictureWidth = size.width * picture->getScale();
        row->addChild(picture);
    }
    row->addChild(text);
    const float gap = picture ? kTipGap : 0.f;
    tipWidth = pictureWidth + gap + text->getContentSize().width;
    if (picture) picture->setPosition(-tipWidth / 2 + pictureWidth / 2, 0);
    text->setPosition(-tipWidth / 2 + pictureWidth + gap + text->getContentSize().width / 2, 0);
    screen->addChild(row);
    tip = row;
}

void GoalsPage::layout(const ScreenArea& area) {
    place(panel, area.at(0.5f, kGoalsPanelY), area.panelScale(panel ? panel->getContentSize().width : 0.f));
    if (tip) {
        // The whole line fits the safe area, and grows with it like the rest of the page.
        const float room = kTipWidth * area.safe.size.width;
        place(tip, area.at(0.5f, kTipY), std::min(area.scale, room / std::max(1.f, tipWidth)));
    }
    if (play) {
        play->setPosition(area.at(0.5f, kGoalsPlayY));
        if (Node* button = play->getChildByName("play")) button->setScale(area.scale);
    }
}

// ---------------------------------------------------------------- win page

int WinPage::kind() const { return GameResultScene::kFinishPage; }

void WinPage::build(GameResultScene& shown) {
    screen = &shown;
    starCount = starsForMovesLeft(movesLeft);
    if (!pictureless()) buildPictures();
    screen->onPageStart();
    storeProgress();
    if (record == WinRecord::kRefused) showSaveNotice();
    if (world >= 1) sendToHost("submitLevel", {{"level", std::to_string(getTotalLevel(world, level))}});
    if (world == 1 && std::find(std::begin(kRateLevels), std::end(kRateLevels), level) != std::end(kRateLevels))
        openRateDialog();
}

void WinPage::buildPictures() {
    char text[32];
    panel = addSprite(screen, "gameresult/success_bg.png", Vec2::ZERO);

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
    if (Button* rate = addButton(starPanel, "rate", "gameresult/rate_thumbs.png", "", "",
                                 std::bind(&WinPage::menuRateCallback, this, _1, _2))) {
        rate->setPosition(within(starPanel, 0.5f, 0.43f));
        rate->setLocalZOrder(kRateZ);   // over the stars while they shrink into their slots
        rate->runAction(RepeatForever::create(Sequence::create(
            ScaleTo::create(0.25f, 0.9f), ScaleTo::create(0.25f, 1.0f), ScaleTo::create(0.25f, 1.1f))));
    }
    for (const StarSlot& slot : kStarSlots)
        addSprite(starPanel, "gameresult/star1.png", within(starPanel, slot.place.x, slot.place.y));
    playStarAnimation(starPanel);

    if (Label* scoreLabel = Label::createWithBMFont("gameresult/score_num.fnt", "0")) {
        scoreLabel->setPosition(within(panel, 0.5f, 0.314f));
        scoreLabel->setName("score");
        panel->addChild(scoreLabel);
        countUpScore(scoreLabel);
    }

    // The record still holds the best before this win.
    Sprite* bestTitle = addSprite(panel, "gameresult/bestscore_title.png", within(panel, 0.38f, 0.2f));
    snprintf(text, sizeof text, "%d", std::max(getBestScore(world, level), score));
    if (Label* best = Label::createWithBMFont("gameresult/bestscore_num.fnt", text)) {
        best->setPosition(within(bestTitle, 1.3f, 0.5f));
        best->setName("best_score");
        bestTitle->addChild(best);
    }

    levelList = addButton(screen, "level_list", "gameresult/menu1.png", "gameresult/menu2.png", "",
                          std::bind(&WinPage::menuLevelListCallback, this, _1, _2));
    retry = addButton(screen, "retry", "gameresult/retry1.png", "gameresult/retry2.png", "",
                      std::bind(&WinPage::menuPlayLevelCallback, this, _1, _2));
    next = addButton(screen, "next", "gameresult/resume1.png", "gameresult/resume2.png", "gameresult/resume3.png",
                     std::bind(&WinPage::menuNextCallback, this, _1, _2));
    // The bursts start from the panel: it must be in place first.
    screen->relayout();
    celebrate();
}

void WinPage::layout(const ScreenArea& area) {
    if (!panel) return;
    place(panel, area.at(0.5f, kWinPanelY), area.panelScale(panel->getContentSize().width));
    place(levelList, area.at(0.2f, kWinButtonsY), area.scale);
    place(retry, area.at(0.5f, kWinButtonsY), area.scale);
    place(next, area.at(0.8f, kWinButtonsY), area.scale);
    place(saveNotice, area.at(0.5f, kSaveNoticeY), area.scale);
    if (auto* dialog = dynamic_cast<MaskScene*>(screen->getChildByName("MaskScene"))) dialog->place(area);
}

void WinPage::countUpScore(Label* label) {
    // From 0 to the score the level ended with, easing out; with motion reduced it stands
    // at once.
    const int shown = score;
    if (feel::reduceMotion() || shown <= 0) {
        label->setString(std::to_string(shown));
        return;
    }
    auto elapsed = std::make_shared<float>(-kScoreCountDelay);
    label->schedule(
        [label, shown, elapsed](float dt) {
            *elapsed += dt;
            const float t = std::min(1.f, std::max(0.f, *elapsed / kScoreCountSeconds));
            const float eased = 1.f - (1.f - t) * (1.f - t) * (1.f - t);
            label->setString(std::to_string(int(std::lround(float(shown) * eased))));
            if (t >= 1.f) label->unschedule("count_up");
        },
        0.f, "count_up");
}

void WinPage::celebrate() {
    // Two bursts of sugar from the panel's upper corners; nothing waits for them.
    const Size size = panel->getContentSize();
    const bool reduced = feel::reduceMotion();
    const unsigned seed = unsigned(world * 1000 + level);
    for (int side = 0; side < 2; ++side) {
        const Vec2 from(size.width * (side ? 0.85f : 0.15f), size.height * 0.9f);
        if (Node* burst = makeSugarBurst(from, size.width, seed + side, reduced)) {
            burst->setName("celebration");
            panel->addChild(burst, kBurstBehindPanelZ);
        }
    }
}

void WinPage::playStarAnimation(Node* starPanel) {
    for (int i = 0; i < starCount; ++i) {
        const StarSlot& slot = kStarSlots[i];
        Sprite* star = addSprite(starPanel, "gameresult/star2.png", within(starPanel, slot.place.x, slot.place.y));
        star->setName("earned_star");
        star->setScale(kStarStartScale);
        // each star rings as it lands in its slot
        auto ring = CallFunc::create([] { AudioTools::getInstance()->playerEffectMusic("music/star.mp3", 0); });
        if (i == 0) {
            star->runAction(Sequence::create(DelayTime::create(slot.delay),
                                             ScaleTo::create(kStarShrinkSeconds, 1.0f), ring));
        } else {
            star->setVisible(false);
            star->runAction(Sequence::create(DelayTime::create(slot.delay),
                                             CallFuncN::create([](Node* node) { if (node) node->setVisible(true); }),
                                             ScaleTo::create(kStarShrinkSeconds, 1.0f), ring));
        }
    }
}

void WinPage::storeProgress() {
    // The game's last level, and a level given as text: nothing comes after it.
    if (router::nextLevel(levelOf(*this)).level == 0 && next) {
        next->setTouchEnabled(false);
        next->setBright(false);
    }
    // The play screen stores a win at the moment it is won; a page shown otherwise stores
    // it here (a given level is not one of the game's: it has no record to keep). The
    // page then shows what the store holds.
    if (record == WinRecord::kStoreOnPage && world >= 1)
        record = saveWonLevel(world, level, starCount, score) ? WinRecord::kStored : WinRecord::kRefused;
}

// The stars are earned, but the disk refused them (full, read-only, out of descriptors):
// the player is told, not left to find the level unpassed next time.
void WinPage::showSaveNotice() {
    engine::logWarning("result: level %d-%d was won, but its progress could not be saved", world, level);
    if (pictureless()) return;
    if (Label* notice = Label::createWithBMFont("gameresult/tip.fnt", "Progress could not be saved")) {
        notice->setName("save_notice");
        saveNotice = notice;
        screen->addChild(notice);   // before the rate dialog, which covers it
        screen->relayout();
    }
}

void WinPage::openRateDialog() {
    if (pictureless()) return;
    if (MaskScene* dialog = MaskScene::create()) {
        screen->addChild(dialog);
        dialog->place(screenArea());
    }
}

void WinPage::menuNextCallback(Ref* sender, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    const LevelRef after = router::nextLevel(levelOf(*this));
    if (after.level == 0 || !screen->beginLeaving()) return;
    router::goToGoals(after);
}

void WinPage::menuRateCallback(Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::BEGAN) playClick();
    if (type == Widget::TouchEventType::ENDED) sendToHost("rate");
}

// ---------------------------------------------------------------- fail page

int FailPage::kind() const { return GameResultScene::kFailPage; }

void FailPage::build(GameResultScene& shown) {
    screen = &shown;
    if (!pictureless()) {
        panel = addSprite(screen, "gameresult/fail_bg.png", Vec2::ZERO);
        addSprite(panel, "gameresult/fail_forbid.png", within(panel, 0.5f, 0.713f));
        addSprite(panel, "gameresult/rule_point.png", within(panel, 0.21f, 0.32f));
        addSprite(panel, "gameresult/rule1_title.png", within(panel, 0.5f, 0.32f));
        addGoalRow(panel, within(panel, 0.5f, 0.26f));
        addSprite(panel, "gameresult/rule_point.png", within(panel, 0.21f, 0.2f));
        addSprite(panel, "gameresult/rule2_title.png", within(panel, 0.5f, 0.2f));
        addHowClose();

        using namespace std::placeholders;
        levelList = addButton(screen, "level_list", "gameresult/menu1.png", "gameresult/menu2.png", "",
                              std::bind(&FailPage::menuLevelListCallback, this, _1, _2));
        retry = addButton(screen, "retry", "gameresult/retry1.png", "gameresult/retry2.png", "",
                          std::bind(&FailPage::menuPlayLevelCallback, this, _1, _2));
    }
    screen->onPageStart();
}

namespace {

// How a goal's pieces are called, one and many.
struct GoalName {
    const char* one;
    const char* many;
};

GoalName candyName(int type) {
    static const GoalName kCandies[] = {{"red candy", "red candies"},       {"orange candy", "orange candies"},
                                        {"yellow candy", "yellow candies"}, {"green candy", "green candies"},
                                        {"blue candy", "blue candies"},     {"purple candy", "purple candies"}};
    if (type >= 1 && type <= 6) return kCandies[type - 1];
    if (type >= 9 && type <= 11) return {"cake", "cakes"};
    return {"piece", "pieces"};
}

GoalName cellName(int type) {
    if (type == 5) return {"donut", "donuts"};
    return {"layer", "layers"};
}

int goalValue(const GoalRecord& goal, const char* key) {
    auto it = goal.find(key);
    return it == goal.end() ? 0 : it->second;
}

}  // namespace

std::string howCloseText(const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
                         const std::vector<GoalRecord>& keyGoals, const std::vector<int>& goalsLeft) {
    std::vector<GoalName> names;
    for (const GoalRecord& goal : candyGoals) names.push_back(candyName(goalValue(goal, "candy_type")));
    for (const GoalRecord& goal : mapGoals) names.push_back(cellName(goalValue(goal, "map_type")));
    for (size_t k = 0; k < keyGoals.size(); ++k) names.push_back({"key", "keys"});
    if (goalsLeft.size() != names.size()) return "";   // not this level's goals
    std::string parts;
    int open = 0, missing = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const int left = goalsLeft[i];
        if (left <= 0) continue;
        if (!parts.empty()) parts += ", ";
        parts += std::to_string(left) + " more " + (left == 1 ? names[i].one : names[i].many);
        ++open;
        missing += left;
    }
    if (open == 0) return "";
    if (open == 1 && missing <= 3) return "Only " + parts + "!";
    return "Still to go: " + parts;
}

void FailPage::addHowClose() {
    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
    getTarget(world, level, candyGoals, mapGoals, keyGoals);
    const std::string words = howCloseText(candyGoals, mapGoals, keyGoals, goalsLeft);
    if (words.empty()) return;
    Label* line = Label::createWithBMFont("gameresult/tip.fnt", words);
    if (!line) return;
    line->setName("how_close");
    line->setPosition(within(panel, 0.5f, kHowCloseY));
    const float room = kHowCloseWidth * panel->getContentSize().width;
    line->setScale(std::min(1.f, room / std::max(1.f, line->getContentSize().width)));
    panel->addChild(line);
}

void FailPage::layout(const ScreenArea& area) {
    if (!panel) return;
    place(panel, area.at(0.5f, kFailPanelY), area.panelScale(panel->getContentSize().width));
    place(levelList, area.at(0.3f, kFailButtonsY), area.scale);
    place(retry, area.at(0.7f, kFailButtonsY), area.scale);
}
