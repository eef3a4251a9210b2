/*
 * Plays many bot games of the chosen levels in separate game processes and turns the results
 * either into new move limits or into a report with a plot of win rates. runBalance leads: it
 * loads the plan, pairs each level with its planned entry in a LevelRun, cuts the games into
 * batches, and after runBatches returns it collects the batch results back into the LevelRuns.
 * Tuning plays on temporary copies of the levels with a raised move limit, then writes the plan
 * and after it the level files; a balance run writes only into the output folder. The LevelRuns
 * point into the loaded plan, so the plan has to outlive them, and batches and LevelRuns must keep
 * the same level order for the collecting step.
 */
#include "Balance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Generate.h"
#include "LevelData.h"
#include "Plan.h"
#include "Plot.h"
#include "Runner.h"

namespace levellab {

namespace {

// A game process costs about 0.2 s to start (SDL, the first images), as much as a few
// hundred games, so batches are as large as keeps every core busy to the end: about
// kBatchesPerJob batches per process slot over the whole run, never under kMinBatch games.
constexpr int kBatchesPerJob = 8;
// A level with fewer games than this still goes out as one batch of its full count; see
// gamesPerBatch.
constexpr int kMinBatch = 10;
// This and the floor below are only measured in the report. Tuning looks at each level's own
// target and knows neither of them.
constexpr int kFirstLevelsRate = 95;     // the first five levels: the bot wins this often
constexpr int kFloorRate = 15;           // no level below this
// neededLimit uses this number, while threeStars() trusts the stars the game reported, and the
// report's text spells out "three or more moves". All of them have to agree if the rule changes.
constexpr int kThreeStarMovesLeft = 3;   // a win with this many moves left earns three stars
// Every fifth level is a test and the one after it a rest; between other neighbours of a
// world the win rate moves at most this many points, so the curve has no cliff.
constexpr int kTestEvery = 5;   // "every fifth level" on the page
// Checked by the report alone; tuning sets each level by itself and does not compare it with its
// neighbours.
constexpr int kMaxNeighbourJump = 20;
// Limits a player finds fair: fewer moves feel like a trick, more become a grind.
constexpr int kMinMoves = 10;
// Also sets how long tuning games may run, since tuningCap is one and a half times this. The
// report's text names 10 and 40 literally, so a change here needs one there too.
constexpr int kMaxMoves = 40;

struct LevelRun;
int winsWithin(const LevelRun& run, int limit);

// One level with its planned entry and the games played on it. Rates are fractions from 0 to 1,
// and a level without games has rate 0 rather than a division by zero; callers that must tell "no
// games" from "no wins" ask runs().
struct LevelRun {
    LevelRef ref;
    // Points into Plan::levels and is not owned: the plan must stay alive, and its level list must
    // not grow or shrink, while the run is in use.
    const PlannedLevel* planned = nullptr;
    // Read from the level file. In a tuning run this stays the old limit, needed to find the text
    // to replace and to print the "old" column, while the games themselves get tuningCap.
    int moves = 0;          // the limit the games were played with
    std::vector<GameResult> results;
    // Text of the last batch of this level that failed, empty when none did; the report adds it at
    // the end of the level's row.
    std::string failure;
    int runs() const { return int(results.size()); }
    int wins() const {
        return int(std::count_if(results.begin(), results.end(), [](const GameResult& r) { return r.won; }));
    }
    int threeStars() const {
        return int(std::count_if(results.begin(), results.end(),
                                 [](const GameResult& r) { return r.won && r.stars >= 3; }));
    }
    double rate(int count) const { return runs() ? double(count) / runs() : 0; }
    int turns() const { return sum(&GameResult::turns); }
    int goallessTurns() const { return sum(&GameResult::goallessTurns); }
    int sum(int GameResult::*field) const {
        int total = 0;
        for (const GameResult& r : results) total += r.*field;
        return total;
    }
    // Adds up in double, so the mean keeps its fraction; won and lost games count alike.
    double mean(int GameResult::*field) const {
        double sum = 0;
        for (const GameResult& r : results) sum += r.*field;
        return runs() ? sum / runs() : 0;
    }
};

// Games per process for `levels` levels of `runs` games each on `jobs` processes.
int gamesPerBatch(int levels, int runs, int jobs) {
    // Widened before multiplying, so a large level count times a large game count does not
    // overflow int.
    long long total = (long long)levels * runs;
    // Treats zero or negative jobs as one process. With 20 levels of 200 games on 8 processes this
    // is 4000 / (8 * 8) = 62 games.
    long long share = total / (std::max(1, jobs) * (long long)kBatchesPerJob);
    // The share is held between kMinBatch and the games of one level, as a batch never spans two
    // levels. The 62 above stays, giving batches of 62, 62, 62 and 14; a single level of 200 games
    // has a share of 3 and is raised to 10; 4 games per level give batches of 4. For positive runs
    // the result is at least 1, which the batch loop needs in order to advance.
    return int(std::max<long long>(std::min<long long>(kMinBatch, runs), std::min<long long>(runs, share)));
}

// Games of a tuning run that would have been won with `limit` moves.
int winsWithin(const LevelRun& run, int limit) {
    // Works because tuning games are played with a limit above the one asked about: a win that
    // took 18 moves counts for limit 18 and up, and not for 17.
    int wins = 0;
    for (const GameResult& r : run.results) wins += r.won && r.movesUsed <= limit;
    return wins;
}

// A file that cannot be opened gives the same empty text as an empty file, so callers have to
// judge by the content.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes a fraction and gives one decimal without the sign: 0.345 becomes "34.5". Values already in
// points must be divided by 100 first. The text is for display only; the rules compare the
// unrounded rate, so 0.1496 prints as 15.0 and still lies under a floor of 15.
std::string percent(double rate) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", rate * 100);
    return text;
}

// Only settings that differ from a plain run are spelled out. The levels appear as first..last,
// which describes the selection when it is an unbroken range in order.
std::string commandLine(const Options& options, bool tune) {
    std::string command = std::string("levellab ") + (tune ? "tune" : "balance") + " --runs " +
                          std::to_string(options.runs) + " --seed " + std::to_string(options.seed);
    // The report's heading sentence tests the same name, so the command and the prose describe the
    // same player.
    if (options.player == "careful") command += " --player careful";
    if (!options.levels.empty() && options.levels.size() != allLevels().size())
        command += " --levels " + levelIdOf(options.levels.front()) + ".." + levelIdOf(options.levels.back());
    return command;
}

// The move limit that meets the target: the smallest limit at which at least the target
// share of the games had won, still leaving one game with three stars; `cap` when none.
int neededLimit(const LevelRun& run, int cap) {
    // Compared in whole numbers below (wins * 100 against target * games), so no rounding can
    // shift the limit by one. Wins never fall as the limit rises, hence the first limit that
    // passes is the smallest. Example: target 60 of 200 games asks for 120 wins; with 118 wins
    // within 22 moves and 121 within 23 the answer is 23, unless the quickest win took 21 moves,
    // when three moves left push it to 24.
    int target = run.planned->targetPercent;
    for (int limit = 1; limit < cap; ++limit)
        if (winsWithin(run, limit) * 100 >= target * run.runs() && winsWithin(run, limit - kThreeStarMovesLeft) > 0)
            return limit;
    // The cap lies above kMaxMoves, so the caller sees such a level as one that needs lighter
    // goals.
    return cap;
}

// A dash marks a share of nothing, as for a world without key levels, and keeps it apart from a
// true 0.0.
std::string shareText(int part, int whole) { return whole > 0 ? percent(double(part) / whole) : "-"; }

// The share of turns touching no goal, per world, over all its levels and over its key levels.
void writeGoallessSummary(std::ostream& out, const std::vector<LevelRun>& runs) {
    // Counts are added before dividing, so long levels weigh more: 10 of 100 turns and 90 of 300
    // turns give 25 %, not the 20 % that averaging the two levels would give.
    struct Sums {
        int turns = 0, goalless = 0, keyTurns = 0, keyGoalless = 0;
    };
    std::map<int, Sums> worlds;
    Sums all;
    for (const LevelRun& run : runs) {
        // Each run goes into its world and into the total in one pass, so the "all" row is the sum
        // of the world rows. The map creates a world at zero on first use and later lists the
        // worlds in rising order.
        for (Sums* sums : {&worlds[run.ref.world], &all}) {
            sums->turns += run.turns();
            sums->goalless += run.goallessTurns();
            if (run.planned->goals.keys > 0) {
                sums->keyTurns += run.turns();
                sums->keyGoalless += run.goallessTurns();
            }
        }
    }
    out << "\n## Turns that touch no goal\n\n"
        << "| world | turns | touching no goal % | turns on key levels | of them touching no goal % |\n"
        << "|---|---:|---:|---:|---:|\n";
    auto row = [&out](const std::string& name, const Sums& s) {
        out << "| " << name << " | " << s.turns << " | " << shareText(s.goalless, s.turns) << " | " << s.keyTurns
            << " | " << shareText(s.keyGoalless, s.keyTurns) << " |\n";
    };
    for (const auto& [world, sums] : worlds) row(std::to_string(world), sums);
    row("all", all);
}

// Expects runs grouped by world and in level order, since the neighbour rule and the world
// headings both look at the run before.
void writeReport(const Options& options, const std::vector<LevelRun>& runs, double seconds) {
    std::filesystem::create_directories(options.out);
    std::string path = options.out + "/balance.md";
    // Written under a temporary name in the same folder and renamed at the end, so an interrupted
    // run does not leave a half-written page in place of the last one.
    std::ofstream out(path + ".tmp");
    int games = 0;
    for (const LevelRun& run : runs) games += run.runs();
    std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));

    out << "# Level balance\n\n"
        << (options.player == "careful" ? "The careful bot (it plays each swap out through its cascade first) played "
                                          : "The bot played ")
        << "every level below " << options.runs << " times (" << games << " games in "
        << int(seconds / 60) << " min " << int(seconds) % 60 << " s on " << options.jobs << " processes, "
        << date << "). Made with\n\n    " << commandLine(options, false)
        << "\n\nrun from the build folder. Game i of a level is seeded with seed + i, so the same command "
           "plays the same games. The plot is `balance.png`.\n\n";

    out << "## The curve and how the levels meet it\n\n"
        << "| rule | measured | met |\n|---|---|---|\n";
    // Starts at the highest possible rate so the first level checked replaces it. When the
    // selection holds none of these levels, checked stays 0 and the row is left out instead of
    // claiming success.
    double firstFive = 1;
    int checked = 0;
    for (const LevelRun& run : runs)
        if (run.ref.world == 1 && run.ref.level <= 5) firstFive = std::min(firstFive, run.rate(run.wins())), ++checked;
    if (checked)
        out << "| the first five levels are won in at least " << kFirstLevelsRate << " % of games | lowest "
            << percent(firstFive) << " % | " << (firstFive * 100 >= kFirstLevelsRate ? "yes" : "**no**") << " |\n";
    const LevelRun* lowest = nullptr;
    int noThreeStars = 0;
    std::string noThreeStarList;
    for (const LevelRun& run : runs) {
        // A strict comparison, so among equal rates the earliest level is named. A level without
        // games has rate 0 and can be the one named here.
        if (!lowest || run.rate(run.wins()) < lowest->rate(lowest->wins())) lowest = &run;
        if (run.threeStars() == 0) {
            ++noThreeStars;
            noThreeStarList += (noThreeStarList.empty() ? "" : ", ") + levelIdOf(run.ref);
        }
    }
    if (lowest)
        out << "| no level below " << kFloorRate << " % | lowest " << percent(lowest->rate(lowest->wins())) << " % ("
            << levelIdOf(lowest->ref) << ") | " << (lowest->rate(lowest->wins()) * 100 >= kFloorRate ? "yes" : "**no**")
            << " |\n";
    out << "| every level won at least once with three stars | " << (runs.size() - noThreeStars) << " of "
        << runs.size() << " levels" << (noThreeStars ? " (not: " + noThreeStarList + ")" : "") << " | "
        << (noThreeStars ? "**no**" : "yes") << " |\n";
    // Minus one means no pair was compared, which differs from a largest jump of 0; the row is
    // then left out.
    double largestJump = -1;
    std::string jumpPair;
    for (size_t i = 1; i < runs.size(); ++i) {
        const LevelRun& a = runs[i - 1];
        const LevelRun& b = runs[i];
        // Runs next to each other in the list may still skip a level when only some were chosen,
        // so the level numbers are checked. Of levels 1 to 7 the pairs 1-2, 2-3, 3-4 and 6-7 are
        // compared; 4-5 and 5-6 drop out because they touch the test level 5.
        const bool neighbours = a.ref.world == b.ref.world && a.ref.level + 1 == b.ref.level;
        // Into a test and out of it to its rest the curve steps on purpose.
        if (!neighbours || b.ref.level % kTestEvery == 0 || a.ref.level % kTestEvery == 0) continue;
        const double jump = std::abs(a.rate(a.wins()) - b.rate(b.wins())) * 100;
        if (jump > largestJump) largestJump = jump, jumpPair = levelIdOf(a.ref) + " to " + levelIdOf(b.ref);
    }
    if (largestJump >= 0)
        out << "| no jump of more than " << kMaxNeighbourJump << " points between neighbours, other than into a "
            << "test (every fifth level) and out of it | largest " << percent(largestJump / 100)
            << " points (" << jumpPair << ") | " << (largestJump <= kMaxNeighbourJump ? "yes" : "**no**") << " |\n";
    // Added in points and in either direction, so a level 5 points too easy and one 5 points too
    // hard give a mean distance of 5, not 0. It is divided by 100 when printed because percent
    // multiplies again.
    double sumGap = 0;
    for (const LevelRun& run : runs) sumGap += std::abs(run.rate(run.wins()) * 100 - run.planned->targetPercent);
    out << "| win rates follow the targets (falling gently in each world, easier levels after hard ones) | "
        << "mean distance from target " << percent(runs.empty() ? 0 : sumGap / runs.size() / 100) << " points | "
        << "see the table |\n\n";

    out << "Targets come from the level plan (`tools/levellab/levels.plan`): each world starts easy and "
           "falls gently; every fifth level is a harder test and the level after it a breather. `levellab "
           "tune` set each move limit, between 10 and 40, so that the bot meets its target on games of its "
           "own seeds; this run measures the result on other seeds (see `docs/levels.md`). The bot is the "
           "game's own (`game --autoplay`): before each move it waits for a quiet board, then makes the "
           "swap that does most for the open goals, and most clearing after that. A win earns three stars "
           "with three or more moves left.\n\n";

    // A new heading and table start whenever the world number changes; an ungrouped list would
    // repeat headings.
    int world = 0;
    for (const LevelRun& run : runs) {
        if (run.ref.world != world) {
            world = run.ref.world;
            out << "\n## World " << world << "\n\n"
                << "| level | board | goals | moves | target win % | win % | 3-star % | mean moves used | mean score | "
                   "turns touching no goal % |\n"
                << "|---|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
        }
        out << "| " << levelIdOf(run.ref) << " | " << run.planned->mapExpression << " | " << run.planned->goalText << " | "
            << run.moves << " | " << run.planned->targetPercent << " | " << percent(run.rate(run.wins())) << " | "
            << percent(run.rate(run.threeStars())) << " | ";
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%.1f | %.0f", run.mean(&GameResult::movesUsed), run.mean(&GameResult::score));
        out << numbers << " | " << shareText(run.goallessTurns(), run.turns()) << " |";
        if (!run.failure.empty()) out << " " << run.failure;
        int stuck = 0, broken = 0;
        // A game's invariant text is empty when its board held up, so each non-empty one counts as
        // a broken game.
        for (const GameResult& r : run.results) stuck += r.stuck, broken += !r.invariant.empty();
        if (stuck) out << " " << stuck << " games stuck";
        if (broken) out << " " << broken << " games broke a board invariant";
        out << "\n";
    }
    out << "\nMean moves used counts every game, won or lost; a lost game uses all its moves. A turn touches "
           "no goal when the lines of the swap the bot chose (before any cascade) hold no key, no wanted "
           "candy, layer or donut and bring no wanted cake down: the bot found no swap that serves a goal.\n";
    writeGoallessSummary(out, runs);
    // Closed before the rename so the buffered text is in the file when it takes its final name.
    out.close();
    std::filesystem::rename(path + ".tmp", path);
}

