// The goals page and the result pages: goal rows, stars, progress, unlocking, the
// host messages, the rate dialog and where each button leads.
#include <gtest/gtest.h>

#include "Candy.h"
#include "FileHelper.h"
#include "GameResultScene.h"
#include "LevelData.h"
#include "LevelPages.h"
#include "LevelTips.h"
#include "MapGrid.h"
#include "MaskScene.h"
#include "ScreenDriver.h"
#include "StageScene.h"

namespace {

// Every TEST_F gets its own environment and driver, so no stored record or host message carries
// over between tests. The driver is built from the environment, so env has to stay declared before
// screen: members are constructed in that order and destroyed in reverse. Tests put a page up
// through the driver, then read it back through the helpers below, by node name, and read progress
// straight from storage.
struct ResultPage : ::testing::Test {
    GameTestEnv env;
    ScreenDriver screen{env};

    void SetUp() override { env.loadBoardAtlases(); }

    // Looked up afresh on each call, because one test may show several pages in turn and an
    // earlier pointer would belong to a page already replaced.
    GameResultScene* shownPage() { return findLayer<GameResultScene>(); }
    // Leaves the later arguments of createScene at their defaults; with these the page itself
    // stores the win, which is why the tests can read the record right after this call.
    void showWin(int world, int level, int score, int movesLeft) {
        screen.show(GameResultScene::createScene(true, world, level, score, movesLeft));
    }
    // Counts by node name whether or not the star is visible yet, so the number is right at once,
    // before the stars have appeared one by one.
    static int earnedStars() {
        std::vector<engine::Node*> stars;
        findAll(shownScene(), "earned_star", stars);
        return int(stars.size());
    }
    // A missing node and a node that is not a label both end as a null cast and give "(none)",
    // which keeps them apart from a label whose text is empty.
    static std::string text(const char* name) {
        auto* label = dynamic_cast<engine::Label*>(findOnScreen(name));
        return label ? label->getString() : "(none)";
    }
    // The stored text reads world-level-stars-state-best score, where state 0 is passed and 1 is
    // open: "1-4-3-0-1234" is level 1-4 passed with three stars and 1234 points. A level that was
    // never stored gives "".
    static std::string record(int world, int level) {
        return FileHelper::getDataFromSD("stage_" + std::to_string(world) + "_" + std::to_string(level), "");
    }
};

}  // namespace

TEST_F(ResultPage, StarsComeFromTheMovesLeftAndTheWinIsStoredAsPassed) {
    // Three or more moves left earn three stars; below that each move left is worth one, down to a
    // win with none.
    const struct {
        int movesLeft;
        int stars;
    } cases[] = {{7, 3}, {3, 3}, {2, 2}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movesLeft);
        // Both records are put back each round. Stored stars never go down, so without this the
        // three stars of the first round would still stand when the round with 2 moves left
        // expects two.
        storeRecord(1, 4, 0, kStageOpen, 0);
        storeRecord(1, 5, 0, kStageLocked, 0);
        showWin(1, 4, 1234, c.movesLeft);
        EXPECT_EQ(shownPage()->getStars(), c.stars);
        EXPECT_EQ(earnedStars(), c.stars);
        EXPECT_EQ(record(1, 4), "1-4-" + std::to_string(c.stars) + "-0-1234");
        EXPECT_EQ(record(1, 5), "1-5-0-1-0");
        EXPECT_EQ(text("score"), "0") << "the score counts up once the page is in";
        // The two ticks bracket the count: at 0.9 seconds it must be under way, and by 1.9 seconds
        // it must have finished.
        env.tick(0.9);
        const int halfway = std::stoi(text("score"));
        EXPECT_GT(halfway, 0);
        EXPECT_LT(halfway, 1234);
        env.tick(1.0);
        EXPECT_EQ(text("score"), "1234") << "and stops on the score the level ended with";
    }
}

