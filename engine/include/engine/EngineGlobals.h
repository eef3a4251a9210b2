#pragma once
// The engine's process-wide state, and the one call that puts it back as it is at launch.

namespace engine {

// Resets the engine's globals, in this order (each step may still use the ones after it):
//   1. the Director: scenes leave the stage and are freed, outstanding image loads are
//      finished, the texture and sprite-frame caches emptied, the autorelease pool
//      drained, and a fresh Director (scheduler, action manager, event dispatcher) keeps
//      only what the platform owns: its View, its renderer, the deterministic and
//      pictures-skipped switches;
//   2. the AudioEngine: its instance goes (sounds and music forgotten); the audio device
//      stays, since the platform owns it;
//   3. the stored settings (UserDefault): the instance goes unsaved state and all, its
//      file path and file layer back to none;
//   4. FileUtils: assets read from the file system, no search path, no writable folder;
//   5. the Clock runs free again.
// Not touched: the log sink and quiet switch (the caller's hooks), the platform and what
// it installed (View, renderer, image decoder, audio device), the Application object
// (one per process, made by the game's start-up hook).
void resetEngineGlobals();

}  // namespace engine
