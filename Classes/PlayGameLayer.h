#pragma once
// The play screen and the controller of the board. The rules are pure functions over the
// board's types (BoardRules: lines, blasts, moves, the clearing pass's tally and fall;
// PlacementRules: the first deal, keys and cakes; TurnRules: the turn loop's order); this
// layer reads its pieces into them and applies what they decide. The model (the two
// matrices, the goal icons, moves and score) changes at once; pictures follow through
// actions, and each later step of a turn is chained by a delay and a call-back on this
// layer. Input is never locked during a cascade.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardConstants.h"
#include "BoardRules.h"
#include "LevelData.h"
#include "PlayFeel.h"
#include "PlayHud.h"
#include "PlacementRules.h"
#include "Match.h"
#include "ScreenLayer.h"
#include "engine/Engine.h"

class Candy;
class MapGrid;

class PlayGameLayer : public ScreenLayer {
public:
    static engine::Scene* createScene(int world, int level);

    // A board laid out by a test or a tool instead of the level file and the first random
    // deal. Everything after the lay-out runs the real code: key and cake placement, the
    // first turn-loop step, the hint timer, the host messages.
    struct BoardSetup {
        TileMap cells;
        // Candy types per cell; 0 draws a random candy as the first deal does. Holes
        // always get hole markers and donut cells donut fillers.
        int candies[board::kRows][board::kColumns];
        bool keys[board::kRows][board::kColumns];   // pieces that start with a key
        bool useLevelGoals = true;   // false: the goals and moves below
        int moves = 20;
        std::vector<GoalRecord> candyGoals, mapGoals, keyGoals;
        BoardSetup();
    };
    static PlayGameLayer* createForTest(int world, int level, const BoardSetup& setup);

    ~PlayGameLayer() override;

    // Touch and key hooks (the listeners registered by the constructor call them).
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;
    void onEnter() override;
    // The set-up of one level; false when the engine's layer set-up fails.
    virtual bool init(int world, int level);

    // Swaps.
    void exchange(int row1, int column1, int row2, int column2, bool delayed);

    // Match detection.
    bool check();

    // The clearing pass.
    void doEliminateAction();
    void doPropsAction();
    void playLightningAction(Candy* candy, int code);

    // Goals, moves and score.
    bool checkGoalsCompleted() const { return match.goalsMet(); }
    // The cake the turn loop collects next, if any.
    bool cakeAtBottom(int& row, int& column) const;
    void collectCake();
    void decreaseMoves();
    void increaseScore(int points);
    void gameOver(bool win);
    void startLevel();
    void finishLevel();
    void failLevel();
    void onPageStart();
    void onPageEnd();
    void menuPauseCallback(engine::Ref* sender, engine::Widget::TouchEventType eventType);

    // The turn loop, hints and reshuffle.
    void loopCheck();
    void regenerateCandy();
    bool isGameSolvable();
    bool automaticallyTip(bool show);
    void startPrompts(float dt);
    void stopPrompts();

    // Level set-up.
    void initMap();
    void createMapGrid();
    void createCandy();
    // A key, and a cake, among these pieces as the rules place them (tests, tools).
    void randomKey(std::vector<Candy*> candidates);
    bool hasKey();
    void randomCake(std::vector<Candy*> candidates);
    bool hasCake();

    // --- read access for the automation commands, the bot, tools and tests ---
    Candy* candyAt(int row, int column) const { return candies[row][column]; }
    MapGrid* gridAt(int row, int column) const { return grids[row][column]; }
    void candyTypes(int out[board::kRows][board::kColumns]) const;
    void cellTypes(TileMap out) const;
    engine::Node* getBoardNode() const;
    int getWorld() const { return world; }
    int getLevel() const { return level; }
    int getScore() const { return match.score(); }
    int getMoves() const { return match.moves(); }
    // The match the screen plays and shows: the truth of the board, the goals, moves and score.
    const board::Match& getMatch() const { return match; }
    // The piece at (row, column) becomes `type` in the match and on the screen (tools, tests).
    void putPiece(int row, int column, int type);
    bool getIsGameOver() const { return isGameOver; }
    int getTouchId() const { return touchId; }
    Candy* getSelectedCandy() const { return selectedCandy; }
    const std::vector<engine::RefPtr<Candy>>& getCandyTargets() const { return goals.candies; }
    const std::vector<engine::RefPtr<MapGrid>>& getMapTargets() const { return goals.cells; }
    const std::vector<engine::RefPtr<Candy>>& getKeyTargets() const { return goals.keys; }
    engine::Label* getMovesLabel() const { return movesLabel; }
    engine::Label* getScoreLabel() const { return scoreLabel; }
    bool isHintScheduled() const;
    // Whether the level was won (meaningful once getIsGameOver()).
    bool wasWon() const { return won; }
    // The score and moves left the result page was given.
    int getResultScore() const { return resultScore; }
    int getResultMoves() const { return resultMoves; }

