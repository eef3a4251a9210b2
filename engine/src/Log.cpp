#include "engine/Log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
    bool quiet = false;
};

LogState& state() {
    static LogState s;
    return s;
}

// Standard error that goes nowhere (a tool started the game with it on /dev/null).
bool stderrIsNull() {
    struct stat err {}, null {};
    if (fstat(2, &err) != 0 || !S_ISCHR(err.st_mode)) return false;
    return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && err.st_rdev == null.st_rdev;
}

}  // namespace

void log(const char* format, ...) {
    LogState& s = state();
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        sink = s.sink;
        // The bot logs every turn: a line nobody will read is not even formatted.
        static const bool nobodyListens = stderrIsNull();
        if (!sink && (s.quiet || nobodyListens)) return;
    }

    va_list args;
    va_start(args, format);
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string line;
    if (needed > 0 && size_t(needed) < sizeof small) {
        line.assign(small, size_t(needed));
    } else if (needed > 0) {
        std::vector<char> buffer(size_t(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), size_t(needed));
    }
    va_end(args);
    // One event, one line: callers may or may not end their text with a newline.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();

    if (!sink) {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.sink) {
            if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
            return;
        }
        sink = s.sink;
    }
    // Called outside the lock, so a sink may log in turn without a deadlock.
    sink(line);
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
