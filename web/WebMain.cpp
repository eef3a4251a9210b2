// The game in a browser page. The page (web/shell) mounts the stored-settings folder from
// IndexedDB before main() runs and passes the page's address options as arguments:
//   --automation        virtual time: frames advance only through window.game.command()
//   --time SECONDS      fix the clock that seeds the random generator
//   --window WxH        the frame size in pixels (default: the canvas at device pixels)
//   --level W-L         open level L of world W directly, skipping the menus
//   --autoplay          with --level, in real time: the bot plays that level over and over
//   --play-level TEXT   play the level file TEXT (a level shared by link) directly
//                       (what the page's frame measurements watch)
// Without --automation the browser calls one frame per display refresh and the game plays in
// real time, on the same fixed 1/30 s steps as the desktop window.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "AudioTools.h"
#include "Automation.h"
#include "BoardCommands.h"
#include "BotPlayer.h"
#include "FileHelper.h"
#include "Input.h"
#include "PlayGameLayer.h"
#include "ScreenFinder.h"
#include "GameStartup.h"
#include "HostBridge.h"
#include "KeyboardCommands.h"
#include "LaunchOptions.h"
#include "LevelData.h"
#include "MainMenuLayer.h"
#include "PlayFeel.h"
#include "StageInfo.h"
#include "WebStorage.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FrameClock.h"
#include "engine/SdlPlatform.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"

namespace {

const char* const kDataFolder = "/data";
const char* const kResources = "/Resources";

struct WebOptions {
    bool automation = false;
    bool clockFixed = false;
    long long clockSeconds = 0;
    int windowWidth = 0, windowHeight = 0;
    int world = 0, level = 0;
    bool autoplay = false;
    std::string levelText;   // a level given as a file's text
};

WebOptions options;
double lastFrameMs = 0;
// The engine's real-time clock, as in the desktop window: a tab that was hidden for a while
// does not come back to a spiral of catching up.
engine::FrameClock frameClock;
bool fixedFrame = false;     // ?window= asked for one frame size: the page's size does not change it
int frameWidth = 1, frameHeight = 1;

// The page's address options, checked like the desktop ones; a bad one is logged and ignored,
// so a mistyped address still opens the game.
void parseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--automation") {
            options.automation = true;
        } else if (arg == "--time" && i + 1 < argc) {
            ++i;
            char* end = nullptr;
            long long seconds = std::strtoll(value.c_str(), &end, 10);
            if (!value.empty() && *end == '\0' && seconds >= 0 && value.find_first_not_of("0123456789") == std::string::npos) {
                options.clockFixed = true;
                options.clockSeconds = seconds;
            } else {
                std::fprintf(stderr, "game: time=%s is not a whole number of seconds; ignored\n", value.c_str());
            }
        } else if (arg == "--window" && i + 1 < argc) {
            ++i;
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w >= 1 && h >= 1 && w <= 16384 &&
                h <= 16384) {
                options.windowWidth = w;
                options.windowHeight = h;
            } else {
                std::fprintf(stderr, "game: window=%s is not WxH (1 to 16384 each); ignored\n", value.c_str());
            }
        } else if (arg == "--level" && i + 1 < argc) {
            ++i;
            int w = 0, l = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%d-%d%c", &w, &l, &tail) == 2 && w >= 1 && l >= 1) {
                options.world = w;
                options.level = l;
            } else {
                std::fprintf(stderr, "game: level=%s is not W-L; ignored\n", value.c_str());
            }
        } else if (arg == "--play-level" && i + 1 < argc) {
            ++i;
            options.levelText = value;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else {
            std::fprintf(stderr, "game: unknown page option %s; ignored\n", arg.c_str());
        }
    }
}

// The canvas's size in device pixels, as the page lays it out.
void canvasPixels(int& w, int& h) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    w = std::max(1, int(cssW * ratio + 0.5));
    h = std::max(1, int(cssH * ratio + 0.5));
}

