// One call puts every global of the game and the engine back as at launch, in an order
// that lets a screen leaving the stage still save, and keeps it from calling the hooks
// of a run that is over.
#include <gtest/gtest.h>

#include <string>

#include "GameGlobals.h"
#include "HostBridge.h"
#include "LaunchOptions.h"
#include "MemoryFileLayer.h"
#include "PlayGameLayer.h"
#include "engine/Engine.h"
#include "engine/EngineGlobals.h"

namespace {

// Saves and tells the host when it leaves the stage, as a screen does.
class LeavingNode : public engine::Node {
public:
    static LeavingNode* create() {
        auto* n = new LeavingNode();
        n->init();
        n->autorelease();
        return n;
    }
    void onExit() override {
        engine::UserDefault::getInstance()->setStringForKey("left", "yes");
        sendToHost("onPageEnd", {{"page", "Leaving"}});
        engine::Node::onExit();
    }
};

TEST(Globals, ResetPutsEverythingBackAndLetsTheLeavingScreenSave) {
    harness::MemoryFileLayer files;
    engine::UserDefault::setFileLayer(&files);
    engine::UserDefault::setFilePath("/memory/settings.dat");
    engine::FileUtils::getInstance()->setSearchPaths({"/somewhere"});
    engine::FileUtils::getInstance()->setWritablePath("/somewhere/");
    engine::Clock::fix(42);
    launchOptions().world = 3;
    launchOptions().level = 7;
    int hostCalls = 0, passCalls = 0;
    setHostObserver([&](const std::string&, const HostParams&) { ++hostCalls; });
    PlayGameLayer::setClearingPassObserver([&](PlayGameLayer&) { ++passCalls; });
    engine::Director::reset();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(LeavingNode::create());
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->tick(1.f / 30.f);
    ASSERT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);

    resetGameGlobals();

    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_NE(files.files["/memory/settings.dat"].find("left"), std::string::npos)
        << "the store went before the screen that saves on leaving";
    EXPECT_EQ(hostCalls, 0) << "a screen torn down by the reset reached the old run's host observer";
    EXPECT_TRUE(engine::FileUtils::getInstance()->getSearchPaths().empty());
    EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), "");
    EXPECT_EQ(engine::UserDefault::getFilePath(), "");
    EXPECT_FALSE(engine::Clock::isFixed());
    EXPECT_EQ(launchOptions().world, 0);
    EXPECT_EQ(launchOptions().level, 0);
    sendToHost("probe");
    EXPECT_EQ(hostCalls, 0);
    EXPECT_EQ(passCalls, 0);
}

}  // namespace
