// Stored settings: values survive a restart, every write replaces the file atomically,
// and damaged files are read as the last good state and kept aside.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>

#include "MediaTestSupport.h"
#include "engine/UserDefault.h"

using engine::UserDefault;
using mediatest::LogCapture;
using mediatest::TempDir;

namespace {

// Checks the settings store against real files in a temporary folder: values are set, then read
// back after restart() has built a new instance from the disk. A write fills a temporary file,
// moves the present file to .bak and renames the temporary one into place, so the tests look at
// those names and at the .damaged- copies. Failures come from FileLayer subclasses that forward
// whatever they do not refuse; the default layer must be back before such an object goes out of
// scope. Path, layer and instance are shared by the whole process, and the tests of kills and
// locks fork real processes.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        path = dir.file("settings.dat");
        // Layer and path are set before anything asks for the instance, so the store's first load
        // already comes from this test's folder.
        UserDefault::setFileLayer(nullptr);
        UserDefault::setFilePath(path);
    }
    void TearDown() override {
        // The layer goes first, so that destroying the instance cannot call into a test's layer
        // object that no longer exists. The path is cleared last, once no instance is using it.
        UserDefault::setFileLayer(nullptr);
        UserDefault::destroyInstance();
        UserDefault::setFilePath("");
    }
    // Reads the store back from disk, as a new start of the game would.
    UserDefault* restart() {
        // Dropping the instance drops what it had in memory and the folder lock it may hold.
        // Pointers from earlier getInstance calls are dead after this, which is why callers assign
        // the result again.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    // The temporary files writes left behind ("settings.dat.<pid>.tmp").
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            // The size check comes first because size() - 4 would wrap round to a huge number for
            // a shorter name.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) out.push_back(name);
        }
        return out;
    }
    std::vector<std::string> damagedFiles() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                out.push_back(e.path().filename().string());
        // A directory is listed in no particular order; sorting lets a test compare the whole list
        // with an expected one.
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir dir;
    std::string path;
};

TEST_F(StoreTest, ValuesSurviveARestartWhateverTheirBytes) {
    // Keys and values carry what a file made of lines and separators could trip over: breaks, NUL,
    // backslashes, text that looks like an escape, and emptiness on either side. The lengths 7 and
    // 9 count the NUL in the middle; without them both strings would end at "nul".
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"stage_1_1", "1-1-3-0-1200"},
        {"key with spaces", "value with spaces"},
        {"line\nbreaks", "a\nb\r\nc"},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"back\\slash", "\\x41 is not A"},
        {"unicode \xc3\xa9", "\xe2\x98\x85\xe2\x98\x85"},
        {"empty value", ""},
        {"", "empty key"},
    };
    UserDefault* store = UserDefault::getInstance();
    // Everything is written before anything is checked, so the reads after the restart also show
    // that no entry spoiled another.
    for (auto& [k, v] : texts) ASSERT_TRUE(store->setStringForKey(k, v)) << k;
    ASSERT_TRUE(store->setIntegerForKey("KEY_MUSIC", 0));
    ASSERT_TRUE(store->setIntegerForKey("min", INT_MIN));
    ASSERT_TRUE(store->setIntegerForKey("max", INT_MAX));

    store = restart();
    for (auto& [k, v] : texts) EXPECT_EQ(store->getStringForKey(k, "default"), v) << k;
    // The default differs from the stored 0, so a key that was lost would read as 1 and fail.
    EXPECT_EQ(store->getIntegerForKey("KEY_MUSIC", 1), 0);
    EXPECT_EQ(store->getIntegerForKey("min", 0), INT_MIN);
    EXPECT_EQ(store->getIntegerForKey("max", 0), INT_MAX);
    EXPECT_EQ(store->getStringForKey("never written", "null"), "null");
    EXPECT_EQ(store->getIntegerForKey("never written", 1), 1);
    EXPECT_FALSE(store->hasKey("never written"));
}

TEST_F(StoreTest, TextAndIntegerUnderOneKeyReplaceEachOther) {
    // An integer is read from the front of the text: "12abc" gives 12, "-7-1-0" gives -7, and
    // leading blanks are skipped. Text without a number in front, or with one too large for an int
    // such as 99999999999, gives the caller's default, here 99.
    struct Row { std::string text; int expected; };
    const std::vector<Row> rows = {
        {"12", 12}, {"12abc", 12}, {"-7-1-0", -7}, {"abc", 99}, {"", 99}, {"99999999999", 99}, {"  5", 5},
    };
    UserDefault* store = UserDefault::getInstance();
    for (const Row& row : rows) {
        store->setStringForKey("k", row.text);
        EXPECT_EQ(store->getIntegerForKey("k", 99), row.expected) << '"' << row.text << '"';
    }
    // One key has one value whatever its type: the integer replaces the text and can be read back
    // as the text "42".
    store->setIntegerForKey("k", 42);
    EXPECT_EQ(store->getStringForKey("k", ""), "42");
    store->setStringForKey("k", "text again");
    EXPECT_EQ(restart()->getStringForKey("k", ""), "text again");
}

TEST_F(StoreTest, AFileOfTheFirstVersionIsReadAndWrittenForward) {
    // Written by a game from before files carried a generation: a player's save as it is.
    const std::string old = mediatest::readFile(std::string(GAME_SOURCE_DIR) + "/fuzz/corpus/fuzz_settings/valid.dat");
    // rfind with position 0 matches only at the very start, so this asserts the header of the file
    // before the test relies on it.
    ASSERT_EQ(old.rfind("candy-settings 1\n", 0), 0u);
    mediatest::writeFile(path, old);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("stage_1_1", ""), "1-1-3-0-12500");
    EXPECT_EQ(store->getIntegerForKey("KEY_MUSIC", 1), 0);
    // Exactly one write is made, since a second would move the newly written file over the backup
    // that is compared below.
    ASSERT_TRUE(store->setStringForKey("stage_1_3", "1-3-0-1-0"));
    store = restart();
    EXPECT_EQ(store->getStringForKey("stage_1_1", ""), "1-1-3-0-12500");
    EXPECT_EQ(store->getStringForKey("stage_1_3", ""), "1-3-0-1-0");
    // Compared byte for byte: the old file was moved to the backup, not converted on the way.
    EXPECT_EQ(mediatest::readFile(path + ".bak"), old) << "the old file is the backup";
    EXPECT_TRUE(log.lines.empty());
}

