"""The contact sheet (every image and atlas frame with its name, and a sample line of
every bitmap font) and the outline check (boards framed by the outline rules)."""
import os
import re

from PIL import Image, ImageDraw, ImageFont

from . import board_preview
from .raster import save_png

LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SHEET_W = 2000
THUMB = 250          # largest thumbnail side; smaller pictures are shown at full size
PAD = 14
BG = (44, 36, 70, 255)


def _checker(size, a=(92, 84, 120), b=(74, 66, 100), step=8):
    img = Image.new("RGBA", size, a + (255,))
    d = ImageDraw.Draw(img)
    for y in range(0, size[1], step):
        for x in range(0, size[0], step):
            if (x // step + y // step) % 2:
                d.rectangle([x, y, x + step - 1, y + step - 1], fill=b + (255,))
    return img


def read_plist(path):
    """(texture file, [(name, x, y, w, h)]) from one of our format-2 plists."""
    text = open(path, encoding="utf-8").read()
    frames = re.findall(r"<key>([^<]+\.png)</key>\s*<dict>\s*<key>frame</key>\s*"
                        r"<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>", text)
    tex = re.search(r"<key>textureFileName</key>\s*<string>([^<]+)</string>", text).group(1)
    return tex, [(n, int(x), int(y), int(w), int(h)) for n, x, y, w, h in frames]


def read_fnt(path):
    info = {"chars": {}}
    for line in open(path, encoding="utf-8"):
        tag, _, rest = line.partition(" ")
        kv = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', rest))
        kv = {k: v.strip('"') for k, v in kv.items()}
        if tag == "common":
            info["lineHeight"] = int(kv["lineHeight"])
            info["base"] = int(kv["base"])
        elif tag == "page":
            info["page"] = os.path.join(os.path.dirname(path), kv["file"])
        elif tag == "char":
            info["chars"][int(kv["id"])] = {k: int(v) for k, v in kv.items()}
    return info


def render_text(fnt_path, text):
    """Lays out text with a .fnt the way a bitmap-font label does: pen at xoffset,
    glyph top at yoffset below the line top, advance by xadvance."""
    info = read_fnt(fnt_path)
    page = Image.open(info["page"]).convert("RGBA")
    width = sum(info["chars"][ord(ch)]["xadvance"] for ch in text if ord(ch) in info["chars"]) + 20
    out = Image.new("RGBA", (max(1, width), info["lineHeight"]), (0, 0, 0, 0))
    pen = 0
    for ch in text:
        g = info["chars"].get(ord(ch))
        if g is None:
            continue
        if g["width"] > 0 and g["height"] > 0:
            glyph = page.crop((g["x"], g["y"], g["x"] + g["width"], g["y"] + g["height"]))
            out.alpha_composite(glyph, (pen + g["xoffset"], g["yoffset"]))
        pen += g["xadvance"]
    return out


class Flow:
    """Places tiles left to right, top to bottom, on a growing page."""

    def __init__(self):
        self.tiles = []
        self.x = PAD
        self.y = PAD
        self.row_h = 0

    def heading(self, text):
        self.newline()
        self.tiles.append(("heading", text, (PAD, self.y)))
        self.y += 44

    def newline(self):
        if self.row_h:
            self.y += self.row_h + PAD
        self.x, self.row_h = PAD, 0

    def add(self, img, label):
        w = max(img.size[0], int(ImageFont.truetype(LABEL_FONT, 13).getlength(label)) + 6)
        h = img.size[1] + 22
        if self.x + w > SHEET_W - PAD:
            self.newline()
        self.tiles.append(("tile", (img, label), (self.x, self.y)))
        self.x += w + PAD
        self.row_h = max(self.row_h, h)

    def render(self):
        self.newline()
        page = Image.new("RGBA", (SHEET_W, self.y + PAD), BG)
        draw = ImageDraw.Draw(page)
        small = ImageFont.truetype(LABEL_FONT, 13)
        big = ImageFont.truetype(BOLD_FONT, 26)
        for kind, content, (x, y) in self.tiles:
            if kind == "heading":
                draw.text((x, y + 6), content, font=big, fill=(255, 224, 240, 255))
                continue
            img, label = content
            page.alpha_composite(_checker(img.size), (x, y))
            page.alpha_composite(img, (x, y))
            draw.text((x, y + img.size[1] + 4), label, font=small, fill=(235, 235, 245, 255))
        return page


def _thumb(img, limit=THUMB):
    w, h = img.size
    if max(w, h) <= limit:
        return img, ""
    k = limit / float(max(w, h))
    return img.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS), " (%dx%d)" % (w, h)


