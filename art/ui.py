"""Shared pieces of the screens: backgrounds, buttons and their icons, stars, ribbons.

SVG coordinates run downwards; where a screen places things by fractions measured
from the bottom, the drawings convert with (height - fraction x height).
"""
import math
import random

from assetkit.svg import (Svg, circle, darken, ellipse, group, lighten, mix, path, poly_path,
                          rounded_poly_path, rrect, star_points)
from style import DEEP, GOLD, HOT_PINK, PINK, TITLE_FONT, body_text, highlight, sparkle, title_text

W, H = 800, 1280


# ---- backgrounds ---------------------------------------------------------------------
def _hills(svg, base_y, colours, rng, amp=40):
    parts = []
    for k, col in enumerate(colours):
        y0 = base_y + k * 55
        pts = []
        phase = rng.uniform(0, math.pi * 2)
        for i in range(41):
            x = -20 + i * 21
            y = y0 - amp * (0.6 + 0.4 * math.sin(i * 0.35 + phase)) * (1 - 0.15 * k)
            pts.append((x, y))
        d = "M-20 %d " % (H + 10) + " ".join("L%.1f %.1f" % p for p in pts) + " L820 %d Z" % (H + 10)
        fill = svg.linear([(0, lighten(col, 0.2)), (1, darken(col, 0.15))], 0, 0, 0, 1)
        parts.append(path(d, fill=fill))
        # frosting line along the crest
        crest = "M" + " L".join("%.1f %.1f" % (x, y + 6) for x, y in pts)
        parts.append(path(crest, fill="none", stroke="#ffffff", stroke_width=5, stroke_opacity=0.35,
                          stroke_linecap="round", stroke_linejoin="round"))
    return parts


def _lollipop(svg, x, y, r, col, stick=90):
    parts = [rrect(x - 4, y, 8, stick, 4, fill="#fff6ee", stroke="#c9a9b9", stroke_width=1.5)]
    parts.append(circle(x, y, r, fill=col, stroke=darken(col, 0.35), stroke_width=3))
    for k in range(3):
        parts.append(circle(x, y, r * (0.78 - k * 0.24), fill="none", stroke="#ffffff",
                            stroke_width=r * 0.1, stroke_opacity=0.55))
    parts.append(highlight(svg, x - r * 0.3, y - r * 0.45, r * 0.4, r * 0.2, 0.7, -25))
    return group(parts)


def _cloud(x, y, s, opacity=0.8):
    parts = []
    for dx, dy, r in ((-0.9, 0.1, 0.55), (-0.3, -0.25, 0.75), (0.45, -0.1, 0.65), (1.0, 0.15, 0.45),
                      (0, 0.2, 0.6)):
        parts.append(circle(x + dx * s, y + dy * s, r * s, fill="#ffffff"))
    return group(parts, fill_opacity=opacity, opacity=opacity)


def _rays(cx, cy, n, colour, opacity):
    parts = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        L = 1600
        pts = [(cx, cy), (cx + L * math.cos(a0), cy + L * math.sin(a0)),
               (cx + L * math.cos(a1), cy + L * math.sin(a1))]
        parts.append(path(poly_path(pts), fill=colour, fill_opacity=opacity))
    return group(parts)


def _bokeh(rng, n, area, colours, rmin=6, rmax=26, opacity=(0.12, 0.35)):
    x0, y0, x1, y1 = area
    parts = []
    for i in range(n):
        parts.append(circle(rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(rmin, rmax),
                            fill=rng.choice(colours), fill_opacity=rng.uniform(*opacity)))
    return group(parts)


def _sprinkles(rng, n, area, colours):
    x0, y0, x1, y1 = area
    parts = []
    for i in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        parts.append(rrect(x - 6, y - 2, 12, 4, 2, fill=rng.choice(colours), fill_opacity=0.55,
                           transform="rotate(%d %.1f %.1f)" % (rng.randrange(180), x, y)))
    return group(parts)


