"""Start screen art (sky, sea, island, umbrella, palm leaves, title) and the bar behind the glass."""

import math

from sprite import Sprite
from svglib import (Svg, circle_path, darken, ellipse_path, f, lighten, mix, rng, rrect_path, smooth_path)

# The phone's reference resolution is 1080 x 1920; the start background is larger so it can drift with tilt.
BG_W, BG_H = 1280, 2120


def _start_background():
    svg = Svg(BG_W, BG_H)
    sky = svg.lin([(0, "#3b1f5a"), (0.3, "#8a3a7a"), (0.52, "#ff7a6a"), (0.64, "#ffb26b"), (0.7, "#ffd98a")])
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (BG_W, BG_H, sky))
    r = rng(11)
    for _ in range(70):
        x, y = r.uniform(0, BG_W), r.uniform(0, BG_H * 0.35)
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>' % (f(x), f(y), f(r.uniform(1.5, 4)),
                                                                                  f(r.uniform(0.3, 0.8))))
    horizon = BG_H * 0.66
    sun = svg.rad([(0, "#fff6c2"), (0.55, "#ffd54f"), (1, "#ff9a3c")])
    glow = svg.rad([(0, "#fff0b0", 0.8), (1, "#ff9a5a", 0)])
    svg.add('<circle cx="%s" cy="%s" r="520" fill="%s"/>' % (f(BG_W / 2), f(horizon), glow))
    svg.add('<circle cx="%s" cy="%s" r="230" fill="%s"/>' % (f(BG_W / 2), f(horizon - 40), sun))
    # Soft clouds across the sky.
    for cx, cy, k, op in [(220, 640, 1.5, 0.45), (1060, 820, 1.2, 0.4), (640, 420, 1.0, 0.3), (980, 360, 0.8, 0.35),
                          (300, 1080, 1.1, 0.35)]:
        d = " ".join(circle_path(cx + dx * k, cy + dy * k, rr * k) for dx, dy, rr in
                     [(-120, 20, 70), (-40, -20, 95), (60, -10, 85), (140, 25, 60), (10, 40, 80)])
        svg.add('<g opacity="%s"><path d="%s" fill="#ffd0c0"/><ellipse cx="%s" cy="%s" rx="%s" ry="%s" '
                'fill="#ffd0c0"/></g>' % (f(op), d, f(cx), f(cy + 50 * k), f(200 * k), f(40 * k)))
    sea = svg.lin([(0, "#ff8a7a"), (0.08, "#d65a8a"), (0.35, "#5a3a8a"), (1, "#2a2060")])
    svg.add('<rect x="0" y="%s" width="%d" height="%s" fill="%s"/>' % (f(horizon), BG_W, f(BG_H - horizon), sea))
    # The sun's road on the water.
    for k in range(26):
        y = horizon + 12 + k * k * 1.1 + k * 12
        w = 220 - k * 5 + r.uniform(-30, 30)
        svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="5" fill="#ffe0a0" opacity="%s"/>'
                % (f(BG_W / 2 - w / 2 + r.uniform(-20, 20)), f(y), f(w), f(6 + k * 0.4), f(0.7 - k * 0.024)))
    for _ in range(60):
        x, y = r.uniform(0, BG_W), r.uniform(horizon + 40, BG_H)
        svg.add('<path d="M%s %s q%s %s %s 0" stroke="#ffffff" stroke-width="4" fill="none" opacity="%s" '
                'stroke-linecap="round"/>' % (f(x), f(y), f(16), f(-8), f(32), f(r.uniform(0.1, 0.3))))
    # Distant islands on the horizon.
    for x0, w, h in [(60, 300, 60), (1000, 260, 48)]:
        svg.add('<path d="M%s %s Q%s %s %s %s Z" fill="#5a2a5a" opacity="0.7"/>' % (f(x0), f(horizon), f(x0 + w / 2),
                                                                                     f(horizon - h * 2), f(x0 + w),
                                                                                     f(horizon)))
    return svg