TEST_F(ResultPage, TheFailPageSaysHowCloseThePlayerCame) {
    // 1-3's goals as its level file asks them
    std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
    getTarget(1, 3, candyGoals, mapGoals, keyGoals);
    // One entry per goal, in the order candy goals, cell goals, key goals. With a single unit left
    // on the first goal and zero elsewhere, the page has to choose its "Only 1 more" wording.
    std::vector<int> left(candyGoals.size() + mapGoals.size() + keyGoals.size(), 0);
    ASSERT_FALSE(left.empty());
    left[0] = 1;
    screen.show(GameResultScene::createScene(false, 1, 3, 800, 0, WinRecord::kStoreOnPage, left));
    const std::string line = text("how_close");
    // rfind with position 0 matches only at the start, so this is a prefix test. The rest of the
    // line names the goal and depends on the level file.
    EXPECT_EQ(line.rfind("Only 1 more ", 0), 0u) << line;
    EXPECT_NE(findOnScreen("goal_row"), nullptr) << "beside what the level asked for";
    // Without the list of what is left the label is not created at all, rather than created empty.
    screen.show(GameResultScene::createScene(false, 1, 3, 800, 0));
    EXPECT_EQ(findOnScreen("how_close"), nullptr) << "nothing said when nothing is known";
}

TEST(HowClose, NamesWhatIsLeftOfEachGoal) {
    const std::vector<GoalRecord> candies{{{"candy_type", 1}, {"collects", 10}}, {{"candy_type", 10}, {"collects", 2}}};
    const std::vector<GoalRecord> cells{{{"map_type", 2}, {"collects", 12}}, {{"map_type", 5}, {"collects", 4}}};
    const std::vector<GoalRecord> keys{{{"collects", 3}}};
    // The five numbers follow the goals above: red candy, cake, layers, donut, keys. So {0, 1, 5,
    // 1, 0} reads as 1 cake, 5 layers and 1 donut. One goal with a small remainder gets "Only"; a
    // larger remainder, or several unfinished goals, gets "Still to go". All zeros, or a list
    // whose length does not match the goals, gives an empty text.
    const struct {
        std::vector<int> left;
        const char* said;
    } cases[] = {
        {{1, 0, 0, 0, 0}, "Only 1 more red candy!"},
        {{0, 2, 0, 0, 0}, "Only 2 more cakes!"},
        {{0, 0, 0, 0, 3}, "Only 3 more keys!"},
        {{6, 0, 0, 0, 0}, "Still to go: 6 more red candies"},
        {{0, 1, 5, 1, 0}, "Still to go: 1 more cake, 5 more layers, 1 more donut"},
        {{0, 0, 0, 0, 0}, ""},
        {{1, 2}, ""},   // not this level's goals
    };
    for (const auto& c : cases) EXPECT_EQ(howCloseText(candies, cells, keys, c.left), c.said);
}

TEST_F(ResultPage, StarsAppearOneAfterAnotherAndSettleAtTheirSize) {
    showWin(1, 4, 100, 5);
    std::vector<engine::Node*> stars;
    findAll(shownScene(), "earned_star", stars);
    // Must stop here on a wrong count, as the lines below index the three stars directly.
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_TRUE(stars[0]->isVisible());
    EXPECT_FALSE(stars[1]->isVisible());
    EXPECT_FALSE(stars[2]->isVisible());
    // Long enough for all three entrances to end. The same nodes are checked afterwards, so the
    // stars are revealed and scaled, not created again.
    env.tick(3.0);
    for (engine::Node* star : stars) {
        EXPECT_TRUE(star->isVisible());
        EXPECT_FLOAT_EQ(star->getScale(), 1.0f);
    }
}

