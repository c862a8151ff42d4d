"""A saved icon as the readers of Linux desktops decode it.

Writes the test icons with reader_icons, then decodes the saved one with
GdkPixbuf (file managers' thumbnails, image viewers), Qt's image reader,
Pillow and ImageMagick. Each must give the drawn colour with full opacity for
every opaque pixel and full transparency wherever the background colour was.

Usage: check_desktop_readers.py READER_ICONS WORK_FOLDER
"""

import os
import subprocess
import sys

CONVERT = "convert-im6.q16"


def expected(folder):
    """(x, y) -> (r, g, b, transparent) of the picture that was written."""
    want = {}
    with open(os.path.join(folder, "expected.txt")) as f:
        for line in f:
            x, y, r, g, b, t = map(int, line.split())
            want[(x, y)] = (r, g, b, t == 1)
    assert len(want) == 1024, len(want)
    return want


def rows_to_pixels(width, height, data, stride, channels):
    """RGBA tuples keyed by (x, y) from raw rows."""
    assert (width, height) == (32, 32), (width, height)
    out = {}
    for y in range(height):
        for x in range(width):
            i = y * stride + x * channels
            r, g, b = data[i], data[i + 1], data[i + 2]
            a = data[i + 3] if channels == 4 else 255
            out[(x, y)] = (r, g, b, a)
    return out


def gdk_pixbuf(path):
    import gi

    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf

    pb = GdkPixbuf.Pixbuf.new_from_file(path)
    return rows_to_pixels(pb.get_width(), pb.get_height(), pb.get_pixels(),
                          pb.get_rowstride(), pb.get_n_channels())


def qt(path, reader_icons):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    text = subprocess.run([reader_icons, "qt-decode", path], check=True, env=env,
                          capture_output=True, text=True).stdout
    out = {}
    for line in text.splitlines():
        x, y, r, g, b, a = map(int, line.split())
        out[(x, y)] = (r, g, b, a)
    assert len(out) == 1024, len(out)
    return out


def pillow(path):
    from PIL import Image

    im = Image.open(path)
    assert im.format == "ICO", im.format
    rgba = im.convert("RGBA")
    return rows_to_pixels(rgba.width, rgba.height, rgba.tobytes(), rgba.width * 4, 4)


def imagemagick(path):
    data = subprocess.run([CONVERT, path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    assert len(data) == 32 * 32 * 4, len(data)
    return rows_to_pixels(32, 32, data, 32 * 4, 4)


def compare(name, got, want):
    """Problems of one reader's decoding, at most a few."""
    problems = []
    for (x, y), (r, g, b, transparent) in sorted(want.items(), key=lambda kv: kv[0][::-1]):
        gr, gg, gb, ga = got[(x, y)]
        if transparent:
            ok = ga == 0
            what = "transparent"
        else:
            ok = ga == 255 and (gr, gg, gb) == (r, g, b)
            what = f"opaque ({r}, {g}, {b})"
        if not ok:
            problems.append(f"{name}: pixel ({x}, {y}) reads ({gr}, {gg}, {gb}, alpha {ga}), "
                            f"want {what}")
    return problems


def main():
    reader_icons, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    subprocess.run([reader_icons, "write", folder], check=True)
    want = expected(folder)
    saved = os.path.join(folder, "saved.ico")
    readers = [
        ("GdkPixbuf", lambda: gdk_pixbuf(saved)),
        ("Qt", lambda: qt(saved, reader_icons)),
        ("Pillow", lambda: pillow(saved)),
        ("ImageMagick", lambda: imagemagick(saved)),
    ]
    failures = []
    for name, decode in readers:
        problems = compare(name, decode(), want)
        print(f"{name}: {'ok' if not problems else f'{len(problems)} pixels wrong'}")
        failures += problems[:5]
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
