#!/usr/bin/env python3
"""Compares a yardstick's screen dump (640 x 480 bytes, one colour number a
pixel) with our program's screenshot (a PNG with a palette, pixel index =
colour number) inside a rectangle, leaving out the text our program left on
the screen (the yardsticks draw no text), and prints how many pixels differ.

Usage: bench/yardstick_compare.py SCREENSHOT.png DUMP TEXT_DUMP LEFT TOP
(the rectangle runs from column LEFT and row TOP to the screen's corner;
TEXT_DUMP is our program's --text-dump: on each text row, the cells from the
first column to its last character are left out); exit status 1 when a
pixel differs."""
import struct
import sys
import zlib

WIDTH, HEIGHT = 640, 480


def palette_indices(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if (width, height) != (WIDTH, HEIGHT) or colour_type != 3 or interlace != 0:
        sys.exit(f'{path}: not a 640 x 480 palette picture')
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    bpp = max(1, depth // 8)
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        per_byte = 8 // depth if depth < 8 else 1
        pixels = []
        for x in range(width):
            if depth == 8:
                pixels.append(line[x])
            else:
                byte = line[x // per_byte]
                shift = 8 - depth * (x % per_byte + 1)
                pixels.append((byte >> shift) & ((1 << depth) - 1))
        rows.append(pixels)
        previous = line
    return rows


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    ours = palette_indices(sys.argv[1])
    dump = open(sys.argv[2], 'rb').read()
    if len(dump) != WIDTH * HEIGHT:
        sys.exit(f'{sys.argv[2]}: not a 640 x 480 dump')
    text_end = [len(line.rstrip(b'\n')) * 8 for line in open(sys.argv[3], 'rb').read().split(b'\n')]
    left, top = int(sys.argv[4]), int(sys.argv[5])
    differ = 0
    for y in range(top, HEIGHT):
        start = left
        if y // 16 < len(text_end):
            start = max(start, text_end[y // 16])
        differ += sum(1 for x in range(start, WIDTH) if ours[y][x] != dump[y * WIDTH + x])
    print(differ)
    sys.exit(1 if differ else 0)


if __name__ == '__main__':
    main()
