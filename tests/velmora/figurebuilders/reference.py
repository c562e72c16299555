# Reference values of the figure builder tests, computed with Debian's NumPy and
# matplotlib (/usr/bin/python3 reference.py); the tests keep them as literals.
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

x = np.array([0.0, 1.0, 2.0, 3.0])
y1 = np.array([1.0, 2.0, 3.0, 4.0])
y2 = np.array([2.0, 1.0, 0.0, 1.0])
fig, ax = plt.subplots()
layers = ax.stackplot(x, y1, y2)
for k, pc in enumerate(layers):
    v = pc.get_paths()[0].vertices
    print("stack layer", k, "vertices", v.tolist())

values = np.array([0.5, 1.25, 2.0, 2.0, 3.5, 4.0, 4.25, 5.0, 7.5])
n, bins = np.histogram(values, bins="sqrt", density=True)
print("hist sqrt density bins", bins.tolist())
print("hist sqrt density heights", n.tolist())

v = np.array([0.0, 5.0, 10.0]); w = np.array([100.0, 300.0, 200.0])
norm = lambda a: (a - a.min()) / (a.max() - a.min())
print("offset line0", norm(v).tolist(), "line1", (norm(w) + 2).tolist())
print("offset ticks", [norm(v).mean(), (norm(w) + 2).mean()])

x = np.array([0.0, 1.0, 2.0]); y = np.array([1.0, 3.0, 2.0]); e = np.array([0.5, 1.0, 0.25])
fig, ax = plt.subplots()
print("band vertices", ax.fill_between(x, y - e, y + e).get_paths()[0].vertices.tolist())

n, bins = np.histogram(np.array([1.0, 3.0, 2.0]), bins="sqrt", density=True)
print("hist of [1, 3, 2] bins", bins.tolist(), "heights", n.tolist())
