// The shipped levels pass the level lab's check and the game's own consistency check,
// and the check catches each kind of broken level with a line that says what is wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LevelData.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

// POSIX leaves it to the program to declare environ. runLevellab passes it to posix_spawn, so the
// tool runs with the same environment as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kShippedConfig = std::string(GAME_RESOURCES_DIR) + "/config";

// What one run of the tool left behind. exitCode stays at -1 when the tool could not be started or
// was ended by a signal; a normal exit gives 0 to 255, so -1 cannot be mistaken for one.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// Opened as binary so that two files are compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool to its end and returns its exit code and standard output. The output goes to a
// temporary file rather than a pipe, so the tool cannot block on a full pipe while waitpid waits
// for it. Standard error is dropped, so what the tool writes there is not seen by the tests. The
// process id in the file name keeps test processes running side by side apart.
ToolRun runLevellab(const std::vector<std::string>& args) {
    ToolRun run;
    std::string tool = std::string(GAME_BINARY_DIR) + "/levellab";
    std::string outPath = (fs::temp_directory_path() / ("levellab-out-" + std::to_string(getpid()))).string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // argv borrows the characters of tool and args, which both outlive the spawn call. The first
    // entry is the program's own name by convention, and the list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, so 0 means the child was
    // started. WIFEXITED keeps a death by signal from being read as an exit code.
    if (posix_spawn(&pid, tool.c_str(), &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    // Read after waitpid, when the tool has finished writing. If the tool never started there may
    // be no file: the text is then empty, and remove just returns false.
    run.out = readText(outPath);
    fs::remove(outPath);
    return run;
}

// Tests that run the tool ask this first and skip themselves when it is absent, so the suite can
// still run in a build without the levellab target.
bool levellabBuilt() { return access((std::string(GAME_BINARY_DIR) + "/levellab").c_str(), X_OK) == 0; }

// A copy of the shipped levels in a fresh folder, for a test to break one of them.
class LevelFolder {
public:
    // mkdtemp writes the folder's final name over the X's, so pattern has to be a writable array
    // and not a pointer to a literal. The whole shipped set is copied because the check also
    // reports missing levels; with a full set, what it reports comes from the file the test
    // changed.
    LevelFolder() {
        char pattern[] = "/tmp/levelcheck-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
        for (const auto& entry : fs::directory_iterator(kShippedConfig))
            fs::copy_file(entry.path(), fs::path(path) / entry.path().filename());
    }
    // The error_code form does not throw on a file system error, which would end the process if it
    // escaped a destructor.
    ~LevelFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Replaces the file if it is already there. The stream is a temporary, so it is flushed and
    // closed by the end of the statement, before a test starts the tool on the folder.
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(fs::path(path) / file, std::ios::binary) << text;
    }
    std::string path;
};

// A board drawn as text, top row first, one digit per cell code.
std::string rows(const std::vector<std::string>& lines) {
    // The rows come out joined by commas but without the outer brackets, which levelText adds:
    // {"12", "34"} becomes [1,2],[3,4]. Line lengths are not checked, so a test can draw a row
    // that is too short.
    std::string json;
    for (const std::string& line : lines) {
        json += json.empty() ? "[" : ",[";
        for (size_t i = 0; i < line.size(); ++i) json += (i ? "," : "") + std::string(1, line[i]);
        json += "]";
    }
    return json;
}

// moves and target are pasted in as raw JSON, so a test can put in values the check must refuse.
// target is one or more goal objects separated by commas, without the brackets around them. The
// first line is a // comment, which the check has to accept ahead of the JSON.
std::string levelText(const std::string& rowsJson, const std::string& moves, const std::string& target) {
    return "// a test level\n{\"tileMap\": [" + rowsJson + "], \"moves\": " + moves + ", \"target\": [" + target + "]}";
}

// A small, sound level to break one thing at a time: a full board with a band of single
// layers (8 in all) and a donut in each bottom corner.
const std::vector<std::string> kBoard = {"11111111", "11111111", "11111111", "11111111", "22222222",
                                         "11111111", "11111111", "11111111", "51111115"};
// Must stay below kBoard: constants in one file are initialised from top to bottom, and this one
// reads the board.
const std::string kRows = rows(kBoard);
// The counts are tied to kBoard: its row of eight 2s gives the 8 layers, and its two 5s give the 2
// donuts. Change the board and these must follow, since the check compares a layer goal with the
// board's layers and refuses more donuts than the board has. Together they make three goal icons.
const std::string kGoals =
    "{\"type\": 1, \"data\": [{\"candy_type\": 3, \"collects\": 20}]},"
    "{\"type\": 2, \"data\": [{\"map_type\": 2, \"collects\": 8}, {\"map_type\": 5, \"collects\": 2}]}";
// Asks for nothing that lies on the board, so it also suits boards whose layers or donuts a test
// has changed or removed.
const std::string kOneCandyGoal = "{\"type\": 1, \"data\": [{\"candy_type\": 3, \"collects\": 20}]}";

std::vector<std::string> withFirstRow(const std::string& first) {
    std::vector<std::string> board = kBoard;
    board[0] = first;
    return board;
}

// Takes each line of standard output as one problem. The newline at the end adds no empty entry,
// so a size of 1 means exactly one line was printed.
std::vector<std::string> problemLines(const ToolRun& run) {
    std::istringstream lines(run.out);
    std::vector<std::string> problems;
    for (std::string line; std::getline(lines, line);) problems.push_back(line);
    return problems;
}

TEST(ShippedLevels, PassTheLevelLabCheck) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    ToolRun run = runLevellab({"check", "--config", kShippedConfig});
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(ShippedLevels, VerifyDataLogsNothing) {
    std::vector<std::string> lines;
    // Set before the search path is added, so anything logged from there on counts as a failure.
    // The sink holds a reference to the local lines, so it must be taken out again before the test
    // returns.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    engine::FileUtils::getInstance()->addSearchPath(GAME_RESOURCES_DIR, true);
    verifyData();
    engine::setLogSink(nullptr);
    for (const std::string& line : lines) ADD_FAILURE() << line;
}

// Walks the worlds through the game's own getters rather than the tool, so it also runs when
// levellab is not built. The checks inside the loop are EXPECTs, which do not return early, so the
// log is always switched back on afterwards.
TEST(ShippedLevels, EveryWorldHasItsLevelsWithMovesAndGoals) {
    engine::FileUtils::getInstance()->addSearchPath(GAME_RESOURCES_DIR, true);
    engine::setLogQuiet(true);
    int levels = 0;
    for (int world = 1; world <= kWorldCount; ++world)
        for (int level = 1; level <= getWorldStageCount(world); ++level, ++levels) {
            std::vector<GoalRecord> candy, map, key;
            getTarget(world, level, candy, map, key);
            EXPECT_GT(getMoves(world, level), 0) << world << "-" << level;
            // A level may leave any two of the three goal lists empty, but not all of them.
            EXPECT_FALSE(candy.empty() && map.empty() && key.empty()) << world << "-" << level;
        }
    engine::setLogQuiet(false);
    EXPECT_EQ(levels, 140);
}

// The level files are made from the plan; a file edited by hand, or a plan changed
// without generating, would ship levels nobody designed or measured.
TEST(ShippedLevels, AreWhatThePlanGenerates) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the generator";
    char pattern[] = "/tmp/levelplan-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    ToolRun run = runLevellab({"generate", "--config", folder});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int files = 0;
    // Goes through what the generator wrote, so a level it failed to write would not show up here;
    // the count after the loop catches that. A generated file with no shipped counterpart is
    // compared with empty text and so differs.
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        std::string shipped = kShippedConfig + "/" + entry.path().filename().string();
        EXPECT_EQ(readText(entry.path().string()), readText(shipped)) << shipped << " differs from the plan";
    }
    EXPECT_EQ(files, 140);
    fs::remove_all(folder);
}