def _island():
    svg = Svg(1000, 520)
    svg.add('<ellipse cx="500" cy="380" rx="490" ry="120" fill="%s"/>' % svg.rad([(0, "#7ef0e0", 0.9),
                                                                                   (0.7, "#3ac0c8", 0.6),
                                                                                   (1, "#3ac0c8", 0)]))
    sand = smooth_path([(90, 390), (250, 250), (500, 210), (760, 250), (920, 390), (700, 450), (300, 450)], tension=0.8)
    svg.soft(sand, "#ffd58a", sw=8, outline="#c98a4a", bbox=(90, 210, 830, 240), light=0.3)
    r = rng(5)
    for _ in range(40):
        x, y = r.uniform(200, 800), r.uniform(270, 420)
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#e0a860" opacity="0.5"/>' % (f(x), f(y), f(r.uniform(2, 5))))
    for x, y in [(250, 380), (720, 360)]:
        svg.soft(ellipse_path(x, y, 40, 18), "#ff9a8a", sw=4)
    svg.add('<path d="M150 400 Q500 480 850 400" stroke="#ffffff" stroke-width="10" fill="none" opacity="0.7" '
            'stroke-linecap="round"/>')
    # A starfish for charm.
    from svglib import rounded_star_path
    svg.soft(rounded_star_path(640, 330, 34, 15, 5, -80, 0.25), "#ff7a5a", sw=4)
    return svg


def _umbrella():
    """The big beach umbrella planted in the island."""
    svg = Svg(760, 700)
    cx, top = 380, 60
    svg.path("M%s %s L%s 690" % (f(cx), f(top + 20), f(cx + 18)), stroke="#6a3a1a", sw=26)
    svg.path("M%s %s L%s 690" % (f(cx), f(top + 20), f(cx + 18)), stroke="#d09050", sw=14)
    rim_y, rx, ry = 300, 360, 70
    n = 8
    cols = ["#ff5a5f", "#fff4e0"]
    rim = [(cx + rx * math.cos(math.pi * k / n), rim_y + ry * math.sin(math.pi * k / n)) for k in range(n + 1)]
    rim.reverse()
    for k in range(n):
        p0, p1 = rim[k], rim[k + 1]
        mid = ((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2 + 34)
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
            f(cx), f(top), f(cx + (p0[0] - cx) * 0.7), f(top + 40), f(p0[0]), f(p0[1]), f(mid[0]), f(mid[1]),
            f(p1[0]), f(p1[1]), f(cx + (p1[0] - cx) * 0.7), f(top + 40), f(cx), f(top))
        col = cols[k % 2]
        shade = abs(k - n / 2 + 0.5) / (n / 2)
        svg.path(d, fill=svg.lin([(0, lighten(col, 0.2)), (1, darken(col, 0.05 + 0.25 * shade))]), stroke="#8a2a2a",
                 sw=6)
    svg.path(circle_path(cx, top, 18), fill="#ffd23f", stroke="#8a2a2a", sw=5)
    svg.add('<path d="M%s %s Q%s %s %s %s" stroke="#ffffff" stroke-width="14" fill="none" opacity="0.45" '
            'stroke-linecap="round"/>' % (f(cx - 60), f(top + 40), f(cx - 200), f(top + 90), f(cx - 280), f(rim_y - 30)))
    return svg


def _umbrella_shadow():
    svg = Svg(700, 160)
    b = svg.blur(14)
    svg.add('<ellipse cx="350" cy="80" rx="300" ry="50" fill="#6a3a2a" opacity="0.45" filter="%s"/>' % b)
    return svg


def _leaf(seed, w, h, base):
    """A palm frond hanging in from a corner: a curved rib with leaflets."""
    svg = Svg(w, h)
    r = rng(seed)
    p0 = (20, 30)
    p1 = (w * 0.55, h * 0.1)
    p2 = (w - 30, h * 0.75)
    pts = []
    for k in range(41):
        t = k / 40
        x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0]
        y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]
        pts.append((x, y))
    for k in range(2, 39, 3):
        (x, y), (x2, y2) = pts[k], pts[k + 1]
        dx, dy = x2 - x, y2 - y
        ln = math.hypot(dx, dy) or 1
        nx, ny = -dy / ln, dx / ln
        t = k / 40
        length = (1 - abs(t - 0.45) * 1.4) * h * 0.45 + 20
        for side in (1, -1):
            tx = x + (nx * side * math.cos(0.5) + dx / ln * 0.8) * length
            ty = y + (ny * side * math.cos(0.5) + dy / ln * 0.8) * length + length * 0.25
            mx, my = (x + tx) / 2 + nx * side * 20, (y + ty) / 2 + ny * side * 20
            col = mix(base, "#2e7d32" if side > 0 else "#7ed957", 0.35 + r.random() * 0.2)
            d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(x), f(y), f(mx + nx * side * 34), f(my + ny * side * 34),
                                                        f(tx), f(ty), f(mx - nx * side * 4), f(my - ny * side * 4),
                                                        f(x), f(y))
            svg.path(d, fill=col, stroke=darken(base, 0.5), sw=3)
    rib = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts)
    svg.path(rib, stroke=darken(base, 0.5), sw=14)
    svg.path(rib, stroke=lighten(base, 0.3), sw=7)
    return svg


