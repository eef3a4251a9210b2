/*
 * Plays one level from start to end by reading the live board, choosing a swap and tapping it in.
 * Each turn of playLevel waits for the board to settle, takes one BoardView snapshot, lets valueOn
 * try every distinct candidate on copies of it, and hands the winner to makeSwap. The game's state
 * changes only through those taps and through advancing virtual time, so valuing a swap has no
 * side effects. A snapshot goes stale as soon as time advances, which is why a new one is built
 * for each decision.
 */
#include "BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Automation.h"
#include "Candy.h"
#include "GameResultScene.h"
#include "Input.h"
#include "MapGrid.h"
#include "PlayGameLayer.h"
#include "ScreenFinder.h"
#include "engine/Engine.h"

using namespace board;

namespace bot {

namespace {

const double kFrame = 1.0 / 30.0;          // seconds
const double kQuietLimit = 60.0;           // seconds a board may take to settle
const double kResultPageWait = 3.0;        // seconds until the result page is built
const int kKeyPoints = 3;                  // a key is rarer than a goal candy
const int kCakeRowPoints = 2;              // per row a wanted cake comes down
const int kMaxIdleTurns = 5;               // turns in a row that changed nothing

// What is still wanted, read from the goal icons.
struct OpenGoals {
    // Indexed by the type number itself, hence the extra slot. A type without an icon stays 0,
    // which valueOn takes as not wanted.
    int candies[kCakeMax + 1] = {};   // candy or cake type -> left
    int layers = 0;
    int donuts = 0;
    int keys = 0;
};

OpenGoals openGoals(const PlayGameLayer& screen) {
    OpenGoals goals;
    for (const auto& icon : screen.getCandyTargets()) {
        const int type = icon->getCandyType();
        // The range test keeps an unexpected type from writing outside the array. Counts are
        // added, so two icons of one type sum up, and a negative count is taken as 0 so that it
        // cannot eat into the other.
        if (type >= 0 && type <= kCakeMax) goals.candies[type] += std::max(0, icon->getCollectCount());
    }
    for (const auto& icon : screen.getMapTargets()) {
        const int left = std::max(0, icon->getCollectCount());
        if (icon->getType() == kCellLayerMin) goals.layers += left;
        if (icon->getType() == kCellDonut) goals.donuts += left;
    }
    for (const auto& icon : screen.getKeyTargets()) goals.keys += std::max(0, icon->getCollectCount());
    return goals;
}

// The board as the bot sees it, read once per decision.
struct BoardView {
    CandyTypes types;
    TileMap cells;
    bool keys[kRows][kColumns];
    OpenGoals goals;

    explicit BoardView(const PlayGameLayer& screen) : goals(openGoals(screen)) {
        screen.candyTypes(types);
        screen.cellTypes(cells);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) keys[r][c] = screen.candyAt(r, c)->isKey();
    }
};

// Makes the swap on local copies, marks what its lines and blasts would clear, and scores that one
// pass. Pieces that would fall afterwards, and lines they might form, are not counted.
SwapValue valueOn(const BoardView& board, const Swap& swap) {
    CandyTypes types;
    bool keys[kRows][kColumns];
    std::copy(&board.types[0][0], &board.types[0][0] + kRows * kColumns, &types[0][0]);
    std::copy(&board.keys[0][0], &board.keys[0][0] + kRows * kColumns, &keys[0][0]);
    const auto& cells = board.cells;
    std::swap(types[swap.row1][swap.column1], types[swap.row2][swap.column2]);
    std::swap(keys[swap.row1][swap.column1], keys[swap.row2][swap.column2]);

    ActionMarks pieces, marks;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) pieces[r][c] = marks[r][c] = kActionNone;
    findLines(types, pieces, marks);
    spreadBlasts(types, pieces, marks, nullptr);

