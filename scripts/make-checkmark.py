#!/usr/bin/python3
"""Draws the check mark icon of the recommended candidate (host/kernel resources)."""
import math
import struct
import sys
import zlib

SIZE = 16
WIDTH = 2.2  # stroke width in pixels
POINTS = [(3.0, 8.5), (6.5, 12.0), (13.0, 4.0)]
COLOUR = (0x1E, 0x8C, 0x3A)


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def coverage(x, y):
    # 4x4 supersampling of the round-capped stroke.
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            d = min(distance_to_segment(px, py, POINTS[i], POINTS[i + 1])
                    for i in range(len(POINTS) - 1))
            hits += d <= WIDTH / 2
    return hits / 16


def png(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


rows = []
for y in range(SIZE):
    row = []
    for x in range(SIZE):
        row += [*COLOUR, round(255 * coverage(x, y))]
    rows.append(row)
with open(sys.argv[1], "wb") as f:
    f.write(png(rows))