def contact_sheet(resources, out_path):
    flow = Flow()
    folders = ["loading", "main", "stage", "game", "grid", "gameresult"]
    atlas_pngs = set()
    plists = []
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(resources, folder))):
            if name.endswith(".plist"):
                tex, _ = read_plist(os.path.join(resources, folder, name))
                atlas_pngs.add(os.path.join(folder, tex))
                plists.append(os.path.join(folder, name))
    font_pages = set()
    fnts = []
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(resources, folder))):
            if name.endswith(".fnt"):
                fnts.append(os.path.join(folder, name))
                font_pages.add(os.path.join(folder, os.path.basename(read_fnt(
                    os.path.join(resources, folder, name))["page"])))
    for folder in folders:
        flow.heading("%s/" % folder)
        for name in sorted(os.listdir(os.path.join(resources, folder))):
            rel = os.path.join(folder, name)
            if not name.endswith((".png", ".jpg")) or rel in atlas_pngs or rel in font_pages:
                continue
            img = Image.open(os.path.join(resources, rel)).convert("RGBA")
            thumb, note = _thumb(img)
            flow.add(thumb, rel + note if note else "%s %dx%d" % (rel, img.size[0], img.size[1]))
    for rel in plists:
        flow.heading("atlas %s" % rel)
        tex, frames = read_plist(os.path.join(resources, rel))
        page = Image.open(os.path.join(resources, os.path.dirname(rel), tex)).convert("RGBA")
        for name, x, y, w, h in frames:
            frame = page.crop((x, y, x + w, y + h))
            thumb, note = _thumb(frame, 420)
            flow.add(thumb, "%s %dx%d" % (name, w, h))
    flow.heading("bitmap fonts")
    for rel in fnts:
        path = os.path.join(resources, rel)
        # a font with letters shows words, the number fonts their digits
        words = ' id=%d ' % ord("a") in open(path).read()
        sample = render_text(path, "Colour sweep! Nice one 3-14" if words else "0123456789 -/ 12/90 3-14")
        flow.add(sample, rel)
        flow.newline()
    save_png(flow.render(), out_path)


# Boards that exercise every outline case: a full board, a plus, a notch with a one-column
# bridge, islands and diagonal touches.
CHECK_BOARDS = [
    ("full board", ["11111111"] * 9),
    ("plus", ["00111100", "00111100", "00111100", "11111111", "11111111", "11111111",
              "00111100", "00111100", "00111100"]),
    ("notch and bridge", ["11100111", "11100111", "11111111", "11011011", "00010000", "00010000",
                          "11111111", "11111111", "11000011"]),
    ("islands and rings", ["10000001", "01011010", "00111100", "11101111", "10101101",
                           "11100111", "00000000", "01110101", "01010111"]),
]


def outline_check(resources, out_path):
    names = [n for n in os.listdir(os.path.join(resources, "grid"))
             if n.startswith(("outer-", "inner-"))]
    images = {"grid/" + n: Image.open(os.path.join(resources, "grid", n)).convert("RGBA") for n in names}
    g1 = Image.open(os.path.join(resources, "grid", "grid_1.png")).convert("RGBA")
    g2 = Image.open(os.path.join(resources, "grid", "grid_2.png")).convert("RGBA")
    bg = Image.open(os.path.join(resources, "game", "bg.jpg")).convert("RGBA")

    def cell(r, c, code):
        if code == 0:
            return None
        return g1 if (r + c) % 2 == 0 else g2

    tiles = []
    for title, rows in CHECK_BOARDS:
        m = [[int(ch) for ch in row] for row in rows]
        crop = bg.crop((36 - 40, 269 - 40, 36 + 728 + 40, 269 + 819 + 40))
        tiles.append((title, board_preview.compose(m, images, cell, margin=40, background=crop)))
    tw, th = tiles[0][1].size
    page = Image.new("RGBA", (tw * 2 + 30, (th + 40) * 2 + 10), BG)
    draw = ImageDraw.Draw(page)
    font = ImageFont.truetype(BOLD_FONT, 24)
    for i, (title, img) in enumerate(tiles):
        x = 10 + (i % 2) * (tw + 10)
        y = 10 + (i // 2) * (th + 40)
        draw.text((x, y), title, font=font, fill=(255, 224, 240, 255))
        page.alpha_composite(img, (x, y + 32))
    save_png(page, out_path)
