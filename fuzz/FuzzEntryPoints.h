#pragma once
// What each fuzz target does with one input, shared with the regression suite
// (tests/robust), which replays every kept crash and every seed through the same code.
//
// Each entry point feeds the bytes to one reader of untrusted text and then checks what
// the reader promises beyond "no memory error": defined cells, sane glyphs, frames inside
// their texture, records that read back the same, one JSON reply per command. A broken
// promise aborts, so libFuzzer keeps the input as a crash.
#include <pugixml.hpp>
#include <json/json.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Automation.h"
#include "BoardCommands.h"
#include "GameApp.h"
#include "HeadlessSession.h"
#include "LevelData.h"
#include "PlayGameLayer.h"
#include "StageInfo.h"
#include "engine/AssetArchive.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/FileUtils.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace fuzzing {

// A broken promise: says which and stops, so the fuzzer (or the test) reports it.
[[noreturn]] inline void broken(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Log lines are formatted as usual but go nowhere: a fuzzer logs millions of them. Set
// for every input, since a game made and dropped in between puts the default sink back.
inline void quietLog() {
    engine::setLogQuiet(true);
    engine::setLogSink([](const std::string&) {});
}

// --- level files --------------------------------------------------------------------

inline void levelReader(const std::string& text) {
    quietLog();
    constexpr int kUntouched = -123456789;
    TileMap map;
    for (auto& row : map)
        for (int& cell : row) cell = kUntouched;
    LevelText::tileMap(text, map);
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardColumns; ++c)
            if (map[r][c] == kUntouched) broken("level", "cell left undefined");

    std::vector<GoalRecord> candy, cells, keys;
    LevelText::target(text, candy, cells, keys);
    for (const GoalRecord& g : candy)
        if (g.size() != 2 || !g.count("candy_type") || !g.count("collects")) broken("level", "odd candy goal");
    for (const GoalRecord& g : cells)
        if (g.size() != 2 || !g.count("map_type") || !g.count("collects")) broken("level", "odd cell goal");
    for (const GoalRecord& g : keys)
        if (g.size() != 1 || !g.count("collects")) broken("level", "odd key goal");
    LevelText::moves(text);
}

// --- atlas lists ----------------------------------------------------------------------

inline void plistReader(const std::string& text) {
    quietLog();
    static engine::Texture2D* texture = [] {
        engine::Image image;
        image.width = 64;
        image.height = 32;
        image.rgba.assign(size_t(image.width) * image.height * 4, 0xff);
        engine::Texture2D* t = engine::Texture2D::createWithImage(image);
        t->retain();
        return t;
    }();
    engine::SpriteFrameCache cache;
    cache.addSpriteFramesWithText(text, texture, "fuzz.plist");
    if (cache.frameCount() > 0) {
        // Every frame the cache took must lie inside the texture, turned or not.
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        for (pugi::xpath_node key : doc.select_nodes("//key")) {
            const engine::SpriteFrame* f = cache.getSpriteFrameByName(key.node().child_value());
            if (!f) continue;
            const engine::Rect& r = f->getRect();
            const float w = f->isRotated() ? r.size.height : r.size.width;
            const float h = f->isRotated() ? r.size.width : r.size.height;
            if (r.origin.x < 0 || r.origin.y < 0 || w <= 0 || h <= 0 || r.origin.x + w > 64 || r.origin.y + h > 32)
                broken("plist", std::string("frame outside its texture: ") + key.node().child_value());
        }
    }
    cache.removeSpriteFrames();
    engine::AutoreleasePool::instance().drain();
}

// --- bitmap fonts -----------------------------------------------------------------------

inline void fontReader(const std::string& text) {
    quietLog();
    auto font = engine::BMFontConfiguration::parse(text, "fonts/fuzz.fnt");
    if (!font) return;
    if (font->lineHeight <= 0 || font->scaleW <= 0 || font->scaleH <= 0) broken("font", "usable font without metrics");
    if (font->pageFiles.empty()) broken("font", "usable font without pages");
    int previous = -1;
    for (const auto& g : font->glyphs) {
        if (g.id <= previous) broken("font", "glyphs not sorted by id");
        previous = g.id;
        if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0) broken("font", "glyph with a negative rectangle");
        if (long(g.x) + g.width > font->scaleW || long(g.y) + g.height > font->scaleH)
            broken("font", "glyph outside its page");
        if (g.page < 0 || size_t(g.page) >= font->pageFiles.size() || font->pageFiles[size_t(g.page)].empty())
            broken("font", "glyph on a page that does not exist");
        if (font->find(g.id) != &g) broken("font", "glyph not found by its id");
    }
}

