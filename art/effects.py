"""Animated effects: the pop of a cleared candy and the lightning of a line blast.
Random jitter comes from fixed seeds, so every build draws the same frames."""
import math
import random

from assetkit.svg import Svg, circle, group, path, poly_path, star_points
from style import sparkle

POP_SIZE = 150          # frame size; the burst spills over the 91-unit cell it pops from
POP_FRAMES = 12
BOLT_WIDTH = 96         # frame size of the bolt: wide enough for its glow
BOLT_LENGTH = 880       # longer than the 819-unit board column (and the 728-unit row)
BOLT_FRAMES = 7


def _ease_out(t):
    return 1 - (1 - t) ** 3


def candy_pop(frame):
    """frame 1..12: a white flash, a ring that bursts outwards, star shards and sugar
    crumbs flying off and fading."""
    t = (frame - 1) / float(POP_FRAMES - 1)
    c = POP_SIZE / 2.0
    svg = Svg(POP_SIZE, POP_SIZE)
    parts = []
    # Flash: an eight-ray burst of light, strongest in the first frames.
    flash = max(0.0, 1 - t * 2.6)
    if flash > 0:
        glow = svg.radial([(0, "#ffffff", 0.95 * flash), (0.55, "#fff6b0", 0.7 * flash),
                           (1, "#ffd0f0", 0)])
        parts.append(circle(c, c, 34 + 34 * t, fill=glow))
        burst = star_points(c, c, 30 + 60 * t, 10 + 16 * t, 8, -90 + 12 * frame)
        parts.append(path(poly_path(burst), fill="#ffffff", fill_opacity=0.9 * flash))
    # Ring wave.
    ring_r = 12 + 40 * _ease_out(min(1.0, t * 1.3))
    ring_w = max(0.5, 11 * (1 - t))
    ring_op = max(0.0, 1 - t * 1.15)
    if ring_op > 0:
        parts.append(circle(c, c, ring_r, fill="none", stroke="#fff3a0", stroke_width=ring_w + 4,
                            stroke_opacity=ring_op * 0.5, filter=svg.blur_filter(2)))
        parts.append(circle(c, c, ring_r, fill="none", stroke="#ffffff", stroke_width=ring_w,
                            stroke_opacity=ring_op))
    # Star shards on eight rays, each with its own colour.
    colours = ["#ffe14d", "#ff6fb5", "#6fe0ff", "#ffffff", "#a8ff6f", "#ffb84d", "#d59bff", "#ffffff"]
    rng = random.Random(1701)
    offsets = [rng.uniform(-0.25, 0.25) for _ in range(8)]
    speeds = [rng.uniform(0.8, 0.95) for _ in range(8)]
    for i in range(8):
        a = 2 * math.pi * (i / 8.0 + offsets[i] / 8.0) - math.pi / 2
        dist = 8 + 64 * _ease_out(t) * speeds[i]
        size = 11 * (1 - t) + 2.5 if t < 0.95 else 0
        if size <= 0:
            continue
        x, y = c + dist * math.cos(a), c + dist * math.sin(a)
        op = 1.0 if t < 0.6 else max(0.0, 1 - (t - 0.6) / 0.4)
        pts = star_points(x, y, size, size * 0.45, 5, -90 + frame * 24 + i * 11)
        parts.append(path(poly_path(pts), fill=colours[i], fill_opacity=op, stroke="#ffffff",
                          stroke_width=1, stroke_opacity=op * 0.8))
    # Crumbs: small dots between the rays, slower and falling a little.
    for i in range(10):
        a = 2 * math.pi * (i + 0.5) / 10.0 + rng.uniform(-0.2, 0.2)
        dist = 6 + 42 * _ease_out(t) * rng.uniform(0.7, 1.0)
        x = c + dist * math.cos(a)
        y = c + dist * math.sin(a) + 14 * t * t
        r = 3.2 * (1 - t) + 0.6
        op = max(0.0, 1 - t * 1.05)
        parts.append(circle(x, y, r, fill=colours[(i + 3) % 8], fill_opacity=op))
    # Twinkles at the edge in the middle of the burst.
    if 0.2 < t < 0.85:
        k = 1 - abs((t - 0.5) / 0.35)
        parts.append(sparkle(c + 36, c - 30, 9 * k, 0.95))
        parts.append(sparkle(c - 38, c + 24, 7 * k, 0.9))
        parts.append(sparkle(c - 20, c - 44, 6 * k, 0.85))
    svg.add(group(parts))
    return svg


def _bolt_path(rng, length, x_mid, amplitude, segments=28):
    pts = []
    x = x_mid
    for i in range(segments + 1):
        y = length * i / float(segments)
        if 0 < i < segments:
            x = x_mid + rng.uniform(-amplitude, amplitude)
        else:
            x = x_mid + rng.uniform(-amplitude * 0.3, amplitude * 0.3)
        pts.append((x, y))
    return pts


def lightning(frame):
    """frame 1..7: a vertical bolt across the whole column (rotated by the game for a
    row): it strikes, flickers through new forks and fades."""
    svg = Svg(BOLT_WIDTH, BOLT_LENGTH)
    c = BOLT_WIDTH / 2.0
    strength = [0.55, 1.0, 0.9, 1.0, 0.8, 0.55, 0.25][frame - 1]
    width = [0.6, 1.0, 1.0, 0.95, 0.85, 0.7, 0.5][frame - 1]
    rng = random.Random(4000 + frame)
    parts = []
    # A soft column of light behind the bolt.
    beam = svg.linear([(0, "#7fe8ff", 0), (0.5, "#bff4ff", 0.55 * strength), (1, "#7fe8ff", 0)],
                      0, 0, 1, 0)
    parts.append(path("M%.1f 0 h%.1f v%.1f h%.1f Z" % (c - 34, 68, BOLT_LENGTH, -68), fill=beam))
    main = _bolt_path(rng, BOLT_LENGTH, c, 15)
    d = poly_path(main, close=False)
    parts.append(path(d, fill="none", stroke="#36c8ff", stroke_width=22 * width, stroke_opacity=0.5 * strength,
                      stroke_linejoin="round", filter=svg.blur_filter(5)))
    parts.append(path(d, fill="none", stroke="#9ef0ff", stroke_width=10 * width, stroke_opacity=0.9 * strength,
                      stroke_linejoin="round"))
    parts.append(path(d, fill="none", stroke="#ffffff", stroke_width=4.5 * width, stroke_opacity=strength,
                      stroke_linejoin="round"))
    # Forks leaving the main bolt.
    for k in range(7):
        i = rng.randrange(2, len(main) - 3)
        x0, y0 = main[i]
        side = rng.choice((-1, 1))
        pts = [(x0, y0)]
        for s in range(4):
            x0 += side * rng.uniform(4, 9)
            y0 += rng.uniform(8, 20)
            pts.append((max(4, min(BOLT_WIDTH - 4, x0)), y0))
        fd = poly_path(pts, close=False)
        parts.append(path(fd, fill="none", stroke="#9ef0ff", stroke_width=4 * width,
                          stroke_opacity=0.8 * strength, stroke_linejoin="round"))
        parts.append(path(fd, fill="none", stroke="#ffffff", stroke_width=1.6 * width,
                          stroke_opacity=strength, stroke_linejoin="round"))
    # Sparks along the bolt.
    for k in range(9):
        y = rng.uniform(20, BOLT_LENGTH - 20)
        x = c + rng.uniform(-26, 26)
        parts.append(sparkle(x, y, rng.uniform(4, 8) * strength, strength))
    svg.add(group(parts))
    return svg
