"""The look every drawing shares: palette, type faces and the glossy candy finish."""
from assetkit.svg import (circle, darken, el, ellipse, group, lighten, mix, outlined_text, path,
                          rrect)

# Type faces (Debian packages, freely licensed). Numbers use the heavy M+ face, titles
# the fat rounded Leckerli One.
TITLE_FONT = "Leckerli One"
TITLE_FONT_FILE = "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf"
NUMBER_FONT_FILE = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf"
NUMBER_FONT = "M PLUS 1"
BODY_FONT = "M PLUS 1"

# The six candy colours: far apart in hue and in lightness, so that brightness alone
# already separates most pairs; the shapes separate the rest.
CANDY = {
    "red": "#e8233a",
    "orange": "#ff8c12",
    "yellow": "#ffd21a",
    "green": "#36c23a",
    "blue": "#2a86ff",
    "purple": "#a245e0",
}

PINK = "#ff5fa2"
HOT_PINK = "#f0388a"
CREAM = "#fff4dc"
CHOCOLATE = "#6b3a24"
DEEP = "#4a1f6e"          # the deep plum used for outlines of panels and text
SKY_TOP = "#7fd3ff"
SKY_BOTTOM = "#ffd1ef"
GOLD = "#ffc21a"
MINT = "#3ed6b5"


def glossy(svg, d, base, bbox, outline=None, outline_width=2.2, shadow=True, gloss=0.8,
           light_from=(0.35, 0.28)):
    """A candy-shiny shape: soft drop shadow, radial body from a light spot to a dark
    rim, and a bright sheen across its top clipped to the shape. bbox is (x, y, w, h)."""
    x, y, w, h = bbox
    outline = outline or darken(base, 0.45)
    parts = []
    if shadow:
        parts.append(path(d, fill="#2a0b3a", fill_opacity=0.38, transform="translate(0,2.5)",
                          filter=svg.blur_filter(1.6)))
    body = svg.radial([(0, lighten(base, 0.6)), (0.5, base), (1, darken(base, 0.32))],
                      cx=light_from[0], cy=light_from[1], r=0.8)
    parts.append(path(d, fill=body, stroke=outline, stroke_width=outline_width,
                      stroke_linejoin="round"))
    clip = svg.clip(path(d))
    hl = svg.linear([(0, "#ffffff", gloss), (1, "#ffffff", 0)], 0, 0, 0, 1)
    parts.append(group([ellipse(x + w * 0.46, y + h * 0.25, w * 0.36, h * 0.2, fill=hl)],
                       clip_path=clip))
    return group(parts)


def highlight(svg, cx, cy, rx, ry, opacity=0.8, rotate=0):
    """The white sheen near the top of a glossy thing."""
    hl = svg.linear([(0, "#ffffff", opacity), (1, "#ffffff", 0)], 0, 0, 0, 1)
    return ellipse(cx, cy, rx, ry, fill=hl, transform="rotate(%s %s %s)" % (rotate, cx, cy))


def sparkle(cx, cy, r, opacity=0.95):
    """A four-point twinkle."""
    k = r * 0.22
    d = ("M%.2f %.2f Q%.2f %.2f %.2f %.2f Q%.2f %.2f %.2f %.2f Q%.2f %.2f %.2f %.2f "
         "Q%.2f %.2f %.2f %.2f Z" % (cx, cy - r, cx + k, cy - k, cx + r, cy, cx + k, cy + k,
                                     cx, cy + r, cx - k, cy + k, cx - r, cy, cx - k, cy - k,
                                     cx, cy - r))
    return path(d, fill="#ffffff", fill_opacity=opacity)


def title_text(s, x, y, size, fill="#ffffff", stroke=DEEP, stroke_width=None, anchor="middle",
               svg=None, gradient=None):
    """Chunky outlined title lettering with a soft shadow line under it."""
    sw = stroke_width if stroke_width is not None else size * 0.16
    fill_paint = fill
    if svg is not None and gradient is not None:
        fill_paint = svg.linear([(0, gradient[0]), (1, gradient[1])], 0, 0, 0, 1)
    under = outlined_text(s, x, y + size * 0.07, size, TITLE_FONT, darken(stroke, 0.3),
                          darken(stroke, 0.3), sw, anchor=anchor)
    top = outlined_text(s, x, y, size, TITLE_FONT, fill_paint, stroke, sw, anchor=anchor)
    return under + top


def body_text(s, x, y, size, fill="#ffffff", stroke=DEEP, stroke_width=None, anchor="middle"):
    sw = stroke_width if stroke_width is not None else size * 0.18
    return outlined_text(s, x, y, size, BODY_FONT, fill, stroke, sw, anchor=anchor, weight="900")


def panel(svg, x, y, w, h, r, base="#fff0f7", rim=HOT_PINK, rim_width=10, inner="#ffe3f1",
          shadow=True):
    """A rounded candy-box panel: thick coloured rim, cream body, glossy top edge."""
    parts = []
    if shadow:
        parts.append(rrect(x, y + 8, w, h, r, fill="#3a0f4a", fill_opacity=0.35,
                           filter=svg.blur_filter(7)))
    rim_fill = svg.linear([(0, lighten(rim, 0.25)), (1, darken(rim, 0.2))], 0, 0, 0, 1)
    parts.append(rrect(x, y, w, h, r, fill=rim_fill, stroke=darken(rim, 0.5), stroke_width=3))
    body_fill = svg.linear([(0, lighten(base, 0.4)), (1, inner)], 0, 0, 0, 1)
    parts.append(rrect(x + rim_width, y + rim_width, w - 2 * rim_width, h - 2 * rim_width,
                       max(4, r - rim_width), fill=body_fill, stroke=darken(rim, 0.25), stroke_width=2))
    parts.append(rrect(x + rim_width * 0.6, y + 3, w - rim_width * 1.2, rim_width * 0.7,
                       rim_width * 0.35, fill="#ffffff", fill_opacity=0.45))
    return group(parts)
