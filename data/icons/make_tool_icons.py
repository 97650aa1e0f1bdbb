#!/usr/bin/env python3
"""Draws Korvex's own tool-bar and start-window pictures: actions/NAME.png, 48 x 48.

Each picture carries the name of the desktop icon-theme entry it stands in for; the
program looks here only when the desktop's theme has no entry of that name. The shapes
are plain geometry in a 256 box, rasterised by make_icons.png (4 x 4 samples a pixel),
so no image tool is needed. Run it after changing a shape; the outputs are committed.
"""
import math
import pathlib

from make_icons import png

HERE = pathlib.Path(__file__).resolve().parent
SIZE = 48

BLUE = (0x1F, 0x5F, 0xA8)
GREEN = (0x2E, 0x9E, 0x44)
RED = (0xD0, 0x34, 0x2C)
GREY = (0x5B, 0x63, 0x70)
YELLOW = (0xF2, 0xB7, 0x05)
ORANGE = (0xE0, 0x8A, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def poly(*points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def seg(x0, y0, x1, y1, w):
    def near(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2
    return near


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def star(cx, cy, outer, inner):
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(*points)


def gear(x, y):
    d = math.hypot(x - 128, y - 128)
    if d <= 80:
        return True
    angle = math.degrees(math.atan2(y - 128, x - 128)) % 45
    return d <= 112 and (angle <= 11 or angle >= 34)


def arrow_right(colour):
    return [(colour, poly((236, 128), (144, 44), (144, 212))), (colour, box(28, 96, 150, 160))]


def arrow_left(colour):
    return [(colour, poly((20, 128), (112, 44), (112, 212))), (colour, box(106, 96, 228, 160))]


def refresh(x, y):
    # three quarters of a ring, open at the upper right, with the arrow's head there
    on_ring = ring(128, 128, 80, 34)(x, y) and not (x > 128 and y < 128)
    head = poly((128, 12), (196, 48), (128, 84))(x, y)
    return on_ring or head


# name -> layers painted in order (a later layer covers an earlier one)
ICONS = {
    "media-playback-start": [(GREEN, poly((64, 36), (220, 128), (64, 220)))],
    "media-playback-stop": [(RED, box(52, 52, 204, 204))],
    "preferences-system": [(GREY, gear), (WHITE, disc(128, 128, 36))],
    "network-wired": [
        (BLUE, box(24, 36, 108, 112)), (BLUE, box(148, 36, 232, 112)),
        (GREY, seg(66, 112, 66, 172, 16)), (GREY, seg(190, 112, 190, 172, 16)),
        (GREY, seg(66, 172, 190, 172, 16)), (GREY, seg(128, 172, 128, 212, 16)),
        (GREY, box(84, 204, 172, 236)),
    ],
    "help-contents": [
        (BLUE, disc(128, 128, 112)),
        (WHITE, both(ring(128, 92, 40, 26), lambda x, y: y <= 92 or x > 128)),
        (WHITE, seg(150, 120, 128, 150, 26)), (WHITE, seg(128, 150, 128, 162, 26)),
        (WHITE, disc(128, 200, 16)),
    ],
    "application-exit": [
        (GREY, box(36, 28, 150, 228)), (WHITE, box(60, 52, 126, 204)),
        (RED, seg(100, 128, 196, 128, 30)), (RED, poly((176, 80), (240, 128), (176, 176))),
    ],
    "go-previous": arrow_left(BLUE),
    "go-next": arrow_right(BLUE),
    "go-jump": arrow_right(GREEN),
    "process-stop": [
        (RED, disc(128, 128, 112)),
        (WHITE, seg(84, 84, 172, 172, 32)), (WHITE, seg(172, 84, 84, 172, 32)),
    ],
    "view-refresh": [(GREEN, refresh)],
    "go-home": [
        (BLUE, poly((128, 20), (240, 124), (16, 124))), (BLUE, box(50, 116, 206, 232)),
        (WHITE, box(108, 156, 148, 232)),
    ],
    "document-print": [
        (GREY, box(60, 20, 196, 104)), (WHITE, box(74, 34, 182, 104)),
        (GREY, box(20, 96, 236, 196)),
        (GREY, box(60, 156, 196, 244)), (WHITE, box(74, 170, 182, 230)),
        (GREY, seg(92, 188, 164, 188, 10)), (GREY, seg(92, 210, 164, 210, 10)),
    ],
    "preferences-other": [
        (GREY, seg(28, 64, 228, 64, 16)), (GREY, seg(28, 128, 228, 128, 16)), (GREY, seg(28, 192, 228, 192, 16)),
        (BLUE, disc(84, 64, 28)), (BLUE, disc(172, 128, 28)), (BLUE, disc(116, 192, 28)),
    ],
    "tools-wizard": [(GREY, seg(36, 220, 156, 100, 30)), (YELLOW, star(184, 72, 64, 26))],
    "document-open": [
        (YELLOW, box(20, 44, 112, 84)), (YELLOW, box(20, 72, 232, 216)),
        (ORANGE, poly((52, 116), (244, 116), (216, 216), (20, 216))),
    ],
    "document-open-recent": [
        (BLUE, disc(128, 128, 112)), (WHITE, disc(128, 128, 90)),
        (BLUE, seg(128, 128, 128, 60, 20)), (BLUE, seg(128, 128, 180, 156, 20)),
    ],
    "text-x-generic": [
        (GREY, box(44, 12, 212, 244)), (WHITE, box(58, 26, 198, 230)),
    ] + [(GREY, seg(80, y, 176, y, 12)) for y in (68, 100, 132, 164, 196)],
}


def colour_of(layers):
    def colour(x, y):
        found = None
        for layer_colour, shape in layers:
            if shape(x, y):
                found = layer_colour
        return found
    return colour


def main():
    folder = HERE / "actions"
    folder.mkdir(exist_ok=True)
    for name, layers in ICONS.items():
        (folder / f"{name}.png").write_bytes(png(SIZE, colour_of(layers)))


if __name__ == "__main__":
    main()
