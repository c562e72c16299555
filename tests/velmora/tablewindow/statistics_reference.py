#!/usr/bin/python3
# Reference values of the statistics dialog's catalogue, computed once with Debian's
# python3-numpy and python3-pandas (NumPy called on the values frame, as the dialog's
# statistics are defined) and kept as literals in statistics_test.cpp.
# Run: /usr/bin/python3 tests/velmora/tablewindow/statistics_reference.py
import numpy as np
import pandas as pd

clean = pd.DataFrame({"A": [1.0, 2.0, 3.0, 4.0, 10.0],
                      "B": [0.5, -2.0, 7.25, 3.0, 1.0],
                      "C": [2.0, 5.0, 4.0, 8.0, 16.0]})
gaps = pd.DataFrame({"A": [1.0, 2.0, np.nan, 4.0], "B": [3.0, 1.0, 2.0, 5.0]})


def fmt(values):
    return "{" + ", ".join(repr(float(v)) if not np.isnan(v) else "kNaN" for v in np.atleast_1d(values)) + "}"


def stats(df, axis):
    a = df if axis is not None else df.to_numpy()
    return {
        "ptp": np.ptp(df.to_numpy(), axis=axis),
        "percentile_37.5": np.percentile(df.to_numpy(), 37.5, axis=axis),
        "median": np.median(df.to_numpy(), axis=axis),
        "mean": np.mean(a, axis=axis) if axis is not None else np.nanmean(a),
        "std": np.std(a, axis=axis) if axis is not None else np.nanstd(a),
        "variance": np.var(a, axis=axis) if axis is not None else np.nanvar(a),
    }


for axis in (0, 1, None):
    for name, values in stats(clean, axis).items():
        print(f'{{"{name}", {"std::nullopt" if axis is None else axis}, {fmt(values)}}},')
print("// gaps, axis 0")
for name, values in stats(gaps, 0).items():
    print(f'{{"{name}", 0, {fmt(values)}}},')
print("// infinities, axis 0")
inf = np.inf
odd = np.array([[1, -inf, inf], [2, 1, 5], [inf, 5, 2]])
even = np.array([[-inf, 1], [1, inf]])
with np.errstate(invalid="ignore"):
    for name, b in (("odd", odd), ("even", even)):
        print(name, "median", fmt(np.median(b, axis=0)))
        for q in (0, 25, 50, 75, 100):
            print(name, f"percentile_{q}", fmt(np.percentile(b, q, axis=0)))
