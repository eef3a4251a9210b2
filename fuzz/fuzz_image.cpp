// libFuzzer target: picture files (PNG and JPEG, and anything posing as one). Build and run: docs/robustness.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::imageDecoder(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
