/*
 * Formats printf-style messages and hands each as one line to a sink, a writer or standard error.
 * The public functions all end in logLine(), which copies the targets from one shared state under
 * its mutex and calls them after letting go. A sink comes first and receives every line, whatever
 * the level or quiet setting; without one, those settings decide whether the line goes to the
 * writer or, if none is set, to standard error.
 */
#include "engine/Log.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// The mutex guards sink, writer and quiet; shown is atomic, so the level can be read and set
// without it.
struct LogState {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
    LogWriter writer;
    bool quiet = false;
    std::atomic<int> shown{int(LogLevel::WARNING)};
};

LogState& state() {
    // Built on first use, so logging works even from another file's static initialisers.
    static LogState s;
    return s;
}

// Standard error that goes nowhere (a tool started the game with it on /dev/null).
bool stderrIsNull() {
    struct stat err {}, null {};
    if (fstat(2, &err) != 0 || !S_ISCHR(err.st_mode)) return false;
    // Compares device numbers, so a null device reached under another name counts as well.
    return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && err.st_rdev == null.st_rdev;
}

std::string format(const char* format, va_list args) {
    char small[512];
    va_list copy;
    // The first vsnprintf uses up its argument list; the copy keeps args fresh for a second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string line;
    // needed leaves out the final zero: 511 characters still fit the small buffer, 512 go to the
    // heap. A formatting error gives a negative count and an empty line.
    if (needed > 0 && size_t(needed) < sizeof small) {
        line.assign(small, size_t(needed));
    } else if (needed > 0) {
        std::vector<char> buffer(size_t(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), size_t(needed));
    }
    // One event, one line: callers may or may not end their text with a newline.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

void writeToStderr(LogLevel level, const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", logLevelName(level), line.c_str());
}

void logLine(LogLevel level, const char* text, va_list args) {
    LogState& s = state();
    std::function<void(const std::string&)> sink;
    LogWriter writer;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        sink = s.sink;
        writer = s.writer;
        // The bot logs every turn: a line nobody will read is not even formatted.
        static const bool nobodyListens = stderrIsNull();
        bool hidden = s.quiet || int(level) > s.shown.load(std::memory_order_relaxed) || (!writer && nobodyListens);
        if (!sink && hidden) return;
    }
    std::string line = format(text, args);
    // Called outside the lock, so a sink or writer may log in turn without a deadlock.
    if (sink) {
        sink(line);
        return;
    }
    if (writer) writer(level, line);
    else writeToStderr(level, line);
}

}  // namespace

// Expands to several statements and expects the enclosing function's last named parameter to be
// called format.
#define ENGINE_LOG_AT(level)                 \
    va_list args;                            \
    va_start(args, format);                  \
    logLine(level, format, args);            \
    va_end(args)

void log(const char* format, ...) { ENGINE_LOG_AT(LogLevel::INFO); }
void logError(const char* format, ...) { ENGINE_LOG_AT(LogLevel::ERROR); }
void logWarning(const char* format, ...) { ENGINE_LOG_AT(LogLevel::WARNING); }
void logInfo(const char* format, ...) { ENGINE_LOG_AT(LogLevel::INFO); }
void logDebug(const char* format, ...) { ENGINE_LOG_AT(LogLevel::DEBUG); }
void logAt(LogLevel level, const char* format, ...) { ENGINE_LOG_AT(level); }

#undef ENGINE_LOG_AT

void setLogLevel(LogLevel level) { state().shown.store(int(level), std::memory_order_relaxed); }

LogLevel getLogLevel() { return LogLevel(state().shown.load(std::memory_order_relaxed)); }

// Matches exact lower-case names and leaves level untouched when it returns false, so the caller's
// default survives.
bool parseLogLevel(const std::string& name, LogLevel& level) {
    static const struct {
        const char* name;
        LogLevel level;
    } names[] = {{"error", LogLevel::ERROR}, {"warning", LogLevel::WARNING}, {"warn", LogLevel::WARNING},
                 {"info", LogLevel::INFO},   {"debug", LogLevel::DEBUG}};
    for (const auto& n : names) {
        if (name == n.name) {
            level = n.level;
            return true;
        }
    }
    return false;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::ERROR: return "error";
        case LogLevel::WARNING: return "warning";
        case LogLevel::INFO: return "info";
        case LogLevel::DEBUG: return "debug";
    }
    // Reached only by a number cast to LogLevel that matches no case.
    return "info";
}

void setLogWriter(LogWriter writer) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.writer = std::move(writer);
}

void setLogSink(std::function<void(const std::string&)> sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

void setLogQuiet(bool quiet) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quiet = quiet;
}

}  // namespace engine
