"""Cocktails: carousel picture, name label, and the normal and shaken liquid textures."""

import catalog
import glasses
import items
from sprite import Sprite
from svglib import Svg, darken, ellipse_path, f, lighten, mix, rng

PIC_W, PIC_H = 560, 700
GX, GY = 24, 56           # where the 512 x 640 glass canvas sits in the picture
FILL = 0.8                # share of the cavity height the drink fills in the picture
LIQ_W, LIQ_H = 256, 512
LABEL_W, LABEL_H = 512, 136


def _liquid_fill(svg, c, shaken=False):
    top, bottom = c.top, c.bottom
    if shaken:
        top, bottom = lighten(top, 0.28), lighten(bottom, 0.18)
    if c.layered:
        stops = [(0, top), (0.45, mix(top, bottom, 0.3)), (0.75, bottom), (1, darken(bottom, 0.1))]
    else:
        stops = [(0, lighten(top, 0.1)), (1, bottom)]
    return svg.lin(stops)


def _bubbles(svg, r, x0, y0, w, h, n, rmin, rmax, opacity, wrap=False):
    for _ in range(n):
        x = x0 + r.random() * w
        y = y0 + r.random() * h
        rad = rmin + (rmax - rmin) * r.random() ** 2
        xs = [x]
        if wrap and x - rad < x0:
            xs.append(x + w)
        if wrap and x + rad > x0 + w:
            xs.append(x - w)
        for xx in xs:
            svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" fill-opacity="%s" stroke="#ffffff" '
                    'stroke-opacity="%s" stroke-width="%s"/>' % (f(xx), f(y), f(rad), f(opacity * 0.35),
                                                                 f(opacity), f(max(0.8, rad * 0.25))))
            if rad > 3:
                svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>'
                        % (f(xx - rad * 0.35), f(y - rad * 0.35), f(rad * 0.28), f(min(1, opacity * 1.6))))


def _pulp(svg, r, w, h, colour, n, wrap=True):
    for _ in range(n):
        x, y = r.random() * w, r.random() * h
        rx, ry = 2 + r.random() * 5, 1 + r.random() * 2
        a = r.uniform(0, 180)
        for xx in ([x, x + w] if x < 8 else [x, x - w] if x > w - 8 else [x]):
            svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.35" transform="rotate(%s %s %s)"/>'
                    % (f(xx), f(y), f(rx), f(ry), colour, f(a), f(xx), f(y)))


def liquid_texture(c, shaken):
    svg = Svg(LIQ_W, LIQ_H)
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (LIQ_W, LIQ_H, _liquid_fill(svg, c, shaken)))
    r = rng(hash_id(c.id) + (17 if shaken else 0))
    # Soft caustic bands give the body some depth without breaking the horizontal tiling.
    for k in range(5):
        y = r.uniform(0.15, 0.95) * LIQ_H
        svg.add('<rect x="0" y="%s" width="%d" height="%s" fill="#ffffff" opacity="%s"/>'
                % (f(y), LIQ_W, f(r.uniform(6, 22)), f(r.uniform(0.03, 0.07))))
    if c.creamy:
        _pulp(svg, r, LIQ_W, LIQ_H, lighten(c.top, 0.5), 70)
    elif any(g in ("orange_wheel", "lemon_wheel", "lime_wheel", "lime_wedge", "strawberry", "kiwi", "watermelon",
                   "raspberry") for g in c.garnish):
        _pulp(svg, r, LIQ_W, LIQ_H, lighten(c.top, 0.6), 40)
    if shaken:
        _bubbles(svg, r, 0, 0, LIQ_W, LIQ_H, 260, 1.5, 7, 0.45, wrap=True)
        foam = svg.lin([(0, "#ffffff", 0.9), (0.08, lighten(c.top, 0.7), 0.75), (0.2, lighten(c.top, 0.5), 0.0)])
        svg.add('<rect width="%d" height="%d" fill="%s"/>' % (LIQ_W, LIQ_H, foam))
        _bubbles(svg, r, 0, 0, LIQ_W, LIQ_H * 0.08, 70, 3, 9, 0.7, wrap=True)
    else:
        _bubbles(svg, r, 0, 0, LIQ_W, LIQ_H, 55, 1.2, 4.5, 0.3, wrap=True)
        if c.foam:
            band = svg.lin([(0, c.foam, 1), (0.06, c.foam, 0.9), (0.1, c.foam, 0)])
            svg.add('<rect width="%d" height="%d" fill="%s"/>' % (LIQ_W, LIQ_H, band))
    return svg


