#!/usr/bin/python3
"""Prints the reference tables of tests/plot/ticker_test.cpp.

Tick locations, view limits and tick labels were computed once with Debian's
python3-matplotlib 3.6 by this script and pasted into the test as literals.
Run: /usr/bin/python3 tests/plot/reference/ticker_reference.py
"""
import math

import numpy as np
import matplotlib
import matplotlib.ticker as mt


class Axis:
    """The few axis methods the locators and formatters call."""

    def __init__(self, view=(0.0, 1.0), tick_space=9, minpos=math.inf, majorlocs=(), scale="linear"):
        self.view = view
        self.tick_space = tick_space
        self.minpos = minpos
        self.majorlocs = list(majorlocs)
        self.scale = scale

    def get_view_interval(self):
        return self.view

    def get_data_interval(self):
        return self.view

    def get_tick_space(self):
        return self.tick_space

    def get_minpos(self):
        return self.minpos

    def get_majorticklocs(self):
        return np.array(self.majorlocs)

    def get_scale(self):
        return self.scale


def num(v):
    v = float(v)
    if math.isnan(v):
        return "kNaN"
    if math.isinf(v):
        return "kInf" if v > 0 else "-kInf"
    return repr(v)


def cvalue(v):
    if v is None:
        return "Value()"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return num(v)
    if isinstance(v, str):
        return 'QStringLiteral("%s")' % v.replace("\\", "\\\\").replace('"', '\\"')
    if isinstance(v, (list, tuple)):
        return "List{%s}" % ", ".join(cvalue(x) for x in v)
    raise TypeError(v)


def crecord(d):
    return "Record{%s}" % ", ".join('{"%s", %s}' % (k, cvalue(v)) for k, v in d.items())


def cstr(s):
    out = []
    for ch in s:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ord(ch) > 126:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return 'u"' + "".join(out) + '"'


def nums(a):
    return "{%s}" % ", ".join(num(x) for x in a)


def section(title):
    print()
    print("// ---- " + title)


section("tick_values: {class, kwargs, tick_space, minpos, vmin, vmax, ok, ticks}")
intervals = [(0, 1), (0, 10), (-3.7, 12.2), (1e-7, 3e-7), (1000000, 1000010), (-1e6, 1e6),
             (0.001, 0.0012), (5, 5), (0.5, -0.5), (1e10, 5e10), (123.456, 123.4567), (-2, -1.9),
             (0, 0), (-1e-20, 1e-20), (17, 1017)]
cases = []
for iv in intervals:
    cases.append(("AutoLocator", {}, 9, iv))
for iv in [(0, 1), (-3.7, 12.2), (1000000, 1000010)]:
    cases.append(("AutoLocator", {}, 4, iv))
    cases.append(("AutoLocator", {}, 1, iv))
for kw in [dict(nbins=5), dict(nbins=4, integer=True), dict(steps=[1, 3, 10]), dict(symmetric=True),
           dict(prune="both"), dict(prune="lower"), dict(prune="upper"), dict(min_n_ticks=5),
           dict(nbins="auto"), dict(integer=True, nbins=3, min_n_ticks=3)]:
    for iv in [(0, 1), (-3.7, 12.2), (0.2, 2.9), (1000000, 1000010)]:
        cases.append(("MaxNLocator", kw, 6, iv))
for kw in [dict(base=0.25), dict(base=3), dict(base=0.1)]:
    for iv in [(0, 1), (-3.7, 12.2), (2, -1), (1e6, 1e6 + 1)]:
        cases.append(("MultipleLocator", kw, 9, iv))
for kw in [dict(), dict(numticks=5), dict(numticks=1), dict(numticks=0)]:
    for iv in [(0, 1), (-3.7, 12.2), (4, 4)]:
        cases.append(("LinearLocator", kw, 9, iv))
