/*
 * Measures how long the game takes to update and to draw a frame while the bot plays real levels.
 * A frame observer set on the automation interface draws after each tick and stores two times per
 * frame, and runFrameBench starts game after game until enough frames are collected. The samples
 * then become percentiles in one JSON line.
 */
#include "FrameBench.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "AudioTools.h"
#include "Automation.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "LevelData.h"
#include "engine/Engine.h"
#include "engine/SdlPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which `share` of the samples lie (nearest rank).
double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    // Adding just under 1 rounds a fraction up but leaves a whole rank alone: 0.99 of 250 samples
    // is 247.5 and gives rank 248, 0.5 of 4 gives rank 2. The clamp below keeps the index inside
    // the samples.
    size_t rank = size_t(share * double(samples.size()) + 0.999999);
    rank = std::min(std::max<size_t>(rank, 1), samples.size());
    return samples[rank - 1];
}

}  // namespace

double peakResidentMegabytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;   // Linux reports kilobytes
}

// Returns 2 when the level file does not exist, 1 when the level cannot be built and 0 once the
// line is printed.
int runFrameBench(const FrameBenchOptions& options) {
    if (!engine::FileUtils::getInstance()->isFileExist(levelFileName(options.world, options.level))) {
        std::fprintf(stderr, "game: there is no level file %s\n", levelFileName(options.world, options.level).c_str());
        return 2;
    }
    // Loaded before the first timestamp, so the cost stays out of the measured frames.
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("candy1.png")) GameApp::loadBoardAtlases();
    AudioTools::getInstance();
    engine::Director* director = engine::Director::getInstance();

    std::vector<double> update, draw;
    update.reserve(size_t(options.frames));
    draw.reserve(size_t(options.frames));
    // A frame's update is the time since the previous frame was drawn: the tick and
    // whatever the bot thought before it.
    Clock::time_point frameStart = Clock::now();
    automation::setFrameObserver([&] {
        // The last game plays on to its end after the quota is reached; its further frames are
        // neither drawn nor timed.
        if ((long long)draw.size() >= options.frames) return;
        const Clock::time_point drawStart = Clock::now();
        director->drawFrame();
        const Clock::time_point drawEnd = Clock::now();
        update.push_back(milliseconds(drawStart - frameStart));
        draw.push_back(milliseconds(drawEnd - drawStart));
        // Read again after the samples are stored, so that storing them is not charged to the next
        // update.
        frameStart = Clock::now();
    });
    const long long firstSeed = (long long)engine::Clock::nowSeconds();
    int games = 0;
    while ((long long)draw.size() < options.frames) {
        // Each game gets a clock one second later than the one before, and with it another seed
        // for the board.
        engine::Clock::fix(firstSeed + games);
        // Leaves out the time since the previous game's last frame, but building the level counts
        // towards the first frame's update.
        frameStart = Clock::now();
        bot::RunOptions run;
        run.checkInvariants = false;
        run.stepByEvents = false;   // every frame drawn and timed
        const bot::RunResult result = bot::playLevel(options.world, options.level, run);
        ++games;
        if (!result.started) {
            std::fprintf(stderr, "game: level %d-%d could not be built\n", options.world, options.level);
            // The observer refers to local variables, so it has to go on every way out of this
            // function.
            automation::setFrameObserver(nullptr);
            return 1;
        }
    }
    automation::setFrameObserver(nullptr);

    // The renderer that drew: SDL's name for it ("software" headless and for the software
    // renderer in a window, "opengl", ...), or "none" when nothing drew.
    engine::SdlPlatform* platform = engine::SdlPlatform::getInstance();
    std::string renderer = platform ? platform->rendererName() : "";
    if (renderer.empty()) renderer = "none";
    std::printf("{\"frames\":%lld,\"update_ms_p50\":%.3f,\"update_ms_p99\":%.3f,\"draw_ms_p50\":%.3f,"
                "\"draw_ms_p99\":%.3f,\"peak_rss_mb\":%.1f,\"renderer\":%s}\n",
                options.frames, percentile(update, 0.5), percentile(update, 0.99), percentile(draw, 0.5),
                percentile(draw, 0.99), peakResidentMegabytes(), automation::jsonEscape(renderer).c_str());
    std::fflush(stdout);
    return 0;
}
