"""Every screen picture: backdrops, logos, panels, buttons, world pictures, list items.

Sizes follow where the screens put things (all in 800 x 1280 design units); the notes
beside each one say which placement it was sized for.
"""
import math
import random

import pieces
from assetkit.svg import (Svg, circle, darken, ellipse, group, lighten, mix, path, poly_path,
                          rounded_poly_path, rrect, star_points)
from style import (CANDY, DEEP, GOLD, HOT_PINK, MINT, PINK, TITLE_FONT, body_text, glossy, highlight,
                   panel, sparkle, title_text)
import ui

GAME_TITLE = ("Sugar", "Swap")
STUDIO = "Lollyloop"


# ---- loading screen --------------------------------------------------------------------------
LOGO_W, LOGO_H = 460, 170


def _logo_plate_path():
    return rounded_poly_path([(6, 0), (LOGO_W - 6, 0), (LOGO_W - 6, LOGO_H - 6), (6, LOGO_H - 6)], 46)


def company_logo():
    """The studio plate. Its top edge is the image's top row, so the little figure that
    stands on it (placed at the logo's height) has its feet on the plate."""
    svg = Svg(LOGO_W, LOGO_H)
    d = _logo_plate_path()
    svg.add(path(d, fill="#3a0f4a", fill_opacity=0.35, transform="translate(0 4)", filter=svg.blur_filter(3)))
    body = svg.linear([(0, "#ff8cc6"), (0.5, "#ff4f9a"), (1, "#d22d7a")], 0, 0, 0, 1)
    svg.add(path(d, fill=body, stroke="#7a1248", stroke_width=4))
    svg.add(rrect(18, 12, LOGO_W - 36, LOGO_H - 30, 36, fill="none", stroke="#ffffff", stroke_width=3,
                  stroke_opacity=0.6, stroke_dasharray="2 10", stroke_linecap="round"))
    svg.add(rrect(26, 8, LOGO_W - 52, 30, 15, fill="#ffffff", fill_opacity=0.35))
    svg.add(title_text(STUDIO, LOGO_W / 2, 104, 82, stroke="#7a1248", svg=svg, gradient=("#ffffff", "#ffe3f3")))
    svg.add(body_text("G A M E S", LOGO_W / 2, 146, 24, fill="#fff6b0", stroke="#7a1248", stroke_width=5))
    for x, y, r in ((40, 40, 9), (420, 128, 8), (392, 36, 6)):
        svg.add(sparkle(x, y, r))
    return svg


def logo_beam(frame):
    """A diagonal shine crossing the plate, clipped to the plate so it reads as light
    on the logo. Same size as the logo: it is drawn centred on it."""
    svg = Svg(LOGO_W, LOGO_H)
    t = (frame - 1) / 13.0
    x = -130 + t * (LOGO_W + 150)   # enters in the first frame, leaves in the last
    clip = svg.clip(path(_logo_plate_path()))
    beam = svg.linear([(0, "#ffffff", 0), (0.5, "#ffffff", 0.75), (1, "#ffffff", 0)], 0, 0, 1, 0)
    core = svg.linear([(0, "#fff8d0", 0), (0.5, "#fffef0", 0.95), (1, "#fff8d0", 0)], 0, 0, 1, 0)
    fade = 1.0 - abs(t - 0.5) * 0.6
    svg.add(group([
        path(poly_path([(x - 40, LOGO_H + 20), (x + 30, -20), (x + 110, -20), (x + 40, LOGO_H + 20)]),
             fill=beam, fill_opacity=fade),
        path(poly_path([(x + 48, LOGO_H + 20), (x + 118, -20), (x + 136, -20), (x + 66, LOGO_H + 20)]),
             fill=core, fill_opacity=fade),
    ], clip_path=clip))
    if 0.25 < t < 0.8:
        k = 1 - abs(t - 0.52) / 0.28
        svg.add(sparkle(x + 70, 40, 16 * k, 0.95))
    return svg


FIG_W, FIG_H = 96, 112


