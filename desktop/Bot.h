#pragma once
// The bot: plays levels through real touches at virtual time.
#include <string>

struct AutoplayOptions {
    int world = 1;
    int level = 1;
    int runs = 1;
    long long firstSeed = -1;   // --time; -1: the current time
};

// Prints one JSON line per run and a summary line to standard output; returns the exit code.
int runAutoplay(const AutoplayOptions& options);
