#pragma once
// A touchable node. While touch is enabled and the widget runs, it owns a one-touch
// listener (scene-graph priority, swallowing) and reports its touches to the handler:
// BEGAN when a touch starts inside it, MOVED while it moves, ENDED when it lifts inside,
// CANCELLED when it lifts outside or the system cancels it. A widget inside a ListView
// lets a drag become a scroll: the list takes the touch over and the widget gets CANCELLED.
#include <functional>

#include "engine/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;
class Event;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;

    void addTouchEventListener(const TouchCallback& callback) { touchCallback_ = callback; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A widget that is not bright shows its disabled look (Button) and takes no touch.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setSwallowTouches(bool swallow);
    bool isHighlighted() const { return highlighted_; }

    // The touch point (design units, world) hits the widget's rectangle and every
    // clipping ancestor (a ListView) lets it through.
    virtual bool hitTest(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;

    // Used by ListView to take a touch over; the widget reports CANCELED.
    void cancelTouch();

protected:
    Widget();
    ~Widget() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onPressStateChanged() {}
    void report(TouchEventType type);

    bool highlighted_ = false;

private:
    void updateListener();
    // The list view this widget sits in, if any (the nearest one).
    class ListView* enclosingList() const;
    TouchCallback touchCallback_;
    EventListenerTouchOneByOne* listener_ = nullptr;  // retained
    bool touchEnabled_ = false;
    bool bright_ = true;
    bool swallow_ = true;
    bool touchActive_ = false;   // reporting this touch (not cancelled by a scroll)
    int touchId_ = -1;           // the claimed touch, until it ends
};

}  // namespace engine
