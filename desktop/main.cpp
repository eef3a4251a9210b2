// The desktop game: `sugar-swap [options]` (see --help and docs/automation.md).
// Standard output carries only automation and bot replies; every log line goes to
// standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Automation.h"
#include "BoardCommands.h"
#include "Bot.h"
#include "CommandLine.h"
#include "KeyboardCommands.h"
#include "FrameBench.h"
#include "GameStartup.h"
#include "HostBridge.h"
#include "LaunchOptions.h"
#include "SaveFolder.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SdlPlatform.h"
#include "engine/UserDefault.h"

namespace {

const float kFrameSeconds = 1.0f / 30.0f;
const char* const kWindowTitle = "Sugar Swap";
const char* const kWindowIcon = "desktop/icon.png";   // an asset
#ifndef GAME_APP_ID
#error "GAME_APP_ID must give the desktop entry's id"
#endif
const char* const kAlreadyRunning = "Sugar Swap is already running";
// The smallest window: half the 720 x 1280 design, where the smallest text (the panels'
// captions) is still legible, and which still fits a 768-pixel-high laptop screen with its
// title bar and panel.
const engine::Size kMinimumWindow(360.f, 640.f);
const int kBadUsage = 2;
const int kStartFailed = 1;

std::string executableFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

// The game's own assets, searched in this order: where an installed game keeps its data
// (relative to the installed binary), and a Resources folder beside the binary (an unpacked
// copy, or in a build folder the link to the source tree's that the build makes). No path of
// the build machine is kept in the binary.
std::string builtInResources(const char* argv0) {
    std::error_code ec;
    const std::string folder = executableFolder(argv0);
    std::vector<std::string> places;
#ifdef GAME_INSTALLED_DATA
    places.push_back(folder + "/" GAME_INSTALLED_DATA "/Resources");
#endif
    places.push_back(folder + "/Resources");
    for (const std::string& place : places)
        if (std::filesystem::is_directory(place, ec)) return std::filesystem::weakly_canonical(place, ec).string();
    return "";
}

// Where --help sends the reader: the installed copy of the automation page, or the page in
// the source tree for a build run from there.
std::string automationPage(const char* argv0) {
#ifdef GAME_INSTALLED_DOCS
    std::error_code ec;
    const std::string installed = executableFolder(argv0) + "/" GAME_INSTALLED_DOCS "/automation.md";
    if (std::filesystem::is_regular_file(installed, ec)) return std::filesystem::weakly_canonical(installed, ec).string();
#endif
    return "docs/automation.md";
}

std::string program = "game";   // as the game was started: the usage line and errors name it

int fail(int code, const std::string& message) {
    if (code == kBadUsage)
        std::fprintf(stderr, "%s: %s (see '%s --help')\n", program.c_str(), message.c_str(), program.c_str());
    else std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    return code;
}

// Standard output is the game's answer: a reply that could not be written (a full disk, a
// closed pipe) is a failure, not a silent success.
int checkedOutput(int code) {
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed) return code;
    return fail(kStartFailed, std::string("cannot write to standard output: ") + std::strerror(errno));
}

// A window needs a display. SDL would otherwise fall back to its invisible "offscreen"
// driver and the player would wait for a window that never comes.
bool displayReachable(std::string& why) {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    why = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
          "--headless runs without one";
    return false;
}

// SDL's invisible drivers (tests run the window on them) have no screen to show a box on.
bool displayHasMessageBoxes() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr) return true;
    const std::string name = driver;
    return name != "dummy" && name != "offscreen";
}

// The per-user folder named after the game, once the folder of earlier builds has been
// moved there; the old folder itself when that move could not be made.
std::string defaultDataFolder() {
    SaveFolders folders = defaultSaveFolders();
    if (folders.current.empty()) return "";
    return moveOldSaveFolder(folders.old, folders.current) == SaveMoveResult::FAILED ? folders.old : folders.current;
}

int runFrames(long long frames, bool headless) {
    engine::Director* director = engine::Director::getInstance();
    engine::SdlPlatform* platform = engine::SdlPlatform::getInstance();
    for (long long i = 0; i < frames; ++i) {
        if (!headless && !platform->pumpEvents()) break;
        director->tick(kFrameSeconds);
        director->drawFrame();
    }
    return 0;
}

int runScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(kStartFailed, "the script " + path + " went away");
    return automation::runScript(in, std::cout);
}

// The bot's games as --autoplay and --simulate ask for them (the two play the same games).
AutoplayOptions botOptions(const CommandLine& options) {
    AutoplayOptions bot;
    bot.world = options.autoplayWorld;
    bot.level = options.autoplayLevel;
    bot.runs = options.runs;
    bot.firstSeed = options.clockFixed ? options.clockSeconds : -1;
    bot.scratchStore = !options.dataDir.empty();
    return bot;
}

}  // namespace

