// The pure board rules: line finding and the move search, on boards the game sees.
//
// The rows over many boards (`...Boards`) cycle through 256 different boards of one kind,
// made once from the shipped levels' layouts: first deals (holes, donut fillers, a cake
// on levels that want cakes) and random boards on random layouts, sorted into boards
// with lines, line-free boards with a move (what the hint searches after a turn) and
// realistic boards with no move (pairs and gaps everywhere, but no swap makes a line:
// the board about to be reshuffled). The single-board rows beside them say which board.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BoardRules.h"
#include "LevelData.h"
#include "engine/FileUtils.h"

using namespace board;

namespace {

constexpr int kCorpusSize = 256;   // a power of two: the rows index with a mask

struct Board {
    CandyTypes types;
    TileMap cells;
};

struct Corpus {
    std::vector<Board> withLines, lineFreeWithMove, withoutMove;
    double pairsAndGapsPerNoMoveBoard = 0;
};

// Matching neighbours and matching pieces one apart, along rows and columns.
int pairsAndGaps(const CandyTypes t) {
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (c + 1 < kColumns && matches(t[r][c], t[r][c + 1])) ++n;
            if (c + 2 < kColumns && matches(t[r][c], t[r][c + 2])) ++n;
            if (r + 1 < kRows && matches(t[r][c], t[r + 1][c])) ++n;
            if (r + 2 < kRows && matches(t[r][c], t[r + 2][c])) ++n;
        }
    return n;
}

bool wantsCakes(int world, int level) {
    std::vector<GoalRecord> candy, map, key;
    getTarget(world, level, candy, map, key);
    for (const GoalRecord& goal : candy)
        if (isCake(goal.at("candy_type"))) return true;
    return false;
}

// As the play screen deals: holes and donuts get their markers, every other cell a random
// candy; a level that wants cakes gets one in the topmost row of candies.
void deal(Board& b, bool cake, std::mt19937& random) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            b.types[r][c] = b.cells[r][c] == kCellHole    ? kHoleMarker
                            : b.cells[r][c] == kCellDonut ? kDonutFiller
                                                          : int(random() % kCandyKinds) + kCandyMin;
    if (!cake) return;
    for (int r = kRows - 1; r >= 0; --r) {
        std::vector<int> columns;
        for (int c = 0; c < kColumns; ++c)
            if (isOrdinaryCandy(b.types[r][c])) columns.push_back(c);
        if (columns.empty()) continue;
        b.types[r][columns[random() % columns.size()]] = kCakeMin + int(random() % 3);
        return;
    }
}

// Pieces in lines get new random candies until no line is left, as the refills settle a
// board (cakes stay where they are).
void settle(Board& b, std::mt19937& random) {
    LineMarks lines;
    while (findLines(b.types, lines))
        for (int r = 0; r < kRows; ++r)
            for (unsigned bits = lines.rows[r]; bits; bits &= bits - 1) {
                int& t = b.types[r][__builtin_ctz(bits)];
                if (isOrdinaryCandy(t)) t = int(random() % kCandyKinds) + kCandyMin;
            }
}

// Changes the movers of the moves left, each to a candy that makes no line, until no move
// is left; false when the board keeps one.
bool takeAwayMoves(Board& b, std::mt19937& random) {
    LineMarks lines;
    for (int step = 0; step < 400; ++step) {
        Move move;
        if (!findFirstMove(b.types, b.cells, move)) return true;
        int& t = b.types[move.moverRow][move.moverColumn];
        if (!isOrdinaryCandy(t)) return false;
        const int was = t;
        t = int(random() % kCandyKinds) + kCandyMin;
        if (findLines(b.types, lines)) t = was;
    }
    return false;
}

const Corpus& corpus() {
    static const Corpus* made = [] {
        engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCES_DIR});
        auto* c = new Corpus();
        std::mt19937 random(20240601);
        std::vector<std::pair<Board, bool>> layouts;   // the shipped levels', then random ones
        for (int world = 1; world <= kWorldCount; ++world)
            for (int level = 1; level <= getWorldStageCount(world); ++level) {
                Board b;
                getTileMap(world, level, b.cells);
                layouts.push_back({b, wantsCakes(world, level)});
            }
        const size_t shipped = layouts.size();
        for (int k = 0; k < 140; ++k) {
            Board b;
            for (int r = 0; r < kRows; ++r)
                for (int col = 0; col < kColumns; ++col) {
                    const int roll = int(random() % 24);
                    b.cells[r][col] = roll == 0 ? kCellHole : roll == 1 ? kCellDonut : roll < 4 ? 2 + roll % 3 : kCellPlain;
                }
            layouts.push_back({b, random() % 3 == 0});
        }
        long long pairs = 0;
        auto full = [c] {
            return c->withLines.size() >= kCorpusSize && c->lineFreeWithMove.size() >= kCorpusSize &&
                   c->withoutMove.size() >= kCorpusSize;
        };
        for (size_t round = 0; !full() && round < 2000; ++round) {
            for (size_t k = 0; k < layouts.size(); ++k) {
                Board b = layouts[k].first;
                deal(b, layouts[k].second, random);
                LineMarks lines;
                // First deals of the shipped levels; random deals on random layouts.
                if (findLines(b.types, lines) && c->withLines.size() < kCorpusSize && (round < 2 || k >= shipped))
                    c->withLines.push_back(b);
                settle(b, random);
                Move move;
                if (findFirstMove(b.types, b.cells, move)) {
                    if (c->lineFreeWithMove.size() < kCorpusSize) c->lineFreeWithMove.push_back(b);
                    if (c->withoutMove.size() < kCorpusSize && takeAwayMoves(b, random) && pairsAndGaps(b.types) >= 8) {
                        pairs += pairsAndGaps(b.types);
                        c->withoutMove.push_back(b);
                    }
                } else if (c->withoutMove.size() < kCorpusSize && pairsAndGaps(b.types) >= 8) {
                    pairs += pairsAndGaps(b.types);
                    c->withoutMove.push_back(b);
                }
            }
        }
        if (c->withLines.size() < kCorpusSize || c->lineFreeWithMove.size() < kCorpusSize ||
            c->withoutMove.size() < kCorpusSize) {
            std::fprintf(stderr, "board_rules: made only %zu, %zu and %zu boards\n", c->withLines.size(),
                         c->lineFreeWithMove.size(), c->withoutMove.size());
            std::abort();
        }
        c->pairsAndGapsPerNoMoveBoard = double(pairs) / kCorpusSize;
        return c;
    }();
    return *made;
}

