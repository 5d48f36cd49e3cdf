"""Interface art: buttons, icons, coins, popups, bar tabs and cards, pads, toggles, progress, daily rewards.

Buttons and panels are drawn so they can be nine-sliced: the "slice" field of a sprite gives the borders
(left, top, right, bottom) in pixels that must not stretch. Icons are white glyphs with a warm dark edge, meant
to sit on a button.
"""

import math

import items
from sprite import Sprite
from svglib import (PALETTE, Svg, circle_path, darken, ellipse_path, f, heart_path, lighten, poly_path,
                    rounded_poly_path, rounded_star_path, rrect_path)

INK = "#4a2430"


def _sprite(sid, svg, group="ui", **meta):
    return Sprite(sid, "Art/UI/%s.png" % sid, svg, group, **meta)


# ---------------------------------------------------------------------------------------------------------
# Buttons


def pill(svg, x, y, w, h, base, r=None, lip=10):
    """A chunky casual-game button: darker lip below, gradient face, gloss band, dark outline."""
    r = h / 2 if r is None else r
    edge = darken(base, 0.55)
    svg.shadow(x + w / 2, y + h - 2, w * 0.46, 8, opacity=0.25)
    svg.path(rrect_path(x, y + lip, w, h - lip, r), fill=darken(base, 0.3), stroke=edge, sw=5)
    face = rrect_path(x, y, w, h - lip, r)
    svg.path(face, fill=svg.lin([(0, lighten(base, 0.3)), (0.5, base), (1, darken(base, 0.08))]))
    svg.path(rrect_path(x + r * 0.45, y + 6, w - r * 0.9, (h - lip) * 0.36, (h - lip) * 0.18), fill="#ffffff",
             opacity=0.35)
    svg.path(face, stroke=edge, sw=5)
    svg.path(rrect_path(x + 4, y + 4, w - 8, h - lip - 8, max(1, r - 4)), stroke="#ffffff", sw=2, opacity=0.35)


BUTTON_COLOURS = {"green": PALETTE["green_btn"], "orange": PALETTE["orange_btn"], "blue": PALETTE["blue_btn"],
                  "purple": PALETTE["purple_btn"], "red": PALETTE["red_btn"], "grey": PALETTE["grey_btn"]}


def buttons():
    out = []
    for name, col in BUTTON_COLOURS.items():
        svg = Svg(360, 150)
        pill(svg, 6, 6, 348, 134, col)
        out.append(_sprite("button_" + name, svg, slice=[70, 0, 70, 0]))
        svg = Svg(160, 160)
        pill(svg, 6, 6, 148, 146, col, r=62)
        out.append(_sprite("button_round_" + name, svg))
    return out


# ---------------------------------------------------------------------------------------------------------
# Icons (128 x 128, white glyph)


def glyph(svg, d, sw=7, fill="#ffffff", rule="nonzero"):
    svg.add('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" fill-rule="%s" '
            'transform="translate(0 4)" opacity="0.35"/>' % (d, INK, INK, f(sw), rule))
    svg.add('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" fill-rule="%s"/>'
            % (d, fill, INK, f(sw), rule))


def stroke_glyph(svg, d, width=14):
    svg.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" '
            'transform="translate(0 4)" opacity="0.35"/>' % (d, INK, f(width + 8)))
    svg.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>'
            % (d, INK, f(width + 8)))
    svg.add('<path d="%s" fill="none" stroke="#ffffff" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % (d, f(width)))


def _speaker(svg, x=0):
    glyph(svg, poly_path([(22 + x, 50), (42 + x, 50), (66 + x, 28), (66 + x, 100), (42 + x, 78), (22 + x, 78)]))


def _slash(svg):
    stroke_glyph(svg, "M24 24 L104 104", 12)


def _note(svg):
    glyph(svg, "M48 28 L100 18 L100 34 L56 43 Z")
    stroke_glyph(svg, "M52 36 V88 M100 28 V78", 9)
    glyph(svg, ellipse_path(40, 90, 16, 12))
    glyph(svg, ellipse_path(88, 80, 16, 12))


def _phone(svg, x=40, y=20, w=48, h=88):
    glyph(svg, rrect_path(x, y, w, h, 10))
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="4" fill="#8fd3ff"/>' % (f(x + 7), f(y + 10), f(w - 14),
                                                                                   f(h - 26)))
    svg.add('<circle cx="%s" cy="%s" r="4" fill="%s"/>' % (f(x + w / 2), f(y + h - 8), INK))


