#include "BoardRules.h"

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

void markHorizontalRun(int row, int first, int length, ActionMarks pieceMarks,
                       ActionMarks cellMarks) {
    const int code = length == 3 ? kActionClear : length == 4 ? kActionRowBlast : kActionKindBlast;
    for (int column = first; column < first + length; ++column) {
        pieceMarks[row][column] = code;
        cellMarks[row][column] = kActionClear;
    }
}

void markVerticalRun(const CandyTypes types, int column, int first, int length,
                     ActionMarks pieceMarks, ActionMarks cellMarks) {
    for (int row = first; row < first + length; ++row) {
        int& mark = pieceMarks[row][column];
        if (length == 3) {
            // A piece the horizontal pass already took is the crossing of an L, T or plus.
            mark = (mark == kActionClear && checkHVLightning(types, row, column)) ? kActionCrossBlast
                                                                                : kActionClear;
        } else {
            mark = length == 4 ? kActionColumnBlast : kActionKindBlast;
        }
        cellMarks[row][column] = kActionClear;
    }
}

}  // namespace

namespace {

// Bit j is set when the pieces j and j + 1 of a line match; `stride` steps from one piece
// to the next (1 along a row, kColumns up a column).
inline unsigned matchingPairs(const int* first, int stride, int pieces) {
    unsigned bits = 0;
    for (int j = 0; j + 1 < pieces; ++j) bits |= unsigned(matches(first[j * stride], first[(j + 1) * stride])) << j;
    return bits;
}

// Calls mark(first, length) for every run of three or more in a line whose matching
// pairs are `pairs`. Most lines have none, and for them this is one test.
template <class Mark>
inline bool forEachRun(unsigned pairs, Mark mark) {
    if ((pairs & (pairs >> 1)) == 0) return false;   // no two neighbouring pairs: no three
    bool found = false;
    while (pairs) {
        const int first = __builtin_ctz(pairs);
        const int run = __builtin_ctz(~(pairs >> first));   // matching pairs in a row
        if (run >= 2) {
            mark(first, run + 1);
            found = true;
        }
        pairs &= ~(((1u << run) - 1u) << first);
    }
    return found;
}

}  // namespace

bool findLines(const CandyTypes types, ActionMarks pieceMarks, ActionMarks cellMarks) {
    bool found = false;
    for (int row = 0; row < kRows; ++row) {
        found |= forEachRun(matchingPairs(types[row], 1, kColumns), [&](int first, int length) {
            markHorizontalRun(row, first, length, pieceMarks, cellMarks);
        });
    }
    // After every horizontal run: a vertical three reads the marks they left.
    for (int column = 0; column < kColumns; ++column) {
        found |= forEachRun(matchingPairs(&types[0][column], kColumns, kRows), [&](int first, int length) {
            markVerticalRun(types, column, first, length, pieceMarks, cellMarks);
        });
    }
    return found;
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
