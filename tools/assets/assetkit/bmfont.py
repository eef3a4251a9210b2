"""Bitmap fonts in the AngelCode BMFont text format: each glyph is rasterised from a
font file, given a gradient fill, an outline and a drop shadow, and packed into one
page image beside the .fnt.

The line box is cut to the glyphs themselves (top of the tallest to bottom of the
lowest, plus outline and shadow), so a label centred on a point shows its digits
centred there.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from .raster import save_png

CHARSET = "0123456789-/ x+:."
PAGE_PAD = 2


def _mask(font, ch):
    """Glyph coverage as a float array and the ink box relative to the pen at the
    ascender line."""
    x0, y0, x1, y1 = font.getbbox(ch, anchor="la")
    w, h = max(1, x1 - x0), max(1, y1 - y0)
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).text((-x0, -y0), ch, font=font, fill=255, anchor="la")
    return np.asarray(img, dtype=float) / 255.0, (x0, y0, x1, y1)


def _dilate(mask, radius):
    """Round dilation by stamping the mask over a disc of offsets."""
    r = int(math.ceil(radius))
    h, w = mask.shape
    out = np.zeros((h + 2 * r, w + 2 * r))
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            dist = math.hypot(dx, dy)
            if dist > radius + 0.5:
                continue
            weight = min(1.0, radius + 0.5 - dist)
            sub = out[r + dy:r + dy + h, r + dx:r + dx + w]
            np.maximum(sub, mask * weight, out=sub)
    return out


def _glyph_image(mask, style):
    o = style["outline"]
    sh = style["shadow"]
    r = int(math.ceil(o))
    h, w = mask.shape
    H, W = h + 2 * r + sh, w + 2 * r
    outline = np.zeros((H, W))
    outline[0:h + 2 * r, :] = _dilate(mask, o)
    shadow = np.zeros((H, W))
    shadow[sh:, :] = outline[:H - sh, :]
    fill = np.zeros((H, W))
    fill[r:r + h, r:r + w] = mask
    # Vertical gradient across the glyph body, with a glossy lighter upper half.
    top, bottom = np.array(style["top"], float), np.array(style["bottom"], float)
    t = np.clip((np.arange(H)[:, None] - r) / max(1.0, h - 1), 0, 1)
    grad = top[None, None, :] * (1 - t[..., None]) + bottom[None, None, :] * t[..., None]
    shine = (t < 0.45).astype(float) * 0.35
    grad = grad + (255 - grad) * shine[..., None]
    grad = np.broadcast_to(grad, (H, W, 3))
    line = np.array(style["stroke"], float)
    shade = np.array(style.get("shadow_colour", (40, 10, 50)), float)

    def over(dst_rgb, dst_a, src_rgb, src_a):
        a = src_a + dst_a * (1 - src_a)
        rgb = (src_rgb * src_a[..., None] + dst_rgb * (dst_a * (1 - src_a))[..., None]) / np.maximum(a, 1e-6)[..., None]
        return rgb, a

    rgb = np.zeros((H, W, 3))
    a = np.zeros((H, W))
    rgb, a = over(rgb, a, np.broadcast_to(shade, (H, W, 3)), shadow * 0.6)
    rgb, a = over(rgb, a, np.broadcast_to(line, (H, W, 3)), outline)
    rgb, a = over(rgb, a, grad, fill)
    arr = np.dstack([rgb, a * 255]).round().clip(0, 255).astype(np.uint8)
    return Image.fromarray(arr, "RGBA"), r


def build(style):
    """Returns (page image, glyph records, line height, base)."""
    font = ImageFont.truetype(style["file"], style["size"])
    ink = [ch for ch in style.get("charset", CHARSET) if ch != " "]
    masks = {ch: _mask(font, ch) for ch in ink}
    top = min(m[1][1] for m in masks.values())
    bottom = max(m[1][3] for m in masks.values())
    o = int(math.ceil(style["outline"]))
    sh = style["shadow"]
    line_height = bottom - top + 2 * o + sh
    _, descent = font.getmetrics()
    base = (font.getmetrics()[0] - top) + o
    overlap = int(round(style["outline"] * 0.6))   # outlines of neighbours touch a little
    glyphs = []
    for ch in ink:
        mask, (x0, y0, x1, y1) = masks[ch]
        img, r = _glyph_image(mask, style)
        advance = int(round(font.getlength(ch))) + 2 * o - overlap + style.get("spacing", 0)
        glyphs.append(dict(ch=ch, img=img, xoffset=max(0, x0), yoffset=y0 - top, xadvance=advance))
    digit_advance = max(g["xadvance"] for g in glyphs if g["ch"].isdigit())
    glyphs.append(dict(ch=" ", img=None, xoffset=0, yoffset=0, xadvance=digit_advance // 2))
    # Pack in one row per line of the page, widest page 512.
    page_w = 256
    while True:
        x, y, row_h, placed = PAGE_PAD, PAGE_PAD, 0, []
        for g in glyphs:
            w, h = g["img"].size if g["img"] is not None else (0, 0)
            if x + w + PAGE_PAD > page_w:
                x, y, row_h = PAGE_PAD, y + row_h + PAGE_PAD, 0
            placed.append((x, y))
            x += w + PAGE_PAD
            row_h = max(row_h, h)
        page_h = y + row_h + PAGE_PAD
        if page_h <= page_w or page_w >= 512:
            break
        page_w *= 2
    page_h = 1 << max(5, int(math.ceil(math.log2(page_h))))
    page = Image.new("RGBA", (page_w, page_h), (0, 0, 0, 0))
    for g, (x, y) in zip(glyphs, placed):
        if g["img"] is not None:
            page.alpha_composite(g["img"], (x, y))
            g["x"], g["y"] = x, y
            g["width"], g["height"] = g["img"].size
        else:
            g["x"], g["y"], g["width"], g["height"] = 0, 0, 0, 0
    return page, glyphs, line_height, base


def write_font(fnt_path, style):
    page, glyphs, line_height, base = build(style)
    stem = os.path.splitext(os.path.basename(fnt_path))[0]
    page_name = stem + "_0.png"
    save_png(page, os.path.join(os.path.dirname(fnt_path), page_name))
    lines = [
        'info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=%d,%d' % (style["face"], style["size"], PAGE_PAD, PAGE_PAD),
        'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0' % (
            line_height, base, page.size[0], page.size[1]),
        'page id=0 file="%s"' % page_name,
        'chars count=%d' % len(glyphs),
    ]
    for g in sorted(glyphs, key=lambda g: ord(g["ch"])):
        lines.append('char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d '
                     'page=0 chnl=15' % (ord(g["ch"]), g["x"], g["y"], g["width"], g["height"],
                                         g["xoffset"], g["yoffset"], g["xadvance"]))
    with open(fnt_path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
