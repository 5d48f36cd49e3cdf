"""Drawings of the things that go into a drink: fruits, ices, straws and decorations.

Each function draws one item centred on the origin, fitting a box of half-size s, into an Svg document, and
returns the item's outline points (local coordinates) so that a convex collider can be derived from them.
Use place() to put a drawing anywhere with a rotation.
"""

import math

from svglib import (circle_path, circle_points, darken, ellipse_path, ellipse_points, f, heart_path, lighten,
                    rounded_star_path, rrect_path, smooth_path, star_points)


def place(svg, fn, cx, cy, s, rot=0.0, **kw):
    """Draw fn at (cx, cy) turned by rot degrees; returns its outline in document coordinates."""
    svg.add('<g transform="translate(%s %s) rotate(%s)">' % (f(cx), f(cy), f(rot)))
    pts = fn(svg, s, **kw)
    svg.add("</g>")
    ca, sa = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in pts]


def _sw(s):
    return max(1.5, s * 0.055)


# ---------------------------------------------------------------------------------------------------------
# Citrus

CITRUS = {
    "lemon": ("#ffd83a", "#fff3a6", "#ffe566"),
    "lime": ("#6cc04a", "#eaf7c8", "#b9e36a"),
    "orange": ("#ff9a1f", "#fff0d0", "#ffb347"),
}


def citrus_wheel(svg, s, kind="lemon"):
    peel, pith, flesh = CITRUS[kind]
    r = s * 0.95
    svg.soft(circle_path(0, 0, r), peel, sw=_sw(s), bbox=(-r, -r, 2 * r, 2 * r), light=0.2)
    svg.path(circle_path(0, 0, r * 0.86), fill=pith)
    n = 9
    for i in range(n):
        a0 = 2 * math.pi * i / n + 0.06
        a1 = 2 * math.pi * (i + 1) / n - 0.06
        r0, r1 = r * 0.1, r * 0.78
        pts = [(r0 * math.cos((a0 + a1) / 2), r0 * math.sin((a0 + a1) / 2))]
        for k in range(7):
            a = a0 + (a1 - a0) * k / 6
            pts.append((r1 * math.cos(a), r1 * math.sin(a)))
        g = svg.rad([(0, lighten(flesh, 0.45)), (1, flesh)], 0.5, 0.5, 0.7)
        svg.path(smooth_path(pts, tension=0.6), fill=g)
        # Juice sacs: a few pale flecks per segment.
        am = (a0 + a1) / 2
        for k, rr in enumerate((0.35, 0.55, 0.68)):
            off = (k - 1) * 0.12
            svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.35" transform="rotate(%s %s %s)"/>'
                    % (f(r * rr * math.cos(am + off)), f(r * rr * math.sin(am + off)), f(r * 0.06), f(r * 0.025),
                       f(math.degrees(am)), f(r * rr * math.cos(am + off)), f(r * rr * math.sin(am + off))))
    svg.path(circle_path(0, 0, r * 0.09), fill=pith)
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.35" transform="rotate(-35)"/>'
            % (f(-r * 0.15), f(-r * 0.62), f(r * 0.35), f(r * 0.08)))
    return circle_points(0, 0, r, 16)


def citrus_wedge(svg, s, kind="lemon"):
    """A half wheel seen from the cut side, flat edge up."""
    peel, pith, flesh = CITRUS[kind]
    r = s * 0.95
    cy = -r * 0.35
    outer = "M%s %s A%s %s 0 0 0 %s %s Z" % (f(-r), f(cy), f(r), f(r), f(r), f(cy))
    svg.soft(outer, peel, sw=_sw(s), bbox=(-r, cy, 2 * r, r), light=0.2)
    ri = r * 0.86
    svg.path("M%s %s A%s %s 0 0 0 %s %s Z" % (f(-ri), f(cy), f(ri), f(ri), f(ri), f(cy)), fill=pith)
    n = 5
    for i in range(n):
        a0 = math.pi * i / n + 0.07
        a1 = math.pi * (i + 1) / n - 0.07
        pts = [(0, cy + r * 0.06)]
        for k in range(7):
            a = a0 + (a1 - a0) * k / 6
            pts.append((r * 0.76 * math.cos(a), cy + r * 0.76 * math.sin(a)))
        g = svg.rad([(0, lighten(flesh, 0.45)), (1, flesh)], 0.5, 0.1, 0.9)
        svg.path(smooth_path(pts, tension=0.6), fill=g)
    svg.path("M%s %s H%s" % (f(-r * 0.98), f(cy), f(r * 0.98)), stroke=lighten(pith, 0.2), sw=_sw(s) * 0.8)
    pts = [(-r, cy), (r, cy)] + [(r * math.cos(a), cy + r * math.sin(a)) for a in
                                 [math.pi * k / 8 for k in range(1, 8)]]
    return pts


def lime_wedge_side(svg, s):
    """A lime wedge from the side (for garnishes on a rim)."""
    return citrus_wedge(svg, s, "lime")


# ---------------------------------------------------------------------------------------------------------
# Berries and fruits


