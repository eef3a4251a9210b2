#pragma once
// GameTestEnv: a fresh, headless game for one test, torn down again afterwards: the
// harness's HeadlessSession (see harness/HeadlessSession.h for what is set up, and in
// which order) with the stored settings in a fresh temporary folder (env.dataDir).
//
//   struct MyTest : ::testing::Test { GameTestEnv env; };          // frame 800 x 1280
//   GameTestEnv env(1080, 1920);                                    // another frame size
//   GameTestEnv::Options o; o.extraResources = dir; GameTestEnv env(o);
//
// Recorded: host messages in `host`, log lines in `logLines` (kept off standard error
// while the test passes; a failing test prints them when the environment goes), every
// audio call in `audioCalls`.
// Helpers:
//   tick(seconds)        advance virtual time in 1/30 s frames
//   tapAt(x, y)          down and up at a frame pixel (origin top-left), then one frame
//   downAt/moveAt/upAt   queue one touch phase (no frame runs; call tick)
//   keyBack()            queue a back-key press and release (no frame runs)
//   topLayerName()       class name of the topmost layer on screen ("" when none)
//   restartStore()       drop the stored settings and read them back from disk
//   loadBoardAtlases()   the three board atlases, as GameApp loads them for a level
//   hostMethods(), logged(text)
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Automation.h"
#include "GameApp.h"
#include "GameScale.h"
#include "HeadlessSession.h"
#include "HostBridge.h"
#include "Input.h"
#include "LaunchOptions.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/View.h"

using harness::HostMessage;

class GameTestEnv : public harness::HeadlessSession {
public:
    struct Options {
        float frameWidth = 800.f;     // frame pixels
        float frameHeight = 1280.f;
        std::string extraResources;   // searched before the game's own Resources
        int64_t clockSeconds = 1700000000;
        bool sdlPlatform = false;     // the real SDL platform, headless: frames can be drawn and read
    };

    GameTestEnv() : GameTestEnv(Options()) {}
    GameTestEnv(float frameWidth, float frameHeight) : GameTestEnv(frameOptions(frameWidth, frameHeight)) {}
    explicit GameTestEnv(const Options& options) : HeadlessSession(sessionOptions(options)), options_(options) {}

    ~GameTestEnv() {
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "--- log of the failed test (%zu lines) ---\n", logLines.size());
            for (const auto& line : logLines) std::fprintf(stderr, "%s\n", line.c_str());
        }
    }

    void downAt(float x, float y) { harness::queueTouch(engine::Director::InputKind::TOUCH_DOWN, x, y); }
    void moveAt(float x, float y) { harness::queueTouch(engine::Director::InputKind::TOUCH_MOVE, x, y); }
    void upAt(float x, float y) { harness::queueTouch(engine::Director::InputKind::TOUCH_UP, x, y); }
    void keyBack() { harness::queueBack(); }

    std::string topLayerName() const { return automation::topLayerName(); }
    void loadBoardAtlases() { GameApp::loadBoardAtlases(); }
    const Options& options() const { return options_; }

private:
    static Options frameOptions(float frameWidth, float frameHeight) {
        Options o;
        o.frameWidth = frameWidth;
        o.frameHeight = frameHeight;
        return o;
    }
    static harness::HeadlessSession::Options sessionOptions(const Options& o) {
        harness::HeadlessSession::Options s;
        s.frameWidth = o.frameWidth;
        s.frameHeight = o.frameHeight;
        if (!o.extraResources.empty()) s.extraResources = {o.extraResources};
        s.clockSeconds = o.clockSeconds;
        s.sdlPlatform = o.sdlPlatform;
        return s;
    }

    Options options_;
};
