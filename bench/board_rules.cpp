// The pure board rules: line finding and the move search, on boards the game sees.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BoardRules.h"

using namespace board;

namespace {

void fillPlain(TileMap cells) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) cells[r][c] = kCellPlain;
}

// A seeded random board as the first deal of a level makes it: lines included.
void randomBoard(CandyTypes types, long seed) {
    srand48(seed);
    for (int r = 0; r < kRows; ++r)
        for (int c = kColumns - 1; c >= 0; --c) types[r][c] = int(lrand48() % kCandyKinds) + 1;
}

// No two equal candies within two steps along a line: no line and no move, so the move
// search scans every pair and gap and finds nothing.
void noMoveBoard(CandyTypes types) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) types[r][c] = (c + 2 * r) % kCandyKinds + 1;
}

void resetMarks(ActionMarks pieces, ActionMarks cells) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) pieces[r][c] = cells[r][c] = kActionNone;
}

void BM_CheckRandomBoard(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 7);
    ActionMarks pieces, cells;
    for (auto _ : state) {
        resetMarks(pieces, cells);
        benchmark::DoNotOptimize(findLines(types, pieces, cells));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckRandomBoard);

void BM_CheckQuietBoard(benchmark::State& state) {
    CandyTypes types;
    noMoveBoard(types);
    ActionMarks pieces, cells;
    resetMarks(pieces, cells);
    for (auto _ : state) {
        benchmark::DoNotOptimize(findLines(types, pieces, cells));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckQuietBoard);

void BM_CheckAndSpreadBlasts(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 11);
    ActionMarks pieces, cells;
    for (auto _ : state) {
        resetMarks(pieces, cells);
        findLines(types, pieces, cells);
        LightningList effects;
        spreadBlasts(types, pieces, cells, &effects);
        benchmark::DoNotOptimize(effects.count);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckAndSpreadBlasts);

void BM_HintOnTypicalBoard(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 3);
    TileMap cells;
    fillPlain(cells);
    Move move;
    for (auto _ : state) benchmark::DoNotOptimize(findFirstMove(types, cells, move));
}
BENCHMARK(BM_HintOnTypicalBoard);

void BM_HintOnNoMoveBoard(benchmark::State& state) {
    CandyTypes types;
    noMoveBoard(types);
    TileMap cells;
    fillPlain(cells);
    Move move;
    for (auto _ : state) benchmark::DoNotOptimize(findFirstMove(types, cells, move));
}
BENCHMARK(BM_HintOnNoMoveBoard);

void BM_EveryMoveOnTypicalBoard(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 3);
    TileMap cells;
    fillPlain(cells);
    static Move moves[kMaxMoves];
    for (auto _ : state) benchmark::DoNotOptimize(searchMoves(types, cells, moves, kMaxMoves));
}
BENCHMARK(BM_EveryMoveOnTypicalBoard);

}  // namespace
