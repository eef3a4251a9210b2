// The level lab for the editor page, as a small module of its own (no SDL, no screens): the
// check of a level file and, for the verdict, the same code `levellab verdict` runs. The
// page's worker (editor-worker.js) calls these; every reply is JSON text that stays valid
// until the next call.
#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "Check.h"
#include "Verdict.h"

namespace {

std::string reply;

// The verdict being played: its level, its options and the games so far.
struct VerdictRun {
    board::LevelStart level;
    int runs = 0;
    long long seed = 0;
    levellab::Player player = levellab::Player::kGreedy;
    std::vector<levellab::GameResult> results;
};
VerdictRun verdictRun;

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

}  // namespace

// The faults the level lab finds in a level file's text: a JSON array of plain sentences.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lab_check(const char* text) {
    static const std::string kName = "level";
    std::vector<std::string> lines = levellab::checkLevelText(kName, text ? text : "");
    reply = "[";
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Each line names its file first; the editor has only the one level.
        if (line.compare(0, kName.size() + 2, kName + ": ") == 0) line.erase(0, kName.size() + 2);
        if (!line.empty()) line[0] = char(std::toupper((unsigned char)line[0]));
        reply += (i ? "," : "") + quoted(line);
    }
    reply += "]";
    return reply.c_str();
}

// Starts a verdict: `runs` games of the level from `seed` on (game i from seed + i), by the
// greedy (0) or the careful (1) bot. Answers "" or why it cannot start.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lab_verdict_start(const char* text, int runs, double seed, int player) {
    if (runs < 1 || runs > 100000) {
        reply = "the number of games must be from 1 to 100000";
        return reply.c_str();
    }
    if (!(seed >= 0 && seed <= 2000000000.0) || seed != double((long long)seed)) {
        reply = "the seed must be a whole number from 0 to 2000000000";
        return reply.c_str();
    }
    verdictRun = VerdictRun();
    verdictRun.level = levellab::levelOfText(text ? text : "");
    verdictRun.runs = runs;
    verdictRun.seed = (long long)seed;
    verdictRun.player = player == 1 ? levellab::Player::kCareful : levellab::Player::kGreedy;
    verdictRun.results.reserve(size_t(runs));
    reply.clear();
    return reply.c_str();
}

// Plays up to `games` more games; answers how many are done.
extern "C" EMSCRIPTEN_KEEPALIVE int lab_verdict_step(int games) {
    VerdictRun& v = verdictRun;
    for (int i = 0; i < games && int(v.results.size()) < v.runs; ++i) {
        const long long seed = v.seed + (long long)v.results.size();
        v.results.push_back(levellab::playGame(v.level, long(seed), v.player));
    }
    return int(v.results.size());
}

// The verdict's JSON line, the one `levellab verdict` prints for the same games.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lab_verdict_line() {
    reply = levellab::verdictLine(levellab::gatherVerdict(verdictRun.results), verdictRun.seed, verdictRun.player);
    return reply.c_str();
}
