#!/usr/bin/env python3
"""Writes the marker pictures of the marker combo boxes, one per marker name, to
src/velmora/resources/marker/<name>.svg (resource path ":/marker/<name>.svg"), and the
file list src/velmora/resources/marker/files.cmake. Run it again after changing a
drawing, and commit what it writes.

Each marker is drawn in a 24 x 24 box around its centre, in the unit coordinates of
the figure engine's markers (y up, a marker of size 1 spans -0.5 to 0.5)."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "src", "velmora", "resources", "marker"))
INK = "#1f77b4"
SCALE = 18.0   # pixels per unit


def pt(x, y):
    return "%.2f,%.2f" % (12 + x * SCALE, 12 - y * SCALE)


def polygon(points, filled=True):
    d = "M" + " L".join(pt(x, y) for x, y in points) + " Z"
    fill = INK if filled else "none"
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="1.2" stroke-linejoin="miter"/>' % (d, fill, INK)


def lines(segments, width=1.6):
    d = " ".join("M%s L%s" % (pt(*a), pt(*b)) for a, b in segments)
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="butt"/>' % (d, INK, width)


def regular(n, radius, start):
    return [(radius * math.cos(start + 2 * math.pi * k / n), radius * math.sin(start + 2 * math.pi * k / n))
            for k in range(n)]


def rotate(points, degrees):
    a = math.radians(degrees)
    return [(x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)) for x, y in points]


def circle(r):
    return '<circle cx="12" cy="12" r="%.2f" fill="%s" stroke="%s" stroke-width="1.2"/>' % (r * SCALE, INK, INK)


TRIANGLE = [(0, 0.5), (-0.5, -0.5), (0.5, -0.5)]
TRI = [((0, 0), (0, -0.5)), ((0, 0), (-0.433, 0.25)), ((0, 0), (0.433, 0.25))]
CARET = [(0, 0), (-0.4, 0.6), (0.4, 0.6)]             # points down, its tip at the centre
CARET_BASE = [(0, -0.6), (-0.4, 0), (0.4, 0)]          # points down, its base at the centre
CROSS = [(-0.5, -0.167), (-0.167, -0.167), (-0.167, -0.5), (0.167, -0.5), (0.167, -0.167), (0.5, -0.167),
         (0.5, 0.167), (0.167, 0.167), (0.167, 0.5), (-0.167, 0.5), (-0.167, 0.167), (-0.5, 0.167)]


def star():
    outer, inner = 0.5, 0.5 * 0.381966
    out = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.pi / 2 + math.pi * k / 5
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


MARKERS = {
    "point": circle(0.25),
    "pixel": polygon([(-0.06, -0.06), (0.06, -0.06), (0.06, 0.06), (-0.06, 0.06)]),
    "circle": circle(0.5),
    "triangle_down": polygon(rotate(TRIANGLE, 180)),
    "triangle_up": polygon(TRIANGLE),
    "triangle_left": polygon(rotate(TRIANGLE, 90)),
    "triangle_right": polygon(rotate(TRIANGLE, -90)),
    "tri_down": lines(TRI),
    "tri_up": lines([(a, (b[0], -b[1])) for a, b in TRI]),
    "tri_left": lines([(a, (b[1], -b[0])) for a, b in TRI]),
    "tri_right": lines([(a, (-b[1], b[0])) for a, b in TRI]),
    "octagon": polygon(regular(8, 0.5, math.pi / 8)),
    "square": polygon([(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)]),
    "pentagon": polygon(regular(5, 0.5, math.pi / 2)),
    "star": polygon(star()),
    "hexagon1": polygon(regular(6, 0.5, math.pi / 2)),
    "hexagon2": polygon(regular(6, 0.5, 0)),
    "plus": lines([((-0.5, 0), (0.5, 0)), ((0, -0.5), (0, 0.5))]),
    "x": lines([((-0.5, -0.5), (0.5, 0.5)), ((-0.5, 0.5), (0.5, -0.5))]),
    "diamond": polygon([(0, -0.5), (0.5, 0), (0, 0.5), (-0.5, 0)]),
    "thin_diamond": polygon([(0, -0.5), (0.3, 0), (0, 0.5), (-0.3, 0)]),
    "vline": lines([((0, -0.5), (0, 0.5))]),
    "hline": lines([((-0.5, 0), (0.5, 0))]),
    "plus_filled": polygon(CROSS),
    "x_filled": polygon(rotate(CROSS, 45)),
    "tickleft": lines([((0, 0), (-0.5, 0))]),
    "tickright": lines([((0, 0), (0.5, 0))]),
    "tickup": lines([((0, 0), (0, 0.5))]),
    "tickdown": lines([((0, 0), (0, -0.5))]),
    "caretleft": polygon(rotate(CARET, -90)),
    "caretright": polygon(rotate(CARET, 90)),
    "caretup": polygon(rotate(CARET, 180)),
    "caretdown": polygon(CARET),
    "caretleftbase": polygon(rotate(CARET_BASE, -90)),
    "caretrightbase": polygon(rotate(CARET_BASE, 90)),
    "caretupbase": polygon(rotate(CARET_BASE, 180)),
    "caretdownbase": polygon(CARET_BASE),
    "nothing": "",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in MARKERS.items():
        with open(os.path.join(OUT, name + ".svg"), "w", newline="\n") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">%s</svg>\n' % body)
    with open(os.path.join(OUT, "files.cmake"), "w", newline="\n") as f:
        f.write("# The marker pictures (resource paths :/marker/<name>.svg).\n")
        f.write("# Written by scripts/tools/make_marker_icons.py; do not edit.\n")
        f.write("set(VELMORA_MARKER_RESOURCE_FILES\n")
        for name in MARKERS:
            f.write("  ${CMAKE_CURRENT_LIST_DIR}/%s.svg\n" % name)
        f.write(")\n")


if __name__ == "__main__":
    main()
