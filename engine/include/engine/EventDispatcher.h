#pragma once
// Routes touches and keys to listeners.
//
// Scene-graph listeners belong to a node and hear events only while that node is in
// the running scene, running and not paused; they are asked topmost first (the reverse
// of draw order). Fixed-priority listeners are asked after them, lowest priority first.
//
// One-touch-at-a-time listeners: onTouchBegan claims a touch by returning true; the
// claiming listener then gets moved/ended/cancelled for that touch id. A claiming
// listener that swallows stops the touch from reaching the listeners below it.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Touch.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;      // scene-graph listeners only
    int fixedPriority_ = 0;     // 0 means scene-graph priority
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow_ = false;
    std::vector<int> claimedTouches_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventDispatcher {
public:
    // The dispatcher retains each listener until it is removed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);  // priority != 0
    // Safe while dispatching: the listener hears nothing more from this moment on.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t listenerCount() const;

    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    // location in design units (y up). Called by the Director with queued input.
    void dispatchTouch(TouchPhase phase, int id, const Vec2& location);
    void dispatchKey(KeyCode code, bool pressed);
    // Ends every claimed touch with a cancel (used when the running scene changes).
    void cancelAllTouches();

    // While disabled (a fade is running) input is dropped.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    EventDispatcher();
    ~EventDispatcher();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
};

}  // namespace engine
