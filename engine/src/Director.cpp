/*
 * Drives the frame loop over a stack of scenes, whose top one is drawn. A tick delivers input and
 * finished texture loads, runs timers and then actions, and only then applies the queued replace,
 * push and pop requests, so call-backs do not lose their scene halfway through. While a fade runs,
 * the TransitionFade takes the old scene's place on the stack and holds both scenes; finishing it
 * puts the new scene there. The stack owns one reference to each scene on it, and ticks mostly
 * hand that reference to the autorelease pool, which is drained at the end. Input stays disabled
 * for the length of a fade.
 */
#include "engine/Director.h"

#include <algorithm>

#include "TickTime.h"
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TransitionFade.h"
#include "engine/View.h"

namespace engine {

namespace {

Director* g_director = nullptr;

// The design size when no view has been set (headless tests).
constexpr float kDefaultDesignWidth = 800.f;    // design units
constexpr float kDefaultDesignHeight = 1280.f;  // design units

// Outstanding image loads are delivered before a reset tears the scenes down, so no
// completion call-back can reach a freed screen afterwards. Bounded, because a
// call-back may start the next load.
constexpr int kResetLoadRounds = 16;

bool inStack(const std::vector<Scene*>& stack, const Scene* s) {
    return std::find(stack.begin(), stack.end(), s) != stack.end();
}

}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

// Unlike getInstance, this creates nothing, so it gives null before the first use and once the
// director has been destroyed.
Director* Director::existingInstance() { return g_director; }

Director::Director()
    : scheduler_(new Scheduler), actions_(new ActionManager), dispatcher_(new EventDispatcher) {}

Director::~Director() {
    // Scenes and pooled objects go while the scheduler, action manager and dispatcher still exist,
    // because leaving the stage and freeing nodes can call into them.
    teardownScenes();
    AutoreleasePool::instance().drain();
    if (view_) view_->release();
    view_ = nullptr;
    // The services below die with this object; nodes freed from here on must not
    // try to unregister from them.
    if (g_director == this) g_director = nullptr;
}

void Director::reset() {
    // With no director there are no scenes to tear down: only the caches and the pool are emptied,
    // and none is created.
    if (!g_director) {
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        AutoreleasePool::instance().drain();
        return;
    }
    Director* old = g_director;
    TextureCache* textures = TextureCache::getInstance();
    for (int i = 0; i < kResetLoadRounds && textures->pendingAsyncLoads() > 0; ++i)
        textures->processAsyncCompletions(true);

    // Holds the view across the delete below, which drops the old director's own reference.
    RefPtr<View> view(old->view_);
    Renderer* renderer = old->renderer_;
    bool deterministic = old->deterministic_;
    bool picturesSkipped = old->picturesSkipped_;
    std::function<void()> layoutHandler = std::move(old->layoutHandler_);
    // This flag lives outside the director, so deleting the old one would not clear it.
    detail::setTickInProgress(false);
    delete old;
    textures->removeAllTextures();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    AutoreleasePool::instance().drain();

    // Only the view, renderer, two settings and layout handler are carried over. Scenes, requests,
    // timers and actions are not.
    g_director = new Director();
    g_director->setView(view.get());
    g_director->renderer_ = renderer;
    g_director->deterministic_ = deterministic;
    g_director->picturesSkipped_ = picturesSkipped;
    g_director->layoutHandler_ = std::move(layoutHandler);
}

void Director::teardownScenes() {
    requests_.clear();
    // Top first: the running scene leaves the stage, the frozen ones below are cleaned.
    while (!stack_.empty()) {
        // Popped before it exits, so its call-backs no longer find it as the running scene. The
        // stack's reference keeps it alive until the release.
        Scene* s = stack_.back();
        stack_.pop_back();
        exitScene(s, true);
        s->release();
    }
}

// --- display ---

void Director::setView(View* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
    // Taking the new view's generation as seen keeps the swap itself from counting as a layout
    // change, so the handler is not called for it.
    if (view_) layoutSeen_ = view_->getLayoutGeneration();
}

void Director::noticeLayoutChange() {
    if (!view_ || view_->getLayoutGeneration() == layoutSeen_) return;
    // Several changes between two ticks give one call: going from generation 3 to 5 runs the
    // handler once. If the handler itself raises it to 6, the second assignment absorbs that too.
    layoutSeen_ = view_->getLayoutGeneration();
    if (layoutHandler_) layoutHandler_();
    // The handler may set the design resolution: that is part of this change.
    layoutSeen_ = view_->getLayoutGeneration();
}

// Fades are opened up into their two scenes, and scenes still waiting in requests are visited as
// well. The visitor must not change the stack or queue a request, since both lists are being
// iterated.
void Director::forEachScene(const std::function<void(Scene*)>& visit) const {
    auto one = [&visit](Scene* scene) {
        if (!scene) return;
        if (auto* fade = dynamic_cast<TransitionFade*>(scene)) {
            if (fade->getOutScene()) visit(fade->getOutScene());
            if (fade->getInScene()) visit(fade->getInScene());
            return;
        }
        visit(scene);
    };
    for (Scene* scene : stack_) one(scene);
    for (const SceneRequest& request : requests_) one(request.scene.get());
}

Size Director::getWinSize() const {
    if (view_) return view_->getDesignResolutionSize();
    return Size(kDefaultDesignWidth, kDefaultDesignHeight);
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

// --- frame loop ---

void Director::purgeCachedData() {
    TextureCache* textures = TextureCache::getInstance();
    const size_t before = textures->textureCount();
    textures->removeUnusedTextures();
    logInfo("Director: low memory: %zu of %zu cached textures dropped", before - textures->textureCount(), before);
}

void Director::tick(float dt) {
    // Nothing is consumed while animation is stopped: input and scene requests stay queued for the
    // next tick that runs.
    if (!animating_) return;
    if (dt < 0.f) dt = 0.f;
    noticeLayoutChange();
    detail::setTickInProgress(true);
    processInput();
    TextureCache::getInstance()->processAsyncCompletions(deterministic_);
    // Timers go before actions, so an action started by a timer is stepped in this same tick, for
    // just the part of it that was left.
    scheduler_->update(dt);
    actions_->update(dt);
    applySceneChange();
    detail::setTickInProgress(false);
    // Scenes let go by applySceneChange are freed here, after the last code that could still use
    // them in this tick.
    AutoreleasePool::instance().drain();
    totalTime_ += double(dt);
    ++frames_;
}

// Gives 0 when work is already waiting, otherwise the nearest deadline. With a timer due in 0.5 s,
// an action event in 0.2 s and a fade with 0.3 s left, the answer is 0.2.
double Director::timeToNextEvent() const {
    if (!animating_) return kNoActionEvent;
    if (!input_.empty() || !requests_.empty()) return 0.0;
    if (TextureCache::getInstance()->pendingAsyncLoads() > 0) return 0.0;
    double next = std::min(double(scheduler_->timeToNextEvent()), actions_->timeToNextEvent());
    if (auto* fade = dynamic_cast<TransitionFade*>(getRunningScene())) next = std::min(next, fade->timeLeft());
    return std::max(0.0, next);
}

void Director::drawFrame() {
    if (!renderer_) return;
    renderer_->beginFrame(Color4B(0, 0, 0, 255));
    // During a fade this visits the TransitionFade. With an empty stack the frame is still begun
    // and ended, leaving it black.
    if (Scene* s = getRunningScene()) s->visit(renderer_, AffineTransform::IDENTITY, DrawState());
    renderer_->endFrame();
}

// --- input ---

void Director::processInput() {
    std::vector<InputEvent> events;
    // Swapped out first, so input queued by a handler waits for the next tick and cannot disturb
    // this loop.
    events.swap(input_);
    Size win = getWinSize();
    for (const InputEvent& e : events) {
        // Frame pixels count down from the top, design units up from the bottom. Without a view
        // and with the default height of 1280, pixel row 100 becomes y = 1180.
        Vec2 at = view_ ? view_->frameToDesign(e.framePixel) : Vec2(e.framePixel.x, win.height - e.framePixel.y);
        switch (e.kind) {
            case InputKind::TOUCH_DOWN:
                dispatcher_->dispatchTouch(EventDispatcher::TouchPhase::BEGAN, e.id, at);
                break;
            case InputKind::TOUCH_MOVE:
                dispatcher_->dispatchTouch(EventDispatcher::TouchPhase::MOVED, e.id, at);
                break;
            case InputKind::TOUCH_UP:
                dispatcher_->dispatchTouch(EventDispatcher::TouchPhase::ENDED, e.id, at);
                break;
            case InputKind::TOUCH_CANCEL:
                dispatcher_->dispatchTouch(EventDispatcher::TouchPhase::CANCELLED, e.id, at);
                break;
            case InputKind::KEY_DOWN:
                dispatcher_->dispatchKey(e.key, true);
                break;
            case InputKind::KEY_UP:
                dispatcher_->dispatchKey(e.key, false);
                break;
        }
    }
}

// --- scenes ---

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back(); }

// During a fade getRunningScene gives the fade itself; this gives the scene being faded to.
Scene* Director::getCurrentOrIncomingScene() const {
    Scene* top = getRunningScene();
    if (auto* t = dynamic_cast<TransitionFade*>(top)) return t->getInScene();
    return top;
}

bool Director::isInTransition() const { return dynamic_cast<TransitionFade*>(getRunningScene()) != nullptr; }

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::runWithScene: no scene given (ignored)");
        return;
    }
    if (!stack_.empty() || !requests_.empty()) {
        logWarning("Director::runWithScene: a scene already runs; it is replaced at the end of the tick");
        replaceScene(scene);
        return;
    }
    // The stack's own reference. The first scene starts at once, without waiting for a tick, as
    // there is nothing running to replace.
    scene->retain();
    stack_.push_back(scene);
    // The first scene is built for the layout in effect now.
    if (view_) layoutSeen_ = view_->getLayoutGeneration();
    startScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::replaceScene: no scene given (ignored)");
        return;
    }
    // The latest request wins over a replace or push not applied yet: the scene it
    // named is never shown and is released with the request.
    if (!requests_.empty() && requests_.back().kind != RequestKind::POP) {
        // Only the scene changes, the kind stays: pushing A and then replacing it with B becomes a
        // push of B, with the running scene still underneath.
        requests_.back().scene = RefPtr<Scene>(scene);
        return;
    }
    // Reached with an empty queue or behind a pop. In the latter case the scene that the pop
    // uncovers is the one replaced.
    requests_.push_back({RequestKind::REPLACE, RefPtr<Scene>(scene)});
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::pushScene: no scene given (ignored)");
        return;
    }
    // Pushes are not merged: pushing A and then B puts both on the stack, with B on top.
    requests_.push_back({RequestKind::PUSH, RefPtr<Scene>(scene)});
}

