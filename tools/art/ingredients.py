"""Bar-card pictures and floater sprites of every ingredient (fruits, ices, straws, decorations)."""

import catalog
import items
from sprite import Sprite
from svglib import Svg, collider_from_points

CARD = 192
FLOATER = 128
# World units per sprite, at the glasses' scale: a 128 px fruit is 0.27 units wide in a highball
# whose cavity is 0.9 units wide, as it is drawn.
FLOATER_PPU = 474


def _card(ing):
    svg = Svg(CARD, CARD)
    s = CARD * 0.36
    if ing.klass == "Straw":
        svg.shadow(CARD * 0.5, CARD * 0.9, CARD * 0.16, CARD * 0.035)
        items.place(svg, items.DRAW[ing.id], CARD * 0.47, CARD * 0.5, CARD * 0.42, rot=0)
    elif ing.klass == "Canape":
        svg.shadow(CARD * 0.5, CARD * 0.9, CARD * 0.22, CARD * 0.04)
        items.place(svg, items.DRAW[ing.id], CARD * 0.5, CARD * 0.48, CARD * 0.4)
    else:
        svg.shadow(CARD * 0.5, CARD * 0.88, CARD * 0.3, CARD * 0.05)
        # A fruit card shows the whole fruit look: the second floater (a wedge) leaning on the first.
        if ing.floaters > 1 and ing.klass == "Regular":
            items.place(svg, items.DRAW[ing.id + "_2"], CARD * 0.64, CARD * 0.6, s * 0.72, rot=18)
            items.place(svg, items.DRAW[ing.id], CARD * 0.42, CARD * 0.46, s * 0.95)
        elif ing.floaters > 1:
            items.place(svg, items.DRAW[ing.id + "_2"], CARD * 0.62, CARD * 0.6, s * 0.7)
            items.place(svg, items.DRAW[ing.id], CARD * 0.42, CARD * 0.44, s * 0.85)
        else:
            items.place(svg, items.DRAW[ing.id], CARD * 0.5, CARD * 0.5, s * 1.05)
    return Sprite(ing.id + "_card", "Art/Ingredients/%s_card.png" % ing.id, svg, "ingredient_card",
                  ingredient=ing.id)


def _floater(ing, k, path):
    key = ing.id if k == 1 else "%s_%d" % (ing.id, k)
    if ing.klass == "Straw":
        w, h = 48, 320
        s = h * 0.5
        svg = Svg(w, h)
        pts = items.place(svg, items.DRAW[key], w * 0.32, h * 0.5, s * 0.98)
    elif ing.klass == "Canape":
        w, h = 128, 192
        svg = Svg(w, h)
        pts = items.place(svg, items.DRAW[key], w * 0.5, h * 0.5, h * 0.45)
    else:
        w = h = FLOATER
        svg = Svg(w, h)
        pts = items.place(svg, items.DRAW[key], w * 0.5, h * 0.5, w * 0.47)
    # Clamp the outline to the sprite so a collider never reaches beyond its picture.
    pts = [(min(max(x, 0), w), min(max(y, 0), h)) for x, y in pts]
    return Sprite(key + "_floater", path, svg, "ingredient_floater", ingredient=ing.id,
                  collider=collider_from_points(pts, w, h), pixels_per_unit=FLOATER_PPU,
                  sliceable=True)


def sprites():
    out = []
    for ing in catalog.INGREDIENTS:
        out.append(_card(ing))
        for k, path in enumerate(ing.floater_paths(), start=1):
            out.append(_floater(ing, k, path))
    return out
