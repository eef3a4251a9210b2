/*
 * Plays one level as plain data: a level record becomes a start position, setUp deals the board,
 * and swaps, marks and clearing passes then change it. Parallel matrices indexed by row and column
 * hold a piece's type, key, mark, identity and collecting flag, so code that moves a piece must
 * move its entry in all five. Lines or cakes are marked first, and clearingPass then acts on those
 * marks. The deal, the placements, the refill and the reshuffle draw from the one generator, so
 * the order of calls is part of what a seed produces.
 */
#include "Match.h"

#include <cstring>

namespace board {

namespace {

// A key the record lacks reads as 0, so a goal without "collects" starts with count 0 and is met
// from the beginning.
int valueOf(const GoalRecord& goal, const char* key) {
    auto it = goal.find(key);
    return it == goal.end() ? 0 : it->second;
}

}  // namespace

LevelStart::LevelStart() {
    for (auto& row : cells)
        for (int& cell : row) cell = kCellPlain;
}

// Appends to the goals start already holds, so a second call on the same start lengthens the list
// instead of replacing it.
void addGoals(LevelStart& start, const std::vector<GoalRecord>& candyGoals, const std::vector<GoalRecord>& mapGoals,
              const std::vector<GoalRecord>& keyGoals) {
    for (const GoalRecord& g : candyGoals)
        start.goals.push_back(Goal{Goal::kCandy, valueOf(g, "candy_type"), valueOf(g, "collects")});
    for (const GoalRecord& g : mapGoals)
        start.goals.push_back(Goal{Goal::kCell, valueOf(g, "map_type"), valueOf(g, "collects")});
    // A key goal has no type; the 0 only fills the field, and collectTally does not compare it for
    // this kind.
    for (const GoalRecord& g : keyGoals) start.goals.push_back(Goal{Goal::kKey, 0, valueOf(g, "collects")});
}

LevelStart levelStartOf(const LevelRecord& record) {
    LevelStart start;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int code = record.map[r][c];
            // A code out of range, such as 6 or -1, becomes a hole, not the nearest legal code.
            start.cells[r][c] = code < kCellHole || code > kCellTypeMax ? kCellHole : code;
        }
    }
    start.moves = record.moves < 0 ? 0 : record.moves;
    addGoals(start, record.candyGoals, record.mapGoals, record.keyGoals);
    return start;
}

// ------------------------------------------------------------------ set-up

void Match::setUp(const LevelStart& level, long seed, const int (*given)[kColumns], const bool (*keys)[kColumns]) {
    // Codes and moves are checked again here because a LevelStart can be filled by hand, without
    // going through levelStartOf.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int code = level.cells[r][c];
            cells_[r][c] = code < kCellHole || code > kCellTypeMax ? kCellHole : code;
        }
    }
    goals_ = level.goals;
    moves_ = level.moves < 0 ? 0 : level.moves;
    score_ = 0;
    // Identities and the generator start over, so the same level, seed, given types and keys
    // produce the same board.
    nextId_ = 0;
    random_.reseed(seed);

    CandyTypes wanted;
    // 0 lies outside the piece types 1-11, which makes dealBoard draw a type for an ordinary cell.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) wanted[r][c] = given ? given[r][c] : 0;
    dealBoard(cells_, wanted, [this] { return random_.next(); }, types_);
    // The pieces are made rows from the bottom, each row from the right.
    for (int r = 0; r < kRows; ++r) {
        for (int c = kColumns - 1; c >= 0; --c) {
            // A key is kept only on an ordinary candy, so the types have to be dealt before this
            // loop.
            keys_[r][c] = keys && keys[r][c] && isOrdinaryCandy(types_[r][c]);
            marks_[r][c] = kActionNone;
            cellMarks_[r][c] = kActionNone;
            collecting_[r][c] = false;
            // The bottom right piece gets 0, its left neighbour 1, and the row above goes on from
            // kColumns.
            ids_[r][c] = nextId_++;
        }
    }
    // Comes last because it needs the finished types, the starting keys and the goals set above.
    putExtras(placeFirstExtras(types_, keys_, openGoals(), [this] { return random_.next(); }));
}

// ------------------------------------------------------------------ reading

bool Match::goalsMet() const {
    // An empty goal list counts as met, while a goal with a negative count keeps the answer false
    // for good.
    for (const Goal& goal : goals_)
        if (!goal.met()) return false;
    return true;
}

