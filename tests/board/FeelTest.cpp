// What a turn gives back: pop-ups with each cleared group's points, the score label
// counting up, praise words for special clears and long cascades, the shake of a blast
// (and none with motion reduced), the stored switch. None of it changes a game: the
// golden games hold that; here the screen's own figures are checked beside the effects.
#include <gtest/gtest.h>

#include <functional>

#include "BoardFixture.h"
#include "BoardNode.h"
#include "Candy.h"
#include "FileHelper.h"
#include "PlayFeel.h"
#include "StageInfo.h"

namespace {

using board::ActionMarks;

// A board of marks drawn as text, top row first: '.' none, 'c' cleared, 'r' row blast,
// 'x' crossing, 'k' a kind blast.
void marksFrom(const boardtext::Rows& rows, ActionMarks marks) {
    for (int r = 0; r < board::kRows; ++r) {
        for (int c = 0; c < board::kColumns; ++c) {
            const char ch = rows[board::kRows - 1 - r][c];
            marks[r][c] = ch == 'c' ? board::kActionClear
                        : ch == 'r' ? board::kActionRowBlast
                        : ch == 'x' ? board::kActionCrossBlast
                        : ch == 'k' ? board::kActionKindBlast
                                    : board::kActionNone;
        }
    }
}

TEST(FeelRules, GroupsAreConnectedClearsWithTheirPointsLargestFirst) {
    ActionMarks marks;
    marksFrom({"........", "ccc.....", "........", "......c.", "......c.", "......c.", "......c.", "........",
               "rrrrrrrr"},
              marks);
    const std::vector<feel::ClearedGroup> groups = feel::clearedGroups(marks, 10);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].pieces, 8);   // the blasted bottom row
    EXPECT_EQ(groups[0].points, 8 * board::kScoreBlast);
    EXPECT_FLOAT_EQ(groups[0].row, 0.5f);
    EXPECT_FLOAT_EQ(groups[0].column, 4.f);
    EXPECT_EQ(groups[1].pieces, 4);   // the column of four, centred on its middle
    EXPECT_FLOAT_EQ(groups[1].row, 4.f);
    EXPECT_FLOAT_EQ(groups[1].column, 6.5f);
    EXPECT_EQ(groups[2].points, 3 * board::kScoreClear);
    EXPECT_EQ(feel::clearedGroups(marks, 2).size(), 2u);
}

TEST(FeelRules, WordsForSpecialClearsAndCascades) {
    struct Case {
        boardtext::Rows marks;
        feel::Special special;
    };
    const boardtext::Rows none(board::kRows, "........");
    boardtext::Rows row = none, cross = none, sweep = none;
    row[4] = "rrrr....";
    cross[4] = "cxcc....";
    sweep[4] = "rrk.....";
    for (const Case& c : {Case{none, feel::Special::None}, Case{row, feel::Special::Blast},
                          Case{cross, feel::Special::Crossing}, Case{sweep, feel::Special::ColourSweep}}) {
        ActionMarks marks;
        marksFrom(c.marks, marks);
        EXPECT_EQ(feel::specialOf(marks), c.special);
    }
    EXPECT_EQ(feel::praiseFor(feel::Special::None), nullptr);
    EXPECT_STRNE(feel::praiseFor(feel::Special::Blast), feel::praiseFor(feel::Special::ColourSweep));
    // one or two passes after a swap are the usual turn; three or more earn a word, and
    // longer cascades other words
    EXPECT_EQ(feel::praiseForCascade(1), nullptr);
    EXPECT_EQ(feel::praiseForCascade(2), nullptr);
    ASSERT_NE(feel::praiseForCascade(3), nullptr);
    EXPECT_STRNE(feel::praiseForCascade(3), feel::praiseForCascade(5));
    EXPECT_STRNE(feel::praiseForCascade(5), feel::praiseForCascade(9));
}

void collectLabels(engine::Node* node, std::vector<engine::Label*>& out) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label);
    for (engine::Node* child : node->getChildren()) collectLabels(child, out);
}

std::vector<std::string> shownTexts() {
    std::vector<engine::Label*> labels;
    collectLabels(engine::Director::getInstance()->getRunningScene(), labels);
    std::vector<std::string> out;
    for (engine::Label* label : labels)
        if (label->isVisible()) out.push_back(label->getString());
    return out;
}

