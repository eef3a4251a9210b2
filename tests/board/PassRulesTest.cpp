// The clearing pass's own rules on boards written as text: what is tallied towards the
// goals and the score, which pieces fall where, and which new pieces enter from where.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BoardRules.h"
#include "BoardText.h"

using namespace board;
using boardtext::Rows;

namespace {

const Rows kPlainCells(kRows, "11111111");
const Rows kNoMarks(kRows, "--------");

// "b3,2" a burst at (3, 2), "d" a donut cleared, "L" a layer lost, in the pass's order.
std::string formatHits(const ClearTally& tally) {
    std::string text;
    for (int i = 0; i < tally.hitCount; ++i) {
        const ClearTally::Hit& hit = tally.hits[i];
        const char kind = hit.kind == ClearTally::kBurst ? 'b' : hit.kind == ClearTally::kDonutHit ? 'd' : 'L';
        if (!text.empty()) text += ' ';
        text += kind + std::to_string(hit.row) + "," + std::to_string(hit.column);
    }
    return text;
}

// "-3" the piece in row 3 leaves, "5>3" the piece in row 5 falls to row 3, "d1" a filler
// stands in row 1, "+9>6" a new piece starts in row 9 and lands in row 6.
std::string formatSteps(const ColumnFall& fall) {
    std::ostringstream text;
    for (int i = 0; i < fall.count; ++i) {
        const FallStep& step = fall.steps[i];
        if (i) text << ' ';
        switch (step.kind) {
        case FallStep::kRemove: text << '-' << step.from; break;
        case FallStep::kFall: text << step.from << '>' << step.to; break;
        case FallStep::kFiller: text << 'd' << step.to; break;
        case FallStep::kEnter: text << '+' << step.from << '>' << step.to; break;
        }
    }
    return text.str();
}

// ---------------------------------------------------------------- the tally

struct TallyCase {
    const char* name;
    Rows cells;
    Rows board;
    Rows marks;                               // piece marks; cells of marked pieces are 101
    std::vector<std::pair<int, int>> keys;
    int points;
    bool cleared;
    std::map<int, int> candies;               // candy type -> cleared without a key
    int keysCleared, layers, donuts;
    Rows cellsAfter;
    std::string hits;
};

void PrintTo(const TallyCase& tc, std::ostream* os) { *os << tc.name; }

class TallyClear : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TallyClear, CountsGoalsScoreAndHitsInThePassOrder) {
    const TallyCase& tc = GetParam();
    CandyTypes types;
    boardtext::noMoveBackground(types);
    boardtext::overlay(tc.board, types);
    ActionMarks pieceMarks, cellMarks;
    boardtext::marksFrom(tc.marks, pieceMarks);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cellMarks[r][c] = pieceMarks[r][c] >= kActionClear && pieceMarks[r][c] <= kActionKindBlast
                                  ? kActionClear : kActionNone;
    KeyFlags keys = {};
    for (auto [r, c] : tc.keys) keys[r][c] = true;
    TileMap cells;
    boardtext::cellsFrom(tc.cells, cells);

    ClearTally tally;
    tallyClear(types, keys, pieceMarks, cellMarks, cells, tally);

