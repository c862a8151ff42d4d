#!/usr/bin/python3
"""The benchmark job done with Pillow: centred square, area average (box
filter) to 32x32, a 32-bit .ico. A JPEG is decoded shrunk with draft(), to
no less than 256 pixels across the square, as tesmo-convert and ImageMagick
(jpeg:size) are allowed to.

  pillow_icon.py IN OUT.ico
  pillow_icon.py --batch OUTDIR IN...     (one process for many pictures)"""

import os
import sys

from PIL import Image


def icon(src, dst):
    im = Image.open(src)
    if im.format == "JPEG":
        im.draft("RGB", (256, 256))
    im = im.convert("RGBA")
    w, h = im.size
    side = min(w, h)
    left, top = (w - side) // 2, (h - side) // 2
    im = im.resize((32, 32), Image.Resampling.BOX, box=(left, top, left + side, top + side))
    im.save(dst, format="ICO", sizes=[(32, 32)], bitmap_format="bmp")


if sys.argv[1] == "--batch":
    out = sys.argv[2]
    for src in sys.argv[3:]:
        icon(src, os.path.join(out, os.path.splitext(os.path.basename(src))[0] + ".ico"))
else:
    icon(sys.argv[1], sys.argv[2])
