#pragma once
// The four worlds on one panel: unlocked ones in colour with their star counts, locked
// ones greyed and inert. Back returns to the main menu.
#include "ScreenLayer.h"

class SelectWorldScene : public ScreenLayer {
public:
    static engine::Scene* createScene();
    static SelectWorldScene* create();

    bool init() override;
    void initWorldInfo();

    void menuWorld1Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuWorld2Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuWorld3Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuWorld4Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuPreviousCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onPageStart();
    void onPageEnd();

protected:
    SelectWorldScene() = default;
    ~SelectWorldScene() override = default;
    void layoutScreen(const ScreenArea& area) override;
    void onBackKey() override;

private:
    void worldTouched(int world, engine::Ref* sender, engine::Widget::TouchEventType type);

    engine::Node* worlds = nullptr;   // the 800 x 800 panel of the four worlds
    engine::Node* back = nullptr;     // the back button's waving grid
};
