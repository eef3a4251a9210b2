#pragma once
// The bot's choice of a swap, on a board given as types, cells and keys: the rules value
// each swap (the lines it makes, the blasts they spread and the pass's tally, on a copy
// of the board), the bot only weighs what they report against the open goals. The
// harness bot reads a play screen into it; the simulation reads its match.
#include <vector>

#include "BoardRules.h"

namespace board {

struct Goal;

struct Swap {
    int row1 = 0, column1 = 0;
    int row2 = 0, column2 = 0;
};

// How well one swap serves the open goals, and how much it clears.
struct SwapValue {
    int goal = 0;      // goal candies, layers, donuts, the key, rows a wanted cake comes down
    int cleared = 0;   // pieces the swap's lines and blasts clear
    bool operator>(const SwapValue& o) const { return goal != o.goal ? goal > o.goal : cleared > o.cleared; }
};

// What is still wanted, as the bot counts it.
struct WantedGoals {
    int candies[kCakeMax + 1] = {};   // candy or cake type -> left
    int layers = 0;
    int donuts = 0;
    int keys = 0;
};
WantedGoals wantedGoals(const std::vector<Goal>& goals);

// The board the bot looks at.
struct BotBoard {
    CandyTypes types;
    CellTypes cells;
    KeyFlags keys;
    WantedGoals goals;
};

// Calls visit(swap) for every swap that makes a line, each once (a pattern may move
// either of a swap's two cells), in the hint's search order. A visit must not walk the
// swaps again: the moves found are kept in one list a thread.
template <typename Visit>
void forEachLineSwap(const CandyTypes types, const CellTypes cells, Visit visit) {
    // Room for every pattern, made once a thread (a fresh array would be cleared each call).
    thread_local Move moves[kMaxMoves];
    const int n = searchMoves(types, cells, moves, kMaxMoves);
    bool seen[kRows][kColumns][2] = {};
    for (int i = 0; i < n; ++i) {
        const Move& m = moves[i];
        const int r = m.moverRow < m.targetRow ? m.moverRow : m.targetRow;
        const int c = m.moverColumn < m.targetColumn ? m.moverColumn : m.targetColumn;
        bool& looked = seen[r][c][m.moverRow != m.targetRow ? 1 : 0];
        if (looked) continue;
        looked = true;
        visit(Swap{m.moverRow, m.moverColumn, m.targetRow, m.targetColumn});
    }
}

SwapValue valueSwap(const BotBoard& board, const Swap& swap);
// Among every swap that makes a line, the best by SwapValue; ties go to the one found
// first in the hint's search order. False when no swap makes a line.
bool bestSwap(const BotBoard& board, Swap& out, SwapValue& value);

}  // namespace board
