#!/usr/bin/python3
"""Rebuilds every asset of the game into Resources/ from the sources in art/, then the
contact sheet docs/assets.png and the outline check docs/outline-check.png.

Usage: build.py [--only images|atlases|fonts|sounds|sheet] ...
"""
import argparse
import os
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path[:0] = [HERE, os.path.join(ROOT, "art")]

from assetkit import atlas, raster  # noqa: E402

RESOURCES = os.path.join(ROOT, "Resources")
DOCS = os.path.join(ROOT, "docs")
WORKERS = max(2, min(8, os.cpu_count() or 2))


def _as_image(drawing):
    return drawing.render() if hasattr(drawing, "render") else drawing


def build_images():
    import catalogue
    items = sorted(catalogue.images().items())

    def one(item):
        rel, make = item
        img = _as_image(make())
        out = os.path.join(RESOURCES, rel)
        if rel.endswith(".jpg"):
            raster.save_jpg(img, out)
        else:
            raster.save_png(img, out)
        return rel, img.size

    with ThreadPoolExecutor(WORKERS) as pool:
        for rel, size in pool.map(one, items):
            print("  %-36s %dx%d" % (rel, size[0], size[1]))


def build_atlases():
    import catalogue
    for rel, frames in sorted(catalogue.atlases().items()):
        with ThreadPoolExecutor(WORKERS) as pool:
            imgs = list(pool.map(lambda f: (f[0], _as_image(f[1]())), frames))
        imgs = [(name, raster.clean_alpha(img)) for name, img in imgs]
        rects = atlas.write_atlas(imgs, os.path.join(RESOURCES, rel))
        print("  %-36s %d frames" % (rel, len(rects)))


def build_fonts():
    import fonts
    from assetkit import bmfont
    for rel, style in sorted(fonts.FONTS.items()):
        bmfont.write_font(os.path.join(RESOURCES, rel), style)
        print("  %s" % rel)


def build_sounds():
    import sounds
    from assetkit import synth
    for name, recipe in sorted(sounds.SOUNDS.items()):
        seconds = synth.write_mp3(os.path.join(RESOURCES, "music", name), recipe())
        print("  music/%-30s %.2f s" % (name, seconds))


def build_sheet():
    from assetkit import sheet
    sheet.contact_sheet(RESOURCES, os.path.join(DOCS, "assets.png"))
    sheet.outline_check(RESOURCES, os.path.join(DOCS, "outline-check.png"))
    print("  docs/assets.png, docs/outline-check.png")


STEPS = [("images", build_images), ("atlases", build_atlases), ("fonts", build_fonts),
         ("sounds", build_sounds), ("sheet", build_sheet)]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--only", action="append", choices=[s for s, _ in STEPS])
    args = parser.parse_args()
    for name, step in STEPS:
        if args.only and name not in args.only:
            continue
        print("%s:" % name)
        step()


if __name__ == "__main__":
    main()
