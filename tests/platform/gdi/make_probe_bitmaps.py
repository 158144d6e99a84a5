#!/usr/bin/env python3
"""Writes probe8.bmp and probe24.bmp, the pictures of the recorded bitmaps
200 and 201 (vectors/resources.json): 16 x 16, pixel (x, y) has palette
index (x + y) % 6, except (0, 0) = 1 and (15, 15) = 2; index 1 is 0xFF00FF
and index 2 is 0xFF0000. The 24-bit picture has 0x000000 at (15, 15)."""
import os
import struct

PALETTE = [(0x00, 0x80, 0x00), (0xFF, 0x00, 0xFF), (0xFF, 0x00, 0x00),
           (0x00, 0x00, 0xFF), (0xFF, 0xFF, 0x00), (0x00, 0xFF, 0xFF)]


def index(x, y):
    if (x, y) == (0, 0):
        return 1
    if (x, y) == (15, 15):
        return 2
    return (x + y) % 6


def bmp(bits, rows, palette):
    header = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, bits, 0, len(rows), 2835, 2835, len(palette), 0)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + header + table + rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows8 = b"".join(bytes(index(x, y) for x in range(16)) for y in reversed(range(16)))
    rows24 = b""
    for y in reversed(range(16)):
        for x in range(16):
            r, g, b = (0, 0, 0) if (x, y) == (15, 15) else PALETTE[index(x, y)]
            rows24 += bytes((b, g, r))
    with open(os.path.join(here, "probe8.bmp"), "wb") as f:
        f.write(bmp(8, rows8, PALETTE))
    with open(os.path.join(here, "probe24.bmp"), "wb") as f:
        f.write(bmp(24, rows24, []))


if __name__ == "__main__":
    main()
