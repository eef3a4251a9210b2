#pragma once
// A whole game in this process without a window, for the soak, its test and the fuzz
// targets that need a running game:
//
//   robust::GameSetup setup;                 // 800 x 1280, settings in memory
//   robust::HeadlessGame game(setup);
//   game.tick(0.5);  game.tapAt(400, 640);  game.keyBack();
//
// It sets up the stored settings (a folder, or the in-memory file layer below), the
// asset search path (extra folders first, then the game's Resources), a View with the
// design resolution the game picks for the frame, a fixed clock, a silent audio device
// and deterministic frames. With `sdlPlatform` the real SDL platform runs headless
// instead: its software renderer draws when asked (drawFrame) and the mixer plays on
// SDL's silent driver. Log lines are counted and the most recent kept.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Automation.h"
#include "GameScale.h"
#include "HostBridge.h"
#include "LaunchOptions.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SdlPlatform.h"
#include "engine/UserDefault.h"
#include "engine/View.h"

#ifndef GAME_RESOURCES_DIR
#error "GAME_RESOURCES_DIR must name the game's asset folder"
#endif

namespace robust {

// Files kept in memory: the stored settings run their real write path (temporary file,
// flush, rename, folder flush) without touching a disk, so a fuzzer can write thousands
// of times a second and a test can look at every file the store left.
class MemoryFileLayer : public engine::FileLayer {
public:
    std::map<std::string, std::string> files;   // path -> bytes

    int open(const std::string& path, int flags, int) override {
        auto found = files.find(path);
        if (found == files.end()) {
            if (!(flags & O_CREAT)) return fail(ENOENT);
            files[path];
        } else if (flags & O_TRUNC) {
            found->second.clear();
        }
        const int fd = nextFd_++;
        open_[fd] = path;
        return fd;
    }
    long write(int fd, const void* data, size_t size) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        files[it->second].append(static_cast<const char*>(data), size);
        return long(size);
    }
    int fsync(int fd) override { return open_.count(fd) ? 0 : fail(EBADF); }
    int close(int fd) override { return open_.erase(fd) ? 0 : fail(EBADF); }
    int rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return fail(ENOENT);
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return 0;
    }
    int fsyncFolder(const std::string&) override { return 0; }
    bool readWhole(const std::string& path, std::string& out) override {
        auto it = files.find(path);
        if (it == files.end()) return fail(ENOENT), false;
        out = it->second;
        return true;
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    int unlink(const std::string& path) override { return files.erase(path) ? 0 : fail(ENOENT); }

private:
    static int fail(int code) {
        errno = code;
        return -1;
    }
    std::map<int, std::string> open_;   // descriptor -> path
    int nextFd_ = 1000;
};

struct GameSetup {
    float frameWidth = 800.f;    // frame pixels
    float frameHeight = 1280.f;
    std::string dataDir;         // "" : the stored settings live in a MemoryFileLayer
    std::vector<std::string> extraResources;   // searched before the game's own Resources
    int64_t clockSeconds = 1700000000;         // seeds the shared random generator
    bool sdlPlatform = false;    // the real SDL platform, headless (renderer and mixer)
};

class HeadlessGame {
public:
    static constexpr size_t kKeptLogLines = 200;
    static constexpr const char* kMemorySettings = "/memory/settings.dat";

