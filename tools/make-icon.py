#!/usr/bin/env python3
"""Draws the program's icon, a spool of red thread with a loose end, at every size the systems
ask for.

It writes:
  resources/skeinerward.ico                     16, 24, 32, 48, 64, 128 and 256 pixels, 32-bit
                                                colour with alpha (256 as PNG, the others as BMP
                                                with their AND mask, as Windows reads them)
  resources/hicolor/NxN/apps/skeinerward.png    the same images, for the desktops' icon theme
  resources/skeinerward.png                     the 32-pixel image, built into the Qt program

The drawing is one set of shapes on a square of 32 units, the grid the icon was first drawn on
pixel by pixel; each size is rendered from it, every pixel the average of a grid of samples, with
no line thinner than a pixel so that the outlines still read at 16 pixels.

Only the standard library is used, and the output is the same byte for byte on every run:
`make-icon.py --check` renders again and fails when a committed file differs.
"""

import argparse
import math
import re
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 128, 256)
UNITS = 32  # the drawing's square
# PNG inside the .ico from this size on: Windows Vista and later read it, and it is far smaller.
PNG_IN_ICO_FROM = 256

BLACK = (0, 0, 0)
DARK_RED = (128, 0, 0)
OLIVE = (128, 128, 0)
GREY = (128, 128, 128)
RED = (255, 0, 0)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)

# The loose end: falling from the thread past the lower disc and curling away below it.
TAIL = [(24.5, 15.0), (27.5, 17.5), (29.3, 21.0), (29.5, 25.0), (28.5, 28.5), (26.0, 30.6),
        (22.0, 31.4)]


def release():
    """The release these tools come with, as project() in CMakeLists.txt names it."""
    cmake = (Path(__file__).resolve().parents[1] / "CMakeLists.txt").read_text()
    return " ".join(re.search(r"^project\((\w+) VERSION ([\d.]+)", cmake, re.M).groups())


def catmull_rom(points, steps=8):
    """The smooth curve through the points, as a list of short straight pieces."""
    padded = [points[0]] + points + [points[-1]]
    curve = [points[0]]
    for i in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[i - 1:i + 3]
        for step in range(1, steps + 1):
            t = step / steps
            curve.append(tuple(
                0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t
                       + (3 * b - a - 3 * c + d) * t * t * t)
                for a, b, c, d in zip(p0, p1, p2, p3)))
    return list(zip(curve, curve[1:]))


def box_distance(x, y, left, top, right, bottom, radius):
    """Signed distance from a box with rounded corners: negative inside."""
    qx = abs(x - (left + right) / 2) - ((right - left) / 2 - radius)
    qy = abs(y - (top + bottom) / 2) - ((bottom - top) / 2 - radius)
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    return outside + min(max(qx, qy), 0.0) - radius


