#!/usr/bin/env python3
"""Draws the program's icon, a blue cloud with a white down arrow, into ICO files.

    make_icon.py TRAY_ICO APP_ICO

TRAY_ICO holds one 128x128 image at 32 bits per pixel (the tray image); APP_ICO
holds 16, 32, 48 and 128 pixel images (the executable's icon). Python standard
library only; the same input gives the same bytes.
"""

import struct
import sys

SUBSAMPLES = 4  # per axis, for smooth edges

TOP = (0x70, 0xC4, 0xFF)      # cloud, top of the gradient (r, g, b)
BOTTOM = (0x1A, 0x6F, 0xCC)   # cloud, bottom of the gradient
OUTLINE = (0x0B, 0x3F, 0x80)
ARROW = (0xFF, 0xFF, 0xFF)
OUTLINE_WIDTH = 0.03

# The cloud: three puffs over a rounded base (unit square, y grows downwards).
PUFFS = ((0.29, 0.56, 0.16), (0.52, 0.42, 0.23), (0.75, 0.55, 0.16))
BASE = (0.24, 0.78, 0.67, 0.11)  # capsule: x from, x to, centre y, radius
CLOUD_TOP = PUFFS[1][1] - PUFFS[1][2]
CLOUD_BOTTOM = BASE[2] + BASE[3]

# The arrow: a shaft and a head, pointing down.
SHAFT = (0.465, 0.575, 0.36, 0.60)  # x from, x to, y from, y to
HEAD = ((0.37, 0.58), (0.67, 0.58), (0.52, 0.74))


def in_cloud(x, y, grow=0.0):
    for cx, cy, r in PUFFS:
        if (x - cx) ** 2 + (y - cy) ** 2 <= (r + grow) ** 2:
            return True
    x0, x1, cy, r = BASE
    nearest = min(max(x, x0), x1)
    return (x - nearest) ** 2 + (y - cy) ** 2 <= (r + grow) ** 2


def in_arrow(x, y):
    x0, x1, y0, y1 = SHAFT
    if x0 <= x <= x1 and y0 <= y <= y1:
        return True
    (ax, ay), (bx, by), (tx, ty) = HEAD
    if y < ay or y > ty:
        return False
    half = (bx - ax) / 2 * (ty - y) / (ty - ay)
    return abs(x - tx) <= half


def sample(x, y):
    """(r, g, b, a) of one point, a in 0..1."""
    if in_cloud(x, y):
        if in_arrow(x, y):
            return ARROW + (1.0,)
        t = min(max((y - CLOUD_TOP) / (CLOUD_BOTTOM - CLOUD_TOP), 0.0), 1.0)
        return tuple(top + (bottom - top) * t for top, bottom in zip(TOP, BOTTOM)) + (1.0,)
    if in_cloud(x, y, OUTLINE_WIDTH):
        return OUTLINE + (1.0,)
    return (0.0, 0.0, 0.0, 0.0)


def render(size):
    """Rows top to bottom of (b, g, r, a) bytes, straight alpha."""
    rows = []
    n = SUBSAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    cr, cg, cb, ca = sample(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(b / a), round(g / a), round(r / a), round(255 * a / (n * n))))
        rows.append(row)
    return rows


def icon_image(size):
    """One image as an ICO holds it: BITMAPINFOHEADER, 32-bit XOR bitmap, AND mask."""
    rows = render(size)
    xor = bytearray()
    for row in reversed(rows):  # bottom-up
        for pixel in row:
            xor.extend(pixel)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask.extend(line)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def ico_file(sizes):
    images = [icon_image(size) for size in sizes]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    tray_path, app_path = argv[1], argv[2]
    with open(tray_path, 'wb') as f:
        f.write(ico_file([128]))
    with open(app_path, 'wb') as f:
        f.write(ico_file([16, 32, 48, 128]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
