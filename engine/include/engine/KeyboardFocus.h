#pragma once
// Keyboard play on the screens of buttons. The arrow keys and Tab (Shift+Tab back) move a
// visible focus between the buttons of the screen on top; Enter or Space presses the
// focused one with a tap at its centre, put into the director's input queue like a
// click, so a button behaves exactly as under the mouse. The back key is left to the
// screens. A screen that uses these keys itself (the board) hears them first and stops
// the ones it used.
//
// "The screen on top" is the last-drawn layer that holds buttons: a dialog added over a
// page takes the focus, and the page below it gets none.
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace engine {

class EventListenerKeyboard;
class FocusRing;
class Node;
class Widget;

class KeyboardFocus {
public:
    static KeyboardFocus* getInstance();
    // Listens to the director's keys (again after Director::reset(); once is enough).
    void install();
    void uninstall();

    // The buttons that can take the focus now, in reading order (top to bottom, then
    // left to right).
    std::vector<Widget*> focusableWidgets() const;
    // The focused button, or nullptr while no focus is shown (none was asked for on this
    // screen, or the button went away).
    Widget* getFocused() const;
    void setFocused(Widget* widget);   // nullptr hides the focus
    // Uses one key; false when it is not a focus key or there is nothing to focus.
    bool handleKey(KeyCode code);

    // A tap (touch down and up) at a point of the running scene, through the input queue.
    static void queueTap(const Vec2& worldPoint);

private:
    KeyboardFocus() = default;
    void move(KeyCode direction);
    void show(Widget* widget);
    RefPtr<EventListenerKeyboard> listener_;
    RefPtr<Widget> focused_;
    RefPtr<FocusRing> ring_;
};

}  // namespace engine
