/*
 * Runs the game on SDL2: opens a window, or a picture in memory when headless, and hooks its
 * renderer, audio device, image decoder, search paths and settings file into the engine's shared
 * objects. create() makes the single instance, init() must succeed before runLoop() or a
 * screenshot works, and shutdown() undoes it so that init() can be called again. runLoop()
 * alternates pumpEvents(), which turns SDL events into input queued on the Director, with
 * fixed-length ticks and a drawing. Screens are laid out for a frame whose size stays put when the
 * window is resized; the View maps window points to it.
 */
#include "engine/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "SdlLog.h"
#include "SdlRenderer.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameClock.h"
#include "engine/Log.h"
#include "engine/SdlImageCodec.h"
#include "engine/SdlMixerAudioDevice.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/View.h"

namespace engine {

namespace {

// Frame-size limits (pixels) and the portrait shape of a default window.
constexpr int kMaxDefaultHeight = 1280;
// Applied to the usable height first, and to the usable width when the portrait shape would not
// fit.
constexpr float kDefaultScreenShare = 0.9f;
constexpr float kPortraitAspect = 9.f / 16.f;
// Also the answer of defaultFrameSize() when the display cannot be measured.
const Size kHeadlessFrame(720.f, 1280.f);

const char* const kFullscreenKey = "KEY_FULLSCREEN";   // stored setting: 1 while full screen

// Set by create() and kept through shutdown(), so the same object can be initialised again.
SdlPlatform* created = nullptr;
// True from the last step of a successful init() until shutdown(); getInstance(), runLoop() and
// the screenshot methods depend on it.
bool initialized = false;

bool makeFolders(const std::string& folder) {
    // The store's own way: folders made for the stored settings are the player's alone.
    return FileLayer().makeFolders(folder) == 0;
}

// SDL falls back to drivers that show nothing when it finds no display; a window run
// refuses them (one error line) unless SDL_VIDEODRIVER asked for one by name.
bool refusedVideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // No driver means video is not running, so there is nothing to refuse.
    if (driver == nullptr) return false;
    std::string name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // The names must match exactly: with SDL_VIDEODRIVER=dummy the dummy driver is accepted, while
    // the same driver reached by SDL's own fallback is refused.
    if (asked != nullptr && name == asked) return false;
    logError("SdlPlatform: no display to open the window on (SDL found only its invisible \"%s\" driver); "
             "--headless runs without one",
             driver);
    return true;
}

// The game's key for an SDL key, or KEY_NONE for keys the game does not hear.
KeyCode gameKey(const SDL_Keysym& keysym) {
    switch (keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return KeyCode::KEY_BACK;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::KEY_ENTER;
        case SDLK_SPACE: return KeyCode::KEY_SPACE;
        case SDLK_TAB: return (keysym.mod & KMOD_SHIFT) ? KeyCode::KEY_BACKTAB : KeyCode::KEY_TAB;
        case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP: return KeyCode::KEY_UP_ARROW;
        case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
        case SDLK_PAGEUP: return KeyCode::KEY_PG_UP;
        case SDLK_PAGEDOWN: return KeyCode::KEY_PG_DOWN;
        case SDLK_HOME: return KeyCode::KEY_HOME;
        case SDLK_END: return KeyCode::KEY_END;
        default: return KeyCode::KEY_NONE;
    }
}

// Keys outside this list, such as Enter, Space and Back, give one KEY_DOWN per press however long
// they are held, so holding Enter cannot confirm twice.
bool isRepeatingKey(KeyCode code) {
    switch (code) {
        case KeyCode::KEY_LEFT_ARROW:
        case KeyCode::KEY_RIGHT_ARROW:
        case KeyCode::KEY_UP_ARROW:
        case KeyCode::KEY_DOWN_ARROW:
        case KeyCode::KEY_TAB:
        case KeyCode::KEY_BACKTAB:
        case KeyCode::KEY_PG_UP:
        case KeyCode::KEY_PG_DOWN: return true;
        default: return false;
    }
}

// The title bar's and task switcher's picture, from an asset PNG.
void setWindowIcon(SDL_Window* window, const std::string& asset) {
    // SDL_RWFromConstMem reads these bytes in place without copying them, so they have to outlive
    // the load below. The final 1 there makes SDL_image close the stream, even when loading fails.
    std::string bytes;
    SDL_Surface* icon = nullptr;
    if (FileUtils::getInstance()->getDataFromFile(asset, bytes))
        icon = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (icon == nullptr) {
        logWarning("SdlPlatform: no window icon: %s is missing or is not a picture", asset.c_str());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
}

// SDL's software renderer drawing straight into the window's framebuffer (the X server's
// shared memory): SDL's default would put a GL texture between, which on a software
// rasteriser costs as much as the drawing itself.
SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
    // SDL looks at this hint when it makes the window's framebuffer, so it has to be set before
    // the renderer is created.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

// Whether the machine has a device a hardware OpenGL driver could use: Mesa's drivers
// open /dev/dri, NVIDIA's own /dev/nvidiactl. (Only Linux desktops are asked.)
bool gpuDeviceNodes() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    struct stat info {};
    // Either node is enough. One that exists does not prove OpenGL is accelerated, which is why
    // createWindowRenderer() still checks the GL_RENDERER string afterwards.
    return ::stat("/dev/dri", &info) == 0 || ::stat("/dev/nvidiactl", &info) == 0;
#else
    // Elsewhere the answer is yes, so "auto" goes straight on to try an accelerated renderer.
    return true;
#endif
}

// The GL_RENDERER string of the renderer's current GL context, or "" when it has none.
std::string glRendererString(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return "";
    // A prefix test: "opengl" and "opengles2" pass, while "direct3d" or "metal" give "", as there
    // is no GL context to ask.
    if (std::string(info.name).rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up through SDL, so this code needs no GL header or library of its own. glGetString
    // answers for the current context, which is the one the renderer has just made.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A window's renderer as `choice` ("auto", "opengl" or "software") asks; SDL's software
// renderer when no accelerated one can be made.
SDL_Renderer* createWindowRenderer(SDL_Window* window, const std::string& requested) {
#ifdef __EMSCRIPTEN__
    // A page has WebGL or nothing: SDL's software renderer would still go through it.
    const std::string choice = "opengl";
    (void)requested;
#else
    const std::string& choice = requested;
#endif
    if (choice == "software") return createSoftwareRenderer(window);
    if (choice == "auto" && !gpuDeviceNodes()) {
        // Without a GPU's device node OpenGL can only be a software rasteriser: not even
        // loaded (it alone costs some 60 MB).
        logInfo("SdlPlatform: no GPU device (/dev/dri, /dev/nvidiactl); drawing with SDL's software renderer "
                "(--renderer opengl tries OpenGL)");
        // When this fails, control falls through to the accelerated attempt instead of giving up.
        if (SDL_Renderer* software = createSoftwareRenderer(window)) return software;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        logInfo("SdlPlatform: no accelerated renderer (%s); drawing with SDL's software renderer", SDL_GetError());
        return createSoftwareRenderer(window);
    }
    // An explicit choice of OpenGL is kept even when it turns out to run on a software rasteriser.
    if (choice != "auto") return renderer;
    const std::string gl = glRendererString(renderer);
    // An empty string, from a renderer that is not OpenGL, names no rasteriser, so that renderer
    // is kept too.
    if (!SdlPlatform::isSoftwareRasteriser(gl)) return renderer;
    logInfo("SdlPlatform: OpenGL runs on the software rasteriser \"%s\"; drawing with SDL's software renderer "
            "(--renderer opengl keeps OpenGL)",
            gl.c_str());
    // SDL allows one renderer per window, so the accelerated one must be destroyed before the
    // software one can be made.
    SDL_DestroyRenderer(renderer);
    SDL_Renderer* software = createSoftwareRenderer(window);
    if (software) return software;
    logWarning("SdlPlatform: SDL's software renderer cannot draw to the window (%s); keeping OpenGL", SDL_GetError());
    // Made anew, since the first was destroyed above. It may be null, which init() reports as
    // having no renderer.
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
}

}  // namespace

// Searches for known names anywhere in the string, ignoring ASCII case: "llvmpipe (LLVM, 256
// bits)" gives true, and an empty string gives false.
bool SdlPlatform::isSoftwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(rasteriser) != std::string::npos) return true;
    return false;
}