def hash_id(s):
    h = 0
    for ch in s:
        h = (h * 131 + ord(ch)) % 1000003
    return h


# ---------------------------------------------------------------------------------------------------------
# Carousel picture


def _level(gid):
    pts = glasses.cavity_points(gid)
    ys = [p[1] for p in pts]
    top, bot = min(ys), max(ys)
    return bot - (bot - top) * FILL


def _half_width_at(gid, y):
    """Inner half width of the glass at height y (canvas coordinates)."""
    prof = glasses.SHAPES[gid][1]
    for (w0, y0), (w1, y1) in zip(prof, prof[1:]):
        if y0 <= y <= y1:
            t = (y - y0) / (y1 - y0) if y1 != y0 else 0
            return w0 + (w1 - w0) * t
    return prof[-1][0]


def cocktail_picture(c):
    svg = Svg(PIC_W, PIC_H)
    draw_cocktail(svg, c)
    return svg


def draw_cocktail(svg, c):
    """Draw the drink in its glass on a 560 x 700 canvas."""
    gid = c.glass
    rim_y, rim_in, rim_out = glasses.rim(gid)
    level = _level(gid)
    hw_level = _half_width_at(gid, level)
    cx = glasses.CX
    svg.add('<g transform="translate(%d %d)">' % (GX, GY))
    glasses.draw_glass(svg, gid, back=True, front=False)
    r = rng(hash_id(c.id))
    # Straw first: the drink and the glass wall lie over its lower part.
    if c.straw:
        colours = (c.straw, "#ffffff" if c.straw != "#ffffff" else "#ff6fa5")
        bottom_y = glasses.cavity_points(gid)[len(glasses.SHAPES[gid][1]) - 1][1] - 20
        top_y = max(rim_y - 120, 34 - GY)
        length = (bottom_y - top_y) / 2
        sx = cx - hw_level * 0.25
        items.place(svg, lambda s, sz: items.straw(s, sz, colours, length=2.0), sx + 30, bottom_y - length,
                    length / 1.0, rot=12)
    cav = glasses.cavity_path(gid)
    clip = svg.clip(cav)
    svg.add('<g clip-path="%s">' % clip)
    opacity = 1.0 if c.creamy else 0.86
    svg.add('<rect x="0" y="%s" width="512" height="%s" fill="%s" opacity="%s"/>'
            % (f(level), f(640 - level), _liquid_fill(svg, c), f(opacity)))
    # Light from the left through the drink, shade on the right.
    svg.add('<rect x="0" y="%s" width="512" height="%s" fill="%s"/>'
            % (f(level), f(640 - level), svg.lin([(0, "#ffffff", 0.22), (0.45, "#ffffff", 0), (1, "#2a1020", 0.18)],
                                                  cx - hw_level, 0, cx + hw_level, 0, units="userSpaceOnUse")))
    if c.ice:
        for k in range(3):
            ix = cx + (k - 1) * hw_level * 0.55 + r.uniform(-10, 10)
            iy = level + 40 + (k % 2) * 70 + r.uniform(0, 20)
            items.place(svg, items.ice_cube, ix, iy, min(62, hw_level * 0.42), rot=r.uniform(-20, 20))
        # Ice seen through the drink: a tint wash over the cubes.
        svg.add('<rect x="0" y="%s" width="512" height="%s" fill="%s" opacity="0.35"/>'
                % (f(level), f(640 - level), c.bottom))
    if not c.creamy:
        _bubbles(svg, r, cx - hw_level, level + 10, hw_level * 2, 640 - level, 26, 2, 6, 0.5)
    else:
        _pulp(svg, r, 512, 640, lighten(c.top, 0.5), 40, wrap=False)
    if c.foam:
        svg.add('<rect x="0" y="%s" width="512" height="26" fill="%s"/>' % (f(level - 2), c.foam))
        _bubbles(svg, r, cx - hw_level, level, hw_level * 2, 22, 16, 2, 5, 0.8)
    svg.add("</g>")
    # The surface: a lighter ellipse at the level.
    surf = svg.lin([(0, lighten(c.top, 0.45)), (1, c.top)])
    svg.path(ellipse_path(cx, level, hw_level - 2, max(5, hw_level * 0.09)), fill=c.foam or surf,
             opacity=0.95 if (c.creamy or c.foam) else 0.85)
    if c.ice:
        items.place(svg, items.ice_cube, cx + hw_level * 0.3, level - 4, min(50, hw_level * 0.34), rot=-15)
    glasses.draw_glass(svg, gid, back=False, front=True)
    _garnish(svg, c, gid, rim_y, rim_in, rim_out, level, hw_level, r)
    svg.add("</g>")


