"""seaborn 0.12's numbers for the statistical builders' tests: the violins of a sheet
drawn with the violin dialog's default options, and the bootstrap band of a regression
layer (no seed given to the builder: the statistics layer draws as seed 0 does)."""
import numpy as np
import pandas as pd
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import seaborn as sns
from seaborn import utils
from seaborn.regression import _RegressionPlotter


def sample(n):
    return np.array([np.sin(i * 0.7) * 3.0 + (i % 7) * 0.4 + i * 0.01 for i in range(n)])


def lit(a):
    return ", ".join(repr(float(v)) for v in a)


def violin():
    df = pd.DataFrame({"current": sample(40), "pore": ["a" if i % 2 == 0 else "b" for i in range(40)]})
    fig, ax = plt.subplots()
    sns.violinplot(data=df, ax=ax, x="pore", y="current", hue=None, bw="scott", cut=2.0, scale="area",
                   scale_hue=True, gridsize=100, width=0.8, inner="box", split=False, dodge=True,
                   color="#1f77b4ff", palette="tab10", saturation=0.75)
    v = ax.collections[0].get_paths()[0].vertices
    print("violin body 0 vertices", [lit(v[i]) for i in (0, 50, 99)])
    print("violin face 0", lit(ax.collections[0].get_facecolor()[0]))


def regression():
    x = np.arange(40) * 0.25
    y = 1.0 + 0.5 * x + np.sin(np.arange(40) * 1.7)
    grid = np.linspace(x.min(), x.max(), 100)
    yhat, boots = _RegressionPlotter(x, y, ci=95, n_boot=1000, seed=0).fit_fast(grid)
    band = utils.ci(boots, 95, axis=0)
    print("yhat", lit(yhat[[0, 50, 99]]))
    print("lo", lit(band[0, [0, 50, 99]]), "hi", lit(band[1, [0, 50, 99]]))


if __name__ == "__main__":
    violin()
    regression()
