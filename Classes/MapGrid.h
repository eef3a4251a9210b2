#pragma once
// One cell of the board: its background by cell type, the layers and the donut it loses
// when cleared, the mark of the piece on it, and its part of the board's outline. The
// same class is the goal icon of a cell goal.
#include "engine/Engine.h"

class MapGrid : public engine::Sprite {
public:
    static MapGrid* create(int row, int column, int type, int borderType);
    static MapGrid* createCollectMap(int mapType, int count);

    bool initGrid(int row, int column, int type, int borderType);
    bool initGrid(int type, int count);
    bool initGridSprite(int type);
    bool initCollectGridSprite(int type);
    void initCollectLabel();

    engine::Vec2 getGridPosition() const { return gridPosition; }
    int getType() const { return type; }
    int getRow() const { return row; }
    int getColumn() const { return column; }
    int getBorderType() const { return borderType; }
    void setActionType(int code) { actionType = code; }
    int getActionType() const { return actionType; }
    int getCollectCount() const { return collectCount; }
    engine::Label* getCollectLabel() const { return collectLabel; }

    // Cleared, and now of `newType` (as the match says): a layered cell shows the layer
    // it lost with a flip, a donut cell loses its donut.
    void doBackgroundAction(int newType);
    void changeBackground();
    void collecting(int count = 1);   // `count` fewer to collect, never below 0
    void setCollectCount(int count);  // goal icons: the count the match holds
    bool isCollectSuccess() const { return collectCount == 0; }

    // The outline (see BoardOutline.h for how the flags and the border type are chosen).
    void setInnerBorder(bool leftTop, bool rightTop, bool rightBottom, bool leftBottom);
    bool hasInnerLeftTop() const { return innerLeftTop; }
    bool hasInnerRightTop() const { return innerRightTop; }
    bool hasInnerRightBottom() const { return innerRightBottom; }
    bool hasInnerLeftBottom() const { return innerLeftBottom; }
    void initBorder();

    void createLeftTopBorder();
    void createTopBorder();
    void createTopRightBorder();
    void createRightBorder();
    void createRightBottomBorder();
    void createBottomBorder();
    void createBottomLeftBorder();
    void createLeftBorder();
    void createLeftTopRightBorder();
    void createRightBottomLeftBorder();
    void createBottomLeftTopBorder();
    void createTopRightBottomBorder();
    void createLTRBBorder();
    void createLeftRightBorder();
    void createTopBottomBorder();
    void createInnerLeftTopBorder();
    void createInnerRightTopBorder();
    void createInnerRightBottomBorder();
    void createInnerLeftBottomBorder();

protected:
    MapGrid() = default;
    ~MapGrid() override;

private:
    const char* plainImage() const;

    int row = 0;
    int column = 0;
    int type = 0;          // a tile code outside 0-5 is not stored: the cell stays a hole
    int borderType = 16;
    int actionType = 100;
    bool innerLeftTop = false;
    bool innerRightTop = false;
    bool innerLeftBottom = false;
    bool innerRightBottom = false;
    int collectCount = -1;
    engine::Label* collectLabel = nullptr;   // child
    engine::Vec2 gridPosition;
};
