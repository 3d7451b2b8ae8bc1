#!/usr/bin/env python3
"""Draws the app icons (a lit lamp with its glow on the night-blue board colour) as PNGs.

The glow and the disc's edge are drawn in steps fine enough to look smooth, few enough that
each icon fits a palette of at most 256 colours: a palette PNG a fraction of the size of a
true-colour one."""
import math
import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (0x17, 0x1C, 0x30)
LAMP = (0xFF, 0xD6, 0x8C)
GLOW = (0xFF, 0xC8, 0x6B)
GLOW_STEPS = 96  # glow strength levels from none to full
EDGE_STEPS = 16  # coverage levels of the disc's antialiased edge


def pixel(x, y, size, lamp_radius):
    """Colour at the centre of pixel (x, y): lamp disc, a soft glow around it, a tile below."""
    c = size / 2
    dx, dy = x + 0.5 - c, y + 0.5 - c * 0.9
    d = math.hypot(dx, dy)
    r, g, b = BACKGROUND
    # The tile the lamp stands on: a lighter rounded band across the lower part.
    if abs(x + 0.5 - c) < size * 0.34 and size * 0.68 < y + 0.5 < size * 0.78:
        r, g, b = (0x2C, 0x34, 0x55)
    glow = max(0.0, 1.0 - (d - lamp_radius) / (lamp_radius * 1.4)) ** 2 * 0.55 if d > lamp_radius else 0.0
    glow = round(glow * GLOW_STEPS) / GLOW_STEPS
    r, g, b = (round(v + (gv - v) * glow) for v, gv in zip((r, g, b), GLOW))
    # Antialiased edge of the disc.
    edge = min(1.0, max(0.0, lamp_radius - d + 0.5))
    edge = round(edge * EDGE_STEPS) / EDGE_STEPS
    return tuple(round(v + (lv - v) * edge) for v, lv in zip((r, g, b), LAMP))


def png(size, lamp_scale):
    radius = size * lamp_scale
    pixels = [[pixel(x, y, size, radius) for x in range(size)] for y in range(size)]
    # Palette in order of brightness: neighbouring pixels get neighbouring indices.
    palette = sorted({p for row in pixels for p in row}, key=sum)
    if len(palette) > 256:
        raise SystemExit(f"make_icons: {len(palette)} colours in the {size} px icon, a palette holds 256")
    index = {p: i for i, p in enumerate(palette)}
    rows = bytearray()
    for row in pixels:
        rows.append(0)
        rows.extend(index[p] for p in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0)
    plte = bytes(v for p in palette for v in p)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    # Maskable icons keep the picture inside the central safe circle: a smaller lamp.
    for name, size, scale in (("icon-180.png", 180, 0.2), ("icon-192.png", 192, 0.2), ("icon-512.png", 512, 0.2),
                              ("icon-maskable-512.png", 512, 0.15)):
        (out / name).write_bytes(png(size, scale))


if __name__ == "__main__":
    main()
