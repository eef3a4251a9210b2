#include "Bot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>
#include <cstdio>
#include <iostream>
#include <string>

#include "AudioTools.h"
#include "Automation.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "LevelData.h"
#include "Simulation.h"
#include "StageInfo.h"
#include "engine/Engine.h"

namespace {

std::string decimal(double value) { return automation::formatNumber(value, 3); }

std::string levelId(const AutoplayOptions& options) {
    return std::to_string(options.world) + "-" + std::to_string(options.level);
}

// The store's files for a scratch store, kept in memory: a scratch store need not
// survive a power cut, and each of the bot's games commits its records several times:
// a temporary file made, renamed over the settings file, the old one kept as the backup.
// On the disk every commit makes a new file (a third of the bot's time went to the file
// system finding room for it). Here the run's changes reach the disk once, when it is over
// (saveScratchStore): applied, under the folder's lock, on what the folder holds then, by
// the store's own write. A run killed before leaves the folder as it found it. The folder's
// lock stays a real one, so two processes on one folder still take turns.
class ScratchFiles : public engine::FileLayer {
public:
    // The folder's files as the disk holds them now.
    void take(const std::string& settingsFile) {
        std::lock_guard<std::mutex> guard(mutex_);
        files_.clear();
        settingsFile_ = settingsFile;
        const std::string folder = folderOf(settingsFile);
        for (const std::string& name : engine::FileLayer::list(folder)) {
            const std::string path = folder + name;
            std::string bytes;
            if (engine::FileLayer::kind(path) == Kind::FILE && engine::FileLayer::readWhole(path, bytes))
                files_[path] = std::move(bytes);
        }
    }

    int open(const std::string& path, int flags, int) override {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = files_.find(path);
        if (it == files_.end() && !(flags & O_CREAT)) return fail(ENOENT);
        if (it != files_.end() && (flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
        std::string& bytes = files_[path];
        if (flags & O_TRUNC) bytes.clear();
        const int fd = nextFd_++;
        open_[fd] = path;
        return fd;
    }
    long write(int fd, const void* data, size_t size) override {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        files_[it->second].append(static_cast<const char*>(data), size);
        return long(size);
    }
    int fsync(int fd) override { return 0; }
    int close(int fd) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return open_.erase(fd) ? 0 : fail(EBADF);
    }
    int rename(const std::string& from, const std::string& to) override {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = files_.find(from);
        if (it == files_.end()) return fail(ENOENT);
        std::string bytes = std::move(it->second);
        files_.erase(it);
        files_[to] = std::move(bytes);
        return 0;
    }
    int fsyncFolder(const std::string&) override { return 0; }
    bool readWhole(const std::string& path, std::string& out) override {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = files_.find(path);
        if (it == files_.end()) {
            errno = ENOENT;
            return false;
        }
        out = it->second;
        return true;
    }
    bool exists(const std::string& path) override { return kind(path) != Kind::NONE; }
    int unlink(const std::string& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return files_.erase(path) ? 0 : fail(ENOENT);
    }
    Kind kind(const std::string& path) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (files_.count(path)) return Kind::FILE;
        }
        // A folder or the like in the way is still the disk's; a file there is one of ours
        // that went.
        const Kind onDisk = engine::FileLayer::kind(path);
        return onDisk == Kind::FILE ? Kind::NONE : onDisk;
    }
    std::vector<std::string> list(const std::string& folder) override {
        std::lock_guard<std::mutex> guard(mutex_);
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        std::vector<std::string> names;
        for (const auto& file : files_)
            if (file.first.compare(0, prefix.size(), prefix) == 0 && file.first.find('/', prefix.size()) == std::string::npos)
                names.push_back(file.first.substr(prefix.size()));
        return names;
    }

private:
    static std::string folderOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    static int fail(int error) {
        errno = error;
        return -1;
    }

private:

    std::mutex mutex_;
    std::map<std::string, std::string> files_;   // by full path
    std::map<int, std::string> open_;            // descriptor -> path
    int nextFd_ = 1 << 20;                       // far from the process's real descriptors
    std::string settingsFile_;
};

ScratchFiles& scratchFiles() {
    static ScratchFiles* files = new ScratchFiles();   // never destroyed: the store may outlive statics
    return *files;
}

}  // namespace

engine::FileLayer* scratchStoreFiles() {
    scratchFiles().take(engine::UserDefault::getFilePath());
    engine::UserDefault::keepUnpublished(true);
    return &scratchFiles();
}

bool saveScratchStore() {
    // Another process may have written the folder during the run: its writes stay, and
    // the run's changes (the same operations, a win raised, never lowered) go on top.
    engine::UserDefault::setFileLayer(nullptr);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    size_t count = 0;
    const bool stored = store->rebaseOnFile(count);
    if (stored) store->forgetPublished(count);
    engine::UserDefault::keepUnpublished(false);
    if (!stored) engine::logWarning("bot: the settings of the run could not be written to %s", engine::UserDefault::getFilePath().c_str());
    return stored;
}

