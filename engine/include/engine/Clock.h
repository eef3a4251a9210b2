#pragma once
// The wall clock in whole seconds (seeds the shared random generator). Tests and the
// automation interface fix it so a run can be repeated exactly.
#include <cstdint>

namespace engine {

class Clock {
public:
    static int64_t nowSeconds();
    static void fix(int64_t seconds);   // from now on nowSeconds() returns this
    static void unfix();
    static bool isFixed();
};

}  // namespace engine
