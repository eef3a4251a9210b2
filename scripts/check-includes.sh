#!/usr/bin/env bash
# Tests, tools, benchmarks, fuzz targets and the harness reach other folders' headers
# through the build's include paths (the harness, fuzz_entry_points and engine targets),
# never by a path that climbs out of their own folder. Prints every such line; fails if
# there is one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\.\./' tests tools bench fuzz harness desktop \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc'; then
    echo "check-includes: include these through the build's include paths instead" >&2
    exit 1
fi
