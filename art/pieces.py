"""Board pieces: the six candies, their key versions, the three cakes, the cells and
their goal icons. Everything here is drawn on a 91 x 91 cell."""
import math

from assetkit.svg import (Svg, circle, darken, ellipse, group, lighten, mix, path, poly_path,
                          rounded_poly_path, rrect)
from style import CANDY, CHOCOLATE, CREAM, DEEP, GOLD, glossy, highlight, sparkle

CELL = 91
C = CELL / 2.0


# ---- the six candies ---------------------------------------------------------
# Each one has its own silhouette (ball, wrapped sweet, drop, square gum, gem, heart),
# so they can be told apart without colour.

def _ball(svg):
    base = CANDY["red"]
    r = 36
    d = "M%.1f %.1f a%d %d 0 1 0 %d 0 a%d %d 0 1 0 %d 0 Z" % (C - r, C, r, r, 2 * r, r, r, -2 * r)
    parts = [glossy(svg, d, base, (C - r, C - r, 2 * r, 2 * r))]
    # Peppermint swirl: curved light wedges turning around the centre.
    clip = svg.clip(path(d))
    swirl = []
    for i in range(6):
        a0 = math.radians(i * 60)
        a1 = a0 + math.radians(26)
        p = []
        for k in range(13):
            t = k / 12.0
            ang = a0 + t * math.radians(70)
            rr = 4 + t * 34
            p.append((C + rr * math.cos(ang), C + rr * math.sin(ang)))
        for k in range(12, -1, -1):
            t = k / 12.0
            ang = a1 + t * math.radians(70)
            rr = 4 + t * 34
            p.append((C + rr * math.cos(ang), C + rr * math.sin(ang)))
        swirl.append(path(poly_path(p), fill="#ffe1e6", fill_opacity=0.55))
    parts.append(group(swirl, clip_path=clip))
    parts.append(circle(C, C, 6, fill="#ffffff", fill_opacity=0.5))
    parts.append(highlight(svg, C - 10, C - 20, 16, 8, 0.85, -20))
    parts.append(sparkle(C - 20, C - 15, 5))
    return group(parts)


def _wrapped(svg):
    base = CANDY["orange"]
    dark = darken(base, 0.45)
    parts = []
    # Twisted paper ends, drawn first so the sweet sits on them.
    for side in (-1, 1):
        x0 = C + side * 20
        tip = C + side * 43
        pts = [(x0, C - 6), (tip, C - 22), (tip - side * 4, C - 7), (tip, C), (tip - side * 4, C + 7),
               (tip, C + 22), (x0, C + 6)]
        d = rounded_poly_path(pts, 2.5)
        fill = svg.linear([(0, lighten(base, 0.45)), (1, darken(base, 0.15))], 0, 0, 0, 1)
        parts.append(path(d, fill="#2a0b3a", fill_opacity=0.3, transform="translate(0,2.5)",
                          filter=svg.blur_filter(1.5)))
        parts.append(path(d, fill=fill, stroke=dark, stroke_width=2, stroke_linejoin="round"))
        for k in (-1, 0, 1):
            parts.append(path("M%.1f %.1f L%.1f %.1f" % (x0 + side * 3, C + k * 3,
                                                         tip - side * 5, C + k * 12),
                              stroke=darken(base, 0.25), stroke_width=1.2, fill="none",
                              stroke_opacity=0.7))
    rx, ry = 25, 23
    d = "M%.1f %.1f a%d %d 0 1 0 %d 0 a%d %d 0 1 0 %d 0 Z" % (C - rx, C, rx, ry, 2 * rx, rx, ry, -2 * rx)
    parts.append(glossy(svg, d, base, (C - rx, C - ry, 2 * rx, 2 * ry), shadow=False))
    # Diagonal stripes on the wrapper.
    clip = svg.clip(path(d))
    stripes = [path("M%.1f %.1f l14 0 l-30 50 l-14 0 Z" % (C - 14 + k * 22, C - 30),
                    fill="#fff1cf", fill_opacity=0.45) for k in range(-1, 3)]
    parts.append(group(stripes, clip_path=clip))
    parts.append(highlight(svg, C - 6, C - 13, 13, 6, 0.9, -10))
    parts.append(sparkle(C - 14, C - 10, 4.5))
    return group(parts)