def segment_distance(x, y, segment):
    (ax, ay), (bx, by) = segment
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return ((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2) ** 0.5


class Spool:
    """The picture at one size: `colour(x, y)` is the colour at a point in units, None where the
    background shows through. Edges are moved onto the pixel grid, so that small sizes stay sharp,
    and the discs keep their three rows of outline, light and outline."""

    def __init__(self, pixels):
        self.scale = pixels / UNITS
        # Lines are one unit wide, the pixel they were drawn as, in whole pixels and at least one.
        self.line = max(1, round(self.scale)) / self.scale
        self.discs = [(self.down(4.0), self.down(top), self.up(28.0), self.up(top + 5.0))
                      for top in (3.0, 24.0)]
        self.core = (self.down(7.0), self.up(25.0))
        self.turn = (self.near(9.0), max(3.0, 2 / self.scale), max(1.0, 0.75 * self.line))
        self.shine = self.near(10.0)
        self.tail = catmull_rom(TAIL)
        xs = [x for segment in self.tail for x, _ in segment]
        ys = [y for segment in self.tail for _, y in segment]
        half = self.line / 2
        self.tail_box = (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)

    # A place in units moved onto the nearest pixel edge, the one below or the one above.
    def near(self, units):
        return math.floor(units * self.scale + 0.5) / self.scale

    def down(self, units):
        return math.floor(units * self.scale) / self.scale

    def up(self, units):
        return math.ceil(units * self.scale) / self.scale

    def colour(self, x, y):
        for layer in (self.hole, self.disc, self.thread, self.loose_end):
            found = layer(x, y)
            if found is not None:
                return found
        return None

    def hole(self, x, y):
        # The hole through the spool's core, seen on the top disc: its far rim lit.
        if self.near(13.0) <= x < self.near(19.0) and self.near(5.0) <= y < self.near(5.0) + self.line:
            return BLACK
        if self.near(14.0) <= x < self.near(18.0) and self.near(4.0) <= y < self.near(5.0):
            return GREY
        return None

    def disc(self, x, y):
        # A wooden disc seen from the side: a bar with rounded ends, lit along its top.
        for left, top, right, bottom in self.discs:
            if top <= y < bottom:
                edge = box_distance(x, y, left, top, right, bottom, 1.5)
                if edge > 0:
                    return None
                if edge > -self.line:
                    return BLACK
                return YELLOW if y < top + 2 * self.line else OLIVE
        return None

    def thread(self, x, y):
        # The thread wound on the core in close turns rising to the right, a shine down its left.
        left, right = self.core
        if not (left <= x < right and 7.0 <= y < 25.0):
            return None
        if x < left + self.line or x >= right - self.line:
            return BLACK
        first, spacing, width = self.turn
        if (y - first + self.rise(x)) % spacing < width:
            return DARK_RED
        if self.shine <= x < self.shine + self.line:
            return WHITE
        return RED

    def rise(self, x):
        # The turns climb one unit across the core: smoothly where pixels are fine enough to show
        # a slope, elsewhere in one step at the middle, as the icon was first drawn.
        if self.scale >= 2:
            return (x - 7.0) / 18.0
        return self.near(1.0) if x >= 16.0 else 0.0

    def loose_end(self, x, y):
        left, top, right, bottom = self.tail_box
        if not (left <= x <= right and top <= y <= bottom):
            return None
        half = self.line / 2
        for segment in self.tail:
            if segment_distance(x, y, segment) <= half:
                return DARK_RED
        return None


def render(pixels):
    """Rows of (red, green, blue, alpha), top row first."""
    spool = Spool(pixels)
    # More samples where a pixel holds more of the drawing.
    grid = 8 if pixels <= 32 else 4 if pixels <= 64 else 3
    unit = UNITS / pixels
    offsets = [(i + 0.5) / grid for i in range(grid)]
    image = []
    for row in range(pixels):
        out = []
        for column in range(pixels):
            red = green = blue = cover = 0
            for dy in offsets:
                y = (row + dy) * unit
                for dx in offsets:
                    found = spool.colour((column + dx) * unit, y)
                    if found is not None:
                        red += found[0]
                        green += found[1]
                        blue += found[2]
                        cover += 1
            if cover == 0:
                out.append((0, 0, 0, 0))
            else:
                out.append((round(red / cover), round(green / cover), round(blue / cover),
                            round(255 * cover / (grid * grid))))
        image.append(out)
    return image


def png_bytes(image):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = bytearray()
    for row in image:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", len(image[0]), len(image), 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def bmp_bytes(image):
    # A 32-bit BMP without its file header, bottom row first, then the AND mask that older
    # readers use for transparency: one bit a pixel, each row padded to four bytes.
    size = len(image)
    colour = bytearray()
    mask = bytearray()
    mask_row_bytes = (size + 31) // 32 * 4
    for row in reversed(image):
        bits = 0
        for red, green, blue, alpha in row:
            colour += bytes((blue, green, red, alpha))
            bits = bits << 1 | (1 if alpha == 0 else 0)
        mask += (bits << (mask_row_bytes * 8 - size)).to_bytes(mask_row_bytes, "big")
    # The height counts the colour bitmap and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_bytes(images):
    blobs = [png_bytes(image) if len(image) >= PNG_IN_ICO_FROM else bmp_bytes(image)
             for image in images]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for image, blob in zip(images, blobs):
        side = len(image) % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return directory + entries + b"".join(blobs)


def outputs():
    """Each file the script writes, by its path below resources/, with its bytes."""
    images = {size: render(size) for size in SIZES}
    files = {"skeinerward.ico": ico_bytes([images[size] for size in SIZES]),
             "skeinerward.png": png_bytes(images[32])}
    for size in SIZES:
        files[f"hicolor/{size}x{size}/apps/skeinerward.png"] = png_bytes(images[size])
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="render again and fail when a committed file differs; write nothing")
    parser.add_argument("--version", action="version", version="make-icon (%s)" % release())
    arguments = parser.parse_args()
    resources = Path(__file__).resolve().parent.parent / "resources"
    if arguments.check:
        stale = [name for name, data in outputs().items()
                 if not (resources / name).is_file() or (resources / name).read_bytes() != data]
        for name in stale:
            print(f"make-icon: resources/{name} is not what tools/make-icon.py draws; run it "
                  "and commit the result", file=sys.stderr)
        return 1 if stale else 0
    for name, data in outputs().items():
        (resources / name).parent.mkdir(parents=True, exist_ok=True)
        (resources / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
