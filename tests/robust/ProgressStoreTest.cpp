// The player's progress through the game's own functions (saveStageLevel, getStageInfo)
// on a real folder: a process killed at random moments while it writes records leaves
// every record at its old or its new value, and a disk that fails while a won level is
// recorded leaves the old or the new record while the game goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "Automation.h"
#include "Bot.h"
#include "HeadlessSession.h"
#include "FileHelper.h"
#include "GameResultScene.h"
#include "StageInfo.h"
#include "engine/Engine.h"

namespace {

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/robust-store-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // Temporary files of unfinished writes ("settings.dat.<pid>.tmp").
    bool hasTempFiles() const {
        for (const auto& e : std::filesystem::directory_iterator(path)) {
            const std::string name = e.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
        }
        return false;
    }
    std::vector<std::string> damagedFiles() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path().string());
        return out;
    }
    std::string path;
};

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// --- killed while writing progress ------------------------------------------------------

constexpr int kRecords = 5;   // levels 1-5 of world 1

// Write i records level 1 + i % 5 with the best score i (and stars i % 4).
void writeRecord(long i) {
    saveStageLevel(StageInfo{1, 1 + int(i % kRecords), int(i % 4), kStagePassed, int(i)});
}

// What the store holds must be the state after some whole prefix of the writes: the
// latest write w decides every record. Returns w (-1 when nothing was written yet).
long latestWrite(std::string& problem) {
    long top = -1;
    std::vector<StageInfo> records;
    for (int level = 1; level <= kRecords; ++level) {
        records.push_back(getStageInfo(1, level));
        if (records.back().state == kStagePassed) top = std::max<long>(top, records.back().bestScore);
    }
    for (int level = 1; level <= kRecords; ++level) {
        long expected = -1;
        for (long i = top; i >= 0 && expected < 0; --i)
            if (i % kRecords == level - 1) expected = i;
        const StageInfo& got = records[size_t(level - 1)];
        const bool none = got.state == kStageLocked && got.bestScore == 0 && got.stars == 0;
        const bool right = expected < 0 ? none
                                        : got.state == kStagePassed && got.bestScore == expected &&
                                              got.stars == int(expected % 4);
        if (!right)
            problem = "level " + std::to_string(level) + " holds best " + std::to_string(got.bestScore) + ", stars " +
                      std::to_string(got.stars) + ", state " + std::to_string(got.state) + "; with the latest write " +
                      std::to_string(top) + " it should hold the write " + std::to_string(expected);
    }
    return top;
}

