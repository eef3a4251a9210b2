#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# Any arguments go to the game (for example --window 540x960 or --level 1-3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/game" "$@"
