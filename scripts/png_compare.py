#!/usr/bin/env python3
"""png_compare.py A.png B.png MIN_SHARE: 0 when both pictures have one size and at least
MIN_SHARE of their pixels are equal; png_compare.py --not-black A.png: 0 when at least half of
its pixels are not black. Reads 8-bit grey, RGB, RGBA and paletted PNGs."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, palette = 8, b"", None
    width = height = depth = kind = 0
    while pos + 8 <= len(data):
        size, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if len(body) != size:
            raise ValueError(path + ": chunk runs past the end")
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif tag == b"IDAT":
            idat += body
        pos += 12 + size
    if depth != 8 or kind not in (0, 2, 3, 6):
        raise ValueError(path + ": unsupported PNG kind")
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[kind]
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) < height * (stride + 1):
        raise ValueError(path + ": too few pixels")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if f == 1:
                row[i] = (row[i] + a) & 255
            elif f == 2:
                row[i] = (row[i] + b) & 255
            elif f == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row
    pixels = []
    for row in rows:
        for x in range(width):
            px = row[x * channels:(x + 1) * channels]
            if kind == 3:
                pixels.append(palette[px[0]] if palette and px[0] < len(palette) else (0, 0, 0))
            elif kind == 0:
                pixels.append((px[0],) * 3)
            else:
                pixels.append(tuple(px[:3]))
    return width, height, pixels


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--not-black":
        _, _, pixels = read_png(sys.argv[2])
        lit = sum(1 for p in pixels if p != (0, 0, 0)) / float(max(1, len(pixels)))
        print("png_compare: %.1f%% of the pixels not black" % (100 * lit))
        return 0 if lit >= 0.5 else 1
    a, b, share = sys.argv[1], sys.argv[2], float(sys.argv[3])
    wa, ha, pa = read_png(a)
    wb, hb, pb = read_png(b)
    if (wa, ha) != (wb, hb):
        print("png_compare: %dx%d against %dx%d" % (wa, ha, wb, hb))
        return 1
    same = sum(1 for x, y in zip(pa, pb) if x == y) / float(len(pa))
    print("png_compare: %.1f%% of the pixels equal" % (100 * same))
    return 0 if same >= share else 1


if __name__ == "__main__":
    sys.exit(main())
