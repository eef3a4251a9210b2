#!/usr/bin/env bash
# Measures the level editor's verdict in headless Chromium against `levellab verdict` on the
# desktop for the same level, games and seed (docs/editor.md). Builds the desktop tools and
# the site first. Options go to web/tests/editor-bench.mjs (--level W-L, --runs N, --seed S,
# --repeats R). Prints one JSON line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build" >/dev/null
bash "$root/scripts/build-web.sh" "$root/build-web" >/dev/null
tests="$root/web/tests"
if [ ! -d "$tests/node_modules/puppeteer-core" ]; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
GAME_WEB_SITE="$root/build-web/site" GAME_LEVELLAB="$root/build/levellab" node "$tests/editor-bench.mjs" "$@"
