#!/usr/bin/python3
# Reference values of the scatter tests (Debian's SciPy 1.10 / NumPy 1.24):
# /usr/bin/python3 tests/velmora/scatter/reference.py
import numpy as np
from scipy.stats import gaussian_kde

x = np.array([0.0, 1.0, 2.0, 3.0, 0.5, 1.5, 2.5, 1.2, 0.8, 3.5])
y = np.array([1.0, 3.0, 2.0, 5.0, 1.5, 2.5, 2.2, 2.8, 1.1, 4.0])
xy = np.vstack([x, y])
for bw in ("scott", "silverman"):
    kde = gaussian_kde(xy, bw_method=bw)
    print(bw, "factor", repr(kde.factor))
    print(bw, "density", [float(f"{v:.15g}") for v in kde(xy)])

d = gaussian_kde(xy)(xy)
order = np.argsort(d, kind="stable")
c = (d[order] - d.min()) / (d.max() - d.min())
print("order", order.tolist())
print("color", [float(f"{v:.15g}") for v in c])

# confidence ellipse: eigen-decomposition of the covariance
cov = np.cov(x, y)
vals, vecs = np.linalg.eigh(cov)
print("cov", cov.tolist())
print("eig", vals.tolist(), vecs.tolist())
# the ellipse of 2 standard deviations: full axis lengths and the major axis' angle
print("ellipse", x.mean(), y.mean(), 4 * np.sqrt(vals[1]), 4 * np.sqrt(vals[0]),
      np.degrees(np.arctan2(vecs[1, 1], vecs[0, 1])))