// `check` over one kind of board of the corpus, a different board each round.
void checkEachBoard(benchmark::State& state, const std::vector<Board>& boards) {
    LineMarks lines;
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(findLines(boards[i++ & (kCorpusSize - 1)].types, lines));
        benchmark::ClobberMemory();
    }
    state.counters["boards"] = kCorpusSize;
}

void BM_CheckBoardsWithLines(benchmark::State& state) { checkEachBoard(state, corpus().withLines); }
BENCHMARK(BM_CheckBoardsWithLines);

void BM_CheckLineFreeBoards(benchmark::State& state) { checkEachBoard(state, corpus().lineFreeWithMove); }
BENCHMARK(BM_CheckLineFreeBoards);

// The hint's search over one kind of board of the corpus, a different board each round.
void hintOnEachBoard(benchmark::State& state, const std::vector<Board>& boards) {
    Move move;
    unsigned i = 0;
    for (auto _ : state) {
        const Board& b = boards[i++ & (kCorpusSize - 1)];
        benchmark::DoNotOptimize(findFirstMove(b.types, b.cells, move));
        benchmark::ClobberMemory();
    }
    state.counters["boards"] = kCorpusSize;
}

void BM_HintOnLineFreeBoardsWithAMove(benchmark::State& state) { hintOnEachBoard(state, corpus().lineFreeWithMove); }
BENCHMARK(BM_HintOnLineFreeBoardsWithAMove);

void BM_HintOnBoardsWithoutAMove(benchmark::State& state) {
    hintOnEachBoard(state, corpus().withoutMove);
    state.counters["pairs_and_gaps"] = corpus().pairsAndGapsPerNoMoveBoard;
}
BENCHMARK(BM_HintOnBoardsWithoutAMove);

// The bot's search: every move, on line-free boards.
void BM_EveryMoveOnLineFreeBoards(benchmark::State& state) {
    const std::vector<Board>& boards = corpus().lineFreeWithMove;
    static Move moves[kMaxMoves];
    unsigned i = 0;
    for (auto _ : state) {
        const Board& b = boards[i++ & (kCorpusSize - 1)];
        benchmark::DoNotOptimize(searchMoves(b.types, b.cells, moves, kMaxMoves));
        benchmark::ClobberMemory();
    }
    state.counters["boards"] = kCorpusSize;
}
BENCHMARK(BM_EveryMoveOnLineFreeBoards);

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

void BM_CheckOneSeededDeal(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 7);
    ActionMarks pieces, cells;
    for (auto _ : state) {
        resetMarks(pieces, cells);
        benchmark::DoNotOptimize(findLines(types, pieces, cells));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckOneSeededDeal);

void BM_CheckOneBoardWithoutAnyPair(benchmark::State& state) {
    CandyTypes types;
    noMoveBoard(types);
    ActionMarks pieces, cells;
    resetMarks(pieces, cells);
    for (auto _ : state) {
        benchmark::DoNotOptimize(findLines(types, pieces, cells));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckOneBoardWithoutAnyPair);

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

void BM_HintOnOneSeededDeal(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 3);
    TileMap cells;
    fillPlain(cells);
    Move move;
    for (auto _ : state) benchmark::DoNotOptimize(findFirstMove(types, cells, move));
}
BENCHMARK(BM_HintOnOneSeededDeal);

void BM_HintOnOneBoardWithoutAnyPair(benchmark::State& state) {
    CandyTypes types;
    noMoveBoard(types);
    TileMap cells;
    fillPlain(cells);
    Move move;
    for (auto _ : state) benchmark::DoNotOptimize(findFirstMove(types, cells, move));
}
BENCHMARK(BM_HintOnOneBoardWithoutAnyPair);

void BM_EveryMoveOnOneSeededDeal(benchmark::State& state) {
    CandyTypes types;
    randomBoard(types, 3);
    TileMap cells;
    fillPlain(cells);
    static Move moves[kMaxMoves];
    for (auto _ : state) benchmark::DoNotOptimize(searchMoves(types, cells, moves, kMaxMoves));
}
BENCHMARK(BM_EveryMoveOnOneSeededDeal);

}  // namespace
