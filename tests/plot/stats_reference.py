# Reference values of the statistics and distribution tests (stats_test.cpp),
# computed with Debian's NumPy, SciPy, matplotlib and seaborn:
#     /usr/bin/python3 tests/plot/stats_reference.py [section]
# Sections: bins, kde, box, violin, seaborn, seaborn2d, bivariate, bootstrap. The data sets are the formulas of the
# test file, so both sides build the same numbers.
import sys
import numpy as np


def sample(n):
    i = np.arange(n, dtype=float)
    return np.sin(i * 0.7) * 3.0 + (i % 7) * 0.4 + i * 0.01


def skewed(n):
    i = np.arange(n, dtype=float)
    return np.exp(np.sin(i * 1.3) * 1.5) + (i % 5) * 0.1


def lit(a):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(a)) + "}"


def bins():
    for name, data in (("sample", sample(200)), ("skewed", skewed(57))):
        for rule in ("auto", "fd", "doane", "scott", "stone", "rice", "sturges", "sqrt"):
            e = np.histogram_bin_edges(data, rule)
            print(f'{{"{name}", "{rule}", {len(e) - 1}, {e[0]!r}, {e[-1]!r}}},')


def kde():
    from scipy.stats import gaussian_kde
    x = sample(50)
    pts = np.array([-3.0, -1.0, 0.0, 0.5, 2.0, 4.5])
    for bw in ("scott", "silverman", 0.3):
        k = gaussian_kde(x, bw_method=bw)
        print(bw, repr(k.factor), lit(k(pts)))
    w = 1.0 + (np.arange(50) % 3)
    k = gaussian_kde(x, weights=w)
    print("weighted", repr(k.neff), repr(k.factor), lit(k(pts)))
    print("integrate", repr(gaussian_kde(x).integrate_box_1d(-1.0, 2.0)))
    y = skewed(50)
    k2 = gaussian_kde(np.vstack([x, y]))
    px = np.array([0.0, 1.0, -2.0]); py = np.array([1.0, 2.0, 1.5])
    print("2d", repr(k2.factor), lit(k2.covariance), lit(k2(np.vstack([px, py]))))


def box():
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib import cbook
    data = np.r_[sample(40), [9.0, -8.0, 12.0]]
    for whis in (1.5, 0.5, (5, 95)):
        s = cbook.boxplot_stats(data, whis=whis)[0]
        print(whis, ", ".join(f"{k}={s[k]!r}" for k in ("mean", "med", "q1", "q3", "iqr", "cilo", "cihi", "whislo", "whishi")),
              "fliers", lit(np.sort(s["fliers"])))
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots()
    r = ax.boxplot([data, skewed(30)], notch=True, showmeans=True, patch_artist=True)
    print("box xlim", ax.get_xlim(), "ylim", ax.get_ylim(), [t.get_text() for t in ax.get_xticklabels()])
    print("box path", lit(r["boxes"][0].get_path().vertices))
    print("caps", lit(r["caps"][1].get_xydata()), "widths", lit(r["medians"][1].get_xdata()))
    fig, ax = plt.subplots()
    ax.boxplot([data], vert=False, whis=(0, 100))
    print("hbox xlim", ax.get_xlim(), "ylim", ax.get_ylim())
    fig, ax = plt.subplots()
    ev = ax.eventplot([[1, 2, 5], [0.5, 3]], lineoffsets=[1, 3], linelengths=0.5, colors=["C1", "k"])
    print("event xlim", ax.get_xlim(), "ylim", ax.get_ylim(), lit(np.array(ev[1].get_segments())))
    fig, ax = plt.subplots()
    ev = ax.eventplot([[1, 2, 5], [0.5, 3], [2]], orientation="vertical")
    print("vevent xlim", ax.get_xlim(), "ylim", ax.get_ylim(), [e.get_lineoffset() for e in ev])
    fig, ax = plt.subplots()
    bc = ax.bar([0, 1, 2], [3.25, -1.5, 2.0], yerr=[0.5, 0.25, 0.0])
    t = ax.bar_label(bc, padding=3)
    t2 = ax.bar_label(bc, fmt="{:.1f}", label_type="center")
    fig.canvas.draw()
    print("bar_label", [(a.get_text(), a.xy, a.get_ha(), a.get_va(), a.xyann) for a in t])
    print("bar_label center", [(a.get_text(), a.xy) for a in t2])
    for vertical in (True, False):
        fig, ax = plt.subplots()
        if vertical:
            bc = ax.bar([0, 1, 2], [3.25, -1.5, 2.0])
            ax.invert_yaxis()
        else:
            bc = ax.barh([0, 1, 2], [3.25, -1.5, 2.0])
            ax.invert_xaxis()
        t = ax.bar_label(bc, padding=3)
        print("bar_label inverted", "vertical" if vertical else "horizontal",
              [(a.get_text(), a.xy, a.get_ha(), a.get_va(), a.xyann) for a in t])


def violin():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots()
    r = ax.violinplot([sample(30), skewed(30)], showmeans=True, showmedians=True, quantiles=[[0.25, 0.75], [0.1]])
    for b in r["bodies"]:
        v = b.get_paths()[0].vertices
        print("body", len(v), lit(v[[0, 1, 50, 99, 100], :]))
    for key in ("cmeans", "cmins", "cmaxes", "cbars", "cmedians", "cquantiles"):
        print(key, lit(np.array(r[key].get_segments())))
    print("xlim", ax.get_xlim(), "ylim", ax.get_ylim())


