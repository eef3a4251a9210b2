// The line finder works on bit masks of matching neighbours; here it must give exactly
// the marks of the plain scan it replaced (each row, then each column, counting runs),
// on random boards with fillers, hole markers and cakes, and with marks left over.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "BoardRules.h"

using namespace board;

namespace {

// The plain scan: a run is counted piece by piece and marked where it ends.
bool plainFindLines(const CandyTypes types, ActionMarks pieces, ActionMarks cells) {
    auto horizontal = [&](int row, int first, int length) {
        const int code = length == 3 ? kActionClear : length == 4 ? kActionRowBlast : kActionKindBlast;
        for (int c = first; c < first + length; ++c) {
            pieces[row][c] = code;
            cells[row][c] = kActionClear;
        }
    };
    auto vertical = [&](int column, int first, int length) {
        for (int r = first; r < first + length; ++r) {
            int& mark = pieces[r][column];
            if (length == 3)
                mark = (mark == kActionClear && checkHVLightning(types, r, column)) ? kActionCrossBlast : kActionClear;
            else
                mark = length == 4 ? kActionColumnBlast : kActionKindBlast;
            cells[r][column] = kActionClear;
        }
    };
    bool found = false;
    for (int r = 0; r < kRows; ++r) {
        int count = 1;
        for (int c = 1; c < kColumns; ++c) {
            if (matches(types[r][c], types[r][c - 1])) {
                ++count;
            } else {
                if (count > 2) horizontal(r, c - count, count), found = true;
                count = 1;
            }
            if (c == kColumns - 1 && count > 2) horizontal(r, kColumns - count, count), found = true;
        }
    }
    for (int c = 0; c < kColumns; ++c) {
        int count = 1;
        for (int r = 1; r < kRows; ++r) {
            if (matches(types[r][c], types[r - 1][c])) {
                ++count;
            } else {
                if (count > 2) vertical(c, r - count, count), found = true;
                count = 1;
            }
            if (r == kRows - 1 && count > 2) vertical(c, kRows - count, count), found = true;
        }
    }
    return found;
}

struct Kinds {
    const char* name;
    int lowest, highest;   // candy types drawn from
};

void PrintTo(const Kinds& kinds, std::ostream* os) { *os << kinds.name; }

class LineFinderTest : public ::testing::TestWithParam<Kinds> {};

TEST_P(LineFinderTest, SameMarksAsThePlainScan) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> type(GetParam().lowest, GetParam().highest);
    std::uniform_int_distribution<int> leftover(kActionNone, kActionKindBlast);
    std::bernoulli_distribution marked(0.1);
    int withLines = 0;
    for (int board = 0; board < 20000; ++board) {
        CandyTypes types;
        ActionMarks pieces, cells, plainPieces, plainCells;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                types[r][c] = type(random);
                pieces[r][c] = plainPieces[r][c] = marked(random) ? leftover(random) : kActionNone;
                cells[r][c] = plainCells[r][c] = marked(random) ? kActionClear : kActionNone;
            }
        }
        const bool plain = plainFindLines(types, plainPieces, plainCells);
        ASSERT_EQ(findLines(types, pieces, cells), plain) << "board " << board;
        // The play screen's way in: the rows packed a byte per piece.
        RowWord rows[kRows] = {};
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) rows[r] |= pieceByte(types[r][c]) << (8 * c);
        LineMarks lines;
        ASSERT_EQ(findLines(rows, lines), plain) << "board " << board;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                ASSERT_EQ(pieces[r][c], plainPieces[r][c]) << "board " << board << " piece (" << r << "," << c << ")";
                ASSERT_EQ(cells[r][c], plainCells[r][c]) << "board " << board << " cell (" << r << "," << c << ")";
                if (plain && (lines.rows[r] >> c & 1u)) {
                    ASSERT_EQ(lines.marks[r][c], plainPieces[r][c]) << "board " << board << " (" << r << "," << c << ")";
                }
            }
        }
        withLines += plain;
    }
    EXPECT_GT(withLines, 1000);   // the boards did have lines to find
}

// Codes past a byte's small range never match, so a stray value cannot make a line.
TEST(LineFinderCodes, OnlyCodesUpTo63Match) {
    const struct {
        int type;
        bool line;
    } cases[] = {{1, true}, {63, true}, {64, false}, {300, false}, {-1, false}, {kDonutFiller, false}, {kHoleMarker, false}};
    for (const auto& each : cases) {
        CandyTypes types;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) types[r][c] = 1 + (c + 2 * r) % 5;   // no line of its own
        types[4][2] = types[4][3] = types[4][4] = each.type;
        LineMarks lines;
        EXPECT_EQ(findLines(types, lines), each.line) << "type " << each.type;
    }
}

// Few kinds make long runs, crossings and whole rows; all kinds bring fillers, hole
// markers and cakes between them.
INSTANTIATE_TEST_SUITE_P(Boards, LineFinderTest,
                         ::testing::Values(Kinds{"two_kinds", 1, 2}, Kinds{"ordinary_candies", 1, 6},
                                           Kinds{"every_piece", 1, 11}),
                         [](const ::testing::TestParamInfo<Kinds>& info) { return info.param.name; });

}  // namespace
