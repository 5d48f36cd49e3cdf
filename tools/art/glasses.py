"""Glasses: the full-size picture for the play screen, its bar-card picture and a mask of the inside.

Every glass is drawn on the same 512 x 640 canvas standing on the same base line, so that the play screen can
swap glasses without moving anything. A glass is described by two right-hand profiles, (half width, y) from
the rim down to the centre of the base: the outside and the cavity that holds the drink.
"""

import catalog
from sprite import Sprite
from svglib import Svg, ellipse_path, f, rounded_poly_path

W, H = 512, 640
CX = W / 2
# The play screen draws a highball's 474 px cavity 1.6 units high (half the 3.2 unit liquid body).
GLASS_PPU = 474 / 1.6

# name: (outer profile, cavity profile, corner rounding, extra decoration)
SHAPES = {
    "highball": ([(150, 80), (147, 250), (142, 560), (140, 596), (132, 612), (0, 614)],
                 [(138, 84), (135, 250), (130, 540), (118, 556), (0, 558)], 0.2, None),
    "rocks": ([(178, 300), (174, 450), (168, 580), (162, 606), (0, 610)],
              [(165, 304), (161, 450), (154, 546), (138, 558), (0, 559)], 0.2, "facets"),
    "martini": ([(232, 110), (120, 240), (24, 352), (12, 372), (10, 380), (9, 560), (14, 580), (100, 596),
                 (128, 604), (124, 614), (0, 615)],
                [(220, 114), (110, 240), (16, 340), (0, 350)], 0.25, None),
    "coupe": ([(214, 190), (206, 250), (170, 310), (90, 346), (18, 362), (10, 380), (9, 560), (16, 580),
               (110, 596), (126, 606), (120, 614), (0, 615)],
              [(202, 194), (194, 250), (160, 300), (86, 332), (0, 342)], 0.45, None),
    "hurricane": ([(140, 56), (126, 150), (100, 270), (104, 330), (130, 410), (122, 470), (80, 520), (22, 548),
                   (16, 566), (18, 580), (110, 596), (130, 606), (124, 614), (0, 615)],
                  [(128, 60), (115, 150), (90, 270), (93, 330), (118, 410), (110, 466), (72, 508), (0, 526)],
                  0.5, None),
    "wine": ([(150, 110), (172, 200), (178, 270), (160, 340), (110, 390), (30, 412), (12, 430), (10, 560),
              (16, 580), (110, 596), (130, 606), (124, 614), (0, 615)],
             [(138, 114), (160, 200), (166, 270), (148, 334), (102, 378), (0, 398)], 0.5, None),
    "flute": ([(82, 40), (86, 160), (84, 300), (64, 390), (26, 430), (12, 450), (10, 570), (16, 584), (96, 598),
               (112, 607), (106, 614), (0, 615)],
              [(72, 44), (76, 160), (74, 300), (56, 382), (0, 416)], 0.45, None),
    "mason_jar": ([(158, 86), (160, 140), (170, 172), (174, 300), (172, 560), (164, 600), (150, 612), (0, 614)],
                  [(146, 90), (148, 140), (158, 176), (162, 300), (160, 548), (148, 560), (0, 562)], 0.25,
                  "threads"),
}


def _loop(profile, cx=CX):
    right = [(cx + hw, y) for hw, y in profile if hw > 0]
    bottom = [(cx, y) for hw, y in profile if hw == 0]
    left = [(cx - hw, y) for hw, y in reversed(profile) if hw > 0]
    return right + bottom + left


def cavity_points(gid):
    return _loop(SHAPES[gid][1])


def cavity_path(gid, k=None):
    prof = SHAPES[gid]
    return rounded_poly_path(cavity_points(gid), prof[2] if k is None else k)


def rim(gid):
    """(y, inner half width, outer half width) of the glass mouth."""
    o, i = SHAPES[gid][0][0], SHAPES[gid][1][0]
    return o[1], i[0], o[0]


