// Outline codes and corner flags from tile maps written as text.
#include <gtest/gtest.h>

#include "BoardOutline.h"
#include "BoardText.h"

using namespace board;
using boardtext::Rows;

namespace {

// Both results for every cell of one map, indexed by row and column with row 0 at the bottom,
// while the map text has its top row first.
struct Outline {
    int code[kRows][kColumns];
    std::string flags[kRows][kColumns];   // "LT RT RB LB" letters of the set flags
};

// Runs both functions on each cell together with the map around it. The flags are joined in the
// fixed order LT, RT, RB, LB, so a test can compare one string: "LTRTLB" means every corner but
// the right-bottom one.
Outline outlineOf(const Rows& mapRows) {
    TileMap map;
    boardtext::cellsFrom(mapRows, map);
    Outline out;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            out.code[r][c] = getOuterBorderType(r, c, map[r][c], map);
            // All four start false, so a flag that getInnerBorder does not set reads as unset.
            bool lt = false, rt = false, rb = false, lb = false;
            getInnerBorder(r, c, map[r][c], map, lt, rt, rb, lb);
            out.flags[r][c] = std::string(lt ? "LT" : "") + (rt ? "RT" : "") + (rb ? "RB" : "") +
                              (lb ? "LB" : "");
        }
    }
    return out;
}

TEST(BoardOutline, FullBoardFramesOnlyItsEdge) {
    const Outline o = outlineOf(Rows(kRows, "11111111"));
    EXPECT_EQ(o.code[0][0], kBorderBottomLeft);    // 7
    EXPECT_EQ(o.code[0][7], kBorderRightBottom);   // 5
    EXPECT_EQ(o.code[8][7], kBorderTopRight);      // 3
    EXPECT_EQ(o.code[8][0], kBorderLeftTop);       // 1
    int edgeCells = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            EXPECT_EQ(o.flags[r][c], "") << r << "," << c;
            // The codes of the four corners are checked by name above; in this loop they only add
            // to the edge count.
            const bool corner = (r == 0 || r == 8) && (c == 0 || c == 7);
            int expected = kBorderNone;
            if (!corner) {
                if (c == 0) expected = kBorderLeft;
                else if (c == 7) expected = kBorderRight;
                else if (r == 8) expected = kBorderTop;
                else if (r == 0) expected = kBorderBottom;
            }
            if (corner || expected != kBorderNone) ++edgeCells;
            if (!corner) {
                EXPECT_EQ(o.code[r][c], expected) << r << "," << c;
            }
        }
    }
    // Two rows of 8 and two columns of 9 share 4 corners: 16 + 18 - 4 = 30. The count comes from
    // the expected values, so it guards the loop of this test and not the codes.
    EXPECT_EQ(edgeCells, 30);
}

TEST(BoardOutline, HoleGetsNoOuterBorderWhateverSurroundsIt) {
    // Column 3 is a hole in both maps: once among holes only, once with cells on its left and
    // right.
    for (const Rows& map : {Rows(kRows, "00000000"), Rows(kRows, "11101111")}) {
        const Outline o = outlineOf(map);
        for (int r = 0; r < kRows; ++r) EXPECT_EQ(o.code[r][3], kBorderNone);
    }
}

TEST(BoardOutline, SingleCellIsFramedOnAllFourSides) {
    Rows map(kRows, "00000000");
    // With nine rows the middle line is row 4 counted from either end; for another row the index
    // would be kRows - 1 - row.
    map[4] = "00010000";   // (4, 3)
    const Outline o = outlineOf(map);
    EXPECT_EQ(o.code[4][3], kBorderAll);
    EXPECT_EQ(o.flags[4][3], "");
}

TEST(BoardOutline, ColumnBetweenHoleColumns) {
    const Outline o = outlineOf(Rows(kRows, "00010000"));
    EXPECT_EQ(o.code[8][3], kBorderLeftTopRight);       // 9
    EXPECT_EQ(o.code[0][3], kBorderRightBottomLeft);    // 10
    // Between the two ends a cell has neighbours above and below, so just its left and right sides
    // are open.
    for (int r = 1; r < 8; ++r) EXPECT_EQ(o.code[r][3], kBorderLeftRight) << r;   // 14
}

