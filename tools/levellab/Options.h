#pragma once
// The level lab's command line.
#include <string>
#include <vector>

namespace levellab {

struct LevelRef {
    int world = 0;
    int level = 0;
};

struct Options {
    std::string plan;      // the level plan
    std::string config;    // the folder of the level files
    std::string game;      // the game executable that runs the bot
    std::string out;       // where balance writes balance.md and balance.png
    int runs = 0;
    int jobs = 0;          // 0: one per core
    long long seed = 1;    // first seed of the bot's games; run i of a level plays seed + i
    std::vector<LevelRef> levels;   // empty: every level
    std::string player = "greedy";  // the bot: greedy (the game's) or careful (looks ahead)
    std::string play = "simulated"; // how games are played: simulated (in this process) or full (the game)
};

// Fills defaults from where the tool was built and parses "--name value" pairs.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// "W-L" or "W-L..W-L" in game order (world by world); false when malformed.
bool parseLevelRange(const std::string& text, std::vector<LevelRef>& out);

std::vector<LevelRef> allLevels();
std::string levelIdOf(const LevelRef& ref);   // "W-L"

}  // namespace levellab
