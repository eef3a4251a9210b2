#include "CarefulChoice.h"

#include <algorithm>

#include "Match.h"

namespace board {

namespace {

constexpr int kKeyPoints = 3;         // as the greedy bot weighs them
constexpr int kCakeRowPoints = 2;
constexpr int kCakePoints = 20;       // a wanted cake collected: the rows it came down and more
constexpr int kWinPoints = 1 << 20;   // meeting every goal beats anything else
constexpr int kMaxPasses = 64;        // a cascade ends long before this

// How far the match is from its goals, in the bot's points; lower is closer.
int distance(const Match& match) {
    int left = 0;
    const WantedGoals wanted = wantedGoals(match.goals());
    for (int type = 0; type <= kCakeMax; ++type) left += (isCake(type) ? kCakePoints : 1) * wanted.candies[type];
    left += wanted.layers + wanted.donuts + kKeyPoints * wanted.keys;
    // A wanted cake on the board is as far as the rows above the bottom it still stands.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int type = match.type(r, c);
            if (isCake(type) && wanted.candies[type] > 0 && !match.piece(r, c).collecting) left += kCakeRowPoints * r;
        }
    return left;
}

// Plays the turn loop on `copy` until the board is quiet or the level ends, as the play
// screen does after a swap's first pass. True when the level was won.
bool playOut(Match& copy, Match::Pass& pass) {
    copy.clearingPass(pass);
    for (int i = 0; i < kMaxPasses; ++i) {
        LineMarks lines;
        int cakeRow = 0, cakeColumn = 0;
        const TurnStep step = copy.decide(lines, cakeRow, cakeColumn);
        if (step.end == TurnStep::kWon) return true;
        if (step.end == TurnStep::kLost) return false;
        if (step.next == TurnStep::kCollectCake) {
            copy.markCake(cakeRow, cakeColumn);   // the turn loop marks it, then collects it
            if (!copy.collectCake(cakeRow, cakeColumn)) return false;
            copy.clearingPass(pass);
        } else if (step.next == TurnStep::kClear) {
            copy.clearingPass(pass);
        } else {
            return false;
        }
    }
    return false;
}

struct Look {
    int cascade = 0;     // goal points the whole cascade earns
    SwapValue own;       // the swap's own lines, as the greedy bot values them
    bool operator>(const Look& o) const { return cascade != o.cascade ? cascade > o.cascade : own > o.own; }
};

}  // namespace

bool carefulSwap(const Match& match, long lookSeed, Swap& out, SwapValue& outValue) {
    BotBoard board;
    match.types(board.types);
    match.cellTypes(board.cells);
    match.keyFlags(board.keys);
    board.goals = wantedGoals(match.goals());

    const int before = distance(match);
    thread_local Match::Pass pass;   // large; one a thread is enough, the copies play one at a time
    bool found = false;
    Look best;
    forEachLineSwap(board.types, board.cells, [&](const Swap& swap) {
        Match copy = match;
        copy.random().reseed(lookSeed);
        copy.swap(swap.row1, swap.column1, swap.row2, swap.column2);
        if (!copy.check()) return;
        copy.useMove();
        Look look;
        look.own = valueSwap(board, swap);
        look.cascade = playOut(copy, pass) ? kWinPoints : std::max(0, before - distance(copy));
        if (!found || look > best) {
            found = true;
            best = look;
            out = swap;
        }
    });
    outValue.goal = best.cascade;
    outValue.cleared = best.own.cleared;
    return found;
}

}  // namespace board
