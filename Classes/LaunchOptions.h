#pragma once
// How this run of the game starts; set by the desktop main() before the start-up hook.
struct LaunchOptions {
    int world = 0;   // with level: skip the menus and open this level directly
    int level = 0;
};

LaunchOptions& launchOptions();
