#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# Any arguments go to the game (for example --window 540x960 or --level 1-3).
#   scripts/run.sh --web [PORT]   builds the browser site instead and serves it on the
#                                 loopback address (default port 8080), printing the address.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--web" ]; then
  bash "$root/scripts/build-web.sh" "$root/build-web"
  exec node "$root/web/tests/server.mjs" "$root/build-web/site" "${2:-8080}"
fi
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/game" "$@"
