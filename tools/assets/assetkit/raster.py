"""Turning drawings into pixels and writing image files byte-for-byte reproducibly."""
import io
import os
import subprocess

from PIL import Image

RSVG = "rsvg-convert"


def render_svg(svg_text, width, height):
    """Renders an SVG document to an RGBA image of exactly width x height pixels."""
    result = subprocess.run(
        [RSVG, "--format=png", "--width=%d" % width, "--height=%d" % height],
        input=svg_text.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        raise RuntimeError("rsvg-convert failed: %s" % result.stderr.decode("utf-8", "replace"))
    img = Image.open(io.BytesIO(result.stdout))
    img.load()
    img = img.convert("RGBA")
    if img.size != (width, height):
        raise RuntimeError("rendered %s instead of %dx%d" % (img.size, width, height))
    return img


def _ensure_dir(path):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)


def clean_alpha(img):
    """Zeroes the colour of fully transparent pixels so that invisible noise never
    changes the bytes (and compresses better)."""
    img = img.convert("RGBA")
    r, g, b, a = img.split()
    mask = a.point(lambda v: 255 if v > 0 else 0)
    black = Image.new("RGBA", img.size, (0, 0, 0, 0))
    return Image.composite(img, black, mask)


def save_png(img, path):
    """PNG without any text, time or gamma chunk: the same pixels give the same bytes."""
    _ensure_dir(path)
    img = clean_alpha(img)
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    with open(path, "wb") as f:
        f.write(buf.getvalue())


def save_png_palette(img, path):
    """A PNG of at most 256 colours with alpha, dithered (libimagequant through Pillow):
    about a third of the full-colour file, with no banding a player would see. Used for
    the high-density versions, which only add to the download."""
    _ensure_dir(path)
    img = clean_alpha(img)
    palette = img.quantize(256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG)
    buf = io.BytesIO()
    palette.save(buf, format="PNG", optimize=True)
    with open(path, "wb") as f:
        f.write(buf.getvalue())


def high_density_path(rel):
    """"game/pause.png" -> "game/pause@2x.png", the name the game's texture cache looks for."""
    stem, ext = os.path.splitext(rel)
    return stem + "@2x" + ext


def save_jpg(img, path, quality=90):
    """Baseline JPEG without EXIF or comments; backgrounds only, so no alpha."""
    _ensure_dir(path)
    img = img.convert("RGB")
    buf = io.BytesIO()
    img.save(buf, format="JPEG", quality=quality, optimize=False, progressive=False, subsampling=0)
    with open(path, "wb") as f:
        f.write(buf.getvalue())
