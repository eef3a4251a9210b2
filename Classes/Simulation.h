#pragma once
// A whole level played with no screen: the match, the bot's choice and the turn loop's
// delays, with nothing drawn, no node, no action and no scheduler. Game for game it
// plays exactly what the play screen plays with the bot at the controls (game
// --autoplay): the same seed gives the same swaps, passes, draws and result.
//
// The screen's timing matters in two places, so the simulation keeps the game's clock
// in 1/150 s (every delay of the turn loop is a whole number of them) and its frames of
// 1/30 s: the virtual time a game takes, and the order of a reshuffle's draws. Those
// follow the order in which the engine's action manager holds the pieces: a piece still
// moving (or wiggling as the hint) keeps its place in that order, one at rest joins at the
// end, in the order the reshuffle starts the spins (rows from the bottom, each from the
// right). Where a piece's last move ends in the very frame the next one starts, it still
// counts as moving: the manager tidies its pieces at the end of a frame.
#include <cstdint>

#include "BotChoice.h"
#include "Match.h"

namespace board {

// What one of the bot's games came to, however it was played (here, on the play screen,
// in a game process of the level lab's).
struct GameOutcome {
    bool won = false;
    int stars = 0;
    int score = 0;
    int movesUsed = 0;
    int movesLeft = 0;
    int turns = 0;            // swaps the bot made
    int goallessTurns = 0;    // swaps whose own lines served no open goal (no key, goal candy, layer...)
};

struct SimulatedGame : GameOutcome {
    bool finished = false;    // won or lost (not stuck or out of time)
    int64_t frames = 0;       // frames of 1/30 s the game took, as the bot counts them
    double virtualSeconds() const { return double(frames) / 30.0; }
};

// Another player's choice of a swap, in place of the game's bot: false when it finds no
// swap. `lookSeed` differs from turn to turn and game to game, for a player that plays
// swaps out on copies of the match with a generator of its own (CarefulChoice).
using SwapChooser = bool (*)(const Match& match, long lookSeed, Swap& out, SwapValue& value);

struct SimulationOptions {
    double maxVirtualSeconds = 3600.0;   // a game that has not ended by then gives up
    SwapChooser chooser = nullptr;       // null: the game's own bot (bestSwap)
};

// Plays `level` from `seed` (the value the game's clock gives, as in --time) to its end.
SimulatedGame simulateGame(const LevelStart& level, long seed, const SimulationOptions& options = SimulationOptions());

// The stars a won level earns for the moves it has left.
int starsForMovesLeft(int movesLeft);

}  // namespace board