def logo_figure(frame):
    """Our mascot, a little wrapped sweet with arms and legs, idling on the logo:
    1 standing, 2 squashed before a hop with arms up, 3 waving. Feet rest on the
    bottom row of the frame in every frame."""
    svg = Svg(FIG_W, FIG_H)
    cx = FIG_W / 2.0
    squash = {1: 1.0, 2: 0.9, 3: 1.03}[frame]
    body_h = 56 * squash
    body_w = 60 / math.sqrt(squash)
    feet_y = FIG_H - 2
    body_cy = feet_y - 14 - body_h / 2
    parts = []
    # legs and feet
    for side in (-1, 1):
        fx = cx + side * 12
        parts.append(path("M%.1f %.1f L%.1f %.1f" % (fx, body_cy + body_h * 0.35, fx, feet_y - 5),
                          stroke=DEEP, stroke_width=5, stroke_linecap="round"))
        parts.append(ellipse(fx + side * 3, feet_y - 4.5, 9, 4.5, fill="#ff4f9a", stroke=DEEP, stroke_width=2))
    # arms
    arm = {1: ((-30, 6), (30, 6)), 2: ((-32, -22), (32, -22)), 3: ((-30, 8), (26, -30))}[frame]
    for side, (dx, dy) in zip((-1, 1), arm):
        sx = cx + side * body_w * 0.45
        sy = body_cy + 4
        hx, hy = cx + dx, body_cy + dy
        parts.append(path("M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (sx, sy, (sx + hx) / 2, sy + 6, hx, hy),
                          stroke=DEEP, stroke_width=5, fill="none", stroke_linecap="round"))
        parts.append(circle(hx, hy, 5.5, fill="#ffffff", stroke=DEEP, stroke_width=2))
    # wrapper twists on top
    tw = [(cx - 4, body_cy - body_h / 2 + 4), (cx - 14, body_cy - body_h / 2 - 12),
          (cx, body_cy - body_h / 2 - 6), (cx + 14, body_cy - body_h / 2 - 12), (cx + 4, body_cy - body_h / 2 + 4)]
    parts.append(path(rounded_poly_path(tw, 2), fill="#ffd21a", stroke=DEEP, stroke_width=2.2,
                      stroke_linejoin="round"))
    # body
    d = "M%.1f %.1f a%.1f %.1f 0 1 0 %.1f 0 a%.1f %.1f 0 1 0 %.1f 0 Z" % (
        cx - body_w / 2, body_cy, body_w / 2, body_h / 2, body_w, body_w / 2, body_h / 2, -body_w)
    parts.append(glossy(svg, d, "#ff7a2e", (cx - body_w / 2, body_cy - body_h / 2, body_w, body_h),
                        outline=DEEP, outline_width=2.5, shadow=False))
    clip = svg.clip(path(d))
    parts.append(group([path("M%.1f %.1f l10 0 l-26 70 l-10 0 Z" % (cx - 20 + k * 18, body_cy - 40),
                             fill="#fff1cf", fill_opacity=0.35) for k in range(4)], clip_path=clip))
    # face
    eye_y = body_cy - 4
    blink = frame == 2
    for side in (-1, 1):
        ex = cx + side * 10
        if blink:
            parts.append(path("M%.1f %.1f q4 -4 8 0" % (ex - 4, eye_y), stroke=DEEP, stroke_width=2.5,
                              fill="none", stroke_linecap="round"))
        else:
            parts.append(ellipse(ex, eye_y, 4.2, 5.4, fill=DEEP))
            parts.append(circle(ex + 1.4, eye_y - 2, 1.5, fill="#ffffff"))
        parts.append(ellipse(cx + side * 19, eye_y + 8, 5, 3, fill="#ff3f7a", fill_opacity=0.6))
    mouth_open = frame == 3
    if mouth_open:
        parts.append(path("M%.1f %.1f q7 10 14 0 Z" % (cx - 7, eye_y + 9), fill="#8a1a3a", stroke=DEEP,
                          stroke_width=2, stroke_linejoin="round"))
    else:
        parts.append(path("M%.1f %.1f q6 6 12 0" % (cx - 6, eye_y + 10), stroke=DEEP, stroke_width=2.5,
                          fill="none", stroke_linecap="round"))
    svg.add(group(parts))
    return svg


# ---- main menu -----------------------------------------------------------------------------
def game_logo():
    """The title, placed at 80 % of the height and scaled with the screen: 620 wide.
    Everything is drawn a little smaller than the canvas and lifted, so the descender of
    the "p", the outlines and the tumbling candies all stay inside the image."""
    w, h = 620, 320
    svg = Svg(w, h)
    parts = []
    # candies tumbling around the title
    for idx, (x, y, s, rot) in enumerate(((70, 80, 0.9, -20), (560, 70, 0.85, 18), (585, 236, 0.7, -10),
                                          (40, 250, 0.75, 12), (320, 28, 0.6, 0))):
        cand = pieces.CANDY_DRAWERS[[0, 4, 2, 5, 3][idx]](svg)
        parts.append(group([cand], transform="translate(%.1f %.1f) rotate(%d) scale(%.2f) translate(-45.5 -45.5)"
                           % (x, y, rot, s)))
    glow = svg.radial([(0, "#ffffff", 0.8), (1, "#ffffff", 0)])
    parts.append(ellipse(w / 2, h / 2 + 10, 300, 140, fill=glow))
    parts.append(title_text(GAME_TITLE[0], w / 2 - 30, 150, 126, stroke="#8a1248", stroke_width=20, svg=svg,
                            gradient=("#fff0f8", "#ff7ab8")))
    parts.append(title_text(GAME_TITLE[1], w / 2 + 60, 272, 126, stroke="#1a4a9a", stroke_width=20, svg=svg,
                            gradient=("#f0fbff", "#5fc8ff")))
    parts.append(sparkle(505, 120, 18))
    parts.append(sparkle(170, 200, 12))
    svg.add(group(parts, transform="translate(%.1f %.1f) scale(%.3f) translate(%.1f %.1f)"
                  % (w / 2, h / 2, LOGO_FIT, -w / 2, -h / 2 - LOGO_LIFT)))
    return svg


