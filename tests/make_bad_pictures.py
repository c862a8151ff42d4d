#!/usr/bin/python3
"""Writes the picture-import test corpus into the folder given as the only
argument: sound pictures and the broken, lying and hostile files a user
might throw at the importer. The unit tests run this and hold the expected
outcome of each file; the short fuzz run replays the whole corpus under a
memory and a time limit; bench/bad_files.sh prints what each file costs.
Nothing here is committed as a binary.

The hostile files come in classes:
- work multiplied by the file's own structure: an icon whose 200 directory
  entries all point at one PNG that fails, a JPEG that repeats one scan
  3,000 times and one that splits its coefficients into 63 scans;
- memory from what a header claims: a 54-byte BMP, a 500-byte progressive
  JPEG, a 1 KB run-length BMP and an interlaced PNG in an icon, each
  claiming some 40 megapixels;
- PNG text chunks: a thousand compressed text chunks of 780 KB each;
- leftover memory: pictures whose pixels are missing, which must come out
  in a stated colour (or be refused), never as whatever memory held."""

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


def jpeg_marker(code, payload):
    return bytes([0xFF, code]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_entropy(bits):
    """A string of '0'/'1' as entropy-coded bytes: padded with ones, every
    0xFF byte stuffed with a zero."""
    bits += "1" * (-len(bits) % 8)
    out = bytearray()
    for i in range(0, len(bits), 8):
        b = int(bits[i:i + 8], 2)
        out.append(b)
        if b == 0xFF:
            out.append(0)
    return bytes(out)


def zero_progressive_head(width, height, components):
    """What the progressive JPEGs of all-zero blocks below begin with: the
    start, a quantisation table, the frame (each component 1x1 sampled, table
    0) and two Huffman tables (DC 0: category 0 coded "0"; AC 0: EOB14 (0xE0)
    "0", EOB0 "10"). Returns it with the count of blocks a component has and
    a scan header's component list naming every component with tables 0."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    head = b"\xff\xd8" + jpeg_marker(0xDB, b"\x00" + b"\x01" * 64)
    sof = struct.pack(">BHHB", 8, height, width, components)
    sof += b"".join(struct.pack(">BBB", c + 1, 0x11, 0) for c in range(components))
    head += jpeg_marker(0xC2, sof)
    head += jpeg_marker(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    head += jpeg_marker(0xC4, b"\x10" + bytes([1, 1] + [0] * 14) + b"\xe0\x00")
    all_components = bytes([components]) + b"".join(bytes([c + 1, 0x00]) for c in range(components))
    return head, blocks, all_components


def progressive_jpeg(width, height, components, ac_scans, dc_bytes=None):
    """A progressive JPEG whose blocks are all zero: quantisation and Huffman
    tables, one DC scan (every block's difference in category 0, a one-bit
    code), then AC scans of the first component, one for each (first, last)
    coefficient band in `ac_scans`, that skip every block with end-of-band
    runs of 32,767 blocks. `dc_bytes` cuts the DC scan's data short (and
    leaves out the end marker)."""
    head, blocks, dc_sos = zero_progressive_head(width, height, components)
    head += jpeg_marker(0xDA, dc_sos + b"\x00\x00\x00")
    dc = b"\x00" * ((blocks * components + 7) // 8)
    if dc_bytes is not None:
        return head + dc[:dc_bytes]
    runs = jpeg_entropy(("0" + "1" * 14) * ((blocks + 32766) // 32767))
    ac = b"".join(jpeg_marker(0xDA, bytes([1, 1, 0, first, last, 0])) + runs
                  for first, last in ac_scans)
    return head + dc + ac + b"\xff\xd9"


class BitWriter:
    """Deflate's bit order: fields from their lowest bit, Huffman codes from
    their highest."""

    def __init__(self):
        self.out = bytearray()
        self.bits = 0  # bits used in the last byte of out

    def field(self, value, count):
        for i in range(count):
            self._bit((value >> i) & 1)

    def code(self, text):
        for ch in text:
            self._bit(ch == "1")

    def zeros(self, count):
        """`count` zero bits, quickly."""
        while count and self.bits:
            self._bit(0)
            count -= 1
        self.out += bytes(count // 8)
        for _ in range(count % 8):
            self._bit(0)

    def _bit(self, b):
        if self.bits == 0:
            self.out.append(0)
        self.out[-1] |= b << self.bits
        self.bits = (self.bits + 1) % 8


def canonical_codes(lengths):
    """Canonical Huffman codes ({symbol: "bits"}) for {symbol: length}."""
    codes, code, previous = {}, 0, 0
    for length, symbol in sorted((l, s) for s, l in lengths.items()):
        code <<= length - previous
        previous = length
        codes[symbol] = format(code, f"0{length}b")
        code += 1
    return codes


def zlib_constant(value, count):
    """A zlib stream of `count` bytes all equal to `value`, made by hand at
    deflate's highest ratio: one dynamic block whose length 258 and distance 1
    have one-bit codes, so each 258 bytes take two zero bits. Generated at
    once, whatever its size (zlib itself would take seconds)."""
    lit = {value: 2, 256: 2, 285: 1}
    lengths = [lit.get(i, 0) for i in range(286)] + [1]  # the one distance code
    # The code lengths, run-length coded: 17 repeats 3-10 zeros, 18 11-138.
    runs, i = [], 0
    while i < len(lengths):
        j = i
        while j < len(lengths) and lengths[j] == lengths[i]:
            j += 1
        n = j - i
        if lengths[i] == 0:
            while n >= 11:
                take = min(n, 138)
                runs.append((18, take - 11, 7))
                n -= take
            if n >= 3:
                runs.append((17, n - 3, 3))
                n = 0
        runs.extend((lengths[i], 0, 0) for _ in range(n))
        i = j
    used = sorted({sym for sym, _, _ in runs})
    cl_lengths = dict(zip(used, {3: [2, 2, 1], 4: [2, 2, 2, 2]}[len(used)]))
    cl_codes, lit_codes = canonical_codes(cl_lengths), canonical_codes(lit)
    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
    w = BitWriter()
    w.field(1, 1)  # the last block
    w.field(2, 2)  # dynamic Huffman codes
    w.field(286 - 257, 5)
    w.field(1 - 1, 5)
    w.field(19 - 4, 4)
    for sym in order:
        w.field(cl_lengths.get(sym, 0), 3)
    for sym, extra, extra_bits in runs:
        w.code(cl_codes[sym])
        w.field(extra, extra_bits)
    matches, rest = divmod(count - 1, 258)
    w.code(lit_codes[value])
    assert lit_codes[285] == "0"
    w.zeros(2 * matches)  # code "0" for length 258, code "0" for distance 1
    for _ in range(rest):
        w.code(lit_codes[value])
    w.code(lit_codes[256])
    a = (1 + count * value) % 65521
    b = (count + value * count * (count + 1) // 2) % 65521
    return b"\x78\x01" + bytes(w.out) + struct.pack(">I", (b << 16) | a)


def png_constant(width, height, colour_type, depth, value, interlace=0):
    """A PNG whose image data, filter bytes included, is `value` throughout
    (4: every row Paeth-filtered), in IDAT chunks of 1 MiB."""
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour_type]
    def stored(w, h):
        return h * (1 + (w * channels * depth + 7) // 8) if w and h else 0
    if interlace:
        total = sum(stored((width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy)
                    for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                                           (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)))
    else:
        total = stored(width, height)
    z = zlib_constant(value, total)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    idats = b"".join(chunk(b"IDAT", z[i:i + (1 << 20)]) for i in range(0, len(z), 1 << 20))
    return SIG + chunk(b"IHDR", ihdr) + idats + chunk(b"IEND", b"")


def jpeg_every_scan_a_new_bit(width, height, components, pad_to=0):
    """A progressive JPEG whose blocks are all zero, in the most scans that
    each bring a new bit: for all components a DC scan of all but the last
    bit and one that refines it, then for each component an AC scan (1-63)
    of all but 12 bits and 12 scans refining one bit each: 15 scans per
    component, each a pass over every block and its 63 coefficients. Comment
    segments pad it to `pad_to` bytes (a larger file may hold more
    coefficients in memory). It decodes to mid grey, 128."""
    head, blocks, all_components = zero_progressive_head(width, height, components)
    # DC: category 0 ("0") for every block, then a zero correction bit for each.
    dc_bits = b"\x00" * ((blocks * components + 7) // 8)
    scans = jpeg_marker(0xDA, all_components + b"\x00\x00\x01") + dc_bits
    scans += jpeg_marker(0xDA, all_components + b"\x00\x00\x10") + dc_bits
    # AC: end-of-band runs of 32,767 blocks, the same in the first scan and in
    # the refining ones (no coefficient is ever non-zero, so nothing is corrected).
    runs = jpeg_entropy(("0" + "1" * 14) * ((blocks + 32766) // 32767))
    for c in range(components):
        for ah, al in [(0, 12)] + [(k + 1, k) for k in range(11, -1, -1)]:
            scans += jpeg_marker(0xDA, bytes([1, c + 1, 0x00, 1, 63, (ah << 4) | al])) + runs
    padding = b""
    room = pad_to - len(head) - len(scans) - 2
    while room > 4:
        take = min(room - 4, 65533)
        padding += jpeg_marker(0xFE, b"c" * take)
        room -= take + 4
    return head + padding + scans + b"\xff\xd9"


def png_rgb_rows(width, height, idat_size, interlace=0):
    """A stored (uncompressed) RGB PNG whose rows all differ, so that every
    row's arrival can be seen; its image data in IDAT chunks of idat_size."""
    rows = [bytes(((x * 7 + y * 31) ^ (x >> 2)) & 0xFF for x in range(width * 3))
            for y in range(height)]
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, interlace)
    z = zlib.compress(b"".join(b"\x00" + r for r in rows), 0)
    idats = b"".join(chunk(b"IDAT", z[i:i + idat_size]) for i in range(0, len(z), idat_size))
    return SIG + chunk(b"IHDR", ihdr) + idats + chunk(b"IEND", b"")


