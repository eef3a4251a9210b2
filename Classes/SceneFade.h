#pragma once
// Every change of screen replaces the running scene through a fade; the pause overlay is
// the one screen pushed and popped without one.
#include "engine/Engine.h"

constexpr float kSceneFadeTime = 0.5f;   // seconds: a change of screen
constexpr float kLongFadeTime = 1.0f;    // seconds: into a level from its goals page, and a
                                         // result page's retry and level list

// Replaces the running scene with `next` through a fade of `seconds`.
void fadeToScene(engine::Scene* next, float seconds = kSceneFadeTime);