// Every open-side combination once: a cell at (4, 3) with holes on the given sides.
TEST(BoardOutline, EachSetOfOpenSidesHasItsCode) {
    // Up is row + 1 and down is row - 1, because row 0 is the bottom.
    struct Case { bool left, up, right, down; int code; };
    const Case cases[] = {
        {true, true, false, false, 1},   {false, true, false, false, 2},
        {false, true, true, false, 3},   {false, false, true, false, 4},
        {false, false, true, true, 5},   {false, false, false, true, 6},
        {true, false, false, true, 7},   {true, false, false, false, 8},
        {true, true, true, false, 9},    {true, false, true, true, 10},
        {true, true, false, true, 11},   {false, true, true, true, 12},
        {true, true, true, true, 13},    {true, false, true, false, 14},
        {false, true, false, true, 15},  {false, false, false, false, 16},
    };
    for (const Case& tc : cases) {
        TileMap map;
        // Each case starts from a full plain board, so no hole is left over from the case before.
        for (auto& row : map) std::fill(std::begin(row), std::end(row), kCellPlain);
        if (tc.left) map[4][2] = kCellHole;
        if (tc.up) map[5][3] = kCellHole;
        if (tc.right) map[4][4] = kCellHole;
        if (tc.down) map[3][3] = kCellHole;
        // The type is passed in apart from the map, where (4, 3) itself is plain. Passing a donut
        // shows that a cell that is not plain gets its code from its open sides too.
        EXPECT_EQ(getOuterBorderType(4, 3, kCellDonut, map), tc.code) << "code " << tc.code;
    }
}

struct FlagCase {
    const char* name;
    Rows map;
    int row, column;
    std::string flags;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FlagCase; without it a failure would print the raw bytes of the case.
void PrintTo(const FlagCase& tc, std::ostream* os) { *os << tc.name; }

class InnerBorder : public ::testing::TestWithParam<FlagCase> {};

TEST_P(InnerBorder, SetsTheCornerFlags) {
    const FlagCase& tc = GetParam();
    // Each case looks at one cell. The three concave cases share a map: hole (3, 2) has LT, cell
    // (3, 1) has RT and cell (4, 2) has LB, which is the same point seen from three sides.
    EXPECT_EQ(outlineOf(tc.map).flags[tc.row][tc.column], tc.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, InnerBorder,
    ::testing::Values(
        FlagCase{"HoleInBottomLeftCorner",
                 {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111",
                  "11111111", "11111111", "01111111"},
                 0, 0, "RT"},
        FlagCase{"HoleSurroundedByCells",
                 {"11111111", "11111111", "11111111", "11111111", "11101111", "11111111",
                  "11111111", "11111111", "11111111"},
                 4, 3, "LTRTRBLB"},
        // Holes left of and above (4, 3), a cell diagonally up-left: both holes draw an
        // inner piece into that corner, so the cell's lines stop short of it; the hole
        // above also has cells on its right and below, and the one on the left cells above
        // and below, so two more corners of the cell are taken.
        FlagCase{"CellBetweenTwoHolesWithCellUpLeft",
                 {"11111111", "11111111", "11111111", "11101111", "11011111", "11111111",
                  "11111111", "11111111", "11111111"},
                 4, 3, "LTRTLB"},
        // A hole with a cell A on its left and a cell B above it: the concave corner.
        FlagCase{"ConcaveCornerHole",
                 {"00000000", "00000000", "00000000", "00000000", "01100000", "01000000",
                  "00000000", "00000000", "00000000"},
                 3, 2, "LT"},
        FlagCase{"ConcaveCornerCellOnTheLeft",
                 {"00000000", "00000000", "00000000", "00000000", "01100000", "01000000",
                  "00000000", "00000000", "00000000"},
                 3, 1, "RT"},
        FlagCase{"ConcaveCornerCellAbove",
                 {"00000000", "00000000", "00000000", "00000000", "01100000", "01000000",
                  "00000000", "00000000", "00000000"},
                 4, 2, "LB"}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

}  // namespace