void Director::popScene() { requests_.push_back({RequestKind::POP, RefPtr<Scene>()}); }

void Director::applySceneChange() {
    if (auto* t = dynamic_cast<TransitionFade*>(getRunningScene()))
        if (t->isFinished()) finishTransition();
    // Requests made while these are applied (a scene's onEnter asking for another
    // change) wait for the next tick.
    std::vector<SceneRequest> requests;
    requests.swap(requests_);
    for (const SceneRequest& r : requests) applyRequest(r);
}

void Director::applyRequest(const SceneRequest& request) {
    // Any change ends a running fade first: its new scene becomes the running one.
    if (isInTransition()) finishTransition();
    Scene* scene = request.scene.get();

    if (request.kind == RequestKind::POP) {
        // Two scenes are needed, so that one is left to run after the pop.
        if (stack_.size() <= 1) {
            logWarning("Director::popScene: no scene below the running one (ignored)");
            return;
        }
        // Touches are cancelled before the stack changes, so their listeners hear of it while
        // their scene is still on stage.
        dispatcher_->cancelAllTouches();
        Scene* top = stack_.back();
        stack_.pop_back();
        exitScene(top, true);
        // Passes the stack's reference to the pool, so pointers to the popped scene stay valid
        // until the tick's drain.
        top->autorelease();
        enterScene(stack_.back());
        return;
    }

    auto* fade = dynamic_cast<TransitionFade*>(scene);
    Scene* shown = fade ? fade->getInScene() : scene;
    // A scene may be on the stack only once, or it would be entered and cleaned up twice. For a
    // fade, its incoming scene is checked as well. Refusing one request does not stop the others
    // in the batch.
    if (inStack(stack_, scene) || inStack(stack_, shown)) {
        logWarning("Director: the scene asked for is already on the scene stack (ignored)");
        return;
    }

    if (request.kind == RequestKind::PUSH) {
        if (fade) {
            logWarning("Director::pushScene: a pushed scene does not fade; pushing its new scene directly");
            // The retain below then applies to the incoming scene; the stack takes no reference to
            // the fade.
            scene = shown;
        }
        dispatcher_->cancelAllTouches();
        // No cleanup here, unlike in a replace or pop: the scene must be able to enter again when
        // it is uncovered.
        if (!stack_.empty()) stack_.back()->onExit();  // frozen until popped
        scene->retain();
        stack_.push_back(scene);
        enterScene(scene);
        return;
    }

    // REPLACE
    dispatcher_->cancelAllTouches();
    Scene* old = stack_.empty() ? nullptr : stack_.back();
    scene->retain();
    if (fade) {
        // The old scene keeps running under the fade until it is over.
        fade->setOutScene(old);
        if (old) {
            // The fade takes over the old scene's slot, so the scenes below it keep their places.
            // The old scene gets no onExit yet; finishTransition does that.
            stack_.back() = fade;
            old->onExitTransitionDidStart();
            old->autorelease();  // the fade holds it now
        } else {
            stack_.push_back(fade);
        }
        startScene(fade);
        return;
    }
    if (old) {
        stack_.pop_back();
        // Without a fade the old scene leaves completely before the new one enters, so the two are
        // never on stage together through this path.
        exitScene(old, true);
        old->autorelease();
    }
    stack_.push_back(scene);
    enterScene(scene);
}

