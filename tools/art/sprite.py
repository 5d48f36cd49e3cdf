"""The record every art generator returns for one sprite."""


class Sprite:
    """One PNG of the asset tree, drawn from an Svg document.

    id: stable name used by the manifest; path: file under the asset root (Art/...); group: manifest section;
    meta: extra manifest fields (collider, pixels_per_unit, cavity, slice borders ...)."""

    def __init__(self, sid, path, svg, group, **meta):
        self.id = sid
        self.path = path
        self.svg = svg
        self.group = group
        self.meta = meta

    @property
    def width(self):
        return self.svg.w

    @property
    def height(self):
        return self.svg.h

    def entry(self):
        e = {"id": self.id, "path": self.path, "width": self.width, "height": self.height, "group": self.group}
        e.update(self.meta)
        return e
