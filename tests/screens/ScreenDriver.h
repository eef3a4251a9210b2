#pragma once
// Drives the screens the way a player does: finds a node of the screen on show, works
// out where it is drawn in frame pixels through the View, and touches it there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ScreenFinder.h"
#include "StageInfo.h"
#include "engine/Engine.h"
#include "support/GameTestEnv.h"

constexpr double kFrame = 1.0 / 30.0;   // seconds

using harness::findAll;
using harness::findFirstOf;
using harness::findLayer;
using harness::findNode;
using harness::findOnScreen;
using harness::framePointOf;
using harness::framePointOfDesign;
using harness::shownScene;

class ScreenDriver {
public:
    explicit ScreenDriver(GameTestEnv& env) : env_(env) {}

    // Down and up at the node's centre, then one frame.
    void tap(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Vec2 p = framePointOf(node);
        env_.tapAt(p.x, p.y);
    }
    void tap(const std::string& name) {
        engine::Node* node = findOnScreen(name);
        ASSERT_NE(node, nullptr) << "no node named " << name << " on " << env_.topLayerName();
        tap(node);
    }
    void back() {
        env_.keyBack();
        env_.tick(kFrame);
    }

    static bool quiet() {
        engine::Director* d = engine::Director::getInstance();
        return !d->isInTransition() && !d->hasPendingSceneChange();
    }
    // Runs frames until `layer` is on top with no fade running; false after `limit` seconds.
    bool settleOn(const std::string& layer, double limit = 10.0) {
        for (double t = 0; t <= limit; t += kFrame) {
            if (quiet() && env_.topLayerName() == layer) return true;
            env_.tick(kFrame);
        }
        return false;
    }
    // Runs frames until no fade runs and nothing is pending.
    void settle(double limit = 10.0) {
        for (double t = 0; t <= limit && !quiet(); t += kFrame) env_.tick(kFrame);
        env_.tick(kFrame);
    }

    // Shows a scene at once (no fade) and lets it settle.
    void show(engine::Scene* scene) {
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        env_.tick(kFrame);
        settle();
    }

    // Host messages since the last call (or since the start).
    std::vector<HostMessage> newMessages() {
        std::vector<HostMessage> out(env_.host.begin() + long(seen_), env_.host.end());
        seen_ = env_.host.size();
        return out;
    }

private:
    GameTestEnv& env_;
    size_t seen_ = 0;
};

// Host messages and sounds played in one stream, for orders across the two:
// "host onPageEnd StagePage", "sound playEffect music/click.mp3". Preloads are left out.
// While it lives it also keeps the fixture's own records going.
class Timeline {
public:
    explicit Timeline(GameTestEnv& env) : env_(env) {
        setHostObserver([this](const std::string& method, const HostParams& params) {
            env_.host.push_back({method, params});
            std::string line = "host " + method;
            for (const auto& kv : params) line += " " + kv.second;
            lines.push_back(line);
        });
        engine::AudioEngine::getInstance()->setObserver([this](const std::string& what, const std::string& file) {
            env_.audioCalls.push_back({what, file});
            if (what.rfind("preload", 0) != 0) lines.push_back("sound " + what + " " + file);
        });
    }
    ~Timeline() {
        GameTestEnv& env = env_;
        setHostObserver([&env](const std::string& method, const HostParams& params) {
            env.host.push_back({method, params});
        });
        engine::AudioEngine::getInstance()->setObserver(
            [&env](const std::string& what, const std::string& file) { env.audioCalls.push_back({what, file}); });
    }
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    std::vector<std::string> lines;

private:
    GameTestEnv& env_;
};

inline int countCalls(const GameTestEnv& env, const std::string& what, const std::string& file) {
    int n = 0;
    for (const auto& call : env.audioCalls)
        if (call.first == what && call.second.find(file) != std::string::npos) ++n;
    return n;
}

inline int clicks(const GameTestEnv& env) { return countCalls(env, "playEffect", "music/click.mp3"); }

inline HostMessage page(const std::string& method, const std::string& name) { return {method, {{"page", name}}}; }

inline void storeRecord(int world, int level, int stars, int state, int best) {
    StageInfo info;
    info.world = world;
    info.level = level;
    info.stars = stars;
    info.state = state;
    info.bestScore = best;
    saveStageLevel(info);
}

// A folder of replacement assets, searched before the game's own (GameTestEnv's
// extraResources). Removed again with the object.
class AssetOverride {
public:
    AssetOverride(std::initializer_list<std::pair<std::string, std::string>> files) {
        static std::atomic<int> counter{0};
        path = (std::filesystem::temp_directory_path() /
                ("screens-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                   .string();
        for (const auto& file : files) {
            const std::filesystem::path full = std::filesystem::path(path) / file.first;
            std::filesystem::create_directories(full.parent_path());
            std::ofstream(full, std::ios::binary) << file.second;
        }
    }
    ~AssetOverride() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    GameTestEnv::Options options() const {
        GameTestEnv::Options o;
        o.extraResources = path;
        return o;
    }
    std::string path;
};

// A level file on a full 9 x 8 board with the given goals (the "target" array's JSON).
inline std::string levelFile(const std::string& target, int moves = 20) {
    std::string rows;
    for (int r = 0; r < 9; ++r) rows += std::string(r ? "," : "") + "[1,1,1,1,1,1,1,1]";
    return "{\"tileMap\":[" + rows + "],\"moves\":" + std::to_string(moves) + ",\"target\":" + target + "}";
}
