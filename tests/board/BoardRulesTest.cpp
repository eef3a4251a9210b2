// Line finding, blast spreading and the move search on boards written as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "BoardRules.h"
#include "BoardText.h"

using namespace board;
using boardtext::Rows;

namespace {

// Piece and cell marks for one board, all kActionNone at first. spreadBlasts works from the marks
// that findLines left, so a test that needs both passes the same object to them in that order.
struct Marks {
    ActionMarks pieces;
    ActionMarks cells;
    Marks() {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) pieces[r][c] = cells[r][c] = kActionNone;
    }
};

// A board of hole markers (they never match) with the drawn pieces on it.
void markerBoard(const Rows& rows, CandyTypes types) {
    // The fill must come first: overlay writes just the drawn pieces, so every '.' keeps the
    // marker from here.
    boardtext::fill(types, kHoleMarker);
    boardtext::overlay(rows, types);
}

// ---------------------------------------------------------------- line finding

struct LineCase {
    const char* name;
    Rows board;
    Rows marks;   // expected piece marks
};

void PrintTo(const LineCase& tc, std::ostream* os) { *os << tc.name; }

class FindLines : public ::testing::TestWithParam<LineCase> {};

// In the marks text - is none, o a plain clear, r and c a run of four in a row or column, k a run
// of five or more, and x the place where two threes cross.
TEST_P(FindLines, MarksEveryRunByItsShape) {
    const LineCase& tc = GetParam();
    CandyTypes types;
    markerBoard(tc.board, types);
    Marks m;
    const bool found = findLines(types, m.pieces, m.cells);

    // At other crossings the shared place has the column's mark. In FourCrossedByThree the row of
    // four has r, but (2, 2) has the o of the column of three; in ThreeCrossedByFour the shared
    // place is c.
    EXPECT_EQ(boardtext::formatMarks(m.pieces), tc.marks);
    const bool anyMark = boardtext::formatMarks(m.pieces) != Rows(kRows, "--------");
    EXPECT_EQ(found, anyMark);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Whatever kind of mark a piece has, its cell is simply marked to clear.
            EXPECT_EQ(m.cells[r][c], m.pieces[r][c] == kActionNone ? kActionNone : kActionClear)
                << "cell (" << r << ", " << c << ")";
        }
    }
    // The turn loop calls check again on an unchanged board: nothing may move.
    Marks again = m;
    // The copy still holds the marks of the first call. A search that took its own earlier o for a
    // crossing run would turn a plain three into x here.
    EXPECT_EQ(findLines(types, again.pieces, again.cells), found);
    EXPECT_EQ(boardtext::formatMarks(again.pieces), boardtext::formatMarks(m.pieces));
}

const Rows kNoMarks(kRows, "--------");

