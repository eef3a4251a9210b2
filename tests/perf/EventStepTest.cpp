// Stepping to the engine's next event instead of frame by frame: every call-back, timer,
// action end and fade end must land in the same frame, in the same order.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Automation.h"
#include "engine/Engine.h"
#include "engine/EngineGlobals.h"

using namespace engine;

namespace {

// The division is done in float and only then widened, so a frame lasts about 0.033333335 s, not
// the double nearest to 1/30.
const double kFrame = double(1.f / 30.f);
const long long kRunFrames = 150;   // 5 s

// What happened, and in which frame (counted from the start of the run).
using Journal = std::vector<std::pair<std::string, long long>>;

// Call-backs can't tell which frame they fire in, so they only add to pending; play stamps the
// notes once the tick has returned. They hold the Run by reference, so it must outlive the
// scenario's actions and timers.
struct Run {
    Journal journal;
    std::vector<std::string> pending;   // noted during the tick that is running
    void note(const std::string& what) { pending.push_back(what); }
};

using Build = std::function<void(Scene* scene, Run& run)>;

// The build function runs twice per test, once for each way of stepping, each time with a new
// scene and Run, so it must keep no state between calls.
struct Scenario {
    const char* name;
    Build build;
};

Node* addNode(Scene* scene) {
    Node* n = Node::create();
    scene->addChild(n);
    return n;
}

// The text is captured by copy because the call-back fires long after this function has returned;
// run is captured by reference and must still exist then.
FiniteTimeAction* noteAfter(Run& run, float delay, const std::string& what) {
    return Sequence::create(DelayTime::create(delay), CallFunc::create([&run, what] { run.note(what); }));
}

FiniteTimeAction* noteBefore(Run& run, float delay, const std::string& what) {
    return Sequence::create(CallFunc::create([&run, what] { run.note(what); }), DelayTime::create(delay));
}

// Plays the scenario for kRunFrames frames, one tick per frame or one tick per event.
Journal play(const Scenario& scenario, bool byEvents) {
    engine::resetEngineGlobals();
    Director* director = Director::getInstance();
    director->setDeterministic(true);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Run run;
    scenario.build(scene, run);
    long long frame = 0;
    // Taken after the build, so the scenario's own actions are the baseline and the first one to
    // end shows as a drop.
    size_t actionsBefore = director->getActionManager()->totalActionCount();
    Scene* shown = director->getRunningScene();
    while (frame < kRunFrames) {
        // Both ways add the number of frames the tick covered; the comma expression makes a plain
        // advance count as 1. The remaining frames cap an event step, so at frame 140 it may cover
        // at most 10. The loop needs a step of at least 1 to finish.
        frame += byEvents ? automation::stepToNextEvent(kRunFrames - frame) : (automation::advance(kFrame), 1);
        // Notes get the last frame of the tick. A step that ran past a call-back would therefore
        // stamp it too late, and the two journals would differ.
        for (const std::string& what : run.pending) run.journal.emplace_back(what, frame);
        run.pending.clear();
        // An action that ends is an event too: tools wait for the board to settle.
        const size_t actions = director->getActionManager()->totalActionCount();
        // Only a net drop counts: going from 4 actions to 2 gives one entry, and an end offset by
        // a start in the same tick gives none.
        if (actions < actionsBefore) run.journal.emplace_back("an action ended", frame);
        actionsBefore = actions;
        if (director->getRunningScene() != shown) run.journal.emplace_back("the running scene changed", frame);
        shown = director->getRunningScene();
    }
    // Must come before run goes out of scope: call-backs still waiting, such as the endless
    // repeat's, refer to it.
    engine::resetEngineGlobals();
    return run.journal;
}

const Scenario kScenarios[] = {
    {"call-back on a frame boundary", [](Scene* s, Run& r) { addNode(s)->runAction(noteAfter(r, 0.2f, "a")); }},
    {"call-backs of two nodes, the later one first in target order",
     [](Scene* s, Run& r) {
         // Added first though due last, so the next event has to be the earliest over both nodes,
         // not the first one found.
         addNode(s)->runAction(noteAfter(r, 1.0f, "late"));
         addNode(s)->runAction(noteAfter(r, 0.31f, "early"));
     }},
    {"call-back inside a spawn beside a longer part",
     [](Scene* s, Run& r) {
         addNode(s)->runAction(Spawn::create(DelayTime::create(2.f), noteAfter(r, 0.43f, "in spawn")));
     }},
    // A round that starts with its call-back: the next call is in the next round.
    {"repeated sequence with a call-back",
     [](Scene* s, Run& r) { addNode(s)->runAction(Repeat::create(noteBefore(r, 0.27f, "round"), 4)); }},
    {"repeat forever with a call-back",
     [](Scene* s, Run& r) { addNode(s)->runAction(RepeatForever::create(noteBefore(r, 0.4f, "beat"))); }},
    {"a call-back late in a long sequence of moves",
     [](Scene* s, Run& r) {
         // The call-back is due after 0.4 + 0.35 + 0.2 = 0.95 s, which is 28.5 frames and so falls
         // between two frames.
         addNode(s)->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(0, -91)), DelayTime::create(0.35f),
                                                Show::create(), JumpBy::create(0.2f, Vec2(), 15.f, 1),
                                                CallFunc::create([&r] { r.note("landed"); })));
     }},
    {"a call-back that starts another timed call-back",
     [](Scene* s, Run& r) {
         Node* n = addNode(s);
         // The second delay doesn't exist until the first call-back fires, so the next event must
         // be worked out afresh after each tick.
         n->runAction(Sequence::create(DelayTime::create(0.21f), CallFunc::create([n, &r] {
                                           r.note("first");
                                           n->runAction(noteAfter(r, 0.45f, "second"));
                                       })));
     }},
    {"moves without call-backs end at different times",
     [](Scene* s, Run& r) {
         // The sequences last 0.5, 0.6, 0.7 and 0.8 s. Nothing calls note here, so the journal
         // holds only the drops in the action count.
         for (int rows = 1; rows <= 4; ++rows)
             addNode(s)->runAction(Sequence::create(DelayTime::create(0.4f),
                                                    MoveBy::create(rows * 0.1f, Vec2(0, -91.f * rows))));
     }},
    {"timers: repeating, once, and one restarted from a call-back",
     [](Scene* s, Run& r) {
         Node* n = addNode(s);
         n->schedule([&r](float) { r.note("every 0.7 s"); }, 0.7f, "beat");
         n->scheduleOnce([&r](float) { r.note("once at 1.3 s"); }, 1.3f, "once");
         // The "hint" timer is started at 0.5 s, while the other two are already counting, and is
         // due about 2 s later.
         n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([n, &r] {
                                           n->scheduleOnce([&r](float) { r.note("restarted"); }, 2.0f, "hint");
                                       })));
     }},
    {"a fade to another scene",
     [](Scene* s, Run& r) {
         s->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&r] {
                                           Scene* next = Scene::create();
                                           next->runAction(noteAfter(r, 0.05f, "new scene runs"));
                                           Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
                                       })));
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class EventStepTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(EventStepTest, SameFramesAsSingleFrames) {
    const Journal frames = play(GetParam(), false);
    const Journal events = play(GetParam(), true);
    // Two empty journals would compare equal, so a scenario that records nothing must fail here.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(events, frames);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EventStepTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             // GoogleTest parameter names may hold only letters, digits and
                             // underscores and must be unique: "call-back on a frame boundary"
                             // becomes "call_back_on_a_frame_boundary". Two scenario names must
                             // not differ in punctuation alone.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// With nothing but interpolation ahead, one tick may cover the whole stretch.
TEST(EventStep, CoversQuietStretchesInOneTick) {
    engine::resetEngineGlobals();
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)), CallFunc::create([] {})));
    // The move lasts 1.0 s, or 30 frames, and the call-back after it ends the step well short of
    // the cap of 1000.
    EXPECT_EQ(automation::stepToNextEvent(1000), 30);
    EXPECT_EQ(automation::stepToNextEvent(1000), 1000);   // nothing left: as far as allowed
    engine::resetEngineGlobals();
}

}  // namespace
