// The turn loop on a running play screen: cakes, the end of a level in its order, the
// reshuffle, the hint, and the ways out (back key, pause button).
#include "BoardFixture.h"

using namespace board;

namespace {

struct CakeCase {
    const char* name;
    BoardLevel level;
    int row, column;   // where the cake stands
    bool collected;
};

void PrintTo(const CakeCase& tc, std::ostream* os) { *os << tc.name; }

BoardLevel cakeLevel(int row, std::initializer_list<std::pair<int, int>> belowCells) {
    BoardLevel level;
    level.piece(row, 2, 10);
    for (auto [r, type] : belowCells) level.cell(r, 2, type);
    level.candyGoals = {candyGoal(10, 1)};
    return level;
}

class CakeAtTheBottom : public BoardTest, public ::testing::WithParamInterface<CakeCase> {};

TEST_P(CakeAtTheBottom, IsCollectedOnlyOverHoles) {
    const CakeCase& tc = GetParam();
    ASSERT_TRUE(start(tc.level));
    Candy* cake = screen->candyAt(tc.row, tc.column);
    ASSERT_EQ(cake->getCandyType(), 10);
    EXPECT_EQ(left(screen->getCandyTargets()[0].get()), tc.collected ? 0 : 1);
    tick(0.3 + kFrame);
    EXPECT_EQ(screen->candyAt(tc.row, tc.column) == cake, !tc.collected);
    EXPECT_EQ(screen->getScore(), 0) << "a cake scores nothing";
    for (const auto& call : env.audioCalls) {   // (the sounds' preloading is no clear sound)
        if (call.first == "playEffect") {
            EXPECT_EQ(call.second.find("clear"), std::string::npos);
        }
    }
    EXPECT_EQ(screen->checkInvariants(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cakes, CakeAtTheBottom,
    ::testing::Values(CakeCase{"OnTheBottomRow", cakeLevel(0, {}), 0, 2, true},
                      CakeCase{"OverOneHole", cakeLevel(1, {{0, kCellHole}}), 1, 2, true},
                      CakeCase{"OverTwoHoles", cakeLevel(2, {{0, kCellHole}, {1, kCellHole}}), 2, 2, true},
                      CakeCase{"OverACandy", cakeLevel(1, {}), 1, 2, false},
                      CakeCase{"OverAHoleAndAFiller", cakeLevel(2, {{0, kCellHole}, {1, kCellDonut}}), 2, 2,
                               false}),
    [](const ::testing::TestParamInfo<CakeCase>& info) { return std::string(info.param.name); });

// No moves left and no line: the loss comes first, the cake at the bottom is collected after.
TEST_F(BoardTest, LossIsDecidedBeforeTheCakeIsCollected) {
    BoardLevel level = cakeLevel(0, {});
    level.mapGoals.clear();
    level.moves = 0;
    ASSERT_TRUE(start(level));
    EXPECT_TRUE(sent("failLevel"));
    EXPECT_FALSE(sent("finishLevel"));
    EXPECT_EQ(left(screen->getCandyTargets()[0].get()), 0);
}

// With no move left the level is lost only once no line is left: the last cascade still
// runs, and here it meets the goal.
TEST_F(BoardTest, LastCascadeRunsBeforeTheLossAndCanStillWin) {
    BoardLevel level;
    level.piece(3, 2, 1).piece(3, 3, 1).piece(3, 4, 1);   // a line on the first deal
    level.moves = 0;
    level.mapGoals.clear();
    level.candyGoals = {candyGoal(1, 3)};
    ASSERT_TRUE(start(level));
    EXPECT_FALSE(sent("failLevel"));
    EXPECT_EQ(left(screen->getCandyTargets()[0].get()), 0);
    tick(0.76 + 0.06 + kFrame);
    EXPECT_TRUE(sent("finishLevel"));
    EXPECT_FALSE(sent("failLevel"));
}

// The goals are tested first, so goals met by the last move win although no move is left.
// Two goals of the same candy count down together.
TEST_F(BoardTest, GoalsMetByTheLastMoveWin) {
    BoardLevel level = threeInRow3();
    level.moves = 1;
    level.mapGoals.clear();
    level.candyGoals = {candyGoal(1, 3), candyGoal(1, 2)};
    ASSERT_TRUE(start(level));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_EQ(left(screen->getCandyTargets()[0].get()), 0);
    EXPECT_EQ(left(screen->getCandyTargets()[1].get()), 0);
    EXPECT_FALSE(screen->getIsGameOver()) << "the turn loop runs after the falls' delay";
    tick(0.76 + 0.06 + kFrame);
    ASSERT_TRUE(screen->getIsGameOver());
    EXPECT_TRUE(screen->wasWon());
    // The play page ends before the level's message; the result page's own follow.
    const std::vector<std::string> methods = env.hostMethods();
    const auto finish = std::find(methods.begin(), methods.end(), "finishLevel");
    ASSERT_NE(finish, methods.end());
    ASSERT_NE(finish, methods.begin());
    EXPECT_EQ(*(finish - 1), "onPageEnd");
    EXPECT_EQ(env.host[finish - methods.begin() - 1].params.at("page"), "PlayGamePage");
    tick(1.0);
    EXPECT_EQ(env.topLayerName(), "GameResultScene");
}

// A level without goals is won by the first step of the turn loop, while the screen is
// being built; the result page follows once the screen is shown.
TEST_F(BoardTest, LevelWithoutGoalsIsWonAtOnce) {
    BoardLevel level;
    level.mapGoals.clear();
    ASSERT_TRUE(start(level));
    EXPECT_TRUE(screen->getIsGameOver());
    EXPECT_TRUE(sent("finishLevel"));
    tick(1.0);
    EXPECT_EQ(env.topLayerName(), "GameResultScene");
}

// A board without a move: every ordinary candy spins and takes a new type; cakes,
// fillers and keys stay.
TEST_F(BoardTest, BoardWithoutMoveIsReshuffled) {
    BoardLevel level;
    level.piece(8, 0, 11).cell(8, 7, kCellDonut).key(4, 4);
    level.candyGoals = {candyGoal(11, 1)};
    level.keyGoals = {keyGoal(1)};
    ASSERT_TRUE(start(level));
    const boardtext::Rows before = candyRows();
    Candy* cake = screen->candyAt(8, 0);
    Candy* filler = screen->candyAt(8, 7);
    EXPECT_EQ(cake->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(screen->candyAt(0, 0)->getNumberOfRunningActions(), 1u);

    tick(0.8 + kFrame);   // the new types are drawn halfway through the spin
    const boardtext::Rows after = candyRows();
    int changed = 0;
    for (int i = 0; i < kRows; ++i)
        for (int c = 0; c < kColumns; ++c) changed += before[i][c] != after[i][c];
    EXPECT_GT(changed, 30);
    EXPECT_EQ(screen->candyAt(8, 0), cake);
    EXPECT_EQ(cake->getCandyType(), 11);
    EXPECT_EQ(screen->candyAt(8, 7), filler);
    EXPECT_TRUE(screen->candyAt(4, 4)->isKey());
    tick(0.8);
    EXPECT_EQ(screen->candyAt(0, 0)->getScale(), 1.f);
}

bool wiggles(const Candy* piece) { return piece->getActionByTag(kPromptActionTag) != nullptr; }

int wigglingCount(const PlayGameLayer* screen) {
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) n += wiggles(screen->candyAt(r, c));
    return n;
}

// 7 s without a swap attempt: the hint's two pieces wiggle; any swap attempt, even one
// played back, stops them and starts the 7 s again.
TEST_F(BoardTest, HintWigglesAfterSevenSecondsUntilTheNextSwapAttempt) {
    ASSERT_TRUE(start(threeInRow3()));
    CandyTypes types;
    TileMap cells;
    screen->candyTypes(types);
    screen->cellTypes(cells);
    Move hint;
    ASSERT_TRUE(findFirstMove(types, cells, hint));

    tick(6.8);
    EXPECT_EQ(wigglingCount(screen), 0) << "the solvability test shows nothing";
    tick(0.3);
    EXPECT_EQ(wigglingCount(screen), 2);
    EXPECT_TRUE(wiggles(screen->candyAt(hint.moverRow, hint.moverColumn)));
    EXPECT_TRUE(wiggles(screen->candyAt(hint.targetRow, hint.targetColumn)));
    EXPECT_FALSE(screen->isHintScheduled()) << "shown once";

    swapCells(0, 0, 0, 1);   // makes no line
    EXPECT_EQ(wigglingCount(screen), 0);
    EXPECT_EQ(screen->candyAt(hint.moverRow, hint.moverColumn)->getRotation(), 0.f);
    EXPECT_TRUE(screen->isHintScheduled());
    tick(7.0 + kFrame);
    EXPECT_EQ(wigglingCount(screen), 2);
}

// The back key leaves for the level list at once; nothing is recorded.
TEST_F(BoardTest, BackKeyLeavesForTheLevelList) {
    ASSERT_TRUE(start(threeInRow3()));
    swapCells(2, 4, 3, 4);   // even in the middle of a turn
    env.keyBack();
    tick(1.0);
    EXPECT_EQ(env.topLayerName(), "StageScene");
    EXPECT_TRUE(sent("onPageEnd"));
    EXPECT_FALSE(sent("failLevel"));
    EXPECT_FALSE(sent("finishLevel"));
}

TEST_F(BoardTest, PauseButtonShowsTheOverlayAndPlayResumesUnchanged) {
    ASSERT_TRUE(start(BoardLevel()));
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 button = engine::Director::getInstance()->getView()->designToFrame(
        engine::Vec2(0.86f * win.width, 0.1f * win.height));
    env.tapAt(button.x, button.y);
    tick(kFrame);
    EXPECT_EQ(env.topLayerName(), "PauseScene");
    EXPECT_TRUE(std::any_of(env.host.begin(), env.host.end(), [](const HostMessage& m) {
        return m.method == "onPageEnd" && m.params.at("page") == "PlayGamePage";
    }));

    const size_t pageStarts = std::count_if(env.host.begin(), env.host.end(), [](const HostMessage& m) {
        return m.method == "onPageStart" && m.params.at("page") == "PlayGamePage";
    });
    engine::Director::getInstance()->popScene();
    tick(kFrame);
    EXPECT_EQ(env.topLayerName(), "PlayGameLayer");
    EXPECT_EQ(std::count_if(env.host.begin(), env.host.end(), [](const HostMessage& m) {
                  return m.method == "onPageStart" && m.params.at("page") == "PlayGamePage";
              }),
              long(pageStarts));
}

}  // namespace
