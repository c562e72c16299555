# Reference values of the bar-set and pie tests (bars_test.cpp), from Debian's
# matplotlib: run with /usr/bin/python3 reference_bars.py
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
from matplotlib.colors import to_hex

fig, ax = plt.subplots()
x = np.arange(3)
w = round(0.8 / 2, 2)
first = x - w / 2 - (2 / 2 - 1) * w
r0 = ax.bar(first, [1, 2, 3], width=w, linewidth=0, label="a", yerr=[0.1, 0.2, 0.3],
            error_kw={"lw": 1, "capsize": 1, "capthick": 1})
r1 = ax.bar(first + w, [3, 2, 1], width=w, linewidth=0, label="b", error_kw={"lw": 1, "capsize": 1, "capthick": 1})
print("grouped x", [p.get_x() for p in r0], [p.get_x() for p in r1], "width", r0[0].get_width())
p = r0[0]
print("barparm", p.get_linewidth(), p.get_linestyle(), to_hex(p.get_facecolor(), keep_alpha=True),
      to_hex(p.get_edgecolor(), keep_alpha=True), p.get_hatch(), p.get_fill())
e = r0.errorbar
print("errorline", e[2][0].get_linewidth(), to_hex(e[2][0].get_color()[0], keep_alpha=True))
c = e[1][0]
print("errormarker", c.get_marker(), c.get_markersize(), c.get_markeredgewidth(), c.get_markeredgecolor(),
      c.get_markerfacecolor(), c.get_fillstyle())
print("segments", [s.tolist() for s in e[2][0].get_segments()])

fig, ax = plt.subplots()
h0 = ax.barh([10, 20, 30], [1, 2, 3], height=10, linewidth=0, left=0)
h1 = ax.barh([10, 20, 30], [2, 2, 2], height=10, linewidth=0, left=np.array([1, 2, 3]))
print("stacked h", [(p.get_y(), p.get_x(), p.get_width(), p.get_height()) for p in list(h0) + list(h1)])

fig, ax = plt.subplots()
wedges, texts, autotexts = ax.pie([1, 2, 3], labels=["a", "b", "c"], explode=None, autopct="%1.1f%%",
                                  pctdistance=0.6, shadow=False, normalize=True, labeldistance=1.1,
                                  startangle=90.0, radius=1.0)
print("wedges", [(round(wd.theta1, 9), round(wd.theta2, 9)) for wd in wedges],
      [to_hex(wd.get_facecolor(), keep_alpha=True) for wd in wedges])
print("autotexts", [t.get_text() for t in autotexts], [tuple(round(v, 9) for v in t.get_position()) for t in autotexts])
t = texts[0]
print("texts", to_hex(t.get_color(), keep_alpha=True), t.get_fontname(), t.get_fontstyle(), t.get_fontweight(),
      t.get_fontsize())