# How much the title's drawing is shrunk and lifted inside its canvas (see game_logo).
LOGO_FIT = 0.95
LOGO_LIFT = 6


def play_button():
    """Big and central (the main menu's only large button): 300 x 150."""
    return ui.pill_button(300, 150, "green", "Play", ui.icon_play, font_size=70)


# ---- world select ---------------------------------------------------------------------------
WORLD_W, WORLD_H = 330, 300
WORLDS = {
    1: dict(name="Candy Meadow", ground="#7ce36a", accent="#ff5fa2", sky="#bfefff"),
    2: dict(name="Choco Canyon", ground="#b87444", accent="#ffd21a", sky="#ffe1bf"),
    3: dict(name="Mint Glacier", ground="#8ff0e0", accent="#4fa8ff", sky="#e0f7ff"),
    4: dict(name="Jelly Volcano", ground="#c06bff", accent="#ff6a3a", sky="#ffd1ec"),
}


def _island_shape():
    return ("M30 170 C20 110 80 40 165 40 C250 40 312 100 300 170 C296 200 270 214 250 222 "
            "C230 262 190 286 165 286 C140 286 100 262 80 222 C60 214 34 200 30 170 Z")


def _world_scene(svg, n, rng):
    w = WORLDS[n]
    parts = []
    if n == 1:
        for x, y, r, col in ((100, 120, 26, "#ff5fa2"), (230, 110, 30, "#ffd21a"), (165, 95, 22, "#4fd1ff")):
            parts.append(ui._lollipop(svg, x, y, r, col, 70))
        for x in (70, 120, 200, 260):
            parts.append(circle(x, 170, 12, fill="#ffffff"))
            parts.append(circle(x, 170, 5, fill="#ffd21a"))
    elif n == 2:
        for x, h, wd in ((95, 90, 60), (170, 130, 70), (245, 80, 56)):
            d = "M%d 185 L%d %d L%d %d L%d 185 Z" % (x - wd / 2, x - wd / 2 + 10, 185 - h, x + wd / 2 - 10,
                                                    185 - h, x + wd / 2)
            parts.append(path(d, fill="#7a3f1e", stroke="#3f1e10", stroke_width=3))
            parts.append(path("M%d %d L%d %d" % (x - wd / 2 + 10, 185 - h + 10, x + wd / 2 - 10, 185 - h + 10),
                              stroke="#fff0d8", stroke_width=8, stroke_linecap="round"))
            for k in range(3):
                parts.append(rrect(x - wd / 2 + 14, 185 - h + 24 + k * 22, wd - 28, 12, 4, fill="#8e4e2a",
                                   stroke="#5a2d14", stroke_width=1.5))
        parts.append(circle(240, 70, 22, fill="#ffd21a", stroke="#c08000", stroke_width=3))
    elif n == 3:
        for x, h in ((90, 110), (165, 150), (240, 100)):
            d = "M%d 190 L%d %d L%d 190 Z" % (x - 48, x, 190 - h, x + 48)
            parts.append(path(d, fill="#bdf5ff", stroke="#3f8fbf", stroke_width=3, stroke_linejoin="round"))
            parts.append(path("M%d %d L%d %d L%d %d L%d %d Z" % (x - 16, 190 - h * 0.66, x, 190 - h, x + 16,
                                                                 190 - h * 0.66, x, 190 - h * 0.55),
                              fill="#ffffff", stroke="#3f8fbf", stroke_width=2, stroke_linejoin="round"))
        for x, y in ((60, 80), (270, 70), (130, 60)):
            parts.append(sparkle(x, y, 10))
    else:
        d = "M70 195 L140 80 L190 80 L260 195 Z"
        parts.append(path(d, fill="#8a3fd0", stroke="#4a1f6e", stroke_width=3, stroke_linejoin="round"))
        parts.append(path("M140 80 C150 110 160 95 165 120 C172 95 180 110 190 80 Z", fill="#ff6a3a",
                          stroke="#a02a10", stroke_width=2))
        for x, y, r in ((150, 50, 14), (178, 32, 10), (198, 52, 8)):
            parts.append(circle(x, y, r, fill="#ff9a5a", stroke="#a02a10", stroke_width=2))
        for x, y in ((95, 175), (230, 170)):
            parts.append(glossy(svg, "M%d %d a14 14 0 1 0 28 0 a14 14 0 1 0 -28 0 Z" % (x - 14, y), "#ff4f9a",
                                (x - 14, y - 14, 28, 28), shadow=False))
    return parts


