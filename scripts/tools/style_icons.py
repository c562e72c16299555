"""The icon set: one line-art drawing per icon name on a 24 x 24 grid.

Every drawing is a list of elements whose colours are given by role, not by value,
so one definition yields the icon in every icon style (make_style_resources.py
fills the roles with a style's colours):

    i  ink: outlines, axes, frames        a  accent: the data, the main subject
    b  second accent: a second series     d  danger: delete, drop, exit
    g  positive: add, insert              m  muted ink: guides, grid lines
    p  paper: the background colour of the icon's own surfaces (covers what lies behind)

A role string combines a stroke and a fill: "i" is an ink stroke, "fa" a soft accent
fill, "Fa" a solid accent fill, "i/fa" both; ":t" makes a thin stroke, ":s" a
semi-thin one, ":dash" a dashed one, "@0.4" sets the fill opacity.
"""
import math

STROKE = 1.75


# ---------------------------------------------------------------- primitives
class El:
    def __init__(self, tag, role, **attrs):
        self.tag, self.role, self.attrs = tag, role, attrs


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def path(d, role="i"):
    return El("path", role, d=d)


def circle(cx, cy, r, role="i"):
    return El("circle", role, cx=cx, cy=cy, r=r)


def ellipse(cx, cy, rx, ry, role="i", rotate=None):
    attrs = dict(cx=cx, cy=cy, rx=rx, ry=ry)
    if rotate:
        attrs["transform"] = f"rotate({fmt(rotate)} {fmt(cx)} {fmt(cy)})"
    return El("ellipse", role, **attrs)


def rect(x, y, w, h, role="i", rx=None):
    attrs = dict(x=x, y=y, width=w, height=h)
    if rx:
        attrs["rx"] = rx
    return El("rect", role, **attrs)


def poly(points, closed=False):
    d = "M" + " L".join(f"{fmt(float(x))} {fmt(float(y))}" for x, y in points)
    return d + ("Z" if closed else "")


def line(x1, y1, x2, y2, role="i"):
    return path(f"M{fmt(float(x1))} {fmt(float(y1))}L{fmt(float(x2))} {fmt(float(y2))}", role)


def head(x, y, angle_deg, size=3.0):
    """A chevron arrow head with its tip at (x, y) pointing along angle_deg."""
    a = math.radians(angle_deg)
    pts = []
    for s in (-1, 1):
        b = a + math.pi + s * math.radians(45)
        pts.append((x + size * math.cos(b), y + size * math.sin(b)))
    return poly([pts[0], (x, y), pts[1]])


def arrow(x1, y1, x2, y2, role="i", size=3.0):
    ang = math.degrees(math.atan2(y2 - y1, x2 - x1))
    d = poly([(x1, y1), (x2, y2)]) + head(x2, y2, ang, size)
    return path(d, role)


def arc_points(cx, cy, r, a0, a1, n=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]


def arc(cx, cy, r, a0, a1):
    """SVG arc from angle a0 to a1 (degrees, y down, positive = clockwise)."""
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return f"M{fmt(x0)} {fmt(y0)}A{fmt(r)} {fmt(r)} 0 {large} {sweep} {fmt(x1)} {fmt(y1)}"


def arc_arrow(cx, cy, r, a0, a1, role="i", size=2.8):
    """An arc with an arrow head at its end (a1), tangent to the arc."""
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    tangent = a1 + (90 if a1 > a0 else -90)
    return path(arc(cx, cy, r, a0, a1) + head(x1, y1, tangent, size), role)


