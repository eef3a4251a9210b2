// Keyboard play from launch: the focus moves between the buttons of the screen on top
// and Enter presses them; the board's cursor taps the cells, so a swap by keys is the same
// swap as by touch; the page keys and the wheel scroll the level list.
#include <gtest/gtest.h>

#include <string>

#include "Automation.h"
#include "BoardCommands.h"
#include "BoardKeyboard.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "KeyboardCommands.h"
#include "PlayDriver.h"
#include "StageScene.h"
#include "engine/KeyboardFocus.h"
#include "engine/ListView.h"

namespace {

class KeyboardPlay : public ::testing::Test {
protected:
    // After the game's set-up, which starts the engine afresh.
    static void listen() {
        registerBoardCommands();
        registerKeyboardCommands();
    }
    void TearDown() override { stopKeyboardPlay(); }
    static std::string run(const std::string& line) { return automation::execute(line); }
    void press(const std::string& key, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_EQ(run("press " + key), R"({"ok":true})") << key;
    }
    // Moves the board cursor onto (row, column) with the arrow keys alone.
    void cursorTo(int row, int column) {
        BoardKeyboard* keys = BoardKeyboard::getInstance();
        int r = 0, c = 0;
        if (!keys->isCursorShown()) press("up");
        for (int guard = 0; guard < 40 && keys->cursor(r, c) && (r != row || c != column); ++guard)
            press(r < row ? "up" : r > row ? "down" : c < column ? "right" : "left");
        ASSERT_TRUE(keys->cursor(r, c));
        ASSERT_EQ(r, row);
        ASSERT_EQ(c, column);
    }
};

TEST_F(KeyboardPlay, TheFocusWalksTheButtonsAndEnterPressesThem) {
    GameTestEnv env;
    listen();
    ScreenDriver screen(env);
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    engine::KeyboardFocus* focus = engine::KeyboardFocus::getInstance();
    EXPECT_EQ(focus->getFocused(), nullptr) << "no focus is shown before a key asks for it";
    press("enter");
    EXPECT_EQ(env.topLayerName(), "MainMenuLayer") << "Enter without a focus presses nothing";

    // Tab goes round every button and back to the first; Shift+Tab goes back one.
    std::vector<engine::Widget*> buttons = focus->focusableWidgets();
    ASSERT_GE(buttons.size(), 2u);
    press("tab");
    EXPECT_EQ(focus->getFocused(), buttons[0]);
    press("tab", int(buttons.size()));
    EXPECT_EQ(focus->getFocused(), buttons[0]);
    press("backtab");
    EXPECT_EQ(focus->getFocused(), buttons.back());
    press("tab");
    press("enter");   // the first in reading order is the play button
    ASSERT_TRUE(screen.settleOn("SelectWorldScene"));
    EXPECT_EQ(focus->getFocused(), nullptr) << "a new screen starts without a focus";

    press("down");
    press("enter");
    ASSERT_TRUE(screen.settleOn("StageScene"));
    press("down");
    press("enter");   // level 1: its goals page
    ASSERT_TRUE(screen.settleOn("GameResultScene"));
    EXPECT_EQ(env.host.back(), (HostMessage{"onPageStart", {{"page", "GoalsPage"}}}));
}

TEST_F(KeyboardPlay, PageKeysAndTheWheelScrollTheLevelList) {
    GameTestEnv env;
    listen();
    ScreenDriver screen(env);
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_TRUE(screen.settleOn("MainMenuLayer"));
    screen.tap("play");
    ASSERT_TRUE(screen.settleOn("SelectWorldScene"));
    screen.tap(findOnScreen("world1"));
    ASSERT_TRUE(screen.settleOn("StageScene"));
    engine::ListView* list = findLayer<StageScene>()->getListView();
    ASSERT_GT(list->getMaxScrollOffset(), 0.f);

    press("pgdown");
    const float page = list->getScrollOffset();
    EXPECT_GT(page, 0.f);
    press("wheeldown");
    EXPECT_GT(list->getScrollOffset(), page);
    press("wheelup");
    EXPECT_FLOAT_EQ(list->getScrollOffset(), page);
    press("end");
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getMaxScrollOffset());
    press("pgdown");
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getMaxScrollOffset()) << "never past the end";
    press("home");
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 0.f);

    // Walking down the items with the arrows scrolls the focused one into view.
    press("down", 12);
    engine::Widget* focused = engine::KeyboardFocus::getInstance()->getFocused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, list->getItem(11));
    EXPECT_GT(list->getScrollOffset(), 0.f);
}

// The same seed and the same swap, once by touch and once by keys: the same board after.
TEST_F(KeyboardPlay, ASwapByKeysIsTheSwapATouchMakes) {
    std::string byTouch, byKeys;
    for (bool keys : {false, true}) {
        GameTestEnv env;
        listen();
        env.loadBoardAtlases();
        engine::Director::getInstance()->runWithScene(PlayGameLayer::createScene(1, 1));
        ASSERT_EQ(run("quiet").rfind(R"({"ok":true)", 0), 0u);   // the first deal has fallen into place
        PlayGameLayer* play = findLayer<PlayGameLayer>();
        ASSERT_NE(play, nullptr);
        board::Move move;
        ASSERT_TRUE(chooseMove(*play, move));
        const int moves = play->getMoves();
        if (keys) {
            cursorTo(move.moverRow, move.moverColumn);
            press("enter");
            EXPECT_EQ(play->getSelectedCandy(), play->candyAt(move.moverRow, move.moverColumn));
            cursorTo(move.targetRow, move.targetColumn);
            press("enter");
        } else {
            swipe(env, play->candyAt(move.moverRow, move.moverColumn), play->candyAt(move.targetRow, move.targetColumn));
        }
        EXPECT_EQ(play->getMoves(), moves - 1);
        run("quiet");
        (keys ? byKeys : byTouch) = run("board");
    }
    EXPECT_EQ(byKeys, byTouch);
}

TEST_F(KeyboardPlay, ALevelIsWonByKeysAlone) {
    GameTestEnv env;
    listen();
    env.loadBoardAtlases();
    engine::Director::getInstance()->runWithScene(PlayGameLayer::createScene(1, 1));
    run("quiet");
    engine::RefPtr<PlayGameLayer> play(findLayer<PlayGameLayer>());
    ASSERT_NE(play.get(), nullptr);
    for (int turn = 0; turn < 40 && !play->getIsGameOver(); ++turn) {
        bot::Swap swap;
        if (!bot::chooseSwap(*play, swap)) {
            run("quiet");
            continue;
        }
        cursorTo(swap.row1, swap.column1);
        press("space");
        cursorTo(swap.row2, swap.column2);
        press("space");
        run("quiet");
    }
    ASSERT_TRUE(play->getIsGameOver());
    EXPECT_TRUE(play->wasWon());
}

}  // namespace
