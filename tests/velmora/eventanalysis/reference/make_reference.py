#!/usr/bin/python3
# Reference values of the event analysis's pre-processing, computed once with
# Debian's SciPy and PyWavelets; writes ../preprocess_reference.h.
#   /usr/bin/python3 make_reference.py
import math
import numpy as np
import pywt
from scipy import signal


def trace(n):
    # The same closed form as referenceTrace() in the test.
    return np.array([50.0 * math.sin(0.05 * i) + 10.0 * math.cos(1.3 * i) + (80.0 if 20 <= i < 30 else 0.0)
                     for i in range(n)])


def wavelet_denoising(x):
    coeffs = pywt.wavedec(x, "db4")
    coeffs[-1] *= 0
    coeffs[-2] *= 0
    return pywt.waverec(coeffs, "db4")


def butter(x, cutoff, fs, order=5):
    b, a = signal.butter(order, cutoff / (0.5 * fs), btype="low", analog=False)
    return signal.lfilter(b, a, x)


def predenoise(x, fs):
    n = len(x)
    y = wavelet_denoising(x)[:n]
    y = butter(y, 1000, fs)[:n]
    return signal.savgol_filter(y, 11, 3)[:n]


def arr(name, values):
    body = ",\n    ".join(", ".join(repr(float(v)) for v in values[i:i + 4]) for i in range(0, len(values), 4))
    return "inline const std::vector<double> %s = {\n    %s};\n" % (name, body)


out = ["#pragma once", "// Made by reference/make_reference.py (SciPy %s, PyWavelets %s); do not edit."
       % (__import__("scipy").__version__, pywt.__version__), "#include <vector>", "",
       "namespace velmora::stepreply::reference {", ""]
x64 = trace(64)
x37 = trace(37)
out.append(arr("kWavelet64", wavelet_denoising(x64)))
out.append(arr("kWavelet37", wavelet_denoising(x37)))
out.append(arr("kButter64", butter(x64, 1000, 10000)))
out.append(arr("kSavgol64", signal.savgol_filter(x64, 11, 3)))
out.append(arr("kPredenoise64", predenoise(x64, 10000)))
b, a = signal.butter(5, 0.2)
out.append(arr("kButterB", b))
out.append(arr("kButterA", a))
w = np.array([0, 1, 0, 1, 0, 1, 0, 1.0])
out.append("inline constexpr double kRmsPsdAlternating = %r;\n" % math.sqrt(np.sum(signal.welch(w, 1000.0, "hann", nperseg=4)[1]) * 250.0))
out.append("} // namespace velmora::stepreply::reference")
open("../preprocess_reference.h", "w").write("\n".join(out) + "\n")
