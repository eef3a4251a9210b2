#pragma once
// The four worlds on one panel: unlocked ones in colour with their star counts, locked
// ones greyed and inert. Back returns to the main menu.
#include "engine/Engine.h"

class SelectWorldScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static SelectWorldScene* create();

    bool init() override;
    void initWorldInfo();
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

    void menuWorld1Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuWorld2Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuWorld3Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuWorld4Callback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuPreviousCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onPageStart();
    void onPageEnd();

protected:
    SelectWorldScene();
    ~SelectWorldScene() override;

private:
    void worldTouched(int world, engine::Ref* sender, engine::Widget::TouchEventType type);

    engine::RefPtr<engine::EventListenerKeyboard> keyListener;  // removed by the destructor
    bool leaving = false;  // a way out was taken: one page end, one fade
};
