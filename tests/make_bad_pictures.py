#!/usr/bin/python3
"""Writes the picture-import test corpus into the folder given as the only
argument: sound pictures and the broken, lying and hostile files a user
might throw at the importer. The unit tests run this and hold the expected
outcome of each file; nothing here is committed as a binary."""

import io
import os
import struct
import sys
import zlib

from PIL import Image


def chunk(kind, data, crc=None):
    c = zlib.crc32(kind + data) & 0xFFFFFFFF if crc is None else crc
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", c)


SIG = bytes([137, 80, 78, 71, 13, 10, 26, 10])


def png(width, height, rows, colour_type=2, depth=8, level=6, ihdr_crc=None, idat_size=1000):
    """A PNG from raw scan lines (each without its filter byte), its data
    split into IDAT chunks of `idat_size` bytes as encoders do."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    z = zlib.compress(raw, level)
    idats = b"".join(chunk(b"IDAT", z[i:i + idat_size]) for i in range(0, len(z), idat_size))
    return SIG + chunk(b"IHDR", ihdr, ihdr_crc) + idats + chunk(b"IEND", b"")


def noisy_rows(width, height):
    # Every byte differs, so the compressed stream cannot be cut anywhere harmless.
    return [bytes(((x * 7 + y * 13) ^ (x * y)) & 0xFF for x in range(width * 3))
            for y in range(height)]


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def bmp24(width, height, colour=(0, 0, 255)):
    stride = (width * 3 + 3) // 4 * 4
    row = bytes(colour[::-1]) * width + b"\x00" * (stride - width * 3)
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54)
    return head + info + pixels


def ico_entry(w, h, bits, size, offset):
    return struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bits, size, offset)


def ico_image_32(width, height, bgra):
    """A 32-bit icon image: header, colour plane, an all-zero mask."""
    info = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    mask = b"\x00" * ((width + 31) // 32 * 4 * height)
    return info + bytes(bgra) * (width * height) + mask


def main(folder):
    os.makedirs(folder, exist_ok=True)
    good = png(40, 60, noisy_rows(40, 60), level=0)
    write(folder, "good.png", good)
    ihdr_end = 8 + 25
    idat_data_at = ihdr_end + 8
    write(folder, "trunc_in_signature.png", good[:5])
    write(folder, "trunc_in_header.png", good[:20])
    write(folder, "trunc_before_idat_data.png", good[:idat_data_at])
    write(folder, "trunc_mid_idat.png", good[:idat_data_at + (len(good) - idat_data_at) // 2])
    write(folder, "trunc_no_iend.png", good[:-12])
    write(folder, "bad_crc_header.png", png(4, 4, noisy_rows(4, 4), ihdr_crc=0x12345678))
    write(folder, "zero_by_zero.png", png(0, 0, []))
    # 70,000 pixels wide, 2 high: only the two middle columns are red.
    wide = 70000
    row = bytearray(b"\x00\x00\xff" * wide)
    mid = (wide - 2) // 2
    row[mid * 3:(mid + 2) * 3] = b"\xff\x00\x00" * 2
    write(folder, "wide_70000.png", png(wide, 2, [bytes(row)] * 2, level=9))
    write(folder, "claims_70000_square.png",
          SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", 70000, 70000, 8, 2, 0, 0, 0)) +
          chunk(b"IDAT", zlib.compress(b"\x00" * 100)) + chunk(b"IEND", b""))
    # Decompression bombs: a few hundred kilobytes that inflate to 64 MB (within
    # the limits, imported row by row) and a header far beyond them.
    side = 8000
    comp = zlib.compressobj(9)
    zrow = b"\x00" + b"\x80" * side
    body = b"".join(comp.compress(zrow) for _ in range(side)) + comp.flush()
    write(folder, "bomb_64mp.png",
          SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)) +
          chunk(b"IDAT", body) + chunk(b"IEND", b""))
    write(folder, "bomb_400mp.png",
          SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 0, 0, 0, 0)) +
          chunk(b"IDAT", body) + chunk(b"IEND", b""))

    photo = Image.frombytes("RGB", (160, 120), bytes(
        ((x * 37) ^ (y * 11) ^ (x * y)) & 0xFF for y in range(120) for x in range(160 * 3)))
    buf = io.BytesIO()
    photo.save(buf, "JPEG", quality=95)
    jpeg = buf.getvalue()
    write(folder, "photo.jpg", jpeg)
    write(folder, "jpeg_named.png", jpeg)
    write(folder, "png_named.jpg", good)
    write(folder, "trunc_half.jpg", jpeg[:len(jpeg) // 2])
    write(folder, "empty.png", b"")
    write(folder, "empty.jpg", b"")
    write(folder, "x.png", SIG[:7])

    gif = Image.new("P", (40, 40), 1)
    gif.putpalette([255, 0, 0, 0, 0, 255] + [0] * 762)
    for y in range(40):
        for x in range(20):
            gif.putpixel((x, y), 0)
    buf = io.BytesIO()
    gif.save(buf, "GIF", transparency=0)
    g = buf.getvalue()
    write(folder, "half_transparent.gif", g)
    write(folder, "corrupt.gif", g[:20] + b"\x55" * (len(g) - 20))

    # Icons that lie in their directory.
    img16 = ico_image_32(16, 16, (0, 255, 0, 255))  # opaque green, alpha used
    head = struct.pack("<HHH", 0, 1, 1)
    write(folder, "ico_offset_past_end.ico", head + ico_entry(16, 16, 32, len(img16), 100000) + img16)
    write(folder, "ico_count_too_big.ico",
          struct.pack("<HHH", 0, 1, 200) + ico_entry(16, 16, 32, len(img16), 22) + img16)
    write(folder, "ico_claims_256.ico", head + ico_entry(256, 256, 32, len(img16), 22) + img16)
    write(folder, "ico_size_past_end.ico", head + ico_entry(16, 16, 32, 999999, 22) + img16[:600])

    b = bytearray(bmp24(8, 8))
    b[28:30] = struct.pack("<H", 7)
    write(folder, "bogus_depth.bmp", bytes(b))
    b = bytearray(bmp24(8, 8))
    b[18:26] = struct.pack("<ii", 100000, 100000)
    write(folder, "huge.bmp", bytes(b))
    write(folder, "trunc_rows.bmp", bmp24(8, 8)[:54 + 3 * 24])

    os.makedirs(os.path.join(folder, "folder.png"), exist_ok=True)
    fifo = os.path.join(folder, "fifo.png")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)


if __name__ == "__main__":
    main(sys.argv[1])
