// Actions give the same result at any step size: after every tick the node is where
// the exact timeline says, and call-backs run in the tick in which their moment falls.
#include <algorithm>

#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Progress of a part as a fraction: a negative value, before its start, gives 0 and anything past
// its end gives 1. For a part that starts at 0.25 s and lasts 0.25 s, time 0.1 gives -0.6, so 0.
float clamp01(double v) { return float(std::min(1.0, std::max(0.0, v))); }

// The tick (1-based) in which a moment at `when` seconds falls when stepping by dt.
unsigned tickOf(double when, float dt) { return unsigned(std::ceil(when / double(dt) - 1e-6)); }

// Hint-style wiggle: +30 over 0.25 s, back, -30, back; as a function of time.
float wiggleAt(double t) {
    // The curve repeats each second. At t = 1.6, p is 0.6 and the result is -30 * 0.1 / 0.25 =
    // -12. It is 0 at both ends of the period, so a rounding error at the wrap does not matter.
    double p = std::fmod(t, 1.0);
    if (p < 0.25) return float(30.0 * p / 0.25);
    if (p < 0.5) return float(30.0 * (0.5 - p) / 0.25);
    if (p < 0.75) return float(-30.0 * (p - 0.5) / 0.25);
    return float(-30.0 * (1.0 - p) / 0.25);
}

}  // namespace

// Each test below runs once per step size; the expected values are computed from now() and dt(),
// never from a fixed tick count.
class ActionTiming : public EngineTest, public ::testing::WithParamInterface<float> {
protected:
    // The first call also starts the scene, so a case must go through node() before it uses the
    // scene or ticks. Later calls return the same node.
    Node* node() {
        if (!node_) {
            node_ = Node::create();
            runScene()->addChild(node_);
        }
        return node_;
    }
    float dt() const { return GetParam(); }
    // Inside an advance() check this already includes the tick just made.
    double now() const { return director()->getTotalTime(); }
    Node* node_ = nullptr;
};

// Two usual frame steps, 0.05, then 0.37, which divides none of the durations used, and 10, which
// swallows most timelines in a single tick.
INSTANTIATE_TEST_SUITE_P(StepSizes, ActionTiming, ::testing::Values(1.f / 30.f, 1.f / 60.f, 0.05f, 0.37f, 10.f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // Test names allow no decimal point, so the step is given in rounded
                             // milliseconds: 1/60 becomes dt17 and 0.37 becomes dt370. Two steps
                             // that round alike would clash.
                             return "dt" + std::to_string(int(std::lround(info.param * 1000)));
                         });

// With a step of 0.37 the first tick must finish the x move and spend the remaining 0.12 s on the
// y move, giving x = 100 and y = 48. Dropping the overshoot would leave y at 0.
TEST_P(ActionTiming, SequenceHandsItsOvershootToTheNextPart) {
    node()->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(100, 0)), MoveBy::create(0.25f, Vec2(0, 100))));
    advance(1.0, dt(), [&] {
        SCOPED_TRACE(now());
        EXPECT_NEAR(node()->getPositionX(), 100.f * clamp01(now() / 0.25), 1e-3);
        EXPECT_NEAR(node()->getPositionY(), 100.f * clamp01((now() - 0.25) / 0.25), 1e-3);
    });
    // A finished sequence must leave the manager, or ended actions would pile up.
    EXPECT_EQ(director()->getActionManager()->totalActionCount(), 0u);
}

TEST_P(ActionTiming, CallbackRunsInTheTickItsMomentFallsIn) {
    // Pairs of a label and a 1-based tick, kept in call order.
    std::vector<std::pair<std::string, unsigned>> calls;
    auto note = [&](const char* what) {
        // The frame counter does not yet include the running tick, hence the + 1 to match tickOf.
        return CallFunc::create([&calls, what, this] { calls.push_back({what, director()->getTotalFrames() + 1}); });
    };
    node()->runAction(Sequence::create(DelayTime::create(0.3f), note("a"), MoveBy::create(0.2f, Vec2(10, 0)),
                                       note("b"), CallFuncN::create([&](Node* n) {
                                           // The node form must hand over the node the action runs
                                           // on; any other gives a label that fails below.
                                           calls.push_back({n == node() ? "n" : "wrong node", director()->getTotalFrames() + 1});
                                       })));
    advance(1.0, dt());
    ASSERT_EQ(calls.size(), 3u);
    // At 0.37 the moment 0.3 falls in tick 1 and 0.5 in tick 2; at 10 all three share tick 1 and
    // only their order tells them apart. At 0.05 the quotient is about 6, and the small amount
    // tickOf subtracts keeps rounding from making it 7.
    EXPECT_EQ(calls[0], std::make_pair(std::string("a"), tickOf(0.3, dt())));
    EXPECT_EQ(calls[1], std::make_pair(std::string("b"), tickOf(0.5, dt())));
    EXPECT_EQ(calls[2], std::make_pair(std::string("n"), tickOf(0.5, dt())));
    EXPECT_NEAR(node()->getPositionX(), 10.f, 1e-4);
}