// Reduces the goals to what the placement rules ask about. Two open goals for one cake type put
// that type in the list twice.
OpenGoals Match::openGoals() const {
    OpenGoals open;
    for (const Goal& goal : goals_) {
        if (goal.kind == Goal::kKey && !goal.met()) open.keys = true;
    }
    for (const Goal& goal : goals_) {
        if (goal.kind == Goal::kCandy && isCake(goal.type) && !goal.met()) open.cakeTypes.push_back(goal.type);
    }
    return open;
}

// In these copies sizeof names the matrix type because an array parameter is really a pointer; the
// caller must provide room for a whole matrix.
void Match::types(CandyTypes out) const { std::memcpy(out, types_, sizeof(CandyTypes)); }
void Match::keyFlags(KeyFlags out) const { std::memcpy(out, keys_, sizeof(KeyFlags)); }
void Match::cellTypes(CellTypes out) const { std::memcpy(out, cells_, sizeof(CellTypes)); }

void Match::marks(ActionMarks pieceMarks, ActionMarks cellMarks) const {
    std::memcpy(pieceMarks, marks_, sizeof(ActionMarks));
    std::memcpy(cellMarks, cellMarks_, sizeof(ActionMarks));
}

// ------------------------------------------------------------------ the player

void Match::swap(int r1, int c1, int r2, int c2) {
    // All five piece matrices are exchanged, so the key, mark and identity travel with the piece.
    // cellMarks_ stays put, since it belongs to the cell.
    std::swap(types_[r1][c1], types_[r2][c2]);
    std::swap(keys_[r1][c1], keys_[r2][c2]);
    std::swap(marks_[r1][c1], marks_[r2][c2]);
    std::swap(ids_[r1][c1], ids_[r2][c2]);
    std::swap(collecting_[r1][c1], collecting_[r2][c2]);
}

// The board:: prefix selects the free rule; the bare name would find this member instead.
bool Match::findLines(LineMarks& lines) const { return board::findLines(types_, lines); }

void Match::markLines(const LineMarks& lines) {
    for (int r = 0; r < kRows; ++r) {
        // Clearing the lowest set bit each time visits every column of the line once: binary 10100
        // gives column 2, then column 4.
        for (unsigned bits = lines.rows[r]; bits; bits &= bits - 1) {
            const int c = __builtin_ctz(bits);
            // A marker's own mark is left alone, but its cell is marked for clearing like the
            // others.
            if (!isMarker(types_[r][c])) marks_[r][c] = lines.marks[r][c];
            cellMarks_[r][c] = kActionClear;
        }
    }
}

bool Match::check() {
    LineMarks lines;
    if (!findLines(lines)) return false;
    markLines(lines);
    return true;
}

void Match::useMove() {
    if (moves_ > 0) --moves_;
}

bool Match::hint(Move& move) const { return findFirstMove(types_, cells_, move); }

// ------------------------------------------------------------------ the turn loop

bool Match::cakeAtBottom(int& row, int& column) const { return findCakeAtBottom(types_, marks_, row, column); }

// The cake is looked up before markLines runs, because findCakeAtBottom reads the piece marks that
// markLines changes.
TurnStep Match::decide(LineMarks& lines, int& cakeRow, int& cakeColumn) {
    const bool hasLine = findLines(lines);
    const bool cake = cakeAtBottom(cakeRow, cakeColumn);
    const TurnStep step = decideTurn(goalsMet(), moves_, hasLine, cake);
    if (step.markLines) markLines(lines);
    return step;
}

void Match::markCake(int row, int column) {
    if (!isMarker(types_[row][column])) marks_[row][column] = kActionCake;
}

// The collecting flag makes this happen once per cake: a repeated call returns false and counts
// nothing. Every candy goal of that cake type loses 1, not just the first.
bool Match::collectCake(int row, int column) {
    if (marks_[row][column] != kActionCake || collecting_[row][column]) return false;
    collecting_[row][column] = true;
    for (Goal& goal : goals_)
        if (goal.kind == Goal::kCandy && goal.type == types_[row][column]) goal.collect(1);
    return true;
}

int Match::placeKeyAmong(const SpotList& candidates) {
    // placeKey only names a candidate by index; the key flag itself is set here.
    const int k = placeKey(keys_, candidates, openGoals(), [this] { return random_.next(); });
    if (k >= 0 && isOrdinaryCandy(types_[candidates.items[k].row][candidates.items[k].column]))
        keys_[candidates.items[k].row][candidates.items[k].column] = true;
    return k;
}

CakePlace Match::placeCakeAmong(const SpotList& candidates) {
    const CakePlace cake = placeCake(types_, keys_, candidates, openGoals(), [this] { return random_.next(); });
    // The candidate turns into a cake where it lies and keeps its identity and mark.
    if (cake.index >= 0) types_[candidates.items[cake.index].row][candidates.items[cake.index].column] = cake.type;
    return cake;
}

