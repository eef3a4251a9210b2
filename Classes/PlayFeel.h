#pragma once
// What a turn gives back on the play screen, beside the rules: "+N" rising from each
// cleared line, the score label counting up, praise for long cascades and special clears
// (with a short chime), a flash of rings for a colour sweep, a short shake for row and
// column blasts, goal pieces flying to their icons.
//
// None of it may change a game: nothing here draws from the game's random generator,
// schedules a step of the turn loop, or runs an action on the board node or the pieces
// under it (the turn loop reads those as a busy board). The effects live on a node of
// their own above the board; the shake moves only the board's picture, not its node, so
// touches land where they did. With pictures skipped (the bot's games) only the score
// label is kept up to date.
#include <vector>

#include "BoardRules.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class BoardNode;
class Candy;
class MapGrid;

namespace feel {

using board::ActionMarks;
using board::CandyTypes;
using board::ClearTally;
using board::KeyFlags;

// A connected group of pieces cleared in one pass (a line, lines that cross, a blasted
// row or column): its centre in cell units (column + 0.5, row + 0.5) and its points.
struct ClearedGroup {
    float column = 0, row = 0;
    int points = 0;
    int pieces = 0;
};

// The groups of a pass, largest first, at most `max`.
std::vector<ClearedGroup> clearedGroups(const ActionMarks pieceMarks, size_t max);

// What kind of special clear a pass holds (after the blasts have spread).
enum class Special { None, Blast, Crossing, ColourSweep };
Special specialOf(const ActionMarks pieceMarks);

// The words: for a special clear, and for a cascade of `passes` clearing passes after
// one swap (nullptr when it earns none).
const char* praiseFor(Special special);
const char* praiseForCascade(int passes);

// The stored switch: 1 keeps the board's movements short (no shake, short pop-ups).
constexpr const char* kReduceMotionKey = "KEY_REDUCE_MOTION";
bool reduceMotion();
void setReduceMotion(bool on);

}  // namespace feel

class PlayFeel {
    using ActionMarks = board::ActionMarks;
    using CandyTypes = board::CandyTypes;
    using ClearTally = board::ClearTally;
    using KeyFlags = board::KeyFlags;

public:
    // `screen` holds the board and the top bar; `overlay` is laid over the board with the
    // board's own size, scale and position, so board units place the effects.
    void attach(engine::Node* overlay, BoardNode* board, engine::Label* scoreLabel,
                const std::vector<engine::RefPtr<Candy>>* candyGoals,
                const std::vector<engine::RefPtr<MapGrid>>* mapGoals,
                const std::vector<engine::RefPtr<Candy>>* keyGoals);

    void swapMade();
    // One clearing pass, read before its pieces go: marks, types and keys of the board.
    void pass(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys, const ClearTally& tally);
    void scoreIs(int score);
    // The board is quiet again: a long cascade earns its praise.
    void boardQuiet();

    int cascadePasses() const { return passes; }
    const char* lastPraise() const { return praised; }

private:
    bool active() const;
    void popUp(const feel::ClearedGroup& group);
    void praise(const char* words);
    void colourSweep(const ActionMarks pieceMarks);
    void flyToGoals(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys,
                    const ClearTally& tally);
    void fly(engine::Node* icon, float column, float row);
    engine::Vec2 overlayPointOf(engine::Node* icon) const;
    void countScore(float dt);

    engine::Node* overlay = nullptr;
    BoardNode* board = nullptr;
    engine::Label* scoreLabel = nullptr;
    const std::vector<engine::RefPtr<Candy>>* candyGoals = nullptr;
    const std::vector<engine::RefPtr<MapGrid>>* mapGoals = nullptr;
    const std::vector<engine::RefPtr<Candy>>* keyGoals = nullptr;
    engine::RefPtr<engine::Label> praiseLabel;
    int passes = 0;             // clearing passes since the last swap
    bool afterSwap = false;     // the first deal's cascades earn no praise
    const char* praised = nullptr;
    int shownScore = 0, targetScore = 0;
    float countFrom = 0, countTime = 0;
};
