#!/usr/bin/env bash
# Builds the game for the browser and writes the site (the page and everything it loads)
# to build-web/site/. Installs what it needs first (scripts/install-web-deps.sh) and builds
# the wasm libraries once (scripts/build-web-deps.sh, cached in build-web/deps).
#   scripts/build-web.sh [BUILD_DIR]     JOBS=N limits the parallel jobs (default: every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)"
export JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
bash "$root/scripts/install-web-deps.sh"
bash "$root/scripts/build-web-deps.sh" "$build"

# The same compiler set-up the libraries were built with (writable cache, Debian's node modules).
export EM_CONFIG="$build/deps/emscripten-config.py"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$build/game" -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF \
  -DGAME_BUILD_BENCH=OFF -DGAME_WEB_DEPS="$build/deps/prefix" -DGAME_WEB_SITE="$build/site" >/dev/null
cmake --build "$build/game" -j"$JOBS"

echo "site: $build/site"
# Each file the game's page loads, as it is and brotli-compressed (what a host that sends the
# .br copies puts on the wire); the level editor's files are listed by their own build.
(cd "$build/site" && for f in index.html sw.js *.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f].*; do
  case "$f" in *.br|*.gz) continue ;; esac
  printf '%s %s %s\n' "$f" "$(stat -c %s "$f")" "$(stat -c %s "$f.br" 2>/dev/null || echo -)"
done | awk '{ total += $2; br += $3; printf "  %-40s %9d bytes  %9s br\n", $1, $2, $3 } END { printf "  %-40s %9d bytes  %9d br\n", "total", total, br }')