def _camera(svg):
    glyph(svg, rrect_path(16, 38, 96, 64, 14))
    glyph(svg, rrect_path(44, 28, 40, 16, 5))
    svg.add('<circle cx="64" cy="70" r="20" fill="#8fd3ff" stroke="%s" stroke-width="6"/>' % INK)
    svg.add('<circle cx="58" cy="64" r="6" fill="#ffffff"/>')


def _gear(svg):
    pts = []
    for k in range(16):
        r = 50 if k % 2 == 0 else 38
        a = math.radians(k * 22.5 - 11.25 * (k % 2))
        pts.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
    glyph(svg, rounded_poly_path(pts, 0.2) + " " + circle_path(64, 64, 16), rule="evenodd")


ICONS = {}


def icon(name):
    def deco(fn):
        ICONS[name] = fn
        return fn
    return deco


@icon("play")
def _i_play(svg):
    glyph(svg, rounded_poly_path([(38, 22), (106, 64), (38, 106)], 0.15))


@icon("back")
def _i_back(svg):
    glyph(svg, rounded_poly_path([(16, 64), (60, 22), (60, 46), (108, 46), (108, 82), (60, 82), (60, 106)], 0.1))


@icon("arrow_left")
def _i_al(svg):
    stroke_glyph(svg, "M78 22 L36 64 L78 106", 20)


@icon("arrow_right")
def _i_ar(svg):
    stroke_glyph(svg, "M50 22 L92 64 L50 106", 20)


@icon("close")
def _i_close(svg):
    stroke_glyph(svg, "M32 32 L96 96 M96 32 L32 96", 20)


@icon("check")
def _i_check(svg):
    stroke_glyph(svg, "M24 66 L52 94 L104 34", 20)


@icon("plus")
def _i_plus(svg):
    stroke_glyph(svg, "M64 24 V104 M24 64 H104", 22)


@icon("settings")
def _i_settings(svg):
    _gear(svg)


@icon("sound_on")
def _i_son(svg):
    _speaker(svg, -4)
    stroke_glyph(svg, "M80 46 Q92 64 80 82 M92 32 Q114 64 92 96", 8)


@icon("sound_off")
def _i_soff(svg):
    _speaker(svg, -4)
    stroke_glyph(svg, "M82 48 L108 80 M108 48 L82 80", 9)


@icon("music_on")
def _i_mon(svg):
    _note(svg)


@icon("music_off")
def _i_moff(svg):
    _note(svg)
    _slash(svg)


@icon("vibration_on")
def _i_von(svg):
    _phone(svg)
    stroke_glyph(svg, "M24 44 L16 54 L24 64 L16 74 L24 84 M104 44 L112 54 L104 64 L112 74 L104 84", 6)


@icon("vibration_off")
def _i_voff(svg):
    _phone(svg)
    _slash(svg)


@icon("camera_on")
def _i_con(svg):
    _camera(svg)


@icon("camera_off")
def _i_coff(svg):
    _camera(svg)
    _slash(svg)


@icon("video")
def _i_video(svg):
    glyph(svg, rrect_path(12, 34, 74, 60, 12))
    glyph(svg, rounded_poly_path([(84, 56), (116, 38), (116, 90), (84, 72)], 0.15))
    svg.add('<path d="%s" fill="%s"/>' % (rounded_poly_path([(40, 50), (62, 64), (40, 78)], 0.15), "#ff5a5f"))


@icon("bar")
def _i_bar(svg):
    glyph(svg, rounded_poly_path([(18, 26), (110, 26), (64, 72)], 0.08))
    stroke_glyph(svg, "M64 70 V100 M42 104 H86", 10)
    svg.add('<path d="M34 34 H94 L64 62 Z" fill="#ff8fb1"/>')
    svg.add('<circle cx="92" cy="26" r="11" fill="#e8484a" stroke="%s" stroke-width="5"/>' % INK)


