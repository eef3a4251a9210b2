#pragma once
// A full-window node with overridable touch and key hooks. The hooks are only called
// through listeners the layer (or its subclass) registers, for example:
//   auto l = EventListenerTouchOneByOne::create();
//   l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
//   getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    virtual void onKeyPressed(KeyCode code, Event* event) {}
    virtual void onKeyReleased(KeyCode code, Event* event) {}

    static EventDispatcher* getEventDispatcher();

protected:
    Layer() = default;
};

}  // namespace engine
