#pragma once
// The rate prompt laid over the win page: a mask with a dialog holding a rate and a
// close button. It takes every touch its buttons do not, so the page below is inert.
#include "engine/Engine.h"

class MaskScene : public engine::Layer {
public:
    static MaskScene* create();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void menuCloseCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void menuRateCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

protected:
    MaskScene();
    ~MaskScene() override;

private:
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;  // removed by the destructor
};
