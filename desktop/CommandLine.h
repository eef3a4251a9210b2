#pragma once
// The desktop executable's options: `sugar-swap [options]` (`game` in the build folder).
// See docs/automation.md.
#include <string>
#include <vector>

#include "engine/Geometry.h"

struct CommandLine {
    bool headless = false;
    int windowWidth = 0;                 // frame pixels; 0 x 0: the platform's default
    int windowHeight = 0;
    bool safeAreaGiven = false;          // --safe-area TOP,RIGHT,BOTTOM,LEFT
    engine::Insets safeArea;             // frame pixels
    std::string dataDir;                 // "" = the per-user data folder
    std::vector<std::string> resourceDirs;   // searched before the built-in Resources
    std::string hostLog;
    bool clockFixed = false;
    long long clockSeconds = 0;          // --time
    long long frames = -1;               // --frames; -1: not asked for
    std::string script;                  // --script FILE
    bool readStdin = false;              // --stdin
    int levelWorld = 0, level = 0;       // --level W-L
    bool autoplay = false;               // --autoplay W-L
    int autoplayWorld = 0, autoplayLevel = 0;
    bool simulate = false;               // --simulate W-L (the level in autoplayWorld, autoplayLevel)
    int runs = 1;                        // --runs N (with --autoplay or --simulate)
    long long benchFrames = -1;          // --bench-frames N (with --level); -1: not asked for
    std::string renderer = "auto";       // --renderer software|opengl|auto (a window's renderer)
    bool help = false;
    bool version = false;                // --version
    std::string logLevel;                // --log-level NAME, --verbose ("info"); "" = warnings and errors

    // Runs at virtual time (scripts, smoke runs, the bot) rather than in real time.
    bool virtualTime() const {
        return !script.empty() || readStdin || frames >= 0 || autoplay || benchFrames >= 0 || simulate;
    }
};

// One option as --help and the manual page show it. The one list of them is what both
// are made from.
struct OptionHelp {
    const char* name;      // "--window"
    const char* value;     // "WxH", or "" for a switch
    const char* text;      // what it does; "\n" starts another line of it
};
const std::vector<OptionHelp>& optionList();

// Reads argv into `options`. False with a one-line reason in `error` on any bad option.
// A value goes in the next argument or after '=' (--window=540x960); "--" ends the options.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& options, std::string& error);

// Why insets leave no safe area in a frame of the given pixels, or "" when they leave some.
std::string safeAreaProblem(const engine::Insets& insets, int frameWidth, int frameHeight);

// The name the program was started by (argv[0] without its folder), for the usage line and
// the errors; "game" when there is none.
std::string programName(const char* argv0);
// The --help text. `docs` names where the automation interface's page is.
std::string usageText(const std::string& program = "game", const std::string& docs = "docs/automation.md");
// The manual page, sugar-swap(6), in roff, from the same option list as --help.
std::string manPageText(const std::string& program, const std::string& docs);
// The --version line: the game's name and the build's one version number.
std::string versionText();