int main(int argc, char** argv) {
    program = programName(argc > 0 ? argv[0] : nullptr);
    CommandLine options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) return fail(kBadUsage, error);
    if (options.help) {
        std::fputs(usageText(program, automationPage(argv[0])).c_str(), stdout);
        return checkedOutput(0);
    }
    if (options.version) {
        std::fputs(versionText().c_str(), stdout);
        return checkedOutput(0);
    }
    engine::LogLevel logLevel = engine::LogLevel::WARNING;
    if (!options.logLevel.empty()) engine::parseLogLevel(options.logLevel, logLevel);
    engine::setLogLevel(logLevel);
    if (options.headless && !options.virtualTime())
        return fail(kBadUsage,
                    "--headless needs something to run: --frames, --script, --stdin, --autoplay or --bench-frames");

    if (!options.script.empty() && !std::ifstream(options.script, std::ios::binary))
        return fail(kBadUsage, "cannot read the script " + options.script);

    // A simulated game has nothing to show.
    if (options.simulate) options.headless = true;
    std::string noDisplay;
    if (!options.headless && !displayReachable(noDisplay)) return fail(kStartFailed, noDisplay);

    // A reader that went away must not kill the game mid-write; the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);

    if (!options.dataDir.empty()) {
        // Made as the store makes its folders: the player's alone (0700), whatever the umask.
        if (engine::FileLayer().makeFolders(options.dataDir) != 0)
            return fail(kStartFailed, "cannot create the data folder " + options.dataDir + ": " + std::strerror(errno));
    }
    if (!options.hostLog.empty()) {
        // Opened without waiting: a FIFO nobody reads would otherwise hold the start for good.
        const int probe = ::open(options.hostLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
        if (probe < 0)
            return fail(kStartFailed, "cannot write the host log " + options.hostLog + ": " +
                                          (errno == ENXIO ? std::string("a pipe with no reader") : std::strerror(errno)));
        ::close(probe);
        setHostLogFile(options.hostLog);
    }

    engine::PlatformOptions platformOptions;
    platformOptions.headless = options.headless;
    // The bot's games are never heard: no mixer is opened, so none has to be closed.
    platformOptions.mixer = !options.autoplay && !options.simulate;
    platformOptions.framePixels = engine::Size(static_cast<float>(options.windowWidth),
                                               static_cast<float>(options.windowHeight));
    // Frame timings are measured on the phone-sized picture unless another is asked for.
    if (options.benchFrames >= 0 && options.windowWidth == 0) platformOptions.framePixels = engine::Size(800, 1280);
    platformOptions.dataDir = options.dataDir.empty() ? defaultDataFolder() : options.dataDir;
    platformOptions.title = kWindowTitle;
    platformOptions.renderer = options.renderer;
    platformOptions.minimumWindow = kMinimumWindow;
    platformOptions.iconAsset = kWindowIcon;
    // The window's class names the desktop entry, so the menu and the task bar match it
    // with its icon (X11 and Wayland read these; a value set by the user stays).
    setenv("SDL_VIDEO_X11_WMCLASS", GAME_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", GAME_APP_ID, 0);
    platformOptions.resourceDirs = options.resourceDirs;
    platformOptions.builtInResources = builtInResources(argv[0]);
    if (platformOptions.builtInResources.empty())
        engine::logWarning("%s: no Resources folder found; only --resources folders are searched", program.c_str());
    engine::SdlPlatform* platform = engine::SdlPlatform::create();
    // The platform has said why in its one error line.
    if (platform == nullptr || !platform->init(platformOptions)) return kStartFailed;
    // One window at a time on a data folder, or two games would play over each other's
    // progress. Headless runs and tools wait for the folder at each write instead.
    if (!options.headless && !engine::UserDefault::getInstance()->holdLock()) {
        const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
        platform->shutdown();
        // Started from the menu, nobody reads standard error: the player is told in a box.
        if (displayHasMessageBoxes()) engine::SdlPlatform::showMessage(kWindowTitle, kAlreadyRunning);
        return fail(kStartFailed, "another copy of the game is using the data folder " + folder + "; close it first");
    }
    if (!options.headless) platform->restoreFullscreen();

    if (options.simulate) {
        // The simulated games need the level files and the store, not the game's screens:
        // nothing of the game starts.
        if (options.clockFixed) engine::Clock::fix(options.clockSeconds);
        const int code = checkedOutput(runSimulation(botOptions(options)));
        platform->shutdown();
        return code;
    }
    GameLaunch launch;
    launch.clockFixed = options.clockFixed;
    launch.clockSeconds = options.clockSeconds;
    // At virtual time a frame waits for outstanding image loads, so a script or a smoke
    // run gives the same run every time.
    launch.deterministic = options.headless || options.virtualTime();
    launch.options.world = options.levelWorld;
    launch.options.level = options.level;
    if (options.safeAreaGiven) {
        // Checked again now that the frame is known when --window left it to the platform.
        const engine::Size frame = platform->getFrameSize();
        std::string problem = safeAreaProblem(options.safeArea, int(frame.width), int(frame.height));
        if (!problem.empty()) {
            platform->shutdown();
            return fail(kBadUsage, problem);
        }
        launch.options.safeAreaGiven = true;
        launch.options.safeArea = options.safeArea;
    }
    launch.registerCommands = [] {
        registerBoardCommands();
        registerKeyboardCommands();   // and keyboard play: the focus on buttons, the board's cursor
    };
    if (options.autoplay) launch.beforeFirstScene = prepareAutoplayProcess;
    launchGame(launch);

    int code = 0;
    if (!options.script.empty() || options.readStdin) {
        if (!options.headless) {
            // A windowed script can be watched: every frame it runs is drawn.
            automation::setFrameObserver([platform] {
                platform->pumpEvents();
                engine::Director::getInstance()->drawFrame();
            });
        }
        code = options.readStdin ? automation::runScript(std::cin, std::cout)
                                 : runScriptFile(options.script);
    } else if (options.frames >= 0) {
        code = runFrames(options.frames, options.headless);
    } else if (options.benchFrames >= 0) {
        FrameBenchOptions bench;
        bench.world = options.levelWorld;
        bench.level = options.level;
        bench.frames = options.benchFrames;
        code = runFrameBench(bench);
    } else if (options.autoplay) {
        code = runAutoplay(botOptions(options));
    } else {
        code = platform->runLoop();
    }
    code = checkedOutput(code);
    stopKeyboardPlay();
    platform->shutdown();
    return code;
}