def smooth(points):
    """A Catmull-Rom curve through the points, as cubic Bezier segments."""
    d = f"M{fmt(float(points[0][0]))} {fmt(float(points[0][1]))}"
    for k in range(len(points) - 1):
        p0 = points[max(k - 1, 0)]
        p1, p2 = points[k], points[k + 1]
        p3 = points[min(k + 2, len(points) - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += "C" + " ".join(fmt(float(v)) for v in (*c1, *c2, *p2))
    return d


# A small stroke font for the few letters some icons carry (glyph box 4 x 6).
GLYPHS = {
    "A": "M0 6L2 0L4 6M0.7 4H3.3",
    "B": "M0 6V0H2.2C3.2 0 3.8 0.6 3.8 1.5C3.8 2.4 3.2 2.9 2.2 2.9H0M2.2 2.9C3.4 2.9 4 3.6 4 4.45C4 5.4 3.3 6 2.3 6H0",
    "C": "M4 0.9C3.5 0.3 2.8 0 2.1 0C0.9 0 0 1.3 0 3C0 4.7 0.9 6 2.1 6C2.8 6 3.5 5.7 4 5.1",
    "M": "M0 6V0L2 3.6L4 0V6",
    "S": "M3.8 0.8C3.3 0.3 2.7 0 2 0C1 0 0.2 0.6 0.2 1.5C0.2 3.3 3.8 2.7 3.8 4.5C3.8 5.4 3 6 2 6C1.2 6 0.5 5.7 0 5.1",
    "T": "M0 0H4M2 0V6",
    "V": "M0 0L2 6L4 0",
    "1": "M0.8 1.3L2.4 0V6M0.9 6H3.9",
    "2": "M0.2 1.4C0.6 0.5 1.3 0 2.1 0C3.1 0 3.8 0.7 3.8 1.6C3.8 3.4 0.3 4.4 0 6H4",
}


def _transform_path(d, sx, sy, dx, dy):
    import re
    out, cmd, nums = [], None, []
    tokens = re.findall(r"[MLHVCZ]|-?\d*\.?\d+", d)

    def flush():
        if cmd is None:
            return
        if cmd == "H":
            out.append("H" + " ".join(fmt(float(v) * sx + dx) for v in nums))
        elif cmd == "V":
            out.append("V" + " ".join(fmt(float(v) * sy + dy) for v in nums))
        elif cmd == "Z":
            out.append("Z")
        else:
            vals = [fmt(float(v) * (sx if k % 2 == 0 else sy) + (dx if k % 2 == 0 else dy))
                    for k, v in enumerate(nums)]
            out.append(cmd + " ".join(vals))

    for t in tokens:
        if t in "MLHVCZ":
            flush()
            cmd, nums = t, []
        else:
            nums.append(t)
    flush()
    return "".join(out)


def text(s, x, y, height=6.0, role="a:s", gap=1.0):
    """Letters of the stroke font, top-left at (x, y), `height` tall."""
    k = height / 6.0
    d, cx = "", x
    for ch in s:
        d += _transform_path(GLYPHS[ch], k, k, cx, y)
        cx += (4 + gap) * k
    return path(d, role)


# ---------------------------------------------------------------- shared parts
def axes(role="i"):
    return path("M4 3.5V20H20.5", role)


def axes3d(role="i"):
    return path("M7.5 3.5V15H20.5M7.5 15L3.5 20", role)


def doc(x0=5, y0=3.5, x1=19, y1=20.5, fold=4.5, role="i/Fp"):
    d = (f"M{fmt(float(x1 - fold))} {fmt(float(y0))}H{fmt(float(x0 + 1.5))}"
         f"A1.5 1.5 0 0 0 {fmt(float(x0))} {fmt(float(y0 + 1.5))}V{fmt(float(y1 - 1.5))}"
         f"A1.5 1.5 0 0 0 {fmt(float(x0 + 1.5))} {fmt(float(y1))}H{fmt(float(x1 - 1.5))}"
         f"A1.5 1.5 0 0 0 {fmt(float(x1))} {fmt(float(y1 - 1.5))}V{fmt(float(y0 + fold))}Z")
    corner = (f"M{fmt(float(x1 - fold))} {fmt(float(y0))}V{fmt(float(y0 + fold - 1))}"
              f"A1 1 0 0 0 {fmt(float(x1 - fold + 1))} {fmt(float(y0 + fold))}H{fmt(float(x1))}")
    return [path(d, role), path(corner, role.split("/")[0])]


def grid(x0, y0, x1, y1, cols=3, rows=3, header=True, index=False, role="i", hl_col=None,
         hl_row=None, hl_role="fa"):
    """A table: frame, inner lines, optional shaded header row / index column."""
    els = []
    cw, rh = (x1 - x0) / cols, (y1 - y0) / rows
    if header:
        els.append(rect(x0, y0, x1 - x0, rh, "fa", rx=1.5))
    if index:
        els.append(rect(x0, y0, cw, y1 - y0, "fa", rx=1.5))
    if hl_col is not None:
        els.append(rect(x0 + hl_col * cw, y0 + (rh if header else 0), cw, y1 - y0 - (rh if header else 0), hl_role))
    if hl_row is not None:
        els.append(rect(x0, y0 + hl_row * rh, x1 - x0, rh, hl_role))
    els.append(rect(x0, y0, x1 - x0, y1 - y0, role, rx=1.5))
    d = "".join(f"M{fmt(x0 + c * cw)} {fmt(float(y0))}V{fmt(float(y1))}" for c in range(1, cols))
    d += "".join(f"M{fmt(float(x0))} {fmt(y0 + r * rh)}H{fmt(float(x1))}" for r in range(1, rows))
    els.append(path(d, role.split("/")[0] + ":t"))
    return els


def badge(cx=18, cy=18, kind="plus", role="g"):
    r = 4.25
    els = [circle(cx, cy, r, f"{role}/Fp")]
    if kind == "plus":
        els.append(path(f"M{fmt(cx - 2.0)} {fmt(float(cy))}H{fmt(cx + 2.0)}M{fmt(float(cx))} {fmt(cy - 2.0)}V{fmt(cy + 2.0)}", role))
    elif kind == "minus":
        els.append(path(f"M{fmt(cx - 2.0)} {fmt(float(cy))}H{fmt(cx + 2.0)}", role))
    elif kind == "x":
        els.append(path(f"M{fmt(cx - 1.6)} {fmt(cy - 1.6)}L{fmt(cx + 1.6)} {fmt(cy + 1.6)}"
                        f"M{fmt(cx + 1.6)} {fmt(cy - 1.6)}L{fmt(cx - 1.6)} {fmt(cy + 1.6)}", role))
    return els


def pencil(x, y, length=9.0, role="b"):
    """A pencil whose tip is at (x, y), lying at 45 degrees towards the upper right."""
    w = 1.9
    ux, uy = math.cos(math.radians(-45)), math.sin(math.radians(-45))
    nx, ny = -uy, ux
    tip = (x, y)
    b1 = (x + 2.6 * ux + w * nx, y + 2.6 * uy + w * ny)
    b2 = (x + 2.6 * ux - w * nx, y + 2.6 * uy - w * ny)
    e1 = (b1[0] + length * ux, b1[1] + length * uy)
    e2 = (b2[0] + length * ux, b2[1] + length * uy)
    body = poly([tip, b1, e1, e2, b2], closed=True)
    ferrule = poly([(b1[0] + (length - 2.2) * ux, b1[1] + (length - 2.2) * uy),
                    (b2[0] + (length - 2.2) * ux, b2[1] + (length - 2.2) * uy)])
    return [path(body, f"{role}/Fp"), path(ferrule, role + ":t")]


def window(x, y, w, h, role="i/Fp", bar="fa"):
    return [rect(x, y, w, h, role, rx=1.5), rect(x + 0.9, y + 0.9, w - 1.8, 2.6, bar),
            path(f"M{fmt(float(x))} {fmt(y + 3.5)}H{fmt(float(x + w))}", role.split("/")[0] + ":t")]


def trash(x0=6, role="d"):
    x1 = x0 + 12
    return [path(f"M{fmt(x0 - 2.0)} 6.5H{fmt(x1 + 2.0)}M{fmt(x0 + 3.5)} 6.5V4.5A1 1 0 0 1 {fmt(x0 + 4.5)} 3.5"
                 f"H{fmt(x1 - 4.5)}A1 1 0 0 1 {fmt(x1 - 3.5)} 4.5V6.5", role),
            path(f"M{fmt(float(x0))} 6.5L{fmt(x0 + 1.0)} 19A1.5 1.5 0 0 0 {fmt(x0 + 2.5)} 20.5H{fmt(x1 - 2.5)}"
                 f"A1.5 1.5 0 0 0 {fmt(x1 - 1.0)} 19L{fmt(float(x1))} 6.5", role),
            path(f"M{fmt(x0 + 4.0)} 10V17M{fmt(x1 - 4.0)} 10V17", role)]


def gear(cx, cy, r_out, r_in, teeth=8, role="i"):
    pts = []
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        half = math.pi / teeth
        for da, r in ((-half * 0.55, r_out), (half * 0.55, r_out), (half * 1.0 - 0.05, r_in),
                      (half * 1.45, r_in)):
            pts.append((cx + r * math.cos(a + da), cy + r * math.sin(a + da)))
    return path(poly(pts, closed=True), role)


def noisy(x0, x1, base, amp=1.6, step=1.0, seed=3):
    """A deterministic jagged trace around base(x)."""
    pts, x, k = [], x0, seed
    while x <= x1 + 1e-9:
        k = (k * 1103515245 + 12345) % 2147483648
        pts.append((x, base(x) + amp * ((k / 2147483648.0) - 0.5) * 2))
        x += step
    return pts


def trace_events(y_top, y_low, segs):
    """A nanopore-style current trace: open level with rectangular blockades."""
    d = f"M{fmt(float(segs[0][0]))} {fmt(float(y_top))}"
    for x_start, x_end in segs[1:]:
        d += f"H{fmt(float(x_start))}V{fmt(float(y_low))}H{fmt(float(x_end))}V{fmt(float(y_top))}"
    d += f"H{fmt(float(segs[0][1]))}"
    return d


def surface_mesh(filled):
    """A wavy sheet seen at an angle, drawn as a mesh of curved lines."""
    n = 3
    fl, fr, bl, br = (3, 16.5), (14.5, 20), (9.5, 7.5), (21, 11)

    def proj(u, v):
        x = (1 - v) * ((1 - u) * fl[0] + u * fr[0]) + v * ((1 - u) * bl[0] + u * br[0])
        y = (1 - v) * ((1 - u) * fl[1] + u * fr[1]) + v * ((1 - u) * bl[1] + u * br[1])
        return (x, y - 2.6 * math.sin(2 * math.pi * u))

    els = []
    if filled:
        for i in range(n):
            for j in range(n):
                quad = [proj((i + k / 4) / n, j / n) for k in range(5)] + \
                       [proj((i + 1) / n, (j + k / 4) / n) for k in range(1, 5)] + \
                       [proj((i + 1 - k / 4) / n, (j + 1) / n) for k in range(1, 5)] + \
                       [proj(i / n, (j + 1 - k / 4) / n) for k in range(1, 4)]
                op = 0.18 + 0.55 * ((i + 2 * j) % 4) / 3
                els.append(path(poly(quad, closed=True), f"Fa@{op:.2f}"))
    d = ""
    for i in range(1, n):
        d += smooth([proj(i / n, k / 8) for k in range(9)])
        d += smooth([proj(k / 8, i / n) for k in range(9)])
    els.append(path(d, "a:t"))
    edge = smooth([proj(k / 8, 0) for k in range(9)]) + "L" + smooth([proj(1, k / 8) for k in range(9)])[1:] + \
        "L" + smooth([proj(1 - k / 8, 1) for k in range(9)])[1:] + "L" + smooth([proj(0, 1 - k / 8) for k in range(9)])[1:]
    els.append(path(edge + "Z", "a:s"))
    return els


# ---------------------------------------------------------------- the drawings
ICONS = {}   # name -> (what it depicts, elements)


def icon(name, what):
    def register(fn):
        els = []
        for e in fn():
            els.extend(e if isinstance(e, list) else [e])
        ICONS[name] = (what, els)
        return fn
    return register


# ---- line charts
@icon("line", "a line chart: one polyline in a pair of axes")
def _():
    return [axes(), path("M7 15.5L10.5 10L13.5 12.5L19 6", "a")]


@icon("lineyoffset", "three equal lines stacked with a vertical offset")
def _():
    shape = lambda y: f"M7 {y}l3.5 -3l3 2l5.5 -3.5"
    return [axes(), path(shape(8.5), "a"), path(shape(12.8), "b"), path(shape(17.1), "a")]


@icon("stackchart", "a stack plot: two filled areas stacked on each other")
def _():
    low = "M5.6 15L9 12.5L13 14L19.5 10.5"
    high = "M5.6 9.5L9 7L13 8.5L19.5 5"
    return [path(low + "V18.6H5.6Z", "fa"), path(high + "L19.5 10.5L13 14L9 12.5L5.6 15Z", "fb"),
            path(low, "a"), path(high, "b"), axes()]


@icon("stemchart", "a stem plot: stems with round heads from a base line")
def _():
    stems = [(7.5, 6.5), (10.5, 9), (13.5, 16.5), (16.5, 7.5), (19.5, 15)]
    d = "".join(f"M{x} 12.5V{y}" for x, y in stems)
    return [axes(), path("M5.5 12.5H20.5", "m:t"), path(d, "a")] + [circle(x, y, 1.5, "Fa") for x, y in stems]


@icon("linetwin", "two lines against two y axes (left and right)")
def _():
    return [path("M4 3.5V20H20", "i"), path("M20 20V3.5", "b"), path("M18.5 7.5H20M18.5 12H20M18.5 16.5H20", "b:t"),
            path("M6.5 16L10.5 9L13.5 12L17 6.5", "a"), path("M6.5 6.5L10 12L13.5 10L17 15.5", "b")]


@icon("linesharedx", "two panels, one above the other, sharing one x axis")
def _():
    return [axes(), path("M5.5 11.75H20.5", "m:t:dash"), path("M7 9L10.5 5.5L13.5 7.5L19 4.5", "a"),
            path("M7 17.5L10.5 14L14 16.5L19 13.5", "b")]


@icon("linefill", "an error band: a line inside a shaded band")
def _():
    top = [(6.5, 13.5), (10, 8.5), (14, 10), (19.5, 4.5)]
    bot = [(19.5, 10.5), (14, 16), (10, 14.5), (6.5, 19)]
    mid = [(6.5, 16.25), (10, 11.5), (14, 13), (19.5, 7.5)]
    band = smooth(top) + "L" + smooth(bot)[1:] + "Z"
    return [path(band, "fa"), path(smooth(mid), "a"), axes()]


@icon("lineerror", "a line whose points carry vertical error bars")
def _():
    pts = [(7.5, 15), (11.5, 9.5), (15, 12), (18.5, 6.5)]
    bars = "".join(f"M{x} {y - 3}V{y + 3}M{x - 1.2} {y - 3}H{x + 1.2}M{x - 1.2} {y + 3}H{x + 1.2}" for x, y in pts)
    return [axes(), path(bars, "b:t"), path(poly(pts), "a")] + [circle(x, y, 1.3, "Fa") for x, y in pts]


@icon("linehist", "a line chart with a histogram of its values at the right")
def _():
    bars = [(5, 2), (8, 4), (11, 3.2), (14, 1.6)]
    return [axes(), path("M6.5 15L9 9.5L11.5 12.5L14 7", "a")] + \
        [rect(16, y, w, 2, "Fb", rx=0.5) for y, w in bars]


@icon("regplot", "a regression plot: points, a fitted straight line and its band")
def _():
    dots = [(8, 14.5), (9.5, 17.5), (12, 12), (14.5, 13.5), (16.5, 8.5), (18.5, 11)]
    return [path("M6.5 15L19.5 5.5V9.5L6.5 19Z", "fa"), axes(), path("M6.5 17L19.5 7.5", "a")] + \
        [circle(x, y, 1.3, "Fi") for x, y in dots]


# ---- pie
@icon("PieChart", "a pie chart with one slice pulled out")
def _():
    return [path("M11 5.5A7.5 7.5 0 1 0 18.5 13H11Z", "i"), path("M11 13L5.7 18.3", "i"),
            path("M12.75 11.25V3.75A7.5 7.5 0 0 1 20.25 11.25Z", "a/fa")]


# ---- scatter family
@icon("scatter", "a scatter plot: dots in a pair of axes")
def _():
    dots = [(8, 15.5), (10, 11), (12, 16), (14, 9), (16, 13), (17.5, 6.5), (19, 10.5), (9, 6.5)]
    return [axes()] + [circle(x, y, 1.5, "Fa") for x, y in dots]


@icon("scdensity", "bubbles of different sizes and colours (scatter with colour map and size)")
def _():
    return [axes(), circle(9, 14.5, 3, "a:t/fa"), circle(15.5, 8, 3.3, "b:t/fb"), circle(16.5, 15.5, 1.8, "Fa"),
            circle(9.5, 7, 1.5, "Fb"), circle(12.8, 11.2, 1.1, "Fi")]


@icon("sclabel", "dots that each carry a short label")
def _():
    dots = [(7.5, 16.5), (11.5, 11.5), (8, 6.5)]
    return [axes(), path("M9.5 15H14.5M13.5 10H19M10 5H14.5", "i:s")] + [circle(x, y, 1.6, "Fa") for x, y in dots]


@icon("schist", "a scatter plot with histograms along its top and right edges")
def _():
    top = [(6, 1.5), (8.5, 3.5), (11, 2.5), (13.5, 1.2)]
    right = [(10, 1.5), (12.5, 3.5), (15, 2.5), (17.5, 1.2)]
    dots = [(7.5, 17), (9.5, 13.5), (11, 17.5), (13, 11.5), (14.5, 15), (10, 10.5)]
    return [path("M4 8V20H16.5", "i")] + [rect(x, 6.5 - h, 2, h, "Fb", rx=0.4) for x, h in top] + \
        [rect(18, y, w, 2, "Fb", rx=0.4) for y, w in right] + [circle(x, y, 1.3, "Fa") for x, y in dots]


@icon("sckdehist", "a scatter plot with density curves along its top and right edges")
def _():
    dots = [(7.5, 17), (9.5, 13.5), (11, 17.5), (13, 11.5), (14.5, 15), (10, 10.5)]
    top = "M6.5 6.5C9 6.5 9.8 3 11 3C12.2 3 13 6.5 15.5 6.5"
    right = "M18 18.5C18 16.2 21 15.6 21 14.2C21 12.8 18 12.3 18 10"
    return [path("M4 8V20H16.5", "i"), path(top + "Z", "fb"), path(top, "b"), path(right + "Z", "fb"),
            path(right, "b")] + [circle(x, y, 1.3, "Fa") for x, y in dots]


@icon("corrplot", "a scatter plot with its confidence ellipse")
def _():
    dots = [(8.5, 16), (10.5, 13), (12, 14.5), (13, 10.5), (15, 11), (16.5, 7.5), (11, 16.8)]
    return [axes(), ellipse(12.5, 12, 7.5, 3.6, "b", rotate=-38)] + [circle(x, y, 1.3, "Fa") for x, y in dots]


# ---- bars
@icon("bar", "a column chart: vertical bars")
def _():
    return [axes(), rect(7, 10, 3, 8.5, "a/fa", rx=0.5), rect(11.5, 5.5, 3, 13, "a/fa", rx=0.5),
            rect(16, 13, 3, 5.5, "a/fa", rx=0.5)]


@icon("barh", "a bar chart: horizontal bars")
def _():
    return [axes(), rect(6, 5, 8, 3, "a/fa", rx=0.5), rect(6, 9.75, 12.5, 3, "a/fa", rx=0.5),
            rect(6, 14.5, 5, 3, "a/fa", rx=0.5)]


@icon("barstack", "stacked columns: two segments per column")
def _():
    cols = [(7, 5, 3.5), (11.5, 8, 4), (16, 3.5, 5)]
    els = [axes()]
    for x, lo, hi in cols:
        els += [rect(x, 18.5 - lo, 3, lo, "a/fa"), rect(x, 18.5 - lo - hi, 3, hi, "b/fb")]
    return els


@icon("barhstack", "stacked bars: two segments per horizontal bar")
def _():
    rows = [(5, 5, 3.5), (9.75, 7.5, 5), (14.5, 3.5, 4)]
    els = [axes()]
    for y, lo, hi in rows:
        els += [rect(6, y, lo, 3, "a/fa"), rect(6 + lo, y, hi, 3, "b/fb")]
    return els


# ---- distributions
HIST = "M6 18.5V15.5H8.8V11.5H11.6V6.5H14.4V12H17.2V16H20V18.5"


@icon("histogram", "a histogram: adjoining bars of a bell-shaped distribution")
def _():
    return [axes(), path(HIST + "Z", "a/fa"), path("M8.8 15.5V18.5M11.6 11.5V18.5M14.4 12V18.5M17.2 16V18.5", "a:t")]


@icon("framehstg", "a step histogram: the outline of the bars, unfilled")
def _():
    return [axes(), path(HIST, "a")]


@icon("kde", "a kernel density curve with the area under it shaded")
def _():
    curve = "M6 18.5C9.5 18.5 10 6 13 6C16 6 16.5 18.5 20 18.5"
    return [path(curve + "Z", "fa"), path(curve, "a"), axes()]


@icon("violin", "a violin plot with its inner box")
def _():
    v = ("M13 4C14.5 6.5 17.5 8 17.5 11.5C17.5 14.5 14.6 15.5 14.3 17.4L13 18.8L11.7 17.4"
         "C11.4 15.5 8.5 14.5 8.5 11.5C8.5 8 11.5 6.5 13 4Z")
    return [axes(), path(v, "a/fa"), rect(12.1, 9, 1.8, 5, "Fi", rx=0.6)]


@icon("boxchart", "two box plots with whiskers and medians")
def _():
    return [axes(), rect(6.5, 9, 4.5, 6, "a/fa", rx=0.5), path("M6.5 12H11M8.75 9V5.5M8.75 15V18M7.5 5.5H10M7.5 18H10", "a"),
            rect(14, 6, 4.5, 6, "b/fb", rx=0.5), path("M14 8.5H18.5M16.25 6V3.5M16.25 12V16M15 3.5H17.5M15 16H17.5", "b")]


@icon("eventchart", "an event plot: rows of short ticks, one row per series")
def _():
    row = lambda y, xs: "".join(f"M{x} {y - 1.5}V{y + 1.5}" for x, y in [(x, y) for x in xs])
    return [axes(), path(row(6, [7, 9, 13.5, 15, 19]), "a"), path(row(11, [8, 11, 12.5, 17, 19.5]), "b"),
            path(row(16, [7.5, 10.5, 14, 16, 18]), "a")]


@icon("hist2d", "a two-dimensional histogram: a blob of shaded squares")
def _():
    cells = {(0, 3): .25, (1, 3): .5, (1, 2): .75, (2, 2): 1, (2, 1): .6, (3, 1): .35, (1, 1): .3,
             (2, 3): .35, (3, 2): .4, (3, 0): .2, (0, 2): .2}
    return [axes()] + [rect(6.5 + 3.3 * c, 4 + 3.4 * r, 2.9, 3.0, f"Fa@{op}", rx=0.4) for (c, r), op in cells.items()]


@icon("statdischart", "a distribution plot: histogram bars with a density curve over them")
def _():
    return [axes(), path(HIST + "Z", "fa"), path("M6 18C9.5 18 10.5 5 13 5C15.5 5 16.5 18 20.5 18", "b")]


@icon("statviolinchart", "two violins side by side, each with its median")
def _():
    def v(cx, top, role):
        return path(f"M{cx} {top}C{cx + 1.5} {top + 3} {cx + 4} {top + 5} {cx + 4} {top + 8.5}"
                    f"C{cx + 4} {top + 12} {cx + 1.5} {top + 13} {cx} {top + 15}"
                    f"C{cx - 1.5} {top + 13} {cx - 4} {top + 12} {cx - 4} {top + 8.5}"
                    f"C{cx - 4} {top + 5} {cx - 1.5} {top + 3} {cx} {top}Z", role)
    return [axes(), v(9.5, 3.5, "a/fa"), v(16, 5, "b/fb"), circle(9.5, 12, 1.2, "Fi"), circle(16, 13.5, 1.2, "Fi")]


# ---- meshes and images
@icon("colormesh", "a pseudo-colour mesh: cells of different widths and shades")
def _():
    xs, ys = [3.5, 7.5, 13, 16.5, 20.5], [3.5, 8.5, 13.5, 20.5]
    ops = [[.15, .4, .7, .35], [.35, .85, 1, .5], [.2, .5, .65, .25]]
    els = [rect(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r], f"Fa@{ops[r][c]}")
           for r in range(3) for c in range(4)]
    d = "".join(f"M{x} 3.5V20.5" for x in xs[1:-1]) + "".join(f"M3.5 {y}H20.5" for y in ys[1:-1])
    return els + [path(d, "p:s"), rect(3.5, 3.5, 17, 17, "i", rx=1)]


@icon("heatmap", "a heat map: a grid of shaded cells with a colour bar")
def _():
    ops = [[.2, .6, .9], [.5, 1, .4], [.8, .3, .15]]
    els = [rect(3.5 + 4.2 * c, 3.5 + 5.67 * r, 4.2, 5.67, f"Fa@{ops[r][c]}") for r in range(3) for c in range(3)]
    els.append(path("M7.7 3.5V20.5M11.9 3.5V20.5M3.5 9.17H16.1M3.5 14.83H16.1", "p:s"))
    els.append(rect(3.5, 3.5, 12.6, 17, "i", rx=1))
    els += [rect(18.5, 3.5 + 4.25 * k, 2.5, 4.25, f"Fb@{1 - 0.25 * k}") for k in range(4)]
    els.append(rect(18.5, 3.5, 2.5, 17, "i:t", rx=0.5))
    return els


@icon("imshow", "a picture: a framed landscape with a sun")
def _():
    return [rect(3.5, 5, 17, 14, "i", rx=1.5), path("M4.5 17.5L9.5 11.5L13 15L15.5 12.5L19.5 16.5", "a"),
            circle(15.5, 8.8, 1.7, "Fb")]


CONTOUR_OUT = "M12 3.5C17.5 3.5 21 7.5 20.2 12.8C19.5 17.8 14.5 20.8 9.5 19.8C5 19 3 14.5 4.2 10C5.2 6.2 8.2 3.5 12 3.5Z"
CONTOUR_MID = "M12.3 6.8C15.6 6.8 17.6 9.3 17 12.5C16.5 15.5 13.5 17.2 10.6 16.5C7.8 15.8 6.7 13 7.6 10.3C8.3 8.2 10.1 6.8 12.3 6.8Z"
CONTOUR_IN = "M12.5 10C13.9 10 14.6 11 14.3 12.3C14 13.5 12.9 14.1 11.8 13.8C10.7 13.5 10.3 12.4 10.7 11.3C11 10.5 11.7 10 12.5 10Z"


@icon("contour", "contour lines: nested closed level curves")
def _():
    return [path(CONTOUR_OUT, "a"), path(CONTOUR_MID, "a"), path(CONTOUR_IN, "b")]


@icon("contourf", "filled contours: nested level regions in deepening shades")
def _():
    return [path(CONTOUR_OUT, "a:t/Fa@0.2"), path(CONTOUR_MID, "Fa@0.5"), path(CONTOUR_IN, "Fa")]


# ---- 3-D
@icon("line3D", "a line in three-dimensional axes with its shadow on the floor")
def _():
    air = [(9.5, 11), (12.5, 5.5), (16, 9), (20, 4)]
    floor = [(6.5, 18.5), (10.5, 16.5), (14.5, 18.5), (19, 16)]
    drops = "".join(f"M{a[0]} {a[1] + 2}L{b[0]} {b[1] - 1.5}" for a, b in (zip(air[::3], floor[::3])))
    return [axes3d(), path(smooth(floor), "m:t:dash"), path(drops, "m:t"), path(smooth(air), "a")]


@icon("scatter3d", "dots floating in three-dimensional axes")
def _():
    dots = [(10.5, 12), (13.5, 7.5), (16.5, 11), (18.5, 6), (12, 17.5), (16, 16.5)]
    return [axes3d()] + [circle(x, y, 1.5, "Fa" if k % 2 == 0 else "Fb") for k, (x, y) in enumerate(dots)]


@icon("wireframe", "a three-dimensional wire-frame surface")
def _():
    return surface_mesh(False)


@icon("surface3d", "a three-dimensional surface with shaded patches")
def _():
    return surface_mesh(True)


@icon("bar3dplot", "three-dimensional bars standing on a floor")
def _():
    def bar(x, y, h, w=3.2, dx=1.8, dy=-1.4):
        front = rect(x, y - h, w, h, "Fa@0.35")
        top = path(poly([(x, y - h), (x + dx, y - h + dy), (x + w + dx, y - h + dy), (x + w, y - h)], True), "Fa@0.8")
        side = path(poly([(x + w, y - h), (x + w + dx, y - h + dy), (x + w + dx, y + dy), (x + w, y)], True), "Fa@0.55")
        outline = path(poly([(x, y), (x, y - h), (x + dx, y - h + dy), (x + w + dx, y - h + dy), (x + w + dx, y + dy),
                             (x + w, y), (x, y)]) + f"M{fmt(float(x))} {fmt(float(y - h))}H{fmt(float(x + w))}V{fmt(float(y))}", "a:t")
        return [front, top, side, outline]
    return [axes3d()] + bar(9.5, 18, 6) + bar(14, 16.5, 10)


# ---- frequency and time-frequency
@icon("psd", "a power spectrum: a falling curve with a sharp peak")
def _():
    return [axes(), path("M6 4.5L7.5 8L9 7L10.2 10.5L11.4 9.5L12.5 12.5L13.5 11.8L14.6 5.5L15.7 14L17 14.8L18.2 13.8L20 16.5", "a")]


@icon("stft", "a spectrogram: time-frequency cells with a rising bright ridge")
def _():
    els = [axes()]
    for c in range(6):
        for r in range(4):
            ridge = 3 - c * 0.55
            op = max(0.12, 1 - abs(r - ridge) * 0.55)
            els.append(rect(6 + 2.4 * c, 4 + 3.6 * r, 2.1, 3.2, f"Fa@{op:.2f}", rx=0.3))
    return els


@icon("splets", "a wavelet above sharp time-frequency spots (superlet transform)")
def _():
    pts = []
    for k in range(57):
        x = 5.5 + k * 0.25
        env = math.exp(-((x - 12.5) / 3.0) ** 2)
        pts.append((x, 7 - 3.2 * env * math.cos(2 * math.pi * (x - 12.5) / 2.6)))
    return [axes(), path(poly(pts), "a"), ellipse(10, 14.5, 3.2, 1.3, "b:t/fb"), ellipse(16.5, 16.8, 2.5, 1.1, "b:t/fb")]


@icon("infochart", "a chart with an information mark")
def _():
    return [axes(), rect(6.5, 12, 2.5, 6.5, "a/fa", rx=0.5), rect(10.5, 9, 2.5, 9.5, "a/fa", rx=0.5),
            circle(17, 7, 3.8, "b/Fp"), path("M17 6.5V9", "b"), circle(17, 4.6, 0.6, "Fb")]


# ---- custom plot
@icon("custompicture", "a chart being drawn by hand: axes, a free curve and a pencil")
def _():
    return [axes(), path("M6.5 17C8 12 9.5 8 11.5 10C13 11.5 12 14.5 14 13", "a")] + pencil(13, 16.5)


# ---- signal view
@icon("lineview", "a window showing a raw current trace with blockade events")
def _():
    return [rect(3, 4, 18, 16, "i", rx=2), path("M5.5 8.5H7.5V13.5H9.5V8.5H12.5V16H16V8.5H18.5", "a")]


@icon("iv", "a current-voltage curve through the origin of crossed axes")
def _():
    return [path("M12 3.5V20.5M3.5 12H20.5", "i"), path("M4.5 19C9 18 10 14 12 12C14 10 15 6 19.5 5", "a")]


@icon("baseline", "a noisy trace with its slowly drifting baseline fitted underneath")
def _():
    base = lambda x: 15.5 - 3 * math.sin((x - 3.5) / 17 * math.pi * 1.2)
    pts = noisy(3.5, 20.5, lambda x: base(x) - 4.5, amp=1.4, step=1.0, seed=7)
    return [path(poly(pts), "a:s"), path(smooth([(x, base(x)) for x in (3.5, 7.75, 12, 16.25, 20.5)]), "b:dash")]


@icon("denoise", "a jagged signal with the smooth signal recovered from it")
def _():
    sig = lambda x: 12 - 4.5 * math.sin((x - 3.5) / 17 * 2 * math.pi)
    return [path(poly(noisy(3.5, 20.5, sig, amp=2.4, step=0.85, seed=11)), "m:t"),
            path(smooth([(x, sig(x)) for x in [3.5 + k * 17 / 8 for k in range(9)]]), "a")]


@icon("detrend", "a sloping signal and the same signal with its trend removed")
def _():
    wave = lambda x: 1.6 * math.sin((x - 3.5) * 0.8)
    xs = [3.5 + k * 17 / 16 for k in range(17)]
    slope = [(x, 12 - (x - 3.5) * 0.45 + wave(x)) for x in xs]
    flat = [(x, 17.5 + wave(x)) for x in xs]
    return [path("M3.5 12L20.5 4.35", "b:dash"), path(smooth(slope), "m:s"), path(smooth(flat), "a")]


@icon("fillter", "a filter funnel")
def _():
    return [path("M3.5 4.5H20.5L14 12V18.5L10 20.5V12Z", "i/fa"), path("M6.5 7.5H17.5", "a:t")]


@icon("dropdate", "a trace with a marked stretch cut out of it")
def _():
    left = path("M3.5 11L5 9L6.5 12.5L8 10", "a")
    right = path("M16 13L17.5 10L19 12L20.5 10.5", "a")
    return [left, right, rect(9.5, 5, 5, 14, "d:t:dash", rx=1), path("M10.5 10.5L13.5 13.5M13.5 10.5L10.5 13.5", "d")]


@icon("reverse", "two opposite arrows: run the signal the other way")
def _():
    return [arrow(5, 8.5, 19, 8.5, "i"), arrow(19, 15.5, 5, 15.5, "a")]


@icon("concat", "two separate blocks joined end to end into one")
def _():
    return [rect(3.5, 4, 7, 4, "a/fa", rx=1), rect(13.5, 4, 7, 4, "b/fb", rx=1), arrow(12, 9.5, 12, 13.5, "i:s", 2.2),
            rect(3.5, 15.5, 8.5, 4, "a/fa", rx=1), rect(12, 15.5, 8.5, 4, "b/fb", rx=1)]


@icon("music", "beamed musical notes: play the signal as sound")
def _():
    return [path("M10 17V6L19 4V15", "a"), path("M10 6L19 4", "a"), ellipse(7.7, 17.2, 2.5, 2, "Fa", rotate=-20),
            ellipse(16.7, 15.2, 2.5, 2, "Fa", rotate=-20)]


@icon("nanopore", "a membrane with a pore and a strand threading through it")
def _():
    return [rect(2.5, 10, 7, 4, "i/fi", rx=1), rect(14.5, 10, 7, 4, "i/fi", rx=1),
            path("M12 2.5C14.2 4.5 9.8 6.5 12 8.5V15.5C14.2 17.5 9.8 19.5 12 21.5", "a"),
            circle(5.5, 5.5, 1, "Fb"), circle(18, 6.5, 1, "Fb"), circle(17, 18.5, 1, "Fb")]


@icon("extract", "a blockade event picked out of a trace by a dashed box")
def _():
    return [path(trace_events(8, 15, [(3.5, 20.5), (9.5, 14.5)]), "a"), rect(7.5, 5, 9, 13.5, "b:t:dash", rx=1)]


@icon("manual", "a trace with a pencil marking an event by hand")
def _():
    return [path(trace_events(5.5, 10.5, [(3.5, 20.5), (8, 12.5)]), "a"), path("M7 13.5V15M13.5 13.5V15", "b:t")] + \
        pencil(10.5, 19, length=8.5)


def cursor_line(x, role):
    return [path(f"M{x} 6V20.5", role), path(f"M{x - 2} 3.5H{x + 2}L{x} 6Z", role + "/F" + role[0])]


@icon("cursor", "two vertical cursors over a trace")
def _():
    return [path("M3.5 15L6 12L9.5 14L13 10L16.5 13L20.5 11", "m:t")] + cursor_line(8, "a") + cursor_line(16, "b")


@icon("cursor1", "the first cursor over a trace, marked 1")
def _():
    return [path("M3.5 15L6 12L9.5 14L13 10L16.5 13L20.5 11", "m:t")] + cursor_line(9, "a") + \
        [text("1", 13, 3.5, 6.5, "a:s")]


@icon("cursor2", "the second cursor over a trace, marked 2")
def _():
    return [path("M3.5 15L6 12L9.5 14L13 10L16.5 13L20.5 11", "m:t")] + cursor_line(9, "b") + \
        [text("2", 13, 3.5, 6.5, "b:s")]


@icon("arrowsbirection", "two cursors pushed apart by outward arrows")
def _():
    return cursor_line(10, "a") + cursor_line(14, "b") + [arrow(8, 13, 3.5, 13, "i:s", 2.2), arrow(16, 13, 20.5, 13, "i:s", 2.2)]


@icon("scale", "autoscale: a chart inside corner marks that fit it to the view")
def _():
    return [path("M3.5 8V3.5H8M16 3.5H20.5V8M20.5 16V20.5H16M8 20.5H3.5V16", "i"),
            path("M7 16L10.5 11L13.5 13.5L17 8", "a")]


# ---- figure tool bar
@icon("fighome", "a house: back to the original view")
def _():
    return [path("M3.5 11.5L12 4L20.5 11.5", "i"), path("M6 9.5V20H18V9.5", "i"), path("M10.25 20V14.5H13.75V20", "a")]


@icon("figbackward", "an arrow to the left: the previous view")
def _():
    return [arrow(19.5, 12, 4.5, 12, "i", 5.5)]


@icon("figforward", "an arrow to the right: the next view")
def _():
    return [arrow(4.5, 12, 19.5, 12, "i", 5.5)]


@icon("figpan", "four-way arrows: pan the view")
def _():
    return [path("M12 3.5V20.5M3.5 12H20.5", "i"), path(head(12, 3.5, -90, 2.8) + head(12, 20.5, 90, 2.8) +
            head(3.5, 12, 180, 2.8) + head(20.5, 12, 0, 2.8), "i"), circle(12, 12, 1.6, "Fa")]


@icon("figzoom", "a magnifier over a dashed rectangle: zoom to a rectangle")
def _():
    return [circle(10, 10, 6.5, "i"), path("M14.8 14.8L20.5 20.5", "i"), rect(7.2, 7.8, 5.6, 4.4, "a:t:dash", rx=0.5)]


@icon("figsp", "three sliders: adjust the subplot margins and spacing")
def _():
    return [path("M4 6H20M4 12H20M4 18H20", "i"), circle(9, 6, 2.2, "a/Fp"), circle(15.5, 12, 2.2, "a/Fp"),
            circle(7, 18, 2.2, "a/Fp")]


@icon("figset", "a gear: the plot setup dialog")
def _():
    return [gear(12, 12, 8.5, 6.3, 8, "i"), circle(12, 12, 2.7, "a")]


# ---- files and projects
@icon("new", "a blank page with a plus: create a new project, folder or signal")
def _():
    return doc(4.5, 3.5, 16.5, 20.5, 4.0) + badge(17.5, 17, "plus")


@icon("open-file", "an open folder")
def _():
    return [path("M3.5 18.5V6A1.5 1.5 0 0 1 5 4.5H9L11 6.5H17.5A1.5 1.5 0 0 1 19 8V10", "i"),
            path("M3.5 18.5L6.5 11H21L18 18.5Z", "a/fa")]


def floppy(x0, y0, s, role="i"):
    k = s / 17.0
    P = lambda x, y: f"{fmt(x0 + x * k)} {fmt(y0 + y * k)}"
    body = (f"M{P(1.5, 0)}H{fmt(x0 + 13 * k)}L{P(17, 4)}V{fmt(y0 + 15.5 * k)}A1.5 1.5 0 0 1 {P(15.5, 17)}"
            f"H{fmt(x0 + 1.5 * k)}A1.5 1.5 0 0 1 {P(0, 15.5)}V{fmt(y0 + 1.5 * k)}A1.5 1.5 0 0 1 {P(1.5, 0)}Z")
    return [path(body, role + "/Fp"), path(f"M{P(4, 0)}V{fmt(y0 + 5 * k)}H{fmt(x0 + 11.5 * k)}V{fmt(float(y0))}", role),
            path(f"M{P(3.5, 17)}V{fmt(y0 + 10.5 * k)}H{fmt(x0 + 13.5 * k)}V{fmt(y0 + 17 * k)}", "a/fa")]


@icon("save-file-option", "a floppy disk: save")
def _():
    return floppy(3.5, 3.5, 17)


@icon("save-as", "a floppy disk with a pencil: save under a new name")
def _():
    return floppy(3, 3, 14) + pencil(13, 21, length=8)


@icon("recent", "a clock with a turning-back arrow: recently used")
def _():
    return [arc_arrow(12, 12, 8, 200, 505, "i", 2.6), path("M12 7.5V12L15 14", "a")]


@icon("exit", "a door with an arrow leading out")
def _():
    return [path("M13.5 4H6A1.5 1.5 0 0 0 4.5 5.5V18.5A1.5 1.5 0 0 0 6 20H13.5", "i"), arrow(9.5, 12, 20.5, 12, "d", 3.5)]


@icon("import", "an arrow going down into a tray: import")
def _():
    return [path("M4 14.5V18.5A2 2 0 0 0 6 20.5H18A2 2 0 0 0 20 18.5V14.5", "i"), arrow(12, 3.5, 12, 15, "a", 4.5)]


@icon("export", "an arrow rising out of a tray: export")
def _():
    return [path("M4 14.5V18.5A2 2 0 0 0 6 20.5H18A2 2 0 0 0 20 18.5V14.5", "i"), arrow(12, 15, 12, 3.5, "a", 4.5)]


@icon("exportfig", "a picture with an arrow leaving it: export figures")
def _():
    return [rect(3.5, 8, 11.5, 12.5, "i", rx=1.5), path("M4.5 19L8 14.5L10.5 17L12 15.5L14 18", "a:s"),
            path("M12 12L20.5 3.5M15.5 3.5H20.5V8.5", "b")]


@icon("csv", "a page marked CSV: comma-separated text")
def _():
    return doc(4.5, 3, 19.5, 21, 4.5) + [text("CSV", 5.5, 12, 5.5, "a:s", 0.9)]


@icon("Excel", "a spreadsheet page with an X tile: an Excel workbook")
def _():
    return [rect(8.5, 3.5, 12, 17, "i/Fp", rx=1.5), path("M8.5 8.5H20.5M8.5 12.5H20.5M8.5 16.5H20.5M14.5 3.5V20.5", "i:t"),
            rect(3, 7, 10, 10, "a/Fa", rx=1.5), path("M5.8 9.8L10.2 14.2M10.2 9.8L5.8 14.2", "p")]


@icon("E-matlab", "a page marked MAT: a MATLAB data file")
def _():
    return doc(4.5, 3, 19.5, 21, 4.5) + [text("MAT", 5.5, 12, 5.5, "a:s", 0.9)]


# ---- tables
@icon("newsheet", "a table with a plus: a new table or sheet")
def _():
    return grid(3.5, 3.5, 16, 16) + badge(18, 18, "plus")


@icon("show-table", "a table with its header row: open a table")
def _():
    return grid(3.5, 4, 20.5, 20, cols=3, rows=4)


@icon("data_sheet", "a spreadsheet with shaded header row and index column")
def _():
    return grid(3.5, 3.5, 20.5, 20.5, cols=4, rows=4, index=True)


@icon("copy", "two overlapping pages: copy")
def _():
    return [rect(3.5, 3.5, 11, 13, "i", rx=1.5), rect(9.5, 8, 11, 12.5, "i/Fp", rx=1.5),
            path("M12.5 12H17.5M12.5 15H17.5M12.5 18H15.5", "a:t")]


@icon("insertcolumn", "a table with a new highlighted column and a plus")
def _():
    return grid(3.5, 3.5, 16, 16, hl_col=1, hl_role="fg") + badge(18, 18, "plus", "g")


@icon("deletecolumn", "a table with a marked column and a minus")
def _():
    return grid(3.5, 3.5, 16, 16, hl_col=1, hl_role="fd") + badge(18, 18, "minus", "d")


@icon("deleterow", "a table with a marked row and a minus")
def _():
    return grid(3.5, 3.5, 16, 16, hl_row=1, hl_role="fd") + badge(18, 18, "minus", "d")


@icon("dropnan", "a table whose row of empty cells is struck out")
def _():
    return grid(3.5, 3.5, 16, 16, hl_row=1, hl_role="fd") + [path("M6 10H8M10.3 10H12.3", "d:t")] + badge(18, 18, "x", "d")


@icon("createDT", "a table with a sparkle: synthesize a data sheet")
def _():
    star = "M18.5 13.5L19.6 17.4L23 18.5L19.6 19.6L18.5 23L17.4 19.6L14 18.5L17.4 17.4Z"
    return grid(3.5, 3.5, 15, 15) + [path(star, "b:t/Fb")]


@icon("autofill", "a column filled downwards from its first cell")
def _():
    return [rect(4, 3.5, 8.5, 4.3, "Fa", rx=1), rect(4, 3.5, 8.5, 17, "i", rx=1.5), rect(4, 7.8, 8.5, 12.7, "fa"),
            path("M4 7.8H12.5M4 12H12.5M4 16.2H12.5", "i:t"), arrow(17, 4.5, 17, 19.5, "b", 3.5)]


@icon("ascending", "sort ascending: a downward arrow beside bars that grow downwards")
def _():
    return [arrow(6, 4, 6, 20, "i", 3.5), path("M11 5.5H14M11 10H16.5M11 14.5H19M11 19H20.5", "a")]


@icon("descending", "sort descending: a downward arrow beside bars that shrink downwards")
def _():
    return [arrow(6, 4, 6, 20, "i", 3.5), path("M11 5.5H20.5M11 10H19M11 14.5H16.5M11 19H14", "a")]


@icon("merge", "two overlapping circles: merge (join) tables on common keys")
def _():
    return [path("M12 6.8A6 6 0 0 1 12 17.2A6 6 0 0 1 12 6.8Z", "fa"), circle(9, 12, 6, "a"), circle(15, 12, 6, "b")]


@icon("merge_fill", "two streams joining into one arrow: merge results or data")
def _():
    return [path("M5.5 3.5V7C5.5 10.5 12 10.5 12 14", "a"), path("M18.5 3.5V7C18.5 10.5 12 10.5 12 14", "b"),
            arrow(12, 13.5, 12, 20.5, "i", 3.5)]


@icon("pivot", "a table with a turning arrow: pivot long data into a wide table")
def _():
    return grid(3.5, 3.5, 20.5, 20.5, cols=3, rows=3, index=True) + [
        path("M10.5 17.5C10.5 13.5 12.5 11.5 16.5 11.5", "b"), path(head(16.8, 11.5, 0, 2.2), "b")]


@icon("unpivot", "a table with a turning arrow back: melt a wide table into long form")
def _():
    return grid(3.5, 3.5, 20.5, 20.5, cols=3, rows=3, index=True) + [
        path("M16.5 11.5C12.5 11.5 10.5 13.5 10.5 17.5", "b"), path(head(10.5, 17.8, 90, 2.2), "b")]


@icon("split", "a column cut into two parts along a dashed line")
def _():
    return [rect(3.5, 5, 7, 14, "a/fa", rx=1), rect(13.5, 5, 7, 14, "b/fb", rx=1), path("M12 3V21", "i:t:dash")]


@icon("query", "a magnifier over lines of text: look data up")
def _():
    return [path("M3.5 5H13M3.5 9H9M3.5 13H7.5M3.5 17H7", "i"), circle(14, 13, 4.5, "a"), path("M17.3 16.3L20.5 19.5", "a")]


@icon("replace", "A turned into B by an arrow: find and replace")
def _():
    return [text("A", 3.5, 3.5, 7, "i:s"), text("B", 13.5, 13.5, 7, "a:s"),
            path("M6.5 13.5C6.5 17.5 8 19 11 19", "b:s"), path(head(11.3, 19, 0, 2.2), "b:s")]


@icon("eval", "a calculator: evaluate an expression")
def _():
    keys = [circle(x, y, 0.95, "Fi") for y in (13, 15.9, 18.8) for x in (8.7, 12, 15.3)]
    return [rect(5, 3.5, 14, 17, "i", rx=2), rect(8, 6.5, 8, 3.5, "a:t/fa", rx=0.7)] + keys


@icon("statics", "a summation sign: simple statistics")
def _():
    return [path("M17.5 6V4H6.5L12.5 12L6.5 20H17.5V18", "a")]


@icon("des", "a clipboard with a summary list: describe the columns")
def _():
    return [rect(5, 4.5, 14, 16, "i", rx=1.5), rect(9, 3, 6, 3.5, "i/Fp", rx=1),
            path("M8.5 10.5H15.5M8.5 14H15.5M8.5 17.5H13", "a")]


@icon("count", "tally marks: count the values")
def _():
    return [path("M6 5.5V18.5M9.5 5.5V18.5M13 5.5V18.5M16.5 5.5V18.5", "i"), path("M3.5 16L20 8", "a")]


@icon("cov", "a symmetric matrix in brackets: covariance")
def _():
    dots = [circle(8.5 + 3.5 * c, 8.5 + 3.5 * r, 1.55 if r == c else 1.05, "Fa" if r == c else "Fb")
            for r in range(3) for c in range(3)]
    return [path("M6.5 4H4V20H6.5M17.5 4H20V20H17.5", "i")] + dots


@icon("corr", "a correlation matrix: shaded cells, darkest on the diagonal")
def _():
    ops = [[1, .45, .2], [.45, 1, .6], [.2, .6, 1]]
    return [rect(3.5 + 5.8 * c, 3.5 + 5.8 * r, 5.2, 5.2, f"Fa@{ops[r][c]}", rx=1) for r in range(3) for c in range(3)]


@icon("norm", "a standard normal curve with its spread marked: normalize")
def _():
    return [path("M3.5 19H20.5", "i"), path("M12 5V19", "m:t:dash"),
            path("M3.5 18C8 18 9 6 12 6C15 6 16 18 20.5 18", "a"),
            path("M8.7 13H15.3" + head(8.7, 13, 180, 1.6) + head(15.3, 13, 0, 1.6), "b:t")]


@icon("ols", "points, their least-squares line and their residuals")
def _():
    dots = [(8, 13.5), (10.5, 16.5), (13, 11), (15.5, 13.5), (18, 8)]
    line_y = lambda x: 17 - (x - 6.5) * 0.7
    res = "".join(f"M{x} {y}V{fmt(line_y(x))}" for x, y in dots)
    return [axes(), path(res, "b:t"), path(f"M6.5 17L19.5 {fmt(line_y(19.5))}", "a")] + \
        [circle(x, y, 1.3, "Fi") for x, y in dots]


@icon("chain", "three states joined by arrows: a Markov chain")
def _():
    nodes = [(12, 5), (5, 17.5), (19, 17.5)]
    els = [circle(x, y, 2.3, "a/fa") for x, y in nodes]

    def edge(p, q, bend):
        (x1, y1), (x2, y2) = p, q
        dx, dy = x2 - x1, y2 - y1
        L = math.hypot(dx, dy)
        ux, uy = dx / L, dy / L
        s = (x1 + ux * 3.4, y1 + uy * 3.4)
        e = (x2 - ux * 3.4, y2 - uy * 3.4)
        mx, my = (s[0] + e[0]) / 2 - uy * bend, (s[1] + e[1]) / 2 + ux * bend
        ang = math.degrees(math.atan2(e[1] - my, e[0] - mx))
        return path(f"M{fmt(s[0])} {fmt(s[1])}Q{fmt(mx)} {fmt(my)} {fmt(e[0])} {fmt(e[1])}" + head(e[0], e[1], ang, 2.0), "i:s")
    return els + [edge(nodes[0], nodes[2], 1.5), edge(nodes[2], nodes[1], 1.5), edge(nodes[1], nodes[0], 1.5)]


@icon("log", "a ring-bound notebook with a plus: add a log entry")
def _():
    return [rect(5.5, 3.5, 11.5, 16.5, "i", rx=1.5), path("M3.5 7H7.5M3.5 11H7.5M3.5 15H7.5", "i"),
            path("M10 8H14.5M10 11.5H14.5", "a:t")] + badge(17.5, 17.5, "plus")


@icon("show", "an eye: show")
def _():
    return [path("M2.5 12C5 7.2 8.5 5.5 12 5.5C15.5 5.5 19 7.2 21.5 12C19 16.8 15.5 18.5 12 18.5C8.5 18.5 5 16.8 2.5 12Z", "i"),
            circle(12, 12, 3.2, "a"), circle(12, 12, 1.2, "Fa")]


@icon("clear", "an eraser: clear")
def _():
    return [path("M14.5 3.8L20.5 9.8L11.5 18.8H7.5L3.5 14.8Z", "i"), path("M8.8 9.5L14.8 15.5L11.5 18.8H7.5L3.5 14.8Z", "a/fa"),
            path("M13.5 20.5H20.5", "i")]


@icon("reset", "a counter-clockwise arrow round a dot: reset")
def _():
    return [arc_arrow(12, 12, 7.5, 290, -20, "i", 3.0), circle(12, 12, 1.8, "Fa")]


@icon("reflash", "two arrows chasing each other round a circle: refresh")
def _():
    return [arc_arrow(12, 12, 7.5, 200, 330, "a", 2.8), arc_arrow(12, 12, 7.5, 20, 150, "a", 2.8)]


# ---- trees and windows
@icon("expand", "arrows moving away from a line: expand all")
def _():
    return [path("M4 12H20", "i:t"), arrow(12, 9.5, 12, 3.5, "a", 3.2), arrow(12, 14.5, 12, 20.5, "a", 3.2)]


@icon("collapse", "arrows moving towards a line: collapse all")
def _():
    return [path("M4 12H20", "i:t"), arrow(12, 3.5, 12, 9.5, "a", 3.2), arrow(12, 20.5, 12, 14.5, "a", 3.2)]


@icon("delete", "a waste bin: delete")
def _():
    return trash(6)


@icon("delete_selected", "a ticked box with a cross: delete the checked items")
def _():
    return [rect(3.5, 3.5, 12, 12, "i", rx=2), path("M6.5 9.5L8.8 12L13 7", "a")] + badge(17.5, 17.5, "x", "d")


@icon("deleteall", "a waste bin with a stack of items: delete all")
def _():
    return trash(9) + [path("M3 10.5H5.5M3 14H5.5M3 17.5H5.5", "i")]


@icon("cascade", "three windows overlapping in a cascade")
def _():
    return window(3, 3, 11, 8.5) + window(6.25, 7.25, 11, 8.5) + window(9.5, 11.5, 11, 9, bar="Fa@0.6")


@icon("Tiles", "four windows tiled side by side")
def _():
    return window(3, 3, 8, 8) + window(13, 3, 8, 8) + window(3, 13, 8, 8) + window(13, 13, 8, 8)


@icon("showmin", "windows reduced to title bars along the bottom: minimize")
def _():
    return [rect(3, 3.5, 18, 17, "m:t", rx=1.5), arrow(12, 5.5, 12, 12.5, "a", 3),
            rect(5, 15.5, 6.5, 3, "a/fa", rx=0.8), rect(12.5, 15.5, 6.5, 3, "a/fa", rx=0.8)]


@icon("shownormal", "one window at its normal size inside the document area")
def _():
    return [rect(3, 3.5, 18, 17, "m:t", rx=1.5)] + window(6, 7, 12, 10, bar="Fa@0.6")


@icon("tbicon", "a window frame with its title bar buttons: window style")
def _():
    return [rect(3.5, 4.5, 17, 15, "i", rx=1.5), rect(4.4, 5.4, 15.2, 3.1, "fa"), path("M3.5 9H20.5", "i:t"),
            circle(13.5, 6.9, 0.8, "Fi"), circle(16, 6.9, 0.8, "Fi"), circle(18.5, 6.9, 0.8, "Fd")]


@icon("theme", "a painter's palette: the colour theme")
def _():
    pal = ("M12 3.5C7 3.5 3.5 7.2 3.5 12C3.5 16.8 7.2 20.5 11.5 20.5C13 20.5 13.5 19.5 13 18.3C12.3 16.8 13.2 15.5 14.8 15.5"
           "H16.5C18.8 15.5 20.5 13.8 20.5 11.5C20.5 7 16.7 3.5 12 3.5Z")
    return [path(pal, "i"), circle(8, 10.5, 1.5, "Fa"), circle(11.5, 7.3, 1.5, "Fb"), circle(15.8, 8.8, 1.5, "Fd"),
            circle(7.8, 14.8, 1.5, "Fg")]


@icon("language", "a globe: the interface language")
def _():
    return [circle(12, 12, 8.5, "i"), ellipse(12, 12, 3.6, 8.5, "a"), path("M3.5 12H20.5M5 7.5H19M5 16.5H19", "a:t")]


@icon("iPython", "a console window with a prompt")
def _():
    return [rect(3, 4.5, 18, 15, "i", rx=2), path("M7 9.5L10 12L7 14.5", "a"), path("M12 15H17", "a")]


@icon("help", "a question mark in a circle: help")
def _():
    return [circle(12, 12, 8.5, "i"), path("M9.5 9.6A2.6 2.6 0 1 1 13.4 11.8C12.6 12.3 12 12.9 12 14", "a"),
            circle(12, 17, 1.1, "Fa")]


@icon("about", "an i in a circle: about the program")
def _():
    return [circle(12, 12, 8.5, "i"), circle(12, 7.8, 1.1, "Fa"), path("M10.5 11H12V16.5M10.3 16.5H13.7", "a")]


@icon("titleclose", "a cross: close the window (frameless title bar)")
def _():
    return [line(7, 7, 17, 17, "i"), line(17, 7, 7, 17, "i")]


@icon("titleminimize", "a short bar: minimise the window (frameless title bar)")
def _():
    # On a pixel row's centre at 16, 24 and 32 px: at 12 the bar fell between two rows
    # at the title bar's 16 px and was drawn as two pale ones.
    return [line(6.5, 12.75, 17.5, 12.75, "i")]


@icon("update", "an upward arrow in a circle: a newer version")
def _():
    return [circle(12, 12, 8.5, "i"), arrow(12, 16.5, 12, 7.5, "g", 3.5)]


# ---- analysis
@icon("func", "data points with a fitted peak curve: curve fitting")
def _():
    dots = [(7, 17.5), (9, 15.8), (10.5, 11), (12.2, 6.8), (14.2, 7.2), (15.8, 12.5), (17.5, 16), (19.5, 17.8)]
    return [axes(), path("M6 18C10 18 10.5 6 13 6C15.5 6 16 18 20.5 18", "a")] + [circle(x, y, 1.2, "Fi") for x, y in dots]


@icon("cluster", "three groups of dots, each ringed: clustering")
def _():
    groups = [((7.5, 8), "a"), ((16.5, 8.5), "b"), ((12, 16.5), "i")]
    els = []
    for (cx, cy), c in groups:
        els.append(circle(cx, cy, 3.9, c + ":t:dash"))
        for dx, dy in ((-1.3, -0.8), (1.2, -1.1), (0.2, 1.4)):
            els.append(circle(cx + dx, cy + dy, 1.0, "F" + c))
    return els
