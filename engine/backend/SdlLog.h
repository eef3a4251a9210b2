#pragma once
// Routes the engine's shown log lines to SDL's log (SDL_LogMessage), which reaches the
// system log on a phone, where standard error goes nowhere.
#include "engine/Log.h"

namespace engine {

// The SDL priority a line of `level` is written with.
int sdlLogPriority(LogLevel level);
// Makes SDL's log the engine's log writer (the Android start-up does this).
void routeLogToSdl();

}  // namespace engine
