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
    KEY_OTHER = 1000,
};

}  // namespace engine