// Everything that belongs to one run between init() and shutdown(). A windowed run fills `window`
// and a headless one `surface`; `sdlRenderer` draws to whichever there is, and `renderer` wraps it
// for the engine.
struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;        // headless frame
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    // Set once SDL_Init has succeeded. shutdown() does nothing without it, so it can be called at
    // any time and more than once.
    bool sdlUp = false;
    // The left button went down and has not come up yet; mouse movement counts as a touch only in
    // between.
    bool mouseDown = false;
    // The game is in the background: runLoop() keeps ticking but stops drawing and sleeps longer.
    bool minimized = false;
    bool quit = false;
    std::map<SDL_FingerID, int> fingers;   // SDL finger -> our touch id (1 and up)

    // Gives a new finger the smallest id not in use: with ids 1 and 3 down, the next finger gets
    // 2. Id 0 is never handed out, because the mouse uses it. Without `create` an unknown finger
    // gives -1.
    int touchIdFor(SDL_FingerID finger, bool create) {
        auto it = fingers.find(finger);
        if (it != fingers.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        for (bool used = true; used; ++id) {
            used = false;
            for (auto& f : fingers)
                if (f.second == id) used = true;
            // Leaves before the loop's ++id, so `id` is still the free number just tested.
            if (!used) break;
        }
        fingers[finger] = id;
        return id;
    }
};