// In the first case one move left earns one star and 3000 points against a stored three stars and
// 5000, and the record stays as it was. In the second, four moves left lift one star to three and
// 1000 to 2000. The page's best score label shows the value after this comparison, not the one
// before it.
TEST_F(ResultPage, AReplayNeverLowersTheStoredStarsOrBestScore) {
    const struct {
        int storedStars, storedBest;
        int movesLeft, score;
        const char* stored;
        const char* shownBest;
    } cases[] = {
        {3, 5000, 1, 3000, "1-7-3-0-5000", "5000"},
        {1, 1000, 4, 2000, "1-7-3-0-2000", "2000"},
        {2, 2500, 2, 2500, "1-7-2-0-2500", "2500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeRecord(1, 7, c.storedStars, kStagePassed, c.storedBest);
        showWin(1, 7, c.score, c.movesLeft);
        EXPECT_EQ(record(1, 7), c.stored);
        EXPECT_EQ(text("best_score"), c.shownBest);
    }
}

TEST_F(ResultPage, AWinOpensTheNextLevelOnlyWhenItIsLocked) {
    // The pairs 1-30 to 2-1 and 3-30 to 4-1 cross into the next world. A next level with no record
    // counts as locked and becomes open with no stars and no score.
    const struct {
        int world, level;
        int nextWorld, nextLevel;
        int nextState;          // stored before the win; -1 none
        const char* nextAfter;  // the next level's record after the win
    } cases[] = {
        {1, 5, 1, 6, -1, "1-6-0-1-0"},
        {1, 30, 2, 1, -1, "2-1-0-1-0"},
        {3, 30, 4, 1, -1, "4-1-0-1-0"},
        {1, 5, 1, 6, kStagePassed, "1-6-2-0-900"},
        {2, 7, 2, 8, kStageOpen, "2-8-2-1-900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level));
        // The two stars and 900 points serve as a mark: if the win rewrote an already open or
        // passed level, they would turn into zeros.
        if (c.nextState >= 0) storeRecord(c.nextWorld, c.nextLevel, 2, c.nextState, 900);
        showWin(c.world, c.level, 500, 3);
        EXPECT_EQ(record(c.nextWorld, c.nextLevel), c.nextAfter);
        EXPECT_TRUE(shownPage()->getNextButton()->isBright());
        // Blanks the next level's record so a later round that leads to the same level, as 1-5
        // does twice, does not inherit this round's result.
        FileHelper::saveStringDataToSD("stage_" + std::to_string(c.nextWorld) + "_" + std::to_string(c.nextLevel), "");
    }
}

TEST_F(ResultPage, TheGamesLastLevelDisablesNextLevel) {
    showWin(4, 40, 500, 3);
    // The win is stored as usual even though there is no level after it to open.
    EXPECT_EQ(record(4, 40), "4-40-3-0-500");
    ASSERT_NE(shownPage()->getNextButton(), nullptr);
    EXPECT_FALSE(shownPage()->getNextButton()->isBright());
    // Reading the messages also uses them up, so the check below sees only what the tap itself
    // sent.
    screen.newMessages();
    screen.tap(shownPage()->getNextButton());
    // Gives a scene change, had the tap started one, time to finish, so that the layer name below
    // would show it.
    screen.settle();
    EXPECT_EQ(env.topLayerName(), "GameResultScene");
    EXPECT_TRUE(screen.newMessages().empty());
}

TEST_F(ResultPage, WinAndLossSendTheirMessagesInOrder) {
    screen.show(GameResultScene::createScene(true, 3, 2, 800, 2));
    // The submitted level is counted through all worlds: 30 levels in world 1 and 40 in world 2
    // come before 3-2, which makes it 72. Comparing the whole list fixes the order and also rules
    // out extra messages.
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{page("onPageStart", "FinishPage"),
                                                              {"submitLevel", {{"level", "72"}}},
                                                              {"showInterstitialsAds", {}}}));
    screen.show(GameResultScene::createScene(false, 1, 3, 800, 0));
    // A loss submits no level, but still shows the interstitial.
    EXPECT_EQ(screen.newMessages(),
              (std::vector<HostMessage>{page("onPageStart", "FailPage"), {"showInterstitialsAds", {}}}));
    EXPECT_EQ(shownPage()->getPageKind(), GameResultScene::kFailPage);
}

TEST_F(ResultPage, ALossWritesNoProgress) {
    storeRecord(1, 3, 0, kStageOpen, 0);
    screen.show(GameResultScene::createScene(false, 1, 3, 800, 0));
    EXPECT_EQ(record(1, 3), "1-3-0-1-0");
    // The level after a lost one gets no record, not even a locked one.
    EXPECT_EQ(record(1, 4), "");
}

