#!/usr/bin/env python3
"""Writes assets/textures/supply_camp_height.png, the ground of "The Supply Camp".

A flat camp on the south half of an island, cut off from the hill to the north by a gorge that
runs from coast to coast; the sea fills its bottom. Grey 0 is -8.5 m and 255 is 17 m, so one
step of grey is 0.1 m and the camp's 0 m is grey 85 exactly (the scene's Terrain uses the same
low and high). The image covers 300 x 300 m with its top row at the far (+z) edge, centred on
the terrain object at world (0, 40).

    python3 scripts/supply_camp_heightmap.py
"""
import math
import pathlib
import struct
import zlib

SIDE = 256
LOW, HIGH = -8.5, 17.0
SIZE, CENTRE_Z = 300.0, 40.0
GORGE_Z, GORGE_HALF, GORGE_FLOOR = 56.0, 4.0, -5.0


def smoothstep(a, b, x):
    t = min(max((x - a) / (b - a), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def height(x, z):
    # The island: land out to about 125 m from its middle, sea floor beyond.
    d = math.hypot(x, (z - CENTRE_Z) * 0.9) / 125.0
    hills = 7.0 * (0.5 + 0.5 * math.sin(x * 0.045 + 1.3) * math.cos(z * 0.037)) + 3.0 * math.sin(x * 0.11) ** 2
    # The play area stays flat at 0; the hills rise away from it.
    out_x = max(abs(x) - 40.0, 0.0)
    out_z = max(-25.0 - z, z - 92.0, 0.0)
    hills *= smoothstep(0.0, 18.0, math.hypot(out_x, out_z))
    land = hills
    h = LOW + 0.5 + (land - LOW - 0.5) * smoothstep(1.0, 0.78, d)
    # The gorge: steep walls down to a floor under the sea's surface, the whole width of the island.
    across = abs(z - GORGE_Z)
    if h > GORGE_FLOOR:
        h = GORGE_FLOOR + (h - GORGE_FLOOR) * smoothstep(GORGE_HALF - 0.6, GORGE_HALF + 0.8, across)
    return h


def grey(h):
    return int(round(min(max((h - LOW) / (HIGH - LOW), 0.0), 1.0) * 255))


def png(rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = []
    for j in range(SIDE):
        z = CENTRE_Z + SIZE / 2 - j / (SIDE - 1) * SIZE
        rows.append([grey(height(-SIZE / 2 + i / (SIDE - 1) * SIZE, z)) for i in range(SIDE)])
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures" / "supply_camp_height.png"
    out.write_bytes(png(rows))
    print(out)


if __name__ == "__main__":
    main()
