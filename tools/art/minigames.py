"""Minigame art: card back and face, spin wheels and pointer, puzzle backgrounds and frame, offer pictures,
victory and defeat banners."""

import math
import re

import items
import ui
from sprite import Sprite
from svglib import (Svg, circle_path, darken, f, lighten, rng, rounded_poly_path, rounded_star_path, rrect_path)

CARD_W, CARD_H = 200, 260


def _s(sid, svg, **meta):
    return Sprite(sid, "Art/Minigames/%s.png" % sid, svg, "minigame", **meta)


def card_back():
    svg = Svg(CARD_W, CARD_H)
    svg.shadow(100, 248, 86, 8)
    svg.path(rrect_path(8, 14, 184, 236, 26), fill="#4a2a6a")
    svg.path(rrect_path(8, 8, 184, 234, 26), fill=svg.lin([(0, "#b07aff"), (1, "#6a3cc8")]), stroke="#3b1f5a", sw=5)
    svg.path(rrect_path(22, 22, 156, 206, 16), stroke="#ffffff", sw=3, opacity=0.6)
    clip = svg.clip(rrect_path(22, 22, 156, 206, 16))
    svg.add('<g clip-path="%s" opacity="0.18">' % clip)
    for k in range(-6, 8):
        svg.path("M%d 0 L%d 260" % (k * 30, k * 30 + 130), stroke="#ffffff", sw=8)
    svg.add("</g>")
    svg.soft(circle_path(100, 125, 50), "#ffcf3c", sw=5, bbox=(50, 75, 100, 100))
    svg.add('<text x="100" y="146" font-family="Noto Sans" font-weight="bold" font-size="62" text-anchor="middle" '
            'fill="#ffffff" stroke="#8a4a08" stroke-width="7" paint-order="stroke">?</text>')
    return svg


def card_face():
    svg = Svg(CARD_W, CARD_H)
    svg.shadow(100, 248, 86, 8)
    svg.path(rrect_path(8, 14, 184, 236, 26), fill="#c89a6a")
    svg.path(rrect_path(8, 8, 184, 234, 26), fill=svg.lin([(0, "#ffffff"), (1, "#fff0d6")]), stroke="#b07a4a", sw=5)
    svg.path(rrect_path(22, 22, 156, 206, 16), stroke="#f0c890", sw=3)
    return svg


WHEEL = 600


def wheel(kind):
    """The turning part of a wheel: rim, segments, their pictures and the bulbs. Its light and
    shadow are drawn apart (wheel_shine, wheel_shadow): they stay where they are while it turns."""
    svg = Svg(WHEEL, WHEEL)
    c, r = WHEEL / 2, WHEEL / 2 - 16
    palettes = {1: ["#ff5a5f", "#ffcf3c", "#5cc94a", "#3ab0ff", "#a66cff", "#ff9f2e", "#2ec4b6", "#ff7fab"],
                2: ["#ff6b5a", "#fff4e0"] * 6,
                3: ["#3ab0ff", "#a66cff", "#ff7fab", "#ffcf3c"] * 2 + ["#5cc94a", "#ff9f2e"] * 2}
    cols = palettes[kind]
    n = len(cols)
    svg.path(circle_path(c, c, r + 12), fill="#7a4426", stroke="#3e1e12", sw=6)
    for k in range(n):
        a0, a1 = 2 * math.pi * k / n - math.pi / 2, 2 * math.pi * (k + 1) / n - math.pi / 2
        d = "M%s %s L%s %s A%s %s 0 0 1 %s %s Z" % (f(c), f(c), f(c + r * math.cos(a0)), f(c + r * math.sin(a0)),
                                                    f(r), f(r), f(c + r * math.cos(a1)), f(c + r * math.sin(a1)))
        svg.path(d, fill=svg.rad([(0, lighten(cols[k], 0.35)), (1, cols[k])], c, c, r, units="userSpaceOnUse"),
                 stroke="#ffffff", sw=4)
        am = (a0 + a1) / 2
        ix, iy = c + r * 0.68 * math.cos(am), c + r * 0.68 * math.sin(am)
        if kind == 1:
            name = ["lemon", "cherry", "lime", "strawberry", "orange", "kiwi", "pineapple", "watermelon"][k]
            items.place(svg, items.DRAW[name], ix, iy, r * 0.13, rot=math.degrees(am) + 90)
        elif kind == 2:
            svg.add('<path d="%s" fill="%s" stroke="#ffffff" stroke-width="3"/>'
                    % (rounded_star_path(ix, iy, r * 0.1, r * 0.045, 5, math.degrees(am) - 90, 0.2),
                       "#ffcf3c" if k % 2 else "#ff5a5f"))
        else:
            ui.coin(svg, ix, iy, r * 0.09)
    # Light bulbs around the rim.
    for k in range(24):
        a = 2 * math.pi * k / 24
        svg.add('<circle cx="%s" cy="%s" r="7" fill="%s" stroke="#6a3a1a" stroke-width="2"/>'
                % (f(c + (r + 6) * math.cos(a)), f(c + (r + 6) * math.sin(a)), "#fff3b0" if k % 2 else "#ffb300"))
    svg.path(circle_path(c, c, r), stroke="#3e1e12", sw=5)
    return svg


