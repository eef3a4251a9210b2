#include "Balance.h"

#include <cstdio>

namespace levellab {

int runBalance(const Options& options, bool tuneMoves) {
    std::fprintf(stderr, "levellab: the bot is not available yet\n");
    return 1;
}

}  // namespace levellab