def world_picture(n, locked=False):
    """330 x 300: the four pictures stand about 326 apart in the world panel, so they just
    touch; world 2 sits under the others where they meet."""
    rng = random.Random(500 + n)
    w = WORLDS[n]
    svg = Svg(WORLD_W, WORLD_H)
    d = _island_shape()
    parts = [path(d, fill="#2a0b3a", fill_opacity=0.35, transform="translate(0 8)", filter=svg.blur_filter(6))]
    parts.append(path(d, fill=svg.linear([(0, lighten(w["ground"], 0.1)), (1, darken(w["ground"], 0.45))],
                                         0, 0, 0, 1),
                      stroke=darken(w["ground"], 0.55), stroke_width=4))
    top = "M30 170 C20 110 80 40 165 40 C250 40 312 100 300 170 C240 200 90 200 30 170 Z"
    parts.append(path(top, fill=svg.linear([(0, w["sky"]), (1, lighten(w["ground"], 0.2))], 0, 0, 0, 1),
                      stroke=darken(w["ground"], 0.4), stroke_width=3))
    clip = svg.clip(path(top))
    parts.append(group(_world_scene(svg, n, rng), clip_path=clip))
    parts.append(path("M60 168 C110 188 220 188 270 168", fill="none", stroke="#ffffff", stroke_width=5,
                      stroke_opacity=0.6, stroke_linecap="round"))
    # drips of icing under the rim
    for x in (80, 120, 170, 215, 250):
        parts.append(path("M%d 200 q6 22 12 0" % x, fill=lighten(w["ground"], 0.4), fill_opacity=0.8))
    parts.append(ui.ribbon(svg, 165, 244, 230, 44, w["accent"], "World %d" % n, 32))
    art = group(parts)
    if locked:
        svg.add('<g style="filter:url(#desat)">%s</g>' % art)
        svg.define('<filter id="desat"><feColorMatrix type="saturate" values="0.1"/>'
                   '<feComponentTransfer><feFuncR type="linear" slope="0.72"/><feFuncG type="linear" slope="0.72"/>'
                   '<feFuncB type="linear" slope="0.8"/></feComponentTransfer></filter>')
        svg.add(_padlock(svg, 165, 120, 1.0))
    else:
        svg.add(art)
    return svg


def _padlock(svg, cx, cy, s):
    parts = []
    # the shackle scales with the body, or a small padlock shows an open one
    shackle = "M%.1f %.1f v%.1f a%.1f %.1f 0 0 1 %.1f 0 v%.1f" % (cx - 26 * s, cy, -22 * s, 26 * s, 26 * s, 52 * s,
                                                                  22 * s)
    parts.append(path(shackle, fill="none", stroke="#3a2a5a", stroke_width=18 * s, stroke_linecap="round"))
    parts.append(path(shackle, fill="none", stroke="#c9c3d9", stroke_width=10 * s, stroke_linecap="round"))
    body = svg.linear([(0, "#ffe27a"), (1, "#e09a00")], 0, 0, 0, 1)
    parts.append(rrect(cx - 44 * s, cy - 6 * s, 88 * s, 70 * s, 14 * s, fill=body, stroke="#6a3a00",
                       stroke_width=4 * s))
    parts.append(circle(cx, cy + 22 * s, 9 * s, fill="#6a3a00"))
    parts.append(rrect(cx - 4 * s, cy + 24 * s, 8 * s, 20 * s, 3 * s, fill="#6a3a00"))
    parts.append(rrect(cx - 36 * s, cy, 72 * s, 12 * s, 6 * s, fill="#ffffff", fill_opacity=0.45))
    return group(parts)


def goal_tick():
    """44 x 44: shown on a goal icon in place of its count once the goal is met."""
    svg = Svg(44, 44)
    svg.add(circle(22, 24, 19, fill="#2a0b3a", fill_opacity=0.35, filter=svg.blur_filter(1.5)))
    svg.add(circle(22, 22, 19, fill=svg.radial([(0, "#b8ff8a"), (1, "#23a844")], 0.4, 0.3, 0.8), stroke="#0c5a22",
                   stroke_width=3))
    svg.add(path("M12 23 L19 30 L32 15", fill="none", stroke="#0c5a22", stroke_width=8, stroke_linecap="round",
                 stroke_linejoin="round"))
    svg.add(path("M12 23 L19 30 L32 15", fill="none", stroke="#ffffff", stroke_width=4.5, stroke_linecap="round",
                 stroke_linejoin="round"))
    return svg


def star_icon(filled):
    """50 x 48: three of them sit side by side on a level card, 20 apart."""
    svg = Svg(50, 48)
    svg.add(ui.star(svg, 25, 25.5, 22, filled))
    return svg


LIST_W, LIST_H = 800, 156
SCORE_PILL_W = 230   # the best-score slot on a level card; the game keeps the number 16 inside it
CARD_X, CARD_W, CARD_Y, CARD_H = 50, 700, 8, 140


