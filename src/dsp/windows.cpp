/*
 * Builds signal-processing window functions by name, either into the caller's memory or into a new
 * vector. A request goes through windowInfo, which looks the name up in a static alias table and
 * checks the parameter count. get_window_into then calls the matching builder through a function
 * pointer. Builders index their parameters and divide by expressions such as m - 1 without checks
 * of their own, so they rely on that count check and on the early return for lengths of 0 and 1.
 * Apart from the table and the name list, both built once on first use, no state is kept between
 * calls.
 */
#include "dsp/windows.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace velmora::dsp {

namespace {

constexpr double kPi = std::numbers::pi;

// Point i of numpy.linspace(a, b, n) (n >= 2): the last point is b itself.
double linspaceAt(double a, double b, std::size_t n, std::size_t i)
{
    // Returning b itself matters because a plus n - 1 rounded steps can miss b by a rounding
    // error. With n = 1 the step would divide by zero.
    return i + 1 == n ? b : a + double(i) * ((b - a) / double(n - 1));
}

// Normalized form sin(pi x) / (pi x). Zero needs its own branch because 0/0 would give NaN where
// the limit is 1.
double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double y = kPi * x;
    return std::sin(y) / y;
}

// The builders write the first `count` points (count <= m) of the symmetric window of
// length m (m >= 2) into w, point by point, so a window is built in the caller's
// memory with no array of its own length beside it.
void generalCosine(std::size_t m, std::span<const double> a, double *w, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The angle runs from -pi to pi, so the end points sum a[k] with alternating signs and the
        // middle of an odd length sums them plainly. Blackman's weights give 0.42 - 0.50 + 0.08 =
        // 0 at the ends and 1 in the middle.
        const double fac = linspaceAt(-kPi, kPi, m, i);
        double s = 0.0;
        for (std::size_t k = 0; k < a.size(); ++k)
            s += a[k] * std::cos(double(k) * fac);
        w[i] = s;
    }
}

using Builder = void (*)(std::size_t m, std::span<const double> p, double *w, std::size_t count);

// Constant 1 whatever the length, which is why the length goes unnamed; tukey also uses it for a
// taper of zero.
void boxcar(std::size_t, std::span<const double>, double *w, std::size_t count) { std::fill(w, w + count, 1.0); }

void triang(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    // Rising to the middle, then the mirror image of the rise.
    for (std::size_t i = 0; i < count; ++i) {
        // Distance from the nearer end, counted from 1, which makes the window symmetric. Length 4
        // gives 0.25, 0.75, 0.75, 0.25 and length 5 gives 1/3, 2/3, 1, 2/3, 1/3, so the ends never
        // reach zero.
        const double n = double(std::min(i, m - 1 - i) + 1);
        w[i] = m % 2 == 0 ? (2.0 * n - 1.0) / double(m) : 2.0 * n / (double(m) + 1.0);
    }
}

void parzen(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double M = double(m);
    for (std::size_t i = 0; i < count; ++i) {
        // Signed distance from the centre, which lies between two samples when m is even.
        const double n = -(M - 1.0) / 2.0 + double(i);
        const double an = std::abs(n);
        // Two cubic pieces: this one for the inner half, the other for the tails. With m = 5 the
        // distances 0, 1 and 2 give 1, 0.424 and 0.016.
        if (an <= (M - 1.0) / 4.0) {
            const double r = an / (M / 2.0);
            w[i] = 1.0 - 6.0 * r * r + 6.0 * r * r * r;
        } else {
            const double r = 1.0 - an / (M / 2.0);
            w[i] = 2.0 * r * r * r;
        }
    }
}

void bohman(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The ends are set to exact zeros because sin(pi) in floating point leaves a tiny residue.
        // The second test can only hold when count equals m, that is, for a symmetric window.
        if (i == 0 || i + 1 == m) {
            w[i] = 0.0;
            continue;
        }
        const double f = std::abs(linspaceAt(-1.0, 1.0, m, i));
        w[i] = (1.0 - f) * std::cos(kPi * f) + 1.0 / kPi * std::sin(kPi * f);
    }
}

void blackman(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double a[] = {0.42, 0.50, 0.08};
    generalCosine(m, a, w, count);
}
void nuttall(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double a[] = {0.3635819, 0.4891775, 0.1365995, 0.0106411};
    generalCosine(m, a, w, count);
}
void blackmanharris(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
    generalCosine(m, a, w, count);
}
void flattop(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double a[] = {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};
    generalCosine(m, a, w, count);
}