def wheel_shadow():
    """The soft shadow under every wheel, on the same canvas."""
    svg = Svg(WHEEL, WHEEL)
    c, r = WHEEL / 2, WHEEL / 2 - 16
    svg.shadow(c, c + 14, r, r * 0.96, 0.3, soft=10)
    return svg


def wheel_shine():
    """What lies over every wheel and does not turn with it: the light from the upper left across
    the face and the hub on the axle, on the same canvas."""
    svg = Svg(WHEEL, WHEEL)
    c, r = WHEEL / 2, WHEEL / 2 - 16
    svg.add('<path d="M%s %s A%s %s 0 0 1 %s %s" stroke="#ffffff" stroke-width="20" fill="none" opacity="0.18" '
            'stroke-linecap="round"/>' % (f(c - r * 0.8), f(c - r * 0.2), f(r * 0.85), f(r * 0.85), f(c + r * 0.1),
                                          f(c - r * 0.82)))
    svg.soft(circle_path(c, c, 52), "#ffcf3c", sw=6, outline="#8a4a08", bbox=(c - 52, c - 52, 104, 104))
    svg.soft(circle_path(c, c, 24), "#ff5a5f", sw=4, bbox=(c - 24, c - 24, 48, 48))
    return svg


def pointer():
    svg = Svg(120, 160)
    d = rounded_poly_path([(20, 20), (100, 20), (60, 150)], 0.15)
    svg.soft(d, "#ff5a5f", sw=6, bbox=(20, 20, 80, 130))
    svg.path(circle_path(60, 46, 16), fill="#ffffff", stroke="#8a2a2a", sw=4)
    return svg


PUZZLE = 600


def puzzle_background(kind):
    svg = Svg(PUZZLE, PUZZLE)
    c = PUZZLE / 2
    if kind == 1:
        svg.add('<rect width="600" height="600" fill="%s"/>' % svg.rad([(0, "#fff3b0"), (1, "#ff9f2e")]))
        for k in range(16):
            a0, a1 = 2 * math.pi * k / 16, 2 * math.pi * (k + 0.5) / 16
            svg.add('<path d="M%s %s L%s %s L%s %s Z" fill="#ffffff" opacity="0.25"/>'
                    % (f(c), f(c), f(c + 600 * math.cos(a0)), f(c + 600 * math.sin(a0)), f(c + 600 * math.cos(a1)),
                       f(c + 600 * math.sin(a1))))
    elif kind == 2:
        svg.add('<rect width="600" height="600" fill="%s"/>' % svg.lin([(0, "#8ef3ea"), (1, "#2ec4b6")]))
        r = rng(9)
        for _ in range(40):
            x, y, rr = r.uniform(0, 600), r.uniform(0, 600), r.uniform(8, 30)
            svg.add('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>' % (f(x), f(y), f(rr),
                                                                                      f(r.uniform(0.15, 0.35))))
    else:
        svg.add('<rect width="600" height="600" fill="%s"/>' % svg.lin([(0, "#ffb3d1"), (1, "#c86bff")]))
        for j in range(7):
            for i in range(7):
                if (i + j) % 2 == 0:
                    svg.add('<path d="%s" fill="#ffffff" opacity="0.22"/>'
                            % rounded_star_path(i * 100, j * 100, 26, 12, 5, -90, 0.2))
    return svg


def puzzle_frame():
    svg = Svg(640, 640)
    svg.add('<path d="%s %s" fill="%s" fill-rule="evenodd" stroke="#3e1e12" stroke-width="6"/>'
            % (rrect_path(4, 4, 632, 632, 40), rrect_path(24, 24, 592, 592, 22),
               svg.lin([(0, "#c27a48"), (1, "#7a4426")])))
    for k in (1, 2):
        x = 20 + 600 * k / 3
        svg.add('<path d="M%s 24 V616 M24 %s H616" stroke="#ffffff" stroke-width="4" opacity="0.7" '
                'stroke-dasharray="14 10"/>' % (f(x), f(x)))
    return svg


