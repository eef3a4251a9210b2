#pragma once
// How this run of the game starts; set by the desktop main() before the start-up hook.
#include <string>

#include "engine/Geometry.h"

struct LaunchOptions {
    int world = 0;   // with level: skip the menus and open this level directly
    int level = 0;
    // A level file's text (a level from the editor or a share link): played directly, as a
    // level of its own that has no record in the store. Wins over world and level.
    std::string levelText;
    // Insets the platform cannot tell (a desktop window standing in for a phone): given to
    // the view at launch. Platforms that know theirs set them on the view themselves.
    bool safeAreaGiven = false;
    engine::Insets safeArea;   // frame pixels
};

LaunchOptions& launchOptions();
