// The game with no screen against the game on its screen: the bot's turns per second of
// CPU time over every shipped level, simulated (board::simulateGame) and as
// `game --autoplay` plays them (bot::playLevel on a headless play screen readied as the
// autoplay process readies it, invariants checked after each pass). Both play the same
// games from the same seeds.
#include <benchmark/benchmark.h>

#include <vector>

#include "Bot.h"
#include "BotPlayer.h"
#include "GameApp.h"
#include "HeadlessSession.h"
#include "LevelData.h"
#include "Simulation.h"
#include "engine/Engine.h"

namespace {

struct ShippedLevel {
    int world = 0, level = 0;
    board::LevelStart start;
};

harness::HeadlessSession& session() {
    static harness::HeadlessSession* game = [] {
        auto* s = new harness::HeadlessSession();
        // As game --autoplay --data-dir runs: image sizes only, the silent device, the
        // store's files kept in memory.
        prepareAutoplayProcess();
        engine::UserDefault::setFileLayer(scratchStoreFiles());
        GameApp::loadBoardAtlases();
        return s;
    }();
    return *game;
}

const std::vector<ShippedLevel>& shippedLevels() {
    static const std::vector<ShippedLevel> levels = [] {
        session();
        std::vector<ShippedLevel> out;
        for (int world = 1; world <= kWorldCount; ++world) {
            for (int level = 1; level <= getWorldStageCount(world); ++level) {
                if (!engine::FileUtils::getInstance()->isFileExist(levelFileName(world, level))) continue;
                LevelRecord record;
                getLevel(world, level, record);
                out.push_back(ShippedLevel{world, level, board::levelStartOf(record)});
            }
        }
        return out;
    }();
    return levels;
}

// One game per iteration, level after level, each from its own seed.
void BM_SimulatedBotOnShippedLevels(benchmark::State& state) {
    const auto& levels = shippedLevels();
    if (levels.empty()) {
        state.SkipWithError("no level files");
        return;
    }
    int64_t turns = 0, games = 0;
    for (auto _ : state) {
        const ShippedLevel& l = levels[size_t(games) % levels.size()];
        const board::SimulatedGame game = board::simulateGame(l.start, long(1700000000 + games));
        turns += game.turns;
        ++games;
    }
    state.counters["turns_per_s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedBotOnShippedLevels)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_AutoplayBotOnShippedLevels(benchmark::State& state) {
    const auto& levels = shippedLevels();
    if (levels.empty()) {
        state.SkipWithError("no level files");
        return;
    }
    engine::Director::getInstance()->setPicturesSkipped(true);   // as --autoplay plays
    int64_t turns = 0, games = 0;
    for (auto _ : state) {
        const ShippedLevel& l = levels[size_t(games) % levels.size()];
        engine::Clock::fix(1700000000 + games);
        const bot::RunResult run = bot::playLevel(l.world, l.level);
        turns += run.turns;
        ++games;
    }
    engine::Director::getInstance()->setPicturesSkipped(false);
    state.counters["turns_per_s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayBotOnShippedLevels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
