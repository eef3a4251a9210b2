/*
 * Throws small candy sprites from one point under a holder node, which the caller adds to its own
 * tree. Each piece draws its size, turn and path from a generator seeded by the caller, so the
 * same seed repeats the burst. Pieces remove themselves when their actions end, and the holder
 * follows on its own timer.
 */
#include "Confetti.h"

#include <random>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr int kPieces = 48, kPiecesReduced = 16;
// A piece lasts at most 0.12 + 1.6 * 1.25 = 2.12 seconds, and the holder waits 1.6 * 1.4 + 0.2 =
// 2.44, so it cuts no piece short.
constexpr float kTime = 1.6f;

void removeNode(Node* node) { node->removeFromParentAndCleanup(true); }

}  // namespace

Node* makeSugarBurst(const Vec2& from, float spread, unsigned seed, bool reducedMotion) {
    if (Director::getInstance()->arePicturesSkipped()) return nullptr;
    Node* burst = Node::create();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    const int count = reducedMotion ? kPiecesReduced : kPieces;
    for (int i = 0; i < count; ++i) {
        char name[32];
        // The six pictures take turns: 16 pieces use pictures 1 to 4 three times and 5 and 6
        // twice.
        std::snprintf(name, sizeof name, "candy%d.png", 1 + i % 6);
        Sprite* piece = Sprite::createWithSpriteFrameName(name);
        if (!piece) continue;
        piece->setPosition(from);
        piece->setScale(0.25f + 0.2f * unit(random));
        piece->setRotation(360.f * unit(random));
        burst->addChild(piece);
        // up and out along an arc, then down past where it started, turning and fading
        const float side = (unit(random) - 0.5f) * spread;
        const float height = spread * (0.25f + 0.35f * unit(random));
        const float fall = spread * (0.35f + 0.4f * unit(random));
        const float time = kTime * (0.75f + 0.5f * unit(random));
        const float delay = 0.12f * unit(random);
        FiniteTimeAction* path = reducedMotion
                                     ? static_cast<FiniteTimeAction*>(MoveBy::create(time, Vec2(side * 0.5f, -fall * 0.3f)))
                                     : static_cast<FiniteTimeAction*>(JumpBy::create(time, Vec2(side, -fall), height, 1));
        piece->runAction(Sequence::create(
            DelayTime::create(delay),
            Spawn::create(path, RotateBy::create(time, (unit(random) - 0.5f) * 720.f),
                          Sequence::create(DelayTime::create(time * 0.6f), FadeTo::create(time * 0.4f, 0))),
            CallFuncN::create(removeNode)));
    }
    // the holder goes once its last piece has
    burst->runAction(Sequence::create(DelayTime::create(kTime * 1.4f + 0.2f), CallFuncN::create(removeNode)));
    return burst;
}
