#!/usr/bin/python3
"""Reference values of the curve-fit tests, from Debian's lmfit 1.1 (python3-lmfit).

Every model of the window's model table is fitted to data made from the same
formula in models_test.cpp: x on an even grid, the model at known parameters plus a
small deterministic ripple (a 32-bit linear congruential sequence, identical in both
languages). Start values come from the model's own guess, as the window builds them.
The script prints the C++ table rows of models_test.cpp and methods_test.cpp.

    /usr/bin/python3 tests/velmora/curvefit/lmfit_reference.py > /tmp/rows.txt
"""
import warnings

import lmfit
import numpy as np
from lmfit import models as lm
from scipy.special import factorial

warnings.simplefilter("ignore")


def ripple(n, seed=12345):
    out, state = [], seed
    for _ in range(n):
        state = (1103515245 * state + 12345) % 2**32
        out.append(state / 2**32 - 0.5)
    return np.array(out)


# ---- the catalogue's functions and the step shapes, as basemodelfuncs computes them ----
tiny = 1e-15
def not_zero(v): return float(np.copysign(max(tiny, abs(v)), v))
def pnz(v): return not_zero(0.0 if v < 0 else v)
def heaviside(t): return np.where(np.isnan(t), t, np.heaviside(t, 0.5))

def stepReplyFunc(t, tau1, tau2, mu1, mu2, a, b):
    term1 = (np.exp((mu1 - t) / tau1) - 1) * heaviside(t - mu1)
    term2 = (1 - np.exp((mu2 - t) / tau2)) * heaviside(t - mu2)
    term1[np.isnan(term1)] = 0
    term2[np.isnan(term2)] = 0
    return a * (term1 + term2) + b

def multiStateFunc(t, tau, mu, a):
    f = 1 - np.exp((mu - t) / tau)
    f[np.isnan(f)] = 0
    return (a * heaviside(t - mu)) * f

def asymptotic1(x, a, b, c): return a - b * c**x
def beta(x, y0, xc, A, w1, w2, w3):
    s1 = 1 + (w2 + w3 - 2) / (w2 - 1) * ((x - xc) / w1)
    s2 = 1 - (w2 + w3 - 2) / (w3 - 1) * ((x - xc) / w1)
    return y0 + A * s1**(w2 - 1) * s2**(w3 - 1)
def boltzman(x, A1, A2, x0, dx): return (A1 - A2) / (1 + np.exp((x - x0) / dx)) + A2
def dhyperbl(x, P1, P2, P3, P4, P5): return P1 * x / (P2 + x) + P3 * x / (P4 + x) + P5 * x
def hyperbl(x, P1, P2): return P1 * x / (P2 + x)
def expassoc(x, y0, A1, t1, A2, t2): return y0 + A1 * (1 - np.exp(-x / t1)) + A2 * (1 - np.exp(-x / t2))
def expdec1(x, y0, a, t): return y0 + a * np.exp(-x / not_zero(t))
def expdec2(x, y0, A1, t1, A2, t2): return y0 + A1 * np.exp(-x / t1) + A2 * np.exp(-x / t2)
def expdec3(x, y0, A1, t1, A2, t2, A3, t3): return y0 + A1 * np.exp(-x / t1) + A2 * np.exp(-x / t2) + A3 * np.exp(-x / t3)
def expgrow1(x, y0, x0, A1, t1): return y0 + A1 * np.exp((x - x0) / pnz(t1))
def expgrow2(x, y0, x0, A1, t1, A2, t2): return y0 + A1 * np.exp((x - x0) / pnz(t1)) + A2 * np.exp((x - x0) / pnz(t2))
def gauss(x, y0, xc, w, A): return y0 + A / (w * np.sqrt(np.pi * 0.5)) * np.exp(-2 * (x - xc)**2 / w**2)
def gaussamp(x, y0, xc, w, A): return y0 + A * np.exp(-(x - xc)**2 / (2 * w**2))
def logistic(x, A1, A2, x0, p): return (A1 - A2) / (1 + (x / x0)**pnz(p)) + A2
def lognormal(x, y0, xc, w, A):
    XC, W = pnz(xc), pnz(w)
    return y0 + A / (np.sqrt(np.pi * 2) * W * x) * np.exp(-(np.log(x / XC))**2 / (2 * W**2))
