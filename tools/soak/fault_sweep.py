#!/usr/bin/env python3
"""Fault sweep of the stored settings, on the real game executable under strace.

Each case fails one file system call of the store (openat, read, write, fsync, rename,
close, flock, mkdir) at its first, second or third call, while the game does one thing:

  start   the game starts on a folder holding saves, reads them, and stores a value
  set     a running game stores a value (automation `set`)
  win     a running game wins level 1-1 (the win page says when it could not be kept)

The call is failed only on the store's own names (the settings file, its backup, its lock,
the process's temporary file, the folder), counted from the moment the action starts:
strace attaches to the running game just before it (for `start`, the game starts under
strace). Then the game is started again without faults, and every case must show:

  - every acknowledged write is there (`set` answered ok, a win without the notice),
  - nothing acknowledged before was lowered or lost (the saves the folder held),
  - every refusal was answered as a refusal (`set` answered an error, the win page's
    "Progress could not be saved"), and what was refused is not there,
  - no settings file was moved aside as damaged.

    tools/soak/fault_sweep.py [--game build/game] [--sample] [--keep DIR]

--sample runs the first call of each kind only (the CI's share); the whole sweep is
3 x 10 x 3 cases. Prints one line per case and a summary; exits 1 on any loss.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FAULTS = [  # (call, errno)
    ("openat", "EIO"), ("openat", "EMFILE"), ("openat", "EACCES"), ("read", "EIO"), ("write", "ENOSPC"),
    ("fsync", "EIO"), ("rename", "EIO"), ("close", "EIO"), ("flock", "EIO"), ("mkdir", "EIO"),
]
CALLS = "openat,read,write,fsync,rename,close,flock,mkdir"
BASELINE = {"a": "1", "stage_1_1": "1-1-1-0-10"}   # acknowledged before every case


class Game:
    """The game on standard input and output, one reply line per command."""

    def __init__(self, game, data, extra=(), strace_args=None, log=None):
        args = [game, "--headless", "--stdin", "--data-dir", data, "--time", "5", *extra]
        if strace_args:
            args = ["strace", "-f", "-qq", "-o", log, *strace_args, "--", *args]
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, bufsize=1, errors="replace")

    def run(self, line):
        if self.p.poll() is not None:
            raise RuntimeError("the game exited: " + self.p.stderr.read()[-800:])
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        reply = self.p.stdout.readline()
        if not reply:
            raise RuntimeError("no reply to %r: %s" % (line, self.p.stderr.read()[-800:]))
        return json.loads(reply)

    def close(self):
        try:
            self.run("quit")
        except (RuntimeError, BrokenPipeError, ValueError):
            pass
        try:
            self.p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        return self.p.stderr.read()


def store_paths(data, pid=None):
    base = os.path.join(data, "settings.dat")
    paths = [data, base, base + ".bak", base + ".lock"]
    if pid is not None:
        paths.append("%s.%d.tmp" % (base, pid))
    return paths


def inject_args(call, errno, when, paths):
    args = ["-e", "trace=" + CALLS, "-e", "inject=%s:error=%s:when=%d" % (call, errno, when)]
    for p in paths:
        args += ["-P", p]
    return args


class Attached:
    """strace attached to every thread of a running game until stopped."""

    def __init__(self, pid, args, log):
        self.pid = pid
        self.p = subprocess.Popen(["strace", "-p", str(pid), "-f", "-qq", "-o", log, *args])
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.p.poll() is not None:
                raise RuntimeError("strace could not attach (is ptrace allowed here?)")
            if all(self._traced(t) for t in os.listdir("/proc/%d/task" % pid)):
                return
            time.sleep(0.01)
        raise RuntimeError("strace did not attach in time")

    def _traced(self, task):
        try:
            with open("/proc/%d/task/%s/status" % (self.pid, task)) as f:
                return "TracerPid:\t0\n" not in f.read()
        except OSError:
            return True

    def stop(self):
        self.p.send_signal(signal.SIGINT)
        self.p.wait(timeout=20)


def prepare(game, data):
    shutil.rmtree(data, ignore_errors=True)
    g = Game(game, data)
    for key, value in BASELINE.items():   # twice: the folder also holds a backup
        for _ in range(2):
            if not g.run("set %s %s" % (key, value)).get("ok"):
                raise RuntimeError("the baseline could not be stored")
    g.close()


def stored(game, data):
    g = Game(game, data)
    values = {k: g.run("get " + k).get("value") for k in ["a", "b", "stage_1_1", "stage_1_2"]}
    g.close()
    return values


def injected(log):
    try:
        with open(log) as f:
            return "(INJECTED)" in f.read()
    except OSError:
        return False


def record(text):
    """stars, state, best of a progress record; a missing one reads as locked."""
    if not text:
        return (0, 2, 0)
    parts = text.split("-")
    return (int(parts[2]), int(parts[3]), int(parts[4]))


def play_to_the_winning_move(g):
    """Sets up lines of the goal's candy until one more line wins; the cells of that swap."""
    for _ in range(40):
        state = g.run("state")
        goals = [x for x in state["goals"] if x["left"] > 0]
        if len(goals) != 1 or state["gameOver"]:
            raise RuntimeError("level 1-1 is not as expected: %s" % state)
        kind = goals[0]["type"]
        candies = g.run("board")["candies"]
        spot = next(((r, c) for r in range(len(candies) - 1) for c in range(len(candies[r]) - 2)
                     if all(1 <= t <= 6 for t in (candies[r][c], candies[r][c + 1], candies[r][c + 2],
                                                   candies[r + 1][c + 2]))), None)
        if spot is None:
            raise RuntimeError("no room for a line")
        r, c = spot
        for rr, cc, t in ((r, c, kind), (r, c + 1, kind), (r, c + 2, 2 if kind == 1 else 1), (r + 1, c + 2, kind)):
            g.run("put %d %d %d" % (rr, cc, t))
        a, b = g.run("cell %d %d" % (r + 1, c + 2)), g.run("cell %d %d" % (r, c + 2))
        if goals[0]["left"] <= 3:
            return a, b
        for line in ("down %g %g" % (a["x"], a["y"]), "wait 0.05", "move %g %g" % (b["x"], b["y"]),
                     "up %g %g" % (b["x"], b["y"]), "quiet"):
            g.run(line)
    raise RuntimeError("level 1-1 was not brought to its last move")


