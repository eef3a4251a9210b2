#pragma once
// What a turn gives back on the play screen, beside the rules: "+N" rising from each
// cleared line (a little bigger the deeper the cascade), the score label counting up,
// praise for special clears and for a cascade as it grows (with a short chime), a flash
// of rings for a colour sweep, a short shake for row and column blasts, goal pieces and
// cakes flying to their icons, whose counts fall as each one lands, and the banner over
// the board between the pass that decides the level and its result page.
//
// Nothing covers a number the player reads: the fliers pass under the pop-ups and the
// praise, and the praise stands where no pop-up rises.
//
// None of it may change a game: nothing here draws from the game's random generator,
// schedules a step of the turn loop, or runs an action on the board node or the pieces
// under it (the turn loop reads those as a busy board). The effects live on a node of
// their own above the board; the shake moves only the board's picture, not its node, so
// touches land where they did. With pictures skipped (the bot's games) only the score
// label is kept up to date.
#include <functional>
#include <vector>

#include "BoardRules.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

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
// The word a pass shows: a cascade's word when it has just grown to a new one, else the
// special clear's word (nullptr when none).
const char* praiseForPass(Special special, int passes);

// How much bigger a pop-up is in the `passes`-th pass of a cascade (1 for the first).
float popUpScaleFor(int passes);

// The clear sound of the `passes`-th pass: a step up a scale each pass, capped.
const char* clearSoundFor(int passes);
constexpr int kClearSoundSteps = 5;

// Where the praise stands (board units, its centre's height) so that it does not cover
// the pop-ups' rising spans [bottom, top]: the first of a few heights, nearest the upper
// middle first, that is clear of every span; the least covered one otherwise.
struct Span {
    float bottom, top;
};
float praiseHeight(const std::vector<Span>& popUps, float boardHeight, float praiseHalfHeight);

// A goal icon's label during a pass: the count it shows falls by one share as each piece
// flying to it lands, and ends on the goal's own count with the last of them.
std::vector<int> landingShares(int drop, int fliers);

// The stored mark of a player who has made a first swap: the hand that shows how is
// never shown again.
constexpr const char* kSwapTaughtKey = "KEY_SWAP_TAUGHT";
// The hand shows on the first level while nobody has swapped nor passed it.
bool swapLessonDue(int world, int level);

// The stored switch: 1 keeps the board's movements short (no shake, short pop-ups).
constexpr const char* kReduceMotionKey = "KEY_REDUCE_MOTION";
bool reduceMotion();
void setReduceMotion(bool on);

// Hears each blast the board shakes for (a row or column blast, a crossing): a platform with a
// vibration motor gives a short pulse. Like the shake, never with the reduce-motion switch on.
// An empty function stops it.
void setBlastListener(std::function<void()> listener);
// Tells the listener of one blast.
void blastFelt();

}  // namespace feel

class PlayFeel {
    using ActionMarks = board::ActionMarks;
    using CandyTypes = board::CandyTypes;
    using ClearTally = board::ClearTally;
    using KeyFlags = board::KeyFlags;

public:
    // `screen` holds the board and the top bar; `overlay` is laid over the board with the
    // board's own size, scale and position, so board units place the effects.
    // `lessonDue`: the first swap is still to be taught (swapLessonDue).
    void attach(engine::Node* overlay, BoardNode* board, engine::Label* scoreLabel, bool lessonDue,
                const std::vector<engine::RefPtr<Candy>>* candyGoals,
                const std::vector<engine::RefPtr<MapGrid>>* mapGoals,
                const std::vector<engine::RefPtr<Candy>>* keyGoals);

    void swapMade();
    // The board is quiet before the first swap of a new player: a hand shows the swap of
    // this move (mover to target, cells in board units) until a swap is tried.
    bool wantsSwapLesson() const;
    void showSwapLesson(int moverRow, int moverColumn, int targetRow, int targetColumn);
    bool isSwapLessonShown() const { return lessonHand != nullptr; }
    // A swap was tried: it made a line and stands, or it plays back.
    void swapTried(bool made);
    // The refill of a pass: pieces landing make their sound as the first of them lands.
    void fallPlanned(const board::FallPlan& plan);
    // One clearing pass, read before its pieces go: marks, types and keys of the board.
    // The goals are counted after it; `goalsCounted` follows.
    void pass(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys, const ClearTally& tally);
    // A cake at (row, column) starts its collection; its goal is counted after this.
    void cakeCollected(int row, int column, int cakeType);
    // The goals have been counted: each label goes back to what it showed and falls as its
    // pieces land (at once for a count no piece flies to).
    void goalsCounted();
    // The clear sound of this pass.
    const char* clearSound() const { return feel::clearSoundFor(passes); }
    void scoreIs(int score);
    // The level has ended: the score label stops at what the result page shows.
    void levelOver();
    // The board is quiet again.
    void boardQuiet();
    // The model already decides the next turn-loop step: the level is won or lost. The
    // banner stands over the board until the result page replaces the screen.
    void levelDecided(bool won);

    int cascadePasses() const { return passes; }
    const char* lastPraise() const { return praised; }
    // The count a goal icon's label shows now (its own count when nothing is on its way).
    int shownCount(const engine::Node* icon) const;
    const char* bannerText() const { return banner; }

private:
    bool active() const;
    void popUp(const feel::ClearedGroup& group);
    void praise(const char* words);
    void colourSweep(const ActionMarks pieceMarks);
    void flyToGoals(const ActionMarks pieceMarks, const CandyTypes types, const KeyFlags keys,
                    const ClearTally& tally);
    void fly(engine::Node* icon, engine::Sprite* picture, float column, float row, int share);
    // A point of the icon (fractions of its size) in the overlay's units.
    engine::Vec2 overlayPointOf(engine::Node* icon, float fx = 0.5f, float fy = 0.5f) const;
    void countScore(float dt);

    // One goal icon's label as the player sees it.
    struct GoalShown {
        engine::Node* icon = nullptr;
        engine::Label* label = nullptr;
        int shown = 0;        // what the label says
        int inFlight = 0;     // pieces on their way to it
        float scale = 1.f;    // its size in the panel
    };
    GoalShown* shownOf(const engine::Node* icon);
    static int countOf(const engine::Node* icon);
    void showCount(GoalShown& goal);
    void landed(engine::Node* icon, int share);
    std::vector<feel::Span> popUpSpans;   // the pop-ups of this pass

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
    bool over = false;
    bool lessonDue = false;
    engine::RefPtr<engine::Node> lessonHand;
    double lastCollectSound = -1;
    const char* banner = nullptr;
    std::vector<GoalShown> goalsShown;
};
