#pragma once
// The level list of one world: a scrolling list of its levels with their numbers,
// best scores, stars and new-level badges. Back returns to the world select screen.
#include "ScreenLayer.h"
#include "StageInfo.h"

class StageScene : public ScreenLayer {
public:
    static engine::Scene* createScene(int world);
    static StageScene* create();

    bool init() override;
    void setWorldIndex(int world);
    // Reads levels 1..count of the world; opens the first level when it reads locked.
    void loadStageInfo(StageInfo* records, int count);
    void initStageItem();

    void listItemTouchCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuPreviousCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onPageStart();
    void onPageEnd();

    int getWorldIndex() const { return worldIndex; }
    engine::ListView* getListView() const { return listView; }

protected:
    StageScene() = default;
    ~StageScene() override = default;
    void layoutScreen(const ScreenArea& area) override;
    void onBackKey() override;

private:
    void leaveToWorlds();

    int worldIndex = 0;
    engine::ListView* listView = nullptr;  // child of the layer
    engine::Node* back = nullptr;          // the back button's waving grid
};
