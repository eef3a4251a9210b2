#pragma once
// The game's process-wide state, and the one call that puts it back as it is at launch.

// Resets the game's own registries, then the engine's (engine::resetEngineGlobals, whose
// order is given there):
//   1. the launch options (level to open, and so on) back to their defaults;
//   2. the hooks: the play screens' clearing-pass observer, the host-message observer
//      and the host log file, all to none;
//   3. every engine global.
// The game's own registries go first so that nothing the engine tears down (a play
// screen leaving the stage) calls an observer of a run that is over. Not touched: the
// Application object and the sound registry (AudioTools), one each per process.
void resetGameGlobals();