void bartlett(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    // The number of intervals, so both ends of the symmetric window are 0: m = 5 gives 0, 0.5, 1,
    // 0.5, 0. An even length has no sample at the peak, and m = 4 gives 0, 2/3, 2/3, 0.
    const double d = double(m) - 1.0;
    for (std::size_t n = 0; n < count; ++n)
        w[n] = double(n) <= d / 2.0 ? 2.0 * double(n) / d : 2.0 - 2.0 * double(n) / d;
}

void generalHamming(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    // The two weights sum to 1, which fixes the centre at 1 and leaves 2 * p[0] - 1 at the ends: 0
    // for hann's 0.5 and 0.08 for hamming's 0.54.
    const double a[] = {p[0], 1.0 - p[0]};
    generalCosine(m, a, w, count);
}

void hann(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double p[] = {0.5};
    generalHamming(m, p, w, count);
}

void hamming(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    const double p[] = {0.54};
    generalHamming(m, p, w, count);
}

void barthann(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n) {
        // Relative distance from the centre, 0.5 at the ends and 0 in the middle. The ends come to
        // 0.62 - 0.24 - 0.38 = 0 and the middle to 0.62 + 0.38 = 1.
        const double f = std::abs(double(n) / (double(m) - 1.0) - 0.5);
        w[n] = 0.62 - 0.48 * f + 0.38 * std::cos(2.0 * kPi * f);
    }
}

// Samples half a sine period at the midpoints of m equal steps, so the ends stay above zero; m = 2
// gives about 0.707 twice.
void cosine(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n)
        w[n] = std::sin(kPi / double(m) * (double(n) + 0.5));
}

// p: [tau] (centre in the middle).
void exponential(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    const double tau = p.empty() ? 1.0 : p[0];
    // Falls halfway between two samples for an even m, so the value 1 is then not reached.
    const double center = (double(m) - 1.0) / 2.0;
    for (std::size_t n = 0; n < count; ++n)
        w[n] = std::exp(-std::abs(double(n) - center) / tau);
}

void tukey(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    // Share of the window taken up by the two cosine tapers together. The returns for 0 or less
    // and for 1 or more also keep the divisions by alpha below away from zero.
    const double alpha = p.empty() ? 0.5 : p[0];
    if (alpha <= 0)
        return boxcar(m, {}, w, count);
    if (alpha >= 1.0)
        return hann(m, {}, w, count);
    const double M = double(m);
    // Index of the last sample in the left taper. With m = 9 and alpha = 0.5 it is 2: samples 0 to
    // 2 are 0, 0.5, 1, samples 3 to 5 keep the flat 1, and samples 6 to 8 mirror the rise.
    const long width = long(std::floor(alpha * (M - 1.0) / 2.0));
    for (long n = 0; n < long(count); ++n) {
        double v = 1.0;
        if (n <= width)
            v = 0.5 * (1.0 + std::cos(kPi * (-1.0 + 2.0 * double(n) / alpha / (M - 1.0))));
        else if (n >= long(m) - width - 1)
            v = 0.5 * (1.0 + std::cos(kPi * (-2.0 / alpha + 1.0 + 2.0 * double(n) / alpha / (M - 1.0))));
        w[std::size_t(n)] = v;
    }
}

void taylor(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    // The parameter is truncated to an int, so 4.9 counts as 4. A value of 1 leaves no cosine
    // terms and yields a window of ones.
    const int nbar = p.size() > 0 ? int(p[0]) : 4;
    const double sll = p.size() > 1 ? p[1] : 30.0;
    const double M = double(m);
    // Turns a level in decibels into an amplitude ratio; 30 gives about 31.6.
    const double B = std::pow(10.0, sll / 20.0);
    const double A = std::acosh(B) / kPi;
    const double s2 = double(nbar) * nbar / (A * A + (nbar - 0.5) * (nbar - 0.5));
    // One weight per cosine term, computed once before sampling since none depends on m. The max
    // keeps a zero or negative nbar from becoming a huge unsigned size.
    std::vector<double> Fm(static_cast<std::size_t>(std::max(nbar - 1, 0)));
    for (int mi = 0; mi < nbar - 1; ++mi) {
        const double mm = double(mi + 1) * double(mi + 1);
        double numer = (mi % 2 == 0) ? 1.0 : -1.0;
        for (int j = 1; j < nbar; ++j)
            numer *= 1.0 - mm / s2 / (A * A + (j - 0.5) * (j - 0.5));
        double denom = 2.0;
        for (int j = 1; j < nbar; ++j)
            if (j != mi + 1)
                denom *= 1.0 - mm / (double(j) * j);
        Fm[std::size_t(mi)] = numer / denom;
    }
    auto W = [&](double n) {
        double s = 0.0;
        for (int mi = 0; mi < nbar - 1; ++mi)
            s += Fm[std::size_t(mi)] * std::cos(2.0 * kPi * (mi + 1) * (n - M / 2.0 + 0.5) / M);
        return 1.0 + 2.0 * s;
    };
    // W at the exact centre, where every cosine is 1; dividing by it makes the peak 1. An even m
    // has no sample there.
    const double scale = 1.0 / W((M - 1.0) / 2.0);
    for (std::size_t n = 0; n < count; ++n)
        w[n] = W(double(n)) * scale;
}