    const OpenGoals& goals = board.goals;
    SwapValue value;
    int clearedOfType[kCakeMax + 1] = {};
    int layers = 0, keysCleared = 0, donuts = 0;
    bool donutHit[kRows][kColumns] = {};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (pieces[r][c] == kActionNone) continue;
            ++value.cleared;
            // A key counts as a key alone, not also as a candy of its type, so one piece is not
            // credited to two goals.
            if (keys[r][c]) {
                ++keysCleared;
            } else if (types[r][c] >= 0 && types[r][c] <= kCakeMax) {
                ++clearedOfType[types[r][c]];
            }
            if (cells[r][c] >= kCellLayerMin && cells[r][c] <= kCellLayerMax) ++layers;
            const int around[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& n : around) {
                // A donut is hit from a neighbouring cell, and one donut may border several
                // cleared pieces. The donutHit flag makes it count once: three cleared neighbours
                // still give one donut.
                if (onBoard(n[0], n[1]) && cells[n[0]][n[1]] == kCellDonut && !donutHit[n[0]][n[1]]) {
                    donutHit[n[0]][n[1]] = true;
                    ++donuts;
                }
            }
        }
    }
    // Each gain is capped by what is still wanted: clearing 4 candies when 3 are left adds 3, and
    // clearing 2 keys when 1 is left adds 3 * 1 = 3. Surplus pieces matter only through
    // value.cleared, which breaks ties.
    for (int type = 0; type <= kCakeMax; ++type) value.goal += std::min(clearedOfType[type], goals.candies[type]);
    value.goal += std::min(layers, goals.layers);
    value.goal += std::min(donuts, goals.donuts);
    value.goal += kKeyPoints * std::min(keysCleared, goals.keys);

    // A wanted cake comes down by the rows the swap moves it and the pieces cleared below it.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!isCake(types[r][c]) || pieces[r][c] != kActionNone) continue;
            if (goals.candies[types[r][c]] == 0) continue;
            // The types are already swapped here, so a cake found at one end of the swap came from
            // the other end. Moved from row 5 to row 4 with two pieces cleared below, it drops 1 +
            // 2 = 3 rows and adds 6. Moved up a row with nothing cleared below, it gets -1, which
            // is raised to 0.
            int rowBefore = r;
            if (r == swap.row1 && c == swap.column1) rowBefore = swap.row2;
            if (r == swap.row2 && c == swap.column2) rowBefore = swap.row1;
            int drop = rowBefore - r;
            for (int below = 0; below < r; ++below) {
                if (pieces[below][c] != kActionNone) ++drop;
            }
            value.goal += kCakeRowPoints * std::max(0, drop);
        }
    }
    return value;
}

// The best swap and its value; false when no swap makes a line.
bool bestSwap(const PlayGameLayer& screen, Swap& out, SwapValue& outValue) {
    const BoardView board(screen);
    // One static buffer serves every call, so two calls must not run at the same time.
    static Move moves[kMaxMoves];
    const int n = searchMoves(board.types, board.cells, moves, kMaxMoves);
    // A swap is the same whichever of its two cells the pattern moved: one look each.
    bool seen[kRows][kColumns][2] = {};
    bool found = false;
    SwapValue best;
    for (int i = 0; i < n; ++i) {
        const Move& m = moves[i];
        const int r = std::min(m.moverRow, m.targetRow), c = std::min(m.moverColumn, m.targetColumn);
        // A swap is keyed by its lower or left cell and its direction, 0 along a row and 1 along a
        // column. Moving (2,3) to (2,4) and (2,4) to (2,3) both use seen[2][3][0].
        bool& looked = seen[r][c][m.moverRow != m.targetRow ? 1 : 0];
        if (looked) continue;
        looked = true;
        const Swap swap{m.moverRow, m.moverColumn, m.targetRow, m.targetColumn};
        const SwapValue value = valueOn(board, swap);
        // The found flag lets the first swap in even when its value is no better than the empty
        // best. After that only a strictly better one replaces it, so the search order decides
        // ties.
        if (!found || value > best) {
            found = true;
            best = value;
            out = swap;
        }
    }
    // This is written even when nothing was found, and then holds zeros; out is left untouched in
    // that case.
    outValue = best;
    return found;
}

// One tick of a frame, or as many frames as the engine's events allow.
long long stepFrames(long long maxFrames, bool byEvents) {
    // Either way the result is the number of frames that passed, which the callers subtract from
    // their frame budget.
    if (!byEvents) {
        automation::advance(kFrame);
        return 1;
    }
    return automation::stepToNextEvent(maxFrames);
}

// Rounds up to whole frames, so 0.05 s is 2 frames. The small subtraction absorbs floating-point
// error: 60 s must give 1800 frames, not 1801 because the division came out a hair too high.
long long framesIn(double seconds) { return static_cast<long long>(std::ceil(seconds / kFrame - 1e-4)); }

}  // namespace

SwapValue valueOf(const PlayGameLayer& screen, const Swap& swap) {
    return valueOn(BoardView(screen), swap);
}

bool chooseSwap(const PlayGameLayer& screen, Swap& out) {
    SwapValue value;
    return bestSwap(screen, out, value);
}

bool waitUntilQuiet(double maxSeconds, bool byEvents) {
    // The current screen is looked up again on every round, because a step may have changed it.
    // True can mean settled, over or no screen at all, so a caller that goes on playing has to
    // check for the end itself, as playLevel does.
    for (long long left = framesIn(maxSeconds); left > 0;) {
        PlayGameLayer* screen = PlayGameLayer::current();
        if (!screen || screen->getIsGameOver()) return true;
        if (screen->isSettled()) return true;
        left -= stepFrames(left, byEvents);
    }
    return false;
}

void tapCell(const PlayGameLayer& screen, int row, int column) {
    const engine::Vec2 pixel = harness::framePointOfCell(screen, row, column);
    // Running a frame after each tap puts the two taps of a swap into separate frames.
    harness::queueTap(pixel.x, pixel.y, 1);
    automation::advance(kFrame);
}

