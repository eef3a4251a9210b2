#include "VerdictCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "LevelData.h"
#include "LevelText.h"
#include "Runner.h"
#include "Verdict.h"

namespace levellab {

namespace {

constexpr int kDefaultRuns = 1000;
constexpr long long kMaxFileBytes = 1 << 20;   // a level file is a few hundred bytes

bool readLevelFile(const std::string& path, std::string& out, std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + path + ": " + code.message();
        return false;
    }
    if (size > std::uintmax_t(kMaxFileBytes)) {
        error = path + " is too large to be a level file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    out = text.str();
    return true;
}

// The full game (--play full) plays the file as level 1-1 from a resource folder of its own, searched
// before the game's: the stored progress of the real level 1-1 is never touched (each game
// process keeps its settings in a fresh folder).
std::vector<GameResult> playInGame(const std::string& text, const Options& options, int runs, std::string& error) {
    char pattern[] = "/tmp/levellab-verdict-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a folder for the level";
        return {};
    }
    const std::string folder = pattern;
    std::filesystem::create_directories(folder + "/config");
    {
        std::ofstream out(folder + "/config/stage1_1.txt", std::ios::binary);
        out << text;
    }
    const int moveLimit = LevelText::moves(text);
    const int jobs = std::max(1, std::min(options.jobs, runs));
    std::vector<Batch> batches;
    for (int j = 0, first = 0; j < jobs; ++j) {
        const int count = runs / jobs + (j < runs % jobs ? 1 : 0);
        Batch batch;
        batch.level = {1, 1};
        batch.moveLimit = moveLimit;
        batch.runs = count;
        batch.firstSeed = options.seed + first;
        batch.resources = folder;
        batches.push_back(batch);
        first += count;
    }
    runBatches(options.game, batches, jobs, "verdict");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::vector<GameResult> results;
    for (const Batch& batch : batches) {
        if (!batch.failure.empty()) error = batch.failure;
        results.insert(results.end(), batch.results.begin(), batch.results.end());
    }
    return results;
}

// The simulated match plays the games in this process, `jobs` threads each taking every
// jobs-th game; the figures are sums, the same whichever thread played a game.
std::vector<GameResult> playSimulated(const std::string& text, const Options& options, Player player, int runs) {
    const board::LevelStart level = levelOfText(text);
    std::vector<GameResult> results(static_cast<size_t>(runs));
    const int jobs = std::max(1, std::min(options.jobs, runs));
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back([&, j] {
            for (int i = j; i < runs; i += jobs) results[size_t(i)] = playGame(level, long(options.seed + i), player);
        });
    for (std::thread& t : threads) t.join();
    return results;
}

}  // namespace

int runVerdict(const std::string& file, const Options& options) {
    Player player = Player::kGreedy;
    if (!parsePlayer(options.player, player)) {
        std::fprintf(stderr, "levellab verdict: --player wants greedy or careful\n");
        return 2;
    }
    PlayMode mode = PlayMode::kSimulated;
    if (!parsePlayMode(options.play, mode)) {
        std::fprintf(stderr, "levellab verdict: --play wants simulated or full\n");
        return 2;
    }
    std::string text, error;
    if (!readLevelFile(file, text, error)) {
        std::fprintf(stderr, "levellab verdict: %s\n", error.c_str());
        return 1;
    }
    // The game reads a broken file as an empty level, which is won before the first move: a
    // verdict of it would be a perfect score for a file that is no level at all.
    if (!levelfile::isLevelText(text, error)) {
        std::fprintf(stderr, "levellab verdict: %s is not a level file: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    const int runs = options.runs > 0 ? options.runs : kDefaultRuns;
    std::vector<GameResult> results;
    if (mode == PlayMode::kFullGame) {
        if (player == Player::kCareful) {
            std::fprintf(stderr, "levellab verdict: the careful player plays only the simulated match (--play simulated)\n");
            return 2;
        }
        results = playInGame(text, options, runs, error);
    } else {
        results = playSimulated(text, options, player, runs);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "levellab verdict: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", verdictLine(gatherVerdict(results), options.seed, player).c_str());
    return 0;
}

}  // namespace levellab
