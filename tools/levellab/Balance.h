#pragma once
// Plays levels with the bot and reports how they play.
#include "Options.h"

namespace levellab {

// balance: plays every chosen level `runs` times and writes balance.md and balance.png.
// tune (`tuneMoves`): plays each level with a generous move limit, reads how many moves
// each win needed, and writes the limit that meets the level's target into the plan.
int runBalance(const Options& options, bool tuneMoves);

}  // namespace levellab
