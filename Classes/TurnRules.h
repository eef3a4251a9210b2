#pragma once
// The turn loop's order of questions, each time the board has settled from a swap or a
// pass: is the level won, else is it lost (no moves left and no line to clear), and then,
// whatever the answer, is a cake at the bottom to collect, else is there a line to clear;
// else the board is quiet (and is reshuffled when no swap makes a line). The board keeps
// playing its last steps while the result page fades in.
namespace board {

struct TurnStep {
    enum End { kPlaying, kWon, kLost };
    enum Next { kCollectCake, kClear, kQuiet };
    End end = kPlaying;
    Next next = kQuiet;
    // The lines are marked now. On the last move the lost check looks for lines first, so
    // they are marked before a cake at the bottom is collected, and its pass clears them too.
    bool markLines = false;
};

TurnStep decideTurn(bool goalsMet, int movesLeft, bool hasLine, bool cakeAtBottom);

}  // namespace board
