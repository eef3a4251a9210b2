#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite: once in a Release
# build, then once more under AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/install-deps.sh"

echo "== build (Release)"
bash "$root/scripts/build.sh" "$root/build"
echo "== tests (Release)"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

echo "== engine core alone, with no SDL on its include path (build and tests)"
cmake -S "$root/engine/core-check" -B "$root/build-core" >/dev/null
cmake --build "$root/build-core" -j"$jobs"
"$root/build-core/engine_core_tests" --gtest_brief=1

echo "== build (AddressSanitizer + UBSan)"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_BUILD_BENCH=OFF
echo "== tests (AddressSanitizer + UBSan)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-asan" && ctest --output-on-failure -j"$jobs")
