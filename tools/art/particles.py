"""Particles: bubbles, splash drops, foam, stars, sparkles, confetti and a soft glow."""

from sprite import Sprite
from svglib import Svg, circle_path, f, rounded_star_path, rrect_path


def _s(sid, svg):
    return Sprite(sid, "Art/Particles/%s.png" % sid, svg, "particle")


def bubble(size):
    svg = Svg(size, size)
    c, r = size / 2, size / 2 - 2
    svg.path(circle_path(c, c, r), fill=svg.rad([(0, "#ffffff", 0.05), (0.75, "#ffffff", 0.18), (1, "#ffffff", 0.7)]))
    svg.path(circle_path(c, c, r), stroke="#ffffff", sw=max(1.2, size * 0.05), opacity=0.85)
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.9" transform="rotate(-35 %s %s)"/>'
            % (f(c - r * 0.4), f(c - r * 0.42), f(r * 0.3), f(r * 0.16), f(c - r * 0.4), f(c - r * 0.42)))
    return svg


def drop():
    svg = Svg(48, 64)
    d = "M24 4 C24 4 6 30 6 42 A18 18 0 0 0 42 42 C42 30 24 4 24 4 Z"
    svg.path(d, fill=svg.lin([(0, "#ffffff", 0.95), (1, "#ffffff", 0.55)]), stroke="#ffffff", sw=2)
    svg.add('<ellipse cx="17" cy="42" rx="4" ry="8" fill="#ffffff" opacity="0.9"/>')
    return svg


def foam():
    svg = Svg(64, 64)
    svg.add('<circle cx="32" cy="32" r="30" fill="%s"/>' % svg.rad([(0, "#ffffff", 0.9), (0.6, "#ffffff", 0.5),
                                                                     (1, "#ffffff", 0)]))
    return svg


def star():
    svg = Svg(64, 64)
    svg.soft(rounded_star_path(32, 34, 28, 12, 5, -90, 0.2), "#ffd23f", sw=3, bbox=(4, 6, 56, 54))
    return svg


def sparkle():
    svg = Svg(64, 64)
    svg.add('<circle cx="32" cy="32" r="20" fill="%s"/>' % svg.rad([(0, "#ffffff", 0.8), (1, "#ffffff", 0)]))
    svg.add('<path d="%s" fill="#ffffff"/>' % rounded_star_path(32, 32, 30, 6, 4, -90, 0.1))
    return svg


def confetti(col):
    svg = Svg(32, 20)
    svg.path(rrect_path(2, 2, 28, 16, 4), fill=col, stroke="#ffffff", sw=1.5, opacity=0.95)
    return svg


def glow():
    svg = Svg(128, 128)
    svg.add('<circle cx="64" cy="64" r="62" fill="%s"/>' % svg.rad([(0, "#fff3c0", 0.9), (0.4, "#ffd98a", 0.45),
                                                                     (1, "#ff9a3c", 0)]))
    return svg


def sprites():
    out = [_s("bubble", bubble(64)), _s("bubble_small", bubble(32)), _s("splash_drop", drop()), _s("foam", foam()),
           _s("star", star()), _s("sparkle", sparkle()), _s("glow", glow())]
    for k, col in enumerate(["#ff5a5f", "#ffcf3c", "#3ab0ff", "#5cc94a", "#a66cff"], start=1):
        out.append(_s("confetti_%d" % k, confetti(col)))
    return out
