#include "SdlLog.h"

#include <SDL_log.h>

namespace engine {

int sdlLogPriority(LogLevel level) {
    switch (level) {
        case LogLevel::ERROR: return SDL_LOG_PRIORITY_ERROR;
        case LogLevel::WARNING: return SDL_LOG_PRIORITY_WARN;
        case LogLevel::INFO: return SDL_LOG_PRIORITY_INFO;
        case LogLevel::DEBUG: return SDL_LOG_PRIORITY_DEBUG;
    }
    return SDL_LOG_PRIORITY_INFO;
}

void routeLogToSdl() {
    // The engine decides what is shown; SDL must not drop what it was handed.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_VERBOSE);
    setLogWriter([](LogLevel level, const std::string& line) {
        SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, SDL_LogPriority(sdlLogPriority(level)), "%s", line.c_str());
    });
}

}  // namespace engine