bool shows(const std::string& text) {
    const std::vector<std::string> texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(BoardTest, ALineRisesItsPointsAndTheScoreCountsUpToTheScore) {
    ASSERT_TRUE(start(threeInRow3()));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_EQ(screen->getScore(), 300);
    EXPECT_TRUE(shows("+300"));
    EXPECT_NE(screen->getScoreLabel()->getString(), "300") << "the label counts up, it does not jump";
    tick(1.0);
    EXPECT_EQ(screen->getScoreLabel()->getString(), "300");
    EXPECT_FALSE(shows("+300")) << "the pop-up is gone";
}

TEST_F(BoardTest, ABlastIsPraisedAndShakesTheBoardUnlessMotionIsReduced) {
    // 3 3 3 3 in row 3 once (4,3) drops in: a line of four blasts its row
    BoardLevel level;
    level.piece(3, 1, 3).piece(3, 4, 3).piece(4, 3, 3);
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "motion reduced" : "full motion");
        feel::setReduceMotion(reduced);
        ASSERT_TRUE(start(level));
        const engine::Vec2 place = screen->getBoardNode()->getPosition();
        swapCells(4, 3, 3, 3);
        tick(kPassDelay);
        EXPECT_TRUE(shows(feel::praiseFor(feel::Special::Blast)));
        const engine::Vec2 offset = static_cast<BoardNode*>(screen->getBoardNode())->shakeOffset();
        EXPECT_EQ(offset.x != 0 || offset.y != 0, !reduced);
        EXPECT_EQ(screen->getBoardNode()->getPosition(), place) << "the node itself never moves";
        tick(1.5);
        EXPECT_EQ(static_cast<BoardNode*>(screen->getBoardNode())->shakeOffset(), engine::Vec2(0, 0));
    }
    EXPECT_EQ(FileHelper::getIntDataFromSD(feel::kReduceMotionKey, 0), 1) << "the switch is stored";
}

TEST_F(BoardTest, WithPicturesSkippedTheScoreLabelIsSetAtOnceAndNothingIsShown) {
    engine::Director::getInstance()->setPicturesSkipped(true);
    ASSERT_TRUE(start(threeInRow3()));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_EQ(screen->getScoreLabel()->getString(), "300");
    EXPECT_FALSE(shows("+300"));
    engine::Director::getInstance()->setPicturesSkipped(false);
}

}  // namespace