def level_card(locked):
    """A list item, 800 wide so it spans the list; the card itself is 700 x 140 and
    centred. Number badge at 15 %, score at 40 %, stars from 64 %, badge at 88 %."""
    svg = Svg(LIST_W, LIST_H)
    x, y, w, h = CARD_X, CARD_Y, CARD_W, CARD_H
    if locked:
        rim, base, inner = "#8d86a8", "#e7e3f0", "#cfc9de"
    else:
        rim, base, inner = "#ff6aa8", "#fff6fb", "#ffe0ef"
    svg.add(rrect(x, y + 6, w, h, 34, fill="#2a0b3a", fill_opacity=0.3, filter=svg.blur_filter(4)))
    svg.add(rrect(x, y, w, h, 34, fill=svg.linear([(0, lighten(rim, 0.3)), (1, darken(rim, 0.15))], 0, 0, 0, 1),
                  stroke=darken(rim, 0.5), stroke_width=3))
    svg.add(rrect(x + 8, y + 8, w - 16, h - 20, 28, fill=svg.linear([(0, base), (1, inner)], 0, 0, 0, 1)))
    svg.add(rrect(x + 24, y + 12, w - 48, 16, 8, fill="#ffffff", fill_opacity=0.6))
    # the level number's badge (number drawn on top by the game at 0.153, 0.58)
    bx, by = 0.153 * LIST_W, LIST_H - 0.58 * LIST_H
    col = "#9a93b5" if locked else "#ff9a1f"
    svg.add(circle(bx, by + 3, 46, fill="#2a0b3a", fill_opacity=0.25, filter=svg.blur_filter(3)))
    svg.add(circle(bx, by, 46, fill=svg.radial([(0, lighten(col, 0.5)), (1, darken(col, 0.15))], 0.4, 0.3, 0.8),
                   stroke=darken(col, 0.5), stroke_width=3.5))
    svg.add(circle(bx, by, 39, fill="none", stroke="#ffffff", stroke_width=3, stroke_opacity=0.5))
    if locked:
        svg.add(group([_padlock(svg, 0, 0, 0.42)], transform="translate(%.1f %.1f)" % (0.4 * LIST_W + 100,
                                                                                       LIST_H / 2 - 6)))
        svg.add(body_text("Locked", 0.4 * LIST_W - 20, LIST_H / 2 + 12, 34, fill="#b9b3cc", stroke="#5b5478",
                          stroke_width=6))
    else:
        # the score slot and a little "best" tag above it
        sx, sy = 0.4 * LIST_W, LIST_H - 0.44 * LIST_H
        # wide enough for a five-digit score; the game shrinks longer ones to fit
        svg.add(rrect(sx - SCORE_PILL_W / 2, sy - 24, SCORE_PILL_W, 48, 24, fill="#ffd9ea", stroke="#f0a0c8",
                      stroke_width=2))
        svg.add(body_text("BEST", sx, sy - 30, 16, fill="#ff5fa2", stroke="#ffffff", stroke_width=4))
    return svg


def new_badge():
    """72 x 40: the corner tag of a level that is open but not yet passed."""
    svg = Svg(72, 40)
    d = rounded_poly_path([(4, 6), (68, 6), (62, 20), (68, 34), (4, 34), (10, 20)], 4)
    svg.add(path(d, fill="#2a0b3a", fill_opacity=0.3, transform="translate(0 2)", filter=svg.blur_filter(1.5)))
    svg.add(path(d, fill=svg.linear([(0, "#ff8a6a"), (1, "#e8233a")], 0, 0, 0, 1), stroke="#7a0a1a",
                 stroke_width=2))
    svg.add(body_text("NEW", 36, 28, 20, fill="#ffffff", stroke="#7a0a1a", stroke_width=4))
    return svg


# ---- play screen --------------------------------------------------------------------------
TOP_W, TOP_H = 800, 246


