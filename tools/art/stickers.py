"""Stickers for the glass: 25 regular die-cut stickers and the golden ones.

Each design is drawn centred on (128, 128) inside a radius of about 92 px; the die-cut filter adds the white
(or pale gold) border and a soft shadow around whatever was drawn.
"""

import math

import catalog
import items
from sprite import Sprite
from svglib import (Svg, circle_path, darken, ellipse_path, f, heart_path, poly_path,
                    rounded_poly_path, rounded_star_path, rrect_path, smooth_path)

SIZE = 256
C = SIZE / 2
SW = 5


def _eyes(svg, y, dx, r=7, smile=True, sy=None):
    for x in (C - dx, C + dx):
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#3a2320"/>' % (f(x), f(y), f(r)))
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>' % (f(x - r * 0.3), f(y - r * 0.35), f(r * 0.35)))
    if smile:
        sy = sy if sy is not None else y + 22
        svg.path("M%s %s Q%s %s %s %s" % (f(C - dx * 0.7), f(sy), f(C), f(sy + 16), f(C + dx * 0.7), f(sy)),
                 stroke="#3a2320", sw=5)


def _cheeks(svg, y, dx, colour="#ff7fa0"):
    for x in (C - dx, C + dx):
        svg.add('<ellipse cx="%s" cy="%s" rx="11" ry="7" fill="%s" opacity="0.6"/>' % (f(x), f(y), colour))


def heart(svg):
    d = heart_path(C, C + 4, 88)
    svg.soft(d, "#ff4d6d", sw=SW, bbox=(C - 90, C - 84, 180, 170), light=0.3, gloss_opacity=0.55)


def star(svg):
    d = rounded_star_path(C, C + 8, 96, 46, 5, -90, 0.2)
    svg.soft(d, "#ffc93c", sw=SW, bbox=(C - 92, C - 88, 184, 176), light=0.35)
    _eyes(svg, C + 2, 22, 7, True, C + 22)


def smiley(svg):
    svg.soft(circle_path(C, C, 88), "#ffd23f", sw=SW, bbox=(C - 88, C - 88, 176, 176), light=0.3)
    _eyes(svg, C - 18, 30, 10, False)
    svg.path("M%s %s Q%s %s %s %s Z" % (f(C - 44), f(C + 18), f(C), f(C + 80), f(C + 44), f(C + 18)),
             fill="#8a2a2a", stroke="#3a2320", sw=4)
    svg.path("M%s %s Q%s %s %s %s" % (f(C - 22), f(C + 44), f(C), f(C + 36), f(C + 22), f(C + 44)), fill="#ff7a8a")
    _cheeks(svg, C + 12, 58)


def sun(svg):
    for k in range(12):
        a = math.radians(k * 30)
        tip = (C + 94 * math.cos(a), C + 94 * math.sin(a))
        l = (C + 62 * math.cos(a - 0.2), C + 62 * math.sin(a - 0.2))
        r = (C + 62 * math.cos(a + 0.2), C + 62 * math.sin(a + 0.2))
        svg.soft(rounded_poly_path([l, tip, r], 0.25), "#ffa726", sw=4)
    svg.soft(circle_path(C, C, 62), "#ffcf3c", sw=SW, bbox=(C - 62, C - 62, 124, 124), light=0.3)
    # Cool shades.
    for x in (C - 24, C + 24):
        svg.path(rrect_path(x - 20, C - 20, 40, 24, 10), fill="#3a2320")
        svg.add('<rect x="%s" y="%s" width="10" height="5" rx="2" fill="#ffffff" opacity="0.6"/>' % (f(x - 13),
                                                                                                   f(C - 16)))
    svg.path("M%s %s L%s %s" % (f(C - 6), f(C - 12), f(C + 6), f(C - 12)), stroke="#3a2320", sw=5)
    svg.path("M%s %s Q%s %s %s %s" % (f(C - 22), f(C + 22), f(C), f(C + 36), f(C + 22), f(C + 22)), stroke="#a84a12",
             sw=5)


