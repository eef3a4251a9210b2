#!/usr/bin/python3
"""Contact sheets of the play screen's feel: a move played headless at virtual time, a
frame shot every 1/30 s, the frames laid out in a grid with their time under each.

    tools/feel/contact_sheet.py GAME OUT.png CASE      (CASE: see CASES below)

Each case opens a level with a fixed clock, puts the pieces the move needs, makes the
swap with a drag and shoots the frames that follow. Needs python3-pil (see
scripts/install-art-deps.sh)."""
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

WINDOW = (360, 640)
FRAME = 1.0 / 30.0

# level, clock, pieces to put (row, column, type), the swap (r1, c1, r2, c2), seconds to
# shoot, every how many frames to keep, extra commands before the swap
CASES = {
    # row 4 becomes 1 1 1 1 when (5,3) comes down: a line of four blasts the row
    "line-of-four": dict(level="1-1", clock=42, put=[(4, 4, 1), (5, 3, 1)], swap=(5, 3, 4, 3), seconds=2.4),
    # row 4 becomes 1 1 1 1 1: a line of five sweeps every red candy
    # (every red candy goes, which is the level's goal: the banner comes in that pass)
    "line-of-five": dict(level="1-1", clock=42, put=[(4, 4, 1), (4, 5, 1), (5, 3, 1)], swap=(5, 3, 4, 3),
                         seconds=2.4),
    # an L: row 4 1 1 1 and column 3 2-4 meet in (4,3): a crossing blasts the row and the column
    "crossing": dict(level="1-1", clock=42, put=[(5, 3, 1), (3, 3, 1), (2, 3, 1), (1, 3, 4)], swap=(5, 3, 4, 3),
                     seconds=2.4),
    # the line of five wins 1-1: the banner, then the win page fading in with its stars
    # and its score counting up
    "win": dict(level="1-1", clock=42, put=[(4, 4, 1), (4, 5, 1), (5, 3, 1)], swap=(5, 3, 4, 3), skip=1.2,
                seconds=4.6, crop=1.0),
    # the line of four on 1-1 given one move: "Out of moves", then the fail page
    "fail": dict(level="1-1", clock=42, put=[(4, 4, 1), (5, 3, 1)], swap=(5, 3, 4, 3), skip=1.0, seconds=3.4,
                 moves=1, crop=1.0),
    # a cake put on the bottom row of 2-6 is collected by the turn-loop step after the
    # swap's pass, and flies to its goal
    "cake": dict(level="2-6", clock=42, put=[(0, 0, 9)], swap=(3, 3, 3, 4), settle=2.0, skip=0.8, seconds=2.0),
    # the hint's move on 2-5 with this clock sets off a cascade of seven passes
    "cascade": dict(level="2-5", clock=46, put=[], swap=(3, 7, 2, 7), settle=2.0, seconds=7.6, columns=12,
                    scale=0.3),
}


def run_game(game, commands, data_dir):
    script = "\n".join(commands) + "\nquit\n"
    out = subprocess.run([game, "--headless", "--stdin", "--window", "%dx%d" % WINDOW, "--data-dir", data_dir]
                         + extra_args, input=script, capture_output=True, text=True, check=True)
    return [json.loads(line) for line in out.stdout.splitlines() if line.startswith("{")]


extra_args = []


# The part of the frame a sheet shows: the top bar and the board (the level title and
# the pause button below it do not move).
CROP = 0.8


def sheet(frames, out_path, columns=8, scale=0.5, title="", crop=CROP):
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12)
    w, h = int(WINDOW[0] * scale), int(WINDOW[1] * crop * scale)
    rows = (len(frames) + columns - 1) // columns
    top = 22
    img = Image.new("RGB", (columns * w, top + rows * (h + 16)), (30, 30, 36))
    draw = ImageDraw.Draw(img)
    draw.text((6, 4), title, fill=(240, 240, 240), font=font)
    for i, (t, path) in enumerate(frames):
        frame = Image.open(path).convert("RGB")
        frame = frame.crop((0, 0, frame.width, int(frame.height * crop))).resize((w, h), Image.LANCZOS)
        x, y = (i % columns) * w, top + (i // columns) * (h + 16)
        img.paste(frame, (x, y))
        draw.text((x + 4, y + h + 1), "%.3f s" % t, fill=(230, 230, 230), font=font)
    img.save(out_path, optimize=True)


def main():
    global extra_args
    game, out_path, name = sys.argv[1], sys.argv[2], sys.argv[3]
    case = CASES[name]
    extra_args = ["--level", case["level"], "--time", str(case["clock"])]
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data")
        if "moves" in case:   # the level file with fewer moves, found before the game's own
            world, number = case["level"].split("-")
            rel = os.path.join("config", "stage%s_%s.txt" % (world, number))
            own = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources", rel)
            text = open(own).read()
            import re
            text = re.sub(r'"moves": *\d+', '"moves": %d' % case["moves"], text)
            os.makedirs(os.path.join(tmp, "res", "config"))
            open(os.path.join(tmp, "res", rel), "w").write(text)
            extra_args += ["--resources", os.path.join(tmp, "res")]
        r1, c1, r2, c2 = case["swap"]
        settle = "wait %g" % case.get("settle", 0.5)
        cells = run_game(game, [settle, "cell %d %d" % (r1, c1), "cell %d %d" % (r2, c2)], data + "0")
        a, b = cells[1], cells[2]
        commands = [settle] + ["put %d %d %d" % p for p in case["put"]] + case.get("before", [])
        commands += ["wait %.4f" % FRAME, "down %g %g" % (a["x"], a["y"]), "wait %.4f" % FRAME,
                     "move %g %g" % (b["x"], b["y"]), "up %g %g" % (b["x"], b["y"])]
        frames = []
        n = int(case["seconds"] / FRAME)
        skip = int(round(case.get("skip", 0) / FRAME))
        if skip:
            commands.append("wait %.4f" % (skip * FRAME))
        for i in range(skip, n):
            path = os.path.join(tmp, "f%03d.png" % i)
            commands += ["wait %.4f" % FRAME, "shot " + path]
            frames.append(((i + 1) * FRAME, path))
        replies = run_game(game, commands, data)
        bad = [r for r in replies if not r.get("ok")]
        if bad:
            sys.exit("the game refused: %s" % bad[:3])
        keep = case.get("every", 1)
        sheet(frames[::keep], out_path, columns=case.get("columns", 8), scale=case.get("scale", 0.5), crop=case.get("crop", CROP),
              title="%s on %s: a frame every %d/30 s from the swap" % (name, case["level"], keep))


if __name__ == "__main__":
    main()
