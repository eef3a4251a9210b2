#pragma once
// Level files from the plan.
#include <string>
#include <vector>

#include "Plan.h"

namespace levellab {

// The JSON text of one level, with a comment on top saying what it teaches.
std::string levelFileText(const PlannedLevel& planned, const Board& board, int moves);

// Writes every level of the plan into `configDir` as "stageW_L.txt". Levels whose plan
// says "auto" get estimated moves. Problems go to `errors`, one line each.
bool generateLevels(const Plan& plan, const std::string& configDir, std::vector<std::string>& errors);

std::string levelPath(const std::string& configDir, int world, int level);

}  // namespace levellab
