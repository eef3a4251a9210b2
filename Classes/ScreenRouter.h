#pragma once
// The one place that knows how to make each screen. A screen says where to go next
// ("the level list of world 2", "play this level") and never includes another screen's
// header, so a screen reached a new way (a level from the editor, a daily level) needs no
// edit in the others. It also carries which level is running.
#include <vector>
#include <string>

#include "SceneFade.h"
#include "engine/Engine.h"

// A level to play: one of the game's own (world 1-4, level), or a level given as the text
// of a level file (from the level editor or a share link), which has no world of its own.
struct LevelRef {
    int world = 0;
    int level = 0;
    std::string text;   // non-empty: a given level

    static LevelRef of(int world, int level) { return LevelRef{world, level, std::string()}; }
    bool isGiven() const { return !text.empty(); }
    bool operator==(const LevelRef& o) const { return world == o.world && level == o.level && text == o.text; }
};

// How a won level reached the store: stored by the play screen at the winning moment,
// refused by the disk then, or still to be stored by the win page.
enum class WinRecord { kStoreOnPage, kStored, kRefused };

namespace router {

// The screens, made and not yet shown.
engine::Scene* loadingScene();
engine::Scene* mainMenuScene();
engine::Scene* worldsScene();
engine::Scene* levelListScene(int world);
engine::Scene* goalsScene(const LevelRef& level);
engine::Scene* playScene(const LevelRef& level);
// `goalsLeft`: a lost level's goal counts still open at its end, in the goals' order (the
// fail page says how close the player came); empty when not known.
engine::Scene* resultScene(bool won, const LevelRef& level, int score, int movesLeft,
                           WinRecord record = WinRecord::kStoreOnPage, const std::vector<int>& goalsLeft = {});

// Going there: the running screen is replaced through a fade (kSceneFadeTime unless the
// way says otherwise), and the level shown becomes the running level.
void goToMainMenu();
void goToWorlds();
void goToLevelList(int world, float fadeSeconds = kSceneFadeTime);
void goToGoals(const LevelRef& level);
void goToPlay(const LevelRef& level, float fadeSeconds = kSceneFadeTime);
void goToResult(bool won, const LevelRef& level, int score, int movesLeft,
                WinRecord record = WinRecord::kStoreOnPage, const std::vector<int>& goalsLeft = {});
// The pause overlay over the play screen: pushed without a fade, with a still of the board.
void pushPause(engine::RenderTexture* snapshot, const LevelRef& level);
// Back from an overlay to the screen under it.
void popOverlay();

// Where a level's "level list" leads: its world's list (a given level's: the worlds).
void goToListOf(const LevelRef& level, float fadeSeconds = kSceneFadeTime);
// The level after this one in the game's order (the first of the next world after a
// world's last); an empty LevelRef after the last level and for a given level.
LevelRef nextLevel(const LevelRef& level);

// The level of the goals page, play screen or result page shown last; world 0 level 0
// before any.
const LevelRef& runningLevel();
void setRunningLevel(const LevelRef& level);
// The level a screen built for (world, level) shows: the running given level where the
// world is the one given levels play in.
LevelRef levelAt(int world, int level);

}  // namespace router
