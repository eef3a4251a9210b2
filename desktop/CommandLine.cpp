#include "CommandLine.h"

#include <cstdio>

#include "Automation.h"
#include "LevelData.h"
#include "engine/Log.h"

#ifndef GAME_VERSION
#error "GAME_VERSION must give the build's version number"
#endif

namespace {

const int kMaxFramePixels = 16384;
const long long kMaxFrames = 100000000;   // about five weeks of game time
const long long kMaxRuns = 1000000;

// "W-L" naming a level that exists.
bool parseLevelName(const std::string& text, int& world, int& level) {
    size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    long long w, l;
    if (!automation::parseInt(text.substr(0, dash), 1, 4, w)) return false;
    if (!automation::parseInt(text.substr(dash + 1), 1, getWorldStageCount(static_cast<int>(w)), l))
        return false;
    if (text[0] == '+' || text[dash + 1] == '+' || text[dash + 1] == '-') return false;
    world = static_cast<int>(w);
    level = static_cast<int>(l);
    return true;
}

bool parseFrameSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w, h;
    if (!automation::parseInt(text.substr(0, x), 1, kMaxFramePixels, w) ||
        !automation::parseInt(text.substr(x + 1), 1, kMaxFramePixels, h))
        return false;
    if (text[0] == '+' || text[x + 1] == '+') return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// "TOP,RIGHT,BOTTOM,LEFT": four whole numbers of pixels, as CSS lists its edges.
bool parseInsets(const std::string& text, engine::Insets& insets) {
    long long edges[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',', start);
        bool last = i == 3;
        if (last != (comma == std::string::npos)) return false;
        std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (part.empty() || part[0] == '+' || !automation::parseInt(part, 0, kMaxFramePixels, edges[i])) return false;
        start = comma + 1;
    }
    insets = engine::Insets(float(edges[0]), float(edges[1]), float(edges[2]), float(edges[3]));
    return true;
}

}  // namespace

std::string safeAreaProblem(const engine::Insets& insets, int frameWidth, int frameHeight) {
    if (insets.left + insets.right < frameWidth && insets.top + insets.bottom < frameHeight) return "";
    char text[160];
    std::snprintf(text, sizeof text, "--safe-area %g,%g,%g,%g leaves nothing of the %dx%d frame", insets.top,
                  insets.right, insets.bottom, insets.left, frameWidth, frameHeight);
    return text;
}

std::string usageText() {
    return "usage: game [options]\n"
           "  --headless          no window and no sound card; virtual time\n"
           "  --window WxH        frame size in pixels (default: a portrait size that fits the screen)\n"
           "  --safe-area T,R,B,L the platform's safe area: insets from the frame's top, right,\n"
           "                      bottom and left edges in pixels (a cutout, a gesture bar)\n"
           "  --data-dir DIR      keep the stored settings in DIR (default: the per-user data folder)\n"
           "  --resources DIR     search DIR for assets before the game's own (repeatable)\n"
           "  --host-log FILE     append every host message to FILE as a JSON line\n"
           "  --time SECONDS      fix the clock that seeds the random generator\n"
           "  --frames N          run N frames of 1/30 s, drawing each, then exit\n"
           "  --script FILE       run automation commands from FILE, one reply per line on stdout\n"
           "  --stdin             run automation commands from standard input\n"
           "  --level W-L         open level L of world W directly\n"
           "  --autoplay W-L      let the bot play level L of world W\n"
           "  --simulate W-L      the same games as --autoplay, played with no screen (the same\n"
           "                      lines but for the times)\n"
           "  --runs N            how many games the bot plays (with --autoplay; default 1)\n"
           "  --bench-frames N    the bot plays --level W-L, every frame drawn; prints one JSON\n"
           "                      line of update and draw times and peak memory\n"
           "  --log-level LEVEL   show log lines of LEVEL and above on standard error:\n"
           "                      error, warning (the default), info or debug\n"
           "  --verbose           the same as --log-level info\n"
           "  --version           show the game's name and version\n"
           "  --help              show this text\n"
           "Commands and replies of the automation interface: docs/automation.md\n";
}

std::string versionText() { return std::string("Sugar Swap ") + GAME_VERSION + "\n"; }

