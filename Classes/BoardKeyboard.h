#pragma once
// Keyboard play on the board: the arrow keys move a visible cursor over the board's cells
// (over holes to the next cell), and Enter or Space taps the cell under it. A first tap
// selects the candy and a tap on a neighbour swaps the two, so the keyboard plays
// through the very touch handling a finger uses. Tab leaves the board for the screen's
// buttons (the keyboard focus) and an arrow key brings the cursor back.
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace engine {
class EventListenerKeyboard;
class FocusRing;
}
class PlayGameLayer;

class BoardKeyboard {
public:
    static BoardKeyboard* getInstance();
    // Listens to the director's keys before the keyboard focus does (again after
    // Director::reset(); once is enough).
    void install();
    void uninstall();
    // Uses one key on the play screen on top; false when it is not the board's.
    bool handleKey(engine::KeyCode code);
    // The cursor's cell on the board on screen; false when no board is on screen. The
    // cursor starts at the board's middle (row 4, column 3, or the nearest cell).
    bool cursor(int& row, int& column);
    bool isCursorShown() const;

private:
    BoardKeyboard() = default;
    PlayGameLayer* screenOnTop() const;
    bool follow(PlayGameLayer* screen);   // a new board: the cursor goes back to its start
    bool isCell(const PlayGameLayer* screen, int row, int column) const;
    void step(PlayGameLayer* screen, int dRow, int dColumn);
    void showCursor(PlayGameLayer* screen);
    engine::RefPtr<engine::EventListenerKeyboard> listener_;
    engine::RefPtr<engine::FocusRing> ring_;
    const PlayGameLayer* screen_ = nullptr;   // observed: the board the cursor is on
    int row_ = 0, column_ = 0;
};
