#include "Simulation.h"

#include <algorithm>
#include <vector>

namespace board {

int starsForMovesLeft(int movesLeft) { return std::max(0, std::min(3, movesLeft)); }

namespace {

// The game's clock in ticks of 1/150 s; a frame is five.
using Ticks = int64_t;
constexpr Ticks kTicksPerFrame = 5;
constexpr Ticks kNever = INT64_MAX / 4;
constexpr Ticks kGone = -kNever;
constexpr Ticks kSwapTicks = 30;           // kSwapTime
constexpr Ticks kCakeTicks = 45;           // kCakeCollectTime
constexpr Ticks kFallBaseTicks = 105;      // kFallDelay + both bounces
constexpr Ticks kFallRowTicks = 15;        // kFallTimePerRow
constexpr Ticks kLoopBaseTicks = 114;      // kLoopDelayBase
constexpr Ticks kLoopRowTicks = 9;         // kLoopDelayPerRow
constexpr Ticks kSpinHalfTicks = 120;      // kRegenerateHalfTime
constexpr Ticks kFlipTicks = 90;           // two kLayerFlipHalfTime
constexpr Ticks kHintTicks = 1050;         // kHintInterval
constexpr int64_t kQuietLimitFrames = 1800;   // the bot waits 60 s at most for a quiet board
constexpr int kMaxIdleTurns = 5;

// The frame in which something due at `t` happens: the first whose end reaches it.
int64_t frameOf(Ticks t) { return t <= 0 ? 0 : (t + kTicksPerFrame - 1) / kTicksPerFrame; }

class Game {
public:
    Game(const LevelStart& level, long seed) : seed(seed) {
        match.setUp(level, seed);
        pass.keepBoard = false;   // nothing shows the pass
    }

    SimulatedGame play(const SimulationOptions& options) {
        SimulatedGame result;
        const int movesAtStart = match.moves();
        // The screen is built before the bot's first frame and enters the scene at that
        // frame's end: what it started (the first turn-loop step's moves, the hint's
        // timer) runs from then on.
        const Ticks entered = kTicksPerFrame;
        hintAt = entered + kHintTicks;
        frame = 1;
        loopCheck(entered);
        runTo(frame);
        const int64_t maxFrames = int64_t(options.maxVirtualSeconds * 30.0 + 0.5);
        int idle = 0;
        while (!over && frame < maxFrames) {
            waitUntilQuiet();
            if (over) break;
            const int movesBefore = match.moves();
            BotBoard board;
            match.types(board.types);
            match.cellTypes(board.cells);
            match.keyFlags(board.keys);
            board.goals = wantedGoals(match.goals());
            Swap swap;
            SwapValue value;
            const bool chosen =
                options.chooser ? options.chooser(match, lookSeed(result.turns), swap, value) : bestSwap(board, swap, value);
            if (chosen) {
                runTo(++frame);   // the first tap selects
                swapAt(frame * kTicksPerFrame, swap);
                runTo(++frame);
                ++result.turns;
                if (value.goal == 0) ++result.goallessTurns;
            } else {
                runTo(++frame);
            }
            idle = match.moves() == movesBefore && !over ? idle + 1 : 0;
            if (idle > kMaxIdleTurns) break;
        }
        result.frames = frame;
        result.finished = over;
        if (over) {
            result.won = won;
            result.score = endScore;
            result.movesLeft = endMoves;
            result.stars = won ? starsForMovesLeft(endMoves) : 0;
        } else {
            result.score = match.score();
            result.movesLeft = match.moves();
        }
        result.movesUsed = movesAtStart - result.movesLeft;
        return result;
    }

private:
    enum class Step { kNone, kPass, kLoop, kSpinMiddle, kSpinEnd };

    // Where each piece stands in the action manager's order, and until when it moves.
    struct Motion {
        Ticks until = kGone;   // the end of its last move; kNever while it wiggles
        Ticks moveUntil = kGone;
        int64_t place = 0;     // its place in the manager's order
        bool wiggles = false;
    };

    Motion& motion(int id) {
        if (size_t(id) >= motions.size()) motions.resize(std::max(size_t(id) + 1, 2 * motions.size() + 256));
        return motions[size_t(id)];
    }

    // The piece came to rest before the frame `tickFrame` began: the manager let it go.
    static bool resting(const Motion& m, int64_t tickFrame) {
        return m.until == kGone || frameOf(m.until) < tickFrame;
    }