def _garnish(svg, c, gid, rim_y, rim_in, rim_out, level, hw_level, r):
    cx = glasses.CX
    slot = 0
    for g in c.garnish:
        right = slot % 2 == 0
        side = 1 if right else -1
        rx = cx + side * rim_out * 0.82
        if g in ("lemon_wheel", "lime_wheel", "orange_wheel"):
            kind = g.split("_")[0]
            items.place(svg, lambda s, sz, k=kind: items.citrus_wheel(s, sz, k), rx, rim_y + 6, 62, rot=side * 10)
            slot += 1
        elif g in ("lime_wedge",):
            items.place(svg, lambda s, sz: items.citrus_wedge(s, sz, "lime"), rx, rim_y + 10, 58, rot=side * 25)
            slot += 1
        elif g == "cherry":
            if "umbrella" in c.garnish or slot >= 2:
                items.place(svg, items.cherry, cx - side * 30, level - 28, 36, rot=side * 10)
            else:
                items.place(svg, items.cherry, rx, rim_y - 20, 40, rot=side * 15)
                slot += 1
        elif g == "pineapple":
            items.place(svg, items.pineapple_wedge, rx, rim_y + 4, 62, rot=side * 20)
            slot += 1
        elif g == "strawberry":
            items.place(svg, items.strawberry, rx, rim_y - 6, 50, rot=side * 20)
            slot += 1
        elif g == "mint":
            items.place(svg, items.mint, cx - side * hw_level * 0.35, level - 45, 58, rot=-side * 15)
        elif g == "umbrella":
            items.place(svg, items.umbrella, cx - rim_in * 0.45, max(rim_y - 62, 90 - GY), 95, rot=-18)
        elif g == "olive_pick":
            items.place(svg, items.olive_pick, cx - rim_in * 0.3, rim_y - 10, 80, rot=-20)
        elif g == "orange_twist":
            items.place(svg, items.orange_twist, cx + rim_out * 0.75, rim_y - 10, 50, rot=-30)
        elif g == "salt_rim":
            items.salt_rim(svg, cx - rim_out + 8, cx + rim_out * 0.45, rim_y - 6, 6)
        elif g == "coffee_beans":
            for k in range(3):
                items.coffee_bean(svg, cx + (k - 1) * 34, level + (k % 2) * 6 - 4, 14, rot=(k - 1) * 30)
        elif g == "kiwi":
            items.place(svg, items.kiwi_slice, rx, rim_y + 6, 58, rot=side * 10)
            slot += 1
        elif g == "watermelon":
            items.place(svg, items.watermelon, rx, rim_y - 6, 62, rot=side * 25)
            slot += 1
        elif g == "apple":
            items.place(svg, items.apple_slice, rx, rim_y - 2, 52, rot=side * 25)
            slot += 1
        elif g == "raspberry":
            items.place(svg, items.raspberry, cx, level - 24, 30)
        elif g == "blueberry":
            for k in range(3):
                items.place(svg, items.blueberry, cx - 40 + k * 34, level - 8 - (k % 2) * 12, 18)
        else:
            raise SystemExit("art: no drawing for garnish %s" % g)


