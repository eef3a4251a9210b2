#!/usr/bin/env bash
# Measures the browser build in headless Chromium (docs/performance.md, "The browser build";
# docs/web.md, "Measurements"): the download, a throttled phone's start (bytes before the menu
# takes its first touch, and the time to it, from an empty cache and from the service worker's),
# page open to the menu, and frames while the bot plays the busiest level at a phone's size.
# Builds the site first (scripts/build-web.sh). Options go to web/tests/bench.mjs (--seconds S,
# --level W-L, --loads N, --dpr D, --phone-loads N, --only phone, --site DIR). Prints one JSON line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build-web.sh" "$root/build-web" >/dev/null
tests="$root/web/tests"
if [ ! -d "$tests/node_modules/puppeteer-core" ]; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
GAME_WEB_SITE="$root/build-web/site" node "$tests/bench.mjs" "$@"
