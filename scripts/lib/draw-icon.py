#!/usr/bin/env python3
# Draws the installer's icon, src/app/module-installer.ico: a page of a course with lines of
# text and a green arrow into it, at 16, 24, 32, 48 and 64 pixels, each drawn anew at its size
# (four times larger, then averaged down, for smooth edges) in 32-bit colour with transparency.
#
#   scripts/lib/draw-icon.py OUTPUT.ico
import struct
import sys

PAPER = (255, 255, 255, 255)
EDGE = (70, 80, 95, 255)
FOLD = (205, 212, 222, 255)
TEXT = (60, 110, 190, 255)
ARROW = (40, 150, 70, 255)
WHITE = (255, 255, 255, 255)


def shade(x, y):
    """The colour at (x, y), both from 0 to 1 across the icon; None where it is transparent."""
    left, right, top, bottom, fold = 0.16, 0.80, 0.05, 0.95, 0.20
    colour = None
    inside_page = left <= x <= right and top <= y <= bottom and (x - (right - fold)) <= (y - top)
    if inside_page:
        edge = 0.045
        near_fold = abs((x - (right - fold)) - (y - top)) < edge * 1.4
        if x < left + edge or x > right - edge or y < top + edge or y > bottom - edge or near_fold:
            colour = EDGE
        elif x > right - fold and y < top + fold:
            colour = FOLD
        else:
            colour = PAPER
            for row in (0.36, 0.50, 0.64):
                if abs(y - row) < 0.035 and left + 0.12 < x < right - 0.12:
                    colour = TEXT
    # A green disc at the bottom right, a white arrow pointing down in it.
    cx, cy, r = 0.70, 0.74, 0.25
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        colour = ARROW
        dx, dy = x - cx, y - cy
        shaft = abs(dx) < 0.055 and -0.16 < dy < 0.03
        head = -0.02 <= dy < 0.15 and abs(dx) < (0.15 - dy) * 1.1
        if shaft or head:
            colour = WHITE
    return colour


def image(size, samples=4):
    """The BGRA rows of the icon at `size`, bottom row first, as an icon's bitmap holds them."""
    rows = []
    for py in range(size - 1, -1, -1):
        row = bytearray()
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shade((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c is None:
                        continue
                    a = c[3]
                    total[0] += c[0] * a
                    total[1] += c[1] * a
                    total[2] += c[2] * a
                    total[3] += a
            n = samples * samples
            alpha = total[3] / n
            if total[3]:
                r, g, b = (total[i] / total[3] for i in range(3))
            else:
                r = g = b = 0
            row += bytes((round(b), round(g), round(r), round(alpha)))
        rows.append(bytes(row))
    return rows


def entry_bitmap(size):
    rows = image(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # every pixel's transparency is in its alpha
    return header + b"".join(rows) + mask


def main():
    sizes = [16, 24, 32, 48, 64]
    bitmaps = [entry_bitmap(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, bitmaps):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(bitmaps)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