@icon("gift")
def _i_gift(svg):
    glyph(svg, rrect_path(20, 52, 88, 58, 8))
    glyph(svg, rrect_path(14, 38, 100, 22, 6))
    svg.add('<rect x="56" y="38" width="16" height="72" fill="#ff5a5f" stroke="%s" stroke-width="4"/>' % INK)
    stroke_glyph(svg, "M64 38 Q40 10 34 30 Q34 40 64 38 Q88 40 94 30 Q88 10 64 38", 6)


@icon("more_games")
def _i_more(svg):
    for x, y, c in [(20, 20, "#ffffff"), (70, 20, "#ffffff"), (20, 70, "#ffffff"), (70, 70, "#ffd23f")]:
        glyph(svg, rrect_path(x, y, 38, 38, 10), fill=c)


@icon("quests")
def _i_quests(svg):
    glyph(svg, rrect_path(24, 16, 80, 100, 12))
    svg.add('<rect x="44" y="8" width="40" height="20" rx="6" fill="#ffd23f" stroke="%s" stroke-width="5"/>' % INK)
    for k in range(3):
        y = 46 + k * 22
        svg.add('<path d="M38 %d l6 6 l10 -12" stroke="#5cc94a" stroke-width="6" fill="none" stroke-linecap="round" '
                'stroke-linejoin="round"/>' % (y + 2))
        svg.add('<rect x="62" y="%d" width="30" height="8" rx="4" fill="%s" opacity="0.6"/>' % (y, INK))


@icon("mixer")
def _i_mixer(svg):
    glyph(svg, rrect_path(44, 8, 40, 44, 12))
    glyph(svg, rrect_path(58, 48, 12, 50, 5))
    glyph(svg, rounded_poly_path([(40, 96), (88, 96), (78, 118), (50, 118)], 0.2))
    svg.add('<circle cx="64" cy="26" r="7" fill="#ff5a5f"/>')


@icon("shaker")
def _i_shaker(svg):
    glyph(svg, rounded_poly_path([(36, 50), (92, 50), (84, 116), (44, 116)], 0.1))
    glyph(svg, rounded_poly_path([(40, 30), (88, 30), (92, 50), (36, 50)], 0.15))
    glyph(svg, rrect_path(52, 10, 24, 22, 8))
    svg.add('<path d="M44 70 H84" stroke="%s" stroke-width="4" opacity="0.4"/>' % INK)


@icon("home")
def _i_home(svg):
    glyph(svg, rounded_poly_path([(14, 62), (64, 18), (114, 62), (100, 62), (100, 108), (28, 108), (28, 62)], 0.08))
    svg.add('<rect x="52" y="74" width="24" height="34" rx="4" fill="%s" opacity="0.7"/>' % INK)


@icon("star")
def _i_star(svg):
    glyph(svg, rounded_star_path(64, 68, 54, 24, 5, -90, 0.18), fill="#ffd23f")


@icon("timer")
def _i_timer(svg):
    glyph(svg, circle_path(64, 70, 44))
    glyph(svg, rrect_path(52, 10, 24, 16, 4))
    stroke_glyph(svg, "M64 70 V44 M64 70 L82 80", 7)


@icon("shake_phone")
def _i_shake(svg):
    svg.add('<g transform="rotate(-15 64 64)">')
    _phone(svg, 42, 22, 44, 84)
    svg.add("</g>")
    stroke_glyph(svg, "M24 40 Q14 64 24 88 M104 40 Q114 64 104 88", 7)


@icon("privacy")
def _i_privacy(svg):
    glyph(svg, "M64 12 L106 28 Q106 88 64 116 Q22 88 22 28 Z")
    svg.add('<path d="M44 64 l14 14 l26 -30" stroke="#5cc94a" stroke-width="11" fill="none" stroke-linecap="round" '
            'stroke-linejoin="round"/>')