struct BrokenLevel {
    const char* what;
    std::string text;
    const char* expected;   // the check's line for stage1_1.txt holds this
};

// gtest prints a failing case's parameter with this operator. It has to sit in the same namespace
// as BrokenLevel to be found.
std::ostream& operator<<(std::ostream& os, const BrokenLevel& c) { return os << c.what; }

class CheckFindsFault : public ::testing::TestWithParam<BrokenLevel> {};

TEST_P(CheckFindsFault, WithOneLineNamingIt) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    LevelFolder folder;
    folder.write("stage1_1.txt", GetParam().text);
    ToolRun run = runLevellab({"check", "--config", folder.path});
    EXPECT_NE(run.exitCode, 0);
    std::vector<std::string> problems = problemLines(run);
    // An ASSERT, because the lines below read problems[0]. Asking for exactly one line also means
    // that a fault must not set off a second report, so each case has to be sound in everything
    // else.
    ASSERT_EQ(problems.size(), 1u) << run.out;
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(problems[0].rfind("config/stage1_1.txt: ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(GetParam().expected), std::string::npos) << problems[0];
}

// Messages about a line's shape count from 1 at the top, while cells are named with row 0 at the
// bottom: the walled-in donut is drawn in the first of nine lines and reported at row 8. The five
// icons are the three of kGoals plus two more candies. Cases that alter the board use
// kOneCandyGoal, so that no layer or donut count goes wrong along with it.
INSTANTIATE_TEST_SUITE_P(
    Levels, CheckFindsFault,
    ::testing::Values(
        BrokenLevel{"not json", "{\"tileMap\": [", "does not parse"},
        BrokenLevel{"eight rows", levelText(rows({kBoard.begin() + 1, kBoard.end()}), "20", kOneCandyGoal), "array of 9 rows"},
        BrokenLevel{"short row", levelText(rows(withFirstRow("1111111")), "20", kOneCandyGoal),
                    "line 1 must hold 8 cell codes"},
        BrokenLevel{"cell code 6", levelText(rows(withFirstRow("61111111")), "20", kOneCandyGoal),
                    "value 1 is not a cell code 0-5"},
        BrokenLevel{"no moves", levelText(kRows, "0", kGoals), "\"moves\" must be an integer above 0"},
        BrokenLevel{"layer goal off by one",
                    levelText(kRows, "20", "{\"type\": 2, \"data\": [{\"map_type\": 2, \"collects\": 9}]}"),
                    "the layer goal is 9 but the board has 8 layers"},
        BrokenLevel{"more donuts wanted than the board has",
                    levelText(kRows, "20", "{\"type\": 2, \"data\": [{\"map_type\": 5, \"collects\": 3}]}"),
                    "the board has only 2 donuts"},
        BrokenLevel{"five goal icons",
                    levelText(kRows, "20",
                              kGoals + ",{\"type\": 1, \"data\": [{\"candy_type\": 1, \"collects\": 5}, "
                                       "{\"candy_type\": 2, \"collects\": 5}]}"),
                    "5 goal icons"},
        BrokenLevel{"unknown goal type", levelText(kRows, "20", kOneCandyGoal + ",{\"type\": 4}"), "goal type 4"},
        BrokenLevel{"donut filler as a candy goal",
                    levelText(kRows, "20", "{\"type\": 1, \"data\": [{\"candy_type\": 7, \"collects\": 5}]}"),
                    "not a candy 1-6 or a cake 9-11"},
        BrokenLevel{"nothing to collect",
                    levelText(kRows, "20", "{\"type\": 1, \"data\": [{\"candy_type\": 2, \"collects\": 0}]}"),
                    "must collect a count above 0"},
        BrokenLevel{"misspelt key",
                    levelText(kRows, "20", "{\"type\": 1, \"data\": [{\"candy_type\": 2, \"collects\": 5, \"colour\": 1}]}"),
                    "unknown key \"colour\""},
        BrokenLevel{"second key goal larger than the first",
                    levelText(kRows, "20", "{\"type\": 3, \"collects\": 2},{\"type\": 3, \"collects\": 4}"),
                    "keys stop coming after the first goal's 2"},
        BrokenLevel{"walled-in donut",
                    levelText(rows({"50111111", "01111111", "11111111", "11111111", "11111111",
                                    "11111111", "11111111", "11111111", "11111111"}),
                              "20", kOneCandyGoal),
                    "the donut at row 8, column 0 can never be cleared"},
        BrokenLevel{"checkerboard of holes",
                    levelText(rows({"10101010", "01010101", "10101010", "01010101", "10101010",
                                    "01010101", "10101010", "01010101", "10101010"}),
                              "20", kOneCandyGoal),
                    "no line of three can form"}));

// Every broken level above differs from this one by a single fault.
TEST(LevelSetCheck, AcceptsTheSoundFixture) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    LevelFolder folder;
    // The other levels in the folder are the shipped ones, so exit code 0 also shows that the
    // fixture is not reported as a repeat of one of them.
    folder.write("stage1_1.txt", levelText(kRows, "20", kGoals));
    ToolRun run = runLevellab({"check", "--config", folder.path});
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(LevelSetCheck, ReportsTwoLevelsThatAreTheSame) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    LevelFolder folder;
    folder.write("stage3_7.txt", readText(kShippedConfig + "/stage2_5.txt"));
    ToolRun run = runLevellab({"check", "--config", folder.path});
    EXPECT_NE(run.exitCode, 0);
    // The whole list is compared: the later level is the one blamed, and an exact repeat must not
    // be reported a second time as a nearly equal board.
    EXPECT_EQ(problemLines(run), std::vector<std::string>{
                                     "config/stage3_7.txt: the same board and goals as config/stage2_5.txt"});
}

