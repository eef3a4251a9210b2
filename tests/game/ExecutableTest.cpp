/*
 * Runs the built game as a separate process and judges it from outside, by its exit code, its two
 * output streams and the files it leaves. Each test skips itself if there is no executable; the
 * rest goes through runGame, which takes the options and, where needed, the text for standard
 * input. Commands are answered with one JSON line each on standard output, while errors and log
 * lines go to standard error. Data, logs and scripts live in a Scratch folder that is deleted when
 * the test ends, and runs share stored state just where a test passes them the same folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {

// A scratch folder for one test's data and logs.
struct Scratch {
    std::string path;
    Scratch() {
        char pattern[] = "/tmp/gameexe-XXXXXX";
        // mkdtemp creates a folder with a fresh name, so tests running side by side do not meet in
        // one data folder.
        path = mkdtemp(pattern);
    }
    ~Scratch() {
        // Takes the error instead of letting remove_all throw out of the destructor; a folder that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would carry on.
#define REQUIRE_GAME()                                                         \
    if (!gameExecutableExists()) GTEST_SKIP() << "the game executable is not built yet"

TEST(Executable, SmokeRunExitsCleanlyWithTheFirstHostMessages) {
    REQUIRE_GAME();
    Scratch scratch;
    std::string hostLog = scratch.path + "/host.log";
    GameRun run = runGame({"--headless", "--frames", "300", "--data-dir", scratch.path + "/data",
                           "--host-log", hostLog, "--time", "1000", "--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");   // standard output is for replies only
    std::string host = readWholeFile(hostLog);
    // rfind with position 0 can match at the start alone, so this is a prefix test. The newline is
    // part of the prefix, which makes the first message a complete line.
    EXPECT_EQ(host.rfind(R"({"method":"onPageStart","params":{"page":"LoadingPage"}})" "\n", 0), 0u) << host;
    // The same message appears on standard error because of --verbose; at the default log level it
    // would be hidden.
    EXPECT_NE(run.err.find(R"(host: {"method":"onPageStart","params":{"page":"LoadingPage"}})"),
              std::string::npos);
}

TEST(Executable, BadOptionsGiveOneMessageAndExitCodeTwo) {
    REQUIRE_GAME();
    // Covers unknown options, missing or malformed values, numbers out of range and options that
    // exclude each other. Insets that leave no room are refused too: 100 above and 100 below use
    // up a height of 200, and 400 on each side is more than 720. A bare --headless is refused as
    // well; the headless runs that work in these tests also get --frames, --stdin, --script or
    // --autoplay.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--window"},
        {"--window", "0x5"},
        {"--window", "800"},
        {"--window", "800x1280x3"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--level", "5-1"},
        {"--level", "1-31"},
        {"--level", "1_3"},
        {"--runs", "3"},
        {"--autoplay", "1-1", "--runs", "0"},
        {"--headless", "--script", "a.txt", "--stdin"},
        {"--headless", "--frames", "3", "--autoplay", "1-1"},
        {"--simulate", "1-1", "--autoplay", "1-1"},
        {"--simulate", "1-31"},
        {"--simulate", "1-1", "--level", "1-2"},
        {"--time", "soon"},
        {"--data-dir", ""},
        {"--headless"},
        {"--headless", "--script", "/no/such/script.txt"},
        {"--log-level", "loud"},
        {"--log-level"},
        {"--safe-area", "10,0,20"},
        {"--safe-area", "10,0,20,0,5"},
        {"--safe-area", "10,-1,20,0"},
        {"--safe-area", "10,,20,0"},
        {"--safe-area", "top,0,0,0"},
        {"--window", "100x200", "--safe-area", "100,0,100,0"},
        {"--headless", "--frames", "1", "--safe-area", "0,400,0,400"},   // the headless frame is 720 wide
    };
    for (const auto& args : cases) {
        GameRun run = runGame(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(run.exitCode, 2) << shown << run.err;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.rfind("game: ", 0), 0u) << shown << run.err;
        // Exactly one newline means the message stands alone, with no usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    }
    GameRun help = runGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--autoplay W-L"), std::string::npos);
}

TEST(Executable, AnAnswerThatCannotBeWrittenIsAFailure) {
    REQUIRE_GAME();
    for (const char* option : {"--version", "--help"}) {
        // Every write to /dev/full fails as on a full disk. The shell is needed for the
        // redirection, and the quotes keep a path with spaces in one piece.
        const std::string command = "'" + gameExecutable() + "' " + option + " >/dev/full 2>/dev/null";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only if
        // the process ended normally.
        ASSERT_TRUE(WIFEXITED(status)) << option;
        EXPECT_EQ(WEXITSTATUS(status), 1) << option << " into a full disk";
    }
}

TEST(Executable, WindowSizeGivesTheScaleTable) {
    REQUIRE_GAME();
    struct Case {
        const char* window;
        const char* reply;
    };
    // A frame narrower than 800:1280 keeps the height of 1280 and shrinks the width: 1080x1920
    // gives 1280 * 1080 / 1920 = 720, and 720 / 800 = 0.9. A wider one keeps the width of 800:
    // 1536x2048 gives 800 * 2048 / 1536 = 1066.6667, and 1066.6667 / 1280 = 0.8333. The third
    // scale is the smaller of the first two. Frames of the same shape give 1 whatever their size.
    const Case cases[] = {
        {"800x1280", R"({"ok":true,"frame":[800,1280],"design":[800,1280],"scale":[1,1,1]})"},
        {"400x640", R"({"ok":true,"frame":[400,640],"design":[800,1280],"scale":[1,1,1]})"},
        {"1200x1920", R"({"ok":true,"frame":[1200,1920],"design":[800,1280],"scale":[1,1,1]})"},
        {"1080x1920", R"({"ok":true,"frame":[1080,1920],"design":[720,1280],"scale":[0.9,1,0.9]})"},
        {"1080x2340", R"({"ok":true,"frame":[1080,2340],"design":[590.7692,1280],"scale":[0.7385,1,0.7385]})"},
        {"1536x2048", R"({"ok":true,"frame":[1536,2048],"design":[800,1066.6667],"scale":[1,0.8333,0.8333]})"},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        GameRun run = runGame({"--headless", "--window", c.window, "--data-dir", scratch.path, "--stdin"},
                              "view\nquit\n");
        ASSERT_EQ(run.exitCode, 0) << c.window << run.err;
        // One reply for view and one for quit.
        ASSERT_EQ(run.outLines().size(), 2u) << run.out;
        EXPECT_EQ(run.outLines()[0], c.reply) << c.window;
    }
}

TEST(Executable, SafeAreaOptionGivesTheViewItsInsets) {
    REQUIRE_GAME();
    Scratch scratch;
    // 1080 x 2400 at 1.875 pixels a unit: the box is the frame less 110 px above, 60 below.
    GameRun run = runGame({"--headless", "--window", "1080x2400", "--safe-area", "110,0,60,0", "--data-dir",
                           scratch.path, "--stdin"},
                          "safearea\nsafearea 0,30,0,40\nsafearea 1,2\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.outLines().size(), 3u) << run.out;
    // The box is x, y, width and height in frame pixels: 2400 - 110 - 60 leaves 2230.
    EXPECT_EQ(run.outLines()[0], R"({"ok":true,"insets":[110,0,60,0],"box":[0,110,1080,2230]})");
    // The insets run top, right, bottom, left. The left one, 40, moves the box, and both sides
    // narrow it: 1080 - 30 - 40 = 1010.
    EXPECT_EQ(run.outLines()[1], R"({"ok":true,"insets":[0,30,0,40],"box":[40,0,1010,2400]})");
    // Two numbers instead of four are refused in the reply, and the run still ends with code 0.
    EXPECT_EQ(run.outLines()[2].rfind(R"({"ok":false)", 0), 0u) << run.outLines()[2];
}

TEST(Executable, StoredValuesSurviveARestart) {
    REQUIRE_GAME();
    Scratch scratch;
    std::vector<std::string> args = {"--headless", "--data-dir", scratch.path, "--stdin"};
    GameRun first = runGame(args, "set stage_1_1 1-1-3-0-5200\nsetint KEY_MUSIC 0\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // A new process on the same folder can know these values only from disk. A key that was not
    // set answers null, which keeps it apart from an empty string.
    GameRun second = runGame(args, "get stage_1_1\ngetint KEY_MUSIC\nget never\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.outLines(), (std::vector<std::string>{R"({"ok":true,"value":"1-1-3-0-5200"})",
                                                           R"({"ok":true,"value":0})",
                                                           R"({"ok":true,"value":null})"}));
}

TEST(Executable, ScriptFileRunsAtVirtualTimeAndAnswersEveryLine) {
    REQUIRE_GAME();
    Scratch scratch;
    std::string script = scratch.path + "/play.txt";
    const char junk[] = "\xff\x00junk\n";
    // The junk line holds a zero byte, so its length is given explicitly; sizeof also counts the
    // closing NUL, hence the minus one. The unnamed stream closes at the end of the statement, so
    // the script is complete on disk before the game starts.
    std::ofstream(script, std::ios::binary) << "wait 1\nscene\n" << std::string(junk, sizeof junk - 1)
                                            << "shot " << scratch.path << "/shot.png\nquit\nwait 5\n";
    // The picture goes beside the data folder: a shot into it is refused.
    GameRun run = runGame({"--headless", "--data-dir", scratch.path + "/data", "--script", script});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> replies = run.outLines();
    // Six lines were written but five are answered: quit ends the run before the last wait.
    ASSERT_EQ(replies.size(), 5u) << run.out;
    EXPECT_EQ(replies[0], R"({"ok":true,"time":1})");
    EXPECT_EQ(replies[1].rfind(R"({"ok":true,"layer":)", 0), 0u);
    // The unreadable line gets a refusal of its own and the script goes on to the next one.
    EXPECT_EQ(replies[2].rfind(R"({"ok":false,)", 0), 0u);
    EXPECT_EQ(replies[3], R"({"ok":true})");
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(readWholeFile(scratch.path + "/shot.png").substr(1, 3), "PNG");
    EXPECT_EQ(replies[4], R"({"ok":true})");
}

}  // namespace

namespace {

TEST(Executable, LevelOpensDirectlyAndTheClockRepeatsARun) {
    REQUIRE_GAME();
    Scratch scratch;
    std::string hostLog = scratch.path + "/host.log";
    // The runs differ in nothing but the --time value, so any change in the board comes from the
    // clock. They share the data folder and the host log.
    auto play = [&](const char* seconds) {
        return runGame({"--headless", "--level", "1-3", "--time", seconds, "--data-dir", scratch.path,
                        "--host-log", hostLog, "--stdin"},
                       "wait 1\nscene\nboard\n");
    };
    GameRun first = play("7");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.outLines().size(), 3u) << first.out;
    EXPECT_EQ(first.outLines()[1], R"({"ok":true,"layer":"PlayGameLayer"})");
    // Read before the other runs, while the log holds just the first run's messages.
    EXPECT_EQ(readWholeFile(hostLog).rfind(R"({"method":"startLevel","params":{"level":"level-1-3"}})", 0), 0u);

    GameRun again = play("7");
    // The whole output is compared, board included, so a run with the same clock value must repeat
    // exactly.
    EXPECT_EQ(again.out, first.out);
    GameRun other = play("8");
    EXPECT_NE(other.outLines().at(2), first.outLines()[2]);
}

TEST(Executable, AutoplayRepliesOnStandardOutput) {
    REQUIRE_GAME();
    Scratch scratch;
    GameRun run = runGame({"--headless", "--autoplay", "1-1", "--runs", "2", "--time", "5", "--data-dir", scratch.path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = run.outLines();
    ASSERT_EQ(lines.size(), 3u) << run.out;   // one line per run and a summary
    for (const auto& line : lines) EXPECT_EQ(line.rfind("{\"level\":\"1-1\"", 0), 0u) << line;
}

// The bot's scratch store keeps its files in memory and writes the settings file once the
// games are over, as every write of the store: after two runs on one folder it is there,
// whole, with the backup the second run kept and the lock.
TEST(Executable, AutoplayLeavesAWholeSettingsFileInItsFolder) {
    REQUIRE_GAME();
    Scratch scratch;
    for (int run = 0; run < 2; ++run) {
        GameRun game = runGame({"--headless", "--autoplay", "1-2", "--runs", "2", "--time", "5", "--data-dir", scratch.path});
        ASSERT_EQ(game.exitCode, 0) << game.err;
        ASSERT_EQ(game.outLines().size(), 3u) << game.out;
    }
    std::vector<std::string> names;
    // The order of directory entries is unspecified, so the names are sorted before the
    // comparison. Comparing the full list also catches a temporary file left behind.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.dat", "settings.dat.bak", "settings.dat.lock"}));
    std::ifstream in(scratch.path + "/settings.dat");
    std::string first, line, last;
    std::getline(in, first);
    while (std::getline(in, line)) last = line;
    // The header and the closing "end" line frame the file; one cut off while being written would
    // lack the second.
    EXPECT_EQ(first.rfind("candy-settings", 0), 0u) << first;
    EXPECT_EQ(last.rfind("end ", 0), 0u) << last;
}

}  // namespace

namespace {

TEST(Executable, VersionIsOneLineWithTheBuildsVersion) {
    REQUIRE_GAME();
    GameRun run = runGame({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // GAME_VERSION is a string literal that the compiler joins to its neighbours, so the test must
    // be built with that macro defined.
    EXPECT_EQ(run.out, "Sugar Swap " GAME_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

// Hides the display from the games this test starts, and gives it back.
class DisplayHidden {
public:
    DisplayHidden() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Copied before unsetenv, as the pointer from getenv may not outlive the change. An
            // empty optional records that the variable was not set, which differs from being set
            // to an empty text.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~DisplayHidden() {
        // saved_ runs parallel to kNames. Variables that were unset at the start are left unset,
        // not set to an empty value.
        for (size_t i = 0; i < saved_.size(); ++i)
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::optional<std::string>> saved_;
};

// Without a display a window run says so in one line instead of running invisibly;
// a headless run needs no display at all.
TEST(Executable, AWindowWithoutADisplayIsRefusedInOneLine) {
    REQUIRE_GAME();
    Scratch scratch;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // The options themselves are valid here, so the refusal has exit code 1 and not the 2 of a bad
    // command line.
    const Case cases[] = {
        {{}, 1},
        {{"--window", "540x960", "--frames", "3"}, 1},
        {{"--stdin"}, 1},
        {{"--headless", "--frames", "3"}, 0},
    };
    // Must exist before the first run and outlive the last; its destructor restores the
    // environment for the tests that follow.
    DisplayHidden noDisplay;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", scratch.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameRun run = runGame(args, "quit\n");
        std::string shown = c.args.empty() ? "(no options)" : c.args[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << run.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(run.err.rfind("game: no display", 0), 0u) << shown << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
        }
    }
}

// Info lines (the host messages, among others) are shown only when asked for.
TEST(Executable, LogLevelChoosesWhichLinesAreShown) {
    REQUIRE_GAME();
    Scratch scratch;
    const std::string hostLine = R"(info: host: {"method":"onPageStart","params":{"page":"LoadingPage"}})";
    struct Case {
        std::vector<std::string> extra;
        bool showsInfo;
    };
    // A level shows its own lines and the more severe ones, so debug includes the info line while
    // warning and error leave it out. The default hides it too.
    const Case cases[] = {
        {{}, false},
        {{"--log-level", "warning"}, false},
        {{"--log-level", "error"}, false},
        {{"--log-level", "info"}, true},
        {{"--verbose"}, true},
        {{"--log-level", "debug"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "30", "--data-dir", scratch.path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        GameRun run = runGame(args);
        std::string shown = c.extra.empty() ? "(default)" : c.extra.back();
        ASSERT_EQ(run.exitCode, 0) << shown << run.err;
        // Compares presence with the expected flag, so a line that shows up at a quiet level fails
        // just like one that is missing.
        EXPECT_EQ(run.err.find(hostLine) != std::string::npos, c.showsInfo) << shown << run.err;
    }
}

}  // namespace