def strawberry(svg, s):
    pts = [(0, s * 0.95), (-s * 0.45, s * 0.55), (-s * 0.78, -s * 0.05), (-s * 0.7, -s * 0.5), (-s * 0.3, -s * 0.72),
           (0, -s * 0.68), (s * 0.3, -s * 0.72), (s * 0.7, -s * 0.5), (s * 0.78, -s * 0.05), (s * 0.45, s * 0.55)]
    d = smooth_path(pts)
    svg.soft(d, "#ef3b4d", sw=_sw(s), bbox=(-s * 0.78, -s * 0.72, s * 1.56, s * 1.67), light=0.25)
    for i in range(14):
        row = i // 4
        col = i % 4
        x = (col - 1.5) * s * 0.3 + (row % 2) * s * 0.15 - s * 0.05
        y = -s * 0.35 + row * s * 0.3
        if abs(x) > s * (0.7 - row * 0.12):
            continue
        svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffe49a"/>' % (f(x), f(y), f(s * 0.045), f(s * 0.07)))
    # Calyx: five pointed leaves.
    leaves = []
    for k in range(5):
        a = math.radians(-90 + (k - 2) * 38)
        leaves.append((s * 0.5 * math.cos(a) * 1.3, -s * 0.62 + s * 0.35 * math.sin(a) * 0.6 + s * 0.1))
        a2 = math.radians(-90 + (k - 1.5) * 38)
        leaves.append((s * 0.18 * math.cos(a2), -s * 0.7 + s * 0.06 * math.sin(a2)))
    svg.soft(smooth_path(leaves, tension=0.4), "#4caf50", sw=_sw(s) * 0.8, light=0.2)
    svg.path("M0 %s Q%s %s %s %s" % (f(-s * 0.72), f(s * 0.05), f(-s * 0.9), f(s * 0.12), f(-s * 0.95)),
             stroke="#2e7d32", sw=_sw(s) * 1.2)
    return pts + [(0, -s * 0.95)]


def strawberry_half(svg, s):
    pts = [(0, s * 0.95), (-s * 0.45, s * 0.55), (-s * 0.78, -s * 0.05), (-s * 0.7, -s * 0.5), (-s * 0.3, -s * 0.72),
           (0, -s * 0.68), (s * 0.3, -s * 0.72), (s * 0.7, -s * 0.5), (s * 0.78, -s * 0.05), (s * 0.45, s * 0.55)]
    d = smooth_path(pts)
    svg.soft(d, "#ef3b4d", sw=_sw(s), bbox=(-s * 0.78, -s * 0.72, s * 1.56, s * 1.67))
    inner = [(x * 0.82, y * 0.82 + s * 0.02) for x, y in pts]
    svg.path(smooth_path(inner), fill=svg.rad([(0, "#fff0f0"), (0.6, "#ff9aa5"), (1, "#ff5a6a")], 0.5, 0.4, 0.6))
    core = [(x * 0.35, y * 0.55 + s * 0.05) for x, y in pts]
    svg.path(smooth_path(core), fill="#fff6f2", opacity=0.9)
    leaves = [(-s * 0.6, -s * 0.62), (-s * 0.2, -s * 0.95), (0, -s * 0.7), (s * 0.2, -s * 0.95), (s * 0.6, -s * 0.62),
              (0, -s * 0.55)]
    svg.soft(smooth_path(leaves, tension=0.4), "#4caf50", sw=_sw(s) * 0.8)
    return pts


def cherry(svg, s):
    r = s * 0.55
    cy = s * 0.38
    svg.path("M%s %s Q%s %s %s %s" % (f(0), f(cy - r * 0.8), f(s * 0.05), f(-s * 0.4), f(s * 0.4), f(-s * 0.9)),
             stroke="#6b3f1f", sw=_sw(s) * 1.3)
    leaf = [(s * 0.4, -s * 0.9), (s * 0.62, -s * 0.98), (s * 0.85, -s * 0.82), (s * 0.62, -s * 0.7)]
    svg.soft(smooth_path(leaf), "#58b947", sw=_sw(s) * 0.7)
    d = smooth_path([(0, cy - r * 0.78), (r * 0.75, cy - r * 0.85), (r, cy), (r * 0.7, cy + r * 0.9), (0, cy + r),
                     (-r * 0.7, cy + r * 0.9), (-r, cy), (-r * 0.75, cy - r * 0.85)])
    svg.soft(d, "#d81f3c", sw=_sw(s), bbox=(-r, cy - r, 2 * r, 2 * r), light=0.3, gloss_opacity=0.6)
    return circle_points(0, cy, r, 12) + [(0, cy - r * 0.8), (s * 0.4, -s * 0.9), (s * 0.85, -s * 0.82)]