void lanczos(std::size_t m, std::span<const double>, double *w, std::size_t count)
{
    // sinc(2n / (M - 1) - 1) from the middle on, its mirror image before (1 in the
    // middle of an odd length).
    const double M = double(m);
    // First index computed directly. For m = 5 it is 3, so index 2 is the middle and 0 and 1
    // mirror 4 and 3; for m = 4 it is 2, and no sample is the middle.
    const std::size_t start = m % 2 == 0 ? m / 2 : (m + 1) / 2;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= start)
            w[i] = sinc(2.0 * double(i) / (M - 1.0) - 1.0);
        else if (m % 2 == 1 && i == m - start)
            w[i] = 1.0;
        else
            w[i] = sinc(2.0 * double(m - 1 - i) / (M - 1.0) - 1.0);
    }
}

void kaiser(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    const double beta = p[0];
    const double alpha = (double(m) - 1.0) / 2.0;
    const double denom = bessel_i0(beta);
    for (std::size_t n = 0; n < count; ++n) {
        // Runs from -1 to 1 over the symmetric window. The centre gives 1 and the ends 1 /
        // bessel_i0(beta); a beta of 0 gives all ones. The max below keeps rounding from passing a
        // negative number to sqrt.
        const double r = (double(n) - alpha) / alpha;
        w[n] = bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / denom;
    }
}

void gaussian(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    // Standard deviation in samples: a point that far from the centre has the value exp(-0.5),
    // about 0.607.
    const double sig = p[0];
    for (std::size_t i = 0; i < count; ++i) {
        const double n = double(i) - (double(m) - 1.0) / 2.0;
        w[i] = std::exp(-n * n / (2.0 * sig * sig));
    }
}

void generalGaussian(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    // The first parameter shapes the curve and the second is its width in samples. A shape of 1
    // reproduces gaussian. The abs is needed because pow of a negative base with a fractional
    // exponent is NaN.
    const double pw = p[0], sig = p[1];
    for (std::size_t i = 0; i < count; ++i) {
        const double n = double(i) - (double(m) - 1.0) / 2.0;
        w[i] = std::exp(-0.5 * std::pow(std::abs(n / sig), 2.0 * pw));
    }
}

// Here the caller's parameters are the cosine weights themselves, so {0.5, 0.5} gives the hann
// shape.
void generalCosineP(std::size_t m, std::span<const double> p, double *w, std::size_t count)
{
    generalCosine(m, p, w, count);
}

// A builder with the inclusive range of parameter counts it accepts. A builder that reads p[k]
// unconditionally needs minParams of at least k + 1.
struct WindowInfo {
    Builder build;
    std::size_t minParams;
    std::size_t maxParams;
};

// Maps every accepted spelling to its builder. The transparent comparator std::less<> lets find
// take a string_view without making a string.
const std::map<std::string, WindowInfo, std::less<>> &table()
{
    static const std::map<std::string, WindowInfo, std::less<>> t = [] {
        std::map<std::string, WindowInfo, std::less<>> m;
        auto add = [&](std::initializer_list<const char *> names, WindowInfo info) {
            // emplace keeps an existing entry, so if a name were listed twice the first would win
            // silently.
            for (const char *n : names)
                m.emplace(n, info);
        };
        add({"barthann", "brthan", "bth"}, {barthann, 0, 0});
        add({"bartlett", "bart", "brt"}, {bartlett, 0, 0});
        add({"blackman", "black", "blk"}, {blackman, 0, 0});
        add({"blackmanharris", "blackharr", "bkh"}, {blackmanharris, 0, 0});
        add({"bohman", "bman", "bmn"}, {bohman, 0, 0});
        add({"boxcar", "box", "ones", "rect", "rectangular"}, {boxcar, 0, 0});
        add({"cosine", "halfcosine"}, {cosine, 0, 0});
        add({"exponential", "poisson"}, {exponential, 0, 1});
        add({"flattop", "flat", "flt"}, {flattop, 0, 0});
        add({"hamming", "hamm", "ham"}, {hamming, 0, 0});
        add({"hann", "han", "hanning"}, {hann, 0, 0});
        add({"lanczos", "sinc"}, {lanczos, 0, 0});
        add({"nuttall", "nutl", "nut"}, {nuttall, 0, 0});
        add({"parzen", "parz", "par"}, {parzen, 0, 0});
        add({"taylor", "taylorwin"}, {taylor, 0, 2});
        add({"triangle", "triang", "tri"}, {triang, 0, 0});
        add({"tukey", "tuk"}, {tukey, 0, 1});
        add({"kaiser", "ksr"}, {kaiser, 1, 1});
        add({"gaussian", "gauss", "gss"}, {gaussian, 1, 1});
        add({"general gaussian", "general_gaussian", "general gauss", "general_gauss", "ggs"}, {generalGaussian, 2, 2});
        add({"general cosine", "general_cosine"}, {generalCosineP, 1, 64});
        add({"general hamming", "general_hamming"}, {generalHamming, 1, 1});
        return m;
    }();
    return t;
}

} // namespace