SdlPlatform::SdlPlatform() : impl_(new Impl) {}

std::string SdlPlatform::rendererName() const {
    SDL_RendererInfo info{};
    if (!impl_->sdlRenderer || SDL_GetRendererInfo(impl_->sdlRenderer, &info) != 0 || info.name == nullptr) return "";
    return info.name;
}

// Works before init() and after shutdown() as well: without a window the box simply has no parent.
bool SdlPlatform::showMessage(const std::string& title, const std::string& text) {
    SDL_Window* parent = created && created->impl_->window ? created->impl_->window : nullptr;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), parent) == 0;
}

SdlPlatform::~SdlPlatform() { shutdown(); }

// Only constructs the object. Until init() has succeeded, getInstance() still returns null.
SdlPlatform* SdlPlatform::create() {
    if (!created) created = new SdlPlatform();
    return created;
}

SdlPlatform* SdlPlatform::getInstance() { return initialized ? created : nullptr; }

// Usable bounds of 1920 x 1055 give a height of 949 (0.9 of 1055, rounded down) and a width of
// 533. At 501 x 1055 that width is over 0.9 of the screen, so the width becomes 450 and the height
// follows from it as 800.
Size SdlPlatform::defaultFrameSize() {
    bool started = false;
    // Video is started here if need be, just to measure the display, and stopped again below. If
    // it was already running it is left running, so an open window is not disturbed.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return kHeadlessFrame;
        started = true;
    }
    SDL_Rect usable{0, 0, 0, 0};
    bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!known) return kHeadlessFrame;
    // Portrait, most of the usable height, never wider than the screen, at most 1280 high.
    float h = std::min(float(kMaxDefaultHeight), std::floor(usable.h * kDefaultScreenShare));
    float w = std::floor(h * kPortraitAspect);
    if (w > usable.w * kDefaultScreenShare) {
        w = std::floor(usable.w * kDefaultScreenShare);
        h = std::floor(w / kPortraitAspect);
    }
    // The lower limits come last, so on a tiny or misreported screen they win over the screen
    // share; 90 x 160 keeps the portrait shape.
    return Size(std::max(90.f, w), std::max(160.f, h));
}

