#pragma once
// `game --headless --bench-frames N --level W-L`: the bot plays the level while every
// frame is drawn into the off-screen target, and one JSON line tells how long updating
// and drawing took and how much memory the process needed at most.
#include <string>

struct FrameBenchOptions {
    int world = 1;
    int level = 1;
    long long frames = 0;   // frames to measure; the bot plays further games until then
};

// Prints the JSON line to standard output; returns the exit code.
int runFrameBench(const FrameBenchOptions& options);

// Peak resident memory of this process so far, in megabytes.
double peakResidentMegabytes();