def _drop(svg):
    base = CANDY["yellow"]
    # A lemon drop: a point on top, round below.
    d = ("M%.1f 6 C%.1f 22 %.1f 34 %.1f 52 A30 30 0 1 1 %.1f 52 C%.1f 34 %.1f 22 %.1f 6 Z" %
         (C, C + 14, C + 30, C + 30, C - 30, C - 30, C - 14, C))
    parts = [glossy(svg, d, base, (C - 30, 6, 60, 80), outline=darken(base, 0.55))]
    parts.append(path("M%.1f 24 C%.1f 34 %.1f 44 %.1f 60" % (C - 4, C - 14, C - 20, C - 18),
                      stroke="#fffbe0", stroke_width=5, stroke_linecap="round", fill="none",
                      stroke_opacity=0.75))
    parts.append(sparkle(C + 10, C + 12, 4.5, 0.8))
    parts.append(sparkle(C - 8, C - 6, 5))
    return group(parts)


def _square(svg):
    base = CANDY["green"]
    s = 66
    x0 = C - s / 2
    d = rounded_poly_path([(x0, x0), (x0 + s, x0), (x0 + s, x0 + s), (x0, x0 + s)], 15)
    parts = [glossy(svg, d, base, (x0, x0, s, s), outline=darken(base, 0.5))]
    # Sugar grains make it read as a gum drop square.
    grains = [(0.3, 0.6), (0.55, 0.72), (0.72, 0.5), (0.4, 0.82), (0.78, 0.78), (0.22, 0.4),
              (0.62, 0.35), (0.5, 0.55), (0.82, 0.28)]
    for gx, gy in grains:
        parts.append(rrect(x0 + gx * s - 1.6, x0 + gy * s - 1.6, 3.2, 3.2, 0.8, fill="#eaffea",
                           fill_opacity=0.8, transform="rotate(30 %.1f %.1f)" % (x0 + gx * s, x0 + gy * s)))
    parts.append(rrect(x0 + 8, x0 + 6, s - 16, 14, 7, fill="#ffffff", fill_opacity=0.45))
    parts.append(sparkle(x0 + 14, x0 + 13, 5))
    return group(parts)


def _gem(svg):
    base = CANDY["blue"]
    top, table, girdle, bottom = 12, 0, 32, 82
    pts = [(C - 38, girdle), (C - 22, top), (C + 22, top), (C + 38, girdle), (C, bottom)]
    d = rounded_poly_path(pts, 4)
    parts = [glossy(svg, d, base, (C - 38, top, 76, bottom - top), outline=darken(base, 0.55))]
    facet = lighten(base, 0.45)
    parts.append(path(poly_path([(C - 22, top), (C - 12, girdle), (C + 12, girdle), (C + 22, top)]),
                      fill=facet, fill_opacity=0.45, stroke="#e6f2ff", stroke_width=1.3,
                      stroke_opacity=0.8))
    for a, b in (((C - 38, girdle), (C + 38, girdle)), ((C - 12, girdle), (C, bottom)),
                 ((C + 12, girdle), (C, bottom))):
        parts.append(path("M%.1f %.1f L%.1f %.1f" % (a + b), stroke="#e6f2ff", stroke_width=1.3,
                          stroke_opacity=0.7))
    parts.append(path(poly_path([(C - 38, girdle), (C - 12, girdle), (C, bottom)]), fill="#0b3c91",
                      fill_opacity=0.25))
    parts.append(sparkle(C - 14, top + 9, 6))
    return group(parts)


