#pragma once
// The three pages the GameResultScene screen shows: the goals of a level before it is
// played, the win page and the fail page. Each makes its nodes on the screen once
// (build) and places them from the screen's area (layout), again after every turn of the
// phone or change of the safe area.
#include <string>
#include <vector>

#include "LevelData.h"
#include "ScreenLayer.h"
#include "ScreenRouter.h"

class GameResultScene;

class LevelPage {
public:
    LevelPage(int world, int level) : world(world), level(level) {}
    virtual ~LevelPage() = default;

    virtual int kind() const = 0;
    virtual const char* pageName() const = 0;
    // Makes the page on `screen`, sends its page start and whatever the page tells the host.
    virtual void build(GameResultScene& screen) = 0;
    virtual void layout(const ScreenArea& area) = 0;
    virtual int stars() const { return 0; }
    virtual engine::Button* nextButton() const { return nullptr; }

    int getWorld() const { return world; }
    int getLevel() const { return level; }

protected:
    // The level's goal icons with their full counts, centred in a 320 x 60 row.
    engine::Node* addGoalRow(engine::Node* panel, const engine::Vec2& position) const;
    void menuLevelListCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    // Play on the goals page, Retry on the win and fail pages: the level from its start.
    void menuPlayLevelCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    int world;
    int level;
    GameResultScene* screen = nullptr;   // owns this page
};

// Before a level: its goals, a first-time tip, and Play.
class GoalsPage : public LevelPage {
public:
    using LevelPage::LevelPage;
    int kind() const override;
    const char* pageName() const override { return "GoalsPage"; }
    void build(GameResultScene& screen) override;
    void layout(const ScreenArea& area) override;

private:
    void addStakes();
    void addTip();
    engine::Sprite* panel = nullptr;
    engine::Node* tip = nullptr;
    float tipWidth = 0.f;   // design units, before its scale
    engine::Node* play = nullptr;
};

// After a win: the stars, the score and the best, and the level list, retry and next.
// Builds the progress record of the win and may open the rate dialog.
class WinPage : public LevelPage {
public:
    WinPage(int world, int level, int score, int movesLeft, WinRecord record)
        : LevelPage(world, level), score(score), movesLeft(movesLeft), record(record) {}
    int kind() const override;
    const char* pageName() const override { return "FinishPage"; }
    void build(GameResultScene& screen) override;
    void layout(const ScreenArea& area) override;
    int stars() const override { return starCount; }
    engine::Button* nextButton() const override { return next; }

    void menuNextCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRateCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

private:
    void buildPictures();
    void playStarAnimation(engine::Node* starPanel);
    void countUpScore(engine::Label* label);
    void celebrate();
    void storeProgress();
    void showSaveNotice();
    void openRateDialog();

    int score;
    int movesLeft;
    WinRecord record;
    int starCount = 0;
    engine::Sprite* panel = nullptr;
    engine::Button* levelList = nullptr;
    engine::Button* retry = nullptr;
    engine::Button* next = nullptr;
    engine::Node* rateDialog = nullptr;
    engine::Node* saveNotice = nullptr;   // only when the disk refused the win
};

// After a loss: the goals that were asked, how close the player came, and the level list
// and retry.
class FailPage : public LevelPage {
public:
    FailPage(int world, int level, std::vector<int> goalsLeft = {})
        : LevelPage(world, level), goalsLeft(std::move(goalsLeft)) {}
    int kind() const override;
    const char* pageName() const override { return "FailPage"; }
    void build(GameResultScene& screen) override;
    void layout(const ScreenArea& area) override;

private:
    void addHowClose();
    std::vector<int> goalsLeft;
    engine::Sprite* panel = nullptr;
    engine::Button* levelList = nullptr;
    engine::Button* retry = nullptr;
};

// "20 moves", "1 move"; "3 stars: finish with 3 moves left" by the star rule.
std::string movesText(int moves);
std::string threeStarsText();

// What a lost level still asked for, as the fail page says it: "Only 1 more red candy!"
// when a single goal was a few pieces short, else "Still to go: 6 more red candies, 2 more
// layers"; "" when nothing is known or nothing was left.
// `goalsLeft` follows the goals' order: candy goals, cell goals, key goals.
std::string howCloseText(const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
                         const std::vector<GoalRecord>& keyGoals, const std::vector<int>& goalsLeft);
