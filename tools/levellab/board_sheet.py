#!/usr/bin/python3
"""Draws every level of one world on one contact sheet, as the player first sees each
board: the game opens the level headless, waits three seconds (the first cascades have
run) and takes a shot; the boards are cut out of the shots and laid out in rows.

Usage: tools/levellab/board_sheet.py BUILD_DIR WORLD OUT.png
(needs python3-pil and fonts-dejavu-core, from scripts/install-art-deps.sh)
"""
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

SHOT_W, SHOT_H = 540, 960
BOARD = (0, 205, 540, 805)      # where the board and its outline sit in a 540 x 960 shot
THUMB = 0.42
COLUMNS = 8
LABEL_H = 26
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def level_count(world):
    return 30 if world in (1, 3) else 40


def shoot(build, world, level, tmp):
    out = os.path.join(tmp, "%d-%d.png" % (world, level))
    script = os.path.join(tmp, "s%d.txt" % level)
    with open(script, "w") as f:
        f.write("wait 3\nshot %s\nquit\n" % out)
    subprocess.run([os.path.join(build, "game"), "--headless", "--window", "%dx%d" % (SHOT_W, SHOT_H),
                    "--time", "1", "--data-dir", os.path.join(tmp, "data%d" % level),
                    "--level", "%d-%d" % (world, level), "--script", script],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return out


def main():
    build, world, out_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    count = level_count(world)
    with tempfile.TemporaryDirectory() as tmp:
        with ThreadPoolExecutor(min(8, os.cpu_count() or 2)) as pool:
            shots = list(pool.map(lambda l: shoot(build, world, l, tmp), range(1, count + 1)))
        tw, th = int((BOARD[2] - BOARD[0]) * THUMB), int((BOARD[3] - BOARD[1]) * THUMB)
        rows = (count + COLUMNS - 1) // COLUMNS
        sheet = Image.new("RGB", (COLUMNS * tw, rows * (th + LABEL_H)), (40, 28, 64))
        draw = ImageDraw.Draw(sheet)
        font = ImageFont.truetype(FONT, 18)
        for i, path in enumerate(shots):
            board = Image.open(path).convert("RGB").crop(BOARD).resize((tw, th), Image.LANCZOS)
            x, y = (i % COLUMNS) * tw, (i // COLUMNS) * (th + LABEL_H)
            sheet.paste(board, (x, y + LABEL_H))
            draw.text((x + 8, y + 3), "%d-%d" % (world, i + 1), fill=(255, 240, 250), font=font)
        # a palette keeps the page small; 256 colours hold the pieces and the outline well
        sheet.quantize(256, dither=Image.Dither.NONE).save(out_path, optimize=True)


if __name__ == "__main__":
    main()
