/*
 * Checks that saves move from the old folder to the new one whole or not at all, by building real
 * folders under a temporary root and comparing complete trees as maps of path to content. The
 * outcomes are first tried one by one, then with a child process killed during the copy, with two
 * processes moving at once, and with the real game. The cases share the three paths of the
 * fixture, and those that rebuild the root must do so before writing saves. Cases that change
 * environment variables put them back before checking results, since the variables belong to the
 * whole test process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "SaveFolder.h"
#include "engine/Log.h"
#include "support/GameProcess.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;   // path under the folder -> content

// Gives each case its own root. The two folders lie under it just as they would under a data home,
// which lets the last test name the root as XDG_DATA_HOME and have the game find both.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name in place of the X's.
        char pattern[] = "/tmp/savefolder-XXXXXX";
        root = mkdtemp(pattern);
        oldFolder = root + "/CandyStudio/CandyGame/";
        newFolder = root + "/sugar-swap/";
        engine::setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        // With an error code remove_all reports a failure instead of throwing out of the
        // tear-down.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Adds to what the folder already holds and makes missing parents, as shots/a.png needs. Each
    // stream is a temporary that closes at the end of its statement, so the files are complete on
    // return.
    static void write(const std::string& folder, const Files& files) {
        for (const auto& f : files) {
            fs::path path = fs::path(folder) / f.first;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << f.second;
        }
    }
    // A missing folder gives an empty map, the same as an empty one, so tests that care about the
    // difference ask fs::exists as well. Empty subfolders do not show either.
    static Files read(const std::string& folder) {
        Files files;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = readWholeFile(entry.path().string());
        return files;
    }

    std::string root, oldFolder, newFolder;
};

const Files kSaves = {{"settings.dat", "stage_1_1=1-1-3-0-5200\n"},
                      {"settings.dat.bak", "stage_1_1=1-1-2-0-4100\n"},
                      {"shots/a.png", "\x89PNG"}};

TEST_F(SaveFolderTest, TheOldFolderMovesOnlyWhereNothingWouldBeLost) {
    const struct {
        const char* name;
        bool oldExists;
        int current;   // 0 missing, 1 an empty folder, 2 a folder with its own saves
        SaveMoveResult result;
    } cases[] = {
        {"nothing old", false, 0, SaveMoveResult::NOTHING_TO_MOVE},
        {"first start after the update", true, 0, SaveMoveResult::MOVED},
        {"an empty new folder is replaced", true, 1, SaveMoveResult::MOVED},
        {"both hold saves", true, 2, SaveMoveResult::KEPT_BOTH},
    };
    const Files newSaves = {{"settings.dat", "KEY_MUSIC=0\n"}};
    // Within one root a rename could do the whole job, so COPY is also asked for outright to run
    // the path used across disks.
    for (SaveMove how : {SaveMove::RENAME_OR_COPY, SaveMove::COPY}) {
        for (const auto& c : cases) {
            // Clears what the previous row left, since an old or new folder still there would
            // change the outcome.
            fs::remove_all(root);
            fs::create_directories(root);
            if (c.oldExists) write(oldFolder, kSaves);
            if (c.current >= 1) fs::create_directories(newFolder);
            if (c.current == 2) write(newFolder, newSaves);
            SCOPED_TRACE(std::string(c.name) + (how == SaveMove::COPY ? " (copy)" : " (rename)"));

            EXPECT_EQ(moveOldSaveFolder(oldFolder, newFolder, how), c.result);
            if (c.result == SaveMoveResult::MOVED) {
                EXPECT_EQ(read(newFolder), kSaves);
                EXPECT_FALSE(fs::exists(oldFolder));
            } else if (c.result == SaveMoveResult::KEPT_BOTH) {
                // Neither folder is merged into the other or overwritten: both must read back
                // exactly as written.
                EXPECT_EQ(read(newFolder), newSaves);
                EXPECT_EQ(read(oldFolder), kSaves);
            }
            // Once moved, a second start has nothing more to do.
            EXPECT_NE(moveOldSaveFolder(oldFolder, newFolder, how), SaveMoveResult::MOVED);
            // The working folder of a copy, beside the new one; it may not be left behind whatever
            // the result.
            EXPECT_FALSE(fs::exists(root + "/sugar-swap.moving"));
        }
    }
}

TEST_F(SaveFolderTest, AMoveThatCannotBeMadeLeavesTheOldFolderInUse) {
    write(oldFolder, kSaves);
    // A plain file in the parent's place makes the folder impossible to create even for root, whom
    // missing permissions would not stop.
    std::ofstream(root + "/blocked") << "a file where the new folder's parent should be";
    EXPECT_EQ(moveOldSaveFolder(oldFolder, root + "/blocked/sugar-swap/"), SaveMoveResult::FAILED);
    EXPECT_EQ(read(oldFolder), kSaves);
}

TEST(SaveFolders, FollowTheDataHomeAndElseTheHomeFolder) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Copied into strings, since setenv may invalidate what getenv returned. After this the two
    // pointers serve only to tell a variable that was unset from one that was empty.
    std::string savedData = data ? data : "", savedHome = home ? home : "";
    setenv("XDG_DATA_HOME", "/d", 1);
    setenv("HOME", "/h", 1);
    SaveFolders withData = defaultSaveFolders();
    // A relative data home does not count, so the folder must come from HOME:
    // /h/.local/share/sugar-swap/.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    SaveFolders withHome = defaultSaveFolders();
    if (data) setenv("XDG_DATA_HOME", savedData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (home) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
    EXPECT_EQ(withData.current, "/d/sugar-swap/");
    EXPECT_EQ(withData.old, "/d/CandyStudio/CandyGame/");
    EXPECT_EQ(withHome.current, "/h/.local/share/sugar-swap/");
}

// A child copies a folder of many saves (the move across disks) and is killed at a
// random moment; the next start must end with every file, whole, in the new folder.
TEST_F(SaveFolderTest, KilledAtRandomMomentsWhileCopyingNothingIsLost) {
    Files saves;
    // No two files are alike: level0 and level26 share the letter a but are 2000 and 2026 bytes
    // long. A file cut short or written under another's name therefore fails the comparison.
    for (int i = 0; i < 60; ++i) saves["level" + std::to_string(i) + ".dat"] = std::string(2000 + i, char('a' + i % 26));
    // A fixed seed repeats the same delays in each run, though where a kill lands still depends on
    // the scheduler.
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    int interrupted = 0;
    for (int round = 0; round < 60; ++round) {
        fs::remove_all(root);
        fs::create_directories(root);
        write(oldFolder, saves);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit, so it never returns into the test framework or runs
            // the fixture's tear-down, which would delete the root under the parent.
            moveOldSaveFolder(oldFolder, newFolder, SaveMove::COPY);
            _exit(0);
        }
        usleep(useconds_t(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here makes sure the child is gone before the folders are looked at and the
        // second move begins. A child that finished before the kill shows as exited, not
        // signalled, and is not counted.
        waitpid(child, &status, 0);
        bool midway = WIFSIGNALED(status) && (fs::exists(root + "/sugar-swap.moving") || fs::exists(oldFolder));
        interrupted += midway && read(newFolder) != saves;

        moveOldSaveFolder(oldFolder, newFolder, SaveMove::COPY);
        ASSERT_EQ(read(newFolder), saves) << "round " << round;
        ASSERT_FALSE(fs::exists(root + "/sugar-swap.moving")) << "round " << round;
    }
    // If each child had finished before its kill, the rounds above would pass without testing
    // recovery.
    EXPECT_GT(interrupted, 0) << "some kills should land in the middle of the copy";
}

// The real game, started without --data-dir, reads the saves of the old folder.
// Two first starts at once: the one that comes second waits for the move and then finds
// it made, so both use the new folder and nothing is left in the old one.
TEST_F(SaveFolderTest, TwoFirstStartsAtOnceBothEndOnTheNewFolder) {
    Files many = kSaves;
    for (int i = 0; i < 60; ++i) many["shots/" + std::to_string(i) + ".png"] = std::string(2000, char('a' + i % 26));
    for (int trial = 0; trial < 6; ++trial) {
        write(oldFolder, many);
        pid_t starts[2];
        for (int s = 0; s < 2; ++s) {
            starts[s] = fork();
            ASSERT_GE(starts[s], 0);
            if (starts[s] == 0) {
                // The copy is the slow way, as across disks: the widest window for a race.
                const SaveMoveResult r = moveOldSaveFolder(oldFolder, newFolder, s == 0 ? SaveMove::COPY : SaveMove::RENAME_OR_COPY);
                // The exit code carries the result to the parent. Which process makes the move
                // depends on timing, so anything but FAILED counts as success, including finding
                // nothing left to move.
                _exit(r == SaveMoveResult::FAILED ? 1 : 0);
            }
        }
        for (pid_t start : starts) {
            int status = 0;
            ASSERT_EQ(waitpid(start, &status, 0), start);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial << ": a start fell back to the old folder";
        }
        ASSERT_EQ(read(newFolder), many) << "trial " << trial;
        ASSERT_FALSE(fs::exists(oldFolder)) << "trial " << trial;
        // The old folder is gone by now, so removing the new one lets the next trial start from
        // the same state.
        fs::remove_all(newFolder);
    }
}

TEST_F(SaveFolderTest, TheGameStartsOnTheOldFoldersSaves) {
    if (!gameExecutableExists()) GTEST_SKIP() << "the game executable is not built yet";
    // A file put there by the test rather than the game: finding it later shows that the folder
    // moved as a whole.
    write(oldFolder, {{"settings.dat.keep", "x"}});
    std::string setup = "set stage_1_1 1-1-3-0-5200\nquit\n";
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string saved = data ? data : "";
    // The old build's store: let the game write it there once, through --data-dir.
    ASSERT_EQ(runGame({"--headless", "--data-dir", oldFolder, "--stdin"}, setup).exitCode, 0);
    // Points the game's default folders at the fixture's two, as this run gets no --data-dir.
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    GameRun run = runGame({"--headless", "--stdin", "--verbose"}, "get stage_1_1\nquit\n");
    if (data) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The value stored by the first run comes back, so the game read its saves after the move and
    // not before.
    EXPECT_EQ(run.outLines().at(0), R"({"ok":true,"value":"1-1-3-0-5200"})");
    EXPECT_NE(run.err.find("saves: moved"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(oldFolder));
    EXPECT_EQ(readWholeFile(newFolder + "settings.dat.keep"), "x");
}

}  // namespace