def draw_glass(svg, gid, back=True, front=True, strong=False):
    """Draw the glass on the 512 x 640 canvas. back = body tint behind the drink; front = walls and shine."""
    outer, inner, k, deco = SHAPES[gid]
    od = rounded_poly_path(_loop(outer), k)
    idd = rounded_poly_path(_loop(inner), k)
    rim_y, rim_in, rim_out = rim(gid)
    if back:
        svg.shadow(CX, outer[-1][1] - 2, outer[-2][0] * 1.05 if outer[-2][0] > 60 else 150, 14, opacity=0.3)
        body = svg.lin([(0, "#f4fbff", 0.16 if not strong else 0.4), (1, "#cfe9f7", 0.26 if not strong else 0.55)])
        svg.path(idd, fill=body)
        # The back half of the rim, seen through the glass.
        svg.add('<path d="M%s %s A%s %s 0 0 1 %s %s" fill="none" stroke="#ffffff" stroke-width="4" opacity="0.45"/>'
                % (f(CX - rim_in), f(rim_y + 4), f(rim_in), f(rim_in * 0.1), f(CX + rim_in), f(rim_y + 4)))
    if front:
        walls = svg.lin([(0, "#ffffff", 0.42), (0.5, "#e3f3fb", 0.3), (1, "#bfe0f0", 0.5)], 0, 0, 1, 0)
        svg.add('<path d="%s %s" fill="%s" fill-rule="evenodd"/>' % (od, idd, walls))
        if deco == "facets":
            for j in range(-3, 4):
                x = CX + j * 46
                svg.add('<path d="M%s %s L%s %s" stroke="#ffffff" stroke-width="6" opacity="0.22" '
                        'stroke-linecap="round"/>' % (f(x), f(rim_y + 30), f(x * 0.98 + CX * 0.02), f(outer[2][1] - 30)))
        if deco == "threads":
            for j in range(3):
                y = rim_y + 12 + j * 15
                svg.add('<path d="M%s %s Q%s %s %s %s" stroke="#ffffff" stroke-width="5" fill="none" opacity="0.5" '
                        'stroke-linecap="round"/>' % (f(CX - 150), f(y), f(CX), f(y + 12), f(CX + 150), f(y - 4)))
        # Thick base glass: brighter, with a refraction line.
        base_top = inner[-1][1]
        base_bot = outer[-1][1]
        if base_bot - base_top > 20:
            bw = inner[-2][0]
            svg.add('<path d="M%s %s Q%s %s %s %s" stroke="#ffffff" stroke-width="5" fill="none" opacity="0.6" '
                    'stroke-linecap="round"/>' % (f(CX - bw * 0.8), f(base_top + 14), f(CX), f(base_top + 26),
                                                  f(CX + bw * 0.8), f(base_top + 14)))
        # Highlights: a long soft strip on the left and a short one on the right.
        clip = svg.clip(od)
        hl = svg.lin([(0, "#ffffff", 0.0), (0.3, "#ffffff", 0.75), (1, "#ffffff", 0.1)])
        svg.add('<g clip-path="%s">' % clip)
        pts_l = [(CX - hw * 0.78, y) for hw, y in inner if hw > 30]
        pts_r = [(CX - hw * 0.62, y) for hw, y in inner if hw > 30]
        if len(pts_l) >= 2:
            d = rounded_poly_path(pts_l + list(reversed(pts_r)), 0.5)
            svg.add('<path d="%s" fill="%s" opacity="0.7"/>' % (d, hl))
        pts_l2 = [(CX + hw * 0.7, y) for hw, y in inner if hw > 30][:3]
        pts_r2 = [(CX + hw * 0.78, y) for hw, y in inner if hw > 30][:3]
        if len(pts_l2) >= 2:
            d = rounded_poly_path(pts_l2 + list(reversed(pts_r2)), 0.5)
            svg.add('<path d="%s" fill="%s" opacity="0.45"/>' % (d, hl))
        svg.add("</g>")
        # Outline: light edge plus a faint cool line so the glass reads on light and dark backgrounds.
        svg.path(od, stroke="#5f9fbf", sw=7, opacity=0.35)
        svg.path(od, stroke="#ffffff", sw=3.5, opacity=0.9)
        svg.path(ellipse_path(CX, rim_y + 2, rim_out - 2, max(6, rim_out * 0.1)), stroke="#ffffff", sw=4,
                 opacity=0.85)
        svg.add('<path d="M%s %s A%s %s 0 0 0 %s %s" fill="none" stroke="#ffffff" stroke-width="7" opacity="0.9"/>'
                % (f(CX - rim_out + 2), f(rim_y + 2), f(rim_out - 2), f(max(6, rim_out * 0.1)), f(CX + rim_out - 2),
                   f(rim_y + 2)))


def _cavity_meta(gid):
    pts = cavity_points(gid)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    cav = {"x0": round(min(xs) / W, 4), "y0": round(1 - max(ys) / H, 4),
           "x1": round(max(xs) / W, 4), "y1": round(1 - min(ys) / H, 4)}
    poly = [[round(x / W, 4), round(1 - y / H, 4)] for x, y in reversed(pts)]
    return cav, poly


def sprites():
    out = []
    for g in catalog.GLASSES:
        svg = Svg(W, H)
        draw_glass(svg, g.id)
        cav, poly = _cavity_meta(g.id)
        out.append(Sprite(g.id, "Art/Glasses/%s.png" % g.id, svg, "glass", cavity=cav, cavity_polygon=poly,
                          pixels_per_unit=GLASS_PPU))
        card = Svg(192, 192)
        card.add('<g transform="translate(%s %s) scale(%s)">' % (f(96 - CX * 0.29), f(4), f(0.29)))
        draw_glass(card, g.id, strong=True)
        card.add("</g>")
        out.append(Sprite(g.id + "_card", "Art/Glasses/%s_card.png" % g.id, card, "glass_card", glass=g.id))
        mask = Svg(W, H)
        mask.path(cavity_path(g.id), fill="#ffffff")
        out.append(Sprite(g.id + "_mask", "Art/Glasses/%s_mask.png" % g.id, mask, "glass_mask", glass=g.id))
    return out