// --- atomic replacement under failing file operations --------------------------------

enum class Op { OPEN, WRITE, FSYNC, CLOSE, RENAME_TO_BACKUP, RENAME_INTO_PLACE, FSYNC_FOLDER };

// The names become parts of test names, where GoogleTest takes only letters, digits and
// underscores.
const char* opName(Op op) {
    switch (op) {
        case Op::OPEN: return "open";
        case Op::WRITE: return "write";
        case Op::FSYNC: return "fsync";
        case Op::CLOSE: return "close";
        case Op::RENAME_TO_BACKUP: return "renameToBackup";
        case Op::RENAME_INTO_PLACE: return "renameIntoPlace";
        case Op::FSYNC_FOLDER: return "fsyncFolder";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// Fails one kind of operation, once or every time, the way a full or broken disk does.
class FailingLayer : public engine::FileLayer {
public:
    FailingLayer(Op op, bool forever) : op_(op), forever_(forever) {}
    size_t maxWrite = SIZE_MAX;  // short writes of at most this many bytes
    // Marks the single failure as already spent and ends the lasting one, so fail() says no from
    // now on. A layer disarmed right after it is made injects nothing and serves to count opens or
    // to shorten writes.
    void disarm() { failed_ = true, forever_ = false; }

    int opens = 0;   // files opened for writing: one per write that reached the disk

    int open(const std::string& p, int flags, int mode) override {
        // A refused open returns before the count, so opens holds only attempts that were let
        // through.
        if (fail(Op::OPEN)) return -1;
        ++opens;
        return FileLayer::open(p, flags, mode);
    }
    long write(int fd, const void* data, size_t size) override {
        if (fail(Op::WRITE)) return -1;
        // write() may take fewer bytes than it was given, and the caller has to go on with the
        // rest; the cap makes that happen on demand.
        return FileLayer::write(fd, data, std::min(size, maxWrite));
    }
    int fsync(int fd) override { return fail(Op::FSYNC) ? -1 : FileLayer::fsync(fd); }
    int close(int fd) override {
        int rc = FileLayer::close(fd);  // the descriptor is gone either way
        return fail(Op::CLOSE) ? -1 : rc;
    }
    int rename(const std::string& from, const std::string& to) override {
        // The source name tells the two renames of a write apart: from "settings.dat.<pid>.tmp"
        // the new file goes into place, from "settings.dat" the old one goes to the backup.
        bool intoPlace = from.size() > 4 && from.compare(from.size() - 4, 4, ".tmp") == 0;
        if (fail(intoPlace ? Op::RENAME_INTO_PLACE : Op::RENAME_TO_BACKUP)) return -1;
        return FileLayer::rename(from, to);
    }
    int fsyncFolder(const std::string& folder) override {
        return fail(Op::FSYNC_FOLDER) ? -1 : FileLayer::fsyncFolder(folder);
    }

private:
    bool fail(Op op) {
        // With WRITE failing once, the first write is refused and sets failed_, the second passes.
        // With forever_ set, failed_ no longer matters and each write is refused. Other operations
        // always pass.
        if (op != op_ || (failed_ && !forever_)) return false;
        failed_ = true;
        // Callers learn the reason from errno, as they would after a real call.
        errno = EIO;
        return true;
    }
    Op op_;
    bool forever_;
    bool failed_ = false;
};

// One fault and its outcome. In the rows below a refused write goes with "old" and an accepted one
// with "new"; any other pairing would be an answer that contradicts the disk.
struct FaultRow {
    Op op;
    bool forever;
    const char* reloads;  // the value found after a restart
    bool acknowledged;    // the answer: true exactly when that value is the new one
};

class StoreFaultTest : public StoreTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(StoreFaultTest, AFailedWriteLeavesOldOrNewNeverDamage) {
    const FaultRow row = GetParam();
    UserDefault* store = UserDefault::getInstance();
    // Three different values tell the sources apart: "older" can only come from the backup, "old"
    // from the file and "new" from the write that meets the fault.
    ASSERT_TRUE(store->setStringForKey("k", "older"));
    ASSERT_TRUE(store->setStringForKey("k", "old"));  // a backup exists from here on

    // Installed only after the two good writes, so the fault strikes the third write and not the
    // preparation.
    FailingLayer layer(row.op, row.forever);
    UserDefault::setFileLayer(&layer);
    LogCapture log;
    EXPECT_EQ(store->setStringForKey("k", "new"), row.acknowledged) << "the answer tells what the disk holds";
    EXPECT_EQ(log.count("UserDefault"), 1u) << "one log line per failed write";
    EXPECT_EQ(store->getStringForKey("k", ""), row.reloads) << "memory holds what the disk holds";
    if (row.forever) {
        // The store must stay usable under a lasting fault and keep giving the same answer. A
        // failing folder flush accepts this write too, so the expectation comes from the row.
        EXPECT_EQ(store->setIntegerForKey("other", 1), row.acknowledged);
    }

    // The next write that succeeds must not carry the refused value with it.
    layer.disarm();
    // This write stores everything in memory. Had "new" stayed there after being refused, it would
    // reach the disk now and show after the restart.
    ASSERT_TRUE(store->setIntegerForKey("later", 2));
    UserDefault::setFileLayer(nullptr);
    EXPECT_EQ(restart()->getStringForKey("k", "lost"), row.reloads);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("later", 0), 2);
    EXPECT_TRUE(damagedFiles().empty());
    // A failed write clears up its temporary file, at the latest by the next write or start.
    EXPECT_TRUE(tempFiles().empty());

    // The game goes on: once the disk works again the next write lands whole.
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("k", "newest"));
    EXPECT_EQ(restart()->getStringForKey("k", ""), "newest");
    EXPECT_TRUE(damagedFiles().empty());
}

