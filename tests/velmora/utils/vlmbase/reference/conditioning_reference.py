# How the literals of the ChannelConditioning.* and ConditioningFunctions.FixedFilters
# tests in tests/velmora/utils/vlmbase/vlmdata_test.cpp were made: SciPy, PyWavelets and
# statsmodels (Debian's python3-scipy, python3-pywt, python3-statsmodels) run once on the
# fixtures below, which are those of the C++ tests. Run with
#     /usr/bin/python3 tests/velmora/utils/vlmbase/reference/conditioning_reference.py
# It prints each literal of those tests in the order the tests hold them: a value list
# under the expression that makes it, a count as "size N"; the tests themselves never run
# Python.
import numpy as np
import pywt
import scipy
import scipy.signal as sg
import statsmodels
from statsmodels.nonparametric.smoothers_lowess import lowess


def show(label, values):
    v = np.asarray(values, dtype=float).ravel()
    print('// ' + label)
    print('{' + ', '.join(repr(float(x)) for x in v) + '}')


def size(label, values):
    print('// ' + label)
    print('size %d' % len(values))


def pick(v, at):
    return [v[i] for i in at]


def wavelet_denoising(sig, wavelet, mode, level):
    # The two finest detail bands zeroed, the others unchanged; cut to the input length.
    c = pywt.wavedec(sig, wavelet, mode=mode, level=level)
    c[-1] = np.zeros_like(c[-1])
    c[-2] = np.zeros_like(c[-2])
    return pywt.waverec(c, wavelet, mode=mode)[:len(sig)]


# wavy(): x[i] = sin(0.3 i) + 0.1 i + 0.2 ((7 i) mod 5), 41 float64 samples at 10 Hz.
n, fs = 41, 10.0
i = np.arange(n)
x = np.sin(0.3 * i) + 0.1 * i + ((i * 7) % 5).astype(float) * 0.2
# The channel's time axis, numpy.linspace(0, (n - 1) / fs, n); a section keeps its own
# part of it.
t = np.linspace(0.0, (n - 1) / fs, n)

print('// SciPy %s, PyWavelets %s, statsmodels %s, NumPy %s'
      % (scipy.__version__, pywt.__version__, statsmodels.__version__, np.__version__))
print()
print('// ---- ChannelConditioning.DenoiseMethodsAgainstTheirReferences ----')
show('savgol_filter(x[5:25], 5, 2, deriv=0, delta=1.0, mode="interp")',
     sg.savgol_filter(x[5:25], 5, 2, deriv=0, delta=1.0, mode='interp'))
d = sg.savgol_filter(x, 7, 3, deriv=1, delta=0.5, mode='constant')
size('savgol_filter(x, 7, 3, deriv=1, delta=0.5, mode="constant")', d)
show('savgol_filter(x, 7, 3, deriv=1, delta=0.5, mode="constant")[:6]', d[:6])
w = wavelet_denoising(x, 'db4', 'symmetric', None)
assert pywt.dwt_max_level(n, 'db4') == 2
size('wavelets db4 symmetric level=None', w)
show('wavelets db4 symmetric level=None, at 0, 1, 20, 39, 40', pick(w, [0, 1, 20, 39, 40]))
show('wavelets sym3 periodization level=2, at 0, 7, 33, 40',
     pick(wavelet_denoising(x, 'sym3', 'periodization', 2), [0, 7, 33, 40]))
try:
    wavelet_denoising(x, 'db4', 'symmetric', 0)
    raise AssertionError('level 0 did not fail')
except IndexError:
    pass
l = lowess(x[10:30], t[10:30], frac=0.25, it=3, delta=0.0, return_sorted=False)
size('lowess over x[10:30]', l)
show('lowess(x[10:30], t[10:30], frac=0.25, it=3, delta=0.0, return_sorted=False), at 0, 5, 19',
     pick(l, [0, 5, 19]))
show('medfilt(x[0:10], 5)', sg.medfilt(x[0:10], 5))

print()
print('// ---- ChannelConditioning.WorkingInputAndFailures (float32 samples) ----')
x32 = x.astype(np.float32)
size('medfilt(x32, 3), the section ignored', sg.medfilt(x32, 3))
size('medfilt(x32[-5:1000], 3)', sg.medfilt(x32[-5:1000], 3))
size('x32[30:10]', x32[30:10])

print()
print('// ---- ChannelConditioning.NonLocalMeansKeepsTheSampleOrder ----')
size('a section [1000, 5000) of 6000 samples', np.zeros(6000)[1000:5000])

print()
print('// ---- ChannelConditioning.FilterGetsTheWholeRecordAndTheRate ----')
size('x[5:35]', x[5:35])
size('x, "index" false', x)

print()
print('// ---- ChannelConditioning.BaselineEstimatorOverTheSection ----')
line = 2.0 + 0.5 * np.arange(1000)
size('line[100:400]', line[100:400])
size('line[100:400], the fit', line[100:400])
size('line, "index" false', line)
show('line.astype(float32)[0:3] as float64', line.astype(np.float32)[0:3].astype(np.float64))

print()
print('// ---- ConditioningFunctions.FixedFilters ----')
b, a = sg.ellip(4, 0.01, 120, 0.125)
show('filtfilt(*ellip(4, 0.01, 120, 0.125), x, method="pad"), at 0, 1, 20, 40',
     pick(sg.filtfilt(b, a, x, method='pad'), [0, 1, 20, 40]))
b, a = sg.butter(5, 50 / (0.5 * 500))
show('filtfilt(*butter(5, 50 / (0.5 * 500)), x), at 0, 13, 40',
     pick(sg.filtfilt(b, a, x), [0, 13, 40]))
