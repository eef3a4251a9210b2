#pragma once
// The title screen: logo, a wobbling play button, rate / more / rank buttons and the
// music switch. Play leads to the world select screen.
#include "engine/Engine.h"

class MainMenuLayer : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MainMenuLayer* create();

    bool init() override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

    void menuPlayCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRateCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuMoreCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRankCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuMusicCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuMotionCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onPageStart();
    void onPageEnd();

    engine::Button* getMusicOnButton() const { return musicOnButton; }
    engine::Button* getMusicOffButton() const { return musicOffButton; }

protected:
    MainMenuLayer();
    ~MainMenuLayer() override;

private:
    void showMusicSwitch(bool on);
    void showMotionSwitch(bool full);

    engine::Button* musicOnButton = nullptr;   // child, shown while music is on
    engine::Button* musicOffButton = nullptr;  // child, shown while music is off
    engine::Button* motionFullButton = nullptr;     // child, shown while motion is full
    engine::Button* motionReducedButton = nullptr;  // child, shown while motion is reduced
    engine::RefPtr<engine::EventListenerKeyboard> keyListener;  // removed by the destructor
    bool leaving = false;  // play was released: one page end, one fade
};
