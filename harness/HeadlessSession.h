#pragma once
// HeadlessSession: the whole game in this process without a window, for the tests, the
// soak, the benchmarks and the fuzz targets. The one place that knows how such a game
// is set up and torn down, and in which order.
//
//   harness::HeadlessSession game;                       // 800 x 1280, settings in a temporary folder
//   harness::HeadlessSession::Options o;  o.store = harness::HeadlessSession::Store::Memory;
//   game.tick(0.5);  game.tapAt(400, 640);  game.pressBack();
//
// On construction, in this order:
//   1. every global of the harness, the game and the engine back to its state at launch
//      (resetGlobals below: the order is in resetGameGlobals and resetEngineGlobals);
//   2. the hooks: log lines and host messages are recorded here (log lines kept off
//      standard error), and every audio call once the audio engine is up;
//   3. the stored settings: a fresh temporary folder (removed again), a folder of the
//      caller's, or files in memory (MemoryFileLayer);
//   4. without `sdlPlatform`: the asset search path (extraResources, then the game's
//      Resources), a silent audio device and a View of the frame size; with it, the real
//      SDL platform headless: its software renderer draws when asked (draw) and the mixer
//      plays on SDL's silent driver;
//   5. the design resolution the game picks for the frame, 1/30 s frames, deterministic
//      frames (a frame waits for outstanding image loads), the clock fixed at
//      clockSeconds (which seeds the shared random generator).
// The destructor puts every global back again (1), shuts the platform down, drops the
// log hook and removes the temporary folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "HostBridge.h"
#include "MemoryFileLayer.h"

namespace engine {
class SdlPlatform;
}

namespace harness {

struct HostMessage {
    std::string method;
    HostParams params;
    bool operator==(const HostMessage& o) const { return method == o.method && params == o.params; }
};
std::ostream& operator<<(std::ostream& os, const HostMessage& m);

class HeadlessSession {
public:
    enum class Store {
        TempFolder,   // a fresh temporary folder, removed when the session ends
        Folder,       // Options::dataDir, left as it is
        Memory,       // a MemoryFileLayer: nothing touches a disk
    };
    struct Options {
        float frameWidth = 800.f;   // frame pixels
        float frameHeight = 1280.f;
        Store store = Store::TempFolder;
        std::string dataDir;        // the folder of Store::Folder
        std::vector<std::string> extraResources;   // searched before the game's own Resources
        int64_t clockSeconds = 1700000000;
        bool sdlPlatform = false;
        // How many of the latest log lines, host messages and audio calls are kept (all
        // are counted): a long soak keeps only what it would print.
        size_t kept = SIZE_MAX;
    };
    static constexpr const char* kMemorySettings = "/memory/settings.dat";

    // Options with the stored settings in memory.
    static Options inMemory() {
        Options o;
        o.store = Store::Memory;
        return o;
    }

    HeadlessSession() : HeadlessSession(Options()) {}
    explicit HeadlessSession(const Options& options);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Advances virtual time in whole 1/30 s frames, as the automation interface does.
    void tick(double seconds);
    void frame();
    // Down and up at a frame pixel (origin top-left), then one frame.
    void tapAt(float x, float y);
    // A back-key press and release, then one frame.
    void pressBack();
    // Draws the scene on show through the SDL renderer (nothing without the platform).
    void draw();
    bool hasRenderer() const { return platform_ != nullptr; }

    // A restart as far as the stored settings are concerned: what is in memory is dropped
    // and read back from the folder (or the in-memory files) when next asked.
    void restartStore();
    // The in-memory files of the stored settings (null when they live in a folder).
    MemoryFileLayer* memoryFiles() const { return memory_.get(); }
    const Options& options() const { return options_; }

    std::vector<std::string> hostMethods() const;
    bool logged(const std::string& text) const;

    std::string dataDir;   // the folder of the stored settings ("" when in memory)
    std::vector<HostMessage> host;
    std::vector<std::string> logLines;
    std::vector<std::pair<std::string, std::string>> audioCalls;   // (what, file)
    size_t hostCount = 0, logCount = 0;

private:
    void configure();
    template <class T>
    void keep(std::vector<T>& records);

    Options options_;
    std::string settingsPath_;
    bool ownsFolder_ = false;
    std::unique_ptr<MemoryFileLayer> memory_;
    engine::SdlPlatform* platform_ = nullptr;
};

// Puts every global back to its state at launch: the harness's own (the automation
// interface's frame observer), then the game's and the engine's (resetGameGlobals). The
// automation commands stay registered: registering is idempotent and they hold no state.
void resetGlobals();

}  // namespace harness