def palm(svg):
    svg.soft(ellipse_path(C, C + 70, 86, 26), "#ffd58a", sw=SW, bbox=(C - 86, C + 44, 172, 52))
    trunk = "M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (f(C - 6), f(C + 66), f(C - 4), f(C + 10), f(C + 22),
                                                           f(C - 40), f(C + 36), f(C - 36), f(C + 16), f(C + 12),
                                                           f(C + 14), f(C + 66))
    svg.soft(trunk, "#a86b3c", sw=SW)
    for k in range(4):
        y = C + 50 - k * 22
        svg.path("M%s %s L%s %s" % (f(C - 4 + k * 5), f(y), f(C + 14 + k * 6), f(y - 4)), stroke="#7a4a26", sw=3)
    top = (C + 28, C - 40)
    for ang, col in [(200, "#3f9e3a"), (250, "#4caf50"), (300, "#5cbf4a"), (340, "#4caf50"), (160, "#43a047")]:
        a = math.radians(ang)
        tip = (top[0] + 80 * math.cos(a), top[1] + 60 * math.sin(a) + 30)
        mid = (top[0] + 45 * math.cos(a) + 10 * math.sin(a), top[1] + 35 * math.sin(a) - 14)
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(top[0]), f(top[1]), f(mid[0]), f(mid[1] - 16), f(tip[0]),
                                                    f(tip[1]), f(mid[0]), f(mid[1] + 14), f(top[0]), f(top[1]))
        svg.soft(d, col, sw=4)
    for x, y in [(C + 20, C - 34), (C + 34, C - 30)]:
        svg.soft(circle_path(x, y, 9), "#7a4a26", sw=3)


def flamingo(svg):
    svg.add('<g transform="translate(%s %s)">' % (f(C - 4), f(C + 6)))
    items.flamingo(svg, 100)
    svg.add("</g>")


def pineapple(svg):
    for ang in (-40, -15, 10, 35):
        svg.add('<g transform="rotate(%s %s %s)">' % (f(ang), f(C), f(C - 40)))
        svg.soft(smooth_path([(C, C - 30), (C - 14, C - 60), (C, C - 100), (C + 14, C - 60)], tension=0.6),
                 "#4caf50", sw=4)
        svg.add("</g>")
    body = ellipse_path(C, C + 26, 62, 70)
    svg.soft(body, "#ffc83a", sw=SW, bbox=(C - 62, C - 44, 124, 140), light=0.3)
    clip = svg.clip(body)
    svg.add('<g clip-path="%s" opacity="0.45">' % clip)
    for k in range(-5, 6):
        svg.path("M%s %s L%s %s" % (f(C + k * 26 - 80), f(C - 50), f(C + k * 26 + 80), f(C + 110)), stroke="#d98a12",
                 sw=3)
        svg.path("M%s %s L%s %s" % (f(C + k * 26 + 80), f(C - 50), f(C + k * 26 - 80), f(C + 110)), stroke="#d98a12",
                 sw=3)
    svg.add("</g>")
    _eyes(svg, C + 18, 22, 7, True, C + 38)
    _cheeks(svg, C + 36, 40)


def cat(svg):
    for side in (-1, 1):
        ear = [(C + side * 30, C - 50), (C + side * 74, C - 88), (C + side * 80, C - 20)]
        svg.soft(rounded_poly_path(ear, 0.2), "#ff9f43", sw=SW)
        svg.path(rounded_poly_path([(C + side * 42, C - 48), (C + side * 70, C - 72), (C + side * 72, C - 34)], 0.2),
                 fill="#ffc1d6")
    svg.soft(ellipse_path(C, C + 10, 86, 72), "#ff9f43", sw=SW, bbox=(C - 86, C - 62, 172, 144), light=0.3)
    for side in (-1, 1):
        svg.path("M%s %s L%s %s" % (f(C + side * 40), f(C - 60), f(C + side * 30), f(C - 34)), stroke="#d9731a", sw=6)
    _eyes(svg, C, 34, 10, False)
    svg.path(rounded_poly_path([(C - 9, C + 16), (C + 9, C + 16), (C, C + 26)], 0.3), fill="#ff6f91")
    svg.path("M%s %s Q%s %s %s %s Q%s %s %s %s" % (f(C - 20), f(C + 34), f(C - 10), f(C + 42), f(C), f(C + 30),
                                                  f(C + 10), f(C + 42), f(C + 20), f(C + 34)), stroke="#3a2320", sw=4)
    for side in (-1, 1):
        for k in (-1, 1):
            svg.path("M%s %s L%s %s" % (f(C + side * 48), f(C + 26 + k * 6), f(C + side * 84), f(C + 20 + k * 14)),
                     stroke="#3a2320", sw=3)
    _cheeks(svg, C + 30, 52)


