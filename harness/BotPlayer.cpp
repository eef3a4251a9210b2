/*
 * Plays a whole level by itself: it builds the play screen, reads the board off it, lets the board
 * library pick a swap and makes that swap with queued taps. playLevel drives the loop of waiting
 * for quiet, choosing, tapping and checking for progress, then reads the outcome from the screen
 * and the result page. Time moves only when this code advances the automation clock, so each wait
 * is a budget of frames. The board is read afresh for every choice, so nothing about it carries
 * over between turns.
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
#include "Match.h"
#include "PlayGameLayer.h"
#include "ScreenFinder.h"
#include "engine/Engine.h"

using namespace board;

namespace bot {

namespace {

const double kFrame = 1.0 / 30.0;          // seconds
const double kQuietLimit = 60.0;           // seconds a board may take to settle
const double kResultPageWait = 3.0;        // seconds until the result page is built
const int kMaxIdleTurns = 5;               // turns in a row that changed nothing

bool bestSwap(const PlayGameLayer& screen, Swap& out, SwapValue& value) {
    return board::bestSwap(boardOf(screen), out, value);
}

// One tick of a frame, or as many frames as the engine's events allow.
long long stepFrames(long long maxFrames, bool byEvents) {
    // Returns the number of frames that passed, which callers take off their remaining budget.
    if (!byEvents) {
        automation::advance(kFrame);
        return 1;
    }
    return automation::stepToNextEvent(maxFrames);
}

// Rounds up to whole frames: 0.05 s is 1.5 frames and gives 2. The small subtraction keeps a
// floating-point quotient just above 90 from turning 3 s into 91 frames.
long long framesIn(double seconds) { return static_cast<long long>(std::ceil(seconds / kFrame - 1e-4)); }

}  // namespace

namespace {

std::vector<Goal> goalsOf(const PlayGameLayer& screen) {
    std::vector<Goal> goals;
    for (const auto& icon : screen.getCandyTargets())
        goals.push_back(Goal{Goal::kCandy, icon->getCandyType(), icon->getCollectCount()});
    for (const auto& icon : screen.getMapTargets())
        goals.push_back(Goal{Goal::kCell, icon->getType(), icon->getCollectCount()});
    for (const auto& icon : screen.getKeyTargets()) goals.push_back(Goal{Goal::kKey, 0, icon->getCollectCount()});
    return goals;
}

}  // namespace

// Every cell must hold a candy, since candyAt's result is used directly; playLevel therefore waits
// for the board to settle before it gets here.
board::BotBoard boardOf(const PlayGameLayer& screen) {
    board::BotBoard board;
    screen.candyTypes(board.types);
    screen.cellTypes(board.cells);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) board.keys[r][c] = screen.candyAt(r, c)->isKey();
    board.goals = board::wantedGoals(goalsOf(screen));
    return board;
}

SwapValue valueOf(const PlayGameLayer& screen, const Swap& swap) {
    return board::valueSwap(boardOf(screen), swap);
}

bool chooseSwap(const PlayGameLayer& screen, Swap& out) {
    SwapValue value;
    return bestSwap(screen, out, value);
}

// The screen is looked up again on every pass because a step may end the game or replace the
// screen. True also covers "no screen" and "game over", so a caller must check for those before
// making a move.
bool waitUntilQuiet(double maxSeconds, bool byEvents) {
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
    harness::queueTap(pixel.x, pixel.y, 1);
    automation::advance(kFrame);
}

namespace {

// Neighbours by side only: a diagonal cell has distance 2 and the cell itself 0, and neither
// counts.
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
        tapCell(screen, swap.row1, swap.column1);
    } else if (selected && adjacent(selected->getRow(), selected->getColumn(), swap.row1, swap.column1)) {
        // With (2,3) selected and a swap of (2,4) and (2,5), tapping (2,4) first would pair it
        // with (2,3). (2,5) is two cells away from the selection, so it goes first.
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
    // A level that was built has made its layer the current one, inside this very scene. Otherwise
    // the result goes back with started still false.
    if (!screen || screen->getParent() != scene) return result;
    // Holds a reference so the layer can still be read after the game has ended, even if its scene
    // has been replaced by then.
    engine::RefPtr<PlayGameLayer> keep(screen);
    result.started = true;

    if (options.checkInvariants) {
        // The observer writes into the local result, so it must be removed before this function
        // returns. Only the first failure is kept, as later ones may just follow from it.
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
    // The time limit is checked once per turn, so a run can go past it by the length of a turn,
    // including its wait.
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
            // Without a swap a frame still passes, so virtual time moves on; the turn counts as
            // idle below.
            automation::advance(kFrame);
        }
        idle = screen->getMoves() == movesBefore && !screen->getIsGameOver() ? idle + 1 : 0;
        // Five idle turns in a row are tolerated; the sixth brings idle to 6 and ends the run with
        // finished left false. A change in the move count sets it back to 0.
        if (idle > kMaxIdleTurns) {
            engine::log("bot: level %d-%d is stuck after %d turns", world, level, result.turns);
            break;
        }
    }
    // Taken before the wait for the result page, so that wait is not part of the playing time.
    result.virtualSeconds = director->getTotalTime() - start;
    result.finished = screen->getIsGameOver();
    if (result.finished) {
        result.won = screen->wasWon();
        result.score = screen->getResultScore();
        result.movesLeft = screen->getResultMoves();
        // Looks for the page for at most 90 frames. If it does not appear, stars keeps its initial
        // value.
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
