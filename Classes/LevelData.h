#pragma once
// The level files "config/stageW_L.txt": board shape, move limit and goals.
// Each reader reads the file again (an edited level is seen at once); a text read
// before is not parsed again.
#include <map>
#include <string>
#include <vector>

// The kinds of goal a level file's "target" lists, by their "type".
constexpr int kGoalOfCandies = 1;   // "data": candy or cake types ("candy_type") to collect
constexpr int kGoalOfCells = 2;     // "data": cell types ("map_type"): 2 layers, 5 donuts
constexpr int kGoalOfKeys = 3;      // "collects": keys

// A goal record: "candy_type"/"map_type"/"collects" -> value.
using GoalRecord = std::map<std::string, int>;

constexpr int kBoardRows = 9;
constexpr int kBoardColumns = 8;
using TileMap = int[kBoardRows][kBoardColumns];

// Fills map[row][column], row 0 the bottom row (the file lists rows top-down).
// Cells the file does not give are 0; nothing is written outside the 9 x 8 matrix.
void getTileMap(int world, int level, TileMap map);
// Appends the level's goals to the three lists, in file order within each kind.
void getTarget(int world, int level, std::vector<GoalRecord>& candyGoals,
               std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals);
int getMoves(int world, int level);
// All three from one reading of the file (a play screen's set-up needs them together).
struct LevelRecord {
    TileMap map;
    int moves = 0;
    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
};
void getLevel(int world, int level, LevelRecord& out);
// Logs every level whose layer goal differs from the layers on its board.
void verifyData();

// The game's worlds, 1 to kWorldCount, and how many levels each holds.
constexpr int kWorldCount = 4;
constexpr int kWorldStageCounts[kWorldCount] = {30, 40, 30, 40};
// The levels of `world`; 0 for a world the game does not have.
int getWorldStageCount(int world);

// A level given as a file's text (from the level editor or a share link) is read as level
// kGivenLevelNumber of world kGivenLevelWorld, a world the game's own levels never use.
constexpr int kGivenLevelWorld = 0;
constexpr int kGivenLevelNumber = 1;
void setGivenLevelText(const std::string& text);

// The same readers over a file's text, for the level lab and tests.
struct LevelText {
    static void tileMap(const std::string& text, TileMap map);
    static void target(const std::string& text, std::vector<GoalRecord>& candyGoals,
                       std::vector<GoalRecord>& mapGoals, std::vector<GoalRecord>& keyGoals);
    static int moves(const std::string& text);
    static void record(const std::string& text, LevelRecord& out);   // all three at once
};
std::string levelFileName(int world, int level);   // "config/stageW_L.txt"
