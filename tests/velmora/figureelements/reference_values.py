# The reference values of the element tests, from Debian's matplotlib (3.6.3) and
# NumPy: run with /usr/bin/python3 and compare with the literals in the tests.
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
from matplotlib.colors import to_hex

def line_record(l):
    return [l.get_label(), l.get_linewidth(), l.get_linestyle(), l.get_drawstyle(),
            to_hex(l.get_color(), keep_alpha=True), l.get_marker(), l.get_markersize(),
            l.get_markeredgewidth(), l.get_markeredgecolor(), l.get_markerfacecolor(),
            l.get_fillstyle()]

# vlmline2d_test.cpp
fig, ax = plt.subplots()
l, = ax.plot([0, 1, 2], [1, 3, 2], picker=True)
print("line", line_record(l))

# vlmlinewithshade_test.cpp: the band of y +- yerr
x = np.array([0.0, 1.0, 2.0, 3.0]); y = np.array([1.0, 3.0, 2.0, 5.0]); e = np.array([0.5, 1.0, 0.0, 2.0])
fig, ax = plt.subplots()
l, = ax.plot(x, y, picker=True)
band = ax.fill_between(x, y - e, y + e, alpha=0.2)
print("band line", line_record(l))
print("band fc", to_hex(band.get_facecolor()[0], keep_alpha=True), "alpha", band.get_alpha())
print("band vertices", band.get_paths()[0].vertices.tolist())

# vlmstem_test.cpp
sx = [0.0, 1.0, 2.5]; sy = [2.0, -1.0, 0.5]
fig, ax = plt.subplots()
sc = ax.stem(sx, sy)
m, s, b = sc
print("stem marker", [m.get_marker(), m.get_markersize(), m.get_markeredgewidth(),
                      to_hex(m.get_markeredgecolor(), keep_alpha=True),
                      to_hex(m.get_markerfacecolor(), keep_alpha=True), m.get_fillstyle()])
print("stem lines", s.get_linewidths()[0], to_hex(s.get_color()[0], keep_alpha=True), [seg.tolist() for seg in s.get_segments()])
print("stem base", b.get_linewidth(), b.get_linestyle(), to_hex(b.get_color(), keep_alpha=True), b.get_xydata().tolist())
fig, ax = plt.subplots()
sc = ax.stem(sx, sy, linefmt="C2-")
print("stem C2 lines", to_hex(sc[1].get_color()[0], keep_alpha=True), "marker", to_hex(sc[0].get_markerfacecolor(), keep_alpha=True))

# vlmline2d_test.cpp, the limits of edge-case data (x limits, y limits after a draw)
nan, inf = np.nan, np.inf
def limits(kind, x, y, e=None, log=False):
    fig, ax = plt.subplots()
    if log:
        ax.set_yscale("log")
    if kind == "stem":
        ax.stem(x, y)
    else:
        ax.plot(x, y, picker=True)
        if e is not None:
            ax.fill_between(x, np.array(y) - e, np.array(y) + e, alpha=0.2)
    fig.canvas.draw()
    return ax.get_xlim() + ax.get_ylim()
for case in [("line", [0, 1, 2, 3], [1, nan, 3, inf]), ("line", [nan, 1, 2], [1, 2, 3]),
             ("line", [0, -inf, 2], [4, 5, 6]), ("line", [1], [2]), ("line", [0, 1, 2], [5, 5, 5]),
             ("line", [], []), ("line", [0, 1, 2, 3], [-1, 0, 1, 10], None, True),
             ("line", [0, 1, 2], [nan, 10, 100], None, True),
             ("band", [0, 1, 2, 3], [1, 2, nan, 4], np.array([.5, .5, .5, .5])),
             ("band", [nan, 1, 2, 3], [9, 2, 3, 4], np.array([.5, .5, .5, .5])),
             ("stem", [0, 1, 2], [1, nan, 3]), ("stem", [0, 1, 2], [1, inf, 3]),
             ("stem", [0, nan, 2], [1, 9, 3]), ("stem", [nan, nan], [1, 2]),
             ("stem", [0, 1, 2], [1, 10, 100], None, True)]:
    print("limits", case[:3], limits(*case))