for kw in [dict(locs=[-3, -1, 0, 1, 2, 5, 7]), dict(locs=[-3, -1, 0, 1, 2, 5, 7], nbins=3),
           dict(locs=[1.5, 2.5, 3.5, 4.5, 5.5], nbins=2)]:
    cases.append(("FixedLocator", kw, 9, (0, 1)))
log_intervals = [(1, 1000), (0.01, 10), (1e-10, 1e10), (3, 7), (1, 1e30), (2, 20000), (1000, 1),
                 (0.9, 1.1)]
for kw in [dict(), dict(numticks=3), dict(subs="auto"), dict(subs="all"), dict(subs=[2.0, 5.0]),
           dict(base=2.0), dict(base=2.0, subs="all"), dict(subs=None, numticks=4)]:
    for iv in log_intervals:
        cases.append(("LogLocator", kw, 9, iv))
cases.append(("LogLocator", {}, 5, (1, 1e8)))
symlog_intervals = [(-100, 100), (0, 1000), (-0.5, 0.5), (-1e5, -10), (2, 300), (-3, 1e7), (-1, 1)]
for kw in [dict(linthresh=1.0, base=10.0), dict(linthresh=5.0, base=10.0, subs=[1.0, 2.0, 5.0]),
           dict(linthresh=1.0, base=2.0, numticks=5)]:
    for iv in symlog_intervals:
        cases.append(("SymmetricalLogLocator", kw, 9, iv))

for name, kw, space, (lo, hi) in cases:
    ctor = dict(kw)
    numticks = ctor.pop("numticks", None) if name == "SymmetricalLogLocator" else None
    loc = getattr(mt, name)(**ctor)
    if numticks is not None:
        loc.set_params(numticks=numticks)
    loc.axis = Axis(tick_space=space)
    try:
        ticks = loc.tick_values(lo, hi)
        ok = True
    except ValueError:
        ticks, ok = [], False
    print("    {\"%s\", %s, %d, kInf, %s, %s, %s, %s}," % (
        name, crecord(kw), space, num(lo), num(hi), "true" if ok else "false", nums(ticks)))
# Log ticks with a non-positive lower limit take the smallest positive data value.
loc = mt.LogLocator()
loc.axis = Axis(minpos=0.05)
print("    {\"LogLocator\", Record{}, 9, 0.05, -1.0, 100.0, true, %s}," % nums(loc.tick_values(-1, 100)))
loc = mt.LogLocator()
loc.axis = Axis()
try:
    loc.tick_values(0, 100)
    raise SystemExit("expected an error")
except ValueError:
    print("    {\"LogLocator\", Record{}, 9, kInf, 0.0, 100.0, false, {}},")

section("view_limits: {class, kwargs, round_numbers, dmin, dmax, lo, hi}")
vcases = []
for mode in ["data", "round_numbers"]:
    for name, kw in [("AutoLocator", {}), ("MaxNLocator", dict(nbins=4)), ("MaxNLocator", dict(symmetric=True)),
                     ("MultipleLocator", dict(base=0.3)), ("LinearLocator", dict(numticks=6)),
                     ("LinearLocator", dict(numticks=2)), ("LogLocator", {}),
                     ("SymmetricalLogLocator", dict(linthresh=1.0, base=10.0))]:
        for iv in [(0.13, 7.7), (-2.2, 31.0), (5, 5), (3e-3, 4e4)]:
            vcases.append((name, kw, mode, iv))
for name, kw, mode, (lo, hi) in vcases:
    with matplotlib.rc_context({"axes.autolimit_mode": mode}):
        loc = getattr(mt, name)(**kw)
        ax = Axis(minpos=lo if lo > 0 else math.inf)
        ax.axes = type("A", (), {"name": "rectilinear"})()
        loc.axis = ax
        try:
            r = loc.view_limits(lo, hi)
            print("    {\"%s\", %s, %s, %s, %s, true, %s, %s}," % (
                name, crecord(kw), "true" if mode == "round_numbers" else "false", num(lo), num(hi),
                num(r[0]), num(r[1])))
        except ZeroDivisionError:
            print("    // %s %s %s (%s, %s): ZeroDivisionError in matplotlib" % (name, kw, mode, lo, hi))

