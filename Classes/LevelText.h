#pragma once
// Reading a level file's text, with no engine: the game's level files (LevelData) and
// every tool that plays or checks a level read them here, the same way.
#include <json/json.h>

#include <string>

#include "LevelData.h"

// Where the reader's lines go (a file that cannot be read, a move limit out of range):
// standard error unless the game routes them to its log.
using LevelLog = void (*)(const std::string& line);
void setLevelLog(LevelLog log);

// The layers a board's cells carry: a layered cell (codes 2-4) one to three; no other
// cell any. A level's layer goal asks for exactly these.
int layersOnBoard(const TileMap map);

namespace levelfile {

// The largest level file read: a level is a few kilobytes.
constexpr size_t kMaxLevelFileBytes = 1 << 20;

// Anything that is not a JSON object reads as an empty value, with one line naming `name`.
Json::Value parse(const std::string& text, const std::string& name);
// Whether the text reads as a level at all (a JSON object within the size limit); when not, why.
bool isLevelText(const std::string& text, std::string& why);
void tileMap(const Json::Value& root, TileMap map);
void target(const Json::Value& root, std::vector<GoalRecord>& candyGoals, std::vector<GoalRecord>& mapGoals,
            std::vector<GoalRecord>& keyGoals);
int moves(const Json::Value& root, const std::string& name);
void record(const Json::Value& root, const std::string& name, LevelRecord& out);

}  // namespace levelfile
