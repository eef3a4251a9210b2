#!/usr/bin/env bash
# Configures, builds and runs the engine core's suite alone, with no SDL anywhere:
#   engine/core-check/run.sh [BUILD_FOLDER]     (default: build-core/ at the top)
# The main build runs it as one of its tests, so every test run proves it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build-core}"
cmake -S "$here" -B "$build" >/dev/null
# Two jobs: it runs beside the other suites.
cmake --build "$build" -j2 >/dev/null
"$build/engine_core_tests" --gtest_brief=1
