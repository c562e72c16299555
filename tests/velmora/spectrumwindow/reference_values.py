# Reference values of the spectrum window tests, computed with Debian's NumPy:
#   /usr/bin/python3 tests/velmora/spectrumwindow/reference_values.py
# The test SPE file holds 3 frames of 12 rows x 40 columns (uint16), pixel
# value (7 r + 3 c + 5 f) % 23 + 10 f, wavelengths 500 + c nm.
import numpy as np

f, r, c = np.meshgrid(np.arange(3), np.arange(12), np.arange(40), indexing="ij")
frames = ((7 * r + 3 * c + 5 * f) % 23 + 10 * f).astype(np.uint16).astype(float)
wl = 500 + np.arange(40.0)

def show(name, values):
    print(name, "=", "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "};")

# The start band (rows 0..9), mean, frame 0.
show("kBandMeanFrame0", frames[0, 0:10, :].mean(axis=0))
# All frames, sum over the band.
for k in range(3):
    show("kBandSumFrame%d" % k, frames[k, 0:10, :].sum(axis=0))
# Band minus the background 5 rows below (rows 5..11, clipped to the image), mean.
show("kBandMinusBackground0", frames[0, 0:10, :].mean(axis=0) - frames[0, 5:12, :].mean(axis=0))
# The band dragged 2 rows down (rows 2..11), mean, frame 1.
show("kDraggedMeanFrame1", frames[1, 2:12, :].mean(axis=0))
# The bottom-right corner dragged to (20, 6): columns 0..19, rows 0..5, sum, frame 0.
show("kCornerSumFrame0", frames[0, 0:6, 0:20].sum(axis=0))
# Whole image, mean, frame 2.
show("kFullMeanFrame2", frames[2].mean(axis=0))
# Raman shift of the wavelengths with a laser of 785 nm.
show("kRaman785", (1 / 785.0 - 1 / wl) * 1e7)
