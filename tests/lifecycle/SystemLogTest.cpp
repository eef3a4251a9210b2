// On a phone standard error goes nowhere: the log is routed to SDL's, which writes the
// system log. Each shown line must arrive there once, whole, at its own priority, and
// lines below the shown level not at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "SdlLog.h"

namespace {

std::vector<std::pair<SDL_LogPriority, std::string>>& heard() {
    static std::vector<std::pair<SDL_LogPriority, std::string>> lines;
    return lines;
}

void listen(void*, int, SDL_LogPriority priority, const char* message) { heard().emplace_back(priority, message); }

}  // namespace

TEST(SystemLog, ShownLinesReachSdlsLogAtTheirPriority) {
    SDL_LogOutputFunction previousOutput = nullptr;
    void* previousData = nullptr;
    SDL_LogGetOutputFunction(&previousOutput, &previousData);
    SDL_LogSetOutputFunction(listen, nullptr);
    const engine::LogLevel previousLevel = engine::getLogLevel();
    heard().clear();

    engine::routeLogToSdl();
    engine::setLogLevel(engine::LogLevel::INFO);
    engine::logError("board %d broke", 7);
    engine::logWarning("100%% sure");
    engine::log("host: {\"method\":\"rate\"}");
    engine::logDebug("not shown at the info level");

    engine::setLogWriter(nullptr);
    engine::setLogLevel(previousLevel);
    SDL_LogSetOutputFunction(previousOutput, previousData);

    const std::vector<std::pair<SDL_LogPriority, std::string>> expected = {
        {SDL_LOG_PRIORITY_ERROR, "board 7 broke"},
        {SDL_LOG_PRIORITY_WARN, "100% sure"},
        {SDL_LOG_PRIORITY_INFO, "host: {\"method\":\"rate\"}"},
    };
    EXPECT_EQ(heard(), expected);
}
