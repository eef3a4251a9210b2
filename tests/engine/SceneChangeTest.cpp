// The scene stack: push freezes, pop resumes unchanged, fades swap scenes half way,
// and overlapping requests never lose, repeat or show a stale scene.
#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::ProbeScene;
using enginetest::RecordingRenderer;

namespace {

// At this step a fade of one second takes 30 ticks, which the frame numbers below rely on.
constexpr float kFrame = 1.f / 30.f;

// Something that changes on every tick while it runs: a timer, an action, a touch ear.
struct Activity {
    Node* node;
    int beats = 0;
    int touches = 0;

    // The call-backs capture this, so an Activity must stay where it was built, uncopied, for as
    // long as its node can still call them.
    explicit Activity(Scene* scene) {
        node = Node::create();
        scene->addChild(node);
        node->schedule([this](float) { ++beats; }, 0.1f, "beat");
        // 100 units a second, or 10 for a tick of 0.1 s; the move ends after 2 s.
        node->runAction(MoveBy::create(2.f, Vec2(200, 0)));
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++touches;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    }
};

}  // namespace

class SceneChange : public EngineTest {
protected:
    // Only queues the touch; listeners hear it in the next tick.
    void touchDown(int id = 0) {
        director()->queueInput({Director::InputKind::TOUCH_DOWN, id, Vec2(10, 10)});
    }
};

TEST_F(SceneChange, PushedOverSceneFreezesAndResumesUnchanged) {
    Scene* below = Scene::create();
    director()->runWithScene(below);
    Activity activity(below);
    advance(0.5, 0.1f);
    touchDown(1);
    tick(0.1f);
    // Five ticks from advance and one more make six beats of 0.1 s.
    ASSERT_EQ(activity.beats, 6);
    ASSERT_EQ(activity.touches, 1);
    float x = activity.node->getPositionX();

    director()->pushScene(Scene::create());
    tick(0.1f);  // the push takes effect at the end of this tick
    // Read after the push tick, not before it: the scene below still ran in that tick, as the
    // check of xAtPush against x confirms.
    int beats = activity.beats;
    float xAtPush = activity.node->getPositionX();
    // Longer than the whole 2 s move, so an action that was not frozen would have run to its end
    // by now.
    advance(3.0, 0.1f);
    touchDown(2);
    tick(0.1f);
    EXPECT_EQ(activity.beats, beats);
    EXPECT_EQ(activity.node->getPositionX(), xAtPush);
    EXPECT_EQ(activity.touches, 1);
    EXPECT_GT(xAtPush, x);

    director()->popScene();
    tick(0.1f);
    EXPECT_EQ(director()->getRunningScene(), below);
    advance(0.5, 0.1f);
    touchDown(3);
    tick(0.1f);
    // The pop takes effect at the end of its tick, so the scene has run for five ticks plus one
    // since: 6 beats and 60 units. The move has not reached its end of 200 yet, so it can still
    // cover the full distance.
    EXPECT_EQ(activity.beats, beats + 6);
    EXPECT_NEAR(activity.node->getPositionX(), xAtPush + 60.f, 1e-3);
    EXPECT_EQ(activity.touches, 2);
}

