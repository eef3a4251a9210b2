// Assets as a phone has them: all in one package, read through one asset source. The
// whole game runs from one archive file (and through SDL's file reader, the phone's own
// source) and must look, sound and talk exactly as it does from the asset folder; with
// the folder off the search path and an empty working folder, a read that went around
// the source would find nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GameApp.h"
#include "StageScene.h"
#include "engine/AssetArchive.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/SdlAssetSource.h"
#include "engine/SdlPlatform.h"
#include "screens/PlayDriver.h"

namespace fs = std::filesystem;

namespace {

// Passes every call on, remembering the paths asked for (the loader thread asks too).
class WatchedSource : public engine::AssetSource {
public:
    // Shares ownership of the inner source. The test keeps a second pointer to the wrapper itself,
    // so the record can still be read after the run that used it is over.
    explicit WatchedSource(std::shared_ptr<const engine::AssetSource> inner) : inner_(std::move(inner)) {}
    bool exists(const std::string& path) const override {
        // Noted before the inner source answers, so paths that turn out to be missing are recorded
        // too, and the mount check at the end of the test covers them.
        note(path);
        return inner_->exists(path);
    }
    bool read(const std::string& path, std::string& bytes) const override {
        note(path);
        return inner_->read(path, bytes);
    }
    // Returns a copy made under the lock, so the caller can walk it while another thread is still
    // adding paths.
    std::set<std::string> asked() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    // The interface's calls are const, so recording has to be const as well; that is why the mutex
    // and the set are mutable.
    void note(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.insert(path);
    }
    std::shared_ptr<const engine::AssetSource> inner_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> asked_;
};

// A fresh folder, removed with all it holds when the object goes. If it could not be made, path
// stays empty and the destructor removes nothing. The error_code form of remove_all reports a
// failed removal without throwing out of the destructor.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the X's in place, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/packed-assets-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    std::string path;
};

