#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite: once in a Release
# build, then once more under AddressSanitizer and UBSan. The Release build is also
# played in a real window under Xvfb, and packed, installed and started as a .deb; the
# Android app's native part is built from its sources and checked for 16 KB pages; and the
# browser build is played by touch in headless Chromium (scripts/test-web.sh).
# Ends with one line of totals per build and a last line "N passed, N failed".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/install-deps.sh"

totals=()          # "label passed failed" per build or check group
all_passed=0
all_failed=0
print_totals() {
    echo "== totals"
    for entry in "${totals[@]}"; do
        read -r label passed failed <<<"$entry"
        echo "$label: $passed passed, $failed failed"
    done
    echo "$all_passed passed, $all_failed failed"
}
trap print_totals EXIT
record() {
    totals+=("$1 $2 $3")
    all_passed=$((all_passed + $2))
    all_failed=$((all_failed + $3))
}

# ctest in build folder $2, counted under label $1 (from its "N tests failed out of M" line).
run_ctest() {
    local label="$1" dir="$2" log rc
    log="$(mktemp)"
    set +e
    (cd "$dir" && ctest --output-on-failure -j"$jobs") 2>&1 | tee "$log"
    rc="${PIPESTATUS[0]}"
    set -e
    local line failed total
    line="$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
    rm -f "$log"
    if [ -z "$line" ]; then
        record "$label" 0 1
    else
        failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
        total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
        record "$label" $((total - failed)) "$failed"
    fi
    return 0
}

# A build that fails counts as one failure of its label and ends the run.
build_or_stop() {
    local label="$1"
    shift
    if ! bash "$root/scripts/build.sh" "$@"; then
        record "$label" 0 1
        exit 1
    fi
}

# Whole-program checks of the Release build, each one pass or one failure.
desktop_passed=0
desktop_failed=0
run_check() {
    if "$@"; then desktop_passed=$((desktop_passed + 1)); else desktop_failed=$((desktop_failed + 1)); fi
}

echo "== build (Release)"
build_or_stop release "$root/build"
# The Release tests include EngineCore.BuildsAndPassesWithoutSdl: the engine core and its
# suite configured alone, with no SDL anywhere (engine/core-check).
echo "== tests (Release)"
run_ctest release "$root/build"

echo "== the real window under Xvfb, and the .deb (Release)"
run_check bash "$root/scripts/play-xvfb.sh" "$root/build"
run_check bash "$root/scripts/package-check.sh" "$root/build"
# The Android app's native part built from its sources with the desktop compiler and the
# port's link flags; every library it makes must be aligned for 16 KB pages.
run_check bash "$root/android/check-native-build.sh" --no-run
# The stored settings under syscall faults (strace): the first call of each kind failed
# during a start, a set and a won level, each checked at a fresh start; the whole sweep is
# tools/soak/fault_sweep.py without --sample.
run_check python3 "$root/tools/soak/fault_sweep.py" --sample --game "$root/build/game"
record desktop "$desktop_passed" "$desktop_failed"

# The browser suite, counted from the test runner's "pass N" and "fail N" lines; a site that
# does not build, or a runner that stops without them, is one failure.
run_web() {
    local log rc passed failed
    log="$(mktemp)"
    set +e
    bash "$root/scripts/test-web.sh" 2>&1 | tee "$log"
    rc="${PIPESTATUS[0]}"
    set -e
    passed="$(sed -nE 's/^[^ ]+ pass ([0-9]+)$/\1/p' "$log" | tail -n 1)"
    failed="$(sed -nE 's/^[^ ]+ fail ([0-9]+)$/\1/p' "$log" | tail -n 1)"
    rm -f "$log"
    if [ -z "$passed" ] || [ -z "$failed" ]; then
        record browser 0 1
    else
        if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
        record browser "$passed" "$failed"
    fi
}
echo "== the browser build, played in headless Chromium (WebAssembly)"
run_web

echo "== build (AddressSanitizer + UBSan)"
build_or_stop asan "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_BUILD_BENCH=OFF
echo "== tests (AddressSanitizer + UBSan)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_ctest asan "$root/build-asan"

[ "$all_failed" -eq 0 ]