def background(kind):
    """The four backdrops. Everything that matters stays inside the middle 590 units
    and between y 107 and 1173, the parts every phone shape shows."""
    rng = random.Random({"loading": 11, "main": 22, "stage": 33, "game": 44}[kind])
    svg = Svg(W, H)
    if kind == "loading":
        sky = svg.linear([(0, "#ff9fd0"), (0.55, "#ffc6e4"), (1, "#ffe9c4")], 0, 0, 0, 1)
        svg.add(rrect(0, 0, W, H, 0, fill=sky))
        svg.add(_rays(400, 880, 24, "#ffffff", 0.14))
        glow = svg.radial([(0, "#ffffff", 0.75), (1, "#ffffff", 0)])
        svg.add(circle(400, 880, 380, fill=glow))
        svg.add(_bokeh(rng, 40, (0, 0, W, H), ["#ffffff", "#fff1a8", "#ffd0ec"]))
        svg.add(_cloud(150, 300, 60, 0.7))
        svg.add(_cloud(640, 230, 50, 0.6))
        for p in _hills(svg, 1120, ["#ff7ab8", "#e8589e"], rng, 30):
            svg.add(p)
        svg.add(_sprinkles(rng, 50, (0, 1150, W, H), ["#ffffff", "#fff18a", "#8fe3ff", "#b1ff8f"]))
    elif kind == "main":
        sky = svg.linear([(0, "#5fc8ff"), (0.6, "#a9e4ff"), (1, "#ffe0f2")], 0, 0, 0, 1)
        svg.add(rrect(0, 0, W, H, 0, fill=sky))
        svg.add(_rays(400, 300, 20, "#ffffff", 0.12))
        glow = svg.radial([(0, "#ffffff", 0.7), (1, "#ffffff", 0)])
        svg.add(circle(400, 300, 420, fill=glow))
        svg.add(_cloud(120, 470, 55, 0.85))
        svg.add(_cloud(690, 560, 65, 0.85))
        svg.add(_cloud(560, 120, 40, 0.6))
        svg.add(_bokeh(rng, 30, (0, 0, W, 800), ["#ffffff", "#fff6c0"], opacity=(0.15, 0.4)))
        svg.add(_lollipop(svg, 130, 900, 52, "#ff5fa2", 260))
        svg.add(_lollipop(svg, 690, 860, 62, "#4fd1ff", 300))
        svg.add(_lollipop(svg, 600, 960, 40, "#ffd21a", 200))
        svg.add(_lollipop(svg, 230, 1000, 34, "#7ce36a", 200))
        for p in _hills(svg, 1010, ["#ff8cc6", "#ff5fa2", "#d63f86"], rng, 45):
            svg.add(p)
        svg.add(_sprinkles(rng, 70, (0, 1050, W, H), ["#ffffff", "#fff18a", "#8fe3ff", "#b1ff8f"]))
    elif kind == "stage":
        sky = svg.linear([(0, "#8f6cff"), (0.5, "#d486ff"), (1, "#ffb3dc")], 0, 0, 0, 1)
        svg.add(rrect(0, 0, W, H, 0, fill=sky))
        glow = svg.radial([(0, "#ffffff", 0.45), (1, "#ffffff", 0)])
        svg.add(circle(400, 520, 520, fill=glow))
        svg.add(_bokeh(rng, 60, (0, 0, W, H), ["#ffffff", "#ffe6ff", "#fff1a8"], 4, 20))
        for i in range(26):
            x, y = rng.uniform(20, 780), rng.uniform(20, 1000)
            svg.add(sparkle(x, y, rng.uniform(5, 12), rng.uniform(0.4, 0.85)))
        svg.add(_cloud(110, 210, 45, 0.55))
        svg.add(_cloud(700, 330, 55, 0.55))
        for p in _hills(svg, 1090, ["#b36bff", "#8a49e0"], rng, 35):
            svg.add(p)
        svg.add(_sprinkles(rng, 40, (0, 1120, W, H), ["#ffffff", "#fff18a", "#ff9fd0"]))
    else:  # game: calm, so the board in front of it stays easy to read
        sky = svg.linear([(0, "#3b2a8f"), (0.45, "#6a3fb8"), (1, "#c05aa8")], 0, 0, 0, 1)
        svg.add(rrect(0, 0, W, H, 0, fill=sky))
        glow = svg.radial([(0, "#ffb6e8", 0.35), (1, "#ffb6e8", 0)])
        svg.add(circle(400, 680, 560, fill=glow))
        svg.add(_bokeh(rng, 70, (0, 0, W, H), ["#ffffff", "#ffd1f0", "#a9e4ff"], 5, 28, (0.06, 0.2)))
        for i in range(30):
            svg.add(sparkle(rng.uniform(10, 790), rng.uniform(10, 1270), rng.uniform(3, 8),
                            rng.uniform(0.25, 0.6)))
        for p in _hills(svg, 1180, ["#8d3f9e", "#6a2d86"], rng, 25):
            svg.add(p)
    return svg


