#!/usr/bin/env python3
"""Writes small PNG seeds of every colour type, bit depth and interlace, with
and without tRNS, into the folder given, so that the picture fuzzer starts
from each of the decoder's paths. Existing files are left as they are."""
import os
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))
WIDTH, HEIGHT = 11, 9  # odd sizes leave some of the Adam7 passes narrow


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def pack(samples, depth):
    if depth >= 8:
        return b"".join(s.to_bytes(depth // 8, "big") for s in samples)
    packed = bytearray((len(samples) * depth + 7) // 8)
    for i, sample in enumerate(samples):
        bit = i * depth
        packed[bit // 8] |= sample << (8 - depth - bit % 8)
    return bytes(packed)


def scanlines(kind, depth, interlaced):
    top = min((1 << depth) - 1, 15) if kind == 3 else (1 << depth) - 1
    pixel = lambda x, y: [(x * 37 + y * 11 + c * 101) % (top + 1) for c in range(CHANNELS[kind])]
    raw = b""
    for x0, y0, dx, dy in ADAM7 if interlaced else ((0, 0, 1, 1),):
        xs = range(x0, WIDTH, dx)
        for y in range(y0, HEIGHT, dy) if len(xs) else ():
            raw += b"\0" + pack([s for x in xs for s in pixel(x, y)], depth)
    return raw


def png(kind, depth, interlaced, keyed):
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, kind, 0, 0, int(interlaced)))
    if kind == 3:
        entries = min(1 << depth, 16)
        data += chunk(b"PLTE", bytes(v for i in range(entries) for v in (i * 16, 255 - i * 16, i * 8)))
    if keyed:
        key = {0: struct.pack(">H", 0), 2: struct.pack(">HHH", 0, 0, 0), 3: bytes((0, 128))}[kind]
        data += chunk(b"tRNS", key)
    data += chunk(b"IDAT", zlib.compress(scanlines(kind, depth, interlaced), 9))
    return data + chunk(b"IEND", b"")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for kind, depths in DEPTHS.items():
        for depth in depths:
            for interlaced in (False, True):
                for keyed in (False, True) if kind in (0, 2, 3) else (False,):
                    name = "seed-c%d-d%d%s%s.png" % (kind, depth, "-adam7" if interlaced else "", "-trns" if keyed else "")
                    path = os.path.join(folder, name)
                    if not os.path.exists(path):
                        with open(path, "wb") as out:
                            out.write(png(kind, depth, interlaced, keyed))


if __name__ == "__main__":
    main(sys.argv[1])