    // A move of `length` ticks starts on the piece at `t`, in the frame `tickFrame`.
    void startMove(int id, Ticks t, Ticks length, int64_t tickFrame) {
        Motion& m = motion(id);
        if (resting(m, tickFrame)) m.place = ++nextPlace;
        m.moveUntil = std::max(m.moveUntil, t + length);
        m.until = m.wiggles ? kNever : m.moveUntil;
    }

    void startWiggle(int id, int64_t tickFrame) {
        Motion& m = motion(id);
        if (m.wiggles) return;
        if (resting(m, tickFrame)) m.place = ++nextPlace;
        wiggling.push_back(id);
        m.wiggles = true;
        m.until = kNever;
    }

    // The hints stop at a swap, in the input of frame `tickFrame`, before anything of the
    // frame moves.
    void stopWiggles(int64_t tickFrame) {
        for (int id : wiggling) {
            Motion& m = motion(id);
            if (!m.wiggles) continue;
            m.wiggles = false;
            // Its other moves ended in an earlier frame: it leaves the order at once.
            m.until = m.moveUntil != kGone && frameOf(m.moveUntil) >= tickFrame ? m.moveUntil : kGone;
        }
        wiggling.clear();
    }

    void schedule(Step step, Ticks at) {
        next = step;
        nextAt = at;
    }

    // Runs everything due up to the end of frame `f`: in each frame the hint's timer
    // first, then the turn loop's steps.
    void runTo(int64_t f) {
        while (!over) {
            const bool hintDue = hintAt != kNever && frameOf(hintAt) <= f;
            const bool stepDue = next != Step::kNone && frameOf(nextAt) <= f;
            if (!hintDue && !stepDue) return;
            if (hintDue && (!stepDue || frameOf(hintAt) <= frameOf(nextAt))) {
                hint(hintAt);
                continue;
            }
            const Step step = next;
            const Ticks at = nextAt;
            next = Step::kNone;
            switch (step) {
            case Step::kPass: clearingPass(at); break;
            case Step::kLoop: loopCheck(at); break;
            case Step::kSpinMiddle: spinMiddle(at); break;
            case Step::kSpinEnd: loopCheck(at); break;
            case Step::kNone: break;
            }
        }
    }

    // The frame in which the last move on the board ends (a frame comes later for a later tick).
    int64_t lastMoveFrame() const {
        Ticks last = 0;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int id = match.id(r, c);
                if (size_t(id) < motions.size()) last = std::max(last, motions[size_t(id)].moveUntil);
                last = std::max(last, flipUntil[r][c]);
            }
        }
        return frameOf(last);
    }

    // As the bot waits: frame by frame to the next thing due, until the board is quiet (no
    // turn-loop step to come and nothing moving but a hint's wiggle) or 60 s have passed.
    void waitUntilQuiet() {
        const int64_t limit = frame + kQuietLimitFrames;
        while (!over && frame < limit) {
            int64_t to = 0;
            if (next != Step::kNone) {
                to = frameOf(nextAt);
            } else {
                to = lastMoveFrame();
                if (to <= frame) return;   // quiet
            }
            if (hintAt != kNever) to = std::min(to, frameOf(hintAt));
            frame = std::max(frame + 1, std::min(to, limit));
            runTo(frame);
        }
    }

    // The second tap's swap, in the input of the frame that starts at `t`.
    void swapAt(Ticks t, const Swap& s) {
        if (match.moves() <= 0) return;
        const int64_t tickFrame = frameOf(t) + 1;
        stopWiggles(tickFrame);
        hintAt = t + kHintTicks;
        match.swap(s.row1, s.column1, s.row2, s.column2);
        startMove(match.id(s.row2, s.column2), t, kSwapTicks, tickFrame);   // the first tapped moves first
        startMove(match.id(s.row1, s.column1), t, kSwapTicks, tickFrame);
        if (match.check()) {
            match.useMove();
            schedule(Step::kPass, t + kSwapTicks);
        } else {
            match.swap(s.row1, s.column1, s.row2, s.column2);
            startMove(match.id(s.row1, s.column1), t, 2 * kSwapTicks, tickFrame);
            startMove(match.id(s.row2, s.column2), t, 2 * kSwapTicks, tickFrame);
        }
    }