namespace {

bool adjacent(int r1, int c1, int r2, int c2) { return std::abs(r1 - r2) + std::abs(c1 - c2) == 1; }

// Taps the two cells so that a piece still selected from before cannot pair with the
// wrong one: the grid has no triangles, so one of the two orders is always safe.
void makeSwap(const PlayGameLayer& screen, const Swap& swap) {
    const Candy* selected = screen.getSelectedCandy();
    const Candy* first = screen.candyAt(swap.row1, swap.column1);
    const Candy* second = screen.candyAt(swap.row2, swap.column2);
    if (selected == first) {
        tapCell(screen, swap.row2, swap.column2);
    } else if (selected == second) {
        // With one end already selected, tapping the other completes the pair, whichever end it
        // is.
        tapCell(screen, swap.row1, swap.column1);
    } else if (selected && adjacent(selected->getRow(), selected->getColumn(), swap.row1, swap.column1)) {
        // For example, with (3,3) selected and a swap of (3,4) with (3,5), tapping (3,4) first
        // would pair it with (3,3). (3,5) does not touch (3,3), so it goes first.
        tapCell(screen, swap.row2, swap.column2);
        tapCell(screen, swap.row1, swap.column1);
    } else {
        tapCell(screen, swap.row1, swap.column1);
        tapCell(screen, swap.row2, swap.column2);
    }
}

const GameResultScene* resultPage() { return harness::findLayer<GameResultScene>(); }

}  // namespace

RunResult playLevel(int world, int level, const RunOptions& options) {
    RunResult result;
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = PlayGameLayer::createScene(world, level);
    PlayGameLayer* screen = PlayGameLayer::current();
    // The current screen must belong to the scene just made. An earlier screen that is still
    // current has another parent, and the run then returns with started false.
    if (!screen || screen->getParent() != scene) return result;
    // Holds the screen for the whole run, since its results are read after the result page may
    // have taken its place.
    engine::RefPtr<PlayGameLayer> keep(screen);
    result.started = true;

    if (options.checkInvariants) {
        // The observer refers to the local result, so it has to be removed before this function
        // returns.
        PlayGameLayer::setClearingPassObserver([&result](PlayGameLayer& s) {
            if (!result.invariantFailure.empty()) return;
            result.invariantFailure = s.checkInvariants();
            if (!result.invariantFailure.empty()) {
                engine::log("bot: invariant broken after a clearing pass: %s", result.invariantFailure.c_str());
            }
        });
    }
    director->replaceScene(scene);
    const double start = director->getTotalTime();
    const int movesAtStart = screen->getMoves();
    automation::advance(kFrame);

    int idle = 0;
    // The time limit is checked between turns only, so a run can exceed it by the length of one
    // turn and its wait.
    while (!screen->getIsGameOver() && director->getTotalTime() - start < options.maxVirtualSeconds) {
        waitUntilQuiet(kQuietLimit, options.stepByEvents);
        if (screen->getIsGameOver()) break;
        Swap swap;
        const int movesBefore = screen->getMoves();
        SwapValue value;
        if (bestSwap(*screen, swap, value)) {
            engine::log("bot: turn %d swaps (%d,%d) with (%d,%d): goal value %d, clears %d", result.turns + 1,
                        swap.row1, swap.column1, swap.row2, swap.column2, value.goal, value.cleared);
            makeSwap(*screen, swap);
            ++result.turns;
            if (value.goal == 0) ++result.goallessTurns;
        } else {
            // Without a swap to make, time still moves on by a frame, and the turn counts as idle
            // below.
            automation::advance(kFrame);
        }
        // A turn is idle when the move count did not change, whether no swap was found or the swap
        // cost no move. Any used move resets the count; with the limit at 5, the sixth idle turn
        // in a row ends the run.
        idle = screen->getMoves() == movesBefore && !screen->getIsGameOver() ? idle + 1 : 0;
        if (idle > kMaxIdleTurns) {
            engine::log("bot: level %d-%d is stuck after %d turns", world, level, result.turns);
            break;
        }
    }
    result.virtualSeconds = director->getTotalTime() - start;
    result.finished = screen->getIsGameOver();
    if (result.finished) {
        result.won = screen->wasWon();
        result.score = screen->getResultScore();
        result.movesLeft = screen->getResultMoves();
        // The stars are known only to the result page, which appears some time after the level
        // ends. The wait is at most 90 frames; if no page comes, stars stays 0.
        for (long long left = framesIn(kResultPageWait); !resultPage() && left > 0;) {
            left -= stepFrames(left, options.stepByEvents);
        }
        if (const GameResultScene* page = resultPage()) result.stars = page->getStars();
    } else {
        result.score = screen->getScore();
        result.movesLeft = screen->getMoves();
    }
    result.movesUsed = movesAtStart - result.movesLeft;
    if (options.checkInvariants) PlayGameLayer::setClearingPassObserver(nullptr);
    return result;
}

}  // namespace bot