// Seven operations, each failing once and failing always, make fourteen cases. Any failure up to
// the rename into place has to leave the old value.
INSTANTIATE_TEST_SUITE_P(
    EachOperation, StoreFaultTest,
    // A failed folder flush comes after the new file is in place: every read sees the new
    // value, so the write is answered as done (with a warning line).
    ::testing::Values(FaultRow{Op::OPEN, false, "old", false}, FaultRow{Op::OPEN, true, "old", false},
                      FaultRow{Op::WRITE, false, "old", false}, FaultRow{Op::WRITE, true, "old", false},
                      FaultRow{Op::FSYNC, false, "old", false}, FaultRow{Op::FSYNC, true, "old", false},
                      FaultRow{Op::CLOSE, false, "old", false}, FaultRow{Op::CLOSE, true, "old", false},
                      FaultRow{Op::RENAME_TO_BACKUP, false, "old", false},
                      FaultRow{Op::RENAME_TO_BACKUP, true, "old", false},
                      FaultRow{Op::RENAME_INTO_PLACE, false, "old", false},
                      FaultRow{Op::RENAME_INTO_PLACE, true, "old", false},
                      FaultRow{Op::FSYNC_FOLDER, false, "new", true}, FaultRow{Op::FSYNC_FOLDER, true, "new", true}),
    [](const ::testing::TestParamInfo<FaultRow>& info) {
        // Gives names such as "fsyncFolderOnce", which must differ from row to row.
        return std::string(opName(info.param.op)) + (info.param.forever ? "Always" : "Once");
    });

// --- a file that is there but cannot be read ----------------------------------------------

// Reading the settings file fails as a process short of descriptors or memory, or a file
// of another user, or a failing disk sees it: `times` reads in a row (-1: every one).
class UnreadableLayer : public engine::FileLayer {
public:
    UnreadableLayer(const std::string& file, int error, int times) : file_(file), error_(error), left_(times) {}
    bool readWhole(const std::string& p, std::string& out) override {
        // Only the settings file fails; the backup stays readable. A count of -1 is never lowered
        // and so never reaches 0, which makes it last.
        if (p == file_ && left_ != 0) {
            if (left_ > 0) --left_;
            // Nothing may be left in the buffer, or a caller that overlooked the failure could
            // take old bytes for the file's content.
            out.clear();
            errno = error_;
            return false;
        }
        return FileLayer::readWhole(p, out);
    }

private:
    std::string file_;
    int error_;
    // Reads that are still to fail; 0 means reading works again.
    int left_;
};

struct UnreadableRow {
    const char* name;
    int error;
};

class StoreUnreadableTest : public StoreTest, public ::testing::WithParamInterface<UnreadableRow> {
protected:
    // The file holds a = "2", its backup a = "1".
    void writeTwoStates() {
        UserDefault* store = UserDefault::getInstance();
        ASSERT_TRUE(store->setStringForKey("a", "1"));
        ASSERT_TRUE(store->setStringForKey("a", "2"));
        // Ends the instance, so the next one has to load the file through the layer that the test
        // installs.
        UserDefault::destroyInstance();
    }
};

TEST_P(StoreUnreadableTest, OneFailedReadIsTriedAgainAndNothingIsMovedAside) {
    writeTwoStates();
    // Just the first read fails, so the value can be right only if the store tries again.
    UnreadableLayer layer(path, GetParam().error, 1);
    UserDefault::setFileLayer(&layer);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("a", ""), "2");
    // A read that works on the second try is no event worth a line in the player's log.
    EXPECT_TRUE(log.lines.empty());
    // The write stores the whole state, so "a" survives the restart only if the retried read
    // really filled the memory.
    ASSERT_TRUE(store->setStringForKey("b", "3"));
    UserDefault::setFileLayer(nullptr);
    EXPECT_TRUE(damagedFiles().empty());
    store = restart();
    EXPECT_EQ(store->getStringForKey("a", ""), "2");
    EXPECT_EQ(store->getStringForKey("b", ""), "3");
}

TEST_P(StoreUnreadableTest, AFileThatStaysUnreadableIsKeptAndEveryWriteRefused) {
    writeTwoStates();
    const std::string before = mediatest::readFile(path);
    // With -1 every read of the file fails, the one a write makes included.
    UnreadableLayer layer(path, GetParam().error, -1);
    UserDefault::setFileLayer(&layer);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    // The read only makes the store load; the value it shows meanwhile is not checked here.
    store->getStringForKey("a", "");
    EXPECT_EQ(log.lines.size(), 1u) << "one warning line at start";
    EXPECT_EQ(log.count("could not be read"), 1u);
    EXPECT_FALSE(store->setStringForKey("a", "9"));
    EXPECT_FALSE(store->setIntegerForKey("b", 3));
    // The warning at the start says so as well, and the two refused writes add a line each: 1 + 2
    // = 3.
    EXPECT_EQ(log.count("writes are refused"), 3u) << "each refused write says why";
    EXPECT_FALSE(store->hasKey("b"));
    UserDefault::setFileLayer(nullptr);
    EXPECT_TRUE(damagedFiles().empty()) << "a file that could not be read is not damaged";
    // The bytes must be untouched. A write built on a state that was never read would have wiped
    // out the player's progress.
    EXPECT_EQ(mediatest::readFile(path), before);
    // Readable again: the state it held is all there, and writes go on.
    store = restart();
    EXPECT_EQ(store->getStringForKey("a", ""), "2");
    EXPECT_FALSE(store->hasKey("b"));
    EXPECT_TRUE(store->setStringForKey("b", "4"));
}

TEST_P(StoreUnreadableTest, AFileUnreadableAtStartIsReadAgainAtTheFirstWrite) {
    writeTwoStates();
    UnreadableLayer layer(path, GetParam().error, 4);   // every try of the start-up read
    UserDefault::setFileLayer(&layer);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    store->getStringForKey("a", "");
    // The four failures are used up by the start, so the read made by this write is the first that
    // succeeds.
    EXPECT_TRUE(store->setStringForKey("b", "3")) << "the write reads the file again under the lock";
    UserDefault::setFileLayer(nullptr);
    store = restart();
    // The backup holds "1". Had the write been built on it, "a" would have gone back by one state.
    EXPECT_EQ(store->getStringForKey("a", ""), "2") << "built on the file, not on the backup shown meanwhile";
    EXPECT_EQ(store->getStringForKey("b", ""), "3");
    EXPECT_TRUE(damagedFiles().empty());
}

// Each error means that a file exists but cannot be read just now. A missing file is another
// matter: there the backup is read and writes go on.
INSTANTIATE_TEST_SUITE_P(EachError, StoreUnreadableTest,
                         ::testing::Values(UnreadableRow{"EMFILE", EMFILE}, UnreadableRow{"ENFILE", ENFILE},
                                           UnreadableRow{"ENOMEM", ENOMEM}, UnreadableRow{"EAGAIN", EAGAIN},
                                           UnreadableRow{"EACCES", EACCES}, UnreadableRow{"EIO", EIO}),
                         [](const ::testing::TestParamInfo<UnreadableRow>& info) {
                             return std::string(info.param.name);
                         });