def pineapple_wedge(svg, s):
    """A wedge cut from a pineapple ring: a fan of flesh with its spotted rind and a leaf tuft."""
    apex = (0, -s * 0.55)
    r = s * 1.45
    a0, a1 = math.radians(90 - 34), math.radians(90 + 34)
    p0 = (apex[0] + r * math.cos(a0), apex[1] + r * math.sin(a0))
    p1 = (apex[0] + r * math.cos(a1), apex[1] + r * math.sin(a1))
    for k, (rot, col) in enumerate([(-25, "#4caf50"), (10, "#5cbf4a"), (40, "#3f9e3a")]):
        svg.add('<g transform="translate(%s %s) rotate(%s)">' % (f(s * 0.05), f(-s * 0.5), f(rot)))
        leaf = [(0, 0), (-s * 0.12, -s * 0.25), (0, -s * 0.5), (s * 0.12, -s * 0.25)]
        svg.soft(smooth_path(leaf, tension=0.6), col, sw=_sw(s) * 0.6)
        svg.add("</g>")
    flesh = "M%s %s L%s %s A%s %s 0 0 1 %s %s Z" % (f(apex[0]), f(apex[1]), f(p0[0]), f(p0[1]), f(r), f(r),
                                                    f(p1[0]), f(p1[1]))
    svg.soft(flesh, "#ffd23f", sw=_sw(s), bbox=(p1[0], apex[1], p0[0] - p1[0], r), light=0.35)
    # Fibres running out from the core.
    for k in range(5):
        a = a0 + (a1 - a0) * (k + 0.5) / 5
        svg.path("M%s %s L%s %s" % (f(apex[0] + s * 0.25 * math.cos(a)), f(apex[1] + s * 0.25 * math.sin(a)),
                                    f(apex[0] + r * 0.85 * math.cos(a)), f(apex[1] + r * 0.85 * math.sin(a))),
                 stroke="#f5b82a", sw=_sw(s) * 0.45)
    ri = r * 0.86
    q0 = (apex[0] + ri * math.cos(a0), apex[1] + ri * math.sin(a0))
    q1 = (apex[0] + ri * math.cos(a1), apex[1] + ri * math.sin(a1))
    rind = "M%s %s A%s %s 0 0 1 %s %s L%s %s A%s %s 0 0 0 %s %s Z" % (
        f(p0[0]), f(p0[1]), f(r), f(r), f(p1[0]), f(p1[1]), f(q1[0]), f(q1[1]), f(ri), f(ri), f(q0[0]), f(q0[1]))
    svg.soft(rind, "#c8872c", sw=_sw(s) * 0.8, light=0.15)
    for k in range(5):
        a = a0 + (a1 - a0) * (k + 0.5) / 5
        rr = (r + ri) / 2
        svg.add('<path d="%s" fill="#7a4e1c"/>' % rounded_star_path(apex[0] + rr * math.cos(a),
                                                                    apex[1] + rr * math.sin(a), s * 0.06, s * 0.035,
                                                                    4, 45, 0.3))
    svg.path("M%s %s L%s %s" % (f(apex[0]), f(apex[1]), f(apex[0]), f(apex[1] + s * 0.22)), stroke="#fff3b0",
             sw=_sw(s) * 1.4)
    return [apex, p0, p1, (0, apex[1] + r), (s * 0.3, -s * 0.95), (-s * 0.3, -s * 0.9)]


def kiwi_slice(svg, s):
    r = s * 0.95
    svg.soft(ellipse_path(0, 0, r, r * 0.92), "#8a6a3a", sw=_sw(s), bbox=(-r, -r, 2 * r, 2 * r))
    svg.path(ellipse_path(0, 0, r * 0.88, r * 0.8), fill=svg.rad([(0, "#e8f7a0"), (0.35, "#a8d84a"), (1, "#6fb02a")]))
    for i in range(22):
        a = 2 * math.pi * i / 22
        rr = r * (0.34 if i % 2 else 0.4)
        svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#2b1a10" transform="rotate(%s %s %s)"/>'
                % (f(rr * math.cos(a)), f(rr * math.sin(a) * 0.92), f(r * 0.05), f(r * 0.025),
                   f(math.degrees(a)), f(rr * math.cos(a)), f(rr * math.sin(a) * 0.92)))
        svg.path("M%s %s L%s %s" % (f(r * 0.45 * math.cos(a)), f(r * 0.45 * math.sin(a) * 0.92),
                                    f(r * 0.8 * math.cos(a)), f(r * 0.8 * math.sin(a) * 0.85)),
                 stroke="#ffffff", sw=max(1, s * 0.015), opacity=0.35)
    svg.path(ellipse_path(0, 0, r * 0.22, r * 0.18), fill="#fbffe6")
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.3" transform="rotate(-30)"/>'
            % (f(-r * 0.1), f(-r * 0.6), f(r * 0.35), f(r * 0.07)))
    return ellipse_points(0, 0, r, r * 0.92, 16)


def mint_leaf(svg, s, rot=0, dx=0, dy=0, base="#3fae49"):
    svg.add('<g transform="translate(%s %s) rotate(%s)">' % (f(dx), f(dy), f(rot)))
    pts = [(0, s * 0.55), (-s * 0.32, s * 0.2), (-s * 0.3, -s * 0.2), (0, -s * 0.55), (s * 0.3, -s * 0.2),
           (s * 0.32, s * 0.2)]
    svg.soft(smooth_path(pts, tension=0.9), base, sw=_sw(s) * 0.7, bbox=(-s * 0.32, -s * 0.55, s * 0.64, s * 1.1))
    svg.path("M0 %s L0 %s" % (f(s * 0.5), f(-s * 0.45)), stroke=darken(base, 0.25), sw=_sw(s) * 0.45)
    for k in range(3):
        y = -s * 0.25 + k * s * 0.2
        svg.path("M0 %s L%s %s M0 %s L%s %s" % (f(y + s * 0.08), f(-s * 0.2), f(y - s * 0.04), f(y + s * 0.08),
                                                f(s * 0.2), f(y - s * 0.04)), stroke=darken(base, 0.2),
                 sw=_sw(s) * 0.3)
    svg.add("</g>")


def mint(svg, s):
    svg.path("M0 %s Q%s 0 0 %s" % (f(s * 0.95), f(s * 0.08), f(-s * 0.5)), stroke="#3b7d2c", sw=_sw(s))
    mint_leaf(svg, s * 0.95, -50, -s * 0.35, s * 0.25, "#43a047")
    mint_leaf(svg, s * 0.95, 50, s * 0.35, s * 0.2, "#4caf50")
    mint_leaf(svg, s * 1.0, 0, 0, -s * 0.38, "#5cbf4a")
    return [(0, s * 0.95), (-s * 0.8, s * 0.55), (-s * 0.75, -s * 0.1), (0, -s * 0.95), (s * 0.75, -s * 0.15),
            (s * 0.8, s * 0.5)]