TEST_F(ResultPage, ButtonsLeadOnThroughTheirFades) {
    const struct {
        bool win;
        int world, level;
        const char* button;
        float fade;
        const char* layer;
        HostMessage pageEnd;
    } cases[] = {
        {true, 1, 2, "level_list", 1.0f, "StageScene", page("onPageEnd", "FinishPage")},
        {true, 1, 2, "retry", 1.0f, "PlayGameLayer", page("onPageEnd", "FinishPage")},
        {true, 1, 2, "next", 0.5f, "GameResultScene", page("onPageEnd", "FinishPage")},
        {false, 1, 2, "level_list", 1.0f, "StageScene", page("onPageEnd", "FailPage")},
        {false, 1, 2, "retry", 1.0f, "PlayGameLayer", page("onPageEnd", "FailPage")},
        {true, 1, 30, "next", 0.5f, "GameResultScene", page("onPageEnd", "FinishPage")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.win ? "win " : "loss ") + c.button);
        screen.show(GameResultScene::createScene(c.win, c.world, c.level, 100, 3));
        // Drops the messages the page sent on opening, so the first one read after the tap is the
        // page's end.
        screen.newMessages();
        const int clicksBefore = clicks(env);
        screen.tap(c.button);
        const std::vector<HostMessage> sent = screen.newMessages();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.pageEnd);
        EXPECT_EQ(clicks(env), clicksBefore + 1);
        // While a fade runs, the transition itself is the running scene, so its length has to be
        // read before settling.
        auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), c.fade);
        ASSERT_TRUE(screen.settleOn(c.layer));
    }
    // The last "next" opened the goals page of world 2's first level.
    ASSERT_NE(shownPage(), nullptr);
    // The result pages and the goals page share one class and one layer name, so only the page
    // kind tells them apart.
    EXPECT_EQ(shownPage()->getPageKind(), GameResultScene::kGoalsPage);
    EXPECT_EQ(env.host[env.host.size() - 1], page("onPageStart", "GoalsPage"));
}

TEST_F(ResultPage, TheRateDialogComesAfterWorldOnesLevelsFiveElevenAndTwentyOne) {
    const struct {
        int world, level;
        bool dialog;
    } cases[] = {{1, 5, true}, {1, 11, true}, {1, 21, true}, {1, 6, false}, {2, 5, false}};
    // 2-5 is in the table to show that the level number alone is not enough: the world counts too.
    // The second pass of the inner loop wins a level already stored as passed.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level));
        for (int again = 0; again < 2; ++again) {   // every win, not only the first
            showWin(c.world, c.level, 100, 3);
            EXPECT_EQ(env.topLayerName(), c.dialog ? "MaskScene" : "GameResultScene");
        }
    }
    screen.show(GameResultScene::createScene(false, 1, 5, 100, 0));
    EXPECT_EQ(env.topLayerName(), "GameResultScene");
}

TEST_F(ResultPage, TheRateDialogTakesEveryTouchUntilItIsClosed) {
    showWin(1, 5, 100, 3);
    ASSERT_EQ(env.topLayerName(), "MaskScene");
    engine::Node* retry = findOnScreen("retry");
    ASSERT_NE(retry, nullptr);
    screen.newMessages();
    const int clicksBefore = clicks(env);

    // A touch on the page's retry button, under the dialog, reaches nothing.
    screen.tap(retry);
    screen.settle();
    EXPECT_EQ(env.topLayerName(), "MaskScene");
    EXPECT_EQ(clicks(env), clicksBefore);
    EXPECT_TRUE(screen.newMessages().empty());

    // The dialog sits in the same scene as the page, so both are found at once; the page stays in
    // place underneath.
    MaskScene* dialog = findLayer<GameResultScene>() ? findFirstOf<MaskScene>(shownScene()) : nullptr;
    ASSERT_NE(dialog, nullptr);
    // Rating does not close the dialog, so each of the two taps sends its own message and makes
    // its own click.
    screen.tap(findNode(dialog, "rate"));
    screen.tap(findNode(dialog, "rate"));
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{{"rate", {}}, {"rate", {}}}));
    EXPECT_EQ(clicks(env), clicksBefore + 2);

    // Released off the close button: a click, and the dialog stays.
    const engine::Vec2 close = framePointOf(findNode(dialog, "close"));
    // The close button clicks on the press but closes only on a release over it. The goals page's
    // play button differs: it makes no click either when the touch is released elsewhere.
    env.downAt(close.x, close.y);
    env.moveAt(5, 5);
    env.upAt(5, 5);
    env.tick(kFrame);
    EXPECT_EQ(env.topLayerName(), "MaskScene");
    EXPECT_EQ(clicks(env), clicksBefore + 3);

    screen.tap(findNode(dialog, "close"));
    // The dialog is gone by the next frame; after that the page's own buttons answer again, as the
    // retry tap shows.
    env.tick(kFrame);
    EXPECT_EQ(env.topLayerName(), "GameResultScene");
    screen.tap("retry");
    EXPECT_EQ(screen.newMessages().front(), page("onPageEnd", "FinishPage"));
    EXPECT_TRUE(screen.settleOn("PlayGameLayer"));
}

