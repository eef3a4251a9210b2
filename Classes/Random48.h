#pragma once
// The game's random generator as a value: the 48-bit linear congruential sequence of the
// POSIX lrand48 (x' = 0x5DEECE66D x + 0xB mod 2^48, each draw the top 31 bits), seeded as
// srand48 seeds it (the seed's low 32 bits above 0x330E). Every platform draws the same
// numbers in the same order, and two matches never share a sequence by accident.
#include <cstdint>

namespace board {

class Random48 {
public:
    Random48() = default;
    explicit Random48(long seed) { reseed(seed); }

    void reseed(long seed) { state_ = (uint64_t(uint32_t(seed)) << 16) | 0x330Eu; }

    // A value from 0 to 2^31 - 1, as lrand48 gives it.
    long next() {
        state_ = (state_ * 0x5DEECE66Dull + 0xBu) & kMask;
        return long(state_ >> 17);
    }
    long operator()() { return next(); }

    uint64_t state() const { return state_; }

private:
    static constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
    uint64_t state_ = 0;
};

}  // namespace board