def crown(svg, colour="#c86bff", gem="#ffcf3c"):
    pts = [(C - 86, C + 56), (C - 92, C - 38), (C - 46, C + 2), (C, C - 70), (C + 46, C + 2), (C + 92, C - 38),
           (C + 86, C + 56)]
    svg.soft(rounded_poly_path(pts, 0.12), colour, sw=SW, bbox=(C - 92, C - 70, 184, 126), light=0.35)
    svg.soft(rrect_path(C - 88, C + 40, 176, 30, 12), darken(colour, 0.15), sw=SW)
    for x, y in [(C - 92, C - 44), (C, C - 76), (C + 92, C - 44)]:
        svg.soft(circle_path(x, y, 13), gem, sw=4, bbox=(x - 13, y - 13, 26, 26))
    for x in (C - 44, C, C + 44):
        svg.soft(rounded_star_path(x, C + 55, 11, 6, 4, -90, 0.2), "#ffffff" if gem != "#ffffff" else "#ff5a7a",
                 sw=2)


def lips(svg):
    top = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
        f(C - 92), f(C + 4), f(C - 50), f(C - 58), f(C - 14), f(C - 30), f(C), f(C - 24), f(C), f(C - 22),
        f(C + 2), f(C - 24), f(C + 14), f(C - 30), f(C + 50), f(C - 58), f(C + 92), f(C + 4))
    top = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z"
           % (f(C - 92), f(C + 4), f(C - 60), f(C - 60), f(C - 20), f(C - 50), f(C), f(C - 26),
              f(C + 20), f(C - 50), f(C + 60), f(C - 60), f(C + 92), f(C + 4),
              f(C + 40), f(C - 6), f(C - 40), f(C - 6), f(C - 92), f(C + 4)))
    bot = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z"
           % (f(C - 92), f(C + 4), f(C - 40), f(C + 2), f(C + 40), f(C + 2), f(C + 92), f(C + 4),
              f(C + 60), f(C + 80), f(C - 60), f(C + 80), f(C - 92), f(C + 4)))
    svg.soft(bot, "#e8284a", sw=SW, bbox=(C - 92, C, 184, 64), light=0.3)
    svg.soft(top, "#ff3b5c", sw=SW, bbox=(C - 92, C - 50, 184, 54), light=0.3)
    svg.add('<ellipse cx="%s" cy="%s" rx="26" ry="9" fill="#ffffff" opacity="0.5"/>' % (f(C + 20), f(C + 36)))


def rainbow(svg):
    cols = ["#ff5a5f", "#ff9f2e", "#ffd23f", "#5cc94a", "#3ab0ff", "#a66cff"]
    for k, col in enumerate(cols):
        r = 90 - k * 12
        svg.path("M%s %s A%s %s 0 0 1 %s %s" % (f(C - r), f(C + 30), f(r), f(r), f(C + r), f(C + 30)), stroke=col,
                 sw=12.5)
    for x in (C - 76, C + 76):
        cloud_shape(svg, x, C + 36, 0.42)


def cloud_shape(svg, x, y, k, col="#ffffff"):
    pts = []
    for cx, cy, r in [(-60, 10, 34), (-22, -18, 44), (26, -22, 40), (62, 6, 32), (0, 22, 40)]:
        pts.append(circle_path(x + cx * k, y + cy * k, r * k))
    d = " ".join(pts)
    svg.add('<path d="%s" fill="%s" stroke="%s" stroke-width="%s"/>' % (d, "#d9eaff", "#7aa8d8", f(SW * 2.2 * k + 2)))
    svg.add('<path d="%s" fill="%s"/>' % (d, col))
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#d9eaff"/>' % (f(x + 6 * k), f(y + 30 * k), f(60 * k),
                                                                           f(12 * k)))


