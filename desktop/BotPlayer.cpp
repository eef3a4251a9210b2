/*
 * Plays a level by choosing swaps on copies of the board and carrying them out as queued touches.
 * playLevel drives the loop: it waits until the board has settled, has chooseSwap rank the moves
 * found by searchMoves, and hands the winner to makeSwap, which taps the cells. The ranking comes
 * from valueOf, which predicts the first clearing pass of a swap and weighs it against the goals
 * still open on the screen's icons. Time moves only through automation::advance, so every wait
 * here is counted in virtual frames.
 */
#include "BotPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "Automation.h"
#include "Candy.h"
#include "GameResultScene.h"
#include "MapGrid.h"
#include "PlayGameLayer.h"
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
    std::map<int, int> candies;   // candy or cake type -> left
    int layers = 0;
    int donuts = 0;
    int keys = 0;
};

// Icons of the same candy type add up, and a count below zero is taken as zero so that it cannot
// cancel what another icon still wants.
OpenGoals openGoals(const PlayGameLayer& screen) {
    OpenGoals goals;
    for (const auto& icon : screen.getCandyTargets()) {
        goals.candies[icon->getCandyType()] += std::max(0, icon->getCollectCount());
    }
    for (const auto& icon : screen.getMapTargets()) {
        const int left = std::max(0, icon->getCollectCount());
        // Only an icon of type kCellLayerMin stands for the layer goal; valueOf counts cleared
        // cells of any layer type towards it.
        if (icon->getType() == kCellLayerMin) goals.layers += left;
        if (icon->getType() == kCellDonut) goals.donuts += left;
    }
    for (const auto& icon : screen.getKeyTargets()) goals.keys += std::max(0, icon->getCollectCount());
    return goals;
}

std::pair<int, int> cellOf(int row, int column) { return {row, column}; }

}  // namespace

// Scores one swap without touching the screen. Only the pass right after the swap is predicted:
// pieces that fall in later, and the lines they make, add nothing.
SwapValue valueOf(const PlayGameLayer& screen, const Swap& swap) {
    CandyTypes types;
    TileMap cells;
    bool keys[kRows][kColumns];
    screen.candyTypes(types);
    screen.cellTypes(cells);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) keys[r][c] = screen.candyAt(r, c)->isKey();
    // The pieces trade places together with their key flags, while cells stays as it is, because
    // layers and donuts belong to the place and not to the piece.
    std::swap(types[swap.row1][swap.column1], types[swap.row2][swap.column2]);
    std::swap(keys[swap.row1][swap.column1], keys[swap.row2][swap.column2]);

    ActionMarks pieces, marks;
    // These locals start uninitialised, and below anything other than kActionNone is read as a
    // cleared piece, so every mark has to be reset first.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) pieces[r][c] = marks[r][c] = kActionNone;
    findLines(types, pieces, marks);
    spreadBlasts(types, pieces, marks, nullptr);

    const OpenGoals goals = openGoals(screen);
    SwapValue value;
    std::map<int, int> clearedOfType;
    int layers = 0, keysCleared = 0;
    std::set<std::pair<int, int>> donuts;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (pieces[r][c] == kActionNone) continue;
            ++value.cleared;
            // A key counts only as a key, so its candy type earns nothing towards the candy goals.
            if (keys[r][c]) {
                ++keysCleared;
            } else {
                ++clearedOfType[types[r][c]];
            }
            if (cells[r][c] >= kCellLayerMin && cells[r][c] <= kCellLayerMax) ++layers;
            // A donut is hit by a cleared piece beside it, above it or below it. The set makes a
            // donut with two cleared neighbours count once.
            for (auto [dr, dc] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                if (onBoard(r + dr, c + dc) && cells[r + dr][c + dc] == kCellDonut) {
                    donuts.insert(cellOf(r + dr, c + dc));
                }
            }
        }
    }
    // Points stop at what is still wanted: clearing 5 of a type with 3 left adds 3, and a type
    // without a goal adds none.
    for (const auto& [type, count] : clearedOfType) {
        auto wanted = goals.candies.find(type);
        if (wanted != goals.candies.end()) value.goal += std::min(count, wanted->second);
    }
    value.goal += std::min(layers, goals.layers);
    value.goal += std::min(int(donuts.size()), goals.donuts);
    value.goal += kKeyPoints * std::min(keysCleared, goals.keys);

    // A wanted cake comes down by the rows the swap moves it and the pieces cleared below it.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!isCake(types[r][c]) || pieces[r][c] != kActionNone) continue;
            auto wanted = goals.candies.find(types[r][c]);
            if (wanted == goals.candies.end() || wanted->second == 0) continue;
            // The types are already swapped, so a cake now standing on one of the two cells came
            // from the row of the other.
            int rowBefore = r;
            if (r == swap.row1 && c == swap.column1) rowBefore = swap.row2;
            if (r == swap.row2 && c == swap.column2) rowBefore = swap.row1;
            // Row 0 is the bottom. A cake swapped from row 5 to row 4 with two cleared pieces
            // below it drops 1 + 2 = 3 rows, worth 6 points. One swapped up from row 4 to row 5
            // with one cleared below gets -1 + 1 = 0.
            int drop = rowBefore - r;
            for (int below = 0; below < r; ++below) {
                if (pieces[below][c] != kActionNone) ++drop;
            }
            value.goal += kCakeRowPoints * std::max(0, drop);
        }
    }
    return value;
}

