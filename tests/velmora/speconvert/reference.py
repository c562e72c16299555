#!/usr/bin/python3
"""Reference values of speconvert_test.cpp, computed with Debian's NumPy."""
import numpy as np


def rel_wavenumber(x, laser):
    x = np.asarray(x, dtype=np.float64)
    return (1 / (laser * 1e-9) - 1 / (x * 1e-9)) * 0.01


for x in (550.0, 532.0, 500.0, 600.5):
    print("rel_wavenumber(%r, 532) = %r" % (x, float(rel_wavenumber(x, 532.0))))
print("axis 500, 550, 600 from 632.8:", [float(v) for v in rel_wavenumber([500.0, 550.0, 600.0], 632.8)])

# The 4 x 4 map: 16 frames of 4 uint16 values, frame f holds 100 f + k, frame 15 the
# largest value of the type.
frames = np.array([[100 * f + k for k in range(4)] for f in range(16)], dtype=np.uint16)
frames[15] = 65535
print("frame sums:", [int(v) for v in frames.astype(np.int64).sum(axis=1)])