// The new scene is built (and sends whatever it sends) before the fade is even asked
// for; it enters when the fade starts, shows from the half-way point and is told the
// fade is over at its end; the old scene keeps running until then and is freed after.
TEST_F(SceneChange, FadeShowsTheOldSceneFirstAndTheNewSceneSecond) {
    auto* oldScene = ProbeScene::create(&journal, "old");
    director()->runWithScene(oldScene);
    Activity oldActivity(oldScene);
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);

    auto* newScene = ProbeScene::create(&journal, "new");
    // Attached before the scene is on stage, so its timer has to wait until the scene enters.
    Activity newActivity(newScene);
    director()->replaceScene(TransitionFade::create(1.f, newScene));
    EXPECT_FALSE(noted("new:enter"));  // nothing happens before the end of the tick
    tick(kFrame);
    EXPECT_TRUE(noted("new:enter"));
    // The two notes differ: enter comes when the fade starts, entered when it is over.
    EXPECT_FALSE(noted("new:entered"));
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(director()->getCurrentOrIncomingScene(), newScene);

    auto* fade = dynamic_cast<TransitionFade*>(director()->getRunningScene());
    // Stops the test here on failure, because fade is dereferenced from now on.
    ASSERT_NE(fade, nullptr);
    float oldX = oldActivity.node->getPositionX();
    int covers = 0;
    // 30 frames of fade: the first 14 show the old scene darkening.
    for (int frame = 1; frame <= 14; ++frame) {
        tick(kFrame);
        EXPECT_EQ(fade->getVisibleScene(), oldScene) << frame;
        director()->drawFrame();
        ASSERT_EQ(renderer.fills.size(), 1u);
        // Covers starts at 0 and follows the last alpha, so the very first frame must already
        // darken a little and each later one must darken more.
        EXPECT_GT(renderer.fills[0].color.a, covers);
        covers = renderer.fills[0].color.a;
    }
    EXPECT_GT(oldActivity.node->getPositionX(), oldX);  // still running under the fade
    EXPECT_GT(newActivity.beats, 0);                    // running, though hidden
    // Frame 15 of 30 is the half-way point, where the visible scene changes.
    tick(kFrame);
    EXPECT_EQ(fade->getVisibleScene(), newScene);
    touchDown();
    // Stops one frame short of the end, so the next checks see the last moment at which the fade
    // is still the running scene. The touch queued above is handled in frame 16.
    for (int frame = 16; frame <= 29; ++frame) tick(kFrame);
    EXPECT_FALSE(noted("old:exit"));
    EXPECT_EQ(director()->getRunningScene(), fade);
    EXPECT_EQ(oldActivity.touches + newActivity.touches, 0);  // input is off during the fade
    // Frame 30 ends the fade: the old scene exits, the new one is told it has entered, and it
    // becomes the running scene itself.
    tick(kFrame);
    EXPECT_EQ(director()->getRunningScene(), newScene);
    EXPECT_TRUE(noted("new:entered"));
    EXPECT_TRUE(noted("old:exit"));
    director()->drawFrame();
    EXPECT_TRUE(renderer.fills.empty());
    tick(kFrame);
    EXPECT_TRUE(noted("old:gone"));
    EXPECT_EQ(journal.front(), "old:built");
    // Iterators into one vector compare by position. If new:built were missing, find would return
    // the end and the comparison would fail.
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "new:built") < std::find(journal.begin(), journal.end(), "new:enter"), true);
    touchDown();
    tick(kFrame);
    // Exactly one: the touch made during the fade was dropped, not kept for later.
    EXPECT_EQ(newActivity.touches, 1);
    director()->setRenderer(nullptr);
}

TEST_F(SceneChange, TouchDownWhenAFadeStartsIsCancelled) {
    Scene* first = Scene::create();
    director()->runWithScene(first);
    // Collects one letter for each call: b for began, c for cancelled, e for ended.
    std::string seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        seen += "b";
        return true;
    };
    l->onTouchCancelled = [&](Touch*, Event*) { seen += "c"; };
    l->onTouchEnded = [&](Touch*, Event*) { seen += "e"; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, first);
    touchDown(5);
    tick(kFrame);
    director()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    tick(kFrame);
    // The finger lifts after the fade has started. The claim was already ended by the cancel, so
    // no e follows.
    director()->queueInput({Director::InputKind::TOUCH_UP, 5, Vec2(10, 10)});
    tick(kFrame);
    EXPECT_EQ(seen, "bc");
}

TEST_F(SceneChange, TwoReplacesInOneTickTheLatestWins) {
    director()->runWithScene(ProbeScene::create(&journal, "a"));
    director()->replaceScene(TransitionFade::create(0.5f, ProbeScene::create(&journal, "b")));
    director()->replaceScene(ProbeScene::create(&journal, "c"));
    tick(kFrame);
    // Scene b is built but never enters, because the second request discards the waiting fade
    // together with the scene in it. The last request has no fade, so a exits and c is fully in
    // within a single tick.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:built", "a:enter", "a:entered", "b:built", "c:built", "a:exit",
                                                 "c:enter", "c:entered", "b:gone", "a:gone"}));
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(SceneChange, ReplaceDuringAFadeFinishesItFirst) {
    director()->runWithScene(ProbeScene::create(&journal, "a"));
    auto* b = ProbeScene::create(&journal, "b");
    director()->replaceScene(TransitionFade::create(1.f, b));
    tick(kFrame);
    // Well before the half-way point at 0.5 s, so b has entered but has not been shown yet when
    // the next request comes.
    advance(0.2, kFrame);
    auto* c = ProbeScene::create(&journal, "c");
    director()->replaceScene(TransitionFade::create(1.f, c));
    tick(kFrame);
    auto* fade = dynamic_cast<TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getInScene(), c);
    EXPECT_EQ(fade->getOutScene(), b);
    // b came in fully (and a left) before the fade to c began, with b as its old scene.
    std::vector<std::string> tail(journal.begin() + 4, journal.end());
    // The four notes skipped are a:built, a:enter, a:entered and b:built. c:built stands before
    // a:exit because replaceScene only files a request; the running fade is completed at the end
    // of the tick.
    EXPECT_EQ(tail, (std::vector<std::string>{"b:enter", "c:built", "a:exit", "b:entered", "c:enter", "a:gone"}));
    advance(1.0, kFrame);
    EXPECT_TRUE(noted("c:entered"));
    EXPECT_TRUE(noted("b:exit"));
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    EXPECT_FALSE(director()->isInTransition());
}

