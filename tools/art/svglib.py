"""Small SVG toolkit shared by the art generators.

Every sprite is an Svg document built from a few helpers that give the house look: a base fill with a soft
vertical gradient, an outline in a darker shade of the same hue, a glossy highlight and a drop shadow. Keep
the helpers here so that every generator draws with the same hand (see docs/ART_STYLE.md).
"""

import math
import random

# ---------------------------------------------------------------------------------------------------------
# Colours

PALETTE = {
    "wood_dark": "#4a2a1c",
    "wood": "#7b4a2e",
    "wood_light": "#a8683f",
    "honey": "#f2a93b",
    "amber": "#ffcf6b",
    "cream": "#fff4e0",
    "coral": "#ff6b5a",
    "cherry": "#e8484a",
    "teal": "#2ec4b6",
    "teal_dark": "#168f87",
    "plum": "#3b1f3a",
    "plum_light": "#6a3560",
    "leaf": "#4caf50",
    "leaf_dark": "#2e7d32",
    "sky": "#ffb26b",
    "gold": "#ffc93c",
    "gold_dark": "#c98a12",
    "white": "#ffffff",
    "ink": "#3a2320",
    "green_btn": "#5cc94a",
    "orange_btn": "#ff9f2e",
    "blue_btn": "#3ab0ff",
    "red_btn": "#ff5a5f",
    "purple_btn": "#a66cff",
    "grey_btn": "#a5a0a8",
}


