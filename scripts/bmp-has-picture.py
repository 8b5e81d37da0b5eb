#!/usr/bin/env python3
"""Exits 0 when the BMP file PATH shows a picture: at least four colours among its pixels
(every 97th looked at), as any screen of the game has and a blank or missing one has not.

    python3 scripts/bmp-has-picture.py PATH
"""
import struct
import sys

try:
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
except (IndexError, OSError, struct.error):
    sys.exit(1)
pixels = data[offset:]
colours = {pixels[k:k + 4] for k in range(0, len(pixels) - 3, 4 * 97)}
sys.exit(0 if len(colours) >= 4 else 1)
