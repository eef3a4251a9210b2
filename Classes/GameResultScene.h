#pragma once
// The level goals page before a level, and the win and fail pages after it.
#include <vector>

#include "engine/Engine.h"
#include "LevelData.h"

class GameResultScene : public engine::Layer {
public:
    // Page kinds; they choose the page name of the host messages.
    static constexpr int kGoalsPage = 1001;
    static constexpr int kFailPage = 1002;
    static constexpr int kFinishPage = 1003;

    // How a won level reached the store: stored by the play screen at the winning
    // moment, refused by the disk then, or still to be stored by the page.
    enum class WinRecord { kStoreOnPage, kStored, kRefused };
    static engine::Scene* createScene(bool win, int world, int level, int score, int movesLeft,
                                      WinRecord record = WinRecord::kStoreOnPage);
    static engine::Scene* createGoalsScene(int world, int level);
    static GameResultScene* create();

    bool init() override;   // the background shared by every page

    // The goals page.
    void initGoals(int world, int level);
    void menuPlayCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    // The result pages.
    void initData(bool win, int world, int level, int score, int movesLeft);
    void initSuccess();
    void playStarAnimation(engine::Node* starPanel);
    void celebrate(engine::Node* panel);
    void showStarCallback(engine::Node* node);
    void processStageInfo(int score);
    void initFail();
    void openRateDialog();
    void menuMainMenuCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRetryCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuNextCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRateCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onPageStart();
    void onPageEnd();

    int getPageKind() const { return pageKind; }
    int getStars() const { return stars; }
    engine::Button* getNextButton() const { return nextButton; }

protected:
    GameResultScene() = default;
    ~GameResultScene() override = default;

private:
    // The level's goal icons with their full counts, centred in a 320 x 60 row.
    void addGoalRow(engine::Node* panel, const engine::Vec2& position);
    void addTip(const engine::Vec2& position);
    bool beginLeaving();
    const char* pageName() const;

    int level = 0;
    int pageKind = kGoalsPage;
    int score = 0;
    int movesLeft = 0;
    int world = 0;
    int stars = 0;
    WinRecord winRecord = WinRecord::kStoreOnPage;
    engine::Button* nextButton = nullptr;  // win page only; child of the layer
    bool leaving = false;  // a button was released: one page end, one fade
};