    explicit HeadlessGame(const GameSetup& setup) : setup_(setup) {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) {
            ++logCount;
            recentLog.push_back(line);
            if (recentLog.size() > kKeptLogLines) recentLog.pop_front();
        });
        setHostObserver([this](const std::string&, const HostParams&) { ++hostMessages; });

        engine::UserDefault::destroyInstance();
        if (setup.dataDir.empty()) {
            memory_.reset(new MemoryFileLayer());
            engine::UserDefault::setFileLayer(memory_.get());
        }
        engine::Director::reset();
        engine::Director* director = engine::Director::getInstance();
        std::vector<std::string> paths = setup.extraResources;
        if (setup.sdlPlatform) {
            engine::PlatformOptions options;
            options.headless = true;
            options.framePixels = engine::Size(setup.frameWidth, setup.frameHeight);
            options.dataDir = setup.dataDir;
            options.resourceDirs = setup.extraResources;
            options.builtInResources = GAME_RESOURCES_DIR;
            platform_ = engine::SdlPlatform::create();
            if (platform_ == nullptr || !platform_->init(options)) {
                engine::log("HeadlessGame: the SDL platform did not start; running without a renderer");
                platform_ = nullptr;
            }
        }
        if (platform_ == nullptr) {
            paths.push_back(GAME_RESOURCES_DIR);
            engine::FileUtils::getInstance()->setSearchPaths(paths);
            engine::AudioEngine::destroyInstance();
            engine::AudioEngine::setDevice(engine::AudioEngine::createSilentDevice());
            director->setView(engine::View::createWithFrameSize(
                "My Game", engine::Size(setup.frameWidth, setup.frameHeight)));
        }
        const std::string settings = setup.dataDir.empty() ? kMemorySettings : setup.dataDir + "/settings.dat";
        if (!setup.dataDir.empty()) engine::FileUtils::getInstance()->setWritablePath(setup.dataDir + "/");
        engine::UserDefault::setFilePath(settings);

        float designWidth = 0.f, designHeight = 0.f;
        designResolutionForFrame(setup.frameWidth, setup.frameHeight, designWidth, designHeight);
        director->getView()->setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.f / 30.f);
        director->setDeterministic(true);
        director->startAnimation();
        engine::Clock::fix(setup.clockSeconds);
        launchOptions() = LaunchOptions();
    }

    ~HeadlessGame() {
        engine::Director::reset();
        engine::AudioEngine::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFileLayer(nullptr);
        engine::UserDefault::setFilePath("");
        if (platform_ != nullptr) platform_->shutdown();
        engine::Clock::unfix();
        launchOptions() = LaunchOptions();
        setHostObserver(nullptr);
        engine::setLogSink(nullptr);
        engine::setLogQuiet(false);
    }

    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Advances virtual time in whole 1/30 s frames, as the automation interface does.
    void tick(double seconds) { automation::advance(seconds); }
    void frame() { automation::advance(1.0 / 30.0); }

    void touch(engine::Director::InputKind kind, float x, float y, int id = 0) {
        engine::Director::InputEvent e{};
        e.kind = kind;
        e.id = id;
        e.framePixel = engine::Vec2(x, y);
        engine::Director::getInstance()->queueInput(e);
    }
    // Down and up at a frame pixel (origin top-left), then one frame.
    void tapAt(float x, float y) {
        touch(engine::Director::InputKind::TOUCH_DOWN, x, y);
        touch(engine::Director::InputKind::TOUCH_UP, x, y);
        frame();
    }
    // A back-key press and release, then one frame.
    void keyBack() {
        engine::Director::InputEvent e{};
        e.kind = engine::Director::InputKind::KEY_DOWN;
        e.key = engine::KeyCode::KEY_BACK;
        engine::Director::getInstance()->queueInput(e);
        e.kind = engine::Director::InputKind::KEY_UP;
        engine::Director::getInstance()->queueInput(e);
        frame();
    }
    // Draws the scene on show through the SDL renderer (nothing without the platform).
    void draw() { engine::Director::getInstance()->drawFrame(); }
    bool hasRenderer() const { return platform_ != nullptr; }

    // The in-memory files of the stored settings (null when they live in a folder).
    MemoryFileLayer* memoryFiles() const { return memory_.get(); }
    const GameSetup& setup() const { return setup_; }

    size_t logCount = 0;
    std::deque<std::string> recentLog;
    size_t hostMessages = 0;

private:
    GameSetup setup_;
    std::unique_ptr<MemoryFileLayer> memory_;
    engine::SdlPlatform* platform_ = nullptr;
};

}  // namespace robust
