"""The bar tools: the hand mixer with its blade frames and the cocktail shaker halves, each also in gold."""

from sprite import Sprite
from svglib import Svg, circle_path, darken, ellipse_path, f, lighten, rrect_path

MIXER_W, MIXER_H = 200, 720
FRAMES = 4
SHAKER_W = 300
TOP_H, BOTTOM_H = 260, 420

SILVER = [(0, "#8d99a6"), (0.18, "#f4f8fb"), (0.32, "#c5ced6"), (0.6, "#e6ecf0"), (0.8, "#9aa6b2"), (1, "#6f7b88")]
GOLDEN = [(0, "#a8700c"), (0.18, "#fff2b0"), (0.32, "#f2c040"), (0.6, "#ffe07a"), (0.8, "#c98a12"), (1, "#8a5a08")]


def _metal(svg, golden):
    return svg.lin(GOLDEN if golden else SILVER, 0, 0, 1, 0)


def _edge(golden):
    return "#6a4206" if golden else "#4a5562"


def draw_mixer(svg, frame, golden):
    cx = MIXER_W / 2
    body = "#ffc93c" if golden else "#ff6b5a"
    # Motor housing on top.
    housing = rrect_path(cx - 62, 10, 124, 230, 56)
    svg.path(housing, fill=svg.lin([(0, darken(body, 0.2)), (0.3, lighten(body, 0.25)), (0.7, body),
                                    (1, darken(body, 0.3))], 0, 0, 1, 0), stroke=darken(body, 0.55), sw=6)
    svg.path(rrect_path(cx - 40, 24, 22, 180, 11), fill="#ffffff", opacity=0.35)
    svg.soft(rrect_path(cx - 22, 70, 44, 70, 22), "#fff4e0" if not golden else "#fff6c2", sw=4,
             outline=darken(body, 0.5), bbox=(cx - 22, 70, 44, 70))
    svg.path(circle_path(cx, 104, 12), fill="#3ab0ff" if not golden else "#ff5a5f", stroke=darken(body, 0.5), sw=3)
    svg.path(rrect_path(cx - 48, 226, 96, 34, 14), fill=_metal(svg, golden), stroke=_edge(golden), sw=5)
    # Shaft.
    svg.path(rrect_path(cx - 16, 256, 32, 360, 12), fill=_metal(svg, golden), stroke=_edge(golden), sw=5)
    # Blade guard: a bell open at the bottom.
    bell = "M%s 600 Q%s 600 %s 640 L%s 700 Q%s 712 %s 700 L%s 640 Q%s 600 %s 600 Z" % (
        f(cx - 24), f(cx - 40), f(cx - 70), f(cx - 86), f(cx), f(cx + 86), f(cx + 70), f(cx + 40), f(cx + 24))
    svg.path(bell, fill=_metal(svg, golden), stroke=_edge(golden), sw=6)
    # Window into the guard where the blades spin.
    win = "M%s 650 L%s 650 L%s 698 Q%s 706 %s 698 Z" % (f(cx - 60), f(cx + 60), f(cx + 72), f(cx), f(cx - 72))
    svg.path(win, fill="#3a3440" if not golden else "#5a3a10")
    clip = svg.clip(win)
    svg.add('<g clip-path="%s">' % clip)
    # Blades seen from the side: two blades at the frame's angle, with a motion smear.
    import math
    angle = frame * (180.0 / FRAMES)
    for k in (0, 90):
        a = math.radians(angle + k)
        half = 58 * abs(math.cos(a)) + 8
        tilt = 8 * math.sin(a)
        svg.add('<path d="M%s %s L%s %s" stroke="%s" stroke-width="10" stroke-linecap="round"/>'
                % (f(cx - half), f(676 - tilt), f(cx + half), f(676 + tilt), "#dfe6ec" if not golden else "#ffe07a"))
    svg.add('<ellipse cx="%s" cy="676" rx="66" ry="10" fill="#ffffff" opacity="0.18"/>' % f(cx))
    svg.add("</g>")
    svg.path(circle_path(cx, 676, 9), fill=_metal(svg, golden), stroke=_edge(golden), sw=3)
    for x in (cx - 44, cx + 44):
        svg.add('<path d="M%s 612 Q%s 630 %s 646" stroke="#ffffff" stroke-width="5" fill="none" opacity="0.5" '
                'stroke-linecap="round"/>' % (f(x), f(x * 0.98 + cx * 0.02), f(x * 1.06 - cx * 0.06)))


