#pragma once
// The rate prompt laid over the win page: a mask with a dialog holding a rate and a
// close button. It takes every touch its buttons do not, so the page below is inert.
#include "ScreenLayer.h"
#include "engine/Engine.h"

class MaskScene : public engine::Layer {
public:
    static MaskScene* create();

    bool init() override;
    // The mask over the whole screen, the dialog in the middle of the safe area.
    void place(const ScreenArea& area);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void menuCloseCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRateCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

protected:
    MaskScene();
    ~MaskScene() override;

private:
    engine::Sprite* mask = nullptr;
    engine::Sprite* dialog = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;  // removed by the destructor
};
