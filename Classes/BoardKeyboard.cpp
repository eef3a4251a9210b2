/*
 * Turns key presses into taps on the board of the play screen on top. A key from the listener
 * first has to find a usable screen, then the cursor is set up for that screen if it is a new one,
 * and only then does the key move the cursor or queue a tap at its cell's centre. The cursor's
 * cell is remembered apart from the ring that shows it, so the ring can be taken away and brought
 * back at the same place. Keys it does not use travel on to the later listeners.
 */
#include "BoardKeyboard.h"

#include <cstdlib>

#include "BoardConstants.h"
#include "MapGrid.h"
#include "PlayGameLayer.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FocusRing.h"
#include "engine/KeyboardFocus.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Before the keyboard focus (10), after the screens' own listeners.
constexpr int kListenerPriority = 5;
constexpr int kRingZOrder = 1 << 30;
constexpr int kStartRow = 4;
constexpr int kStartColumn = 3;

// A cell's square in the board node's units (cells are kCellSize apart from the origin).
Rect cellRect(int row, int column) {
    // Row 4, column 3 gives x 273, y 364 and a centre of (318.5, 409.5).
    return Rect(column * board::kCellSize, row * board::kCellSize, board::kCellSize, board::kCellSize);
}

}  // namespace

BoardKeyboard* BoardKeyboard::getInstance() {
    static BoardKeyboard instance;
    return &instance;
}

void BoardKeyboard::install() {
    // Drops an earlier listener first, so a second call does not make each key count twice.
    uninstall();
    listener_ = EventListenerKeyboard::create();
    listener_->onKeyPressed = [this](KeyCode code, Event* event) {
        // Only a used key is stopped; the others must still reach the keyboard focus, which
        // listens later.
        if (handleKey(code)) event->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(), kListenerPriority);
}

void BoardKeyboard::uninstall() {
    if (listener_) {
        // Asks for an existing director only, so that cleaning up does not create one.
        if (Director* director = Director::existingInstance()) director->getEventDispatcher()->removeEventListener(listener_.get());
        listener_ = nullptr;
    }
    if (ring_) ring_->removeFromParent();
    ring_ = nullptr;
    screen_ = nullptr;
}

PlayGameLayer* BoardKeyboard::screenOnTop() const {
    Director* director = Director::getInstance();
    PlayGameLayer* screen = PlayGameLayer::current();
    // During a transition the keys are not the board's, even if a play screen exists.
    if (!screen || !screen->isRunning() || director->isInTransition()) return nullptr;
    if (screen->getScene() != director->getRunningScene() || screen->getIsGameOver()) return nullptr;
    return screen;
}

bool BoardKeyboard::isCell(const PlayGameLayer* screen, int row, int column) const {
    if (!board::onBoard(row, column)) return false;
    TileMap cells;
    screen->cellTypes(cells);
    // A cell needs both a non-hole type and a grid node; a donut cell qualifies.
    return cells[row][column] != board::kCellHole && screen->gridAt(row, column) != nullptr;
}

bool BoardKeyboard::follow(PlayGameLayer* screen) {
    if (screen == screen_) return true;
    screen_ = screen;
    // The ring belongs to the former screen's scene; showCursor() attaches it to the new one.
    if (ring_) ring_->removeFromParent();
    // The middle, or the cell nearest to it.
    int bestDistance = -1;
    for (int r = 0; r < board::kRows; ++r)
        for (int c = 0; c < board::kColumns; ++c) {
            if (!isCell(screen, r, c)) continue;
            // Steps count double so that a single point can break ties in favour of up and left:
            // (4,2) and (5,3) score 2, (4,4) and (3,3) score 3. Between equal scores the first one
            // scanned stays, here (4,2).
            int d = std::abs(r - kStartRow) * 2 + std::abs(c - kStartColumn) * 2 + (r < kStartRow) + (c > kStartColumn);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                row_ = r;
                column_ = c;
            }
        }
    return bestDistance >= 0;
}

bool BoardKeyboard::cursor(int& row, int& column) {
    PlayGameLayer* screen = screenOnTop();
    // Asking can itself move the cursor, since follow() puts it at the start cell of a new board.
    if (!screen || !follow(screen)) return false;
    row = row_;
    column = column_;
    return true;
}

// After Tab the ring still exists but has no parent, so its existence alone proves nothing.
bool BoardKeyboard::isCursorShown() const { return ring_ && ring_->getParent() && ring_->getTarget(); }

// With (5,3) a hole and (6,3) a cell, one step up from (4,3) lands on row 6. If only holes follow
// up to the edge, row_ and column_ keep their values.
void BoardKeyboard::step(PlayGameLayer* screen, int dRow, int dColumn) {
    // Over holes to the next cell in that direction; at the edge the cursor stays.
    for (int r = row_ + dRow, c = column_ + dColumn; board::onBoard(r, c); r += dRow, c += dColumn) {
        if (isCell(screen, r, c)) {
            row_ = r;
            column_ = c;
            return;
        }
    }
}

void BoardKeyboard::showCursor(PlayGameLayer* screen) {
    // Takes the focus off any button; otherwise the next Enter would go to that button and not to
    // the cell.
    KeyboardFocus::getInstance()->setFocused(nullptr);
    if (!ring_) ring_ = FocusRing::create();
    ring_->setTarget(screen->getBoardNode(), cellRect(row_, column_));
    Scene* scene = screen->getScene();
    if (ring_->getParent() != scene) {
        // `ring_` holds its own reference, so the ring outlives the moment without a parent.
        ring_->removeFromParent();
        scene->addChild(ring_.get(), kRingZOrder);
    }
}

bool BoardKeyboard::handleKey(KeyCode code) {
    PlayGameLayer* screen = screenOnTop();
    if (!screen || !follow(screen)) return false;
    switch (code) {
        case KeyCode::KEY_UP_ARROW: step(screen, 1, 0); break;      // row 0 is the bottom row
        case KeyCode::KEY_DOWN_ARROW: step(screen, -1, 0); break;
        case KeyCode::KEY_LEFT_ARROW: step(screen, 0, -1); break;
        case KeyCode::KEY_RIGHT_ARROW: step(screen, 0, 1); break;
        case KeyCode::KEY_ENTER:
        case KeyCode::KEY_SPACE:
            // A focused button (reached with Tab) takes the press instead.
            if (KeyboardFocus::getInstance()->getFocused()) return false;
            // The first press only shows where the cursor is.
            if (isCursorShown()) {
                const Rect cell = cellRect(row_, column_);
                // The tap is given in world space, so the cell's centre is converted from board
                // units.
                KeyboardFocus::queueTap(screen->getBoardNode()->convertToWorldSpace(
                    Vec2(cell.getMidX(), cell.getMidY())));
            }
            break;
        case KeyCode::KEY_TAB:
        case KeyCode::KEY_BACKTAB:
            // Returning false lets the focus handle Tab as well. The cell is kept, so the next
            // arrow key steps on from it.
            if (ring_) ring_->removeFromParent();
            return false;
        default: return false;
    }
    showCursor(screen);
    return true;
}
