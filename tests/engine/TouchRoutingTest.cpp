// Touch and key routing: topmost first, swallowing, claims, and who hears at all.
#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// A listener on a node that records what it hears.
struct Ear {
    std::string name;
    std::vector<std::string>* heard;
    EventListenerTouchOneByOne* listener = nullptr;

    // The handlers capture this and write through the heard pointer, so an Ear must not be copied
    // or moved while its listener is in use. The listener pointer stays open to the tests, which
    // swap handlers or disable it after registration.
    Ear(const std::string& n, std::vector<std::string>* h, Node* node, bool claim, bool swallow)
        : name(n), heard(h) {
        listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The return value decides who gets the rest of the touch: true claims it, and then moved,
        // ended or cancelled come here too.
        listener->onTouchBegan = [this, claim](Touch* t, Event*) {
            heard->push_back(name + ":began" + std::to_string(t->getID()));
            return claim;
        };
        listener->onTouchMoved = [this](Touch* t, Event*) { heard->push_back(name + ":moved" + std::to_string(t->getID())); };
        listener->onTouchEnded = [this](Touch* t, Event*) { heard->push_back(name + ":ended" + std::to_string(t->getID())); };
        listener->onTouchCancelled = [this](Touch* t, Event*) {
            heard->push_back(name + ":cancelled" + std::to_string(t->getID()));
        };
        // Without a node the listener is made but not registered.
        if (node)
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
};

}  // namespace

class TouchRouting : public EngineTest {
protected:
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    // Goes straight to the dispatcher instead of the input queue, so the result can be checked at
    // once without a tick.
    void touch(EventDispatcher::TouchPhase phase, int id = 0) { dispatcher()->dispatchTouch(phase, id, Vec2(10, 10)); }
    std::vector<std::string> heard;
};

// One combination of what the upper listener does, and whether the lower one then hears the touch
// begin.
struct SwallowCase {
    const char* name;
    bool upperClaims;
    bool upperSwallows;
    bool lowerHearsBegan;
};

class Swallowing : public TouchRouting, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(Swallowing, ATouchReachesTheLowerNodeOnlyWhenTheUpperOneLetsItThrough) {
    const SwallowCase& c = GetParam();
    Scene* scene = runScene();
    Node* lower = Node::create();
    Node* upper = Node::create();
    scene->addChild(lower, 0);
    scene->addChild(upper, 1);
    // The lower ear claims whatever reaches it, so it hears the end exactly when it heard the
    // beginning.
    Ear low("low", &heard, lower, true, true);
    Ear up("up", &heard, upper, c.upperClaims, c.upperSwallows);
    touch(EventDispatcher::TouchPhase::BEGAN);
    touch(EventDispatcher::TouchPhase::ENDED);
    // Built in the order of delivery: the upper ear comes first in both phases, and it hears the
    // end only if it claimed.
    std::vector<std::string> expected = {"up:began0"};
    if (c.lowerHearsBegan) expected.push_back("low:began0");
    if (c.upperClaims) expected.push_back("up:ended0");
    if (c.lowerHearsBegan) expected.push_back("low:ended0");
    EXPECT_EQ(heard, expected);
}

// It takes both a claim and the swallow setting to keep a touch from the lower node. In the row
// declines, swallowing is on but has no effect because the touch was not claimed.
INSTANTIATE_TEST_SUITE_P(Cases, Swallowing,
                         ::testing::Values(SwallowCase{"claimsAndSwallows", true, true, false},
                                           SwallowCase{"claimsWithoutSwallowing", true, false, true},
                                           SwallowCase{"declines", false, true, true},
                                           SwallowCase{"declinesWithoutSwallowing", false, false, true}),
                         [](const ::testing::TestParamInfo<SwallowCase>& info) { return std::string(info.param.name); });

