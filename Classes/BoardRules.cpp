#include "BoardRules.h"

#include <cstdint>
#include <cstring>

namespace board {

bool checkHVLightning(const CandyTypes types, int row, int column) {
    const int* t = types[row];
    const int self = t[column];
    if (column > 0 && column < kColumns - 1 && t[column - 1] == self && t[column + 1] == self) {
        return true;
    }
    if (column > 1 && t[column - 1] == self && t[column - 2] == self) return true;
    if (column < kColumns - 2 && t[column + 2] == self && t[column + 1] == self) return true;
    return false;
}

namespace {

// Line finding works on one 64-bit word per row, a byte per piece (column c in byte c).
// Pieces that never match (fillers, hole markers, codes past a byte's range) get a byte
// of their own that no direct neighbour shares, so "matches" is plain byte equality.
constexpr RowWord kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr RowWord kPairBytes = 0x0080808080808080ull;   // bytes 0-6: pair (c, c + 1)
constexpr int kLoneByte = 0x40;                        // above every matching code

// The byte of a piece that never matches, by its place: column c in the low three bits,
// the row's parity above, so no two neighbours share one.
struct LoneBytes {
    RowWord byRow[kRows];
    constexpr LoneBytes() : byRow() {
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                byRow[row] |= RowWord(kLoneByte | column | (row & 1) << 3) << (8 * column);
    }
};
constexpr LoneBytes kLone;

// The high bit of every byte of x that is zero.
inline RowWord zeroBytes(RowWord x) {
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

constexpr RowWord kEveryByte = 0x0101010101010101ull;

// The rows as pieceByte makes them, with the bytes of pieces that never match (fillers,
// hole markers, codes past 63) made lone.
inline void loneNonMatching(const RowWord rows[kRows], RowWord words[kRows]) {
    for (int row = 0; row < kRows; ++row) {
        const RowWord lone = kLone.byRow[row];
        const RowWord w = rows[row];
        const RowWord never = zeroBytes(w ^ kDonutFiller * kEveryByte) | zeroBytes(w ^ kHoleMarker * kEveryByte) |
                              (w & kLoneByte * kEveryByte) << 1;
        const RowWord keep = (never >> 7) * 0xFF;
        words[row] = (w & ~keep) | (lone & keep);
    }
}

// The high bits of the bytes of m (each 0x80 or 0) as a mask: byte j gives bit j.
inline unsigned byteMask(RowWord m) {
    return unsigned(((m >> 7) * 0x0102040810204080ull) >> 56);
}

// Calls mark(first, length) for every run of three or more in a line whose matching
// pairs are `pairs` (bit j: pieces j and j + 1 match).
template <class Mark>
inline void forEachRun(unsigned pairs, Mark mark) {
    while (pairs) {
        const int first = __builtin_ctz(pairs);
        const int run = __builtin_ctz(~(pairs >> first));   // matching pairs in a row
        if (run >= 2) mark(first, run + 1);
        pairs &= ~(((1u << run) - 1u) << first);
    }
}

}  // namespace

bool findLines(const CandyTypes types, LineMarks& out) {
    // The pieces' bytes, row after row: a plain loop the compiler vectorises.
    const int* flat = &types[0][0];
    alignas(16) uint8_t bytes[kRows * kColumns];
    unsigned outOfRange = 0;
    for (int i = 0; i < kRows * kColumns; ++i) {
        outOfRange |= unsigned(flat[i]) & ~unsigned(kLoneByte - 1);
        bytes[i] = uint8_t(flat[i]);
    }
    if (outOfRange) {   // never from the game's own pieces
        for (int i = 0; i < kRows * kColumns; ++i) bytes[i] = uint8_t(pieceByte(flat[i]));
    }
    RowWord rows[kRows];
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(rows, bytes, sizeof bytes);   // column c lands in byte c
#else
    for (int row = 0; row < kRows; ++row) {
        rows[row] = 0;
        for (int column = 0; column < kColumns; ++column)
            rows[row] |= RowWord(bytes[row * kColumns + column]) << (8 * column);
    }
#endif
    return findLines(rows, out);
}

bool findLines(const RowWord rows[kRows], LineMarks& out) {
    RowWord words[kRows];
    loneNonMatching(rows, words);
    // Flags are the high bits of a row word's bytes, byte c for column c. across: piece c
    // matches piece c + 1 of the row; up: it matches the piece above. A three starts where
    // two such pairs follow each other.
    RowWord across[kRows], up[kRows - 1];
    RowWord rowThrees = 0, columnThrees = 0;
    for (int row = 0; row < kRows; ++row) {
        across[row] = zeroBytes(words[row] ^ (words[row] >> 8)) & kPairBytes;
        rowThrees |= across[row] & (across[row] >> 8);
    }
    for (int row = 0; row + 1 < kRows; ++row) up[row] = zeroBytes(words[row] ^ words[row + 1]);
    for (int row = 0; row + 2 < kRows; ++row) columnThrees |= up[row] & up[row + 1];
    if (!(rowThrees | columnThrees)) return false;   // the common case: no line at all

    for (int row = 0; row < kRows; ++row) out.rows[row] = 0;
    // Horizontal runs first: 3 clears, 4 blasts the row, 5 or more every candy of the kind.
    unsigned inRowOfThree[kRows] = {};
    if (rowThrees) {
        for (int row = 0; row < kRows; ++row) {
            if (!(across[row] & (across[row] >> 8))) continue;
            forEachRun(byteMask(across[row]), [&](int first, int length) {
                const int code = length == 3 ? kActionClear : length == 4 ? kActionRowBlast : kActionKindBlast;
                const unsigned bits = ((1u << length) - 1u) << first;
                out.rows[row] |= bits;
                if (length == 3) inRowOfThree[row] |= bits;
                for (int column = first; column < first + length; ++column) out.marks[row][column] = code;
            });
        }
    }
    // Then vertical runs: a three through a piece of a horizontal three is the crossing of
    // an L, T or plus; through a longer horizontal run it only clears.
    if (columnThrees) {
        unsigned upMask[kRows - 1];
        for (int row = 0; row + 1 < kRows; ++row) upMask[row] = byteMask(up[row]);
        for (unsigned columns = byteMask(columnThrees); columns; columns &= columns - 1) {
            const int column = __builtin_ctz(columns);
            const unsigned bit = 1u << column;
            unsigned pairs = 0;
            for (int row = 0; row + 1 < kRows; ++row) pairs |= (upMask[row] >> column & 1u) << row;
            forEachRun(pairs, [&](int first, int length) {
                const int code = length == 4 ? kActionColumnBlast : kActionKindBlast;
                for (int row = first; row < first + length; ++row) {
                    out.rows[row] |= bit;
                    if (length != 3) out.marks[row][column] = code;
                    else out.marks[row][column] = (inRowOfThree[row] & bit) ? kActionCrossBlast : kActionClear;
                }
            });
        }
    }
    return true;
}

bool findLines(const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks) {
    LineMarks lines;
    if (!findLines(types, lines)) return false;
    for (int row = 0; row < kRows; ++row) {
        for (unsigned bits = lines.rows[row]; bits; bits &= bits - 1) {
            const int column = __builtin_ctz(bits);
            pieceMarks[row][column] = lines.marks[row][column];
            cellMarks[row][column] = kActionClear;
        }
    }
    return true;
}

namespace {

void blastPiece(int row, int column, int code, const CandyTypes types, ActionMarks pieceMarks,
                ActionMarks cellMarks) {
    // Blasts take only unmarked ordinary candies: cakes, fillers and markers stay.
    if (isOrdinaryCandy(types[row][column]) && pieceMarks[row][column] == kActionNone) {
        pieceMarks[row][column] = code;
        cellMarks[row][column] = kActionClear;
    }
}

void blastRow(int row, const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks) {
    for (int column = 0; column < kColumns; ++column) {
        blastPiece(row, column, kActionRowBlast, types, pieceMarks, cellMarks);
    }
}

void blastColumn(int column, const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks) {
    for (int row = 0; row < kRows; ++row) {
        blastPiece(row, column, kActionColumnBlast, types, pieceMarks, cellMarks);
    }
}

void blastKind(int kind, const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks) {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (types[row][column] == kind) {
                blastPiece(row, column, kActionKindBlast, types, pieceMarks, cellMarks);
            }
        }
    }
}

void addEffect(LightningList* effects, int row, int column, int code) {
    if (effects && effects->count < kRows + kColumns) {
        effects->items[effects->count++] = Lightning{row, column, code};
    }
}

}  // namespace

