"""The frame drawn around the board: straight bands, outer (convex) corners and inner
(concave) corners. The pieces are placed by the board's outline rules, which put a
band of THICKNESS just outside every open side of a cell; the lengths below make the
pieces meet end to end around any board shape:

  - a straight side with no joint is a full cell side (CELL);
  - an outer corner piece is (THICKNESS + ARM) square: the corner itself plus ARM of
    each of the two sides it turns, so lines hanging from it are CELL - ARM long and
    a side between two joints is CELL - 2 ARM;
  - an inner corner piece is ARM square and fills the ends that neighbouring lines
    leave free where the board turns inwards.

The band's colour depends only on the distance across it and is the same seen from
either edge, because one straight image serves both the top and the bottom side (and
one both the left and the right side).
"""
import numpy as np
from PIL import Image

CELL = 91
THICKNESS = 12
ARM = 20
OUTER = THICKNESS + ARM
INNER_ROUND = 7      # radius of the band's inside edge at a convex corner
FILLET = 7           # radius of the rounding in the crook of a concave corner
SUPERSAMPLE = 4

LINE_LENGTHS = {
    1: CELL - 2 * ARM, 2: CELL - ARM, 3: CELL,      # horizontal: two joints, one joint, none
    4: CELL - 2 * ARM, 5: CELL - ARM, 6: CELL,      # vertical, the same
}

# Colours across the band, from its centre line (0) to either edge (1).
PROFILE = [
    (0.00, (255, 255, 255)),
    (0.35, (255, 236, 246)),
    (0.62, (255, 150, 200)),
    (0.70, (122, 44, 128)),
    (1.00, (88, 28, 104)),
]


def _profile_colour(s):
    xs = np.array([p[0] for p in PROFILE])
    out = np.zeros(s.shape + (3,))
    for c in range(3):
        out[..., c] = np.interp(s, xs, np.array([p[1][c] for p in PROFILE], dtype=float))
    return out


def _shade(dist):
    """dist: distance from the board side of the band at every sub-pixel. Returns an
    RGBA image after averaging the sub-pixels."""
    inside = (dist >= 0) & (dist <= THICKNESS)
    s = np.clip(np.abs(dist - THICKNESS / 2.0) / (THICKNESS / 2.0), 0, 1)
    rgb = _profile_colour(s)
    # Light falls from above: the upper half of every piece is a touch brighter.
    alpha = inside.astype(float)
    prem = rgb * alpha[..., None]
    h, w = dist.shape
    k = SUPERSAMPLE
    prem = prem.reshape(h // k, k, w // k, k, 3).mean(axis=(1, 3))
    a = alpha.reshape(h // k, k, w // k, k).mean(axis=(1, 3))
    col = np.where(a[..., None] > 0, prem / np.maximum(a[..., None], 1e-6), 0)
    arr = np.dstack([col, a * 255]).round().clip(0, 255).astype(np.uint8)
    return Image.fromarray(arr, "RGBA")


def _grid(w, h):
    k = SUPERSAMPLE
    xs = (np.arange(w * k) + 0.5) / k
    ys = (np.arange(h * k) + 0.5) / k
    return np.meshgrid(xs, ys)


def line(number):
    """Horizontal lines 1-3 are THICKNESS tall; vertical lines 4-6 THICKNESS wide."""
    length = LINE_LENGTHS[number]
    if number <= 3:
        x, y = _grid(length, THICKNESS)
        return _shade(y)
    x, y = _grid(THICKNESS, length)
    return _shade(x)


def outer_top_left():
    """The piece sits diagonally outside the cell's top-left corner and reaches ARM
    into both sides. a, b: distance right of the cell's left side and below its top."""
    x, y = _grid(OUTER, OUTER)
    a = x - THICKNESS
    b = y - THICKNESS
    r = INNER_ROUND
    da = np.maximum(r - a, 0)
    db = np.maximum(r - b, 0)
    outside = np.hypot(da, db)
    signed = np.where((a > r) & (b > r), -np.minimum(a - r, b - r), outside)
    return _shade(signed - r)


def inner_top_left():
    """In a hole's top-left corner, where the board holds cells on the left and
    above. p, q: distance right of the hole's left side and below its top."""
    x, y = _grid(ARM, ARM)
    u = x - THICKNESS
    v = y - THICKNESS
    f = FILLET
    du = np.maximum(f - u, 0)
    dv = np.maximum(f - v, 0)
    outside = np.hypot(du, dv)
    inside_s = (u > f) & (v > f)
    sd_quadrant = np.where(inside_s, -np.minimum(u - f, v - f), outside) - f
    return _shade(THICKNESS - sd_quadrant)


def all_pieces():
    """name -> image, for every outline piece the board uses."""
    out = {}
    for n in range(1, 7):
        out["outer-line%d.png" % n] = line(n)
    otl = outer_top_left()
    itl = inner_top_left()
    flips = {
        "top-left": lambda im: im,
        "top-right": lambda im: im.transpose(Image.FLIP_LEFT_RIGHT),
        "bottom-left": lambda im: im.transpose(Image.FLIP_TOP_BOTTOM),
        "bottom-right": lambda im: im.transpose(Image.ROTATE_180),
    }
    for corner, flip in flips.items():
        out["outer-%s.png" % corner] = flip(otl)
        out["inner-%s.png" % corner] = flip(itl)
    return out
