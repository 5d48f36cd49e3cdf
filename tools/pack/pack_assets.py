#!/usr/bin/env python3
"""Packs the asset tree into one zip archive, as a phone's package carries it.

As in an APK, media that is compressed already (pictures, sounds) is stored and the rest is
deflated. Entries are sorted and dated 1980-01-01, so the same tree always gives the same bytes.
Usage: pack_assets.py --root DIR --out FILE.zip
"""
import argparse
import os
import sys
import zipfile

STORED = {".png", ".jpg", ".jpeg", ".ogg", ".wav", ".mp3"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    files = []
    for folder, dirs, names in os.walk(args.root):
        dirs.sort()
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                files.append(os.path.relpath(path, args.root).replace(os.sep, "/"))
    if not files:
        sys.exit(f"pack_assets: no files under {args.root}")
    files.sort()

    tmp = args.out + ".part"
    with zipfile.ZipFile(tmp, "w") as archive:
        for rel in files:
            info = zipfile.ZipInfo(rel, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = 0o644 << 16
            stored = os.path.splitext(rel)[1].lower() in STORED
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            with open(os.path.join(args.root, rel), "rb") as f:
                archive.writestr(info, f.read())
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
