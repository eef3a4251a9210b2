#pragma once
// The start-up hook: the platform calls it the first time its drawing surface is ready
// (the desktop main() calls the same hook), and runs the app's launch right after.

// Creates the one GameApp, which registers itself as the engine's application object.
// Later calls do nothing.
void gameStartupHook();
