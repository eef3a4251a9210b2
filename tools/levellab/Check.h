#pragma once
// Checks level files for everything that would make a level unplayable, unwinnable or
// drawn wrong. Every problem is one line that names the file and says what to fix.
#include <string>
#include <vector>

namespace levellab {

// Problems of one level's text; `name` prefixes every line.
std::vector<std::string> checkLevelText(const std::string& name, const std::string& text);

// Checks every level of the game in `configDir` ("stageW_L.txt"), that no file is
// missing or left over, and that no two levels are the same. Returns the problem lines.
std::vector<std::string> checkLevelSet(const std::string& configDir);

}  // namespace levellab
