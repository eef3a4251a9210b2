// The determinism guard: a fixed set of seeded levels played through the real game
// without a window, each reduced to one hash of what the game did. A change that alters
// any of these games, on purpose or not, fails here.
//
// What is hashed, in order: after every clearing pass, the moves left, the score, and the
// candy types, cell types and keys of the whole board; then every host message (method
// and parameters, as sent) and the end: started, over, won, score, moves left, turns and
// swaps tried.
//
// Each row plays one game: a level, who plays it (the bot, or a fixed script of taps and
// drags drawn from the seed, some of which make no line and play back), how time moves
// (one 1/30 s frame per tick, or big steps up to the engine's next event), and the seed
// (the fixed clock the shared random generator starts from). Big steps must play the
// same game as single frames, so the same level and seed give the same hash either way.
//
// Updating the hashes, deliberately: when a change is meant to change games (new level
// content, a rule mended, the bot playing differently), run
//     GOLDEN_PRINT=1 build/golden_tests
// which prints the whole table with the new figures to paste over `kGames` below, and
// say in the commit message why the games changed. Never update them to quiet an
// accidental change. To see what changed, write the traces before and after:
//     mkdir /tmp/before && GOLDEN_TRACE_DIR=/tmp/before build/golden_tests   (then diff two folders)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BoardRules.h"
#include "BotPlayer.h"
#include "Candy.h"
#include "Input.h"
#include "PlayGameLayer.h"
#include "ScreenFinder.h"
#include "engine/Director.h"
#include "support/GameTestEnv.h"

