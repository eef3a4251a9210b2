/*
 * Turns a destination into a built scene and fades to it, while remembering which level is
 * running. The builders for goals, play, result and pause pass their LevelRef through
 * worldAndLevel, since screens are made from two numbers; for a given level that call also hands
 * over its text. goToGoals, goToPlay and goToResult record the running level before building the
 * scene, so a levelAt call made during the build already sees the new level. Menus, lists and the
 * pause overlay leave the running level as it was.
 */
#include "ScreenRouter.h"

#include "GameResultScene.h"
#include "LevelData.h"
#include "LoadLayer.h"
#include "MainMenuLayer.h"
#include "PauseScene.h"
#include "PlayGameLayer.h"
#include "SelectWorldScene.h"
#include "StageScene.h"

using namespace engine;

namespace router {

namespace {

LevelRef& running() {
    static LevelRef level;
    return level;
}

// The world and level the screens are built with: a given level plays as level 1 of the
// world that holds given levels, its text read from there.
void worldAndLevel(const LevelRef& level, int& world, int& number) {
    // Both branches write both outputs, so callers may pass uninitialised ints. All given levels
    // share one world and number, so the text has to be set before the scene is built: the pair
    // alone cannot tell two of them apart.
    if (level.isGiven()) {
        setGivenLevelText(level.text);
        world = kGivenLevelWorld;
        number = kGivenLevelNumber;
        return;
    }
    world = level.world;
    number = level.level;
}

}  // namespace

Scene* loadingScene() { return LoadLayer::createScene(); }
Scene* mainMenuScene() { return MainMenuLayer::createScene(); }
Scene* worldsScene() { return SelectWorldScene::createScene(); }
Scene* levelListScene(int world) { return StageScene::createScene(world); }

Scene* goalsScene(const LevelRef& level) {
    int world, number;
    worldAndLevel(level, world, number);
    return GameResultScene::createGoalsScene(world, number);
}

Scene* playScene(const LevelRef& level) {
    int world, number;
    worldAndLevel(level, world, number);
    return PlayGameLayer::createScene(world, number);
}

Scene* resultScene(bool won, const LevelRef& level, int score, int movesLeft, WinRecord record,
                   const std::vector<int>& goalsLeft) {
    int world, number;
    worldAndLevel(level, world, number);
    return GameResultScene::createScene(won, world, number, score, movesLeft, record, goalsLeft);
}

void goToMainMenu() { fadeToScene(mainMenuScene()); }
void goToWorlds() { fadeToScene(worldsScene()); }
void goToLevelList(int world, float fadeSeconds) { fadeToScene(levelListScene(world), fadeSeconds); }

void goToGoals(const LevelRef& level) {
    setRunningLevel(level);
    fadeToScene(goalsScene(level));
}

void goToPlay(const LevelRef& level, float fadeSeconds) {
    setRunningLevel(level);
    fadeToScene(playScene(level), fadeSeconds);
}

void goToResult(bool won, const LevelRef& level, int score, int movesLeft, WinRecord record,
                const std::vector<int>& goalsLeft) {
    setRunningLevel(level);
    fadeToScene(resultScene(won, level, score, movesLeft, record, goalsLeft));
}

void pushPause(RenderTexture* snapshot, const LevelRef& level) {
    int world, number;
    worldAndLevel(level, world, number);
    Director::getInstance()->pushScene(PauseScene::createScene(snapshot, world, number));
}

void popOverlay() { Director::getInstance()->popScene(); }

void goToListOf(const LevelRef& level, float fadeSeconds) {
    // The second test catches a LevelRef made from numbers alone: its text is empty, so isGiven()
    // is false, yet its world has no list to show.
    if (level.isGiven() || level.world == kGivenLevelWorld) {
        fadeToScene(worldsScene(), fadeSeconds);
        return;
    }
    goToLevelList(level.world, fadeSeconds);
}

LevelRef nextLevel(const LevelRef& level) {
    if (level.isGiven() || level.world < 1 || level.world > kWorldCount) return LevelRef();
    // With 20 levels in world 1, level 19 leads to level 20 and level 20 to world 2, level 1.
    if (level.level < getWorldStageCount(level.world)) return LevelRef::of(level.world, level.level + 1);
    if (level.world < kWorldCount) return LevelRef::of(level.world + 1, 1);
    return LevelRef();
}

const LevelRef& runningLevel() { return running(); }

void setRunningLevel(const LevelRef& level) { running() = level; }

LevelRef levelAt(int world, int level) {
    // Without a running given level the plain numbers come back with empty text, so isGiven() is
    // false on the result.
    if (world == kGivenLevelWorld && running().isGiven()) return running();
    return LevelRef::of(world, level);
}

}  // namespace router