def png_rgba(width, height, pixels, interlace):
    """An RGBA PNG of pixels[y][x] = (r, g, b, a), interlaced (Adam7) or not."""
    def raw(rows):
        return b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in rows)
    if not interlace:
        data = raw(pixels)
    else:
        data = b""
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                               (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
            rows = [[pixels[y][x] for x in range(x0, width, dx)] for y in range(y0, height, dy)]
            if rows and rows[0]:
                data += raw(rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 1 if interlace else 0)
    return SIG + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(data, 0)) + chunk(b"IEND", b"")


def hostile(folder):
    side = 6324
    # ---- work multiplied by the file's own structure ----
    # 200 directory entries, all pointing at one PNG that claims 6324 x 6324
    # and breaks at once (an invalid deflate block), then a small image.
    failing = (SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", b"\x78\x9c\xff\xff\xff\xff") + chunk(b"IEND", b""))
    entries = 200
    at = 6 + 16 * (entries + 1)
    small = ico_image_32(16, 16, (0, 0, 255, 255))  # opaque red, alpha used
    directory = b"".join(ico_entry(0, 0, 32, len(failing), at) for _ in range(entries))
    directory += ico_entry(16, 16, 32, len(small), at + len(failing))
    write(folder, "ico_200_entries_one_failing_png.ico",
          struct.pack("<HHH", 0, 1, entries + 1) + directory + failing + small)
    write(folder, "png_breaks_at_once.png", failing)
    # One AC scan repeated 3,000 times over 262,144 blocks.
    write(folder, "jpeg_3000_scans.jpg", progressive_jpeg(4096, 4096, 1, [(1, 63)] * 3000))
    # 63 AC scans of one coefficient each: each new, but more than any encoder makes.
    write(folder, "jpeg_63_band_scans.jpg",
          progressive_jpeg(2048, 2048, 1, [(k, k) for k in range(1, 64)]))
    # As encoders make them: the bands 1-5 and 6-63, decoded.
    write(folder, "jpeg_two_band_scans.jpg", progressive_jpeg(2048, 2048, 1, [(1, 5), (6, 63)]))

    # ---- memory from what a header claims ----
    write(folder, "bmp_claims_6324.bmp",
          b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) +
          struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 0, 0, 0, 0))
    write(folder, "jpeg_progressive_claims.jpg", progressive_jpeg(side, side, 3, [], dc_bytes=24))
    # Run-length rows: a few runs, then a jump far up; 1 KB in all.
    runs = (b"\xff\x01" * 24 + b"\x00\x00") * 8 + b"\x00\x02\x00\xff" * 40 + b"\x00\x01"
    palette = b"".join(bytes([i, 255 - i, i // 2, 0]) for i in range(256))
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(runs), 0, 0, 256, 0)
    write(folder, "bmp_rle_claims.bmp",
          b"BM" + struct.pack("<IHHI", 14 + 40 + 1024 + len(runs), 0, 0, 14 + 40 + 1024) +
          info + palette + runs)
    # An interlaced 6300 x 6300 PNG inside an icon whose data holds one row
    # of the first pass.
    wide = 6300
    pass1 = b"\x00" + b"\x40\x80\xc0\xff" * ((wide + 7) // 8)
    interlaced = (SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", wide, wide, 8, 6, 0, 0, 1)) +
                  chunk(b"IDAT", zlib.compress(pass1)) + chunk(b"IEND", b""))
    write(folder, "ico_interlaced_png_claims.ico",
          struct.pack("<HHH", 0, 1, 1) + ico_entry(0, 0, 32, len(interlaced), 22) + interlaced)

    # PNGs claiming 10954 x 10954 at 8 and at 3 bytes a pixel (960 and 360 MB
    # of image data) whose data holds one row: the rows that never came are
    # the background colour, which costs their fitting and no inflating.
    big = 10954
    for name, colour_type, depth, pixel in (("png_claims_960mb_holds_one_row.png", 6, 16, 8),
                                            ("png_claims_360mb_holds_one_row.png", 2, 8, 3)):
        ihdr = struct.pack(">IIBBBBB", big, big, depth, colour_type, 0, 0, 0)
        row = b"\x00" + b"\x40" * (big * pixel)
        write(folder, name, SIG + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(row, 9)) +
              chunk(b"IEND", b""))

    # ---- work beyond what the file's size allows ----
    # PNG image data that is all there, every row Paeth-filtered (its bytes
    # all 4), at deflate's highest ratio: 16-bit RGBA 8192 x 8192 (537 MB of
    # data in 520 KB), the same interlaced at 8000 x 8000, and RGB 1,000,000 x
    # 120 (360 MB). Each took 1.6 to 2.8 s within the old limit on its data.
    write(folder, "png_rgba16_paeth_8192.png", png_constant(8192, 8192, 6, 16, 4))
    write(folder, "png_rgba16_interlaced_8000.png", png_constant(8000, 8000, 6, 16, 4, 1))
    write(folder, "png_rgb_1000000x120.png", png_constant(1_000_000, 120, 2, 8, 4))
    # Progressive JPEGs whose 15 scans per component each bring a new bit,
    # padded so that their coefficients fit the memory budget: grey 10954 x
    # 10954 (2.4 MB) and YCbCr 6000 x 6000 (2.2 MB), which took 1.6 s each;
    # and grey 7500 x 7500 (0.7 MB), whose coefficients' memory is well within
    # its allowance but not the work of its scans.
    write(folder, "jpeg_15_scans_grey_10954.jpg", jpeg_every_scan_a_new_bit(10954, 10954, 1, 2_400_000))
    write(folder, "jpeg_15_scans_ycbcr_6000.jpg", jpeg_every_scan_a_new_bit(6000, 6000, 3, 2_200_000))
    write(folder, "jpeg_15_scans_grey_7500.jpg", jpeg_every_scan_a_new_bit(7500, 7500, 1, 700_000))

    # ---- PNG text chunks ----
    text = chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"\x00" * 800000, 9))
    small_png = png(8, 8, noisy_rows(8, 8))
    ihdr_end = 8 + 25
    write(folder, "png_text_chunks.png", small_png[:ihdr_end] + text * 1000 + small_png[ihdr_end:])
    write(folder, "png_no_text_chunks.png", small_png)

    # ---- leftover memory: missing pixels ----
    # A BMP whose pixel offset lies far past its end, with bytes after the
    # header that are not its pixels.
    info = struct.pack("<IiiHHIIiiII", 40, 64, 64, 1, 24, 0, 64 * 64 * 3, 0, 0, 0, 0)
    write(folder, "bmp_offset_past_end.bmp",
          b"BM" + struct.pack("<IHHI", 54 + 600, 0, 0, 0xFFFFFF00) + info + b"\x00\x00\xff" * 200)
    # A GIF whose one frame covers the screen and breaks off after a few
    # rows: red and blue pixels, the screen's background colour green.
    gif = Image.new("P", (64, 64), 1)
    gif.putpalette([255, 0, 0, 0, 0, 255, 0, 255, 0] + [0] * 759)
    for y in range(64):
        for x in range(64):
            gif.putpixel((x, y), ((x * 7 + y * 13) ^ (x * y)) % 3 % 2)
    buf = io.BytesIO()
    gif.save(buf, "GIF", interlace=False, background=2, optimize=False)
    g = buf.getvalue()
    data_at = g.index(b"\x2c\x00\x00\x00\x00\x40\x00\x40\x00") + 10  # after the image descriptor
    # Cut in the second data block: the first block's rows arrive whole.
    write(folder, "gif_cut_in_frame.gif", g[:data_at + 1 + 256 + 50])
    write(folder, "gif_cut_in_first_row.gif", g[:data_at + 1 + 40])
    # LZW minimum code size 12: no GIF can have it.
    write(folder, "gif_lzw_code_size_12.gif", g[:data_at] + b"\x0c" + g[data_at + 1:])

    # ---- damaged pictures: every row that arrived counts ----
    # 32 rows of 1,201 bytes in one IDAT chunk, cut at 20 % and 30 %: six
    # and nine rows arrive whole.
    whole = png_rgb_rows(400, 32, 1 << 20)
    write(folder, "png_rows_whole.png", whole)
    write(folder, "png_cut_20.png", whole[:len(whole) * 20 // 100])
    write(folder, "png_cut_30.png", whole[:len(whole) * 30 // 100])
    # The same pixels interlaced and not, and the interlaced file cut short.
    pixels = [[((x * 29) & 255, (y * 17) & 255, ((x ^ y) * 5) & 255, (x * y * 3) & 255)
               for x in range(37)] for y in range(29)]
    write(folder, "png_not_interlaced.png", png_rgba(37, 29, pixels, False))
    interlaced = png_rgba(37, 29, pixels, True)
    write(folder, "png_interlaced.png", interlaced)
    write(folder, "png_interlaced_cut.png", interlaced[:len(interlaced) * 2 // 3])
    # Under 8 KB of image data, cut in the middle: 19 of 40 rows arrive.
    short = png_rgb_rows(30, 40, 1 << 20)
    write(folder, "png_short_whole.png", short)
    write(folder, "png_short_cut.png", short[:len(short) // 2])


# ---- BMP and GIF of every kind the decoders take, and hostile pictures
# that must still decode, each with its expected pixels (folder "variants":
# NAME.bmp, .gif, .png, .ico or .jpg beside NAME.expect, which holds the
# width and height as 32-bit little-endian numbers, then every pixel as
# 0x00BBGGRR, row by row from the top). The expectations are worked out
# here, independently of the decoders.

BACKGROUND = (0x00, 0x63, 0xB1)  # the import's background colour, as R, G, B


def over_background(r, g, b, a):
    return tuple((c * a + k * (255 - a) + 127) // 255 for c, k in zip((r, g, b), BACKGROUND))


def widen(value, bits):
    """A channel of `bits` bits to 8 bits: narrower ones repeat their bits,
    wider ones keep their top 8."""
    if bits == 0:
        return 0
    if bits >= 8:
        return value >> (bits - 8)
    out, shift = 0, 8 - bits
    while shift > -bits:
        out |= value << shift if shift >= 0 else value >> -shift
        shift -= bits
    return out & 0xFF


def expect_file(width, height, rgb_rows):
    """rgb_rows: height rows (top first) of width (r, g, b) tuples."""
    out = struct.pack("<II", width, height)
    for row in rgb_rows:
        out += b"".join(struct.pack("<I", r | (g << 8) | (b << 16)) for r, g, b in row)
    return out


def bmp_file(width, height, bits, stored_rows, compression=0, palette=b"", info_size=40,
             masks=None, colours=0, gap=0, top_down=False, masks_after=b""):
    """stored_rows: the rows as stored (bottom row first unless top_down),
    unpadded; run-length data as one row."""
    stride = (width * bits + 31) // 32 * 4
    if compression in (1, 2):
        data = b"".join(stored_rows)
    else:
        data = b"".join(r + b"\x00" * (stride - len(r)) for r in stored_rows)
    h = -height if top_down else height
    if info_size == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", info_size, width, h, 1, bits, compression, len(data),
                           2835, 2835, colours, 0)
        if info_size > 40:
            info += struct.pack("<IIII", *(masks or (0, 0, 0, 0)))
            info += b"\x00" * (info_size - len(info))
    body = info + masks_after + palette
    offset = 14 + len(body) + gap
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + body + b"\x00" * gap + data


def pack_indices(values, bits):
    acc, n, out = 0, 0, bytearray()
    for v in values:
        acc, n = (acc << bits) | v, n + bits
        while n >= 8:
            out.append((acc >> (n - 8)) & 0xFF)
            n -= 8
    if n:
        out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)


def variants(folder):
    folder = os.path.join(folder, "variants")
    os.makedirs(folder, exist_ok=True)

    def put(name, data, width, height, rows):
        write(folder, name, data)
        write(folder, name.rsplit(".", 1)[0] + ".expect", expect_file(width, height, rows))

    colours = [((i * 37) & 255, (i * 91 + 40) & 255, (255 - i * 13) & 255) for i in range(256)]

    def palette(n, entry=4):
        return b"".join(bytes([b, g, r]) + (b"\x00" if entry == 4 else b"")
                        for r, g, b in colours[:n])

    # Palette pictures: 1, 4 and 8 bits, bottom-up and top-down, the old
    # 12-byte header with 3-byte palette entries, and a palette shorter than
    # the indexes (those pixels are transparent: the background colour).
    for bits, w, h in ((1, 13, 5), (4, 7, 6), (8, 9, 4)):
        index = [[(x * 3 + y * 5) % (1 << bits) for x in range(w)] for y in range(h)]
        rows = [[colours[i] for i in r] for r in index]
        stored = [pack_indices(r, bits) for r in reversed(index)]
        put(f"bmp_palette_{bits}.bmp", bmp_file(w, h, bits, stored, palette=palette(1 << bits)),
            w, h, rows)
        put(f"bmp_palette_{bits}_top_down.bmp",
            bmp_file(w, h, bits, [pack_indices(r, bits) for r in index],
                     palette=palette(1 << bits), top_down=True), w, h, rows)
        put(f"bmp_palette_{bits}_old_header.bmp",
            bmp_file(w, h, bits, stored, palette=palette(1 << bits, 3), info_size=12), w, h, rows)
    index = [[(x + 2 * y) % 7 for x in range(6)] for y in range(3)]
    put("bmp_palette_short.bmp",
        bmp_file(6, 3, 8, [bytes(r) for r in reversed(index)], palette=palette(4), colours=4),
        6, 3, [[colours[i] if i < 4 else BACKGROUND for i in r] for r in index])

    # 24 and 32 bits (a 32-bit pixel's fourth byte is not alpha here).
    rnd = __import__("random").Random(11)
    pix = [[(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for x in range(7)]
           for y in range(3)]
    put("bmp_24.bmp", bmp_file(7, 3, 24, [b"".join(bytes([b, g, r]) for r, g, b in row)
                                           for row in reversed(pix)]), 7, 3, pix)
    put("bmp_24_top_down.bmp", bmp_file(7, 3, 24, [b"".join(bytes([b, g, r]) for r, g, b in row)
                                                   for row in pix], top_down=True), 7, 3, pix)
    put("bmp_32.bmp", bmp_file(7, 3, 32, [b"".join(bytes([b, g, r, 9]) for r, g, b in row)
                                           for row in reversed(pix)]), 7, 3, pix)
    # The pixels behind a gap after the headers; an offset pointing into the
    # headers is ignored.
    put("bmp_24_gap.bmp", bmp_file(7, 3, 24, [b"".join(bytes([b, g, r]) for r, g, b in row)
                                               for row in reversed(pix)], gap=10), 7, 3, pix)
    inside = bytearray(bmp_file(7, 3, 24, [b"".join(bytes([b, g, r]) for r, g, b in row)
                                          for row in reversed(pix)]))
    inside[10:14] = struct.pack("<I", 20)
    put("bmp_24_offset_in_header.bmp", bytes(inside), 7, 3, pix)
    # A file cut in its second stored row: the rest reads as zero bytes (black).
    cut = bmp_file(7, 3, 24, [b"".join(bytes([b, g, r]) for r, g, b in row) for row in reversed(pix)])
    cut = cut[:54 + 24 + 6]
    put("bmp_24_cut.bmp", cut, 7, 3, [[(0, 0, 0)] * 7, [pix[1][0], pix[1][1]] + [(0, 0, 0)] * 5,
                                       pix[2]])

    # 16 bits: 5-5-5 without masks, 5-6-5 and 4-4-4 with; white must stay white.
    values = [[(x * 4099 + y * 7919) & 0xFFFF for x in range(6)] for y in range(3)]
    values[0][0] = 0xFFFF
    for name, masks in (("555", (0x7C00, 0x03E0, 0x001F)), ("565", (0xF800, 0x07E0, 0x001F)),
                        ("444", (0x0F00, 0x00F0, 0x000F))):
        def channel(v, m):
            shift = (m & -m).bit_length() - 1
            return widen((v & m) >> shift, bin(m).count("1"))
        rows = [[tuple(channel(v, m) for m in masks) for v in r] for r in values]
        stored = [b"".join(struct.pack("<H", v) for v in r) for r in reversed(values)]
        if name == "555":
            put("bmp_16_555.bmp", bmp_file(6, 3, 16, stored), 6, 3, rows)
        else:
            put(f"bmp_16_{name}.bmp",
                bmp_file(6, 3, 16, stored, compression=3, masks_after=struct.pack("<III", *masks)),
                6, 3, rows)
    # 32-bit masks: blue-green-red order, 10-bit channels (their top 8 bits),
    # and alpha from a version-4 header, drawn over the background colour.
    words = [[rnd.randrange(1 << 32) for x in range(5)] for y in range(2)]
    stored = [b"".join(struct.pack("<I", v) for v in r) for r in reversed(words)]
    put("bmp_32_masks_reversed.bmp",
        bmp_file(5, 2, 32, stored, compression=3,
                 masks_after=struct.pack("<III", 0xFF, 0xFF00, 0xFF0000)),
        5, 2, [[(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) for v in r] for r in words])
    put("bmp_32_masks_10bit.bmp",
        bmp_file(5, 2, 32, stored, compression=3,
                 masks_after=struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x000003FF)),
        5, 2, [[((v >> 22) & 0xFF, (v >> 12) & 0xFF, (v >> 2) & 0xFF) for v in r] for r in words])
    put("bmp_32_alpha.bmp",
        bmp_file(5, 2, 32, stored, compression=3, info_size=108,
                 masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
        5, 2, [[over_background((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24) for v in r]
               for r in words])

    # Run-length pictures: runs, absolute runs, the end of a row, a jump,
    # the end of the picture; whatever is never drawn is the background.
    c = colours
    rle8 = (b"\x03\x05" + b"\x00\x03\x01\x02\x03\x00" + b"\x00\x00" +  # stored row 0
            b"\x00\x02\x02\x01" +                                     # jump 2 right, 1 row on
            b"\x02\x07" + b"\x00\x00" +                               # stored row 2 ends
            b"\x0a\x09" + b"\x00\x01")                                # stored row 3, cut; end
    put("bmp_rle8.bmp", bmp_file(8, 4, 8, [rle8], compression=1, palette=palette(256)), 8, 4,
        [[c[9]] * 8,
         [BACKGROUND] * 2 + [c[7], c[7]] + [BACKGROUND] * 4,
         [BACKGROUND] * 8,
         [c[5], c[5], c[5], c[1], c[2], c[3], BACKGROUND, BACKGROUND]])
    rle4 = b"\x05\x12" + b"\x00\x03\x34\x50" + b"\x00\x00" + b"\x04\x67" + b"\x00\x01"
    put("bmp_rle4.bmp", bmp_file(9, 3, 4, [rle4], compression=2, palette=palette(16)), 9, 3,
        [[BACKGROUND] * 9,
         [c[6], c[7], c[6], c[7]] + [BACKGROUND] * 5,
         [c[1], c[2], c[1], c[2], c[1], c[3], c[4], c[5], BACKGROUND]])

    # A jump that moves down keeps its column: three pixels, a jump of two
    # columns and one row, then one pixel, which lands in column 5.
    rle8_column = b"\x03\x01" + b"\x00\x02\x02\x01" + b"\x01\x0c" + b"\x00\x01"
    put("bmp_rle8_jump_keeps_column.bmp",
        bmp_file(8, 8, 8, [rle8_column], compression=1, palette=palette(256)), 8, 8,
        [[BACKGROUND] * 8] * 6 +
        [[BACKGROUND] * 5 + [c[12]] + [BACKGROUND] * 2] +
        [[c[1]] * 3 + [BACKGROUND] * 5])
    # Jumps to the right without end: 8.5 million of them carry the column
    # far past any int. Whatever follows in that row is dropped; the next
    # row starts at column 0 again (34 MB, hostile).
    for name, compression, bits, threes, sevens, five in (
            ("bmp_rle8_endless_jumps.bmp", 1, 8, b"\x03", b"\x07", b"\x05"),
            ("bmp_rle4_endless_jumps.bmp", 2, 4, b"\x33", b"\x77", b"\x55")):
        endless = (b"\x02" + threes + b"\x00\x02\xff\x00" * 8_500_000 + b"\x04" + sevens +
                   b"\x00\x00" + b"\x01" + five + b"\x00\x01")
        put(name, bmp_file(8, 2, bits, [endless], compression=compression,
                           palette=palette(1 << bits)), 8, 2,
            [[c[5]] + [BACKGROUND] * 7,
             [c[3], c[3]] + [BACKGROUND] * 6])

    # 16-bit PNG: every grey value once (scaled to 8 bits, rounded, as libpng
    # scales: high byte plus a correction from the low one), and RGBA drawn
    # over the background colour.
    def scale16(v):
        hi, lo = v >> 8, v & 0xFF
        return hi + (((lo - hi + 128) * 65535) >> 24)

    def png16(width, height, colour_type, samples):
        raw = b"".join(b"\x00" + b"".join(struct.pack(">H", v) for v in row) for row in samples)
        ihdr = struct.pack(">IIBBBBB", width, height, 16, colour_type, 0, 0, 0)
        return SIG + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")

    grey = [[y * 256 + x for x in range(256)] for y in range(256)]
    put("png_16_grey.png", png16(256, 256, 0, grey), 256, 256,
        [[(scale16(v),) * 3 for v in row] for row in grey])
    rgba = [[rnd.randrange(65536) for _ in range(4 * 40)] for _ in range(30)]
    put("png_16_rgba.png", png16(40, 30, 6, rgba), 40, 30,
        [[over_background(*(scale16(v) for v in row[4 * x:4 * x + 4])) for x in range(40)]
         for row in rgba])

    # GIF: a frame smaller than the screen over the background colour, with
    # and without a transparent colour; a local colour table; interlaced rows.
    table = b"".join(bytes(col) for col in colours[:16])

    def lzw(indices, size=4):
        """Every pixel a literal code behind a clear code: the code width never grows."""
        clear, width = 1 << size, size + 1
        acc, n, out = 0, 0, bytearray()
        for code in [x for i in indices for x in (clear, i)] + [clear + 1]:
            acc |= code << n
            n += width
            while n >= 8:
                out.append(acc & 0xFF)
                acc >>= 8
                n -= 8
        if n:
            out.append(acc & 0xFF)
        blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255])
                          for i in range(0, len(out), 255))
        return bytes([size]) + blocks + b"\x00"

    def gif_file(sw, sh, background, frame, transparent=None, local=None, interlace=False):
        left, top, w, h, index = frame
        head = b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x80 | 0x33, background, 0) + table
        if transparent is not None:
            head += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
        flags = (0x83 if local else 0) | (0x40 if interlace else 0)
        order = list(range(h))
        if interlace:
            order = (list(range(0, h, 8)) + list(range(4, h, 8)) + list(range(2, h, 4)) +
                     list(range(1, h, 2)))
        data = [index[y][x] for y in order for x in range(w)]
        return (head + b"\x2c" + struct.pack("<HHHHB", left, top, w, h, flags) + (local or b"") +
                lzw(data) + b"\x3b")

    def gif_expect(sw, sh, fill, frame, transparent=None, table_colours=colours):
        left, top, w, h, index = frame
        rows = [[fill] * sw for _ in range(sh)]
        for y in range(h):
            for x in range(w):
                if left + x < sw and top + y < sh:
                    i = index[y][x]
                    rows[top + y][left + x] = BACKGROUND if i == transparent else table_colours[i]
        return rows

    index = [[(x * 3 + y * 7) % 16 for x in range(6)] for y in range(5)]
    frame = (3, 2, 6, 5, index)
    put("gif_small_frame.gif", gif_file(12, 9, 4, frame), 12, 9, gif_expect(12, 9, colours[4], frame))
    put("gif_small_frame_transparent.gif", gif_file(12, 9, 4, frame, transparent=2), 12, 9,
        gif_expect(12, 9, BACKGROUND, frame, transparent=2))
    local = list(reversed(colours[:16]))
    put("gif_local_table.gif",
        gif_file(6, 5, 0, (0, 0, 6, 5, index), local=b"".join(bytes(col) for col in local)),
        6, 5, gif_expect(6, 5, colours[0], (0, 0, 6, 5, index), table_colours=local))
    tall = [[(x + y * 5) % 16 for x in range(5)] for y in range(19)]
    put("gif_interlaced.gif", gif_file(5, 19, 0, (0, 0, 5, 19, tall), interlace=True), 5, 19,
        gif_expect(5, 19, colours[0], (0, 0, 5, 19, tall)))
    # A frame reaching past the screen is cut at its edge.
    put("gif_frame_past_screen.gif", gif_file(6, 4, 1, (2, 1, 6, 5, index)), 6, 4,
        gif_expect(6, 4, colours[1], (2, 1, 6, 5, index)))

    # A PNG with one side chunk of 12 MB between its header and its image
    # data (hostile: fed to libpng in pieces it cost time as the square of
    # the chunk's size), and one whose 2 MB text chunk stands between two of
    # its image data chunks: both are their few pixels.
    sw, sh = 7, 5
    side_pixels = [[((x * 40) & 255, (y * 60) & 255, (x * y * 9) & 255) for x in range(sw)]
                   for y in range(sh)]
    side_data = zlib.compress(b"".join(b"\x00" + b"".join(bytes(p) for p in row)
                                       for row in side_pixels))
    side_head = SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", sw, sh, 8, 2, 0, 0, 0))
    put("png_side_chunk_12mb.png",
        side_head + chunk(b"prVt", b"\x5a" * (12 << 20)) + chunk(b"IDAT", side_data) +
        chunk(b"IEND", b""), sw, sh, side_pixels)
    half = len(side_data) // 2
    put("png_text_between_image_data.png",
        side_head + chunk(b"IDAT", side_data[:half]) +
        chunk(b"tEXt", b"Comment\x00" + b"t" * (2 << 20)) + chunk(b"IDAT", side_data[half:]) +
        chunk(b"IEND", b""), sw, sh, side_pixels)

    # The budget's cases above, small enough to be within it: 16-bit RGBA
    # data of zeros (every pixel transparent) and a progressive JPEG of 15
    # scans per component (mid grey).
    put("png_rgba16_zeros_512.png", png_constant(512, 512, 6, 16, 0), 512, 512,
        [[BACKGROUND] * 512] * 512)
    put("jpeg_15_scans_ycbcr_256.jpg", jpeg_every_scan_a_new_bit(256, 256, 3), 256, 256,
        [[(128, 128, 128)] * 256] * 256)

    # Icons whose larger images are damaged PNGs (each at its own place in the
    # file, each breaking at once) and whose one sound image is a small
    # 24-bit bitmap with a mask: giving up on the PNG images must leave the
    # bitmap to be taken. Masked pixels have colour 0: the background shows.
    bw, bh = 13, 9
    pixels = [[((x * 19) & 255, (y * 29) & 255, ((x + y) * 11) & 255) for x in range(bw)]
              for y in range(bh)]
    masked = [[(x * 3 + y) % 5 == 0 for x in range(bw)] for y in range(bh)]
    stride = (bw * 3 + 3) // 4 * 4
    mask_stride = (bw + 31) // 32 * 4
    colour_plane = b"".join(
        b"".join(b"\x00\x00\x00" if masked[y][x] else bytes(pixels[y][x][::-1]) for x in range(bw))
        + b"\x00" * (stride - bw * 3) for y in reversed(range(bh)))
    mask_plane = b"".join(
        pack_indices([1 if masked[y][x] else 0 for x in range(bw)], 1).ljust(mask_stride, b"\x00")
        for y in reversed(range(bh)))
    bitmap = (struct.pack("<IiiHHIIiiII", 40, bw, 2 * bh, 1, 24, 0, 0, 0, 0, 0, 0) +
              colour_plane + mask_plane)
    damaged = (SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", 256, 256, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", b"\x78\x9c\xff\xff\xff\xff") + chunk(b"IEND", b""))
    for count in (20, 5000):
        at = 6 + 16 * (count + 1)
        directory = b"".join(ico_entry(0, 0, 32, len(damaged), at + k * len(damaged))
                             for k in range(count))
        directory += ico_entry(bw, bh, 24, len(bitmap), at + count * len(damaged))
        put(f"ico_{count}_damaged_pngs_and_a_bitmap.ico",
            struct.pack("<HHH", 0, 1, count + 1) + directory + damaged * count + bitmap, bw, bh,
            [[BACKGROUND if masked[y][x] else pixels[y][x] for x in range(bw)] for y in range(bh)])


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

    hostile(folder)
    variants(folder)

    os.makedirs(os.path.join(folder, "folder.png"), exist_ok=True)
    fifo = os.path.join(folder, "fifo.png")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)


if __name__ == "__main__":
    main(sys.argv[1])
