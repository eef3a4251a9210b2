#pragma once
// One piece of the board (a candy, a cake, a donut filler or a hole marker), or a goal
// icon with its count. A board piece owns its animations; the play screen decides when
// each runs. Its row and column always name the cell the board matrix holds it under:
// moves update them at once and the picture follows.
#include <functional>

#include "engine/Engine.h"

class Candy : public engine::Sprite {
public:
    // A board piece at (row, column); `candyPosition` is its cell's centre on the board node.
    static Candy* RandomCandy(int row, int column, int candyType, bool key);
    // Goal icons: the piece's picture (or the key's) with the count at its lower right.
    static Candy* createCollectCandy(int candyType, int count);
    static Candy* createCollectKey(int count);

    int getRow() const { return row; }
    int getColumn() const { return column; }
    int getCandyType() const { return candyType; }
    int getActionType() const { return actionType; }
    bool isKey() const { return keyFlag; }
    engine::Vec2 getCandyPosition() const { return candyPosition; }
    void setOffsetRow(int rows) { offsetRow = rows; }
    int getOffsetRow() const { return offsetRow; }
    int getCollectCount() const { return collectCount; }
    engine::Label* getCollectLabel() const { return collectLabel; }

    void setCandyType(int type);
    void setActionType(int type);   // fillers and hole markers keep 100
    void setKey();                  // ordinary candies only
    void collecting(int count = 1); // goal icons: `count` fewer to collect, never below 0
    void setCollectCount(int count); // goal icons: the count the match holds
    bool isCollectSuccess() const { return collectCount == 0; }

    void select();                  // the pulsing selection mark
    void uncheck();
    void doPrompts();               // the hint wiggle
    void stopPrompts();
    // Moves to the neighbouring cell in one swap step; `delayed` first waits for a swap
    // step to end, for the swap back of a swap that made no line.
    void exchange(int newRow, int newColumn, bool delayed);
    void down();                    // falls `offsetRow` rows with two bounces
    void doEliminateAction();       // the clear burst beside the piece; the refill removes it
    void doCollectCakeAction();     // shrinks away
    // The reshuffle spin: shrinks, takes the type `newType` gives it then, grows back,
    // then runs `afterSpin` if one is given (the board's next turn-loop step).
    void doRegenerateAction(std::function<int()> newType, std::function<void()> afterSpin = nullptr);
    void removeAnimationCallBack(engine::Node* node, int number);

protected:
    Candy() = default;
    ~Candy() override;

private:
    bool initBoardPiece(int row, int column, int type, bool key);
    bool initCollectCandy(int type, int count);
    bool initCollectKey(int count);
    void initCollectLabel();
    void setImageForType();
    void regenerate(int type, const std::function<void()>& afterSpin);

    int row = 0;
    int column = 0;
    int candyType = 0;
    int actionType = 100;
    int offsetRow = 0;
    int collectCount = -1;
    bool keyFlag = false;
    engine::Label* collectLabel = nullptr;   // child
    engine::Vec2 candyPosition;
};
