#include "GameStartup.h"

#include "GameApp.h"

void gameStartupHook() {
    // Made once and never freed: the app object lives until the process ends.
    static GameApp* app = nullptr;
    if (app == nullptr) app = new GameApp();
}
