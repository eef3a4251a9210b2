/*
 * Turns the program's arguments into a filled options record, and writes the help, manual page and
 * version texts about the same options. Parsing goes in two stages: a loop reads each argument and
 * checks its value alone, then, once all are known, a set of checks refuses combinations that do
 * not go together, so the order of options on the command line does not matter there. The help and
 * the manual page are both built from one option table, but the parser does not read that table,
 * so a new option has to be added to both. Failures come back as a message for the caller to show;
 * nothing is printed here.
 */
#include "CommandLine.h"

#include <cstdio>

#include "Automation.h"
#include "LevelData.h"
#include "engine/Log.h"

#include <algorithm>

#ifndef GAME_VERSION
#error "GAME_VERSION must give the build's version number"
#endif
#ifndef GAME_RELEASE_DATE
#error "GAME_RELEASE_DATE must give the release's date"
#endif

namespace {

// Bounds each side of --window and each edge of --safe-area. The error messages spell the number
// out, so they must change with it.
const int kMaxFramePixels = 16384;
const long long kMaxFrames = 100000000;   // about five weeks of game time
// Small enough for an int, which is what lets the parser narrow the number of runs without losing
// anything.
const long long kMaxRuns = 1000000;

// "W-L" naming a level that exists.
bool parseLevelName(const std::string& text, int& world, int& level) {
    // The first dash splits the text: "2-5" gives world 2 and level 5.
    size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    long long w, l;
    if (!automation::parseInt(text.substr(0, dash), 1, 4, w)) return false;
    // The world has to be read first, because the highest level allowed depends on it.
    if (!automation::parseInt(text.substr(dash + 1), 1, getWorldStageCount(static_cast<int>(w)), l))
        return false;
    // Explicit signs are refused, so "+1-5" and "1-+5" do not name a level. Reading one past the
    // dash is in bounds even at the end of the text, where a std::string gives a null character.
    if (text[0] == '+' || text[dash + 1] == '+' || text[dash + 1] == '-') return false;
    // The results are written only after every check has passed, so a refused name leaves the
    // caller's values as they were.
    world = static_cast<int>(w);
    level = static_cast<int>(l);
    return true;
}

bool parseFrameSize(const std::string& text, int& width, int& height) {
    // Either case of the letter separates the sides: "540x960" and "540X960" both give width 540
    // and height 960.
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
        // A comma must follow each of the first three parts and none may follow the fourth.
        // "1,2,3" fails at the third part, where the comma is missing, and "1,2,3,4,5" at the
        // fourth, where there is one too many.
        if (last != (comma == std::string::npos)) return false;
        std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (part.empty() || part[0] == '+' || !automation::parseInt(part, 0, kMaxFramePixels, edges[i])) return false;
        // After the last part comma is npos and this wraps round to 0, which does no harm because
        // the loop ends there.
        start = comma + 1;
    }
    // Whole numbers up to 16384 are exact in a float, so the conversion rounds nothing.
    insets = engine::Insets(float(edges[0]), float(edges[1]), float(edges[2]), float(edges[3]));
    return true;
}

}  // namespace

// Returns an empty text when some of the frame is left, otherwise the message to show. At least
// one pixel must remain each way: left 270 and right 270 on a frame 540 wide are refused, 270 and
// 269 are accepted.
std::string safeAreaProblem(const engine::Insets& insets, int frameWidth, int frameHeight) {
    if (insets.left + insets.right < frameWidth && insets.top + insets.bottom < frameHeight) return "";
    char text[160];
    std::snprintf(text, sizeof text, "--safe-area %g,%g,%g,%g leaves nothing of the %dx%d frame", insets.top,
                  insets.right, insets.bottom, insets.left, frameWidth, frameHeight);
    return text;
}

// The table is built on the first call and shared afterwards. An empty value text marks an option
// that takes no value. Line breaks in a description are kept by the help, which indents the
// following lines, and turned into spaces by the manual page.
const std::vector<OptionHelp>& optionList() {
    static const std::vector<OptionHelp> options = {
        {"--headless", "", "no window and no sound card; virtual time"},
        {"--window", "WxH", "frame size in pixels (default: a portrait size that fits the screen)"},
        {"--safe-area", "T,R,B,L", "the platform's safe area: insets from the frame's top, right,\n"
                                   "bottom and left edges in pixels (a cutout, a gesture bar)"},
        {"--renderer", "NAME", "how a window draws: opengl, software, or auto (the default:\n"
                               "opengl unless it runs on a software rasteriser)"},
        {"--data-dir", "DIR", "keep the stored settings in DIR (default: the per-user data folder)"},
        {"--resources", "DIR", "search DIR for assets before the game's own (repeatable)"},
        {"--host-log", "FILE", "append every host message to FILE as a JSON line"},
        {"--time", "SECONDS", "fix the clock that seeds the random generator"},
        {"--frames", "N", "run N frames of 1/30 s, drawing each, then exit"},
        {"--script", "FILE", "run automation commands from FILE, one reply per line on stdout"},
        {"--stdin", "", "run automation commands from standard input"},
        {"--level", "W-L", "open level L of world W directly"},
        {"--autoplay", "W-L", "let the bot play level L of world W"},
        {"--simulate", "W-L", "the same games as --autoplay, played with no screen (the same\n"
                              "lines but for the times)"},
        {"--runs", "N", "how many games the bot plays (with --autoplay; default 1)"},
        {"--bench-frames", "N", "the bot plays --level W-L, every frame drawn; prints one JSON\n"
                                "line of update and draw times, peak memory and the renderer"},
        {"--log-level", "LEVEL", "show log lines of LEVEL and above on standard error:\n"
                                 "error, warning (the default), info or debug"},
        {"--verbose", "", "the same as --log-level info"},
        {"--version", "", "show the game's name and version"},
        {"--help", "", "show this text"},
    };
    return options;
}

