#pragma once
// One printf-style line to the engine's log (standard error by default).
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every line (without its newline). Tests use it to assert on log lines;
// an empty function restores the default sink (standard error).
void setLogSink(std::function<void(const std::string&)> sink);
// Lines are still formatted and given to the sink, but the default sink stays quiet.
void setLogQuiet(bool quiet);

}  // namespace engine
