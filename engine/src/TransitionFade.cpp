/*
 * A scene that fades between two others through a solid colour. It holds a reference to both, and
 * its update advances the elapsed time from which the visible scene and the cover's opacity are
 * derived. Drawing lays the cover over the scene that time selects; the swap itself is left to the
 * Director.
 */
#include "engine/TransitionFade.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene) {
        logWarning("TransitionFade::create: no scene to fade to");
        return nullptr;
    }
    auto* t = new TransitionFade();
    if (!t->init(duration, scene, color)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionFade::init(float duration, Scene* scene, const Color3B& color) {
    if (!scene || !Scene::init()) return false;
    duration_ = std::max(0.f, duration);
    scene->retain();
    inScene_ = scene;
    color_ = color;
    return true;
}

TransitionFade::~TransitionFade() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

void TransitionFade::setOutScene(Scene* scene) {
    if (scene == outScene_) return;
    // Retained before the old scene is released, in case that one holds the last other reference
    // to it.
    if (scene) scene->retain();
    if (outScene_) outScene_->release();
    outScene_ = scene;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    // The new scene starts running with the fade, hidden until the second half, so
    // whatever it times from its start lines up with the fade.
    if (!inScene_->isRunning()) inScene_->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    unscheduleUpdate();
    Scene::onExit();
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // Summed steps can land a hair short of the duration; the tolerance ends the fade then, not a
    // tick later.
    if (elapsed_ >= double(duration_) - kActionTimeEpsilon) {
        elapsed_ = duration_;
        finished_ = true;  // the Director swaps the scenes at the end of the tick
    }
}

void TransitionFade::finish() {
    elapsed_ = duration_;
    finished_ = true;
    Director* d = Director::existingInstance();
    // A transition that is not the running scene is only marked finished.
    if (d && d->getRunningScene() == this) d->finishTransition();
}

Scene* TransitionFade::getVisibleScene() const {
    // With a duration of zero this is 0 >= 0, so the new scene shows at once.
    if (finished_ || elapsed_ >= double(duration_) * 0.5) return inScene_;
    return outScene_;
}

uint8_t TransitionFade::getCoverOpacity() const {
    if (finished_ || duration_ <= 0.f) return 0;
    double half = double(duration_) * 0.5;
    // Darkens over the first half, clears over the second.
    double cover = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    cover = std::min(1.0, std::max(0.0, cover));
    // For a duration of 1, elapsed 0.25 gives 0.25 / 0.5 = 0.5, then 127.5 + 0.5 = 128; elapsed
    // 0.75 gives 128 too.
    return uint8_t(cover * 255.0 + 0.5);
}

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawState& state) {
    if (Scene* s = getVisibleScene()) s->visit(renderer, parentTransform, state);
    uint8_t cover = getCoverOpacity();
    if (renderer && cover > 0)
        renderer->fillRect(getContentSize(), parentTransform, Color4B(color_.r, color_.g, color_.b, cover));
}

}  // namespace engine