def _heart(svg):
    base = CANDY["purple"]
    d = ("M%.1f 80 C%.1f 66 %.1f 52 %.1f 34 C%.1f 18 %.1f 8 %.1f 14 C%.1f 18 %.1f 24 %.1f 26 "
         "C%.1f 24 %.1f 18 %.1f 14 C%.1f 8 %.1f 18 %.1f 34 C%.1f 52 %.1f 66 %.1f 80 Z" %
         (C, C - 20, C - 38, C - 38, C - 38, C - 24, C - 14, C - 6, C - 2, C, C + 2, C + 6, C + 14,
          C + 24, C + 38, C + 38, C + 38, C + 20, C))
    parts = [glossy(svg, d, base, (C - 38, 10, 76, 70), outline=darken(base, 0.5))]
    parts.append(highlight(svg, C - 18, 26, 10, 6, 0.9, -30))
    parts.append(highlight(svg, C + 17, 26, 8, 5, 0.6, 30))
    parts.append(sparkle(C - 22, 30, 5))
    return group(parts)


CANDY_DRAWERS = [_ball, _wrapped, _drop, _square, _gem, _heart]


def key_shape(svg, cx, cy, length, angle):
    """A chunky golden key with a dark outline, readable on every candy colour."""
    parts = []
    ring_r = length * 0.2
    shaft_w = length * 0.14
    # Drawn pointing right from the bow, then rotated.
    x0 = cx - length / 2
    bow_cx = x0 + ring_r
    d_shaft = "M%.1f %.1f h%.1f v%.1f h%.1f Z" % (bow_cx, cy - shaft_w / 2, length - ring_r,
                                                  shaft_w, -(length - ring_r))
    teeth = []
    tx = x0 + length
    for off, depth in ((0.0, 0.24), (0.2, 0.17)):
        teeth.append("M%.1f %.1f h%.1f v%.1f h%.1f Z" % (tx - length * off - shaft_w * 1.1,
                                                        cy + shaft_w / 2 - 0.5, shaft_w * 1.1,
                                                        length * depth, -shaft_w * 1.1))
    outline = "#5a3300"
    gold = svg.linear([(0, "#fff3a6"), (0.45, GOLD), (1, "#d98a00")], 0, 0, 0, 1)
    shape = [path(d_shaft), *[path(t) for t in teeth],
             circle(bow_cx, cy, ring_r)]
    # Outline pass, then the gold pass, then the hole of the bow and a shine.
    for p in shape:
        parts.append(p.replace("/>", ' fill="%s" stroke="%s" stroke-width="5.5" stroke-linejoin="round"/>'
                               % (outline, outline)))
    for p in shape:
        parts.append(p.replace("/>", ' fill="%s"/>' % gold))
    parts.append(circle(bow_cx, cy, ring_r * 0.45, fill="#7a4a00", stroke=outline, stroke_width=1.5))
    parts.append(path("M%.1f %.1f h%.1f" % (bow_cx + ring_r, cy - shaft_w * 0.18, length - ring_r * 2.2),
                      stroke="#fffbe0", stroke_width=shaft_w * 0.28, stroke_linecap="round",
                      stroke_opacity=0.9))
    parts.append(path("M%.1f %.1f a%.1f %.1f 0 0 1 %.1f %.1f" % (bow_cx - ring_r * 0.7, cy - ring_r * 0.35,
                                                                  ring_r * 0.8, ring_r * 0.8,
                                                                  ring_r * 0.9, -ring_r * 0.4),
                      stroke="#fffbe0", stroke_width=2.2, fill="none", stroke_linecap="round"))
    return group(parts, transform="rotate(%.1f %.1f %.1f)" % (angle, cx, cy))


def candy(index, with_key=False):
    svg = Svg(CELL, CELL)
    drawing = CANDY_DRAWERS[index](svg)
    if with_key:
        # The candy steps back a little so the key in front of it stands out.
        svg.add(group([drawing], transform="translate(%.1f %.1f) scale(0.9)" % (C * 0.1, C * 0.1)))
        svg.add(circle(C, C + 6, 24, fill="#ffffff", fill_opacity=0.35,
                       filter=svg.blur_filter(5)))
        svg.add(key_shape(svg, C - 1, C + 7, 50, -35))
    else:
        svg.add(drawing)
    return svg


