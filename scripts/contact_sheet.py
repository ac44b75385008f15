#!/usr/bin/env python3
"""Lays screenshots out on one contact sheet, halved, in rows of COLUMNS.

    scripts/contact_sheet.py OUT.png SHOT.png [SHOT.png ...]

Reads and writes 8-bit RGB or RGBA PNGs (what the game's --screenshots writes)
with nothing but the standard library, so a fresh machine needs no image tools.
"""
import struct
import sys
import zlib

COLUMNS = 4
GAP = 8
BACKGROUND = (0x2B, 0x22, 0x33)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height, channels = 8, [], 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(line)
        prev = line
    # RGB rows, alpha dropped (the game's shots are opaque).
    if channels == 4:
        rows = [bytearray(b for i in range(0, stride, 4) for b in line[i:i + 3]) for line in rows]
    return width, height, rows


def halve(width, height, rows):
    w, h = width // 2, height // 2
    out = []
    for y in range(h):
        a, b = rows[2 * y], rows[2 * y + 1]
        line = bytearray(w * 3)
        for x in range(w):
            i = 6 * x
            for c in range(3):
                line[3 * x + c] = (a[i + c] + a[i + 3 + c] + b[i + c] + b[i + 3 + c] + 2) >> 2
        out.append(line)
    return w, h, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(line) for line in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    shots = [halve(*read_png(p)) for p in argv[2:]]
    cell_w = max(s[0] for s in shots)
    cell_h = max(s[1] for s in shots)
    cols = min(COLUMNS, len(shots))
    grid_rows = (len(shots) + cols - 1) // cols
    width = cols * cell_w + (cols + 1) * GAP
    height = grid_rows * cell_h + (grid_rows + 1) * GAP
    sheet = [bytearray(bytes(BACKGROUND) * width) for _ in range(height)]
    for n, (w, h, rows) in enumerate(shots):
        x0 = GAP + (n % cols) * (cell_w + GAP)
        y0 = GAP + (n // cols) * (cell_h + GAP)
        for y in range(h):
            sheet[y0 + y][3 * x0:3 * (x0 + w)] = rows[y]
    write_png(argv[1], width, height, sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