TEST(LevelSetCheck, ReportsNearlyTheSameBoardWithTheSameKindsOfGoal) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    // Two top corners cut: four cells differ from the fixture's board.
    std::vector<std::string> cut = kBoard;
    // Two cells change in each of two rows, which makes the 4 of 72 (9 rows of 8) in the expected
    // message. The layer band and the donuts lie lower down and stay as they were.
    cut[0] = "01111110";
    cut[1] = "01111110";
    // Another candy and other counts, but still candy, layers and donuts: different numbers alone
    // must not make it another kind of level.
    const std::string otherCounts =
        "{\"type\": 1, \"data\": [{\"candy_type\": 5, \"collects\": 30}]},"
        "{\"type\": 2, \"data\": [{\"map_type\": 2, \"collects\": 8}, {\"map_type\": 5, \"collects\": 1}]}";
    LevelFolder folder;
    folder.write("stage1_1.txt", levelText(kRows, "20", kGoals));
    folder.write("stage1_2.txt", levelText(rows(cut), "25", otherCounts));   // same kinds: a repeat
    // This board is identical to stage1_2's, and an identical board under other goals has a report
    // of its own. That is why the test searches the output for the word nearly instead of
    // comparing all lines.
    folder.write("stage1_3.txt", levelText(rows(cut), "25", kOneCandyGoal +
                                           ", {\"type\": 2, \"data\": [{\"map_type\": 2, \"collects\": 8}]}"));
    ToolRun run = runLevellab({"check", "--config", folder.path});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("config/stage1_2.txt: nearly the same board as config/stage1_1.txt (4 of 72 cells "
                           "differ) with the same kinds of goal"),
              std::string::npos)
        << run.out;
    // no donut goal: another kind of level on the same board
    EXPECT_EQ(run.out.find("config/stage1_3.txt: nearly"), std::string::npos) << run.out;
}