def lorentz(x, y0, xc, w, A):
    W, Ap = pnz(w), pnz(A)
    return y0 + 2 * Ap / np.pi * W / (4 * (x - xc)**2 + W**2)
def poisson(x, y0, r):
    R = pnz(r)
    return y0 + np.exp(-R) * R**x / factorial(x)

CATALOGUE = {
    "Asymptotic1": (asymptotic1, [("a", 1, None), ("b", 1, None), ("c", 0.5, None)]),
    "Beta": (beta, [("y0", 0, None), ("xc", 8, None), ("A", 1, None), ("w1", 15, 0), ("w2", 3, 1), ("w3", 4, 1)]),
    "Boltzman": (boltzman, [("A1", 0, None), ("A2", 1, None), ("x0", 1, None), ("dx", 1, None)]),
    "Dhyperbl": (dhyperbl, [("P1", 1, None), ("P2", 1, None), ("P3", 1, None), ("P4", 2, None), ("P5", 5, None)]),
    "Hyperbl": (hyperbl, [("P1", 1, None), ("P2", 1, None)]),
    "Expassoc": (expassoc, [("y0", 1, None), ("A1", 1, None), ("A2", 2, None), ("t1", 1, 0), ("t2", 2, 0)]),
    "ExpDec1": (expdec1, [("y0", 1, None), ("a", 2, None), ("t", 1, None)]),
    "ExpDec2": (expdec2, [("y0", 1, None), ("A1", 1, None), ("A2", 2, None), ("t1", 1, None), ("t2", 2, None)]),
    "ExpDec3": (expdec3, [("y0", 1, None), ("A1", 1, None), ("A2", 2, None), ("A3", 3, None), ("t1", 3, None),
                          ("t2", 2, None), ("t3", 4, None)]),
    "ExpGrow1": (expgrow1, [("y0", 1, None), ("x0", 1, None), ("A1", 2, None), ("t1", 1, None)]),
    "ExpGrow2": (expgrow2, [("y0", 1, None), ("x0", 1, None), ("A1", 2, None), ("t1", 1, None), ("A2", 2, None),
                            ("t2", 2, None)]),
    "Gauss": (gauss, [("y0", 0, None), ("xc", 0, None), ("w", 2, None), ("A", 1, None)]),
    "GaussAmp": (gaussamp, [("y0", 0, None), ("xc", 0, None), ("w", 1, None), ("A", 10, None)]),
    "Logistic": (logistic, [("A1", 0, None), ("A2", 1, None), ("x0", 0, None), ("p", 3, None)]),
    "Lognormal": (lognormal, [("A", 1, None), ("y0", 0, None), ("xc", 5, None), ("w", 0.3, None)]),
    "Lorentz": (lorentz, [("A", 1, None), ("y0", 0, None), ("xc", 5, None), ("w", 2, None)]),
    "Poisson": (poisson, [("y0", 0, None), ("r", 5, None)]),
}