bool SdlPlatform::init(const PlatformOptions& options) {
    // A second init() starts from nothing: the window, renderer and input state of an earlier run
    // are gone before the new options apply.
    shutdown();
    options_ = options;
    Impl& im = *impl_;

#ifdef __ANDROID__
    routeLogToSdl();   // standard error goes nowhere on a phone
#endif
    // SDL chooses its audio driver from the environment when audio starts, so this has to come
    // before SDL_Init and the opening of the mixer.
    if (options.headless || !options.audio) setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL reads this as textures are created, so it is set before there are any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // With both conversions off, one press cannot arrive twice, once as a finger and once as a
    // mouse button.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");   // fingers arrive as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back button then arrives as the key SDLK_AC_BACK, which gameKey() maps to
    // KEY_BACK, instead of leaving the game.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // A headless run starts no video at all, so it works on a machine without a display.
    Uint32 flags = options.headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_Init(flags) != 0) {
        logError("SdlPlatform: SDL cannot start (%s); without a display run with --headless", SDL_GetError());
        return false;
    }
    // From here on a failure has something to undo, so the error paths below call shutdown()
    // before returning.
    im.sdlUp = true;
    if (!options.headless && refusedVideoDriver()) {
        shutdown();
        return false;
    }
    initImageCodec();
    // A decoder a test or a port installed stays; otherwise SDL_image decodes.
    if (!TextureCache::getImageDecoder()) TextureCache::setImageDecoder(std::make_shared<SdlImageDecoder>());

    Size frame = options.framePixels;
    if (frame.width < 1 || frame.height < 1) frame = options.headless ? kHeadlessFrame : defaultFrameSize();
    // Whole pixels, since the window and the surface are made with integer sizes: 720.6 becomes
    // 720.
    frame = Size(std::floor(frame.width), std::floor(frame.height));

    if (options.headless) {
        // The software renderer draws into this surface but does not own it, so shutdown() frees
        // both. If the surface cannot be made, the renderer stays null and the check below reports
        // it.
        im.surface = SDL_CreateRGBSurfaceWithFormat(0, int(frame.width), int(frame.height), 32, SDL_PIXELFORMAT_ARGB8888);
        if (im.surface) im.sdlRenderer = SDL_CreateSoftwareRenderer(im.surface);
    } else {
        Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __ANDROID__
        windowFlags |= SDL_WINDOW_FULLSCREEN;   // no status or navigation bar over the game
#endif
        im.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     int(frame.width), int(frame.height), windowFlags);
        if (!im.window) {
            logError("SdlPlatform: cannot open a %d x %d window (%s); without a display run with --headless",
                int(frame.width), int(frame.height), SDL_GetError());
            shutdown();
            return false;
        }
        if (options.minimumWindow.width >= 1 && options.minimumWindow.height >= 1)
            SDL_SetWindowMinimumSize(im.window, int(options.minimumWindow.width), int(options.minimumWindow.height));
        im.sdlRenderer = createWindowRenderer(im.window, options.renderer);
    }
    if (!im.sdlRenderer) {
        logError("SdlPlatform: no renderer: %s", SDL_GetError());
        shutdown();
        return false;
    }

    View::setDefaultFrameSize(frame);
    Director* director = Director::getInstance();
    // A view left from an earlier init() is kept and given the new frame size, so code that holds
    // it goes on working.
    if (View* view = director->getView()) {
        view->setFrameSize(frame);
    } else {
        director->setView(View::createWithFrameSize(options.title, frame));
    }
    // The window manager may have its own idea of the window's size: the screens are
    // still laid out for the frame asked for, and the window shows all of it.
    if (im.window) syncWindowSize();
    im.renderer.reset(new SdlRenderer(im.sdlRenderer));
    // The Director gets a plain pointer while `im.renderer` owns the object; shutdown() takes the
    // pointer back before deleting it.
    director->setRenderer(im.renderer.get());

    // The real mixer also runs headless, on SDL's silent driver, so the same code plays.
    std::unique_ptr<AudioDevice> audio(options.mixer ? SdlMixerAudioDevice::open() : nullptr);
    // With the mixer switched off or failing to open, a silent device takes its place, so missing
    // sound does not stop the start-up.
    AudioEngine::setDevice(audio ? std::move(audio) : AudioEngine::createSilentDevice());

    // The built-in folder goes last in the list, behind the folders the options name. The paths
    // must be set before the icon is loaded, which is found through them.
    std::vector<std::string> paths = options.resourceDirs;
    if (!options.builtInResources.empty()) paths.push_back(options.builtInResources);
    FileUtils::getInstance()->setSearchPaths(paths);
    if (im.window && !options.iconAsset.empty()) setWindowIcon(im.window, options.iconAsset);

    const std::string& data = options.dataDir;
    if (data.empty()) {
        logWarning("SdlPlatform: no folder for the stored settings; they are kept in memory only");
    } else {
        if (!makeFolders(data)) logWarning("SdlPlatform: cannot create the settings folder \"%s\"", data.c_str());
        FileUtils::getInstance()->setWritablePath(data);
        // The file name is added without a separator, so the path is read back from FileUtils and
        // has to end in one.
        UserDefault::setFilePath(FileUtils::getInstance()->getWritablePath() + "settings.dat");
    }
    // Set last, so that a failed init() leaves getInstance() returning null.
    initialized = true;
    return true;
}