# ---- cakes -----------------------------------------------------------------------
# Cakes are goals that ride down the board; each is a different bake, and all are
# many-coloured and detailed so they never look like a candy.

def _strawberry(svg, cx, cy, s):
    d = ("M%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f Z" %
         (cx, cy + s, cx - s * 1.1, cy + s * 0.2, cx - s * 0.9, cy - s * 0.9, cx, cy - s * 0.7,
          cx + s * 0.9, cy - s * 0.9, cx + s * 1.1, cy + s * 0.2, cx, cy + s))
    parts = [glossy(svg, d, "#f02a4a", (cx - s, cy - s, 2 * s, 2 * s), shadow=False, outline_width=1.5)]
    for sx, sy in ((-0.35, 0.0), (0.3, 0.05), (0.0, 0.35), (-0.1, -0.3), (0.35, -0.35)):
        parts.append(ellipse(cx + sx * s, cy + sy * s, s * 0.07, s * 0.1, fill="#ffe98a"))
    leaf = "M%.1f %.1f l%.1f %.1f l%.1f %.1f l%.1f %.1f l%.1f %.1f Z" % (
        cx - s * 0.5, cy - s * 0.75, s * 0.3, s * 0.1, s * 0.2, -s * 0.35, s * 0.2, s * 0.35,
        s * 0.3, -s * 0.1)
    parts.append(path(leaf, fill="#3fae3a", stroke="#1f6a1d", stroke_width=1.2, stroke_linejoin="round"))
    return group(parts)


def cake_slice(svg):
    parts = []
    # A wedge of layered sponge seen from the side, point to the left.
    front = [(14, 44), (80, 32), (80, 78), (14, 78)]
    parts.append(path(poly_path(front), fill="#2a0b3a", fill_opacity=0.35, transform="translate(0,3)",
                      filter=svg.blur_filter(2)))
    layers = [("#ffd98a", 44, 52), ("#fff6f0", 52, 57), ("#ffd98a", 57, 65), ("#ff8fb0", 65, 70),
              ("#ffd98a", 70, 78)]
    clip = svg.clip(path(poly_path(front)))
    band = []
    for col, y0, y1 in layers:
        band.append(rrect(0, y0 - 12, CELL, y1 - y0 + 12, 0, fill=col))
    parts.append(group(band, clip_path=clip, transform="translate(0,0)"))
    for col, y0, y1 in layers:
        pass
    parts.append(path(poly_path(front), fill="none", stroke="#8a4a1a", stroke_width=2,
                      stroke_linejoin="round"))
    # Pink icing on top, dripping over the front.
    icing = ("M10 44 L80 30 C86 29 88 34 84 37 L82 40 C80 46 76 44 74 40 C70 48 66 48 64 42 "
             "C60 50 54 50 52 44 C48 52 42 50 40 46 C36 54 30 52 28 48 C24 54 18 52 16 48 Z")
    icing_fill = svg.linear([(0, "#ffc1d8"), (1, "#ff6aa0")], 0, 0, 0, 1)
    parts.append(path(icing, fill=icing_fill, stroke="#c23a70", stroke_width=1.8, stroke_linejoin="round"))
    parts.append(path("M20 43 L70 34", stroke="#ffffff", stroke_width=2.5, stroke_linecap="round",
                      stroke_opacity=0.8))
    parts.append(ellipse(62, 27, 9, 5, fill="#ffffff", stroke="#e7c7d3", stroke_width=1))
    parts.append(_strawberry(svg, 62, 19, 11))
    parts.append(sparkle(24, 60, 4, 0.8))
    return group(parts)