# ---- buttons ------------------------------------------------------------------------
BUTTON_COLOURS = {
    "green": "#3ccf4e", "pink": "#ff4f9a", "orange": "#ff9a1f", "blue": "#2f9bff",
    "purple": "#9b5cff", "yellow": "#ffc21a", "grey": "#9a98a6", "red": "#f0443c",
}


def round_button(size, colour, icon, state="normal"):
    """A glossy jelly button. state: normal, pressed (darker, sunk), disabled (grey)."""
    svg = Svg(size, size)
    base = BUTTON_COLOURS["grey"] if state == "disabled" else BUTTON_COLOURS[colour]
    if state == "pressed":
        base = darken(base, 0.18)
    c = size / 2.0
    r = size / 2.0 - size * 0.06
    sink = size * 0.03 if state == "pressed" else 0
    svg.add(circle(c, c + size * 0.035, r, fill="#2a0b3a", fill_opacity=0.35,
                   filter=svg.blur_filter(size * 0.02)))
    svg.add(circle(c, c + size * 0.025, r, fill=darken(base, 0.45)))
    body = svg.radial([(0, lighten(base, 0.45)), (0.6, base), (1, darken(base, 0.25))], 0.4, 0.3, 0.75)
    svg.add(circle(c, c + sink - size * 0.005, r - size * 0.01, fill=body, stroke="#ffffff",
                   stroke_width=size * 0.035))
    svg.add(circle(c, c + sink, r - size * 0.01, fill="none", stroke=darken(base, 0.5),
                   stroke_width=size * 0.012))
    svg.add(group(icon(svg, c, c + sink, r * 0.6, darken(base, 0.5), state == "disabled")))
    svg.add(highlight(svg, c, c + sink - r * 0.55, r * 0.62, r * 0.28, 0.7 if state != "pressed" else 0.45))
    return svg


def pill_button(w, h, colour, label, icon=None, state="normal", font_size=None):
    svg = Svg(w, h)
    base = BUTTON_COLOURS["grey"] if state == "disabled" else BUTTON_COLOURS[colour]
    if state == "pressed":
        base = darken(base, 0.18)
    r = h * 0.42
    x, y, bw, bh = w * 0.04, h * 0.06, w * 0.92, h * 0.8
    sink = h * 0.03 if state == "pressed" else 0
    svg.add(rrect(x, y + h * 0.07, bw, bh, r, fill="#2a0b3a", fill_opacity=0.35,
                  filter=svg.blur_filter(h * 0.03)))
    svg.add(rrect(x, y + h * 0.06, bw, bh, r, fill=darken(base, 0.45)))
    body = svg.linear([(0, lighten(base, 0.4)), (0.55, base), (1, darken(base, 0.2))], 0, 0, 0, 1)
    svg.add(rrect(x, y + sink, bw, bh, r, fill=body, stroke="#ffffff", stroke_width=h * 0.05))
    svg.add(rrect(x, y + sink, bw, bh, r, fill="none", stroke=darken(base, 0.5), stroke_width=h * 0.018))
    svg.add(rrect(x + bw * 0.08, y + sink + bh * 0.08, bw * 0.84, bh * 0.32, bh * 0.16, fill="#ffffff",
                  fill_opacity=0.4))
    fs = font_size or h * 0.5
    tx = w / 2.0
    if icon is not None:
        svg.add(group(icon(svg, w * 0.2, y + sink + bh / 2, h * 0.26, darken(base, 0.5), False)))
        tx = w * 0.58
    svg.add(title_text(label, tx, y + sink + bh / 2 + fs * 0.34, fs, stroke=darken(base, 0.55),
                       stroke_width=fs * 0.16))
    return svg


