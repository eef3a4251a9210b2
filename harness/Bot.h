#pragma once
// The bot: plays levels through real touches at virtual time.
#include <string>

struct AutoplayOptions {
    int world = 1;
    int level = 1;
    int runs = 1;
    long long firstSeed = -1;   // --time; -1: the current time
    // The stored settings live in a folder of the caller's (--data-dir): the run's writes
    // are kept in memory and reach the folder once, when the run is over.
    bool scratchStore = false;
};

namespace engine {
class FileLayer;
}

// The stored settings' file operations for a scratch store, from the folder's files as
// they are now, kept in memory until saveScratchStore applies the run's changes on what
// the folder holds then, through the store's own write (under the folder's lock, an
// exclusive temporary file, flushed, the old file kept as the backup). Shared; lives for
// the whole process.
engine::FileLayer* scratchStoreFiles();
bool saveScratchStore();

// Readies a process that runs nothing but the bot (game --autoplay), before the game
// starts: nothing of it is ever drawn or heard, so images are read for their sizes only
// and the sounds go to the silent device. The games are the same.
void prepareAutoplayProcess();

// Prints one JSON line per run and a summary line to standard output; returns the exit code.
int runAutoplay(const AutoplayOptions& options);
// The same games played by the simulation (no screen, no engine): the same lines, field
// for field, but for wall_s; virtual_s is the time the game's delays add up to.
int runSimulation(const AutoplayOptions& options);
