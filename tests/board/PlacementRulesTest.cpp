// Where the first deal puts which piece, and where keys and cakes go on the first board and
// among a refill's new pieces, on boards written as text with the random draws scripted.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BoardText.h"
#include "PlacementRules.h"

using namespace board;
using boardtext::Rows;

namespace {

// Hands out the scripted values in order; past their end a value no rule may use.
struct Draws {
    std::vector<long> values;
    size_t used = 0;
    RandomValue random() {
        return [this] { return used < values.size() ? values[used++] : -1000L; };
    }
};

// "key 8,3 cake 8,6=10", "cake gave up", or "" when nothing was placed.
std::string formatExtras(const Extras& extras) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    if (extras.key) add("key " + std::to_string(extras.keySpot.row) + "," + std::to_string(extras.keySpot.column));
    if (extras.cake) {
        add("cake " + std::to_string(extras.cakeSpot.row) + "," + std::to_string(extras.cakeSpot.column) + "=" +
            std::to_string(extras.cakeType));
    }
    if (extras.cakeGaveUp) add("cake gave up");
    return text;
}

OpenGoals goals(bool keys, std::vector<int> cakeTypes) {
    OpenGoals out;
    out.keys = keys;
    out.cakeTypes = std::move(cakeTypes);
    return out;
}

// ---------------------------------------------------------------- the first deal

TEST(DealBoard, MarkersOnHolesAndDonutsGivenPiecesKeptTheRestDrawnFromTheBottomRight) {
    TileMap cells;
    boardtext::cellsFrom({"11111111", "11111111", "11111111", "11111111", "11111111", "11111111",
                          "11111111", "11111111", "15211110"},
                         cells);
    CandyTypes given = {};
    given[0][5] = 11;   // a cake is kept
    given[0][4] = 3;    // so is a candy
    given[0][3] = 12;   // no piece's type: drawn
    given[0][1] = 2;    // a donut gets its filler whatever is asked
    Draws draws;
    for (long v = 0; v < kRows * kColumns; ++v) draws.values.push_back(v);
    CandyTypes types;
    dealBoard(cells, given, draws.random(), types);

    // Row 0 from the right: hole (no draw), draw 0, cake, 3, draw 1, draw 2, filler, draw 3.
    EXPECT_EQ(boardtext::formatCandies(types)[kRows - 1], "4d323C1.");
    EXPECT_EQ(types[1][7], 5);    // row 1 starts at its right end with the fifth value
    EXPECT_EQ(types[1][6], 6);
    EXPECT_EQ(types[1][5], 1);    // 6 mod 6 + 1
    EXPECT_EQ(draws.used, size_t(kRows * kColumns - 4)) << "one draw per cell without a piece of its own";
}

// ---------------------------------------------------------------- the first board's key and cake

struct FirstCase {
    const char* name;
    Rows board;                              // over a board of ordinary candies, top rows first
    std::vector<std::pair<int, int>> keys;   // pieces dealt with a key
    OpenGoals goals;
    std::vector<long> draws;
    std::string placed;
};

void PrintTo(const FirstCase& tc, std::ostream* os) { *os << tc.name; }

class PlaceFirstExtras : public ::testing::TestWithParam<FirstCase> {};

