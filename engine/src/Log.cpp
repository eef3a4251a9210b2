#include "engine/Log.h"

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

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (needed > 0) {
        std::vector<char> buffer(size_t(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), size_t(needed));
    }
    va_end(args);
    // One event, one line: callers may or may not end their text with a newline.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();

    LogState& s = state();
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        sink = s.sink;
        if (!sink) {
            if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
            return;
        }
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
