/*
 * Decides the first deal and where keys and cakes go, without touching any node. Both extras
 * functions gather candidate spots, try a key first and then a cake, and return the outcome in an
 * Extras for the caller to carry out. The cake step works on a private copy of the key flags that
 * already includes the new key, so the two never share a piece. The outcome depends on the order
 * and number of random draws, so moving a draw changes every later one.
 */
#include "PlacementRules.h"

#include <cstring>

namespace board {

namespace {

bool anyKey(const KeyFlags keys) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (keys[r][c]) return true;
    return false;
}

bool anyCake(const CandyTypes types) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (isCake(types[r][c])) return true;
    return false;
}

// The topmost row with an ordinary candy (without a key if asked), its candies from the left.
void topRowCandies(const CandyTypes types, const KeyFlags keys, bool withoutKey, SpotList& out) {
    // The same list is filled twice by placeFirstExtras, so the spots of the earlier search must
    // go first.
    out.count = 0;
    // Row 0 is the bottom, so the search runs downwards from the last row and stops after the
    // first row that gave a spot.
    for (int r = kRows - 1; r >= 0 && out.count == 0; --r) {
        for (int c = 0; c < kColumns; ++c) {
            if (isOrdinaryCandy(types[r][c]) && !(withoutKey && keys[r][c])) out.add(r, c);
        }
    }
}

// Places a key among `candidates` and marks it in `keys`.
void keyAmong(KeyFlags keys, const SpotList& candidates, const OpenGoals& goals, const RandomValue& random,
              Extras& out) {
    const int k = placeKey(keys, candidates, goals, random);
    if (k < 0) return;
    out.key = true;
    out.keySpot = candidates.items[k];
    keys[out.keySpot.row][out.keySpot.column] = true;
}

void cakeAmong(const CandyTypes types, const KeyFlags keys, const SpotList& candidates, const OpenGoals& goals,
               const RandomValue& random, Extras& out) {
    const CakePlace cake = placeCake(types, keys, candidates, goals, random);
    // Copied before the early return, so the caller also learns of a give-up when no cake was
    // placed.
    out.cakeGaveUp = cake.gaveUp;
    if (cake.index < 0) return;
    out.cake = true;
    out.cakeSpot = candidates.items[cake.index];
    out.cakeType = cake.type;
}

}  // namespace

void dealBoard(const CellTypes cells, const CandyTypes given, const RandomValue& random, CandyTypes out) {
    for (int r = 0; r < kRows; ++r) {
        for (int c = kColumns - 1; c >= 0; --c) {
            // The cell type is tested before the given piece, so a piece listed for a hole or a
            // donut cell is ignored and costs no draw.
            if (cells[r][c] == kCellHole) {
                out[r][c] = kHoleMarker;
            } else if (cells[r][c] == kCellDonut) {
                out[r][c] = kDonutFiller;
            } else if (given[r][c] >= kCandyMin && given[r][c] <= kCakeMax) {
                out[r][c] = given[r][c];
            } else {
                // A draw of 13 gives 13 mod 6 = 1, plus 1, so type 2.
                out[r][c] = int(random() % kCandyKinds) + kCandyMin;
            }
        }
    }
}

int placeKey(const KeyFlags keys, const SpotList& candidates, const OpenGoals& goals, const RandomValue& random) {
    // Keys stop only once every key goal is met: with two key goals of different counts,
    // stopping at the first one's end would leave the larger one unreachable.
    if (!goals.keys || candidates.count == 0 || anyKey(keys)) return -1;
    // With 5 candidates a draw of 17 picks index 2.
    return int(random() % candidates.count);
}

CakePlace placeCake(const CandyTypes types, const KeyFlags keys, const SpotList& candidates,
                    const OpenGoals& goals, const RandomValue& random) {
    CakePlace out;
    if (candidates.count == 0 || goals.cakeTypes.empty() || anyCake(types)) return out;
    bool anyWithoutKey = false;
    for (int i = 0; i < candidates.count; ++i)
        anyWithoutKey = anyWithoutKey || !keys[candidates.items[i].row][candidates.items[i].column];
    // Without this test, a list in which all spots carry keys would use up every draw for nothing.
    if (!anyWithoutKey) return out;
    for (int draw = 0; draw < kMaxCakeDraws; ++draw) {
        const int i = int(random() % candidates.count);
        const int j = int(random() % long(goals.cakeTypes.size()));
        // Both values are drawn before this test, so a rejected try still uses up two. With one of
        // two candidates keyed, about half the tries are repeated.
        if (keys[candidates.items[i].row][candidates.items[i].column]) continue;
        out.index = i;
        out.type = goals.cakeTypes[size_t(j)];
        return out;
    }
    out.gaveUp = true;
    return out;
}

Extras placeFirstExtras(const CandyTypes types, const KeyFlags keys, const OpenGoals& goals,
                        const RandomValue& random) {
    Extras out;
    KeyFlags withKey;
    std::memcpy(withKey, keys, sizeof(KeyFlags));
    SpotList candidates;
    topRowCandies(types, withKey, false, candidates);
    keyAmong(withKey, candidates, goals, random, out);
    // Searched again because the key may have taken the only ordinary candy of the top row; the
    // cake then goes to the next row down that has one without a key.
    topRowCandies(types, withKey, true, candidates);
    cakeAmong(types, withKey, candidates, goals, random, out);
    return out;
}

Extras placeRefillExtras(const FallPlan& plan, const CandyTypes types, const KeyFlags keys,
                         const OpenGoals& goals, const RandomValue& random) {
    SpotList entered;
    // Columns run from the left and steps in the plan's order, which fixes the piece a drawn index
    // stands for. Pieces that merely fell are left out.
    for (int c = 0; c < kColumns; ++c) {
        const ColumnFall& fall = plan.columns[c];
        for (int i = 0; i < fall.count; ++i)
            if (fall.steps[i].kind == FallStep::kEnter) entered.add(fall.steps[i].to, c);
    }
    Extras out;
    KeyFlags withKey;
    std::memcpy(withKey, keys, sizeof(KeyFlags));
    // Each coin is drawn whether or not a goal is open, and an even value means try. The key's own
    // draw, if there is one, falls between the two coins.
    if (random() % 2 == 0) keyAmong(withKey, entered, goals, random, out);
    if (random() % 2 == 0) cakeAmong(types, withKey, entered, goals, random, out);
    return out;
}

}  // namespace board