void setFrame(int w, int h) {
    engine::Director* director = engine::Director::getInstance();
    engine::View* view = director->getView();
    if (!view) return;
    engine::Size now = view->getFrameSize();
    if (int(now.width) != w || int(now.height) != h) {
        view->setFrameSize(engine::Size(float(w), float(h)));
        if (engine::Application* app = engine::Application::getInstance()) app->applicationScreenSizeChanged(w, h);
    }
    // The window is the canvas in CSS pixels, the units SDL reports the mouse in; the
    // platform maps them (and touches) onto the frame. Setting the frame sets the window
    // to the frame's size, so this comes after.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    if (cssW > 0 && cssH > 0) view->setWindowSize(engine::Size(float(cssW), float(cssH)));
}

// A hidden tab is the page's way of going to the background (the game stops drawing),
// as a minimised window is on the desktop. (Mouse and touch need nothing here: the platform
// maps the window's CSS pixels onto the frame.)
int SDLCALL visibilityAsMinimise(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_HIDDEN)
        event->window.event = SDL_WINDOWEVENT_MINIMIZED;
    else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN)
        event->window.event = SDL_WINDOWEVENT_RESTORED;
    return 1;
}

// The safe area: the page measures env(safe-area-inset-*) against the canvas (a cutout, a
// rounded corner, a gesture bar) and keeps it in frame pixels in Module.gameSafeArea.
// clang-format off
EM_JS(int, jsSafeAreaEdge, (int edge), {
    var insets = Module.gameSafeArea;
    return insets ? Math.max(0, Math.round(insets[edge] || 0)) : 0;
});
// clang-format on

void applySafeArea() {
    engine::View* view = engine::Director::getInstance()->getView();
    if (!view) return;
    view->setSafeAreaInsets(engine::Insets(float(jsSafeAreaEdge(0)), float(jsSafeAreaEdge(1)),
                                           float(jsSafeAreaEdge(2)), float(jsSafeAreaEdge(3))));
}

// Page events into the game. SDL keeps the drawing buffer at the canvas's device pixels and
// reports the window's size in CSS pixels; the frame follows the canvas's device pixels (or
// stays at the fixed ?window= size), so a turned phone or a resized window is laid out again.
bool pumpEvents() {
    bool running = engine::SdlPlatform::getInstance()->pumpEvents();
    if (!fixedFrame) canvasPixels(frameWidth, frameHeight);
    setFrame(frameWidth, frameHeight);
    applySafeArea();
    return running;
}

// The bot at the page's own pace: whenever the board has settled it picks its swap and
// taps the two cells in two frames, as a player would; a level that ended is started again.
struct PageBot {
    bool secondTapPending = false;
    bot::Swap swap;
    double overSince = -1;

    void step() {
        PlayGameLayer* screen = PlayGameLayer::current();
        if (!screen) return;
        double now = emscripten_get_now();
        if (screen->getIsGameOver()) {
            if (overSince < 0) overSince = now;
            if (now - overSince > 1500) {
                overSince = -1;
                secondTapPending = false;
                if (engine::Scene* again = PlayGameLayer::createScene(options.world, options.level))
                    engine::Director::getInstance()->replaceScene(again);
            }
            return;
        }
        if (secondTapPending) {
            tap(*screen, swap.row2, swap.column2);
            secondTapPending = false;
        } else if (screen->isSettled() && bot::chooseSwap(*screen, swap)) {
            tap(*screen, swap.row1, swap.column1);
            secondTapPending = true;
        }
    }

    static void tap(const PlayGameLayer& screen, int row, int column) {
        engine::Vec2 p = harness::framePointOfCell(screen, row, column);
        harness::queueTap(p.x, p.y, 1);
    }
};

PageBot pageBot;

void realTimeFrame() {
    double frameStart = emscripten_get_now();
    engine::Director* director = engine::Director::getInstance();
    if (!pumpEvents()) {
        emscripten_cancel_main_loop();
        return;
    }
    double now = emscripten_get_now();
    const double step = engine::FrameClock::stepFor(director->getAnimationInterval());
    const int steps = frameClock.advance(lastFrameMs > 0 ? (now - lastFrameMs) / 1000.0 : 0.0, step);
    lastFrameMs = now;
    for (int i = 0; i < steps; ++i) {
        if (options.autoplay) pageBot.step();
        double tickStart = emscripten_get_now();
        director->tick(float(step));
        webRecordTick(emscripten_get_now() - tickStart);
    }
    if (steps > 0 && director->isAnimating()) {
        double drawStart = emscripten_get_now();
        director->drawFrame();
        double end = emscripten_get_now();
        webRecordFrame(end - drawStart, end - frameStart, frameStart);
    }
}

