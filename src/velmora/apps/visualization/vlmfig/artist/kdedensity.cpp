#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"

#include "velmora/apps/visualization/vlmfig/artist/kdekernel.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>

namespace velmora::vlmfig {

namespace {

// Terms exp(-d²/2) with d² above this are below 1e-20.
constexpr double kCut2 = 2 * 46.0517018598809;   // 2 * ln(1e20)
// Points between two looks at the cancel flag.
constexpr size_t kBlock = 256;

thread_local KdeProgress *scoped = nullptr;

} // namespace

KdeProgressScope::KdeProgressScope(KdeProgress *progress) : previous_(scoped) { scoped = progress; }

KdeProgressScope::~KdeProgressScope() { scoped = previous_; }

KdeProgress *KdeProgressScope::current() { return scoped; }

std::vector<double> kdeAtPoints(const std::vector<double> &x, const std::vector<double> &y, KdeProgress *progress)
{
    if (!progress) progress = scoped;
    auto stopped = [progress] { return progress && progress->cancel.load(std::memory_order_relaxed); };
    const size_t n = x.size();
    if (y.size() != n) throw ValueError(QStringLiteral("x and y must have one length"));
    if (n < 3) throw ValueError(QStringLiteral("at least 3 points are needed for a density, not %1").arg(n));
    // A value that is not finite makes the covariance NaN or inf, which read as points on
    // one line before: say which point it is.
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw ValueError(QStringLiteral("the values of point %1 of %2 are not finite (x = %3, y = %4): a density "
                                            "needs finite values")
                                 .arg(i + 1)
                                 .arg(n)
                                 .arg(formatPyFloat(x[i]), formatPyFloat(y[i])));
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
    mx /= double(n), my /= double(n);
    double sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
    }
    // A spread whose squares leave the doubles (SciPy's covariance cannot be had either)
    // is said as it is: it read "the points lie on one line" for points on no line.
    if (!std::isfinite(sxx) || !std::isfinite(syy) || !std::isfinite(sxy))
        throw ValueError(QStringLiteral("the spread of the points is too large for a density: their covariance overflows"));
    const auto varies = [](const std::vector<double> &v) {
        return std::any_of(v.begin(), v.end(), [&v](double d) { return d != v[0]; });
    };
    if ((sxx == 0 && varies(x)) || (syy == 0 && varies(y)))
        throw ValueError(QStringLiteral("the spread of the points is too small for a density: their covariance underflows"));
    const double f2 = std::pow(double(n), -2.0 / 6.0);   // Scott's factor squared
    const double a = sxx / double(n - 1) * f2, b = sxy / double(n - 1) * f2, c = syy / double(n - 1) * f2;
    // The kernel covariance as S S^T (Cholesky, S lower), as SciPy factors it: no
    // product of two variances is formed, so points of values of 1e80 or 1e-80 have
    // their density (the determinant a c - b^2 overflowed or underflowed there, and
    // such points were refused as lying on one line). det = s11^2 s22^2, and
    // det > 1e-12 a c is s22^2 > 1e-12 c.
    const double s11 = std::sqrt(a), s21 = s11 > 0 ? b / s11 : 0.0, s22sq = c - s21 * s21;
    if (!(a > 0) || !(s22sq > 1e-12 * c) || !std::isfinite(s22sq))
        throw ValueError(QStringLiteral("the points lie on one line: their covariance is singular"));
    const double s22 = std::sqrt(s22sq);
    // Whitening: (u, v) = S^-1 p, so |w_i - w_j|^2 is the kernel's quadratic form.
    const double r = s21 / s11;
    if (stopped()) throw Cancelled();
    std::vector<double> u(n), v(n);
    for (size_t i = 0; i < n; ++i) {
        u[i] = x[i] / s11;
        v[i] = (y[i] - r * x[i]) / s22;
    }
    // Points sorted into square cells of the cut-off radius.
    // Cells of half the cut-off radius: the 5 x 5 cells around a point's own cover
    // every point within the radius.
    const double side = std::sqrt(kCut2) / 2;
    const double u0 = *std::min_element(u.begin(), u.end()), v0 = *std::min_element(v.begin(), v.end());
    auto cellOf = [&](size_t i) { return std::pair<long long, long long>{(long long)std::floor((u[i] - u0) / side), (long long)std::floor((v[i] - v0) / side)}; };
    auto key = [](long long cu, long long cv) { return (cu << 32) ^ (cv & 0xffffffffLL); };
    std::unordered_map<long long, std::vector<size_t>> cells;
    for (size_t i = 0; i < n; ++i) {
        const auto [cu, cv] = cellOf(i);
        cells[key(cu, cv)].push_back(i);
    }
    // Cell contents as contiguous coordinates for the inner loop.
    struct Cell {
        std::vector<double> u, v;
    };
    std::unordered_map<long long, Cell> packed;
    for (const auto &[k, idx] : cells) {
        Cell &cl = packed[k];
        for (size_t i : idx) cl.u.push_back(u[i]), cl.v.push_back(v[i]);
    }
    const double norm = 1.0 / (2 * M_PI * s11 * s22) / double(n);
    std::vector<double> out(n);
    auto work = [&](size_t from, size_t to) {
        for (size_t start = from; start < to; start += kBlock) {
            if (stopped()) return;
            const size_t end = std::min(to, start + kBlock);
            for (size_t i = start; i < end; ++i) {
                const auto [cu, cv] = cellOf(i);
                double sum = 0;
                for (long long du = -2; du <= 2; ++du)
                    for (long long dv = -2; dv <= 2; ++dv) {
                        const auto it = packed.find(key(cu + du, cv + dv));
                        if (it == packed.end()) continue;
                        const Cell &cl = it->second;
                        sum += kernelSum(cl.u.data(), cl.v.data(), cl.u.size(), u[i], v[i]);
                    }
                out[i] = sum * norm;
            }
            if (progress) progress->done.fetch_add(end - start, std::memory_order_relaxed);
        }
    };
    const size_t threads = n < 2000 ? 1 : std::min<size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    const size_t chunk = (n + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work, std::min(n, t * chunk), std::min(n, (t + 1) * chunk));
    work(0, std::min(n, chunk));
    for (auto &th : pool) th.join();
    if (stopped()) throw Cancelled();
    return out;
}

} // namespace velmora::vlmfig