TEST_F(SceneChange, PopThenReplaceReplacesTheSceneUnderneath) {
    director()->runWithScene(ProbeScene::create(&journal, "base"));
    director()->pushScene(ProbeScene::create(&journal, "overlay"));
    // Lets the push take effect first, so the pop and the replace below meet a stack of two.
    tick(kFrame);
    journal.clear();
    director()->popScene();
    director()->replaceScene(TransitionFade::create(0.5f, ProbeScene::create(&journal, "next")));
    tick(kFrame);
    // Both requests are carried out in order within one tick. The base comes back fully before
    // next enters, so the fade has base as its old scene and the overlay is not involved.
    EXPECT_EQ(journal, (std::vector<std::string>{"next:built", "overlay:exit", "base:enter", "base:entered", "next:enter",
                                                 "overlay:gone"}));
    advance(0.6, kFrame);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    EXPECT_TRUE(noted("base:gone"));
    EXPECT_TRUE(noted("next:entered"));
}

TEST_F(SceneChange, PopWithNothingBelowIsRefused) {
    Scene* only = Scene::create();
    director()->runWithScene(only);
    director()->popScene();
    tick(kFrame);
    EXPECT_EQ(director()->getRunningScene(), only);
    // The refusal is reported in the log as well as leaving the scene in place.
    EXPECT_FALSE(logLines.empty());
}

TEST_F(SceneChange, ButtonHandlerReplacingTheSceneDuringItsOwnTouchIsSafe) {
    auto* first = ProbeScene::create(&journal, "first");
    director()->runWithScene(first);
    Node* button = Node::create();
    first->addChild(button);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchEnded = [&](Touch*, Event*) {
        // Takes away the node that the running listener is bound to, in the middle of that
        // listener's own call.
        button->removeFromParent();
        director()->replaceScene(ProbeScene::create(&journal, "second"));
        director()->replaceScene(ProbeScene::create(&journal, "third"));
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    director()->queueInput({Director::InputKind::TOUCH_DOWN, 0, Vec2(1, 1)});
    // Down and up are both queued before the tick, so the whole touch and the scene change it
    // causes fall into one tick.
    director()->queueInput({Director::InputKind::TOUCH_UP, 0, Vec2(1, 1)});
    tick(kFrame);
    EXPECT_TRUE(noted("first:gone"));
    EXPECT_TRUE(noted("second:gone"));
    // As with any two requests in a tick, the earlier scene is freed without ever entering.
    EXPECT_FALSE(noted("second:enter"));
    EXPECT_TRUE(noted("third:entered"));
}

TEST_F(SceneChange, InTheBackgroundNothingMoves) {
    Scene* s = Scene::create();
    director()->runWithScene(s);
    Activity activity(s);
    director()->stopAnimation();
    advance(0.0, 0.1f);
    // A full second passes in ticks, enough for ten beats if anything were running.
    for (int i = 0; i < 10; ++i) tick(0.1f);
    EXPECT_EQ(activity.beats, 0);
    EXPECT_EQ(director()->getTotalTime(), 0.0);
    director()->startAnimation();
    tick(0.1f);
    // Time spent stopped is not caught up: one tick gives one beat and a total of 0.1 s.
    EXPECT_EQ(activity.beats, 1);
    EXPECT_NEAR(director()->getTotalTime(), 0.1, 1e-6);
}
