// Every input a fuzzer ever crashed on, and every seed it starts from, replayed through
// the entry points the fuzz targets use, under this build's sanitizers. A broken
// promise aborts the run and names the input's reader; the file is printed first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzEntryPoints.h"

namespace {

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The files of the target's seed corpus and of its kept crashes, in name order.
std::vector<std::filesystem::path> inputsOf(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const std::string& folder : {std::string(GAME_SOURCE_DIR) + "/fuzz/corpus/" + target,
                                      std::string(GAME_SOURCE_DIR) + "/tests/robust/regressions/" + target}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

template <class Run>
void replayAll(const std::string& target, Run run) {
    const std::vector<std::filesystem::path> files = inputsOf(target);
    ASSERT_FALSE(files.empty()) << "no seeds for " << target;
    for (const auto& file : files) {
        // Said before the run: an abort leaves no other trace of which file it was.
        std::fprintf(stderr, "replaying %s\n", file.string().c_str());
        run(bytesOf(file));
    }
}

struct Target {
    const char* name;
    void (*run)(const std::string&);
};

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, EverySeedAndKeptCrashRunsClean) { replayAll(GetParam().name, GetParam().run); }

INSTANTIATE_TEST_SUITE_P(Readers, Replay,
                         ::testing::Values(Target{"fuzz_level", fuzzing::levelReader},
                                           Target{"fuzz_plist", fuzzing::plistReader},
                                           Target{"fuzz_font", fuzzing::fontReader},
                                           Target{"fuzz_progress", fuzzing::progressReader},
                                           Target{"fuzz_settings", fuzzing::settingsReader},
                                           Target{"fuzz_image", fuzzing::imageDecoder},
                                           Target{"fuzz_archive", fuzzing::archiveReader}),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

TEST(ReplayCommands, EverySeedAndKeptCrashRunsCleanOnAFreshPlayScreen) {
    fuzzing::CommandGame game;
    replayAll("fuzz_commands", [&](const std::string& script) { fuzzing::commandParser(script, game, true); });
}

}  // namespace
