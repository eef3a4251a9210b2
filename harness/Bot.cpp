#include "Bot.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "AudioTools.h"
#include "Automation.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "LevelData.h"
#include "engine/Engine.h"

namespace {

std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string levelId(const AutoplayOptions& options) {
    return std::to_string(options.world) + "-" + std::to_string(options.level);
}

// The store's file operations without the flushes to the disk: a scratch store need
// not survive a power cut, and flushing after every game costs more than the game. The
// old file goes before the new one takes its name: renaming over a file makes the file
// system write the new one out at once, as good as a flush.
class UnflushedFiles : public engine::FileLayer {
public:
    int fsync(int) override { return 0; }
    int fsyncFolder(const std::string&) override { return 0; }
    int rename(const std::string& from, const std::string& to) override {
        ::unlink(to.c_str());
        return engine::FileLayer::rename(from, to);
    }
};

}  // namespace

engine::FileLayer* scratchStoreFiles() {
    static UnflushedFiles unflushed;
    return &unflushed;
}

void prepareAutoplayProcess() {
    engine::TextureCache::getInstance()->setPixelsSkipped(true);
    engine::AudioEngine::setDevice(nullptr);
}

int runAutoplay(const AutoplayOptions& options) {
    if (options.runs < 1) {
        std::fprintf(stderr, "game: --runs must be at least 1\n");
        return 2;
    }
    if (!engine::FileUtils::getInstance()->isFileExist(levelFileName(options.world, options.level))) {
        std::fprintf(stderr, "game: there is no level file %s\n", levelFileName(options.world, options.level).c_str());
        return 2;
    }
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
        std::string line = "{\"level\":\"" + levelId(options) + "\",\"run\":" + std::to_string(run + 1) +
                           ",\"won\":" + (r.won ? "true" : "false") + ",\"stars\":" + std::to_string(r.stars) +
                           ",\"score\":" + std::to_string(r.score) + ",\"moves_used\":" + std::to_string(r.movesUsed) +
                           ",\"moves_left\":" + std::to_string(r.movesLeft) + ",\"turns\":" + std::to_string(r.turns) +
                           ",\"goalless_turns\":" + std::to_string(r.goallessTurns) +
                           ",\"virtual_s\":" + decimal(r.virtualSeconds);
        if (!r.finished) line += ",\"stuck\":true";
        if (!r.invariantFailure.empty()) {
            line += ",\"invariant\":" + automation::jsonEscape(r.invariantFailure);
            broken = true;
        }
        std::cout << line << "}" << std::endl;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << "{\"level\":\"" << levelId(options) << "\",\"runs\":" << options.runs << ",\"wins\":" << wins
              << ",\"win_rate\":" << decimal(double(wins) / options.runs) << ",\"wall_s\":" << decimal(wall) << "}"
              << std::endl;
    if (!clockWasFixed) engine::Clock::unfix();
    if (options.scratchStore) engine::UserDefault::setFileLayer(nullptr);
    engine::Director::getInstance()->setPicturesSkipped(picturesWereSkipped);
    return broken ? 1 : 0;
}
