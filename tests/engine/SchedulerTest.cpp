// Timers: repeat and delay rules, keys, pausing, changes made from inside a call-back.
#include "EngineFixture.h"
#include "engine/Texture2D.h"

using namespace engine;
using enginetest::EngineTest;

// A repeat counts the firings after the first, so 2 means three in all, and -1 means without end.
// A delay above zero replaces the first interval: interval 0.5 with delay 0.2 fires at 0.2, then
// 0.7.
struct TimerCase {
    const char* name;
    float interval;
    int repeat;
    float delay;
    std::vector<double> firesAt;  // seconds, within the first 2 s
};

class TimerRules : public EngineTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerRules, FireWhenTheirScheduleSays) {
    const TimerCase& c = GetParam();
    Scheduler s;
    // Only its address matters, as the identity of the timer's owner.
    int target = 0;
    std::vector<double> fired;
    double now = 0.0;
    s.schedule([&](float) { fired.push_back(now); }, &target, c.interval, c.repeat, c.delay, false, "k");
    const float dt = 0.05f;
    for (int i = 0; i < 40; ++i) {
        // Moved on before the update, so a firing is noted with the time at the end of its step.
        now += dt;
        s.update(dt);
    }
    // The loop below indexes both lists, so their lengths must agree first.
    ASSERT_EQ(fired.size(), c.firesAt.size());
    for (size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], c.firesAt[i], 1e-6) << i;
}

