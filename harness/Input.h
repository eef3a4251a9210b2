#pragma once
// The input a player gives, built as the platform builds it: touches at frame pixels
// (origin top-left) and key presses, queued for the next frame. Nothing here runs a
// frame; the caller decides when time moves.
#include "engine/Director.h"

namespace harness {

// One touch phase of finger `id` at a frame pixel.
void queueTouch(engine::Director::InputKind kind, float x, float y, int id = 0);
// Down and up at once, at one point.
void queueTap(float x, float y, int id = 0);
// One key phase.
void queueKey(engine::Director::InputKind kind, engine::KeyCode key);
// A back-key press and release.
void queueBack();

}  // namespace harness
