/*
 * Computes the curve models offered for fitting and lists many of them in a catalogue addressed by
 * name. A model is written as a scalar formula and, mostly through a macro, as an overload that
 * maps it over a span of x. bind() wraps such a span overload so that its parameters arrive as one
 * array, and the static table pairs the result with parameter names, start values, lower bounds
 * and derived expressions kept as text. catalogueRecord() looks an entry up in that table. Apart
 * from the table, built on first use, nothing is kept between calls.
 */
#include "velmora/apps/curveFitting/funcmodel/basemodelfuncs.h"

#include "core/errors.h"

#include <cmath>

namespace velmora::curvefit::basemodelfuncs {

namespace {
constexpr double pi = M_PI;

// Γ(x + 1), 0 where x < 0 (SciPy's factorial in its floating mode).
double factorial(double x) { return x >= 0 ? std::tgamma(x + 1) : 0.0; }

// The result has one value per x, in the same order; an empty x gives an empty result. NaN and
// infinity from f are passed on unchanged.
template <class F> std::vector<double> overArray(std::span<const double> x, F f)
{
    std::vector<double> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = f(x[i]);
    return out;
}
} // namespace

// Keeps a divisor away from zero without changing its sign: 0.0 becomes tiny, -3 stays -3. A NaN
// fails the comparison too, so it comes out with magnitude tiny and not as NaN.
double not_zero(double value)
{
    const double m = std::abs(value) > tiny ? std::abs(value) : tiny;
    return std::copysign(m, value);
}

// A negative value is first set to 0.0 and so ends as +tiny, not as its absolute value: -3 gives
// tiny, 3 stays 3.
double positive_not_zero(double value)
{
    if (value < 0) value = 0.0;
    return not_zero(value);
}

std::vector<double> heaviside(std::span<const double> t)
{
    // NaN has to be tested first: both comparisons are false for it, and it would otherwise come
    // out as 0.5, the value meant for exactly 0.
    return overArray(t, [](double v) { return std::isnan(v) ? v : (v < 0 ? 0.0 : (v > 0 ? 1.0 : 0.5)); });
}

// A response that leaves b at mu1 and returns to it from mu2 on. With tau1 = tau2 = 1, mu1 = 0,
// mu2 = 20, a = 2 and b = 5 it is 5 before t = 0, close to 3 at t = 15, and close to 5 again at t
// = 40.
std::vector<double> stepReplyFunc(std::span<const double> t, double tau1, double tau2, double mu1, double mu2, double a,
                                  double b)
{
    std::vector<double> out(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const double d1 = t[i] - mu1, d2 = t[i] - mu2;
        const double H1 = std::isnan(d1) ? d1 : (d1 < 0 ? 0.0 : (d1 > 0 ? 1.0 : 0.5));
        const double H2 = std::isnan(d2) ? d2 : (d2 < 0 ? 0.0 : (d2 > 0 ? 1.0 : 0.5));
        double term1 = (std::exp((mu1 - t[i]) / tau1) - 1) * H1;
        double term2 = (1 - std::exp((mu2 - t[i]) / tau2)) * H2;
        // Long before a switching point the exponential overflows, and infinity times the step's 0
        // is NaN: with mu1 - t = 1000 and tau1 = 1, exp(1000) is infinite. Setting the term to 0
        // restores the intended "not yet switched". A NaN in t is caught here as well, so for
        // finite a it yields b.
        if (std::isnan(term1)) term1 = 0;
        if (std::isnan(term2)) term2 = 0;
        out[i] = a * (term1 + term2) + b;
    }
    return out;
}

std::vector<double> multiStateFunc(std::span<const double> t, double tau, double mu, double a)
{
    std::vector<double> out(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        double f = 1 - std::exp((mu - t[i]) / tau);
        // Catches 0/0, which arises for tau = 0 at t equal to mu; that point then gives 0. A NaN
        // in t still reaches the result, because H below carries it.
        if (std::isnan(f)) f = 0;
        const double d = t[i] - mu;
        const double H = std::isnan(d) ? d : (d < 0 ? 0.0 : (d > 0 ? 1.0 : 0.5));
        out[i] = (a * H) * f;
    }
    return out;
}

// Returns a single value, not one per point, so a caller that needs a curve has to spread it over
// x itself.
double baseline(std::span<const double>, double c) { return c; }

// Defines the span overload of a scalar model. The parameter and argument lists are passed in
// parentheses so that their commas do not split them into further macro arguments; VELMORA_UNPAREN
// takes the parentheses off again. The inner call passes a double and therefore picks the scalar
// overload, not itself.
#define VELMORA_ARRAY_FORM(name, params, args)                                                     \
    std::vector<double> name(std::span<const double> x, VELMORA_UNPAREN params)                  \
    {                                                                                             \
        return overArray(x, [&](double v) { return name(v, VELMORA_UNPAREN args); });             \
    }
#define VELMORA_UNPAREN(...) __VA_ARGS__

double gaussianAmp(double x, double y0, double amplitude, double center, double sigma)
{
    // The amplitude is the area above y0, not the height: with amplitude 1 and sigma 1 the peak
    // stands about 0.399 above y0.
    return y0 + amplitude / (std::sqrt(pi * 2) * sigma) * std::exp(-std::pow(x - center, 2) / (2 * std::pow(sigma, 2)));
}
VELMORA_ARRAY_FORM(gaussianAmp, (double y0, double amplitude, double center, double sigma), (y0, amplitude, center, sigma))

double asymptotic1(double x, double a, double b, double c) { return a - b * std::pow(c, x); }
// For c between 0 and 1 the curve starts at a - b for x = 0 and approaches a: with a = 1, b = 1
// and c = 0.5, x = 0, 1, 2 gives 0, 0.5, 0.75.
VELMORA_ARRAY_FORM(asymptotic1, (double a, double b, double c), (a, b, c))

double belehradek(double x, double a, double b, double c) { return a * std::pow(x - b, c); }
// For x below b the base is negative, and a c that is not a whole number then makes pow return
// NaN.
VELMORA_ARRAY_FORM(belehradek, (double a, double b, double c), (a, b, c))

double bet(double x, double a, double b) { return a * b * x / (1 + (b - 2) * x - (b - 1) * std::pow(x, 2)); }
// The denominator factors into (1 - x) * (1 + (b - 1) * x), so the curve has a pole at x = 1.
VELMORA_ARRAY_FORM(bet, (double a, double b), (a, b))

double beta(double x, double y0, double xc, double A, double w1, double w2, double w3)
{
    // Both factors are 1 at xc, where the curve reaches y0 + A. Each falls to 0 on one side of xc;
    // beyond that its base is negative and pow gives NaN for a fractional exponent. w2 and w3 must
    // differ from 1, since w2 - 1 and w3 - 1 are divisors.
    const double s1 = 1 + (w2 + w3 - 2) / (w2 - 1) * ((x - xc) / w1);
    const double s2 = 1 - (w2 + w3 - 2) / (w3 - 1) * ((x - xc) / w1);
    return y0 + A * std::pow(s1, w2 - 1) * std::pow(s2, w3 - 1);
}
VELMORA_ARRAY_FORM(beta, (double y0, double xc, double A, double w1, double w2, double w3), (y0, xc, A, w1, w2, w3))

double boltzman(double x, double A1, double A2, double x0, double dx) { return (A1 - A2) / (1 + std::exp((x - x0) / dx)) + A2; }
// With a positive dx the curve runs from A1 at low x to A2 at high x, through their mean at x0; a
// negative dx swaps the ends. A1 = 0, A2 = 1, x0 = 1, dx = 1 gives about 0.731 at x = 2.
VELMORA_ARRAY_FORM(boltzman, (double A1, double A2, double x0, double dx), (A1, A2, x0, dx))

double dhyperbl(double x, double P1, double P2, double P3, double P4, double P5)
{
    return P1 * x / (P2 + x) + P3 * x / (P4 + x) + P5 * x;
}
VELMORA_ARRAY_FORM(dhyperbl, (double P1, double P2, double P3, double P4, double P5), (P1, P2, P3, P4, P5))

double hyperbl(double x, double P1, double P2) { return P1 * x / (P2 + x); }
// P2 is the x at which half of P1 is reached: P1 = 1 and P2 = 1 give 0.5 at x = 1.
VELMORA_ARRAY_FORM(hyperbl, (double P1, double P2), (P1, P2))

double expassoc(double x, double y0, double A1, double t1, double A2, double t2)
{
    return y0 + A1 * (1 - std::exp(-x / t1)) + A2 * (1 - std::exp(-x / t2));
}
VELMORA_ARRAY_FORM(expassoc, (double y0, double A1, double t1, double A2, double t2), (y0, A1, t1, A2, t2))

double expdec1(double x, double y0, double a, double t)
{
    const double T = not_zero(t);
    return y0 + a * std::exp(-x / T);
}
std::vector<double> expdec1(std::span<const double> x, double y0, double a, double t)
{
    // The guarded t does not depend on x, so it is worked out once ahead of the loop. It must stay
    // the same guard as in the scalar form, or the two overloads would disagree near t = 0.
    const double T = not_zero(t);
    return overArray(x, [&](double v) { return y0 + a * std::exp(-v / T); });
}

double expdec2(double x, double y0, double A1, double t1, double A2, double t2)
{
    return y0 + A1 * std::exp(-x / t1) + A2 * std::exp(-x / t2);
}
VELMORA_ARRAY_FORM(expdec2, (double y0, double A1, double t1, double A2, double t2), (y0, A1, t1, A2, t2))

double expdec3(double x, double y0, double A1, double t1, double A2, double t2, double A3, double t3)
{
    return y0 + A1 * std::exp(-x / t1) + A2 * std::exp(-x / t2) + A3 * std::exp(-x / t3);
}
VELMORA_ARRAY_FORM(expdec3, (double y0, double A1, double t1, double A2, double t2, double A3, double t3),
                   (y0, A1, t1, A2, t2, A3, t3))

double expdecay1(double x, double y0, double x0, double a, double t)
{
    // The guard keeps the sign, so a negative t still gives a growing curve.
    const double T = not_zero(t);
    return y0 + a * std::exp(-(x - x0) / T);
}
VELMORA_ARRAY_FORM(expdecay1, (double y0, double x0, double a, double t), (y0, x0, a, t))

double expgrow1(double x, double y0, double x0, double A1, double t1)
{
    // A negative t1 is taken as tiny and does not turn growth into decay. Raising x0 by d equals
    // multiplying A1 by exp(-d / T1), so data alone cannot settle x0 and A1 together.
    const double T1 = positive_not_zero(t1);
    return y0 + A1 * std::exp((x - x0) / T1);
}
VELMORA_ARRAY_FORM(expgrow1, (double y0, double x0, double A1, double t1), (y0, x0, A1, t1))

double expgrow2(double x, double y0, double x0, double A1, double t1, double A2, double t2)
{
    const double T1 = positive_not_zero(t1);
    const double T2 = positive_not_zero(t2);
    return y0 + A1 * std::exp((x - x0) / T1) + A2 * std::exp((x - x0) / T2);
}
VELMORA_ARRAY_FORM(expgrow2, (double y0, double x0, double A1, double t1, double A2, double t2), (y0, x0, A1, t1, A2, t2))

double gauss(double x, double y0, double xc, double w, double A)
{
    // Here A is the area and w is twice the standard deviation, whereas gaussamp takes A as the
    // height and w as the standard deviation itself. With w = 2 and A = 1 the peak is about 0.399
    // above y0.
    return y0 + A / (w * std::sqrt(pi * 0.5)) * std::exp(-2 * std::pow(x - xc, 2) / std::pow(w, 2));
}
VELMORA_ARRAY_FORM(gauss, (double y0, double xc, double w, double A), (y0, xc, w, A))

double gaussamp(double x, double y0, double xc, double w, double A)
{
    return y0 + A * std::exp(-std::pow(x - xc, 2) / (2 * std::pow(w, 2)));
}
VELMORA_ARRAY_FORM(gaussamp, (double y0, double xc, double w, double A), (y0, xc, w, A))

double logistic(double x, double A1, double A2, double x0, double p)
{
    // A negative p is taken as tiny instead of swapping the two ends. At x = x0 the power is 1
    // whatever P is, which gives the mean of A1 and A2.
    const double P = positive_not_zero(p);
    return (A1 - A2) / (1 + std::pow(x / x0, P)) + A2;
}
VELMORA_ARRAY_FORM(logistic, (double A1, double A2, double x0, double p), (A1, A2, x0, p))

double lognormal(double x, double y0, double xc, double w, double A)
{
    // The guards keep the logarithm and the divisions defined for any xc and w, but not for any x:
    // at x = 0 the product is infinity times 0, and below 0 the logarithm has no value, so both
    // give NaN.
    const double XC = positive_not_zero(xc);
    const double W = positive_not_zero(w);
    return y0 + A / (std::sqrt(pi * 2) * W * x) * std::exp(-std::pow(std::log(x / XC), 2) / (2 * std::pow(W, 2)));
}
VELMORA_ARRAY_FORM(lognormal, (double y0, double xc, double w, double A), (y0, xc, w, A))

double lorentz(double x, double y0, double xc, double w, double A)
{
    // W is the full width at half height: at x = xc + W / 2 the denominator doubles from W² to
    // 2W². Because A is forced positive, the peak cannot point downwards.
    const double W = positive_not_zero(w);
    const double Ap = positive_not_zero(A);
    return y0 + 2 * Ap / pi * W / (4 * std::pow(x - xc, 2) + std::pow(W, 2));
}
VELMORA_ARRAY_FORM(lorentz, (double y0, double xc, double w, double A), (y0, xc, w, A))

double poisson(double x, double y0, double r)
{
    // factorial() goes through the gamma function, so x between whole numbers is accepted too.
    // With y0 = 0 and r = 5, x = 2 gives exp(-5) * 25 / 2, about 0.084.
    const double R = positive_not_zero(r);
    return y0 + std::exp(-R) * std::pow(R, x) / factorial(x);
}
VELMORA_ARRAY_FORM(poisson, (double y0, double r), (y0, r))

std::vector<double> allometric1(double x, double a, double b) { return {a * std::pow(x, b)}; }

std::vector<std::vector<double>> allometric1(std::span<const double> x, double a, double b)
{
    // The braces wrap the curve in an outer vector of one element, so the values are at [0], and
    // the return type does not fit the ArrayFn aliases below.
    return {overArray(x, [&](double v) { return a * std::pow(v, b); })};
}

#undef VELMORA_ARRAY_FORM
#undef VELMORA_UNPAREN

// ---- the catalogue ----

namespace {

// Turns a model with N separate parameters into a callable that takes them as one span, in the
// order of the model's own arguments. The size is checked before a[] is read. The branches must be
// "if constexpr", as a call with another number of arguments would not compile. A model with more
// than seven parameters needs a new branch and a new ArrayFn alias.
template <size_t N, class F> CatalogueFunc bind(F f)
{
    return [f](std::span<const double> x, std::span<const double> a) {
        if (a.size() != N) throw TypeError(QStringLiteral("the model takes %1 parameters, %2 given").arg(N).arg(a.size()));
        if constexpr (N == 2) return f(x, a[0], a[1]);
        if constexpr (N == 3) return f(x, a[0], a[1], a[2]);
        if constexpr (N == 4) return f(x, a[0], a[1], a[2], a[3]);
        if constexpr (N == 5) return f(x, a[0], a[1], a[2], a[3], a[4]);
        if constexpr (N == 6) return f(x, a[0], a[1], a[2], a[3], a[4], a[5]);
        if constexpr (N == 7) return f(x, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    };
}

using ArrayFn2 = std::vector<double> (*)(std::span<const double>, double, double);
using ArrayFn3 = std::vector<double> (*)(std::span<const double>, double, double, double);
using ArrayFn4 = std::vector<double> (*)(std::span<const double>, double, double, double, double);
using ArrayFn5 = std::vector<double> (*)(std::span<const double>, double, double, double, double, double);
using ArrayFn6 = std::vector<double> (*)(std::span<const double>, double, double, double, double, double, double);
using ArrayFn7 = std::vector<double> (*)(std::span<const double>, double, double, double, double, double, double, double);

ParmSpec v(const char *name, double value, bool real = false) { return ParmSpec{QString::fromLatin1(name), value, real, {}, false}; }
// Like v(), with a lower bound; "real" stays false here.
ParmSpec vm(const char *name, double value, double min, bool minFirst)
{
    return ParmSpec{QString::fromLatin1(name), value, false, min, minFirst};
}

using Hints = std::vector<std::pair<QString, QString>>;
std::pair<QString, QString> h(const char *name, const char *expr) { return {QString::fromLatin1(name), QString::fromLatin1(expr)}; }

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list) out << QString::fromLatin1(n);
    return out;
}

} // namespace