// Builds its own environment instead of using the fixture, because the replaced level files have
// to be handed over when the environment is constructed.
TEST(GoalsPage, ShowsEveryGoalWithItsFullCountInFileOrderCentredInItsRow) {
    AssetOverride levels({
        {"config/stage1_2.txt", levelFile(R"([{"type":1,"data":[{"candy_type":2,"collects":15}]}])")},
        {"config/stage1_3.txt",
         levelFile(R"([{"type":3,"collects":2},{"type":2,"data":[{"map_type":2,"collects":12}]},)"
                   R"({"type":1,"data":[{"candy_type":3,"collects":10}]}])")},
    });
    GameTestEnv env(levels.options());
    env.loadBoardAtlases();
    ScreenDriver screen(env);

    // One goal stands at the row's centre.
    screen.show(GameResultScene::createGoalsScene(1, 2));
    EXPECT_EQ(screen.newMessages(), (std::vector<HostMessage>{page("onPageStart", "GoalsPage")}));
    engine::Node* row = findOnScreen("goal_row");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getChildren().size(), 1u);
    auto* only = dynamic_cast<Candy*>(row->getChildren()[0]);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->getCandyType(), 2);
    EXPECT_EQ(only->getCollectCount(), 15);
    EXPECT_NEAR(only->getPositionX(), 160.f, 0.5f);

    // Candy goals first, then cell goals, then key goals, whatever the file's order.
    screen.show(GameResultScene::createGoalsScene(1, 3));
    // The file lists key, cell, candy, which is exactly the reverse of the order expected on the
    // page.
    row = findOnScreen("goal_row");
    ASSERT_NE(row, nullptr);
    const auto& icons = row->getChildren();
    ASSERT_EQ(icons.size(), 3u);
    auto* candy = dynamic_cast<Candy*>(icons[0]);
    auto* cell = dynamic_cast<MapGrid*>(icons[1]);
    auto* key = dynamic_cast<Candy*>(icons[2]);
    // A cast to the wrong class gives null, so this checks the kind of each icon as well as
    // guarding the reads below.
    ASSERT_TRUE(candy && cell && key);
    EXPECT_EQ(candy->getCandyType(), 3);
    EXPECT_EQ(candy->getCollectCount(), 10);
    EXPECT_EQ(cell->getCollectCount(), 12);
    EXPECT_EQ(key->getCollectCount(), 2);
    // Order among the children does not prove order on the screen, so the positions are compared
    // too.
    EXPECT_LT(icons[0]->getPositionX(), icons[1]->getPositionX());
    EXPECT_LT(icons[1]->getPositionX(), icons[2]->getPositionX());
}

