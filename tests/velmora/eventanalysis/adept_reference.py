#!/usr/bin/python3
"""Reference values of the two-state ADEPT fit, made with lmfit in Debian's Python.

The windows are built from the same integer generator as the C++ test
(syntheticWindow in adept_fixtures.h), so both fit identical samples. The model and
the fit follow the two-state fit exactly: the unit step, the NaN clean-up, the six
parameters in the order mu1, mu2, a, b, tau1, tau2, lmfit's leastsq with xtol and
ftol 1e-7 and at most 50000 evaluations. Prints the C++ table of the ten record
values per case; paste it into adepttwostate_test.cpp.

Run: /usr/bin/python3 tests/velmora/eventanalysis/adept_reference.py
"""
import numpy as np
from lmfit import Minimizer, Parameters

MASK = (1 << 64) - 1


class Lcg:
    def __init__(self, seed):
        self.x = seed & MASK

    def uniform(self):
        self.x = (self.x * 6364136223846793005 + 1442695040888963407) & MASK
        return (self.x >> 11) * (1.0 / 9007199254740992.0)

    def noise(self):
        return ((self.uniform() + self.uniform() + self.uniform()) - 1.5) * 2.0


def heaviside(x):
    x = np.array(x, dtype=float, copy=True)
    out = x.copy()
    out[x < 0] = 0.0
    out[x == 0] = 0.5
    out[x > 0] = 1.0
    return out


def step_reply(t, tau1, tau2, mu1, mu2, a, b):
    t1 = (np.exp((mu1 - t) / tau1) - 1) * heaviside(t - mu1)
    t2 = (1 - np.exp((mu2 - t) / tau2)) * heaviside(t - mu2)
    t1[np.isnan(t1)] = 0
    t2[np.isnan(t2)] = 0
    return a * (t1 + t2) + b


def objfunc(params, t, data):
    v = params.valuesdict()
    return step_reply(t, v["tau1"], v["tau2"], v["mu1"], v["mu2"], v["a"], v["b"]) - data


def synthetic_window(n, dt, b, a, mu1, mu2, tau1, tau2, amp, seed, sign):
    t = np.array([i * dt for i in range(n)])
    clean = step_reply(t, tau1, tau2, mu1, mu2, a, b)
    g = Lcg(seed)
    return np.array([sign * (clean[i] + amp * g.noise()) for i in range(n)])


def fit_adept2(data, dt, i0, estart, eend, deltaI, inittime):
    pol = np.sign(np.mean(data))
    edat = pol * np.asarray(data, dtype=np.float64)
    np.seterr(invalid="ignore", over="ignore", under="ignore")
    n = len(edat)
    ts = np.array([i * dt for i in range(n)], dtype=np.float64)
    p = Parameters()
    p.add("mu1", value=estart * dt)
    p.add("mu2", value=(n - estart - eend) * dt)
    p.add("a", value=deltaI)
    p.add("b", value=i0)
    p.add("tau1", value=dt)
    p.add("tau2", value=dt)
    m = Minimizer(objfunc, p, fcn_args=(ts, edat), nan_policy="propagate")
    m.prepare_fit()
    r = m.leastsq(xtol=1e-7, ftol=1e-7, max_nfev=50000)
    v = r.params.valuesdict()
    open_, blocked = v["b"], v["b"] - v["a"]
    s2, s3 = int(v["mu1"] / dt), int(v["mu2"] / dt)
    charge = np.sum(open_ - data[s2 + 1:s3 + 1]) * dt
    return [open_, blocked, blocked / open_, open_ - blocked, (open_ - blocked) / open_,
            (v["mu2"] - v["mu1"]) * 1000, v["tau1"] * 1000, v["tau2"] * 1000, charge,
            v["mu1"] * 1000 + inittime]


# n, b, a, mu1 (samples), mu2 (samples), tau1 (s), tau2 (s), noise amplitude, seed, sign
CASES = [
    (500, 100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 0.0, 1, 1.0),
    (500, 100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 1.0, 2, 1.0),
    (500, 100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 4.0, 3, 1.0),
    (400, 250.0, 80.0, 100.0, 220.2, 5e-5, 1.5e-5, 2.0, 4, -1.0),
    (700, 60.0, 12.0, 100.7, 600.1, 1e-5, 1e-5, 0.5, 5, 1.0),
]
DT = 1e-5

if __name__ == "__main__":
    print("// n, b, a, mu1, mu2, tau1, tau2, noise, seed, sign; then lmfit's ten record values")
    for (n, b, a, m1, m2, t1, t2, amp, seed, sign) in CASES:
        data = synthetic_window(n, DT, b, a, m1 * DT, m2 * DT, t1, t2, amp, seed, sign)
        i0 = abs(np.mean(data[:100]))
        deltaI = abs(np.mean(data[:100])) - abs(np.mean(data[150:300]))
        rec = fit_adept2(data, DT, i0, 100, n - 100 - int(m2), deltaI, 12.5)
        print("    {%d, %r, %r, %r, %r, %r, %r, %r, %d, %r,\n     {%s}}," % (
            n, b, a, m1, m2, t1, t2, amp, seed, sign, ", ".join(repr(float(x)) for x in rec)))