TEST_P(PlaceFirstExtras, KeyThenCakeOnTheTopmostRowWithCandies) {
    const FirstCase& tc = GetParam();
    CandyTypes types;
    boardtext::noMoveBackground(types);
    boardtext::overlay(tc.board, types);
    KeyFlags keys = {};
    for (auto [r, c] : tc.keys) keys[r][c] = true;
    Draws draws{tc.draws};

    EXPECT_EQ(formatExtras(placeFirstExtras(types, keys, tc.goals, draws.random())), tc.placed);
    EXPECT_EQ(draws.used, tc.draws.size()) << "draws taken";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PlaceFirstExtras,
    ::testing::Values(
        // The cake's draw counts only the top row's pieces without the key: index 5 of 7.
        FirstCase{"BothOnTheTopRow", {}, {}, goals(true, {10}), {3, 5, 0}, "key 8,3 cake 8,6=10"},
        // The second draw of a cake picks among the open cake goals.
        FirstCase{"CakeTypeFromTheOpenGoalsInOrder", {}, {}, goals(false, {9, 11}), {2, 7}, "cake 8,2=11"},
        FirstCase{"RowsOfHolesAndFillersAreSkipped",
                  {"........", "dd.12.dd"}, {}, goals(true, {10}), {1, 0, 0}, "key 7,4 cake 7,3=10"},
        // The top row's only candy takes the key: the cake goes a row lower.
        FirstCase{"CakeGoesLowerWhenTheKeyTookTheTopRow",
                  {"...4....", "..5.6..."}, {}, goals(true, {9}), {0, 1, 0}, "key 8,3 cake 7,4=9"},
        FirstCase{"NothingWithoutOpenGoals", {}, {}, goals(false, {}), {}, ""},
        // A dealt key and a dealt cake leave no room for more, and nothing is drawn.
        FirstCase{"OneKeyAndOneCakeAtATime", {"A       "}, {{2, 2}}, goals(true, {10}), {}, ""}),
    [](const ::testing::TestParamInfo<FirstCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- drawing a cake

TEST(PlaceCake, DrawsAgainWhileTheCandidateCarriesAKeyAndGivesUpInTheEnd) {
    CandyTypes types;
    boardtext::noMoveBackground(types);
    KeyFlags keys = {};
    keys[3][3] = true;
    SpotList candidates;
    candidates.add(3, 3);
    candidates.add(3, 4);

    Draws retry{{0, 1, 1, 0}};   // the key's piece, then the other one with the first goal
    const CakePlace cake = placeCake(types, keys, candidates, goals(false, {10, 11}), retry.random());
    EXPECT_EQ(cake.index, 1);
    EXPECT_EQ(cake.type, 10);
    EXPECT_EQ(retry.used, 4u);

    int calls = 0;
    const CakePlace unlucky = placeCake(types, keys, candidates, goals(false, {10}), [&] {
        ++calls;
        return 0L;   // always the key's piece
    });
    EXPECT_EQ(unlucky.index, -1);
    EXPECT_TRUE(unlucky.gaveUp);
    EXPECT_EQ(calls, 2 * kMaxCakeDraws);

    SpotList onlyKey;
    onlyKey.add(3, 3);
    Draws none;
    const CakePlace never = placeCake(types, keys, onlyKey, goals(false, {10}), none.random());
    EXPECT_EQ(never.index, -1);
    EXPECT_FALSE(never.gaveUp);
    EXPECT_EQ(none.used, 0u) << "no endless draw when every candidate has a key";
}

// ---------------------------------------------------------------- after a refill

struct RefillCase {
    const char* name;
    std::vector<long> draws;
    OpenGoals goals;
    std::string placed;
};

void PrintTo(const RefillCase& tc, std::ostream* os) { *os << tc.name; }

class PlaceRefillExtras : public ::testing::TestWithParam<RefillCase> {};

// New pieces enter column 2 (row 8) and column 5 (rows 7 and 8), in that order.
TEST_P(PlaceRefillExtras, CoinFlipsThenDrawsAmongTheNewPiecesInTheirOrder) {
    const RefillCase& tc = GetParam();
    FallPlan plan;
    auto step = [](FallStep::Kind kind, int from, int to) {
        FallStep s{kind};
        s.from = from;
        s.to = to;
        return s;
    };
    plan.columns[2].steps[plan.columns[2].count++] = step(FallStep::kRemove, 4, 4);
    plan.columns[2].steps[plan.columns[2].count++] = step(FallStep::kFall, 8, 4);
    plan.columns[2].steps[plan.columns[2].count++] = step(FallStep::kEnter, 9, 8);
    plan.columns[5].steps[plan.columns[5].count++] = step(FallStep::kEnter, 9, 7);
    plan.columns[5].steps[plan.columns[5].count++] = step(FallStep::kEnter, 10, 8);
    CandyTypes types;
    boardtext::noMoveBackground(types);
    KeyFlags keys = {};
    Draws draws{tc.draws};

    EXPECT_EQ(formatExtras(placeRefillExtras(plan, types, keys, tc.goals, draws.random())), tc.placed);
    EXPECT_EQ(draws.used, tc.draws.size()) << "draws taken";
}

INSTANTIATE_TEST_SUITE_P(
    Refills, PlaceRefillExtras,
    ::testing::Values(
        RefillCase{"KeyOnHeadsNoCakeOnTails", {0, 1, 1}, goals(true, {10}), "key 7,5"},
        RefillCase{"CakeOnHeadsAfterNoKey", {3, 0, 2, 0}, goals(true, {10}), "cake 8,5=10"},
        // The coins are flipped even when no goal wants a key or a cake.
        RefillCase{"CoinsFlippedWithoutGoals", {0, 0}, goals(false, {}), ""},
        // A cake never goes on the piece that has just got the key.
        RefillCase{"CakeRedrawnOffTheNewKey", {0, 0, 0, 0, 0, 2, 1}, goals(true, {9, 11}), "key 8,2 cake 8,5=11"}),
    [](const ::testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });

}  // namespace
