# The superlet map in plain NumPy, from the formulas of the toolbox's transform: Morlet
# wavelets of c1, 2 c1, ... o c1 cycles (sd = c / (5 f)) applied in the frequency domain as
# 2 exp(-(v - f)^2 / (2 s^2)), s = 1 / (2 pi sd), on the samples zero-padded to the power of
# two at or above 2n; the geometric mean of the responses |ifft| over the first n points.
# usage: python3 superlet_reference.py archive.npz fs ds endfs order_min order_max c_1 adaptive basenorm
# Prints the largest relative difference to the archive's "amp" and its shape.
import sys
import numpy as np

path = sys.argv[1]
fs, ds, endfs, omin, omax, c1 = (float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]),
                                 int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7]))
adaptive, basenorm = sys.argv[8] == '1', sys.argv[9] == '1'
z = np.load(path)
x = z['rawdata']
n = len(x)
L = 1
while L < 2 * n:
    L *= 2
X = np.fft.fft(x, L)
v = np.fft.fftfreq(L, 1.0 / fs)
freqs = endfs * np.arange(1, ds + 1) / ds
want = np.empty((ds, n))
for k, f in enumerate(freqs):
    order = omin + int(np.round((omax - omin) * k / (ds - 1))) if adaptive and ds > 1 else omax
    logsum = np.zeros(n)
    for i in range(1, order + 1):
        sd = c1 * i / (5.0 * f)
        s = 1.0 / (2.0 * np.pi * sd)
        w = 2.0 * np.exp(-(v - f) ** 2 / (2.0 * s * s))
        logsum += np.log(np.abs(np.fft.ifft(X * w)[:n]))
    want[k] = np.exp(logsum / order)
if basenorm:
    m = want.mean(axis=1, keepdims=True)
    want = np.where(m > 0, want / m, want)
got = z['amp']
print(got.shape == want.shape, float(np.max(np.abs(got - want) / np.maximum(np.abs(want), 1e-300))))