// --- pictures --------------------------------------------------------------------------

// A picture file, loaded as a screen loads one: through the asset search path and the
// texture cache. A picture that loads is as big as its pixels, and never bigger than the
// engine draws.
inline void imageDecoder(const std::string& bytes) {
    quietLog();
    // A scratch folder of this process, removed again when it exits.
    static const struct Scratch {
        std::string path = "/tmp/fuzz-image-" + std::to_string(getpid());
        Scratch() { mkdir(path.c_str(), 0700); }
        ~Scratch() {
            std::remove((path + "/picture.png").c_str());
            rmdir(path.c_str());
        }
    } scratch;
    const std::string& folder = scratch.path;
    {
        FILE* f = std::fopen((folder + "/picture.png").c_str(), "wb");
        if (!f) broken("image", "cannot write the picture to " + folder);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    engine::FileUtils::getInstance()->setSearchPaths({folder});
    engine::TextureCache cache;   // a fresh cache: the same name must be decoded again
    if (engine::Texture2D* t = cache.addImage("picture.png")) {
        const engine::Image& image = t->getImage();
        if (!image.valid() || image.width != t->getPixelsWide() || image.height != t->getPixelsHigh())
            broken("image", "a texture whose pixels do not match its size");
        if (static_cast<long long>(image.width) * image.height > 4096LL * 4096LL)
            broken("image", "a picture past the pixel limit");
    }
    cache.removeAllTextures();
    engine::AutoreleasePool::instance().drain();
}

// --- stored settings ----------------------------------------------------------------------

// The store over in-memory files, made afresh for each input.
class MemoryStore {
public:
    static constexpr const char* kPath = "/memory/settings.dat";
    MemoryStore() {
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFileLayer(&files);
        engine::UserDefault::setFilePath(kPath);
    }
    ~MemoryStore() {
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setFileLayer(nullptr);
        engine::UserDefault::setFilePath("");
    }
    engine::UserDefault* restart() {
        engine::UserDefault::destroyInstance();
        return engine::UserDefault::getInstance();
    }
    harness::MemoryFileLayer files;
};

// Progress records: the input's lines are the stored texts of the first levels of world
// 1, and its last line that of the last level of worlds 1 and 2 (which open the next
// worlds). Every reader must cope, and a record read and written back must read the
// same again.
inline void progressReader(const std::string& text) {
    quietLog();
    constexpr int kLevels = 8;
    MemoryStore store;
    engine::UserDefault* settings = store.restart();
    const std::vector<std::string> records = split(text, "\n");
    const int count = int(records.size() < size_t(kLevels) ? records.size() : size_t(kLevels));
    for (int level = 1; level <= count; ++level)
        settings->setStringForKey("stage_1_" + std::to_string(level), records[size_t(level - 1)]);
    settings->setStringForKey("stage_1_30", records.back());
    settings->setStringForKey("stage_2_40", records.back());

    const int stars = getWorldStarCount(1);
    if (stars < 0) broken("progress", "negative star count");
    if (worldUnLocked(2) != worldUnLocked(3)) broken("progress", "the same record opens one world and not the other");
    for (int level = 1; level <= count; ++level) {
        const StageInfo first = getStageInfo(1, level);
        if (first.world != 1 || first.level != level) broken("progress", "record names another level");
        if (first.stars < 0 || first.state < 0 || first.bestScore < 0) broken("progress", "negative field");
        if (getBestScore(1, level) != first.bestScore) broken("progress", "best score differs between readers");
        saveStageLevel(first);
        const StageInfo again = getStageInfo(1, level);
        if (again.stars != first.stars || again.state != first.state || again.bestScore != first.bestScore)
            broken("progress", "record reads differently once written back");
    }
}

// --- asset archives -----------------------------------------------------------------

// An asset archive, as a phone or a port would ship it: refused whole, or every entry it
// lists has a safe name, reads back whole at its size, and nothing outside its mount is
// found. The bytes go to a file first, since an archive is read from one.
inline void archiveReader(const std::string& bytes) {
    quietLog();
    static const std::string path = "/tmp/fuzz-archive-" + std::to_string(getpid()) + ".pak";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) broken("fuzz_archive", "cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string error;
    auto pack = engine::ArchiveAssetSource::open(path, "m", error);
    if (!pack) {
        if (error.empty()) broken("fuzz_archive", "refused without a reason");
        return;
    }
    uint64_t total = 0;
    for (const std::string& name : pack->entryNames()) {
        if (!engine::isSafeAssetName(name)) broken("fuzz_archive", "an unsafe name was let in: " + name);
        std::string data;
        if (!pack->exists("m/" + name) || !pack->read("m/" + name, data))
            broken("fuzz_archive", "a listed entry cannot be read: " + name);
        if (pack->exists(name) || pack->exists("m/../" + name)) broken("fuzz_archive", "found outside its mount: " + name);
        total += data.size();
    }
    // Entries may share bytes, but none reaches past the file.
    if (pack->entryCount() > 0 && total > uint64_t(pack->entryCount()) * bytes.size())
        broken("fuzz_archive", "entries larger than the file");
}

// The same input as the temporary file a killed write left beside a good file and its
// backup: the store starts with the newest complete state, which is the good file unless
// the input itself is one (then it becomes the file, byte for byte), and no temporary file
// stays behind.
inline void leftoverTemporaryFile(const std::string& bytes) {
    const std::string main = MemoryStore::kPath;
    const std::string temp = main + ".7.tmp";
    MemoryStore store;
    engine::UserDefault* settings = store.restart();
    settings->setStringForKey("k", "good");
    settings->setStringForKey("k", "newer");
    const std::string good = store.files.files[main];
    store.files.files[temp] = bytes;

    settings = store.restart();
    const std::string k = settings->getStringForKey("k", "");
    if (store.files.exists(temp)) broken("settings", "a temporary file stayed behind after a start");
    const std::string& now = store.files.files[main];
    if (now == good ? k != "newer" : now != bytes)
        broken("settings", "the state in use is neither the good file nor the recovered temporary file");
    settings->setStringForKey("probe", "written");
    settings = store.restart();
    if (settings->getStringForKey("probe", "") != "written" || settings->getStringForKey("k", "") != k)
        broken("settings", "a write after a recovery did not survive a restart");
}

// The settings file itself: the input is the file found at start-up (or its backup, or
// the file with a good backup beside it, by the first byte). Whatever it holds, the
// store starts, keeps what it cannot read aside byte for byte, and a value written then
// reads back after a restart.
inline void settingsReader(const std::string& bytes) {
    quietLog();
    const int variant = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 3;
    const std::string main = MemoryStore::kPath;
    const std::string backup = main + ".bak";
    MemoryStore store;
    if (variant == 2) {
        engine::UserDefault* settings = store.restart();
        settings->setStringForKey("k", "good");
        settings->setStringForKey("k", "newer");   // "good" is the backup now
    }
    store.files.files[variant == 1 ? backup : main] = bytes;

    engine::UserDefault* settings = store.restart();
    const std::string k = settings->getStringForKey("k", "");
    const std::string& placed = variant == 1 ? backup : main;
    if (!store.files.exists(placed)) {
        bool kept = false;
        for (const auto& file : store.files.files)
            if (file.first.find(".damaged-") != std::string::npos && file.second == bytes) kept = true;
        if (!kept) broken("settings", "an unreadable file was not kept aside as it was");
        if (variant == 2 && k != "good") broken("settings", "the good backup was not used");
    } else if (store.files.files[placed] != bytes) {
        broken("settings", "a file read at start-up was changed");
    }

    settings->setStringForKey("probe", "written");
    settings->setIntegerForKey("number", -42);
    settings = store.restart();
    if (settings->getStringForKey("probe", "") != "written" || settings->getIntegerForKey("number", 0) != -42)
        broken("settings", "a value written after start-up did not survive a restart");
    if (settings->getStringForKey("k", "") != k) broken("settings", "an old value changed across a restart");
    leftoverTemporaryFile(bytes);
}


// --- automation commands ----------------------------------------------------------------

// A headless game with the board commands on a play screen. The fuzzer
// keeps one for the whole process and goes on with the screen the inputs before left
// (rebuilding it costs more than most inputs), so a crash may need the inputs before
// it; the regression suite replays each kept input on a fresh screen.
class CommandGame {
public:
    CommandGame() : game_(setup()) {
        registerBoardCommands();
        GameApp::loadBoardAtlases();
        rebuild();
    }

    void begin(bool fresh) {
        if (fresh || needsRebuild()) rebuild();
    }

private:
    static constexpr int kInputsPerScreen = 2000;
    static constexpr size_t kMaxSettingsBytes = 16 * 1024;

    static harness::HeadlessSession::Options setup() {
        quietLog();
        harness::HeadlessSession::Options options = harness::HeadlessSession::inMemory();
        options.kept = 200;   // a fuzzer logs millions of lines
        return options;
    }
    bool needsRebuild() {
        engine::Director* director = engine::Director::getInstance();
        PlayGameLayer* play = PlayGameLayer::current();
        if (++inputs_ >= kInputsPerScreen || !play || play->getIsGameOver() || director->getSceneStackSize() != 1 ||
            director->isInTransition() || director->getRunningScene() != play->getParent())
            return true;
        const auto& files = game_.memoryFiles()->files;
        auto settings = files.find(harness::HeadlessSession::kMemorySettings);
        return settings != files.end() && settings->second.size() > kMaxSettingsBytes;
    }
    void rebuild() {
        inputs_ = 0;
        engine::Director* director = engine::Director::getInstance();
        // Let whatever the last input queued or started run out first: input, a fade, a
        // pushed pause overlay.
        while (director->isInTransition()) director->finishTransition();
        game_.frame();
        for (int i = 0; i < 4 && director->getSceneStackSize() > 1; ++i) {
            director->popScene();
            game_.frame();
        }
        // The store starts empty again too: keys set by earlier inputs would pile up.
        engine::UserDefault::destroyInstance();
        game_.memoryFiles()->files.clear();
        engine::Clock::fix(1700000000);
        // A full board with moves and goals that last: a level that ended after twenty
        // swaps would have the fuzzer rebuild it all the time.
        PlayGameLayer::BoardSetup board;
        board.useLevelGoals = false;
        board.moves = 1000000;
        board.candyGoals = {{{"candy_type", 2}, {"collects", 1000000}}};
        board.keyGoals = {{{"collects", 1000000}}};
        engine::Scene* play = engine::Scene::create();
        play->addChild(PlayGameLayer::createForTest(1, 1, board));
        if (director->getRunningScene())
            director->replaceScene(play);
        else
            director->runWithScene(play);
        game_.frame();
        while (director->isInTransition()) director->finishTransition();
        game_.frame();
    }
    harness::HeadlessSession game_;
    int inputs_ = 0;
};

inline std::string firstWord(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The input is a script: one command a line, as the game's --stdin reads it. Time is
// kept short (a fuzzer that found "wait 3600" would play an hour per input): waits of
// more than a frame are left out and one "quiet" runs per input. "quit" and "shot"
// would end the run or write files, and a well-formed "key back" would leave the play
// screen for the menus (the soak and the robust suite walk those), so they are left
// out too. With `freshGame` the input starts on a new play screen with empty settings.
inline void commandParser(const std::string& script, CommandGame& game, bool freshGame) {
    constexpr size_t kMaxLines = 64;
    constexpr double kMaxWait = 1.0 / 30.0;   // seconds of game time per wait
    game.begin(freshGame);
    bool quietRan = false;
    size_t start = 0;
    for (size_t n = 0; n < kMaxLines && start < script.size(); ++n) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        const std::string line = script.substr(start, end - start);
        start = end + 1;
        const std::string name = firstWord(line);
        if (name == "quit" || name == "shot") continue;
        if (name == "key" && line.find("back") != std::string::npos) continue;
        if (name == "quiet") {
            if (quietRan) continue;
            quietRan = true;
        }
        if (name == "wait") {
            std::string rest = line.substr(line.find("wait") + 4);
            size_t a = rest.find_first_not_of(" \t"), b = rest.find_last_not_of(" \t\r");
            double seconds = 0;
            if (a != std::string::npos &&
                automation::parseFloat(rest.substr(a, b - a + 1), 0.0, 3600.0, seconds) && seconds > kMaxWait)
                continue;
        }
        const std::string reply = automation::execute(line);
        static const std::unique_ptr<Json::CharReader> reader = [] {
            Json::CharReaderBuilder builder;
            builder["strictRoot"] = true;
            return std::unique_ptr<Json::CharReader>(builder.newCharReader());
        }();
        Json::Value value;
        std::string errors;
        if (reply.find('\n') != std::string::npos ||
            !reader->parse(reply.data(), reply.data() + reply.size(), &value, &errors) || !value.isObject() ||
            !value["ok"].isBool() || (!value["ok"].asBool() && !value["error"].isString()))
            broken("commands", "not one JSON reply line with \"ok\": " + reply.substr(0, 200));
    }
}

}  // namespace fuzzing
