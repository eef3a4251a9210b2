#pragma once
// The careful bot's choice: every swap that makes a line is played out on a copy of the
// match, through its whole cascade (passes, cakes collected, the refills), and the one
// that brings the open goals closest wins; a swap that meets every goal wins outright.
// Ties go to the greedy bot's own order (the swap's lines, then what they clear).
//
// The copies draw their new candies from a generator of their own (`lookSeed`), not the
// match's: a player cannot see which candies will drop in, and neither may this bot.
#include "BotChoice.h"

namespace board {

class Match;

// False when no swap makes a line. `value.goal` is the goal progress of the chosen swap's
// whole cascade (0: it served no goal), `value.cleared` what its own lines clear.
bool carefulSwap(const Match& match, long lookSeed, Swap& out, SwapValue& value);

}  // namespace board