// Another user's files under umask 077, in the player's own folder: nothing of them may
// be replaced by a file holding only the newest key.
TEST_F(StoreTest, AnotherUsersFileIsNotReplacedByOneKey) {
    // Permission bits do not stop root, so the reads below would succeed and there would be
    // nothing to test.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("a", "1"));
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("a", "2"));
    UserDefault::destroyInstance();
    ::chmod(path.c_str(), 0);
    ::chmod((path + ".bak").c_str(), 0);
    {
        LogCapture log;
        // File and backup both have mode 0 here, so the store has read neither. An accepted write
        // would leave "music" as the only key.
        EXPECT_FALSE(UserDefault::getInstance()->setIntegerForKey("music", 0));
        EXPECT_EQ(log.count("Permission denied"), 2u);
    }
    ::chmod(path.c_str(), 0600);
    ::chmod((path + ".bak").c_str(), 0600);
    // The modes are given back before this restart, so it shows what the files kept all along.
    EXPECT_EQ(restart()->getStringForKey("a", ""), "2");
    EXPECT_TRUE(damagedFiles().empty());
}

TEST_F(StoreTest, TheFolderAndItsFilesAreThePlayersAloneWhateverTheUmask) {
    // 0277 is the hard case: it takes away even the owner's write bit, so a file created with 0600
    // ends up as 0400 and a folder created with 0700 as 0500. The store has to set the modes
    // itself.
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        const std::string folder = dir.file("made-" + std::to_string(mask));
        // The folder does not exist yet, so its own mode is put to the test along with those of
        // the files.
        UserDefault::setFilePath(folder + "/settings.dat");
        // The umask belongs to the whole process. It is put back before the first assertion, which
        // could leave the test early.
        const mode_t saved = ::umask(mask);
        // The second write is what creates the backup that is looked at below.
        const bool stored = UserDefault::getInstance()->setStringForKey("a", "1") &&
                            UserDefault::getInstance()->setStringForKey("a", "2");
        ::umask(saved);
        ASSERT_TRUE(stored) << "umask " << mask;
        for (const std::string& name : {folder, folder + "/settings.dat", folder + "/settings.dat.bak",
                                        folder + "/settings.dat.lock"}) {
            struct stat st {};
            ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
            // The mask drops the file type from st_mode and leaves the permission bits.
            EXPECT_EQ(st.st_mode & 0777, name == folder ? 0700u : 0600u) << name << " under umask " << mask;
        }
    }
}

TEST_F(StoreTest, ShortWritesStillWriteEverything) {
    // Disarmed at once, so the operation named here plays no part and the layer only shortens
    // writes.
    FailingLayer layer(Op::OPEN, false);
    layer.disarm();
    // Three bytes a call: the 1000 characters alone take at least 334 writes, and stopping after
    // any of them would leave a cut file.
    layer.maxWrite = 3;
    UserDefault::setFileLayer(&layer);
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("k", std::string(1000, 'x')));
    UserDefault::setFileLayer(nullptr);
    EXPECT_EQ(restart()->getStringForKey("k", ""), std::string(1000, 'x'));
}

// --- damaged files ---------------------------------------------------------------------

struct DamageRow {
    const char* name;
    // Gets the bytes of an intact file and returns what the test puts in its place.
    std::string (*damage)(const std::string& good);
};

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<DamageRow> {
protected:
    // Leaves the file holding a = "2" and its backup a = "1"; returns the damaged bytes.
    std::string writeTwoStatesAndDamage() {
        UserDefault* store = UserDefault::getInstance();
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and so
        // does not compile in one that returns a string.
        EXPECT_TRUE(store->setStringForKey("a", "1"));
        EXPECT_TRUE(store->setStringForKey("a", "2"));
        UserDefault::destroyInstance();
        // The instance is gone by now, so the damage is found by the next load and no live store
        // can write over it.
        std::string bad = GetParam().damage(mediatest::readFile(path));
        mediatest::writeFile(path, bad);
        return bad;
    }
};

TEST_P(StoreDamageTest, ReadsTheBackupAndKeepsTheDamagedFile) {
    std::string bad = writeTwoStatesAndDamage();
    LogCapture log;
    // "1" is the state before the last write: the backup costs the player one step, not
    // everything.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("a", "none"), "1");
    EXPECT_EQ(log.lines.size(), 1u);
    ASSERT_EQ(damagedFiles(), std::vector<std::string>{"settings.dat.damaged-1"});
    EXPECT_EQ(mediatest::readFile(path + ".damaged-1"), bad) << "kept as it was found";

    // The next write lands beside the kept file, never over it.
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("a", "3"));
    EXPECT_EQ(restart()->getStringForKey("a", ""), "3");
    // The write of "3" starts from a folder where the damaged copy already exists, and must leave
    // its bytes alone.
    EXPECT_EQ(mediatest::readFile(path + ".damaged-1"), bad);
}

TEST_P(StoreDamageTest, WithoutABackupReadsAsEmpty) {
    std::string bad = writeTwoStatesAndDamage();
    // Without file or backup nothing is left to read, so the caller's default comes back and the
    // damaged file is still kept.
    std::filesystem::remove(path + ".bak");
    LogCapture log;
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("a", "none"), "none");
    EXPECT_EQ(log.lines.size(), 1u);
    ASSERT_EQ(damagedFiles().size(), 1u);
    EXPECT_EQ(mediatest::readFile(path + ".damaged-1"), bad);
}

std::string emptied(const std::string&) { return ""; }
// The length is right and the content is gone, so a check of the size alone would let this file
// through.
std::string zeroFilled(const std::string& good) { return std::string(good.size(), '\0'); }
std::string truncatedHalf(const std::string& good) { return good.substr(0, good.size() / 2); }
// The smallest possible cut. Every record may still look whole, so the store has to notice the end
// itself.
std::string lastByteCut(const std::string& good) { return good.substr(0, good.size() - 1); }
std::string garbage(const std::string&) { return "\x89PNG\r\n\x1a\n not settings at all \xff\xfe"; }
std::string oneByteChanged(const std::string& good) {
    std::string s = good;
    size_t at = s.find("s :a :2");
    // In "s :a :2" the value stands at offset 6, so the record becomes "s :a :9", well formed but
    // wrong. Were the text not found, the file would stay intact and the tests that expect damage
    // would fail.
    if (at != std::string::npos) s[at + 6] = '9';  // the value, checksum unchanged
    return s;
}
// The appended line has the shape of a real record. If reading went on past the end of the good
// content, "a" would come back as 9.
std::string junkAppended(const std::string& good) { return good + "s :a :9\n"; }