// An interval of 0 means every tick: with a delay of 1.9 and two repeats the timer fires at 1.9,
// 1.95 and 2.0, the last being the final one of the 40 steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerRules,
    ::testing::Values(TimerCase{"everyHalfSecond", 0.5f, -1, 0.f, {0.5, 1.0, 1.5, 2.0}},
                      TimerCase{"twoExtraFirings", 0.5f, 2, 0.f, {0.5, 1.0, 1.5}},
                      TimerCase{"onceAfterDelay", 0.f, 0, 0.3f, {0.3}},
                      TimerCase{"delayThenInterval", 0.5f, -1, 0.2f, {0.2, 0.7, 1.2, 1.7}},
                      TimerCase{"everyTickAfterDelay", 0.f, 2, 1.9f, {1.9, 1.95, 2.0}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

using Timers = EngineTest;

TEST_F(Timers, HintTimerPatternFiresOnceAndCanBeRestarted) {
    // Fires once, unschedules itself; any later call starts the 7 s wait over.
    Node* screen = Node::create();
    runScene()->addChild(screen);
    int hints = 0;
    std::function<void(float)> startPrompts = [&](float) {
        ++hints;
        // The timer removes its own key while its call-back is still running.
        screen->unschedule("startPrompts");
    };
    auto stopPrompts = [&] {
        screen->unschedule("startPrompts");
        screen->schedule(startPrompts, 7.f, "startPrompts");
    };
    screen->schedule(startPrompts, 7.f, "startPrompts");
    advance(6.9, 0.1f);
    stopPrompts();  // a swap attempt
    advance(6.9, 0.1f);
    // 13.8 s have passed in all, but only 6.9 s since the restart. The next 0.2 s take the second
    // wait past 7 s.
    EXPECT_EQ(hints, 0);
    advance(0.2, 0.1f);
    EXPECT_EQ(hints, 1);
    // Long enough for two more waits of 7 s, had the timer stayed.
    advance(20.0, 0.1f);
    EXPECT_EQ(hints, 1);
    EXPECT_FALSE(screen->isScheduled("startPrompts"));
}

TEST_F(Timers, SchedulingAKeyAgainReplacesItsTimer) {
    Node* n = Node::create();
    runScene()->addChild(n);
    std::string got;
    n->schedule([&](float) { got += "a"; }, 0.5f, "k");
    n->schedule([&](float) { got += "b"; }, 0.5f, "k");
    advance(1.0, 0.1f);
    // Two firings in one second, both from the second call-back. If the first timer had survived
    // under the same key, an a would be in here.
    EXPECT_EQ(got, "bb");
}

TEST_F(Timers, CallbackMayUnscheduleOthersAndAddNewOnes) {
    Node* n = Node::create();
    runScene()->addChild(n);
    std::string got;
    n->schedule([&](float) { got += "x"; }, 0.1f, "victim");
    // Repeat 0 lets the killer fire just once.
    n->schedule(
        [&](float) {
            got += "k";
            // The victim was made first and has already fired in this tick; this stops its second
            // firing.
            n->unschedule("victim");
            // No per-tick update was scheduled on this node, so the call also covers having
            // nothing to remove.
            n->unscheduleUpdate();
            n->scheduleOnce([&](float) { got += "n"; }, 0.1f, "new");
        },
        0.1f, 0, 0.f, "killer");
    tick(0.1f);
    tick(0.1f);
    // One more tick than the new timer needs, to show that nothing fires again.
    tick(0.1f);
    // Both were due in the first tick, in the order they were made; the new one
    // counts from the moment it was made.
    EXPECT_EQ(got, "xkn");
}

TEST_F(Timers, PausedTargetsWaitAndTimeToNextEventSkipsThem) {
    Scheduler s;
    int a = 0, b = 0;
    // The addresses of these two stand for two separate owners, so that one can be paused without
    // the other.
    int ta = 0, tb = 0;
    s.schedule([&](float) { ++a; }, &ta, 1.f, -1, 0.f, false, "a");
    s.schedule([&](float) { ++b; }, &tb, 0.3f, -1, 0.f, false, "b");
    s.scheduleUpdate(&tb, [](float) {});  // per-tick work does not limit the step
    EXPECT_NEAR(s.timeToNextEvent(), 0.3f, 1e-6);
    s.pauseTarget(&tb);
    EXPECT_TRUE(s.isTargetPaused(&tb));
    EXPECT_NEAR(s.timeToNextEvent(), 1.f, 1e-6);
    s.update(0.75f);
    // The timer of ta has used 0.75 of its 1 s, while the paused one has not moved and is left out
    // of the answer.
    EXPECT_NEAR(s.timeToNextEvent(), 0.25f, 1e-6);
    s.resumeTarget(&tb);
    s.update(0.75f);
    EXPECT_EQ(a, 1);
    // One update can fire a timer more than once: the 0.75 s step covers 0.3 and 0.6. The other
    // timer reaches 1.5 s in all and fires once.
    EXPECT_EQ(b, 2);
    s.unscheduleAllForTarget(&ta);
    s.unscheduleAllForTarget(&tb);
    EXPECT_FLOAT_EQ(s.timeToNextEvent(), 1.0e9f);
}

// --- frame animation and the log ---

using FrameAnimation = EngineTest;

TEST_F(FrameAnimation, ShowsEachFrameForItsDelayThenRestarts) {
    Image img;
    img.width = 30;
    img.height = 10;
    // Four bytes a pixel, all at 255: an opaque white picture.
    img.rgba.assign(30 * 10 * 4, 255);
    Texture2D* texture = Texture2D::createWithImage(img);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::create(texture, Rect(float(i * 10), 0, 10, 10)));
    Sprite* sprite = Sprite::createWithSpriteFrame(frames[0]);
    runScene()->addChild(sprite);
    // As the loading screen runs it: the animation, then a pause, for ever.
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    // One round lasts 3 * 0.1 + 0.2 = 0.5 s, the period used in the check below.
    sprite->runAction(RepeatForever::create(Sequence::create(Animate::create(animation), DelayTime::create(0.2f))));
    const float dt = 1.f / 30.f;
    advance(2.0, dt, [&] {
        // The small addition keeps a time that rounding left just under a frame change from
        // counting as the frame before.
        double t = std::fmod(director()->getTotalTime() + 1e-6, 0.5);
        // At t = 0.1333 this gives frame 1. From 0.3 on, the pause keeps the last frame, 2, on
        // show until the round starts over.
        int expected = t < 0.3 ? int(t / 0.1) : 2;
        EXPECT_EQ(sprite->getSpriteFrame(), frames[size_t(expected)]) << director()->getTotalTime();
    });
}

TEST(Log, OneLinePerCallWithoutTheCallersNewline) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    engine::log("no level %d-%d", 1, 99);
    engine::log("with newline %s\n", "x");
    // The sink refers to the local lines, so it is taken off before they go.
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"no level 1-99", "with newline x"}));
}
