/*
 * Turns the lab's "--name value" arguments into an Options value, starting from paths built out of
 * GAME_RESOURCES_DIR and the folder of the running executable. parseOptions stops at the first bad
 * option with a message, and options read before it stay changed. Level names are checked against
 * getWorldStageCount, so a malformed or unknown level is refused here and does not reach the
 * games.
 */
#include "Options.h"

#include <cstdlib>
#include <limits.h>
#include <thread>
#include <unistd.h>

#include "LevelData.h"

namespace levellab {

namespace {

std::string executableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string full(path, size_t(length));
    return full.substr(0, full.rfind('/'));
}

bool parseLevel(const std::string& text, LevelRef& out) {
    int world = 0, level = 0;
    char extra = 0;
    // The trailing %c catches leftovers: "1-5" converts two values and passes, "1-5x" converts
    // three and is refused.
    if (std::sscanf(text.c_str(), "%d-%d%c", &world, &level, &extra) != 2) return false;
    if (level < 1 || level > getWorldStageCount(world)) return false;
    out = {world, level};
    return true;
}

bool parseCount(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // strtol reads empty text as 0 with nothing left over, so emptiness needs its own test. A
    // number too big for long is clamped to its limit and then fails the range test.
    if (text.empty() || *end != '\0' || value < low || value > high) return false;
    out = int(value);
    return true;
}

}  // namespace

std::vector<LevelRef> allLevels() {
    std::vector<LevelRef> levels;
    // Worlds count up from 1 and the first one without levels ends the list, so world numbers must
    // have no gap.
    for (int world = 1; getWorldStageCount(world) > 0; ++world)
        for (int level = 1; level <= getWorldStageCount(world); ++level) levels.push_back({world, level});
    return levels;
}

bool parseLevelRange(const std::string& text, std::vector<LevelRef>& out) {
    size_t dots = text.find("..");
    LevelRef first, last;
    if (dots == std::string::npos) {
        if (!parseLevel(text, first)) return false;
        out.push_back(first);
        return true;
    }
    if (!parseLevel(text.substr(0, dots), first) || !parseLevel(text.substr(dots + 2), last)) return false;
    bool inside = false;
    for (const LevelRef& ref : allLevels()) {
        // The order of these three steps includes both ends and refuses a backward range: for
        // "1-5..1-3", 1-3 comes up while inside is still false, so nothing is added.
        if (ref.world == first.world && ref.level == first.level) inside = true;
        if (inside) out.push_back(ref);
        if (ref.world == last.world && ref.level == last.level) return inside;
    }
    return false;
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    std::string source = std::string(GAME_RESOURCES_DIR) + "/..";
    options.plan = source + "/tools/levellab/levels.plan";
    options.config = std::string(GAME_RESOURCES_DIR) + "/config";
    options.game = executableFolder() + "/game";
    options.out = source + "/docs";
    // Starts at 0, so argv must hold just the options, without a program or command name in front.
    for (int i = 0; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            error = "option " + name + " needs a value";
            return false;
        }
        std::string value = argv[++i];
        if (name == "--plan") {
            options.plan = value;
        } else if (name == "--config") {
            options.config = value;
        } else if (name == "--game") {
            options.game = value;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--runs") {
            if (!parseCount(value, 1, 100000, options.runs)) {
                error = "--runs wants a count from 1 to 100000";
                return false;
            }
        } else if (name == "--jobs") {
            if (!parseCount(value, 1, 256, options.jobs)) {
                error = "--jobs wants a count from 1 to 256";
                return false;
            }
        } else if (name == "--seed") {
            int seed = 0;
            if (!parseCount(value, 0, 2000000000, seed)) {
                error = "--seed wants a number from 0";
                return false;
            }
            options.seed = seed;
        } else if (name == "--player") {
            if (value != "greedy" && value != "careful") {
                error = "--player wants greedy or careful";
                return false;
            }
            options.player = value;
        } else if (name == "--play") {
            if (value != "simulated" && value != "full") {
                error = "--play wants simulated or full";
                return false;
            }
            options.play = value;
        } else if (name == "--levels") {
            if (!parseLevelRange(value, options.levels)) {
                error = "--levels wants W-L or W-L..W-L, for example 1-1..1-30";
                return false;
            }
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    // Typed counts start at 1, so 0 still means that --jobs was not given. hardware_concurrency
    // may return 0 when it cannot tell, hence the minimum of one.
    if (options.jobs == 0) options.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    return true;
}

}  // namespace levellab