def _title():
    svg = Svg(900, 420)
    # Sign board behind the words.
    svg.add('<g transform="rotate(-3 450 210)">')
    svg.path(rrect_path(60, 60, 780, 310, 60), fill="#4a2418", opacity=0.35)
    svg.soft(rrect_path(50, 40, 800, 300, 60), "#9a5a32", sw=8, outline="#3e1e12", bbox=(50, 40, 800, 300),
             gloss=False)
    svg.path(rrect_path(72, 62, 756, 256, 44), stroke="#e0b070", sw=4, opacity=0.7)
    for side in (-1, 1):
        svg.soft(circle_path(450 + side * 360, 190, 14), "#e0b070", sw=4)
    grad = svg.lin([(0, "#fff6c2"), (0.5, "#ffd23f"), (1, "#ff9a1f")])
    svg.text(450, 180, "COCKTAIL", 116, fill=grad, stroke="#5a1a2a", sw=22, letter=4)
    grad2 = svg.lin([(0, "#ffe0f0"), (0.5, "#ff8fb1"), (1, "#ff5a7a")])
    svg.text(450, 300, "BAR", 120, fill=grad2, stroke="#5a1a2a", sw=22, letter=14)
    svg.add('<path d="M150 110 q12 -30 36 -30" stroke="#ffffff" stroke-width="10" fill="none" opacity="0.6" '
            'stroke-linecap="round"/>')
    svg.add("</g>")
    from svglib import rounded_star_path
    for x, y, rr in [(120, 60, 26), (800, 330, 22), (840, 70, 16)]:
        svg.add('<path d="%s" fill="#ffffff"/>' % rounded_star_path(x, y, rr, rr * 0.3, 4, -90, 0.1))
    return svg


def _bar_background():
    W, H = 1080, 1920
    svg = Svg(W, H)
    wall = svg.lin([(0, "#4a2a3a"), (0.5, "#6a3a3a"), (1, "#3a2030")])
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, wall))
    # Wood panelling.
    for k in range(9):
        x = k * 135
        svg.add('<rect x="%d" y="0" width="130" height="%d" fill="%s" opacity="0.25"/>'
                % (x, H, "#8a4a2a" if k % 2 else "#7a4028"))
        svg.add('<rect x="%d" y="0" width="5" height="%d" fill="#2a1020" opacity="0.35"/>' % (x + 130, H))
    # Warm pendant lights.
    for x in (220, 540, 860):
        glow = svg.rad([(0, "#ffd98a", 0.55), (1, "#ff9a3c", 0)])
        svg.add('<circle cx="%d" cy="230" r="330" fill="%s"/>' % (x, glow))
        svg.add('<rect x="%d" y="0" width="6" height="150" fill="#2a1020"/>' % (x - 3))
        svg.path("M%d 150 L%d 150 L%d 230 L%d 230 Z" % (x - 30, x + 30, x + 70, x - 70), fill="#c2413a",
                 stroke="#4a1a18", sw=4)
        svg.add('<ellipse cx="%d" cy="232" rx="46" ry="14" fill="#fff3c0"/>' % x)
    # Shelves with bottles.
    r = rng(3)
    colours = ["#3fae49", "#ff9f2e", "#3ab0ff", "#e8484a", "#a66cff", "#ffd23f", "#8d5526", "#ff7fab", "#2ec4b6"]
    for shelf_y in (720, 1060):
        x = 40
        while x < W - 80:
            bw = r.choice([64, 76, 90])
            bh = r.choice([180, 220, 250])
            col = r.choice(colours)
            _bottle(svg, x + bw / 2, shelf_y, bw, bh, col, r)
            x += bw + r.choice([14, 22, 30])
        svg.add('<rect x="0" y="%d" width="%d" height="26" fill="#7a4426" stroke="#3e1e12" stroke-width="4"/>'
                % (shelf_y, W))
        svg.add('<rect x="0" y="%d" width="%d" height="16" fill="#2a1020" opacity="0.35"/>' % (shelf_y + 26, W))
    # Haze so the bottles stay behind the glass.
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, svg.lin([(0, "#3a1a2a", 0.1), (0.55, "#3a1a2a", 0.35),
                                                                         (0.7, "#3a1a2a", 0.1)])))
    # Counter top and front.
    top = 1440
    svg.add('<rect x="0" y="%d" width="%d" height="%d" fill="%s"/>' % (top, W, H - top,
                                                                      svg.lin([(0, "#7a4426"), (1, "#3e2014")])))
    svg.add('<rect x="0" y="%d" width="%d" height="70" fill="%s" stroke="#2a1008" stroke-width="5"/>'
            % (top - 40, W, svg.lin([(0, "#d08a52"), (1, "#9a5a32")])))
    svg.add('<rect x="0" y="%d" width="%d" height="10" fill="#ffffff" opacity="0.3"/>' % (top - 36, W))
    for k in range(8):
        x = 30 + k * 140
        svg.add('<rect x="%d" y="%d" width="110" height="%d" rx="14" fill="none" stroke="#2a1008" stroke-width="4" '
                'opacity="0.45"/>' % (x, top + 80, H - top - 140))
    svg.add('<ellipse cx="540" cy="%d" rx="420" ry="40" fill="#ffd98a" opacity="0.18"/>' % (top - 10))
    return svg


