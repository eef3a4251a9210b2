#pragma once
// Runs the bot in `game --headless --autoplay` processes, many at once, and gathers
// one result per game.
#include <string>
#include <vector>

#include "Options.h"
#include "Simulation.h"

namespace levellab {

struct GameResult : board::GameOutcome {
    bool stuck = false;        // the game neither won nor lost in the bot's time
    std::string invariant;     // a board invariant the bot saw broken
};

// One batch: `runs` games of one level from seed `firstSeed` on, optionally with an
// extra resource folder searched first (tuning puts changed level files there).
struct Batch {
    LevelRef level;
    int moveLimit = 0;   // the level's move limit in this batch, for games that report only moves left
    int runs = 0;
    long long firstSeed = 0;
    std::string resources;
    std::vector<GameResult> results;   // filled by runBatches
    std::string failure;               // set when the process failed or printed no results
};

// Reads one line of the bot's output; false for lines that are not a game's result.
bool parseResultLine(const std::string& line, int moveLimit, GameResult& out);

// How the games are played: by the simulation in this process (the default: the same
// games as the bot on the play screen, with nothing drawn), or by the full game, one
// `game --headless --autoplay` process per batch.
enum class PlayMode { kSimulated, kFullGame };
bool parsePlayMode(const std::string& text, PlayMode& out);   // "simulated" or "full"
// The mode, and the folder of level files the simulation reads when a batch's resource
// folder has none of its own (the game's own levels by default).
void setPlayMode(PlayMode mode, const std::string& levelFolder);
// Who plays the simulated games: the game's own bot (the default) or the careful one, which
// plays each swap out through its cascade first (CarefulChoice). The full game has only its own.
void setCarefulPlayer(bool careful);

// Runs every batch with at most `jobs` processes (or threads) at a time, drawing a
// progress bar on standard error. `label` names the work in the bar.
void runBatches(const std::string& game, std::vector<Batch>& batches, int jobs, const std::string& label);

// Plays `runs` games of each level both ways and lists every game whose result differs
// (none when the simulation is the game it stands for).
std::vector<std::string> compareModes(const std::string& game, const std::vector<LevelRef>& levels, int runs,
                                      long long firstSeed, int jobs);

}  // namespace levellab
