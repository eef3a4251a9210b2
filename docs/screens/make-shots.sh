#!/usr/bin/env bash
# Renders every screen of the game headless into this folder (see make-shots.py):
#   docs/screens/make-shots.sh [BUILD_FOLDER]     (default: build/; needs BUILD_FOLDER/game)
set -euo pipefail
exec python3 "$(cd "$(dirname "$0")" && pwd)/make-shots.py" "$@"
