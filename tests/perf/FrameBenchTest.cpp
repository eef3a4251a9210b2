// `game --headless --bench-frames N --level W-L`: one JSON line with the frame times of N
// drawn frames while the bot plays, even when the level ends before N frames; refused
// without a level.
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <string>

#include "support/GameProcess.h"

namespace {

Json::Value parsed(const std::string& line) {
    Json::Value root;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(line.data(), line.data() + line.size(), &root, &errors);
    return root;
}

TEST(FrameBench, PrintsOneLineOfFrameTimesAndMemory) {
    if (!gameExecutableExists()) GTEST_SKIP() << "build the game executable to run this";
    // 1-1 is often won within 150 frames: the bot plays on into further games.
    const GameRun run = runGame({"--headless", "--bench-frames", "600", "--level", "1-1", "--time", "1700000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.outLines().size(), 1u) << run.out;
    const Json::Value line = parsed(run.outLines()[0]);
    EXPECT_EQ(line["frames"].asInt(), 600) << run.out;
    for (const char* key : {"update_ms_p50", "update_ms_p99", "draw_ms_p50", "draw_ms_p99", "peak_rss_mb"}) {
        ASSERT_TRUE(line[key].isDouble()) << key << " in " << run.out;
        EXPECT_GT(line[key].asDouble(), 0.0) << key;
    }
    // Headless frames are drawn by SDL's software renderer into an off-screen surface.
    EXPECT_EQ(line["renderer"].asString(), "software") << run.out;
    EXPECT_LE(line["update_ms_p50"].asDouble(), line["update_ms_p99"].asDouble());
    EXPECT_LE(line["draw_ms_p50"].asDouble(), line["draw_ms_p99"].asDouble());
}

TEST(FrameBench, NeedsALevelAndExcludesTheOtherModes) {
    if (!gameExecutableExists()) GTEST_SKIP() << "build the game executable to run this";
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } rows[] = {
        {{"--headless", "--bench-frames", "10"}, "--bench-frames needs --level"},
        {{"--headless", "--bench-frames", "0", "--level", "1-1"}, "--bench-frames expects"},
        {{"--headless", "--bench-frames", "10", "--level", "1-1", "--frames", "3"}, "choose one of"},
    };
    for (const auto& row : rows) {
        const GameRun run = runGame(row.args);
        EXPECT_EQ(run.exitCode, 2) << row.reason;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
