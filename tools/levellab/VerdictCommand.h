#pragma once
// levellab verdict FILE: how one level file plays, as one JSON line (Verdict.h).
#include <string>

#include "Options.h"

namespace levellab {

int runVerdict(const std::string& file, const Options& options);

}  // namespace levellab