def cake_round(svg):
    parts = []
    x0, x1, top, bot = 14, 77, 34, 78
    body = "M%d %d L%d %d A31.5 9 0 0 1 %d %d L%d %d A31.5 9 0 0 1 %d %d Z" % (
        x0, top, x0, bot, x1, bot, x1, top, x0, top)
    parts.append(path(body, fill="#2a0b3a", fill_opacity=0.35, transform="translate(0,3)",
                      filter=svg.blur_filter(2)))
    choc = svg.linear([(0, "#8a4b2c"), (0.5, "#6b3a24"), (1, "#3f1e10")], 0, 0, 1, 0)
    parts.append(path(body, fill=choc, stroke="#2e150a", stroke_width=2))
    # A cream layer band.
    parts.append(path("M%d 56 A31.5 9 0 0 0 %d 56 L%d 61 A31.5 9 0 0 1 %d 61 Z" % (x0, x1, x1, x0),
                      fill="#fff0d8", stroke="#c8a27a", stroke_width=1))
    # Dark glaze dripping from the top.
    glaze = ("M%d %d A31.5 9 0 0 1 %d %d L%d 44 C75 50 71 50 70 44 C68 52 63 52 62 46 C60 54 54 54 53 47 "
             "C51 53 45 53 44 47 C42 55 36 54 35 47 C33 52 27 52 26 46 C24 51 19 51 18 45 L%d %d Z"
             % (x0, top, x1, top, x1, x0, top))
    parts.append(path(glaze, fill="#4a2314", stroke="#2e150a", stroke_width=1.5))
    parts.append(ellipse(45.5, top, 31.5, 9, fill=svg.linear([(0, "#7a4028"), (1, "#4a2314")], 0, 0, 0, 1),
                         stroke="#2e150a", stroke_width=1.5))
    parts.append(path("M20 40 C30 44 40 44 50 43", stroke="#c07a50", stroke_width=2, fill="none",
                      stroke_linecap="round", stroke_opacity=0.8))
    # Sprinkles and a cherry.
    for i, (sx, sy, a, col) in enumerate(((28, 33, 20, "#ff5fa2"), (38, 37, -30, "#ffe14d"),
                                          (58, 36, 40, "#4fd1ff"), (66, 32, -10, "#7cf07c"),
                                          (32, 29, 70, "#ffffff"))):
        parts.append(rrect(sx - 3, sy - 1, 6, 2.2, 1.1, fill=col, transform="rotate(%d %d %d)" % (a, sx, sy)))
    parts.append(path("M46 24 C47 16 52 11 58 9", stroke="#2f7a1d", stroke_width=2.2, fill="none",
                      stroke_linecap="round"))
    parts.append(glossy(svg, "M37.5 25 a8.5 8.5 0 1 0 17 0 a8.5 8.5 0 1 0 -17 0 Z", "#e8102e",
                        (37.5, 16.5, 17, 17), shadow=False, outline_width=1.6))
    parts.append(sparkle(20, 64, 4, 0.7))
    return group(parts)


