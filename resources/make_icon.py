#!/usr/bin/env python3
"""Draws the row's icon, icon.bmp: a 16 x 16, 8-bit BMP of a round blue
button with a white play triangle, on magenta (0xFF00FF), the colour the row
leaves transparent. Run it again after changing the picture."""
import os
import struct

# Palette index: colour (r, g, b)
PALETTE = [
    (0xFF, 0x00, 0xFF),  # 0 transparent
    (0x1E, 0x4E, 0x9C),  # 1 button
    (0x5B, 0x8F, 0xD9),  # 2 button rim, lit
    (0xFF, 0xFF, 0xFF),  # 3 triangle
    (0x10, 0x2A, 0x55),  # 4 button rim, shade
]

PICTURE = [
    "0000011111100000",
    "0002222222211000",
    "0022111111111400",
    "0221113111111440",
    "0211113311111140",
    "1211113331111114",
    "1211113333111114",
    "1211113333311114",
    "1211113333311114",
    "1211113333111114",
    "1211113331111114",
    "0211113311111140",
    "0221113111111440",
    "0024111111114400",
    "0004444444444000",
    "0000044444400000",
]


def main():
    width = height = 16
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colours += b"\0" * (4 * 256 - len(colours))
    rows = b"".join(bytes(int(c) for c in row) for row in reversed(PICTURE))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icon.bmp")
    with open(path, "wb") as f:
        f.write(header + info + colours + rows)


if __name__ == "__main__":
    main()