// Fills runs in the order of the chosen levels, or of allLevels when none were chosen. On false
// the list may be partly filled, and the caller gives up. The pointers it stores lead into the
// plan passed in.
bool loadRuns(const Options& options, const Plan& plan, std::vector<LevelRun>& runs) {
    std::map<std::string, const PlannedLevel*> plannedById;
    for (const PlannedLevel& planned : plan.levels) plannedById[levelId(planned.world, planned.level)] = &planned;
    std::vector<LevelRef> levels = options.levels.empty() ? allLevels() : options.levels;
    for (const LevelRef& ref : levels) {
        auto found = plannedById.find(levelIdOf(ref));
        if (found == plannedById.end()) {
            std::fprintf(stderr, "levellab: level %s is not in the plan %s\n", levelIdOf(ref).c_str(), options.plan.c_str());
            return false;
        }
        LevelRun run;
        run.ref = ref;
        run.planned = found->second;
        // The limit comes from the level file the game plays, not from the plan, so a balance run
        // measures the levels as they stand.
        run.moves = LevelText::moves(readText(levelPath(options.config, ref.world, ref.level)));
        if (run.moves <= 0) {
            std::fprintf(stderr, "levellab: %s has no move limit; run levellab check\n",
                         levelPath(options.config, ref.world, ref.level).c_str());
            return false;
        }
        runs.push_back(run);
    }
    return true;
}

