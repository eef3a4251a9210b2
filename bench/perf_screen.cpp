// The play screen's budget: `check` through the pieces, building a play screen, the
// busiest frame (mid-cascade, a hint, lightning) updated and walked, the same frame drawn
// by SDL's software renderer, launch to the main menu, and the bot through all 140 levels
// at virtual time. scripts/bench.sh prints these beside their targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AudioTools.h"
#include "BoardRules.h"
#include "Bot.h"
#include "BotPlayer.h"
#include "Candy.h"
#include "MapGrid.h"
#include "GameApp.h"
#include "GameStartup.h"
#include "HeadlessSession.h"
#include "LaunchOptions.h"
#include "LevelData.h"
#include "MainMenuLayer.h"
#include "PlayGameLayer.h"
#include "RecordingRenderer.h"
#include "ScreenFinder.h"
#include "SelectWorldScene.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every allocation of this program is counted, so a benchmark can report how many a
// call made.
namespace {
std::atomic<long long> g_allocations{0};
}
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace board;

namespace {

const float kFrame = 1.f / 30.f;

// A fresh stage on the headless platform of the game itself (SDL's software renderer
// drawing into an off-screen 800 x 1280 target, SDL's silent audio driver, the game's
// assets), with the board atlases in memory, as after the loading screen.
void freshStage() {
    static harness::HeadlessSession* game = nullptr;
    delete game;
    harness::HeadlessSession::Options options;
    options.sdlPlatform = true;
    game = new harness::HeadlessSession(options);
    if (!game->hasRenderer()) std::abort();
    GameApp::loadBoardAtlases();
    AudioTools::getInstance();
}

// Rows of fours and fives and crossings all over the board, a donut, layers and a hole.
PlayGameLayer::BoardSetup busyBoard(int lines[kRows][kColumns]) {
    const char* rows[kRows] = {
        // top row first
        "11112345", "23451234", "55555612", "34612346", "34612346",
        "34612346", "62226222", "45134513", "33332111",
    };
    PlayGameLayer::BoardSetup setup;
    for (int i = 0; i < kRows; ++i)
        for (int c = 0; c < kColumns; ++c) lines[kRows - 1 - i][c] = rows[i][c] - '0';
    // Built quiet (the set-up's first turn-loop step would clear lines), then laid over.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) setup.candies[r][c] = (c + 2 * r) % kCandyKinds + 1;
    setup.cells[4][4] = kCellDonut;
    setup.cells[2][6] = 4;
    setup.cells[6][1] = kCellHole;
    setup.useLevelGoals = false;
    setup.candyGoals = {{{"candy_type", 3}, {"collects", 500}}};
    setup.mapGoals = {{{"map_type", 5}, {"collects", 9}}, {{"map_type", 2}, {"collects", 9}}};
    return setup;
}

PlayGameLayer* busyScreen() {
    int lines[kRows][kColumns];
    PlayGameLayer::BoardSetup setup = busyBoard(lines);
    PlayGameLayer* screen = PlayGameLayer::createForTest(1, 1, setup);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (isOrdinaryCandy(screen->candyAt(r, c)->getCandyType())) screen->putPiece(r, c, lines[r][c]);
    return screen;
}

// The busiest frame the play screen has: a clearing pass with row, column and same-kind
// blasts under way, lightning across the board, the hint wiggling, pieces about to fall.
PlayGameLayer* showBusiestFrame() {
    engine::Director* director = engine::Director::getInstance();
    PlayGameLayer* screen = busyScreen();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->tick(kFrame);
    screen->check();
    screen->doEliminateAction();
    screen->automaticallyTip(true);
    for (int i = 0; i < 12; ++i) director->tick(kFrame);   // 0.4 s: effects mid-way, falls starting
    return screen;
}

double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    size_t rank = std::min(samples.size(), std::max<size_t>(1, size_t(share * double(samples.size()) + 0.999999)));
    return samples[rank - 1];
}

// --- check through the pieces, and the pure line finder beside it ---

