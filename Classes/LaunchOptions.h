#pragma once
// How this run of the game starts; set by the desktop main() before the start-up hook.
#include "engine/Geometry.h"

struct LaunchOptions {
    int world = 0;   // with level: skip the menus and open this level directly
    int level = 0;
    // Insets the platform cannot tell (a desktop window standing in for a phone): given to
    // the view at launch. Platforms that know theirs set them on the view themselves.
    bool safeAreaGiven = false;
    engine::Insets safeArea;   // frame pixels
};

LaunchOptions& launchOptions();