namespace {

enum class Player { Bot, Script };
enum class Steps { Frames, Big };

struct Game {
    int world, level;
    Player player;
    Steps steps;
    long long seed;
    // Expected: clearing passes, final score, and the hash of the whole trace.
    int passes;
    int score;
    uint64_t hash;
};

const char* playerName(Player p) { return p == Player::Bot ? "Bot" : "Script"; }
const char* stepsName(Steps s) { return s == Steps::Frames ? "Frames" : "Big"; }

std::string gameName(const Game& g) {
    return "level_" + std::to_string(g.world) + "_" + std::to_string(g.level) + "_" + playerName(g.player) + "_" +
           stepsName(g.steps) + "_" + std::to_string(g.seed);
}

// clang-format off
const Game kGames[] = {
    {1,  1, Player::Bot,    Steps::Frames, 1700000000, 5, 3600, 0x9b95a9bfd9be5395ull},
    {1,  7, Player::Script, Steps::Frames, 1700000101, 15, 13400, 0x5b3de438aa249102ull},
    {1, 18, Player::Bot,    Steps::Frames, 1700000202, 31, 26800, 0x7d19bdeeb37a4581ull},
    {1, 18, Player::Bot,    Steps::Big,    1700000202, 31, 26800, 0x576a10eed323d840ull},
    {2,  5, Player::Bot,    Steps::Frames, 1700000011, 11, 10200, 0x7bd4241387cf8fa9ull},
    {2, 14, Player::Script, Steps::Big,    1700000303, 35, 19650, 0xf43dc1562f98801aull},
    {2, 26, Player::Bot,    Steps::Big,    1700000404, 19, 17500, 0x0d7eb362c4786c32ull},
    {3,  3, Player::Script, Steps::Frames, 1700000505, 24, 18600, 0x68dc3d4f47dfc8b5ull},
    {3, 12, Player::Bot,    Steps::Big,    1700000023, 41, 24000, 0x433c8d637aa69355ull},
    {3, 21, Player::Script, Steps::Frames, 1700000606, 30, 12300, 0x730b514032e7519full},
    {3, 21, Player::Script, Steps::Big,    1700000606, 30, 12300, 0xf948e07b417901acull},
    {4,  9, Player::Bot,    Steps::Frames, 1700000707, 30, 20400, 0xe5b20aee8d24ee97ull},
    {4, 27, Player::Script, Steps::Frames, 1700000808, 35, 10500, 0x1d61fa2d3095a4b3ull},
    {4, 40, Player::Bot,    Steps::Big,    1700000037, 53, 24000, 0x261dc28b56ecd0f9ull},
};
// clang-format on

// 64-bit FNV-1a over the trace text.
uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

void appendBoard(const PlayGameLayer& screen, std::string& out) {
    int types[board::kRows][board::kColumns];
    TileMap cells;
    screen.candyTypes(types);
    screen.cellTypes(cells);
    for (int r = board::kRows - 1; r >= 0; --r) {
        for (int c = 0; c < board::kColumns; ++c) {
            out += std::to_string(types[r][c]);
            out += ':';
            out += std::to_string(cells[r][c]);
            if (screen.candyAt(r, c)->isKey()) out += 'k';
            out += c + 1 < board::kColumns ? ' ' : '\n';
        }
    }
}

// The script's numbers: a small generator of its own, so the swaps it tries depend on
// nothing but the row's seed and the board.
struct ScriptDice {
    uint64_t state;
    unsigned next(unsigned bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return unsigned(state >> 33) % bound;
    }
};

const int kScriptTurns = 80;
const double kFrame = 1.0 / 30.0;

void touch(engine::Director::InputKind kind, const engine::Vec2& pixel) {
    harness::queueTouch(kind, pixel.x, pixel.y, 1);
}

engine::Vec2 cellPixel(const PlayGameLayer& screen, int row, int column) {
    return harness::framePointOfCell(screen, row, column);
}

// A drag from one cell's centre to its neighbour's, one frame per phase.
void dragCells(const PlayGameLayer& screen, const bot::Swap& s) {
    touch(engine::Director::InputKind::TOUCH_DOWN, cellPixel(screen, s.row1, s.column1));
    automation::advance(kFrame);
    touch(engine::Director::InputKind::TOUCH_MOVE, cellPixel(screen, s.row2, s.column2));
    automation::advance(kFrame);
    touch(engine::Director::InputKind::TOUCH_UP, cellPixel(screen, s.row2, s.column2));
    automation::advance(kFrame);
}

// Plays up to kScriptTurns swaps: most are moves the hint's search finds (picked by the
// dice), every third a cell and a direction picked blind, which mostly make no line.
// Taps and drags alternate. Returns how the game ended, and sets the final score.
std::string playScript(int world, int level, long long seed, bool byEvents, int& score) {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = PlayGameLayer::createScene(world, level);
    PlayGameLayer* screen = PlayGameLayer::current();
    if (!screen || screen->getParent() != scene) return "started 0";
    engine::RefPtr<PlayGameLayer> keep(screen);
    director->replaceScene(scene);
    automation::advance(kFrame);

    ScriptDice dice{uint64_t(seed)};
    int tried = 0;
    for (int turn = 0; turn < kScriptTurns && !screen->getIsGameOver(); ++turn) {
        bot::waitUntilQuiet(60.0, byEvents);
        if (screen->getIsGameOver()) break;
        bot::Swap swap;
        int types[board::kRows][board::kColumns];
        TileMap cells;
        screen->candyTypes(types);
        screen->cellTypes(cells);
        static board::Move moves[board::kMaxMoves];
        const int found = board::searchMoves(types, cells, moves, board::kMaxMoves);
        if (turn % 3 == 2 || found == 0) {
            const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            swap.row1 = int(dice.next(board::kRows));
            swap.column1 = int(dice.next(board::kColumns));
            const auto& d = dirs[dice.next(4)];
            swap.row2 = swap.row1 + d[0];
            swap.column2 = swap.column1 + d[1];
            if (!board::onBoard(swap.row2, swap.column2)) {
                swap.row2 = swap.row1 - d[0];
                swap.column2 = swap.column1 - d[1];
            }
        } else {
            const board::Move& m = moves[dice.next(unsigned(found))];
            swap = bot::Swap{m.moverRow, m.moverColumn, m.targetRow, m.targetColumn};
        }
        ++tried;
        if (turn % 2 == 0) {
            bot::tapCell(*screen, swap.row1, swap.column1);
            bot::tapCell(*screen, swap.row2, swap.column2);
        } else {
            dragCells(*screen, swap);
        }
    }
    bot::waitUntilQuiet(60.0, byEvents);
    // Long enough for the result page and its messages when the level ended.
    if (byEvents) {
        automation::advanceByEvents(4.0);
    } else {
        automation::advance(4.0);
    }
    const bool over = screen->getIsGameOver();
    score = over ? screen->getResultScore() : screen->getScore();
    return "started 1 over " + std::to_string(over) + " won " + std::to_string(over && screen->wasWon()) +
           " score " + std::to_string(score) + " moves left " +
           std::to_string(over ? screen->getResultMoves() : screen->getMoves()) + " tried " + std::to_string(tried);
}

struct Played {
    std::string trace;
    int passes = 0;
    int score = 0;
};

// `timed`: write the frame of every clearing pass into the trace, so a change of the
// rules' timing (a delay, a fall's length) fails too. Only single frames have a frame
// count to compare (big steps land a pass on its exact time, not on a frame), so big
// steps leave it out, and a test of their own checks they play the frames' game.
Played play(const Game& g, bool timed) {
    GameTestEnv::Options options;
    options.clockSeconds = g.seed;
    GameTestEnv env(options);
    env.loadBoardAtlases();
    Played played;
    PlayGameLayer::setClearingPassObserver([&played, timed](PlayGameLayer& screen) {
        ++played.passes;
        played.trace += "pass " + std::to_string(played.passes) + " moves " + std::to_string(screen.getMoves()) +
                        " score " + std::to_string(screen.getScore());
        if (timed) played.trace += " frame " + std::to_string(engine::Director::getInstance()->getTotalFrames());
        const std::string broken = screen.checkInvariants();
        if (!broken.empty()) played.trace += " broken: " + broken;
        played.trace += '\n';
        appendBoard(screen, played.trace);
    });
    const bool byEvents = g.steps == Steps::Big;
    std::string end;
    if (g.player == Player::Bot) {
        bot::RunOptions run;
        run.checkInvariants = false;
        run.stepByEvents = byEvents;
        const bot::RunResult r = bot::playLevel(g.world, g.level, run);
        end = "started " + std::to_string(r.started) + " over " + std::to_string(r.finished) + " won " +
              std::to_string(r.won) + " stars " + std::to_string(r.stars) + " score " + std::to_string(r.score) +
              " moves left " + std::to_string(r.movesLeft) + " turns " + std::to_string(r.turns);
        played.score = r.score;
    } else {
        end = playScript(g.world, g.level, g.seed, byEvents, played.score);
    }
    PlayGameLayer::setClearingPassObserver(nullptr);
    for (const auto& m : env.host) played.trace += "host " + hostMessageJson(m.method, &m.params) + '\n';
    played.trace += "end " + end + '\n';
    return played;
}

// Failure lines name the game, not the bytes of its row.
void PrintTo(const Game& g, std::ostream* os) { *os << gameName(g); }

class GoldenTest : public ::testing::TestWithParam<Game> {};

TEST_P(GoldenTest, SeededGameIsUnchanged) {
    const Game& g = GetParam();
    const Played played = play(g, g.steps == Steps::Frames);
    const uint64_t hash = fnv1a(played.trace);

    if (const char* dir = std::getenv("GOLDEN_TRACE_DIR")) {
        std::ofstream(std::string(dir) + "/" + gameName(g) + ".txt") << played.trace;
    }
    if (std::getenv("GOLDEN_PRINT")) {
        std::printf("    {%d, %2d, Player::%-7s Steps::%-7s %lld, %d, %d, 0x%016llxull},\n", g.world, g.level,
                    (std::string(playerName(g.player)) + ",").c_str(), (std::string(stepsName(g.steps)) + ",").c_str(),
                    g.seed, played.passes, played.score, (unsigned long long)hash);
        return;
    }
    EXPECT_GT(played.passes, 0) << gameName(g) << ": no clearing pass at all; the game did not run";
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016llxull", (unsigned long long)hash);
    EXPECT_EQ(played.passes, g.passes) << gameName(g) << ": clearing passes differ";
    EXPECT_EQ(played.score, g.score) << gameName(g) << ": final score differs";
    EXPECT_EQ(hash, g.hash) << gameName(g) << " played a different game: hash " << actual
                            << ". If that is meant, see the top of this file; to find the first difference, "
                               "compare GOLDEN_TRACE_DIR traces from before and after.";
}

// Big steps must play the same game as single frames: the same passes, boards, messages
// and end, only without the frames they fell on.
TEST(GoldenSteps, BigStepsPlayTheSameGameAsSingleFrames) {
    for (const Game& g : kGames) {
        if (g.steps != Steps::Frames) continue;
        Game big = g;
        big.steps = Steps::Big;
        const Played frames = play(g, false);
        const Played steps = play(big, false);
        EXPECT_EQ(frames.trace, steps.trace) << gameName(g) << ": big steps played another game";
    }
}

INSTANTIATE_TEST_SUITE_P(Games, GoldenTest, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) { return gameName(info.param); });

}  // namespace
