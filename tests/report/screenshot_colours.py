#!/usr/bin/env python3
"""Checks that a PNG screenshot holds each of the given colours in at least a few pixels, and
with "what=RRGGBB~RRGGBB" a few pixels of the first colour right beside one of the second (a mark
drawn inside a cell of that shade, not only somewhere on the page).
Usage: screenshot_colours.py FILE.png "what=RRGGBB[~RRGGBB]"...  (8-bit RGB or RGBA, not interlaced)"""
import struct
import sys
import zlib


def pixels(path):
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s is no PNG" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("unexpected PNG layout: depth %d, colour type %d" % (depth, colour))
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    rows = []
    at = 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + guess) & 0xFF
        rows.append([bytes(line[i:i + 3]) for i in range(0, stride, step)])
        previous = line
    return rows


def beside(rows, colour, other):
    """The pixels of `colour` with a pixel of `other` above, below, left or right of them."""
    found = 0
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            if pixel != colour:
                continue
            around = [row[x - 1] if x > 0 else None, row[x + 1] if x + 1 < len(row) else None,
                      rows[y - 1][x] if y > 0 else None,
                      rows[y + 1][x] if y + 1 < len(rows) else None]
            found += other in around
    return found


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("--help", "-h"):
        print(__doc__)
        sys.exit(0 if len(sys.argv) >= 2 else 2)
    if sys.argv[1] == "--version":
        print("screenshot_colours (the SkeinerWard tests)")
        sys.exit(0)
    rows = pixels(sys.argv[1])
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    missing = []
    for wanted in sys.argv[2:]:
        what, _, colours = wanted.partition("=")
        colour, _, other = colours.partition("~")
        if other:
            found = beside(rows, bytes.fromhex(colour), bytes.fromhex(other))
            print("  %-32s #%s beside #%s: %d pixels" % (what, colour, other, found))
        else:
            found = counts.get(bytes.fromhex(colour), 0)
            print("  %-32s #%s: %d pixels" % (what, colour, found))
        if found < 20:
            missing.append(what)
    if missing:
        sys.exit("not drawn: " + ", ".join(missing))


if __name__ == "__main__":
    main()
