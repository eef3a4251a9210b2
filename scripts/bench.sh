#!/usr/bin/env bash
# Builds a Release build, runs every benchmark and prints the performance table: each
# figure beside its target, with the machine's core count.
#
#   scripts/bench.sh                 the full run (the level-lab row plays 140 x 1000 games)
#   scripts/bench.sh --quick         the level-lab row plays 140 x 100 games and scales up
#                                    (its process starts make up most of its time)
#   scripts/bench.sh --build DIR     build folder (default: build-bench)
#   scripts/bench.sh --cores N       every run limited to the first N cores (taskset), to
#                                    see the figures of a smaller machine
#
# Medians of 5 repetitions (Google Benchmark). The whole-game bot and the level lab use
# at most 2 cores; the build uses 4. The raw JSON of each program is kept in the build
# folder under bench-results/ (bench-results-Ncores/ with --cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
balanceRuns=1000
cores=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) balanceRuns=100 ;;
    --build) build="$2"; shift ;;
    --cores) cores="$2"; shift ;;
    *) echo "bench.sh: unknown option '$1' (try --quick, --build DIR or --cores N)" >&2; exit 2 ;;
  esac
  shift
done

command -v python3 >/dev/null || { echo "bench.sh: needs python3 (scripts/install-deps.sh)" >&2; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target board_rules board_play perf_screen game_exe levellab >/dev/null

out="$build/bench-results"
limit=()
if [ -n "$cores" ]; then
  command -v taskset >/dev/null || { echo "bench.sh: --cores needs taskset (util-linux)" >&2; exit 1; }
  [ "$cores" -ge 1 ] 2>/dev/null || { echo "bench.sh: --cores expects a number of cores, got '$cores'" >&2; exit 2; }
  limit=(taskset -c "0-$((cores - 1))")
  out="$build/bench-results-${cores}cores"
fi
mkdir -p "$out"
run() {   # program, filter, extra options...
  local program="$1" filter="$2"; shift 2
  echo "bench.sh: $program $filter" >&2
  "${limit[@]}" "$build/$program" --benchmark_filter="$filter" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json "$@" \
    > "$out/$program.json" 2>/dev/null
}
run board_rules '.'
run board_play '.'
run perf_screen '.'

echo "bench.sh: game --bench-frames" >&2
"${limit[@]}" "$build/game" --headless --bench-frames 900 --level 4-40 --time 1700000000 2>/dev/null > "$out/bench-frames.json"
# The same at two phone sizes: the software renderer stretches every picture there.
for size in 1080x2340 1536x2048; do
  "${limit[@]}" "$build/game" --headless --bench-frames 900 --level 4-40 --time 1700000000 --window "$size" \
    2>/dev/null > "$out/bench-frames-$size.json"
done

# From the start of the process to the frame in which the main menu is built (its fade
# left out), driving the game through the automation interface; median of 5.
echo "bench.sh: game --headless --stdin, launch to the main menu" >&2
python3 - "$build/game" "$out/launch.json" "${limit[@]}" <<'EOF'
import json, subprocess, sys, tempfile, time
game, result, limit = sys.argv[1], sys.argv[2], sys.argv[3:]
times = []
for attempt in range(5):
    with tempfile.TemporaryDirectory() as data:
        start = time.monotonic()
        p = subprocess.Popen(limit + [game, "--headless", "--stdin", "--data-dir", data], stdin=subprocess.PIPE,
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

# The shipped bot as designers run it: one `game --autoplay` process per level, 140
# levels x 100 games, two processes at a time; turns (the moves the games used) per
# second of the processes' own processor time, that is per core.
echo "bench.sh: game --autoplay, 140 levels x 100 runs, turns per core" >&2
python3 - "$build/game" "$out/autoplay-throughput.json" "${limit[@]}" <<'EOF'
import concurrent.futures, json, os, resource, subprocess, sys, tempfile
game, result, limit = sys.argv[1], sys.argv[2], sys.argv[3:]
levels = ["%d-%d" % (w, l) for w, n in ((1, 30), (2, 40), (3, 30), (4, 40)) for l in range(1, n + 1)]
def play(level):
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run(limit + [game, "--headless", "--data-dir", data, "--autoplay", level, "--runs", "100",
                              "--time", "1700000000"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return sum(json.loads(line).get("moves_used", 0) for line in out.splitlines() if '"run"' in line)
before = resource.getrusage(resource.RUSAGE_CHILDREN)
with concurrent.futures.ThreadPoolExecutor(2) as pool:
    turns = sum(pool.map(play, levels))
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
json.dump({"turns": turns, "cpu_s": cpu, "turns_per_core_s": turns / cpu}, open(result, "w"))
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
printf '%s\n' "${levels[@]}" | xargs -P 2 -I{} "${limit[@]}" "$build/game" --headless --data-dir "$scratch/{}" \
  --autoplay {} --runs 1000 --time 1700000000 >/dev/null 2>&1
end=$(date +%s%N)
rm -rf "$scratch"
echo "{\"runs\":1000,\"wall_s\":$(( (end - start) / 1000000 )).0e-3}" > "$out/autoplay.json"

echo "bench.sh: levellab balance --runs $balanceRuns --jobs 2" >&2
start=$(date +%s%N)
"${limit[@]}" "$build/levellab" balance --runs "$balanceRuns" --jobs 2 --game "$build/game" --out "$out/balance" >/dev/null 2>&1
end=$(date +%s%N)
echo "{\"runs\":$balanceRuns,\"wall_s\":$(( (end - start) / 1000000 )).0e-3}" > "$out/balance.json"

python3 - "$out" "${cores:-$(nproc)}" "$(uname -m)" <<'EOF'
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
phone = {size: load("bench-frames-%s.json" % size) for size in ("1080x2340", "1536x2048")}
balance = load("balance.json")
autoplay = load("autoplay.json")
throughput = load("autoplay-throughput.json")
launch = load("launch.json")
autoplayWall = autoplay["wall_s"]
setup = max(ns(n) for n in medians if n.startswith("BM_PlayScreenSetUp"))
balanceWall = balance["wall_s"] * (1000 / balance["runs"])
balanceNote = "" if balance["runs"] == 1000 else " (140 x %d games, scaled)" % balance["runs"]
noMovePairs = counter("BM_HintOnBoardsWithoutAMove", "pairs_and_gaps")

rows = [
    ("`check`: line finding over 256 boards with lines (first deals of the shipped levels, random boards with holes, fillers and cakes)",
     "<= 100 ns", "%.0f ns" % ns("BM_CheckBoardsWithLines"), ns("BM_CheckBoardsWithLines") <= 100),
    ("`check`: the same over 256 line-free boards (settled boards with a move)", "<= 100 ns",
     "%.0f ns" % ns("BM_CheckLineFreeBoards"), ns("BM_CheckLineFreeBoards") <= 100),
    ("`check`: one seeded first deal (marks reset each call)", "<= 100 ns, no allocation",
     "%.0f ns, %g allocations" % (ns("BM_CheckOneSeededDeal"), counter("BM_FindLinesFullBoard", "allocations_per_call")),
     ns("BM_CheckOneSeededDeal") <= 100 and counter("BM_FindLinesFullBoard", "allocations_per_call") == 0),
    ("`check`: every piece in a line (busy board; a stress case beyond the target's board)", "none",
     "%.0f ns" % ns("BM_FindLinesFullBoard"), None),
    ("`check` of the play screen, through its pieces, on the same first deal", "<= 100 ns, no allocation",
     "%.0f ns, %g allocations" % (ns("BM_PlayScreenCheckFirstDeal"),
                                  counter("BM_PlayScreenCheckFirstDeal", "allocations_per_call")),
     ns("BM_PlayScreenCheckFirstDeal") <= 100 and counter("BM_PlayScreenCheckFirstDeal", "allocations_per_call") == 0),
    ("`check` of the play screen, through its pieces, busy board (the stress case)", "none; no allocation",
     "%.0f ns, %g allocations" % (ns("BM_PlayScreenCheckFullBoard"),
                                  counter("BM_PlayScreenCheckFullBoard", "allocations_per_call")),
     None),
    ("move search (the hint) over 256 line-free boards with a move", "<= 100 ns",
     "%.0f ns" % ns("BM_HintOnLineFreeBoardsWithAMove"), ns("BM_HintOnLineFreeBoardsWithAMove") <= 100),
    ("move search over 256 realistic boards without a move (%.1f pairs and gaps each, none a move)" % noMovePairs,
     "<= 1 us", "%.0f ns" % ns("BM_HintOnBoardsWithoutAMove"), ns("BM_HintOnBoardsWithoutAMove") <= 1000),
    ("every move (the bot's search) over the 256 line-free boards", "none",
     "%.0f ns" % ns("BM_EveryMoveOnLineFreeBoards"), None),
    ("move search, one seeded first deal (it has lines; a move in its bottom row)", "none",
     "%.0f ns" % ns("BM_HintOnOneSeededDeal"), None),
    ("move search, one board without any pair", "none",
     "%.0f ns" % ns("BM_HintOnOneBoardWithoutAnyPair"), None),
    ("clearing pass with blasts and refill, busy board", "<= 30 us",
     "%.1f us (the bot, without pictures: %.1f us)" % (ns("BM_ClearingPassOnBusyBoard/0") / 1e3,
                                                       ns("BM_ClearingPassOnBusyBoard/1") / 1e3),
     ns("BM_ClearingPassOnBusyBoard/0") <= 30e3),
    ("setting up a play screen", "<= 2 ms", "%.2f ms" % (setup / 1e6), setup <= 2e6),
    ("the shipped bot: `game --autoplay`, 140 levels x 100 runs, one process per level", ">= 25,000 turns/s a core",
     "%.0f turns/s a core (%d turns in %.1f s of processor time)"
     % (throughput["turns_per_core_s"], throughput["turns"], throughput["cpu_s"]),
     throughput["turns_per_core_s"] >= 25000),
    ("bot, whole game, in process and warm (all 140 levels, virtual time), one core", ">= 20,000 turns/s",
     "%.0f turns/s" % counter("BM_BotWholeGame", "turns_per_s"), counter("BM_BotWholeGame", "turns_per_s") >= 20000),
    ("140 levels x 1,000 bot runs, 2 cores: one game process per level", "< 180 s",
     "%.0f s" % autoplayWall, autoplayWall < 180),
    ("the same through `levellab balance --runs 1000 --jobs 2`", "< 180 s",
     "%.0f s%s" % (balanceWall, balanceNote), balanceWall < 180),
    ("busiest frame: update and scene walk", "<= 0.5 ms",
     "%.3f ms" % (ns("BM_BusiestFrameUpdateAndWalk") / 1e6), ns("BM_BusiestFrameUpdateAndWalk") <= 0.5e6),
    ("busiest frame drawn at 800 x 1280, software renderer, p99", "<= 6 ms",
     "%.2f ms (a level played, 4-40: p99 %.2f ms)" % (counter("BM_BusiestFrameDrawnBySdl", "p99_ms"), frames["draw_ms_p99"]),
     counter("BM_BusiestFrameDrawnBySdl", "p99_ms") <= 6 and frames["draw_ms_p99"] <= 6),
]
for size in ("1080x2340", "1536x2048"):
    f = phone[size]
    rows.append(("frames drawn at %s while the bot plays 4-40 (900 frames), software renderer, p99" % size.replace("x", " x "),
                 "<= 16 ms", "%.1f ms (p50 %.1f ms)" % (f["draw_ms_p99"], f["draw_ms_p50"]), f["draw_ms_p99"] <= 16))
rows += [
    ("a visit to the world select screen (all 140 level files checked)", "<= 5 ms",
     "%.2f ms" % (ns("BM_WorldSelectVisit") / 1e6), ns("BM_WorldSelectVisit") <= 5e6),
    ("launch to interactive main menu, headless, fades excluded", "<= 80 ms",
     "%.0f ms from the process start (%.0f ms in process, every image decoded afresh)"
     % (launch["ms"], ns("BM_LaunchToMainMenu") / 1e6),
     launch["ms"] <= 80),
    ("peak memory while playing", "<= 120 MB", "%.1f MB (at 1080 x 2340: %.1f MB)"
     % (frames["peak_rss_mb"], phone["1080x2340"]["peak_rss_mb"]),
     frames["peak_rss_mb"] <= 120 and phone["1080x2340"]["peak_rss_mb"] <= 120),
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
