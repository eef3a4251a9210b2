/*
 * Judges a play screen from outside, reading the running actions, the nodes and the two board
 * arrays and changing none of them. One check tells whether movement has ended, by tracing each
 * action's target up the node tree. The other compares pieces with cells and gathers its findings
 * as text, which makes sense once the first has returned true, since marks and positions are still
 * in flux during a turn.
 */
#include "BoardChecks.h"

#include <cstdio>

#include "Candy.h"
#include "MapGrid.h"

using namespace engine;
using namespace board;

bool screenSettled(const Node* screen, const Node* boardNode) {
    // Here even an endless action on the screen counts as pending.
    if (screen->getNumberOfRunningActions() > 0) return false;   // a delayed turn-loop step
    bool busy = false;
    Director::getInstance()->getActionManager()->forEachAction([&](Action* action, Node* target) {
        // The callback returns nothing and so cannot end the walk; once `busy` is set, the
        // remaining calls just leave early.
        if (busy || dynamic_cast<RepeatForever*>(action)) return;
        // The climb starts at the target itself, so an action on the board node counts too.
        for (const Node* n = target; n; n = n->getParent()) {
            if (n == boardNode) {
                busy = true;
                return;
            }
        }
    });
    return !busy;
}

std::string boardFaults(const Node* boardNode, Candy* const candies[kRows][kColumns],
                        MapGrid* const grids[kRows][kColumns]) {
    std::string problems;
    auto report = [&](int r, int c, const char* what) {
        char line[128];
        std::snprintf(line, sizeof line, "(%d,%d): %s; ", r, c, what);
        problems += line;
    };
    int keys = 0, cakes = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const Candy* piece = candies[r][c];
            const MapGrid* grid = grids[r][c];
            // The checks below read through both pointers, so a gap is reported and the cell left.
            if (!piece || !grid) {
                report(r, c, "no piece or no cell");
                continue;
            }
            if (piece->getParent() != boardNode) report(r, c, "piece is not on the board");
            if (piece->getRow() != r || piece->getColumn() != c) report(r, c, "piece thinks it is elsewhere");
            if (piece->getActionType() != kActionNone) report(r, c, "piece keeps a mark");
            if (grid->getActionType() != kActionNone) report(r, c, "cell keeps a mark");
            if (grid->getType() == kCellHole && piece->getCandyType() != kHoleMarker) report(r, c, "hole without hole marker");
            if (grid->getType() != kCellHole && piece->getCandyType() == kHoleMarker) report(r, c, "hole marker off a hole");
            // One way only: a filler may stand off a donut cell where a donut was cleared earlier.
            if (grid->getType() == kCellDonut && piece->getCandyType() != kDonutFiller) report(r, c, "donut without filler");
            if (piece->isKey()) ++keys;
            if (isCake(piece->getCandyType())) ++cakes;
        }
    }
    if (keys > 1) problems += "more than one key; ";
    if (cakes > 1) problems += "more than one cake; ";
    return problems;
}
