#pragma once
// A decoded picture in memory: RGBA, 8 bits a channel, rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    bool valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * height * 4; }
};

}  // namespace engine
