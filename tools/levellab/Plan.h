#pragma once
// The level plan: every level of the game written as one readable line, built on a
// library of board shapes and overlays drawn as ASCII maps. `levellab generate` turns
// the plan into the level files; `levellab tune` writes tuned move limits back into it.
#include <map>
#include <string>
#include <vector>

namespace levellab {

constexpr int kRows = 9;      // row 0 at the bottom; maps are drawn top row first
constexpr int kColumns = 8;

// Cell codes, [row][column] with row 0 at the bottom.
struct Board {
    int cells[kRows][kColumns] = {};
};

// Characters of a drawn map: '.' hole, 'o' plain cell, '1' '2' '3' a cell with that many
// layers, '@' a donut. In an overlay '-' keeps what the shape has there.
bool cellCodeFor(char symbol, int& code);

struct CandyAmount {
    int type = 0;      // 1-6 a candy, 9-11 a cake
    int collects = 0;
};

struct GoalSpec {
    std::vector<CandyAmount> candies;   // one type-1 goal object
    std::vector<CandyAmount> cakes;     // another type-1 goal object
    bool layers = false;                // all layers on the board
    int donuts = -1;                    // -1: no donut goal; 0: every donut on the board
    int keys = 0;
    int iconCount() const;
};

struct PlannedLevel {
    int world = 0;
    int level = 0;
    std::string mapExpression;   // "shape" or "shape+overlay+overlay"
    std::string goalText;
    GoalSpec goals;
    int moves = 0;               // 0 in the plan: "auto", estimated from the goals
    int targetPercent = 0;       // the bot's intended win rate
    std::string teaches;
    int planLine = 0;            // where the level stands in the plan file
};

struct Plan {
    std::map<std::string, Board> maps;        // shapes and overlays by name
    std::vector<PlannedLevel> levels;
    std::vector<std::string> lines;           // the file, kept to write tuned moves back
};

// Reads a plan; every problem goes to `errors` as "plan:LINE: what is wrong".
bool loadPlan(const std::string& path, Plan& plan, std::vector<std::string>& errors);

// The board of a map expression; false with a message when a name is unknown.
bool composeBoard(const Plan& plan, const std::string& expression, Board& out, std::string& error);

// Parses "candy 1x12 3x10 cake 9x1 layers donuts 6 keys 3".
bool parseGoals(const std::string& text, GoalSpec& out, std::string& error);

int countLayers(const Board& board);   // codes 2-4 count 1-3 each; donuts count none
int countDonuts(const Board& board);
int countCells(const Board& board);    // every cell that is not a hole

// A first move limit from the goals and the target; `tune` refines it with the bot.
int estimateMoves(const PlannedLevel& planned, const Board& board);

// Replaces the moves column of the given levels in the plan's text and writes it out.
bool writeTunedMoves(const std::string& path, Plan& plan, const std::map<std::string, int>& moves);

std::string levelId(int world, int level);   // "W-L"

}  // namespace levellab