    EXPECT_EQ(tally.points, tc.points);
    EXPECT_EQ(tally.cleared, tc.cleared);
    std::map<int, int> candies;
    for (int type = 0; type <= kCakeMax; ++type)
        if (tally.candies[type]) candies[type] = tally.candies[type];
    EXPECT_EQ(candies, tc.candies);
    EXPECT_EQ(tally.keys, tc.keysCleared);
    EXPECT_EQ(tally.layers, tc.layers);
    EXPECT_EQ(tally.donuts, tc.donuts);
    EXPECT_EQ(boardtext::formatCells(cells), tc.cellsAfter);
    EXPECT_EQ(formatHits(tally), tc.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, TallyClear,
    ::testing::Values(
        TallyCase{"ThreeClearsScore100Each", kPlainCells,
                  {"        ", "        ", "        ", "        ", "        ", "  111   "},
                  {"--------", "--------", "--------", "--------", "--------", "--ooo---",
                   "--------", "--------", "--------"},
                  {}, 300, true, {{1, 3}}, 0, 0, 0, kPlainCells, "b3,2 b3,3 b3,4"},
        TallyCase{"EachMarkScoresItsPoints", kPlainCells,
                  {"        ", "        ", "        ", "        ", "        ", "12345   "},
                  {"--------", "--------", "--------", "--------", "--------", "orcxk---",
                   "--------", "--------", "--------"},
                  {}, 100 + 3 * 300 + 105, true, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0, 0, 0,
                  kPlainCells, "b3,0 b3,1 b3,2 b3,3 b3,4"},
        TallyCase{"KeyCountsInsteadOfItsCandy", kPlainCells,
                  {"        ", "        ", "        ", "        ", "        ", "  222   "},
                  {"--------", "--------", "--------", "--------", "--------", "--ooo---",
                   "--------", "--------", "--------"},
                  {{3, 3}}, 300, true, {{2, 2}}, 1, 0, 0, kPlainCells, "b3,2 b3,3 b3,4"},
        // Each cleared piece takes one layer off its own cell, right after its burst.
        TallyCase{"LayeredCellsLoseOneLayer",
                  {"11111111", "11111111", "11111111", "11111111", "11111111", "11432111",
                   "11111111", "11111111", "11111111"},
                  {"        ", "        ", "        ", "        ", "        ", "  333   "},
                  {"--------", "--------", "--------", "--------", "--------", "--ooo---",
                   "--------", "--------", "--------"},
                  {}, 300, true, {{3, 3}}, 0, 3, 0,
                  {"11111111", "11111111", "11111111", "11111111", "11111111", "11321111",
                   "11111111", "11111111", "11111111"},
                  "b3,2 L3,2 b3,3 L3,3 b3,4 L3,4"},
        // The donut in the corner touches both cleared cells; the board's edge is no cell.
        TallyCase{"DonutBesideTwoClearedCellsCountsOnce",
                  {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111",
                   "11111111", "11111111", "51111111"},
                  {"        ", "        ", "        ", "        ", "        ", "        ",
                   "        ", "4       ", "d4      "},
                  {"--------", "--------", "--------", "--------", "--------", "--------",
                   "--------", "o-------", "-o------"},
                  {}, 200, true, {{4, 2}}, 0, 0, 1, kPlainCells, "b0,1 d0,0 b1,0"},
        // A collected cake leaves in the pass but scores nothing and plays no clear sound;
        // its goal was counted when its collection began.
        TallyCase{"CollectedCakeScoresNothing", kPlainCells,
                  {"        ", "        ", "        ", "        ", "        ", "        ",
                   "        ", "        ", "A       "},
                  {"--------", "--------", "--------", "--------", "--------", "--------",
                   "--------", "--------", "@-------"},
                  {}, 0, false, {}, 0, 0, 0, kPlainCells, ""}),
    [](const ::testing::TestParamInfo<TallyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the fall and the refill

struct FallCase {
    const char* name;
    Rows cells;
    Rows board;                                         // the whole board, top row first
    Rows marks;
    std::vector<long> draws;                            // the random values, in order
    std::vector<std::pair<int, std::string>> columns;   // column -> its steps
    int longestDrop;
    Rows after;
};

void PrintTo(const FallCase& tc, std::ostream* os) { *os << tc.name; }

class PlanFall : public ::testing::TestWithParam<FallCase> {};

TEST_P(PlanFall, MovesEachPieceAndBringsNewOnesInColumnByColumn) {
    const FallCase& tc = GetParam();
    TileMap cells;
    boardtext::cellsFrom(tc.cells, cells);
    CandyTypes types;
    boardtext::overlay(tc.board, types);
    ActionMarks marks;
    boardtext::marksFrom(tc.marks, marks);
    size_t drawn = 0;
    const RandomValue random = [&] { return drawn < tc.draws.size() ? tc.draws[drawn++] : -1000L; };

    FallPlan plan;
    planFall(cells, types, marks, random, plan);

    EXPECT_EQ(drawn, tc.draws.size()) << "one draw per new candy";
    EXPECT_EQ(plan.longestDrop, tc.longestDrop);
    for (int c = 0; c < kColumns; ++c) {
        std::string expected;
        for (const auto& column : tc.columns)
            if (column.first == c) expected = column.second;
        EXPECT_EQ(formatSteps(plan.columns[c]), expected) << "column " << c;
    }
    applyFall(plan, types);
    EXPECT_EQ(boardtext::formatCandies(types), tc.after);
}

// Column 2 holds 1 2 3 4 5 6 1 2 3 from the bottom up; the other columns are 6s.
const Rows kColumn2 = {"66366666", "66266666", "66166666", "66666666", "66566666",
                       "66466666", "66366666", "66266666", "66166666"};

INSTANTIATE_TEST_SUITE_P(
    Refills, PlanFall,
    ::testing::Values(
        // Three cleared: the pieces above fall three rows, three new ones start at rows 9,
        // 10 and 11 and land in 6, 7 and 8, typed by their draws (value mod 6 + 1).
        FallCase{"ThreeClearedInAColumn", kPlainCells, kColumn2,
                 {"--------", "--------", "--------", "--------", "--o-----", "--o-----",
                  "--o-----", "--------", "--------"},
                 {3, 10, 17}, {{2, "-2 -3 -4 5>2 6>3 7>4 8>5 +9>6 +10>7 +11>8"}}, 3,
                 {"66666666", "66566666", "66466666", "66366666", "66266666", "66166666",
                  "66666666", "66266666", "66166666"}},
        // The hole marker in row 4 never moves: the piece in row 5 falls past it.
        FallCase{"PieceFallsPastAHoleMarker",
                 {"11111111", "11111111", "11111111", "11111111", "11011111", "11111111",
                  "11111111", "11111111", "11111111"},
                 {"66366666", "66266666", "66166666", "66666666", "66.66666", "66466666",
                  "66366666", "66266666", "66166666"},
                 {"--------", "--------", "--------", "--------", "--------", "--o-----",
                  "--------", "--------", "--------"},
                 {1}, {{2, "-3 5>3 6>5 7>6 8>7 +9>8"}}, 1,
                 {"66266666", "66366666", "66266666", "66166666", "66.66666", "66666666",
                  "66366666", "66266666", "66166666"}},
        // A hole in the top row: the new piece passes it too and lands in row 7.
        FallCase{"NewPiecePassesAHoleAtTheTop",
                 {"11011111", "11111111", "11111111", "11111111", "11111111", "11111111",
                  "11111111", "11111111", "11111111"},
                 {"66.66666", "66266666", "66166666", "66666666", "66566666", "66466666",
                  "66366666", "66266666", "66166666"},
                 {"--------", "--------", "--------", "--------", "--------", "--------",
                  "--o-----", "--------", "--------"},
                 {4}, {{2, "-2 3>2 4>3 5>4 6>5 7>6 +9>7"}}, 1,
                 {"66.66666", "66566666", "66266666", "66166666", "66666666", "66566666",
                  "66466666", "66266666", "66166666"}},
        // A donut in row 4 blocks the column: the row the piece above the gap left gets a
        // filler at once, and only what emptied above the donut is refilled from the top.
        FallCase{"DonutBlocksTheColumn",
                 {"11111111", "11111111", "11111111", "11111111", "11511111", "11111111",
                  "11111111", "11111111", "11111111"},
                 {"66366666", "66266666", "66166666", "66666666", "66d66666", "66466666",
                  "66366666", "66266666", "66166666"},
                 {"--------", "--------", "--o-----", "--------", "--------", "--------",
                  "--o-----", "--------", "--------"},
                 {0}, {{2, "-2 3>2 d3 -6 7>6 8>7 +9>8"}}, 1,
                 {"66166666", "66366666", "66266666", "66666666", "66d66666", "66d66666",
                  "66466666", "66266666", "66166666"}},
        // Rows cleared just below a donut take fillers at once, lowest first and with no
        // draw; nothing above the donut moves.
        FallCase{"ClearedBelowADonutTakeFillers",
                 {"11111111", "11111111", "11111111", "11111111", "11111111", "11511111",
                  "11111111", "11111111", "11111111"},
                 {"66366666", "66266666", "66166666", "66666666", "66566666", "66d66666",
                  "66366666", "66266666", "66166666"},
                 {"--------", "--------", "--------", "--------", "--------", "--------",
                  "--o-----", "--o-----", "--------"},
                 {}, {{2, "-1 -2 d1 d2"}}, 0,
                 {"66366666", "66266666", "66166666", "66666666", "66566666", "66d66666",
                  "66d66666", "66d66666", "66166666"}},
        // A filler whose donut was cleared in an earlier pass leaves and lets pieces in, as
        // does a collected cake.
        FallCase{"StaleFillerAndCollectedCakeLeave", kPlainCells,
                 {"66366666", "66266666", "66166666", "66666666", "66566666", "66d66666",
                  "66366666", "66266666", "A6166666"},
                 {"--------", "--------", "--------", "--------", "--------", "--------",
                  "--------", "--------", "@-------"},
                 {0, 1}, {{0, "-0 1>0 2>1 3>2 4>3 5>4 6>5 7>6 8>7 +9>8"}, {2, "-3 4>3 5>4 6>5 7>6 8>7 +9>8"}}, 1,
                 {"16266666", "66366666", "66266666", "66166666", "66666666", "66566666",
                  "66366666", "66266666", "66166666"}},
        // Column 0 draws before column 5, each column's lowest gap first; the longest drop
        // is the largest of any column.
        FallCase{"ColumnsDrawInOrder", kPlainCells,
                 {"12345612", "23456123", "34561234", "45612345", "56123456", "61234561",
                  "12345612", "23456123", "34561234"},
                 {"--------", "--------", "--------", "--------", "--------", "--------",
                  "--------", "o----o--", "o-------"},
                 {6, 13, 20}, {{0, "-0 -1 2>0 3>1 4>2 5>3 6>4 7>5 8>6 +9>7 +10>8"},
                               {5, "-1 2>1 3>2 4>3 5>4 6>5 7>6 8>7 +9>8"}}, 2,
                 {"22345312", "13456623", "14561134", "25612245", "36123356", "41234461",
                  "52345512", "63456623", "14561234"}}),
    [](const ::testing::TestParamInfo<FallCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- cakes

struct CakeCase {
    const char* name;
    Rows board;   // over hole markers, bottom rows only
    Rows marks;
    bool found;
    int row, column;
};

TEST(FindCakeAtBottom, OnlyHoleMarkersMayLieBelowTheCake) {
    const CakeCase cases[] = {
        {"onTheBottomRow", {"1A"}, {"--"}, true, 0, 1},
        {"aboveHoleMarkers", {"B", ".", "."}, {"-", "-", "-"}, true, 2, 0},
        {"aboveACandy", {"C", "1"}, {"-", "-"}, false, 0, 0},
        {"aboveAFiller", {"A", "d"}, {"-", "-"}, false, 0, 0},
        {"leftColumnFirst", {"..A", "A.."}, {"---", "---"}, true, 0, 0},
        {"oneOnItsWayOutIsSkipped", {"A.A"}, {"@--"}, true, 0, 2},
        {"nothingAboveOneOnItsWayOut", {"A", "A"}, {"-", "@"}, false, 0, 0},
    };
    for (const CakeCase& tc : cases) {
        CandyTypes types;
        boardtext::fill(types, kHoleMarker);
        Rows rows(kRows - tc.board.size(), "........");
        rows.insert(rows.end(), tc.board.begin(), tc.board.end());
        boardtext::overlay(rows, types);
        Rows markRows(kRows - tc.marks.size(), "--------");
        for (std::string line : tc.marks) markRows.push_back(line + std::string(kColumns - line.size(), '-'));
        ActionMarks marks;
        boardtext::marksFrom(markRows, marks);
        int row = -1, column = -1;
        ASSERT_EQ(findCakeAtBottom(types, marks, row, column), tc.found) << tc.name;
        if (tc.found) {
            EXPECT_EQ(std::make_pair(row, column), std::make_pair(tc.row, tc.column)) << tc.name;
        }
    }
}

}  // namespace
