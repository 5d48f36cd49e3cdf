#!/usr/bin/env python3
"""Draws every sprite of the game as SVG and renders it to PNG with rsvg-convert.

Usage:
  build_art.py --out <asset root> --work <scratch dir> [--manifest-check assets/art_manifest.json]
  build_art.py --write-manifest assets/art_manifest.json     (refresh the committed manifest)

Rebuilds are incremental: an SVG is rewritten and re-rendered only when its text changed or its PNG is
missing. Rendering runs one rsvg-convert per sprite on every core.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalog  # noqa: E402
import cocktails  # noqa: E402
import glasses  # noqa: E402
import ingredients  # noqa: E402
import stickers  # noqa: E402
import ui  # noqa: E402
import scenery  # noqa: E402
import tools_art  # noqa: E402
import minigames  # noqa: E402
import particles  # noqa: E402

GENERATORS = [cocktails, glasses, ingredients, stickers, ui, scenery, tools_art, minigames, particles]


def collect():
    sprites = []
    for g in GENERATORS:
        sprites.extend(g.sprites())
    seen = {}
    for s in sprites:
        if s.path in seen:
            raise SystemExit("art: two sprites write %s (%s, %s)" % (s.path, seen[s.path], s.id))
        seen[s.path] = s.id
    return sprites


def manifest(sprites):
    by_path = {s.path: s for s in sprites}

    def need(path):
        if path not in by_path:
            raise SystemExit("art: manifest names %s but no generator draws it" % path)
        return path

    doc = {
        "about": "Every generated asset of the game. Paths are relative to the asset root. Normalized "
                 "coordinates run from the sprite's left (x 0) to its right (x 1) and from its bottom (y 0) "
                 "to its top (y 1); colliders are convex, counter-clockwise, at most 8 vertices.",
        "cocktails": [], "glasses": [], "ingredients": [], "stickers": [],
    }
    for c in catalog.COCKTAILS:
        doc["cocktails"].append({
            "id": c.id, "name": c.name, "glass": c.glass,
            "picture": need("Art/Cocktails/%s.png" % c.id),
            "label": need("Art/Cocktails/%s_label.png" % c.id),
            "liquid": need("Art/Cocktails/%s_liquid.png" % c.id),
            "liquid_shaken": need("Art/Cocktails/%s_liquid_shaken.png" % c.id),
            "colour": c.top,
        })
    for g in catalog.GLASSES:
        full = by_path[need("Art/Glasses/%s.png" % g.id)]
        doc["glasses"].append({
            "id": g.id, "name": g.name,
            "picture": full.path, "card": need("Art/Glasses/%s_card.png" % g.id),
            "mask": need("Art/Glasses/%s_mask.png" % g.id),
            "cavity": full.meta["cavity"], "cavity_polygon": full.meta["cavity_polygon"],
            "pixels_per_unit": full.meta["pixels_per_unit"],
        })
    for i in catalog.INGREDIENTS:
        floaters = []
        for p in i.floater_paths():
            s = by_path[need(p)]
            floaters.append({"path": p, "collider": s.meta["collider"],
                             "pixels_per_unit": s.meta["pixels_per_unit"]})
        doc["ingredients"].append({
            "id": i.id, "name": i.name, "class": i.klass,
            "card": need("Art/Ingredients/%s_card.png" % i.id), "floaters": floaters,
        })
    for st in catalog.STICKERS:
        doc["stickers"].append({"id": st.id, "name": st.name, "class": st.klass,
                                "picture": need("Art/Stickers/%s.png" % st.id)})
    doc["sprites"] = [s.entry() for s in sorted(sprites, key=lambda s: s.path)]
    doc["sounds"] = [dict(s) for s in catalog.SOUNDS]
    doc["fonts"] = [dict(fnt) for fnt in catalog.FONTS]
    return json.dumps(doc, indent=1, sort_keys=False) + "\n"


def render_one(args):
    svg_path, png_path = args
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    tmp = png_path + ".tmp"
    r = subprocess.run(["rsvg-convert", "-f", "png", "-o", tmp, svg_path], capture_output=True, text=True)
    if r.returncode != 0:
        return "%s: %s" % (svg_path, r.stderr.strip())
    os.replace(tmp, png_path)
    return None


def build(out, work, jobs):
    sprites = collect()
    todo = []
    for s in sprites:
        text = s.svg.render()
        svg_path = os.path.join(work, os.path.splitext(s.path)[0] + ".svg")
        png_path = os.path.join(out, s.path)
        old = None
        if os.path.exists(svg_path):
            with open(svg_path, encoding="utf-8") as fh:
                old = fh.read()
        if old != text:
            os.makedirs(os.path.dirname(svg_path), exist_ok=True)
            with open(svg_path, "w", encoding="utf-8") as fh:
                fh.write(text)
        if old != text or not os.path.exists(png_path):
            todo.append((svg_path, png_path))
    # Large pictures first, so the pool does not end waiting on one big background.
    todo.sort(key=lambda t: -os.path.getsize(t[0]))
    errors = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for err in pool.map(render_one, todo):
            if err:
                errors.append(err)
    if errors:
        raise SystemExit("art: rsvg-convert failed:\n" + "\n".join(errors))
    # Remove PNGs that no generator draws any more, so stale art cannot hide a missing one.
    wanted = {os.path.normpath(os.path.join(out, s.path)) for s in sprites}
    art_root = os.path.join(out, "Art")
    for root, _dirs, files in os.walk(art_root):
        for name in files:
            p = os.path.normpath(os.path.join(root, name))
            if p.endswith(".png") and p not in wanted:
                os.remove(p)
    return sprites, len(todo)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--work")
    ap.add_argument("--manifest-check")
    ap.add_argument("--write-manifest")
    ap.add_argument("--stamp")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()

    if a.write_manifest:
        text = manifest(collect())
        with open(a.write_manifest, "w", encoding="utf-8") as fh:
            fh.write(text)
        print("art: wrote %s" % a.write_manifest)
        return
    if not a.out or not a.work:
        ap.error("--out and --work are required")
    if shutil.which("rsvg-convert") is None:
        raise SystemExit("art: rsvg-convert not found (Debian package librsvg2-bin)")
    t0 = time.time()
    sprites, rendered = build(a.out, a.work, a.jobs)
    text = manifest(sprites)
    with open(os.path.join(a.out, "art_manifest.json"), "w", encoding="utf-8") as fh:
        fh.write(text)
    if a.manifest_check:
        committed = open(a.manifest_check, encoding="utf-8").read() if os.path.exists(a.manifest_check) else ""
        if committed != text:
            raise SystemExit("art: %s is out of date with the generators; refresh it with\n"
                             "  python3 tools/art/build_art.py --write-manifest assets/art_manifest.json"
                             % a.manifest_check)
    if a.stamp:
        with open(a.stamp, "w") as fh:
            fh.write(hashlib.sha1(text.encode()).hexdigest() + "\n")
    print("art: %d sprites, %d rendered in %.1f s" % (len(sprites), rendered, time.time() - t0))


if __name__ == "__main__":
    main()