// Keeps what follows the last slash: "/usr/games/sugar" becomes "sugar". A null pointer, an empty
// text or a path ending in a slash gives "game", so the usage line has a name to show.
std::string programName(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name.empty() ? "game" : name;
}

std::string usageText(const std::string& program, const std::string& docs) {
    const size_t kTextColumn = 22;
    std::string text = "usage: " + program + " [options]\n";
    for (const OptionHelp& option : optionList()) {
        std::string head = std::string("  ") + option.name;
        if (option.value[0] != '\0') head += std::string(" ") + option.value;
        // Pads the option to the column where descriptions start, with at least one space between.
        // "  --safe-area T,R,B,L" has 21 characters and just fits the 22; a longer head would push
        // its own first line to the right while the following lines stay at column 22.
        head.resize(std::max(head.size() + 1, kTextColumn), ' ');
        std::string lines = option.text;
        // The comparison includes the end of the text, so an empty description would still print
        // its option. After the last line start becomes the size plus one, which ends the loop.
        for (size_t start = 0; start <= lines.size();) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            text += (start == 0 ? head : std::string(kTextColumn, ' ')) + lines.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    text += "Commands and replies of the automation interface: " + docs + "\n";
    return text;
}

namespace {

// Text as roff reads it: backslashes and hyphens escaped, no line starting with a control
// character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // A full stop or an apostrophe at the start of a line makes roff read it as a request; the
    // zero-width \& in front prevents that. Only the start of the whole text is looked at, so
    // callers must pass a single line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Changes the ASCII letters only, whatever the locale; the parameter is a copy, so the caller's
// text stays as it is.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string manPageText(const std::string& program, const std::string& docs) {
    std::string page;
    // The version and date macros must be string literals, since they are joined to their
    // neighbours at compile time. Section 6 of the manual is the one for games.
    page += ".TH " + roff(upper(program)) + " 6 \"" GAME_RELEASE_DATE "\" \"Sugar Swap " GAME_VERSION "\" \"Games\"\n";
    page += ".SH NAME\n" + roff(program) + " \\- match\\-three puzzle game: swap candies into lines\n";
    page += ".SH SYNOPSIS\n.B " + roff(program) + "\n.RI [ options ]\n";
    // Fixed text goes into the page without passing through roff(), so any hyphen or backslash in
    // it has to be escaped by hand, as in the option examples below.
    page += ".SH DESCRIPTION\n"
            "Swap two neighbouring candies to make lines of three or more; lines of four and\n"
            "five and crossing lines blast rows, columns and every candy of a kind.\n"
            "There are 140 levels in four worlds, each with its own goals and move limit.\n"
            ".PP\n"
            "Started without options, the game opens its window.\n"
            "Play with the mouse, a touch screen or the keyboard: the arrow keys move a cursor\n"
            "over the board, Enter or Space picks a candy, Escape goes back.\n"
            "F11 or Alt+Enter switches full screen, Ctrl+Q quits.\n"
            ".PP\n"
            "Standard output carries only the replies of the automation interface and the\n"
            "bot; every log line goes to standard error.\n";
    page += ".SH OPTIONS\n"
            "A value follows its option as the next argument or after an equals sign\n"
            "(\\-\\-window=540x960); \\-\\- ends the options.\n";
    for (const OptionHelp& option : optionList()) {
        // .TP takes the next line as the tag and what follows as its indented description, so each
        // option must give exactly one tag line before its text.
        page += ".TP\n";
        // .BI alternates bold and italic between its arguments. The quotes keep the space in front
        // of the value, which would otherwise be lost between the two.
        if (option.value[0] != '\0') page += std::string(".BI ") + roff(option.name) + " \" " + option.value + "\"\n";
        else page += std::string(".B ") + roff(option.name) + "\n";
        std::string text = option.text;
        // Joining the lines must come before roff(), which guards only the first character; a
        // later line starting with a full stop would otherwise be read as a request.
        for (char& c : text)
            if (c == '\n') c = ' ';
        page += roff(text) + "\n";
    }
    page += ".SH EXIT STATUS\n"
            "0 when the game ran and ended as asked; 1 when it could not start or could not\n"
            "write its output; 2 for a bad option.\n";
    page += ".SH FILES\n"
            ".TP\n"
            ".I ~/.local/share/sugar\\-swap/\n"
            "the stored settings and progress (under XDG_DATA_HOME when it is set).\n";
    page += ".SH SEE ALSO\n"
            "The automation interface's commands and replies:\n"
            ".IR " + roff(docs) + " .\n";
    return page;
}

std::string versionText() { return std::string("Sugar Swap ") + GAME_VERSION + "\n"; }

// Returns false with a message in error at the first problem. Options read before it have already
// been stored by then, so the record is only meaningful after true. --help and --version just set
// flags and parsing goes on, so a bad argument after them still fails.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& options, std::string& error) {
    bool runsGiven = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // A closing "--" is accepted, but anything after it is an error, since there are no
        // positional arguments.
        if (optionsEnded) {
            error = "unexpected argument '" + name + "': the game takes options only";
            return false;
        }
        if (name == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value is --name value.
        bool inlineGiven = false;
        std::string inlineValue;
        size_t equals = name.find('=');
        // Only the first equals sign splits, so "--script=a=b" gives the value "a=b". Short
        // options are not split: "-v=1" stays whole and ends as an unknown option.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineGiven = true;
            inlineValue = name.substr(equals + 1);
            name.erase(equals);
        }
        bool valueTaken = false;
        // Fetches the value of the current option, from after the equals sign or from the next
        // argument. In the second case it advances the loop's own index, so that argument is not
        // read again as an option; it is taken as it stands, even when it begins with dashes.
        auto value = [&](std::string& out) {
            valueTaken = true;
            if (inlineGiven) {
                out = inlineValue;
                return true;
            }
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
            // Shares its field with --log-level, so whichever comes last on the command line wins.
            options.logLevel = "info";
        } else if (name == "--log-level") {
            if (!value(v)) return false;
            engine::LogLevel level;
            if (!engine::parseLogLevel(v, level)) {
                error = "--log-level expects error, warning, info or debug, got '" + v + "'";
                return false;
            }
            // The parsed level serves only as a check; the text itself is what gets stored.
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
            // Recorded separately because the frame size may come later on the command line; the
            // two are compared after the loop.
            options.safeAreaGiven = true;
        } else if (name == "--data-dir" || name == "--host-log" || name == "--script" ||
                   name == "--resources") {
            if (!value(v)) return false;
            // An empty script name is how the mode count below recognises that no script was
            // given, so "--script=" has to be refused here rather than pass unnoticed.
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
            // The flag keeps a fixed time of 0 distinct from no fixed time at all.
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
            // The two options differ only in where the level goes, so references pick the fields
            // and the parsing is shared.
            int& world = isLevel ? options.levelWorld : options.autoplayWorld;
            int& level = isLevel ? options.level : options.autoplayLevel;
            if (!parseLevelName(v, world, level)) {
                error = name + " expects W-L naming a level (worlds 1-4 of 30, 40, 30, 40 levels), got '" + v + "'";
                return false;
            }
            if (!isLevel) options.autoplay = true;
        } else if (name == "--simulate") {
            if (!value(v)) return false;
            // Uses the same fields as --autoplay. That causes no clash, because the two modes are
            // refused together below.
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
            // Remembers that the option was present, so that even "--runs 1" is refused without a
            // bot to play the games.
            runsGiven = true;
        } else if (name == "--renderer") {
            if (!value(v)) return false;
            if (v != "auto" && v != "software" && v != "opengl") {
                error = "--renderer expects software, opengl or auto, got '" + v + "'";
                return false;
            }
            options.renderer = v;
        } else {
            error = "unknown option '" + name + "'";
            return false;
        }
        // Reached after the option has been handled: "--headless=1" sets its flag and then fails
        // here, because no branch asked for the value.
        if (inlineGiven && !valueTaken) {
            error = name + " takes no value";
            return false;
        }
    }

    // Counts the ways of driving the game that were asked for. Frame counts are given when they
    // are 0 or more, so "--frames 0" counts as a mode and the fields must start out negative.
    // "--script FILE --frames 10" makes 2 and is refused.
    int modes = (!options.script.empty() ? 1 : 0) + (options.readStdin ? 1 : 0) +
                (options.frames >= 0 ? 1 : 0) + (options.autoplay ? 1 : 0) + (options.benchFrames >= 0 ? 1 : 0) +
                (options.simulate ? 1 : 0);
    // Comes before the general check so that --simulate gets a message naming it.
    if (modes > 1 && options.simulate) {
        error = "--simulate plays on its own: leave out --script, --stdin, --frames, --autoplay and --bench-frames";
        return false;
    }
    if (modes > 1) {
        error = "choose one of --script, --stdin, --frames, --autoplay and --bench-frames";
        return false;
    }
    // Level numbers start at 1, so 0 or less means that --level was not given.
    if (options.benchFrames >= 0 && options.level <= 0) {
        error = "--bench-frames needs --level W-L: the level the bot plays";
        return false;
    }
    // Without --window the frame's size is not known yet, so the insets cannot be judged here.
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
