#pragma once
// Which piece goes where outside a fall: the level's first deal, and where a key and a
// cake go on the first board and among the pieces a refill brings in. Pure rules over the
// board's types; the play screen reads its pieces and goal icons into them and does what
// they say. Each draw is one call of `random`, in the order the game has always drawn them.
#include <vector>

#include "BoardRules.h"

namespace board {

// The first deal: a hole gets a hole marker and a donut a donut filler; any other cell
// keeps its type in `given` when that is a piece's type (1-11), else takes one draw
// (value mod 6 + 1). Rows from the bottom, each row from the right. Lines are left in: the first
// turn-loop step clears them.
void dealBoard(const CellTypes cells, const CandyTypes given, const RandomValue& random, CandyTypes out);

struct Spot {
    int row = 0, column = 0;
};

// Pieces a key or a cake may go to, in the order they are drawn from.
struct SpotList {
    Spot items[kRows * kColumns];
    int count = 0;
    void add(int row, int column) { items[count++] = Spot{row, column}; }
};

// What the goals still ask for, as far as placing keys and cakes goes.
struct OpenGoals {
    bool keys = false;             // a key goal is not met yet
    std::vector<int> cakeTypes;    // the cake type of each open cake goal, in goal order
};

// A key: -1 when no key goal is open, the board already holds a key or there is no
// candidate; else the index of the candidate drawn (one draw).
int placeKey(const KeyFlags keys, const SpotList& candidates, const OpenGoals& goals, const RandomValue& random);

struct CakePlace {
    int index = -1;     // the candidate that becomes a cake, or -1
    int type = 0;       // the cake type it becomes
    bool gaveUp = false;   // every draw fell on a candidate with a key
};

// Draws a candidate and an open cake goal, again while the candidate drawn carries a key,
// at most kMaxCakeDraws times. Nothing is drawn when the board holds a cake, no cake goal
// is open or every candidate carries a key (a refill may bring a single new piece that
// just got the key).
constexpr int kMaxCakeDraws = 1000;
CakePlace placeCake(const CandyTypes types, const KeyFlags keys, const SpotList& candidates,
                    const OpenGoals& goals, const RandomValue& random);

// A key and a cake placed on a board.
struct Extras {
    bool key = false;
    Spot keySpot;
    bool cake = false;
    Spot cakeSpot;
    int cakeType = 0;
    bool cakeGaveUp = false;
};

// The first board: the key goes to the topmost row holding ordinary candies, then the cake
// to the topmost row holding ordinary candies without a key.
Extras placeFirstExtras(const CandyTypes types, const KeyFlags keys, const OpenGoals& goals,
                        const RandomValue& random);

// After a refill (`types` and `keys` as the plan left them): a coin flip whether a key is
// placed, then one whether a cake is, each among the new pieces in the order they entered.
Extras placeRefillExtras(const FallPlan& plan, const CandyTypes types, const KeyFlags keys,
                         const OpenGoals& goals, const RandomValue& random);

}  // namespace board
