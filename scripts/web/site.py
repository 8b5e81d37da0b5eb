#!/usr/bin/env python3
"""Finishes the web site after the program is linked: the page, the service worker, the web app
manifest and its icons, all stamped with one build identifier.

    python3 scripts/web/site.py SITE ROOT [--program NAME] [--title TITLE] [--salt TEXT]

SITE holds the linked program (NAME.js, NAME.wasm, NAME.data); ROOT is the source tree (its web/
folder holds the templates; the icons are drawn from the window icon's art in
src/video/video.cpp, at 192 and 512 pixels). The build identifier is a hash of every file the site
serves, so that any change gives a new one; --salt adds text to it (a test's "new build").
Prints the identifier.
"""

import argparse
import hashlib
import json
import os
import re
import struct
import sys
import zlib

ICON_SIZES = (192, 512)


def icon_art(video_source):
    """The 32 x 32 window icon: rows of letters and the colour of each letter."""
    with open(video_source, encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"ICON_32\[32\]\s*=\s*\{(.*?)\};", text, re.S)
    if not block:
        raise SystemExit("site: no ICON_32 in %s" % video_source)
    rows = re.findall(r'"([^"]*)"', block.group(1))
    colours = {c: (int(r, 16), int(g, 16), int(b, 16)) for c, r, g, b in re.findall(
        r"case '(\w)': return gfx_rgba\(0x(\w\w), 0x(\w\w), 0x(\w\w)\)", text)}
    if len(rows) != 32 or any(len(row) != 32 for row in rows) or not colours:
        raise SystemExit("site: the icon art in %s is not 32 x 32" % video_source)
    return rows, colours


def png(width, height, rows_rgba):
    """A PNG of RGBA rows (bytes each)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows_rgba)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_png(rows, colours, size):
    """The art scaled to size (each art pixel a block), on its dark square; clear corners stay clear."""
    n = len(rows)
    out = []
    for y in range(size):
        row = rows[y * n // size]
        line = bytearray()
        for x in range(size):
            c = row[x * n // size]
            line += bytes(colours[c] + (255,)) if c in colours else b"\0\0\0\0"
        out.append(bytes(line))
    return png(size, size, out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("root")
    parser.add_argument("--program", default="lumbrel")
    parser.add_argument("--title", default="Lumbrel")
    parser.add_argument("--salt", default="")
    args = parser.parse_args()
    site, web = args.site, os.path.join(args.root, "web")

    rows, colours = icon_art(os.path.join(args.root, "src", "video", "video.cpp"))
    icons = {}
    for size in ICON_SIZES:
        icons["icon-%d.png" % size] = icon_png(rows, colours, size)

    def template(name):
        with open(os.path.join(web, name), encoding="utf-8") as f:
            return f.read()
    page, worker, manifest = template("index.html"), template("sw.js"), template("manifest.webmanifest")

    # The identifier: every served file's bytes (the templates before stamping).
    digest = hashlib.sha256(args.salt.encode())
    program_files = [args.program + ext for ext in (".js", ".wasm", ".data")]
    for name in program_files:
        with open(os.path.join(site, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    for text in (page, worker, manifest):
        digest.update(hashlib.sha256(text.encode()).digest())
    for name in sorted(icons):
        digest.update(hashlib.sha256(icons[name]).digest())
    build = digest.hexdigest()[:12]

    def stamp(text):
        return text.replace("@PROGRAM@", args.program).replace("@TITLE@", args.title).replace("@BUILD@", build)
    # What the service worker keeps: the page (as "./"), the program with its build in the
    # query, the manifest and the icons.
    cached = (["./", "manifest.webmanifest"] + ["%s?v=%s" % (name, build) for name in program_files] +
              sorted(icons))
    outputs = {
        "index.html": stamp(page).encode(),
        "sw.js": stamp(worker).replace("@FILES@", json.dumps(cached)).encode(),
        "manifest.webmanifest": stamp(manifest).encode(),
        **icons,
    }
    for name, data in outputs.items():
        path = os.path.join(site, name)
        with open(path + ".new", "wb") as f:
            f.write(data)
        os.replace(path + ".new", path)
    print(build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