// The shipped text of a level with one more goal put first among its goals.
std::string withGoalFirst(const std::string& file, const std::string& goal) {
    // Finds the list by its exact spelling, including the single space after the colon; if that is
    // not there, the text comes back unchanged. The comma put after the new goal relies on the
    // list already holding at least one.
    std::string text = readText(kShippedConfig + "/" + file);
    const std::string targets = "\"target\": [";
    size_t at = text.find(targets);
    return at == std::string::npos ? text : text.insert(at + targets.size(), goal + ", ");
}

TEST(LevelSetCheck, ReportsTheSameBoardUnderOtherGoals) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    LevelFolder folder;
    folder.write("stage3_7.txt", withGoalFirst("stage2_5.txt", kOneCandyGoal));
    ToolRun run = runLevellab({"check", "--config", folder.path});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(problemLines(run),
              std::vector<std::string>{
                  "config/stage3_7.txt: the same board as config/stage2_5.txt; give it a board of its own"});
}

// One set of changed files and the reports about long runs of one kind of goal that it must cause.
// An empty expected list means that no run may be reported.
struct GoalRun {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;   // file -> its new text
    std::vector<std::string> expected;   // the check's lines about runs (a fixture may break other rules too)
};

std::ostream& operator<<(std::ostream& os, const GoalRun& c) { return os << c.what; }

