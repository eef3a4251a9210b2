#pragma once
// A play screen on a board written as text, running headless at virtual time.
//   BoardLevel level;                 // plain cells, the quiet background (no line, no move)
//   level.piece(3, 2, 1).cell(4, 3, 0).key(3, 3);
//   start(level);
//   swapCells(3, 2, 3, 3);            // two real taps
//   tick(kPassDelay);                 // the clearing pass has run
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "BoardText.h"
#include "BotPlayer.h"
#include "Candy.h"
#include "MapGrid.h"
#include "PlayGameLayer.h"
#include "ScreenFinder.h"
#include "support/GameTestEnv.h"

struct BoardLevel {
    boardtext::Rows cells = boardtext::Rows(board::kRows, "11111111");   // top row first
    std::vector<std::array<int, 3>> pieces;      // row, column, candy type over the background
    std::vector<std::array<int, 3>> cellCodes;   // row, column, cell type over `cells`
    std::vector<std::pair<int, int>> keys;       // pieces that start with a key
    int moves = 20;
    // By default one goal that nothing counts (a cell goal of map type 3), so the level
    // neither ends at once nor when something is cleared.
    std::vector<GoalRecord> candyGoals, mapGoals{{{"map_type", 3}, {"collects", 1}}}, keyGoals;
    int world = 1, level = 1;

    BoardLevel& piece(int row, int column, int type) {
        pieces.push_back({row, column, type});
        return *this;
    }
    BoardLevel& cell(int row, int column, int type) {
        cellCodes.push_back({row, column, type});
        return *this;
    }
    BoardLevel& key(int row, int column) {
        keys.emplace_back(row, column);
        return *this;
    }
};

// On the quiet background: swapping (2,4) with (3,4) lines up three 1s in row 3, columns
// 2-4, and nothing else.
inline BoardLevel threeInRow3() {
    BoardLevel level;
    level.piece(3, 2, 1).piece(3, 3, 1).piece(2, 4, 1);
    return level;
}

inline GoalRecord candyGoal(int type, int count) { return {{"candy_type", type}, {"collects", count}}; }
inline GoalRecord mapGoal(int type, int count) { return {{"map_type", type}, {"collects", count}}; }
inline GoalRecord keyGoal(int count) { return {{"collects", count}}; }

constexpr double kFrame = 1.0 / 30.0;
// A swap's clearing pass runs 0.2 s after the swap; one more frame to be past it.
constexpr double kPassDelay = 0.2 + 1.0 / 30.0;

inline PlayGameLayer::BoardSetup toSetup(const BoardLevel& level) {
    PlayGameLayer::BoardSetup setup;
    boardtext::cellsFrom(level.cells, setup.cells);
    for (const auto& c : level.cellCodes) setup.cells[c[0]][c[1]] = c[2];
    boardtext::noMoveBackground(setup.candies);
    for (const auto& p : level.pieces) setup.candies[p[0]][p[1]] = p[2];
    for (const auto& k : level.keys) setup.keys[k.first][k.second] = true;
    setup.useLevelGoals = false;
    setup.moves = level.moves;
    setup.candyGoals = level.candyGoals;
    setup.mapGoals = level.mapGoals;
    setup.keyGoals = level.keyGoals;
    return setup;
}

class BoardTest : public ::testing::Test {
protected:
    explicit BoardTest(const GameTestEnv::Options& options = GameTestEnv::Options()) : env(options) {
        env.loadBoardAtlases();
    }

    // Builds the screen on the level's board and shows it (in place of the one before).
    PlayGameLayer* start(const BoardLevel& level) {
        screen = PlayGameLayer::createForTest(level.world, level.level, toSetup(level));
        if (!screen) return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        auto* director = engine::Director::getInstance();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        tick(kFrame);
        return screen;
    }

    void tick(double seconds) { env.tick(seconds); }
    void tapCell(int row, int column) { bot::tapCell(*screen, row, column); }
    void swapCells(int r1, int c1, int r2, int c2) {
        tapCell(r1, c1);
        tapCell(r2, c2);
    }
    engine::Vec2 cellPixel(int row, int column) const { return harness::framePointOfCell(*screen, row, column); }
    void touch(engine::Director::InputKind kind, int id, const engine::Vec2& pixel) {
        harness::queueTouch(kind, pixel.x, pixel.y, id);
    }

    int typeAt(int row, int column) const { return screen->candyAt(row, column)->getCandyType(); }
    boardtext::Rows candyRows() const {
        int types[board::kRows][board::kColumns];
        screen->candyTypes(types);
        return boardtext::formatCandies(types);
    }
    int left(const Candy* icon) const { return icon->getCollectCount(); }
    bool sent(const std::string& method) const {
        for (const auto& m : env.host)
            if (m.method == method) return true;
        return false;
    }
    int lightningCount() const {
        int n = 0;
        for (const auto& line : env.logLines)
            if (line.rfind("playLightningAction", 0) == 0) ++n;
        return n;
    }

    GameTestEnv env;
    PlayGameLayer* screen = nullptr;
};
