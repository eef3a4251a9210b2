/*
 * Lays out the pictures, labels and pause button around the board and keeps the goal icons that
 * record progress. buildPlayHud adds its nodes to the screen, has GoalIcons::build fill the goal
 * panel, and hands back the two number labels that showNumber rewrites later. The collect methods
 * pass counts to the matching icons, and allMet and open read the progress back from those same
 * icons, so no second tally is kept here. A missing image or font leaves a gap instead of stopping
 * the build.
 */
#include "PlayHud.h"

#include <cstdio>
#include <string>

#include "Candy.h"
#include "GameScale.h"
#include "MapGrid.h"

using namespace engine;

namespace {

std::string number(int value) {
    // An int needs at most 11 characters plus the terminator, so 32 is ample.
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// An image, or an empty sprite when it is missing (the engine logs the name), so the
// panels placed in it still exist.
Sprite* imageOrEmpty(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    return sprite ? sprite : Sprite::create();
}

// A point inside the node as fractions of its content size: (0.5, 0.4) of a 200 by 100 panel gives
// (100, 40).
Vec2 at(const Node* node, float fx, float fy) {
    return Vec2(node->getContentSize().width * fx, node->getContentSize().height * fy);
}

// A panel of the top bar's right column (at height `panelY` of the bar) with a number
// label in it at (labelX, labelY) of the panel; the label, or null if its font is missing.
Label* addNumberPanel(Node* topBar, const char* image, float panelY, int shown, float labelX, float labelY) {
    Sprite* panel = imageOrEmpty(image);
    panel->setPosition(at(topBar, 0.81f, panelY));
    topBar->addChild(panel);
    Label* label = Label::createWithBMFont("game/step_num.fnt", number(shown), TextHAlignment::LEFT, 0);
    if (label) {
        label->setPosition(at(panel, labelX, labelY));
        panel->addChild(label);
    }
    return label;
}

// A key the record lacks reads as 0; find is used because operator[] would need a non-const map.
int value(const GoalRecord& goal, const char* key) {
    auto it = goal.find(key);
    return it == goal.end() ? 0 : it->second;
}

}  // namespace

void showNumber(Label* label, int value) {
    if (label) label->setString(number(value));
}

// ------------------------------------------------------------------ goal icons

void GoalIcons::build(Node* panel, const std::vector<GoalRecord>& candyGoals,
                      const std::vector<GoalRecord>& mapGoals, const std::vector<GoalRecord>& keyGoals) {
    // Shared by the three loops, so each kind of goal continues where the last stopped. Indexes 0
    // and 1 take the upper row (y 0.65), 2 and 3 the lower (y 0.37), with x 0.25 for even and 0.68
    // for odd.
    int index = 0;
    auto place = [&](Node* icon) {
        const float x = panel->getContentSize().width * (index % 2 == 0 ? 0.25f : 0.68f);
        const float y = panel->getContentSize().height * (index < 2 ? 0.65f : 0.37f);
        icon->setPosition(x, y);
        icon->setScale(0.85f);
        panel->addChild(icon);
        ++index;
    };
    for (const GoalRecord& goal : candyGoals) {
        // A goal whose icon can't be created takes no slot and joins no list, so allMet doesn't
        // wait for it.
        if (Candy* icon = Candy::createCollectCandy(value(goal, "candy_type"), value(goal, "collects"))) {
            place(icon);
            candies.emplace_back(icon);
        }
    }
    for (const GoalRecord& goal : mapGoals) {
        if (MapGrid* icon = MapGrid::createCollectMap(value(goal, "map_type"), value(goal, "collects"))) {
            place(icon);
            cells.emplace_back(icon);
        }
    }
    for (const GoalRecord& goal : keyGoals) {
        if (Candy* icon = Candy::createCollectKey(value(goal, "collects"))) {
            place(icon);
            keys.emplace_back(icon);
        }
    }
}

// Each icon of this type gets the full count, so two goals on one type both advance; a type
// without a goal changes nothing.
void GoalIcons::collectCandy(int type, int count) {
    for (const RefPtr<Candy>& icon : candies)
        if (icon->getCandyType() == type) icon->collecting(count);
}

void GoalIcons::collectMap(int type, int count) {
    for (const RefPtr<MapGrid>& icon : cells)
        if (icon->getType() == type) icon->collecting(count);
}

void GoalIcons::collectKey(int count) {
    for (const RefPtr<Candy>& icon : keys) icon->collecting(count);
}

// One unmet icon is enough for false; with no icons the answer is true.
bool GoalIcons::allMet() const {
    for (const RefPtr<Candy>& icon : candies)
        if (!icon->isCollectSuccess()) return false;
    for (const RefPtr<MapGrid>& icon : cells)
        if (!icon->isCollectSuccess()) return false;
    for (const RefPtr<Candy>& icon : keys)
        if (!icon->isCollectSuccess()) return false;
    return true;
}

board::OpenGoals GoalIcons::open() const {
    board::OpenGoals goals;
    // Once one unfinished key goal is found the flag stays true, whatever the later icons say.
    for (const RefPtr<Candy>& icon : keys) goals.keys = goals.keys || !icon->isCollectSuccess();
    for (const RefPtr<Candy>& icon : candies) {
        // Other candy goals are left out, since only cakes need placing. Two open goals on one
        // cake type list it twice.
        if (board::isCake(icon->getCandyType()) && !icon->isCollectSuccess()) goals.cakeTypes.push_back(icon->getCandyType());
    }
    return goals;
}

// ------------------------------------------------------------------ the screen around the board

PlayHud buildPlayHud(Layer* screen, int world, int level, int score, int moves,
                     const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
                     const std::vector<GoalRecord>& keyGoals, GoalIcons& goals,
                     const std::function<void(Ref*, Widget::TouchEventType)>& onPause) {
    PlayHud hud;
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;

    Sprite* background = imageOrEmpty("game/bg.jpg");
    background->setPosition(W / 2, H / 2);
    screen->addChild(background);

    Sprite* topBar = imageOrEmpty("game/top_bg.png");
    topBar->setPosition(W / 2, H - topBar->getContentSize().height / 2);
    // The scale also applies to the panels, labels and icons added to the bar, so their positions
    // are worked out in its unscaled size.
    topBar->setScale(getScaleWH());
    screen->addChild(topBar);

    hud.scoreLabel = addNumberPanel(topBar, "game/score_bg.png", 0.722f, score, 0.5f, 0.4f);
    hud.movesLabel = addNumberPanel(topBar, "game/step_bg.png", 0.24f, moves, 0.7f, 0.7f);

    Sprite* goalPanel = imageOrEmpty("game/target_bg.png");
    goalPanel->setPosition(at(topBar, 0.19f, 0.5f));
    topBar->addChild(goalPanel);
    goals.build(goalPanel, candyGoals, mapGoals, keyGoals);

    // A bare node has no size of its own, so a fixed one is set for the fractions below: the image
    // lands at (48, 24), the text at (162, 24).
    Node* title = Node::create();
    title->setContentSize(Size(200.f, 48.f));
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(0.5f * W, 0.1f * H);
    screen->addChild(title);
    Sprite* titleImage = imageOrEmpty("game/level_title.png");
    titleImage->setPosition(at(title, 0.24f, 0.5f));
    title->addChild(titleImage);
    char levelText[32];
    std::snprintf(levelText, sizeof levelText, "%d-%d", world, level);
    if (Label* levelLabel = Label::createWithBMFont("game/level_num.fnt", levelText, TextHAlignment::LEFT, 0)) {
        levelLabel->setPosition(at(title, 0.81f, 0.5f));
        title->addChild(levelLabel);
    }

    if (Button* pause = Button::create("game/pause.png")) {
        pause->setName("pause");
        pause->setPosition(0.86f * W, 0.1f * H);
        pause->setTouchEnabled(true);
        pause->addTouchEventListener(onPause);
        screen->addChild(pause);
    }
    return hud;
}