def run_case(game, work, scenario, call, errno, when):
    data = os.path.join(work, "data")
    log = os.path.join(work, "strace.log")
    if os.path.exists(log):
        os.remove(log)
    prepare(game, data)
    if scenario == "start" and call == "mkdir":
        shutil.rmtree(data)   # a first start: the folder is made
    acknowledged = refused = False
    expect = dict(BASELINE)

    if scenario == "start":
        g = Game(game, data, strace_args=inject_args(call, errno, when, store_paths(data)), log=log)
        try:
            reply = g.run("set b 3")
            acknowledged, refused = reply.get("ok") is True, reply.get("ok") is False
        except RuntimeError:
            refused = True   # the start itself was refused (no folder could be made)
        g.close()
        if call == "mkdir":
            expect = {}
        if acknowledged:
            expect["b"] = "3"
    elif scenario == "set":
        g = Game(game, data)
        g.run("get a")   # the store is read
        s = Attached(g.p.pid, inject_args(call, errno, when, store_paths(data, g.p.pid)), log)
        reply = g.run("set a 2")
        s.stop()
        g.close()
        acknowledged, refused = reply.get("ok") is True, reply.get("ok") is False
        if acknowledged:
            expect["a"] = "2"
    else:  # win
        g = Game(game, data, extra=("--level", "1-1"))
        g.run("wait 2")
        a, b = play_to_the_winning_move(g)
        s = Attached(g.p.pid, inject_args(call, errno, when, store_paths(data, g.p.pid)), log)
        for line in ("down %g %g" % (a["x"], a["y"]), "wait 0.05", "move %g %g" % (b["x"], b["y"]),
                     "up %g %g" % (b["x"], b["y"]), "quiet"):
            g.run(line)
        s.stop()
        state = g.run("state")
        g.run("wait 3")
        notice = g.run("node save_notice").get("ok") is True
        g.close()
        if not state.get("gameOver"):
            raise RuntimeError("the winning move did not win: %s" % state)
        acknowledged, refused = not notice, notice

    found = stored(game, data)
    damaged = [n for n in os.listdir(data)] if os.path.isdir(data) else []
    damaged = [n for n in damaged if ".damaged-" in n]
    problems = []
    if acknowledged == refused:
        problems.append("answered neither as done nor as refused")
    if scenario == "win":
        stars, state, best = record(found["stage_1_1"])
        was = record(BASELINE["stage_1_1"])
        if acknowledged:
            if state != 0 or stars < was[0] or best <= was[2] or record(found["stage_1_2"])[1] > 1:
                problems.append("the acknowledged win is not there: %s, %s" % (found["stage_1_1"], found["stage_1_2"]))
        elif found["stage_1_1"] != BASELINE["stage_1_1"] or found["stage_1_2"] is not None:
            problems.append("a refused win was stored: %s, %s" % (found["stage_1_1"], found["stage_1_2"]))
        if found["a"] != BASELINE["a"]:
            problems.append("a lost: %s" % found["a"])
    else:
        for key in ["a", "b", "stage_1_1"]:
            if found.get(key) != expect.get(key):
                problems.append("%s is %r, should be %r" % (key, found.get(key), expect.get(key)))
    if damaged:
        problems.append("moved aside as damaged: %s" % ", ".join(damaged))
    return injected(log), acknowledged, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=os.path.join(here, "..", "..", "build", "game"))
    parser.add_argument("--sample", action="store_true", help="the first call of each kind only")
    parser.add_argument("--keep", help="work in this folder and keep it")
    options = parser.parse_args()
    if shutil.which("strace") is None:
        print("fault sweep: strace is not installed (scripts/install-deps.sh installs it)", file=sys.stderr)
        return 2
    probe = subprocess.run(["strace", "-qq", "-o", os.devnull, "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        print("fault sweep: strace cannot trace here (%s)" % probe.stderr.strip(), file=sys.stderr)
        return 2
    work = options.keep or tempfile.mkdtemp(prefix="fault-sweep-")
    os.makedirs(work, exist_ok=True)
    whens = [1] if options.sample else [1, 2, 3]
    cases = fired = losses = acked = 0
    started = time.time()
    try:
        for scenario in ("start", "set", "win"):
            for call, errno in FAULTS:
                for when in whens:
                    cases += 1
                    try:
                        hit, ok, problems = run_case(options.game, work, scenario, call, errno, when)
                    except (RuntimeError, OSError, ValueError, subprocess.TimeoutExpired) as e:
                        hit, ok, problems = False, False, ["the case did not run: %s" % e]
                    fired += hit
                    acked += ok
                    losses += bool(problems)
                    print("%-5s %-6s %-6s call %d: %-12s %-8s %s" % (
                        scenario, call, errno, when, "injected" if hit else "not reached",
                        "done" if ok else "refused", "LOSS: " + "; ".join(problems) if problems else "ok"),
                        flush=True)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(json.dumps({"cases": cases, "injected": fired, "acknowledged": acked, "refused": cases - acked,
                      "losses": losses, "wall_s": round(time.time() - started, 1)}))
    return 1 if losses else 0


if __name__ == "__main__":
    sys.exit(main())