// The row's name becomes the test's name, so it has to be unique and free of spaces and signs.
INSTANTIATE_TEST_SUITE_P(EachDamage, StoreDamageTest,
                         ::testing::Values(DamageRow{"Empty", emptied}, DamageRow{"ZeroFilled", zeroFilled},
                                           DamageRow{"TruncatedHalf", truncatedHalf},
                                           DamageRow{"LastByteCut", lastByteCut}, DamageRow{"Garbage", garbage},
                                           DamageRow{"OneByteChanged", oneByteChanged},
                                           DamageRow{"JunkAppended", junkAppended}),
                         [](const ::testing::TestParamInfo<DamageRow>& info) { return info.param.name; });

TEST_F(StoreTest, LeftoverTemporaryFileIsIgnoredAndRemoved) {
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("a", "2"));
    UserDefault::destroyInstance();
    // This is the temporary name without a process id, holding a record that breaks off. It must
    // neither be taken for a state nor stay behind.
    mediatest::writeFile(path + ".tmp", "candy-settings 1\ns :a :half-writ");
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("a", ""), "2");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(damagedFiles().empty());
}

TEST_F(StoreTest, MissingFileWithBackupReadsTheBackup) {
    // A kill between moving the file to the backup and renaming the new one into place.
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->setStringForKey("a", "1"));
    ASSERT_TRUE(store->setStringForKey("a", "2"));
    UserDefault::destroyInstance();
    // Moves the newer state over the backup, which held "1", and leaves no settings file, just as
    // after the first of the two renames.
    std::filesystem::rename(path, path + ".bak");
    // A header alone is not a complete state, so the store must pass over this file and take the
    // backup.
    mediatest::writeFile(path + ".tmp", "candy-settings 1\n");
    LogCapture quiet;
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("a", ""), "2");
}

TEST_F(StoreTest, EachDamageIsKeptUnderItsOwnName) {
    LogCapture quiet;
    for (int round = 1; round <= 3; ++round) {
        // Also shows that the store can be written again after the damage of the round before.
        ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("a", std::to_string(round)));
        UserDefault::destroyInstance();
        mediatest::writeFile(path, "garbage " + std::to_string(round));
        // Loading is what finds the damage and moves the file aside, so each round needs one read
        // before the next write.
        UserDefault::getInstance()->getStringForKey("a", "");
    }
    ASSERT_EQ(damagedFiles().size(), 3u);
    EXPECT_EQ(mediatest::readFile(path + ".damaged-1"), "garbage 1");
    // Numbers go up and are not used twice: the third damage gets its own name and the first keeps
    // its content.
    EXPECT_EQ(mediatest::readFile(path + ".damaged-3"), "garbage 3");
}

// --- killed while writing --------------------------------------------------------------

// The child sets key "k<i % 5>" to "i" for i = 0, 1, 2, ... and is killed at a random
// moment. Each set writes the whole store, so whatever survives must be exactly the
// state after some prefix of those sets, and never older than what an earlier round left.
int highestCounter(UserDefault* store, std::string& inconsistency) {
    // -1 stands for no counter at all, the value a missing key reads as.
    int top = -1;
    for (int j = 0; j < 5; ++j) top = std::max(top, store->getIntegerForKey("k" + std::to_string(j), -1));
    for (int j = 0; j < 5; ++j) {
        int expected = -1;
        // Walks down from the top to the last counter that went to this key. With the top at 7, k2
        // must hold 7, k1 6, k0 5, k4 4 and k3 3; with the top at 2, k3 and k4 must be missing.
        // Any other mix means that a write was torn or lost.
        for (int i = top; i >= 0; --i)
            if (i % 5 == j) { expected = i; break; }
        int got = store->getIntegerForKey("k" + std::to_string(j), -1);
        if (got != expected)
            inconsistency = "k" + std::to_string(j) + " = " + std::to_string(got) + ", expected " +
                            std::to_string(expected) + " with the top at " + std::to_string(top);
    }
    return top;
}