TEST_F(ResultPage, TheGoalsPagePlayButtonActsOnlyOnRelease) {
    screen.show(GameResultScene::createGoalsScene(1, 1));
    screen.newMessages();
    const int clicksBefore = clicks(env);
    const engine::Vec2 play = framePointOf(findOnScreen("play"));
    env.downAt(play.x, play.y);
    // One frame with the finger down gives an action bound to the press the chance to show itself
    // before the finger slides off.
    env.tick(kFrame);
    env.moveAt(5, 5);
    env.upAt(5, 5);
    env.tick(kFrame);
    screen.settle();
    EXPECT_EQ(clicks(env), clicksBefore);
    EXPECT_TRUE(screen.newMessages().empty());
    EXPECT_EQ(env.topLayerName(), "GameResultScene");

    screen.tap("play");
    EXPECT_EQ(screen.newMessages().front(), page("onPageEnd", "GoalsPage"));
    EXPECT_EQ(clicks(env), clicksBefore + 1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    EXPECT_TRUE(screen.settleOn("PlayGameLayer"));
}

// First-time tips: found where the levels first bring each mechanic, shown on that
// level's goals page with a picture, and gone once the level is passed.
TEST_F(ResultPage, TheLevelThatBringsAMechanicExplainsItUntilItIsPassed) {
    std::vector<std::string> where;
    for (const LevelTip& tip : levelTips())
        where.push_back(std::to_string(tip.world) + "-" + std::to_string(tip.level));
    // This list is tied to the level files: moving a mechanic's first appearance to another level
    // changes it.
    EXPECT_EQ(where, (std::vector<std::string>{"1-11", "1-14", "1-18", "1-19", "1-25", "2-1", "2-6", "3-1"}));

    screen.show(GameResultScene::createGoalsScene(2, 1));
    engine::Node* tip = findOnScreen("tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(findFirstOf<engine::Label>(tip)->getString(), tipFor(2, 1)->text);
    EXPECT_EQ(tip->getChildrenCount(), 2u) << "a picture beside the words";
    // the whole line on the screen
    for (engine::Node* part : tip->getChildren()) {
        // The left and right edge of each part are taken through its parents' transforms into
        // screen space, so a scaled or shifted tip is measured as it is seen.
        const float w = part->getContentSize().width;
        EXPECT_GE(part->convertToWorldSpace(engine::Vec2(0.f, 0.f)).x, 0.f);
        EXPECT_LE(part->convertToWorldSpace(engine::Vec2(w, 0.f)).x,
                  engine::Director::getInstance()->getWinSize().width);
    }

    screen.show(GameResultScene::createGoalsScene(2, 2));
    EXPECT_EQ(findOnScreen("tip"), nullptr) << "a level that brings nothing new has no tip";

    // The stored pass is the only thing that changed since the tip was shown for this same level.
    storeRecord(2, 1, 3, kStagePassed, 5000);
    screen.show(GameResultScene::createGoalsScene(2, 1));
    EXPECT_EQ(findOnScreen("tip"), nullptr);
}

TEST_F(ResultPage, AWinThrowsSugarWithoutHoldingBackTheMessages) {
    showWin(1, 4, 100, 5);
    std::vector<engine::Node*> bursts;
    findAll(shownScene(), "celebration", bursts);
    EXPECT_EQ(bursts.size(), 2u);
    EXPECT_GT(bursts[0]->getChildrenCount(), 0u);
    env.tick(3.0);
    // The pointers collected earlier belong to nodes that should be gone by now, so the list is
    // emptied before the second search.
    bursts.clear();
    findAll(shownScene(), "celebration", bursts);
    EXPECT_TRUE(bursts.empty()) << "the bursts remove themselves";
}

TEST_F(ResultPage, TheGoalsPageStatesTheMoveLimitAndWhatThreeStarsTake) {
    LevelRecord file;
    // The move count is read from the level file, so the test keeps holding when the level's limit
    // is changed.
    getLevel(1, 3, file);
    screen.show(GameResultScene::createGoalsScene(1, 3));
    EXPECT_EQ(text("move_limit"), std::to_string(file.moves) + " moves");
    // the star rule's own numbers: three stars from three moves left
    EXPECT_EQ(starsForMovesLeft(3), 3);
    EXPECT_EQ(starsForMovesLeft(2), 2);
    EXPECT_EQ(text("three_stars"), "3 stars: finish with 3 moves left");
    EXPECT_EQ(movesText(1), "1 move");
}