def _bottle(svg, cx, base, w, h, col, r):
    neck_w = w * 0.3
    body_h = h * 0.62
    d = ("M%s %s L%s %s Q%s %s %s %s L%s %s L%s %s L%s %s Q%s %s %s %s L%s %s Z"
         % (f(cx - w / 2), f(base), f(cx - w / 2), f(base - body_h), f(cx - w / 2), f(base - body_h - w * 0.45),
            f(cx - neck_w / 2), f(base - body_h - w * 0.55), f(cx - neck_w / 2), f(base - h),
            f(cx + neck_w / 2), f(base - h), f(cx + neck_w / 2), f(base - body_h - w * 0.55),
            f(cx + w / 2), f(base - body_h - w * 0.45), f(cx + w / 2), f(base - body_h), f(cx + w / 2), f(base)))
    svg.path(d, fill=svg.lin([(0, darken(col, 0.35)), (0.3, col), (0.7, darken(col, 0.1)), (1, darken(col, 0.45))],
                             0, 0, 1, 0), stroke=darken(col, 0.6), sw=3, opacity=0.9)
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="4" fill="%s" opacity="0.9"/>'
            % (f(cx - w * 0.38), f(base - body_h * 0.7), f(w * 0.76), f(body_h * 0.36), r.choice(["#fff4e0", "#ffe0a0",
                                                                                                 "#f0e0ff"])))
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="3" fill="#2a1020" opacity="0.6"/>'
            % (f(cx - neck_w / 2 - 2), f(base - h - 2), f(neck_w + 4), f(16)))
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="5" fill="#ffffff" opacity="0.4"/>'
            % (f(cx - w * 0.35), f(base - body_h + 6), f(w * 0.12), f(body_h * 0.8)))


def _bar_counter():
    W, H = 1080, 560
    svg = Svg(W, H)
    svg.add('<rect x="0" y="40" width="%d" height="%d" fill="%s"/>' % (W, H - 40, svg.lin([(0, "#7a4426"),
                                                                                          (1, "#3e2014")])))
    svg.add('<rect x="0" y="0" width="%d" height="70" fill="%s" stroke="#2a1008" stroke-width="5"/>'
            % (W, svg.lin([(0, "#d08a52"), (1, "#9a5a32")])))
    svg.add('<rect x="0" y="4" width="%d" height="10" fill="#ffffff" opacity="0.3"/>' % W)
    for k in range(8):
        svg.add('<rect x="%d" y="120" width="110" height="380" rx="14" fill="none" stroke="#2a1008" '
                'stroke-width="4" opacity="0.45"/>' % (30 + k * 140))
    return svg


def sprites():
    out = [
        Sprite("start_background", "Art/Start/background.png", _start_background(), "start"),
        Sprite("start_island", "Art/Start/island.png", _island(), "start"),
        Sprite("start_umbrella", "Art/Start/umbrella.png", _umbrella(), "start"),
        Sprite("start_umbrella_shadow", "Art/Start/umbrella_shadow.png", _umbrella_shadow(), "start"),
        Sprite("start_leaf_1", "Art/Start/leaf_1.png", _leaf(1, 720, 520, "#4caf50"), "start"),
        Sprite("start_leaf_2", "Art/Start/leaf_2.png", _leaf(2, 640, 480, "#43a047"), "start"),
        Sprite("start_leaf_3", "Art/Start/leaf_3.png", _leaf(3, 560, 420, "#5cbf4a"), "start"),
        Sprite("start_title", "Art/Start/title.png", _title(), "start"),
        Sprite("bar_background", "Art/Bar/background.png", _bar_background(), "bar"),
        Sprite("bar_counter", "Art/Bar/counter.png", _bar_counter(), "bar"),
    ]
    return out
