#!/usr/bin/python3
"""Draws the game's desktop icon from the board's own candies and writes it as the
scalable SVG and as PNGs at the usual sizes (desktop/linux/icons/), plus the window's
own icon (Resources/desktop/icon.png).

Usage: desktop/linux/make-icons.py      (needs rsvg-convert and python3-pil:
scripts/install-art-deps.sh installs both)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path[:0] = [os.path.join(ROOT, "tools", "assets"), os.path.join(ROOT, "art")]

from assetkit import raster  # noqa: E402
from assetkit.svg import Svg, group, path, rrect  # noqa: E402
import pieces  # noqa: E402
from style import DEEP, HOT_PINK, PINK  # noqa: E402

APP_ID = "org.sugarswap.SugarSwap"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
SIDE = 256.0          # drawing units of the icon's square
WINDOW_ICON_SIZE = 128  # pixels of the icon the window shows in its title bar


def arrow(x0, x1, y, down):
    """A curved arrow from x0 to x1, bulging up (down=False) or down, with its head at x1."""
    bulge = 26 if down else -26
    mid = (x0 + x1) / 2.0
    head = 1 if x1 > x0 else -1
    d = "M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (x0, y, mid, y + bulge, x1, y)
    tip = "M%.1f %.1f L%.1f %.1f L%.1f %.1f Z" % (x1 + head * 4, y, x1 - head * 12, y - 11,
                                                 x1 - head * 10, y + 11)
    return group([path(d, fill="none", stroke="#ffffff", stroke_width=9, stroke_linecap="round"),
                  path(tip, fill="#ffffff", stroke="#ffffff", stroke_width=3, stroke_linejoin="round")])


def icon():
    svg = Svg(SIDE, SIDE)
    back = svg.linear([(0, PINK), (1, HOT_PINK)], 0, 0, 0, 1)
    svg.add(rrect(8, 8, SIDE - 16, SIDE - 16, 52, fill=back, stroke=DEEP, stroke_width=6))
    svg.add(rrect(18, 16, SIDE - 36, 70, 36, fill="#ffffff", fill_opacity=0.22))
    # Two candies trading places: the red ball and the blue gem, each a board cell wide.
    cell = pieces.CELL
    scale = 1.15
    for index, x in ((0, 22), (4, SIDE - 22 - cell * scale)):
        drawing = pieces.CANDY_DRAWERS[index](svg)
        svg.add(group([drawing], transform="translate(%.1f %.1f) scale(%.3f)" % (x, 86, scale)))
    svg.add(arrow(80, SIDE - 80, 66, down=False))
    svg.add(arrow(SIDE - 80, 80, 206, down=True))
    return svg


def main():
    drawing = icon()
    out = os.path.join(HERE, "icons")
    os.makedirs(os.path.join(out, "scalable"), exist_ok=True)
    with open(os.path.join(out, "scalable", APP_ID + ".svg"), "w", encoding="utf-8") as f:
        f.write(drawing.text() + "\n")
    for size in SIZES:
        image = drawing.render(size / SIDE)
        raster.save_png(image, os.path.join(out, "%dx%d" % (size, size), APP_ID + ".png"))
    raster.save_png(drawing.render(WINDOW_ICON_SIZE / SIDE), os.path.join(ROOT, "Resources", "desktop", "icon.png"))


if __name__ == "__main__":
    main()
