#!/usr/bin/env python3
"""Compares what the web game and the native program reached for the same script: the coins in
each save ("Scores") must be equal, and each pair of screenshots must show the same picture.

Two renderers (Mesa's offscreen driver, Chromium's SwiftShader) round and blend a little
differently, so a picture counts as the same when its pixels differ by at most 24 of 255 in each
channel but for a small share of them (edges of shapes, text): --max-share, 2% by default.

  compare.py --native DIR --web DIR --shot NAME [--shot NAME ...]
Prints one line per check; exit status 0 when all hold.
"""
import argparse
import sqlite3
import struct
import sys
import zlib


def read_png(path):
    """RGBA rows of an 8-bit, non-interlaced RGB or RGBA PNG (what the game writes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour not in (2, 6):
                raise ValueError(f"{path}: only 8-bit non-interlaced RGB or RGBA is read")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        filt, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            corner = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + left) & 255
            elif filt == 2:
                line[i] = (line[i] + up) & 255
            elif filt == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif filt == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def differing_share(a, b, tolerance):
    wa, ha, ca, ra = a
    wb, hb, cb, rb = b
    if (wa, ha) != (wb, hb):
        return None
    differing = 0
    for y in range(ha):
        la, lb = ra[y], rb[y]
        for x in range(wa):
            pa, pb = x * ca, x * cb
            if any(abs(la[pa + c] - lb[pb + c]) > tolerance for c in range(3)):
                differing += 1
    return differing / float(wa * ha)


def coins(db):
    con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
    try:
        row = con.execute("SELECT value FROM prefs WHERE key = ?", ("Scores",)).fetchone()
    finally:
        con.close()
    return None if row is None else row[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", required=True)
    ap.add_argument("--web", required=True)
    ap.add_argument("--shot", action="append", default=[])
    ap.add_argument("--tolerance", type=int, default=24)
    ap.add_argument("--max-share", type=float, default=0.02)
    args = ap.parse_args()
    ok = True

    native_coins, web_coins = coins(f"{args.native}/prefs.db"), coins(f"{args.web}/prefs.db")
    same = native_coins is not None and native_coins == web_coins
    print(f"coins: native {native_coins}, web {web_coins}: {'same' if same else 'DIFFERENT'}")
    ok &= same

    for shot in args.shot:
        a, b = read_png(f"{args.native}/{shot}"), read_png(f"{args.web}/{shot}")
        share = differing_share(a, b, args.tolerance)
        if share is None:
            print(f"{shot}: sizes differ ({a[0]}x{a[1]} and {b[0]}x{b[1]})")
            ok = False
            continue
        good = share <= args.max_share
        print(f"{shot}: {share * 100:.2f}% of the pixels differ by more than {args.tolerance}: "
              f"{'same picture' if good else 'DIFFERENT'}")
        ok &= good
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