TEST(ProgressKills, EveryRecordIsItsOldOrNewValueAfterHundredsOfKills) {
    constexpr int kKills = 500;
    Folder folder;
    const std::string settings = folder.path + "/settings.dat";
    std::vector<std::string> log;
    engine::setLogQuiet(true);
    engine::setLogSink([&log](const std::string& line) { log.push_back(line); });
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(settings);

    std::mt19937 random(8);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    long previous = -1;
    int interrupted = 0, progressed = 0;
    for (int round = 0; round < kKills; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::UserDefault::destroyInstance();
            std::string ignored;
            for (long i = latestWrite(ignored) + 1;; ++i) writeRecord(i);
        }
        usleep(useconds_t(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        interrupted += folder.hasTempFiles();

        engine::UserDefault::destroyInstance();   // the next start of the game
        log.clear();
        std::string problem;
        const long top = latestWrite(problem);
        ASSERT_EQ(problem, "") << "round " << round;
        ASSERT_GE(top, previous) << "round " << round << " lost finished writes";
        ASSERT_TRUE(folder.damagedFiles().empty()) << "round " << round;
        size_t storeLines = 0;
        for (const std::string& line : log) storeLines += line.rfind("UserDefault:", 0) == 0;
        ASSERT_LE(storeLines, 1u) << "round " << round << ": a start says at most once what it found";
        progressed += top > previous;
        previous = top;
    }
    std::printf("%d kills: %d left a temporary file behind, %d came after newly finished writes\n", kKills,
                interrupted, progressed);
    EXPECT_GT(progressed, 0) << "the children should finish some writes";
    EXPECT_GT(interrupted, 0) << "some kills should land in the middle of a write";
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
}

// --- killed while recording wins ---------------------------------------------------------

constexpr long kGameLevels = 140;

// Win i is the game's level i in order (from 0: 1-1, ..., 1-30, 2-1, ...), with the
// score i: the level's record and the next level's (or the next world's) unlock.
void levelAt(long index, int& world, int& level) {
    world = 1;
    while (index >= getWorldStageCount(world)) index -= getWorldStageCount(world++);
    level = int(index) + 1;
}

// A player's first way through the game: the wins 0..w are stored, each whole. Every
// level won so far holds its score, the next one is open and every other is locked, so
// a torn win (the next level open, the won one not passed, or the other way round) shows.
// Returns w (-1 before the first win).
long latestWin(std::string& problem) {
    std::vector<StageInfo> records;
    long top = -1;
    for (long i = 0; i < kGameLevels; ++i) {
        int world = 0, level = 0;
        levelAt(i, world, level);
        records.push_back(getStageInfo(world, level));
        if (records.back().state == kStagePassed) top = std::max<long>(top, records.back().bestScore);
    }
    for (long i = 0; i < kGameLevels && problem.empty(); ++i) {
        const StageInfo& got = records[size_t(i)];
        const bool right = i <= top                    ? got.state == kStagePassed && got.bestScore == i && got.stars == 3
                           : i == top + 1 && top >= 0 ? got.state == kStageOpen && got.bestScore == 0
                                                      : got.state == kStageLocked;
        if (!right)
            problem = "level " + std::to_string(got.world) + "-" + std::to_string(got.level) + " holds state " +
                      std::to_string(got.state) + ", best " + std::to_string(got.bestScore) + " after the win " +
                      std::to_string(top);
    }
    return top;
}

TEST(ProgressKills, AWinAndWhatItOpensAreStoredTogetherThroughHundredsOfKills) {
    constexpr int kKills = 500;
    Folder folder;
    engine::setLogQuiet(true);
    engine::setLogSink([](const std::string&) {});
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(folder.path + "/settings.dat");

    std::mt19937 random(18);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    long previous = -1;
    int interrupted = 0, progressed = 0, worldsOpened = 0, players = 1;
    for (int round = 0; round < kKills; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::UserDefault::destroyInstance();
            std::string ignored;
            for (long i = latestWin(ignored) + 1; i < kGameLevels; ++i) {
                int world = 0, level = 0;
                levelAt(i, world, level);
                saveWonLevel(world, level, 3, int(i));
            }
            pause();
        }
        usleep(useconds_t(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        interrupted += folder.hasTempFiles();

        engine::UserDefault::destroyInstance();   // the next start of the game
        std::string problem;
        const long top = latestWin(problem);
        ASSERT_EQ(problem, "") << "round " << round;
        ASSERT_GE(top, previous) << "round " << round << " lost finished wins";
        ASSERT_TRUE(folder.damagedFiles().empty()) << "round " << round;
        for (long i = previous + 1; i <= top; ++i) {
            int world = 0, level = 0;
            levelAt(i, world, level);
            worldsOpened += level == getWorldStageCount(world) && i + 1 < kGameLevels;
        }
        progressed += top > previous;
        previous = top;
        if (top == kGameLevels - 1) {
            // Through the whole game: a new player starts on an empty folder.
            engine::UserDefault::destroyInstance();
            for (const auto& e : std::filesystem::directory_iterator(folder.path)) std::filesystem::remove(e.path());
            previous = -1;
            ++players;
        }
    }
    std::printf("%d kills while recording wins: %d left a temporary file behind, %d came after newly finished "
                "wins, %d worlds opened, %d players\n",
                kKills, interrupted, progressed, worldsOpened, players);
    EXPECT_GT(progressed, 0);
    EXPECT_GT(interrupted, 0);
    EXPECT_GT(worldsOpened, 0);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
}

// --- two copies of the game on one folder --------------------------------------------------

// One copy read the store at its start; another stores more progress; then the first
// wins. What the second stored must stay: the win is decided on what the disk holds.
TEST(ProgressTwoCopies, AWinBuildsOnWhatAnotherCopyStoredMeanwhile) {
    Folder folder;
    engine::setLogQuiet(true);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(folder.path + "/settings.dat");
    ASSERT_EQ(getStageInfo(1, 1).state, kStageLocked);   // the first copy's view, read at start
    {
        engine::UserDefault other;   // the second copy
        ASSERT_TRUE(other.setStringForKey("stage_1_1", "1-1-2-0-99999"));
        ASSERT_TRUE(other.setStringForKey("stage_1_2", "1-2-3-0-88888"));
        ASSERT_TRUE(other.setStringForKey("stage_1_3", "1-3-0-1-0"));
    }
    // The first copy still believes 1-1 locked: its level list opens it, then it wins it.
    unLockStageLevel(getStageInfo(1, 1));
    EXPECT_TRUE(saveWonLevel(1, 1, 1, 11100));
    engine::UserDefault::destroyInstance();   // the next start
    struct Want {
        int level, stars, state, best;
    };
    for (const Want& w : {Want{1, 2, kStagePassed, 99999}, Want{2, 3, kStagePassed, 88888}, Want{3, 0, kStageOpen, 0}}) {
        const StageInfo got = getStageInfo(1, w.level);
        EXPECT_EQ(got.stars, w.stars) << "1-" << w.level;
        EXPECT_EQ(got.state, w.state) << "1-" << w.level;
        EXPECT_EQ(got.bestScore, w.best) << "1-" << w.level;
    }
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
    engine::setLogQuiet(false);
}

// A level given as text (the editor's Play, a shared link) plays as world 0: its win has no
// record to keep, and must not open the game's first level either. So must a level past a
// world's end.
TEST(ProgressGivenLevel, AWinOfALevelTheGameDoesNotHaveStoresNothing) {
    Folder folder;
    engine::setLogQuiet(true);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(folder.path + "/settings.dat");
    for (const auto& [world, level] : {std::pair{0, 1}, std::pair{1, 31}, std::pair{5, 1}, std::pair{1, 0}})
        EXPECT_FALSE(saveWonLevel(world, level, 3, 5000)) << world << "-" << level;
    engine::UserDefault::destroyInstance();
    for (const char* key : {"stage_0_1", "stage_1_1", "stage_2_1", "stage_1_31"})
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(key, "absent"), "absent") << key;
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
    engine::setLogQuiet(false);
}

// Two processes win levels of one stretch of world 1 at once, each from what it read at
// its start, and are killed at random moments. No record ever goes down: not from one
// start to the next, and never below a win either process was told was stored.
TEST(ProgressKills, WinsFromTwoProcessesOnOverlappingLevelsAreNeverLowered) {
    constexpr int kKills = 500;
    constexpr int kLevels = 8;   // 1-1 .. 1-8; each win also opens the next
    Folder folder;
    const std::string acknowledged = folder.path + "/acknowledged";
    engine::setLogQuiet(true);
    engine::setLogSink([](const std::string&) {});
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(folder.path + "/settings.dat");

    struct Win {
        int level, stars, score;
    };
    std::mt19937 random(28);
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    std::vector<StageInfo> before(kLevels + 2);
    int checkedWins = 0, rounds = 0;
    for (int round = 0; round < kKills / 2; ++round, ++rounds) {
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                engine::UserDefault::destroyInstance();
                getStageInfo(1, 1);   // this copy's view, read once at its start
                const int log = ::open(acknowledged.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
                std::mt19937 mine(unsigned(round * 2 + c));
                for (;;) {
                    const Win w{1 + int(mine() % kLevels), 1 + int(mine() % 3), int(mine() % 100000)};
                    if (saveWonLevel(1, w.level, w.stars, w.score) && ::write(log, &w, sizeof w) != sizeof w) _exit(2);
                    usleep(mine() % 400);   // playing the next level, while the other copy writes
                }
            }
        }
        usleep(useconds_t(delayMicros(random)));
        kill(children[0], SIGKILL);
        usleep(useconds_t(delayMicros(random) / 4));
        kill(children[1], SIGKILL);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
        }

        engine::UserDefault::destroyInstance();   // the next start
        std::vector<StageInfo> now(kLevels + 2);
        for (int level = 1; level <= kLevels + 1; ++level) {
            now[size_t(level)] = getStageInfo(1, level);
            const StageInfo& was = before[size_t(level)];
            const StageInfo& is = now[size_t(level)];
            ASSERT_TRUE(is.stars >= was.stars && is.bestScore >= was.bestScore && is.state <= was.state)
                << "round " << round << ": 1-" << level << " went from " << was.stars << " stars, state " << was.state
                << ", best " << was.bestScore << " to " << is.stars << ", " << is.state << ", " << is.bestScore;
        }
        before = now;
        const std::string wins = readWhole(acknowledged);
        for (size_t at = 0; at + sizeof(Win) <= wins.size(); at += sizeof(Win)) {
            Win w{};
            std::memcpy(&w, wins.data() + at, sizeof w);
            const StageInfo& got = now[size_t(w.level)];
            ASSERT_TRUE(got.state == kStagePassed && got.stars >= w.stars && got.bestScore >= w.score)
                << "round " << round << ": an acknowledged win of 1-" << w.level << " (" << w.stars << " stars, "
                << w.score << ") reads as " << got.stars << ", " << got.state << ", " << got.bestScore;
            ASSERT_LE(now[size_t(w.level + 1)].state, kStageOpen) << "the level after 1-" << w.level;
            ++checkedWins;
        }
        ASSERT_TRUE(folder.damagedFiles().empty()) << "round " << round;
        std::filesystem::remove(acknowledged);
    }
    std::printf("%d kills of two processes winning overlapping levels: %d acknowledged wins checked, none lowered\n",
                rounds * 2, checkedWins);
    EXPECT_GT(checkedWins, 0);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
}

