#include "StageInfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "FileHelper.h"
#include "LevelData.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

const size_t kRecordParts = 5;   // world-level-stars-state-best

std::string stageKey(int world, int level) {
    char key[48];
    std::snprintf(key, sizeof key, "stage_%d_%d", world, level);
    return key;
}

// Decimal digits from the start of the part; none gives 0. A number too big for an int
// stays at INT_MAX rather than wrapping into a negative score.
int leadingInt(const std::string& part) {
    long long value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}


std::string recordText(int world, int level, int stars, int state, int bestScore) {
    char value[80];
    std::snprintf(value, sizeof value, "%d-%d-%d-%d-%d", world, level, stars, state, bestScore);
    return value;
}

// Raises the level's record to at least these values: stars and best score the larger of
// the stored and the given, the state the more open of the two (passed before open before
// locked). Decided on what the disk holds when it is written, so a win or an opening
// stored meanwhile by another copy of the game is kept, never lowered.
bool raiseRecord(int world, int level, int stars, int state, int bestScore) {
    return engine::UserDefault::getInstance()->updateStringForKey(
        stageKey(world, level), [=](const std::string* stored) {
            int storedStars = 0, storedState = kStageLocked, storedBest = 0;
            if (stored != nullptr) {
                std::vector<std::string> parts = split(*stored, "-");
                if (parts.size() >= kRecordParts) {
                    storedStars = leadingInt(parts[2]);
                    storedState = leadingInt(parts[3]);
                    storedBest = leadingInt(parts[4]);
                }
            }
            return recordText(world, level, std::max(storedStars, stars), std::min(storedState, state),
                              std::max(storedBest, bestScore));
        });
}

std::vector<std::string> storedParts(int world, int level) {
    return split(FileHelper::getDataFromSD(stageKey(world, level), ""), "-");
}

void writeRecord(int world, int level, int stars, int state, int bestScore) {
    FileHelper::saveStringDataToSD(stageKey(world, level), recordText(world, level, stars, state, bestScore));
}

}  // namespace

std::vector<std::string> split(std::string text, std::string delimiter) {
    // An empty delimiter would never move the scan forward.
    if (delimiter.empty()) return {text};
    std::vector<std::string> parts;
    text += delimiter;
    size_t position = 0;
    while (position < text.size()) {
        size_t found = text.find(delimiter, position);
        if (found == std::string::npos) break;
        parts.push_back(text.substr(position, found - position));
        position = found + delimiter.size();
    }
    return parts;
}

StageInfo getStageInfo(int world, int level) {
    StageInfo info;
    info.world = world;
    info.level = level;
    info.stars = 0;
    info.state = kStageLocked;
    info.bestScore = 0;

    std::string key = stageKey(world, level);
    if (FileHelper::getDataFromSD(key, "null") == "null")
        engine::log("progress: no record stored under %s yet; the level reads as locked", key.c_str());

    std::vector<std::string> parts = split(FileHelper::getDataFromSD(key, ""), "-");
    if (parts.size() >= kRecordParts) {
        // The world and level inside the text are never read back: the key decides.
        info.stars = leadingInt(parts[2]);
        info.bestScore = leadingInt(parts[4]);
        info.state = leadingInt(parts[3]);
    }
    return info;
}

void saveStageLevel(StageInfo info) {
    writeRecord(info.world, info.level, info.stars, info.state, info.bestScore);
}

void unLockStageLevel(StageInfo info) {
    // Opening never closes a level another copy of the game passed meanwhile.
    raiseRecord(info.world, info.level, info.stars, kStageOpen, info.bestScore);
}

int getBestScore(int world, int level) {
    std::vector<std::string> parts = storedParts(world, level);
    return parts.size() >= kRecordParts ? leadingInt(parts[4]) : 0;
}

int getWorldStarCount(int world) {
    long long stars = 0;   // damaged records may hold huge counts; the sum must not wrap
    for (int level = 1; level <= getWorldStageCount(world); ++level) {
        std::vector<std::string> parts = storedParts(world, level);
        if (parts.size() >= kRecordParts) stars += leadingInt(parts[2]);
    }
    return stars > INT_MAX ? INT_MAX : static_cast<int>(stars);
}

bool worldUnLocked(int world) {
    StageInfo last = getStageInfo(world - 1, getWorldStageCount(world - 1));
    return last.state == kStagePassed;
}

int getTotalLevel(int world, int level) {
    int total = level;
    for (int w = 1; w < world; ++w) total += getWorldStageCount(w);
    return total;
}

int starsForMovesLeft(int movesLeft) { return std::max(0, std::min(3, movesLeft)); }

bool saveWonLevel(int world, int level, int stars, int score) {
    // A level given as text (the editor's, a shared link's) is none of the game's: it has no
    // record, and its win must not open the game's first level either.
    if (level < 1 || level > getWorldStageCount(world)) return false;
    int nextWorld = world, nextLevel = level + 1;
    if (level >= getWorldStageCount(world)) nextWorld = world + 1, nextLevel = 1;
    const bool hasNext = getWorldStageCount(nextWorld) > 0;
    // A disk that fails for a moment (no space just then) must not cost the win: the
    // whole change is tried once more.
    // Both records are raised on what the disk holds at the write, not on what this
    // process read earlier: a replay, or another copy's win, is never lowered.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileHelper::Batch batch;
        if (hasNext) raiseRecord(nextWorld, nextLevel, 0, kStageOpen, 0);
        raiseRecord(world, level, stars, kStagePassed, score);
        if (batch.commit()) return true;
    }
    engine::logWarning("progress: the win of level %d-%d could not be stored", world, level);
    return false;
}
