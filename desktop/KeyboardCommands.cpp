/*
 * Lets automation scripts play by keyboard and read back what a keyboard player would see. One
 * command feeds key events through the Director's input queue and runs frames so that they take
 * effect; the others build a JSON reply from the focus, the board cursor or the bot's choice.
 * Registering the commands also installs the two keyboard handlers, which have to be uninstalled
 * before the platform shuts down.
 */
#include "KeyboardCommands.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Automation.h"
#include "BoardKeyboard.h"
#include "BotPlayer.h"
#include "PlayGameLayer.h"
#include "engine/Director.h"
#include "engine/KeyboardFocus.h"
#include "engine/View.h"
#include "engine/Widget.h"

using engine::KeyCode;

namespace {

const std::map<std::string, KeyCode> kKeys = {
    {"left", KeyCode::KEY_LEFT_ARROW}, {"right", KeyCode::KEY_RIGHT_ARROW}, {"up", KeyCode::KEY_UP_ARROW},
    {"down", KeyCode::KEY_DOWN_ARROW}, {"enter", KeyCode::KEY_ENTER},       {"space", KeyCode::KEY_SPACE},
    {"tab", KeyCode::KEY_TAB},         {"backtab", KeyCode::KEY_BACKTAB},   {"pgup", KeyCode::KEY_PG_UP},
    {"pgdown", KeyCode::KEY_PG_DOWN},  {"home", KeyCode::KEY_HOME},         {"end", KeyCode::KEY_END},
    {"wheelup", KeyCode::KEY_WHEEL_UP}, {"wheeldown", KeyCode::KEY_WHEEL_DOWN}, {"back", KeyCode::KEY_BACK},
};

// Rounds to one decimal, so 12.34 becomes "12.3". snprintf cuts a longer text to fit the buffer
// and does not overrun it.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string pressCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) return automation::error("press expects one key name");
    auto key = kKeys.find(args[0]);
    if (key == kKeys.end()) return automation::error("press: unknown key " + automation::jsonEscape(args[0]));
    engine::Director* director = engine::Director::getInstance();
    // The braces give the fields that are not set below a defined value.
    engine::Director::InputEvent e{};
    e.key = key->second;
    e.kind = engine::Director::InputKind::KEY_DOWN;
    director->queueInput(e);
    // A wheel notch has no release.
    if (key->second != KeyCode::KEY_WHEEL_UP && key->second != KeyCode::KEY_WHEEL_DOWN) {
        // The same event is queued again with only its kind changed, so the release names the same
        // key as the press.
        e.kind = engine::Director::InputKind::KEY_UP;
        director->queueInput(e);
    }
    // Two frames: a key that taps (Enter on a button or on the board) queues the tap in
    // the frame that hears the key, and the tap lands in the next.
    automation::advance(2.0 / 30.0);
    return automation::ok();
}

// Frame-pixel box [left, top, width, height] of a node.
std::string box(const engine::Node* node) {
    engine::View* view = engine::Director::getInstance()->getView();
    const engine::Size& size = node->getContentSize();
    // The corner at full height is the top left, since y grows upwards in node space; b is the
    // bottom right.
    engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, size.height));
    engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, 0));
    if (view) {
        // Both corners are converted, not the size, so the box follows the view's scale and
        // offset. Corners (10,20) and (110,60) give [10.0,20.0,100.0,40.0].
        a = view->designToFrame(a);
        b = view->designToFrame(b);
    }
    return "[" + number(a.x) + "," + number(a.y) + "," + number(b.x - a.x) + "," + number(b.y - a.y) + "]";
}

std::string buttonsCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return automation::error("buttons takes no arguments");
    engine::KeyboardFocus* focus = engine::KeyboardFocus::getInstance();
    std::string list = "[";
    int focused = -1, i = 0;
    for (engine::Widget* w : focus->focusableWidgets()) {
        // Has to come before the next line, whose i++ both decides on the comma and moves to the
        // next index.
        if (w == focus->getFocused()) focused = i;
        list += std::string(i++ ? "," : "") + "{\"name\":" + automation::jsonEscape(w->getName()) + ",\"box\":" + box(w) + "}";
    }
    // focused is an index into the list, or null when no listed widget has the focus.
    return "{\"ok\":true,\"buttons\":" + list + "],\"focused\":" + (focused < 0 ? "null" : std::to_string(focused)) + "}";
}

std::string cursorCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return automation::error("cursor takes no arguments");
    int row = 0, column = 0;
    BoardKeyboard* keys = BoardKeyboard::getInstance();
    // A false return means there is no board; otherwise row and column have been filled in. A
    // hidden cursor still reports its cell, with shown set to false.
    if (!keys->cursor(row, column)) return automation::error("no board on screen");
    return "{\"ok\":true,\"row\":" + std::to_string(row) + ",\"column\":" + std::to_string(column) +
           ",\"shown\":" + (keys->isCursorShown() ? "true" : "false") + "}";
}

std::string hintCommand(const std::vector<std::string>& args) {
    if (!args.empty()) return automation::error("hint takes no arguments");
    PlayGameLayer* screen = PlayGameLayer::current();
    if (!screen || !screen->isRunning()) return automation::error("no play screen");
    bot::Swap swap;
    // Having no swap to offer is a valid answer, so the reply is ok with null; the error above is
    // for a missing or stopped play screen.
    if (!bot::chooseSwap(*screen, swap)) return "{\"ok\":true,\"swap\":null}";
    return "{\"ok\":true,\"swap\":[" + std::to_string(swap.row1) + "," + std::to_string(swap.column1) + "," +
           std::to_string(swap.row2) + "," + std::to_string(swap.column2) + "]}";
}

}  // namespace

// main calls this before the application launches, so the commands and handlers are in place when
// the first screen appears.
void registerKeyboardCommands() {
    engine::KeyboardFocus::getInstance()->install();
    BoardKeyboard::getInstance()->install();
    automation::registerCommand("press", pressCommand);
    automation::registerCommand("buttons", buttonsCommand);
    automation::registerCommand("cursor", cursorCommand);
    automation::registerCommand("hint", hintCommand);
}

// Undoes the installs in reverse order; the registered commands stay registered.
void stopKeyboardPlay() {
    BoardKeyboard::getInstance()->uninstall();
    engine::KeyboardFocus::getInstance()->uninstall();
}