std::string base64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= (unsigned char)bytes[i + 1] << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += i + 1 < bytes.size() ? table[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// In the page a picture has no file to go to: `shot` gives it back in the reply as a data
// URL. A file name may still be given (and is ignored), so desktop scripts run unchanged.
std::string commandShot(const std::vector<std::string>&) {
    engine::SdlPlatform* platform = engine::SdlPlatform::getInstance();
    if (platform == nullptr) return automation::error("shot: no renderer is running");
    const std::string path = "/tmp/shot.png";
    if (!platform->saveScreenshot(path)) return automation::error("shot: the picture could not be made");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::remove(path.c_str());
    return "{\"ok\":true,\"png\":\"data:image/png;base64," + base64(bytes.str()) + "\"}";
}

// The host's end of the buttons the game hands over (rate, more, showRank): the page shows
// something for each. The message itself still goes to window.gameHostMessage as before.
// clang-format off
EM_JS(void, jsHostPanel, (const char* method), {
    if (Module.gamePage && Module.gamePage.hostPanel) Module.gamePage.hostPanel(UTF8ToString(method));
});
// A short pulse of the phone's vibration motor, where it has one (and the page may use it).
EM_JS(void, jsVibrate, (), {
    if (navigator.vibrate && document.visibilityState === "visible") {
        try { navigator.vibrate(25); } catch (e) {}
    }
});
// Which of the game's pages is on show, for what the page shows between levels only.
EM_JS(void, jsPageShown, (const char* name), {
    if (Module.gamePage && Module.gamePage.pageShown) Module.gamePage.pageShown(UTF8ToString(name));
});
// clang-format on

}  // namespace

// The browser's back (a phone's back gesture, the back button): what the game's back key
// does, unless the main menu is on show, where it is the page's to leave. 1: leave the page.
extern "C" EMSCRIPTEN_KEEPALIVE int web_back() {
    if (harness::findLayer<MainMenuLayer>() != nullptr) return 1;
    engine::Director* director = engine::Director::getInstance();
    engine::Director::InputEvent e{};
    e.key = engine::KeyCode::KEY_BACK;
    e.kind = engine::Director::InputKind::KEY_DOWN;
    director->queueInput(e);
    e.kind = engine::Director::InputKind::KEY_UP;
    director->queueInput(e);
    return 0;
}

// The page's second package (what only levels show, and the menu's music) is in the file
// system now: the atlas the loading screen went without is read, and the music starts where
// the menu would have started it.
extern "C" EMSCRIPTEN_KEEPALIVE void web_later_arrived() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game/lightning_effect.plist");
    AudioTools::getInstance()->loadAllBackMusic();
    if (FileHelper::getIntDataFromSD("KEY_MUSIC", 1) != 0) AudioTools::getInstance()->playBackMusic("music/bg_music.mp3");
}

// The player's stored progress for the page's Rank panel, as JSON:
//   {"worlds":[{"world":1,"stars":S,"maxStars":M,"passed":P,"levels":L,"best":B,"bestLevel":N},...]}
// where B is the sum of the best scores of the world's levels and N the level with the
// highest one (0 when none was won).
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_progress() {
    static std::string reply;
    reply = "{\"worlds\":[";
    for (int world = 1; world <= kWorldCount; ++world) {
        const int levels = kWorldStageCounts[world - 1];
        int passed = 0, bestLevel = 0, bestScore = 0;
        long long stars = 0, total = 0;
        for (int level = 1; level <= levels; ++level) {
            StageInfo info = getStageInfo(world, level);
            if (info.state != kStagePassed) continue;
            ++passed;
            stars += std::clamp(info.stars, 0, 3);
            total += std::max(0, info.bestScore);
            if (info.bestScore > bestScore) {
                bestScore = info.bestScore;
                bestLevel = level;
            }
        }
        if (world > 1) reply += ",";
        reply += "{\"world\":" + std::to_string(world) + ",\"stars\":" + std::to_string(stars) +
                 ",\"maxStars\":" + std::to_string(3 * levels) + ",\"passed\":" + std::to_string(passed) +
                 ",\"levels\":" + std::to_string(levels) + ",\"best\":" + std::to_string(total) +
                 ",\"bestLevel\":" + std::to_string(bestLevel) + "}";
    }
    reply += "]}";
    return reply.c_str();
}

