/*
 * Plays bot games of one level in this process and boils a list of results down to a single JSON
 * line. A level text becomes a start position once, each seed then gives one game, and the results
 * are summed into integer counts before the line divides them into rates. Because they are sums,
 * the order of the results does not matter. Games from the full game can enter at the summing step
 * too.
 */
#include "Verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CarefulChoice.h"
#include "LevelText.h"
#include "Simulation.h"

namespace levellab {

namespace {

constexpr double kZ95 = 1.959963984540054;   // the normal quantile of a two-sided 95 % interval

// Wilson's interval: unlike the plain normal one it stays inside 0..1 and means something at
// 0 or all wins, which a level that is never (or always) won gives.
void wilson(int wins, int runs, double& low, double& high) {
    // With no games nothing is known, so the bounds are the whole range; this also keeps the
    // divisions below from dividing by zero.
    if (runs <= 0) {
        low = 0;
        high = 1;
        return;
    }
    const double n = runs, p = wins / n, z2 = kZ95 * kZ95;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    // For 0 wins in 10 runs, centre and half are both about 0.1388, giving 0 to about 0.2775; the
    // clamps catch rounding just outside 0..1.
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

}  // namespace

const char* playerName(Player player) { return player == Player::kCareful ? "careful" : "greedy"; }

bool parsePlayer(const std::string& text, Player& out) {
    // An unknown name leaves out as it was.
    if (text == "greedy") out = Player::kGreedy;
    else if (text == "careful") out = Player::kCareful;
    else return false;
    return true;
}

board::LevelStart levelOfText(const std::string& text) {
    static const std::string kName = "the level";
    LevelRecord record;
    levelfile::record(levelfile::parse(text, kName), kName, record);
    return board::levelStartOf(record);
}

// playSimulated calls this from several threads at once on one shared level, so it must keep its
// state local.
GameResult playGame(const board::LevelStart& level, long seed, Player player) {
    board::SimulationOptions options;
    if (player == Player::kCareful) options.chooser = board::carefulSwap;
    const board::SimulatedGame game = board::simulateGame(level, seed, options);
    GameResult r;
    // Copies only the shared outcome part; invariant stays empty for simulated games.
    static_cast<board::GameOutcome&>(r) = game;
    r.stuck = !game.finished;
    return r;
}

VerdictFigures gatherVerdict(const std::vector<GameResult>& results) {
    VerdictFigures f;
    for (const GameResult& r : results) {
        ++f.runs;
        f.wins += r.won;
        // Clamping keeps the index inside the array, and the four counts add up to runs.
        f.stars[r.won ? std::max(0, std::min(3, r.stars)) : 0] += 1;
        f.stuck += r.stuck;
        f.turns += r.turns;
        f.goallessTurns += r.goallessTurns;
        if (r.won) f.movesLeftOfWins += r.movesLeft;
        // A stuck game with no turns was not decided, so it is left out.
        f.decidedBeforeFirstMove += !r.stuck && r.turns == 0;
    }
    return f;
}

std::string verdictLine(const VerdictFigures& f, long long seed, Player player) {
    double low = 0, high = 1;
    wilson(f.wins, f.runs, low, high);
    const double rate = f.runs ? double(f.wins) / f.runs : 0;
    std::string line = "{\"runs\":" + std::to_string(f.runs) + ",\"seed\":" + std::to_string(seed) +
                       ",\"player\":\"" + playerName(player) + "\",\"wins\":" + std::to_string(f.wins) +
                       ",\"win_rate\":" + number(rate) + ",\"win_rate_low\":" + number(low) +
                       ",\"win_rate_high\":" + number(high) + ",\"stars\":[";
    for (int s = 0; s < 4; ++s) line += (s ? "," : "") + std::to_string(f.stars[s]);
    // Each mean or share is written as 0 when its divisor is 0, so the line never holds a NaN,
    // which JSON lacks.
    line += "],\"moves_left_mean\":" + number(f.wins ? double(f.movesLeftOfWins) / f.wins : 0) +
            ",\"goalless_share\":" + number(f.turns ? double(f.goallessTurns) / f.turns : 0) +
            ",\"decided_before_first_move\":" + number(f.runs ? double(f.decidedBeforeFirstMove) / f.runs : 0) +
            ",\"stuck\":" + std::to_string(f.stuck) + "}";
    return line;
}

}  // namespace levellab