// Both texts have the top row first, so LastRowAndLastColumn has its 2s in row 8 and its 4s in
// rows 0 to 2. In CakesLineUpLikeCandies A A A is a line and A B A is not: cakes match by exact
// type.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FindLines,
    ::testing::Values(
        LineCase{"NoLine",
                 {"12......", "21......", "1.1.....", "........", "3.3.3...", "........",
                  "........", "44.44...", "4......."},
                 kNoMarks},
        LineCase{"RowOfEightIsOneRun",
                 {"........", "........", "........", "........", "33333333", "........",
                  "........", "........", "........"},
                 {"--------", "--------", "--------", "--------", "kkkkkkkk", "--------",
                  "--------", "--------", "--------"}},
        LineCase{"LastRowAndLastColumn",
                 {".....222", "........", "........", "........", "........", "........",
                  ".......4", ".......4", ".......4"},
                 {"-----ooo", "--------", "--------", "--------", "--------", "--------",
                  "-------o", "-------o", "-------o"}},
        LineCase{"TwoRunsInOneRow",
                 {"........", "........", "........", "........", "........", "........",
                  "........", "........", "1112111."},
                 {"--------", "--------", "--------", "--------", "--------", "--------",
                  "--------", "--------", "ooo-ooo-"}},
        LineCase{"LShapeCornerAt2_2",
                 {"........", "........", "........", "........", "..5.....", "..5.....",
                  "..555...", "........", "........"},
                 {"--------", "--------", "--------", "--------", "--o-----", "--o-----",
                  "--xoo---", "--------", "--------"}},
        LineCase{"TShape",
                 {"........", "........", "..444...", "...4....", "...4....", "........",
                  "........", "........", "........"},
                 {"--------", "--------", "--oxo---", "---o----", "---o----", "--------",
                  "--------", "--------", "--------"}},
        LineCase{"PlusShape",
                 {"........", "........", "........", "...6....", "..666...", "...6....",
                  "........", "........", "........"},
                 {"--------", "--------", "--------", "---o----", "--oxo---", "---o----",
                  "--------", "--------", "--------"}},
        LineCase{"FourCrossedByThree",
                 {"........", "........", "........", "........", "..1.....", "..1.....",
                  ".1111...", "........", "........"},
                 {"--------", "--------", "--------", "--------", "--o-----", "--o-----",
                  "-rorr---", "--------", "--------"}},
        LineCase{"ThreeCrossedByFour",
                 {"........", "........", "...2....", "..222...", "...2....", "...2....",
                  "........", "........", "........"},
                 {"--------", "--------", "---c----", "--oco---", "---c----", "---c----",
                  "--------", "--------", "--------"}},
        LineCase{"ThreeCrossedByFive",
                 {"........", "...2....", "...2....", "..222...", "...2....", "...2....",
                  "........", "........", "........"},
                 {"--------", "---k----", "---k----", "--oko---", "---k----", "---k----",
                  "--------", "--------", "--------"}},
        LineCase{"FillersAndMarkersBreakRuns",
                 {".......5", ".......5", ".......d", ".......5", ".......5", "........",
                  "........", "22d22.22", "11.11d11"},
                 kNoMarks},
        LineCase{"CakesLineUpLikeCandies",
                 {"........", "AAA.....", "ABA.....", "........", "........", "........",
                  "........", "........", "........"},
                 {"--------", "ooo-----", "--------", "--------", "--------", "--------",
                  "--------", "--------", "--------"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct LightningCase {
    const char* name;
    const char* row;   // the types of row 3
    int column;
    bool expected;
};

// In 12221345 the 2s fill columns 1 to 3, and asking at each of the three gives true. Unlike
// findLines, this check makes no exception for markers: in ...12345 three hole markers count as a
// three.
TEST(CheckHVLightning, ComparesTypesOnlyAtEveryPlaceOfTheThree) {
    const LightningCase cases[] = {
        {"middle", "12221345", 2, true},
        {"rightEnd", "12221345", 3, true},
        {"leftEnd", "12221345", 1, true},
        {"leftEdgeStartsThree", "44412345", 0, true},
        {"rightEdgeEndsThree", "12345666", 7, true},
        {"onlyAPair", "11234561", 0, false},
        {"gapIsNoThree", "12123456", 1, false},
        {"markersCountToo", "...12345", 1, true},
    };
    for (const LightningCase& tc : cases) {
        CandyTypes types;
        boardtext::fill(types, kHoleMarker);
        Rows rows(kRows, "........");
        rows[kRows - 1 - 3] = tc.row;
        boardtext::overlay(rows, types);
        EXPECT_EQ(checkHVLightning(types, 3, tc.column), tc.expected) << tc.name;
    }
}

// ---------------------------------------------------------------- blast spreading

struct BlastCase {
    const char* name;
    Rows board;
    Rows marks;                                  // after findLines + spreadBlasts
    std::vector<std::tuple<int, int, int>> lightning;   // row, column, code
};

void PrintTo(const BlastCase& tc, std::ostream* os) { *os << tc.name; }

class SpreadBlasts : public ::testing::TestWithParam<BlastCase> {};

// A piece that a blast reaches takes the blast's mark, while the pieces of a run keep theirs: in
// CrossingClearsItsRowAndColumn the o places beside the x stay o and the rest of the row becomes
// r.
TEST_P(SpreadBlasts, MarksTheBlastedPiecesAndShowsOneEffectPerLine) {
    const BlastCase& tc = GetParam();
    CandyTypes types;
    markerBoard(tc.board, types);
    Marks m;
    findLines(types, m.pieces, m.cells);
    LightningList effects;
    spreadBlasts(types, m.pieces, m.cells, &effects);

    EXPECT_EQ(boardtext::formatMarks(m.pieces), tc.marks);
    std::vector<std::tuple<int, int, int>> shown;
    for (int i = 0; i < effects.count; ++i) {
        shown.emplace_back(effects.items[i].row, effects.items[i].column, effects.items[i].code);
    }
    // Vectors compare in order, so the sequence of effects counts too. The x at (2, 2) lists its
    // row effect first, at its own place, and then its column effect at row 0.
    EXPECT_EQ(shown, tc.lightning);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(m.cells[r][c], m.pieces[r][c] == kActionNone ? kActionNone : kActionClear);
}

// In RowOfFourClearsItsRow the four 1s of row 3 also give r to the 4, 5, 2 and 3 beside them. A
// cake or filler in the row gets no mark but does not stop the blast: the 3 behind them is still
// hit. Five 2s in a row mark the other 2s on the board with k and list no effect.
INSTANTIATE_TEST_SUITE_P(
    Blasts, SpreadBlasts,
    ::testing::Values(
        BlastCase{"RowOfFourClearsItsRow",
                  {"........", "........", "........", "........", "........", "11114523",
                   "........", "........", "........"},
                  {"--------", "--------", "--------", "--------", "--------", "rrrrrrrr",
                   "--------", "--------", "--------"},
                  {{3, 0, kActionRowBlast}}},
        BlastCase{"RowBlastLeavesCakesAndFillers",
                  {"........", "........", "........", "........", "........", "1111A2d3",
                   "........", "........", "........"},
                  {"--------", "--------", "--------", "--------", "--------", "rrrr-r-r",
                   "--------", "--------", "--------"},
                  {{3, 0, kActionRowBlast}}},
        BlastCase{"FiveClearsItsKindWithoutLightning",
                  {"........", "........", "22222...", "........", "........", "12121212",
                   "........", "........", "2.2.2.2."},
                  {"--------", "--------", "kkkkk---", "--------", "--------", "-k-k-k-k",
                   "--------", "--------", "k-k-k-k-"},
                  {}},
        BlastCase{"CrossingClearsItsRowAndColumn",
                  {"..1.....", "..6.....", "..4.....", "..3.....", "..5.....", "..5.....",
                   "34555614", "..2.....", "..1....."},
                  {"--c-----", "--c-----", "--c-----", "--c-----", "--o-----", "--o-----",
                   "rrxoorrr", "--c-----", "--c-----"},
                  {{2, 2, kActionRowBlast}, {0, 2, kActionColumnBlast}}},
        BlastCase{"ColumnBlastStaysInItsColumn",
                  {".....1..", ".....5..", ".....4..", ".....3..", ".....1..", ".....6..",
                   "12345612", ".....6..", ".....6.."},
                  {"-----c--", "-----c--", "-----c--", "-----c--", "-----c--", "-----c--",
                   "-----c--", "-----c--", "-----c--"},
                  {{0, 5, kActionColumnBlast}}},
        BlastCase{"TwoFoursInOneRowShowOneEffect",
                  {"........", "........", "........", "........", "11112222", "........",
                   "........", "........", "........"},
                  {"--------", "--------", "--------", "--------", "rrrrrrrr", "--------",
                   "--------", "--------", "--------"},
                  {{4, 0, kActionRowBlast}}}),
    [](const ::testing::TestParamInfo<BlastCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- move search

struct Piece {
    int row, column, type;
};

struct MoveCase {
    const char* name;
    std::vector<Piece> pieces;    // drawn on a board of donut fillers (never a target)
    // Places whose cell is a donut. The piece drawn there stays as it is, so the cell rule is
    // tested on its own.
    std::vector<std::pair<int, int>> donutCells;
    bool found;
    // Written as mover row and column, target row and column, then pattern number. It is not
    // compared when found is false.
    Move expected;
};

void PrintTo(const MoveCase& tc, std::ostream* os) { *os << tc.name; }

class FirstMove : public ::testing::TestWithParam<MoveCase> {};

// A pattern is two equal pieces, a target that would complete them to three, and a mover beside
// the target that is swapped into it. In P1 the 1s at (4, 2) and (4, 3) wait for the 1 at (3, 4)
// to go up to (4, 4). Numbers 1 to 8 make a horizontal three and 9 to 16 a vertical one; 7, 8, 15
// and 16 fill the gap between two pieces.
TEST_P(FirstMove, FindsThePatternTheHintShows) {
    const MoveCase& tc = GetParam();
    CandyTypes types;
    // Two fillers side by side are no base for a pattern, so just the drawn pieces can make one.
    boardtext::fill(types, kDonutFiller);
    TileMap cells;
    for (auto& row : cells) std::fill(std::begin(row), std::end(row), kCellPlain);
    for (const Piece& p : tc.pieces) types[p.row][p.column] = p.type;
    for (auto& d : tc.donutCells) cells[d.first][d.second] = kCellDonut;

    Move move;
    ASSERT_EQ(findFirstMove(types, cells, move), tc.found);
    if (!tc.found) return;
    EXPECT_EQ(move.pattern, tc.expected.pattern);
    EXPECT_EQ(std::make_pair(move.moverRow, move.moverColumn),
              std::make_pair(tc.expected.moverRow, tc.expected.moverColumn));
    EXPECT_EQ(std::make_pair(move.targetRow, move.targetColumn),
              std::make_pair(tc.expected.targetRow, tc.expected.targetColumn));
}

// Pair or gap of type 1 around row 4, column 2-4; the target is always a 2.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FirstMove,
    ::testing::Values(
        MoveCase{"P1", {{4, 2, 1}, {4, 3, 1}, {3, 4, 1}, {4, 4, 2}}, {}, true, {3, 4, 4, 4, 1}},
        MoveCase{"P2", {{4, 2, 1}, {4, 3, 1}, {5, 4, 1}, {4, 4, 2}}, {}, true, {5, 4, 4, 4, 2}},
        MoveCase{"P3", {{4, 2, 1}, {4, 3, 1}, {3, 1, 1}, {4, 1, 2}}, {}, true, {3, 1, 4, 1, 3}},
        MoveCase{"P4", {{4, 2, 1}, {4, 3, 1}, {5, 1, 1}, {4, 1, 2}}, {}, true, {5, 1, 4, 1, 4}},
        MoveCase{"P5", {{4, 2, 1}, {4, 3, 1}, {4, 0, 1}, {4, 1, 2}}, {}, true, {4, 0, 4, 1, 5}},
        MoveCase{"P6", {{4, 2, 1}, {4, 3, 1}, {4, 5, 1}, {4, 4, 2}}, {}, true, {4, 5, 4, 4, 6}},
        MoveCase{"P7", {{4, 2, 1}, {4, 4, 1}, {3, 3, 1}, {4, 3, 2}}, {}, true, {3, 3, 4, 3, 7}},
        MoveCase{"P8", {{4, 2, 1}, {4, 4, 1}, {5, 3, 1}, {4, 3, 2}}, {}, true, {5, 3, 4, 3, 8}},
        MoveCase{"P9", {{3, 4, 1}, {4, 4, 1}, {5, 3, 1}, {5, 4, 2}}, {}, true, {5, 3, 5, 4, 9}},
        MoveCase{"P10", {{3, 4, 1}, {4, 4, 1}, {5, 5, 1}, {5, 4, 2}}, {}, true, {5, 5, 5, 4, 10}},
        MoveCase{"P11", {{3, 4, 1}, {4, 4, 1}, {2, 3, 1}, {2, 4, 2}}, {}, true, {2, 3, 2, 4, 11}},
        MoveCase{"P12", {{3, 4, 1}, {4, 4, 1}, {2, 5, 1}, {2, 4, 2}}, {}, true, {2, 5, 2, 4, 12}},
        MoveCase{"P13", {{3, 4, 1}, {4, 4, 1}, {1, 4, 1}, {2, 4, 2}}, {}, true, {1, 4, 2, 4, 13}},
        MoveCase{"P14", {{3, 4, 1}, {4, 4, 1}, {6, 4, 1}, {5, 4, 2}}, {}, true, {6, 4, 5, 4, 14}},
        MoveCase{"P15", {{3, 4, 1}, {5, 4, 1}, {4, 3, 1}, {4, 4, 2}}, {}, true, {4, 3, 4, 4, 15}},
        MoveCase{"P16", {{3, 4, 1}, {5, 4, 1}, {4, 5, 1}, {4, 4, 2}}, {}, true, {4, 5, 4, 4, 16}},
        // The board's edges: patterns that would leave the board are skipped, not wrapped.
        MoveCase{"TopRowRightEnd", {{8, 6, 3}, {8, 7, 3}, {7, 5, 3}, {8, 5, 4}}, {}, true,
                 {7, 5, 8, 5, 3}},
        MoveCase{"BottomLeftCorner", {{0, 0, 5}, {1, 0, 5}, {2, 1, 5}, {2, 0, 4}}, {}, true,
                 {2, 1, 2, 0, 10}},
        MoveCase{"RightColumnGap", {{0, 7, 6}, {2, 7, 6}, {1, 6, 6}, {1, 7, 1}}, {}, true,
                 {1, 6, 1, 7, 15}},
        MoveCase{"CakesMoveToo", {{6, 0, 9}, {6, 1, 9}, {7, 2, 9}, {6, 2, 3}}, {}, true,
                 {7, 2, 6, 2, 2}},
        // Order: any horizontal move beats a vertical one, lower rows first.
        MoveCase{"HorizontalBeforeVertical",
                 {{0, 0, 5}, {1, 0, 5}, {2, 1, 5}, {2, 0, 4}, {8, 6, 3}, {8, 7, 3}, {7, 5, 3},
                  {8, 5, 4}},
                 {}, true, {7, 5, 8, 5, 3}},
        MoveCase{"LowerRowFirst",
                 {{6, 2, 1}, {6, 3, 1}, {5, 4, 1}, {6, 4, 2}, {2, 5, 3}, {2, 6, 3}, {1, 7, 3},
                  {2, 7, 4}},
                 {}, true, {1, 7, 2, 7, 1}},
        // Donut cells: a pattern whose mover or target cell is a donut is skipped.
        MoveCase{"DonutUnderMover",
                 {{4, 2, 1}, {4, 3, 1}, {3, 4, 1}, {5, 4, 1}, {4, 4, 2}}, {{3, 4}}, true,
                 {5, 4, 4, 4, 2}},
        MoveCase{"DonutUnderTarget", {{4, 2, 1}, {4, 3, 1}, {3, 4, 1}, {4, 4, 2}}, {{4, 4}},
                 false, {}},
        MoveCase{"TargetIsHoleMarker", {{4, 2, 1}, {4, 3, 1}, {3, 4, 1}, {4, 4, kHoleMarker}},
                 {}, false, {}},
        MoveCase{"PairOfFillersIsNoBase", {{4, 4, 2}}, {}, false, {}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// BoardFixture.h lays its levels over this background, so a line or move hidden in it would upset
// tests that count on their drawn pieces alone.
TEST(SearchMoves, QuietBackgroundHasNoMove) {
    CandyTypes types;
    boardtext::noMoveBackground(types);
    TileMap cells;
    for (auto& row : cells) std::fill(std::begin(row), std::end(row), kCellPlain);
    Move move;
    EXPECT_FALSE(findFirstMove(types, cells, move));
    Marks m;
    EXPECT_FALSE(findLines(types, m.pieces, m.cells));
}

TEST(SearchMoves, ListsEveryHoldingPatternInSearchOrderUpToCapacity) {
    CandyTypes types;
    boardtext::fill(types, kDonutFiller);
    TileMap cells;
    for (auto& row : cells) std::fill(std::begin(row), std::end(row), kCellPlain);
    // Pair 1 1 in row 4 with movers on both sides; the same swap is also a vertical gap.
    for (Piece p : {Piece{4, 2, 1}, Piece{4, 3, 1}, Piece{3, 4, 1}, Piece{5, 4, 1},
                    Piece{4, 4, 2}}) {
        types[p.row][p.column] = p.type;
    }
    Move moves[8];
    // The result is the number found, not the capacity: patterns 1 and 2 move (3, 4) or (5, 4)
    // into (4, 4), and 15 moves (4, 3) there.
    ASSERT_EQ(searchMoves(types, cells, moves, 8), 3);
    EXPECT_EQ(moves[0].pattern, 1);
    EXPECT_EQ(moves[1].pattern, 2);
    EXPECT_EQ(moves[2].pattern, 15);   // the gap (3,4)-(5,4) filled from (4,3)
    // With room for two the count stops at two, so a result equal to the capacity can hide further
    // moves.
    EXPECT_EQ(searchMoves(types, cells, moves, 2), 2);
}

// Every swap of two neighbours that makes a line on a board without one is found by some
// pattern, and every pattern is such a swap: the bot relies on the search being complete.
TEST(SearchMoves, AgreesWithTryingEverySwap) {
    // The fixed seed gives the same boards on each run. The output of mt19937 is set by the C++
    // standard, and the rolls use it directly and not through a distribution, whose results may
    // differ between libraries.
    std::mt19937 random(12345);
    int boards = 0;
    while (boards < 300) {
        CandyTypes types;
        TileMap cells;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // Of the 40 rolls, 0 and 1 give a hole, 2 and 3 a filler, 4 a cake, and 5 to 39
                // the types 1 to 6; roll 5, for example, gives 5 % 6 + 1 = 6.
                const int roll = int(random() % 40);
                types[r][c] = roll < 2 ? kHoleMarker : roll < 4 ? kDonutFiller
                            : roll < 5 ? kCakeMin : roll % 6 + 1;
                // The cell has to fit the piece, so a hole marker lies on a hole. Roll 2 puts a
                // filler on a plain cell and roll 3 on a donut cell, so fillers are also met where
                // the donut cell rule does not apply.
                cells[r][c] = types[r][c] == kHoleMarker ? kCellHole
                            : types[r][c] == kDonutFiller ? (roll == 2 ? kCellPlain : kCellDonut)
                            : kCellPlain;
            }
        }
        Marks before;
        // A board that already has a line is dropped and not counted: on it every swap that left
        // the line alone would seem to make one.
        if (findLines(types, before.pieces, before.cells)) continue;
        ++boards;

        std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> bySearch, byTrying;
        Move moves[kMaxMoves];
        // The array must have room for all moves, or a full one would look like a gap in the
        // search.
        const int n = searchMoves(types, cells, moves, kMaxMoves);
        for (int i = 0; i < n; ++i) {
            auto a = std::make_pair(moves[i].moverRow, moves[i].moverColumn);
            auto b = std::make_pair(moves[i].targetRow, moves[i].targetColumn);
            // The smaller place goes first, so a swap found from either of its ends is one entry.
            bySearch.insert(std::minmax(a, b));
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // Up and right only, so each neighbouring pair is tried once: 64 vertical and 63
                // horizontal swaps on a board of 9 rows and 8 columns.
                for (auto [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    const int r2 = r + dr, c2 = c + dc;
                    if (!onBoard(r2, c2)) continue;
                    // The search offers no swap with a marker or a donut cell, so this list must
                    // leave them out too. These checks stand before the swap, so a continue cannot
                    // leave the board changed.
                    if (isMarker(types[r][c]) || isMarker(types[r2][c2])) continue;
                    if (cells[r][c] == kCellDonut || cells[r2][c2] == kCellDonut) continue;
                    std::swap(types[r][c], types[r2][c2]);
                    Marks m;
                    // The board had no line before, so a line found now comes from this swap. m is
                    // new for each try, so no marks carry over.
                    if (findLines(types, m.pieces, m.cells)) {
                        // The pairs are temporaries and std::minmax returns references to them, so
                        // the result has to be copied into the set within this one statement.
                        byTrying.insert(std::minmax(std::pair{r, c}, std::pair{r2, c2}));
                    }
                    // Puts the board back; without it the later tries would start from a changed
                    // board.
                    std::swap(types[r][c], types[r2][c2]);
                }
            }
        }
        // Equal sets show both directions: no swap is missed and none is offered that makes no
        // line. ASSERT stops at the first differing board, and its number, counted from 1, is the
        // same on the next run.
        ASSERT_EQ(bySearch, byTrying) << "board " << boards;
    }
}

}  // namespace
