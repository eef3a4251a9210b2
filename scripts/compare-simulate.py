#!/usr/bin/env python3
"""Plays levels with `game --autoplay` and `game --simulate` from the same seeds and
compares their lines field for field, but for the times (wall_s always; virtual_s only
with --virtual-s). Prints one line per level that differs and a summary; exits 1 when
any game differs.

  scripts/compare-simulate.py build/game                 # every level, 100 runs each
  scripts/compare-simulate.py build/game --levels 1-1,2-5 --runs 20 --jobs 2
  scripts/compare-simulate.py build/game --against OTHER_GAME --mode autoplay
      (two builds' --autoplay lines against each other, e.g. before and after a change)
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

WORLDS = [30, 40, 30, 40]


def all_levels():
    return [f"{w + 1}-{l + 1}" for w, n in enumerate(WORLDS) for l in range(n)]


def play(game, mode, level, runs, seed, data_dir):
    cmd = [game, "--headless", f"--{mode}", level, "--runs", str(runs), "--time", str(seed), "--data-dir", data_dir]
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def strip(lines, keep_virtual):
    dropped = {"wall_s"} if keep_virtual else {"wall_s", "virtual_s"}
    return [{k: v for k, v in line.items() if k not in dropped} for line in lines]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("--against", help="the second game binary (default: the same)")
    ap.add_argument("--mode", default="simulate", choices=["simulate", "autoplay"],
                    help="what the second binary runs (default simulate)")
    ap.add_argument("--levels", help="W-L,W-L,... (default: all 140)")
    ap.add_argument("--runs", type=int, default=100)
    ap.add_argument("--time", type=int, default=1000, help="first seed")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--virtual-s", action="store_true", help="compare virtual_s too")
    args = ap.parse_args()
    levels = args.levels.split(",") if args.levels else all_levels()
    other = args.against or args.game

    def compare(level):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            first = strip(play(args.game, "autoplay", level, args.runs, args.time, a), args.virtual_s)
            second = strip(play(other, args.mode, level, args.runs, args.time, b), args.virtual_s)
        bad = [i + 1 for i, (x, y) in enumerate(zip(first, second)) if x != y]
        if len(first) != len(second) or len(first) != args.runs + 1:
            return level, ["line count %d vs %d" % (len(first), len(second))]
        return level, bad

    differing = 0
    games = 0
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for level, bad in pool.map(compare, levels):
            games += args.runs
            if bad:
                differing += 1
                print(f"{level}: differs in lines {bad[:10]}{' ...' if len(bad) > 10 else ''}")
    print(f"{len(levels)} levels x {args.runs} runs: {differing} levels differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