const std::string kKeyGoal = "{\"type\": 3, \"collects\": 2}";
const std::string kCakeGoal = "{\"type\": 1, \"data\": [{\"candy_type\": 9, \"collects\": 1}]}";

// Puts a cake goal in front of the goals of stage1_1 up to the given level. Each file keeps its
// own board and its other goals, so neighbouring levels do not become copies of each other. The
// count must stay within the levels world 1 has.
std::vector<std::pair<std::string, std::string>> cakesOnWorldOne(int levels) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int level = 1; level <= levels; ++level) {
        std::string file = "stage1_" + std::to_string(level) + ".txt";
        files.emplace_back(file, withGoalFirst(file, kCakeGoal));
    }
    return files;
}

class CheckFindsGoalRun : public ::testing::TestWithParam<GoalRun> {};

TEST_P(CheckFindsGoalRun, NamingItsEnds) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    LevelFolder folder;
    for (const auto& [file, text] : GetParam().files) folder.write(file, text);
    ToolRun run = runLevellab({"check", "--config", folder.path});
    std::vector<std::string> runs;
    // Keeps just the reports about runs, since the changed files may break other rules as well.
    // The list is then compared whole, so an unexpected extra run fails the test too.
    for (const std::string& line : problemLines(run))
        if (line.find(" in a row") != std::string::npos) runs.push_back(line);
    EXPECT_EQ(runs, GetParam().expected) << run.out;
    EXPECT_TRUE(runs.empty() || run.exitCode != 0) << "a run reported, but the check passed";
}

// The first case fills a gap: with a key goal on stage3_6, the 5 levels before it and the 9 after
// it join into 5 + 1 + 9 = 15. Ten and eleven cakes stand on either side of the limit. In the case
// that ends at stage4_40, four changed files complete the 11 levels from 30 to 40; stage4_39 is a
// copy of stage3_8, whose repeat report the test filters out.
INSTANTIATE_TEST_SUITE_P(
    Levels, CheckFindsGoalRun,
    ::testing::Values(
        GoalRun{"keys through the rest after a test", {{"stage3_6.txt", withGoalFirst("stage3_6.txt", kKeyGoal)}},
                {"config/stage3_1.txt: 15 levels in a row, to config/stage3_15.txt, ask for keys; at most 10 may, "
                 "so give some of them other goals"}},
        GoalRun{"ten in a row may", cakesOnWorldOne(10), {}},
        GoalRun{"eleven in a row may not", cakesOnWorldOne(11),
                {"config/stage1_1.txt: 11 levels in a row, to config/stage1_11.txt, ask for cakes; at most 10 may, "
                 "so give some of them other goals"}},
        GoalRun{"a run to the game's last level",
                {{"stage4_31.txt", withGoalFirst("stage4_31.txt", kKeyGoal)},
                 {"stage4_34.txt", withGoalFirst("stage4_34.txt", kKeyGoal)},
                 {"stage4_36.txt", withGoalFirst("stage4_36.txt", kKeyGoal)},
                 {"stage4_39.txt", readText(kShippedConfig + "/stage3_8.txt")}},
                {"config/stage4_30.txt: 11 levels in a row, to config/stage4_40.txt, ask for keys; at most 10 may, "
                 "so give some of them other goals"}},
        GoalRun{"a broken level breaks the run",
                [] {
                    auto files = cakesOnWorldOne(11);
                    // Index 5 is stage1_6. Text that does not parse has no goals to count, so the
                    // eleven levels split into two runs of five, both under the limit.
                    files[5].second = "{";
                    return files;
                }(),
                {}}));

TEST(LevelSetCheck, ReportsMissingAndStrayFiles) {
    if (!levellabBuilt()) GTEST_SKIP() << "build the levellab target to run the check";
    LevelFolder folder;
    fs::remove(fs::path(folder.path) / "stage2_40.txt");
    // World 1 ends at level 30, so this file has a well-formed name but no place in the game. Its
    // text repeats stage1_30, so the test looks for the two lines it needs and leaves room for
    // others.
    folder.write("stage1_31.txt", readText(kShippedConfig + "/stage1_30.txt"));
    ToolRun run = runLevellab({"check", "--config", folder.path});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("config/stage2_40.txt: missing"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("config/stage1_31.txt: not a level of the game"), std::string::npos) << run.out;
}

}  // namespace
