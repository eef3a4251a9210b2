#pragma once
// The rules that read only candy and cell types: line finding, blast spreading and the
// move search. The play screen calls them on its matrices; the bot and the level tools
// call them on copies. All work on [row][column] arrays, row 0 at the bottom.
#include <cstdint>
#include <functional>

#include "BoardConstants.h"

namespace board {

using CandyTypes = int[kRows][kColumns];    // candy type codes
using ActionMarks = int[kRows][kColumns];   // action codes 100-106
using CellTypes = TileMap;                  // cell type codes 0-5
using KeyFlags = bool[kRows][kColumns];     // pieces that carry a key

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

// ---------------------------------------------------------------- the clearing pass

// A cell's type after a clear hits it: a layered cell loses a layer, a donut becomes a
// plain cell; other cells stay as they are.
int afterHit(int cellType);

// Points for one cleared piece by its mark: 100 a clear, 300 a blast, 105 the same-kind
// blast; a collected cake and an unmarked piece score nothing.
int pointsFor(int mark);

// What one clearing pass takes off the board and counts towards the goals and the score,
// before anything falls. The pieces are read cell by cell, rows from the bottom and each
// row from the left; `hits` lists what happens in that order, so the screen starts the
// bursts and the cells' flips in the order it always has.
struct ClearTally {
    enum Kind { kBurst, kDonutHit, kLayerHit };
    struct Hit {
        Kind kind;
        int row, column;
    };
    Hit hits[3 * kRows * kColumns];   // a burst and a layer per cell, a donut per neighbour cell
    int hitCount = 0;
    bool cleared = false;             // a piece marked 101-105 went: the clear sound plays
    int candies[kCakeMax + 1] = {};   // cleared pieces without a key, by candy type
    int keys = 0;                     // cleared pieces with a key: they count instead of their candy
    int layers = 0;                   // layered cells that lost a layer
    int donuts = 0;                   // donuts cleared beside a cleared cell
    int points = 0;
};

// Tallies the pass: every piece marked 101-105 bursts; every cell marked 101 clears the
// donut cells beside it (below, above, left, right) and, if it is layered, loses a layer.
// `cells` is updated as the pass goes, so a donut next to two cleared cells counts once.
void tallyClear(const CandyTypes types, const KeyFlags keys, const ActionMarks pieceMarks,
                const ActionMarks cellMarks, CellTypes cells, ClearTally& out);

// One step of a column's fall, in the order the refill makes them.
struct FallStep {
    enum Kind {
        kFiller,   // a new donut filler stands in row `to` at once: a donut blocks the column
        kRemove,   // the piece in row `from` leaves the board
        kFall,     // the piece in row `from` falls to row `to`
        kEnter,    // a new piece of `type` starts in row `from`, above the board, and falls to `to`
    };
    Kind kind;
    int from = 0, to = 0, type = 0;
};

struct ColumnFall {
    FallStep steps[4 * kRows];   // a removal or fall and a filler per row, and a new piece per row
    int count = 0;
    int drop = 0;                // rows emptied above the last donut: the column's hole count
};

struct FallPlan {
    ColumnFall columns[kColumns];
    int longestDrop = 0;         // the largest drop; sets the delay before the next turn-loop step
};

// The cake the turn loop collects next: columns from the left, the first cake with
// nothing but hole markers below it that is not already on its way out (marked 106).
bool findCakeAtBottom(const CandyTypes types, const ActionMarks pieceMarks, int& row, int& column);

// A non-negative random value; the new pieces' types are value mod 6 + 1.
using RandomValue = std::function<long()>;

// Plans the fall and the refill of every column, column 0 first, each scanned from the
// bottom. Pieces marked 101-106 and donut fillers off a donut cell leave; the others
// (hole markers excepted: they never move) fall into the lowest empty row below them; a
// donut cell fills the empty rows below it with fillers and stops the fall there. Then
// the n-th new piece of a column starts in row 9 + n and lands in the n-th empty row
// left, lowest first; its type takes one draw unless it lands on a hole or a donut.
void planFall(const CellTypes cells, const CandyTypes types, const ActionMarks pieceMarks,
              const RandomValue& random, FallPlan& out);

// The types of the board once the plan has run.
void applyFall(const FallPlan& plan, CandyTypes types);

}  // namespace board