void spreadBlasts(const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks,
                  LightningList* effects) {
    for (int row = 0; row < kRows; ++row) {
        bool rowEffectShown = false;
        for (int column = 0; column < kColumns; ++column) {
            const int mark = pieceMarks[row][column];
            if (mark == kActionCrossBlast || mark == kActionRowBlast) {
                blastRow(row, types, pieceMarks, cellMarks);
                if (mark == kActionCrossBlast) blastColumn(column, types, pieceMarks, cellMarks);
                if (!rowEffectShown) {
                    rowEffectShown = true;
                    addEffect(effects, row, column, kActionRowBlast);
                }
            } else if (mark == kActionColumnBlast) {
                blastColumn(column, types, pieceMarks, cellMarks);
            } else if (mark == kActionKindBlast) {
                blastKind(types[row][column], types, pieceMarks, cellMarks);
            }
        }
    }
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            const int mark = pieceMarks[row][column];
            if (mark == kActionCrossBlast || mark == kActionColumnBlast) {
                addEffect(effects, row, column, kActionColumnBlast);
                break;
            }
        }
    }
}

namespace {

// Offsets of one pattern from its base pair's first piece: mover, then target.
struct Pattern {
    int moverRow, moverColumn, targetRow, targetColumn;
};

// Horizontal pair (i, j), (i, j + 1): patterns 1-6.
constexpr Pattern kPairRow[6] = {
    {-1, 2, 0, 2}, {1, 2, 0, 2}, {-1, -1, 0, -1}, {1, -1, 0, -1}, {0, -2, 0, -1}, {0, 3, 0, 2},
};
// Horizontal gap (i, k), (i, k + 2): patterns 7-8.
constexpr Pattern kGapRow[2] = {{-1, 1, 0, 1}, {1, 1, 0, 1}};
// Vertical pair (r, c), (r + 1, c): patterns 9-14.
constexpr Pattern kPairColumn[6] = {
    {2, -1, 2, 0}, {2, 1, 2, 0}, {-1, -1, -1, 0}, {-1, 1, -1, 0}, {-2, 0, -1, 0}, {3, 0, 2, 0},
};
// Vertical gap (m, c), (m + 2, c): patterns 15-16.
constexpr Pattern kGapColumn[2] = {{1, -1, 1, 0}, {1, 1, 1, 0}};

class MoveCollector {
public:
    MoveCollector(const CandyTypes types, const CellTypes cells, Move* out, int capacity)
        : types_(types), cells_(cells), out_(out), capacity_(capacity) {}