// The bot's runs keep the folder's files in memory and write once at the end. Another
// process's write during the run stays, and a link planted at the run's temporary name
// leads nowhere: the end write is the store's own.
TEST(ProgressTwoCopies, TheBotsEndWriteKeepsWhatAnotherProcessStoredDuringTheRun) {
    Folder folder;
    const std::string settings = folder.path + "/settings.dat";
    const std::string outside = folder.path + "-outside";
    engine::setLogQuiet(true);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath(settings);
    ASSERT_TRUE(engine::UserDefault::getInstance()->setStringForKey("stage_1_1", "1-1-1-0-100"));
    {
        std::ofstream(outside) << "not the game's\n";
    }
    ASSERT_EQ(::symlink(outside.c_str(), (settings + "." + std::to_string(::getpid()) + ".tmp").c_str()), 0);

    engine::UserDefault::setFileLayer(scratchStoreFiles());   // the run starts
    EXPECT_TRUE(saveWonLevel(1, 1, 3, 5000));
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        engine::UserDefault::setFileLayer(nullptr);
        engine::UserDefault::destroyInstance();
        _exit(engine::UserDefault::getInstance()->setStringForKey("precious", "yes") ? 0 : 1);
    }
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(saveWonLevel(1, 2, 2, 700));
    EXPECT_TRUE(saveScratchStore());   // the run ends
    engine::UserDefault::setFileLayer(nullptr);

    engine::UserDefault::destroyInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("precious", ""), "yes") << "another process's write during the run";
    EXPECT_EQ(store->getStringForKey("stage_1_1", ""), "1-1-3-0-5000");
    EXPECT_EQ(store->getStringForKey("stage_1_2", ""), "1-2-2-0-700");
    EXPECT_EQ(store->getStringForKey("stage_1_3", ""), "1-3-0-1-0");
    EXPECT_EQ(readWhole(outside), "not the game's\n");
    struct stat st {};
    ASSERT_EQ(::lstat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(std::filesystem::exists(settings + ".bak")) << "the file before the run kept as the backup";
    std::filesystem::remove(outside);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
    engine::setLogQuiet(false);
}

