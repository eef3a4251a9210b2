#pragma once
// The application object the engine drives: sets up the display for the portrait
// 800 x 1280 design area, the frame rate, and the first screen.
#include "engine/Application.h"

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    // Always true. Runs once, when the display surface is ready.
    bool applicationDidFinishLaunching() override;
    // Stop and restart the frame loop; sound and stored settings are left alone.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The three board atlases, read at once (the loading screen reads them in the
    // background instead). Used when a run opens a level directly, and by tests.
    static void loadBoardAtlases();
};