double bessel_i0(double x)
{
    // Power series sum ((x/2)^k / k!)^2; converges for every x, terms grow at most to e^|x|.
    const double q = x * x / 4.0;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 1000; ++k) {
        // Each term comes from the one before by the factor q / k^2, which avoids computing large
        // factorials. For x = 2, q is 1 and the terms are 1, 1, 0.25, 0.0278 and so on, summing to
        // about 2.28.
        term *= q / (double(k) * double(k));
        sum += term;
        // A term this small relative to the sum no longer changes a double.
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

namespace {

// The reference points into the static table, so it stays valid after the call. Throws ValueError
// for an unknown name or a parameter count out of range.
const WindowInfo &windowInfo(std::string_view name, std::span<const double> params)
{
    const auto &t = table();
    const auto it = t.find(name);
    if (it == t.end()) {
        // These names get a message of their own, so a caller can tell a recognized window that is
        // not offered from a misspelled one.
        if (name == "chebwin" || name == "cheb" || name == "dpss" || name == "kaiser_bessel_derived"
            || name == "kaiser bessel derived" || name == "kbd")
            throw ValueError("The '" + std::string(name) + "' window is not available.");
        throw ValueError("Unknown window type.");
    }
    const WindowInfo &info = it->second;
    if (params.size() < info.minParams)
        throw ValueError("The '" + std::string(name) + "' window needs one or more parameters -- pass a tuple.");
    if (params.size() > info.maxParams)
        throw ValueError("Too many parameters for the '" + std::string(name) + "' window.");
    return info;
}

} // namespace

// Fills all of out, whose size sets the window length. For hann and size 4, fftbins builds with m
// = 5 and gives 0, 0.5, 1, 0.5; without it m is 4 and the last point is 0 again.
void get_window_into(std::string_view name, std::span<const double> params, std::span<double> out, bool fftbins)
{
    // Checked before the length, so a bad name or count throws even for an empty output.
    const WindowInfo &info = windowInfo(name, params);
    const std::size_t nx = out.size();
    if (nx <= 1) {
        std::fill(out.begin(), out.end(), 1.0);
        return;
    }
    // Periodic windows are the symmetric window one point longer, last point dropped.
    info.build(fftbins ? nx + 1 : nx, params, out.data(), nx);
}

std::vector<double> get_window(std::string_view name, std::span<const double> params, std::size_t nx, bool fftbins)
{
    // Checks the request before allocating nx doubles; get_window_into repeats the lookup to find
    // the builder.
    windowInfo(name, params);
    std::vector<double> w(nx);
    get_window_into(name, params, w, fftbins);
    return w;
}

std::vector<double> get_window(std::string_view name, std::size_t nx, bool fftbins)
{
    // With no parameters, names that require one, such as kaiser or gaussian, throw ValueError.
    return get_window(name, {}, nx, fftbins);
}

// One spelling per window, limited to those that work without parameters, so each name can go
// straight to the get_window overload that takes none. A name added here must also be a key in
// table().
const std::vector<std::string> &window_names()
{
    // In the order of scipy.signal.windows' public list, which the choice lists follow:
    // "cosine" comes before "hann" there.
    static const std::vector<std::string> names{"boxcar", "triang", "parzen", "bohman", "blackman", "nuttall",
                                                "blackmanharris", "flattop", "bartlett", "barthann", "hamming",
                                                "cosine", "hann", "exponential", "tukey", "taylor", "lanczos"};
    return names;
}

} // namespace velmora::dsp
