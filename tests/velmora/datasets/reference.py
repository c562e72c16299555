#!/usr/bin/python3
"""Reference values of figuresamples_test.cpp and distribution_test.cpp, computed with
Debian's NumPy, scikit-learn and SciPy from the sample definitions."""
import numpy as np
from scipy import stats
from sklearn import datasets


def r(v):
    return repr(float(v))


# Figure samples, in the order the module builds them.
np.random.seed(19680801)
x = np.random.randn(100000)
y = 2.0 + 3.0 * x + 4.0 * np.random.randn(100000)
print("hist2d", r(x[0]), r(y[0]), r(x[-1]), r(y[-1]))


def series():
    num_series, num_points, SNR = 1000, 100, 0.10
    xs = np.linspace(0, 4 * np.pi, num_points)
    Y = np.cumsum(np.random.randn(num_series, num_points), axis=-1)
    num_signal = round(SNR * num_series)
    phi = (np.pi / 8) * np.random.randn(num_signal, 1)
    Y[-num_signal:] = np.sqrt(np.arange(num_points))[None, :] * (
        np.sin(xs[None, :] - phi) + 0.05 * np.random.randn(num_signal, num_points))
    return xs, Y


xs, Y = series()
x_fine = np.linspace(xs.min(), xs.max(), 800)
y_fine = np.concatenate([np.interp(x_fine, xs, y_row) for y_row in Y])
print("hist2d2", r(y_fine[1]), r(y_fine[800 * 950 + 37]), r(y_fine[-1]))
xs, Y = series()
print("framehstg", r(Y[0, 5]), r(Y[950, 50]), r(Y[999, 99]))

np.random.seed(19680801)
cols = [50 + 15 * np.random.randn(2000)]
for mu, s in ((100, 15), (150, 25), (200, 25), (250, 30), (300, 30)):
    cols.append(mu + s * np.random.randn(2000))
print("histogram", r(cols[0][0]), r(cols[0][-1]), r(cols[5][0]))

np.random.seed(19680801)
ev = np.random.random([6, 50])
print("events", r(ev[0, 0]), r(ev[5, 49]))

np.random.seed(0)
n = 500
circles = datasets.make_circles(n_samples=n, factor=0.5, noise=0.05)[0]
moons = datasets.make_moons(n_samples=n, noise=0.05)[0]
blobs = datasets.make_blobs(n_samples=n, random_state=8)[0]
rand = np.random.rand(n, 2)
X, _ = datasets.make_blobs(n_samples=n, random_state=170)
aniso = np.dot(X, [[0.6, -0.6], [-0.4, 0.8]])
varied = datasets.make_blobs(n_samples=n, cluster_std=[1.0, 2.5, 0.5], random_state=170)[0]
allc = np.concatenate([circles, moons, blobs, aniso, varied, rand], axis=1)
print("cluster row 0", ", ".join(r(v) for v in allc[0]))
print("cluster row 499", ", ".join(r(v) for v in allc[499]))

t = np.linspace(0, 2 * np.pi, 1024)
print("cmapdata1", r(np.sin(t)[1] * np.cos(t)[1]))
delta = 0.025
gx, gy = np.meshgrid(np.arange(-3.0, 3.0, delta), np.arange(-2.0, 2.0, delta))
Z = (np.exp(-gx**2 - gy**2) - np.exp(-(gx - 1)**2 - (gy - 1)**2)) * 2
print("cmapdata2", Z.shape, r(Z[80, 120]))
gx, gy = np.meshgrid(np.arange(-3.0, 3.0, 0.05), np.arange(-3.0, 3.0, 0.05))
Z = (1 - gx / 2 + gx**5 + gy**3) * np.exp(-(gx**2 + gy**2))
print("cmapdata3", Z.shape, r(Z[60, 60]), r(Z[10, 100]))

# Distributions: the 5 % to 95 % quantiles in steps of 5 %.
cases = [("alpha", (3.57,)), ("anglit", ()), ("arcsine", ()), ("argus", (1.0,)), ("beta", (2.31, 0.627)),
         ("betaprime", (5.0, 6.0)), ("bradford", (0.299,)), ("burr", (10.5, 4.3)), ("burr12", (10.0, 4.0)),
         ("cauchy", ()), ("chi", (78.0,)), ("chi2", (55.0,)), ("cosine", ()), ("crystalball", (2.0, 3.0)),
         ("dgamma", (1.1,))]
q = np.arange(1, 20) / 20
for name, args in cases:
    print('{"%s", {%s}, {%s}},' % (name, ", ".join(r(a) for a in args),
                                  ", ".join(r(v) for v in getattr(stats, name).ppf(q, *args))))
