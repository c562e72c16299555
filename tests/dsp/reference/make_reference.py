# How the literals of tests/dsp/reference_values.h were made: SciPy, PyWavelets and
# statsmodels (Debian's python3-scipy, python3-pywt, python3-statsmodels) run once
# on the small fixtures below. Regenerate with
#     /usr/bin/python3 tests/dsp/reference/make_reference.py > tests/dsp/reference_values.h
# The tests themselves never run Python.
import numpy as np
import pywt
import scipy
import scipy.signal as sg
from statsmodels.nonparametric.smoothers_lowess import lowess

out = []

def arr(name, values):
    v = np.asarray(values, dtype=float).ravel()
    body = ', '.join(repr(float(x)) for x in v)
    out.append('inline const std::vector<double> %s{%s};' % (name, body))

def carr(name, values):
    v = np.asarray(values, dtype=complex).ravel()
    arr(name + '_re', v.real)
    arr(name + '_im', v.imag)

rs = np.random.RandomState(20240601)
n = 64
t = np.arange(n)
x = np.sin(0.3 * t) + 0.5 * np.cos(1.7 * t) + 0.02 * t + 0.3 * rs.randn(n)
arr('kSignal', x)
short = np.array([0.5, -1.0, 2.0, 0.25, 3.0])
arr('kShort', short)
odd = x[:37]

# --- IIR design: second-order sections, flattened row by row ---------------------
designs = [
    ('kButterLow4', sg.butter(4, 0.2, output='sos')),
    ('kButterBand3', sg.butter(3, [0.1, 0.4], btype='bandpass', output='sos')),
    ('kButterHigh5', sg.butter(5, 0.3, btype='highpass', output='sos')),
    ('kButterStop4', sg.butter(4, [0.2, 0.5], btype='bandstop', output='sos')),
    ('kButterLow8', sg.butter(8, 0.1, output='sos')),
    ('kButterLow20', sg.butter(20, 0.05, output='sos')),
    ('kCheby1Low4', sg.cheby1(4, 1, 0.3, output='sos')),
    ('kCheby1Band5', sg.cheby1(5, 0.5, [0.2, 0.6], btype='bandpass', output='sos')),
    ('kCheby2Low4', sg.cheby2(4, 40, 0.3, output='sos')),
    ('kCheby2High5', sg.cheby2(5, 30, 0.4, btype='highpass', output='sos')),
    ('kEllipLow4', sg.ellip(4, 0.01, 120, 0.125, output='sos')),
    ('kEllipStop5', sg.ellip(5, 1, 40, [0.2, 0.5], btype='bandstop', output='sos')),
    ('kEllipLow3', sg.ellip(3, 0.5, 60, 0.4, output='sos')),
    ('kBesselPhase4', sg.bessel(4, 0.2, output='sos')),
    ('kBesselDelay5', sg.bessel(5, 0.3, norm='delay', output='sos')),
    ('kBesselMag3', sg.bessel(3, 0.25, norm='mag', output='sos')),
    ('kBesselFs8', sg.bessel(8, 1000, fs=10000, output='sos')),
    ('kBesselHigh6', sg.bessel(6, 0.3, btype='highpass', output='sos')),
    ('kBesselDelay25', sg.bessel(25, 0.2, norm='delay', output='sos')),
    ('kBesselBand10', sg.bessel(10, [0.1, 0.3], btype='bandpass', output='sos')),
    ('kBesselPhase50', sg.bessel(50, 0.2, output='sos')),
    ('kBesselMag40', sg.bessel(40, 0.25, norm='mag', output='sos')),
    ('kBesselDelayBand30', sg.bessel(30, [0.1, 0.3], btype='bandpass', norm='delay', output='sos')),
    ('kEllipBand10', sg.ellip(10, 0.5, 80, [0.2, 0.4], btype='bandpass', output='sos')),
    ('kCheby1High12', sg.cheby1(12, 0.1, 0.3, btype='highpass', output='sos')),
]
for name, sos in designs:
    arr(name, sos)
b, a = sg.ellip(4, 0.01, 120, 0.125)
arr('kEllipBaB', b); arr('kEllipBaA', a)
z5, p5, k5 = sg.cheby1(5, 1, 0.3, output='zpk')
arr('kCheby1Odd5KeepOdd', sg.zpk2sos(z5, p5, k5, pairing='keep_odd'))
arr('kButterAnalog4', sg.butter(4, 10.0, analog=True, output='sos'))
arr('kEllipAnalog3High', sg.ellip(3, 1, 40, 5.0, btype='highpass', analog=True, output='sos'))
b5, a5 = sg.butter(5, 50 / 250.0)
arr('kButter5B', b5); arr('kButter5A', a5)
w = np.array([0.0, 0.05, 0.1, 0.3, 0.7, 1.2, 2.0, 3.0])
arr('kFreqW', w)
_, h = sg.sosfreqz(sg.ellip(5, 1, 40, [0.2, 0.5], btype='bandstop', output='sos'), worN=w)
carr('kEllipStop5Resp', h)
_, h = sg.freqz(b, a, worN=w)
carr('kEllipBaResp', h)

