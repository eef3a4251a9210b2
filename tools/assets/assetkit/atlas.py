"""Packs sprite frames into one atlas image and writes its frame list as an XML plist
(format 2) that the engine's sprite-frame cache reads.

Frames are never rotated or trimmed: every frame keeps its full drawn size, so a
sprite made from a frame is as large as the drawing and its anchor is the drawing's
centre.
"""
import os
from xml.sax.saxutils import escape

from PIL import Image

from .raster import save_png

PADDING = 2  # pixels between frames and around the edge, so filtering never bleeds


def _shelf_pack(sizes, max_width):
    """Places rectangles row by row in the given order; returns positions and the
    used width and height."""
    x, y, shelf_h = PADDING, PADDING, 0
    positions = []
    used_w = 0
    for w, h in sizes:
        if x + w + PADDING > max_width and x > PADDING:
            x = PADDING
            y += shelf_h + PADDING
            shelf_h = 0
        positions.append((x, y))
        x += w + PADDING
        used_w = max(used_w, x)
        shelf_h = max(shelf_h, h)
    return positions, used_w, y + shelf_h + PADDING


def _round_up(v, step=4):
    return (v + step - 1) // step * step


def pack(frames, max_width=2048):
    """frames: list of (name, RGBA image). Returns (atlas image, [(name, x, y, w, h)])."""
    sizes = [img.size for _, img in frames]
    widest = max(w for w, _ in sizes)
    # Try a few widths and keep the one with the smallest area, so the atlases stay compact.
    best = None
    for width in sorted({max_width, 1024, 512, 256, widest + 2 * PADDING}):
        if width < widest + 2 * PADDING or width > max_width:
            continue
        positions, used_w, used_h = _shelf_pack(sizes, width)
        area = _round_up(used_w) * _round_up(used_h)
        if best is None or area < best[0]:
            best = (area, positions, _round_up(used_w), _round_up(used_h))
    _, positions, aw, ah = best
    atlas = Image.new("RGBA", (aw, ah), (0, 0, 0, 0))
    rects = []
    for (name, img), (x, y) in zip(frames, positions):
        atlas.paste(img, (x, y))
        rects.append((name, x, y, img.size[0], img.size[1]))
    return atlas, rects


def plist_text(rects, texture_name, size):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        '<dict>',
        '    <key>frames</key>',
        '    <dict>',
    ]
    for name, x, y, w, h in rects:
        lines += [
            '        <key>%s</key>' % escape(name),
            '        <dict>',
            '            <key>frame</key>',
            '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
            '            <key>offset</key>',
            '            <string>{0,0}</string>',
            '            <key>rotated</key>',
            '            <false/>',
            '            <key>sourceColorRect</key>',
            '            <string>{{0,0},{%d,%d}}</string>' % (w, h),
            '            <key>sourceSize</key>',
            '            <string>{%d,%d}</string>' % (w, h),
            '        </dict>',
        ]
    lines += [
        '    </dict>',
        '    <key>metadata</key>',
        '    <dict>',
        '        <key>format</key>',
        '        <integer>2</integer>',
        '        <key>size</key>',
        '        <string>{%d,%d}</string>' % size,
        '        <key>textureFileName</key>',
        '        <string>%s</string>' % escape(texture_name),
        '    </dict>',
        '</dict>',
        '</plist>',
        '',
    ]
    return "\n".join(lines)


def write_atlas(frames, plist_path):
    """Writes <name>.png beside <name>.plist; returns the frame rectangles."""
    atlas, rects = pack(frames)
    png_path = os.path.splitext(plist_path)[0] + ".png"
    save_png(atlas, png_path)
    with open(plist_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(plist_text(rects, os.path.basename(png_path), atlas.size))
    return rects
