#pragma once
// The engine's log: one printf-style line per event, each with a level. Lines at or
// above the shown level go to the writer (standard error, "warning: ..." and so on; the
// system log on a phone); by default only warnings and errors are shown.
#include <functional>
#include <string>

namespace engine {

// Most severe first: a level shows itself and everything above it.
enum class LogLevel { ERROR = 0, WARNING = 1, INFO = 2, DEBUG = 3 };

// An info line: what the game reports as it runs (host messages, progress, levels read).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The least severe level the writer is given (WARNING until changed).
void setLogLevel(LogLevel level);
LogLevel getLogLevel();
// "error", "warning", "info", "debug" (and "warn"); false for anything else.
bool parseLogLevel(const std::string& name, LogLevel& level);
const char* logLevelName(LogLevel level);

// Where shown lines go; an empty function restores standard error. The SDL backend
// routes them to SDL's log on a phone, where standard error goes nowhere.
using LogWriter = std::function<void(LogLevel, const std::string&)>;
void setLogWriter(LogWriter writer);

// Receives every line of any level (without its newline) instead of the writer. Tests use
// it to assert on log lines; an empty function restores the writer.
void setLogSink(std::function<void(const std::string&)> sink);
// Lines are still formatted and given to the sink, but the writer stays quiet.
void setLogQuiet(bool quiet);

}  // namespace engine
