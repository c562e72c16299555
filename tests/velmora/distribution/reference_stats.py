# Reference values of the distribution statistics tests (stats_test.cpp) from Debian's
# NumPy, SciPy, matplotlib and seaborn: run with /usr/bin/python3 reference_stats.py
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
from matplotlib.cbook import boxplot_stats
from matplotlib.colors import to_hex
from scipy.stats import gaussian_kde
import seaborn as sns
import pandas as pd

np.set_printoptions(precision=17)
x = np.array([2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9, 4.1, 12.0, 3.0, 2.2, 3.7, 4.8, -3.5, 3.1, 2.9, 3.6])

def show(name, v):
    print(name, repr(np.asarray(v).tolist()))

for rule in ["auto", "fd", "doane", "scott", "stone", "rice", "sturges", "sqrt"]:
    n, e = np.histogram(x, bins=rule)
    show("counts " + rule, n)
    show("edges " + rule, e)
n, e = np.histogram(x, bins=4, range=(0.0, 6.0), density=True)
show("density 4 in 0..6", n); show("edges 4 in 0..6", e)
w = np.arange(len(x)) * 0.5 - 2.0
n, e = np.histogram(x, bins=5, weights=np.abs(w))
show("weighted 5", n); show("weighted edges", e)
e = np.geomspace(0.5, 20.0, 7)
n, _ = np.histogram(x, bins=e)
show("log edges", e); show("log counts", n)

s = boxplot_stats(x)[0]
for k in ["mean", "med", "q1", "q3", "iqr", "cilo", "cihi", "whislo", "whishi"]:
    print("box", k, repr(float(s[k])))
show("box fliers", s["fliers"])
show("percentiles 10 37 90", np.percentile(x, [10, 37, 90]))

pts = np.linspace(x.min(), x.max(), 7)
show("kde scott", gaussian_kde(x)(pts))
show("kde silverman", gaussian_kde(x, "silverman")(pts))
i = np.arange(200000)
big = np.sin(i * 0.37) * 3 + np.cos(i * 1.3) + i * 1e-5
bp = np.linspace(-5, 7, 13)
show("kde big", gaussian_kde(big)(bp))
k = gaussian_kde(x)
bw = k.factor * x.std(ddof=1)
sup = np.linspace(x.min() - 2 * bw, x.max() + 2 * bw, 100)
show("violin support ends", [sup[0], sup[-1]])
show("violin density 0 50 99", k(sup)[[0, 50, 99]])

fig, ax = plt.subplots()
df = pd.DataFrame({"A": x, "B": x * 2})
sns.violinplot(data=df, inner="box", ax=ax)
body = ax.collections[0]
print("violin face", to_hex(body.get_facecolor()[0], keep_alpha=True), "edge", to_hex(body.get_edgecolor()[0], keep_alpha=True),
      "width", body.get_linewidth()[0])
verts = body.get_paths()[0].vertices
show("violin body first", verts[0]); show("violin body 60", verts[60])
print("violin lines", [(l.get_linewidth(), to_hex(l.get_color())) for l in ax.lines[:2]])
show("violin whisker", ax.lines[0].get_ydata()); show("violin box", ax.lines[1].get_ydata())
print("xlim", ax.get_xlim())

# A column of one value is a line at the value (dists_test: ViolinsOfOneValue...).
for df in [pd.DataFrame({"A": [1.0, 2, 3, 4, 5], "B": [3.0] * 5, "C": [np.nan] * 4 + [7.0]}),
           pd.DataFrame({"B": [3.0] * 5}), pd.DataFrame({"C": [7.0]})]:
    fig, ax = plt.subplots()
    sns.violinplot(data=df, inner="box", ax=ax)
    print("one value", ax.get_xlim(), ax.get_ylim(),
          [(l.get_xdata().tolist(), l.get_ydata().tolist(), l.get_linewidth(), to_hex(l.get_color())) for l in ax.lines[-2:]])
