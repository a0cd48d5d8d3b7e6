#!/usr/bin/env python3
"""Writes the program's icon, the end of a log, as SVG and as a 256 px PNG
(for the window and for desktops without SVG icons) from one drawing:
python3 tools/make-icon.py resources/desktop"""
import math
import struct
import sys
import zlib

SIZE = 256
# (kind, cx, cy, radius, colour, stroke width): painted in order.
SHAPES = [
    ("fill", 128, 132, 118, (0x5b, 0x3a, 0x1e), 0),    # bark
    ("fill", 128, 132, 102, (0xe8, 0xc1, 0x85), 0),    # sapwood
    ("fill", 124, 128, 70, (0xd9, 0xa5, 0x62), 0),     # heartwood
    ("ring", 126, 130, 90, (0xb9, 0x82, 0x47), 4),     # annual rings
    ("ring", 125, 129, 76, (0xb9, 0x82, 0x47), 4),
    ("ring", 123, 127, 56, (0xa8, 0x72, 0x3b), 4),
    ("ring", 122, 126, 38, (0xa8, 0x72, 0x3b), 4),
    ("ring", 121, 125, 21, (0x97, 0x63, 0x31), 4),
    ("fill", 120, 124, 7, (0x6e, 0x45, 0x22), 0),      # pith
]


def svg():
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">']
    for kind, cx, cy, r, (red, green, blue), width in SHAPES:
        colour = f"#{red:02x}{green:02x}{blue:02x}"
        if kind == "fill":
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>')
        else:
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{colour}" stroke-width="{width}"/>')
    parts.append("</svg>\n")
    return "\n".join(parts)


def coverage(kind, cx, cy, r, width, x, y):
    d = math.hypot(x - cx, y - cy)
    return d <= r if kind == "fill" else abs(d - r) <= width / 2


def png():
    samples = 4  # per side of a pixel, for smooth edges
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)  # no filter
        for px in range(SIZE):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = None
                    for kind, cx, cy, r, rgb, width in SHAPES:
                        if coverage(kind, cx, cy, r, width, x, y):
                            colour = rgb
                    if colour:
                        total[0] += colour[0]
                        total[1] += colour[1]
                        total[2] += colour[2]
                        total[3] += 255
            n = samples * samples
            alpha = total[3] // n
            covered = total[3] // 255
            rows += bytes([total[0] // covered if covered else 0, total[1] // covered if covered else 0,
                           total[2] // covered if covered else 0, alpha])

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = sys.argv[1]
    with open(f"{folder}/kmenak.svg", "w") as f:
        f.write(svg())
    with open(f"{folder}/kmenak.png", "wb") as f:
        f.write(png())