def top_bar():
    """800 x 246 at the top of the play screen; its scalloped bottom stays above the
    board, which starts at y 1011. Score and moves panels sit at x 0.81, the goal panel
    at x 0.19; the middle holds the candy jar."""
    svg = Svg(TOP_W, TOP_H)
    bottom = 222
    pts = ["M0 0 H800 V%d" % bottom]
    n = 16
    for i in range(n, 0, -1):
        x1 = 800 * (i - 1) / n
        xm = 800 * (i - 0.5) / n
        pts.append("Q%.1f %.1f %.1f %d" % (xm, bottom + 24, x1, bottom))
    pts.append("Z")
    d = " ".join(pts)
    svg.add(path(d, fill="#2a0b3a", fill_opacity=0.4, transform="translate(0 6)", filter=svg.blur_filter(5)))
    svg.add(path(d, fill=svg.linear([(0, "#ff9fd0"), (0.6, "#ff5fa2"), (1, "#e0408c")], 0, 0, 0, 1),
                 stroke="#8a1248", stroke_width=4))
    svg.add(rrect(0, 0, 800, 16, 0, fill="#ffffff", fill_opacity=0.25))
    clip = svg.clip(path(d))
    stripes = [path("M%d 0 l40 0 l-120 260 l-40 0 Z" % (x), fill="#ffffff", fill_opacity=0.08)
               for x in range(0, 1000, 110)]
    svg.add(group(stripes, clip_path=clip))
    # candy jar between the panels: a sweet-shop jar packed to the brim, the lid open on
    # a little heap, plainly an ornament (half full, it read as a meter that never moved)
    jx, jy = 408, 120
    svg.add(rrect(jx - 58, jy - 64, 116, 150, 40, fill="#dff6ff", fill_opacity=0.55, stroke="#ffffff",
                  stroke_width=4))
    rng = random.Random(7)
    for k in range(22):
        idx = (k * 5) % 6
        row = k // 4 if k < 20 else 5
        x = jx - 36 + (k % 4) * 24 + (12 if row % 2 else 0) * (1 if k % 4 < 3 else 0) + rng.uniform(-3, 3)
        if k >= 20:
            x = jx - 14 + (k - 20) * 26 + rng.uniform(-3, 3)
        y = jy + 60 - row * 25 + rng.uniform(-3, 3)
        cand = pieces.CANDY_DRAWERS[idx](svg)
        svg.add(group([cand], transform="translate(%.1f %.1f) rotate(%d) scale(0.3) translate(-45.5 -45.5)"
                      % (x, y, rng.randint(-25, 25)), ))
    svg.add(rrect(jx - 58, jy - 64, 116, 150, 40, fill="none", stroke="#6a9ac0", stroke_width=2))
    svg.add(rrect(jx - 44, jy - 78, 88, 22, 10, fill="#ffd21a", stroke="#a06a00", stroke_width=3,
                  transform="rotate(-14 %d %d)" % (jx + 50, jy - 70)))
    svg.add(rrect(jx - 40, jy - 54, 16, 90, 8, fill="#ffffff", fill_opacity=0.6))
    return svg


def score_panel():
    """250 x 96; the score (up to six digits) is drawn at (0.5, 0.4) of it."""
    svg = Svg(250, 96)
    svg.add(rrect(4, 6, 242, 86, 30, fill="#2a0b3a", fill_opacity=0.3, filter=svg.blur_filter(3)))
    svg.add(rrect(4, 2, 242, 86, 30, fill="#8a1248", fill_opacity=0.55, stroke="#ffffff", stroke_width=3,
                  stroke_opacity=0.8))
    svg.add(rrect(16, 30, 218, 50, 22, fill="#4a0a2a", fill_opacity=0.4))
    svg.add(body_text("SCORE", 125, 25, 19, fill="#fff6b0", stroke="#8a1248", stroke_width=5))
    return svg


def step_panel():
    """250 x 120; the moves count is drawn big at (0.7, 0.7) of it, inside the sweet badge."""
    svg = Svg(250, 120)
    svg.add(rrect(4, 38, 242, 76, 30, fill="#2a0b3a", fill_opacity=0.3, filter=svg.blur_filter(3)))
    svg.add(rrect(4, 34, 242, 76, 30, fill="#8a1248", fill_opacity=0.55, stroke="#ffffff", stroke_width=3,
                  stroke_opacity=0.8))
    svg.add(body_text("MOVES", 64, 82, 24, fill="#fff6b0", stroke="#8a1248", stroke_width=6))
    bx, by = 0.7 * 250, 120 - 0.7 * 120
    bw, bh = 112, 68
    svg.add(rrect(bx - bw / 2, by - bh / 2 + 4, bw, bh, bh / 2, fill="#2a0b3a", fill_opacity=0.35,
                  filter=svg.blur_filter(3)))
    svg.add(rrect(bx - bw / 2, by - bh / 2, bw, bh, bh / 2,
                  fill=svg.linear([(0, "#ffb3d9"), (1, "#e0408c")], 0, 0, 0, 1), stroke="#ffffff", stroke_width=4))
    svg.add(rrect(bx - bw / 2, by - bh / 2, bw, bh, bh / 2, fill="none", stroke="#8a1248", stroke_width=1.5))
    svg.add(rrect(bx - bw / 2 + 12, by - bh / 2 + 6, bw - 24, 16, 8, fill="#ffffff", fill_opacity=0.45))
    return svg


def target_panel():
    """290 x 236; four goal icons (91 at scale 0.85) sit at x 0.25 / 0.68 and y 0.65 / 0.37."""
    svg = Svg(290, 236)
    svg.add(rrect(6, 10, 278, 220, 34, fill="#2a0b3a", fill_opacity=0.3, filter=svg.blur_filter(3)))
    svg.add(rrect(6, 6, 278, 220, 34, fill="#8a1248", fill_opacity=0.5, stroke="#ffffff", stroke_width=3,
                  stroke_opacity=0.8))
    for gx in (0.25, 0.68):
        for gy in (0.65, 0.37):
            svg.add(circle(gx * 290, 236 - gy * 236, 32, fill="#ffffff", fill_opacity=0.14))
    svg.add(body_text("GOALS", 145, 28, 18, fill="#fff6b0", stroke="#8a1248", stroke_width=5))
    return svg


