/*
 * Smooths or differentiates a signal by sliding a fixed set of least-squares polynomial weights
 * over it. savgol_coeffs derives the weights once per call, and savgolImpl applies them as a dot
 * product at each sample. Outputs whose window lies inside the signal take a fast parallel path,
 * vectorised by hand for double input and blocked for float input. The few outputs near the ends
 * go through a slower path that maps indices according to the mode. In Interp mode those end
 * values are then overwritten by polynomials fitted to the first and last whole windows.
 */
#include "dsp/savgol.h"

#include "core/errors.h"
#include "core/hotloops.h"
#include "dsp/parallel.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <string>

namespace velmora::dsp {

namespace {

// Longest window: the coefficients need a window-by-order matrix.
constexpr int kMaxWindow = 1000000;

// Kept in double because 13! no longer fits a 32-bit int; n of 0 or 1 skips the loop and gives 1.
double factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

// Index of the extended signal for mode `mode` (k outside 0..n-1 included); -1
// stands for the constant value.
long extendIndex(long k, long n, SavgolMode mode)
{
    if (k >= 0 && k < n)
        return k;
    switch (mode) {
    case SavgolMode::Nearest:
        return k < 0 ? 0 : n - 1;
    case SavgolMode::Wrap: {
        // The remainder takes the sign of k, so negative indices need n added: k = -1 with n = 5
        // gives -1, then 4.
        long r = k % n;
        return r < 0 ? r + n : r;
    }
    case SavgolMode::Mirror: {
        // One sample would make the period below 0, and the remainder undefined.
        if (n == 1)
            return 0;
        // The end samples are not repeated. For n = 5 the period is 8: k = 5 maps to 3, and k = -2
        // becomes 6, which folds to 2.
        const long period = 2 * n - 2;
        long r = k % period;
        if (r < 0)
            r += period;
        return r >= n ? period - r : r;
    }
    case SavgolMode::Constant:
    case SavgolMode::Interp:
        return -1;
    }
    return -1;
}

// Least-squares polynomial of degree `order` through the window (abscissae 0..w-1),
// differentiated `deriv` times and divided by delta^deriv, evaluated at positions
// from..to-1 into out (numpy's polyfit, polyder and polyval in one).
void fitEdge(const std::vector<double> &win, int order, int deriv, double delta, long from, long to, double *out)
{
    const long w = long(win.size());
    // Differentiating past the degree leaves zero; returning here also keeps m - deriv, the size
    // of c, positive.
    if (deriv > order) {
        std::fill(out, out + (to - from), 0.0);
        return;
    }
    // Centring and scaling bring the abscissae into [-1, 1], which keeps high powers well
    // conditioned. The lower bound of 1 avoids dividing by zero for a window of one sample.
    const double centre = (double(w) - 1.0) / 2.0;
    const double scale = std::max(1.0, centre);
    const int m = order + 1;
    Eigen::MatrixXd V(w, m);
    Eigen::VectorXd b(w);
    for (long j = 0; j < w; ++j) {
        const double u = (double(j) - centre) / scale;
        double v = 1.0;
        for (int k = 0; k < m; ++k) {
            V(j, k) = v;
            v *= u;
        }
        b(j) = win[std::size_t(j)];
    }
    const Eigen::VectorXd a = V.householderQr().solve(b);
    // Coefficients of the derivative in u, scaled back to the sample axis.
    std::vector<double> c(std::size_t(m - deriv));
    // Each derivative in u brings a factor 1 / scale by the chain rule, and one 1 / delta for the
    // sample spacing.
    const double unit = std::pow(scale, -deriv) / std::pow(delta, deriv);
    // The term a(k) u^k becomes a(k) * k (k - 1) ... u^(k - deriv): for k = 3 and deriv = 2 the
    // factor is 3 * 2 = 6, stored for u^1.
    for (int k = deriv; k < m; ++k) {
        double f = 1.0;
        for (int i = 0; i < deriv; ++i)
            f *= double(k - i);
        c[std::size_t(k - deriv)] = a(k) * f * unit;
    }
    // Horner evaluation from the highest power down; t counts from the start of the window, not of
    // the signal.
    for (long t = from; t < to; ++t) {
        const double u = (double(t) - centre) / scale;
        double v = 0.0;
        for (std::size_t k = c.size(); k-- > 0;)
            v = v * u + c[k];
        out[t - from] = v;
    }
}

// out[k] = sum over j < w of d[j] * x[k + j], every sum from 0 with the taps from j = 0
// up: 4 L outputs at a time in vector registers of L lanes, the same sums in the same
// order as one output at a time (no fused multiply-add), without storing the partial
// sums after every tap. Returns how many leading outputs it wrote (whole tiles).
using Vec2 = double __attribute__((vector_size(16)));
using Vec4 = double __attribute__((vector_size(32)));

template <class V>
[[gnu::always_inline]] inline std::size_t dotTiles(const double *x, std::size_t count, const double *d, long w,
                                                   double *out)
{
    // L is 4 for Vec4 and 2 for Vec2, so a tile is 16 or 8 outputs.
    constexpr std::size_t L = sizeof(V) / sizeof(double);
    // memcpy allows any alignment, which is needed because p + j moves on by one double per tap.
    auto load = [](const double *p) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    std::size_t k = 0;
    // With L = 4 and count = 37 two tiles are done and 32 is returned; dotInto computes the last
    // 5.
    for (; k + 4 * L <= count; k += 4 * L) {
        V a0{}, a1{}, a2{}, a3{};
        const double *p = x + k;
        for (long j = 0; j < w; ++j) {
            const double dj = d[j];
            a0 += dj * load(p + j);
            a1 += dj * load(p + j + L);
            a2 += dj * load(p + j + 2 * L);
            a3 += dj * load(p + j + 3 * L);
        }
        std::memcpy(out + k, &a0, sizeof a0);
        std::memcpy(out + k + L, &a1, sizeof a1);
        std::memcpy(out + k + 2 * L, &a2, sizeof a2);
        std::memcpy(out + k + 3 * L, &a3, sizeof a3);
    }
    return k;
}

// The attribute permits AVX2 instructions in this function alone, and the forced inlining compiles
// the tile loop under it. It may only be called where the processor has AVX2, which chooseDot
// checks.
[[gnu::target("avx2")]] std::size_t dotAvx2(const double *x, std::size_t count, const double *d, long w, double *out)
{
    return dotTiles<Vec4>(x, count, d, w, out);
}
std::size_t dotSse2(const double *x, std::size_t count, const double *d, long w, double *out)
{
    return dotTiles<Vec2>(x, count, d, w, out);
}

using DotKernel = std::size_t (*)(const double *, std::size_t, const double *, long, double *);
DotKernel chooseDot()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? dotAvx2 : dotSse2;
}
// Picked once during static initialisation, so later calls cost an indirect call but no processor
// check.
const DotKernel dotKernel = chooseDot();

// Reads x[0] to x[count + w - 2], so the caller must provide w - 1 samples beyond the last output
// position. The tail adds its taps in the same order as the tiles.
void dotInto(const double *x, std::size_t count, const double *d, long w, double *out)
{
    for (std::size_t k = dotKernel(x, count, d, w, out); k < count; ++k) {
        double s = 0.0;
        for (long j = 0; j < w; ++j)
            s += d[j] * x[k + std::size_t(j)];
        out[k] = s;
    }
}

template <class T>
std::vector<double> savgolImpl(std::span<const T> x, int window_length, int polyorder, int deriv, double delta,
                               SavgolMode mode, double cval)
{
    if (window_length < 1)
        throw ValueError("window_length must be a positive integer.");
    if (deriv < 0)
        throw ValueError("deriv must be nonnegative.");
    if (polyorder >= window_length)
        throw ValueError("polyorder must be less than window_length.");
    const long n = long(x.size());
    // An empty signal fails here in Interp mode, since the window is at least 1. In the other
    // modes it returns an empty result below, before savgol_coeffs makes its own checks.
    if (mode == SavgolMode::Interp && window_length > n)
        throw ValueError("If mode is 'interp', window_length must be less than or equal to the size of x.");
    std::vector<double> y = newArray(static_cast<std::size_t>(n));
    if (n == 0)
        return y;
    // Window-order weights: y[i] = sum_j d[j] x[i - off + j].
    std::vector<double> d = savgol_coeffs(window_length, polyorder, deriv, delta, {}, "dot");
    const long w = window_length;
    // Samples before the output position: 2 of 5 for w = 5, and 1 of 4 for w = 4, where the window
    // runs from i - 1 to i + 2.
    const long off = (w - 1) / 2;
    const SavgolMode extMode = mode == SavgolMode::Interp ? SavgolMode::Constant : mode;

    // Computes one output with every index mapped through extendIndex; -1 selects the fill value.
    // In Interp mode the fill is 0, and these outputs are replaced at the end.
    auto slow = [&](long i) {
        double s = 0.0;
        for (long j = 0; j < w; ++j) {
            const long k = extendIndex(i - off + j, n, extMode);
            s += d[std::size_t(j)] * (k < 0 ? (mode == SavgolMode::Interp ? 0.0 : cval) : double(x[std::size_t(k)]));
        }
        return s;
    };
    // Outputs whose window lies inside the signal.
    const long lo = std::min(off, n);
    // For n = 10 and w = 5 the direct range is 2 to 7. When no window fits, as with n = 5 and w =
    // 7, hi equals lo and the two slow loops cover the whole signal.
    const long hi = std::max(lo, n - (w - 1 - off));
    for (long i = 0; i < lo; ++i)
        y[std::size_t(i)] = slow(i);
    for (long i = hi; i < n; ++i)
        y[std::size_t(i)] = slow(i);
    if (hi > lo && std::is_same_v<T, double>) {
        parallelFor(std::size_t(hi - lo), 1 << 15, [&](std::size_t a, std::size_t b) {
            const long first = lo + long(a);
            // This is a plain if, so the branch must also compile for float; the cast makes that
            // possible and changes nothing for double, the only type that runs it.
            dotInto(reinterpret_cast<const double *>(x.data()) + (first - off), b - a, d.data(), w, y.data() + first);
        });
    } else if (hi > lo) {
        parallelFor(std::size_t(hi - lo), 1 << 15, [&](std::size_t a, std::size_t b) {
            constexpr std::size_t kBlock = 2048;
            double acc[kBlock];
            // Runs tap by tap over blocks of 2048 outputs, so the inner loop goes over consecutive
            // samples while the partial sums stay in a small stack buffer.
            for (std::size_t c0 = a; c0 < b; c0 += kBlock) {
                const std::size_t len = std::min(kBlock, b - c0);
                const long first = lo + long(c0);
                std::fill(acc, acc + len, 0.0);
                for (long j = 0; j < w; ++j) {
                    const double dj = d[std::size_t(j)];
                    const T *__restrict src = x.data() + (first - off + j);
VELMORA_NO_LOOP_DEPENDENCE
                    for (std::size_t i = 0; i < len; ++i)
                        acc[i] += dj * double(src[i]);
                }
                std::copy(acc, acc + len, y.begin() + first);
            }
        });
    }
    if (mode == SavgolMode::Interp) {
        // The first and last half windows from the polynomials fitted to the first
        // and last whole windows.
        const long half = w / 2;
        // The window fits because Interp mode has already required window_length <= n.
        std::vector<double> win(static_cast<std::size_t>(w));
        for (long j = 0; j < w; ++j)
            win[std::size_t(j)] = double(x[std::size_t(j)]);
        fitEdge(win, polyorder, deriv, delta, 0, half, y.data());
        for (long j = 0; j < w; ++j)
            win[std::size_t(j)] = double(x[std::size_t(n - w + j)]);
        // Positions w - half to w - 1 of the last window are the final half outputs: with n = 10
        // and w = 5, positions 3 and 4 become y[8] and y[9].
        fitEdge(win, polyorder, deriv, delta, w - half, w, y.data() + (n - half));
    }
    return y;
}

} // namespace

