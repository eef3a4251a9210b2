/*
 * Replaces the running scene with the next through a timed fade.
 */
#include "SceneFade.h"

void fadeToScene(engine::Scene* next, float seconds) {
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(seconds, next));
}
