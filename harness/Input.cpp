/*
 * Builds input events one phase at a time and hands them to the Director's queue; a tap or back
 * press is two such calls in a row.
 */
#include "Input.h"

namespace harness {

void queueTouch(engine::Director::InputKind kind, float x, float y, int id) {
    engine::Director::InputEvent e{};
    e.kind = kind;
    e.id = id;
    e.framePixel = engine::Vec2(x, y);
    engine::Director::getInstance()->queueInput(e);
}

void queueTap(float x, float y, int id) {
    // Down goes in before up, with the same id, so the pair reads as one finger.
    queueTouch(engine::Director::InputKind::TOUCH_DOWN, x, y, id);
    queueTouch(engine::Director::InputKind::TOUCH_UP, x, y, id);
}

void queueKey(engine::Director::InputKind kind, engine::KeyCode key) {
    engine::Director::InputEvent e{};
    e.kind = kind;
    e.key = key;
    engine::Director::getInstance()->queueInput(e);
}

void queueBack() {
    queueKey(engine::Director::InputKind::KEY_DOWN, engine::KeyCode::KEY_BACK);
    queueKey(engine::Director::InputKind::KEY_UP, engine::KeyCode::KEY_BACK);
}

}  // namespace harness