// One automation command from the page (window.game.command); the reply stays valid until
// the next call. The picture on the canvas is brought up to date after every command.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_command(const char* line) {
    static std::string reply;
    reply = automation::execute(line ? line : "");
    engine::Director::getInstance()->drawFrame();
    return reply.c_str();
}

int main(int argc, char** argv) {
    parseArguments(argc, argv);
    webInstallStorage(kDataFolder);
    setHostObserver([](const std::string& method, const HostParams& params) {
        webHostMessage(hostMessageJson(method, params.empty() ? nullptr : &params));
        if (method == "rate" || method == "more" || method == "showRank") jsHostPanel(method.c_str());
        auto page = params.find("page");
        if (method == "onPageStart" && page != params.end()) jsPageShown(page->second.c_str());
    });

    int w = options.windowWidth, h = options.windowHeight;
    fixedFrame = w > 0;
    if (!fixedFrame) canvasPixels(w, h);
    frameWidth = w;
    frameHeight = h;
    engine::PlatformOptions platformOptions;
    platformOptions.title = "Sugar Swap";
    platformOptions.framePixels = engine::Size(float(w), float(h));
    platformOptions.dataDir = std::string(kDataFolder) + "/";
    platformOptions.builtInResources = kResources;
    // The 2-D renderer needs no depth or stencil buffer: asked for none, the browser does not
    // clear and keep them for every frame (a software WebGL fills each of their pixels too).
    // SDL's mouse and touch read these two when video starts: the platform's own settings
    // (fingers as fingers only, the mouse as the mouse only) must be there already.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    engine::SdlPlatform* platform = engine::SdlPlatform::create();
    if (platform == nullptr || !platform->init(platformOptions)) {
        webStartFailed("The game could not start: this browser gave it no drawing surface (WebGL).");
        return 1;
    }
    // The platform took the window's size in CSS pixels for the frame. The filter goes in
    // once SDL's events are up.
    setFrame(w, h);
    applySafeArea();
    SDL_SetEventFilter(visibilityAsMinimise, nullptr);

    if (options.autoplay && options.level == 0) {
        std::fprintf(stderr, "game: autoplay needs level=W-L; ignored\n");
        options.autoplay = false;
    }
    // The launch every platform shares; at virtual time a frame waits for the images it
    // asked for, as in the desktop scripts.
    GameLaunch launch;
    launch.clockFixed = options.clockFixed;
    launch.clockSeconds = options.clockSeconds;
    launch.deterministic = options.automation;
    launch.options.world = options.world;
    launch.options.level = options.level;
    launch.options.levelText = options.levelText;
    launch.registerCommands = [] {
        registerBoardCommands();
        // Blasts the board shakes for, felt in the hand too (off with the reduce-motion switch).
        feel::setBlastListener([] { jsVibrate(); });
        // Keyboard play as on the desktop: Tab and Enter move between and press buttons, the
        // arrows move the board's cursor; and the commands that go with it.
        registerKeyboardCommands();
        if (options.automation) {
            automation::registerCommand("shot", commandShot);
            // Real touches and keys on the page reach the game in the frames a command runs.
            automation::setFrameObserver([] { pumpEvents(); });
        }
    };
    launchGame(launch);
    engine::Director::getInstance()->drawFrame();

    webReady(options.automation);
    // Automation: the page drives every frame; otherwise one frame per display refresh.
    if (!options.automation) emscripten_set_main_loop(realTimeFrame, 0, 0);
    return 0;
}