// Tuning plays with a generous limit and a copy of each level that carries it, so every
// game shows how many moves a win needed.
// Far enough past the fair limit to show how far off a level is.
int tuningCap(int) { return kMaxMoves * 3 / 2; }

// Returns the folder, which the caller removes after the games, or an empty string on failure. The
// real level files are only read, so stopping during the games leaves them as they were.
std::string writeTuningCopies(const Options& options, const std::vector<LevelRun>& runs) {
    char pattern[] = "/tmp/levellab-tune-XXXXXX";
    // mkdtemp fills in the X's in place, which is why the pattern is a writable array and is read
    // again afterwards.
    if (!mkdtemp(pattern)) return "";
    std::string root = pattern;
    std::filesystem::create_directories(root + "/config");
    for (const LevelRun& run : runs) {
        std::string text = readText(levelPath(options.config, run.ref.world, run.ref.level));
        // Must match the file's text exactly, including the single space after the colon. A level
        // file laid out differently is not found and ends the tuning, instead of being played with
        // its old limit.
        std::string key = "\"moves\": " + std::to_string(run.moves);
        size_t at = text.find(key);
        if (at == std::string::npos) return "";
        text.replace(at, key.size(), "\"moves\": " + std::to_string(tuningCap(run.moves)));
        std::ofstream(levelPath(root + "/config", run.ref.world, run.ref.level)) << text;
    }
    return root;
}

}  // namespace

