#!/usr/bin/env bash
# Builds a Release build, runs every benchmark and prints the performance table: each
# figure beside its target, with the machine's core count.
#
#   scripts/bench.sh                 the full run (the level-lab row plays 140 x 1000 games)
#   scripts/bench.sh --quick         the level-lab row plays 140 x 100 games and scales up
#                                    (its process starts make up most of its time)
#   scripts/bench.sh --build DIR     build folder (default: build-bench)
#
# Medians of 5 repetitions (Google Benchmark). The whole-game bot and the level lab use
# at most 2 cores; the build uses 4. The raw JSON of each program is kept in the build
# folder under bench-results/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
balanceRuns=1000
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) balanceRuns=100 ;;
    --build) build="$2"; shift ;;
    *) echo "bench.sh: unknown option '$1' (try --quick or --build DIR)" >&2; exit 2 ;;
  esac
  shift
done

command -v python3 >/dev/null || { echo "bench.sh: needs python3 (scripts/install-deps.sh)" >&2; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target board_rules board_play perf_screen game_exe levellab >/dev/null

out="$build/bench-results"
mkdir -p "$out"
run() {   # program, filter, extra options...
  local program="$1" filter="$2"; shift 2
  echo "bench.sh: $program $filter" >&2
  "$build/$program" --benchmark_filter="$filter" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json "$@" \
    > "$out/$program.json" 2>/dev/null
}
run board_rules '.'
run board_play '.'
run perf_screen '.'

echo "bench.sh: game --bench-frames" >&2
"$build/game" --headless --bench-frames 900 --level 4-40 --time 1700000000 2>/dev/null > "$out/bench-frames.json"

# From the start of the process to the frame in which the main menu is built (its fade
# left out), driving the game through the automation interface; median of 5.
echo "bench.sh: game --headless --stdin, launch to the main menu" >&2
python3 - "$build/game" "$out/launch.json" <<'EOF'
import json, subprocess, sys, tempfile, time
game, result = sys.argv[1], sys.argv[2]
times = []
for attempt in range(5):
    with tempfile.TemporaryDirectory() as data:
        start = time.monotonic()
        p = subprocess.Popen([game, "--headless", "--stdin", "--data-dir", data], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        for frame in range(3000):
            p.stdin.write("scene\n")
            p.stdin.flush()
            if json.loads(p.stdout.readline()).get("layer") == "MainMenuLayer":
                times.append(time.monotonic() - start)
                break
            p.stdin.write("wait 0.0333\n")
            p.stdin.flush()
            p.stdout.readline()
        p.stdin.write("quit\n")
        p.stdin.flush()
        p.wait()
times.sort()
json.dump({"ms": 1000 * times[len(times) // 2] if times else 1e9}, open(result, "w"))
EOF

# The same games as one bot process per level, two at a time (the level lab starts a
# process for every 10 games, so there the start of the game process dominates).
echo "bench.sh: game --autoplay, 140 levels x 1000 runs, 2 processes at a time" >&2
scratch="$(mktemp -d)"
levels=()
for world in 1 2 3 4; do
  count=$([ "$world" = 1 ] || [ "$world" = 3 ] && echo 30 || echo 40)
  for ((level = 1; level <= count; ++level)); do levels+=("$world-$level"); done
done
start=$(date +%s%N)
printf '%s\n' "${levels[@]}" | xargs -P 2 -I{} "$build/game" --headless --data-dir "$scratch/{}" \
  --autoplay {} --runs 1000 --time 1700000000 >/dev/null 2>&1
end=$(date +%s%N)
rm -rf "$scratch"
echo "{\"runs\":1000,\"wall_s\":$(( (end - start) / 1000000 )).0e-3}" > "$out/autoplay.json"

echo "bench.sh: levellab balance --runs $balanceRuns --jobs 2" >&2
start=$(date +%s%N)
"$build/levellab" balance --runs "$balanceRuns" --jobs 2 --game "$build/game" --out "$out/balance" >/dev/null 2>&1
end=$(date +%s%N)
echo "{\"runs\":$balanceRuns,\"wall_s\":$(( (end - start) / 1000000 )).0e-3}" > "$out/balance.json"

python3 - "$out" "$(nproc)" "$(uname -m)" <<'EOF'
import json, os, sys
out, cores, arch = sys.argv[1], sys.argv[2], sys.argv[3]

def load(name):
    with open(os.path.join(out, name)) as f:
        return json.load(f)

medians = {}
for program in ("board_rules", "board_play", "perf_screen"):
    for b in load(program + ".json")["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b

def find(name):
    # Google Benchmark appends options to a name ("/min_time:3.000", "/iterations:20").
    if name in medians:
        return medians[name]
    return next(b for n, b in medians.items() if n.startswith(name + "/"))

def ns(name):
    b = find(name)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale

def counter(name, key):
    return find(name)[key]

frames = load("bench-frames.json")
balance = load("balance.json")
autoplay = load("autoplay.json")
launch = load("launch.json")
autoplayWall = autoplay["wall_s"]
setup = max(ns(n) for n in medians if n.startswith("BM_PlayScreenSetUp"))
balanceWall = balance["wall_s"] * (1000 / balance["runs"])
balanceNote = "" if balance["runs"] == 1000 else " (140 x %d games, scaled)" % balance["runs"]

rows = [
    ("`check`: line finding on a full board with lines (a seeded first deal, marks reset)", "<= 100 ns, no allocation",
     "%.0f ns, %g allocations" % (ns("BM_CheckRandomBoard"), counter("BM_FindLinesFullBoard", "allocations_per_call")),
     ns("BM_CheckRandomBoard") <= 100 and counter("BM_FindLinesFullBoard", "allocations_per_call") == 0),
    ("`check`: the same, every piece in a line (busy board; a stress case beyond the target's board)", "none",
     "%.0f ns" % ns("BM_FindLinesFullBoard"), None),
    ("`check` of the play screen, through its pieces, on the same first deal", "<= 100 ns, no allocation",
     "%.0f ns, %g allocations" % (ns("BM_PlayScreenCheckFirstDeal"),
                                  counter("BM_PlayScreenCheckFirstDeal", "allocations_per_call")),
     ns("BM_PlayScreenCheckFirstDeal") <= 100 and counter("BM_PlayScreenCheckFirstDeal", "allocations_per_call") == 0),
    ("`check` of the play screen, through its pieces, busy board (the stress case)", "none; no allocation",
     "%.0f ns, %g allocations" % (ns("BM_PlayScreenCheckFullBoard"),
                                  counter("BM_PlayScreenCheckFullBoard", "allocations_per_call")),
     None),
    ("move search, board without any move", "<= 1 us", "%.0f ns" % ns("BM_HintOnNoMoveBoard"),
     ns("BM_HintOnNoMoveBoard") <= 1000),
    ("move search, typical board", "<= 100 ns", "%.0f ns" % ns("BM_HintOnTypicalBoard"),
     ns("BM_HintOnTypicalBoard") <= 100),
    ("clearing pass with blasts and refill, busy board", "<= 30 us",
     "%.1f us (the bot, without pictures: %.1f us)" % (ns("BM_ClearingPassOnBusyBoard/0") / 1e3,
                                                       ns("BM_ClearingPassOnBusyBoard/1") / 1e3),
     ns("BM_ClearingPassOnBusyBoard/0") <= 30e3),
    ("setting up a play screen", "<= 2 ms", "%.2f ms" % (setup / 1e6), setup <= 2e6),
    ("bot, whole game, virtual time, one core", ">= 20,000 turns/s",
     "%.0f turns/s" % counter("BM_BotWholeGame", "turns_per_s"), counter("BM_BotWholeGame", "turns_per_s") >= 20000),
    ("140 levels x 1,000 bot runs, 2 cores: one game process per level", "< 180 s",
     "%.0f s" % autoplayWall, autoplayWall < 180),
    ("the same through `levellab balance --runs 1000 --jobs 2`", "< 180 s",
     "%.0f s%s" % (balanceWall, balanceNote), balanceWall < 180),
    ("busiest frame: update and scene walk", "<= 0.5 ms",
     "%.3f ms" % (ns("BM_BusiestFrameUpdateAndWalk") / 1e6), ns("BM_BusiestFrameUpdateAndWalk") <= 0.5e6),
    ("busiest frame drawn at 800 x 1280, software renderer, p99", "<= 8 ms",
     "%.2f ms (a level played: p99 %.2f ms)" % (counter("BM_BusiestFrameDrawnBySdl", "p99_ms"), frames["draw_ms_p99"]),
     counter("BM_BusiestFrameDrawnBySdl", "p99_ms") <= 8 and frames["draw_ms_p99"] <= 8),
    ("launch to interactive main menu, headless, fades excluded", "<= 300 ms",
     "%.0f ms from the process start (%.0f ms in process, every image decoded afresh)"
     % (launch["ms"], ns("BM_LaunchToMainMenu") / 1e6),
     launch["ms"] <= 300 and ns("BM_LaunchToMainMenu") <= 300e6),
    ("peak memory while playing", "<= 120 MB", "%.1f MB" % frames["peak_rss_mb"], frames["peak_rss_mb"] <= 120),
]
print("Machine: %s cores (%s). Medians of 5 repetitions, Release build." % (cores, arch))
print("Frame loop while the bot plays 4-40, every frame drawn: update p50 %.3f ms, p99 %.3f ms; draw p50 %.2f ms, p99 %.2f ms."
      % (frames["update_ms_p50"], frames["update_ms_p99"], frames["draw_ms_p50"], frames["draw_ms_p99"]))
print()
print("| figure | target | measured | within |")
print("|---|---|---|---|")
for name, target, measured, ok in rows:
    print("| %s | %s | %s | %s |" % (name, target, measured, "-" if ok is None else "yes" if ok else "NO"))
EOF
