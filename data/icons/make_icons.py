#!/usr/bin/env python3
"""Draws the Korvex application icon: korvex.svg and the PNG sizes NxN/korvex.png.

The icon is a blue rounded square holding a white globe (a ring, its equator and one
meridian) and an orange arrow pointing down into a tray: a web site coming to the disk.
The PNGs are rasterised here from the same shapes (4x4 samples a pixel), so no image
tool is needed. Run it after changing the shapes; the outputs are committed.
"""
import math
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
SIZES = [16, 32, 48, 64, 128, 256]

BLUE = (0x1F, 0x5F, 0xA8)
WHITE = (0xFF, 0xFF, 0xFF)
ORANGE = (0xF5, 0x9E, 0x0B)

# Shapes in a 256 x 256 box, painted in order.
RADIUS = 40


def rounded_square(x, y):
    dx = max(abs(x - 128) - (128 - RADIUS), 0)
    dy = max(abs(y - 128) - (128 - RADIUS), 0)
    return math.hypot(dx, dy) <= RADIUS and 0 <= x <= 256 and 0 <= y <= 256


def globe(x, y):
    cx, cy, r, w = 112, 108, 70, 12
    d = math.hypot(x - cx, y - cy)
    if abs(d - r) <= w / 2:
        return True
    if d <= r and abs(y - cy) <= w / 2:
        return True
    # a meridian: an ellipse of half-width 30
    e = math.hypot((x - cx) / 30.0, (y - cy) / r)
    return d <= r and abs(e - 1.0) * 30 <= w / 2


def arrow(x, y):
    # shaft
    if 166 <= x <= 194 and 120 <= y <= 186:
        return True
    # head: a triangle pointing down
    if 186 <= y <= 226:
        half = (226 - y) * 0.9
        return abs(x - 180) <= half
    return False


def tray(x, y):
    return 140 <= x <= 220 and 224 <= y <= 236


def colour_at(x, y):
    if not rounded_square(x, y):
        return None
    if arrow(x, y) or tray(x, y):
        return ORANGE
    if globe(x, y):
        return WHITE
    return BLUE


def png(size, colour=colour_at):
    """A size x size RGBA PNG of `colour` (x, y in a 256 box -> RGB or None)."""
    rows = []
    step = 256.0 / size
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(4):
                for si in range(4):
                    c = colour((i + (si + 0.5) / 4) * step, (j + (sj + 0.5) / 4) * step)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                row += bytes([acc[0] // n, acc[1] // n, acc[2] // n, n * 255 // 16])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="0" y="0" width="256" height="256" rx="40" ry="40" fill="#1F5FA8"/>
  <g fill="none" stroke="#FFFFFF" stroke-width="12">
    <circle cx="112" cy="108" r="70"/>
    <line x1="42" y1="108" x2="182" y2="108"/>
    <ellipse cx="112" cy="108" rx="30" ry="70"/>
  </g>
  <g fill="#F59E0B">
    <rect x="166" y="120" width="28" height="66"/>
    <polygon points="144,186 216,186 180,226"/>
    <rect x="140" y="224" width="80" height="12"/>
  </g>
</svg>
"""


def main():
    (HERE / "korvex.svg").write_text(SVG, encoding="utf-8")
    for size in SIZES:
        folder = HERE / f"{size}x{size}"
        folder.mkdir(exist_ok=True)
        (folder / "korvex.png").write_bytes(png(size))


if __name__ == "__main__":
    main()
