#pragma once
// The title screen: logo, a wobbling play button, rate / more / rank buttons and the
// music switch. Play leads to the world select screen.
#include "ScreenLayer.h"

class MainMenuLayer : public ScreenLayer {
public:
    static engine::Scene* createScene();
    static MainMenuLayer* create();

    bool init() override;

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
    MainMenuLayer() = default;
    ~MainMenuLayer() override = default;
    void layoutScreen(const ScreenArea& area) override;
    // The menu stays; every release asks the host again.
    void onBackKey() override;

private:
    void showMusicSwitch(bool on);
    void showMotionSwitch(bool full);
    void showMotionCaption(bool reduced);

    engine::Button* musicOnButton = nullptr;   // child, shown while music is on
    engine::Button* musicOffButton = nullptr;  // child, shown while music is off
    engine::Button* motionFullButton = nullptr;     // child, shown while motion is full
    engine::Label* motionCaption = nullptr;         // child for a moment after the switch is pressed
    engine::Button* motionReducedButton = nullptr;  // child, shown while motion is reduced
    engine::Node* logo = nullptr;
    engine::Node* play = nullptr;      // the play button's waving grid
    engine::Button* rate = nullptr;
    engine::Button* more = nullptr;
    engine::Button* rank = nullptr;
};
