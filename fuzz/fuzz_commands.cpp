// libFuzzer target: automation commands on a running play screen. Build and run: docs/robustness.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::CommandGame* game = new fuzzing::CommandGame();
    fuzzing::commandParser(std::string(reinterpret_cast<const char*>(data), size), *game, /*freshGame=*/false);
    return 0;
}
