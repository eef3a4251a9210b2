#pragma once
// The one stage: the scene stack, the frame step, and the shared services.
//
// tick(dt) advances the game by exactly dt seconds: queued input first, then timers,
// then actions, then a pending scene change, then the frame-end release of the
// autorelease pool. Drawing is separate (drawFrame), so headless runs draw only when
// asked. The real loop feeds 1/30 s steps; tests feed any dt.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"

#include "engine/Geometry.h"
#include "engine/Touch.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TransitionFade;
class View;

class Director {
public:
    static Director* getInstance();
    // The instance if one exists, without making one (for destructors).
    static Director* existingInstance();
    // Tears down the scenes and every cache (tests use it between cases; the next
    // getInstance() starts afresh). The renderer, the view and the deterministic
    // flag stay set.
    static void reset();

    // --- display ---
    View* getView() const { return view_; }
    void setView(View* view);  // retains
    Size getWinSize() const;        // the design resolution
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }  // not owned
    Renderer* getRenderer() const { return renderer_; }

    // --- layout ---
    // Called at the start of the first tick after the view's frame, design resolution or
    // safe area changed (View::getLayoutGeneration), before that tick's input: the game
    // sets its design resolution again and lays every screen out anew. Kept by reset().
    void setLayoutChangedHandler(std::function<void()> handler) { layoutHandler_ = std::move(handler); }
    // Every scene that may be shown again: the scene stack (those frozen under a pushed
    // one too), both sides of a running fade, and changes asked for but not applied yet.
    void forEachScene(const std::function<void(Scene*)>& visit) const;

    // --- frame loop ---
    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }   // the app went to the background
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // At virtual time asynchronous loads complete within the tick that follows them.
    void setDeterministic(bool on) { deterministic_ = on; }
    bool isDeterministic() const { return deterministic_; }
    // Nothing this run draws will ever be seen (the bot at virtual time): work that only
    // makes pictures (effect sprites, the path of a move) may be left out, as long as what
    // the rules read, and the moment every action ends, stay the same.
    void setPicturesSkipped(bool on) { picturesSkipped_ = on; }
    bool arePicturesSkipped() const { return picturesSkipped_; }
    // The system is short of memory: the caches drop what no scene uses (textures only
    // the texture cache still holds). Sprite frames stay, since screens not yet built
    // look them up by name.
    void purgeCachedData();
    void tick(float dt);                 // does nothing while not animating
    void drawFrame();                    // draws the running scene (and a fade) if a renderer is set
    double getTotalTime() const { return totalTime_; }
    // Seconds until the next moment a tick must not step over: a timer firing, an action
    // running a call-back or ending, a fade ending; 0 while an image load is outstanding
    // (it completes on the next tick). Per-tick updates take any step. Between such
    // moments nothing but interpolation happens, so a virtual-time driver may cover the
    // time up to the next one in a single tick and still see every call-back in order.
    double timeToNextEvent() const;
    unsigned getTotalFrames() const { return frames_; }

    // --- scenes ---
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current tick; a TransitionFade is a scene too.
    // Asking again before it took effect: the latest request wins, and the scenes in
    // between are never shown (a replace right after a push replaces the pushed scene).
    // Asking while a fade runs finishes that fade first. Pushes and pops asked in one
    // tick apply in order. With a fade the new scene enters (onEnter) when the fade
    // starts, hidden until half way; onEnterTransitionDidFinish comes at its end, when
    // the old scene leaves and is released.
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);       // the running scene freezes below it (no fade)
    void popScene();                    // the scene below resumes unchanged; refused with one scene
    Scene* getRunningScene() const;
    // The scene being faded to while a transition runs, else the running scene.
    Scene* getCurrentOrIncomingScene() const;
    size_t getSceneStackSize() const { return stack_.size(); }
    bool isInTransition() const;
    bool hasPendingSceneChange() const { return !requests_.empty(); }
    // Completes a running fade at once: its new scene becomes the running scene.
    void finishTransition();

    // --- input (the platform and the automation interface feed the same queue) ---
    enum class InputKind { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP, TOUCH_CANCEL, KEY_DOWN, KEY_UP };
    struct InputEvent {
        InputKind kind;
        int id = 0;          // touch id
        Vec2 framePixel;     // touches: frame pixels, origin top-left
        KeyCode key = KeyCode::KEY_NONE;
    };
    void queueInput(const InputEvent& e) { input_.push_back(e); }
    void processInput();                 // called first by tick

    // --- services ---
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    ~Director();

private:
    Director();
    enum class RequestKind { REPLACE, PUSH, POP };
    struct SceneRequest {
        RequestKind kind;
        RefPtr<Scene> scene;
    };
    void applySceneChange();
    void applyRequest(const SceneRequest& request);
    void startScene(Scene* scene);
    void enterScene(Scene* scene);
    void exitScene(Scene* scene, bool cleanup);
    void teardownScenes();
    void noticeLayoutChange();

    View* view_ = nullptr;
    Renderer* renderer_ = nullptr;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::vector<Scene*> stack_;      // retained; back() is the running scene
    // Scene changes asked for during a tick, applied in order at its end.
    std::vector<SceneRequest> requests_;
    std::vector<InputEvent> input_;
    float interval_ = 1.f / 30.f;
    bool animating_ = true;
    bool deterministic_ = false;
    bool picturesSkipped_ = false;
    std::function<void()> layoutHandler_;
    unsigned layoutSeen_ = 0;   // the view's layout generation the scenes were laid out for
    double totalTime_ = 0.0;
    unsigned frames_ = 0;
};

}  // namespace engine
