#!/usr/bin/python3
"""Prints the reference tables of tests/plot/colors_test.cpp.

The expected colours, colour-map samples and normalisation results in that test
were computed once with Debian's python3-matplotlib 3.6 by this script and pasted
in as literals. Run: /usr/bin/python3 tests/plot/reference/colors_reference.py
"""
import math

import numpy as np
import matplotlib
import matplotlib.colors as mcolors
from matplotlib import cm

matplotlib.rcParams["axes.prop_cycle"] = matplotlib.cycler(color=[
    "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"])


def num(v):
    v = float(v)
    if math.isnan(v):
        return "kNaN"
    if math.isinf(v):
        return "kInf" if v > 0 else "-kInf"
    return repr(v)


def cval(c):
    """The C++ Value expression of a Python colour argument."""
    if isinstance(c, str):
        return 'Value("%s")' % c.replace('"', '\\"')
    return "Value(List{%s})" % ", ".join(repr(float(x)) for x in c)


def section(title):
    print()
    print("// ---- " + title)


section("to_rgba table: {value, alpha (NaN = none), ok, r, g, b, a}")
forms = [
    ("r", None), ("k", None), ("w", 0.3), ("R", None), ("tomato", None), ("TOMATO", None),
    ("DarkSlateGray", None), ("darkslategrey", None), ("xkcd:sky blue", None),
    ("XKCD:Sky Blue", None), ("xkcd:grey blue", None), ("xkcd:gray blue", None),
    ("tab:blue", None), ("tab:grey", 0.5), ("tab:Gray", None), ("grey", None),
    ("#abc", None), ("#ABCD", None), ("#abcd", 0.25), ("#1f77b4", None),
    ("#AABBCC80", None), ("#aabbcc80", 1.0), ("0.5", None), (" 0.25 ", None), ("1", None),
    ("0", 0.0), ("C0", None), ("C1", 0.5), ("C10", None), ("C23", None), ("none", None),
    ("None", 0.7), ((0.1, 0.2, 0.3), None), ((0.1, 0.2, 0.3, 0.4), None),
    ((0.1, 0.2, 0.3, 0.4), 0.9), ((1, 0, 0), None),
    ("notacolor", None), ("1.5", None), ("-0.1", None), ("#abcde", None), ("#ggg", None),
    ("", None), ("c0", None), ("C", None), ((0.1, 0.2), None), ((1.2, 0.0, 0.0), None),
    ((0.1, 0.2, 0.3, 0.4, 0.5), None), ("r", 1.5),
]
for c, alpha in forms:
    try:
        r = mcolors.to_rgba(c, alpha)
        print("    {%s, %s, true, %s}," % (cval(c), num(np.nan if alpha is None else alpha),
                                        ", ".join(num(x) for x in r)))
    except ValueError:
        print("    {%s, %s, false, 0, 0, 0, 0}," % (cval(c), num(np.nan if alpha is None else alpha)))

section("to_hex: {value, keep_alpha, hex}")
for c, keep in [("tab:orange", False), ((0.5, 0.5, 0.5), False), ((0.5, 0.5, 0.5, 0.5), True),
                ((0.0019, 0.998, 0.25), False), ("#abcd", True), ("none", True), ("C3", False),
                ((1 / 510, 3 / 510, 5 / 510), False)]:
    print('    {%s, %s, "%s"},' % (cval(c), "true" if keep else "false", mcolors.to_hex(c, keep)))

section("same_color / is_color_like")
for a, b in [("r", "red"), ("r", (1, 0, 0)), ("r", "#ff0000ff"), ("r", (1, 0, 0, 0.5)),
             ("none", "none"), ("C0", "tab:blue"), ("grey", "gray")]:
    print("    {%s, %s, %s}," % (cval(a), cval(b), "true" if mcolors.same_color(a, b) else "false"))
for c in ["C99", "xkcd:toxic green", "0.3", "0.3x", "#12345", "none"]:
    print("    {%s, %s}," % (cval(c), "true" if mcolors.is_color_like(c) else "false"))

section("colour-map samples: {name, lut, x, r, g, b, a}")
xs = [-0.1, 0.0, 0.1, 0.25, 0.333, 0.5, 0.77, 0.999, 1.0, 1.1, np.nan]
for name, lut in [("viridis", None), ("jet", None), ("jet_r", 256), ("jet", 7), ("tab10", None),
                  ("tab10", 5), ("Blues", 3), ("twilight_r", 12), ("flag", 10), ("cubehelix", None),
                  ("gnuplot2_r", 9), ("terrain", None), ("seismic_r", 11), ("Paired_r", None),
                  ("CMRmap", 20), ("gist_stern", None), ("hsv", None), ("prism", None)]:
    cmap = cm.get_cmap(name, lut)
    for x in xs:
        r = cmap(x)
        print('    {"%s", %s, %s, %s},' % (name, lut if lut else 0, num(x),
                                          ", ".join(num(v) for v in r)))

section("colour-map checksums: {name, N, sum_i (i+1) (r + 2g + 3b + 4a)} over the N entries")
for name in cm._gen_cmap_registry():
    cmap = cm.get_cmap(name)
    lut = cmap(np.arange(cmap.N))
    w = np.arange(1, cmap.N + 1)[:, None] * np.array([1.0, 2.0, 3.0, 4.0])[None, :]
    print('    {"%s", %d, %s},' % (name, cmap.N, repr(float((lut * w).sum()))))