void Match::collectTally(const ClearTally& tally) {
    // Each matching goal loses the full n; it is not shared out among them. Goal::collect stops at
    // 0, so 5 cleared against 3 left gives 0.
    auto collect = [this](Goal::Kind kind, int type, int n) {
        if (!n) return;
        for (Goal& goal : goals_)
            if (goal.kind == kind && (kind == Goal::kKey || goal.type == type)) goal.collect(n);
    };
    collect(Goal::kCell, kCellDonut, tally.donuts);
    for (int type = 0; type <= kCakeMax; ++type) collect(Goal::kCandy, type, tally.candies[type]);
    collect(Goal::kKey, 0, tally.keys);
    // Layer hits arrive as one number and are booked under the single type kCellLayerMin.
    collect(Goal::kCell, kCellLayerMin, tally.layers);
    score_ += tally.points;
}

// The order matters: blasts widen the marks, the tally counts by them, the fall moves the pieces,
// and the extras go onto the refilled board. A tally after the fall would read marks already moved
// or overwritten.
void Match::clearingPass(Pass& out) {
    out.lightning.count = 0;   // the blasts add theirs to the list
    spreadBlasts(types_, marks_, cellMarks_, &out.lightning);
    // Copied now because applyFall overwrites these matrices.
    if (out.keepBoard) {
        std::memcpy(out.types, types_, sizeof(CandyTypes));
        std::memcpy(out.keys, keys_, sizeof(KeyFlags));
        std::memcpy(out.pieceMarks, marks_, sizeof(ActionMarks));
    }
    // The cells lose their layers and donuts as the tally goes; the fall reads them so.
    tallyClear(types_, keys_, marks_, cellMarks_, cells_, out.tally);
    collectTally(out.tally);
    // applyFall moves or resets the piece marks, but cell marks stay with their cells and must be
    // wiped before the next pass.
    for (auto& row : cellMarks_)
        for (int& mark : row) mark = kActionNone;

    // Read before applyFall hands out new identities.
    out.firstNewId = nextId_;
    planFall(cells_, types_, marks_, [this] { return random_.next(); }, out.plan);
    applyFall(out.plan);
    // The goals are read after the tally, so one completed by this pass no longer asks for a key
    // or a cake.
    out.extras = placeRefillExtras(out.plan, types_, keys_, openGoals(), [this] { return random_.next(); });
    putExtras(out.extras);
}

void Match::applyFall(const FallPlan& plan) {
    for (int c = 0; c < kColumns; ++c) {
        const ColumnFall& fall = plan.columns[c];
        // Steps must run in the plan's order. With 3 to 1 followed by 5 to 3, doing the second
        // first would overwrite row 3 before it was copied.
        for (int i = 0; i < fall.count; ++i) {
            const FallStep& step = fall.steps[i];
            switch (step.kind) {
            case FallStep::kRemove:
                break;   // its place is taken by a later step
            case FallStep::kFall:
                types_[step.to][c] = types_[step.from][c];
                keys_[step.to][c] = keys_[step.from][c];
                marks_[step.to][c] = marks_[step.from][c];
                ids_[step.to][c] = ids_[step.from][c];
                collecting_[step.to][c] = collecting_[step.from][c];
                break;
            case FallStep::kFiller:
            case FallStep::kEnter:
                types_[step.to][c] = step.kind == FallStep::kFiller ? kDonutFiller : step.type;
                keys_[step.to][c] = false;
                marks_[step.to][c] = kActionNone;
                // Donut fillers take an identity too, in the same sequence as the entering
                // candies.
                ids_[step.to][c] = nextId_++;
                collecting_[step.to][c] = false;
                break;
            }
        }
    }
}

void Match::putExtras(const Extras& extras) {
    if (extras.key && isOrdinaryCandy(types_[extras.keySpot.row][extras.keySpot.column]))
        keys_[extras.keySpot.row][extras.keySpot.column] = true;
    if (extras.cake) types_[extras.cakeSpot.row][extras.cakeSpot.column] = extras.cakeType;
}

void Match::reshuffle(const Spot* order, int count) {
    for (int i = 0; i < count; ++i) {
        int& type = types_[order[i].row][order[i].column];
        // With six kinds starting at 1, a draw of 14 gives 14 % 6 + 1 = 3. Cakes and markers are
        // skipped without a draw.
        if (isOrdinaryCandy(type)) type = int(random_.next() % kCandyKinds) + kCandyMin;
    }
}

}  // namespace board
