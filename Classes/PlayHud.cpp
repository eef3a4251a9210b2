#include "PlayHud.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Candy.h"
#include "MapGrid.h"
#include "PlayGameLayer.h"
#include "ScreenLayer.h"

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

// The level title and the pause button: their height, as a fraction of the column, and
// the pause button's place across it.
constexpr float kFootY = 0.1f;
constexpr float kPauseX = 0.86f;

// A key the record lacks reads as 0; find is used because operator[] would need a non-const map.
int value(const GoalRecord& goal, const char* key) {
    auto it = goal.find(key);
    return it == goal.end() ? 0 : it->second;
}

}  // namespace

Rect layoutPlayHud(const PlayHud& hud, const ScreenArea& area) {
    if (hud.background) {
        const Size size = hud.background->getContentSize();
        float cover = 1.f;
        if (size.width > 0 && size.height > 0)
            cover = std::max({1.f, area.visible.size.width / size.width, area.visible.size.height / size.height});
        hud.background->setScale(cover);
        hud.background->setPosition(area.visible.getMidX(), area.visible.getMidY());
    }
    float barBottom = area.safe.getMaxY();
    if (hud.topBar) {
        hud.topBar->setScale(area.scale);
        const float height = hud.topBar->getContentSize().height * area.scale;
        hud.topBar->setPosition(area.at(0.5f, 0.f).x, area.safe.getMaxY() - height / 2);
        barBottom = area.safe.getMaxY() - height;
    }
    // The title and the pause button keep their size where the column is a phone's full
    // height, and shrink with it where it is not (a tablet or a phone on its side).
    const float footScale = area.panelScale(0.f);
    const float footY = area.at(0.f, kFootY).y;
    if (hud.title) {
        hud.title->setScale(footScale);
        hud.title->setPosition(area.at(0.5f, kFootY));
    }
    float footTop = footY;
    if (hud.pause) {
        hud.pause->setScale(footScale);
        hud.pause->setPosition(area.at(kPauseX, kFootY));
        // Inside the safe area whatever its shape: never past its right or bottom edge.
        const Size size(hud.pause->getContentSize().width * footScale, hud.pause->getContentSize().height * footScale);
        const Vec2 at = hud.pause->getPosition();
        hud.pause->setPosition(std::min(at.x, area.safe.getMaxX() - size.width / 2),
                               std::max(at.y, area.safe.getMinY() + size.height / 2));
        footTop = hud.pause->getPositionY() + size.height / 2;
    }
    return Rect(area.safe.getMinX(), footTop, area.safe.size.width, std::max(0.f, barBottom - footTop));
}

void showNumber(Label* label, int value) {
    if (label) label->setString(number(value));
}

// ------------------------------------------------------------------ goal icons

void GoalIcons::build(Node* panel, const std::vector<GoalRecord>& candyGoals,
                      const std::vector<GoalRecord>& mapGoals, const std::vector<GoalRecord>& keyGoals) {
    int index = 0;
    int goalIndex = 0;   // the goal's place in the match's list: candy goals, cell goals, key goals
    auto place = [&](Node* icon) {
        const float x = panel->getContentSize().width * (index % 2 == 0 ? 0.25f : 0.68f);
        const float y = panel->getContentSize().height * (index < 2 ? 0.65f : 0.37f);
        icon->setPosition(x, y);
        icon->setScale(0.85f);
        panel->addChild(icon);
        ++index;
    };
    for (const GoalRecord& goal : candyGoals) {
        if (Candy* icon = Candy::createCollectCandy(value(goal, "candy_type"), value(goal, "collects"))) {
            place(icon);
            candies.emplace_back(icon);
            candyGoals_.push_back(goalIndex);
        }
        ++goalIndex;
    }
    for (const GoalRecord& goal : mapGoals) {
        if (MapGrid* icon = MapGrid::createCollectMap(value(goal, "map_type"), value(goal, "collects"))) {
            place(icon);
            cells.emplace_back(icon);
            cellGoals_.push_back(goalIndex);
        }
        ++goalIndex;
    }
    for (const GoalRecord& goal : keyGoals) {
        if (Candy* icon = Candy::createCollectKey(value(goal, "collects"))) {
            place(icon);
            keys.emplace_back(icon);
            keyGoals_.push_back(goalIndex);
        }
        ++goalIndex;
    }
}

void GoalIcons::show(const std::vector<board::Goal>& goals) {
    auto countOf = [&goals](int goal) { return goal < int(goals.size()) ? goals[size_t(goal)].count : 0; };
    for (size_t i = 0; i < candies.size(); ++i) candies[i]->setCollectCount(countOf(candyGoals_[i]));
    for (size_t i = 0; i < cells.size(); ++i) cells[i]->setCollectCount(countOf(cellGoals_[i]));
    for (size_t i = 0; i < keys.size(); ++i) keys[i]->setCollectCount(countOf(keyGoals_[i]));
}

// ------------------------------------------------------------------ the screen around the board

PlayHud buildPlayHud(Layer* screen, int world, int level, int score, int moves,
                     const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
                     const std::vector<GoalRecord>& keyGoals, GoalIcons& goals,
                     const std::function<void(Ref*, Widget::TouchEventType)>& onPause) {
    PlayHud hud;
    hud.background = imageOrEmpty("game/bg.jpg");
    screen->addChild(hud.background);

    Sprite* topBar = imageOrEmpty("game/top_bg.png");
    hud.topBar = topBar;
    topBar->setName("top_bar");
    screen->addChild(topBar);

    hud.scoreLabel = addNumberPanel(topBar, "game/score_bg.png", 0.722f, score, 0.5f, 0.4f);
    hud.movesLabel = addNumberPanel(topBar, "game/step_bg.png", 0.24f, moves, 0.7f, 0.7f);

    Sprite* goalPanel = imageOrEmpty("game/target_bg.png");
    goalPanel->setPosition(at(topBar, 0.19f, 0.5f));
    goalPanel->setName("goal_panel");
    topBar->addChild(goalPanel);
    goals.build(goalPanel, candyGoals, mapGoals, keyGoals);

    Node* title = Node::create();
    title->setContentSize(Size(200.f, 48.f));
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    hud.title = title;
    title->setName("level_title");
    // A level given as text (the editor's, a shared link's) has no number in the game.
    title->setVisible(getWorldStageCount(world) > 0);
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
        pause->setTouchEnabled(true);
        hud.pause = pause;
        pause->addTouchEventListener(onPause);
        screen->addChild(pause);
    }
    return hud;
}

// ------------------------------------------------------------------ the play screen's layout

void PlayGameLayer::layoutScreen(const ScreenArea& area) {
    const Rect room = layoutPlayHud(hud, area);
    Node* board = getBoardNode();
    if (!board) return;
    // As on an upright phone: the column's middle, a little low, at the screen's scale;
    // smaller and moved into the room between the top bar and the pause button where
    // that is too short for it (a tablet or a phone on its side).
    const Size size = board->getContentSize();
    float scale = area.scale;
    Vec2 centre(area.at(0.5f, 0.5f).x, area.at(0.f, 0.47f).y);
    if (size.height > 0 && size.height * scale > room.size.height) scale = room.size.height / size.height;
    const float half = size.height * scale / 2;
    if (centre.y + half > room.getMaxY()) centre.y = room.getMaxY() - half;
    if (centre.y - half < room.getMinY()) centre.y = room.getMinY() + half;
    board->setScale(scale);
    board->setPosition(centre);
    if (Node* overlay = getChildByName(kBoardOverlayName)) {
        overlay->setScale(scale);
        overlay->setPosition(centre);
    }
}