// Returns 2 for a missing game count and 1 for a failed step or any failed batch; in the last case
// the output is still written from the games that did come back.
int runBalance(const Options& options, bool tuneMoves) {
    if (options.runs <= 0) {
        std::fprintf(stderr, "levellab: --runs N is required\n");
        return 2;
    }
    // Declared before runs and kept to the end, because each LevelRun points into it.
    Plan plan;
    std::vector<std::string> errors;
    if (!loadPlan(options.plan, plan, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    std::vector<LevelRun> runs;
    if (!loadRuns(options, plan, runs)) return 1;
    std::string resources;
    if (tuneMoves) {
        resources = writeTuningCopies(options, runs);
        if (resources.empty()) {
            std::fprintf(stderr, "levellab: cannot write the tuning copies of the levels\n");
            return 1;
        }
    }

    std::vector<Batch> batches;
    int perBatch = gamesPerBatch(int(runs.size()), options.runs, options.jobs);
    for (size_t i = 0; i < runs.size(); ++i) {
        for (int first = 0; first < options.runs; first += perBatch) {
            Batch batch;
            batch.level = runs[i].ref;
            batch.moveLimit = tuneMoves ? tuningCap(runs[i].moves) : runs[i].moves;
            batch.runs = std::min(perBatch, options.runs - first);
            // Seeds continue across the batches of a level, starting over for the next level: with
            // seed 1000 and 62 games per batch they start at 1000, 1062, 1124 and 1186. The seed
            // range of a level therefore does not depend on the batch size or the number of
            // processes.
            batch.firstSeed = options.seed + first;
            batch.resources = resources;
            batches.push_back(batch);
        }
    }
    auto start = std::chrono::steady_clock::now();
    runBatches(options.game, batches, options.jobs, tuneMoves ? "tune" : "balance");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only now, since every tuning batch names this folder as its resources.
    if (!resources.empty()) std::filesystem::remove_all(resources);

    // One index walks the batches once alongside the runs, taking those that match the current
    // level. This relies on the batches still standing in the order they were built in.
    size_t next = 0;
    int failures = 0;
    for (LevelRun& run : runs) {
        for (; next < batches.size() && batches[next].level.world == run.ref.world &&
               batches[next].level.level == run.ref.level;
             ++next) {
            run.results.insert(run.results.end(), batches[next].results.begin(), batches[next].results.end());
            if (!batches[next].failure.empty()) {
                run.failure = batches[next].failure;
                // Counts failed batches, not levels. The level keeps the games of its other
                // batches and is still tuned or reported with those.
                ++failures;
                std::fprintf(stderr, "levellab: %s\n", batches[next].failure.c_str());
            }
        }
    }

    // Broken boards are reported with a count and the first message per level; they do not change
    // the return value.
    for (const LevelRun& run : runs) {
        int broken = 0;
        const GameResult* first = nullptr;
        for (const GameResult& r : run.results)
            if (!r.invariant.empty()) ++broken, first = first ? first : &r;
        if (first)
            std::fprintf(stderr, "levellab: %s: %d games broke a board invariant, the first: %s\n",
                         levelIdOf(run.ref).c_str(), broken, first->invariant.c_str());
    }

    if (tuneMoves) {
        std::map<std::string, int> tuned;
        std::printf("level  target  old  needed  new  bot's wins within the new limit\n");
        for (const LevelRun& run : runs) {
            // A level whose batches brought no games gets no entry in tuned, as there is nothing
            // to derive a limit from.
            if (run.runs() == 0) continue;
            int needed = neededLimit(run, tuningCap(run.moves));
            // Held to the fair range even when the target asks for more: needed 47 becomes 40 with
            // advice to lighten the goals, needed 7 becomes 10 with advice to make them heavier.
            int limit = std::max(kMinMoves, std::min(kMaxMoves, needed));
            tuned[levelIdOf(run.ref)] = limit;
            // Counted again at the final limit, so after clamping the printed share shows what the
            // level really reaches on the tuning games, not its target.
            double rate = run.rate(winsWithin(run, limit));
            const char* advice = needed > kMaxMoves ? "  below target: make the goals lighter"
                                 : needed < kMinMoves ? "  above target: make the goals heavier" : "";
            std::printf("%-6s %5d%% %4d %6d %4d  %s%%%s\n", levelIdOf(run.ref).c_str(), run.planned->targetPercent,
                        run.moves, needed, limit, percent(rate).c_str(), advice);
        }
        // The plan comes first and the level files follow from it. If generating them fails, the
        // plan file has already been rewritten.
        if (!writeTunedMoves(options.plan, plan, tuned)) {
            std::fprintf(stderr, "levellab: cannot write %s\n", options.plan.c_str());
            return 1;
        }
        errors.clear();
        if (!generateLevels(plan, options.config, errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        std::printf("wrote the tuned limits into %s and the level files\n", options.plan.c_str());
        return failures ? 1 : 0;
    }

    // Spelled out so that commandLine can compare the selection with the full list and leave out
    // --levels for a complete run.
    Options reportOptions = options;
    if (reportOptions.levels.empty()) reportOptions.levels = allLevels();
    writeReport(reportOptions, runs, seconds);
    std::vector<PlotBar> bars;
    // A rate of -1 marks a level without games, so the plot gets it apart from a level that lost
    // every game. Targets are turned from percent into the same 0 to 1 scale.
    for (const LevelRun& run : runs)
        bars.push_back({run.ref.world, run.ref.level, run.runs() ? run.rate(run.wins()) : -1.0,
                        run.planned->targetPercent / 100.0});
    std::string title = "BOT WIN RATE PER LEVEL, " + std::to_string(options.runs) + " GAMES EACH";
    if (!writeBalancePlot(bars, title, options.out + "/balance.png")) {
        std::fprintf(stderr, "levellab: cannot write %s/balance.png\n", options.out.c_str());
        return 1;
    }
    std::printf("wrote %s/balance.md and %s/balance.png\n", options.out.c_str(), options.out.c_str());
    return failures ? 1 : 0;
}

}  // namespace levellab
