#!/usr/bin/env python3
"""Renders every sprite of the asset tree onto one sheet (--out, default <root>/../contact_sheet.png).

The sheet is an SVG beside the art (rsvg-convert only loads images from the SVG's own folder tree) that
places each PNG in a cell, grouped by manifest group, with its id underneath.
"""

import argparse
import json
import os
import subprocess

GROUP_TITLES = [
    ("start", "Start screen"), ("bar", "Bar"), ("cocktail", "Cocktails"), ("cocktail_label", "Cocktail labels"),
    ("liquid", "Liquid textures (normal, shaken)"), ("glass", "Glasses"), ("glass_card", "Glass cards"),
    ("glass_mask", "Glass cavity masks"), ("ingredient_card", "Ingredient cards"),
    ("ingredient_floater", "Floaters"), ("sticker", "Stickers"), ("tool", "Mixer and shaker"), ("ui", "Interface"),
    ("ui_icon", "Icons"), ("ui_daily", "Daily rewards"), ("minigame", "Minigames"), ("particle", "Particles"),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--out", default=None)
    ap.add_argument("--columns", type=int, default=26)
    ap.add_argument("--cell", type=int, default=104)
    a = ap.parse_args()
    with open(os.path.join(a.root, "art_manifest.json"), encoding="utf-8") as fh:
        sprites = json.load(fh)["sprites"]
    by_group = {}
    for s in sprites:
        by_group.setdefault(s["group"], []).append(s)
    known = [g for g, _ in GROUP_TITLES]
    titles = dict(GROUP_TITLES)
    order = known + sorted(g for g in by_group if g not in known)
    cell, cols = a.cell, a.columns
    label_h = 16
    width = cols * cell + 40
    parts, slot, y0 = [], 0, 70
    for g in order:
        group = by_group.get(g)
        if not group:
            continue
        # Each group opens with a title cell, then its sprites flow on.
        x, y = 20 + (slot % cols) * cell, y0 + (slot // cols) * (cell + label_h)
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" rx="10" fill="#ffcf6b"/>' % (x + 2, y + 2, cell - 4,
                                                                                         cell - 4))
        words = titles.get(g, g).split(" ")
        for k, wd in enumerate(words[:4]):
            parts.append('<text x="%d" y="%d" font-family="Noto Sans" font-weight="bold" font-size="14" '
                         'fill="#3b1f3a">%s</text>' % (x + 10, y + 26 + 18 * k, wd))
        parts.append('<text x="%d" y="%d" font-family="Noto Sans" font-size="12" fill="#3b1f3a">%d</text>'
                     % (x + 10, y + cell - 12, len(group)))
        slot += 1
        for i, s in enumerate(group):
            x, yy = 20 + (slot % cols) * cell, y0 + (slot // cols) * (cell + label_h)
            k = min((cell - 8) / s["width"], (cell - 8) / s["height"])
            w, h = s["width"] * k, s["height"] * k
            shade = "#5a3a50" if (slot + slot // cols) % 2 else "#4e3246"
            parts.append('<rect x="%d" y="%d" width="%d" height="%d" rx="8" fill="%s"/>' % (x + 2, yy + 2, cell - 4,
                                                                                        cell - 4, shade))
            parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" xlink:href="%s"/>'
                         % (x + (cell - w) / 2, yy + (cell - h) / 2, w, h, s["path"]))
            parts.append('<text x="%d" y="%d" font-family="Noto Sans" font-size="9" fill="#e8d8e0">%s</text>'
                         % (x + 3, yy + cell + 10, s["id"][:22]))
            slot += 1
    y = y0 + ((slot + cols - 1) // cols) * (cell + label_h)
    height = y + 20
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" '
           'height="%d"><rect width="100%%" height="100%%" fill="#3b1f3a"/>'
           '<text x="20" y="48" font-family="Noto Sans" font-weight="bold" font-size="34" fill="#ffffff">'
           'Cocktail bar: all sprites (%d)</text>%s</svg>\n' % (width, height, len(sprites), "".join(parts)))
    # The sheet's SVG refers to the sprites by relative path, so it is drawn from inside the asset
    # root; only the PNG is kept, outside it, so nothing of it ships with the assets.
    svg_path = os.path.join(a.root, ".contact_sheet.svg")
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(svg)
    out = a.out or os.path.join(os.path.dirname(os.path.abspath(a.root)), "contact_sheet.png")
    try:
        subprocess.run(["rsvg-convert", "-o", out, svg_path], check=True)
    finally:
        os.remove(svg_path)
    print("contact sheet: %s (%d x %d)" % (out, width, height))


if __name__ == "__main__":
    main()