bool parseCommandLine(int argc, const char* const* argv, CommandLine& options, std::string& error) {
    bool runsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (name == "--headless") {
            options.headless = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--verbose" || name == "-v") {
            options.logLevel = "info";
        } else if (name == "--log-level") {
            if (!value(v)) return false;
            engine::LogLevel level;
            if (!engine::parseLogLevel(v, level)) {
                error = "--log-level expects error, warning, info or debug, got '" + v + "'";
                return false;
            }
            options.logLevel = v;
        } else if (name == "--stdin") {
            options.readStdin = true;
        } else if (name == "--window") {
            if (!value(v)) return false;
            if (!parseFrameSize(v, options.windowWidth, options.windowHeight)) {
                error = "--window expects WxH in pixels (1 to 16384 each), got '" + v + "'";
                return false;
            }
        } else if (name == "--safe-area") {
            if (!value(v)) return false;
            if (!parseInsets(v, options.safeArea)) {
                error = "--safe-area expects TOP,RIGHT,BOTTOM,LEFT in whole pixels (0 to 16384 each), got '" + v + "'";
                return false;
            }
            options.safeAreaGiven = true;
        } else if (name == "--data-dir" || name == "--host-log" || name == "--script" ||
                   name == "--resources") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = name + " needs a non-empty value";
                return false;
            }
            if (name == "--data-dir") options.dataDir = v;
            else if (name == "--host-log") options.hostLog = v;
            else if (name == "--script") options.script = v;
            else options.resourceDirs.push_back(v);
        } else if (name == "--time") {
            if (!value(v)) return false;
            long long seconds;
            if (!automation::parseInt(v, 0, 253402300799LL, seconds)) {
                error = "--time expects whole seconds from 0, got '" + v + "'";
                return false;
            }
            options.clockFixed = true;
            options.clockSeconds = seconds;
        } else if (name == "--frames") {
            if (!value(v)) return false;
            if (!automation::parseInt(v, 0, kMaxFrames, options.frames)) {
                error = "--frames expects a whole number of frames from 0, got '" + v + "'";
                return false;
            }
        } else if (name == "--level" || name == "--autoplay") {
            if (!value(v)) return false;
            bool isLevel = name == "--level";
            int& world = isLevel ? options.levelWorld : options.autoplayWorld;
            int& level = isLevel ? options.level : options.autoplayLevel;
            if (!parseLevelName(v, world, level)) {
                error = name + " expects W-L naming a level (worlds 1-4 of 30, 40, 30, 40 levels), got '" + v + "'";
                return false;
            }
            if (!isLevel) options.autoplay = true;
        } else if (name == "--simulate") {
            if (!value(v)) return false;
            if (!parseLevelName(v, options.autoplayWorld, options.autoplayLevel)) {
                error = name + " expects W-L naming a level (worlds 1-4 of 30, 40, 30, 40 levels), got '" + v + "'";
                return false;
            }
            options.simulate = true;
        } else if (name == "--bench-frames") {
            if (!value(v)) return false;
            if (!automation::parseInt(v, 1, kMaxFrames, options.benchFrames)) {
                error = "--bench-frames expects a whole number of frames from 1, got '" + v + "'";
                return false;
            }
        } else if (name == "--runs") {
            if (!value(v)) return false;
            long long runs;
            if (!automation::parseInt(v, 1, kMaxRuns, runs)) {
                error = "--runs expects a whole number from 1, got '" + v + "'";
                return false;
            }
            options.runs = static_cast<int>(runs);
            runsGiven = true;
        } else {
            error = "unknown option '" + name + "'";
            return false;
        }
    }

    int modes = (!options.script.empty() ? 1 : 0) + (options.readStdin ? 1 : 0) +
                (options.frames >= 0 ? 1 : 0) + (options.autoplay ? 1 : 0) + (options.benchFrames >= 0 ? 1 : 0) +
                (options.simulate ? 1 : 0);
    if (modes > 1 && options.simulate) {
        error = "--simulate plays on its own: leave out --script, --stdin, --frames, --autoplay and --bench-frames";
        return false;
    }
    if (modes > 1) {
        error = "choose one of --script, --stdin, --frames, --autoplay and --bench-frames";
        return false;
    }
    if (options.benchFrames >= 0 && options.level <= 0) {
        error = "--bench-frames needs --level W-L: the level the bot plays";
        return false;
    }
    if (options.safeAreaGiven && options.windowWidth > 0) {
        error = safeAreaProblem(options.safeArea, options.windowWidth, options.windowHeight);
        if (!error.empty()) return false;
    }
    if (options.simulate && options.level > 0) {
        error = "--simulate chooses its own level; leave out --level";
        return false;
    }
    if (runsGiven && !options.autoplay && !options.simulate) {
        error = "--runs goes with --autoplay";
        return false;
    }
    if (options.autoplay && options.level > 0) {
        error = "--autoplay chooses its own level; leave out --level";
        return false;
    }
    return true;
}