# ---- icons (drawn centred at cx, cy with size s, white with a dark outline) -----------------
def _icon_paint(dark, disabled):
    return ("#f4f4f6" if disabled else "#ffffff"), dark


def icon_play(svg, cx, cy, s, dark, disabled=False):
    fill, stroke = _icon_paint(dark, disabled)
    pts = [(cx - s * 0.55, cy - s * 0.85), (cx + s * 0.95, cy), (cx - s * 0.55, cy + s * 0.85)]
    d = rounded_poly_path(pts, s * 0.2)
    return [path(d, fill=stroke, stroke=stroke, stroke_width=s * 0.32, stroke_linejoin="round",
                 transform="translate(0 %.1f)" % (s * 0.06)),
            path(d, fill=fill, stroke=stroke, stroke_width=s * 0.12, stroke_linejoin="round")]


def icon_retry(svg, cx, cy, s, dark, disabled=False):
    """A round arrow: most of a circle, running anticlockwise into its arrowhead."""
    fill, stroke = _icon_paint(dark, disabled)
    r = s * 0.68
    a0, a1 = math.radians(-55), math.radians(215)
    p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    arc = "M%.1f %.1f A%.1f %.1f 0 1 0 %.1f %.1f" % (p1[0], p1[1], r, r, p0[0], p0[1])
    direction = (math.sin(a0), -math.cos(a0))
    perp = (-direction[1], direction[0])
    tip = (p0[0] + direction[0] * s * 0.5, p0[1] + direction[1] * s * 0.5)
    b1 = (p0[0] + perp[0] * s * 0.45 - direction[0] * s * 0.05, p0[1] + perp[1] * s * 0.45 - direction[1] * s * 0.05)
    b2 = (p0[0] - perp[0] * s * 0.45 - direction[0] * s * 0.05, p0[1] - perp[1] * s * 0.45 - direction[1] * s * 0.05)
    hd = rounded_poly_path([tip, b1, b2], s * 0.08)
    return [path(arc, fill="none", stroke=stroke, stroke_width=s * 0.5, stroke_linecap="round"),
            path(hd, fill=stroke, stroke=stroke, stroke_width=s * 0.22, stroke_linejoin="round"),
            path(arc, fill="none", stroke=fill, stroke_width=s * 0.28, stroke_linecap="round"),
            path(hd, fill=fill)]


def icon_menu(svg, cx, cy, s, dark, disabled=False):
    """A list of levels: three rows with dots."""
    fill, stroke = _icon_paint(dark, disabled)
    out = []
    for k in (-1, 0, 1):
        y = cy + k * s * 0.55
        out.append(rrect(cx - s * 0.85, y - s * 0.2, s * 0.4, s * 0.4, s * 0.12, fill=fill, stroke=stroke,
                         stroke_width=s * 0.1))
        out.append(rrect(cx - s * 0.3, y - s * 0.2, s * 1.15, s * 0.4, s * 0.2, fill=fill, stroke=stroke,
                         stroke_width=s * 0.1))
    return out


def icon_star(svg, cx, cy, s, dark, disabled=False):
    fill, stroke = _icon_paint(dark, disabled)
    pts = star_points(cx, cy + s * 0.05, s * 0.95, s * 0.45)
    d = rounded_poly_path(pts, s * 0.1)
    return [path(d, fill=GOLD if not disabled else fill, stroke=stroke, stroke_width=s * 0.14,
                 stroke_linejoin="round"),
            highlight(svg, cx - s * 0.1, cy - s * 0.25, s * 0.3, s * 0.14, 0.7)]