void Director::startScene(Scene* scene) {
    if (auto* fade = dynamic_cast<TransitionFade*>(scene)) {
        dispatcher_->cancelAllTouches();
        // Must be undone when the fade ends: finishTransition does it normally, exitScene when the
        // fade is torn down early.
        dispatcher_->setEnabled(false);  // no input while the picture changes
        fade->onEnter();                 // the new scene enters now, hidden
        return;
    }
    enterScene(scene);
}

void Director::enterScene(Scene* scene) {
    // A scene uncovered by a pop had its onExit when it was covered, so it enters again here. The
    // second call follows at once because there is no fade to wait for.
    if (!scene->isRunning()) scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::exitScene(Scene* scene, bool cleanup) {
    if (auto* fade = dynamic_cast<TransitionFade*>(scene)) {
        // Only the fade is on the stack, so its two scenes must be taken off stage through it. The
        // outgoing one is null when the fade started with no scene before it. The fade itself then
        // exits below like any other scene.
        for (Scene* s : {fade->getOutScene(), fade->getInScene()}) {
            if (!s) continue;
            if (s->isRunning()) s->onExit();
            if (cleanup) s->cleanup();
        }
        dispatcher_->setEnabled(true);
    }
    if (scene->isRunning()) scene->onExit();
    if (cleanup) scene->cleanup();
}

void Director::finishTransition() {
    auto* fade = dynamic_cast<TransitionFade*>(getRunningScene());
    if (!fade) return;
    Scene* in = fade->getInScene();
    Scene* out = fade->getOutScene();
    // The stack needs its own reference, separate from the one the fade holds and gives up when it
    // is freed.
    in->retain();
    stack_.back() = in;
    fade->onExit();
    if (out) {
        if (out->isRunning()) out->onExit();
        out->cleanup();
        // Clearing the fade's outgoing scene may drop the last reference. This retain carries the
        // scene over that call, and the autorelease balances it.
        out->retain();
        fade->setOutScene(nullptr);
        out->autorelease();
    }
    // Not freed now: this may run inside the fade's own update.
    fade->autorelease();
    dispatcher_->setEnabled(true);
    // The new scene normally entered when the fade began, so usually only the notice that the
    // transition is over remains.
    if (!in->isRunning()) in->onEnter();
    in->onEnterTransitionDidFinish();
}

}  // namespace engine