def cupcake(svg):
    parts = []
    cup = poly_path([(20, 50), (71, 50), (64, 82), (27, 82)])
    parts.append(path(cup, fill="#2a0b3a", fill_opacity=0.35, transform="translate(0,3)",
                      filter=svg.blur_filter(2)))
    parts.append(path(cup, fill=svg.linear([(0, "#4ee6d0"), (1, "#159e8c")], 0, 0, 0, 1),
                      stroke="#0b5e52", stroke_width=2, stroke_linejoin="round"))
    clip = svg.clip(path(cup))
    pleats = [path("M%.1f 50 L%.1f 82" % (22 + i * 8, 28.5 + i * 5.8), stroke="#0b7a6c",
                   stroke_width=2.2, stroke_opacity=0.6) for i in range(7)]
    parts.append(group(pleats, clip_path=clip))
    # Swirl of lilac frosting in three tiers.
    tiers = [(45.5, 48, 30, 10), (45.5, 38, 23, 9), (45.5, 28, 15, 8)]
    for cx, cy, rx, ry in tiers:
        d = "M%.1f %.1f a%.1f %.1f 0 1 0 %.1f 0 a%.1f %.1f 0 1 0 %.1f 0 Z" % (cx - rx, cy, rx, ry, 2 * rx,
                                                                             rx, ry, -2 * rx)
        parts.append(glossy(svg, d, "#c98cff", (cx - rx, cy - ry, 2 * rx, 2 * ry), shadow=False,
                            outline="#7a3fb8", outline_width=1.8))
    parts.append(path("M36 15 C40 9 48 8 52 13 C49 14 46 17 45.5 20 Z", fill="#e5c5ff",
                      stroke="#7a3fb8", stroke_width=1.6, stroke_linejoin="round"))
    for sx, sy, col in ((30, 45, "#ff5fa2"), (58, 46, "#ffe14d"), (40, 36, "#4fd1ff"),
                        (54, 33, "#ff5fa2"), (46, 27, "#ffffff"), (62, 41, "#7cf07c")):
        parts.append(circle(sx, sy, 1.8, fill=col, stroke=darken(col, 0.4), stroke_width=0.6))
    parts.append(glossy(svg, "M39 12 a6.5 6.5 0 1 0 13 0 a6.5 6.5 0 1 0 -13 0 Z", "#ffd21a",
                        (39, 5.5, 13, 13), shadow=False, outline="#a06a00", outline_width=1.4))
    parts.append(sparkle(25, 62, 4, 0.7))
    return group(parts)


CAKE_DRAWERS = [cake_slice, cake_round, cupcake]


def cake(index):
    svg = Svg(CELL, CELL)
    svg.add(CAKE_DRAWERS[index](svg))
    return svg


# ---- cells -------------------------------------------------------------------------
# Plain cells are a quiet translucent checkerboard so the board's background shows
# through and the candies stay the brightest things on screen.

PLAIN = ["#1d2a78", "#2b3a96"]
LAYER = ["#ff8cc6", "#e0479b", "#a3237a"]   # first, second, third layer: deeper each time


def plain_cell(odd):
    svg = Svg(CELL, CELL)
    col = PLAIN[1 if odd else 0]
    fill = svg.linear([(0, lighten(col, 0.1), 0.72), (1, darken(col, 0.08), 0.72)], 0, 0, 0, 1)
    svg.add(rrect(0, 0, CELL, CELL, 0, fill=fill))
    svg.add(rrect(1, 1, CELL - 2, CELL - 2, 6, fill="none", stroke="#ffffff", stroke_opacity=0.07,
                  stroke_width=2))
    return svg


def layered_cell(layers, icon=False):
    """A cell under 1-3 coloured layers; every layer is a visible ring, so the count
    can be read at a glance. The goal icon is the same picture as a free tile."""
    svg = Svg(CELL, CELL)
    if icon:
        svg.add(rrect(6, 8, 79, 79, 14, fill="#2a0b3a", fill_opacity=0.35, filter=svg.blur_filter(2.5)))
        outer = (6, 5, 79, 79, 14)
    else:
        base = svg.linear([(0, lighten(PLAIN[0], 0.1), 0.72), (1, darken(PLAIN[0], 0.08), 0.72)],
                          0, 0, 0, 1)
        svg.add(rrect(0, 0, CELL, CELL, 0, fill=base))
        outer = (2, 2, 87, 87, 10)
    x, y, w, h, r = outer
    step = 9 if not icon else 9
    for k in range(layers):
        col = LAYER[layers - 1 - k] if False else LAYER[min(2, layers - 1 - k)]
        fill = svg.linear([(0, lighten(col, 0.35)), (1, darken(col, 0.15))], 0, 0, 0, 1)
        svg.add(rrect(x + k * step, y + k * step, w - 2 * k * step, h - 2 * k * step,
                      max(4, r - k * 2), fill=fill, stroke=darken(col, 0.45), stroke_width=2))
        svg.add(rrect(x + k * step + 4, y + k * step + 2.5, w - 2 * k * step - 8, 5, 2.5,
                      fill="#ffffff", fill_opacity=0.5))
    if icon:
        # A goal icon carries its count as a number at its lower right; dots there would
        # read as part of that number.
        return svg
    # The count as dots in the centre, for players who prefer to count.
    n = layers
    dots_w = (n - 1) * 12
    for i in range(n):
        svg.add(circle(C - dots_w / 2 + i * 12, C + 2, 4.2, fill="#ffffff", stroke=darken(LAYER[2], 0.4),
                       stroke_width=1.5))
    return svg


