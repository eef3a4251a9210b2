#!/usr/bin/env python3
"""Renders every screen of the game headless into this folder.

    docs/screens/make-shots.sh [BUILD_FOLDER]      (default: build/; needs BUILD_FOLDER/game)

One run per frame shape plays a path through the real screens, tapping each button where
the game says it is drawn (the automation's `node` and `buttons`), with a prepared save so
the lists show stars, badges and an open second world. Three tiny level files, given
through --resources, end a level at once: won (levels 1-3 and 1-5, the latter with the
rate prompt) and lost (level 1-4). Shapes with insets run with --safe-area, and the run
fails when any button of a screen lies outside the safe area the game reports.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# (file prefix, frame, insets top,right,bottom,left or None)
SHAPES = [
    ("800x1280", "800x1280", None),
    ("1080x2340", "1080x2340", None),
    ("1536x2048", "1536x2048", None),
    # A 110 px cutout at the top and a 60 px gesture bar at the bottom.
    ("safe-1080x2400", "1080x2400", "110,0,60,0"),
    # Three phone shapes: a notch, a punch hole, none.
    ("notch-1170x2532", "1170x2532", "141,0,102,0"),
    ("punchhole-1080x2340", "1080x2340", "96,0,48,0"),
    ("plain-1080x1920", "1080x1920", "0,0,0,0"),
]

BOARD = [[0] * 8] + [[0] + [1] * 6 + [0] for _ in range(7)] + [[0] * 8]
LEVELS = {
    "stage1_3.txt": {"tileMap": BOARD, "moves": 5, "target": []},
    "stage1_4.txt": {"tileMap": BOARD, "moves": 0,
                     "target": [{"type": 1, "data": [{"candy_type": 2, "collects": 12}]}, {"type": 3, "collects": 2}]},
    "stage1_5.txt": {"tileMap": BOARD, "moves": 2, "target": []},
}
SAVE = ["set stage_1_1 1-1-3-0-12500", "set stage_1_2 1-2-2-0-8150", "set stage_1_3 1-3-1-0-4200",
        "set stage_1_4 1-4-0-1-0", "set stage_1_5 1-5-0-1-0", "set stage_1_30 1-30-1-0-6400",
        "set stage_2_1 2-1-3-0-9100"]


class Game:
    def __init__(self, game, frame, insets, work, tag):
        cmd = [game, "--headless", "--window", frame, "--time", "1700000000", "--data-dir",
               os.path.join(work, "data-" + tag), "--resources", os.path.join(work, "res"), "--stdin"]
        if insets:
            cmd += ["--safe-area", insets]
        self.tag = tag
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(os.path.join(work, tag + ".err"), "w"), text=True)

    def do(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        reply = self.proc.stdout.readline()
        if not reply:
            sys.exit("make-shots: the game stopped at %s on: %s" % (self.tag, line))
        answer = json.loads(reply)
        if not answer.get("ok"):
            sys.exit("make-shots: %s: %s failed: %s" % (self.tag, line, reply.strip()))
        return answer

    def tap(self, name, wait=1.5):
        at = self.do("node " + name)
        self.do("tap %s %s" % (at["x"], at["y"]))
        self.do("wait %s" % wait)

    def tap_button(self, index, wait):
        box = self.do("buttons")["buttons"][index]["box"]
        self.do("tap %s %s" % (box[0] + box[2] / 2, box[1] + box[3] / 2))
        self.do("wait %s" % wait)

    def shot(self, path, check):
        self.do("shot " + path)
        if not check:
            return
        safe = self.do("safearea")["box"]
        for button in self.do("buttons")["buttons"]:
            x, y, w, h = button["box"]
            if x < safe[0] - 1 or y < safe[1] - 1 or x + w > safe[0] + safe[2] + 1 or y + h > safe[1] + safe[3] + 1:
                sys.exit("make-shots: %s: %s %s lies outside the safe area %s in %s"
                         % (self.tag, button["name"], button["box"], safe, os.path.basename(path)))

    def quit(self):
        self.do("quit")
        self.proc.wait()


def shoot(game, work, tag, frame, insets):
    out = os.path.join(HERE, tag)
    g = Game(game, frame, insets, work, tag)
    check = insets is not None
    g.do("shot %s-1-loading.png" % out)
    for line in SAVE:
        g.do(line)
    g.do("wait 3")
    g.shot(out + "-2-menu.png", check)
    g.tap("play")
    g.shot(out + "-3-worlds.png", check)
    g.tap("world1")
    g.shot(out + "-4-levels.png", check)
    g.tap("level1")
    g.shot(out + "-5-goals.png", check)
    g.tap("play", 3)
    g.shot(out + "-6-play.png", check)
    g.tap("pause", 0.5)
    g.shot(out + "-7-pause.png", check)
    g.tap("level_list")
    g.tap("level3")          # won at once
    g.tap("play", 4)
    g.shot(out + "-8-win.png", check)
    g.tap("level_list", 2)
    g.tap("level4")          # lost at once
    g.shot(out + "-9-goals-several.png", check)
    g.tap("play", 4)
    g.shot(out + "-10-fail.png", check)
    g.tap("level_list", 2)
    g.tap("level5")          # won, with the rate prompt
    g.tap("play", 4)
    g.shot(out + "-11-rate.png", check)
    if g.do("scene")["layer"] != "MaskScene":
        sys.exit("make-shots: the run at %s did not end on the rate prompt" % tag)
    g.quit()
    print("make-shots: %s done" % tag)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    game = os.path.join(build, "game")
    if not os.access(game, os.X_OK):
        sys.exit("make-shots: no executable %s; build first" % game)
    work = tempfile.mkdtemp()
    try:
        os.makedirs(os.path.join(work, "res", "config"))
        for name, level in LEVELS.items():
            with open(os.path.join(work, "res", "config", name), "w") as f:
                json.dump(level, f)
        for tag, frame, insets in SHAPES:
            shoot(game, work, tag, frame, insets)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
