#pragma once
// Plays the level on show through real touches, as a player would: each turn one
// possible swap, dragged from piece to piece where they are drawn.
#include <vector>

#include "BoardRules.h"
#include "Candy.h"
#include "PlayGameLayer.h"
#include "ScreenDriver.h"

// The first possible swap whose line is of a goal's candy type, else the first one.
inline bool chooseMove(const PlayGameLayer& play, board::Move& out) {
    int types[board::kRows][board::kColumns];
    TileMap cells;
    play.candyTypes(types);
    play.cellTypes(cells);
    std::vector<board::Move> moves(board::kMaxMoves);
    const int n = board::searchMoves(types, cells, moves.data(), int(moves.size()));
    if (n == 0) return false;
    out = moves[0];
    for (int i = 0; i < n; ++i) {
        const int lineType = types[moves[size_t(i)].moverRow][moves[size_t(i)].moverColumn];
        for (const auto& goal : play.getCandyTargets()) {
            if (goal->getCandyType() == lineType && !goal->isCollectSuccess()) {
                out = moves[size_t(i)];
                return true;
            }
        }
    }
    return true;
}

// Swipes one piece onto its neighbour.
inline void swipe(GameTestEnv& env, const engine::Node* from, const engine::Node* to) {
    const engine::Vec2 a = framePointOf(from);
    const engine::Vec2 b = framePointOf(to);
    env.downAt(a.x, a.y);
    env.tick(kFrame);
    env.moveAt(b.x, b.y);
    env.tick(kFrame);
    env.upAt(b.x, b.y);
    env.tick(kFrame);
}

// Plays until the level is over (true; `won` tells how) or `limit` seconds of game time
// have passed.
inline bool playToTheEnd(GameTestEnv& env, bool* won = nullptr, double limit = 900.0) {
    // Kept alive: the result page replaces the screen as soon as the level ends.
    engine::RefPtr<PlayGameLayer> play(findLayer<PlayGameLayer>());
    if (!play) return false;
    for (double t = 0; t < limit && !play->getIsGameOver(); t += kFrame) {
        board::Move move;
        if (findLayer<PlayGameLayer>() == play.get() && play->isSettled() && chooseMove(*play, move)) {
            swipe(env, play->candyAt(move.moverRow, move.moverColumn), play->candyAt(move.targetRow, move.targetColumn));
            t += 3 * kFrame;
            continue;
        }
        env.tick(kFrame);
    }
    if (won) *won = play->wasWon();
    return play->getIsGameOver();
}

// The play screen's pause button: its only button.
inline engine::Button* pauseButton() {
    PlayGameLayer* play = findLayer<PlayGameLayer>();
    if (!play) return nullptr;
    for (engine::Node* child : play->getChildren())
        if (auto* button = dynamic_cast<engine::Button*>(child)) return button;
    return nullptr;
}