def seaborn():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import seaborn as sns
    x = sample(60)
    fig, ax = plt.subplots()
    sns.kdeplot(x=x, ax=ax)
    l = ax.lines[0]
    print("kde", len(l.get_xdata()), lit(l.get_xdata()[[0, 1, 199]]), lit(l.get_ydata()[[0, 57, 100, 199]]))
    fig, ax = plt.subplots()
    sns.kdeplot(x=x, ax=ax, bw_adjust=0.5, cut=0, clip=(-2, 3), bw_method="silverman", gridsize=50)
    l = ax.lines[0]
    print("kde2", len(l.get_xdata()), lit(l.get_xdata()[[0, 49]]), lit(l.get_ydata()[[0, 10, 25, 49]]))
    for stat in ("count", "density", "probability", "percent", "frequency"):
        fig, ax = plt.subplots()
        sns.histplot(x=x, ax=ax, stat=stat)
        hs = [p.get_height() for p in ax.patches]
        print("hist", stat, len(hs), lit(hs[:4]), repr(ax.patches[0].get_x()), repr(ax.patches[0].get_width()))
    fig, ax = plt.subplots()
    sns.violinplot(data=[sample(30), skewed(30)], ax=ax)
    b = ax.collections[0].get_paths()[0].vertices
    print("violin", len(ax.collections), len(b), lit(b[[0, 1, 50, 99], :]))
    print("violin lines", [lit(np.c_[l.get_xdata(), l.get_ydata()]) for l in ax.lines[:2]])
    print("violin lw", ax.lines[0].get_linewidth(), ax.lines[1].get_linewidth(), ax.lines[0].get_color())
    print("violin face", lit(ax.collections[0].get_facecolor()[0]), "xlim", ax.get_xlim())


def seaborn2d():
    from seaborn._statistics import KDE
    from seaborn.distributions import _DistributionPlotter
    x, y = sample(60), skewed(60)
    density, (xx, yy) = KDE()(x, y)
    levels = _DistributionPlotter._quantile_to_level(None, density, np.linspace(0.05, 1, 10))
    print("support", repr(xx[0]), repr(xx[-1]), repr(yy[0]), repr(yy[-1]), len(xx))
    print("density", repr(density[100, 100]), repr(density[57, 120]))
    print("levels", lit(levels))


def bivariate():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import seaborn as sns
    import pandas as pd
    x, y = sample(60), skewed(60)
    fig, ax = plt.subplots()
    sns.histplot(x=x, y=y, ax=ax)
    m = ax.collections[0]
    c = m.get_coordinates()
    a = m.get_array()
    print("hist2d", c.shape, lit(c[0, [0, -1], 0]), lit(c[[0, -1], 0, 1]))
    print("  counts", int(a.count()), lit(a.filled(-1)[:8]), repr(a.max()), m.norm.vmin, m.norm.vmax)
    print("  xlim", ax.get_xlim(), "ylim", ax.get_ylim())
    print("  cmap", lit(m.cmap(0)), lit(m.cmap(128)), lit(m.cmap(255)))
    fig, ax = plt.subplots()
    sns.histplot(x=x, y=y, ax=ax, bins=(5, 4), stat="density", pmax=0.8, thresh=None)
    m = ax.collections[0]
    a = m.get_array()
    print("hist2d density", lit(a.filled(-1)[:6]), repr(m.norm.vmax))
    g = np.where(np.arange(60) % 3 == 0, "b", "a")
    df = pd.DataFrame({"x": x, "y": y, "g": g})
    fig, ax = plt.subplots()
    sns.histplot(df, x="x", y="y", hue="g", ax=ax, binwidth=(1.0, 0.5))
    for m in ax.collections:
        a = m.get_array()
        print("hist2d hue", int(a.count()), repr(a.max()), m.norm.vmax, lit(m.cmap(255)))
    print("  legend", [t.get_text() for t in ax.get_legend().get_texts()])
    grid = sns.pairplot(df, kind="hist")
    print("pair hist", [type(c).__name__ for c in grid.axes[1, 0].collections], len(grid.diag_axes[0].patches))
    grid = sns.pairplot(df, kind="kde")
    print("pair kde diag", len(grid.diag_axes[0].lines), len(grid.diag_axes[0].patches))


def bootstrap():
    # numpy's default_rng draws and seaborn's bootstrap band of a linear fit with a seed.
    print("draws", list(np.random.default_rng(7).integers(0, 30, 10, dtype=np.intp)))
    print("wide", list(np.random.default_rng(2**40 + 5).integers(0, 5_000_000_000, 4, dtype=np.intp)))
    from seaborn.regression import _RegressionPlotter
    from seaborn import utils
    x = np.arange(30) * 0.5
    y = 2.0 - 0.75 * x + 0.1 * x * x + np.sin(np.arange(30) * 2.1) * 0.3
    grid = np.linspace(0, 14.5, 20)
    yhat, boots = _RegressionPlotter(x, y, ci=95, n_boot=300, seed=7).fit_fast(grid)
    band = utils.ci(boots, 95, axis=0)
    print("lo", lit(band[0, [0, 10, 19]]), "hi", lit(band[1, [0, 10, 19]]))


if __name__ == "__main__":
    which = sys.argv[1:] or ["bins", "kde", "box", "violin", "seaborn", "seaborn2d", "bivariate", "bootstrap"]
    for w in which:
        print("#", w)
        globals()[w]()