def small_title(text, w, h, size, stroke=DEEP, gradient=("#ffffff", "#ffe3f3"), right=None):
    """Title lettering; right: where the text ends, for titles that a number follows."""
    svg = Svg(w, h)
    x, anchor = (w / 2, "middle") if right is None else (right, "end")
    svg.add(title_text(text, x, h / 2 + size * 0.34, size, stroke=stroke, svg=svg, gradient=gradient,
                       anchor=anchor))
    return svg


def pause_button():
    return ui.round_button(100, "purple", ui.icon_pause)


# ---- result and pause pages -------------------------------------------------------------------
def mask():
    """Dims whatever lies beneath; the whole design area, a little darker at the edges."""
    svg = Svg(800, 1280)
    g = svg.radial([(0, "#1a0630", 0.5), (1, "#12021f", 0.75)], 0.5, 0.5, 0.75)
    svg.add(rrect(0, 0, 800, 1280, 0, fill=g))
    return svg


def _page_panel(w, h, heading, colour="#ff5fa2"):
    svg = Svg(w, h)
    svg.add(panel(svg, 10, 44, w - 20, h - 56, 48, rim=colour))
    svg.add(ui.ribbon(svg, w / 2, 54, w * 0.78, 70, colour, heading, 44))
    return svg


def goals_panel():
    """560 x 760 centred at 60 % of the height. The goal row sits at 26 %, between the two
    rule lines at 32 % and 20 %; the picture above shows what the page is about."""
    svg = _page_panel(560, 760, "Level Goals", "#ff5fa2")
    cx, cy = 280, 300
    for r, col in ((130, "#ff5fa2"), (100, "#ffffff"), (72, "#ff5fa2"), (44, "#ffffff"), (18, "#ff5fa2")):
        svg.add(circle(cx, cy, r, fill=col, stroke="#b0306a", stroke_width=3))
    svg.add(highlight(svg, cx - 30, cy - 80, 60, 24, 0.5))
    cand = pieces.CANDY_DRAWERS[2](svg)
    svg.add(group([cand], transform="translate(%d %d) scale(1.1) translate(-45.5 -45.5)" % (cx + 110, cy - 100)))
    cand = pieces.CANDY_DRAWERS[0](svg)
    svg.add(group([cand], transform="translate(%d %d) scale(0.9) translate(-45.5 -45.5)" % (cx - 125, cy + 95)))
    svg.add(sparkle(cx - 140, cy - 110, 14))
    svg.add(sparkle(cx + 150, cy + 90, 10))
    svg.add(rrect(40, 470, 480, 190, 30, fill="#ffffff", fill_opacity=0.55, stroke="#ffc1dc", stroke_width=2))
    return svg


def fail_panel():
    """560 x 760; the 'no more moves' sign at 71 % of its height, the goals still to do below."""
    svg = _page_panel(560, 760, "Out of Moves", "#8f6cff")
    svg.add(rrect(40, 470, 480, 190, 30, fill="#ffffff", fill_opacity=0.55, stroke="#d2c4ff", stroke_width=2))
    svg.add(body_text("So close!", 280, 385, 38, fill="#8f6cff", stroke="#ffffff", stroke_width=7))
    return svg


def fail_forbid():
    """200 x 200: a sad candy behind a red no-entry ring."""
    svg = Svg(200, 200)
    cand = pieces.CANDY_DRAWERS[5](svg)
    svg.add(group([cand], transform="translate(100 104) scale(1.6) translate(-45.5 -45.5)"))
    for side in (-1, 1):
        svg.add(ellipse(100 + side * 20, 96, 6, 7, fill=DEEP))
    svg.add(path("M84 128 q16 -14 32 0", stroke=DEEP, stroke_width=5, fill="none", stroke_linecap="round"))
    svg.add(path("M74 108 q-2 10 -6 14", stroke="#6fd0ff", stroke_width=5, fill="none", stroke_linecap="round"))
    svg.add(circle(100, 100, 86, fill="none", stroke="#7a0a1a", stroke_width=22, stroke_opacity=0.5,
                   transform="translate(0 3)"))
    svg.add(circle(100, 100, 86, fill="none", stroke="#f0443c", stroke_width=18))
    svg.add(path("M39 39 L161 161", stroke="#f0443c", stroke_width=18, stroke_linecap="round"))
    svg.add(circle(100, 100, 86, fill="none", stroke="#ffffff", stroke_width=3, stroke_opacity=0.7))
    return svg


def rule_point(colour):
    """30 x 30 bullet before a rule line."""
    svg = Svg(30, 30)
    svg.add(group([pieces.CANDY_DRAWERS[4 if colour == "blue" else 5](svg)],
                  transform="translate(15 15) scale(0.34) translate(-45.5 -45.5)"))
    return svg


def rule_title(text, colour):
    """280 x 36: centred at half the panel, right of the bullet at 21 %."""
    svg = Svg(280, 36)
    svg.add(body_text(text, 140, 26, 22, fill=colour, stroke="#ffffff", stroke_width=6))
    return svg