// --- a failing disk while a won level is recorded ----------------------------------------

enum class Op { OPEN, WRITE, FSYNC, CLOSE, RENAME_TO_BACKUP, RENAME_INTO_PLACE, FSYNC_FOLDER };

// Fails one kind of operation once, or every time, as a full or broken disk does.
class FailingDisk : public engine::FileLayer {
public:
    FailingDisk(Op op, bool always) : op_(op), always_(always) {}
    int open(const std::string& p, int flags, int mode) override {
        return fail(Op::OPEN) ? -1 : FileLayer::open(p, flags, mode);
    }
    long write(int fd, const void* data, size_t size) override {
        return fail(Op::WRITE) ? -1 : FileLayer::write(fd, data, size);
    }
    int fsync(int fd) override { return fail(Op::FSYNC) ? -1 : FileLayer::fsync(fd); }
    int close(int fd) override {
        const int rc = FileLayer::close(fd);
        return fail(Op::CLOSE) ? -1 : rc;
    }
    int rename(const std::string& from, const std::string& to) override {
        const bool intoPlace = from.size() > 4 && from.compare(from.size() - 4, 4, ".tmp") == 0;
        return fail(intoPlace ? Op::RENAME_INTO_PLACE : Op::RENAME_TO_BACKUP) ? -1 : FileLayer::rename(from, to);
    }
    int fsyncFolder(const std::string& folder) override {
        return fail(Op::FSYNC_FOLDER) ? -1 : FileLayer::fsyncFolder(folder);
    }

private:
    bool fail(Op op) {
        if (op != op_ || (failed_ && !always_)) return false;
        failed_ = true;
        errno = op == Op::OPEN ? ENOSPC : EIO;
        return true;
    }
    Op op_;
    bool always_;
    bool failed_ = false;
};

struct DiskRow {
    const char* name;
    Op op;
    bool always;
    bool reloadsNew;   // after a restart: the won level's record (else the one before)
};

