/*
 * Applies the launch settings first, then creates the app object if there is none yet, and only
 * then starts the first scene.
 */
#include "GameStartup.h"

#include "GameApp.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Director.h"

void gameStartupHook() {
    // Made once and never freed: the app object lives until the process ends.
    static GameApp* app = nullptr;
    if (app == nullptr) app = new GameApp();
}

void launchGame(const GameLaunch& launch) {
    if (launch.clockFixed) engine::Clock::fix(launch.clockSeconds);
    engine::Director::getInstance()->setDeterministic(launch.deterministic);
    launchOptions() = launch.options;
    // Either callback may be left unset: calling an empty std::function would throw
    // std::bad_function_call.
    if (launch.registerCommands) launch.registerCommands();
    gameStartupHook();
    if (launch.beforeFirstScene) launch.beforeFirstScene();
    // Needs the hook above to have run, since constructing GameApp registers the instance fetched
    // here.
    engine::Application::getInstance()->applicationDidFinishLaunching();
}
