#!/usr/bin/env python3
"""Packs the player's site into the web release: a zip with index.html at its root, every file of
the site at its path, and beside each file that shrinks a precompressed NAME.gz for hosts that
serve those (nginx's gzip_static, a portal's CDN). The same site gives the same bytes: the entries
are sorted, dated SOURCE_DATE_EPOCH (or 1980-01-01) and read-only for all.

    web-zip.py SITE_DIR OUT.zip

It refuses what a game portal refuses: more than 1000 files, a path of 240 characters or more, a
file over 200 MB; and a site with no index.html, or with a link or special file in it.
"""
import gzip
import os
import sys
import time
import zipfile

MAX_FILES = 1000
MAX_PATH = 239
MAX_SIZE = 200 * 1000 * 1000
# Kinds compressed already (pictures, Ogg): neither a .gz copy nor deflating them in the zip gains
# anything. The game's archives are tried like the rest (Sounds.dat shrinks by some 40 %, Art.dat
# by about 1 %).
STORED_KINDS = (".png", ".ogg", ".zip", ".gz", ".jpg", ".webp", ".woff2")
# A copy is worth serving when it saves at least this share of the file.
WORTH = 0.05


def fail(message):
    print(f"web-zip: {message}", file=sys.stderr)
    sys.exit(1)


def site_files(site):
    names = []
    for top, dirs, files in os.walk(site):
        dirs.sort()
        for name in dirs + files:
            path = os.path.join(top, name)
            if os.path.islink(path) or not (os.path.isdir(path) or os.path.isfile(path)):
                fail(f"{os.path.relpath(path, site)} is a link or a special file")
        for name in sorted(files):
            names.append(os.path.relpath(os.path.join(top, name), site).replace(os.sep, "/"))
    return names


def main(site, out):
    if not os.path.isfile(os.path.join(site, "index.html")):
        fail(f"{site} holds no index.html")
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)
    stamp = time.gmtime(epoch)[:6]
    entries = []
    for name in site_files(site):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        entries.append((name, data))
        if not name.lower().endswith(STORED_KINDS):
            packed = gzip.compress(data, compresslevel=9, mtime=0)
            if len(packed) <= len(data) * (1 - WORTH):
                entries.append((name + ".gz", packed))
    entries.sort()
    if len(entries) > MAX_FILES:
        fail(f"{len(entries)} files, more than a portal takes ({MAX_FILES})")
    for name, data in entries:
        if len(name) > MAX_PATH:
            fail(f"{name}: a path of {len(name)} characters (at most {MAX_PATH})")
        if len(data) > MAX_SIZE:
            fail(f"{name}: {len(data)} bytes (at most {MAX_SIZE})")
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, stamp)
            info.external_attr = 0o100644 << 16
            info.create_system = 3  # Unix, so that the mode above is read
            stored = name.lower().endswith(STORED_KINDS)
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=None if stored else 9)
    os.replace(partial, out)
    print(f"web-zip: {out}: {len(entries)} files, {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