# --- linear filtering -------------------------------------------------------------
arr('kLfilterButter5', sg.lfilter(b5, a5, x))
zi = sg.lfilter_zi(b5, a5)
arr('kLfilterZiButter5', zi)
arr('kLfilterButter5Zi', sg.lfilter(b5, a5, x, zi=zi * x[0])[0])
sos8 = sg.butter(8, 0.1, output='sos')
arr('kSosfiltZiButter8', sg.sosfilt_zi(sos8))
arr('kSosfiltButter8', sg.sosfilt(sos8, x))
for pad in ['odd', 'even', 'constant', None]:
    arr('kFiltfiltEllip_%s' % pad, sg.filtfilt(b, a, x, padtype=pad))
    arr('kSosfiltfiltButter8_%s' % pad, sg.sosfiltfilt(sos8, x, padtype=pad))
arr('kFiltfiltEllipPad10', sg.filtfilt(b, a, x, padlen=10))
arr('kSosfiltfiltButter8Pad5Even', sg.sosfiltfilt(sos8, x, padtype='even', padlen=5))
arr('kFiltfiltButter5', sg.filtfilt(b5, a5, x))

# --- Savitzky-Golay ---------------------------------------------------------------
arr('kSavgolCoeffs52', sg.savgol_coeffs(5, 2))
arr('kSavgolCoeffs631', sg.savgol_coeffs(6, 3, deriv=1, delta=0.5))
arr('kSavgolCoeffs72Pos1Dot', sg.savgol_coeffs(7, 2, pos=1, use='dot'))
for mode in ['mirror', 'constant', 'nearest', 'wrap', 'interp']:
    arr('kSavgol72_%s' % mode, sg.savgol_filter(x, 7, 2, mode=mode))
    arr('kSavgol63d1_%s' % mode, sg.savgol_filter(x, 6, 3, deriv=1, delta=0.5, mode=mode))
for mode in ['mirror', 'constant', 'nearest', 'wrap']:
    arr('kSavgolShort91_%s' % mode, sg.savgol_filter(short, 9, 1, mode=mode))
arr('kSavgol51Const', sg.savgol_filter(x, 5, 1, mode='constant', cval=2.5))
arr('kSavgol114d2', sg.savgol_filter(x, 11, 4, deriv=2))

# --- median filter ----------------------------------------------------------------
arr('kMedfilt5', sg.medfilt(x, 5))
arr('kMedfilt1', sg.medfilt(x, 1))
arr('kMedfiltShort7', sg.medfilt(short, 7))

# --- wavelets ---------------------------------------------------------------------
def dec(name, sig, wname, mode, level):
    c = pywt.wavedec(sig, wname, mode=mode, level=level)
    arr(name + '_lens', [len(v) for v in c])
    arr(name, np.concatenate(c))
dec('kWavedecDb4Sym', x, 'db4', 'symmetric', None)
dec('kWavedecHaarZero', x, 'haar', 'zero', 3)
dec('kWavedecDb2Per', x, 'db2', 'periodization', 2)
dec('kWavedecSym5Smooth', x, 'sym5', 'smooth', 2)
dec('kWavedecCoif1Antireflect', x, 'coif1', 'antireflect', 2)
dec('kWavedecBior22Reflect', x, 'bior2.2', 'reflect', 2)
dec('kWavedecRbio31Antisym', x, 'rbio3.1', 'antisymmetric', 1)
dec('kWavedecDb8Periodic', x, 'db8', 'periodic', 1)
dec('kWavedecDmeyConstant', x, 'dmey', 'constant', 1)
dec('kWavedecDb3PerOdd', odd, 'db3', 'periodization', 2)
dec('kWavedecDb3SymOdd', odd, 'db3', 'symmetric', 2)
dec('kWavedecDb8ShortSym', short, 'db8', 'symmetric', 2)
dec('kWavedecDb8ShortAntireflect', short, 'db8', 'antireflect', 1)
dec('kWavedecDb8ShortSmooth', short, 'db8', 'smooth', 1)
c = pywt.wavedec(x, 'db4', mode='symmetric')
c[-1] *= 0
c[-2] *= 0
arr('kWaveletDenoiseDb4', pywt.waverec(c, 'db4', mode='symmetric')[:n])
c = pywt.wavedec(odd, 'sym4', mode='periodization', level=2)
c[-1] *= 0
arr('kWaverecSym4PerOdd', pywt.waverec(c, 'sym4', mode='periodization'))
arr('kDb38DecLoEnds', [pywt.Wavelet('db38').dec_lo[i] for i in (0, 1, 74, 75)])
arr('kCoif17DecLoEnds', [pywt.Wavelet('coif17').dec_lo[i] for i in (0, 50, 101)])
arr('kBior68RecLo', pywt.Wavelet('bior6.8').rec_lo)
arr('kDmeyDecHi', pywt.Wavelet('dmey').dec_hi)
th = np.array([-3.0, -1.5, -0.5, 0.0, 0.5, 1.0, 2.0, 4.0])
arr('kThresholdIn', th)
for mode in ['soft', 'hard', 'garrote', 'greater', 'less']:
    arr('kThreshold_%s' % mode, pywt.threshold(th, 1.0, mode=mode, substitute=0.25 if mode in ('hard', 'less') else 0))