def icon_more(svg, cx, cy, s, dark, disabled=False):
    """More games: four little tiles."""
    fill, stroke = _icon_paint(dark, disabled)
    out = []
    cols = ["#ff5fa2", "#ffd21a", "#4fd1ff", "#7ce36a"]
    for i, (dx, dy) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        out.append(rrect(cx + dx * s * 0.45 - s * 0.38, cy + dy * s * 0.45 - s * 0.38, s * 0.76, s * 0.76,
                         s * 0.2, fill=cols[i] if not disabled else fill, stroke=stroke, stroke_width=s * 0.12))
    return out


def icon_trophy(svg, cx, cy, s, dark, disabled=False):
    fill, stroke = _icon_paint(dark, disabled)
    gold = svg.linear([(0, "#fff0a0"), (1, "#ffb000")], 0, 0, 0, 1)
    cup = ("M%.1f %.1f h%.1f c0 %.1f %.1f %.1f %.1f %.1f c%.1f 0 %.1f %.1f %.1f %.1f Z" %
           (cx - s * 0.65, cy - s * 0.8, s * 1.3, s * 0.7, -s * 0.3, s * 1.05, -s * 0.65, s * 1.05,
            -s * 0.35, -s * 0.65, -s * 0.35, -s * 0.65, -s * 1.05))
    out = [path("M%.1f %.1f a%.1f %.1f 0 1 0 %.1f %.1f" % (cx - s * 0.62, cy - s * 0.6, s * 0.35, s * 0.35,
                                                        s * 0.1, s * 0.55),
                fill="none", stroke=stroke, stroke_width=s * 0.16),
           path("M%.1f %.1f a%.1f %.1f 0 1 1 %.1f %.1f" % (cx + s * 0.62, cy - s * 0.6, s * 0.35, s * 0.35,
                                                        -s * 0.1, s * 0.55),
                fill="none", stroke=stroke, stroke_width=s * 0.16),
           rrect(cx - s * 0.14, cy + s * 0.2, s * 0.28, s * 0.45, 2, fill=gold, stroke=stroke,
                 stroke_width=s * 0.1),
           rrect(cx - s * 0.5, cy + s * 0.62, s * 1.0, s * 0.3, s * 0.1, fill=gold, stroke=stroke,
                 stroke_width=s * 0.12),
           path(cup, fill=gold, stroke=stroke, stroke_width=s * 0.12, stroke_linejoin="round"),
           path(poly_path(star_points(cx, cy - s * 0.35, s * 0.26, s * 0.12)), fill="#ffffff")]
    return out


def icon_music(svg, cx, cy, s, dark, disabled=False, muted=False):
    fill, stroke = _icon_paint(dark, disabled)
    out = []
    note = ("M%.1f %.1f v%.1f l%.1f %.1f v%.1f" % (cx - s * 0.35, cy + s * 0.55, -s * 1.25, s * 0.95, -s * 0.3,
                                                   s * 1.25))
    out.append(path(note, fill="none", stroke=stroke, stroke_width=s * 0.36, stroke_linejoin="round"))
    for x, y in ((cx - s * 0.55, cy + s * 0.6), (cx + s * 0.4, cy + s * 0.3)):
        out.append(ellipse(x, y, s * 0.3, s * 0.24, fill=fill, stroke=stroke, stroke_width=s * 0.12,
                           transform="rotate(-20 %.1f %.1f)" % (x, y)))
    out.append(path(note, fill="none", stroke=fill, stroke_width=s * 0.16, stroke_linejoin="round"))
    if muted:
        out.append(path("M%.1f %.1f L%.1f %.1f" % (cx - s, cy - s, cx + s, cy + s), stroke=stroke,
                        stroke_width=s * 0.42, stroke_linecap="round"))
        out.append(path("M%.1f %.1f L%.1f %.1f" % (cx - s, cy - s, cx + s, cy + s), stroke="#ff4f4f",
                        stroke_width=s * 0.22, stroke_linecap="round"))
    return out


