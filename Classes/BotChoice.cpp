#include "BotChoice.h"

#include <algorithm>
#include <cstring>

#include "Match.h"

namespace board {

namespace {

const int kKeyPoints = 3;       // a key is rarer than a goal candy
const int kCakeRowPoints = 2;   // per row a wanted cake comes down

}  // namespace

WantedGoals wantedGoals(const std::vector<Goal>& goals) {
    WantedGoals wanted;
    for (const Goal& goal : goals) {
        const int left = std::max(0, goal.count);
        switch (goal.kind) {
        case Goal::kCandy:
            if (goal.type >= 0 && goal.type <= kCakeMax) wanted.candies[goal.type] += left;
            break;
        case Goal::kCell:
            if (goal.type == kCellLayerMin) wanted.layers += left;
            if (goal.type == kCellDonut) wanted.donuts += left;
            break;
        case Goal::kKey:
            wanted.keys += left;
            break;
        }
    }
    return wanted;
}

namespace {

// The board a swap is weighed on: the bot's board with the swap made, marked and tallied,
// then put back as it was, so one copy serves every swap of a turn.
struct Scratch {
    CandyTypes types;
    KeyFlags keys;
    CellTypes cells;
    ActionMarks pieces, marks;
    explicit Scratch(const BotBoard& board) {
        std::memcpy(types, board.types, sizeof types);
        std::memcpy(keys, board.keys, sizeof keys);
        std::memcpy(cells, board.cells, sizeof cells);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) pieces[r][c] = marks[r][c] = kActionNone;
    }
};

SwapValue weigh(const BotBoard& board, Scratch& s, const Swap& swap) {
    std::swap(s.types[swap.row1][swap.column1], s.types[swap.row2][swap.column2]);
    std::swap(s.keys[swap.row1][swap.column1], s.keys[swap.row2][swap.column2]);
    LineMarks lines;
    findLines(s.types, lines);
    bool blasts = false;
    for (int r = 0; r < kRows; ++r) {
        for (unsigned bits = lines.rows[r]; bits; bits &= bits - 1) {
            const int c = __builtin_ctz(bits);
            s.pieces[r][c] = lines.marks[r][c];
            s.marks[r][c] = kActionClear;
            blasts = blasts || lines.marks[r][c] != kActionClear;
        }
    }
    // Only blast marks spread: lines of three alone leave nothing to spread.
    if (blasts) spreadBlasts(s.types, s.pieces, s.marks, nullptr);
    ClearTally tally;
    tallyClear(s.types, s.keys, s.pieces, s.marks, s.cells, tally);

    SwapValue value;
    for (int i = 0; i < tally.hitCount; ++i)
        if (tally.hits[i].kind == ClearTally::kBurst) ++value.cleared;
    const WantedGoals& goals = board.goals;
    for (int type = 0; type <= kCakeMax; ++type) value.goal += std::min(tally.candies[type], goals.candies[type]);
    value.goal += std::min(tally.layers, goals.layers);
    value.goal += std::min(tally.donuts, goals.donuts);
    value.goal += kKeyPoints * std::min(tally.keys, goals.keys);

    // A wanted cake comes down by the rows the swap moves it and the pieces cleared below it.
    bool cakeWanted = false;
    for (int type = kCakeMin; type <= kCakeMax; ++type) cakeWanted = cakeWanted || goals.candies[type] > 0;
    for (int r = 0; cakeWanted && r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!isCake(s.types[r][c]) || s.pieces[r][c] != kActionNone) continue;
            if (goals.candies[s.types[r][c]] == 0) continue;
            int rowBefore = r;
            if (r == swap.row1 && c == swap.column1) rowBefore = swap.row2;
            if (r == swap.row2 && c == swap.column2) rowBefore = swap.row1;
            int drop = rowBefore - r;
            for (int below = 0; below < r; ++below)
                if (s.pieces[below][c] != kActionNone) ++drop;
            value.goal += kCakeRowPoints * std::max(0, drop);
        }
    }

    // Back as it was: every marked piece burst, every changed cell was hit.
    for (int i = 0; i < tally.hitCount; ++i) {
        const ClearTally::Hit& hit = tally.hits[i];
        if (hit.kind == ClearTally::kBurst) {
            s.pieces[hit.row][hit.column] = s.marks[hit.row][hit.column] = kActionNone;
        } else {
            s.cells[hit.row][hit.column] = board.cells[hit.row][hit.column];
        }
    }
    std::swap(s.types[swap.row1][swap.column1], s.types[swap.row2][swap.column2]);
    std::swap(s.keys[swap.row1][swap.column1], s.keys[swap.row2][swap.column2]);
    return value;
}

}  // namespace

SwapValue valueSwap(const BotBoard& board, const Swap& swap) {
    Scratch scratch(board);
    return weigh(board, scratch, swap);
}

bool bestSwap(const BotBoard& board, Swap& out, SwapValue& outValue) {
    Scratch scratch(board);
    bool found = false;
    SwapValue best;
    forEachLineSwap(board.types, board.cells, [&](const Swap& swap) {
        const SwapValue value = weigh(board, scratch, swap);
        if (!found || value > best) {
            found = true;
            best = value;
            out = swap;
        }
    });
    outValue = best;
    return found;
}

}  // namespace board
