#pragma once
// The bot: plays the play screen through real touches at virtual time. Between moves it
// waits until the board is settled; each move is a tap on one cell and a tap on its
// neighbour, queued as frame-pixel touches like a player's.
#include <string>

#include "BotChoice.h"
#include "Simulation.h"

class PlayGameLayer;

namespace bot {

// The bot's choice is the board library's (BotChoice): the rules value each swap.
using Swap = board::Swap;
using SwapValue = board::SwapValue;

// The board and the open goals as the bot reads them off the screen.
board::BotBoard boardOf(const PlayGameLayer& screen);

// Values one swap on the screen's current board without touching it.
SwapValue valueOf(const PlayGameLayer& screen, const Swap& swap);
// The swap the bot makes: among every swap that makes a line, the best by SwapValue; ties
// go to the one found first in the hint's search order, so with nothing better the bot
// follows the hint. False when no swap makes a line.
bool chooseSwap(const PlayGameLayer& screen, Swap& out);

// One game the bot played on the play screen.
struct RunResult : board::GameOutcome {
    bool started = false;     // the level could be built
    bool finished = false;    // the level was won or lost (not stuck or out of time)
    double virtualSeconds = 0.0;
    std::string invariantFailure;   // the first broken invariant after a clearing pass
};

struct RunOptions {
    bool checkInvariants = true;
    // While waiting, one tick covers every frame up to the engine's next event instead
    // of one tick per 1/30 s frame: the same game, far fewer ticks. Off when every frame
    // is to be seen (drawn or measured).
    bool stepByEvents = true;
    double maxVirtualSeconds = 3600.0;   // a run that has not ended by then gives up
};

// Builds the level on a fresh play screen (the shared generator seeded from the engine
// clock, as the game does), plays it to its end and returns what happened.
RunResult playLevel(int world, int level, const RunOptions& options = RunOptions());

// Advances virtual time until the screen is settled or the level is over, at most
// `maxSeconds`; false when it timed out. `byEvents` as in RunOptions::stepByEvents.
bool waitUntilQuiet(double maxSeconds, bool byEvents = false);

// Queues a tap on the centre of board cell (row, column) and runs one frame.
void tapCell(const PlayGameLayer& screen, int row, int column);

}  // namespace bot