def cloud(svg):
    cloud_shape(svg, C, C + 6, 1.25)
    _eyes(svg, C + 4, 26, 8, True, C + 22)
    _cheeks(svg, C + 22, 48)


def lightning(svg):
    pts = [(C + 22, C - 96), (C - 62, C + 12), (C - 6, C + 12), (C - 30, C + 96), (C + 62, C - 18), (C + 6, C - 18)]
    svg.soft(rounded_poly_path(pts, 0.1), "#ffd23f", sw=SW, bbox=(C - 62, C - 96, 124, 192), light=0.4)


def anchor(svg):
    col = "#2f5fa8"
    svg.path(circle_path(C, C - 66, 18), stroke=col, sw=12)
    svg.path("M%s %s L%s %s" % (f(C), f(C - 48), f(C), f(C + 80)), stroke=col, sw=16)
    svg.path("M%s %s L%s %s" % (f(C - 40), f(C - 26), f(C + 40), f(C - 26)), stroke=col, sw=14)
    svg.path("M%s %s Q%s %s %s %s Q%s %s %s %s" % (f(C - 78), f(C + 20), f(C - 70), f(C + 84), f(C), f(C + 84),
                                                  f(C + 70), f(C + 84), f(C + 78), f(C + 20)), stroke=col, sw=14)
    for side in (-1, 1):
        svg.path(rounded_poly_path([(C + side * 78, C + 6), (C + side * 92, C + 34), (C + side * 62, C + 30)], 0.2),
                 fill=col, stroke=col, sw=6)
    svg.path("M%s %s L%s %s" % (f(C - 4), f(C - 40), f(C - 4), f(C + 60)), stroke="#ffffff", sw=4, opacity=0.4)


def shell(svg):
    pts = [(C, C + 70)]
    for k in range(9):
        a = math.radians(200 + k * 17.5)
        pts.append((C + 92 * math.cos(a), C + 10 + 86 * math.sin(a)))
    d = ("M%s %s L%s %s " % (f(C - 24), f(C + 76), f(C - 86), f(C + 4)) +
         "A%s %s 0 0 1 %s %s L%s %s Z" % (f(90), f(86), f(C + 86), f(C + 4), f(C + 24), f(C + 76)))
    svg.soft(d, "#ffab91", sw=SW, bbox=(C - 90, C - 80, 180, 156), light=0.35)
    for k in range(7):
        a = math.radians(200 + (k + 0.5) * 140 / 7 + 0.0)
        svg.path("M%s %s L%s %s" % (f(C), f(C + 66), f(C + 84 * math.cos(a)), f(C + 6 + 80 * math.sin(a))),
                 stroke="#e07a5f", sw=4)
    svg.soft(rrect_path(C - 30, C + 62, 60, 24, 8), "#ff8a65", sw=4)


def fish(svg):
    tail = rounded_poly_path([(C + 40, C), (C + 94, C - 46), (C + 84, C), (C + 94, C + 46)], 0.2)
    svg.soft(tail, "#ff7043", sw=SW)
    body = smooth_path([(C - 90, C), (C - 40, C - 56), (C + 30, C - 44), (C + 60, C), (C + 30, C + 44),
                        (C - 40, C + 56)], tension=0.9)
    svg.soft(body, "#ffa726", sw=SW, bbox=(C - 90, C - 56, 150, 112), light=0.3)
    svg.soft(rounded_poly_path([(C - 20, C - 48), (C + 10, C - 86), (C + 30, C - 42)], 0.25), "#ff7043", sw=4)
    for k in range(3):
        x = C - 10 + k * 22
        svg.path("M%s %s Q%s %s %s %s" % (f(x), f(C - 30), f(x + 14), f(C), f(x), f(C + 30)), stroke="#e65100",
                 sw=4, opacity=0.5)
    svg.add('<circle cx="%s" cy="%s" r="11" fill="#ffffff" stroke="#3a2320" stroke-width="3"/>' % (f(C - 52),
                                                                                                  f(C - 10)))
    svg.add('<circle cx="%s" cy="%s" r="5" fill="#3a2320"/>' % (f(C - 50), f(C - 9)))
    for x, y, r in [(C - 96, C - 60, 8), (C - 80, C - 84, 5)]:
        svg.path(circle_path(x, y, r), stroke="#5fb8ff", sw=3)


