#pragma once
// The stored progress of each level: "stage_W_L" -> "world-level-stars-state-best".
#include <string>
#include <vector>

struct StageInfo {
    int world = 0;
    int level = 0;
    int stars = 0;       // 0-3
    int state = 2;       // 0 passed, 1 open, 2 locked
    int bestScore = 0;
};

constexpr int kStagePassed = 0;
constexpr int kStageOpen = 1;
constexpr int kStageLocked = 2;

StageInfo getStageInfo(int world, int level);
void saveStageLevel(StageInfo info);
void unLockStageLevel(StageInfo info);
int getBestScore(int world, int level);
int getWorldStarCount(int world);
bool worldUnLocked(int world);
int getTotalLevel(int world, int level);
std::vector<std::string> split(std::string text, std::string delimiter);

// A won level's stars: three for three moves or more left, one less for each move fewer.
int starsForMovesLeft(int movesLeft);

// What a won level stores: the next level (level 1 of the next world after a world's
// last) opened unless it is open or passed already, then the level itself passed with
// the better of its stored and new stars and best score. Both records reach the disk as
// one change. False when the disk refused it; then neither changed. A level the game does
// not have (world 0, a level given as text) stores nothing and answers false.
bool saveWonLevel(int world, int level, int stars, int score);