TEST_F(TouchRouting, TopmostFirstInReverseDrawOrder) {
    Scene* scene = runScene();
    Node* back = Node::create();
    Node* front = Node::create();
    Node* child = Node::create();
    Node* under = Node::create();
    scene->addChild(back, 0);
    scene->addChild(front, 0);  // later sibling: above `back`
    back->addChild(child);      // above its parent, below `front`
    back->addChild(under, -1);  // drawn before its parent
    // None of the ears here claims, so although all are set to swallow, the touch travels the
    // whole way and shows the full order.
    Ear e1("back", &heard, back, false, true);
    Ear e2("under", &heard, under, false, true);
    Ear e3("front", &heard, front, false, true);
    Ear e4("child", &heard, child, false, true);
    Ear e5("scene", &heard, scene, false, true);
    auto* fixed = EventListenerTouchOneByOne::create();
    fixed->onTouchBegan = [&](Touch*, Event*) {
        heard.push_back("fixed");
        return false;
    };
    // At priority 1 this listener comes after all those bound to nodes.
    dispatcher()->addEventListenerWithFixedPriority(fixed, 1);
    touch(EventDispatcher::TouchPhase::BEGAN);
    // Drawing goes scene, under, back, child, front; hearing is the exact reverse.
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began0", "child:began0", "back:began0", "under:began0",
                                               "scene:began0", "fixed"}));

    // A higher z lifts a whole subtree above later siblings.
    heard.clear();
    // With z 2 against 0, back and what hangs below it are drawn after front, so its topmost child
    // is now asked first.
    back->setLocalZOrder(2);
    touch(EventDispatcher::TouchPhase::BEGAN);
    EXPECT_EQ(heard.front(), "child:began0");
}

TEST_F(TouchRouting, OnlyNodesOnStageAwakeAndVisibleHear) {
    Scene* scene = runScene();
    Node* offStage = Node::create();
    Node* paused = Node::create();
    Node* hiddenParent = Node::create();
    Node* hiddenChild = Node::create();
    Node* awake = Node::create();
    // The node never joins the tree, so the test keeps its own reference until the end.
    offStage->retain();
    scene->addChild(paused);
    scene->addChild(hiddenParent);
    hiddenParent->addChild(hiddenChild);
    scene->addChild(awake);
    paused->pause();
    hiddenParent->setVisible(false);
    // Each silent ear has a single reason: no place in the tree, a paused node, a hidden parent,
    // or a disabled listener. None claims, so no ear is silent merely because another took the
    // touch.
    Ear a("off", &heard, offStage, false, false);
    Ear b("paused", &heard, paused, false, false);
    Ear c("hidden", &heard, hiddenChild, false, false);
    Ear d("awake", &heard, awake, false, false);
    // Sits on the same node as the ear that does hear, so only the disabled setting can keep it
    // quiet.
    Ear e("disabled", &heard, awake, false, false);
    e.listener->setEnabled(false);
    touch(EventDispatcher::TouchPhase::BEGAN);
    EXPECT_EQ(heard, (std::vector<std::string>{"awake:began0"}));
    offStage->release();
}

TEST_F(TouchRouting, TheRestOfATouchGoesToItsClaimerOnly) {
    Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Ear lowEar("a", &heard, a, true, true);
    // b claims touch 1 only.
    Ear topEar("b", &heard, b, false, true);
    // Replaces just the began handler; those for moved, ended and cancelled set by Ear remain.
    topEar.listener->onTouchBegan = [&](Touch* t, Event*) {
        heard.push_back("b:began" + std::to_string(t->getID()));
        return t->getID() == 1;
    };
    // b lies above a, being the later sibling, and takes touch 1 with swallowing on, so a never
    // hears of it. Touch 2 is declined by b and claimed by a. Claims are kept for each touch id,
    // so the mixed order of the moves does not matter.
    touch(EventDispatcher::TouchPhase::BEGAN, 1);
    touch(EventDispatcher::TouchPhase::BEGAN, 2);
    touch(EventDispatcher::TouchPhase::MOVED, 2);
    touch(EventDispatcher::TouchPhase::MOVED, 1);
    touch(EventDispatcher::TouchPhase::ENDED, 1);
    touch(EventDispatcher::TouchPhase::CANCELLED, 2);
    touch(EventDispatcher::TouchPhase::MOVED, 2);  // over: nobody hears it
    EXPECT_EQ(heard, (std::vector<std::string>{"b:began1", "b:began2", "a:began2", "a:moved2", "b:moved1", "b:ended1",
                                               "a:cancelled2"}));
}

