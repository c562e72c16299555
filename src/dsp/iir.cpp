/*
 * Designs IIR filters by carrying zeros, poles and gain through a chain: an analog lowpass
 * prototype, a band transformation to the wanted edges, the bilinear transform for digital
 * designs, then expansion into polynomials or second-order sections. iirfilter_zpk runs the chain,
 * and the named designs (butter, cheby1 and so on) fill an IirDesign and end in zpk2sos. Roots are
 * kept in factored form until the last step because expanded polynomials of high order lose
 * accuracy. The elliptic functions and the extended-precision types serve the elliptic and Bessel
 * prototypes, and the response functions evaluate finished filters.
 */
#include "dsp/iir.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>

namespace velmora::dsp {

namespace {

constexpr double kPi = std::numbers::pi;
// Tolerance SciPy's design code uses to tell zero imaginary parts and sine values.
constexpr double kEpsilon = 2e-16;

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 127 could give.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The value at s = 0 of the polynomial with roots v, since each factor (s - x) becomes -x. An
// empty list gives 1. When the roots form conjugate pairs the product is real up to rounding,
// which is why callers take its real part.
Complex prodNeg(const std::vector<Complex> &v)
{
    Complex r(1.0, 0.0);
    for (const Complex &x : v)
        r *= -x;
    return r;
}

// Like prodNeg but with a factor chosen by the caller; an empty list again gives 1, so a filter
// without zeros needs no special case in the gain formula.
Complex prodOf(const std::vector<Complex> &v, const std::function<Complex(const Complex &)> &f)
{
    Complex r(1.0, 0.0);
    for (const Complex &x : v)
        r *= f(x);
    return r;
}

// Counts the zeros at infinity. The transformations need it because those zeros either move to
// finite places or change the gain: four poles and one zero give 3.
int relativeDegree(const Zpk &f)
{
    const int degree = int(f.p.size()) - int(f.z.size());
    if (degree < 0)
        throw ValueError("Improper transfer function. Must have at least as many poles as zeros.");
    return degree;
}

// Order 0 is allowed and yields a prototype that is a plain gain without poles.
void checkOrder(int n)
{
    if (n < 0)
        throw ValueError("Filter order must be a nonnegative integer");
    if (n > 1000)
        throw ValueError("Filter order must not exceed 1000");
}

// 10**x - 1 without cancellation for small x.
double pow10m1(double x)
{
    return std::expm1(x * std::log(10.0));
}

// --- elliptic prototype: degree equation and inverse sn ---------------------------

// Degree equation solved through the nomes: the modulus m of the elliptic function
// whose ratio of quarter periods matches order n and the selectivity m1.
double ellipdeg(int n, double m1)
{
    constexpr int kMmax = 7;
    const double K1 = ellipk(m1);
    const double K1p = ellipkm1(m1);
    // The nome of m1. The degree equation divides the ratio of quarter periods K'/K by n, and as
    // the nome is exp(-pi K'/K), this amounts to taking the n-th root of q1.
    const double q1 = std::exp(-kPi * K1p / K1);
    const double q = std::pow(q1, 1.0 / n);
    // The two theta series that give the modulus back from its nome. Their exponents grow as
    // squares (0, 2, 6, 12 above and 1, 4, 9, 16 below), so for q below 1 a few terms are enough.
    double num = 0.0;
    for (int m = 0; m <= kMmax; ++m)
        num += std::pow(q, double(m * (m + 1)));
    double den = 0.0;
    for (int m = 1; m <= kMmax + 1; ++m)
        den += std::pow(q, double(m * m));
    den = 1.0 + 2.0 * den;
    // The modulus is the fourth power of the theta quotient theta2 / theta3; the factor 16 q is
    // the fourth power of the 2 q^(1/4) taken out of theta2.
    return 16.0 * q * std::pow(num / den, 4.0);
}

// Inverse of the Jacobian sn by descending Landen transformations (complex argument).
Complex arcJacSn(Complex w, double m)
{
    // The factored form keeps digits that 1 - kx * kx would lose for kx close to 1.
    auto complement = [](Complex kx) { return std::sqrt((1.0 - kx) * (1.0 + kx)); };
    const double k = std::sqrt(m);
    if (k > 1.0)
        return Complex(std::nan(""), 0.0);
    // At modulus 1 the function sn becomes tanh, so its inverse is atanh; the descent below would
    // stay at 1 and not reach zero.
    if (k == 1.0)
        return std::atanh(w);
    std::vector<double> ks{k};
    int niter = 0;
    // Each step replaces the modulus by a much smaller one, about a quarter of its square once it
    // is small: 0.1 goes to about 0.0025 and then to about 1.6e-6. The loop ends when the modulus
    // is exactly zero, and the counter bounds it.
    while (ks.back() != 0.0) {
        const double kp = std::sqrt((1.0 - ks.back()) * (1.0 + ks.back()));
        ks.push_back((1.0 - kp) / (1.0 + kp));
        if (++niter > 10)
            throw ValueError("Landen transformation not converging");
    }
    // The quarter period of the original modulus, as the product of all (1 + ks[i]) from the
    // descent times pi / 2, its value at modulus zero.
    double K = kPi / 2.0;
    for (std::size_t i = 1; i < ks.size(); ++i)
        K *= 1.0 + ks[i];
    // Carries w down through the same sequence of moduli. At modulus zero sn is the ordinary sine,
    // so asin inverts it; u is then measured in quarter periods and K scales it back.
    Complex wn = w;
    for (std::size_t i = 0; i + 1 < ks.size(); ++i)
        wn = 2.0 * wn / ((1.0 + ks[i + 1]) * (1.0 + complement(ks[i] * wn)));
    const Complex u = 2.0 / kPi * std::asin(wn);
    return K * u;
}

// Real inverse of the Jacobian sc with the complementary modulus.
double arcJacSc1(double w, double m)
{
    // By Jacobi's imaginary transformation, sn(i z, m) = i sc(z, 1 - m), so feeding i w to
    // arcJacSn gives i z. A real part beyond rounding means that no such z was found, and the
    // design is given up.
    const Complex z = arcJacSn(Complex(0.0, w), m);
    if (std::abs(z.real()) > 1e-14)
        throw ValueError("Cannot design a filter with given rp and rs values.");
    return z.imag();
}

// --- Bessel prototype: polynomial zeros and normalisation -------------------------

// Complex numbers in quadruple precision: the zeros of high-order Bessel
// polynomials are ill-conditioned in the monomial basis, so the iteration runs with
// 113-bit significands (GCC's __float128: plain arithmetic only).
struct Quad {
    using Q = __float128;
    // Real and imaginary parts start at zero, so a default Quad can serve as the start of a sum.
    // The one-argument constructor turns a real number into a complex one.
    Q re = 0, im = 0;
    Quad() = default;
    Quad(Q r, Q i = 0) : re(r), im(i) {}
    friend Quad operator+(Quad a, Quad b) { return {a.re + b.re, a.im + b.im}; }
    friend Quad operator-(Quad a, Quad b) { return {a.re - b.re, a.im - b.im}; }
    friend Quad operator*(Quad a, Quad b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
    friend Quad operator/(Quad a, Quad b)
    {
        // Multiplies by the conjugate of b and divides by its squared magnitude, so b must not be
        // zero.
        const Q d = b.re * b.re + b.im * b.im;
        return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
    }
    // Max-norm magnitude: enough for convergence tests.
    double size() const { return std::max(std::abs(double(re)), std::abs(double(im))); }
    bool isZero() const { return re == 0 && im == 0; }
};

// Pairs of quadruple-precision numbers (about 226 bits), for the last Newton steps on
// each zero: above order 40 or so even 113 bits leave the zeros of the polynomial
// inexact in their last digits, and by order 45 worse than 1e-12.
struct Dq {
    using Q = __float128;
    // The number is the unevaluated sum hi + lo, where lo holds what rounding cut off from hi. The
    // operators renormalise their results so that lo stays small against hi.
    Q hi = 0, lo = 0;
    Dq() = default;
    Dq(Q h, Q l = 0) : hi(h), lo(l) {}
    static Dq twoSum(Q a, Q b)
    {
        // Recovers the rounding error of a + b exactly, whichever operand is larger. This rests on
        // strict evaluation order: algebraic simplification by the compiler would reduce the error
        // term to zero.
        const Q s = a + b, bb = s - a;
        return {s, (a - (s - bb)) + (b - bb)};
    }
    static Dq quickTwoSum(Q a, Q b)
    {
        // The shorter form needs a to be at least as large as b in magnitude, which holds for its
        // uses here, where b is a correction to a.
        const Q s = a + b;
        return {s, b - (s - a)};
    }
    static void split(Q a, Q &h, Q &l)
    {
        // Veltkamp's splitting: the factor 2^57 + 1 cuts the 113-bit significand into two halves,
        // short enough for the partial products in twoProd to be exact.
        const Q t = (Q(std::uint64_t(1) << 57) + Q(1)) * a;
        h = t - (t - a);
        l = a - h;
    }
    static Dq twoProd(Q a, Q b)
    {
        Q ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        // p is the rounded product and the second member its rounding error, summed from the
        // partial products with the largest first so that the subtraction of p cancels exactly.
        const Q p = a * b;
        return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
    }
    friend Dq operator+(Dq a, Dq b)
    {
        // The high parts are added with their exact error; the low parts join that error in plain
        // arithmetic, and quickTwoSum restores the hi and lo split.
        Dq s = twoSum(a.hi, b.hi);
        return quickTwoSum(s.hi, s.lo + a.lo + b.lo);
    }
    friend Dq operator-(Dq a) { return {-a.hi, -a.lo}; }
    friend Dq operator-(Dq a, Dq b) { return a + (-b); }
    friend Dq operator*(Dq a, Dq b)
    {
        // The product of the two low parts is left out, as it falls below the precision of the
        // result.
        Dq p = twoProd(a.hi, b.hi);
        return quickTwoSum(p.hi, p.lo + a.hi * b.lo + a.lo * b.hi);
    }
    friend Dq operator/(Dq a, Dq b)
    {
        // Long division in three digits, each a full Quad quotient: q1 is the first estimate, q2
        // divides what q1 left over, and the last term divides what remains after that.
        const Q q1 = a.hi / b.hi;
        const Dq r1 = a - b * Dq(q1);
        const Q q2 = r1.hi / b.hi;
        const Dq r2 = r1 - b * Dq(q2);
        return Dq(q1) + Dq(q2) + Dq(r2.hi / b.hi);
    }
};

// The complex type for the final Newton steps. It has no constructors, so it is brace-initialised
// from two Dq parts, and it offers just the operators that reverseBesselAt and the step s - v / d
// use.
struct DqComplex {
    Dq re, im;
    friend DqComplex operator+(const DqComplex &a, const DqComplex &b) { return {a.re + b.re, a.im + b.im}; }
    friend DqComplex operator-(const DqComplex &a, const DqComplex &b) { return {a.re - b.re, a.im - b.im}; }
    friend DqComplex operator*(const DqComplex &a, const DqComplex &b)
    {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    // Real times complex, so that the factor 2m - 1 of the recurrence costs two products and not a
    // full complex multiplication.
    friend DqComplex operator*(Dq k, const DqComplex &a) { return {k * a.re, k * a.im}; }
    friend DqComplex operator/(const DqComplex &a, const DqComplex &b)
    {
        const Dq d = b.re * b.re + b.im * b.im;
        return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
    }
};

// theta_n(s) and its derivative by the three-term recurrence
// theta_m = (2m - 1) theta_{m-1} + s^2 theta_{m-2}.
template <typename C, typename R>
void reverseBesselAt(int n, const C &s, const C &one, C &v, C &d)
{
    // Needs n >= 1, as the loop does not run for n = 0 and theta_1 would come back; besselap
    // handles order 0 before it gets here. For n = 2 the result is 3(s + 1) + s^2 = s^2 + 3s + 3
    // with derivative 2s + 3.
    C a = one, b = s + one;   // theta_0, theta_1
    C da{}, db = one;         // their derivatives
    const C s2 = s * s, twoS = s + s;
    for (int m = 2; m <= n; ++m) {
        const R k(2 * m - 1);
        const C next = k * b + s2 * a;
        // The product rule applied to the recurrence. It reads a, b and their derivatives of the
        // previous round, so the shift to the next pair must come after it.
        const C dnext = k * db + twoS * a + s2 * da;
        a = b;
        b = next;
        da = db;
        db = dnext;
    }
    v = b;
    d = db;
}

// Poles of the delay-normalised Bessel filter: the zeros of the reverse Bessel
// polynomial theta_n(s) = sum_j c_j s^j with c_j = (2n - j)! / (2^(n - j) j! (n - j)!),
// found by the Aberth-Ehrlich iteration in quadruple precision, finished by Newton's
// steps in double-quadruple precision, then made exactly conjugate-symmetric.
std::vector<Complex> besselPoles(int n)
{
    auto eval = [&](Quad s, Quad &v, Quad &d) { reverseBesselAt<Quad, Quad>(n, s, Quad(1), v, d); };
    // Start from Campos and Calderon's asymptotic zeros of y_n (the poles are their
    // reciprocals): close enough for the iteration to converge at every order.
    std::vector<Quad> x(static_cast<std::size_t>(n));
    const double nn = n;
    // The common denominator of the asymptotic coefficients. It is zero for n = 1, since 2 + 1 *
    // (-3 + 1) = 0, and nonzero for the larger orders.
    const double sDen = nn * nn * (2.0 + nn * nn * (-3.0 + nn));
    const double b3 = (16.0 - 8.0 * nn) / sDen;
    const double b2 = (-24.0 + nn * (-12.0 + 12.0 * nn)) / sDen;
    const double b1 = (8.0 + nn * (24.0 + nn * (-12.0 - 2.0 * nn))) / sDen;
    const double b0 = nn * (-6.0 + nn * nn * (5.0 - nn)) / sDen;
    const double r = nn * nn * (2.0 + nn);
    const double a1 = (-6.0 - 6.0 * nn) / r, a2 = 6.0 / r;
    for (int k = 1; k <= n; ++k) {
        // Order 1 takes its one zero, -1, directly because the fitted coefficients divide by zero
        // there. The others follow a curve with real part quadratic and imaginary part cubic in k.
        const Complex zero = n == 1 ? Complex(-1.0) : Complex(k * (a1 + a2 * k), b0 + k * (b1 + k * (b2 + k * b3)));
        const Complex pole = 1.0 / zero;
        x[std::size_t(k - 1)] = Quad(pole.real(), pole.imag());
    }
    // Tracks the smallest change so far and the sweep that reached it: four sweeps in a row
    // without a smaller change end the iteration.
    double best = std::numeric_limits<double>::infinity();
    int lastBest = 0;
    for (int iter = 0; iter < 500; ++iter) {
        double change = 0.0;
        for (int k = 0; k < n; ++k) {
            Quad v, d;
            eval(x[std::size_t(k)], v, d);
            // An estimate that already is an exact zero stays put; its Newton ratio would be zero
            // in any case.
            if (v.isZero())
                continue;
            const Quad ratio = v / d;
            // The Aberth correction: reciprocal distances to the other estimates act as a
            // repulsion, which keeps two estimates from settling on the same zero. A plain Newton
            // step would lack this.
            Quad sum;
            for (int j = 0; j < n; ++j)
                if (j != k)
                    sum = sum + Quad(1) / (x[std::size_t(k)] - x[std::size_t(j)]);
            const Quad step = ratio / (Quad(1) - ratio * sum);
            // Updated in place, so the estimates later in the same sweep already use the new
            // position.
            x[std::size_t(k)] = x[std::size_t(k)] - step;
            change = std::max(change, step.size() / x[std::size_t(k)].size());
        }
        // Done at full precision, or once the steps stop shrinking (rounding floor):
        // the Newton steps below finish the zeros.
        if (change < 1e-28)
            break;
        if (change < best) {
            best = change;
            lastBest = iter;
        } else if (iter - lastBest > 3) {
            break;
        }
    }
    // Newton's steps in twice that precision take each zero to its last digit.
    const DqComplex one{Dq(1), Dq(0)};
    // By now the estimates are separated and close to their zeros, so each is refined by itself
    // without the repulsion term.
    for (Quad &z : x) {
        DqComplex s{Dq(z.re), Dq(z.im)};
        for (int step = 0; step < 3; ++step) {
            DqComplex v, d;
            reverseBesselAt<DqComplex, Dq>(n, s, one, v, d);
            // A vanishing derivative would make the step infinite or NaN.
            if (d.re.hi == 0 && d.im.hi == 0)
                break;
            s = s - v / d;
        }
        // A refined value that is not finite is dropped, which leaves the estimate of the Aberth
        // iteration in place.
        if (std::isfinite(double(s.re.hi)) && std::isfinite(double(s.im.hi)))
            z = Quad(s.re.hi + s.re.lo, s.im.hi + s.im.lo);
    }
    // Order by imaginary part so that x[i] and x[n-1-i] are conjugates, then average.
    std::sort(x.begin(), x.end(), [](const Quad &a, const Quad &b) { return a.im > b.im; });
    std::vector<Complex> poles(x.size());
    // For odd n the middle element is its own partner, so its imaginary part becomes (a.im - a.im)
    // / 2 = 0 exactly. The section pairing depends on this, because isReal tests for an exact
    // zero.
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Quad &a = x[i], &b = x[x.size() - 1 - i];
        poles[i] = Complex(double((a.re + b.re) / 2), double((a.im - b.im) / 2));
    }
    // The reciprocals of the poles (the zeros of y_n) sum to -1.
    Complex sum(0.0);
    // A check independent of the iteration: for n = 2 the polynomial s^2 + 3s + 3 has reciprocal
    // roots that sum to -3 / 3 = -1. A doubled or missed zero would upset the sum.
    for (const Complex &p : poles)
        sum += 1.0 / p;
    if (std::abs(sum + 1.0) > 1e-12)
        throw ValueError("Generated Bessel zeros are inaccurate");
    return poles;
}

// Angular frequency where the magnitude response k / prod(jw - p) drops to 1/sqrt(2).
double besselNormFactor(const std::vector<Complex> &p, double k)
{
    // The callers' k is the constant term of the denominator, so the gain starts at 1 for w = 0
    // and there is a crossing to bracket.
    auto gain = [&](double w) {
        Complex d(1.0);
        for (const Complex &pole : p)
            d *= Complex(0.0, w) - pole;
        return std::abs(k / d);
    };
    const double target = 1.0 / std::sqrt(2.0);
    double lo = 0.0, hi = 1.5;
    // Doubles the upper end until the gain there is at or below the target. The bisection then
    // keeps the gain above the target at lo and not above it at hi.
    while (gain(hi) > target)
        hi *= 2.0;
    for (int i = 0; i < 200 && hi - lo > 1e-16 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (gain(mid) > target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// --- second-order section pairing ---------------------------------------------------

bool isReal(const Complex &c) { return c.imag() == 0.0; }

// Splits into one member of each conjugate pair (positive imaginary part, averaged
// with its partner) and the real values, both sorted as SciPy's _cplxreal does.
void cplxreal(std::vector<Complex> z, std::vector<Complex> &zc, std::vector<double> &zr)
{
    zc.clear();
    zr.clear();
    if (z.empty())
        return;
    // About 2.2e-14, used relative to the magnitude of each root.
    const double tol = 100.0 * std::numeric_limits<double>::epsilon();
    std::stable_sort(z.begin(), z.end(), [](const Complex &a, const Complex &b) {
        if (a.real() != b.real())
            return a.real() < b.real();
        return std::abs(a.imag()) < std::abs(b.imag());
    });
    std::vector<Complex> zp, zn;
    for (const Complex &c : z) {
        // Values whose imaginary part is rounding noise become real. An exact zero passes too,
        // since the test reads 0 <= 0; hence the <= and not <.
        if (std::abs(c.imag()) <= tol * std::abs(c))
            zr.push_back(c.real());
        else if (c.imag() > 0)
            zp.push_back(c);
        else
            zn.push_back(c);
    }
    if (zp.size() != zn.size())
        throw ValueError("Array contains complex value with no matching conjugate.");
    // Runs of (nearly) equal real parts are ordered by the size of the imaginary part.
    std::size_t start = 0;
    // Rounding can order the two halves of nearly equal pairs differently when real parts decide.
    // Sorting each run by imaginary size in both lists makes zp[i] and zn[i] partners again.
    while (start < zp.size()) {
        std::size_t stop = start + 1;
        while (stop < zp.size() && zp[stop].real() - zp[stop - 1].real() <= tol * std::abs(zp[stop - 1]))
            ++stop;
        auto byImag = [](const Complex &a, const Complex &b) { return std::abs(a.imag()) < std::abs(b.imag()); };
        std::stable_sort(zp.begin() + long(start), zp.begin() + long(stop), byImag);
        std::stable_sort(zn.begin() + long(start), zn.begin() + long(stop), byImag);
        start = stop;
    }
    // Equal counts alone do not prove that the roots are paired, so each pair is compared before
    // it is averaged.
    for (std::size_t i = 0; i < zp.size(); ++i) {
        if (std::abs(zp[i] - std::conj(zn[i])) > tol * std::abs(zn[i]))
            throw ValueError("Array contains complex value with no matching conjugate.");
        zc.push_back((zp[i] + std::conj(zn[i])) / 2.0);
    }
}

// Which kind of root nearestIdx may return; Any takes the nearest whatever its kind.
enum class Which { Real, Complex, Any };

// Index of the element of `from` nearest to `to`, restricted to real or complex ones.
std::size_t nearestIdx(const std::vector<Complex> &from, Complex to, Which which)
{
    // Sorts indices by distance and takes the first of the wanted kind. The stable sort lets the
    // lower index win ties, so the pairing is reproducible; a list without a suitable root ends in
    // the error below.
    std::vector<std::size_t> order(from.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(from[a] - to) < std::abs(from[b] - to);
    });
    for (std::size_t idx : order) {
        if (which == Which::Any)
            return idx;
        if ((which == Which::Real) == isReal(from[idx]))
            return idx;
    }
    throw ValueError("no matching zero for second-order section pairing");
}

// Needs at most two roots on each side, either both real or a conjugate pair, as just the real
// parts of the coefficients are kept. Coefficients are right-aligned in their three places: one
// zero z1 gives 0, 1, -z1 and no zero gives 0, 0, 1.
Section singleSection(const std::vector<Complex> &z, const std::vector<Complex> &p)
{
    Section s{0, 0, 0, 0, 0, 0};
    const std::vector<Complex> b = poly(z), a = poly(p);
    for (std::size_t i = 0; i < b.size(); ++i)
        s[3 - b.size() + i] = b[i].real();
    for (std::size_t i = 0; i < a.size(); ++i)
        s[6 - a.size() + i] = a[i].real();
    return s;
}

// Removes an element and returns it, keeping the order of the rest. Indices found before the call
// no longer fit the list afterwards.
template <class T>
T takeAt(std::vector<T> &v, std::size_t idx)
{
    T out = v[idx];
    v.erase(v.begin() + long(idx));
    return out;
}

} // namespace

// --- special functions ------------------------------------------------------------

double ellipk(double m)
{
    // NaN is tested by name because every ordered comparison with it is false.
    if (std::isnan(m) || m > 1.0)
        return std::nan("");
    if (m == 1.0)
        return std::numeric_limits<double>::infinity();
    return ellipkm1(1.0 - m);
}

// Takes the complement p = 1 - m, so that a modulus very close to 1 keeps its digits; ellipdeg
// calls it this way for a small m1.
double ellipkm1(double p)
{
    if (std::isnan(p) || p < 0.0)
        return std::nan("");
    if (p == 0.0)
        return std::numeric_limits<double>::infinity();
    // K = pi / (2 AGM(1, sqrt(p)))
    double a = 1.0, b = std::sqrt(p);
    for (int i = 0; i < 64 && std::abs(a - b) > 1e-16 * a; ++i) {
        // The new arithmetic mean waits in an because the geometric mean still needs the old a.
        // For p = 1 both start at 1, the loop does not run, and the result is pi / 2.
        const double an = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = an;
    }
    return kPi / (a + b);
}

// Writes sn, cn and dn into the references, all NaN for an invalid argument. Both ends of the
// modulus range have series of their own, and the middle uses the arithmetic-geometric mean.
void ellipj(double u, double m, double &sn, double &cn, double &dn)
{
    if (std::isnan(u) || std::isnan(m) || m < 0.0 || m > 1.0) {
        sn = cn = dn = std::nan("");
        return;
    }
    // For tiny m the functions are sine, cosine and 1 with a correction of first order in m.
    if (m < 1.0e-9) {
        const double t = std::sin(u), b = std::cos(u);
        const double ai = 0.25 * m * (u - t * b);
        sn = t - ai * b;
        cn = b + ai * t;
        dn = 1.0 - 0.5 * m * t * t;
        return;
    }
    // Near m = 1 the functions approach tanh and sech, corrected to first order in 1 - m. ai is
    // rescaled after sn, since cn and dn need it with the factor tanh * sech.
    if (m >= 0.9999999999) {
        double ai = 0.25 * (1.0 - m);
        const double b = std::cosh(u), t = std::tanh(u);
        const double phi = 1.0 / b;
        const double twon = b * std::sinh(u);
        sn = t + ai * (twon - u) / (b * b);
        ai *= t * phi;
        cn = phi - ai * (twon - u);
        dn = phi + ai * (twon + u);
        return;
    }
    // Arithmetic-geometric mean, then descending Landen back-substitution.
    double a[9], c[9];
    a[0] = 1.0;
    double b = std::sqrt(1.0 - m);
    c[0] = std::sqrt(m);
    double twon = 1.0;
    int i = 0;
    // Runs at least once, because m >= 1e-9 here makes c[0] at least about 3e-5. The countdown
    // below relies on that: with i = 0, --i would give -1 and the loop would go on below the
    // array.
    while (std::abs(c[i] / a[i]) > 1.11022302462515654042e-16) {
        if (i > 7)
            break;
        const double ai = a[i];
        ++i;
        c[i] = (ai - b) / 2.0;
        const double t = std::sqrt(ai * b);
        a[i] = (ai + b) / 2.0;
        b = t;
        twon *= 2.0;
    }
    // The angle at the deepest level, where the function is practically trigonometric; each round
    // of the loop then takes it one level up.
    double phi = twon * a[i] * u;
    double prev = phi;
    do {
        const double t = c[i] * std::sin(phi) / a[i];
        prev = phi;
        phi = (std::asin(t) + phi) / 2.0;
    } while (--i);
    sn = std::sin(phi);
    const double t = std::cos(phi);
    cn = t;
    // prev still holds the angle one level below the final phi, and dn follows from the difference
    // of the two.
    dn = t / std::cos(phi - prev);
}

// --- names ------------------------------------------------------------------------

BandType parseBandType(std::string_view name)
{
    const std::string s = lower(name);
    if (s == "lowpass" || s == "low" || s == "l" || s == "lp")
        return BandType::Lowpass;
    if (s == "highpass" || s == "high" || s == "h" || s == "hp")
        return BandType::Highpass;
    if (s == "bandpass" || s == "band" || s == "pass" || s == "bp" || s == "bands")
        return BandType::Bandpass;
    if (s == "bandstop" || s == "stop" || s == "bs")
        return BandType::Bandstop;
    throw ValueError("'" + std::string(name) + "' is an invalid bandtype for filter.");
}

// Maps aliases without regard to case; the error quotes the name as it was given.
FilterKind parseFilterKind(std::string_view name)
{
    const std::string s = lower(name);
    if (s == "butter" || s == "butterworth" || s == "butt")
        return FilterKind::Butter;
    if (s == "cheby1" || s == "chebyshev1" || s == "chebyshevi" || s == "cheb1")
        return FilterKind::Cheby1;
    if (s == "cheby2" || s == "chebyshev2" || s == "chebyshevii" || s == "cheb2")
        return FilterKind::Cheby2;
    if (s == "ellip" || s == "elliptic" || s == "cauer")
        return FilterKind::Ellip;
    // A plain "bessel" selects the phase normalisation.
    if (s == "bessel" || s == "bessel_phase")
        return FilterKind::BesselPhase;
    if (s == "bessel_delay")
        return FilterKind::BesselDelay;
    if (s == "bessel_mag")
        return FilterKind::BesselMag;
    throw ValueError("'" + std::string(name) + "' is not a valid basic IIR filter.");
}

// --- prototypes -------------------------------------------------------------------

Zpk buttap(int n)
{
    checkOrder(n);
    Zpk f;
    // Steps of 2 give n poles evenly spaced on the left half of the unit circle. For n = 2, m = -1
    // and 1 give -0.707 +/- 0.707i; an odd n includes m = 0, the real pole -1.
    for (int m = -n + 1; m < n; m += 2)
        f.p.push_back(-std::exp(Complex(0.0, kPi * m / (2.0 * n))));
    f.k = 1.0;
    return f;
}

Zpk cheb1ap(int n, double rp)
{
    checkOrder(n);
    Zpk f;
    if (n == 0) {
        f.k = std::pow(10.0, -rp / 20.0);
        return f;
    }
    // The ripple in decibels as a factor on the squared response: the gain dips to 1 / sqrt(1 +
    // eps^2) in the passband. rp = 3 gives eps of about 0.998.
    const double eps = std::sqrt(std::pow(10.0, 0.1 * rp) - 1.0);
    const double mu = 1.0 / n * std::asinh(1.0 / eps);
    for (int m = -n + 1; m < n; m += 2) {
        const double theta = kPi * m / (2.0 * n);
        f.p.push_back(-std::sinh(Complex(mu, theta)));
    }
    f.k = prodNeg(f.p).real();
    // An even order starts at the bottom of the ripple at zero frequency, an odd one at its top,
    // so the even gain is lowered by rp decibels.
    if (n % 2 == 0)
        f.k /= std::sqrt(1.0 + eps * eps);
    return f;
}

// The inverse Chebyshev prototype: flat passband, ripple in the stopband, hence zeros on the
// imaginary axis.
Zpk cheb2ap(int n, double rs)
{
    checkOrder(n);
    Zpk f;
    if (n == 0) {
        f.k = 1.0;
        return f;
    }
    const double de = 1.0 / std::sqrt(std::pow(10.0, 0.1 * rs) - 1.0);
    const double mu = std::asinh(1.0 / de) / n;
    std::vector<int> ms;
    // An odd order skips m = 0, whose sine is zero and whose filter zero lies at infinity: n = 3
    // uses -2 and 2 and so has two zeros for three poles.
    if (n % 2) {
        for (int m = -n + 1; m < 0; m += 2)
            ms.push_back(m);
        for (int m = 2; m < n; m += 2)
            ms.push_back(m);
    } else {
        for (int m = -n + 1; m < n; m += 2)
            ms.push_back(m);
    }
    for (int m : ms)
        f.z.push_back(-std::conj(Complex(0.0, 1.0) / std::sin(m * kPi / (2.0 * n))));
    for (int m = -n + 1; m < n; m += 2) {
        const Complex b = -std::exp(Complex(0.0, kPi * m / (2.0 * n)));
        // Stretches the Butterworth circle into an ellipse, and the reciprocal then swaps passband
        // and stopband.
        const Complex warped(std::sinh(mu) * b.real(), std::cosh(mu) * b.imag());
        f.p.push_back(1.0 / warped);
    }
    // Makes the gain at zero frequency exactly 1 up to rounding.
    f.k = (prodNeg(f.p) / prodNeg(f.z)).real();
    return f;
}

Zpk ellipap(int n, double rp, double rs)
{
    checkOrder(n);
    Zpk f;
    if (n == 0) {
        f.k = std::pow(10.0, -rp / 20.0);
        return f;
    }
    // A single pole at -1 / eps without zeros; it needs no elliptic functions and rs has no
    // influence.
    if (n == 1) {
        const double p = -std::sqrt(1.0 / pow10m1(0.1 * rp));
        f.p.push_back(p);
        f.k = -p;
        return f;
    }
    const double epsSq = pow10m1(0.1 * rp);
    const double eps = std::sqrt(epsSq);
    // The ratio of passband to stopband ripple. If it underflows or is zero, its complementary
    // quarter period is infinite and the degree equation has no usable answer.
    const double ck1Sq = epsSq / pow10m1(0.1 * rs);
    if (ck1Sq == 0.0)
        throw ValueError("Cannot design a filter with given rp and rs values.");
    const double val0 = ellipk(ck1Sq);
    const double m = ellipdeg(n, ck1Sq);
    const double capk = ellipk(m);

    std::vector<double> s, c, d;
    // Samples the functions at j K / n, with j = 0, 2 for n = 3 and j = 1, 3 for n = 4; the
    // remaining roots come as conjugates.
    for (int j = 1 - n % 2; j < n; j += 2) {
        double sn, cn, dn;
        ellipj(j * capk / n, m, sn, cn, dn);
        s.push_back(sn);
        c.push_back(cn);
        d.push_back(dn);
    }
    std::vector<Complex> zs;
    // j = 0 has sn = 0, a zero at infinity, which is left out.
    for (double sn : s)
        if (std::abs(sn) > kEpsilon)
            zs.push_back(Complex(0.0, 1.0 / (std::sqrt(m) * sn)));
    f.z = zs;
    for (const Complex &zz : zs)
        f.z.push_back(std::conj(zz));

    // r is measured in the modulus of the ripple ratio; v0 rescales it by the quarter periods to
    // the design modulus and fixes how far the poles lie from the imaginary axis.
    const double r = arcJacSc1(1.0 / eps, ck1Sq);
    const double v0 = capk * r / (n * val0);
    double sv, cv, dv;
    ellipj(v0, 1.0 - m, sv, cv, dv);
    std::vector<Complex> p;
    for (std::size_t i = 0; i < s.size(); ++i)
        p.push_back(-(Complex(c[i] * d[i] * sv * cv, s[i] * dv)) / (1.0 - (d[i] * sv) * (d[i] * sv)));
    f.p = p;
    // With odd order one computed pole is real and must not be doubled. It is recognised by its
    // imaginary part relative to the size of all poles: n = 3 has two computed poles, and one
    // conjugate makes three.
    if (n % 2) {
        double norm = 0.0;
        for (const Complex &x : p)
            norm += std::norm(x);
        norm = std::sqrt(norm);
        for (const Complex &x : p)
            if (std::abs(x.imag()) > kEpsilon * norm)
                f.p.push_back(std::conj(x));
    } else {
        for (const Complex &x : p)
            f.p.push_back(std::conj(x));
    }
    f.k = (prodNeg(f.p) / prodNeg(f.z)).real();
    // As in cheb1ap, an even order begins at the bottom of the ripple.
    if (n % 2 == 0)
        f.k /= std::sqrt(1.0 + epsSq);
    return f;
}

Zpk besselap(int n, std::string_view norm)
{
    checkOrder(n);
    const std::string nm = lower(norm);
    if (nm != "phase" && nm != "delay" && nm != "mag")
        throw ValueError("normalization not understood");
    Zpk f;
    if (n == 0) {
        f.k = 1.0;
        return f;
    }
    f.p = besselPoles(n);
    // a_last = (2n)! / (n! 2^n), the constant term of the reverse Bessel polynomial.
    double aLast = 1.0;
    double log10ALast = 0.0;
    // Builds the constant as a product of i / 2 for i from n + 1 to 2n: n = 2 gives 1.5 * 2 = 3,
    // the constant term of s^2 + 3s + 3.
    for (int i = n + 1; i <= 2 * n; ++i) {
        aLast *= i / 2.0;
        log10ALast += std::log10(i / 2.0);
    }
    if (nm == "delay" || nm == "mag") {
        f.k = aLast;
        if (nm == "mag") {
            // Dividing the poles by the measured frequency puts the -3 dB point at 1; the gain
            // shrinks by factor^n to keep unity at zero frequency.
            const double factor = besselNormFactor(f.p, f.k);
            for (Complex &x : f.p)
                x /= factor;
            f.k = std::pow(factor, -n) * aLast;
        }
    } else {
        // Scales the poles so that their negated product is 1, hence gain 1. The root comes from
        // the logarithm, which stays in range where aLast itself would overflow.
        const double scale = std::pow(10.0, -log10ALast / n);
        for (Complex &x : f.p)
            x *= scale;
        f.k = 1.0;
    }
    return f;
}

// --- transformations --------------------------------------------------------------

Zpk lp2lp_zpk(const Zpk &f, double wo)
{
    const int degree = relativeDegree(f);
    Zpk out;
    for (const Complex &x : f.z) out.z.push_back(wo * x);
    for (const Complex &x : f.p) out.p.push_back(wo * x);
    // Scaling the roots alone would change the gain by wo^-degree; a pole at -1 with wo = 3
    // becomes 3 / (s + 3).
    out.k = f.k * std::pow(wo, degree);
    return out;
}

// Substitutes wo / s for s. Zeros at infinity land at the origin, and the lowpass gain at zero
// frequency becomes the highpass gain at high frequency.
Zpk lp2hp_zpk(const Zpk &f, double wo)
{
    const int degree = relativeDegree(f);
    Zpk out;
    for (const Complex &x : f.z) out.z.push_back(wo / x);
    for (const Complex &x : f.p) out.p.push_back(wo / x);
    for (int i = 0; i < degree; ++i) out.z.push_back(0.0);
    out.k = f.k * (prodNeg(f.z) / prodNeg(f.p)).real();
    return out;
}

// Each root becomes two, so the order doubles. They solve s^2 - x bw s + wo^2 = 0; of the zeros at
// infinity, half go to the origin and the rest stay there.
Zpk lp2bp_zpk(const Zpk &f, double wo, double bw)
{
    const int degree = relativeDegree(f);
    Zpk out;
    auto split = [&](const std::vector<Complex> &in, std::vector<Complex> &dst) {
        std::vector<Complex> lp, plus, minus;
        for (const Complex &x : in) lp.push_back(x * bw / 2.0);
        for (const Complex &x : lp) {
            const Complex r = std::sqrt(x * x - wo * wo);
            plus.push_back(x + r);
            minus.push_back(x - r);
        }
        dst.insert(dst.end(), plus.begin(), plus.end());
        dst.insert(dst.end(), minus.begin(), minus.end());
    };
    split(f.z, out.z);
    split(f.p, out.p);
    for (int i = 0; i < degree; ++i) out.z.push_back(0.0);
    out.k = f.k * std::pow(bw, degree);
    return out;
}

// The bandpass substitution inverted: bw / 2 is divided by each root. Zeros at infinity become
// pairs at +/- i wo, which null the response at the centre.
Zpk lp2bs_zpk(const Zpk &f, double wo, double bw)
{
    const int degree = relativeDegree(f);
    Zpk out;
    auto split = [&](const std::vector<Complex> &in, std::vector<Complex> &dst) {
        std::vector<Complex> hp, plus, minus;
        for (const Complex &x : in) hp.push_back((bw / 2.0) / x);
        for (const Complex &x : hp) {
            const Complex r = std::sqrt(x * x - wo * wo);
            plus.push_back(x + r);
            minus.push_back(x - r);
        }
        dst.insert(dst.end(), plus.begin(), plus.end());
        dst.insert(dst.end(), minus.begin(), minus.end());
    };
    split(f.z, out.z);
    split(f.p, out.p);
    for (int i = 0; i < degree; ++i) out.z.push_back(Complex(0.0, wo));
    for (int i = 0; i < degree; ++i) out.z.push_back(Complex(0.0, -wo));
    out.k = f.k * (prodNeg(f.z) / prodNeg(f.p)).real();
    return out;
}

// Maps s to z = (2 fs + s) / (2 fs - s). Zeros at infinity land at z = -1, the Nyquist frequency,
// so the result has as many zeros as poles.
Zpk bilinear_zpk(const Zpk &f, double fs)
{
    const int degree = relativeDegree(f);
    const double fs2 = 2.0 * fs;
    Zpk out;
    for (const Complex &x : f.z) out.z.push_back((fs2 + x) / (fs2 - x));
    for (const Complex &x : f.p) out.p.push_back((fs2 + x) / (fs2 - x));
    for (int i = 0; i < degree; ++i) out.z.push_back(-1.0);
    const Complex num = prodOf(f.z, [&](const Complex &x) { return fs2 - x; });
    const Complex den = prodOf(f.p, [&](const Complex &x) { return fs2 - x; });
    out.k = f.k * (num / den).real();
    return out;
}

// --- conversions ------------------------------------------------------------------

std::vector<Complex> poly(std::span<const Complex> roots)
{
    // Multiplies in one factor (x - r) at a time, highest power first: roots 1 and 2 go from 1 to
    // 1, -1 and then 1, -3, 2. No roots give the constant 1.
    std::vector<Complex> a{Complex(1.0)};
    for (const Complex &r : roots) {
        std::vector<Complex> next(a.size() + 1, Complex(0.0));
        for (std::size_t i = 0; i < a.size(); ++i) {
            next[i] += a[i];
            next[i + 1] -= a[i] * r;
        }
        a.swap(next);
    }
    return a;
}

// The gain goes into the numerator, so a[0] stays 1. Imaginary parts are dropped, so complex roots
// must come in conjugate pairs.
Ba zpk2tf(const Zpk &f)
{
    Ba out;
    for (const Complex &c : poly(f.z)) out.b.push_back(f.k * c.real());
    for (const Complex &c : poly(f.p)) out.a.push_back(c.real());
    return out;
}

Sos zpk2sos(const Zpk &f, std::string_view pairingName, bool analog)
{
    std::string pairing = lower(pairingName);
    if (pairing.empty())
        pairing = analog ? "minimal" : "nearest";
    if (pairing != "nearest" && pairing != "keep_odd" && pairing != "minimal")
        throw ValueError("pairing must be one of nearest, keep_odd, minimal, not " + pairing);
    if (analog && pairing != "minimal")
        throw ValueError("for analog zpk2sos conversion, pairing must be 'minimal'");
    // A pure gain sits in the constant coefficient, which is the first place for powers of 1/z and
    // the last for powers of s.
    if (f.z.empty() && f.p.empty()) {
        if (!analog)
            return {Section{f.k, 0.0, 0.0, 1.0, 0.0, 0.0}};
        return {Section{0.0, 0.0, f.k, 0.0, 0.0, 1.0}};
    }
    std::vector<Complex> z0 = f.z, p0 = f.p;
    std::size_t nSections;
    if (pairing != "minimal") {
        while (p0.size() < z0.size()) p0.push_back(0.0);
        while (z0.size() < p0.size()) z0.push_back(0.0);
        nSections = (std::max(p0.size(), z0.size()) + 1) / 2;
        // An odd count under "nearest" gets one more pole and zero at the origin, which cancel: 5
        // poles become 6 and fill three sections. "keep_odd" leaves the odd pole to a first-order
        // section.
        if (p0.size() % 2 == 1 && pairing == "nearest") {
            p0.push_back(0.0);
            z0.push_back(0.0);
        }
    } else {
        if (p0.size() < z0.size())
            throw ValueError("for analog zpk2sos conversion, must have len(p)>=len(z)");
        nSections = (p0.size() + 1) / 2;
    }
    // One member of each conjugate pair, then the real values.
    std::vector<Complex> z, p;
    {
        // From here one entry stands for a whole conjugate pair, so the sizes of z and p count
        // pairs once. cplxreal empties c and r on entry, which lets both be reused.
        std::vector<Complex> c;
        std::vector<double> r;
        cplxreal(z0, c, r);
        z = c;
        for (double x : r) z.push_back(x);
        cplxreal(p0, c, r);
        p = c;
        for (double x : r) p.push_back(x);
    }
    // Finds the pole nearest the stability boundary, the imaginary axis for analog and the unit
    // circle for digital filters. idx must not be empty.
    auto worst = [&](const std::vector<Complex> &v, const std::vector<std::size_t> &idx) {
        std::size_t best = idx.front();
        double bestVal = std::numeric_limits<double>::infinity();
        for (std::size_t i : idx) {
            const double val = analog ? std::abs(v[i].real()) : std::abs(1.0 - std::abs(v[i]));
            if (val < bestVal) { bestVal = val; best = i; }
        }
        return best;
    };
    auto allIdx = [](const std::vector<Complex> &v) {
        std::vector<std::size_t> idx(v.size());
        std::iota(idx.begin(), idx.end(), 0);
        return idx;
    };
    auto countReal = [](const std::vector<Complex> &v) {
        return std::count_if(v.begin(), v.end(), [](const Complex &c) { return isReal(c); });
    };

    Sos sos(nSections, Section{0, 0, 0, 0, 0, 0});
    // Filled from the back, so the sharpest poles end up in the last section.
    for (long si = long(nSections) - 1; si >= 0; --si) {
        if (p.empty())
            throw ValueError("zpk2sos: ran out of poles while pairing");
        const Complex p1 = takeAt(p, worst(p, allIdx(p)));
        if (isReal(p1) && countReal(p) == 0) {
            // The last remaining real pole.
            if (pairing != "minimal") {
                // The extra roots at the origin multiply both sides by z, which leaves a
                // first-order section in powers of 1/z.
                const Complex z1 = takeAt(z, nearestIdx(z, p1, Which::Real));
                sos[std::size_t(si)] = singleSection({z1, 0.0}, {p1, 0.0});
            } else if (!z.empty()) {
                const Complex z1 = takeAt(z, nearestIdx(z, p1, Which::Real));
                sos[std::size_t(si)] = singleSection({z1}, {p1});
            } else {
                sos[std::size_t(si)] = singleSection({}, {p1});
            }
        } else if (p.size() + 1 == z.size() && !isReal(p1) && countReal(p) == 1 && countReal(z) == 1) {
            // One real pole and one real zero left with as many poles as zeros: the
            // complex pole must take a complex zero.
            const Complex z1 = takeAt(z, nearestIdx(z, p1, Which::Complex));
            // p1 has already left p, hence the + 1 in the test. Taking the only real zero here
            // would leave it without a real partner and the last real pole without a zero.
            sos[std::size_t(si)] = singleSection({z1, std::conj(z1)}, {p1, std::conj(p1)});
        } else {
            Complex p2;
            if (isReal(p1)) {
                std::vector<std::size_t> realIdx;
                for (std::size_t i = 0; i < p.size(); ++i)
                    if (isReal(p[i])) realIdx.push_back(i);
                // realIdx is not empty here, as a real p1 without another real pole went to the
                // first branch.
                p2 = takeAt(p, worst(p, realIdx));
            } else {
                p2 = std::conj(p1);
            }
            if (!z.empty()) {
                const Complex z1 = takeAt(z, nearestIdx(z, p1, Which::Any));
                if (!isReal(z1)) {
                    sos[std::size_t(si)] = singleSection({z1, std::conj(z1)}, {p1, p2});
                } else if (!z.empty()) {
                    // A real zero needs a second real one to keep the coefficients real; a complex
                    // one brings its conjugate along.
                    const Complex z2 = takeAt(z, nearestIdx(z, p1, Which::Real));
                    sos[std::size_t(si)] = singleSection({z1, z2}, {p1, p2});
                } else {
                    sos[std::size_t(si)] = singleSection({z1}, {p1, p2});
                }
            } else {
                sos[std::size_t(si)] = singleSection({}, {p1, p2});
            }
        }
    }
    // The whole gain goes into the numerator of the first section.
    for (int i = 0; i < 3; ++i)
        sos[0][std::size_t(i)] *= f.k;
    return sos;
}

// --- design -----------------------------------------------------------------------

Zpk iirfilter_zpk(const IirDesign &design)
{
    checkOrder(design.order);
    std::vector<double> wn = design.wn;
    if (design.fs) {
        if (design.analog)
            throw ValueError("fs cannot be specified for an analog filter");
        // Rescales to the Nyquist frequency as 1: 100 Hz at a rate of 1000 becomes 0.2.
        for (double &w : wn)
            w = 2.0 * w / *design.fs;
    }
    if (wn.empty())
        throw ValueError("critical frequency Wn must be given");
    // The negated comparison also rejects NaN, as does the one for the edge order below.
    for (double w : wn)
        if (!(w > 0.0))
            throw ValueError("filter critical frequencies must be greater than 0");
    if (wn.size() > 2)
        throw ValueError("Wn must have one or two elements");
    if (wn.size() == 2 && !(wn[0] < wn[1]))
        throw ValueError("Wn[0] must be less than Wn[1]");
    if (design.rp && *design.rp < 0)
        throw ValueError("passband ripple (rp) must be positive");
    if (design.rs && *design.rs < 0)
        throw ValueError("stopband attenuation (rs) must be positive");

    Zpk proto;
    switch (design.kind) {
    case FilterKind::Butter: proto = buttap(design.order); break;
    case FilterKind::BesselPhase: proto = besselap(design.order, "phase"); break;
    case FilterKind::BesselDelay: proto = besselap(design.order, "delay"); break;
    case FilterKind::BesselMag: proto = besselap(design.order, "mag"); break;
    case FilterKind::Cheby1:
        if (!design.rp)
            throw ValueError("passband ripple (rp) must be provided to design a Chebyshev I filter.");
        proto = cheb1ap(design.order, *design.rp);
        break;
    case FilterKind::Cheby2:
        if (!design.rs)
            throw ValueError("stopband attenuation (rs) must be provided to design an Chebyshev II filter.");
        proto = cheb2ap(design.order, *design.rs);
        break;
    case FilterKind::Ellip:
        if (!design.rs || !design.rp)
            throw ValueError("Both rp and rs must be provided to design an elliptic filter.");
        proto = ellipap(design.order, *design.rp, *design.rs);
        break;
    }

    // The nominal rate that goes with frequencies scaled to a Nyquist of 1, separate from
    // design.fs. Prewarping and bilinear_zpk must use the same value.
    double fs = 2.0;
    std::vector<double> warped = wn;
    if (!design.analog) {
        for (double w : wn) {
            if (w <= 0.0 || w >= 1.0) {
                if (design.fs)
                    // SciPy's text, the rates as Python prints them (to_string gave "500.000000").
                    throw ValueError("Digital filter critical frequencies must be 0 < Wn < fs/2 (fs="
                                     + formatPyFloat(*design.fs).toStdString() + " -> fs/2="
                                     + formatPyFloat(*design.fs / 2).toStdString() + ")");
                throw ValueError("Digital filter critical frequencies must be 0 < Wn < 1");
            }
        }
        // Prewarping offsets the frequency compression of the bilinear transform: wn = 0.5 becomes
        // 4 tan(pi / 4) = 4, and s = 4i maps back to z = i, half the Nyquist frequency.
        for (std::size_t i = 0; i < wn.size(); ++i)
            warped[i] = 2.0 * fs * std::tan(kPi * wn[i] / fs);
    }

    Zpk out;
    if (design.btype == BandType::Lowpass || design.btype == BandType::Highpass) {
        if (wn.size() != 1)
            throw ValueError("Must specify a single critical frequency Wn for lowpass or highpass filter");
        out = design.btype == BandType::Lowpass ? lp2lp_zpk(proto, warped[0]) : lp2hp_zpk(proto, warped[0]);
    } else {
        if (wn.size() != 2)
            throw ValueError("Wn must specify start and stop frequencies for bandpass or bandstop filter");
        const double bw = warped[1] - warped[0];
        // The geometric mean of the warped edges, since the band transformation is symmetric on a
        // logarithmic frequency scale.
        const double wo = std::sqrt(warped[0] * warped[1]);
        out = design.btype == BandType::Bandpass ? lp2bp_zpk(proto, wo, bw) : lp2bs_zpk(proto, wo, bw);
    }
    if (!design.analog)
        out = bilinear_zpk(out, fs);
    return out;
}

Ba iirfilter_ba(const IirDesign &design)
{
    return zpk2tf(iirfilter_zpk(design));
}

Sos iirfilter_sos(const IirDesign &design)
{
    // The empty pairing name lets zpk2sos choose its default for the analog flag.
    return zpk2sos(iirfilter_zpk(design), {}, design.analog);
}

namespace {
// Leaves rp, rs and analog at the defaults of IirDesign; the ripple designs set what they need
// afterwards.
IirDesign makeDesign(int n, std::span<const double> wn, BandType btype, FilterKind kind, std::optional<double> fs)
{
    IirDesign s;
    s.order = n;
    s.wn.assign(wn.begin(), wn.end());
    s.btype = btype;
    s.kind = kind;
    s.fs = fs;
    return s;
}
} // namespace

Sos butter(int n, std::span<const double> wn, BandType btype, std::optional<double> fs)
{
    return iirfilter_sos(makeDesign(n, wn, btype, FilterKind::Butter, fs));
}

Sos cheby1(int n, double rp, std::span<const double> wn, BandType btype, std::optional<double> fs)
{
    IirDesign s = makeDesign(n, wn, btype, FilterKind::Cheby1, fs);
    s.rp = rp;
    return iirfilter_sos(s);
}

Sos cheby2(int n, double rs, std::span<const double> wn, BandType btype, std::optional<double> fs)
{
    IirDesign s = makeDesign(n, wn, btype, FilterKind::Cheby2, fs);
    s.rs = rs;
    return iirfilter_sos(s);
}

Sos ellip(int n, double rp, double rs, std::span<const double> wn, BandType btype, std::optional<double> fs)
{
    IirDesign s = makeDesign(n, wn, btype, FilterKind::Ellip, fs);
    s.rp = rp;
    s.rs = rs;
    return iirfilter_sos(s);
}

Sos bessel(int n, std::span<const double> wn, BandType btype, std::string_view norm, std::optional<double> fs)
{
    const std::string nm = lower(norm);
    FilterKind kind;
    if (nm == "phase") kind = FilterKind::BesselPhase;
    else if (nm == "delay") kind = FilterKind::BesselDelay;
    else if (nm == "mag") kind = FilterKind::BesselMag;
    else throw ValueError("normalization not understood");
    return iirfilter_sos(makeDesign(n, wn, btype, kind, fs));
}

// --- responses --------------------------------------------------------------------

std::vector<Complex> freqz(const Ba &f, std::span<const double> w)
{
    std::vector<Complex> h;
    h.reserve(w.size());
    for (double wi : w) {
        // The frequency is in radians per sample, and zp runs through the powers of 1/z that both
        // coefficient lists share.
        const Complex zm1 = std::exp(Complex(0.0, -wi));
        Complex num(0.0), den(0.0), zp(1.0);
        const std::size_t n = std::max(f.b.size(), f.a.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (i < f.b.size()) num += f.b[i] * zp;
            if (i < f.a.size()) den += f.a[i] * zp;
            zp *= zm1;
        }
        h.push_back(num / den);
    }
    return h;
}

std::vector<Complex> sosfreqz(const Sos &sos, std::span<const double> w)
{
    // Sections in cascade multiply, so the response starts at 1, which is also the result for an
    // empty cascade.
    std::vector<Complex> h(w.size(), Complex(1.0));
    for (const Section &s : sos) {
        const std::vector<Complex> hs = freqz(Ba{{s[0], s[1], s[2]}, {s[3], s[4], s[5]}}, w);
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] *= hs[i];
    }
    return h;
}

std::vector<Complex> freqs_zpk(const Zpk &f, std::span<const double> w)
{
    // Evaluates the factors directly on the imaginary axis, without expanding polynomials; w is an
    // angular frequency.
    std::vector<Complex> h;
    for (double wi : w) {
        const Complex s(0.0, wi);
        Complex num(f.k), den(1.0);
        for (const Complex &z : f.z) num *= s - z;
        for (const Complex &p : f.p) den *= s - p;
        h.push_back(num / den);
    }
    return h;
}

} // namespace velmora::dsp