// Each round must start at the exact end of the last one, not at a tick boundary, or the error
// would grow over the 20 s.
TEST_P(ActionTiming, RepeatForeverKeepsItsRhythm) {
    int beats = 0;
    node()->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] { ++beats; }))));
    auto* slide = node()->runAction(RepeatForever::create(MoveBy::create(0.4f, Vec2(10, 0))));
    slide->setTag(7);
    advance(20.0, dt(), [&] {
        SCOPED_TRACE(now());
        // A step of 10 needs 33 beats in the first tick and 66 after the second. The 1e-6 covers a
        // sum of steps that ends just short of a beat.
        EXPECT_EQ(beats, int(std::floor(now() / 0.3 + 1e-6)));
        // Repeating a relative move adds up to a steady 25 units a second. The tolerance is wider
        // because the position reaches about 500.
        EXPECT_NEAR(node()->getPositionX(), float(now() / 0.4 * 10.0), 1e-2);
    });
    EXPECT_EQ(node()->getActionByTag(7), slide);
    // Stops just the slide; the beat carries no such tag and goes on.
    node()->stopActionByTag(7);
    EXPECT_EQ(node()->getActionByTag(7), nullptr);
}

TEST_P(ActionTiming, HintWiggleFollowsItsCurveAndReturnsToZero) {
    auto* swing = RotateBy::create(0.25f, 30.f);
    auto* back = RotateBy::create(0.25f, -30.f);
    // Four quarter-second turns whose sum is zero, so a round takes one second, as in wiggleAt,
    // and the rotation does not drift from round to round.
    node()->runAction(RepeatForever::create(Sequence::create(swing, swing->reverse(), back, back->reverse())));
    advance(4.0, dt(), [&] {
        SCOPED_TRACE(now());
        EXPECT_NEAR(node()->getRotation(), wiggleAt(now()), 2e-3);
    });
}

// The parts end at 0.5, 0.7 and 1.0 s, and the call-back may come only after the last. The shorter
// parts must hold their end values meanwhile.
TEST_P(ActionTiming, SpawnLastsAsLongAsItsLongestPart) {
    unsigned doneTick = 0;
    node()->runAction(Sequence::create(Spawn::create(MoveBy::create(1.f, Vec2(100, 0)), ScaleTo::create(0.5f, 2.f),
                                                     RotateBy::create(0.7f, 90.f)),
                                       CallFunc::create([&] { doneTick = director()->getTotalFrames() + 1; })));
    advance(2.0, dt(), [&] {
        SCOPED_TRACE(now());
        EXPECT_NEAR(node()->getPositionX(), 100.f * clamp01(now()), 1e-3);
        // The scale goes from 1 to 2, so the clamped progress is simply added to 1.
        EXPECT_NEAR(node()->getScale(), 1.f + clamp01(now() / 0.5), 1e-4);
        EXPECT_NEAR(node()->getRotation(), 90.f * clamp01(now() / 0.7), 1e-3);
    });
    EXPECT_EQ(doneTick, tickOf(1.0, dt()));
}

// Five rounds of 0.1 s end at 0.5, where the y move takes over. After a first tick of 0.37 there
// are 3 rounds and x = 37; after the second, 5 rounds, x = 50 and y = 4.8.
TEST_P(ActionTiming, RepeatRunsItsActionTheGivenNumberOfTimes) {
    int rounds = 0;
    node()->runAction(Sequence::create(
        Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++rounds; })), 5),
        MoveBy::create(0.5f, Vec2(0, 10))));
    advance(2.0, dt(), [&] {
        SCOPED_TRACE(now());
        EXPECT_EQ(rounds, std::min(5, int(std::floor(now() / 0.1 + 1e-6))));
        EXPECT_NEAR(node()->getPositionX(), 50.f * clamp01(now() / 0.5), 1e-3);
        EXPECT_NEAR(node()->getPositionY(), 10.f * clamp01((now() - 0.5) / 0.5), 1e-3);
    });
}