def watermelon(svg, s):
    # Wedge pointing down, rind on top.
    top = -s * 0.55
    rind = "M%s %s Q0 %s %s %s L0 %s Z" % (f(-s * 0.95), f(top), f(top - s * 0.5), f(s * 0.95), f(top), f(s * 0.9))
    svg.soft(rind, "#3f9e3a", sw=_sw(s), bbox=(-s * 0.95, top - s * 0.3, s * 1.9, s * 1.5))
    d = "M%s %s Q0 %s %s %s L0 %s Z" % (f(-s * 0.82), f(top + s * 0.1), f(top - s * 0.3), f(s * 0.82),
                                        f(top + s * 0.1), f(s * 0.78))
    svg.path(d, fill="#e9ffd8")
    d2 = "M%s %s Q0 %s %s %s L0 %s Z" % (f(-s * 0.74), f(top + s * 0.15), f(top - s * 0.2), f(s * 0.74),
                                         f(top + s * 0.15), f(s * 0.72))
    svg.soft(d2, "#ff4d6a", sw=0, bbox=(-s * 0.74, top - s * 0.1, s * 1.48, s * 1.3), light=0.25)
    for x, y in [(-0.35, -0.2), (0, -0.25), (0.35, -0.2), (-0.18, 0.05), (0.18, 0.05), (0, 0.3)]:
        svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#2b1a1a"/>' % (f(x * s), f(y * s), f(s * 0.045),
                                                                                f(s * 0.075)))
    return [(-s * 0.95, top), (s * 0.95, top), (0, s * 0.9), (0, top - s * 0.27), (-s * 0.5, top - s * 0.2),
            (s * 0.5, top - s * 0.2)]


def blueberry(svg, s):
    r = s * 0.8
    svg.soft(circle_path(0, 0, r), "#4a5fc1", sw=_sw(s), bbox=(-r, -r, 2 * r, 2 * r), light=0.3)
    svg.add('<circle r="%s" fill="%s" opacity="0.35"/>' % (f(r * 0.92), "#b9c6ff"))
    svg.soft(circle_path(0, 0, r), "#4a5fc1", sw=_sw(s), bbox=(-r, -r, 2 * r, 2 * r), light=0.35)
    crown = rounded_star_path(0, -r * 0.45, r * 0.28, r * 0.12, 5, -90, 0.3)
    svg.path(crown, fill="#2c2f6e")
    return circle_points(0, 0, r, 12)


def raspberry(svg, s):
    cells = []
    for row, (n, y, w) in enumerate([(3, -0.45, 0.5), (4, -0.12, 0.7), (3, 0.22, 0.55), (2, 0.52, 0.32)]):
        for k in range(n):
            x = -w + (2 * w) * (k + 0.5) / n if n > 1 else 0
            cells.append((x * s, y * s))
    pts = [(0, s * 0.85), (-s * 0.62, s * 0.35), (-s * 0.78, -s * 0.2), (-s * 0.45, -s * 0.7), (s * 0.45, -s * 0.7),
           (s * 0.78, -s * 0.2), (s * 0.62, s * 0.35)]
    svg.path(smooth_path(pts), fill="#b0173f", stroke="#7a0e2c", sw=_sw(s))
    for x, y in cells:
        rr = s * 0.2
        svg.soft(circle_path(x, y, rr), "#e8335e", sw=_sw(s) * 0.4, bbox=(x - rr, y - rr, 2 * rr, 2 * rr), light=0.35,
                 gloss_opacity=0.6)
    svg.path(rounded_star_path(0, -s * 0.72, s * 0.3, s * 0.12, 5, -90, 0.3), fill="#4caf50", stroke="#2e7d32",
             sw=_sw(s) * 0.5)
    return pts


def apple_whole(svg, s):
    pts = [(0, -s * 0.55), (s * 0.45, -s * 0.78), (s * 0.88, -s * 0.4), (s * 0.85, s * 0.3), (s * 0.45, s * 0.85),
           (0, s * 0.75), (-s * 0.45, s * 0.85), (-s * 0.85, s * 0.3), (-s * 0.88, -s * 0.4), (-s * 0.45, -s * 0.78)]
    svg.path("M0 %s Q%s %s %s %s" % (f(-s * 0.5), f(-s * 0.02), f(-s * 0.8), f(s * 0.12), f(-s * 0.98)),
             stroke="#6b3f1f", sw=_sw(s) * 1.3)
    leaf = [(s * 0.05, -s * 0.78), (s * 0.35, -s * 1.0), (s * 0.7, -s * 0.92), (s * 0.4, -s * 0.72)]
    svg.soft(smooth_path(leaf), "#4caf50", sw=_sw(s) * 0.7)
    svg.soft(smooth_path(pts), "#8fd14f", sw=_sw(s), bbox=(-s * 0.88, -s * 0.78, s * 1.76, s * 1.63), light=0.3,
             gloss_opacity=0.55)
    return pts + [(s * 0.12, -s * 0.98), (s * 0.7, -s * 0.92)]


