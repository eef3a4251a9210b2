#pragma once
// The game's start on every platform (the desktop main(), the browser page's, the phone's
// AndroidMain.cpp): the start-up hook, and the one launch each of them runs once its
// platform is up.
#include <functional>

#include "LaunchOptions.h"

// Creates the one GameApp, which registers itself as the engine's application object.
// Later calls do nothing.
void gameStartupHook();

// What a platform's start asks of the launch.
struct GameLaunch {
    bool clockFixed = false;        // fix the clock that seeds the generator at clockSeconds
    long long clockSeconds = 0;
    bool deterministic = false;     // virtual time: a frame waits for the images it asked for
    LaunchOptions options;          // the level to open at once, given safe-area insets
    // The platform's own automation commands and keys, before the game starts up.
    std::function<void()> registerCommands;
    // After the game's start-up, before its first scene is made.
    std::function<void()> beforeFirstScene;
};

// The one launch: the clock and determinism, how the run starts (launchOptions()), the
// platform's commands, the start-up hook, then the application's first scene.
void launchGame(const GameLaunch& launch);