def _shaker_top(svg, golden, ox=0, oy=0):
    cx = SHAKER_W / 2 + ox
    svg.path(rrect_path(cx - 36, oy + 12, 72, 56, 22), fill=_metal(svg, golden), stroke=_edge(golden), sw=6)
    svg.path(ellipse_path(cx, oy + 18, 30, 8), fill="#ffffff", opacity=0.45)
    cone = "M%s %s L%s %s L%s %s L%s %s Z" % (f(cx - 46), f(oy + 64), f(cx + 46), f(oy + 64), f(cx + 120),
                                             f(oy + 200), f(cx - 120), f(oy + 200))
    svg.path(cone, fill=_metal(svg, golden), stroke=_edge(golden), sw=6)
    band = rrect_path(cx - 128, oy + 192, 256, 58, 16)
    svg.path(band, fill=_metal(svg, golden), stroke=_edge(golden), sw=6)
    svg.path("M%s %s H%s" % (f(cx - 118), f(oy + 206), f(cx + 118)), stroke="#ffffff", sw=4, opacity=0.55)
    svg.path("M%s %s H%s" % (f(cx - 118), f(oy + 236), f(cx + 118)), stroke=_edge(golden), sw=3, opacity=0.35)


def _shaker_bottom(svg, golden, ox=0, oy=0):
    cx = SHAKER_W / 2 + ox
    tin = "M%s %s L%s %s L%s %s Q%s %s %s %s Z" % (f(cx - 132), f(oy + 10), f(cx + 132), f(oy + 10), f(cx + 100),
                                                  f(oy + 396), f(cx), f(oy + 414), f(cx - 100), f(oy + 396))
    svg.path(tin, fill=_metal(svg, golden), stroke=_edge(golden), sw=6)
    svg.path(rrect_path(cx - 136, oy + 6, 272, 30, 12), fill=_metal(svg, golden), stroke=_edge(golden), sw=6)
    # Embossed label band and a soft reflection of the bar's warm light.
    svg.path(rrect_path(cx - 108, oy + 150, 216, 86, 18), fill="#ffffff" if not golden else "#fff6c2", opacity=0.25,
             stroke=_edge(golden), sw=3)
    svg.add('<path d="M%s %s L%s %s" stroke="#ffb26b" stroke-width="16" opacity="0.25" stroke-linecap="round"/>'
            % (f(cx + 70), f(oy + 60), f(cx + 58), f(oy + 360)))
    svg.add('<path d="M%s %s L%s %s" stroke="#ffffff" stroke-width="10" opacity="0.55" stroke-linecap="round"/>'
            % (f(cx - 86), f(oy + 56), f(cx - 66), f(oy + 370)))


def draw_shaker_whole(svg, golden=False):
    """Closed shaker on a 300 x 640 canvas (for cards and rewards)."""
    _shaker_top(svg, golden, 0, 0)
    _shaker_bottom(svg, golden, 0, 232)


def sprites():
    out = []
    for golden in (False, True):
        tag = "mixer_golden" if golden else "mixer"
        for k in range(FRAMES):
            svg = Svg(MIXER_W, MIXER_H)
            draw_mixer(svg, k, golden)
            out.append(Sprite("%s_%d" % (tag, k), "Art/Tools/%s_%d.png" % (tag, k), svg, "tool", frame=k))
        tag = "shaker_golden" if golden else "shaker"
        svg = Svg(SHAKER_W, TOP_H)
        _shaker_top(svg, golden)
        out.append(Sprite(tag + "_top", "Art/Tools/%s_top.png" % tag, svg, "tool"))
        svg = Svg(SHAKER_W, BOTTOM_H)
        _shaker_bottom(svg, golden, 0, -4)
        out.append(Sprite(tag + "_bottom", "Art/Tools/%s_bottom.png" % tag, svg, "tool"))
    svg = Svg(720, 720)
    svg.add('<rect width="720" height="720" fill="%s"/>' % svg.rad([(0, "#3b1f3a", 0.75), (0.7, "#2a1020", 0.55),
                                                                     (1, "#2a1020", 0)]))
    out.append(Sprite("shaker_back", "Art/Tools/shaker_back.png", svg, "tool"))
    # Pictures for the tools page of the bar.
    for name, golden in (("tool_mixer_card", False), ("tool_shaker_card", False)):
        svg = Svg(192, 192)
        if name == "tool_mixer_card":
            svg.add('<g transform="translate(%s 6) scale(0.25)">' % f(96 - MIXER_W * 0.125))
            draw_mixer(svg, 0, golden)
        else:
            svg.add('<g transform="translate(%s 6) scale(0.28)">' % f(96 - SHAKER_W * 0.14))
            draw_shaker_whole(svg, golden)
        svg.add("</g>")
        out.append(Sprite(name, "Art/Tools/%s.png" % name, svg, "tool"))
    return out