void BM_PlayScreenCheckFullBoard(benchmark::State& state) {
    freshStage();
    engine::RefPtr<PlayGameLayer> screen(busyScreen());
    screen->check();   // the marks are the same on every later call
    const long long before = g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(screen->check());
    state.counters["allocations_per_call"] = double(g_allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_PlayScreenCheckFullBoard);

// A full board with a line or two: the first deal of a level as a seeded generator makes
// it (the board of board_rules' BM_CheckOneSeededDeal).
void BM_PlayScreenCheckFirstDeal(benchmark::State& state) {
    freshStage();
    engine::RefPtr<PlayGameLayer> screen(busyScreen());
    srand48(7);
    for (int r = 0; r < kRows; ++r)
        for (int c = kColumns - 1; c >= 0; --c) {
            const int type = int(lrand48() % kCandyKinds) + 1;
            if (isOrdinaryCandy(screen->candyAt(r, c)->getCandyType())) screen->putPiece(r, c, type);
        }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            screen->candyAt(r, c)->setActionType(kActionNone);
            screen->gridAt(r, c)->setActionType(kActionNone);
        }
    if (!screen->check()) state.SkipWithError("the deal has no line");
    const long long before = g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(screen->check());
    state.counters["allocations_per_call"] = double(g_allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_PlayScreenCheckFirstDeal);

void BM_FindLinesFullBoard(benchmark::State& state) {
    int types[kRows][kColumns];
    busyBoard(types);
    int pieces[kRows][kColumns], cells[kRows][kColumns];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) pieces[r][c] = cells[r][c] = kActionNone;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(findLines(types, pieces, cells));
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_call"] = double(g_allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_FindLinesFullBoard);

// --- building a play screen ---

void BM_PlayScreenSetUp(benchmark::State& state) {
    const int world = int(state.range(0)), level = int(state.range(1));
    freshStage();
    for (auto _ : state) {
        engine::Scene* scene = PlayGameLayer::createScene(world, level);
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        engine::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayScreenSetUp)->Args({1, 1})->Args({2, 5})->Args({4, 40})->Unit(benchmark::kMicrosecond);

// --- the busiest frame ---

void BM_BusiestFrameUpdateAndWalk(benchmark::State& state) {
    freshStage();
    engine::Director* director = engine::Director::getInstance();
    engine::Renderer* real = director->getRenderer();
    harness::RecordingRenderer null(false);   // draws nothing: what is left is the scene walk
    int calls = 0;
    double pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        showBusiestFrame();
        director->setRenderer(&null);
        state.ResumeTiming();
        director->tick(kFrame);
        director->drawFrame();
        state.PauseTiming();
        calls = null.calls;
        pixels = null.pixels;
        director->setRenderer(real);
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = calls;
    state.counters["pixels_drawn"] = pixels;
}
BENCHMARK(BM_BusiestFrameUpdateAndWalk)->Unit(benchmark::kMicrosecond);

void BM_BusiestFrameDrawnBySdl(benchmark::State& state) {
    freshStage();
    engine::Director* director = engine::Director::getInstance();
    showBusiestFrame();
    director->drawFrame();   // textures upload on their first draw
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        showBusiestFrame();
        director->tick(kFrame);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        director->drawFrame();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p50_ms"] = percentile(samples, 0.5);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.counters["draw_calls"] = director->getRenderer()->drawCallsLastFrame();
}
BENCHMARK(BM_BusiestFrameDrawnBySdl)->Unit(benchmark::kMillisecond);

// --- launch to the main menu ---

// From the launch to the frame in which the main menu is built and starts to fade in;
// the fade itself is left out. Every texture is decoded afresh each time.
void BM_LaunchToMainMenu(benchmark::State& state) {
    freshStage();
    engine::Director* director = engine::Director::getInstance();
    double ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Director::reset();
        director = engine::Director::getInstance();
        director->startAnimation();
        launchOptions() = LaunchOptions();
        if (!engine::Application::getInstance()) gameStartupHook();
        state.ResumeTiming();
        engine::Application::getInstance()->applicationDidFinishLaunching();
        auto menuShown = [] { return harness::findLayer<MainMenuLayer>() != nullptr; };
        int n = 0;
        while (!menuShown() && n < 3000) {
            director->tick(kFrame);
            ++n;
        }
        ticks = n;
    }
    state.counters["frames"] = ticks;
}
BENCHMARK(BM_LaunchToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

// --- the world select screen ---

// A visit: the screen built, its check of all 140 level files (verifyData) included.
// Every visit after the first finds the files' texts unchanged.
void BM_WorldSelectVisit(benchmark::State& state) {
    freshStage();
    engine::RefPtr<engine::Scene> first(SelectWorldScene::createScene());
    for (auto _ : state) {
        engine::RefPtr<engine::Scene> scene(SelectWorldScene::createScene());
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene = nullptr;
        engine::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorldSelectVisit)->Unit(benchmark::kMillisecond);

// --- the bot through the whole game ---

// As the level lab runs the bot: the stored settings in a scratch folder, not flushed,
// and no pictures made, since none is drawn.
void BM_BotWholeGame(benchmark::State& state) {
    freshStage();
    engine::UserDefault::setFileLayer(scratchStoreFiles());
    engine::Director::getInstance()->setPicturesSkipped(true);   // as autoplay: nothing is drawn
    long long turns = 0, games = 0, seed = 0;
    for (auto _ : state) {
        for (int world = 1; world <= kWorldCount; ++world) {
            for (int level = 1; level <= getWorldStageCount(world); ++level) {
                engine::Clock::fix(1700000000 + seed++);
                bot::RunOptions options;
                options.checkInvariants = false;
                turns += bot::playLevel(world, level, options).turns;
                ++games;
            }
        }
    }
    engine::UserDefault::setFileLayer(nullptr);
    engine::Director::getInstance()->setPicturesSkipped(false);
    state.counters["turns_per_s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotWholeGame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
