#!/usr/bin/env python3
"""Draws the viewer's artwork: the application icon (64 x 64 and 32 x 32, 256-colour PNG) and the
About window's title picture (600 x 250, 8-bit uncompressed bottom-up BMP).

Standard library only; the output is the same on every run. Run it from anywhere:
    python3 res/artwork/make_artwork.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

# ---------------------------------------------------------------------------------------------
# Palette: a few plain colours, then the terrain colours as height bands times hill shades.

BLACK, WHITE, PAPER, INK, INK_SHADOW, FRAME, OUTLINE = range(7)
PLAIN_COLOURS = [
    (0, 0, 0),
    (255, 255, 255),
    (246, 243, 234),  # light paper background
    (36, 51, 72),  # title ink
    (196, 200, 206),  # title shadow
    (176, 168, 150),  # thin frame lines
    (52, 58, 66),  # icon outline
]
TERRAIN_BASE = 16
BANDS = 48
SHADES = 5
SHADE_FACTORS = (0.62, 0.78, 0.92, 1.04, 1.15)

# Height (0..1) to colour: deep water, shallows, shore, lowland, upland, hills, rock, snow.
HYPSOMETRY = [
    (0.00, (38, 84, 140)),
    (0.18, (84, 140, 190)),
    (0.22, (196, 206, 150)),
    (0.35, (120, 170, 100)),
    (0.55, (170, 160, 95)),
    (0.72, (150, 110, 75)),
    (0.88, (190, 180, 170)),
    (1.00, (250, 250, 250)),
]
WATER_LEVEL = 0.2


def hypsometric(h):
    for (h0, c0), (h1, c1) in zip(HYPSOMETRY, HYPSOMETRY[1:]):
        if h <= h1:
            t = (h - h0) / (h1 - h0)
            return tuple(a + (b - a) * t for a, b in zip(c0, c1))
    return HYPSOMETRY[-1][1]


def make_palette():
    palette = list(PLAIN_COLOURS)
    palette += [(255, 255, 255)] * (TERRAIN_BASE - len(palette))
    for band in range(BANDS):
        base = hypsometric((band + 0.5) / BANDS)
        for factor in SHADE_FACTORS:
            palette.append(tuple(min(255, int(round(c * factor))) for c in base))
    assert len(palette) == 256
    return palette


PALETTE = make_palette()


def terrain_index(h, shade):
    band = min(BANDS - 1, max(0, int(h * BANDS)))
    return TERRAIN_BASE + band * SHADES + min(SHADES - 1, max(0, shade))


# ---------------------------------------------------------------------------------------------
# Terrain: a smooth height field with hill shading from the north-west and contour strokes.

HILLS = [  # centre u, centre v, radius, height
    (0.30, 0.45, 0.22, 0.55),
    (0.62, 0.35, 0.18, 0.70),
    (0.78, 0.62, 0.20, 0.45),
    (0.48, 0.70, 0.14, 0.35),
    (0.12, 0.20, 0.12, 0.25),
    (0.90, 0.18, 0.10, 0.30),
    (0.06, 0.62, 0.10, -0.12),
    (0.97, 0.45, 0.08, -0.10),
]


def height(u, v):
    h = 0.12 + 0.06 * math.sin(7.0 * u + 2.0 * v) + 0.04 * math.sin(11.0 * v - 3.0 * u)
    for cu, cv, r, a in HILLS:
        d2 = ((u - cu) ** 2 + (v - cv) ** 2) / (r * r)
        h += a * math.exp(-d2)
    return max(0.0, min(0.999, h))


LIGHT = (-0.55, -0.55, 0.63)


def render_terrain(width, height_px, u0, v0, u1, v1, contour_step, grid_step):
    """Rows of palette indices for a terrain view of the (u, v) window given."""
    du = (u1 - u0) / width
    dv = (v1 - v0) / height_px
    field = [[height(u0 + (x + 0.5) * du, v0 + (y + 0.5) * dv) for x in range(width + 1)]
             for y in range(height_px + 1)]
    relief = 3.0 / max(du, dv) / 100.0
    rows = []
    for y in range(height_px):
        row = []
        for x in range(width):
            h = field[y][x]
            gx = (field[y][x + 1] - h) * relief
            gy = (field[y + 1][x] - h) * relief
            n = math.sqrt(gx * gx + gy * gy + 1.0)
            lit = (-gx * LIGHT[0] - gy * LIGHT[1] + LIGHT[2]) / n
            shade = int(round((lit - LIGHT[2]) * 14.0)) + 3
            if h < WATER_LEVEL:
                shade = 3
            here = int(h / contour_step)
            if h >= WATER_LEVEL and (here != int(field[y][x + 1] / contour_step)
                                     or here != int(field[y + 1][x] / contour_step)):
                shade = 0  # a contour stroke
            elif grid_step and (x % grid_step == 0 or y % grid_step == 0):
                shade -= 1  # the faint block grid
            row.append(terrain_index(h, shade))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------------
# A tiny 5 x 7 bitmap font, only the characters that the pictures use.

GLYPHS = {
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
    ",": [".....", ".....", ".....", ".....", ".....", "..#..", ".#..."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "[": [".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."],
    "]": [".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "c": [".....", ".....", ".###.", "#....", "#....", "#...#", ".###."],
    "d": ["....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "t": [".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "y": [".....", ".....", "#...#", "#...#", ".####", "....#", ".###."],
}
GLYPH_ADVANCE = 6


def text_width(text, scale):
    return (len(text) * GLYPH_ADVANCE - 1) * scale


def draw_text(pixels, text, left, top, scale, colour):
    for n, ch in enumerate(text):
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, dot in enumerate(line):
                if dot != "#":
                    continue
                x0 = left + (n * GLYPH_ADVANCE + gx) * scale
                y0 = top + gy * scale
                for y in range(y0, y0 + scale):
                    for x in range(x0, x0 + scale):
                        pixels[y][x] = colour


# ---------------------------------------------------------------------------------------------
# Pictures.

TITLE = "Kaldris ][ GeoData viewer"
SUBTITLE = "2048 x 2048 cells, 8 layers"
ABOUT_W, ABOUT_H = 600, 250
VERSION_BOX = (527, 214, 590, 234)  # left, top, right, bottom: kept plain for the version text


def draw_frame(pixels, left, top, right, bottom, colour):
    for x in range(left, right + 1):
        pixels[top][x] = pixels[bottom][x] = colour
    for y in range(top, bottom + 1):
        pixels[y][left] = pixels[y][right] = colour


def about_picture():
    pixels = [[PAPER] * ABOUT_W for _ in range(ABOUT_H)]
    draw_frame(pixels, 4, 4, ABOUT_W - 5, ABOUT_H - 5, FRAME)

    scale = 3
    left = (ABOUT_W - text_width(TITLE, scale)) // 2
    draw_text(pixels, TITLE, left + 2, 22 + 2, scale, INK_SHADOW)
    draw_text(pixels, TITLE, left, 22, scale, INK)

    band_left, band_top, band_w, band_h = 24, 62, 552, 136
    terrain = render_terrain(band_w, band_h, 0.0, 0.22, 1.0, 0.72, 1.0 / 14, 23)
    for y, row in enumerate(terrain):
        pixels[band_top + y][band_left:band_left + band_w] = row
    draw_frame(pixels, band_left - 1, band_top - 1, band_left + band_w, band_top + band_h, OUTLINE)

    draw_text(pixels, SUBTITLE, band_left, 214, 2, INK)

    vl, vt, vr, vb = VERSION_BOX
    assert all(pixels[y][x] == PAPER for y in range(vt, vb + 1) for x in range(vl, vr + 1))
    return pixels


def icon_picture(size):
    """A rounded map tile: shaded terrain with contours and a block grid, outside transparent."""
    # Fewer contours on the small image keep it readable; the grid stays 8 pixels wide.
    terrain = render_terrain(size, size, 0.18, 0.12, 0.92, 0.86, 1.0 / (3 + size // 11), 8)
    radius = size * 5 // 32
    border = max(1, size // 32)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            # Distance outside the rounded square's inner corner circles.
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d > radius:
                row.append(BLACK)  # transparent
            elif d > radius - border or not (border <= x < size - border
                                              and border <= y < size - border):
                row.append(OUTLINE)
            else:
                row.append(terrain[y][x])
        pixels.append(row)
    return pixels


# ---------------------------------------------------------------------------------------------
# File writers.


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, pixels, transparent_index):
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    trns = bytes(0 if i == transparent_index else 255 for i in range(transparent_index + 1))
    data = (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0))
            + png_chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
            + png_chunk(b"tRNS", trns)
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def write_bmp(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    stride = (w + 3) & ~3
    image = b"".join(bytes(row) + b"\x00" * (stride - w) for row in reversed(pixels))  # bottom-up
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(colours)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(image), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(file_header + info_header + colours + image)


def main():
    os.makedirs(os.path.join(RES, "icons"), exist_ok=True)
    os.makedirs(os.path.join(RES, "bitmaps"), exist_ok=True)
    for size in (64, 32):
        write_png(os.path.join(RES, "icons", "geoview-%d.png" % size), icon_picture(size), BLACK)
    write_bmp(os.path.join(RES, "bitmaps", "about.bmp"), about_picture())


if __name__ == "__main__":
    main()