    bool full() const { return count_ >= capacity_; }
    int count() const { return count_; }

    // Tries the patterns [first, first + n) of one base pair of type t at (row, column).
    void tryPatterns(const Pattern* patterns, int n, int firstNumber, int row, int column, int t) {
        for (int p = 0; p < n && !full(); ++p) {
            const Pattern& pattern = patterns[p];
            const int mr = row + pattern.moverRow, mc = column + pattern.moverColumn;
            const int tr = row + pattern.targetRow, tc = column + pattern.targetColumn;
            if (holds(mr, mc, tr, tc, t)) {
                out_[count_++] = Move{mr, mc, tr, tc, firstNumber + p};
            }
        }
    }

private:
    bool holds(int mr, int mc, int tr, int tc, int t) const {
        if (!onBoard(mr, mc) || !onBoard(tr, tc)) return false;
        if (types_[mr][mc] != t) return false;
        if (isMarker(types_[tr][tc])) return false;
        return cells_[mr][mc] != kCellDonut && cells_[tr][tc] != kCellDonut;
    }

    const int (*types_)[kColumns];
    const int (*cells_)[kColumns];
    Move* out_;
    int capacity_;
    int count_ = 0;
};

}  // namespace

int searchMoves(const CandyTypes types, const CellTypes cells, Move* out, int capacity) {
    MoveCollector moves(types, cells, out, capacity);
    for (int i = 0; i < kRows && !moves.full(); ++i) {
        for (int j = 0; j + 1 < kColumns && !moves.full(); ++j) {
            const int t = types[i][j];
            if (matches(t, types[i][j + 1])) moves.tryPatterns(kPairRow, 6, 1, i, j, t);
        }
        for (int k = 0; k + 2 < kColumns && !moves.full(); ++k) {
            const int t = types[i][k];
            if (matches(t, types[i][k + 2])) moves.tryPatterns(kGapRow, 2, 7, i, k, t);
        }
    }
    for (int c = 0; c < kColumns && !moves.full(); ++c) {
        for (int r = 0; r + 1 < kRows && !moves.full(); ++r) {
            const int t = types[r][c];
            if (matches(t, types[r + 1][c])) moves.tryPatterns(kPairColumn, 6, 9, r, c, t);
        }
        for (int m = 0; m + 2 < kRows && !moves.full(); ++m) {
            const int t = types[m][c];
            if (matches(t, types[m + 2][c])) moves.tryPatterns(kGapColumn, 2, 15, m, c, t);
        }
    }
    return moves.count();
}