def wave(svg):
    d = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s L%s %s L%s %s Z"
         % (f(C - 92), f(C + 40), f(C - 80), f(C - 40), f(C - 10), f(C - 96), f(C + 50), f(C - 60),
            f(C + 90), f(C - 36), f(C + 70), f(C + 10), f(C + 36), f(C - 6),
            f(C + 14), f(C - 14), f(C + 10), f(C + 30), f(C + 92), f(C + 40), f(C + 92), f(C + 80), f(C - 92),
            f(C + 80)))
    svg.soft(d, "#29b6f6", sw=SW, bbox=(C - 92, C - 96, 184, 176), light=0.35)
    svg.path("M%s %s C%s %s %s %s %s %s" % (f(C - 60), f(C + 10), f(C - 40), f(C - 50), f(C + 10), f(C - 70),
                                            f(C + 50), f(C - 50)), stroke="#ffffff", sw=8, opacity=0.8)
    for x, y in [(C + 64, C - 40), (C + 40, C - 70)]:
        svg.add('<circle cx="%s" cy="%s" r="9" fill="#ffffff"/>' % (f(x), f(y)))


def cherries(svg):
    svg.add('<g transform="translate(%s %s) rotate(-12)">' % (f(C - 34), f(C + 4)))
    items.cherry(svg, 80)
    svg.add("</g>")
    svg.add('<g transform="translate(%s %s) rotate(14)">' % (f(C + 30), f(C + 14)))
    items.cherry(svg, 74)
    svg.add("</g>")


def music(svg):
    col = "#7e57c2"
    svg.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(C - 34), f(C - 60), f(C + 74), f(C - 86), f(C + 74), f(C - 58),
                                               f(C - 34), f(C - 32)), fill=col, stroke=darken(col, 0.3), sw=4)
    for x, y in [(C - 34, C + 50), (C + 74, C + 24)]:
        svg.path("M%s %s L%s %s" % (f(x), f(y), f(x), f(C - 60 if x < C else C - 86)), stroke=col, sw=12)
        svg.soft(ellipse_path(x - 22, y + 4, 28, 22), col, sw=SW, bbox=(x - 50, y - 18, 56, 44))


def sunglasses(svg):
    svg.path("M%s %s L%s %s" % (f(C - 90), f(C - 30), f(C + 90), f(C - 30)), stroke="#ff4f9a", sw=14)
    for x in (C - 48, C + 48):
        d = smooth_path([(x - 42, C - 34), (x + 42, C - 34), (x + 40, C + 4), (x, C + 40), (x - 40, C + 4)],
                        tension=0.7)
        svg.soft(d, "#ff4f9a", sw=SW)
        inner = smooth_path([(x - 32, C - 26), (x + 32, C - 26), (x + 30, C + 0), (x, C + 28), (x - 30, C + 0)],
                            tension=0.7)
        svg.path(inner, fill=svg.lin([(0, "#5a3a8a"), (1, "#1a1030")]))
        svg.add('<path d="M%s %s L%s %s" stroke="#ffffff" stroke-width="6" opacity="0.6" stroke-linecap="round"/>'
                % (f(x - 18), f(C - 14), f(x - 4), f(C - 20)))


