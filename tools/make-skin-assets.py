#!/usr/bin/env python3
"""Generates the two binary skin assets, committed beside their sources:

  ui/skin/pop_wnd_bg.png  33 x 33 palette PNG: a white panel with rounded
                          corners in a soft black shadow about six pixels wide
                          (opacity 0 at the outer edge rising to 64 of 255).
  res/tovrin.ico          32 x 32, 32-bit colour application icon.

Run from anywhere: python3 tools/make-skin-assets.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SIZE = 33
SHADOW = 6      # shadow width in pixels
RADIUS = 3      # panel corner radius
MAX_ALPHA = 64  # shadow opacity next to the panel


def distance_to_panel(x, y):
    """Distance from a pixel centre to the rounded panel (<= 0 inside)."""
    lo, hi = SHADOW + RADIUS, SIZE - 1 - SHADOW - RADIUS
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return math.hypot(x - cx, y - cy) - RADIUS


def panel_pixels():
    """RGBA rows of the background image."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = distance_to_panel(x, y)
            if d <= 0.5:
                row.append((255, 255, 255, 255))
            else:
                alpha = round(MAX_ALPHA * max(0.0, 1.0 - (d - 0.5) / SHADOW))
                row.append((0, 0, 0, alpha))
        rows.append(row)
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def palette_png(rows):
    colours = sorted({p for row in rows for p in row}, key=lambda c: (c[3], c[:3]))
    index = {c: i for i, c in enumerate(colours)}
    raw = b"".join(b"\x00" + bytes(index[p] for p in row) for row in rows)
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)
    plte = b"".join(bytes(c[:3]) for c in colours)
    trns = bytes(c[3] for c in colours)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", plte) + chunk(b"tRNS", trns)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_pixels():
    """A green coin with a white bar: the cashier's mark. RGBA, top row first."""
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5)
            if d > 15.5:
                row.append((0, 0, 0, 0))
            elif 10 <= y <= 21 and 9 <= x <= 22 and (y <= 12 or 14 <= x <= 17):
                row.append((255, 255, 255, 255))  # a "T"
            else:
                row.append((0x2E, 0xCC, 0x71, 255))
        rows.append(row)
    return rows


def ico(rows):
    w = h = 32
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = b"".join(
        bytes(sum((0x80 >> (x % 8)) for x in range(byte * 8, byte * 8 + 8) if row[x][3] == 0) for byte in range(4))
        for row in reversed(rows))
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + image


def main():
    with open(os.path.join(ROOT, "ui", "skin", "pop_wnd_bg.png"), "wb") as f:
        f.write(palette_png(panel_pixels()))
    with open(os.path.join(ROOT, "res", "tovrin.ico"), "wb") as f:
        f.write(ico(icon_pixels()))


if __name__ == "__main__":
    main()