void prepareAutoplayProcess() {
    engine::TextureCache::getInstance()->setPixelsSkipped(true);
    engine::AudioEngine::setDevice(nullptr);
}

namespace {

std::string resultLine(const AutoplayOptions& options, int run, const bot::RunResult& r) {
    std::string line = "{\"level\":\"" + levelId(options) + "\",\"run\":" + std::to_string(run + 1) +
                       ",\"won\":" + (r.won ? "true" : "false") + ",\"stars\":" + std::to_string(r.stars) +
                       ",\"score\":" + std::to_string(r.score) + ",\"moves_used\":" + std::to_string(r.movesUsed) +
                       ",\"moves_left\":" + std::to_string(r.movesLeft) + ",\"turns\":" + std::to_string(r.turns) +
                       ",\"goalless_turns\":" + std::to_string(r.goallessTurns) +
                       ",\"virtual_s\":" + decimal(r.virtualSeconds);
    if (!r.finished) line += ",\"stuck\":true";
    if (!r.invariantFailure.empty()) line += ",\"invariant\":" + automation::jsonEscape(r.invariantFailure);
    return line + "}";
}

std::string summaryLine(const AutoplayOptions& options, int wins, double wall) {
    return "{\"level\":\"" + levelId(options) + "\",\"runs\":" + std::to_string(options.runs) +
           ",\"wins\":" + std::to_string(wins) + ",\"win_rate\":" + decimal(double(wins) / options.runs) +
           ",\"wall_s\":" + decimal(wall) + "}";
}

bool checkRunOptions(const AutoplayOptions& options) {
    if (options.runs < 1) {
        std::fprintf(stderr, "game: --runs must be at least 1\n");
        return false;
    }
    if (!engine::FileUtils::getInstance()->isFileExist(levelFileName(options.world, options.level))) {
        std::fprintf(stderr, "game: there is no level file %s\n", levelFileName(options.world, options.level).c_str());
        return false;
    }
    return true;
}

}  // namespace

int runSimulation(const AutoplayOptions& options) {
    if (!checkRunOptions(options)) return 2;
    LevelRecord record;
    getLevel(options.world, options.level, record);
    const board::LevelStart level = board::levelStartOf(record);
    const long long firstSeed = options.firstSeed >= 0 ? options.firstSeed : (long long)engine::Clock::nowSeconds();
    // A won game is stored as the play screen stores it, so a data folder ends as the
    // full game's games would leave it.
    if (options.scratchStore) engine::UserDefault::setFileLayer(scratchStoreFiles());
    bool broken = false;
    const auto wallStart = std::chrono::steady_clock::now();
    int wins = 0;
    std::string out;
    for (int run = 0; run < options.runs; ++run) {
        // The seed the game's clock would give the run's play screen (see runAutoplay).
        const board::SimulatedGame game = board::simulateGame(level, long(firstSeed + run));
        bot::RunResult r;
        static_cast<board::GameOutcome&>(r) = game;
        r.started = true;
        r.finished = game.finished;
        r.virtualSeconds = game.virtualSeconds();
        if (r.won) {
            ++wins;
            saveWonLevel(options.world, options.level, r.stars, r.score);
        }
        out += resultLine(options, run, r);
        out += '\n';
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << out << summaryLine(options, wins, wall) << std::endl;
    if (options.scratchStore) {
        if (!saveScratchStore()) broken = true;
        engine::UserDefault::setFileLayer(nullptr);
    }
    return broken ? 1 : 0;
}

int runAutoplay(const AutoplayOptions& options) {
    if (!checkRunOptions(options)) return 2;
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("candy1.png")) GameApp::loadBoardAtlases();
    AudioTools::getInstance();

    if (options.scratchStore) engine::UserDefault::setFileLayer(scratchStoreFiles());
    // The bot's games are never drawn.
    engine::Director* director = engine::Director::getInstance();
    const bool picturesWereSkipped = director->arePicturesSkipped();
    director->setPicturesSkipped(true);
    const bool clockWasFixed = engine::Clock::isFixed();
    const long long firstSeed = options.firstSeed >= 0 ? options.firstSeed : (long long)engine::Clock::nowSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    int wins = 0;
    bool broken = false;
    for (int run = 0; run < options.runs; ++run) {
        // Each run's seed is the first seed plus its index, so any run can be replayed alone.
        engine::Clock::fix(firstSeed + run);
        const bot::RunResult r = bot::playLevel(options.world, options.level);
        if (r.won) ++wins;
        if (!r.invariantFailure.empty()) broken = true;
        std::cout << resultLine(options, run, r) << std::endl;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << summaryLine(options, wins, wall) << std::endl;
    if (!clockWasFixed) engine::Clock::unfix();
    if (options.scratchStore) {
        if (!saveScratchStore()) broken = true;
        engine::UserDefault::setFileLayer(nullptr);
    }
    engine::Director::getInstance()->setPicturesSkipped(picturesWereSkipped);
    return broken ? 1 : 0;
}