TEST_F(TouchRouting, ATouchKnowsWhereItStartedAndWhereItWas) {
    runScene();
    auto* l = EventListenerTouchOneByOne::create();
    std::vector<Vec2> seen;
    l->onTouchBegan = [&](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        // Three points for each move: start, previous, current.
        seen.push_back(t->getStartLocation());
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getLocation());
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    dispatcher()->dispatchTouch(EventDispatcher::TouchPhase::BEGAN, 0, Vec2(1, 1));
    dispatcher()->dispatchTouch(EventDispatcher::TouchPhase::MOVED, 0, Vec2(2, 2));
    dispatcher()->dispatchTouch(EventDispatcher::TouchPhase::MOVED, 0, Vec2(5, 3));
    // The start stays at (1, 1) while the previous point follows along. In the first move it
    // equals the start; in the second it is (2, 2), where the first move ended.
    EXPECT_EQ(seen, (std::vector<Vec2>{{1, 1}, {1, 1}, {2, 2}, {1, 1}, {2, 2}, {5, 3}}));
}

TEST_F(TouchRouting, RemovingListenersDuringADispatchIsSafe) {
    Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Ear lower("a", &heard, a, true, true);
    Ear upper("b", &heard, b, false, true);
    // The upper handler removes itself and the lower listener, and frees its node.
    upper.listener->onTouchBegan = [&](Touch*, Event*) {
        heard.push_back("b:began");
        // The lower listener is next in line for this very touch, so it must be passed over
        // although the dispatch began while it was still registered.
        dispatcher()->removeEventListener(lower.listener);
        dispatcher()->removeEventListener(upper.listener);
        // The node is let go in the tick that follows, after this handler has returned.
        b->removeFromParent();
        // Declining sends the touch onwards, so only the removal can explain why a hears nothing.
        return false;
    };
    touch(EventDispatcher::TouchPhase::BEGAN);
    tick();
    // A second touch after the node is gone finds nobody to call.
    touch(EventDispatcher::TouchPhase::BEGAN);
    EXPECT_EQ(heard, (std::vector<std::string>{"b:began"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(TouchRouting, CancelAllEndsEveryClaimWithACancel) {
    Scene* scene = runScene();
    Ear ear("s", &heard, scene, true, true);
    // Two fingers are down on the same listener, each with its own claim.
    touch(EventDispatcher::TouchPhase::BEGAN, 3);
    touch(EventDispatcher::TouchPhase::BEGAN, 4);
    dispatcher()->cancelAllTouches();
    // The claims are gone after the cancel, so this late end is delivered to nobody.
    touch(EventDispatcher::TouchPhase::ENDED, 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"s:began3", "s:began4", "s:cancelled3", "s:cancelled4"}));
}

TEST_F(TouchRouting, KeysReachKeyListenersOnPressAndRelease) {
    Scene* scene = runScene();
    Node* layer = Node::create();
    scene->addChild(layer);
    auto* keys = EventListenerKeyboard::create();
    std::vector<std::pair<int, bool>> got;
    keys->onKeyPressed = [&](KeyCode c, Event*) { got.push_back({int(c), true}); };
    keys->onKeyReleased = [&](KeyCode c, Event*) { got.push_back({int(c), false}); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
    // Keys take the input queue, so nothing is heard before the tick. Both events then arrive in
    // that one tick, in the order they were queued.
    director()->queueInput({Director::InputKind::KEY_DOWN, 0, Vec2(), KeyCode::KEY_BACK});
    director()->queueInput({Director::InputKind::KEY_UP, 0, Vec2(), KeyCode::KEY_BACK});
    tick();
    // The 6 is the value of KEY_BACK as an int.
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}}));
}

TEST_F(TouchRouting, QueuedTouchesArriveInDesignUnits) {
    auto* view = View::createWithFrameSize("test", Size(400, 640));
    // 800 by 1280 has the same proportions as the frame of 400 by 640, so the scale is 2 on both
    // axes and the policy has nothing to crop.
    view->setDesignResolutionSize(800, 1280, ResolutionPolicy::NO_BORDER);
    director()->setView(view);
    runScene();
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 at;
    l->onTouchBegan = [&](Touch* t, Event*) {
        at = t->getLocation();
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    // Given in frame pixels, counted from the top left.
    director()->queueInput({Director::InputKind::TOUCH_DOWN, 0, Vec2(100, 40)});
    tick();
    // x is 100 * 2 = 200. y is turned over first, because the design origin is at the bottom: (640
    // - 40) * 2 = 1200.
    EXPECT_EQ(at, Vec2(200, 1200));  // frame pixels are top-left, half size
    // Leaves the director without this view once the check is done.
    director()->setView(nullptr);
}