def cactus(svg):
    svg.soft(rounded_poly_path([(C - 54, C + 40), (C + 54, C + 40), (C + 40, C + 96), (C - 40, C + 96)], 0.15),
             "#e57373", sw=SW)
    svg.soft(rrect_path(C - 62, C + 30, 124, 24, 10), "#ef8a80", sw=SW)
    for d in ["M%s %s V%s A26 26 0 0 1 %s %s V%s Z" % (f(C - 26), f(C + 32), f(C - 58), f(C + 26), f(C - 58),
                                                        f(C + 32))]:
        svg.soft(d, "#66bb6a", sw=SW, bbox=(C - 26, C - 84, 52, 116))
    svg.soft(rrect_path(C - 72, C - 40, 30, 54, 15), "#5cb860", sw=SW)
    svg.soft(rrect_path(C - 58, C - 4, 40, 22, 10), "#5cb860", sw=0)
    svg.soft(rrect_path(C + 42, C - 60, 30, 60, 15), "#5cb860", sw=SW)
    svg.soft(rrect_path(C + 18, C - 18, 40, 22, 10), "#5cb860", sw=0)
    for x, y in [(C - 10, C - 50), (C + 10, C - 20), (C - 12, C + 4), (C - 58, C - 26), (C + 56, C - 46)]:
        svg.path("M%s %s l6 -4" % (f(x), f(y)), stroke="#ffffff", sw=3)
    svg.soft(rounded_star_path(C + 6, C - 86, 16, 8, 5, -90, 0.25), "#ff80ab", sw=3)


def moon(svg):
    d = ("M%s %s A90 90 0 1 0 %s %s A70 70 0 1 1 %s %s Z" % (f(C + 20), f(C - 88), f(C + 70), f(C + 56),
                                                              f(C + 20), f(C - 88)))
    svg.soft(d, "#ffe082", sw=SW, bbox=(C - 90, C - 88, 160, 178), light=0.3)
    _eyes(svg, C + 10, 0, 0, False)
    svg.path("M%s %s Q%s %s %s %s" % (f(C - 52), f(C - 2), f(C - 42), f(C + 8), f(C - 32), f(C - 2)), stroke="#3a2320",
             sw=5)
    svg.path("M%s %s Q%s %s %s %s" % (f(C - 40), f(C + 30), f(C - 26), f(C + 42), f(C - 12), f(C + 30)),
             stroke="#3a2320", sw=5)
    for x, y, r in [(C + 56, C - 56, 18), (C + 82, C - 10, 11)]:
        svg.soft(rounded_star_path(x, y, r, r * 0.45, 4, -90, 0.25), "#fff59d", sw=3)


def flower(svg):
    for k in range(8):
        a = k * 45
        svg.add('<g transform="rotate(%s %s %s)">' % (f(a), f(C), f(C)))
        svg.soft(ellipse_path(C, C - 52, 26, 42), "#ffffff", sw=4, outline="#e0b0c8",
                 bbox=(C - 26, C - 94, 52, 84), light=0.0, dark=0.08, gloss=False)
        svg.add("</g>")
    svg.soft(circle_path(C, C, 36), "#ffc83a", sw=SW, bbox=(C - 36, C - 36, 72, 72), light=0.3)
    _eyes(svg, C - 4, 12, 5, True, C + 10)


def diamond(svg, colour="#4fc3f7"):
    top = [(C - 90, C - 24), (C - 50, C - 70), (C + 50, C - 70), (C + 90, C - 24)]
    outline = top + [(C, C + 84)]
    svg.soft(poly_path(outline), colour, sw=SW, bbox=(C - 90, C - 70, 180, 154), light=0.35)
    svg.path(poly_path([(C - 90, C - 24), (C + 90, C - 24)], False), stroke=darken(colour, 0.35), sw=4)
    for a, b in [((C - 50, C - 70), (C - 30, C - 24)), ((C + 50, C - 70), (C + 30, C - 24)),
                 ((C - 30, C - 24), (C, C + 84)), ((C + 30, C - 24), (C, C + 84)), ((C, C - 70), (C - 30, C - 24)),
                 ((C, C - 70), (C + 30, C - 24))]:
        svg.path(poly_path([a, b], False), stroke=darken(colour, 0.3), sw=3, opacity=0.7)
    svg.path(poly_path([(C - 50, C - 70), (C - 30, C - 24), (C - 90, C - 24)]), fill="#ffffff", opacity=0.45)
    svg.path(poly_path([(C - 30, C - 24), (C, C + 84), (C - 90, C - 24)]), fill="#ffffff", opacity=0.2)