    // No turn-loop step is pending and no piece, cell or effect runs an action except the
    // endless ones (selection pulse, hint wiggle).
    bool isSettled() const;
    // The board's invariants after a clearing pass: every cell holds a piece standing at
    // its own row and column, no mark is left, holes hold hole markers and donut cells
    // donut fillers, at most one key and one cake. Returns "" or what is wrong.
    std::string checkInvariants() const;
    // Called at the end of every clearing pass of every play screen (tests, the bot).
    static void setClearingPassObserver(std::function<void(PlayGameLayer&)> observer);

    // The play screen built last that still lives, or null.
    static PlayGameLayer* current();

protected:
    PlayGameLayer();
    // The top bar, goal panel and pause button inside the safe area, the board between
    // them, the background under the whole screen.
    void layoutScreen(const ScreenArea& area) override;

private:
    static PlayGameLayer* createLayer(int world, int level, const BoardSetup* setup);
    bool touchedCell(engine::Touch* touch, int& row, int& column) const;
    bool touchable(const Candy* piece, const engine::Vec2& boardPoint) const;
    void attachFeel();
    void trySwap(int selectedRow, int selectedColumn, int row, int column);
    // A clearing pass's bursts and cell hits, then its falls and new pieces.
    void applyClear(const board::ClearTally& tally);
    void applyFall(const board::FallPlan& plan);
    void putExtras(const board::Extras& extras);
    void removePiece(Candy* piece);
    void loopCheckIfLive();
    int reshuffledType(const Candy* piece);
    bool findBoardLines(board::LineMarks& lines) const;
    void markLines(const board::LineMarks& lines);
    void keyFlags(bool out[board::kRows][board::kColumns]) const;
    void removeTouchListener();
    void readTileMap(TileMap map);
    int readMoves();
    void readTargets(std::vector<GoalRecord>& candyGoals, std::vector<GoalRecord>& mapGoals,
                     std::vector<GoalRecord>& keyGoals);
    void cellTypesShown(TileMap out) const;   // the cells as their views show them
    void showResult();
    // Each goal's count still open, in the goals' order (the fail page says how close).
    std::vector<int> goalCountsLeft() const;
    void storeWin();
    void storeWinOfThisSwap();
    void foreseeEnd();

    // Fields of the screen, in the order the design gives them.
    Candy* candies[board::kRows][board::kColumns] = {};
    MapGrid* grids[board::kRows][board::kColumns] = {};
    int world = 0;
    int level = 0;
    int touchId = -1;
    bool isGameOver = false;
    Candy* selectedCandy = nullptr;
    GoalIcons goals;   // the goal icons in the top bar, with their counts
    // The level being played: the views (candies, grids, goal icons) show what it holds.
    board::Match match;
    board::Match::Pass pass;   // the last clearing pass, while the views show it
    std::vector<board::Spot> reshuffleOrder;   // the spinning pieces in the engine's order
    bool reshufflePending = false;
    PlayFeel feel;   // what a turn gives back; presentation only
    engine::Label* movesLabel = nullptr;
    engine::Label* scoreLabel = nullptr;

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    PlayHud hud;       // what is around the board, placed by layoutScreen
    bool touchListenerRegistered = false;
    bool won = false;
    bool resultShown = false;
    // The back key or the pause button acted in this frame; a second press before the
    // scene changes does nothing. The back key leaves for good; a pause ends when the
    // screen enters again.
    bool leaving = false;
    bool leftForLevelList = false;
    int resultScore = 0;   // score and moves left when the level ended
    int resultMoves = 0;
    std::vector<int> resultGoalsLeft;   // and each goal's count then
    bool winStored = false;    // the store took the win at the winning moment
    int winStoredScore = -1;   // the score it was stored with
    bool winAtNextPass = false;   // the swap made wins at its pass: no other swap before it
    const BoardSetup* setup = nullptr;   // during init only
    // The level file, read once when the set-up first needs it (during init only).
    const LevelRecord& levelFile();
    std::unique_ptr<LevelRecord> levelRecord;
};