    void hint(Ticks t) {
        hintAt = kNever;
        Move move;
        if (!match.hint(move)) return;
        startWiggle(match.id(move.moverRow, move.moverColumn), frameOf(t));
        startWiggle(match.id(move.targetRow, move.targetColumn), frameOf(t));
    }

    void loopCheck(Ticks t) {
        LineMarks lines;
        int cakeRow = 0, cakeColumn = 0;
        const TurnStep step = match.decide(lines, cakeRow, cakeColumn);
        if (step.end != TurnStep::kPlaying) {
            over = true;
            won = step.end == TurnStep::kWon;
            endScore = match.score();
            endMoves = match.moves();
            frame = std::max<int64_t>(frame, frameOf(t));
            return;   // the bot stops looking here
        }
        switch (step.next) {
        case TurnStep::kCollectCake:
            match.markCake(cakeRow, cakeColumn);
            if (match.collectCake(cakeRow, cakeColumn)) {
                startMove(match.id(cakeRow, cakeColumn), t, kCakeTicks, frameOf(t));
                schedule(Step::kPass, t + kCakeTicks);
            }
            break;
        case TurnStep::kClear:
            clearingPass(t);
            break;
        case TurnStep::kQuiet: {
            Move move;
            if (!match.hint(move)) startSpins(t);
            break;
        }
        }
    }

    void clearingPass(Ticks t) {
        match.clearingPass(pass);
        for (int i = 0; i < pass.tally.hitCount; ++i) {
            const ClearTally::Hit& hit = pass.tally.hits[i];
            if (hit.kind == ClearTally::kLayerHit) flipUntil[hit.row][hit.column] = t + kFlipTicks;
        }
        // The falls start column by column, each from the bottom, as the plan lists them.
        for (int c = 0; c < kColumns; ++c) {
            const ColumnFall& fall = pass.plan.columns[c];
            for (int i = 0; i < fall.count; ++i) {
                const FallStep& s = fall.steps[i];
                if ((s.kind == FallStep::kFall || s.kind == FallStep::kEnter) && s.from > s.to)
                    startMove(match.id(s.to, c), t, kFallBaseTicks + kFallRowTicks * (s.from - s.to), frameOf(t));
            }
        }
        schedule(Step::kLoop, t + kLoopBaseTicks + kLoopRowTicks * pass.plan.longestDrop);
    }

    void startSpins(Ticks t) {
        spinners.clear();
        for (int r = 0; r < kRows; ++r) {
            for (int c = kColumns - 1; c >= 0; --c) {
                if (!isOrdinaryCandy(match.type(r, c))) continue;
                const int id = match.id(r, c);
                startMove(id, t, 2 * kSpinHalfTicks, frameOf(t));
                spinners.push_back(Spinner{motion(id).place, Spot{r, c}});
            }
        }
        std::stable_sort(spinners.begin(), spinners.end(),
                         [](const Spinner& a, const Spinner& b) { return a.place < b.place; });
        spinOrder.clear();
        for (const Spinner& s : spinners) spinOrder.push_back(s.spot);
        if (spinOrder.empty()) return;   // nothing spins, nothing calls the turn loop again
        schedule(Step::kSpinMiddle, t + kSpinHalfTicks);
    }

    void spinMiddle(Ticks t) {
        match.reshuffle(spinOrder.data(), int(spinOrder.size()));
        schedule(Step::kSpinEnd, t + kSpinHalfTicks);
    }

    struct Spinner {
        int64_t place;
        Spot spot;
    };

    // A seed of its own for each turn of each game (32 bits, as the generator takes them).
    long lookSeed(int turn) const { return long(uint32_t(seed) * 2654435761u + uint32_t(turn) * 40503u + 1u); }

    const long seed;
    Match match;
    Match::Pass pass;
    std::vector<Motion> motions;
    std::vector<int> wiggling;   // the pieces the hint set wiggling
    int64_t nextPlace = 0;
    Ticks flipUntil[kRows][kColumns] = {};
    Step next = Step::kNone;
    Ticks nextAt = 0;
    Ticks hintAt = kNever;
    int64_t frame = 0;
    bool over = false;
    bool won = false;
    int endScore = 0;
    int endMoves = 0;
    std::vector<Spinner> spinners;
    std::vector<Spot> spinOrder;
};

}  // namespace

SimulatedGame simulateGame(const LevelStart& level, long seed, const SimulationOptions& options) {
    Game game(level, seed);
    return game.play(options);
}

}  // namespace board