def ice_cream(svg):
    cone = rounded_poly_path([(C - 44, C + 4), (C + 44, C + 4), (C, C + 98)], 0.08)
    svg.soft(cone, "#e0a060", sw=SW)
    clip = svg.clip(cone)
    svg.add('<g clip-path="%s" opacity="0.5">' % clip)
    for k in range(-4, 5):
        svg.path("M%s %s l60 80" % (f(C + k * 22 - 40), f(C - 10)), stroke="#a8652e", sw=3)
        svg.path("M%s %s l-60 80" % (f(C + k * 22 + 40), f(C - 10)), stroke="#a8652e", sw=3)
    svg.add("</g>")
    svg.soft(circle_path(C - 24, C - 18, 40), "#ff8fb1", sw=SW, bbox=(C - 64, C - 58, 80, 80), light=0.3)
    svg.soft(circle_path(C + 26, C - 22, 38), "#b3e5fc", sw=SW, bbox=(C - 12, C - 60, 76, 76), light=0.3)
    svg.soft(circle_path(C, C - 62, 36), "#fff3c4", sw=SW, bbox=(C - 36, C - 98, 72, 72), light=0.3)
    for x, y, c in [(C - 14, C - 78, "#ff5a5f"), (C + 10, C - 64, "#3ab0ff"), (C - 30, C - 30, "#ffd23f"),
                    (C + 30, C - 36, "#5cc94a")]:
        svg.add('<rect x="%s" y="%s" width="12" height="5" rx="2.5" fill="%s" transform="rotate(35 %s %s)"/>'
                % (f(x), f(y), c, f(x), f(y)))
    svg.add('<g transform="translate(%s %s)">' % (f(C + 4), f(C - 100)))
    items.cherry(svg, 26)
    svg.add("</g>")


# ---------------------------------------------------------------------------------------------------------
# Golden stickers

GOLD = "#ffc93c"


def _gold_fill(svg):
    return svg.lin([(0, "#fff6c2"), (0.35, "#ffd54a"), (0.7, "#f0a81c"), (1, "#b87a0c")], 0, 0, 1, 1)


def _gold(svg, d, bbox):
    svg.path(d, fill=_gold_fill(svg))
    x, y, w, h = bbox
    c = svg.clip(d)
    svg.add('<g clip-path="%s"><path d="M%s %s L%s %s L%s %s L%s %s Z" fill="#ffffff" opacity="0.45"/></g>'
            % (c, f(x), f(y + h * 0.45), f(x + w * 0.55), f(y), f(x + w * 0.75), f(y), f(x), f(y + h * 0.65)))
    svg.path(d, stroke="#a86a08", sw=SW)
    svg.path(d, stroke="#fff3b0", sw=2, opacity=0.8)


def _sparkles(svg, spots):
    for x, y, r in spots:
        svg.add('<path d="%s" fill="#ffffff"/>' % rounded_star_path(x, y, r, r * 0.28, 4, -90, 0.1))


def gold_star(svg):
    _gold(svg, rounded_star_path(C, C + 8, 96, 46, 5, -90, 0.2), (C - 92, C - 88, 184, 176))
    _gold(svg, rounded_star_path(C, C + 8, 46, 22, 5, -90, 0.2), (C - 46, C - 40, 92, 88))
    _sparkles(svg, [(C + 70, C - 70, 16), (C - 72, C + 64, 11)])


def gold_crown(svg):
    pts = [(C - 86, C + 56), (C - 92, C - 38), (C - 46, C + 2), (C, C - 70), (C + 46, C + 2), (C + 92, C - 38),
           (C + 86, C + 56)]
    _gold(svg, rounded_poly_path(pts, 0.12), (C - 92, C - 70, 184, 126))
    _gold(svg, rrect_path(C - 88, C + 40, 176, 30, 12), (C - 88, C + 40, 176, 30))
    for x, y, col in [(C - 92, C - 44, "#ff4d6d"), (C, C - 76, "#4fc3f7"), (C + 92, C - 44, "#5cc94a")]:
        svg.soft(circle_path(x, y, 13), col, sw=4, bbox=(x - 13, y - 13, 26, 26))
    for x, col in [(C - 44, "#ff4d6d"), (C, "#4fc3f7"), (C + 44, "#5cc94a")]:
        svg.soft(rounded_poly_path([(x, C + 44), (x + 10, C + 55), (x, C + 66), (x - 10, C + 55)], 0.2), col, sw=2)
    _sparkles(svg, [(C + 64, C - 80, 14)])