def icon_motion(svg, cx, cy, s, dark, disabled=False, still=False):
    """A candy dashing to the right with speed lines behind it; `still`: the candy alone,
    its lines struck through (the board keeps its movements short)."""
    fill, stroke = _icon_paint(dark, disabled)
    out = []
    for k, (dy, length) in enumerate(((-0.45, 0.7), (0.0, 0.95), (0.45, 0.7))):
        y = cy + dy * s
        out.append(path("M%.1f %.1f h%.1f" % (cx - s * 1.05, y, length * s), stroke=stroke, stroke_width=s * 0.3,
                        stroke_linecap="round", stroke_opacity=0.55 if still else 1))
        out.append(path("M%.1f %.1f h%.1f" % (cx - s * 1.05, y, length * s), stroke=fill, stroke_width=s * 0.13,
                        stroke_linecap="round", stroke_opacity=0.55 if still else 1))
    out.append(circle(cx + s * 0.45, cy, s * 0.5, fill=fill, stroke=stroke, stroke_width=s * 0.14))
    if still:
        out.append(path("M%.1f %.1f L%.1f %.1f" % (cx - s, cy - s, cx + s, cy + s), stroke=stroke,
                        stroke_width=s * 0.42, stroke_linecap="round"))
    return out


def icon_back(svg, cx, cy, s, dark, disabled=False):
    fill, stroke = _icon_paint(dark, disabled)
    pts = [(cx - s * 0.95, cy), (cx - s * 0.1, cy - s * 0.8), (cx - s * 0.1, cy - s * 0.35),
           (cx + s * 0.9, cy - s * 0.35), (cx + s * 0.9, cy + s * 0.35), (cx - s * 0.1, cy + s * 0.35),
           (cx - s * 0.1, cy + s * 0.8)]
    d = rounded_poly_path(pts, s * 0.12)
    return [path(d, fill=stroke, stroke=stroke, stroke_width=s * 0.3, stroke_linejoin="round"),
            path(d, fill=fill)]


def icon_pause(svg, cx, cy, s, dark, disabled=False):
    fill, stroke = _icon_paint(dark, disabled)
    return [rrect(cx - s * 0.6, cy - s * 0.75, s * 0.42, s * 1.5, s * 0.14, fill=fill, stroke=stroke,
                  stroke_width=s * 0.14),
            rrect(cx + s * 0.18, cy - s * 0.75, s * 0.42, s * 1.5, s * 0.14, fill=fill, stroke=stroke,
                  stroke_width=s * 0.14)]


def icon_close(svg, cx, cy, s, dark, disabled=False):
    fill, stroke = _icon_paint(dark, disabled)
    d = "M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f" % (cx - s * 0.6, cy - s * 0.6, cx + s * 0.6, cy + s * 0.6,
                                                         cx + s * 0.6, cy - s * 0.6, cx - s * 0.6, cy + s * 0.6)
    return [path(d, stroke=stroke, stroke_width=s * 0.55, stroke_linecap="round"),
            path(d, stroke=fill, stroke_width=s * 0.3, stroke_linecap="round")]


def icon_thumb(svg, cx, cy, s, dark, disabled=False):
    """Thumbs up: a sleeve cuff, a closed hand and the thumb pointing up."""
    fill, stroke = _icon_paint(dark, disabled)
    sw = s * 0.12

    def p(x, y):
        return cx + x * s, cy + y * s

    cuff = rrect(*p(-1.0, -0.15), s * 0.42, s * 1.05, s * 0.1, fill="#4fb8ff" if not disabled else fill,
                 stroke=stroke, stroke_width=sw)
    hand = rrect(*p(-0.55, -0.15), s * 1.35, s * 1.05, s * 0.28, fill=fill, stroke=stroke, stroke_width=sw)
    thumb = ("M%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f L%.1f %.1f Z" %
             (*p(-0.5, -0.1), *p(-0.35, -0.45), *p(-0.2, -0.7), *p(-0.15, -1.0), *p(0.05, -1.15),
              *p(0.35, -1.0), *p(0.3, -0.6), *p(0.28, -0.12)))
    creases = "".join(path("M%.1f %.1f h%.1f" % (*p(0.35, y), s * 0.4), stroke=stroke, stroke_width=sw * 0.8,
                           stroke_linecap="round") for y in (0.15, 0.42, 0.66))
    return [cuff, path(thumb, fill=fill, stroke=stroke, stroke_width=sw, stroke_linejoin="round"), hand,
            path(thumb.replace("Z", ""), fill=fill, stroke="none"), creases]


