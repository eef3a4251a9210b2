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

SwapValue valueSwap(const BotBoard& board, const Swap& swap) {
    CandyTypes types;
    KeyFlags keys;
    CellTypes cells;
    std::memcpy(types, board.types, sizeof types);
    std::memcpy(keys, board.keys, sizeof keys);
    std::memcpy(cells, board.cells, sizeof cells);
    std::swap(types[swap.row1][swap.column1], types[swap.row2][swap.column2]);
    std::swap(keys[swap.row1][swap.column1], keys[swap.row2][swap.column2]);

    static const struct Unmarked {
        ActionMarks marks;
        Unmarked() {
            for (auto& row : marks)
                for (int& m : row) m = kActionNone;
        }
    } unmarked;
    ActionMarks pieces, marks;
    std::memcpy(pieces, unmarked.marks, sizeof pieces);
    std::memcpy(marks, unmarked.marks, sizeof marks);
    LineMarks lines;
    findLines(types, lines);
    bool blasts = false;
    for (int r = 0; r < kRows; ++r) {
        for (unsigned bits = lines.rows[r]; bits; bits &= bits - 1) {
            const int c = __builtin_ctz(bits);
            pieces[r][c] = lines.marks[r][c];
            marks[r][c] = kActionClear;
            blasts = blasts || lines.marks[r][c] != kActionClear;
        }
    }
    // Only blast marks spread: lines of three alone leave nothing to spread.
    if (blasts) spreadBlasts(types, pieces, marks, nullptr);
    ClearTally tally;
    tallyClear(types, keys, pieces, marks, cells, tally);

    const WantedGoals& goals = board.goals;
    SwapValue value;
    for (int i = 0; i < tally.hitCount; ++i)
        if (tally.hits[i].kind == ClearTally::kBurst) ++value.cleared;
    for (int type = 0; type <= kCakeMax; ++type) value.goal += std::min(tally.candies[type], goals.candies[type]);
    value.goal += std::min(tally.layers, goals.layers);
    value.goal += std::min(tally.donuts, goals.donuts);
    value.goal += kKeyPoints * std::min(tally.keys, goals.keys);

    // A wanted cake comes down by the rows the swap moves it and the pieces cleared below it.
    bool cakeWanted = false;
    for (int type = kCakeMin; type <= kCakeMax; ++type) cakeWanted = cakeWanted || goals.candies[type] > 0;
    for (int r = 0; cakeWanted && r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!isCake(types[r][c]) || pieces[r][c] != kActionNone) continue;
            if (goals.candies[types[r][c]] == 0) continue;
            int rowBefore = r;
            if (r == swap.row1 && c == swap.column1) rowBefore = swap.row2;
            if (r == swap.row2 && c == swap.column2) rowBefore = swap.row1;
            int drop = rowBefore - r;
            for (int below = 0; below < r; ++below)
                if (pieces[below][c] != kActionNone) ++drop;
            value.goal += kCakeRowPoints * std::max(0, drop);
        }
    }
    return value;
}

bool bestSwap(const BotBoard& board, Swap& out, SwapValue& outValue) {
    bool found = false;
    SwapValue best;
    forEachLineSwap(board.types, board.cells, [&](const Swap& swap) {
        const SwapValue value = valueSwap(board, swap);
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
