#pragma once
// The rules that read only candy and cell types: line finding, blast spreading and the
// move search. The play screen calls them on its matrices; the bot and the level tools
// call them on copies. All work on [row][column] arrays, row 0 at the bottom.
#include <cstdint>

#include "BoardConstants.h"

namespace board {

using CandyTypes = int[kRows][kColumns];    // candy type codes
using ActionMarks = int[kRows][kColumns];   // action codes 100-106
using CellTypes = TileMap;                  // cell type codes 0-5

// Pieces of the same type match, except donut fillers and hole markers.
inline bool matches(int a, int b) { return a == b && !isMarker(a); }

// The piece at (row, column) is one of three equal types in a row horizontally. Compares
// types only: unlike matching, fillers and markers are not excepted.
bool checkHVLightning(const CandyTypes types, int row, int column);

// The pieces in lines of three or more and the marks line finding gives them.
struct LineMarks {
    unsigned rows[kRows];          // bit c: the piece at (row, c) is in a line
    int marks[kRows][kColumns];    // its mark; set only where its bit is
};

// Finds every line of three or more: a piece's mark depends only on the types, so
// nothing is read but them. Type codes from 0 to 63 other than fillers and hole markers
// match their equals; nothing else matches. Returns whether any line was found.
// Allocates nothing.
bool findLines(const CandyTypes types, LineMarks& out);

// The same on the board kept as one word per row, a byte per piece: column c's piece is
// pieceByte(type) << 8 * c. For callers that read the types from their own pieces.
using RowWord = uint64_t;
inline RowWord pieceByte(int type) { return unsigned(type) < 64u ? RowWord(type) : RowWord(64); }
bool findLines(const RowWord rows[kRows], LineMarks& out);

// The same, written into mark matrices: a piece in a horizontal run gets 101, 102 or 105
// by its length; one in a vertical run 103 or 105, or for a three 104 where it crosses a
// horizontal three and 101 otherwise. Every such piece's cell becomes 101; other marks
// stay as they are.
bool findLines(const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks);

// A blast's lightning, in the order the clearing pass shows them: 102 across the row of
// the piece at (row, column), 103 along its column.
struct Lightning {
    int row = 0;
    int column = 0;
    int code = 0;
};
struct LightningList {
    Lightning items[kRows + kColumns];   // at most one per row and one per column
    int count = 0;
};

// Spreads the blasts of marked pieces over unmarked ordinary candies: 102 and 104 across
// their row, 103 and 104 along their column, 105 to every candy of the same type. Marks
// made on the way are seen when the row scan reaches them. `effects` may be null.
void spreadBlasts(const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks,
                  LightningList* effects);

// One swap the move search found: swapping the mover with the target completes a line.
struct Move {
    int moverRow = 0, moverColumn = 0;
    int targetRow = 0, targetColumn = 0;
    int pattern = 0;   // 1-16
};

// Tries the sixteen patterns in the hint's order (horizontal ones row by row from the
// bottom, then vertical ones column by column from the left) and writes up to `capacity`
// holding ones into `out`, in that order. Returns how many it wrote.
int searchMoves(const CandyTypes types, const CellTypes cells, Move* out, int capacity);
// The hint's move: the first pattern that holds.
bool findFirstMove(const CandyTypes types, const CellTypes cells, Move& out);

// Every pattern that can hold at once, with room to spare.
constexpr int kMaxMoves = 1024;

}  // namespace board
