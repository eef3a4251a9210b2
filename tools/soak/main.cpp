// soak: the bot plays level after level through the real screens, headless, checking the
// board after every clearing pass and the live object counts after every level.
//
//   soak [--turns N] [--seconds S] [--levels N] [--seed N] [--world W]
//        [--data-dir DIR] [--render] [--draw-every FRAMES] [--progress]
//
// Stops at the first limit reached (with none given: 10000 turns) or at the first
// problem. Prints one summary line; exit status 0 when nothing went wrong, 1 when a
// check failed (the last log lines follow on standard error), 2 for bad options.
// Build it with -DGAME_SANITIZE=ON to run it under AddressSanitizer, UBSan and
// LeakSanitizer (docs/robustness.md).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessSession.h"
#include "Soak.h"

namespace {

// Turns the command line into soak options and session settings, runs one soak inside a headless
// session, and reports the outcome as JSON. Parsing comes first, and a bad option ends the program
// through the usage text before a session exists. The session then lives just long enough to run
// the soak and hand over its log, and the exit status follows from whether the report carries a
// failure text. The defaults and ranges in the help text are repeated by hand from the parsing
// code, so both have to change together.
const char kUsage[] =
    "usage: soak [--turns N] [--seconds S] [--levels N] [--seed N] [--world W]\n"
    "            [--data-dir DIR] [--render] [--draw-every FRAMES] [--progress]\n"
    "  --turns N        stop after N swaps (default 10000 when no limit is given)\n"
    "  --seconds S      stop after S seconds of real time\n"
    "  --levels N       stop after N levels\n"
    "  --seed N         the soak's choices and the deals (default 1)\n"
    "  --world W        play only world W's levels (1-4)\n"
    "  --data-dir DIR   keep the stored settings in DIR (default: in memory)\n"
    "  --render         draw through SDL's software renderer at every scene change\n"
    "  --draw-every N   with --render, also draw every N frames\n"
    "  --progress       one line per level on standard error\n";

// Accepts text only if strtoll consumes it to the end, so "12x" fails because parsing stops at the
// x. Both bounds are inclusive, and out keeps its old value on failure. Empty text is refused up
// front since strtoll would otherwise yield 0 with nothing left over.
bool number(const char* text, long long lo, long long hi, long long& out) {
    if (!text || !*text) return false;
    // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Returns the bad-option status so that callers can print and leave in one statement.
int usage(const std::string& problem) {
    std::fprintf(stderr, "soak: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    robust::SoakOptions options;
    harness::HeadlessSession::Options setup;
    setup.store = harness::HeadlessSession::Store::Memory;
    setup.kept = 200;   // log lines printed when a check fails
    bool progress = false;
    long long world = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last argument; number() and the --data-dir branch both turn
        // that into a usage error.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        // Steps past the value only once it has parsed, so the loop's own increment lands on the
        // next option.
        auto take = [&](long long lo, long long hi) {
            if (!number(value, lo, hi, n)) return false;
            ++i;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--turns") {
            if (!take(1, 1000000000000LL)) return usage("--turns needs a whole number above 0");
            options.maxTurns = n;
        } else if (arg == "--seconds") {
            if (!take(1, 100000000LL)) return usage("--seconds needs a whole number above 0");
            options.maxWallSeconds = double(n);
        } else if (arg == "--levels") {
            if (!take(1, 1000000000LL)) return usage("--levels needs a whole number above 0");
            options.maxLevels = n;
        } else if (arg == "--seed") {
            // Unlike the limits, 0 is a valid seed.
            if (!take(0, 1000000000LL)) return usage("--seed needs a whole number from 0");
            options.seed = (unsigned long long)n;
        } else if (arg == "--world") {
            if (!take(1, 4)) return usage("--world needs 1, 2, 3 or 4");
            world = n;
        } else if (arg == "--data-dir") {
            // The folder is text, so this branch checks the value and advances i itself instead of
            // calling take.
            if (!value || !*value) return usage("--data-dir needs a folder");
            setup.dataDir = value;
            setup.store = harness::HeadlessSession::Store::Folder;
            ++i;
        } else if (arg == "--render") {
            setup.sdlPlatform = true;
        } else if (arg == "--draw-every") {
            if (!take(1, 100000)) return usage("--draw-every needs a number of frames above 0");
            options.drawEvery = int(n);
        } else if (arg == "--progress") {
            progress = true;
        } else {
            return usage("unknown option " + arg);
        }
    }
    // Zero means "not given" here: the parser refuses 0 for all three limits, so a user cannot ask
    // for it. With --levels 5 alone, maxTurns stays 0 and the default is not applied.
    if (options.maxTurns == 0 && options.maxWallSeconds == 0 && options.maxLevels == 0) options.maxTurns = 10000;
    // Levels count from 1, so --world 2 queues {2, 1}, {2, 2} and so on up to that world's stage
    // count. Without --world the list is left as it was.
    if (world > 0)
        for (int level = 1; level <= getWorldStageCount(int(world)); ++level) options.levels.push_back({int(world), level});
    if (!setup.dataDir.empty()) {
        // The error_code overload reports failure without throwing, and a folder that already
        // exists is no error.
        std::error_code ec;
        std::filesystem::create_directories(setup.dataDir, ec);
        if (ec) return usage("cannot create " + setup.dataDir + ": " + ec.message());
    }
    // Progress goes to standard error so that standard output holds just the JSON line.
    if (progress) options.onLevel = [](const std::string& line) { std::fprintf(stderr, "soak: %s\n", line.c_str()); };

    robust::SoakReport report;
    size_t logLines = 0;
    std::vector<std::string> lastLines;
    {
        // The session is destroyed at the end of this block, before anything is printed, so the
        // report, the count and the log lines are copied out while it is alive.
        harness::HeadlessSession game(setup);
        report = robust::Soak(game, options).run();
        logLines = game.logCount;
        lastLines = game.logLines;
        // Drops the oldest lines from the front: with 250 held and 200 wanted, the first 50 go.
        if (lastLines.size() > setup.kept) lastLines.erase(lastLines.begin(), lastLines.end() - long(setup.kept));
    }
    // Printed for failed runs too. The failure field is a bare null on success and a quoted JSON
    // string otherwise, which is why its %s has no quotes in the format.
    std::printf("{\"turns\":%lld,\"levels\":%lld,\"wins\":%lld,\"losses\":%lld,\"abandoned\":%lld,\"retries\":%lld,"
                "\"nexts\":%lld,\"pauses\":%lld,\"rate_dialogs\":%lld,\"ended_before_play\":%lld,\"scene_changes\":%lld,\"clearing_passes\":%lld,"
                "\"invariant_checks\":%lld,\"count_checks\":%lld,\"count_rises\":%lld,\"last_rise_level\":%lld,"
                "\"frames\":%lld,\"game_s\":%.0f,\"wall_s\":%.1f,"
                "\"baseline_refs\":%lld,\"baseline_textures\":%lld,\"log_lines\":%zu,\"failure\":%s}\n",
                report.turns, report.levels, report.wins, report.losses, report.abandoned, report.retries,
                report.nexts, report.pauses, report.rateDialogs, report.endedBeforePlay, report.sceneChanges, report.clearingPasses,
                report.invariantChecks, report.countChecks, report.countRises, report.lastRiseLevel, report.frames, report.virtualSeconds, report.wallSeconds,
                (long long)report.baselineRefs, (long long)report.baselineTextures, logLines,
                report.failure.empty() ? "null" : jsonQuote(report.failure).c_str());
    if (!report.failure.empty()) {
        std::fprintf(stderr, "soak: %s\nsoak: the last %zu log lines:\n", report.failure.c_str(), lastLines.size());
        for (const std::string& line : lastLines) std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }
    return 0;
}