section("registry order (first 12 and count)")
names = list(cm._gen_cmap_registry())
print(len(names), names[:12], names[83:86])

section("extremes and made maps: {x, r, g, b, a}")
base = cm.get_cmap("viridis").with_extremes(bad="r", under=(0, 0, 1, 0.5), over="#00ff00")
for x in [-1.0, 2.0, np.nan, 0.5]:
    print("    with_extremes %s: %s" % (num(x), ", ".join(num(v) for v in base(x))))
rev = base.reversed()
for x in [-1.0, 2.0]:
    print("    reversed %s: %s" % (num(x), ", ".join(num(v) for v in rev(x))))
print("    alpha on bad:", ", ".join(num(v) for v in cm.get_cmap("viridis")(np.nan, alpha=0.5)),
      "| with red bad:", ", ".join(num(v) for v in base(np.nan, alpha=0.5)))
print("    alpha 1.7 clip:", ", ".join(num(v) for v in cm.get_cmap("viridis")(0.5, alpha=1.7)))
fl = mcolors.LinearSegmentedColormap.from_list("x", ["red", "white", (0, 0, 1, 0.5)], N=5)
print("    from_list even N=5:")
for i in range(5):
    print("      {%s}," % ", ".join(num(v) for v in fl(i)))
fp = mcolors.LinearSegmentedColormap.from_list("p", [(0, "k"), (0.3, "r"), (1, "y")], N=7)
print("    from_list pairs N=7:")
for i in range(7):
    print("      {%s}," % ", ".join(num(v) for v in fp(i)))
seg = {"red": [(0, 0, 0), (0.5, 1, 0), (1, 1, 1)], "green": [(0, 0, 0), (1, 1, 1)],
       "blue": [(0, 1, 1), (0.4, 0.2, 0.2), (1, 0, 0)]}
g = mcolors.LinearSegmentedColormap("g", seg, N=9, gamma=0.7)
print("    segmented gamma 0.7 N=9 and reversed:")
for i in range(9):
    print("      {%s}," % ", ".join(num(v) for v in list(g(i)) + list(g.reversed()(i))))
lc = mcolors.ListedColormap(["r", "g", "b"], N=5)
print("    listed cycled N=5 reversed:", [mcolors.to_hex(lc.reversed()(i)) for i in range(5)])

section("normalisations: {values} -> {forward}, inverse of [0, 0.25, 0.5, 1, 1.5]")
data = [-3.0, -1.0, 0.0, 0.5, 1.0, 2.0, 5.0, 10.0, np.nan]
inv = [0.0, 0.25, 0.5, 1.0, 1.5]
norms = [
    ("Normalize", dict(vmin=-1.0, vmax=5.0)),
    ("Normalize", dict(vmin=-1.0, vmax=5.0, clip=True)),
    ("Normalize", dict()),
    ("LogNorm", dict(vmin=0.5, vmax=10.0)),
    ("LogNorm", dict()),
    ("LogNorm", dict(vmin=0.5, vmax=10.0, clip=True)),
    ("SymLogNorm", dict(linthresh=1.0, vmin=-3.0, vmax=10.0)),
    ("SymLogNorm", dict(linthresh=0.5, linscale=0.3, base=2, vmin=-3.0, vmax=10.0)),
    ("PowerNorm", dict(gamma=0.5, vmin=-1.0, vmax=5.0)),
    ("PowerNorm", dict(gamma=2.0)),
    ("CenteredNorm", dict()),
    ("CenteredNorm", dict(vcenter=1.0, halfrange=2.0)),
    ("TwoSlopeNorm", dict(vcenter=0.0, vmin=-3.0, vmax=10.0)),
    ("TwoSlopeNorm", dict(vcenter=2.0)),
    ("BoundaryNorm", dict(boundaries=[-1.0, 0.0, 1.0, 5.0], ncolors=3)),
    ("BoundaryNorm", dict(boundaries=[-1.0, 0.0, 1.0, 5.0], ncolors=256)),
    ("BoundaryNorm", dict(boundaries=[-1.0, 0.0, 1.0, 5.0], ncolors=256, extend="both")),
    ("BoundaryNorm", dict(boundaries=[-1.0, 0.0, 1.0, 5.0], ncolors=10, clip=True)),
    ("BoundaryNorm", dict(boundaries=[0.0, 2.0], ncolors=11)),
]
for cls, kw in norms:
    n = getattr(mcolors, cls)(**kw)
    fwd = np.ma.filled(np.ma.asarray(n(np.ma.masked_invalid(np.array(data)))).astype(float), np.nan)
    try:
        back = [float(v) for v in n.inverse(np.array(inv))]
    except ValueError:
        back = None
    kws = ", ".join('{"%s", %s}' % (k, ("List{%s}" % ", ".join(repr(float(x)) for x in v))
                                    if isinstance(v, list) else
                                    ("true" if v is True else '"%s"' % v if isinstance(v, str)
                                     else str(v) if isinstance(v, int) else repr(float(v))))
                    for k, v in kw.items())
    print('    {"%s", Record{%s}, {%s}, %s, %s, %s, {%s}},' % (
        cls, kws, ", ".join(num(v) for v in fwd), num(n.vmin), num(n.vmax),
        "true" if back is not None else "false",
        ", ".join(num(v) for v in back) if back is not None else ""))