def success_panel():
    """560 x 720 at 57 % of the height. The star panel stands at 0.76 of the width from its
    bottom; the score at 31 % and the best score at 20 % of its height."""
    svg = _page_panel(560, 720, "Well done!", "#ffb21a")
    svg.add(rrect(110, 456, 340, 76, 38, fill="#ffffff", fill_opacity=0.6, stroke="#ffd27a", stroke_width=2))
    svg.add(body_text("SCORE", 280, 452, 20, fill="#ff9a1f", stroke="#ffffff", stroke_width=5))
    return svg


def star_panel():
    """440 x 260; the three star slots at (0.2, 0.7), (0.5, 0.9), (0.8, 0.7), the rate
    button at (0.5, 0.43)."""
    svg = Svg(440, 260)
    d = "M20 250 L20 120 Q220 -10 420 120 L420 250 Z"
    svg.add(path(d, fill="#ffe9b0", fill_opacity=0.8, stroke="#ffc24a", stroke_width=3))
    svg.add(path("M40 130 Q220 10 400 130", fill="none", stroke="#ffffff", stroke_width=6, stroke_opacity=0.6,
                 stroke_linecap="round"))
    return svg


def big_star(filled):
    """110 x 106: the result page's star slot (empty) and the star that lands in it."""
    svg = Svg(110, 106)
    svg.add(ui.star(svg, 55, 56, 50, filled))
    return svg


def rate_thumbs():
    svg = Svg(130, 110)
    svg.add(rrect(8, 8, 114, 94, 30, fill="#2f9bff", stroke="#0b4a8a", stroke_width=3))
    svg.add(rrect(16, 14, 98, 26, 13, fill="#ffffff", fill_opacity=0.35))
    for p in ui.icon_thumb(svg, 46, 60, 24, "#0b4a8a"):
        svg.add(p)
    svg.add(body_text("Rate", 92, 68, 22, fill="#ffffff", stroke="#0b4a8a", stroke_width=5))
    return svg


def pause_panel():
    """540 x 560 at 60 % of the height; the three buttons stand below it."""
    svg = _page_panel(540, 560, "Paused", "#2f9bff")
    cx, cy = 270, 300
    for p in ui.icon_pause(svg, cx, cy, 80, "#0b4a8a"):
        svg.add(p)
    for k, idx in enumerate((0, 1, 3, 4)):
        a = math.radians(200 + k * 45)
        cand = pieces.CANDY_DRAWERS[idx](svg)
        svg.add(group([cand], transform="translate(%.1f %.1f) scale(0.8) translate(-45.5 -45.5)"
                      % (cx + 170 * math.cos(a) * 1.05, cy + 130 * math.sin(a) + 130)))
    svg.add(body_text("Take a sweet break", 270, 470, 30, fill="#2f9bff", stroke="#ffffff", stroke_width=7))
    return svg


def rate_dialog():
    """560 x 600, scaled with the screen; close button at its top-right corner, rate
    button at 20 % of its height."""
    svg = _page_panel(560, 600, "Enjoying it?", "#ff5fa2")
    for k in range(5):
        svg.add(ui.star(svg, 280 + (k - 2) * 90, 250, 38, True))
    svg.add(body_text("Tell us with a few stars!", 280, 350, 30, fill="#ff5fa2", stroke="#ffffff", stroke_width=7))
    return svg


def tutorial_hand():
    """84 x 104: a gloved hand pointing up with its index finger; the fingertip is at
    (30, 6), which the game puts on the piece to swap."""
    svg = Svg(84, 104)
    outline, glove, shade = "#5a1448", "#ffffff", "#f1d9ec"
    parts = []

    def shape(element_fn, *args):
        parts.append(element_fn(*args, fill=glove, stroke=outline, stroke_width=4))

    shadow = [rrect(24, 12, 14, 50, 7), rrect(36, 40, 14, 30, 7), rrect(48, 44, 14, 28, 7),
              rrect(60, 48, 13, 26, 6.5), rrect(20, 52, 54, 46, 18)]
    parts.append(group(shadow, fill="#2a0b3a", fill_opacity=0.3, transform="translate(3 4)",
                       filter=svg.blur_filter(2)))
    shape(rrect, 20, 52, 54, 46, 18)      # palm
    shape(rrect, 60, 48, 13, 26, 6.5)     # little finger, folded
    shape(rrect, 48, 44, 14, 28, 7)       # ring finger
    shape(rrect, 36, 40, 14, 30, 7)       # middle finger
    shape(rrect, 23, 4, 14, 58, 7)        # index finger, pointing
    parts.append(path("M22 66 C10 62 6 72 14 78 L28 86", fill=glove, stroke=outline, stroke_width=4,
                      stroke_linecap="round"))   # thumb
    parts.append(path("M30 86 L62 86", stroke=shade, stroke_width=5, stroke_linecap="round"))
    parts.append(rrect(16, 92, 62, 10, 5, fill="#ff8fc8", stroke=outline, stroke_width=3))   # cuff
    svg.add(group(parts))
    return svg
