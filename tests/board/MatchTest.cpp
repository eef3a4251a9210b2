// The match as a value: what its operations change, with no screen.
#include <gtest/gtest.h>

#include "Match.h"

using namespace board;

namespace {

// A plain board whose candies make no line: types by (row + 2 column) mod 6.
Match quietMatch(std::vector<Goal> goals) {
    LevelStart start;
    start.moves = 10;
    start.goals = std::move(goals);
    int given[kRows][kColumns];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) given[r][c] = (r + 2 * c) % kCandyKinds + 1;
    Match match;
    match.setUp(start, 1234, given);
    return match;
}

// The turn loop marks a cake at the bottom, then collects it once: counted for its goal
// once, whatever asks again, and its pass takes it off the board.
TEST(Match, CollectsACakeOnceTheTurnLoopMarkedIt) {
    Match match = quietMatch({Goal{Goal::kCandy, 9, 2}});
    for (int c = 0; c < kColumns; ++c)
        if (isCake(match.type(8, c))) match.put(8, c, kCandyMin);   // the set-up's own cake goes
    match.put(0, 3, 9);
    int row = -1, column = -1;
    ASSERT_TRUE(match.cakeAtBottom(row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 3);
    EXPECT_FALSE(match.collectCake(0, 3)) << "not marked yet";
    match.markCake(0, 3);
    EXPECT_FALSE(match.cakeAtBottom(row, column)) << "a cake on its way is not found again";
    EXPECT_TRUE(match.collectCake(0, 3));
    EXPECT_FALSE(match.collectCake(0, 3)) << "already on its way";
    EXPECT_EQ(match.goals()[0].count, 1);
    Match::Pass pass;
    match.clearingPass(pass);
    EXPECT_NE(match.type(0, 3), 9);
    EXPECT_EQ(match.mark(0, 3), kActionNone);
}

// Pieces keep their identity through a swap; a pass numbers its new pieces from where the
// match had got to, and the goals and score count what the tally counted.
TEST(Match, PiecesKeepTheirIdentitiesAndAPassCountsItsTally) {
    Match match = quietMatch({Goal{Goal::kCandy, 1, 50}, Goal{Goal::kKey, 0, 1}});
    const int left = match.id(4, 4), right = match.id(4, 5);
    match.swap(4, 4, 4, 5);
    EXPECT_EQ(match.id(4, 4), right);
    EXPECT_EQ(match.id(4, 5), left);
    match.swap(4, 4, 4, 5);

    // Three of type 1 in row 0 (columns 0-2); no key among them.
    for (int c = 0; c < 3; ++c) match.put(0, c, 1);
    ASSERT_TRUE(match.check());
    const int before = match.goals()[0].count;
    const int firstNew = match.nextId();
    Match::Pass pass;
    match.clearingPass(pass);
    EXPECT_EQ(pass.firstNewId, firstNew);
    EXPECT_GE(match.nextId(), firstNew + pass.tally.hitCount - pass.tally.layers - pass.tally.donuts);
    EXPECT_EQ(before - match.goals()[0].count, pass.tally.candies[1]);
    EXPECT_EQ(match.score(), pass.tally.points);
    for (int c = 0; c < 3; ++c) EXPECT_GE(match.id(0, c), 0);
}

}  // namespace
