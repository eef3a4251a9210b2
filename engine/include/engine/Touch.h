#pragma once
// A finger (or the mouse) on the screen, and the event that carries it.
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Node;

class Touch : public Ref {
public:
    Touch(int id, const Vec2& location, const Vec2& startLocation, const Vec2& previousLocation)
        : id_(id), location_(location), start_(startLocation), previous_(previousLocation) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }          // design units, y up
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }

private:
    int id_;
    Vec2 location_;
    Vec2 start_;
    Vec2 previous_;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // A listener may stop the event from reaching listeners further down.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

// Key codes of the key listener. The device's back key and Escape share code 6.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_ESCAPE = 6,
    KEY_BACKSPACE = 7,
    KEY_ENTER = 35,
    KEY_SPACE = 59,
    // Keyboard play on the desktop: moving a cursor or a focus, and scrolling lists.
    KEY_TAB = 100,
    KEY_LEFT_ARROW = 101,
    KEY_RIGHT_ARROW = 102,
    KEY_UP_ARROW = 103,
    KEY_DOWN_ARROW = 104,
    KEY_PG_UP = 105,
    KEY_PG_DOWN = 106,
    KEY_HOME = 107,
    KEY_END = 108,
    KEY_BACKTAB = 109,          // Shift+Tab
    // One notch of the mouse wheel, delivered as a key press (no release follows).
    KEY_WHEEL_UP = 120,
    KEY_WHEEL_DOWN = 121,
    KEY_OTHER = 1000,
};

}  // namespace engine
