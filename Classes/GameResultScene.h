#pragma once
// The screen of the pages around a level: its goals page before it, and the win or the
// fail page after it (LevelPages.h). The screen holds what the three share: the
// background, the back key and the level-list way out, one page end and one fade.
#include <memory>
#include <vector>

#include "LevelData.h"
#include "ScreenLayer.h"
#include "ScreenRouter.h"

class LevelPage;

class GameResultScene : public ScreenLayer {
public:
    // Page kinds; they choose the page name of the host messages.
    static constexpr int kGoalsPage = 1001;
    static constexpr int kFailPage = 1002;
    static constexpr int kFinishPage = 1003;

    using WinRecord = ::WinRecord;
    // `goalsLeft`: on a loss, each goal's count still open, in the goals' order (may be empty).
    static engine::Scene* createScene(bool win, int world, int level, int score, int movesLeft,
                                      WinRecord record = WinRecord::kStoreOnPage,
                                      const std::vector<int>& goalsLeft = {});
    static engine::Scene* createGoalsScene(int world, int level);
    // The screen showing `page`; nullptr if the layer cannot be made.
    static GameResultScene* create(std::unique_ptr<LevelPage> page);

    int getPageKind() const;
    int getStars() const;
    engine::Button* getNextButton() const;
    int getWorld() const { return world; }
    int getLevel() const { return level; }

    // For the pages: the one way out (a page end and the click, once: false when a way out
    // was taken already), and the page messages.
    bool beginLeaving();
    void onPageStart();
    void onPageEnd();
    // The level list the pages' list button and the back key lead to.
    void leaveToLevelList();

protected:
    explicit GameResultScene(std::unique_ptr<LevelPage> page);
    ~GameResultScene() override;
    bool init() override;
    void layoutScreen(const ScreenArea& area) override;
    void onBackKey() override;

private:
    std::unique_ptr<LevelPage> page;
    int world = 0;
    int level = 0;
};