def apple_slice(svg, s):
    # A crescent wedge of green apple: skin on the outside, cream flesh, two pips.
    outer = "M%s %s A%s %s 0 0 1 %s %s L0 %s Z" % (f(-s * 0.9), f(-s * 0.1), f(s * 0.95), f(s * 0.95), f(s * 0.9),
                                                   f(-s * 0.1), f(s * 0.75))
    svg.soft(outer, "#7cc242", sw=_sw(s), bbox=(-s * 0.9, -s * 0.95, s * 1.8, s * 1.7))
    inner = "M%s %s A%s %s 0 0 1 %s %s L0 %s Z" % (f(-s * 0.76), f(-s * 0.08), f(s * 0.8), f(s * 0.8), f(s * 0.76),
                                                   f(-s * 0.08), f(s * 0.6))
    svg.path(inner, fill=svg.lin([(0, "#fffbe6"), (1, "#f3e8b0")]))
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#5a3820" transform="rotate(20 %s %s)"/>'
            % (f(-s * 0.15), f(-s * 0.3), f(s * 0.06), f(s * 0.11), f(-s * 0.15), f(-s * 0.3)))
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#5a3820" transform="rotate(-20 %s %s)"/>'
            % (f(s * 0.15), f(-s * 0.3), f(s * 0.06), f(s * 0.11), f(s * 0.15), f(-s * 0.3)))
    return [(-s * 0.9, -s * 0.1), (s * 0.9, -s * 0.1), (0, s * 0.75), (0, -s * 0.95), (-s * 0.65, -s * 0.68),
            (s * 0.65, -s * 0.68)]


# ---------------------------------------------------------------------------------------------------------
# Ices


def _ice_body(svg, d, bbox, tint="#bfefff", rainbow=False):
    x, y, w, h = bbox
    if rainbow:
        fill = svg.lin([(0, "#ffb3c7", 0.85), (0.25, "#ffe9a8", 0.85), (0.5, "#b8ffd0", 0.85),
                        (0.75, "#a8d8ff", 0.85), (1, "#dab3ff", 0.85)], 0, 0, 1, 1)
        edge = "#9b7bd0"
    else:
        fill = svg.lin([(0, "#ffffff", 0.85), (0.5, tint, 0.7), (1, darken(tint, 0.1), 0.8)], 0, 0, 1, 1)
        edge = "#7cc7e8"
    svg.path(d, fill=fill)
    c = svg.clip(d)
    svg.add('<g clip-path="%s">' % c)
    svg.add('<path d="M%s %s L%s %s L%s %s L%s %s Z" fill="#ffffff" opacity="0.45"/>'
            % (f(x + w * 0.12), f(y + h * 0.12), f(x + w * 0.45), f(y + h * 0.1), f(x + w * 0.25), f(y + h * 0.6),
               f(x + w * 0.1), f(y + h * 0.5)))
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.25"/>'
            % (f(x + w * 0.7), f(y + h * 0.95), f(w * 0.5), f(h * 0.25), "#4aa3d8" if not rainbow else "#8a6ad0"))
    # Frozen air bubbles.
    for px, py, pr in [(0.65, 0.35, 0.05), (0.55, 0.62, 0.035), (0.75, 0.55, 0.025), (0.38, 0.75, 0.03)]:
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="0.7"/>' % (f(x + w * px), f(y + h * py),
                                                                                    f(w * pr)))
    svg.add("</g>")
    svg.path(d, stroke=edge, sw=max(2, w * 0.035))
    svg.path(d, stroke="#ffffff", sw=max(1, w * 0.012), opacity=0.8)


def ice_cube(svg, s, rainbow=False, tilt=0):
    r = s * 0.85
    d = rrect_path(-r, -r, 2 * r, 2 * r, r * 0.3)
    svg.add('<g transform="rotate(%s)">' % f(tilt))
    _ice_body(svg, d, (-r, -r, 2 * r, 2 * r), rainbow=rainbow)
    # A second face hint: the top bevel.
    svg.path("M%s %s L%s %s" % (f(-r * 0.6), f(-r * 0.72), f(r * 0.6), f(-r * 0.72)), stroke="#ffffff", sw=s * 0.05,
             opacity=0.7)
    svg.add("</g>")
    ca, sa = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))
    pts = []
    for x, y in [(-r, -r * 0.7), (-r * 0.7, -r), (r * 0.7, -r), (r, -r * 0.7), (r, r * 0.7), (r * 0.7, r),
                 (-r * 0.7, r), (-r, r * 0.7)]:
        pts.append((x * ca - y * sa, x * sa + y * ca))
    return pts


def ice_rainbow(svg, s, tilt=0):
    return ice_cube(svg, s, rainbow=True, tilt=tilt)


def ice_heart(svg, s):
    d = heart_path(0, -s * 0.05, s * 0.9)
    _ice_body(svg, d, (-s * 0.9, -s * 0.95, s * 1.8, s * 1.8), tint="#ffd3e3")
    return [(0, s * 0.8), (-s * 0.8, s * 0.1), (-s * 0.9, -s * 0.35), (-s * 0.5, -s * 0.9), (0, -s * 0.5),
            (s * 0.5, -s * 0.9), (s * 0.9, -s * 0.35), (s * 0.8, s * 0.1)]


def ice_star(svg, s):
    d = rounded_star_path(0, s * 0.05, s * 0.95, s * 0.48, 5, -90, 0.22)
    _ice_body(svg, d, (-s * 0.95, -s * 0.9, s * 1.9, s * 1.8), tint="#d3f1ff")
    return star_points(0, s * 0.05, s * 0.9, s * 0.48, 5)[::2]


def ice_ball(svg, s):
    r = s * 0.9
    _ice_body(svg, circle_path(0, 0, r), (-r, -r, 2 * r, 2 * r), tint="#c9f2ff")
    return circle_points(0, 0, r, 12)


# ---------------------------------------------------------------------------------------------------------
# Straws and decorations