# ---- stars, ribbons, badges --------------------------------------------------------------
def star(svg, cx, cy, r, filled=True):
    pts = star_points(cx, cy, r, r * 0.5)
    d = rounded_poly_path(pts, r * 0.12)
    if filled:
        body = svg.radial([(0, "#fff8b0"), (0.55, "#ffd21a"), (1, "#f29a00")], 0.4, 0.35, 0.7)
        parts = [path(d, fill="#2a0b3a", fill_opacity=0.35, transform="translate(0 %.1f)" % (r * 0.08),
                      filter=svg.blur_filter(r * 0.06)),
                 path(d, fill=body, stroke="#b55d00", stroke_width=r * 0.1, stroke_linejoin="round"),
                 path(rounded_poly_path(star_points(cx, cy, r * 0.62, r * 0.31), r * 0.08), fill="none",
                      stroke="#fff6c4", stroke_width=r * 0.05, stroke_opacity=0.8),
                 highlight(svg, cx - r * 0.18, cy - r * 0.35, r * 0.3, r * 0.14, 0.85, -20),
                 sparkle(cx + r * 0.45, cy - r * 0.55, r * 0.18)]
    else:
        body = svg.radial([(0, "#9b8fb8"), (1, "#5b4a80")], 0.5, 0.4, 0.7)
        parts = [path(d, fill=body, fill_opacity=0.9, stroke="#3a2a5a", stroke_width=r * 0.1,
                      stroke_linejoin="round"),
                 path(rounded_poly_path(star_points(cx, cy + r * 0.04, r * 0.7, r * 0.35), r * 0.08),
                      fill="#2e2048", fill_opacity=0.35)]
    return group(parts)


def ribbon(svg, cx, cy, w, h, colour, text, font_size):
    """A banner with folded tails, for headings."""
    dark = darken(colour, 0.4)
    tail = h * 0.6
    parts = []
    for side in (-1, 1):
        x0 = cx + side * (w / 2 - tail * 0.4)
        pts = [(x0, cy - h * 0.25), (x0 + side * tail * 1.4, cy - h * 0.25),
               (x0 + side * tail * 0.9, cy + h * 0.2), (x0 + side * tail * 1.4, cy + h * 0.65),
               (x0, cy + h * 0.65)]
        parts.append(path(poly_path(pts), fill=darken(colour, 0.2), stroke=dark, stroke_width=3,
                          stroke_linejoin="round"))
    body = svg.linear([(0, lighten(colour, 0.3)), (1, darken(colour, 0.1))], 0, 0, 0, 1)
    d = ("M%.1f %.1f Q%.1f %.1f %.1f %.1f L%.1f %.1f Q%.1f %.1f %.1f %.1f Z" %
         (cx - w / 2, cy - h / 2 + 8, cx, cy - h / 2 - 8, cx + w / 2, cy - h / 2 + 8, cx + w / 2, cy + h / 2,
          cx, cy + h / 2 - 16, cx - w / 2, cy + h / 2))
    parts.append(path(d, fill="#2a0b3a", fill_opacity=0.3, transform="translate(0 5)",
                      filter=svg.blur_filter(4)))
    parts.append(path(d, fill=body, stroke=dark, stroke_width=3.5, stroke_linejoin="round"))
    parts.append(path("M%.1f %.1f Q%.1f %.1f %.1f %.1f" % (cx - w / 2 + 14, cy - h / 2 + 16, cx, cy - h / 2,
                                                          cx + w / 2 - 14, cy - h / 2 + 16),
                      fill="none", stroke="#ffffff", stroke_width=4, stroke_opacity=0.5, stroke_linecap="round"))
    parts.append(title_text(text, cx, cy + font_size * 0.3, font_size, stroke=dark))
    return group(parts)