def _hex(c):
    c = c.lstrip("#")
    if len(c) == 3:
        c = "".join(ch * 2 for ch in c)
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _fmt(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def mix(a, b, t):
    """Blend colour a towards b by t (0..1)."""
    ra, rb = _hex(a), _hex(b)
    return _fmt(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    """Darker shade that keeps warmth: shadows lean towards a deep plum instead of black."""
    return mix(c, "#2a1020", t)


def shade_outline(c):
    return darken(c, 0.45)


def hsv(h, s, v):
    """Hue in degrees, s and v in 0..1, returns a hex colour."""
    h = (h % 360) / 60.0
    i = int(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return _fmt((r * 255, g * 255, b * 255))


# ---------------------------------------------------------------------------------------------------------
# Geometry helpers (all return path data strings)


def f(v):
    """Compact number formatting for path data."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def poly_path(points, closed=True):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
    return d + (" Z" if closed else "")


def smooth_path(points, closed=True, tension=1.0):
    """Catmull-Rom spline through the points as cubic Beziers: organic rounded outlines."""
    n = len(points)
    if n < 3:
        return poly_path(points, closed)
    d = ["M%s %s" % (f(points[0][0]), f(points[0][1]))]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = points[(i - 1) % n] if closed or i > 0 else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed or i + 2 < n else points[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        d.append("C%s %s %s %s %s %s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1])))
    if closed:
        d.append("Z")
    return " ".join(d)


def rrect_path(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s Z"
            % (f(x + r), f(y), f(x + w - r), f(r), f(r), f(x + w), f(y + r), f(y + h - r), f(r), f(r),
               f(x + w - r), f(y + h), f(x + r), f(r), f(r), f(x), f(y + h - r), f(y + r), f(r), f(r),
               f(x + r), f(y)))


def circle_path(cx, cy, r):
    return ("M%s %s A%s %s 0 1 1 %s %s A%s %s 0 1 1 %s %s Z"
            % (f(cx - r), f(cy), f(r), f(r), f(cx + r), f(cy), f(r), f(r), f(cx - r), f(cy)))


def ellipse_path(cx, cy, rx, ry):
    return ("M%s %s A%s %s 0 1 1 %s %s A%s %s 0 1 1 %s %s Z"
            % (f(cx - rx), f(cy), f(rx), f(ry), f(cx + rx), f(cy), f(rx), f(ry), f(cx - rx), f(cy)))


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_star_path(cx, cy, r_out, r_in, n=5, rot=-90, round_k=0.18):
    """A star whose tips and valleys are softened with quadratic corners."""
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    return rounded_poly_path(pts, round_k)


def rounded_poly_path(pts, k=0.2):
    """Polygon with every corner cut by a quadratic curve; k is the share of each edge used by a corner."""
    n = len(pts)
    d = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        a = (p1[0] + (p0[0] - p1[0]) * k, p1[1] + (p0[1] - p1[1]) * k)
        b = (p1[0] + (p2[0] - p1[0]) * k, p1[1] + (p2[1] - p1[1]) * k)
        d.append(("M" if i == 0 else "L") + "%s %s Q%s %s %s %s" % (f(a[0]), f(a[1]), f(p1[0]), f(p1[1]),
                                                                    f(b[0]), f(b[1])))
    return " ".join(d) + " Z"


def heart_path(cx, cy, s):
    """Heart of width about 2s centred on (cx, cy)."""
    return ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        f(cx), f(cy + s * 0.95),
        f(cx - s * 0.35), f(cy + s * 0.65), f(cx - s * 1.05), f(cy + s * 0.2), f(cx - s * 1.0), f(cy - s * 0.3),
        f(cx - s * 0.95), f(cy - s * 0.85), f(cx - s * 0.25), f(cy - s * 1.0), f(cx), f(cy - s * 0.5),
        f(cx + s * 0.25), f(cy - s * 1.0), f(cx + s * 0.95), f(cy - s * 0.85), f(cx + s * 1.0), f(cy - s * 0.3),
        f(cx + s * 1.05), f(cy + s * 0.2), f(cx + s * 0.35), f(cy + s * 0.65), f(cx), f(cy + s * 0.95)))


def convex_hull(points):
    pts = sorted(set((round(x, 4), round(y, 4)) for x, y in points))
    if len(pts) <= 2:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def reduce_hull(hull, max_vertices=8):
    """Drop the hull vertex that loses the least area until at most max_vertices remain (Box2D's limit).

    The result is the hull of a subset of the points, so it stays convex and inside the original shape."""
    hull = list(hull)
    while len(hull) > max_vertices:
        best, best_area = 0, None
        for i in range(len(hull)):
            a, b, c = hull[i - 1], hull[i], hull[(i + 1) % len(hull)]
            area = abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]))
            if best_area is None or area < best_area:
                best, best_area = i, area
        hull.pop(best)
    return hull


def collider_from_points(points, w, h, max_vertices=8):
    """Convex collider in normalized sprite coordinates (x right 0..1, y up 0..1), counter-clockwise."""
    hull = reduce_hull(convex_hull(points), max_vertices)
    norm = [(round(x / w, 4), round(1 - y / h, 4)) for x, y in hull]
    # Flipping y reverses the winding; put it back to counter-clockwise.
    area = sum(norm[i - 1][0] * norm[i][1] - norm[i][0] * norm[i - 1][1] for i in range(len(norm)))
    if area < 0:
        norm.reverse()
    return [[x, y] for x, y in norm]


def circle_points(cx, cy, r, n=16):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def ellipse_points(cx, cy, rx, ry, n=16, rot=0.0):
    out = []
    ca, sa = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return out


# ---------------------------------------------------------------------------------------------------------
# Document


class Svg:
    """One SVG document with its own id space for gradients, clips and filters."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, prefix="d"):
        self._n += 1
        return "%s%d" % (prefix, self._n)

    def add(self, s):
        self.body.append(s)
        return self

    def defn(self, s):
        self.defs.append(s)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox", spread="pad"):
        """Linear gradient; stops is a list of (offset, colour[, opacity]). Returns 'url(#id)'."""
        gid = self.uid("g")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>'
                     % (f(s[0]), s[1], f(s[2] if len(s) > 2 else 1)) for s in stops)
        self.defn('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s" gradientUnits="%s" '
                  'spreadMethod="%s">%s</linearGradient>' % (gid, f(x1), f(y1), f(x2), f(y2), units, spread, st))
        return "url(#%s)" % gid

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        gid = self.uid("g")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>'
                     % (f(s[0]), s[1], f(s[2] if len(s) > 2 else 1)) for s in stops)
        fxy = ' fx="%s" fy="%s"' % (f(fx if fx is not None else cx), f(fy if fy is not None else cy))
        self.defn('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s gradientUnits="%s">%s</radialGradient>'
                  % (gid, f(cx), f(cy), f(r), fxy, units, st))
        return "url(#%s)" % gid

    def clip(self, d):
        cid = self.uid("c")
        self.defn('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
        return "url(#%s)" % cid

    def blur(self, std):
        fid = self.uid("f")
        self.defn('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                  '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, f(std)))
        return "url(#%s)" % fid

    def die_cut(self, radius, shadow=True, colour="#ffffff"):
        """Filter that puts a white sticker border (and a soft shadow) around whatever it is applied to."""
        fid = self.uid("f")
        sh = ""
        if shadow:
            sh = ('<feGaussianBlur in="fat" stdDeviation="%s" result="b"/>'
                  '<feOffset in="b" dy="%s" result="bo"/>'
                  '<feFlood flood-color="#2a1020" flood-opacity="0.35"/>'
                  '<feComposite in2="bo" operator="in" result="shadow"/>') % (f(radius * 0.6), f(radius * 0.5))
        self.defn('<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
                  '<feMorphology in="SourceAlpha" operator="dilate" radius="%s" result="fat"/>%s'
                  '<feFlood flood-color="%s"/><feComposite in2="fat" operator="in" result="border"/>'
                  '<feMerge>%s<feMergeNode in="border"/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
                  % (fid, f(radius), sh, colour, '<feMergeNode in="shadow"/>' if shadow else ""))
        return "url(#%s)" % fid

    def render(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s</defs>%s</svg>\n'
                % (self.w, self.h, self.w, self.h, "".join(self.defs), "".join(self.body)))

    # -----------------------------------------------------------------------------------------------------
    # The house look

    def path(self, d, fill="none", stroke=None, sw=0, opacity=1.0, extra=""):
        s = '<path d="%s" fill="%s"' % (d, fill)
        if stroke:
            s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, f(sw))
        if opacity != 1.0:
            s += ' opacity="%s"' % f(opacity)
        self.add(s + extra + "/>")

    def shadow(self, cx, cy, rx, ry, opacity=0.28, soft=None):
        """Soft contact shadow under an object."""
        b = self.blur(soft if soft is not None else max(2.0, ry * 0.35))
        self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#2a1020" opacity="%s" filter="%s"/>'
                 % (f(cx), f(cy), f(rx), f(ry), f(opacity), b))

    def soft(self, d, base, sw=None, outline=None, light=0.28, dark=0.18, gloss=True, bbox=None, angle=90,
             gloss_opacity=0.45):
        """Draw a shape in the house style: gradient body, same-hue outline, inner shade and a gloss spot.

        bbox = (x, y, w, h) of the shape lets the gloss and shade land in the right place."""
        if sw is None:
            sw = 4
        ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        g = self.lin([(0, lighten(base, light)), (0.55, base), (1, darken(base, dark))],
                     0.5 - 0.5 * ca, 0.5 - 0.5 * sa, 0.5 + 0.5 * ca, 0.5 + 0.5 * sa)
        self.path(d, fill=g)
        if bbox is not None:
            x, y, w, h = bbox
            c = self.clip(d)
            # Inner shade: a darker crescent along the lower-right edge.
            self.add('<g clip-path="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.22"/>'
                     '</g>' % (c, f(x + w * 0.62), f(y + h * 1.02), f(w * 0.75), f(h * 0.32), darken(base, 0.4)))
            if gloss:
                self.add('<g clip-path="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" '
                         'opacity="%s" transform="rotate(-25 %s %s)"/></g>'
                         % (c, f(x + w * 0.32), f(y + h * 0.24), f(w * 0.2), f(h * 0.09), f(gloss_opacity),
                            f(x + w * 0.32), f(y + h * 0.24)))
        if sw > 0:
            self.path(d, stroke=outline or shade_outline(base), sw=sw)

    def text(self, x, y, s, size, fill="#ffffff", stroke=None, sw=0, weight="bold", anchor="middle",
             family="Noto Sans", extra="", letter=0):
        st = ""
        if stroke:
            st = (' stroke="%s" stroke-width="%s" stroke-linejoin="round" paint-order="stroke"'
                  % (stroke, f(sw)))
        ls = ' letter-spacing="%s"' % f(letter) if letter else ""
        s = s.replace("&", "&amp;").replace("<", "&lt;")
        self.add('<text x="%s" y="%s" font-family="%s" font-size="%s" font-weight="%s" text-anchor="%s" '
                 'fill="%s"%s%s%s>%s</text>' % (f(x), f(y), family, f(size), weight, anchor, fill, st, ls, extra, s))


def rng(seed):
    """Deterministic random stream for a generator (fixed seeds keep builds reproducible)."""
    return random.Random(seed)