// Takes the size in window coordinates, the unit mouse events use, which can differ from drawn
// pixels on a high-density display. Headless, both numbers stay 0 and the view is left alone.
void SdlPlatform::syncWindowSize() {
    int w = 0, h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
    View* view = Director::getInstance()->getView();
    if (view && w > 0 && h > 0) view->setWindowSize(Size(float(w), float(h)));
}

bool SdlPlatform::isFullscreen() const {
    // The desktop flag contains the bit of SDL_WINDOW_FULLSCREEN, so a nonzero result covers both
    // kinds of full screen, including the window init() opens on Android.
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPlatform::setFullscreen(bool on) {
    if (!impl_->window || on == isFullscreen()) return;
    // Desktop full screen: the screen keeps its mode, the window covers it.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("SdlPlatform: cannot %s full screen: %s", on ? "go to" : "leave", SDL_GetError());
        return;
    }
    // The new size is passed on at once, without waiting for the window's own size event.
    syncWindowSize();
}

// Reads the stored setting without writing it, so it belongs after init(), which points
// UserDefault at its file.
void SdlPlatform::restoreFullscreen() {
    if (impl_->window && UserDefault::getInstance()->getIntegerForKey(kFullscreenKey, 0) == 1) setFullscreen(true);
}

void SdlPlatform::toggleFullscreen() {
    setFullscreen(!isFullscreen());
    // Asks the window again instead of storing the wish: if the switch failed, the setting records
    // the state the window is really in.
    UserDefault::getInstance()->setIntegerForKey(kFullscreenKey, isFullscreen() ? 1 : 0);
}

void SdlPlatform::shutdown() {
    Impl& im = *impl_;
    initialized = false;
    if (!im.sdlUp) return;
    // Sounds and textures belong to SDL objects that go away below: drop them first.
    AudioEngine::setDevice(nullptr);
    Director* director = Director::existingInstance();
    // Another renderer may have been set on the Director since; that one is not ours to remove.
    if (director && im.renderer && director->getRenderer() == im.renderer.get()) director->setRenderer(nullptr);
    im.renderer.reset();
    // The renderer goes before the window or surface it draws to.
    if (im.sdlRenderer) SDL_DestroyRenderer(im.sdlRenderer);
    if (im.window) SDL_DestroyWindow(im.window);
    if (im.surface) SDL_FreeSurface(im.surface);
    im.sdlRenderer = nullptr;
    im.window = nullptr;
    im.surface = nullptr;
    im.fingers.clear();
    // Without this reset a quit from the last run would end the next runLoop() at its first
    // pumpEvents().
    im.mouseDown = im.minimized = im.quit = false;
    SDL_Quit();
    im.sdlUp = false;
}

