#pragma once
// One level being played, as a value: the cells and their layers and donuts, the pieces
// (each with its identity), keys and marks, the goals and their counts, the moves left,
// the score and the match's own random generator. Its operations are the game's
// transitions, each built on the pure rules (BoardRules, PlacementRules, TurnRules) and
// each saying what it changed, so the play screen animates what it is told and a game
// with no screen (Simulation) plays the very same match. No engine type in here.
#include <vector>

#include "BoardRules.h"
#include "LevelData.h"
#include "PlacementRules.h"
#include "Random48.h"
#include "TurnRules.h"

namespace board {

// A goal as the top bar shows it: `count` left to collect, met at 0. A count given below
// 0 is never met (its icon never counts down), as the game has always read it.
struct Goal {
    enum Kind { kCandy, kCell, kKey };
    Kind kind = kCandy;
    int type = 0;    // candy or cake type for kCandy, cell type for kCell (2 layers, 5 donuts)
    int count = 0;
    bool met() const { return count == 0; }
    // `n` fewer to collect, never below 0; nothing for a count already at or below 0.
    void collect(int n) {
        if (count <= 0 || n <= 0) return;
        count = count > n ? count - n : 0;
    }
};

// What a level gives a match: its cells, its move limit and its goals in the top bar's
// order (candy goals, cell goals, key goals, each in file order).
struct LevelStart {
    TileMap cells;
    int moves = 0;
    std::vector<Goal> goals;
    LevelStart();
};
// The level as its file reads (cell codes outside 0-5 become holes, moves below 0 are 0).
LevelStart levelStartOf(const LevelRecord& record);
// The same with the goals and moves of a test's own lay-out.
void addGoals(LevelStart& start, const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
              const std::vector<GoalRecord>& keyGoals);

class Match {
public:
    // One piece on the board. `id` is its identity: pieces are numbered in the order they
    // were made, so a view follows a piece through swaps and falls by it.
    struct Piece {
        int type = 0;
        bool key = false;
        int mark = kActionNone;
        int id = -1;
        bool collecting = false;   // a cake on its way out, waiting for its clearing pass
    };

    // What a clearing pass did, in the order the screen shows it.
    struct Pass {
        LightningList lightning;   // the blasts' lightning
        ClearTally tally;          // bursts, donut and layer hits, the counts and points
        FallPlan plan;             // the falls and new pieces
        Extras extras;             // a key or a cake among the new pieces
        // The board as the pass found it (after the blasts spread), for the feel; left
        // out when `keepBoard` is false (nobody shows it).
        bool keepBoard = true;
        CandyTypes types;
        KeyFlags keys;
        ActionMarks pieceMarks;
        int firstNewId = 0;        // new pieces took ids from here on, in the plan's order
    };

    // --- set-up: cells, goals and moves, then the deal, the key and the cake ---
    // `given` candy types per cell (0 draws), `keys` pieces that start with a key; either
    // may be null. Draws from the generator seeded with `seed`, as the game always has.
    void setUp(const LevelStart& level, long seed, const int (*given)[kColumns] = nullptr,
               const bool (*keys)[kColumns] = nullptr);

    // --- reading ---
    int cell(int r, int c) const { return cells_[r][c]; }
    Piece piece(int r, int c) const { return Piece{types_[r][c], keys_[r][c], marks_[r][c], ids_[r][c], collecting_[r][c]}; }
    int type(int r, int c) const { return types_[r][c]; }
    bool key(int r, int c) const { return keys_[r][c]; }
    int mark(int r, int c) const { return marks_[r][c]; }
    int id(int r, int c) const { return ids_[r][c]; }
    int cellMark(int r, int c) const { return cellMarks_[r][c]; }
    // The matrices themselves, for the rules.
    const CandyTypes& typeMatrix() const { return types_; }
    const CellTypes& cellMatrix() const { return cells_; }
    const KeyFlags& keyMatrix() const { return keys_; }
    int moves() const { return moves_; }
    int score() const { return score_; }
    const std::vector<Goal>& goals() const { return goals_; }
    bool goalsMet() const;
    OpenGoals openGoals() const;
    Random48& random() { return random_; }
    void types(CandyTypes out) const;
    void keyFlags(KeyFlags out) const;
    void cellTypes(CellTypes out) const;
    void marks(ActionMarks pieceMarks, ActionMarks cellMarks) const;
    int nextId() const { return nextId_; }

    // --- the player ---
    // Exchanges two pieces, identities and all. No rule is checked: a swap that makes no
    // line is swapped back by a second call.
    void swap(int r1, int c1, int r2, int c2);
    bool findLines(LineMarks& lines) const;
    void markLines(const LineMarks& lines);
    // Lines found are marked; false when there is none.
    bool check();
    // One move fewer, never below 0.
    void useMove();
    void addPoints(int points) { score_ += points; }
    // The hint's move, if any swap makes a line.
    bool hint(Move& move) const;

    // --- the turn loop ---
    // The cake the turn loop collects next.
    bool cakeAtBottom(int& row, int& column) const;
    // The next step after the board settled: decides, and marks the lines when the step
    // says so. `lines` and the cake spot are what the decision saw.
    TurnStep decide(LineMarks& lines, int& cakeRow, int& cakeColumn);
    // The turn loop collects the cake at (row, column): it is marked 106.
    void markCake(int row, int column);
    // The cake marked 106 at (row, column) starts on its way out and is counted for its
    // goal; its clearing pass takes it off the board. False when it is not marked or is
    // already on its way.
    bool collectCake(int row, int column);
    bool collecting(int row, int column) const { return collecting_[row][column]; }
    // One clearing pass: blasts spread, pieces cleared and counted, the fall and refill,
    // a key and a cake among the new pieces.
    void clearingPass(Pass& out);
    // No swap makes a line: every ordinary candy takes a new type, one draw each, in the
    // order given (cells). The pieces keep their identities, keys and marks.
    void reshuffle(const Spot* order, int count);

    // --- tools and tests ---
    // A key, or a cake, among these pieces as the rules place them (one or more draws);
    // the candidate that took it, or -1.
    int placeKeyAmong(const SpotList& candidates);
    CakePlace placeCakeAmong(const SpotList& candidates);
    // The piece at (row, column) becomes `type`, nothing else changes.
    void put(int row, int column, int type) { types_[row][column] = type; }

private:
    void applyFall(const FallPlan& plan);
    void putExtras(const Extras& extras);
    void collectTally(const ClearTally& tally);

    TileMap cells_;
    CandyTypes types_;
    KeyFlags keys_;
    ActionMarks marks_;
    ActionMarks cellMarks_;
    int ids_[kRows][kColumns];
    bool collecting_[kRows][kColumns];
    std::vector<Goal> goals_;
    int moves_ = 0;
    int score_ = 0;
    int nextId_ = 0;
    Random48 random_;
};

}  // namespace board