// Movers must add their own change to the node and not write an absolute position, or the last to
// run would win. The sums are x = 100 - 30, y = 50 plus a jump that lands at 0, and rotation = 90
// - 30.
TEST_P(ActionTiming, MoversOnOneNodeAddUp) {
    node()->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    node()->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    node()->runAction(JumpBy::create(0.6f, Vec2(-30, 0), 20.f, 2));
    node()->runAction(RotateBy::create(1.f, 90.f));
    node()->runAction(RotateBy::create(0.5f, -30.f));
    advance(2.0, dt());
    EXPECT_NEAR(node()->getPositionX(), 70.f, 1e-3);
    EXPECT_NEAR(node()->getPositionY(), 50.f, 1e-3);
    EXPECT_NEAR(node()->getRotation(), 60.f, 1e-3);
}

// What a call-back starts has only the rest of the tick left, and no more: the
// chain of delays and call-backs the board uses keeps its exact schedule.
TEST_P(ActionTiming, WorkStartedByACallbackGetsTheRestOfTheTick) {
    Node* other = Node::create();
    // The second node has to be on stage before the call-back, since actions of a node outside the
    // scene wait.
    node()->getParent()->addChild(other);
    unsigned timerTick = 0;
    node()->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] {
        // With a step of 0.37 the move starts 0.07 s before the tick ends, so x must be 7 after
        // that tick, not 37 and not 0.
        other->runAction(MoveBy::create(1.f, Vec2(100, 0)));
        // Due at 0.3 + 0.5 = 0.8 s. A step of 0.37 reaches that in tick 3. A step of 10 passes it
        // in tick 1, where the timer is made, so it fires in tick 2.
        other->scheduleOnce([&](float) { timerTick = director()->getTotalFrames() + 1; }, 0.5f, "late");
    })));
    // A step of 10 would end a 3 s run after one tick, before the timer may fire, so the run lasts
    // at least two steps.
    advance(std::max(3.0, 2.0 * dt()), dt(), [&] {
        SCOPED_TRACE(now());
        EXPECT_NEAR(other->getPositionX(), 100.f * clamp01((now() - 0.3) / 1.0), 1e-3);
    });
    // A timer starts counting when it is made, but fires at the earliest on the next tick.
    EXPECT_EQ(timerTick, std::max(tickOf(0.8, dt()), tickOf(0.3, dt()) + 1));
}

// A step of 10 must give 40 calls in one tick, each told 0.25 and not the length of the step.
TEST_P(ActionTiming, TimerInALongStepFiresEachTimeInOrder) {
    std::vector<float> args;
    node()->schedule([&](float a) { args.push_back(a); }, 0.25f, "beat");
    unsigned onceTick = 0;
    node()->scheduleOnce([&](float) { onceTick = director()->getTotalFrames() + 1; }, 0.7f, "once");
    advance(10.0, dt(), [&] { EXPECT_EQ(args.size(), size_t(std::floor(now() / 0.25 + 1e-6))); });
    EXPECT_EQ(onceTick, tickOf(0.7, dt()));
    // A one-time timer is gone once it has fired, while the repeating one stays.
    EXPECT_FALSE(node()->isScheduled("once"));
    EXPECT_TRUE(node()->isScheduled("beat"));
    for (float a : args) EXPECT_FLOAT_EQ(a, 0.25f);
}

// --- single-step behaviour, independent of the step size ---

using Actions = EngineTest;

TEST_F(Actions, ReverseUndoesTheMovers) {
    struct Row {
        const char* name;
        // A factory, so each row builds its action inside the loop, after the scene is running.
        std::function<FiniteTimeAction*()> make;
    };
    std::vector<Row> rows = {
        {"MoveBy", [] { return MoveBy::create(0.5f, Vec2(30, -20)); }},
        {"RotateBy", [] { return RotateBy::create(0.5f, 75.f); }},
        {"JumpBy", [] { return JumpBy::create(0.5f, Vec2(-40, 10), 25.f, 3); }},
        {"Sequence", [] { return Sequence::create(MoveBy::create(0.2f, Vec2(5, 0)), RotateBy::create(0.3f, 10.f)); }},
        {"Spawn", [] { return Spawn::create(MoveBy::create(0.2f, Vec2(0, 9)), RotateBy::create(0.4f, -10.f)); }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(3, 3)), 4); }},
    };
    Scene* scene = runScene();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* n = Node::create();
        // The start values are not zero, so a reverse that goes to the origin instead of back to
        // the start is caught.
        n->setPosition(11, 22);
        n->setRotation(5.f);
        scene->addChild(n);
        FiniteTimeAction* forward = row.make();
        n->runAction(Sequence::create(forward, forward->reverse()));
        advance(0.5, 0.2f);
        // The three ticks reach 0.6 s, when each row is partly on its way back. Without this check
        // an action that never moves the node would pass as undone.
        EXPECT_TRUE(n->getPosition() != Vec2(11, 22) || n->getRotation() != 5.f) << "the action did nothing";
        // The longest row needs 1.0 s there and back, so this runs well past the end.
        advance(1.5, 0.2f);
        EXPECT_NEAR(n->getPositionX(), 11.f, 1e-3);
        EXPECT_NEAR(n->getPositionY(), 22.f, 1e-3);
        EXPECT_NEAR(n->getRotation(), 5.f, 1e-3);
    }
}