STRAWS = {"straw_red": ("#ff4d5a", "#ffffff"), "straw_blue": ("#3aa0ff", "#ffffff"),
          "straw_green": ("#54c24a", "#f5ffd8"), "straw_pink": ("#ff7fb5", "#ffffff"),
          "straw_yellow": ("#ffcc33", "#ff8a3d")}


def straw(svg, s, colours=("#ff4d5a", "#ffffff"), length=1.9, bend=True):
    """A bendy straw, standing up: long part down, short bent part at the top right."""
    c1, c2 = colours
    w = s * 0.11
    top = -s * length / 2
    bot = s * length / 2
    bend_y = top + s * 0.42
    body = rrect_path(-w, bend_y, 2 * w, bot - bend_y, w * 0.5)
    clip = svg.clip(body)
    svg.path(body, fill=c2)
    svg.add('<g clip-path="%s">' % clip)
    k = 0
    y = bend_y - w * 4
    while y < bot + w * 4:
        svg.add('<path d="M%s %s L%s %s L%s %s L%s %s Z" fill="%s"/>' % (f(-w * 2), f(y), f(w * 2), f(y - w * 1.6),
                                                                          f(w * 2), f(y - w * 0.6), f(-w * 2),
                                                                          f(y + w), c1))
        y += w * 3.2
        k += 1
    svg.add("</g>")
    shade = svg.lin([(0, "#ffffff", 0.5), (0.35, "#ffffff", 0.0), (0.7, "#2a1020", 0.0), (1, "#2a1020", 0.25)],
                    0, 0, 1, 0)
    svg.path(body, fill=shade)
    svg.path(body, stroke=darken(c1, 0.4), sw=max(1.5, w * 0.28))
    if bend:
        # Short top part, bent to the right.
        path = "M0 %s C0 %s %s %s %s %s" % (f(bend_y + w * 0.5), f(top + s * 0.2), f(s * 0.05), f(top + s * 0.05),
                                             f(s * 0.42), f(top - s * 0.02))
        svg.path(path, stroke=darken(c1, 0.4), sw=w * 2 + max(1.5, w * 0.28) * 2)
        svg.path(path, stroke=c1, sw=w * 2)
        svg.path(path, stroke="#ffffff", sw=w * 0.5, opacity=0.45)
        # Ribbed bend.
        for k in range(4):
            yy = bend_y - k * w * 0.5
            svg.path("M%s %s L%s %s" % (f(-w), f(yy), f(w), f(yy - w * 0.2)), stroke=darken(c1, 0.3), sw=w * 0.18)
    svg.path("M%s %s L%s %s" % (f(-w * 0.45), f(bend_y + w), f(-w * 0.45), f(bot - w)), stroke="#ffffff",
             sw=w * 0.35, opacity=0.55)
    return [(-w, bot), (w, bot), (w, bend_y), (s * 0.45, top - s * 0.02 - w), (s * 0.45, top + w), (-w, bend_y)]


def umbrella(svg, s, canopy="#ff6fa5", canopy2="#ffd0e2"):
    """A paper cocktail umbrella, opened, on its stick, seen slightly from below."""
    rim_y = -s * 0.2
    r = s * 0.95
    ry = s * 0.16
    apex = (0, -s * 0.78)
    svg.path("M0 %s L%s %s" % (f(apex[1]), f(s * 0.05), f(s * 0.95)), stroke="#b07a3a", sw=_sw(s) * 1.1)
    svg.path("M0 %s L%s %s" % (f(apex[1]), f(s * 0.05), f(s * 0.95)), stroke="#f3c98a", sw=_sw(s) * 0.4)
    n = 8
    rim = [(r * math.cos(math.pi * k / n), rim_y + ry * math.sin(math.pi * k / n)) for k in range(n + 1)]
    rim.reverse()
    for k in range(n):
        p0, p1 = rim[k], rim[k + 1]
        mid = ((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2 + s * 0.07)
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
            f(apex[0]), f(apex[1]), f(p0[0] * 0.55), f(apex[1] + (p0[1] - apex[1]) * 0.35), f(p0[0]), f(p0[1]),
            f(mid[0]), f(mid[1]), f(p1[0]), f(p1[1]), f(p1[0] * 0.55), f(apex[1] + (p1[1] - apex[1]) * 0.35),
            f(apex[0]), f(apex[1]))
        col = canopy if k % 2 == 0 else canopy2
        t = abs(k - n / 2 + 0.5) / (n / 2)
        g = svg.lin([(0, lighten(col, 0.3)), (1, darken(col, 0.05 + 0.2 * t))])
        svg.path(d, fill=g, stroke=darken(canopy, 0.35), sw=_sw(s) * 0.55)
    svg.path(circle_path(apex[0], apex[1], s * 0.06), fill="#fff4e0", stroke=darken(canopy, 0.35), sw=_sw(s) * 0.4)
    svg.add('<path d="M%s %s Q%s %s %s %s" stroke="#ffffff" stroke-width="%s" fill="none" opacity="0.55" '
            'stroke-linecap="round"/>' % (f(-r * 0.2), f(apex[1] + s * 0.1), f(-r * 0.55), f(apex[1] + s * 0.2),
                                          f(-r * 0.75), f(rim_y - s * 0.02), f(_sw(s) * 0.9)))
    return [(-r, rim_y), (r, rim_y), apex, (s * 0.08, s * 0.95), (-s * 0.02, s * 0.95), (-r * 0.9, rim_y + ry),
            (r * 0.9, rim_y + ry), (-r * 0.6, apex[1] + s * 0.25), (r * 0.6, apex[1] + s * 0.25)]