@icon("coins")
def _i_coins(svg):
    for k in range(3):
        y = 92 - k * 18
        glyph(svg, ellipse_path(58, y, 40, 14), fill="#ffd23f")
    glyph(svg, circle_path(90, 46, 26), fill="#ffd23f")
    svg.add('<text x="90" y="56" font-family="Noto Sans" font-weight="bold" font-size="30" text-anchor="middle" '
            'fill="#c98a12">$</text>')


@icon("heart")
def _i_heart(svg):
    glyph(svg, heart_path(64, 66, 48), fill="#ff5a7a")


def icons():
    out = []
    for name, fn in ICONS.items():
        svg = Svg(128, 128)
        fn(svg)
        out.append(_sprite("icon_" + name, svg, "ui_icon"))
    return out


# ---------------------------------------------------------------------------------------------------------
# Coins


def coin(svg, cx, cy, r, golden_glow=False):
    svg.path(circle_path(cx, cy + r * 0.08, r), fill="#c07a10", stroke="#7a4a08", sw=max(2, r * 0.07))
    face = svg.lin([(0, "#fff1a0"), (0.5, "#ffcf3c"), (1, "#f0a21c")], 0, 0, 1, 1)
    svg.path(circle_path(cx, cy, r), fill=face, stroke="#8a5208", sw=max(2, r * 0.07))
    svg.path(circle_path(cx, cy, r * 0.74), stroke="#e0901c", sw=max(1.5, r * 0.07))
    svg.add('<path d="%s" fill="#fff6c8" stroke="#c98a12" stroke-width="%s"/>'
            % (rounded_star_path(cx, cy + r * 0.04, r * 0.46, r * 0.2, 5, -90, 0.2), f(max(1, r * 0.04))))
    svg.add('<path d="M%s %s A%s %s 0 0 1 %s %s" stroke="#ffffff" stroke-width="%s" fill="none" opacity="0.7" '
            'stroke-linecap="round"/>' % (f(cx - r * 0.7), f(cy - r * 0.2), f(r * 0.75), f(r * 0.75), f(cx - r * 0.1),
                                          f(cy - r * 0.72), f(max(2, r * 0.1))))


def coins():
    out = []
    svg = Svg(128, 128)
    coin(svg, 64, 60, 54)
    out.append(_sprite("coin", svg))
    svg = Svg(256, 256)
    svg.shadow(128, 228, 96, 14)
    for k, (x, y) in enumerate([(70, 178), (186, 180), (128, 196)]):
        for j in range(4 - k):
            svg.path(ellipse_path(x, y - j * 18, 48, 18), fill="#f0a21c", stroke="#8a5208", sw=4)
            svg.path(ellipse_path(x, y - j * 18 - 5, 48, 16), fill="#ffd23f", stroke="#8a5208", sw=4)
    coin(svg, 128, 92, 62)
    out.append(_sprite("coin_stack", svg))
    svg = Svg(64, 128)
    g = svg.lin([(0, "#ffffff", 0), (0.5, "#ffffff", 0.9), (1, "#ffffff", 0)], 0, 0, 1, 0)
    svg.add('<path d="M24 0 H44 L40 128 H20 Z" fill="%s" transform="skewX(-12)"/>' % g)
    out.append(_sprite("coin_glint", svg))
    return out


# ---------------------------------------------------------------------------------------------------------
# Popups, panels, bar


