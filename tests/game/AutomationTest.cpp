/*
 * Drives the game through text commands, one line in and one JSON reply out, and checks both the
 * reply and its effect on frames, stored values and the running scene. Most commands go through
 * execute; the script tests feed whole streams to runScript, which answers line by line. The scene
 * tests build small layer trees, run them and advance the clock before they ask what is on top.
 * Frames last a thirtieth of a second, which is where the expected times and frame counts come
 * from.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Automation.h"
#include "support/GameTestEnv.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/TransitionFade.h"
#include "engine/UserDefault.h"

// Layers of the probe scenes; named like game layers, outside any namespace.
class ProbeBackLayer : public engine::Layer {
public:
    static ProbeBackLayer* create() { return engine::createInitialized<ProbeBackLayer>(); }
};
class ProbeFrontLayer : public engine::Layer {
public:
    static ProbeFrontLayer* create() { return engine::createInitialized<ProbeFrontLayer>(); }
};

namespace {

using automation::execute;

const std::string kOk = R"({"ok":true})";

// Looks only at the start of the reply, so the malformed cases do not depend on the wording of
// each message. Searching backwards from position 0 can match nowhere else.
bool isError(const std::string& reply) { return reply.rfind(R"({"ok":false,"error":")", 0) == 0; }

class Automation : public ::testing::Test {
protected:
    // Declared before the director pointer, so the environment is set up by the time the director
    // is fetched.
    GameTestEnv env;
    engine::Director* director = engine::Director::getInstance();
};

TEST_F(Automation, MalformedCommandsAnswerAnErrorAndChangeNothing) {
    // Some of these look valid but break a limit: 99999999999 does not fit a 32-bit int, and 70000
    // characters exceed the line limit of 65536. The line with a NUL is given its length, 7, since
    // a plain literal would end at the NUL.
    const std::vector<std::string> lines = {
        "", "   ", "bogus", "WAIT 1", "wait", "wait -1", "wait abc", "wait 1e9", "wait nan",
        "wait 0x10", "wait 1 2", "tap 1", "tap 1 2 3", "tap x y", "tap 1e7 0", "tap 5 -2000000",
        "down 1 inf", "move 1", "up", "cancel a 1", "key", "key home", "key back now", "scene now",
        "get", "get k extra", "getint", "setint k", "setint k 1.5", "setint k 99999999999",
        "setint k 7 8", "set", "set k", "shot", "quit now", std::string("get k\0x", 7),
        "get \x01k", std::string(70000, 'a'), "\xff\xfe\x80\x81 \xc0", "tap\x7f 1 2"};
    for (const std::string& line : lines) {
        std::string reply = execute(line);
        EXPECT_TRUE(isError(reply)) << "line: " << line.substr(0, 40) << " reply: " << reply;
    }
    // Refused lines must leave no trace: no frame has run, and k, which many of them name, was not
    // written.
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("k"));
    EXPECT_EQ(execute("getint k"), R"({"ok":true,"value":null})");
}

TEST_F(Automation, StoredValuesRoundTrip) {
    EXPECT_EQ(execute("get greeting"), R"({"ok":true,"value":null})");
    // The value is the rest of the line after the key, so the double space inside it is kept.
    // Quotes and backslashes come back escaped in the JSON.
    EXPECT_EQ(execute("set greeting hello  \"world\" \\o/"), kOk);
    EXPECT_EQ(execute("get greeting"), R"({"ok":true,"value":"hello  \"world\" \\o/"})");
    EXPECT_EQ(execute("set stage_1_2 1-2-3-0-4500\r"), kOk);   // a line from a Windows editor
    EXPECT_EQ(execute("get stage_1_2"), R"({"ok":true,"value":"1-2-3-0-4500"})");
    // The space after the key makes this an empty value; without it, as in "set k" above, the line
    // is an error.
    EXPECT_EQ(execute("set blank "), kOk);
    EXPECT_EQ(execute("get blank"), R"({"ok":true,"value":""})");
    EXPECT_EQ(execute("setint KEY_MUSIC -5"), kOk);
    EXPECT_EQ(execute("getint KEY_MUSIC"), R"({"ok":true,"value":-5})");
    // The same store as the game's: a restart still has them.
    env.restartStore();
    EXPECT_EQ(execute("get stage_1_2"), R"({"ok":true,"value":"1-2-3-0-4500"})");
    EXPECT_EQ(execute("getint KEY_MUSIC"), R"({"ok":true,"value":-5})");
}

// Half a second is 15 frames. Waiting 0 runs none, and 0.01 is rounded up to one frame: 16/30 is
// reported as 0.5333. The separate touch and key commands leave the count at 16, while tap runs a
// frame of its own.
TEST_F(Automation, WaitRunsWholeFramesAndTouchesRunNone) {
    EXPECT_EQ(execute("wait 0.5"), R"({"ok":true,"time":0.5})");
    EXPECT_EQ(director->getTotalFrames(), 15u);
    EXPECT_EQ(execute("wait 0"), R"({"ok":true,"time":0.5})");
    EXPECT_EQ(execute("wait 0.01"), R"({"ok":true,"time":0.5333})");   // at least one frame
    for (const char* line : {"down 10 20", "move 11.5 20", "up 12 20", "cancel 0 0", "key back"})
        EXPECT_EQ(execute(line), kOk) << line;
    EXPECT_EQ(director->getTotalFrames(), 16u);
    EXPECT_EQ(execute("tap 400 640"), kOk);
    EXPECT_EQ(director->getTotalFrames(), 17u);
}

TEST_F(Automation, RegisteredCommandsGetTheirWords) {
    std::vector<std::string> seen;
    automation::registerCommand("probe", [&](const std::vector<std::string>& args) {
        seen = args;
        return automation::ok();
    });
    automation::registerCommand("throws", [](const std::vector<std::string>&) -> std::string {
        throw std::runtime_error("bad board");
    });
    // Spaces and tabs both separate words, runs of them count as one, and the command's own name
    // is not among the arguments.
    EXPECT_EQ(execute("probe  a\tb "), kOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    // An exception from a handler becomes an error reply that carries the command's name and the
    // exception's text.
    EXPECT_EQ(execute("throws"), R"({"ok":false,"error":"throws: failed: bad board"})");
}

// The empty line gets a reply too, so replies can be matched to lines by counting. quit is
// answered and ends the run, so the second "get a" has no reply.
TEST_F(Automation, ScriptAnswersEveryLineAndStopsAtQuit) {
    std::istringstream in("set a 1\n\nbogus\nget a\nquit\nget a\n");
    std::ostringstream out;
    EXPECT_EQ(automation::runScript(in, out), 0);
    EXPECT_EQ(out.str(), kOk + "\n" + R"({"ok":false,"error":"empty command"})" + "\n" +
                             R"({"ok":false,"error":"unknown command: bogus"})" + "\n" +
                             R"({"ok":true,"value":"1"})" + "\n" + kOk + "\n");
}

TEST_F(Automation, ScriptSurvivesJunkAndRefusesALastLineWithoutNewline) {
    const char tail[] = "\nget \0a\n\xff\xff\xff\nsetint n 3\nsetint n 4";
    // The length is passed because the text holds a NUL; the 1 taken off is the literal's own
    // terminator.
    std::string junk = std::string(200000, 'x') + std::string(tail, sizeof tail - 1);
    std::istringstream in(junk);
    std::ostringstream out;
    EXPECT_EQ(automation::runScript(in, out), 0);
    std::vector<std::string> replies;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) replies.push_back(line);
    // One reply for each of the five lines: the overlong one is answered once and skipped up to
    // its newline, not cut into several commands.
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0], R"({"ok":false,"error":"line longer than 65536 bytes"})");
    EXPECT_EQ(replies[1], R"({"ok":false,"error":"line holds a NUL byte"})");
    EXPECT_TRUE(isError(replies[2]));
    EXPECT_EQ(replies[3], kOk);
    // The last line has no newline and might be cut short, as "setint n 4" could be the start of a
    // larger number. It is refused and n keeps the 3.
    EXPECT_TRUE(isError(replies[4])) << replies[4];
    EXPECT_EQ(execute("getint n"), R"({"ok":true,"value":3})") << "the cut line was not run";
}

// A scene with the given layers added in order, each with its z-order.
engine::Scene* sceneOf(std::vector<std::pair<engine::Node*, int>> layers) {
    engine::Scene* scene = engine::Scene::create();
    for (auto& [layer, z] : layers) scene->addChild(layer, z);
    return scene;
}

TEST(AutomationScene, NamesTheTopmostLayerInDrawOrder) {
    struct Case {
        const char* name;
        // A function rather than a finished scene, because the scene may only be built once the
        // row's own environment exists.
        std::function<engine::Scene*()> build;
        std::string expected;
    };
    // The answer follows drawing order: higher z-order first, then the later added, with a child
    // above its parent unless its z-order is negative. Hidden layers do not count, and a plain
    // engine::Layer is named only when there is no other, even if it lies on top at 5.
    const Case cases[] = {
        {"addedLast", [] { return sceneOf({{ProbeBackLayer::create(), 0}, {ProbeFrontLayer::create(), 0}}); },
         "ProbeFrontLayer"},
        {"higherZ", [] { return sceneOf({{ProbeFrontLayer::create(), 2}, {ProbeBackLayer::create(), 1}}); },
         "ProbeFrontLayer"},
        {"hiddenSkipped",
         [] {
             auto* front = ProbeFrontLayer::create();
             front->setVisible(false);
             return sceneOf({{ProbeBackLayer::create(), 0}, {front, 1}});
         },
         "ProbeBackLayer"},
        {"nestedOnTop",
         [] {
             auto* back = ProbeBackLayer::create();
             back->addChild(ProbeFrontLayer::create());
             return sceneOf({{back, 0}});
         },
         "ProbeFrontLayer"},
        {"belowParentIsNotOnTop",
         [] {
             auto* back = ProbeBackLayer::create();
             back->addChild(ProbeFrontLayer::create(), -1);
             return sceneOf({{back, 0}});
         },
         "ProbeBackLayer"},
        {"plainContainerIgnored",
         [] { return sceneOf({{ProbeBackLayer::create(), 0}, {engine::Layer::create(), 5}}); },
         "ProbeBackLayer"},
        {"onlyPlain", [] { return sceneOf({{engine::Layer::create(), 0}}); }, "engine::Layer"},
    };
    for (const Case& c : cases) {
        GameTestEnv env;
        // With no scene running the answer is null, not an error.
        EXPECT_EQ(execute("scene"), R"({"ok":true,"layer":null})");
        engine::Director::getInstance()->runWithScene(c.build());
        automation::advance(1.0 / 30);
        EXPECT_EQ(execute("scene"), R"({"ok":true,"layer":")" + c.expected + "\"}") << c.name;
    }
}

TEST_F(Automation, SceneNamesTheIncomingSceneDuringAFade) {
    director->runWithScene(sceneOf({{ProbeBackLayer::create(), 0}}));
    automation::advance(1.0 / 30);
    director->replaceScene(engine::TransitionFade::create(1.0f, sceneOf({{ProbeFrontLayer::create(), 0}})));
    // 0.2 s into a fade of 1 s, so both scenes are still involved; the assertion below makes sure
    // of that.
    automation::advance(0.2);
    ASSERT_TRUE(director->isInTransition());
    EXPECT_EQ(execute("scene"), R"({"ok":true,"layer":"ProbeFrontLayer"})");
}

TEST_F(Automation, ViewReportsFrameDesignAndScale) {
    EXPECT_EQ(execute("view"), R"({"ok":true,"frame":[800,1280],"design":[800,1280],"scale":[1,1,1]})");
}

TEST_F(Automation, NodeGivesWhereANamedNodeIsDrawn) {
    ProbeBackLayer* layer = ProbeBackLayer::create();
    engine::Node* button = engine::Node::create();
    button->setName("probe_button");
    button->setAnchorPoint(engine::Vec2(0, 0));
    button->setContentSize(engine::Size(40, 20));
    // With the anchor at the lower left corner the middle is at (100 + 40/2, 200 + 20/2) = (120,
    // 210). The command reports this middle, not the node's position.
    button->setPosition(engine::Vec2(100, 200));
    layer->addChild(button);
    engine::Node* hidden = engine::Node::create();
    hidden->setName("hidden_one");
    hidden->setVisible(false);
    layer->addChild(hidden);
    director->runWithScene(sceneOf({{layer, 0}}));
    automation::advance(1.0 / 30);

    // Design (120, 210), y up, on an 800 x 1280 frame at scale 1: 1280 - 210 from the top.
    EXPECT_EQ(execute("node probe_button"), R"({"ok":true,"x":120,"y":1070,"visible":true})");
    // A hidden node is still found and reported as not visible; only an unknown name is an error.
    EXPECT_NE(execute("node hidden_one").find(R"("visible":false)"), std::string::npos);
    for (const char* bad : {"node", "node missing_one", "node a b"}) EXPECT_TRUE(isError(execute(bad))) << bad;
}

}  // namespace