# ---------------------------------------------------------------------------------------------------------
# Label: a ribbon with the cocktail's name


def label(c):
    svg = Svg(LABEL_W, LABEL_H)
    base = mix(c.bottom, "#c0392b", 0.15) if not c.creamy else mix(c.bottom, "#8a3a5a", 0.3)
    if _luma(base) > 0.62:
        base = darken(base, 0.3)
    tail = darken(base, 0.25)
    y0, h = 30, 74
    # Folded tails behind the band.
    for side in (-1, 1):
        x_in = LABEL_W / 2 + side * (LABEL_W / 2 - 70)
        x_out = LABEL_W / 2 + side * (LABEL_W / 2 - 6)
        d = "M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (f(x_in), f(y0 + 18), f(x_out), f(y0 + 18),
                                                     f(x_out - side * 22), f(y0 + 18 + h / 2), f(x_out),
                                                     f(y0 + 18 + h), f(x_in), f(y0 + 18 + h))
        svg.soft(d, tail, sw=4)
        svg.path("M%s %s L%s %s L%s %s Z" % (f(x_in), f(y0 + h), f(x_in + side * 30), f(y0 + h),
                                            f(x_in + side * 30), f(y0 + h + 18)), fill=darken(tail, 0.35))
    band = ("M46 %s Q%s %s %s %s L%s %s Q%s %s 46 %s Z"
            % (f(y0 + 6), f(LABEL_W / 2), f(y0 - 10), f(LABEL_W - 46), f(y0 + 6), f(LABEL_W - 46), f(y0 + h),
               f(LABEL_W / 2), f(y0 + h - 16), f(y0 + h)))
    svg.soft(band, base, sw=5, bbox=(46, y0 - 4, LABEL_W - 92, h), light=0.3, gloss=False)
    svg.add('<path d="M60 %s Q%s %s %s %s" stroke="#ffffff" stroke-width="3" fill="none" opacity="0.5" '
            'stroke-dasharray="10 8"/>' % (f(y0 + 12), f(LABEL_W / 2), f(y0 - 2), f(LABEL_W - 60), f(y0 + 12)))
    size = 40 if len(c.name) <= 14 else 34 if len(c.name) <= 17 else 29
    svg.text(LABEL_W / 2, y0 + h / 2 + size * 0.28, c.name.upper(), size, fill="#ffffff", stroke=darken(base, 0.5),
             sw=7, letter=1)
    return svg


def _luma(c):
    c = c.lstrip("#")
    r, g, b = int(c[0:2], 16) / 255, int(c[2:4], 16) / 255, int(c[4:6], 16) / 255
    return 0.299 * r + 0.587 * g + 0.114 * b


def sprites():
    out = []
    for c in catalog.COCKTAILS:
        out.append(Sprite(c.id, "Art/Cocktails/%s.png" % c.id, cocktail_picture(c), "cocktail", cocktail=c.id,
                          name=c.name))
        out.append(Sprite(c.id + "_label", "Art/Cocktails/%s_label.png" % c.id, label(c), "cocktail_label",
                          cocktail=c.id))
        out.append(Sprite(c.id + "_liquid", "Art/Cocktails/%s_liquid.png" % c.id, liquid_texture(c, False),
                          "liquid", cocktail=c.id, tiles_horizontally=True))
        out.append(Sprite(c.id + "_liquid_shaken", "Art/Cocktails/%s_liquid_shaken.png" % c.id,
                          liquid_texture(c, True), "liquid", cocktail=c.id, tiles_horizontally=True))
    return out