TEST_F(StoreTest, KilledAtRandomMomentsWhileWritingNothingIsLost) {
    constexpr int kKills = 500;
    // A fixed seed repeats the same delays in each run. Where in a write the kill lands still
    // depends on the machine.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int previousTop = -1;
    int interruptedWrites = 0, roundsWithProgress = 0;
    LogCapture log;  // the restarts log removed temporary files
    for (int round = 0; round < kKills; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherits a copy of the parent's instance; it drops that and loads from the
            // disk, as a newly started game would.
            UserDefault::destroyInstance();
            UserDefault* store = UserDefault::getInstance();
            std::string ignored;
            // Goes on from the highest counter found, so the rule of highestCounter holds across
            // rounds. The loop has no end: the child leaves it only by being killed and never
            // returns into the test program.
            for (int i = highestCounter(store, ignored) + 1;; ++i)
                store->setIntegerForKey("k" + std::to_string(i % 5), i);
        }
        usleep(useconds_t(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing changes the files while the parent
        // looks at them.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Has to be counted before the restart below, which removes or adopts temporary files.
        if (!tempFiles().empty()) ++interruptedWrites;

        std::string inconsistency;
        int top = highestCounter(restart(), inconsistency);
        ASSERT_TRUE(inconsistency.empty()) << "round " << round << ": " << inconsistency;
        // A round may add nothing when the kill came early, but a counter once read from the disk
        // must never go back.
        ASSERT_GE(top, previousTop) << "round " << round << " lost finished writes";
        ASSERT_TRUE(damagedFiles().empty()) << "round " << round;
        // Adds 1 when this round's child finished at least one write.
        roundsWithProgress += top > previousTop;
        previousTop = top;
    }
    std::printf("%d kills of the store: %d left a temporary file behind, %d came after newly finished writes\n",
                kKills, interruptedWrites, roundsWithProgress);
    // These two guard the test itself: with kills that all came too early, or always between
    // writes, the checks above would pass without having tested anything.
    EXPECT_GT(roundsWithProgress, 0) << "the children should have finished some writes";
    EXPECT_GT(interruptedWrites, 0) << "some kills should land in the middle of a write";
}

// --- one change at a time: batches, the size limit, a refused write --------------------

TEST_F(StoreTest, ABatchReachesTheDiskAsOneWriteOrNotAtAll) {
    FailingLayer counting(Op::OPEN, false);
    // Nothing is to fail in this part; the layer is here for its count of opens.
    counting.disarm();
    UserDefault::setFileLayer(&counting);
    UserDefault* store = UserDefault::getInstance();
    store->beginBatch();
    EXPECT_TRUE(store->setStringForKey("a", "1"));
    store->beginBatch();   // nested: only the outermost end writes
    EXPECT_TRUE(store->setIntegerForKey("b", 2));
    // The inner end succeeds without touching the disk, which the count of 0 two lines on
    // confirms.
    EXPECT_TRUE(store->endBatch());
    EXPECT_EQ(store->getStringForKey("a", ""), "1") << "reads see the batch at once";
    EXPECT_EQ(counting.opens, 0);
    EXPECT_TRUE(store->endBatch());
    EXPECT_EQ(counting.opens, 1);

    // Lets the write get as far as its last rename and refuses that, so the batch fails after its
    // data has been written out.
    FailingLayer full(Op::RENAME_INTO_PLACE, true);
    UserDefault::setFileLayer(&full);
    LogCapture log;
    store->beginBatch();
    store->setStringForKey("a", "3");
    store->setIntegerForKey("b", 4);
    // The sets inside a batch cannot know how the write will end; this answer is the one that
    // counts, for all of them together.
    EXPECT_FALSE(store->endBatch());
    EXPECT_EQ(log.count("UserDefault"), 1u);
    // Both keys go back to their values from before the batch, 1 and 2, so memory and disk agree
    // again.
    EXPECT_EQ(store->getStringForKey("a", ""), "1");
    EXPECT_EQ(store->getIntegerForKey("b", 0), 2);
    UserDefault::setFileLayer(nullptr);
    store = restart();
    EXPECT_EQ(store->getStringForKey("a", ""), "1");
    EXPECT_EQ(store->getIntegerForKey("b", 0), 2);
}

TEST_F(StoreTest, WritesAndReadsAgreeOnOneSizeLimit) {
    UserDefault* store = UserDefault::getInstance();
    // Leaves 200 bytes below the limit for the header, the keys and whatever else the file holds.
    const std::string big(UserDefault::kMaxFileBytes - 200, 'x');
    ASSERT_TRUE(store->setStringForKey("big", big));
    ASSERT_TRUE(store->setStringForKey("small", "1"));
    LogCapture log;
    // 300 more characters cannot fit into the 200 bytes left, however little is added around them.
    // The write is refused beforehand, because a file past the limit could not be loaded again.
    EXPECT_FALSE(store->setStringForKey("more", std::string(300, 'y')));
    EXPECT_EQ(log.count("past the limit"), 1u);
    EXPECT_FALSE(store->hasKey("more"));
    store = restart();
    EXPECT_EQ(store->getStringForKey("big", "").size(), big.size()) << "what was written is read back";
    EXPECT_EQ(store->getStringForKey("small", ""), "1");
    EXPECT_FALSE(store->hasKey("more"));
    EXPECT_TRUE(log.lines.size() == 1u) << "the start read the file without a word";
}

// --- odd things at the store's names ----------------------------------------------------

enum class Thing { FIFO, FOLDER };

struct ObstacleRow {
    const char* name;
    std::string suffix;   // after "settings.dat"
    Thing thing;
    bool removeFile;      // take the settings file away first, so the backup is read
    // What "a" reads as right after the start: "1" from the file, "0" from the backup, or the
    // caller's "none" when neither can be read.
    const char* startsWith;
    size_t startLines;    // log lines while the store starts
};

class StoreObstacleTest : public StoreTest, public ::testing::WithParamInterface<ObstacleRow> {};

TEST_P(StoreObstacleTest, TheStoreStartsAndWritesAroundIt) {
    const ObstacleRow row = GetParam();
    alarm(60);   // a FIFO opened for reading or writing would wait here for ever
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->setStringForKey("a", "0"));
    ASSERT_TRUE(store->setStringForKey("a", "1"));   // the file holds 1, the backup 0
    UserDefault::destroyInstance();
    if (row.removeFile) std::filesystem::remove(path);
    const std::string at = path + row.suffix;
    // Clears the name so that the obstacle can take it. The folder made below has another folder
    // inside, so a simple unlink or rmdir would not get rid of it.
    std::filesystem::remove(at);
    if (row.thing == Thing::FIFO)
        ASSERT_EQ(mkfifo(at.c_str(), 0644), 0) << at;
    else
        std::filesystem::create_directories(at + "/inside");

    LogCapture log;
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("a", "none"), row.startsWith);
    EXPECT_EQ(log.lines.size(), row.startLines);
    EXPECT_TRUE(store->setStringForKey("a", "2")) << "nothing at a name of the store refuses its writes";
    // Two rounds of write and restart: the first may have to move the obstacle away, the second
    // must find ordinary files.
    EXPECT_EQ(restart()->getStringForKey("a", ""), "2");
    EXPECT_TRUE(UserDefault::getInstance()->setStringForKey("a", "3"));
    EXPECT_EQ(restart()->getStringForKey("a", ""), "3");
    // Cancels the alarm, which would otherwise kill the program during some later test.
    alarm(0);
}

// An obstacle at the file makes the store fall back to the backup's "0". At the backup it matters
// only when the file is gone too, which leaves "none". Temporary names are passed over without a
// line, and the lock's name costs one line but no data.
INSTANTIATE_TEST_SUITE_P(
    EachName, StoreObstacleTest,
    ::testing::Values(ObstacleRow{"FifoAtTheFile", "", Thing::FIFO, false, "0", 1},
                      ObstacleRow{"FolderAtTheFile", "", Thing::FOLDER, false, "0", 1},
                      ObstacleRow{"FifoAtTheBackup", ".bak", Thing::FIFO, true, "none", 1},
                      ObstacleRow{"FolderAtTheBackup", ".bak", Thing::FOLDER, false, "1", 0},
                      ObstacleRow{"FolderAtTheOldTemporaryName", ".tmp", Thing::FOLDER, false, "1", 0},
                      ObstacleRow{"FifoAtTheOldTemporaryName", ".tmp", Thing::FIFO, false, "1", 0},
                      ObstacleRow{"FolderAtThisProcesssTemporaryName", "." + std::to_string(getpid()) + ".tmp",
                                  Thing::FOLDER, false, "1", 0},
                      ObstacleRow{"FifoAtThisProcesssTemporaryName", "." + std::to_string(getpid()) + ".tmp",
                                  Thing::FIFO, false, "1", 0},
                      ObstacleRow{"FolderAtTheLock", ".lock", Thing::FOLDER, false, "1", 1},
                      ObstacleRow{"FifoAtTheLock", ".lock", Thing::FIFO, false, "1", 1}),
    [](const ::testing::TestParamInfo<ObstacleRow>& info) { return std::string(info.param.name); });

