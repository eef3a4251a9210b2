#!/usr/bin/env bash
# The 16 KB check can fail: a library linked for 4 KB pages is refused, one linked with the
# port's flag (-Wl,-z,max-page-size=16384) passes, and a file that is no library is refused.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo 'int f(void) { return 1; }' >"$work/f.c"
cc -shared -fPIC -Wl,-z,max-page-size=4096 "$work/f.c" -o "$work/small.so"
cc -shared -fPIC -Wl,-z,max-page-size=16384 "$work/f.c" -o "$work/large.so"
echo "not a library" >"$work/text.so"
bash "$here/check-page-alignment.sh" "$work/large.so" || { echo "FAIL: a 16 KB library was refused"; exit 1; }
for refused in small.so text.so; do
    if bash "$here/check-page-alignment.sh" "$work/large.so" "$work/$refused" 2>/dev/null; then
        echo "FAIL: $refused passed the 16 KB check"; exit 1
    fi
done
echo "ok: 4 KB pages and a non-library refused, 16 KB pages passed"
