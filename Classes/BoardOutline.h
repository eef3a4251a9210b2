#pragma once
// Which outline pieces a cell needs, decided from the level's tile map alone. Positions
// outside the 9 x 8 map count as holes.
#include "BoardConstants.h"

namespace board {

// Outer border types: which sides of a cell face a hole or the board's edge.
enum OuterBorder : int {
    kBorderLeftTop = 1,
    kBorderTop = 2,
    kBorderTopRight = 3,
    kBorderRight = 4,
    kBorderRightBottom = 5,
    kBorderBottom = 6,
    kBorderBottomLeft = 7,
    kBorderLeft = 8,
    kBorderLeftTopRight = 9,
    kBorderRightBottomLeft = 10,
    kBorderBottomLeftTop = 11,
    kBorderTopRightBottom = 12,
    kBorderAll = 13,
    kBorderLeftRight = 14,
    kBorderTopBottom = 15,
    kBorderNone = 16,   // no open side, or the cell is a hole
};

}  // namespace board

// The outer border type 1-16 of the cell at (row, column) whose own type is `type`.
int getOuterBorderType(int row, int column, int type, const TileMap map);

// Sets the corner flags the cell needs and never clears one. On a hole a set flag asks for
// an inner corner piece in that corner; on a cell it says a neighbouring hole's inner
// corner fills that corner, so the outline line stops short of it.
void getInnerBorder(int row, int column, int type, const TileMap map, bool& leftTop,
                    bool& rightTop, bool& rightBottom, bool& leftBottom);