section("nonsingular: {class, v0, v1, lo, hi}")
for name, kw in [("AutoLocator", {}), ("LogLocator", {})]:
    for v0, v1 in [(5, 5), (0, 0), (-math.inf, math.inf), (3, 1), (1e-320, 2e-320), (0, 100), (-5, -1)]:
        loc = getattr(mt, name)(**kw)
        loc.axis = Axis(minpos=0.5)
        r = loc.nonsingular(v0, v1)
        print("    {\"%s\", %s, %s, %s, %s}," % (name, num(v0), num(v1), num(r[0]), num(r[1])))

section("AutoMinorLocator: {n (0 = auto), view lo, view hi, majorlocs, ticks}")
for n, view, major in [(None, (0, 1), [0, 0.2, 0.4, 0.6, 0.8, 1.0]), (None, (0, 10), [0, 2.5, 5, 7.5, 10]),
                       (None, (-3.7, 12.2), [-4, 0, 4, 8, 12]), (2, (0, 3), [0, 1, 2, 3]),
                       (None, (1e6, 1e6 + 10), [1e6, 1e6 + 2, 1e6 + 4]), (None, (5, 0), [0, 1, 2, 3, 4, 5]),
                       (None, (0, 1), [0.5])]:
    loc = mt.AutoMinorLocator(n)
    loc.axis = Axis(view=view, majorlocs=major)
    print("    {%d, %s, %s, %s, %s}," % (n or 0, num(view[0]), num(view[1]), nums(major), nums(loc())))

section("formatters: {class, kwargs, rc, vmin, vmax, locs, labels, offset}")
fcases = []
scalar_views = [(0, 1), (1e6, 1e6 + 10), (-1e-7, 3e-7), (1e5, 1e7), (0.0001, 0.0002), (123456, 123460),
                (-1000010, -1000000), (1e-12, 5e-12), (99999.5, 100000.5), (0, 5e6), (-3.7, 12.2),
                (0.5, 0.5000001), (1, 1)]
for view in scalar_views:
    fcases.append(("ScalarFormatter", {}, {}, view, "auto"))
for view in [(1e6, 1e6 + 10), (-1e-7, 3e-7), (0, 5e6), (-1000010, -1000000)]:
    fcases.append(("ScalarFormatter", dict(useMathText=True), {}, view, "auto"))
    fcases.append(("ScalarFormatter", dict(useOffset=False), {}, view, "auto"))
    fcases.append(("ScalarFormatter", {}, {"axes.unicode_minus": False}, view, "auto"))
    fcases.append(("ScalarFormatter", {}, {"axes.formatter.limits": [-3, 3]}, view, "auto"))
    fcases.append(("ScalarFormatter", {}, {"axes.formatter.offset_threshold": 2}, view, "auto"))
fcases.append(("ScalarFormatter", dict(useOffset=1000.0), {}, (1000, 1002), "auto"))
fcases.append(("ScalarFormatter", {}, {"axes.formatter.limits": [4, 4]}, (0, 1), "auto"))
fcases.append(("ScalarFormatter", {}, {}, (0, 10), [3.0]))
fcases.append(("ScalarFormatter", {}, {}, (0, 10), []))
for cls in ["LogFormatter", "LogFormatterMathtext", "LogFormatterSciNotation", "LogFormatterExponent"]:
    for view in [(1, 1e5), (1, 30), (0.5, 3), (1e-3, 1e3), (10, 10.5)]:
        fcases.append((cls, {}, {}, view, "log"))
        fcases.append((cls, {}, {}, view, "logminor"))
    fcases.append((cls, dict(labelOnlyBase=True), {}, (1, 30), "logminor"))
    fcases.append((cls, dict(base=2.0), {}, (1, 64), "log2"))
    fcases.append((cls, dict(linthresh=1.0), {}, (-100, 100), "symlog"))
    fcases.append((cls, dict(minor_thresholds=[math.inf, math.inf]), {}, (1, 1e5), "logminor"))