def popups():
    out = []
    svg = Svg(512, 512)
    svg.shadow(256, 490, 230, 16, 0.3)
    svg.path(rrect_path(8, 16, 496, 484, 64), fill="#8a4a2a")
    svg.path(rrect_path(8, 8, 496, 480, 64), fill=svg.lin([(0, "#c27a48"), (1, "#8d5130")]), stroke="#4a2418", sw=6)
    svg.path(rrect_path(28, 28, 456, 440, 48), fill=svg.lin([(0, "#fff8ea"), (1, "#ffe9c8")]), stroke="#b06a3a",
             sw=4)
    svg.path(rrect_path(40, 36, 432, 60, 30), fill="#ffffff", opacity=0.5)
    out.append(_sprite("popup_window", svg, slice=[96, 96, 96, 96]))

    svg = Svg(640, 150)
    for side in (-1, 1):
        x_in = 320 + side * 230
        x_out = 320 + side * 312
        d = poly_path([(x_in, 40), (x_out, 40), (x_out - side * 30, 82), (x_out, 124), (x_in, 124)])
        svg.soft(d, "#c2413a", sw=5)
    svg.path(poly_path([(90, 110), (120, 110), (120, 132)]), fill="#6a1a18")
    svg.path(poly_path([(550, 110), (520, 110), (520, 132)]), fill="#6a1a18")
    band = "M80 26 Q320 4 560 26 L560 110 Q320 88 80 110 Z"
    svg.soft(band, "#ff5a4f", sw=6, bbox=(80, 10, 480, 100), gloss=False, light=0.3)
    svg.add('<path d="M96 38 Q320 18 544 38" stroke="#ffffff" stroke-width="4" fill="none" opacity="0.5" '
            'stroke-dasharray="12 10"/>')
    out.append(_sprite("popup_header", svg, slice=[120, 0, 120, 0]))

    svg = Svg(160, 160)
    pill(svg, 6, 6, 148, 146, PALETTE["red_btn"], r=62)
    svg.add('<g transform="translate(16 8) scale(1)">')
    _i_close(svg)
    svg.add("</g>")
    out.append(_sprite("popup_close", svg))

    svg = Svg(256, 96)
    svg.path(rrect_path(4, 6, 248, 84, 42), fill="#2a1020", opacity=0.45)
    svg.path(rrect_path(4, 4, 248, 82, 41), fill="#3b1f3a", opacity=0.55, stroke="#ffffff", sw=3)
    out.append(_sprite("panel_counter", svg, slice=[48, 0, 48, 0]))

    svg = Svg(600, 110)
    svg.path(rrect_path(6, 8, 588, 96, 48), fill="#2a1020", opacity=0.75)
    svg.path(rrect_path(6, 6, 588, 94, 47), stroke="#ffcf6b", sw=4, opacity=0.9)
    out.append(_sprite("toast_background", svg, slice=[56, 0, 56, 0]))

    svg = Svg(720, 160)
    svg.shadow(360, 150, 330, 8, 0.2)
    svg.path(rrect_path(6, 6, 708, 144, 32), fill=svg.lin([(0, "#ffffff"), (1, "#fff0d6")]), stroke="#d4a070", sw=4)
    out.append(_sprite("quest_item", svg, slice=[40, 40, 40, 40]))

    # The bar popup: a wooden board with a cream inset.
    svg = Svg(1000, 760)
    svg.shadow(500, 740, 470, 18, 0.35)
    svg.path(rrect_path(10, 20, 980, 730, 70), fill="#5a2e1a")
    wood = svg.lin([(0, "#b86d3c"), (0.5, "#9a5a32"), (1, "#7a4426")])
    svg.path(rrect_path(10, 10, 980, 724, 70), fill=wood, stroke="#3e1e12", sw=7)
    for k in range(6):
        y = 40 + k * 118
        svg.add('<path d="M40 %d Q300 %d 520 %d T960 %d" stroke="#6a3a20" stroke-width="3" fill="none" opacity="0.35"/>'
                % (y, y - 10, y + 6, y - 4))
    for x, y in [(44, 44), (956, 44), (44, 700), (956, 700)]:
        svg.add('<circle cx="%d" cy="%d" r="10" fill="#e0b070" stroke="#5a3018" stroke-width="3"/>' % (x, y))
    svg.path(rrect_path(70, 70, 860, 606, 40), fill=svg.lin([(0, "#fff6e4"), (1, "#ffe6c0")]), stroke="#6a3a20", sw=5)
    svg.path(rrect_path(70, 70, 860, 30, 15), fill="#2a1020", opacity=0.08)
    out.append(_sprite("bar_panel", svg, slice=[120, 120, 120, 120]))

    for name, base, dy in (("tab_active", "#fff6e4", 0), ("tab_inactive", "#b07040", 12)):
        svg = Svg(220, 130)
        d = "M10 130 V%d Q10 %d 40 %d H180 Q210 %d 210 %d V130 Z" % (30 + dy, 6 + dy, 6 + dy, 6 + dy, 30 + dy)
        svg.path(d, fill=svg.lin([(0, lighten(base, 0.25)), (1, base)]), stroke="#5a2e1a", sw=5)
        if dy == 0:
            svg.path("M30 %d H190" % 20, stroke="#ffffff", sw=5, opacity=0.7)
        out.append(_sprite(name, svg, slice=[40, 40, 40, 0]))

    for name, fn in (("tab_ingredients", lambda s: items.place(s, items.DRAW["lemon"], 64, 64, 50)),
                     ("tab_glasses", _tab_glass),
                     ("tab_stickers", _tab_sticker),
                     ("tab_tools", _tab_tools)):
        svg = Svg(128, 128)
        fn(svg)
        out.append(_sprite(name, svg, "ui_icon"))
    return out


