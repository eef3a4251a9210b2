#pragma once
// The SDL2 platform layer: a real window with a hardware or software renderer, or a
// headless one that draws into an off-screen surface with SDL's software renderer and
// plays sound on SDL's silent "dummy" audio driver. Both feed mouse, touch and keys
// into the Director's input queue (Escape, Backspace and the Android back key are the
// back key), and both go through the same drawing code.
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"

union SDL_Event;

namespace engine {

struct Image;

struct PlatformOptions {
    bool headless = false;
    Size framePixels;                    // 0 x 0: a portrait size that fits the screen
    std::string title = "My Game";
    std::string iconAsset;               // an asset PNG for the window's icon; "" = none
    std::string dataDir;                 // stored settings folder (the game names it); "" = in memory
    std::vector<std::string> resourceDirs;  // searched in order, before the built-in assets
    std::string builtInResources;        // the game's own asset folder
    bool audio = true;                   // false: a silent device even with a window
    // false: no mixer at all, the engine's own silent device from the start. For runs that
    // nothing hears (the bot): SDL's silent driver still runs a mixing thread, and closing
    // it waits out that thread's sleep.
    bool mixer = true;
    // How a window draws: "opengl" (SDL's accelerated renderer), "software" (SDL's software
    // renderer straight to the window's framebuffer), or "auto": OpenGL unless it runs on a
    // software rasteriser, where SDL's own software renderer is several times faster.
    std::string renderer = "auto";
    // The smallest window at which every screen stays readable (0 x 0: no limit).
    Size minimumWindow;
};

class SdlPlatform {
public:
    static SdlPlatform* getInstance();   // nullptr until init() succeeded
    // Makes the one platform object (or returns it); call init() on it next.
    static SdlPlatform* create();

    // Sets up SDL, the view size, the renderer (Director::setRenderer), the audio device,
    // the asset search path and the stored-settings file. False (with a log line) on failure.
    bool init(const PlatformOptions& options);
    void shutdown();          // also run by the destructor; init() may follow again

    // Real-time loop for the window: events, fixed 1/30 s ticks (several when behind),
    // drawing, presenting; minimising sends the app to the background and restoring
    // brings it back. Returns when the window closes.
    int runLoop();

    // Pumps pending window events into the input queue; false once the user asked to quit.
    // Safe-area insets posted since the last call are applied first (postWindowSafeArea).
    bool pumpEvents();
    // The system's safe-area insets in the window's pixels (Android: the system bars and the
    // display cutout, from the activity's UI thread). Safe to call from any thread, before
    // or after init: the game's thread applies the latest to the view, in frame pixels, at
    // its next pumpEvents.
    static void postWindowSafeArea(const Insets& windowPixels);
    // Window-pixel insets as frame-pixel insets of a view that shows the frame scaled to
    // fit its window (an inset over a letterbox bar covers less of the frame, or none).
    static Insets windowInsetsToFrame(const Insets& windowPixels, Size window, Size frame);
    // One event as pumpEvents handles it: input, background and foreground, window size,
    // lost textures, low memory. Tests hand events to the headless platform here.
    void handleEvent(const SDL_Event& event);
    void present();
    Size getFrameSize() const;
    // Desktop full screen (F11 and Alt+Enter toggle it; the choice is a stored setting,
    // so the next run starts the same way).
    bool isFullscreen() const;
    void setFullscreen(bool on);
    void toggleFullscreen();
    // Goes full screen if the last run left it so (reads the stored settings: call it once
    // the store may be opened).
    void restoreFullscreen();
    bool isHeadless() const { return options_.headless; }
    // The default frame size: portrait 9:16-ish, fitting the usable screen area.
    static Size defaultFrameSize();
    // The renderer drawing: SDL's name for it ("opengl", "opengles2", "software", ...);
    // "" before init.
    std::string rendererName() const;
    // Whether an OpenGL renderer string (GL_RENDERER) names a software rasteriser.
    static bool isSoftwareRasteriser(const std::string& glRenderer);
    // A message box over the window (or on its own before there is one); false when the
    // system has no way to show one. It waits for the player to close it.
    static bool showMessage(const std::string& title, const std::string& text);

    // Renders the running scene now and writes it as a PNG.
    bool saveScreenshot(const std::string& pngPath);
    // Renders the running scene now and gives its picture (RGBA, rows top to bottom).
    bool captureFrame(Image& out);
    static bool writePng(const Image& image, const std::string& pngPath);

    ~SdlPlatform();

private:
    SdlPlatform();
    void syncWindowSize();   // the view learns the window's real size
    struct Impl;
    std::unique_ptr<Impl> impl_;
    PlatformOptions options_;
};

}  // namespace engine