def gold_heart(svg):
    _gold(svg, heart_path(C, C + 4, 88), (C - 90, C - 84, 180, 170))
    _sparkles(svg, [(C - 44, C - 36, 14), (C + 60, C + 34, 10)])


def gold_diamond(svg):
    top = [(C - 90, C - 24), (C - 50, C - 70), (C + 50, C - 70), (C + 90, C - 24), (C, C + 84)]
    _gold(svg, poly_path(top), (C - 90, C - 70, 180, 154))
    for a, b in [((C - 90, C - 24), (C + 90, C - 24)), ((C - 50, C - 70), (C - 30, C - 24)),
                 ((C + 50, C - 70), (C + 30, C - 24)), ((C - 30, C - 24), (C, C + 84)), ((C + 30, C - 24), (C, C + 84))]:
        svg.path(poly_path([a, b], False), stroke="#a86a08", sw=3, opacity=0.8)
    _sparkles(svg, [(C + 62, C - 78, 15), (C - 40, C + 30, 10)])


def gold_trophy(svg):
    cup = ("M%s %s H%s V%s Q%s %s %s %s Q%s %s %s %s Z" % (f(C - 60), f(C - 80), f(C + 60), f(C - 30), f(C + 56),
                                                           f(C + 20), f(C), f(C + 26), f(C - 56), f(C + 20), f(C - 60),
                                                           f(C - 30)))
    for side in (-1, 1):
        svg.path("M%s %s Q%s %s %s %s" % (f(C + side * 58), f(C - 66), f(C + side * 100), f(C - 60),
                                          f(C + side * 50), f(C + 2)), stroke="#a86a08", sw=16)
        svg.path("M%s %s Q%s %s %s %s" % (f(C + side * 58), f(C - 66), f(C + side * 100), f(C - 60),
                                          f(C + side * 50), f(C + 2)), stroke=GOLD, sw=9)
    _gold(svg, cup, (C - 60, C - 80, 120, 106))
    _gold(svg, rrect_path(C - 14, C + 20, 28, 40, 6), (C - 14, C + 20, 28, 40))
    _gold(svg, rrect_path(C - 52, C + 56, 104, 32, 10), (C - 52, C + 56, 104, 32))
    svg.soft(rounded_star_path(C, C - 34, 24, 11, 5, -90, 0.2), "#ffffff", sw=3, outline="#c98a12", gloss=False)
    _sparkles(svg, [(C + 76, C - 86, 14)])


DESIGNS = {
    "heart": heart, "star": star, "smiley": smiley, "sun": sun, "palm": palm, "flamingo": flamingo,
    "pineapple": pineapple, "cat": cat, "crown": crown, "lips": lips, "rainbow": rainbow, "cloud": cloud,
    "lightning": lightning, "anchor": anchor, "shell": shell, "fish": fish, "wave": wave, "cherries": cherries,
    "music": music, "sunglasses": sunglasses, "cactus": cactus, "moon": moon, "flower": flower, "diamond": diamond,
    "ice_cream": ice_cream, "gold_star": gold_star, "gold_crown": gold_crown, "gold_heart": gold_heart,
    "gold_diamond": gold_diamond, "gold_trophy": gold_trophy,
}


def draw(svg, name, golden=False):
    flt = svg.die_cut(9, True, "#fff3c4" if golden else "#ffffff")
    svg.add('<g filter="%s">' % flt)
    DESIGNS[name](svg)
    svg.add("</g>")


def sprites():
    out = []
    for st in catalog.STICKERS:
        name = st.id[len("sticker_"):]
        svg = Svg(SIZE, SIZE)
        # Scale the design a little inside the canvas so the border and shadow fit.
        svg.add('<g transform="translate(%s %s) scale(0.86)">' % (f(C * 0.14), f(C * 0.12)))
        draw(svg, name, st.klass == "Golden")
        svg.add("</g>")
        out.append(Sprite(st.id, "Art/Stickers/%s.png" % st.id, svg, "sticker", klass=st.klass))
    return out
