#pragma once
#include <string>

// The board's commands on the automation interface:
//   board        the candy and cell types, keys and selection, [row][column], row 0 at the bottom
//   state        world, level, moves left, score, whether the level is over, goals in panel order
//   cell R C     the frame-pixel centre of board cell (R, C)
//   quiet        advances virtual time until the board is settled or the level is over (60 s at most)
//   put R C T    sets the piece at (R, C) to candy type T (1-6, 9-11); not on markers or fillers
void registerBoardCommands();

// The JSON replies, for callers that want them without going through a script.
namespace boardcommands {
std::string boardJson();
std::string stateJson();
}  // namespace boardcommands
