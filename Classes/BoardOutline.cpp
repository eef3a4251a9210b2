#include "BoardOutline.h"

namespace {

using namespace board;

// The map's value at (row, column); 0 off the board.
int cellAt(const TileMap map, int row, int column) {
    return onBoard(row, column) ? map[row][column] : kCellHole;
}

}  // namespace

int getOuterBorderType(int row, int column, int type, const TileMap map) {
    if (type <= kCellHole) return kBorderNone;
    const bool left = cellAt(map, row, column - 1) <= 0;
    const bool up = cellAt(map, row + 1, column) <= 0;
    const bool right = cellAt(map, row, column + 1) <= 0;
    const bool down = cellAt(map, row - 1, column) <= 0;
    // Open sides as a bit set: left 1, top 2, right 4, bottom 8.
    static const int kByOpenSides[16] = {
        kBorderNone,            // none
        kBorderLeft,            // left
        kBorderTop,             // top
        kBorderLeftTop,         // left, top
        kBorderRight,           // right
        kBorderLeftRight,       // left, right
        kBorderTopRight,        // top, right
        kBorderLeftTopRight,    // left, top, right
        kBorderBottom,          // bottom
        kBorderBottomLeft,      // left, bottom
        kBorderTopBottom,       // top, bottom
        kBorderBottomLeftTop,   // left, top, bottom
        kBorderRightBottom,     // right, bottom
        kBorderRightBottomLeft, // left, right, bottom
        kBorderTopRightBottom,  // top, right, bottom
        kBorderAll,             // all four
    };
    return kByOpenSides[(left ? 1 : 0) | (up ? 2 : 0) | (right ? 4 : 0) | (down ? 8 : 0)];
}

void getInnerBorder(int row, int column, int type, const TileMap map, bool& leftTop,
                    bool& rightTop, bool& rightBottom, bool& leftBottom) {
    const bool left = cellAt(map, row, column - 1) > 0;
    const bool up = cellAt(map, row + 1, column) > 0;
    const bool right = cellAt(map, row, column + 1) > 0;
    const bool down = cellAt(map, row - 1, column) > 0;
    const bool upLeft = cellAt(map, row + 1, column - 1) > 0;
    const bool upRight = cellAt(map, row + 1, column + 1) > 0;
    const bool downRight = cellAt(map, row - 1, column + 1) > 0;
    const bool downLeft = cellAt(map, row - 1, column - 1) > 0;
    if (type <= kCellHole) {
        // Concave corners of the outline inside the hole.
        if (left && up) leftTop = true;
        if (right && up) rightTop = true;
        if (right && down) rightBottom = true;
        if (left && down) leftBottom = true;
        return;
    }
    if (upLeft && (!left || !up)) leftTop = true;
    if (upRight && (!right || !up)) rightTop = true;
    if (downRight && (!right || !down)) rightBottom = true;
    if (downLeft && (!left || !down)) leftBottom = true;
}