def _pick(svg, s, y0, y1, colour="#e0b070", flag="#ff5a5f"):
    svg.path("M0 %s L0 %s" % (f(y0), f(y1)), stroke=darken(colour, 0.35), sw=_sw(s) * 0.9)
    svg.path("M0 %s L0 %s" % (f(y0), f(y1)), stroke=colour, sw=_sw(s) * 0.45)
    # A frilled top: a little ribbon.
    svg.path("M0 %s L%s %s L%s %s L0 %s Z" % (f(y0), f(s * 0.28), f(y0 - s * 0.1), f(s * 0.24), f(y0 + s * 0.06),
                                             f(y0 + s * 0.08)), fill=flag, stroke=darken(flag, 0.35), sw=_sw(s) * 0.4)


def olive(svg, x, y, r):
    svg.soft(ellipse_path(x, y, r, r * 0.8), "#8bb33a", sw=max(1.5, r * 0.12), bbox=(x - r, y - r * 0.8, 2 * r, 1.6 * r),
             light=0.25)
    svg.path(circle_path(x + r * 0.45, y, r * 0.28), fill="#e8453c", stroke="#a82a24", sw=max(1, r * 0.06))


def olive_pick(svg, s):
    _pick(svg, s, -s * 0.95, s * 0.95)
    olive(svg, 0, -s * 0.25, s * 0.32)
    olive(svg, 0, s * 0.35, s * 0.32)
    return [(-s * 0.33, -s * 0.5), (s * 0.33, -s * 0.5), (s * 0.33, s * 0.6), (-s * 0.33, s * 0.6),
            (0, s * 0.95), (0, -s * 0.95), (s * 0.28, -s * 1.05)]


def hibiscus(svg, s):
    petals = []
    for k in range(5):
        a = -90 + k * 72
        svg.add('<g transform="rotate(%s)">' % f(a))
        d = smooth_path([(0, 0), (s * 0.45, -s * 0.35), (s * 0.95, -s * 0.3), (s * 1.0, 0), (s * 0.95, s * 0.3),
                         (s * 0.45, s * 0.35)], tension=0.9)
        svg.soft(d, "#ff4f7b", sw=_sw(s) * 0.7, bbox=(0, -s * 0.35, s, s * 0.7), light=0.25)
        svg.path("M%s 0 L%s 0" % (f(s * 0.15), f(s * 0.7)), stroke="#c2185b", sw=_sw(s) * 0.3, opacity=0.6)
        svg.add("</g>")
        petals.append((s * 0.98 * math.cos(math.radians(a)), s * 0.98 * math.sin(math.radians(a))))
    svg.path(circle_path(0, 0, s * 0.22), fill=svg.rad([(0, "#fff3b0"), (1, "#ff9a8a")]))
    svg.path("M0 0 Q%s %s %s %s" % (f(s * 0.1), f(-s * 0.3), f(s * 0.45), f(-s * 0.5)), stroke="#c2185b",
             sw=_sw(s) * 0.5)
    for k in range(5):
        a = math.radians(-60 + k * 8)
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffd23f" stroke="#d08a00" stroke-width="%s"/>'
                % (f(s * 0.45 + s * 0.08 * math.cos(a * 6)), f(-s * 0.5 + s * 0.08 * math.sin(a * 6)), f(s * 0.06),
                   f(max(1, s * 0.015))))
    return circle_points(0, 0, s * 0.92, 10)


def flamingo(svg, s):
    # A pink flamingo stirrer: stick with the bird on top.
    svg.path("M%s %s L%s %s" % (f(s * 0.05), f(-s * 0.05), f(s * 0.05), f(s * 0.95)), stroke="#c2185b",
             sw=_sw(s) * 1.0)
    svg.path("M%s %s L%s %s" % (f(s * 0.05), f(-s * 0.05), f(s * 0.05), f(s * 0.95)), stroke="#ff8ab5",
             sw=_sw(s) * 0.45)
    body = smooth_path([(-s * 0.45, -s * 0.2), (-s * 0.1, -s * 0.45), (s * 0.35, -s * 0.35), (s * 0.55, -s * 0.15),
                        (s * 0.2, 0), (-s * 0.25, -s * 0.02)])
    svg.soft(body, "#ff7fab", sw=_sw(s), bbox=(-s * 0.45, -s * 0.45, s, s * 0.45))
    wing = smooth_path([(-s * 0.15, -s * 0.3), (s * 0.25, -s * 0.32), (s * 0.3, -s * 0.15), (s * 0.02, -s * 0.12)])
    svg.soft(wing, "#ff5c94", sw=_sw(s) * 0.6)
    neck = "M%s %s C%s %s %s %s %s %s" % (f(-s * 0.35), f(-s * 0.3), f(-s * 0.55), f(-s * 0.55), f(-s * 0.15),
                                           f(-s * 0.7), f(-s * 0.3), f(-s * 0.85))
    svg.path(neck, stroke="#c2185b", sw=_sw(s) * 2.8)
    svg.path(neck, stroke="#ff7fab", sw=_sw(s) * 1.8)
    svg.soft(circle_path(-s * 0.3, -s * 0.86, s * 0.12), "#ff7fab", sw=_sw(s) * 0.6)
    svg.path("M%s %s Q%s %s %s %s L%s %s Z" % (f(-s * 0.4), f(-s * 0.9), f(-s * 0.55), f(-s * 0.85), f(-s * 0.55),
                                              f(-s * 0.72), f(-s * 0.42), f(-s * 0.8)), fill="#3a2320")
    svg.add('<circle cx="%s" cy="%s" r="%s" fill="#3a2320"/>' % (f(-s * 0.27), f(-s * 0.9), f(s * 0.025)))
    return [(-s * 0.45, -s * 0.2), (-s * 0.1, -s * 0.47), (s * 0.55, -s * 0.15), (s * 0.1, s * 0.95),
            (0, s * 0.95), (-s * 0.42, -s * 0.98), (-s * 0.58, -s * 0.75)]


