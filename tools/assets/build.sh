#!/usr/bin/env bash
# Rebuilds every image, atlas, bitmap font and sound under Resources/ (Resources/config/
# is level data and is left alone) and the contact sheets under docs/.
# Needs the packages of scripts/install-art-deps.sh; the output is byte-for-byte the
# same on every run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
missing=()
for tool in rsvg-convert lame; do command -v "$tool" >/dev/null || missing+=("$tool"); done
/usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null || missing+=("python3-pil/python3-numpy")
if [ "${#missing[@]}" -gt 0 ]; then
  echo "asset build needs: ${missing[*]}; run scripts/install-art-deps.sh first" >&2
  exit 1
fi
# Fixed locale and hash seed: nothing in the output may depend on the environment.
export LC_ALL=C.UTF-8 PYTHONHASHSEED=0 PYTHONDONTWRITEBYTECODE=1
exec /usr/bin/python3 "$ROOT/tools/assets/build.py" "$@"
