#!/usr/bin/env bash
# Fails unless every LOAD segment of each ELF file named is aligned to 16 KB or more (what
# a phone with 16 KB memory pages, and the store, require of an app's native libraries).
#
#   android/check-page-alignment.sh LIB.so...
set -euo pipefail
[ "$#" -gt 0 ] || { echo "check-page-alignment: name the libraries to check" >&2; exit 2; }
status=0
for lib in "$@"; do
    headers="$(readelf -lW "$lib")" || { echo "check-page-alignment: $lib is not an ELF file" >&2; status=1; continue; }
    # Each LOAD line ends with its alignment, in hex.
    aligns="$(awk '$1 == "LOAD" { print $NF }' <<<"$headers")"
    [ -n "$aligns" ] || { echo "check-page-alignment: $lib has no LOAD segment" >&2; status=1; continue; }
    smallest=""
    for align in $aligns; do
        if [ -z "$smallest" ] || [ $((align)) -lt $((smallest)) ]; then smallest="$align"; fi
    done
    if [ $((smallest)) -lt 16384 ]; then
        echo "check-page-alignment: FAIL: $(basename "$lib") has a LOAD segment aligned to $((smallest)) bytes, below 16 KB" >&2
        status=1
    else
        echo "check-page-alignment: $(basename "$lib"): every LOAD segment aligned to $((smallest / 1024)) KB or more"
    fi
done
exit "$status"
