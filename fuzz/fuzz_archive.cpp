// libFuzzer target: asset archives (one file holding every asset). Build and run: docs/robustness.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::archiveReader(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
