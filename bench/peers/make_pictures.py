#!/usr/bin/python3
"""Writes the peer benchmark's pictures into the folder given as the first
argument. Nothing is downloaded or committed: every picture is drawn here,
the same bytes on every run (fixed seed).

  make_pictures.py FOLDER           full sizes (24-megapixel JPEG, ...)
  make_pictures.py FOLDER --small   the same kinds, small, for tests

Pictures: photo.jpg (6000x4000, photo-like), alpha.png (4000x4000 RGBA),
screen.bmp (1920x1080), clip.gif (two frames, transparency), multi.ico
(16, 32, 48, 256), dot.png (1x1), strip.png (20000x100)."""

import random
import sys
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter

FULL = {
    "photo.jpg": (6000, 4000),
    "alpha.png": (4000, 4000),
    "screen.bmp": (1920, 1080),
    "clip.gif": (800, 600),
    "strip.png": (20000, 100),
}
SMALL = {
    "photo.jpg": (600, 400),
    "alpha.png": (401, 400),
    "screen.bmp": (192, 108),
    "clip.gif": (80, 61),
    "strip.png": (2000, 10),
}


def gradient(size, angle):
    g = Image.linear_gradient("L").rotate(angle, resample=Image.Resampling.BILINEAR, expand=False)
    return g.resize(size, Image.Resampling.BILINEAR)


def photo_like(size, seed, grain=18):
    """Smooth light, a few soft-edged objects and sensor grain: what a
    camera picture looks like to a decoder and a scaler."""
    rnd = random.Random(seed)
    w, h = size
    base = Image.merge("RGB", (gradient(size, 20), Image.radial_gradient("L").resize(size),
                               gradient(size, 200)))
    draw = ImageDraw.Draw(base)
    for _ in range(40):
        x, y = rnd.randrange(w), rnd.randrange(h)
        r = rnd.randrange(max(2, min(w, h) // 30), max(3, min(w, h) // 5))
        colour = tuple(rnd.randrange(256) for _ in range(3))
        if rnd.random() < 0.5:
            draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        else:
            draw.rectangle((x - r, y - r // 2, x + r, y + r // 2), fill=colour)
    base = base.filter(ImageFilter.GaussianBlur(max(1, min(w, h) // 800)))
    noise = Image.effect_noise(size, grain)
    return Image.merge("RGB", [ImageChops.add(c, noise, 1.0, -128) for c in base.split()])


def make(folder, small):
    folder.mkdir(parents=True, exist_ok=True)
    sizes = SMALL if small else FULL

    photo_like(sizes["photo.jpg"], 1).save(folder / "photo.jpg", quality=90)

    size = sizes["alpha.png"]
    alpha = Image.radial_gradient("L").resize(size).point(lambda v: 255 - v if v < 200 else 0)
    rgba = photo_like(size, 2, grain=6)
    rgba.putalpha(alpha)
    rgba.save(folder / "alpha.png")

    photo_like(sizes["screen.bmp"], 3, grain=0).save(folder / "screen.bmp")

    size = sizes["clip.gif"]
    frames = []
    for k in range(2):
        f = photo_like(size, 4 + k, grain=0).quantize(255)
        pal = f.getpalette()[: 255 * 3] + [0, 255, 0]
        f.putpalette(pal)
        d = ImageDraw.Draw(f)
        w, h = size
        d.ellipse((w // 4, h // 4, 3 * w // 4, 3 * h // 4), fill=255)  # transparent hole
        frames.append(f)
    frames[0].save(folder / "clip.gif", save_all=True, append_images=frames[1:], transparency=255,
                   duration=100, loop=0)

    icon = photo_like((256, 256), 6, grain=4).convert("RGBA")
    mask = Image.new("L", (256, 256), 0)
    ImageDraw.Draw(mask).ellipse((16, 16, 240, 240), fill=255)
    icon.putalpha(mask)
    icon.save(folder / "multi.ico", sizes=[(16, 16), (32, 32), (48, 48), (256, 256)],
              bitmap_format="bmp")

    Image.new("RGB", (1, 1), (200, 30, 90)).save(folder / "dot.png")

    size = sizes["strip.png"]
    photo_like(size, 7, grain=10).save(folder / "strip.png")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    make(Path(sys.argv[1]), "--small" in sys.argv[2:])
