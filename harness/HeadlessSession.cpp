/*
 * Sets up the complete game in one process without a window and takes it down again. The
 * constructor resets the globals, installs the recording hooks and then lets configure choose the
 * store, the platform or its silent substitutes, and the screen layout. After that the input
 * methods queue an event and run a frame, while the hooks fill the public records that tests
 * inspect. The engine's state is global and the hooks point at this object, so the destructor has
 * to detach them.
 */
#include "HeadlessSession.h"

#include "ScreenLayer.h"

#include <stdlib.h>

#include <filesystem>

#include "Automation.h"
#include "GameGlobals.h"
#include "GameScale.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/EngineGlobals.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SdlPlatform.h"
#include "engine/UserDefault.h"
#include "engine/View.h"
#include "Input.h"

#ifndef GAME_RESOURCES_DIR
#error "GAME_RESOURCES_DIR must name the game's asset folder"
#endif

namespace harness {

std::ostream& operator<<(std::ostream& os, const HostMessage& m) {
    return os << hostMessageJson(m.method, m.params.empty() ? nullptr : &m.params);
}

void resetGlobals() {
    automation::setFrameObserver(nullptr);
    resetGameGlobals();
}

template <class T>
void HeadlessSession::keep(std::vector<T>& records) {
    // Trimmed in halves, so a long run pays for each line once.
    const size_t kept = options_.kept;
    // With kept at 100, records grow to 151 and the next one cuts them back to the latest 100. The
    // SIZE_MAX test comes first because the sum would overflow for that value.
    if (kept == SIZE_MAX || records.size() <= kept + kept / 2 + 1) return;
    records.erase(records.begin(), records.end() - long(kept));
}

HeadlessSession::HeadlessSession(const Options& options) : options_(options) {
    resetGlobals();
    engine::setLogQuiet(true);
    // The hooks go in before configure, so messages logged during setup are recorded too. The
    // count rises for every line, including those trimmed later.
    engine::setLogSink([this](const std::string& line) {
        ++logCount;
        logLines.push_back(line);
        keep(logLines);
    });
    setHostObserver([this](const std::string& method, const HostParams& params) {
        ++hostCount;
        host.push_back({method, params});
        keep(host);
    });
    configure();
}

void HeadlessSession::configure() {
    const Options& o = options_;
    switch (o.store) {
    case Store::TempFolder: {
        std::string pattern = (std::filesystem::temp_directory_path() / "gametest-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        // mkdtemp writes the final name over the X characters in place, so it needs a writable
        // buffer ending in a zero byte.
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr) {
            dataDir = buf.data();
            // Set only once the folder exists, so the destructor removes nothing that this session
            // did not create.
            ownsFolder_ = true;
        }
        break;
    }
    case Store::Folder:
        dataDir = o.dataDir;
        break;
    case Store::Memory:
        memory_.reset(new MemoryFileLayer());
        engine::UserDefault::setFileLayer(memory_.get());
        break;
    }
    settingsPath_ = memory_ ? kMemorySettings : dataDir + "/settings.dat";

    engine::Director* director = engine::Director::getInstance();
    if (o.sdlPlatform) {
        engine::PlatformOptions platform;
        platform.headless = true;
        platform.framePixels = engine::Size(o.frameWidth, o.frameHeight);
        platform.dataDir = dataDir;
        platform.resourceDirs = o.extraResources;
        platform.builtInResources = GAME_RESOURCES_DIR;
        platform_ = engine::SdlPlatform::create();
        if (platform_ == nullptr || !platform_->init(platform)) {
            engine::log("HeadlessSession: the SDL platform did not start; running without a renderer");
            // Back to null so that the block below runs and the session goes on without a
            // renderer, as if no platform had been asked for.
            platform_ = nullptr;
        }
    }
    if (platform_ == nullptr) {
        std::vector<std::string> paths = o.extraResources;
        // The game's own folder goes last, so a file of the same name in the caller's folders is
        // found first.
        paths.push_back(GAME_RESOURCES_DIR);
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        engine::AudioEngine::setDevice(engine::AudioEngine::createSilentDevice());
        director->setView(engine::View::createWithFrameSize("My Game", engine::Size(o.frameWidth, o.frameHeight)));
    }
    engine::AudioEngine::getInstance()->setObserver([this](const std::string& what, const std::string& file) {
        audioCalls.push_back({what, file});
        keep(audioCalls);
    });
    // A store in memory has no folder, so the writable path stays as it is.
    if (!dataDir.empty()) engine::FileUtils::getInstance()->setWritablePath(dataDir + "/");
    engine::UserDefault::setFilePath(settingsPath_);

    float designWidth = 0.f, designHeight = 0.f;
    designResolutionForFrame(o.frameWidth, o.frameHeight, designWidth, designHeight);
    director->getView()->setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::NO_BORDER);
    // A test that turns the frame or sets insets sees the screens laid out again, as the game does.
    followLayoutChanges();
    director->setAnimationInterval(1.f / 30.f);
    director->setDeterministic(true);
    director->startAnimation();
    engine::Clock::fix(o.clockSeconds);
}

// Members are destroyed only after this body, so the in-memory files handed to UserDefault as a
// plain pointer still exist during every step here.
HeadlessSession::~HeadlessSession() {
    resetGlobals();
    if (platform_ != nullptr) platform_->shutdown();
    setHostObserver(nullptr);
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
    // With an error code a failed removal is ignored instead of thrown out of the destructor.
    std::error_code ignored;
    if (ownsFolder_) std::filesystem::remove_all(dataDir, ignored);
}

void HeadlessSession::tick(double seconds) { automation::advance(seconds); }
void HeadlessSession::frame() { automation::advance(1.0 / 30.0); }

void HeadlessSession::tapAt(float x, float y) {
    // The tap is only queued here; the frame that follows is what delivers it to the game.
    queueTap(x, y);
    frame();
}

void HeadlessSession::pressBack() {
    queueBack();
    frame();
}

void HeadlessSession::draw() {
    if (platform_ != nullptr) engine::Director::getInstance()->drawFrame();
}

void HeadlessSession::restartStore() {
    // Only the loaded settings object goes; the files stay, so the next access reads what had been
    // written to them.
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(settingsPath_);
}

std::vector<std::string> HeadlessSession::hostMethods() const {
    std::vector<std::string> out;
    for (const auto& m : host) out.push_back(m.method);
    return out;
}

// Searches for a part of a line among the lines still kept, so with a small Options::kept an early
// line may be gone although logCount includes it.
bool HeadlessSession::logged(const std::string& text) const {
    for (const auto& line : logLines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace harness
