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


# ---- the multi-state fits (adept_test.cpp, AdeptModel.FitsAgreeWithLmfit) ----------
# The planted window of adept_test.cpp: open 100, steps -30, -20, +50 at samples 100.4,
# 260.7, 420.2, RC constants 2e-5, 3e-5, 1.5e-5 s, 560 samples; the rough start of the
# test. A state's term is 0 up to its onset (also where its exponential overflows).
# runfit: "b", then s<i>_a, s<i>_mu, s<i>_tau (from dt), free, NaN residuals handed on;
# fit_adept: a<i>, mu<i>, tau<i> bounded as the code bounds them, "b" last, NaN left out.
PLANTED = dict(a=[-30.0, -20.0, 50.0], mu=[100.4 * DT, 260.7 * DT, 420.2 * DT], tau=[2e-5, 3e-5, 1.5e-5],
               b=100.0, n=560)
ROUGH = ([-28.0, -22.0, 50.0], [98 * DT, 265 * DT, 417 * DT])


def multi_state(t, tau, mu, a, b, n):
    out = np.full(len(t), float(b))
    for i in range(n):
        r = 1 - np.exp((mu[i] - t) / tau[i])
        r[np.isnan(r)] = 0
        term = a[i] * heaviside(t - mu[i]) * r
        term[~(t > mu[i])] = 0.0
        out += term
    return out


def planted_window(noise, seed, sign):
    p = PLANTED
    t = np.array([i * DT for i in range(p["n"])])
    clean = multi_state(t, p["tau"], p["mu"], p["a"], p["b"], 3)
    g = Lcg(seed)
    return np.array([sign * (clean[i] + noise * g.noise()) for i in range(p["n"])])


def multi_fit(data, bounded):
    steps, times = ROUGH
    k = len(times)
    edat = np.sign(np.mean(data)) * np.asarray(data, dtype=np.float64)
    n = len(edat)
    ts = np.array([i * DT for i in range(n)])
    p = Parameters()
    if bounded:
        rng_ = float(np.max(data) - np.min(data))
        for i in range(k):
            p.add("a%d" % i, value=min(max(steps[i], -0.999 * rng_), 0.999 * rng_), min=-rng_, max=rng_)
            p.add("mu%d" % i, value=times[i], min=0, max=n * DT)
            p.add("tau%d" % i, value=min(2 * DT, 0.5 * (DT + n * DT)), min=DT, max=n * DT)
        p.add("b", value=99.0)
        names = lambda i: ("a%d" % i, "mu%d" % i, "tau%d" % i)
    else:
        p.add("b", value=99.0)
        for i in range(k):
            p.add("s%d_a" % i, value=steps[i])
            p.add("s%d_mu" % i, value=times[i])
            p.add("s%d_tau" % i, value=DT)
        names = lambda i: ("s%d_a" % i, "s%d_mu" % i, "s%d_tau" % i)

    def obj(params, t, d):
        v = params.valuesdict()
        return multi_state(t, [v[names(i)[2]] for i in range(k)], [v[names(i)[1]] for i in range(k)],
                           [v[names(i)[0]] for i in range(k)], v["b"], k) - d
    m = Minimizer(obj, p, fcn_args=(ts, edat), nan_policy="omit" if bounded else "propagate")
    m.prepare_fit()
    r = m.leastsq(xtol=1e-7, ftol=1e-7, max_nfev=50000)
    v = r.params.valuesdict()
    # b, then a, mu, tau of each state
    return [v["b"]] + [v[x] for i in range(k) for x in names(i)]


# noise, seed, sign, bounded
MULTI_CASES = [(0.0, 7, 1.0, False), (1.0, 7, 1.0, False), (3.0, 7, 1.0, False), (1.0, 5, -1.0, False),
               (1.0, 11, 1.0, True), (3.0, 3, 1.0, True)]

if __name__ == "__main__":
    print("// noise, seed, sign, bounded; then lmfit's b and a, mu, tau of each state")
    for (noise, seed, sign, bounded) in MULTI_CASES:
        vals = multi_fit(planted_window(noise, seed, sign), bounded)
        print("    {%r, %d, %r, %s,\n     {%s}}," % (noise, seed, sign, "true" if bounded else "false",
                                                   ", ".join(repr(float(x)) for x in vals)))