const std::vector<std::pair<QString, CatalogueRecord>> &originlabfunclist()
{
    // Built once, on the first call, and constant afterwards, so references into it stay valid
    // while the program runs. The entries keep the order of the add() calls.
    static const std::vector<std::pair<QString, CatalogueRecord>> table = [] {
        std::vector<std::pair<QString, CatalogueRecord>> t;
        auto add = [&t](const char *name, CatalogueFunc f, const char *fn, QStringList params, std::vector<ParmSpec> parms,
                        std::optional<Hints> hints = std::nullopt) {
            t.emplace_back(QString::fromLatin1(name),
                           CatalogueRecord{std::move(f), QString::fromLatin1(fn), std::move(params), std::move(parms), std::move(hints)});
        };
        // The cast selects the span overload; the bare name would be ambiguous, since a scalar
        // overload exists as well.
        add("Asymptotic1", bind<3>(ArrayFn3(&asymptotic1)), "asymptotic1", names({"a", "b", "c"}),
            {v("a", 1), v("b", 1), v("c", 0.5, true)});
        // x1 and x2 are the points where the two factors of beta() reach 0. From the start values
        // w2 + w3 - 2 is 5, so x1 = 8 - 2 * 15 / 5 = 2 and x2 = 8 + 3 * 15 / 5 = 17.
        add("Beta", bind<6>(ArrayFn6(&beta)), "beta", names({"y0", "xc", "A", "w1", "w2", "w3"}),
            {v("y0", 0), v("xc", 8), v("A", 1), vm("w1", 15, 0, true), vm("w2", 3, 1, true), vm("w3", 4, 1, true)},
            Hints{h("x1", "xc-((w2-1)*w1)/(w2+w3-2)"), h("x2", "xc+((w3-1)*w1)/(w2+w3-2)")});
        add("Boltzman", bind<4>(ArrayFn4(&boltzman)), "boltzman", names({"A1", "A2", "x0", "dx"}),
            {v("A1", 0), v("A2", 1), v("x0", 1), v("dx", 1)},
            Hints{h("dx", "dx!=0"), h("EC50", "exp(x0)"), h("span", "abs(A1-A2)")});
        add("Dhyperbl", bind<5>(ArrayFn5(&dhyperbl)), "dhyperbl", names({"P1", "P2", "P3", "P4", "P5"}),
            {v("P1", 1), v("P2", 1), v("P3", 1), v("P4", 2), v("P5", 5)});
        add("Hyperbl", bind<2>(ArrayFn2(&hyperbl)), "hyperbl", names({"P1", "P2"}), {v("P1", 1), v("P2", 1)});
        // The start values are listed in another order than the arguments, so the two lists must
        // be paired by name: by position, t1 would receive the 2 meant for A2. Other entries do
        // the same.
        add("Expassoc", bind<5>(ArrayFn5(&expassoc)), "expassoc", names({"y0", "A1", "t1", "A2", "t2"}),
            {v("y0", 1), v("A1", 1), v("A2", 2), vm("t1", 1, 0, false), vm("t2", 2, 0, false)});
        add("ExpDec1", bind<3>(ArrayFn3(&expdec1)), "expdec1", names({"y0", "a", "t"}), {v("y0", 1), v("a", 2), v("t", 1)},
            Hints{h("k", "1/t"), h("thalf", "t*log(2)")});
        add("ExpDec2", bind<5>(ArrayFn5(&expdec2)), "expdec2", names({"y0", "A1", "t1", "A2", "t2"}),
            {v("y0", 1), v("A1", 1), v("A2", 2), v("t1", 1), v("t2", 2)},
            Hints{h("k1", "1/t1"), h("k2", "1/t2"), h("thalf1", "t1*log(2)"), h("thalf2", "t2*log(2)")});
        add("ExpDec3", bind<7>(ArrayFn7(&expdec3)), "expdec3", names({"y0", "A1", "t1", "A2", "t2", "A3", "t3"}),
            {v("y0", 1), v("A1", 1), v("A2", 2), v("A3", 3), v("t1", 3), v("t2", 2), v("t3", 4)},
            Hints{h("k1", "1/t1"), h("k2", "1/t2"), h("k3", "1/t3"), h("thalf1", "t1*log(2)"), h("thalf2", "t2*log(2)"),
                  h("thalf3", "t3*log(2)")});
        add("ExpGrow1", bind<4>(ArrayFn4(&expgrow1)), "expgrow1", names({"y0", "x0", "A1", "t1"}),
            {v("y0", 1), v("x0", 1), v("A1", 2), v("t1", 1)});
        add("ExpGrow2", bind<6>(ArrayFn6(&expgrow2)), "expgrow2", names({"y0", "x0", "A1", "t1", "A2", "t2"}),
            {v("y0", 1), v("x0", 1), v("A1", 2), v("t1", 1), v("A2", 2), v("t2", 2)});
        // The expressions follow the meaning of w and A in gauss(): at the start values sigma is
        // 1, FWHM about 2.355 and Height about 0.399.
        add("Gauss", bind<4>(ArrayFn4(&gauss)), "gauss", names({"y0", "xc", "w", "A"}),
            {v("y0", 0), v("xc", 0), v("w", 2), v("A", 1)},
            Hints{h("sigma", "w/2"), h("FWHM", "sqrt(2 * log(2)) * w"), h("Height", " A / (w * sqrt(pi / 2))")});
        add("GaussAmp", bind<4>(ArrayFn4(&gaussamp)), "gaussamp", names({"y0", "xc", "w", "A"}),
            {v("y0", 0), v("xc", 0), v("w", 1), v("A", 10)},
            Hints{h("FWHM", "sqrt(log(4)) * 2 * w"), h("Area", "A * 2 * w * sqrt(pi / 2)")});
        add("Logistic", bind<4>(ArrayFn4(&logistic)), "logistic", names({"A1", "A2", "x0", "p"}),
            {v("A1", 0), v("A2", 1), v("x0", 0), v("p", 3)});
        add("Lognormal", bind<4>(ArrayFn4(&lognormal)), "lognormal", names({"y0", "xc", "w", "A"}),
            {v("A", 1), v("y0", 0), v("xc", 5), v("w", 0.3, true)},
            Hints{h("mu", " exp(log(xc)+1/2*w^2)"), h("sigma ", "exp(log(xc)+1/2*(w**2))*sqrt(exp(w**2)-1)")});
        add("Lorentz", bind<4>(ArrayFn4(&lorentz)), "lorentz", names({"y0", "xc", "w", "A"}),
            {v("A", 1), v("y0", 0), v("xc", 5), v("w", 2)}, Hints{h("Height", "2 * A / (pi * w))")});
        add("Poisson", bind<2>(ArrayFn2(&poisson)), "poisson", names({"y0", "r"}), {v("y0", 0), v("r", 5)});
        return t;
    }();
    return table;
}

// The name is the catalogue's, compared with case: "Gauss" is found, the function name "gauss" is
// not. An unknown name ends in a KeyError that carries it in quotes.
const CatalogueRecord &catalogueRecord(const QString &name)
{
    for (const auto &[n, r] : originlabfunclist())
        if (n == name) return r;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

} // namespace velmora::curvefit::basemodelfuncs