def _tab_glass(svg):
    import glasses
    svg.add('<g transform="translate(%s 0) scale(0.2)">' % f(64 - 256 * 0.2))
    glasses.draw_glass(svg, "martini", strong=True)
    svg.add("</g>")
    svg.path("M30 30 H98 L64 62 Z", fill="#ff8fb1", opacity=0.9)


def _tab_sticker(svg):
    import stickers
    svg.add('<g transform="scale(0.5)">')
    stickers.draw(svg, "star")
    svg.add("</g>")


def _tab_tools(svg):
    _i_shaker(svg)


# ---------------------------------------------------------------------------------------------------------
# Bar cards, pads, marks


def cards():
    out = []
    for name, top, bot, edge in (("card_item", "#ffffff", "#ffeccc", "#c88a52"),
                                 ("card_item_locked", "#e6dfe6", "#c4b8c6", "#8a7a8e")):
        svg = Svg(200, 240)
        svg.shadow(100, 228, 88, 8, 0.3)
        svg.path(rrect_path(8, 14, 184, 216, 30), fill=darken(bot, 0.25))
        svg.path(rrect_path(8, 8, 184, 214, 30), fill=svg.lin([(0, top), (1, bot)]), stroke=edge, sw=5)
        svg.path(rrect_path(22, 18, 156, 30, 15), fill="#ffffff", opacity=0.6)
        out.append(_sprite(name, svg, slice=[40, 40, 40, 40]))
    svg = Svg(220, 260)
    glow = svg.blur(7)
    svg.add('<rect x="12" y="12" width="196" height="232" rx="34" fill="none" stroke="#ffe066" stroke-width="14" '
            'filter="%s"/>' % glow)
    svg.path(rrect_path(14, 14, 192, 228, 32), stroke="#ffb300", sw=7)
    svg.path(rrect_path(14, 14, 192, 228, 32), stroke="#fff6c2", sw=2.5)
    out.append(_sprite("card_selected", svg, slice=[50, 50, 50, 50]))

    svg = Svg(96, 96)
    svg.soft(circle_path(48, 46, 40), "#5cc94a", sw=5, bbox=(8, 6, 80, 80))
    svg.add('<path d="M28 48 l14 14 l26 -30" stroke="#ffffff" stroke-width="11" fill="none" stroke-linecap="round" '
            'stroke-linejoin="round"/>')
    out.append(_sprite("check_mark", svg))

    svg = Svg(96, 96)
    svg.path("M30 44 V32 A18 18 0 0 1 66 32 V44", stroke="#5a5060", sw=18)
    svg.path("M30 44 V32 A18 18 0 0 1 66 32 V44", stroke="#c9c2cc", sw=9)
    svg.soft(rrect_path(18, 40, 60, 48, 12), "#ffb300", sw=5, bbox=(18, 40, 60, 48))
    svg.add('<circle cx="48" cy="60" r="7" fill="#6a4208"/><rect x="45" y="62" width="6" height="14" rx="3" '
            'fill="#6a4208"/>')
    out.append(_sprite("lock", svg))

    for name, base in (("price_pad_can", "#5cc94a"), ("price_pad_cannot", "#a5a0a8"), ("price_pad_video", "#a66cff")):
        svg = Svg(180, 72)
        svg.path(rrect_path(4, 8, 172, 60, 30), fill=darken(base, 0.35))
        svg.path(rrect_path(4, 4, 172, 58, 29), fill=svg.lin([(0, lighten(base, 0.25)), (1, base)]),
                 stroke=darken(base, 0.5), sw=4)
        svg.path(rrect_path(20, 9, 140, 16, 8), fill="#ffffff", opacity=0.35)
        if name == "price_pad_video":
            svg.add('<g transform="translate(8 4) scale(0.45)">')
            _i_video(svg)
            svg.add("</g>")
        else:
            coin(svg, 36, 33, 22)
        out.append(_sprite(name, svg, slice=[64, 0, 30, 0]))

    for name, on in (("toggle_on", True), ("toggle_off", False)):
        svg = Svg(160, 84)
        base = "#5cc94a" if on else "#b8adb8"
        svg.path(rrect_path(4, 6, 152, 72, 36), fill=darken(base, 0.3))
        svg.path(rrect_path(4, 4, 152, 70, 35), fill=base, stroke=darken(base, 0.5), sw=4)
        x = 118 if on else 42
        svg.soft(circle_path(x, 38, 28), "#ffffff", sw=4, outline="#8a7a8e", bbox=(x - 28, 10, 56, 56), dark=0.1)
        out.append(_sprite(name, svg))

    svg = Svg(400, 48)
    svg.path(rrect_path(2, 2, 396, 44, 22), fill="#3b1f3a", opacity=0.55, stroke="#2a1020", sw=3)
    svg.path(rrect_path(8, 8, 384, 12, 6), fill="#2a1020", opacity=0.3)
    out.append(_sprite("progress_back", svg, slice=[24, 0, 24, 0]))
    svg = Svg(400, 48)
    svg.path(rrect_path(6, 6, 388, 36, 18), fill=svg.lin([(0, "#a6f06a"), (1, "#3fae49")]), stroke="#2a7a2a", sw=3)
    svg.path(rrect_path(16, 10, 368, 10, 5), fill="#ffffff", opacity=0.45)
    out.append(_sprite("progress_fill", svg, slice=[24, 0, 24, 0]))

    for name, full in (("star_full", True), ("star_empty", False)):
        svg = Svg(96, 96)
        d = rounded_star_path(48, 52, 42, 19, 5, -90, 0.18)
        if full:
            svg.soft(d, "#ffc93c", sw=5, bbox=(6, 10, 84, 80), light=0.35)
        else:
            svg.path(d, fill="#d8ccd8", stroke="#8a7a8e", sw=5)
        out.append(_sprite(name, svg))

    svg = Svg(128, 128)
    for k in range(12):
        a = math.radians(k * 30 - 90)
        x, y = 64 + 44 * math.cos(a), 64 + 44 * math.sin(a)
        op = 0.15 + 0.85 * (k / 11)
        r = 7 + 5 * (k / 11)
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="%s"/>' % (f(x), f(y), f(r), PALETTE["honey"], f(op)))
    out.append(_sprite("loading_spinner", svg))

    svg = Svg(256, 256)
    svg.path(circle_path(128, 128, 112), fill="#3b1f3a", opacity=0.5)
    svg.add('<g transform="translate(0 0) scale(2)">')
    _i_shake(svg)
    svg.add("</g>")
    out.append(_sprite("hint_shake", svg))
    return out


