#pragma once
// How a level plays, in one line: the figures of a number of bot games gathered and written
// as the JSON line `levellab verdict` prints and the editor page shows. The same games give
// the same line on the desktop and in the browser.
#include <string>
#include <vector>

#include "Match.h"
#include "Runner.h"

namespace levellab {

enum class Player { kGreedy, kCareful };

const char* playerName(Player player);                 // "greedy", "careful"
bool parsePlayer(const std::string& text, Player& out);

struct VerdictFigures {
    int runs = 0;
    int wins = 0;
    int stars[4] = {};            // games by the stars they earned; a lost game earns none
    int stuck = 0;                // games that neither won nor lost in the bot's time
    long long turns = 0;
    long long goallessTurns = 0;
    long long movesLeftOfWins = 0;
    int decidedBeforeFirstMove = 0;   // games won or lost before the bot's first swap
};

// The level a file's text gives, read as the game reads it.
board::LevelStart levelOfText(const std::string& text);

// One game of `level` from `seed` (as the game's clock would seed it), played with no screen
// by the greedy bot (the game's own) or the careful one (CarefulChoice).
GameResult playGame(const board::LevelStart& level, long seed, Player player);

VerdictFigures gatherVerdict(const std::vector<GameResult>& results);

// {"runs":..,"seed":..,"player":..,"wins":..,"win_rate":..,"win_rate_low":..,"win_rate_high":..,
//  "stars":[0,1,2,3 stars],"moves_left_mean":..,"goalless_share":..,"decided_before_first_move":..,
//  "stuck":..}; the rate's bounds are its 95 % Wilson interval, moves_left_mean is over the wins.
std::string verdictLine(const VerdictFigures& figures, long long seed, Player player);

}  // namespace levellab