def guess_step_response(m, y, x):
    xmin, xmax = x.min(), x.max()
    ymin, ymax = y.min(), y.max()
    edge = max(1, len(x) // 20)
    b = y[:edge].mean()
    down = abs(b - ymin) >= abs(ymax - b)
    a = b - ymin if down else b - ymax
    mu1, mu2 = xmin + 0.25 * (xmax - xmin), xmin + 0.75 * (xmax - xmin)
    inside = np.where(y < b - a / 2)[0] if down else np.where(y > b - a / 2)[0]
    if len(inside):
        mu1, mu2 = x[inside[0]], x[inside[-1]]
    tau = (xmax - xmin) / 100.0
    return m.make_params(tau1=tau, tau2=tau, mu1=mu1, mu2=mu2, a=a, b=b)


def guess_multistate(m, y, x):
    xmin, xmax = x.min(), x.max()
    edge = max(1, len(x) // 20)
    y0, y1 = y[:edge].mean(), y[-edge:].mean()
    a = y1 - y0
    mu = xmin + 0.5 * (xmax - xmin)
    idx = np.where(np.abs(y - y0) > abs(a) / 2)[0]
    if len(idx):
        mu = x[idx[0]]
    return m.make_params(tau=(xmax - xmin) / 100.0, mu=mu, a=a)


def build(name, prefix="", degree=3):
    """The model of a table name and its start parameters for (y, x)."""
    builtin = {
        "Constant": lm.ConstantModel, "Linear": lm.LinearModel, "Quadratic": lm.QuadraticModel,
        "Exponential": lm.ExponentialModel, "Gaussian": lm.GaussianModel, "Lorentzian": lm.LorentzianModel,
        "Voigt": lm.VoigtModel, "PseudoVoigt": lm.PseudoVoigtModel, "Moffat": lm.MoffatModel,
        "Pearson7": lm.Pearson7Model, "StudentsT": lm.StudentsTModel, "BreitWigner": lm.BreitWignerModel,
        "DampedOscillator": lm.DampedOscillatorModel, "ExponentialGaussian": lm.ExponentialGaussianModel,
        "SkewedGaussian": lm.SkewedGaussianModel, "PowerLaw": lm.PowerLawModel, "Step": lm.StepModel,
        "Rectangle": lm.RectangleModel,
    }
    if name == "Polynomial":
        m = lm.PolynomialModel(degree=degree, prefix=prefix, nan_policy="propagate")
        return m, m.guess
    if name in builtin:
        m = builtin[name](prefix=prefix, nan_policy="propagate")
        return m, m.guess
    if name == "StepResponse":
        m = lmfit.Model(stepReplyFunc, independent_vars=["t"], prefix=prefix, nan_policy="propagate")
        return m, lambda y, x: guess_step_response(m, y, x)
    if name == "MultiState":
        m = lmfit.Model(multiStateFunc, independent_vars=["t"], prefix=prefix, nan_policy="propagate")
        return m, lambda y, x: guess_multistate(m, y, x)
    func, parms = CATALOGUE[name]
    m = lmfit.Model(func, prefix=prefix, nan_policy="propagate")
    def guess(y, x):
        p = m.make_params(**{n: v for n, v, _ in parms})
        for n, _, lo in parms:
            if lo is not None:
                p[prefix + n].set(min=lo)
        return p
    return m, guess


# name: (x from, x to, points, true parameters in the model function's order, ripple size)
CASES = [
    ("Constant", 0, 10, 50, [2.5], 0.05),
    ("Linear", 0, 10, 50, [1.5, -2.0], 0.1),
    ("Quadratic", -3, 3, 60, [0.7, -1.2, 0.4], 0.1),
    ("Polynomial", -2, 2, 80, [0.5, -1.0, 0.3, 0.8], 0.05),
    ("Exponential", 0, 5, 60, [4.0, 1.3], 0.02),
    ("Gaussian", -5, 5, 101, [3.0, 0.5, 0.8], 0.05),
    ("Lorentzian", -5, 5, 101, [3.0, 0.3, 0.7], 0.03),
    ("Voigt", -5, 5, 101, [3.0, 0.2, 0.6, 0.6], 0.03),
    ("PseudoVoigt", -5, 5, 101, [3.0, 0.2, 0.6, 0.4], 0.03),
    ("Moffat", -5, 5, 101, [2.0, 0.1, 0.9, 1.5], 0.03),
    ("Pearson7", -5, 5, 101, [3.0, 0.2, 0.8, 1.8], 0.03),
    ("StudentsT", -5, 5, 101, [3.0, 0.2, 2.5], 0.02),
    ("BreitWigner", -5, 5, 101, [2.0, 0.3, 1.0, 0.6], 0.03),
    ("DampedOscillator", 0.1, 3, 80, [1.0, 1.2, 0.15], 0.03),
    ("ExponentialGaussian", -3, 8, 110, [3.0, 0.5, 0.6, 0.8], 0.02),
    ("SkewedGaussian", -4, 6, 101, [3.0, 0.5, 1.2, 2.0], 0.02),
    ("PowerLaw", 0.5, 5, 60, [1.5, 1.7], 0.05),
    ("Step", 0, 10, 101, [2.0, 4.0, 3.0], 0.02),
    ("Rectangle", 0, 10, 101, [2.0, 3.0, 1.0, 7.0, 1.5], 0.02),
    ("StepResponse", 0, 10, 201, [0.3, 0.5, 3.0, 6.5, 1.5, 4.0], 0.02),
    ("MultiState", 0, 10, 201, [0.4, 4.0, 2.0], 0.02),
    ("Asymptotic1", 0, 10, 60, [3.0, 2.0, 0.7], 0.02),
    ("Beta", 2.2, 16.8, 150, [0.1, 8.0, 1.0, 15.0, 3.0, 4.0], 0.01),
    ("Boltzman", 0, 10, 80, [0.2, 2.0, 5.0, 0.8], 0.02),
    ("Dhyperbl", 0.05, 20, 120, [1.5, 0.3, 1.0, 4.0, 5.0], 0.005),
    ("Hyperbl", 0.1, 10, 60, [3.0, 1.5], 0.02),
    ("Expassoc", 0, 10, 80, [0.5, 1.5, 0.8, 2.0, 3.0], 0.02),
    ("ExpDec1", 0, 5, 60, [0.5, 3.0, 1.2], 0.02),
    ("ExpDec2", 0, 8, 100, [0.5, 2.0, 0.5, 1.5, 3.0], 0.01),
    ("ExpDec3", 0, 12, 150, [0.3, 2.0, 0.4, 1.5, 2.0, 1.0, 6.0], 0.005),
    ("ExpGrow1", 0, 3, 60, [0.5, 1.0, 1.5, 1.2], 0.02),
    ("ExpGrow2", 0, 3, 80, [0.5, 1.0, 1.5, 1.2, 0.8, 0.5], 0.02),
    ("Gauss", -4, 4, 81, [0.2, 0.5, 1.5, 2.0], 0.02),
    ("GaussAmp", -4, 4, 81, [0.2, 0.5, 0.9, 3.0], 0.02),
    ("Logistic", 0.1, 10, 80, [0.2, 2.0, 3.0, 2.5], 0.02),
    ("Lognormal", 0.5, 15, 100, [0.1, 4.0, 0.4, 2.0], 0.005),
    ("Lorentz", 0, 10, 101, [0.1, 5.0, 1.5, 2.0], 0.01),
    ("Poisson", 0, 12, 13, [0.1, 4.0], 0.002),
]


def data_for(name, x0, x1, n, truth, size):
    x = np.linspace(x0, x1, n)
    m, _ = build(name)
    args = dict(zip(m.param_names, truth))
    ivar = m.independent_vars[0]
    y = m.func(**{ivar: x}, **args) if name not in ("Step", "Rectangle") else m.func(x, *truth)
    return x, np.asarray(y, dtype=float) + size * ripple(n)


def lit(v):
    if v is None:
        return "kNone"
    if np.isnan(v):
        return "kNaN"
    return repr(float(v))


def emit(label, r, pnames):
    vals = ", ".join(lit(r.params[p].value) for p in pnames)
    errs = ", ".join(lit(r.params[p].stderr) for p in pnames)
    print(f'    {{"{label}", "{r.method}", {{{vals}}}, {{{errs}}}, {lit(r.chisqr)}, {lit(r.redchi)}, '
          f'{lit(r.aic)}, {lit(r.bic)}, {lit(getattr(r, "rsquared", None))}, {r.nfev}}},')


def fit_case(name, method="least_squares", prefix="", degree=3):
    case = next(c for c in CASES if c[0] == name)
    x, y = data_for(*case)
    m, guess = build(name, prefix, degree)
    p = guess(y, x)
    if name.startswith("ExpGrow"):  # only the product A1 exp(-x0/t1) is determined
        p[prefix + "x0"].set(vary=False)
    ivar = m.independent_vars[0]
    return m.fit(y, p, max_nfev=50000, method=method, **{ivar: x})


def main():
    print("// ---- models_test.cpp: every model, least_squares and leastsq ----")
    for case in CASES:
        for method in ("least_squares", "leastsq"):
            r = fit_case(case[0], method)
            emit(case[0], r, list(r.params.keys()))
    print("// ---- correlations of the Gaussian (least_squares) ----")
    r = fit_case("Gaussian")
    for a in r.params:
        for b, c in (r.params[a].correl or {}).items():
            print(f'    {{"{a}", "{b}", {c!r}}},')
    print("// ---- methods_test.cpp: Gaussian, bounded amplitude ----")
    for method in ["leastsq", "least_squares", "differential_evolution", "brute", "basinhopping", "ampgo", "nelder",
                   "lbfgsb", "cg", "cobyla", "bfgs", "tnc", "trust-constr", "slsqp", "shgo", "dual_annealing"]:
        case = next(c for c in CASES if c[0] == "Gaussian")
        x, y = data_for(*case)
        m = lm.GaussianModel(nan_policy="propagate")
        p = m.guess(y, x=x)
        p["amplitude"].set(min=0, max=10)
        p["center"].set(min=-2, max=2)
        p["sigma"].set(min=0.1, max=3)
        r = m.fit(y, p, x=x, max_nfev=50000, method=method)
        emit("Gaussian", r, ["amplitude", "center", "sigma"])
    print("// ---- long least_squares fits: a Gaussian on a line (slope bounded), two Gaussians ----")
    n = 300001
    i = np.arange(n)
    x = -5 + 10.0 * i / (n - 1)
    g1 = 3.0 / (0.8 * np.sqrt(2 * np.pi)) * np.exp(-(x - 0.5)**2 / (2 * 0.8**2))
    for summ in (False, True):
        other = 1.0 / (0.4 * np.sqrt(2 * np.pi)) * np.exp(-(x + 2)**2 / (2 * 0.4**2)) if summ else 0.05 * x + 0.2
        y = g1 + other + 0.02 * np.sin(12.3 * i)
        m = lm.GaussianModel(prefix="g1_") + (lm.GaussianModel(prefix="g2_") if summ else lm.LinearModel(prefix="l_"))
        p = m.make_params()
        p["g1_amplitude"].set(value=2.5); p["g1_center"].set(value=0.3); p["g1_sigma"].set(value=1.0)
        if summ:
            p["g2_amplitude"].set(value=0.8); p["g2_center"].set(value=-1.8); p["g2_sigma"].set(value=0.5)
        else:
            p["l_slope"].set(value=0.0, max=0.04); p["l_intercept"].set(value=0.1)
        r = m.fit(y, p, x=x, method="least_squares", max_nfev=2000)
        names = [k for k in r.params if r.params[k].vary]
        print("    {%s, {%s}, {%s}, %d}," % ("true" if summ else "false", ", ".join(repr(r.params[k].value) for k in names),
                                          ", ".join(repr(r.params[k].stderr) for k in names), r.nfev))
    print("// ---- leastsq, 40000 points: scaled amplitudes, bounded and tied ----")
    x = np.linspace(-5, 5, 40000)
    y = (2.5 * np.exp(-(x - 0.4)**2 / 0.9) + 0.8 * np.exp(-(x + 2)**2 / 0.3) + 0.05 * x + 0.2
         + 0.02 * ripple(x.size))
    for name, two, tie in (("peak + line", False, None), ("two peaks", True, None),
                           ("peak with a bounded amplitude + line", False, "bounded"),
                           ("two peaks, the second amplitude tied to the first", True, "other"),
                           ("peak with its amplitude tied to its sigma + line", False, "sigma")):
        a = "a_" if two else "g_"
        m = lm.GaussianModel(prefix=a) + (lm.GaussianModel(prefix="b_") if two else lm.LinearModel(prefix="l_"))
        p = m.make_params()
        p[a + "amplitude"].set(value=2.0); p[a + "center"].set(value=0.3); p[a + "sigma"].set(value=0.7)
        if two:
            p["b_amplitude"].set(value=0.5); p["b_center"].set(value=-1.8); p["b_sigma"].set(value=0.5)
        else:
            p["l_slope"].set(value=0.0); p["l_intercept"].set(value=0.1)
        if tie == "bounded":
            p[a + "amplitude"].set(min=0, max=10)
        if tie == "other":
            p["b_amplitude"].set(expr="0.3*a_amplitude")
        if tie == "sigma":
            p["g_amplitude"].set(expr="3*g_sigma")
        r = m.fit(y, p, x=x, method="leastsq")
        names = [k for k in r.params if r.params[k].vary]
        print('    {"%s", {%s}, {%s}, %d},' % (name, ", ".join(repr(r.params[k].value) for k in names),
                                             ", ".join(repr(r.params[k].stderr) for k in names), r.nfev))
    print("// ---- the report of the Gaussian (least_squares) ----")
    print(fit_case("Gaussian").fit_report())
    print("// ---- uncertainty band, points 0, 50, 100 ----")
    r = fit_case("Gaussian")
    d = r.eval_uncertainty()
    print(repr(d[0]), repr(d[50]), repr(d[100]))


if __name__ == "__main__":
    main()