Size SdlPlatform::getFrameSize() const {
    if (View* view = Director::getInstance()->getView()) return view->getFrameSize();
    return Size();
}

namespace {

// Guards the two variables below, so insets can be posted from a thread other than the one that
// runs the loop.
std::mutex postedSafeAreaMutex;
// A flag of its own, because insets of all zeros are a real value: they say that nothing is
// covered any more.
bool safeAreaPosted = false;
Insets postedSafeArea;

}  // namespace

// Keeps the latest value until the next pumpEvents(); of two posts in between, the first is
// dropped. Works without a view or a window.
void SdlPlatform::postWindowSafeArea(const Insets& windowPixels) {
    std::lock_guard<std::mutex> lock(postedSafeAreaMutex);
    postedSafeArea = windowPixels;
    safeAreaPosted = true;
}

// Converts what is covered at the window's edges into frame pixels. A 720 x 1280 frame in a 1080 x
// 2400 window is drawn at scale 1.5 with bars of 240 above and below. A top inset of 300 covers 60
// window pixels of the picture, which is 40 in the frame; one of 100 lies within the bar and gives
// 0.
Insets SdlPlatform::windowInsetsToFrame(const Insets& in, Size window, Size frame) {
    // Without this an empty frame or window would lead to a division by zero.
    if (window.width <= 0 || window.height <= 0 || frame.width <= 0 || frame.height <= 0) return Insets();
    // The frame is drawn scaled to fit and centred, as View::windowToFrame maps it.
    const float scale = std::min(window.width / frame.width, window.height / frame.height);
    const float x0 = (window.width - frame.width * scale) / 2.f, y0 = (window.height - frame.height * scale) / 2.f;
    auto into = [](float covered, float bar, float scaleToFrame, float limit) {
        return std::clamp((covered - bar) / scaleToFrame, 0.f, limit);
    };
    return Insets(std::round(into(in.top, y0, scale, frame.height)), std::round(into(in.right, x0, scale, frame.width)),
                  std::round(into(in.bottom, y0, scale, frame.height)), std::round(into(in.left, x0, scale, frame.width)));
}

bool SdlPlatform::pumpEvents() {
    Impl& im = *impl_;
    Insets posted;
    bool havePosted = false;
    {
        // Copied out under the lock and used after it is released, so a posting thread never waits
        // for the view.
        std::lock_guard<std::mutex> lock(postedSafeAreaMutex);
        havePosted = safeAreaPosted;
        posted = postedSafeArea;
        safeAreaPosted = false;
    }
    if (havePosted) {
        if (View* view = Director::getInstance()->getView())
            view->setSafeAreaInsets(windowInsetsToFrame(posted, view->getWindowSize(), view->getFrameSize()));
    }
    // The posted insets above are applied in a headless run too; SDL events are not polled there.
    if (!im.sdlUp || options_.headless) return !im.quit;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handleEvent(ev);
    return !im.quit;
}

