#!/usr/bin/env bash
# Builds the browser site (scripts/build-web.sh) and plays it in headless Chromium by touch
# (web/tests, Node's test runner with puppeteer-core). The desktop comparison uses the
# desktop build in build/ when it is there (scripts/test.sh builds it first).
# Screenshots go to build-web/shots (GAME_WEB_SHOTS=DIR for another folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build-web.sh" "$root/build-web"

tests="$root/web/tests"
# The test runner's one package, at the version the lock file names, from the npm registry.
if [ ! -d "$tests/node_modules/puppeteer-core" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules" ]; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
export GAME_WEB_SITE="$root/build-web/site"
export GAME_DESKTOP="${GAME_DESKTOP:-$root/build/game}"
cd "$tests"
# Every *.test.mjs here is one file of the suite (the game, and each page or concern of its own).
node --test --test-concurrency=1 --test-reporter=tap *.test.mjs