# --- LOWESS -----------------------------------------------------------------------
xt = np.linspace(0.0, 6.3, n)
yl = x.copy()
yl[20] += 6.0
arr('kLowessX', xt)
arr('kLowessY', yl)
arr('kLowess03', lowess(yl, xt, frac=0.3, return_sorted=False))
arr('kLowess066it0', lowess(yl, xt, frac=2.0 / 3.0, it=0, return_sorted=False))
arr('kLowess02delta', lowess(yl, xt, frac=0.2, it=2, delta=0.4, return_sorted=False))
perm = rs.permutation(n)
arr('kLowessPerm', perm)
arr('kLowessPermFit', lowess(yl[perm], xt[perm], frac=0.25, return_sorted=False))

# --- spectral ---------------------------------------------------------------------
f, p = sg.periodogram(x, 100.0, window='hann')
arr('kPeriodogramHann', p)
f, p = sg.periodogram(x, 100.0, window='boxcar', nfft=32, detrend='linear', scaling='spectrum')
arr('kPeriodogramNfft32', p)
f, p = sg.periodogram(x, 100.0, window='hann', nfft=100)
arr('kPeriodogramNfft100', p)
f, p = sg.periodogram(x, 2.0, window='hamming', return_onesided=False)
arr('kPeriodogramTwosided', p)
f, p = sg.welch(x, 100.0, 'hann', nperseg=16)
arr('kWelchHann16', p)
f, p = sg.welch(x, 100.0, 'hann', nperseg=16, noverlap=4, average='median', detrend='linear')
arr('kWelchMedian', p)
f, p = sg.welch(x, 100.0, 'hann', nperseg=15, nfft=20)
arr('kWelchOdd', p)
f, tt, Z = sg.stft(x, 100.0, window='hann', nperseg=16)
arr('kStftT', tt)
carr('kStftHann16', Z)
f, tt, Z = sg.stft(x, 100.0, window='hamming', nperseg=20, detrend='constant', boundary=None, padded=False)
arr('kStftT2', tt)
carr('kStftHamming20', Z)
for name in ['boxcar', 'triang', 'parzen', 'bohman', 'blackman', 'nuttall', 'blackmanharris', 'flattop',
             'bartlett', 'barthann', 'hamming', 'hann', 'cosine', 'exponential', 'tukey', 'taylor', 'lanczos']:
    arr('kWin_%s_8' % name, sg.get_window(name, 8))
    arr('kWin_%s_7sym' % name, sg.get_window(name, 7, fftbins=False))
arr('kWinKaiser', sg.get_window(('kaiser', 8.6), 9))
arr('kWinGaussian', sg.get_window(('gaussian', 2.0), 9, fftbins=False))
arr('kWinGeneralGaussian', sg.get_window(('general_gaussian', 1.5, 3.0), 10))
arr('kWinTukey03', sg.get_window(('tukey', 0.3), 12))
arr('kResample40', sg.resample(x, 40))
arr('kResample100', sg.resample(x, 100))
arr('kResample51', sg.resample(x[:37], 51))
arr('kDetrendLinear', sg.detrend(x))
arr('kArgrelmax', sg.argrelmax(x)[0])
arr('kArgrelmin2', sg.argrelmin(x, order=2)[0])
arr('kArgrelmaxWrap', sg.argrelmax(x, mode='wrap')[0])

# --- Gaussian kernel density --------------------------------------------------------
from scipy.stats import gaussian_kde
d1 = x[:40]
grid = np.linspace(-2.5, 3.5, 9)
arr('kKde1dGrid', grid)
arr('kKde1dScott', gaussian_kde(d1)(grid))
arr('kKde1dSilverman', gaussian_kde(d1, bw_method='silverman')(grid))
wts = np.abs(x[:40]) + 0.1
arr('kKdeWeights', wts)
arr('kKde1dWeighted', gaussian_kde(d1, bw_method=0.4, weights=wts)(grid))
d2 = np.vstack([x[:40], x[20:60] * 0.5 + x[:40] * 0.3])
arr('kKde2dData', d2)
pts = np.vstack([grid, grid[::-1] * 0.5])
arr('kKde2dPoints', pts)
k2 = gaussian_kde(d2)
arr('kKde2dScott', k2(pts))
arr('kKde2dCov', k2.covariance)

# --- convolution (NumPy) -----------------------------------------------------------
win = np.ones(5) / 5.0
for mode in ['full', 'same', 'valid']:
    arr('kConvolve_%s' % mode, np.convolve(x, win, mode=mode))
arr('kConvolveLongWindow', np.convolve(short, np.ones(8) / 2.5, mode='same'))

print('#pragma once')
print('// Reference values computed once by SciPy %s, PyWavelets %s and statsmodels on the' % (scipy.__version__, pywt.__version__))
print('// fixtures of tests/dsp/reference/make_reference.py (which made this file).')
print('#include <vector>')
print()
print('namespace velmora::dsp::ref {')
print()
print('\n'.join(out))
print()
print('} // namespace velmora::dsp::ref')