def offer(kind):
    svg = Svg(400, 300)
    svg.add('<circle cx="200" cy="150" r="140" fill="%s"/>' % svg.rad([(0, "#fff6c2", 0.9), (1, "#fff6c2", 0)]))
    if kind == "memo":
        for k, (x, y, rot) in enumerate([(110, 150, -12), (200, 140, 0), (290, 150, 12)]):
            svg.add('<g transform="translate(%s %s) rotate(%s) scale(0.7) translate(-100 -130)">' % (f(x), f(y),
                                                                                                     f(rot)))
            if k == 1:
                svg.add(card_face_body())
                items.place(svg, items.DRAW["strawberry"], 100, 130, 60)
            else:
                svg.add(card_back_body())
            svg.add("</g>")
    elif kind == "find_three":
        for k in range(3):
            x = 90 + k * 110
            svg.add('<g transform="translate(%s 150) scale(0.55) translate(-100 -130)">' % f(x))
            svg.add(card_face_body())
            items.place(svg, items.DRAW["cherry"], 100, 130, 62)
            svg.add("</g>")
        ui.stroke_glyph(svg, "M160 60 L175 75 L205 40", 10)
    elif kind == "puzzle":
        for j in range(3):
            for i in range(3):
                x, y = 110 + i * 62 + (8 if (i, j) == (2, 0) else 0), 60 + j * 62 - (10 if (i, j) == (2, 0) else 0)
                svg.path(rrect_path(x, y, 58, 58, 10), fill=["#ff7fab", "#ffcf3c", "#3ab0ff"][(i + j) % 3],
                         stroke="#5a2a4a", sw=4)
        items.place(svg, items.DRAW["pineapple"], 200, 150, 70)
    else:
        svg.add('<g transform="translate(80 30) scale(0.4)">')
        svg.add(_inline(wheel_shadow()))
        svg.add(wheel_body(1))
        svg.add(_inline(wheel_shine()))
        svg.add("</g>")
        svg.add('<g transform="translate(170 4) scale(0.5)">')
        svg.add(pointer_body())
        svg.add("</g>")
    return svg


def card_face_body():
    return _inline(card_face())


def card_back_body():
    return _inline(card_back())


def wheel_body(kind):
    return _inline(wheel(kind))


def pointer_body():
    return _inline(pointer())


_inline_n = [0]


def _inline(svg):
    """Embed a finished drawing in another document: ids are renamed to stay unique."""
    _inline_n[0] += 1
    tag = "i%d_" % _inline_n[0]
    text = "".join(svg.defs) + "".join(svg.body)
    text = re.sub(r'id="([a-z]\d+)"', lambda m: 'id="%s%s"' % (tag, m.group(1)), text)
    text = re.sub(r'url\(#([a-z]\d+)\)', lambda m: 'url(#%s%s)' % (tag, m.group(1)), text)
    return "<defs/>" + text


def banner(win):
    svg = Svg(600, 300)
    if win:
        for k in range(12):
            a = math.radians(k * 30)
            svg.add('<path d="M300 150 L%s %s L%s %s Z" fill="#ffe066" opacity="0.35"/>'
                    % (f(300 + 320 * math.cos(a)), f(150 + 320 * math.sin(a)), f(300 + 320 * math.cos(a + 0.26)),
                       f(150 + 320 * math.sin(a + 0.26))))
        for x, y, rr, rot in [(180, 120, 56, -15), (300, 96, 76, 0), (420, 120, 56, 15)]:
            svg.soft(rounded_star_path(x, y, rr, rr * 0.46, 5, -90 + rot, 0.2), "#ffc93c", sw=6,
                     bbox=(x - rr, y - rr, 2 * rr, 2 * rr), light=0.35)
        col = "#5cc94a"
    else:
        for x, y, rr in [(220, 120, 50), (300, 96, 66), (380, 120, 50)]:
            svg.path(rounded_star_path(x, y, rr, rr * 0.46, 5, -90, 0.2), fill="#d8ccd8", stroke="#8a7a8e", sw=6)
        col = "#a5a0a8"
    band = "M60 190 Q300 160 540 190 L540 260 Q300 230 60 260 Z"
    for side in (-1, 1):
        x_in, x_out = 300 + side * 220, 300 + side * 290
        svg.soft("M%s 205 L%s 205 L%s 236 L%s 268 L%s 268 Z" % (f(x_in), f(x_out), f(x_out - side * 24), f(x_out),
                                                                f(x_in)), darken(col, 0.2), sw=5)
    svg.soft(band, col, sw=6, bbox=(60, 170, 480, 90), gloss=False, light=0.3)
    svg.add('<path d="M76 200 Q300 172 524 200" stroke="#ffffff" stroke-width="4" fill="none" opacity="0.5" '
            'stroke-dasharray="12 10"/>')
    return svg


def sprites():
    out = [_s("card_back", card_back()), _s("card_face", card_face())]
    for k in (1, 2, 3):
        out.append(_s("wheel_%d" % k, wheel(k)))
        out.append(_s("puzzle_background_%d" % k, puzzle_background(k)))
    out.append(_s("wheel_shadow", wheel_shadow()))
    out.append(_s("wheel_shine", wheel_shine()))
    out.append(_s("wheel_pointer", pointer()))
    out.append(_s("puzzle_frame", puzzle_frame()))
    for k in ("memo", "find_three", "puzzle", "spin"):
        out.append(_s("offer_" + k, offer(k)))
    out.append(_s("victory_banner", banner(True)))
    out.append(_s("defeat_banner", banner(False)))
    return out