// --- the newest complete state after a kill between the steps of a write ----------------

// Stands for a process killed at one rename of a write: that rename and everything
// after it never happen.
class KilledAtRename : public engine::FileLayer {
public:
    explicit KilledAtRename(Op op) : op_(op) {}
    int rename(const std::string& from, const std::string& to) override {
        const bool intoPlace = from.size() > 4 && from.compare(from.size() - 4, 4, ".tmp") == 0;
        // Once the chosen rename has been reached, every later one fails too, since a dead process
        // renames nothing.
        if (dead_ || (intoPlace ? Op::RENAME_INTO_PLACE : Op::RENAME_TO_BACKUP) == op_) {
            dead_ = true;
            errno = EIO;
            return -1;
        }
        return FileLayer::rename(from, to);
    }
    // Claims success and removes nothing: the store's clean-up after the failed rename must not
    // take away the temporary file that a real kill would have left.
    int unlink(const std::string& p) override { return dead_ ? 0 : FileLayer::unlink(p); }
    // Does nothing either once the process counts as dead.
    int fsyncFolder(const std::string& f) override { return dead_ ? 0 : FileLayer::fsyncFolder(f); }

private:
    Op op_;
    bool dead_ = false;
};

class StoreRecoveryTest : public StoreTest, public ::testing::WithParamInterface<Op> {};

TEST_P(StoreRecoveryTest, ACompleteTemporaryFileIsTheNewestState) {
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->setStringForKey("a", "1"));
    ASSERT_TRUE(store->setStringForKey("a", "2"));
    // Killed at the backup rename, the file still holds "2" beside the complete temporary file
    // with "3". Killed at the second rename, the file is already the backup and its own name is
    // empty. Both have to recover to "3".
    KilledAtRename killed(GetParam());
    UserDefault::setFileLayer(&killed);
    {
        LogCapture quiet;
        // The answer is not checked, because a killed process would not live to see it.
        store->setStringForKey("a", "3");
    }
    UserDefault::setFileLayer(nullptr);
    ASSERT_EQ(tempFiles().size(), 1u) << "the killed write left its complete temporary file";

    LogCapture log;
    EXPECT_EQ(restart()->getStringForKey("a", ""), "3");
    EXPECT_EQ(log.count("recovered"), 1u);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(tempFiles().empty()) << "it got the file's name";
    EXPECT_TRUE(damagedFiles().empty());
    // The recovery has to be lasting: a further start reads "3" from the settled file and has
    // nothing left to report.
    UserDefault::destroyInstance();
    EXPECT_EQ(restart()->getStringForKey("a", ""), "3");
    EXPECT_EQ(log.lines.size(), 1u) << "the next start finds everything in order";
}

INSTANTIATE_TEST_SUITE_P(EachRename, StoreRecoveryTest, ::testing::Values(Op::RENAME_TO_BACKUP, Op::RENAME_INTO_PLACE),
                         [](const ::testing::TestParamInfo<Op>& info) { return std::string(opName(info.param)); });

// --- the data folder: gone, read-only -----------------------------------------------------

TEST_F(StoreTest, ADataFolderDeletedWhileRunningIsMadeAgainAtTheNextWrite) {
    UserDefault* store = UserDefault::getInstance();
    // The lock is held from here on, so deleting the folder also takes away the lock file that the
    // store relies on.
    ASSERT_TRUE(store->holdLock());
    ASSERT_TRUE(store->setStringForKey("a", "1"));
    std::filesystem::remove_all(dir.path());
    LogCapture log;
    // The folder is made again and the whole state is written from memory, so "a" comes back
    // although only "b" was set.
    EXPECT_TRUE(store->setStringForKey("b", "2"));
    EXPECT_EQ(log.count("was missing; made it"), 1u);
    EXPECT_EQ(log.lines.size(), 1u);
    // The lock went with the old folder; the store holds the new folder's.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault::destroyInstance();
        // The exit code is 0 when the lock is refused, which is the wanted outcome. _exit leaves
        // at once, so the child runs neither the remaining tests nor the parent's clean-up.
        _exit(UserDefault::getInstance()->holdLock() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process got the lock";
    store = restart();
    EXPECT_EQ(store->getStringForKey("a", ""), "1") << "what was in memory is written again";
    EXPECT_EQ(store->getStringForKey("b", ""), "2");
}

// A folder mounted read-only: nothing can be made, renamed or removed there.
class ReadOnlyFolder : public engine::FileLayer {
public:
    int open(const std::string& p, int flags, int mode) override {
        // O_RDONLY has none of these bits, so plain reading passes and anything that creates or
        // writes is refused.
        if (flags & (O_CREAT | O_WRONLY | O_RDWR)) return refuse();
        return FileLayer::open(p, flags, mode);
    }
    int rename(const std::string&, const std::string&) override { return refuse(); }
    int unlink(const std::string&) override { return refuse(); }
    int makeFolders(const std::string&) override { return refuse(); }
    // Taking the lock fails as well, since its file cannot be made in such a folder.
    int lock(const std::string&, bool) override { return refuse(); }

private:
    static int refuse() {
        // The text for this error, "Read-only file system", is what the test looks for in the log.
        errno = EROFS;
        return -1;
    }
};

TEST_F(StoreTest, AReadOnlyFolderIsReadAndEveryWriteIsRefused) {
    ASSERT_TRUE(UserDefault::getInstance()->setStringForKey("a", "1"));
    UserDefault::destroyInstance();
    const std::string before = mediatest::readFile(path);
    ReadOnlyFolder readOnly;
    UserDefault::setFileLayer(&readOnly);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("a", ""), "1");
    EXPECT_TRUE(store->holdLock()) << "a read-only folder is no reason to stop the game";
    EXPECT_FALSE(store->setStringForKey("a", "2"));
    EXPECT_FALSE(store->setIntegerForKey("b", 3));
    // One line for each of the two writes; reading and holdLock() do not complain in these words.
    EXPECT_EQ(log.count("Read-only file system"), 2u);
    EXPECT_EQ(store->getStringForKey("a", ""), "1");
    EXPECT_FALSE(store->hasKey("b"));
    UserDefault::setFileLayer(nullptr);
    // Neither the settings nor their folder may show a trace of the refused writes.
    EXPECT_EQ(mediatest::readFile(path), before);
    EXPECT_TRUE(tempFiles().empty());
}

