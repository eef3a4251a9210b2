/*
 * Turns four facts about a settled board into an end and a next action, chosen separately.
 */
#include "TurnRules.h"

namespace board {

TurnStep decideTurn(bool goalsMet, int movesLeft, bool hasLine, bool cakeAtBottom) {
    TurnStep step;
    // With a line left at 0 moves, neither end is set and play goes on.
    const bool lostCheck = !goalsMet && movesLeft == 0;
    if (goalsMet) {
        step.end = TurnStep::kWon;
    } else if (lostCheck && !hasLine) {
        step.end = TurnStep::kLost;
    }
    if (cakeAtBottom) {
        step.next = TurnStep::kCollectCake;
        step.markLines = lostCheck && hasLine;
    } else if (hasLine) {
        step.next = TurnStep::kClear;
        step.markLines = true;
    }
    return step;
}

}  // namespace board