namespace {

TEST(FeelRules, CascadesClimbInWordsSizeAndPitch) {
    // a cascade's word shows in the pass it grows to; in between, a special's word
    EXPECT_EQ(feel::praiseForPass(feel::Special::None, 1), nullptr);
    EXPECT_STREQ(feel::praiseForPass(feel::Special::Blast, 1), feel::praiseFor(feel::Special::Blast));
    EXPECT_STREQ(feel::praiseForPass(feel::Special::None, 3), feel::praiseForCascade(3));
    EXPECT_STREQ(feel::praiseForPass(feel::Special::Crossing, 3), feel::praiseForCascade(3));
    EXPECT_STREQ(feel::praiseForPass(feel::Special::Crossing, 6), feel::praiseFor(feel::Special::Crossing))
        << "pass 6 says nothing new of the cascade";
    EXPECT_EQ(feel::praiseForPass(feel::Special::None, 6), nullptr);
    EXPECT_STREQ(feel::praiseForPass(feel::Special::None, 7), feel::praiseForCascade(7));
    for (int pass = 2; pass <= 9; ++pass) {
        EXPECT_GE(feel::popUpScaleFor(pass), feel::popUpScaleFor(pass - 1));
        EXPECT_LE(feel::popUpScaleFor(pass), 1.5f) << "a pop-up grows a little, not without end";
    }
    EXPECT_STREQ(feel::clearSoundFor(1), "music/clear.mp3");
    EXPECT_STRNE(feel::clearSoundFor(2), feel::clearSoundFor(1));
    EXPECT_STREQ(feel::clearSoundFor(feel::kClearSoundSteps), feel::clearSoundFor(40)) << "capped";
}

TEST(FeelRules, LandingSharesAddUpToTheDropAndPraiseStandsClearOfThePopUps) {
    for (auto [drop, fliers] : {std::pair{3, 3}, {10, 4}, {1, 1}, {7, 2}}) {
        const std::vector<int> shares = feel::landingShares(drop, fliers);
        ASSERT_EQ(int(shares.size()), fliers);
        int sum = 0;
        for (int s : shares) {
            EXPECT_GE(s, 1);
            sum += s;
        }
        EXPECT_EQ(sum, drop);
    }
    const float height = 9 * 91.f, half = 40.f;
    // a pop-up rising where the praise usually stands pushes it elsewhere
    const float usual = feel::praiseHeight({}, height, half);
    const float y = feel::praiseHeight({{usual - 30.f, usual + 80.f}}, height, half);
    EXPECT_TRUE(y - half >= usual + 80.f || y + half <= usual - 30.f) << y;
}

TEST_F(BoardTest, AGoalsCountFallsAsItsPiecesLandAndTheLevelSaysItIsWonBeforeItsPage) {
    BoardLevel level = threeInRow3();
    level.candyGoals = {candyGoal(1, 3)};
    level.mapGoals.clear();
    ASSERT_TRUE(start(level));
    // the result page replaces the play scene; keep the screen alive to read it afterwards
    const engine::RefPtr<PlayGameLayer> keep(screen);
    const Candy* icon = screen->getCandyTargets()[0].get();
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_EQ(icon->getCollectCount(), 0) << "the goal is counted in the pass";
    EXPECT_EQ(icon->getCollectLabel()->getString(), "3") << "the pieces are still on their way";
    EXPECT_TRUE(shows("Level complete!")) << "the pass decided the level";
    EXPECT_FALSE(screen->getIsGameOver());
    tick(0.5);
    EXPECT_EQ(icon->getCollectLabel()->getString(), "0");
    EXPECT_NE(icon->getChildByName("goal_tick"), nullptr);
    tick(1.0);
    ASSERT_TRUE(screen->getIsGameOver());
    EXPECT_TRUE(screen->wasWon());
    // the board may go on scoring while the page fades in; the label stays on the score
    // the page shows and stores
    const std::string shown = screen->getScoreLabel()->getString();
    EXPECT_EQ(shown, std::to_string(screen->getResultScore()));
    screen->increaseScore(500);
    screen->doEliminateAction();   // a pass the board plays on after the end
    tick(0.5);
    EXPECT_EQ(screen->getScoreLabel()->getString(), shown);
    EXPECT_EQ(getBestScore(1, 1), screen->getResultScore()) << "what is stored is what was shown";
}

TEST_F(BoardTest, TheLastMoveThatLeavesGoalsOpenSaysOutOfMoves) {
    BoardLevel level = threeInRow3();
    level.moves = 1;
    ASSERT_TRUE(start(level));
    swapCells(2, 4, 3, 4);
    tick(kPassDelay);
    EXPECT_TRUE(shows("Out of moves"));
    EXPECT_FALSE(screen->getIsGameOver()) << "the turn loop decides after the pass's delay";
}

}  // namespace

namespace {

bool lessonShown() {
    std::vector<engine::Node*> stack{engine::Director::getInstance()->getRunningScene()};
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        if (node->getName() == "swap_lesson" && node->isVisible()) return true;
        for (engine::Node* child : node->getChildren()) stack.push_back(child);
    }
    return false;
}

TEST_F(BoardTest, AHandShowsTheFirstSwapOnTheFirstLevelUntilTheFirstSwapAndNeverAgain) {
    ASSERT_TRUE(start(threeInRow3()));   // level 1-1 of a fresh store
    EXPECT_TRUE(lessonShown());
    swapCells(2, 4, 3, 4);
    EXPECT_FALSE(lessonShown()) << "the first swap ends the lesson";
    EXPECT_EQ(FileHelper::getIntDataFromSD(feel::kSwapTaughtKey, 0), 1) << "and it is stored";
    tick(3.0);
    EXPECT_FALSE(lessonShown());
    ASSERT_TRUE(start(threeInRow3()));
    EXPECT_FALSE(lessonShown()) << "never shown again";

    FileHelper::saveDataToSD(feel::kSwapTaughtKey, 0);
    BoardLevel later = threeInRow3();
    later.level = 2;
    ASSERT_TRUE(start(later));
    EXPECT_FALSE(lessonShown()) << "only the first level teaches";
}

}  // namespace