def donut_overlay(svg=None, icon=False):
    svg = Svg(CELL, CELL)
    ro, ri = 38, 13
    d = ("M%.1f %.1f a%d %d 0 1 0 %d 0 a%d %d 0 1 0 %d 0 Z M%.1f %.1f a%d %d 0 1 1 %d 0 a%d %d 0 1 1 %d 0 Z"
         % (C - ro, C, ro, ro, 2 * ro, ro, ro, -2 * ro, C - ri, C, ri, ri, 2 * ri, ri, ri, -2 * ri))
    svg.add(path(d, fill="#2a0b3a", fill_opacity=0.4, fill_rule="evenodd", transform="translate(0,3)",
                 filter=svg.blur_filter(2)))
    dough = svg.radial([(0, "#f7c27a"), (0.7, "#d9913f"), (1, "#9a5a1e")], 0.5, 0.45, 0.6)
    svg.add(path(d, fill=dough, fill_rule="evenodd", stroke="#6b3a12", stroke_width=2))
    # Pink frosting with a wavy edge.
    pts = []
    for i in range(48):
        a = 2 * math.pi * i / 48
        rr = 32 + 2.6 * math.sin(a * 7) + 1.2 * math.cos(a * 11)
        pts.append((C + rr * math.cos(a), C - 1 + rr * math.sin(a)))
    inner = []
    for i in range(48):
        a = -2 * math.pi * i / 48
        inner.append((C + 17 * math.cos(a), C - 1 + 17 * math.sin(a)))
    frost = poly_path(pts) + " " + poly_path(inner)
    ff = svg.radial([(0, "#ffd3ea"), (0.7, "#ff79b8"), (1, "#e0468f")], 0.4, 0.35, 0.7)
    svg.add(path(frost, fill=ff, fill_rule="evenodd", stroke="#b02a6a", stroke_width=1.5))
    colours = ["#ffffff", "#ffe14d", "#4fd1ff", "#7cf07c", "#b06bff"]
    for i in range(14):
        a = 2 * math.pi * i / 14 + 0.3
        rr = 24 + (i % 3) * 2.5
        sx, sy = C + rr * math.cos(a), C - 1 + rr * math.sin(a)
        svg.add(rrect(sx - 3, sy - 1.1, 6, 2.2, 1.1, fill=colours[i % 5],
                      transform="rotate(%d %.1f %.1f)" % ((i * 47) % 180, sx, sy)))
    svg.add(highlight(svg, C - 12, C - 22, 12, 5, 0.7, -25))
    return svg


def collect_key_icon():
    svg = Svg(CELL, CELL)
    svg.add(circle(C, C + 1, 36, fill=svg.radial([(0, "#fff7c8", 0.95), (1, "#ffd75a", 0.0)]),))
    svg.add(key_shape(svg, C - 3, C + 4, 62, -35))
    return svg


def selection_mark():
    """A bright glowing frame around the picked candy."""
    svg = Svg(CELL, CELL)
    svg.add(rrect(4, 4, 83, 83, 18, fill="none", stroke="#fff6a8", stroke_width=7, stroke_opacity=0.55,
                  filter=svg.blur_filter(2.5)))
    svg.add(rrect(5, 5, 81, 81, 17, fill="#fffbe0", fill_opacity=0.18, stroke="#ffffff", stroke_width=3.5))
    for cx, cy in ((10, 10), (81, 81)):
        from style import sparkle as sp
        svg.add(sp(cx, cy, 7))
    return svg


def blank():
    return Svg(CELL, CELL)
