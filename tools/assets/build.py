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

    makers = dict(items)

    def high(rel):
        drawing = makers[rel]()
        if not hasattr(drawing, "render"):
            sys.exit("%s: a high-density version needs a vector drawing" % rel)
        img = drawing.render(catalogue.HIGH_DENSITY_SCALE)
        base = _as_image(drawing).size
        if img.size != (base[0] * catalogue.HIGH_DENSITY_SCALE, base[1] * catalogue.HIGH_DENSITY_SCALE):
            sys.exit("%s: the high-density version is %dx%d, not twice %dx%d" % ((rel,) + img.size + base))
        out = raster.high_density_path(rel)
        raster.save_png_palette(img, os.path.join(RESOURCES, out))
        return out, img.size, os.path.getsize(os.path.join(RESOURCES, out))

    total = 0
    with ThreadPoolExecutor(WORKERS) as pool:
        for rel, size, nbytes in pool.map(high, catalogue.HIGH_DENSITY):
            total += nbytes
            print("  %-36s %dx%d  %d bytes" % (rel, size[0], size[1], nbytes))
    print("  high-density set: %d files, %d bytes" % (len(catalogue.HIGH_DENSITY), total))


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
    """Writes every sound, then decodes it as a player hears it and measures it: each
    effect's loudness and peak, and for the music the level on both sides of its loop
    point. A sound outside its figures stops the build."""
    import numpy as np
    import sounds
    from assetkit import synth
    ceiling = sounds.PEAK_DB           # the rule holds for the decoded file, as it is heard
    problems = []
    heard_levels = {}
    for name, recipe in sorted(sounds.SOUNDS.items()):
        sound = recipe()
        path = os.path.join(RESOURCES, "music", name)
        synth.write_mp3(path, sound)
        heard = synth.decode_mp3(path)
        seconds = heard.shape[0] / float(synth.RATE)
        pk = synth.db(synth.peak(heard))
        loud = synth.perceived(heard) if not sound.get("loop") else synth.db(synth.loudness(heard))
        heard_levels[name] = loud
        line = "  music/%-16s %6.2f s  loudness %6.1f %s  peak %6.1f dBFS" % (
            name, seconds, loud, "dBFS" if sound.get("loop") else "LUFS", pk)
        if pk > ceiling:
            problems.append("%s: peak %.1f dBFS above %.1f" % (name, pk, ceiling))
        if sound.get("loop"):
            edge = int(0.5 * synth.RATE)
            end, start = synth.mono(heard[-edge:]), synth.mono(heard[:edge])
            rms = lambda x: synth.db(np.sqrt(np.mean(x ** 2)))
            step = abs(float(synth.mono(heard[:1])[0] - synth.mono(heard[-1:])[0]))
            usual = float(np.median(np.abs(np.diff(synth.mono(heard)))))
            line += "\n  %-22s last 0.5 s %5.1f dBFS, first 0.5 s %5.1f dBFS, step at the seam %.4f (median step %.4f)" % (
                "", rms(end), rms(start), step, usual)
            if seconds < 60 or abs(rms(end) - rms(start)) > 3 or step > 20 * usual + 0.01:
                problems.append("%s: the loop is not seamless or shorter than 60 s" % name)
        elif name not in sounds.LEVELS:
            problems.append("%s: no level in the hierarchy" % name)
        elif abs(loud - sounds.LEVELS[name]) > 1.0:
            problems.append("%s: loudness %.1f LUFS, not %.1f" % (name, loud, sounds.LEVELS[name]))
        print(line)
    for louder, quieter, gap in sounds.HIERARCHY:
        if heard_levels[louder] - heard_levels[quieter] < gap:
            problems.append("%s is not %.1f LU louder than %s" % (louder, gap, quieter))
    if problems:
        sys.exit("sounds out of their levels:\n  " + "\n  ".join(problems))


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
