#pragma once
// A goal icon whose count has reached 0 shows a tick in the count's place: the player
// sees at a glance which goals are met. The label keeps its text ("0"), hidden.
#include "engine/Label.h"
#include "engine/Sprite.h"

constexpr const char* kGoalTickName = "goal_tick";

inline void showGoalMet(engine::Node* icon, engine::Label* count) {
    if (!icon || !count || icon->getChildByName(kGoalTickName)) return;
    engine::Sprite* tick = engine::Sprite::create("game/goal_tick.png");
    if (!tick) return;   // the count stays as it was
    count->setVisible(false);
    tick->setName(kGoalTickName);
    tick->setPosition(count->getPosition());
    icon->addChild(tick);
}