def fruit_skewer(svg, s):
    _pick(svg, s, -s * 0.95, s * 0.95, flag="#3ab0ff")
    svg.add('<g transform="translate(0 %s)">' % f(-s * 0.45))
    cherry(svg, s * 0.32)
    svg.add("</g>")
    svg.add('<g transform="translate(0 %s) scale(0.4)">' % f(s * 0.02))
    svg.soft(rrect_path(-s * 0.7, -s * 0.55, s * 1.4, s * 1.1, s * 0.2), "#ffd23f", sw=_sw(s) * 2,
             bbox=(-s * 0.7, -s * 0.55, s * 1.4, s * 1.1))
    svg.add("</g>")
    svg.add('<g transform="translate(0 %s)">' % f(s * 0.45))
    citrus_wheel(svg, s * 0.3, "orange")
    svg.add("</g>")
    return [(-s * 0.3, -s * 0.6), (s * 0.3, -s * 0.6), (s * 0.3, s * 0.72), (-s * 0.3, s * 0.72), (0, s * 0.95),
            (0, -s * 0.95), (s * 0.28, -s * 1.05)]


def coffee_bean(svg, x, y, r, rot=0):
    svg.add('<g transform="translate(%s %s) rotate(%s)">' % (f(x), f(y), f(rot)))
    svg.soft(ellipse_path(0, 0, r, r * 0.7), "#5a3220", sw=max(1, r * 0.12), bbox=(-r, -r * 0.7, 2 * r, 1.4 * r))
    svg.path("M%s 0 Q0 %s %s 0" % (f(-r * 0.8), f(r * 0.25), f(r * 0.8)), stroke="#2b160c", sw=max(1, r * 0.15))
    svg.add("</g>")


def orange_twist(svg, s):
    d = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s" % (
        f(-s * 0.8), f(-s * 0.5), f(-s * 0.2), f(-s * 0.9), f(s * 0.4), f(-s * 0.2), f(0), f(s * 0.1),
        f(-s * 0.4), f(s * 0.4), f(s * 0.2), f(s * 0.9), f(s * 0.8), f(s * 0.5))
    svg.path(d, stroke="#b85a00", sw=s * 0.26)
    svg.path(d, stroke="#ff9a1f", sw=s * 0.18)
    svg.path(d, stroke="#ffd08a", sw=s * 0.05, opacity=0.8)
    return [(-s * 0.9, -s * 0.6), (s * 0.9, s * 0.6), (0, -s * 0.5), (0, s * 0.5)]


def salt_rim(svg, x0, x1, y, r):
    """Grains of salt along a rim from x0 to x1."""
    import random
    rr = random.Random(7)
    n = int((x1 - x0) / (r * 1.2))
    for k in range(n):
        x = x0 + (x1 - x0) * (k + rr.random() * 0.6) / n
        yy = y + rr.uniform(-r * 0.8, r * 1.2)
        svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffffff" stroke="#d9d2e6" '
                'stroke-width="%s" transform="rotate(%s %s %s)"/>'
                % (f(x), f(yy), f(r), f(r), f(r * 0.25), f(max(0.6, r * 0.15)), f(rr.uniform(0, 90)), f(x), f(yy)))


# Item name -> drawing function, used by the ingredient and cocktail generators.
DRAW = {
    "lemon": lambda svg, s: citrus_wheel(svg, s, "lemon"),
    "lemon_2": lambda svg, s: citrus_wedge(svg, s, "lemon"),
    "lime": lambda svg, s: citrus_wheel(svg, s, "lime"),
    "lime_2": lambda svg, s: citrus_wedge(svg, s, "lime"),
    "orange": lambda svg, s: citrus_wheel(svg, s, "orange"),
    "orange_2": lambda svg, s: citrus_wedge(svg, s, "orange"),
    "strawberry": strawberry,
    "strawberry_2": strawberry_half,
    "cherry": cherry,
    "pineapple": pineapple_wedge,
    "kiwi": kiwi_slice,
    "mint": mint,
    "watermelon": watermelon,
    "blueberry": blueberry,
    "raspberry": raspberry,
    "apple": apple_whole,
    "apple_2": apple_slice,
    "ice_normal": ice_cube,
    "ice_normal_2": lambda svg, s: ice_cube(svg, s * 0.92, tilt=12),
    "ice_rainbow": ice_rainbow,
    "ice_rainbow_2": lambda svg, s: ice_rainbow(svg, s * 0.92, tilt=-12),
    "ice_heart": ice_heart,
    "ice_star": ice_star,
    "ice_ball": ice_ball,
    "umbrella_pink": umbrella,
    "umbrella_blue": lambda svg, s: umbrella(svg, s, "#3aa0ff", "#c8e6ff"),
    "olive_pick": olive_pick,
    "hibiscus": hibiscus,
    "flamingo": flamingo,
    "fruit_skewer": fruit_skewer,
}
for _sid, _cols in STRAWS.items():
    DRAW[_sid] = (lambda c: (lambda svg, s: straw(svg, s, c)))(_cols)