class ProgressOnAFailingDisk : public ::testing::TestWithParam<DiskRow> {};

TEST_P(ProgressOnAFailingDisk, AWinIsRecordedWholeOrNotAtAllAndTheGameGoesOn) {
    const DiskRow row = GetParam();
    Folder folder;
    harness::HeadlessSession::Options setup = harness::HeadlessSession::inMemory();
    setup.store = harness::HeadlessSession::Store::Folder;
    setup.dataDir = folder.path;
    {
        harness::HeadlessSession game(setup);
        saveStageLevel(StageInfo{1, 1, 1, kStagePassed, 100});   // the record before

        FailingDisk disk(row.op, row.always);
        engine::UserDefault::setFileLayer(&disk);
        // The win page records the level and opens the next, then the player goes on to
        // the level list, which reads them back.
        engine::Director::getInstance()->runWithScene(GameResultScene::createScene(true, 1, 1, 5000, 3));
        game.tick(2.0);
        engine::Node* page = engine::Director::getInstance()->getRunningScene()->getChildren().back();
        // The player is told when the win could not be kept, and only then.
        EXPECT_EQ(page->getChildByName("save_notice") != nullptr, !row.reloadsNew);
        engine::Node* list = page->getChildByName("level_list");
        ASSERT_NE(list, nullptr);
        const engine::Vec2 at = engine::Director::getInstance()->getView()->designToFrame(
            list->convertToWorldSpace(engine::Vec2(list->getContentSize().width / 2, list->getContentSize().height / 2)));
        game.tapAt(at.x, at.y);
        game.tick(2.0);
        EXPECT_EQ(automation::topLayerName(), "StageScene");
        // A refused write changes nothing: the game plays on with what the disk holds.
        EXPECT_EQ(getStageInfo(1, 1).bestScore, row.reloadsNew ? 5000 : 100);
        EXPECT_EQ(getStageInfo(1, 2).state, row.reloadsNew ? kStageOpen : kStageLocked);
        engine::UserDefault::setFileLayer(nullptr);
        engine::UserDefault::destroyInstance();   // the game is killed here
    }

    // The next start finds the record before or the new one, each whole.
    engine::UserDefault::setFilePath(folder.path + "/settings.dat");
    engine::setLogQuiet(true);
    const StageInfo first = getStageInfo(1, 1);
    const StageInfo second = getStageInfo(1, 2);
    engine::setLogQuiet(false);
    if (row.reloadsNew) {
        EXPECT_EQ(first.stars, 3);
        EXPECT_EQ(first.bestScore, 5000);
        EXPECT_EQ(second.state, kStageOpen);
    } else {
        EXPECT_EQ(first.stars, 1);
        EXPECT_EQ(first.bestScore, 100);
        EXPECT_EQ(second.state, kStageLocked);
    }
    EXPECT_EQ(first.state, kStagePassed);
    EXPECT_TRUE(folder.damagedFiles().empty());
    EXPECT_FALSE(folder.hasTempFiles());
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setFilePath("");
}

// The win page writes both records as one change and tries it twice: a single failure
// loses nothing; a failure every time keeps the old records, except when only the folder
// flush fails, after the new file is in place.
INSTANTIATE_TEST_SUITE_P(
    EachOperation, ProgressOnAFailingDisk,
    ::testing::Values(DiskRow{"OpenOnce", Op::OPEN, false, true}, DiskRow{"OpenAlways", Op::OPEN, true, false},
                      DiskRow{"WriteOnce", Op::WRITE, false, true}, DiskRow{"WriteAlways", Op::WRITE, true, false},
                      DiskRow{"FlushOnce", Op::FSYNC, false, true}, DiskRow{"FlushAlways", Op::FSYNC, true, false},
                      DiskRow{"CloseOnce", Op::CLOSE, false, true}, DiskRow{"CloseAlways", Op::CLOSE, true, false},
                      DiskRow{"BackupRenameOnce", Op::RENAME_TO_BACKUP, false, true},
                      DiskRow{"BackupRenameAlways", Op::RENAME_TO_BACKUP, true, false},
                      DiskRow{"RenameOnce", Op::RENAME_INTO_PLACE, false, true},
                      DiskRow{"RenameAlways", Op::RENAME_INTO_PLACE, true, false},
                      DiskRow{"FolderFlushOnce", Op::FSYNC_FOLDER, false, true},
                      DiskRow{"FolderFlushAlways", Op::FSYNC_FOLDER, true, true}),
    [](const ::testing::TestParamInfo<DiskRow>& info) { return std::string(info.param.name); });

}  // namespace