fcases.append(("LogFormatterMathtext", {}, {"axes.formatter.min_exponent": 2}, (1e-3, 1e3), "log"))
for kw in [dict(), dict(unit="Hz"), dict(places=1), dict(places=0, unit="V", sep=""), dict(useMathText=True)]:
    fcases.append(("EngFormatter", kw, {}, (0, 1),
                   [0.0, 1.0, 999.9, 999.9999, 1000.0, 1234.5, 1e-6, -4.7e-6, 1e27, 1e-30, -0.0, 0.00031415]))
for kw in [dict(), dict(xmax=1.0), dict(decimals=2), dict(symbol=None), dict(xmax=5.0, decimals=0)]:
    for view in [(0, 100), (0, 10), (0, 1), (0, 0.001), (3, 3)]:
        fcases.append(("PercentFormatter", kw, {}, view, [0.0, 0.5, 12.345, -3.0, 100.0]))
fcases.append(("PercentFormatter", {}, {"text.usetex": True}, (0, 100), [50.0]))


def locs_for(mode, view):
    lo, hi = view
    if mode == "auto":
        return list(mt.AutoLocator().tick_values(lo, hi))
    if mode == "log":
        return list(mt.LogLocator().tick_values(lo, hi))
    if mode == "logminor":
        return list(mt.LogLocator(subs="auto").tick_values(lo, hi))[:40]
    if mode == "log2":
        return list(mt.LogLocator(base=2.0).tick_values(lo, hi))
    if mode == "symlog":
        return list(mt.SymmetricalLogLocator(linthresh=1.0, base=10.0).tick_values(lo, hi))
    return list(mode)


for name, kw, rc, view, mode in fcases:
    locs = locs_for(mode, view)
    with matplotlib.rc_context(rc):
        f = getattr(mt, name)(**kw)
        f.axis = Axis(view=view)
        labels = f.format_ticks(locs)
        offset = f.get_offset()
    print("    {\"%s\", %s, %s, %s, %s, %s, {%s}, %s}," % (
        name, crecord(kw), crecord(rc), num(view[0]), num(view[1]), nums(locs),
        ", ".join(cstr(s) for s in labels), cstr(offset)))

section("ScalarFormatter switches: {scientific, powerlimits lo, hi, vmin, vmax, locs, labels, offset}")
for sci, lims, view in [(False, None, (1e6, 1e6 + 10)), (False, None, (0, 5e6)), (True, (-2, 2), (0, 500)),
                        (True, (0, 0), (0, 5e6)), (True, (3, 3), (0, 1e4)), (True, (-3, 3), (0.0001, 0.0005))]:
    f = mt.ScalarFormatter()
    f.set_scientific(sci)
    if lims:
        f.set_powerlimits(lims)
    f.axis = Axis(view=view)
    locs = list(mt.AutoLocator().tick_values(*view))
    labels = f.format_ticks(locs)
    lo, hi = lims or (-5, 6)
    print("    {%s, %d, %d, %s, %s, %s, {%s}, %s}," % (
        "true" if sci else "false", lo, hi, num(view[0]), num(view[1]), nums(locs),
        ", ".join(cstr(s) for s in labels), cstr(f.get_offset())))

section("format_data / format_data_short: {class, vmin, vmax, value, data, short}")
for name, view, v in [("ScalarFormatter", (0, 1), 0.123456789), ("ScalarFormatter", (0, 1000), -1234.5678),
                      ("ScalarFormatter", (0, 1), 1e-7), ("ScalarFormatter", (0, 5), 2.5),
                      ("ScalarFormatter", (0, 1), 1e6), ("LogFormatter", (1, 1000), 300.0),
                      ("LogFormatterMathtext", (1, 1000), 1000.0), ("LogFormatterSciNotation", (1, 1000), 20.0)]:
    f = getattr(mt, name)()
    f.axis = Axis(view=view)
    print("    {\"%s\", %s, %s, %s, %s, %s}," % (name, num(view[0]), num(view[1]), num(v),
                                                cstr(f.format_data(v)), cstr(f.format_data_short(v))))

