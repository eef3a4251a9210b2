"""A small SVG writer with the few effects our art uses again and again: glossy
fills, soft shadows, outlined text. Every drawing is plain text, so the same code
always gives the same picture."""
import math

from .raster import render_svg


def hex_to_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgb_to_hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def mix(a, b, t):
    """Colour between a (t=0) and b (t=1)."""
    ra, rb = hex_to_rgb(a), hex_to_rgb(b)
    return rgb_to_hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def fmt(v):
    """Numbers printed short and stable."""
    if isinstance(v, float):
        s = "%.3f" % v
        s = s.rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        key = k.rstrip("_").replace("_", "-")
        out.append('%s="%s"' % (key, fmt(v)))
    return " ".join(out)


class Svg:
    """An SVG document of width x height user units, rendered at scale pixels per unit."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.body = []
        self._ids = 0

    def uid(self, prefix):
        self._ids += 1
        return "%s%d" % (prefix, self._ids)

    def add(self, element):
        self.body.append(element)
        return self

    def define(self, element):
        self.defs.append(element)

    # ---- paint servers -------------------------------------------------
    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        gid = self.uid("lg")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' %
                     (fmt(o), c, fmt(op)) for o, c, op in _stops(stops))
        self.define('<linearGradient id="%s" %s gradientUnits="%s">%s</linearGradient>' %
                    (gid, attrs(x1=x1, y1=y1, x2=x2, y2=y2), units, st))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        gid = self.uid("rg")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' %
                     (fmt(o), c, fmt(op)) for o, c, op in _stops(stops))
        self.define('<radialGradient id="%s" %s gradientUnits="%s">%s</radialGradient>' %
                    (gid, attrs(cx=cx, cy=cy, r=r, fx=fx, fy=fy), units, st))
        return "url(#%s)" % gid

    # ---- filters -------------------------------------------------------
    def shadow_filter(self, dx=0, dy=3, blur=3, opacity=0.35, color="#000000"):
        fid = self.uid("sh")
        self.define(
            '<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
            '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/>'
            '<feOffset dx="%s" dy="%s" result="b"/>'
            '<feFlood flood-color="%s" flood-opacity="%s"/>'
            '<feComposite in2="b" operator="in" result="s"/>'
            '<feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge>'
            '</filter>' % (fid, fmt(blur), fmt(dx), fmt(dy), color, fmt(opacity)))
        return "url(#%s)" % fid

    def blur_filter(self, blur):
        fid = self.uid("bl")
        self.define('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                    '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, fmt(blur)))
        return "url(#%s)" % fid

    def clip(self, element):
        cid = self.uid("cp")
        self.define('<clipPath id="%s">%s</clipPath>' % (cid, element))
        return "url(#%s)" % cid

    # ---- output ----------------------------------------------------------
    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
                '<defs>%s</defs>%s</svg>' % (fmt(self.width), fmt(self.height), fmt(self.width),
                                            fmt(self.height), "".join(self.defs), "".join(self.body)))

    def render(self, scale=1):
        return render_svg(self.text(), int(round(self.width * scale)), int(round(self.height * scale)))


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], 1
        else:
            yield s


# ---- element helpers ---------------------------------------------------------
def el(tag, content=None, **kw):
    if content is None:
        return "<%s %s/>" % (tag, attrs(**kw))
    return "<%s %s>%s</%s>" % (tag, attrs(**kw), content, tag)


def group(content, **kw):
    return "<g %s>%s</g>" % (attrs(**kw), "".join(content) if isinstance(content, list) else content)


def rrect(x, y, w, h, r, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=r, ry=r, **kw)


def circle(cx, cy, r, **kw):
    return el("circle", cx=cx, cy=cy, r=r, **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def polygon_points(points):
    return " ".join("%s,%s" % (fmt(float(x)), fmt(float(y))) for x, y in points)


def poly_path(points, close=True):
    d = "M" + " L".join("%s %s" % (fmt(float(x)), fmt(float(y))) for x, y in points)
    return d + (" Z" if close else "")


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_poly_path(points, radius):
    """A closed polygon with every corner rounded by a circular-ish arc (quadratic)."""
    n = len(points)
    d = []
    for i in range(n):
        p0 = points[i - 1]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1 = math.hypot(*v1)
        l2 = math.hypot(*v2)
        r = min(radius, l1 / 2.01, l2 / 2.01)
        a = (p1[0] + v1[0] / l1 * r, p1[1] + v1[1] / l1 * r)
        b = (p1[0] + v2[0] / l2 * r, p1[1] + v2[1] / l2 * r)
        d.append(("M" if i == 0 else "L") + "%s %s" % (fmt(a[0]), fmt(a[1])))
        d.append("Q%s %s %s %s" % (fmt(float(p1[0])), fmt(float(p1[1])), fmt(b[0]), fmt(b[1])))
    return " ".join(d) + " Z"


def outlined_text(s, x, y, size, family, fill, stroke, stroke_width, anchor="middle",
                  weight="normal", extra=""):
    """Text with its outline painted under the fill, so the letters keep their shape."""
    return ('<text x="%s" y="%s" font-family="&apos;%s&apos;" font-size="%s" font-weight="%s" '
            'text-anchor="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'paint-order="stroke" %s>%s</text>' % (fmt(x), fmt(y), family, fmt(size), weight, anchor,
                                                   fill, stroke, fmt(stroke_width), extra,
                                                   _escape(s)))


def _escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
