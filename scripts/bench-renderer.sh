#!/usr/bin/env bash
# The window's renderer on a machine without a GPU: under Xvfb (Mesa's OpenGL is its
# software rasteriser there) the bot plays a level with every frame drawn in a real window,
# once with --renderer auto and once with --renderer opengl, taking turns so both see the
# same load; prints each size's medians side by side and checks that auto is at least 3
# times faster per frame at 800 x 1280 and stays within 120 MB of peak memory.
#
#   scripts/bench-renderer.sh [BUILD_FOLDER] [--rounds N] [--frames N]
#                                          (default: build/, 5 rounds of 600 frames)
#
# A benchmark, not a test: its figures follow the machine's load (the load average is
# printed with them). Needs xvfb-run (scripts/install-deps.sh) and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
rounds=5
frames=600
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds="$2"; shift ;;
        --frames) frames="$2"; shift ;;
        -*) echo "bench-renderer: unknown option '$1'" >&2; exit 2 ;;
        *) build="$(cd "$1" && pwd)" ;;
    esac
    shift
done
game="$build/game"
[ -x "$game" ] || { echo "bench-renderer: no executable $game; build first (scripts/build.sh)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "bench-renderer: xvfb-run is missing (scripts/install-deps.sh)" >&2; exit 2; }

if [ -z "${BENCH_RENDERER_DISPLAY_READY:-}" ]; then
    exec env BENCH_RENDERER_DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1400x2400x24" \
        "$0" "$build" --rounds "$rounds" --frames "$frames"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
results="$work/results.jsonl"
for size in 800x1280 1080x2340; do
    for round in $(seq "$rounds"); do
        for renderer in auto opengl; do
            line="$("$game" --window "$size" --renderer "$renderer" --bench-frames "$frames" --level 1-1 \
                    --time 1700000000 --data-dir "$work/data-$renderer" 2>"$work/err.log")" ||
                { cat "$work/err.log" >&2; echo "bench-renderer: the $renderer run failed" >&2; exit 1; }
            echo "{\"size\":\"$size\",\"asked\":\"$renderer\",\"round\":$round,\"bench\":$line}" >>"$results"
        done
    done
done

python3 - "$results" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
print(f"bench-renderer: load average {sys.argv[2]} on {sys.argv[3]} cores; medians of "
      f"{max(r['round'] for r in rows)} rounds taken in turns")
print(f"{'size':>10} {'asked':>7} {'drew with':>10} {'frame p50':>10} {'frame p99':>10} {'draw p50':>9} {'peak MB':>8}")
summary = {}
for size in dict.fromkeys(r["size"] for r in rows):
    for asked in ("auto", "opengl"):
        mine = [r["bench"] for r in rows if r["size"] == size and r["asked"] == asked]
        frame50 = statistics.median(b["update_ms_p50"] + b["draw_ms_p50"] for b in mine)
        frame99 = statistics.median(b["update_ms_p99"] + b["draw_ms_p99"] for b in mine)
        draw50 = statistics.median(b["draw_ms_p50"] for b in mine)
        peak = max(b["peak_rss_mb"] for b in mine)
        drew = "/".join(sorted({b["renderer"] for b in mine}))
        summary[size, asked] = (frame50, peak)
        print(f"{size:>10} {asked:>7} {drew:>10} {frame50:>8.2f}ms {frame99:>8.2f}ms {draw50:>7.2f}ms {peak:>8.1f}")
ok = True
for size in dict.fromkeys(r["size"] for r in rows):
    ratio = summary[size, "opengl"][0] / summary[size, "auto"][0]
    print(f"bench-renderer: {size}: auto {ratio:.1f} x faster per frame than opengl")
speedup = summary["800x1280", "opengl"][0] / summary["800x1280", "auto"][0]
peak = summary["800x1280", "auto"][1]
for good, what in ((speedup >= 3, f"auto at least 3 x faster at 800x1280 ({speedup:.1f} x)"),
                   (peak <= 120, f"auto's peak memory within 120 MB ({peak:.1f} MB)")):
    print(f"bench-renderer: {'OK' if good else 'MISSED'}: {what}")
    ok = ok and good
sys.exit(0 if ok else 1)
PY