section("StrMethodFormatter: {fmt, x, pos (-1 = None), ok, text}")
smf = [("{x}", 1.5, None), ("{x:.2f}", 3.14159, 0), ("{x:,.0f} nA", 1234567.0, 1), ("{x:+.1e}", -0.000123, 2),
       ("{pos}", 1.0, None), ("{pos}", 1.0, 3), ("{pos:03d}|{x:>8.3f}", 2.5, 7), ("{x:%}", 0.125, 0),
       ("{x:.1%}", 0.125, 0), ("{x:g}", 1e-5, 0), ("{x:.3}", 1234.5, 0), ("{x:.3}", 123.0, 0),
       ("{x:_}", 1234567.0, 0), ("{x:012,.1f}", 1234.5, 0), ("{x:=+10.2f}", 3.5, 0), ("{x:*^11.1f}", -2.25, 0),
       ("{{x}} = {x:.1f}", 0.25, 0), ("{x!r:>6}", 0.5, 0), ("{x!s}", 1e16, 0), ("{x:z.1f}", -0.04, 0),
       ("{x:.{pos}f}", 3.14159, 3), ("{x:E}", float("inf"), 0), ("{x:f}", float("nan"), 0),
       ("{pos:#x}", 0.0, 255), ("{pos:c}", 0.0, 65), ("{pos:.2f}", 0.0, 2), ("{x:#.0f}", 3.0, 0),
       ("{x:n}", 1234567.0, 0), ("{x:d}", 1.0, 0), ("{pos:d}", 1.0, None), ("{y}", 1.0, 0), ("{}", 1.0, 0),
       ("{x", 1.0, 0), ("x}", 1.0, 0), ("{x:.f}", 1.0, 0), ("{x:,n}", 1.0, 0), ("{x:10.2fx}", 1.0, 0),
       ("{x!q}", 1.0, 0), ("{pos:.1}", 1.0, 5)]
for fmt, x, pos in smf:
    try:
        s = mt.StrMethodFormatter(fmt)(x, pos)
        print("    {%s, %s, %d, true, %s}," % (cstr(fmt), num(x), -1 if pos is None else pos, cstr(s)))
    except (ValueError, KeyError, IndexError, TypeError) as e:
        print("    {%s, %s, %d, false, u\"\"},  // %s" % (cstr(fmt), num(x), -1 if pos is None else pos,
                                                        type(e).__name__))

section("FormatStrFormatter: {fmt, x, ok, text}")
fsf = [("%1.2f", 3.14159), ("%d", 3.99), ("%d", -0.5), ("%05.3d", 7.0), ("%+.2e", 1234.5), ("%g", 1e-5),
       ("%10.4f|", -2.5), ("%-8.1f|", 2.25), ("%s", 0.1), ("%r", 1e16), ("%.3s", 1.5), ("%#.0f", 2.5),
       ("%i%%", 42.0), ("%u", 7.2), ("%G", 1e-10), ("% d", 5.0), ("%F", float("inf")), ("%e", float("nan")),
       ("%010.2f", -1.5), ("%ld", 1e20), ("$%g$", -2.0), ("%d", float("nan")), ("%x", 1.0), ("%c", 65.0),
       ("%d %d", 1.0), ("abc", 1.0), ("%%", 1.0), ("%(a)s", 1.0), ("%y", 1.0), ("%", 1.0), ("%*d", 1.0),
       ("%010f", float("inf"))]
for fmt, x in fsf:
    try:
        s = mt.FormatStrFormatter(fmt)(x)
        print("    {%s, %s, true, %s}," % (cstr(fmt), num(x), cstr(s)))
    except (ValueError, TypeError, KeyError, OverflowError) as e:
        print("    {%s, %s, false, u\"\"},  // %s" % (cstr(fmt), num(x), type(e).__name__))