# ---------------------------------------------------------------------------------------------------------
# Daily rewards


def daily():
    out = []
    svg = Svg(720, 960)
    svg.shadow(360, 940, 330, 18, 0.3)
    svg.path(rrect_path(10, 20, 700, 920, 70), fill="#6a2a6a")
    svg.path(rrect_path(10, 10, 700, 914, 70), fill=svg.lin([(0, "#b05ab0"), (1, "#7a3a8a")]), stroke="#3b1f3a", sw=7)
    svg.path(rrect_path(40, 150, 640, 740, 44), fill=svg.lin([(0, "#fff8ea"), (1, "#ffe6f0")]), stroke="#8a3a8a", sw=4)
    for k in range(14):
        a = math.radians(k * 360 / 14)
        svg.add('<path d="M360 96 L%s %s L%s %s Z" fill="#ffffff" opacity="0.08"/>'
                % (f(360 + 420 * math.cos(a)), f(96 + 420 * math.sin(a)), f(360 + 420 * math.cos(a + 0.18)),
                   f(96 + 420 * math.sin(a + 0.18))))
    svg.add('<g transform="translate(296 20) scale(0.5)">')
    _i_gift(svg)
    svg.add("</g>")
    out.append(_sprite("daily_window", svg, "ui_daily"))

    for name, base, edge in (("daily_tile", "#ffffff", "#d4a070"), ("daily_tile_today", "#fff3b0", "#ffb300"),
                             ("daily_tile_done", "#e0f5d6", "#5cc94a")):
        svg = Svg(200, 240)
        svg.path(rrect_path(8, 14, 184, 218, 28), fill=darken(edge, 0.2), opacity=0.6)
        svg.path(rrect_path(8, 8, 184, 216, 28), fill=svg.lin([(0, lighten(base, 0.4)), (1, base)]), stroke=edge, sw=6)
        svg.path(rrect_path(8, 8, 184, 50, 28), fill=edge, opacity=0.85)
        svg.path(rrect_path(8, 40, 184, 18, 0), fill=edge, opacity=0.85)
        if name == "daily_tile_done":
            svg.add('<g transform="translate(104 150)">')
            svg.soft(circle_path(0, 0, 34), "#5cc94a", sw=5, bbox=(-34, -34, 68, 68))
            svg.add('<path d="M-16 2 l11 11 l21 -24" stroke="#ffffff" stroke-width="9" fill="none" '
                    'stroke-linecap="round" stroke-linejoin="round"/>')
            svg.add("</g>")
        out.append(_sprite(name, svg, "ui_daily", slice=[40, 60, 40, 40]))

    # One picture per reward kind.
    for name, fn in (("reward_coins", _reward_coins), ("reward_rainbow_ice", _reward_ice),
                     ("reward_golden_stickers", _reward_stickers), ("reward_extra_drink", _reward_drink),
                     ("reward_golden_shaker", _reward_shaker)):
        svg = Svg(192, 192)
        svg.add('<circle cx="96" cy="96" r="86" fill="%s" opacity="0.5"/>' % svg.rad([(0, "#fff6c2"), (1, "#fff6c2", 0)]))
        fn(svg)
        out.append(_sprite(name, svg, "ui_daily"))
    return out