// --- two processes on one folder ----------------------------------------------------------

TEST_F(StoreTest, TwoProcessesWritingOnOneFolderLoseNoAcknowledgedWrite) {
    constexpr int kWrites = 1000;   // by each process
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            engine::setLogQuiet(true);
            // Each child starts from the disk and not from the parent's copy, so the two share
            // nothing but the folder.
            UserDefault::destroyInstance();
            UserDefault* store = UserDefault::getInstance();
            int refused = 0;
            for (int i = 0; i < kWrites; ++i) {
                // Every write has a key of its own, 2000 in all. A process that wrote back only
                // what it remembered would drop the other's latest keys, and the count at the end
                // would show it.
                if (!store->setIntegerForKey("p" + std::to_string(c) + "_" + std::to_string(i), i)) ++refused;
                // Each sees its own writes, whatever the other wrote in between.
                if (i > 0 && store->getIntegerForKey("p" + std::to_string(c) + "_" + std::to_string(i - 1), -1) != i - 1)
                    ++refused;
            }
            // The parent sees only the exit code, so refused writes and values not seen are added
            // up into one answer.
            _exit(refused == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write was refused or not seen";
    }
    // The parent has to load again, as its own memory knows nothing of what the children wrote.
    UserDefault* store = restart();
    int lost = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kWrites; ++i)
            lost += store->getIntegerForKey("p" + std::to_string(c) + "_" + std::to_string(i), -1) != i;
    std::printf("two processes on one folder: %d writes acknowledged, %d lost\n", 2 * kWrites, lost);
    EXPECT_EQ(lost, 0) << "of " << 2 * kWrites << " acknowledged writes";
    EXPECT_TRUE(damagedFiles().empty());
    EXPECT_TRUE(tempFiles().empty());
}

// A link at the lock's name (to a file of the player's, say) would be followed by no lock:
// two windows would run side by side and their writes would no longer take turns.
TEST_F(StoreTest, ALinkAtTheLocksNameIsMovedAsideAndTheLockStillHolds) {
    const std::string elsewhere = dir.file("notes.txt");
    mediatest::writeFile(elsewhere, "the player's own file\n");
    // The link is in place before the store first looks for its lock, so taking the lock meets it.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (path + ".lock").c_str()), 0);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->holdLock());
    EXPECT_EQ(log.count("was a link"), 1u);
    EXPECT_EQ(mediatest::readFile(elsewhere), "the player's own file\n") << "the link's target is left alone";
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link that was still there and report its
    // target, which is a regular file too.
    ASSERT_EQ(::lstat((path + ".lock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "a lock file of the store's own in its place";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::setLogQuiet(true);
        UserDefault::destroyInstance();
        // Shows that the replacement is a working lock: a second process must be refused, which
        // makes the exit code 0.
        _exit(UserDefault::getInstance()->holdLock() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process got the lock";
    EXPECT_TRUE(store->setStringForKey("a", "1"));
}

// A lock file that cannot be made a lock (here a link that cannot be moved aside, in a
// folder that refuses renames) refuses every write with that reason.
class UnmovableLock : public engine::FileLayer {
public:
    int rename(const std::string& from, const std::string& to) override {
        // Only moving the lock file aside is refused; the renames of an ordinary write would pass,
        // so a refusal can come only from the lock.
        if (from.size() > 5 && from.compare(from.size() - 5, 5, ".lock") == 0) {
            errno = EPERM;
            return -1;
        }
        return FileLayer::rename(from, to);
    }
};

TEST_F(StoreTest, ALockThatCannotBeTakenRefusesWritesSayingWhy) {
    ASSERT_EQ(::symlink(dir.file("nowhere-file").c_str(), (path + ".lock").c_str()), 0);
    // Gives the link a real file to point to, so following it would succeed and the store has to
    // notice the link itself.
    mediatest::writeFile(dir.file("nowhere-file"), "x");
    UnmovableLock layer;
    UserDefault::setFileLayer(&layer);
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    EXPECT_FALSE(store->setStringForKey("a", "1"));
    EXPECT_EQ(log.count("cannot take the folder's lock"), 1u);
    EXPECT_FALSE(store->hasKey("a"));
    UserDefault::setFileLayer(nullptr);
    // The refusal comes before the settings file is touched: without the lock two processes could
    // overwrite each other.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StoreTest, WhileOneProcessHoldsTheFolderAnotherOnlyWaits) {
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->holdLock());
    ASSERT_TRUE(store->setStringForKey("first", "1"));
    // Only the parent returns from this; the child always ends in _exit. Its code is 0 when the
    // write was accepted, or, for the probe, when the lock was refused.
    auto runChild = [](bool write) {
        pid_t child = fork();
        if (child == 0) {
            engine::setLogQuiet(true);
            UserDefault::destroyInstance();
            UserDefault* mine = UserDefault::getInstance();
            _exit(write ? (mine->setStringForKey("second", "2") ? 0 : 1) : (mine->holdLock() ? 1 : 0));
        }
        return child;
    };
    int status = 0;
    const pid_t probe = runChild(false);
    ASSERT_EQ(waitpid(probe, &status, 0), probe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process got the held lock";

    const pid_t writer = runChild(true);
    // Long enough for a write that did not wait for the lock to have reached the file.
    usleep(300000);
    // Searches the raw text of the file for the key, because this store's memory would not show
    // another process's write.
    EXPECT_EQ(mediatest::readFile(path).find(":second"), std::string::npos) << "it wrote under the held lock";
    // Releases the lock. It must come before the wait for the writer, which cannot finish while
    // the lock is held.
    UserDefault::destroyInstance();   // the holder ends
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    store = restart();
    // Both keys are there, so the waiting process added its own to the holder's state instead of
    // replacing it.
    EXPECT_EQ(store->getStringForKey("first", ""), "1");
    EXPECT_EQ(store->getStringForKey("second", ""), "2");
}

}  // namespace