// Returns false and leaves out untouched when the search finds no move.
bool chooseSwap(const PlayGameLayer& screen, Swap& out) {
    CandyTypes types;
    TileMap cells;
    screen.candyTypes(types);
    screen.cellTypes(cells);
    // One buffer serves all calls and is overwritten by each, so calls must not overlap.
    static Move moves[kMaxMoves];
    const int n = searchMoves(types, cells, moves, kMaxMoves);
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> seen;
    bool found = false;
    SwapValue best;
    for (int i = 0; i < n; ++i) {
        const Move& m = moves[i];
        const auto a = cellOf(m.moverRow, m.moverColumn), b = cellOf(m.targetRow, m.targetColumn);
        // The same two cells can turn up with mover and target exchanged. Ordering the pair gives
        // (2,3)-(2,4) and (2,4)-(2,3) one key, so the swap is valued once.
        if (!seen.insert(std::minmax(a, b)).second) continue;
        const Swap swap{m.moverRow, m.moverColumn, m.targetRow, m.targetColumn};
        const SwapValue value = valueOf(screen, swap);
        // The comparison is strict, so among equals the move found first stays.
        if (!found || value > best) {
            found = true;
            best = value;
            out = swap;
        }
    }
    return found;
}

// A missing play screen or a finished game also counts as quiet, so true does not promise that a
// swap can be made. False means the time ran out.
bool waitUntilQuiet(double maxSeconds) {
    double waited = 0.0;
    while (waited < maxSeconds) {
        PlayGameLayer* screen = PlayGameLayer::current();
        if (!screen || screen->getIsGameOver()) return true;
        if (screen->isSettled()) return true;
        automation::advance(kFrame);
        waited += kFrame;
    }
    return false;
}

void tapCell(const PlayGameLayer& screen, int row, int column) {
    // Column gives x and row gives y, in the board node's own space; the point then goes through
    // world space to the frame pixels that the input event carries.
    const engine::Vec2 centre(column * kCellSize + kCellSize / 2, row * kCellSize + kCellSize / 2);
    const engine::Vec2 pixel =
        engine::Director::getInstance()->getView()->designToFrame(screen.getBoardNode()->convertToWorldSpace(centre));
    engine::Director::InputEvent e{};
    e.id = 1;
    e.framePixel = pixel;
    e.kind = engine::Director::InputKind::TOUCH_DOWN;
    engine::Director::getInstance()->queueInput(e);
    // Press and release are both queued before the single frame advances, so one call is a whole
    // tap.
    e.kind = engine::Director::InputKind::TOUCH_UP;
    engine::Director::getInstance()->queueInput(e);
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
    // With one piece of the swap already selected, a tap on the other completes it; tapping both
    // would touch the selected piece again.
    if (selected == first) {
        tapCell(screen, swap.row2, swap.column2);
    } else if (selected == second) {
        // Say (3,3) is selected and the swap is (3,4) with (3,5). Tapping (3,4) first would pair
        // it with (3,3), so (3,5), two steps away, goes first.
        tapCell(screen, swap.row1, swap.column1);
    } else if (selected && adjacent(selected->getRow(), selected->getColumn(), swap.row1, swap.column1)) {
        tapCell(screen, swap.row2, swap.column2);
        tapCell(screen, swap.row1, swap.column1);
    } else {
        tapCell(screen, swap.row1, swap.column1);
        tapCell(screen, swap.row2, swap.column2);
    }
}

const GameResultScene* resultPage() {
    // The incoming scene is asked for too, so the page is found while a transition still runs.
    engine::Scene* scene = engine::Director::getInstance()->getCurrentOrIncomingScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* page = dynamic_cast<GameResultScene*>(child)) return page;
    }
    return nullptr;
}

}  // namespace

RunResult playLevel(int world, int level, const RunOptions& options) {
    RunResult result;
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = PlayGameLayer::createScene(world, level);
    PlayGameLayer* screen = PlayGameLayer::current();
    // The current screen must be the one just created; otherwise the result goes back with started
    // not set.
    if (!screen || screen->getParent() != scene) return result;
    // The screen is read after the game ends, when the result page may have replaced its scene, so
    // a reference is held until the return.
    engine::RefPtr<PlayGameLayer> keep(screen);
    result.started = true;

    if (options.checkInvariants) {
        // The observer keeps the first failure only. It refers to the local result, so it has to
        // be removed before this function returns.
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
    // The time limit is checked between turns only, so a run can exceed it by a wait and a turn.
    while (!screen->getIsGameOver() && director->getTotalTime() - start < options.maxVirtualSeconds) {
        waitUntilQuiet(kQuietLimit);
        // The game can end during the wait, after the loop condition was tested.
        if (screen->getIsGameOver()) break;
        Swap swap;
        const int movesBefore = screen->getMoves();
        if (chooseSwap(*screen, swap)) {
            const SwapValue value = valueOf(*screen, swap);
            engine::log("bot: turn %d swaps (%d,%d) with (%d,%d): goal value %d, clears %d", result.turns + 1,
                        swap.row1, swap.column1, swap.row2, swap.column2, value.goal, value.cleared);
            makeSwap(*screen, swap);
            ++result.turns;
        } else {
            automation::advance(kFrame);
        }
        // A turn is idle when the move counter has not changed, including when no swap was found.
        // Five in a row are tolerated and the sixth ends the run.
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
        // Stars are read from the result page, which appears some frames after the end; if it does
        // not come in time, result.stars keeps its initial value.
        for (double waited = 0.0; !resultPage() && waited < kResultPageWait; waited += kFrame) {
            automation::advance(kFrame);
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