// Handles one event. Touches and keys are queued on the Director rather than acted on here, while
// window keys, size changes and background changes take effect at once.
void SdlPlatform::handleEvent(const SDL_Event& ev) {
    Impl& im = *impl_;
    if (!im.sdlUp) return;
    Director* director = Director::getInstance();
    Application* app = Application::getInstance();
    auto touch = [&](Director::InputKind kind, int id, Vec2 framePixel) {
        Director::InputEvent e{};
        e.kind = kind;
        e.id = id;
        e.framePixel = framePixel;
        director->queueInput(e);
    };
    auto queueKey = [&](Director::InputKind kind, KeyCode code) {
        Director::InputEvent e{};
        e.kind = kind;
        e.key = code;
        director->queueInput(e);
    };
    auto key = [&](Director::InputKind kind, const SDL_Keysym& keysym) {
        KeyCode code = gameKey(keysym);
        if (code != KeyCode::KEY_NONE) queueKey(kind, code);
    };
    // Window keys: they never reach the game.
    auto windowKey = [&](const SDL_Keysym& keysym) {
        bool alt = (keysym.mod & KMOD_ALT) != 0, ctrl = (keysym.mod & KMOD_CTRL) != 0;
        if (keysym.sym == SDLK_F11 || (alt && (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER))) {
            toggleFullscreen();
            return true;
        }
        if (ctrl && keysym.sym == SDLK_q) {
            im.quit = true;   // as the close button: the loop ends and the platform shuts down
            return true;
        }
        return false;
    };
    auto windowPoint = [&](float x, float y) {
        View* view = director->getView();
        return view ? view->windowToFrame(Vec2(x, y)) : Vec2(x, y);
    };
    auto background = [&](bool enter) {
        // One change can be reported twice, as a window event and as an app event; the application
        // hears of it once.
        if (enter == im.minimized) return;
        im.minimized = enter;
        if (!app) return;
        if (enter) app->applicationDidEnterBackground();
        else app->applicationWillEnterForeground();
    };
    auto windowSize = [&] {
        View* view = director->getView();
        return view ? view->getWindowSize() : Size();
    };
    Size window = windowSize();
    {
        switch (ev.type) {
            case SDL_QUIT: im.quit = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                im.mouseDown = true;
                // The mouse is touch 0; fingers start at 1, so the two cannot be mixed up.
                touch(Director::InputKind::TOUCH_DOWN, 0, windowPoint(float(ev.button.x), float(ev.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !im.mouseDown) break;
                touch(Director::InputKind::TOUCH_MOVE, 0, windowPoint(float(ev.motion.x), float(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not seen is ignored, so a TOUCH_UP from the mouse
                // always follows its TOUCH_DOWN.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !im.mouseDown) break;
                im.mouseDown = false;
                touch(Director::InputKind::TOUCH_UP, 0, windowPoint(float(ev.button.x), float(ev.button.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions come as fractions of the window.
                int id = im.touchIdFor(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
                // The finger's press was not seen, for example because shutdown() cleared the list
                // while it was down.
                if (id < 0) break;
                Vec2 at = windowPoint(ev.tfinger.x * window.width, ev.tfinger.y * window.height);
                Director::InputKind kind = ev.type == SDL_FINGERDOWN ? Director::InputKind::TOUCH_DOWN
                                         : ev.type == SDL_FINGERUP   ? Director::InputKind::TOUCH_UP
                                                                     : Director::InputKind::TOUCH_MOVE;
                touch(kind, id, at);
                // Forgotten only after TOUCH_UP is queued; its id is then free for the next
                // finger.
                if (ev.type == SDL_FINGERUP) im.fingers.erase(ev.tfinger.fingerId);
                break;
            }
            case SDL_KEYDOWN:
                if (windowKey(ev.key.keysym)) break;
                // Held arrows and page keys repeat, as a cursor and a list do everywhere.
                if (!ev.key.repeat || isRepeatingKey(gameKey(ev.key.keysym)))
                    key(Director::InputKind::KEY_DOWN, ev.key.keysym);
                break;
            case SDL_KEYUP:
                if (ev.key.keysym.sym == SDLK_F11 || (ev.key.keysym.mod & (KMOD_ALT | KMOD_CTRL))) break;
                key(Director::InputKind::KEY_UP, ev.key.keysym);
                break;
            case SDL_MOUSEWHEEL: {
                // A flipped wheel reports the opposite sign, which is undone here. A value of 3
                // then queues three KEY_WHEEL_UP presses and -2 two KEY_WHEEL_DOWN; no KEY_UP
                // follows them.
                int notches = ev.wheel.y * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
                for (; notches > 0; --notches) queueKey(Director::InputKind::KEY_DOWN, KeyCode::KEY_WHEEL_UP);
                for (; notches < 0; ++notches) queueKey(Director::InputKind::KEY_DOWN, KeyCode::KEY_WHEEL_DOWN);
                break;
            }
            case SDL_APP_WILLENTERBACKGROUND: background(true); break;
            case SDL_APP_DIDENTERFOREGROUND: background(false); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) background(true);
                else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) background(false);
                else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && ev.window.data1 > 0 && ev.window.data2 > 0) {
                    // The screens keep the frame they were laid out for; the window shows
                    // all of it, scaled to fit.
                    if (View* view = director->getView())
                        view->setWindowSize(Size(float(ev.window.data1), float(ev.window.data2)));
                    window = windowSize();
                    if (app) app->applicationScreenSizeChanged(ev.window.data1, ev.window.data2);
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // After a device reset the textures themselves are lost; the event below concerns
                // only the contents of render targets.
                if (im.renderer) im.renderer->forgetAllTextures();
                break;
            case SDL_RENDER_TARGETS_RESET:
                if (im.renderer) im.renderer->forgetRenderTargets();
                break;
            case SDL_APP_LOWMEMORY: director->purgeCachedData(); break;
            default: break;
        }
    }
}

void SdlPlatform::present() {
    if (impl_->sdlRenderer) SDL_RenderPresent(impl_->sdlRenderer);
}

// Returns 0 after a quit and 1 when init() has not succeeded. It does not shut the platform down
// itself.
int SdlPlatform::runLoop() {
    if (!initialized) {
        logError("SdlPlatform: runLoop before init");
        return 1;
    }
    Director* director = Director::getInstance();
    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 previous = SDL_GetPerformanceCounter();
    FrameClock clock;
    while (pumpEvents()) {
        // Read again on each turn, so a changed animation interval takes effect without restarting
        // the loop.
        const double step = FrameClock::stepFor(director->getAnimationInterval());
        Uint64 now = SDL_GetPerformanceCounter();
        const int steps = clock.advance(double(now - previous) / frequency, step);
        previous = now;
        // The game always advances by the same step, however long the turn took. A turn can run
        // several ticks followed by one drawing, or none, in which case nothing is drawn.
        for (int i = 0; i < steps; ++i) director->tick(float(step));
        if (steps > 0 && !impl_->minimized && director->isAnimating()) director->drawFrame();
        // Sleeps for what is left of the step: with a step of 16.7 ms and 5 ms already saved up,
        // 11.7 ms. In the background or while not animating, it wakes about 20 times a second to
        // look at events.
        double wait = impl_->minimized || !director->isAnimating() ? 0.05 : step - clock.backlog();
        // At least 1 ms, so the loop gives up the processor even when it is behind, and a negative
        // wait never reaches the unsigned conversion.
        SDL_Delay(Uint32(std::max(1.0, wait * 1000.0)));
    }
    return 0;
}

bool SdlPlatform::saveScreenshot(const std::string& pngPath) {
    if (!initialized || !impl_->renderer) {
        logWarning("SdlPlatform: no renderer to take \"%s\" with", pngPath.c_str());
        return false;
    }
    Image image;
    // A failed read returns false without a log line; writePng() logs its own failure.
    if (!captureFrame(image)) return false;
    return writePng(image, pngPath);
}

// Draws an extra frame without ticking the game, so taking a picture does not move anything on.
bool SdlPlatform::captureFrame(Image& out) {
    Impl& im = *impl_;
    if (!initialized || !im.renderer) return false;
    // Draw now and read the picture before it is presented (after that it is undefined).
    im.renderer->setAutoPresent(false);
    Director::getInstance()->drawFrame();
    bool read = im.renderer->readPixels(out);
    im.renderer->setAutoPresent(true);
    // Automatic presenting was off during the drawing, so the window is shown the frame by hand; a
    // headless run has nothing to show.
    if (im.window) SDL_RenderPresent(im.sdlRenderer);
    return read;
}

// Needs no renderer or window: encodePng() prepares SDL_image itself, and its reason for failing
// goes to the log.
bool SdlPlatform::writePng(const Image& image, const std::string& pngPath) {
    std::string why;
    if (encodePng(image, pngPath, why)) return true;
    logWarning("SdlPlatform: cannot write \"%s\": %s", pngPath.c_str(), why.c_str());
    return false;
}

}  // namespace engine
