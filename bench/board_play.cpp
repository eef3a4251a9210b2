// The play screen at work, headless: one clearing pass with blasts and refill on a busy
// board, and whole levels played by the bot (turns per second of wall time).
#include <benchmark/benchmark.h>

#include <string>

#include "BotPlayer.h"
#include "Candy.h"
#include "GameApp.h"
#include "HeadlessSession.h"
#include "LevelData.h"
#include "PlayGameLayer.h"
#include "engine/Engine.h"

using namespace board;

namespace {

// A fresh headless game (stored settings in a scratch folder, the clock fixed) with the
// board atlases loaded. The one before it goes first.
void setUpGame() {
    static harness::HeadlessSession* game = nullptr;
    delete game;
    game = new harness::HeadlessSession();
    GameApp::loadBoardAtlases();
}

// Rows of fours and fives and crossings all over the board: most pieces go in one pass.
PlayGameLayer::BoardSetup busyBoard() {
    PlayGameLayer::BoardSetup setup;
    const char* rows[kRows] = {
        // top row first
        "11112345", "23451234", "55555612", "34612346", "34612346",
        "34612346", "62226222", "45134513", "33332111",
    };
    for (int i = 0; i < kRows; ++i)
        for (int c = 0; c < kColumns; ++c) setup.candies[kRows - 1 - i][c] = rows[i][c] - '0';
    setup.cells[4][4] = kCellDonut;
    setup.cells[2][6] = 4;
    setup.cells[6][1] = kCellHole;
    setup.useLevelGoals = false;
    setup.candyGoals = {{{"candy_type", 3}, {"collects", 500}}};
    setup.mapGoals = {{{"map_type", 5}, {"collects", 9}}, {{"map_type", 2}, {"collects", 9}}};
    return setup;
}

// Argument 1: as the bot plays, with the pictures nobody sees left out.
void BM_ClearingPassOnBusyBoard(benchmark::State& state) {
    setUpGame();
    engine::Director::getInstance()->setPicturesSkipped(state.range(0) == 1);
    const PlayGameLayer::BoardSetup setup = busyBoard();
    int cleared = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The set-up's own first turn-loop step would clear the lines: build without it by
        // laying the lines down after the set-up.
        PlayGameLayer::BoardSetup quiet = setup;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) quiet.candies[r][c] = (c + 2 * r) % kCandyKinds + 1;
        engine::RefPtr<PlayGameLayer> screen(PlayGameLayer::createForTest(1, 1, quiet));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (isOrdinaryCandy(screen->candyAt(r, c)->getCandyType()))
                    screen->putPiece(r, c, setup.candies[r][c]);
        state.ResumeTiming();

        benchmark::DoNotOptimize(screen->check());
        screen->doEliminateAction();

        state.PauseTiming();
        cleared += screen->getScore() > 0;
        screen.reset();
        engine::Director::getInstance()->tick(1.f / 30.f);   // frees what the pass removed
        state.ResumeTiming();
    }
    state.counters["passes_that_scored"] = cleared;
    engine::Director::getInstance()->setPicturesSkipped(false);
}
BENCHMARK(BM_ClearingPassOnBusyBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Whole levels by the bot, each run from its own seed.
void BM_BotPlaysLevel(benchmark::State& state) {
    const int world = int(state.range(0)), level = int(state.range(1));
    setUpGame();
    if (!engine::FileUtils::getInstance()->isFileExist(levelFileName(world, level))) {
        state.SkipWithError("no such level file");
        return;
    }
    int64_t turns = 0, frames = 0, seed = 0;
    for (auto _ : state) {
        engine::Clock::fix(1700000000 + seed++);
        const unsigned before = engine::Director::getInstance()->getTotalFrames();
        bot::RunOptions options;
        options.checkInvariants = false;
        const bot::RunResult run = bot::playLevel(world, level, options);
        turns += run.turns;
        frames += engine::Director::getInstance()->getTotalFrames() - before;
    }
    state.counters["turns_per_s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotPlaysLevel)->Args({1, 1})->Args({2, 5})->Args({4, 40})->Unit(benchmark::kMillisecond);

}  // namespace
