/*
 * Checks which lines reach the log writer, which reach a sink, and that level names parse back to
 * their levels. The fixture collects what the writer receives as pairs of level and text; the
 * cases set a shown level or a sink, log one line at each level and compare what arrived. Writer,
 * sink and level are shared by the whole process, so a test has to put back what it changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace {

using engine::LogLevel;

// Captures what the writer is given, and puts the defaults back afterwards.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // While a sink is set the writer gets nothing, so one left over would keep written empty.
        engine::setLogSink(nullptr);
        engine::setLogWriter([this](LogLevel level, const std::string& line) { written.emplace_back(level, line); });
    }
    void TearDown() override {
        // The writer captured this, so it has to go before the fixture is destroyed.
        engine::setLogWriter(nullptr);
        engine::setLogLevel(LogLevel::WARNING);
    }
    void logOneOfEach() {
        engine::logError("e %d", 1);
        engine::logWarning("w %d", 2);
        engine::log("i %d", 3);
        engine::logDebug("d %d", 4);
    }
    std::vector<std::pair<LogLevel, std::string>> written;
};

TEST_F(LogWriterTest, TheShownLevelAndAllMoreSevereOnesReachTheWriter) {
    const struct {
        LogLevel shown;
        std::vector<std::string> lines;
    } cases[] = {
        {LogLevel::ERROR, {"e 1"}},
        {LogLevel::WARNING, {"e 1", "w 2"}},
        {LogLevel::INFO, {"e 1", "w 2", "i 3"}},
        {LogLevel::DEBUG, {"e 1", "w 2", "i 3", "d 4"}},
    };
    for (const auto& c : cases) {
        // Cleared at the start of a round, not the end, so the lines of the last round, DEBUG,
        // remain for the checks after the loop.
        written.clear();
        engine::setLogLevel(c.shown);
        logOneOfEach();
        std::vector<std::string> lines;
        for (const auto& w : written) lines.push_back(w.second);
        EXPECT_EQ(lines, c.lines) << engine::logLevelName(c.shown);
    }
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].first, LogLevel::ERROR);
    EXPECT_EQ(written[2].first, LogLevel::INFO);   // log() writes at info level
}

TEST_F(LogWriterTest, ASinkHearsEveryLevelAndTheWriterNothing) {
    std::vector<std::string> heard;
    engine::setLogSink([&heard](const std::string& line) { heard.push_back(line); });
    engine::setLogLevel(LogLevel::ERROR);
    logOneOfEach();
    // The sink refers to the local heard and must not outlive it.
    engine::setLogSink(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"e 1", "w 2", "i 3", "d 4"}));
    EXPECT_TRUE(written.empty());
}

TEST(LogLevelNames, ReadAsTheyAreWrittenAndNothingElse) {
    for (LogLevel level : {LogLevel::ERROR, LogLevel::WARNING, LogLevel::INFO, LogLevel::DEBUG}) {
        LogLevel read = LogLevel::ERROR;
        EXPECT_TRUE(engine::parseLogLevel(engine::logLevelName(level), read));
        EXPECT_EQ(read, level);
    }
    LogLevel read = LogLevel::DEBUG;
    EXPECT_TRUE(engine::parseLogLevel("warn", read));
    EXPECT_EQ(read, LogLevel::WARNING);
    // Matching is exact: an empty string, a capital, a number or a trailing space is refused.
    for (const char* bad : {"", "Info", "verbose", "3", "warning "}) EXPECT_FALSE(engine::parseLogLevel(bad, read)) << bad;
}

}  // namespace
