#!/usr/bin/python3
"""Draws Tesmo's pictures: toolbar and tool buttons, the colour spectrum and the
application icon.

Everything is drawn pixel by pixel at its final size (no smoothing), so the
pictures stay crisp when Qt shows them 1:1 or enlarged by a whole factor.

Run from anywhere:  /usr/bin/python3 scripts/draw_art.py [--sheet OUT.png]
The PNGs are committed; the build does not run this script.
"""

import argparse
import colorsys
import json
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BUTTONS = os.path.join(ROOT, "resources", "buttons")
PICTURES = os.path.join(ROOT, "resources", "pictures")
APP = os.path.join(ROOT, "resources", "app")
HELP_IMG = os.path.join(ROOT, "resources", "help", "img")

# Where the window shows each toolbar button and each tool button, for the
# help page's pictures: the window's own catalogue of its controls.
with open(os.path.join(ROOT, "resources", "catalogue.json"), encoding="utf-8") as f:
    CATALOGUE = json.load(f)
TOOLBAR_TOP = CATALOGUE["toolbar"]["top"]
TOOLBAR_LEFT = {c["picture"]: c["left"] for c in CATALOGUE["toolbar"]["commands"]}
TOOL_PLACE = {t["picture"]: (t["left"], t["top"]) for t in CATALOGUE["toolButtons"]["tools"]}


def rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return tuple(int(hexstr[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


# Palette shared by every picture, so the set reads as one family.
BANNER = rgb("404040")      # the dark band behind the toolbar
TILE = rgb("4B4B4B")        # toolbar button face, a shade above the banner
TILE_EDGE = rgb("5E5E5E")
INK = rgb("161616")         # outline of every toolbar glyph
PAPER = rgb("F6F6F2")
PAPER_SHADE = rgb("C9CCD2")
TEXT_LINE = rgb("9AA6BA")
BLUE = rgb("3A74D8")
BLUE_DARK = rgb("24509E")
SKY = rgb("5CC8FF")
SKY_DARK = rgb("2C7DB0")
YELLOW = rgb("FFD45A")
YELLOW_DARK = rgb("D99A22")
RED = rgb("E0483C")
RED_DARK = rgb("A42A22")
STEEL = rgb("DDE2EA")
STEEL_DARK = rgb("8E98A6")
BROWN = rgb("B57A3E")
BROWN_DARK = rgb("7E5128")
WOOD = rgb("F2CF98")
PINK = rgb("F29AB0")
BLACK = rgb("000000")
WHITE = rgb("FFFFFF")
CLEAR = (0, 0, 0, 0)


# ---------------------------------------------------------------------------
# Small pixel helpers on an RGBA layer.

class Layer:
    def __init__(self, w, h=None):
        self.img = Image.new("RGBA", (w, h or w), CLEAR)
        self.draw = ImageDraw.Draw(self.img)
        self.w, self.h = self.img.size

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.img.putpixel((int(x), int(y)), c)

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.img.getpixel((x, y))
        return CLEAR

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners included."""
        self.draw.rectangle((x0, y0, x1, y1), fill=c)

    def frame(self, x0, y0, x1, y1, c):
        self.draw.rectangle((x0, y0, x1, y1), outline=c)

    def poly(self, pts, c):
        self.draw.polygon(pts, fill=c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham line, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def hline(self, x0, x1, y, c):
        self.rect(x0, y, x1, y, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, y0, x, y1, c)

    def shade(self, test, c):
        """Colour every pixel whose centre passes test(x + .5, y + .5)."""
        for y in range(self.h):
            for x in range(self.w):
                if test(x + 0.5, y + 0.5):
                    self.put(x, y, c)

    def sprite(self, x0, y0, rows, colours):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.put(x0 + i, y0 + j, colours[ch])

    def outlined(self, ink, diagonal=True):
        """A copy with a one-pixel ink outline around every opaque pixel."""
        out = Layer(self.w, self.h)
        src = self.img.load()
        dst = out.img.load()
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for y in range(self.h):
            for x in range(self.w):
                if src[x, y][3]:
                    dst[x, y] = src[x, y]
                    continue
                for dx, dy in steps:
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < self.w and 0 <= ny < self.h and src[nx, ny][3]:
                        dst[x, y] = ink
                        break
        return out


def over(base, layer):
    base.img.alpha_composite(layer.img)
    return base


def ring_test(cx, cy, r0, r1, a0, a1):
    """Pixels between radii r0 and r1 whose angle (degrees, y down, clockwise
    from three o'clock) lies in [a0, a1]; a1 may exceed 360."""
    def test(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return a0 <= a <= a1 or a0 <= a + 360 <= a1
    return test


def triangle_test(p, q, r):
    def sign(a, b, c):
        return (a[0] - c[0]) * (b[1] - c[1]) - (b[0] - c[0]) * (a[1] - c[1])

    def test(x, y):
        pt = (x, y)
        d1, d2, d3 = sign(pt, p, q), sign(pt, q, r), sign(pt, r, p)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return test


def pencil(layer, tip, tail, half, colours=None):
    """A pencil lying from tip to tail, half as wide as `half`: graphite,
    sharpened wood, a yellow body with a darker flank, a steel band and a pink
    eraser.  Drawn by testing every pixel centre against the pencil's axis."""
    c = dict(lead=rgb("2A2A2A"), wood=WOOD, body=YELLOW, flank=YELLOW_DARK,
             band=STEEL, band_dark=STEEL_DARK, eraser=PINK)
    if colours:
        c.update(colours)
    tx, ty = tip
    ax, ay = tail[0] - tx, tail[1] - ty
    length = math.hypot(ax, ay)
    ux, uy = ax / length, ay / length
    cone = half * 1.9            # length of the sharpened end
    lead = cone * 0.4
    band0, band1 = length - half * 2.0, length - half * 1.2

    def colour_at(x, y):
        px, py = x - tx, y - ty
        u = px * ux + py * uy
        v = -px * uy + py * ux
        if u < 0 or u > length:
            return None
        if u < cone:
            if abs(v) > half * u / cone + 0.35:
                return None
            return c["lead"] if u < lead else c["wood"]
        if abs(v) > half:
            return None
        if u < band0:
            return c["flank"] if v > half * 0.34 else c["body"]
        if u < band1:
            return c["band_dark"] if v > half * 0.34 else c["band"]
        return c["eraser"]

    for y in range(layer.h):
        for x in range(layer.w):
            col = colour_at(x + 0.5, y + 0.5)
            if col:
                layer.put(x, y, col)


# ---------------------------------------------------------------------------
# Toolbar buttons, 48 x 48, on the dark banner.

def toolbar_tile():
    t = Layer(48)
    t.rect(0, 0, 47, 47, BANNER)
    # A quiet rounded face, so each button reads as a button without shouting.
    t.draw.rounded_rectangle((2, 2, 45, 45), radius=5, fill=TILE, outline=TILE_EDGE)
    return t


def toolbar_button(glyph):
    return over(toolbar_tile(), glyph.outlined(INK)).img.convert("RGB")


def page(g, x0, y0, x1, y1, lines=True, fold=0, fill=PAPER):
    """A sheet of paper, optionally with a folded top-right corner."""
    if fold:
        g.poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], fill)
        g.poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], PAPER_SHADE)
        g.line(x1 - fold, y0, x1 - fold, y0 + fold, STEEL_DARK)
        g.line(x1 - fold, y0 + fold, x1, y0 + fold, STEEL_DARK)
    else:
        g.rect(x0, y0, x1, y1, fill)
    if lines:
        for y in range(y0 + 5, y1 - 2, 4):
            right = x1 - 3 - (fold if y < y0 + fold + 2 else 0)
            g.hline(x0 + 3, right, y, TEXT_LINE)


def glyph_new():
    g = Layer(48)
    page(g, 13, 8, 36, 40, fold=8)
    # A sparkle at the corner: this page is fresh.
    spark = Layer(48)
    spark.vline(11, 4, 16, YELLOW)
    spark.hline(5, 17, 10, YELLOW)
    spark.rect(9, 8, 13, 12, YELLOW)
    spark.rect(10, 9, 12, 11, WHITE)
    over(g, spark.outlined(INK, diagonal=False))
    return g


def glyph_open():
    g = Layer(48)
    # Back of the folder with its tab.
    g.poly([(6, 10), (17, 10), (20, 14), (38, 14), (38, 38), (6, 38)], YELLOW_DARK)
    # A sheet peeking out.
    g.rect(11, 17, 34, 30, PAPER)
    for y in (20, 23, 26):
        g.hline(14, 31, y, TEXT_LINE)
    # The front flap, swung open towards the viewer.
    flap = Layer(48)
    flap.poly([(12, 22), (44, 22), (37, 39), (5, 39)], YELLOW)
    flap.hline(13, 42, 23, rgb("FFE9A8"))
    over(g, flap.outlined(INK, diagonal=False))
    return g


def glyph_save():
    g = Layer(48)
    # The disk, with its top-right corner cut.
    g.poly([(8, 8), (36, 8), (40, 12), (40, 40), (8, 40)], BLUE)
    g.rect(9, 38, 39, 39, BLUE_DARK)
    # Steel shutter with its window.
    g.rect(15, 8, 32, 19, STEEL)
    g.rect(15, 19, 32, 19, STEEL_DARK)
    g.rect(26, 10, 29, 17, BLUE_DARK)
    # Paper label.
    g.rect(13, 25, 35, 40, PAPER)
    for y in (29, 33):
        g.hline(16, 32, y, TEXT_LINE)
    g.rect(10, 35, 11, 37, BLUE_DARK)   # write-protect notch
    return g


def glyph_undo():
    g = Layer(48)
    # A thick hook: from the lower tail round the right side to the top, then
    # an arrow head pointing left.
    cx, cy = 27, 27
    g.shade(ring_test(cx, cy, 6.5, 12.5, 270, 450), SKY)
    g.rect(16, 15, 27, 20, SKY)                 # top run into the head
    g.rect(15, 34, 27, 39, SKY)                 # bottom tail
    g.shade(triangle_test((5.5, 17.5), (17.5, 6.5), (17.5, 28.5)), SKY)
    # Highlight along the upper edge of the stroke.
    g.hline(17, 27, 15, rgb("B8E8FF"))
    return g


def glyph_cut():
    g = Layer(48)
    # Blades: two tapered steel bars crossing at the pivot.
    g.poly([(15, 5), (18, 5), (30, 29), (26, 31)], STEEL)
    g.poly([(30, 5), (33, 5), (22, 31), (18, 29)], STEEL)
    g.line(17, 6, 28, 28, STEEL_DARK)
    g.line(31, 6, 20, 29, STEEL_DARK)
    handles = Layer(48)
    for cx in (16.5, 31.5):
        handles.shade(ring_test(cx, 36.5, 3.2, 7.2, 0, 360), RED)
    handles.rect(20, 29, 22, 31, RED)
    handles.rect(26, 29, 28, 31, RED)
    g2 = g.outlined(INK)
    over(g2, handles.outlined(INK))
    g2.rect(23, 21, 25, 23, STEEL_DARK)          # the pivot screw
    g2.put(24, 22, INK)
    return g2


def glyph_copy():
    g = Layer(48)
    page(g, 7, 6, 27, 32, fill=rgb("E3E6EC"))
    front = Layer(48)
    page(front, 19, 15, 40, 42)
    over(g, front.outlined(INK, diagonal=False))
    return g


def glyph_paste():
    g = Layer(48)
    g.draw.rounded_rectangle((7, 9, 34, 42), radius=2, fill=BROWN)
    g.rect(10, 13, 31, 39, BROWN_DARK)
    g.rect(11, 14, 31, 39, BROWN)
    clip = Layer(48)
    clip.rect(14, 5, 27, 12, STEEL)
    clip.rect(18, 3, 23, 6, STEEL)
    clip.hline(15, 26, 11, STEEL_DARK)
    over(g, clip.outlined(INK, diagonal=False))
    sheet = Layer(48)
    page(sheet, 21, 18, 41, 44)
    over(g, sheet.outlined(INK, diagonal=False))
    return g


def glyph_rotate():
    g = Layer(48)
    # A small picture in the middle: a tile with a triangle, to show a turn.
    g.rect(18, 18, 29, 29, PAPER)
    g.shade(triangle_test((19, 28), (19, 19), (28.5, 28)), BLUE)
    arrow = Layer(48)
    cx, cy = 24, 24
    # Clockwise sweep from nine o'clock over the top down to about four.
    arrow.shade(ring_test(cx, cy, 12.2, 17.2, 180, 385), SKY)
    # Head at the end of the sweep, pointing along the turn.
    end = math.radians(385)
    rm = 14.7
    bx, by = cx + rm * math.cos(end), cy + rm * math.sin(end)
    nx, ny = math.cos(end), math.sin(end)          # outward
    tx, ty = -math.sin(end), math.cos(end)         # clockwise tangent (y down)
    p1 = (bx + nx * 8.0, by + ny * 8.0)
    p2 = (bx - nx * 6.5, by - ny * 6.5)
    tip = (bx + tx * 10.0, by + ty * 10.0)
    arrow.shade(triangle_test(p1, p2, tip), SKY)
    gg = g.outlined(INK, diagonal=False)
    over(gg, arrow.outlined(INK))
    return gg


def glyph_mirror_lr():
    g = Layer(48)
    # The original on the left, its mirror image on the right (darker), and
    # the dashed axis between them.
    g.shade(triangle_test((20.5, 10.5), (20.5, 37.5), (6.5, 37.5)), SKY)
    g.shade(triangle_test((27.5, 10.5), (27.5, 37.5), (41.5, 37.5)), SKY_DARK)
    g2 = g.outlined(INK)
    for y in range(5, 44, 4):
        g2.rect(23, y, 24, y + 1, YELLOW)
    return g2


def glyph_mirror_tb():
    # The same drawing turned onto its side: the axis lies across.
    g = glyph_mirror_lr()
    g.img = g.img.transpose(Image.Transpose.TRANSPOSE)
    g.draw = ImageDraw.Draw(g.img)
    return g


def glyph_home():
    g = Layer(48)
    g.rect(32, 9, 36, 19, BROWN)                 # chimney
    g.shade(triangle_test((5.5, 24.5), (24.0, 6.0), (42.5, 24.5)), RED)
    g.hline(12, 36, 23, RED_DARK)
    g.rect(11, 24, 37, 41, rgb("F3E7C9"))        # wall
    g.rect(15, 29, 21, 41, BROWN)                # door
    g.put(20, 35, YELLOW)
    g.rect(26, 28, 33, 34, SKY)                  # window
    g.vline(29, 28, 34, PAPER)
    g.hline(26, 33, 31, PAPER)
    gg = g.outlined(INK)
    # A note for the maker's tune, tucked into the top-left corner.
    note = Layer(48)
    note.sprite(5, 3, [
        "...##.",
        "...###",
        "...#.#",
        "...#..",
        "...#..",
        ".###..",
        "####..",
        ".##...",
    ], {"#": YELLOW})
    over(gg, note.outlined(INK, diagonal=False))
    return gg


def glyph_help():
    g = Layer(48)
    g.rect(10, 6, 38, 42, BLUE)                  # cover
    g.rect(10, 6, 13, 42, BLUE_DARK)             # spine
    g.rect(14, 38, 38, 42, PAPER)                # page edges
    g.hline(15, 38, 40, PAPER_SHADE)
    g.rect(14, 6, 38, 7, rgb("5C92EA"))
    g.sprite(19, 12, [
        "..######..",
        ".########.",
        "###....###",
        "###....###",
        "......###.",
        ".....###..",
        "....###...",
        "....###...",
        "..........",
        "....###...",
        "....###...",
    ], {"#": WHITE})
    return g


TOOLBAR = {
    "help": glyph_help,
    "home_page": glyph_home,
    "undo": glyph_undo,
    "cut": glyph_cut,
    "copy": glyph_copy,
    "paste": glyph_paste,
    "save": glyph_save,
    "open": glyph_open,
    "new": glyph_new,
    "rotate": glyph_rotate,
    "mirror_left_right": glyph_mirror_lr,
    "mirror_top_bottom": glyph_mirror_tb,
}


# ---------------------------------------------------------------------------
# Tool buttons, 32 x 32, on the light green band.  The current-tool marker is
# a 5-pixel frame over the button, so every glyph keeps inside 6..25.

TOOL_FACE = rgb("F4F6F4")
TOOL_EDGE = rgb("2F6B2F")
TOOL_SHADE = rgb("C3CCC3")
TOOL_FILL = rgb("4C86E8")


def tool_tile():
    t = Layer(32)
    t.rect(0, 0, 31, 31, TOOL_EDGE)
    t.rect(1, 1, 30, 30, TOOL_SHADE)
    t.rect(1, 1, 29, 29, WHITE)
    t.rect(2, 2, 29, 29, TOOL_FACE)
    return t


def tool_button(glyph):
    return over(tool_tile(), glyph).img.convert("RGB")


def tool_pen():
    g = Layer(32)
    pencil(g, (6.2, 25.8), (26.5, 5.5), 3.1)
    g = g.outlined(BLACK, diagonal=False)
    return g


def tool_select():
    g = Layer(32)
    # Marching ants: dashes of two pixels, black and white in turn.
    x0, y0, x1, y1 = 6, 8, 25, 23
    perim = []
    perim += [(x, y0) for x in range(x0, x1 + 1)]
    perim += [(x1, y) for y in range(y0 + 1, y1 + 1)]
    perim += [(x, y1) for x in range(x1 - 1, x0 - 1, -1)]
    perim += [(x0, y) for y in range(y1 - 1, y0, -1)]
    for i, (x, y) in enumerate(perim):
        g.put(x, y, BLACK if (i // 2) % 2 == 0 else WHITE)
    return g


def tool_line():
    g = Layer(32)
    for d in (0, 1):
        g.line(7 + d, 24, 24 + d, 7, BLACK)
    g.rect(6, 23, 8, 25, BLACK)
    g.rect(23, 6, 25, 8, BLACK)
    return g


def tool_fill():
    g = Layer(32)
    # A bucket tipped to the right, paint running out of its mouth.
    body = Layer(32)
    body.poly([(7, 12), (16, 7), (21, 16), (12, 21)], STEEL)
    body.poly([(12, 21), (21, 16), (20, 17), (13, 21)], STEEL_DARK)
    body.line(16, 7, 21, 16, STEEL_DARK)
    body.line(9, 8, 13, 5, BLACK)                # handle
    body.line(13, 5, 16, 7, BLACK)
    g = body.outlined(BLACK, diagonal=False)
    paint = Layer(32)
    paint.poly([(17, 9), (21, 8), (24, 12), (24, 22), (22, 22), (21, 15)], TOOL_FILL)
    paint.rect(21, 22, 25, 24, TOOL_FILL)
    paint.rect(22, 25, 24, 25, TOOL_FILL)
    over(g, paint.outlined(rgb("1D3F7A"), diagonal=False))
    return g


def tool_rect(filled):
    g = Layer(32)
    g.rect(6, 8, 25, 23, BLACK)
    g.rect(8, 10, 23, 21, TOOL_FILL if filled else CLEAR)
    if not filled:
        g.img.paste(CLEAR, (8, 10, 24, 22))
    return g


def tool_ellipse(filled):
    g = Layer(32)
    cx, cy, rx, ry = 16.0, 16.0, 10.2, 8.2
    inside = [[((x + .5 - cx) / rx) ** 2 + ((y + .5 - cy) / ry) ** 2 <= 1
               for x in range(32)] for y in range(32)]

    def edge(x, y, k):
        """Inside, with a pixel outside within k steps across or down."""
        return inside[y][x] and any(
            not inside[y + dy][x + dx]
            for dx in range(-k, k + 1) for dy in range(-k, k + 1)
            if abs(dx) + abs(dy) <= k)

    for y in range(1, 31):
        for x in range(1, 31):
            if edge(x, y, 2):
                g.put(x, y, BLACK)
            elif filled and inside[y][x]:
                g.put(x, y, TOOL_FILL)
    return g


TOOLS = {
    "pen_tool": tool_pen,
    "selection_tool": tool_select,
    "line_tool": tool_line,
    "flood_fill_tool": tool_fill,
    "rectangle_tool": lambda: tool_rect(False),
    "filled_rectangle_tool": lambda: tool_rect(True),
    "ellipse_tool": lambda: tool_ellipse(False),
    "filled_ellipse_tool": lambda: tool_ellipse(True),
}


# ---------------------------------------------------------------------------
# The "other colours" picture: hues across, fading to grey downwards.

def spectrum():
    img = Image.new("RGB", (45, 45), (255, 255, 255))
    x0, y0, n = 2, 2, 41
    for j in range(n):
        t = j / (n - 1)                        # 0 at the top, 1 at the bottom
        for i in range(n):
            r, g, b = colorsys.hsv_to_rgb(i / n, 1.0, 1.0)
            grey = 0.5
            img.putpixel((x0 + i, y0 + j), tuple(
                int(round(255 * (c * (1 - t) + grey * t))) for c in (r, g, b)))
    return img


# ---------------------------------------------------------------------------
# Application icon: a pencil drawing on a small grid of cells.

HEART = [
    ".#.#.",
    "#####",
    "#####",
    ".###.",
    "..#..",
]

# Per size: sheet box (x0, y0, x1, y1), cell pitch, first heart cell (column,
# row), pencil tip, pencil tail, pencil half width.
APP_LAYOUT = {
    16: ((0, 4, 11, 15), 2, (0, 0), (9.5, 8.5), (15.0, 1.0), 1.5),
    22: ((0, 3, 18, 21), 3, (0, 1), (13.5, 8.5), (21.0, 1.0), 1.9),
    24: ((0, 5, 18, 23), 3, (0, 1), (13.5, 10.5), (23.0, 1.0), 2.0),
    32: ((0, 7, 24, 31), 4, (0, 1), (17.5, 14.5), (30.6, 1.4), 2.6),
}


def app_icon(size):
    """Native pixel drawing for the small sizes; the big ones are the 24- and
    32-pixel drawings enlarged by whole factors, which keeps every pixel square."""
    if size in (64, 128, 256):
        return app_icon(32).resize((size, size), Image.Resampling.NEAREST)
    if size == 48:
        return app_icon(24).resize((48, 48), Image.Resampling.NEAREST)
    (x0, y0, x1, y1), pitch, (hc, hr), tip, tail, half = APP_LAYOUT[size]
    g = Layer(size)
    # The sheet of cells: dark edge, white cells, light grid lines.
    g.rect(x0, y0, x1, y1, rgb("2E3440"))
    g.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE)
    grid = rgb("D3DBE6")
    if pitch > 2:
        for x in range(x0 + pitch, x1, pitch):
            g.vline(x, y0 + 1, y1 - 1, grid)
        for y in range(y0 + pitch, y1, pitch):
            g.hline(x0 + 1, x1 - 1, y, grid)
        cell = pitch - 1
    else:
        # Too small for lines: a faint checker marks the cells instead.
        for y in range(y0 + 1, y1, 2):
            for x in range(x0 + 1, x1, 2):
                if ((x - x0) // 2 + (y - y0) // 2) % 2:
                    g.rect(x, y, x + 1, y + 1, rgb("E4EAF2"))
        cell = 2
    # Painted cells: a small heart.
    for j, row in enumerate(HEART):
        for i, ch in enumerate(row):
            if ch == "#":
                x = x0 + 1 + (hc + i) * pitch
                y = y0 + 1 + (hr + j) * pitch
                g.rect(x, y, x + cell - 1, y + cell - 1, RED)
    # Grid lines between two painted cells take a light red, so the heart
    # reads as one shape and not as loose dots (crossings on the second pass).
    tint = rgb("F08A80")
    for _ in range(2):
        marks = []
        for y in range(y0 + 1, y1):
            for x in range(x0 + 1, x1):
                if g.get(x, y) != grid:
                    continue
                red = lambda dx, dy: g.get(x + dx, y + dy) in (RED, tint)
                if (red(-1, 0) and red(1, 0)) or (red(0, -1) and red(0, 1)):
                    marks.append((x, y))
        for x, y in marks:
            g.put(x, y, tint)
    # The pencil, its tip on the heart, its end out beyond the sheet.
    p = Layer(size)
    pencil(p, tip, tail, half)
    over(g, p.outlined(BLACK, diagonal=False))
    return g.img


# ---------------------------------------------------------------------------

def help_pictures(buttons):
    """Pictures for the help page built from the button pictures themselves:
    each button alone, the toolbar row on its banner and the tool buttons on
    their band, laid out as the window lays them out."""
    os.makedirs(HELP_IMG, exist_ok=True)
    for name, img in buttons.items():
        img.save(os.path.join(HELP_IMG, name + ".png"), optimize=True)
    bar = Image.new("RGB", (792, 64), BANNER[:3])
    for name, left in TOOLBAR_LEFT.items():
        bar.paste(buttons[name], (left, TOOLBAR_TOP))
    bar.save(os.path.join(HELP_IMG, "toolbar.png"), optimize=True)
    band = Image.new("RGB", (168, 80), rgb("80FF80")[:3])
    for name, (x, y) in TOOL_PLACE.items():
        band.paste(buttons[name], (x, y - 64))
    # The current-tool marker, a 5-pixel frame, on the pen.
    d = ImageDraw.Draw(band)
    for i in range(5):
        d.rectangle((8 + i, 8 + i, 39 - i, 39 - i), outline=(0x00, 0x80, 0x80))
    band.save(os.path.join(HELP_IMG, "tools.png"), optimize=True)


def contact_sheet(images, scale=4, cols=6, pad=4, bg=(40, 40, 40)):
    cell = max(max(i.size) for _, i in images) * scale + pad
    rows = (len(images) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cell + pad, rows * cell + pad), bg)
    for k, (_, im) in enumerate(images):
        big = im.convert("RGBA").resize((im.width * scale, im.height * scale),
                                        Image.Resampling.NEAREST)
        x, y = pad + (k % cols) * cell, pad + (k // cols) * cell
        sheet.paste(big, (x, y), big)
    return sheet


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--sheet", help="also write an enlarged contact sheet here")
    args = ap.parse_args()
    for d in (BUTTONS, PICTURES, APP):
        os.makedirs(d, exist_ok=True)

    made = []
    buttons = {}
    for name, fn in TOOLBAR.items():
        img = toolbar_button(fn())
        img.save(os.path.join(BUTTONS, name + ".png"), optimize=True)
        made.append((name, img))
        buttons[name] = img
    for name, fn in TOOLS.items():
        img = tool_button(fn())
        img.save(os.path.join(BUTTONS, name + ".png"), optimize=True)
        made.append((name, img))
        buttons[name] = img
    help_pictures(buttons)
    hues = spectrum()
    hues.save(os.path.join(PICTURES, "hues.png"), optimize=True)
    made.append(("hues", hues))
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        img = app_icon(size)
        img.save(os.path.join(APP, "tesmo-%d.png" % size), optimize=True)
        if size <= 64:
            made.append(("tesmo-%d" % size, img))

    if args.sheet:
        contact_sheet(made).save(args.sheet)


if __name__ == "__main__":
    main()
