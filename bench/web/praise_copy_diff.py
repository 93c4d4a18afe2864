#!/usr/bin/python3
"""How far the page's palette copy of the praise page is from the page itself: the difference of
their pixels, premultiplied by alpha (what is drawn over the board), in 8-bit steps.

  bench/web/praise_copy_diff.py ORIGINAL.png COPY.png

Prints the mean and largest difference over every channel of every pixel, the share of pixels
whose largest channel difference is above 8 and above 24, and the file sizes. Reads 8-bit RGBA
and palette PNGs without interlacing (what the generator and pngquant write).
"""
import os
import struct
import sys
import zlib

import numpy as np


def read_png(path):
    """The picture as an (h, w, 4) uint8 RGBA array."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s: not a PNG' % path)
    at, idat, palette, alpha = 8, [], None, None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = np.frombuffer(body, np.uint8).reshape(-1, 3)
        elif kind == b'tRNS':
            alpha = np.frombuffer(body, np.uint8)
        elif kind == b'IDAT':
            idat.append(body)
    if depth != 8 or interlace or colour not in (3, 6):
        raise ValueError('%s: only 8-bit RGBA or palette PNGs without interlacing' % path)
    channels = 4 if colour == 6 else 1
    raw = np.frombuffer(zlib.decompress(b''.join(idat)), np.uint8).reshape(height, 1 + width * channels)
    rows = np.zeros((height, width, channels), np.int32)
    prev = np.zeros((width, channels), np.int32)
    for y in range(height):
        kind, line = raw[y, 0], raw[y, 1:].astype(np.int32).reshape(width, channels)
        if kind == 0:
            out = line
        elif kind == 1:
            out = np.cumsum(line, axis=0) & 255
        elif kind == 2:
            out = (line + prev) & 255
        else:
            out = np.zeros_like(line)
            left = np.zeros(channels, np.int32)
            upleft = np.zeros(channels, np.int32)
            for x in range(width):
                up = prev[x]
                if kind == 3:
                    pred = (left + up) >> 1
                else:
                    p = left + up - upleft
                    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - upleft)
                    pred = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upleft))
                left = (line[x] + pred) & 255
                out[x] = left
                upleft = up
        rows[y] = out
        prev = out
    if colour == 6:
        return rows.astype(np.uint8)
    full_alpha = np.full(len(palette), 255, np.uint8)
    if alpha is not None:
        full_alpha[:len(alpha)] = alpha
    rgba = np.concatenate([palette, full_alpha[:, None]], axis=1)
    return rgba[rows[..., 0]]


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    a, b = read_png(argv[1]).astype(np.float64), read_png(argv[2]).astype(np.float64)
    if a.shape != b.shape:
        sys.exit('the pictures differ in size: %s, %s' % (a.shape, b.shape))
    premultiplied = lambda p: np.concatenate([p[..., :3] * p[..., 3:] / 255, p[..., 3:]], axis=2)  # noqa: E731
    diff = np.abs(premultiplied(a) - premultiplied(b))
    worst = diff.max(axis=2)
    print('%s: %d bytes; %s: %d bytes (%.1f %%)' % (argv[1], os.path.getsize(argv[1]), argv[2],
                                                   os.path.getsize(argv[2]),
                                                   100 * os.path.getsize(argv[2]) / os.path.getsize(argv[1])))
    print('premultiplied difference, 8-bit steps: mean %.2f, largest %.0f; pixels above 8: %.2f %%, above 24: %.3f %%'
          % (diff.mean(), diff.max(), 100 * (worst > 8).mean(), 100 * (worst > 24).mean()))


if __name__ == '__main__':
    main(sys.argv)