bool findFirstMove(const CandyTypes types, const CellTypes cells, Move& out) {
    return searchMoves(types, cells, &out, 1) == 1;
}

}  // namespace board

namespace board {

int afterHit(int cellType) {
    if (cellType >= kCellLayerMin && cellType <= kCellLayerMax) return cellType - 1;
    if (cellType == kCellDonut) return kCellPlain;
    return cellType;
}

int pointsFor(int mark) {
    switch (mark) {
    case kActionClear: return kScoreClear;
    case kActionRowBlast:
    case kActionColumnBlast:
    case kActionCrossBlast: return kScoreBlast;
    case kActionKindBlast: return kScoreKindBlast;
    default: return 0;
    }
}

namespace {

bool isClearMark(int mark) { return mark >= kActionClear && mark <= kActionKindBlast; }

void addHit(ClearTally& out, ClearTally::Kind kind, int row, int column) {
    out.hits[out.hitCount++] = ClearTally::Hit{kind, row, column};
}

// The donut cells beside a cleared cell (below, above, left, right) are cleared.
void eliminateDonuts(int row, int column, CellTypes cells, ClearTally& out) {
    const int around[4][2] = {{row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
    for (const auto& cell : around) {
        if (!onBoard(cell[0], cell[1]) || cells[cell[0]][cell[1]] != kCellDonut) continue;
        // A plain cell at once, so a donut beside two cleared cells counts once.
        cells[cell[0]][cell[1]] = afterHit(kCellDonut);
        addHit(out, ClearTally::kDonutHit, cell[0], cell[1]);
        ++out.donuts;
    }
}

}  // namespace

void tallyClear(const CandyTypes types, const KeyFlags keys, const ActionMarks pieceMarks,
                const ActionMarks cellMarks, CellTypes cells, ClearTally& out) {
    // The counts start again; the hits past hitCount are never read (the bot tallies every
    // swap it weighs, so the list is not cleared whole).
    out.hitCount = 0;
    out.cleared = false;
    for (int& n : out.candies) n = 0;
    out.keys = out.layers = out.donuts = out.points = 0;
    for (int row = 0; row < kRows; ++row) {
        // Most rows hold neither a marked piece nor a cleared cell: nothing to count there.
        bool marked = false;
        for (int column = 0; column < kColumns; ++column)
            marked |= (pieceMarks[row][column] != kActionNone) | (cellMarks[row][column] == kActionClear);
        if (!marked) continue;
        for (int column = 0; column < kColumns; ++column) {
            if (pieceMarks[row][column] == kActionNone && cellMarks[row][column] != kActionClear) continue;
            if (isClearMark(pieceMarks[row][column])) {
                addHit(out, ClearTally::kBurst, row, column);
                const int type = types[row][column];
                if (keys[row][column]) {
                    ++out.keys;   // a key counts instead of its candy
                } else if (type >= 0 && type <= kCakeMax) {
                    ++out.candies[type];
                }
                out.cleared = true;
            }
            out.points += pointsFor(pieceMarks[row][column]);
            if (cellMarks[row][column] != kActionClear) continue;
            eliminateDonuts(row, column, cells, out);
            if (cells[row][column] != kCellHole && cells[row][column] != kCellPlain) {
                cells[row][column] = afterHit(cells[row][column]);
                addHit(out, ClearTally::kLayerHit, row, column);
                ++out.layers;
            }
        }
    }
}

bool findCakeAtBottom(const CandyTypes types, const ActionMarks pieceMarks, int& row, int& column) {
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // A cake already on its way out waits for its pass; it is not counted twice.
            if (isCake(types[r][c]) && pieceMarks[r][c] != kActionCake) {
                row = r;
                column = c;
                return true;
            }
            if (types[r][c] != kHoleMarker) break;
        }
    }
    return false;
}

namespace {

// The rows of a column still waiting for a piece, lowest first.
class HoleQueue {
public:
    void push(int row) { rows_[end_++] = row; }
    int pop() { return rows_[begin_++]; }
    bool empty() const { return begin_ == end_; }
    void clear() { begin_ = end_ = 0; }

private:
    int rows_[kRows * 2] = {};   // every row enters at most once per donut stretch
    int begin_ = 0, end_ = 0;
};

void addStep(ColumnFall& fall, FallStep::Kind kind, int from, int to, int type) {
    FallStep& step = fall.steps[fall.count++];
    step.kind = kind;
    step.from = from;
    step.to = to;
    step.type = type;
}

bool leaves(int type, int mark) {
    // A filler off a donut cell stands where a donut was cleared earlier.
    return (mark >= kActionClear && mark <= kActionCake) || type == kDonutFiller;
}

void planColumn(int column, const CellTypes cells, const CandyTypes types,
                const ActionMarks pieceMarks, const RandomValue& random, ColumnFall& fall) {
    HoleQueue holes;
    int holeCount = 0;
    for (int k = 0; k < kRows; ++k) {
        if (cells[k][column] == kCellDonut) {
            // A donut blocks the column: what emptied below it stays blank until it goes.
            while (!holes.empty()) addStep(fall, FallStep::kFiller, 0, holes.pop(), kDonutFiller);
            holes.clear();
            holeCount = 0;
            continue;
        }
        const int type = types[k][column];
        if (leaves(type, pieceMarks[k][column])) {
            addStep(fall, FallStep::kRemove, k, k, type);
            holes.push(k);
            ++holeCount;
        } else if (type != kHoleMarker && holeCount > 0) {
            // Hole markers never move, so a piece above one falls past it.
            addStep(fall, FallStep::kFall, k, holes.pop(), type);
            holes.push(k);
        }
    }
    fall.drop = holeCount;
    for (int n = 0; n < holeCount; ++n) {
        const int v = holes.pop();
        const int cell = cells[v][column];
        const int type = cell == kCellHole    ? kHoleMarker
                         : cell == kCellDonut ? kDonutFiller
                                              : int(random() % kCandyKinds) + kCandyMin;
        // The n-th new piece starts n + 1 rows above the top row.
        addStep(fall, FallStep::kEnter, n + kRows, v, type);
    }
}

}  // namespace

void planFall(const CellTypes cells, const CandyTypes types, const ActionMarks pieceMarks,
              const RandomValue& random, FallPlan& out) {
    out.longestDrop = 0;
    for (int column = 0; column < kColumns; ++column) {
        ColumnFall& fall = out.columns[column];
        fall.count = 0;
        planColumn(column, cells, types, pieceMarks, random, fall);
        if (fall.drop > out.longestDrop) out.longestDrop = fall.drop;
    }
}

void applyFall(const FallPlan& plan, CandyTypes types) {
    for (int column = 0; column < kColumns; ++column) {
        const ColumnFall& fall = plan.columns[column];
        for (int i = 0; i < fall.count; ++i) {
            const FallStep& step = fall.steps[i];
            if (step.kind != FallStep::kRemove) types[step.to][column] = step.type;
        }
    }
}

}  // namespace board
