// The turn loop's order of questions: won, lost, then a cake at the bottom before a line.
#include <gtest/gtest.h>

#include <string>

#include "TurnRules.h"

using namespace board;

namespace {

struct TurnCase {
    const char* name;
    bool goalsMet;
    int movesLeft;
    bool hasLine, cake;
    TurnStep::End end;
    TurnStep::Next next;
    bool markLines;
};

void PrintTo(const TurnCase& tc, std::ostream* os) { *os << tc.name; }

class DecideTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(DecideTurn, AsksWonLostCakeLineInThatOrder) {
    const TurnCase& tc = GetParam();
    const TurnStep step = decideTurn(tc.goalsMet, tc.movesLeft, tc.hasLine, tc.cake);
    EXPECT_EQ(step.end, tc.end);
    EXPECT_EQ(step.next, tc.next);
    EXPECT_EQ(step.markLines, tc.markLines);
}

using S = TurnStep;

INSTANTIATE_TEST_SUITE_P(
    Steps, DecideTurn,
    ::testing::Values(
        TurnCase{"QuietWithMovesLeft", false, 5, false, false, S::kPlaying, S::kQuiet, false},
        TurnCase{"CakeBeforeTheLine", false, 5, true, true, S::kPlaying, S::kCollectCake, false},
        TurnCase{"LineCleared", false, 5, true, false, S::kPlaying, S::kClear, true},
        TurnCase{"LostWithNoMoveAndNoLine", false, 0, false, false, S::kLost, S::kQuiet, false},
        // The last swap's cascade plays out before the level can be lost.
        TurnCase{"LastMoveCascadeIsNotLost", false, 0, true, false, S::kPlaying, S::kClear, true},
        // On the last move the lines are already marked when the cake goes: one pass takes both.
        TurnCase{"LastMoveLinesGoWithTheCake", false, 0, true, true, S::kPlaying, S::kCollectCake, true},
        TurnCase{"LostStillCollectsTheCake", false, 0, false, true, S::kLost, S::kCollectCake, false},
        // Won beats lost; the board still plays its last steps behind the result page.
        TurnCase{"WonOnTheLastMove", true, 0, false, false, S::kWon, S::kQuiet, false},
        TurnCase{"WonStillClearsItsLines", true, 3, true, false, S::kWon, S::kClear, true},
        TurnCase{"WonCakeLeavesLinesForLater", true, 0, true, true, S::kWon, S::kCollectCake, false}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