void savgol_dot(const double *x, std::size_t count, std::span<const double> coeffs, double *out)
{
    dotInto(x, count, coeffs.data(), long(coeffs.size()), out);
}

SavgolMode parseSavgolMode(std::string_view name)
{
    if (name == "mirror") return SavgolMode::Mirror;
    if (name == "constant") return SavgolMode::Constant;
    if (name == "nearest") return SavgolMode::Nearest;
    if (name == "wrap") return SavgolMode::Wrap;
    if (name == "interp") return SavgolMode::Interp;
    throw ValueError("mode must be 'mirror', 'constant', 'nearest' 'wrap' or 'interp'.");
}

std::vector<double> savgol_coeffs(int window_length, int polyorder, int deriv, double delta,
                                  std::optional<double> pos, std::string_view use)
{
    if (window_length < 1)
        throw ValueError("window_length must be a positive integer.");
    if (window_length > kMaxWindow)
        throw ValueError("window_length must not exceed " + std::to_string(kMaxWindow) + ".");
    if (polyorder < 0)
        throw ValueError("polyorder must be nonnegative.");
    if (deriv < 0)
        throw ValueError("deriv must be nonnegative.");
    if (polyorder >= window_length)
        throw ValueError("polyorder must be less than window_length.");
    const int halflen = window_length / 2;
    const bool odd = window_length % 2 == 1;
    // The default is the middle of the window: 2 for length 5, and 1.5, between two samples, for
    // length 4.
    const double p = pos ? *pos : (odd ? double(halflen) : halflen - 0.5);
    if (!(p >= 0 && p < window_length))
        throw ValueError("pos must be nonnegative and less than window_length.");
    if (use != "conv" && use != "dot")
        throw ValueError("`use` must be 'conv' or 'dot'");
    const int w = window_length;
    // Returned before the delta check, so a delta of 0 is accepted in this case.
    if (deriv > polyorder)
        return std::vector<double>(std::size_t(w), 0.0);
    // SciPy divides by delta ** deriv in Python floats here (ZeroDivisionError); the
    // division in doubles gave every sample NaN without a word.
    if (deriv > 0 && delta == 0.0)
        throw ValueError("float division by zero");
    // Least-squares weights: the minimum-norm c with A c = e_deriv * deriv! / delta^deriv,
    // A[k][j] = x_j^k. The abscissae are scaled to [-1, 1] for conditioning.
    double scale = 0.0;
    std::vector<double> xs(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j) {
        xs[std::size_t(j)] = j - p;
        scale = std::max(scale, std::abs(xs[std::size_t(j)]));
    }
    // Happens only for a one-sample window with pos 0, where the sole abscissa is 0.
    if (scale == 0.0)
        scale = 1.0;
    // Convolution flips its kernel, so the weights must come out reversed: a first derivative over
    // 3 points with unit delta gives -0.5, 0, 0.5 for "dot" and 0.5, 0, -0.5 for "conv".
    if (use == "conv")
        std::reverse(xs.begin(), xs.end());
    const int m = polyorder + 1;
    Eigen::MatrixXd At(w, m);   // A transposed: window points by powers
    for (int j = 0; j < w; ++j) {
        const double u = xs[std::size_t(j)] / scale;
        double v = 1.0;
        for (int k = 0; k < m; ++k) {
            At(j, k) = v;
            v *= u;
        }
    }
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(m);
    // Only the moment of order deriv is nonzero, so the weights ignore the other powers up to
    // polyorder. The division by scale^deriv undoes the scaling of the abscissae.
    rhs(deriv) = factorial(deriv) / (std::pow(delta, deriv) * std::pow(scale, deriv));
    // A^T = Q R  =>  c = Q R^-T rhs.
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(At);
    const Eigen::MatrixXd R = qr.matrixQR().topRows(m).triangularView<Eigen::Upper>();
    const Eigen::VectorXd t = R.transpose().triangularView<Eigen::Lower>().solve(rhs);
    // Only the first m columns of Q are formed, a w by m matrix instead of w by w, which matters
    // for long windows.
    const Eigen::MatrixXd Q = qr.householderQ() * Eigen::MatrixXd::Identity(w, m);
    const Eigen::VectorXd c = Q * t;
    return std::vector<double>(c.data(), c.data() + w);
}

std::vector<double> savgol_filter(std::span<const double> x, int window_length, int polyorder, int deriv,
                                  double delta, SavgolMode mode, double cval)
{
    return savgolImpl(x, window_length, polyorder, deriv, delta, mode, cval);
}

// Samples are widened to double before the weights are applied, so the sums do not accumulate in
// single precision.
std::vector<double> savgol_filter(std::span<const float> x, int window_length, int polyorder, int deriv,
                                  double delta, SavgolMode mode, double cval)
{
    return savgolImpl(x, window_length, polyorder, deriv, delta, mode, cval);
}

} // namespace velmora::dsp