def _reward_coins(svg):
    for k, (x, y) in enumerate([(64, 120), (128, 122), (96, 86)]):
        coin(svg, x, y, 40)


def _reward_ice(svg):
    items.place(svg, items.ice_rainbow, 96, 96, 70, rot=-10)


def _reward_stickers(svg):
    import stickers
    svg.add('<g transform="translate(60 14) scale(0.5) rotate(10 128 128)">')
    stickers.draw(svg, "gold_heart", True)
    svg.add("</g>")
    svg.add('<g transform="translate(4 54) scale(0.55) rotate(-10 128 128)">')
    stickers.draw(svg, "gold_star", True)
    svg.add("</g>")


def _reward_drink(svg):
    import cocktails
    import catalog
    svg.add('<g transform="translate(34 4) scale(0.26)">')
    cocktails.draw_cocktail(svg, next(c for c in catalog.COCKTAILS if c.id == "blue_lagoon"))
    svg.add("</g>")
    svg.add('<path d="%s" fill="#ffffff" stroke="%s" stroke-width="6"/>' % (
        rounded_poly_path([(138, 118), (150, 118), (150, 130), (162, 130), (162, 142), (150, 142), (150, 154),
                           (138, 154), (138, 142), (126, 142), (126, 130), (138, 130)], 0.1), "#5cc94a"))


def _reward_shaker(svg):
    import tools_art
    svg.add('<g transform="translate(46 10) scale(0.32)">')
    tools_art.draw_shaker_whole(svg, golden=True)
    svg.add("</g>")


def sprites():
    return buttons() + icons() + coins() + popups() + cards() + daily()
