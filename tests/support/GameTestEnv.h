#pragma once
// GameTestEnv: a fresh, headless game for one test, torn down again afterwards.
//
//   struct MyTest : ::testing::Test { GameTestEnv env; };          // frame 800 x 1280
//   GameTestEnv env(1080, 1920);                                    // another frame size
//   GameTestEnv::Options o; o.extraResources = dir; GameTestEnv env(o);
//
// Set up on construction:
//   - stored settings in a fresh temporary folder (env.dataDir), read from disk afresh;
//   - asset search path: Options::extraResources (when given), then the game's Resources;
//   - Director::reset(), deterministic frames, and a View of the frame size with the
//     design resolution GameApp computes for it;
//   - engine::Clock fixed at Options::clockSeconds (seeds the shared random generator);
//   - a fresh AudioEngine on a silent device; every call recorded in audioCalls;
//   - host messages recorded in `host`, log lines in `logLines` (kept off standard error
//     while the test passes; a failing test prints them when the environment goes).
// Helpers:
//   tick(seconds)        advance virtual time in 1/30 s frames
//   tapAt(x, y)          down and up at a frame pixel (origin top-left), then one frame
//   downAt/moveAt/upAt   queue one touch phase (no frame runs; call tick)
//   keyBack()            queue a back-key press and release (no frame runs)
//   topLayerName()       class name of the topmost layer on screen ("" when none)
//   restartStore()       drop the stored settings and read them back from disk
//   loadBoardAtlases()   the three board atlases, as GameApp loads them for a level
//   hostMethods(), logged(text)
// The destructor resets the Director, the hooks, the clock and removes the folder.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Automation.h"
#include "GameApp.h"
#include "GameScale.h"
#include "HostBridge.h"
#include "LaunchOptions.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/View.h"

#ifndef GAME_RESOURCES_DIR
#error "GAME_RESOURCES_DIR must name the game's asset folder"
#endif

struct HostMessage {
    std::string method;
    HostParams params;
    bool operator==(const HostMessage& o) const { return method == o.method && params == o.params; }
};

inline std::ostream& operator<<(std::ostream& os, const HostMessage& m) {
    return os << hostMessageJson(m.method, m.params.empty() ? nullptr : &m.params);
}

class GameTestEnv {
public:
    struct Options {
        float frameWidth = 800.f;     // frame pixels
        float frameHeight = 1280.f;
        std::string extraResources;   // searched before the game's own Resources
        int64_t clockSeconds = 1700000000;
    };

    GameTestEnv() : GameTestEnv(Options()) {}
    GameTestEnv(float frameWidth, float frameHeight) : GameTestEnv(frameOptions(frameWidth, frameHeight)) {}
    explicit GameTestEnv(const Options& options) : options_(options) {
        std::string pattern = (std::filesystem::temp_directory_path() / "gametest-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr) dataDir = buf.data();

        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        setHostObserver([this](const std::string& method, const HostParams& params) {
            host.push_back({method, params});
        });

        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFilePath(dataDir + "/settings.dat");
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths;
        if (!options.extraResources.empty()) paths.push_back(options.extraResources);
        paths.push_back(GAME_RESOURCES_DIR);
        files->setSearchPaths(paths);
        files->setWritablePath(dataDir + "/");

        engine::AudioEngine::destroyInstance();
        engine::AudioEngine::setDevice(engine::AudioEngine::createSilentDevice());
        engine::AudioEngine::getInstance()->setObserver(
            [this](const std::string& what, const std::string& file) { audioCalls.push_back({what, file}); });

        engine::Clock::fix(options.clockSeconds);
        launchOptions() = LaunchOptions();

        engine::Director::reset();
        auto* director = engine::Director::getInstance();
        engine::View* view = engine::View::createWithFrameSize(
            "My Game", engine::Size(options.frameWidth, options.frameHeight));
        float designWidth = 0.f, designHeight = 0.f;
        designResolutionForFrame(options.frameWidth, options.frameHeight, designWidth, designHeight);
        view->setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::NO_BORDER);
        director->setView(view);
        director->setAnimationInterval(1.f / 30.f);
        director->setDeterministic(true);
        director->startAnimation();
    }

    ~GameTestEnv() {
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "--- log of the failed test (%zu lines) ---\n", logLines.size());
            for (const auto& line : logLines) std::fprintf(stderr, "%s\n", line.c_str());
        }
        engine::Director::reset();
        engine::AudioEngine::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::Clock::unfix();
        launchOptions() = LaunchOptions();
        setHostObserver(nullptr);
        engine::setLogSink(nullptr);
        std::error_code ignored;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    }

    GameTestEnv(const GameTestEnv&) = delete;
    GameTestEnv& operator=(const GameTestEnv&) = delete;

    void tick(double seconds) { automation::advance(seconds); }

    void downAt(float x, float y) { queueTouch(engine::Director::InputKind::TOUCH_DOWN, x, y); }
    void moveAt(float x, float y) { queueTouch(engine::Director::InputKind::TOUCH_MOVE, x, y); }
    void upAt(float x, float y) { queueTouch(engine::Director::InputKind::TOUCH_UP, x, y); }
    void tapAt(float x, float y) {
        downAt(x, y);
        upAt(x, y);
        tick(1.0 / 30.0);
    }
    void keyBack() {
        auto* director = engine::Director::getInstance();
        engine::Director::InputEvent e{};
        e.kind = engine::Director::InputKind::KEY_DOWN;
        e.key = engine::KeyCode::KEY_BACK;
        director->queueInput(e);
        e.kind = engine::Director::InputKind::KEY_UP;
        director->queueInput(e);
    }

    std::string topLayerName() const { return automation::topLayerName(); }

    // A restart as far as the store is concerned: everything in memory is dropped.
    void restartStore() {
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFilePath(dataDir + "/settings.dat");
    }

    void loadBoardAtlases() { GameApp::loadBoardAtlases(); }

    std::vector<std::string> hostMethods() const {
        std::vector<std::string> out;
        for (const auto& m : host) out.push_back(m.method);
        return out;
    }
    bool logged(const std::string& text) const {
        for (const auto& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    const Options& options() const { return options_; }

    std::string dataDir;
    std::vector<HostMessage> host;
    std::vector<std::string> logLines;
    std::vector<std::pair<std::string, std::string>> audioCalls;   // (what, file)

private:
    static Options frameOptions(float frameWidth, float frameHeight) {
        Options o;
        o.frameWidth = frameWidth;
        o.frameHeight = frameHeight;
        return o;
    }
    static void queueTouch(engine::Director::InputKind kind, float x, float y) {
        engine::Director::InputEvent e{};
        e.kind = kind;
        e.framePixel = engine::Vec2(x, y);
        engine::Director::getInstance()->queueInput(e);
    }

    Options options_;
};