// Runs in an empty working folder while it lives.
class WorkingFolder {
public:
    // The old folder is taken in the initialiser, before the body changes it. The working folder
    // belongs to the whole process, so the destructor has to put it back for whatever runs next.
    explicit WorkingFolder(const std::string& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// A failed capture is recorded with EXPECT because gtest's ASSERT macros return without a value
// and cannot be used in a function that returns one.
engine::Image nextFrame() {
    engine::Image out;
    EXPECT_TRUE(engine::SdlPlatform::getInstance()->captureFrame(out));
    return out;
}

// Levels count from 1 and list items from 0, so level 1 is item 0. Gives null when no StageScene
// is up.
engine::Widget* listItem(int level) {
    StageScene* list = findLayer<StageScene>();
    return list ? list->getListView()->getItem(size_t(level - 1)) : nullptr;
}

// What one run leaves behind to compare. frames and screens grow together, so screens[i] names the
// screen of frames[i].
struct GameRun {
    std::vector<engine::Image> frames;
    std::vector<std::string> screens;
    std::vector<HostMessage> host;
    std::vector<std::pair<std::string, std::string>> audio;
    std::vector<std::string> complaints;   // log lines about assets that could not be had
};

// From launch through every kind of screen to a finished level, a frame kept on each.
GameRun playThrough(const std::function<void()>& installSource) {
    GameRun run;
    GameTestEnv::Options options;
    options.sdlPlatform = true;
    GameTestEnv env(options);
    // The empty run that comes back has no frames, which stops the test at its check of the
    // reference run.
    if (!env.hasRenderer()) {
        ADD_FAILURE() << "no renderer";
        return run;
    }
    // Runs once the environment stands and before the app launches, so the launch itself already
    // reads through the new source.
    installSource();
    ScreenDriver screen(env);
    GameApp app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    auto shoot = [&](const char* name) {
        run.screens.push_back(name);
        run.frames.push_back(nextFrame());
    };
    // A fixed amount of game time before the shot, so each run is caught at the same point of
    // loading.
    env.tick(0.5);
    shoot("loading");
    EXPECT_TRUE(screen.settleOn("MainMenuLayer"));
    shoot("menu");
    screen.tap("play");
    EXPECT_TRUE(screen.settleOn("SelectWorldScene"));
    shoot("worlds");
    screen.tap(findOnScreen("world1"));
    EXPECT_TRUE(screen.settleOn("StageScene"));
    shoot("levels");
    screen.tap(listItem(1));
    // The same scene name comes up twice: here with the goals before the level, and again after
    // the level with its result.
    EXPECT_TRUE(screen.settleOn("GameResultScene"));
    shoot("goals");
    screen.tap("play");
    EXPECT_TRUE(screen.settleOn("PlayGameLayer"));
    // Without a play layer the remaining shots are skipped. The run then has fewer frames than a
    // complete one, which the frame count comparison catches.
    if (auto* play = findLayer<PlayGameLayer>()) {
        board::Move move;
        if (chooseMove(*play, move))
            swipe(env, play->candyAt(move.moverRow, move.moverColumn), play->candyAt(move.targetRow, move.targetColumn));
        env.tick(0.4);
        shoot("play");
        screen.tap(pauseButton());
        env.tick(kFrame);
        shoot("pause");
        screen.tap("resume");
        screen.settle();
        bool won = false;
        EXPECT_TRUE(playToTheEnd(env, &won));
        EXPECT_TRUE(screen.settleOn("GameResultScene"));
        shoot("result");
    }
    // Copied out because the environment, and its records with it, ends when this function
    // returns.
    run.host = env.host;
    // Preloads happen once a process (the sound manager lives until it ends): compare
    // what is played.
    for (const auto& call : env.audioCalls)
        if (call.first.rfind("preload", 0) != 0) run.audio.push_back(call);
    // Picks lines by their wording; a line that matches several of the phrases is still kept once.
    for (const std::string& line : env.logLines)
        if (line.find("not found") != std::string::npos || line.find("cannot") != std::string::npos ||
            line.find("could not") != std::string::npos)
            run.complaints.push_back(line);
    return run;
}

// Compares a run with the reference and saves its frames as PNG files under the given name. The
// count check comes first and leaves the function on a mismatch, since the loop indexes both
// lists.
void expectSameRun(const GameRun& expected, const GameRun& got, const std::string& name) {
    ASSERT_EQ(got.frames.size(), expected.frames.size());
    for (size_t i = 0; i < got.frames.size(); ++i) {
        SCOPED_TRACE(got.screens[i]);
        EXPECT_EQ(got.frames[i].width, expected.frames[i].width);
        // Every byte must match, alpha included. With equal widths, a different height shows up as
        // a different length.
        EXPECT_TRUE(got.frames[i].rgba == expected.frames[i].rgba) << "the " << got.screens[i] << " screen differs";
        // Written whether or not the frames match. The lifecycle folder must exist by now; the
        // test creates it at its start.
        engine::SdlPlatform::writePng(got.frames[i], std::string(GAME_BINARY_DIR) + "/lifecycle/" + name + "-" +
                                                          got.screens[i] + ".png");
    }
    EXPECT_EQ(got.host, expected.host);
    EXPECT_EQ(got.audio, expected.audio);
    // gtest evaluates the streamed message only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(got.complaints.empty()) << got.complaints.front();
}

// Tells whether some path ends with the given text. The length test comes first because the
// subtraction is unsigned and would wrap for a shorter path. For "a.png" and ".png" the comparison
// starts at 5 - 4 = 1.
bool asksFor(const std::set<std::string>& asked, const std::string& ending) {
    for (const std::string& path : asked)
        if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    return false;
}

}  // namespace

TEST(PackedAssets, TheGameRunsTheSameFromOneArchiveAndThroughSdlsFileReader) {
    fs::create_directories(std::string(GAME_BINARY_DIR) + "/lifecycle");
    // Installs nothing, so this run reads from the asset folder with the settings the environment
    // gives. The other two runs are measured against it, so it must itself be free of complaints.
    const GameRun reference = playThrough([] {});
    ASSERT_FALSE(reference.frames.empty());
    ASSERT_TRUE(reference.complaints.empty()) << reference.complaints.front();

    TempFolder temp;
    const std::string archive = temp.path + "/assets.pak";
    std::string error;
    ASSERT_TRUE(engine::writeAssetArchive(GAME_RESOURCES_DIR, archive, error)) << error;
    const std::string empty = temp.path + "/empty";
    fs::create_directories(empty);
    {
        SCOPED_TRACE("one archive");
        // Lives until the end of this block: the old working folder is back before the next run
        // starts and before temp is deleted.
        WorkingFolder cwd(empty);
        std::shared_ptr<WatchedSource> watched;
        const GameRun packed = playThrough([&] {
            // Mounted at a folder that is not there: only the archive can answer.
            auto pack = engine::ArchiveAssetSource::open(archive, "/packed-assets", error);
            // ASSERT leaves just this lambda, and the playthrough goes on without the archive.
            // watched is then still null, which is why it is checked again before use.
            ASSERT_NE(pack, nullptr) << error;
            watched = std::make_shared<WatchedSource>(pack);
            engine::FileUtils::getInstance()->setSearchPaths({"/packed-assets"});
            engine::FileUtils::getInstance()->setAssetSource(watched);
        });
        expectSameRun(reference, packed, "packed");
        ASSERT_NE(watched, nullptr);
        const std::set<std::string> asked = watched->asked();
        // Equal frames alone would not show where the bytes came from. Each kind of asset must
        // have been asked for at least once through the watched source.
        for (const char* kind : {".txt", ".png", ".jpg", ".plist", ".fnt", ".mp3"})
            EXPECT_TRUE(asksFor(asked, kind)) << "no " << kind << " asset was read through the archive";
        for (const std::string& path : asked) EXPECT_EQ(path.rfind("/packed-assets/", 0), 0u) << path;
    }
    {
        SCOPED_TRACE("SDL's file reader");
        // The search paths and working folder stay as in the reference run; only the reader
        // changes.
        const GameRun rwops = playThrough(
            [] { engine::FileUtils::getInstance()->setAssetSource(std::make_shared<engine::SdlAssetSource>()); });
        expectSameRun(reference, rwops, "sdl-reader");
    }
}

// ------------------------------------------------------------------ the archive itself

namespace {

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// The offset counts from the start of the file, not from the end of the index.
struct RawEntry {
    std::string name;
    uint64_t offset, size;
};

// An archive's bytes with an index exactly as given, then `tail`.
std::string rawArchive(const std::vector<RawEntry>& entries, const std::string& tail, uint32_t count = UINT32_MAX) {
    // The length is given because the literal holds zero bytes; without it the string would stop
    // after the five letters.
    std::string out("CGPAK\0\0\1", 8);
    // UINT32_MAX stands for the true number of entries, so a case that wants an absurd count has
    // to use another value, such as 0xFFFFFFFE.
    putU32(out, count == UINT32_MAX ? uint32_t(entries.size()) : count);
    for (const RawEntry& e : entries) {
        putU32(out, uint32_t(e.name.size()));
        out += e.name;
        putU64(out, e.offset);
        putU64(out, e.size);
    }
    return out + tail;
}

// The index of one entry takes 4 + name + 16 bytes after the 12-byte header.
uint64_t dataStart(const std::vector<std::string>& names) {
    // 12 is the 8-byte signature plus the 4-byte count. One entry "a.txt" gives 12 + 4 + 5 + 16 =
    // 37, and two of them give 62. Only the lengths of the names matter, so "abc" can stand for
    // any three-byte name.
    uint64_t at = 12;
    for (const std::string& n : names) at += 4 + n.size() + 16;
    return at;
}

struct HostileCase {
    const char* name;
    std::string bytes;
    const char* reason;   // part of the error
};

std::vector<HostileCase> hostileCases() {
    const uint64_t one = dataStart({"a.txt"});
    // Built by hand because rawArchive writes each name's true length, while this case needs a
    // stated length one past the limit.
    std::string lengthTooLong("CGPAK\0\0\1", 8);
    putU32(lengthTooLong, 1);
    putU32(lengthTooLong, engine::ArchiveAssetSource::kMaxNameLength + 1);
    lengthTooLong += std::string(64, 'x');
    // With "a.txt" the data starts at 37, so two bytes of tail make a file of 39. The cut at 25
    // falls four bytes into the offset field. A size of 3 ends at 40, one too far. A size of
    // UINT64_MAX added to 37 wraps to 36, and an offset of UINT64_MAX plus 2 wraps to 1; both sums
    // look as if they fit, so a plain addition would let them through.
    return {
        {"notAnArchive", "PK\3\4 something else entirely", "not an asset archive"},
        {"empty", "", "not an asset archive"},
        {"countBeyondTheFile", rawArchive({}, "", 1000000), "entry count"},
        {"countBeyondTheLimit", rawArchive({}, std::string(size_t(64), '\0'), 0xFFFFFFFEu), "entry count"},
        {"indexCutShort", rawArchive({{"a.txt", one, 2}}, "").substr(0, 25), "index ends early"},
        {"emptyName", rawArchive({{"", one, 0}}, "xx"), "bad name length"},
        {"nameTooLong", lengthTooLong, "bad name length"},
        {"climbsOut", rawArchive({{"../secret", dataStart({"../secret"}), 1}}, "x"), "unsafe name"},
        {"climbsOutInside", rawArchive({{"a/../../b", dataStart({"a/../../b"}), 1}}, "x"), "unsafe name"},
        {"absolute", rawArchive({{"/etc/passwd", dataStart({"/etc/passwd"}), 1}}, "x"), "unsafe name"},
        {"backslash", rawArchive({{"a\\b", dataStart({"a\\b"}), 1}}, "x"), "unsafe name"},
        {"nulInName", rawArchive({{std::string("a\0b", 3), dataStart({"abc"}), 1}}, "x"), "unsafe name"},
        {"emptyPart", rawArchive({{"a//b", dataStart({"a//b"}), 1}}, "x"), "unsafe name"},
        {"dotPart", rawArchive({{"a/./b", dataStart({"a/./b"}), 1}}, "x"), "unsafe name"},
        {"pastTheEnd", rawArchive({{"a.txt", one, 3}}, "xx"), "outside the file"},
        {"offsetPastTheEnd", rawArchive({{"a.txt", one + 100, 0}}, "xx"), "outside the file"},
        {"sizeWrapsAround", rawArchive({{"a.txt", one, UINT64_MAX}}, "xx"), "outside the file"},
        {"offsetWrapsAround", rawArchive({{"a.txt", UINT64_MAX, 2}}, "xx"), "outside the file"},
        {"twice", rawArchive({{"a.txt", dataStart({"a.txt", "a.txt"}), 1}, {"a.txt", dataStart({"a.txt", "a.txt"}), 1}}, "x"),
         "twice"},
    };
}

// Creates or overwrites a file with exactly these bytes. The name may include subfolders, but they
// must exist already.
std::string writeTemp(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder.path + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

}  // namespace

TEST_P(HostileArchive, IsRefusedWholeWithTheReason) {
    TempFolder temp;
    const std::string path = writeTemp(temp, "bad.pak", GetParam().bytes);
    std::string error;
    EXPECT_EQ(engine::ArchiveAssetSource::open(path, "", error), nullptr);
    // Matching the reason as well catches an archive that is refused by a different check from the
    // one its case is meant for.
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, HostileArchive, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A sparse archive of 64 GiB costs no disk, and its entry of as much lies inside it: the
// size cap refuses it at open, before any read could ask for that much memory.
TEST(AssetArchive, AnEntryPastTheSizeCapIsRefusedAtOpenEvenInsideAHugeArchive) {
    TempFolder temp;
    // Widened before the shift, since 64 << 30 does not fit a 32-bit int.
    const uint64_t huge = uint64_t(64) << 30;
    const uint64_t start = dataStart({"big.ogg"});
    const std::string path = writeTemp(temp, "sparse.pak", rawArchive({{"big.ogg", start, huge}}, ""));
    // Grows the file to 39 + 64 GiB, so the entry ends exactly at the end of the file. The bounds
    // check has nothing to object to, which leaves the size limit as the reason to refuse.
    if (::truncate(path.c_str(), off_t(start + huge)) != 0) GTEST_SKIP() << "no sparse files here";
    std::string error;
    EXPECT_EQ(engine::ArchiveAssetSource::open(path, "", error), nullptr);
    EXPECT_NE(error.find("past the limit"), std::string::npos) << error;
}

TEST(AssetArchive, KeepsEveryFileWholeAndAnswersOnlyUnderItsMount) {
    TempFolder temp;
    fs::create_directories(temp.path + "/in/sub/deeper");
    writeTemp(temp, "in/top.txt", "top");
    writeTemp(temp, "in/empty.bin", "");
    writeTemp(temp, "in/sub/deeper/binary.dat", std::string("\0\1\2\xff", 4));
    std::string error;
    ASSERT_TRUE(engine::writeAssetArchive(temp.path + "/in", temp.path + "/out.pak", error)) << error;
    auto pack = engine::ArchiveAssetSource::open(temp.path + "/out.pak", "assets", error);
    ASSERT_NE(pack, nullptr) << error;
    EXPECT_EQ(pack->entryCount(), 3u);

    // Starts with old content, so a read that appended instead of replacing would show.
    std::string bytes = "stale";
    EXPECT_TRUE(pack->read("assets/sub/deeper/binary.dat", bytes));
    EXPECT_EQ(bytes, std::string("\0\1\2\xff", 4));
    // An empty file is a successful read of no bytes; the return value, not the content, tells it
    // from a missing one.
    EXPECT_TRUE(pack->read("assets/empty.bin", bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(pack->exists("assets/top.txt"));
    // In turn: a name without the mount, another mount, a folder, a file not in the archive, a
    // path that climbs out of the mount, and no path at all. Each must also leave bytes empty, not
    // stale.
    for (const char* missing : {"top.txt", "other/top.txt", "assets/sub", "assets/nope.txt", "assets/../top.txt", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(pack->exists(missing));
        bytes = "stale";
        EXPECT_FALSE(pack->read(missing, bytes));
        EXPECT_EQ(bytes, "");
    }
    EXPECT_EQ(engine::ArchiveAssetSource::open(temp.path + "/missing.pak", "", error), nullptr);
    EXPECT_FALSE(engine::writeAssetArchive(temp.path + "/no-such-folder", temp.path + "/x.pak", error));
}

// The content begins with a zero byte and holds a newline, so a reader that stops at a terminator
// or treats the file as text would be noticed.
TEST(SdlAssetSource, ReadsFilesWholeAndRefusesWhatIsNotOne) {
    TempFolder temp;
    const std::string file = writeTemp(temp, "a.bin", std::string("\0ab\n", 4));
    const std::string empty = writeTemp(temp, "empty", "");
    engine::SdlAssetSource source;
    std::string bytes;
    EXPECT_TRUE(source.exists(file));
    EXPECT_TRUE(source.read(file, bytes));
    EXPECT_EQ(bytes, std::string("\0ab\n", 4));
    EXPECT_TRUE(source.exists(empty));
    EXPECT_TRUE(source.read(empty, bytes));
    EXPECT_EQ(bytes, "");
    // A missing file, a folder and an empty path. On Linux a folder can be opened for reading with
    // fopen, so a successful open alone does not prove there is a file.
    for (const std::string& bad : {temp.path + "/missing", temp.path, std::string()}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(source.exists(bad));
        bytes = "stale";
        EXPECT_FALSE(source.read(bad, bytes));
        EXPECT_EQ(bytes, "");
    }
}
