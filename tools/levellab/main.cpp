// levellab: makes, checks and balances the game's levels.
//
//   levellab generate [--plan FILE] [--config DIR]
//   levellab check [--config DIR]
//   levellab balance --runs N [--jobs J] [--seed S] [--levels W-L..W-L] [--game PATH] [--out DIR] [--player greedy|careful]
//   levellab tune --runs N [--jobs J] [--seed S] [--levels W-L..W-L] [--game PATH] [--plan FILE]
//   levellab verdict FILE [--runs N] [--seed S] [--player greedy|careful] [--jobs J] [--game PATH]
// Games are played by the simulation in this process; --play full plays them in the game
// itself (`game --autoplay`, one process per batch), game for game the same results.
// Paths default to this source tree (the plan, Resources/config, docs) and to the `game`
// beside this executable; balance and tune also take --plan and --config.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Balance.h"
#include "Check.h"
#include "Generate.h"
#include "Options.h"
#include "Plan.h"
#include "Runner.h"
#include "VerdictCommand.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: levellab generate [--plan FILE] [--config DIR]\n"
                 "       levellab check [--config DIR]\n"
                 "       levellab balance --runs N [--jobs J] [--seed S] [--levels W-L..W-L] [--game PATH] [--out DIR] [--player greedy|careful]\n"
                 "       levellab tune --runs N [--jobs J] [--seed S] [--levels W-L..W-L] [--game PATH] [--plan FILE]\n"
                 "       levellab verdict FILE [--runs N] [--seed S] [--player greedy|careful] [--jobs J] [--game PATH]\n"
                 "balance and tune also take --plan FILE and --config DIR\n"
                 "balance, tune and verdict take --play simulated|full (default simulated)\n");
}

int generate(const levellab::Options& options) {
    levellab::Plan plan;
    std::vector<std::string> errors;
    if (levellab::loadPlan(options.plan, plan, errors))
        levellab::generateLevels(plan, options.config, errors);
    for (const std::string& line : errors) std::printf("%s\n", line.c_str());
    if (!errors.empty()) return 1;
    std::printf("wrote %zu levels to %s\n", plan.levels.size(), options.config.c_str());
    return 0;
}

// The game plays its own levels: on those the simulation must give the full game's
// results, game for game (a sample of levels, a few games each).
std::vector<std::string> compareOnSample(const levellab::Options& options) {
    std::error_code ec;
    const auto shipped = std::filesystem::weakly_canonical(std::string(GAME_RESOURCES_DIR) + "/config", ec);
    if (std::filesystem::weakly_canonical(options.config, ec) != shipped) return {};
    if (access(options.game.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "levellab check: no game at %s; the simulation is not compared with it\n",
                     options.game.c_str());
        return {};
    }
    std::vector<levellab::LevelRef> sample;
    const std::vector<levellab::LevelRef> all = levellab::allLevels();
    for (size_t i = 0; i < all.size(); i += 10) sample.push_back(all[i]);
    return levellab::compareModes(options.game, sample, 4, options.seed, options.jobs);
}

int check(const levellab::Options& options) {
    std::vector<std::string> problems = levellab::checkLevelSet(options.config);
    for (const std::string& line : compareOnSample(options)) problems.push_back(line);
    for (const std::string& line : problems) std::printf("%s\n", line.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "levellab check: %zu problems in %s\n", problems.size(), options.config.c_str());
        return 1;
    }
    std::printf("levellab check: every level in %s is sound\n", options.config.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    std::string command = argv[1];
    // verdict names its level file first; the options follow it.
    std::string file;
    int skip = 2;
    if (command == "verdict") {
        if (argc < 3 || argv[2][0] == '-') {
            std::fprintf(stderr, "levellab verdict: name the level file first\n");
            usage();
            return 2;
        }
        file = argv[2];
        skip = 3;
    }
    levellab::Options options;
    std::string error;
    if (!levellab::parseOptions(argc - skip, argv + skip, options, error)) {
        std::fprintf(stderr, "levellab %s: %s\n", command.c_str(), error.c_str());
        usage();
        return 2;
    }
    levellab::PlayMode mode = levellab::PlayMode::kSimulated;
    levellab::parsePlayMode(options.play, mode);
    levellab::setPlayMode(mode, options.config);
    if (options.player == "careful" && (command == "balance" || command == "tune")) {
        if (command == "tune" || mode == levellab::PlayMode::kFullGame) {
            std::fprintf(stderr, "levellab %s: the careful player plays only balance's simulated games; "
                                 "tune sets the limits by the game's own bot\n", command.c_str());
            return 2;
        }
        levellab::setCarefulPlayer(true);
    }
    if (command == "generate") return generate(options);
    if (command == "check") return check(options);
    if (command == "balance") return levellab::runBalance(options, false);
    if (command == "tune") return levellab::runBalance(options, true);
    if (command == "verdict") return levellab::runVerdict(file, options);
    std::fprintf(stderr, "levellab: unknown command '%s'\n", command.c_str());
    usage();
    return 2;
}
