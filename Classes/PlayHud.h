#pragma once
// What the play screen shows around the board: the background, the top bar with the score,
// the moves left and the goal icons, the level title and the pause button. The goal icons
// show the counts the match holds.
#include <functional>
#include <vector>

#include "LevelData.h"
#include "Match.h"
#include "engine/Engine.h"

class Candy;
class MapGrid;

class GoalIcons {
public:
    // One icon per goal in `panel`, two to a row: the candy goals, then the cell goals,
    // then the key goals.
    void build(engine::Node* panel, const std::vector<GoalRecord>& candyGoals,
               const std::vector<GoalRecord>& mapGoals, const std::vector<GoalRecord>& keyGoals);

    // Each icon shows the count the match holds for its goal.
    void show(const std::vector<board::Goal>& goals);

    std::vector<engine::RefPtr<Candy>> candies;
    std::vector<engine::RefPtr<MapGrid>> cells;
    std::vector<engine::RefPtr<Candy>> keys;

private:
    // Each icon's goal in the match's list (an icon whose picture could not be made is
    // left out, its goal is not).
    std::vector<int> candyGoals_, cellGoals_, keyGoals_;
};

struct PlayHud {
    engine::Label* scoreLabel = nullptr;
    engine::Label* movesLabel = nullptr;
    // Children of the screen, placed by layoutPlayHud.
    engine::Sprite* background = nullptr;
    engine::Sprite* topBar = nullptr;
    engine::Node* title = nullptr;
    engine::Button* pause = nullptr;
};

struct ScreenArea;
// The background under the whole screen, the top bar at the top of the safe area, the
// level title and the pause button at its bottom. The room left between them, as a
// rectangle in design units, is where the board goes.
engine::Rect layoutPlayHud(const PlayHud& hud, const ScreenArea& area);

// The layer over the board that the play screen's effects are drawn on: it follows the board.
constexpr const char* kBoardOverlayName = "board_overlay";

// Builds it all on `screen`, the goal icons into `goals`; `onPause` gets the pause button's
// touch events.
PlayHud buildPlayHud(engine::Layer* screen, int world, int level, int score, int moves,
                     const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
                     const std::vector<GoalRecord>& keyGoals, GoalIcons& goals,
                     const std::function<void(engine::Ref*, engine::Widget::TouchEventType)>& onPause);

// A number as the top bar's labels show it.
void showNumber(engine::Label* label, int value);