TEST_F(Actions, ReversedSequenceRunsItsPartsBackwards) {
    std::string order;
    auto* seq = Sequence::create(CallFunc::create([&] { order += "a"; }), DelayTime::create(0.5f),
                                 CallFunc::create([&] { order += "b"; }));
    Node* n = Node::create();
    runScene()->addChild(n);
    // Only the reversed copy is run: "b" at once, then the delay, then "a".
    n->runAction(seq->reverse());
    tick(0.1f);
    EXPECT_EQ(order, "b");
    // The clock reaches 0.6 s, past the end of the delay at 0.5.
    advance(0.5, 0.1f);
    EXPECT_EQ(order, "ba");
}

TEST_F(Actions, JumpArcsAboveItsLine) {
    Node* n = Node::create();
    runScene()->addChild(n);
    // With no displacement, the height alone makes up y.
    n->runAction(JumpBy::create(0.2f, Vec2(0, 0), 15.f, 1));
    tick(0.1f);
    EXPECT_NEAR(n->getPositionY(), 15.f, 1e-3);  // the top of the hop, half way
    tick(0.1f);
    EXPECT_NEAR(n->getPositionY(), 0.f, 1e-4);
}

TEST_F(Actions, ScaleToAndShowHide) {
    Node* n = Node::create();
    runScene()->addChild(n);
    // ScaleTo must start from the scale it finds, 3, and not from 1.
    n->setScale(3.f);
    n->runAction(Sequence::create(Hide::create(), ScaleTo::create(0.2f, 1.f, 0.5f), Show::create()));
    tick(0.1f);
    EXPECT_FALSE(n->isVisible());
    // Half way, x is 3 + (1 - 3) / 2 = 2 and y is 3 + (0.5 - 3) / 2 = 1.75, so the axes run
    // separately.
    EXPECT_NEAR(n->getScaleX(), 2.f, 1e-5);
    EXPECT_NEAR(n->getScaleY(), 1.75f, 1e-5);
    tick(0.1f);
    // Show sits behind the scaling, so the node may appear only in the tick that ends it.
    EXPECT_TRUE(n->isVisible());
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
}

TEST_F(Actions, CallbackMayRemoveItsOwnNodeOrStopItsOwnAction) {
    Scene* scene = runScene();
    auto* doomed = enginetest::ProbeNode::create(&journal, "doomed");
    // The node is freed during the tick, so the pointer must not be used after it; the journal
    // tells what happened to it.
    scene->addChild(doomed);
    int after = 0;
    doomed->runAction(Sequence::create(CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                       CallFunc::create([&] { ++after; })));
    Node* stopper = Node::create();
    scene->addChild(stopper);
    // Here the node stays and only its actions go, so the sequence has to stop while it is being
    // stepped.
    stopper->runAction(Sequence::create(CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                        CallFunc::create([&] { ++after; })));
    tick();
    // Removal with cleanup stopped the rest of the sequence; the node lived until the frame ended.
    EXPECT_EQ(after, 0);
    // The note comes from the destructor, so it proves the node was freed and not merely detached.
    EXPECT_TRUE(noted("doomed:gone"));
    EXPECT_EQ(director()->getActionManager()->totalActionCount(), 0u);
}

TEST_F(Actions, ActionsOfANodeOffStageWaitUntilItEnters) {
    Scene* scene = runScene();
    Node* n = Node::create();
    // No parent owns the node yet, so this reference keeps it alive through the ticks before
    // addChild; it is given back once the scene holds the node.
    n->retain();
    n->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    advance(0.5, 0.1f);
    EXPECT_EQ(n->getPositionX(), 0.f);
    scene->addChild(n);
    n->release();
    advance(0.5, 0.1f);
    // The half second spent off stage does not count: 0.5 s of a 1 s move gives 50, not 100.
    EXPECT_NEAR(n->getPositionX(), 50.f, 1e-3);
}
