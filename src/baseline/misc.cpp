// beads: baseline estimation and denoising with sparsity (Ning, Selesnick & Duval 2014).
// The data are split into a sparse, positive peak signal x, a low-pass baseline f and
// noise; the baseline is y - x - H(y - x) with the zero-phase high-pass filter
// H = B A^-1 (A, B banded of half bandwidth filter_type). Each majorise-minimise step
// solves one banded system.
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>

namespace velmora::baseline {

using namespace detail;

namespace {

// Square band matrix of half bandwidth k, full rows: at(i, j) = M(i, i + j), |j| <= k.
struct Band {
    size_t n = 0;
    int k = 0;
    // Row-major storage with 2k + 1 slots per row, the diagonal in the middle: for k = 2, at(3,
    // -1) is a[3 * 5 + 1] = a[16]. The corner rows also have slots for columns outside the matrix;
    // they start at zero, and the functions below skip them. at() itself checks no bounds, so
    // callers must keep |j| <= k.
    Vec a;
    Band(size_t n_, int k_) : n(n_), k(k_), a(n_ * size_t(2 * k_ + 1), 0.0) {}
    double &at(size_t i, int j) { return a[i * size_t(2 * k + 1) + size_t(j + k)]; }
    double at(size_t i, int j) const { return a[i * size_t(2 * k + 1) + size_t(j + k)]; }
    double get(size_t i, size_t l) const
    {
        const std::ptrdiff_t j = std::ptrdiff_t(l) - std::ptrdiff_t(i);
        if (j < -k || j > k) return 0.0;
        return at(i, int(j));
    }
    // Columns that fall outside 0..n-1 are skipped, which treats x as zero beyond both ends.
    Vec multiply(Span x) const
    {
        Vec y(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = -k; j <= k; ++j) {
                const std::ptrdiff_t c = std::ptrdiff_t(i) + j;
                if (c >= 0 && c < std::ptrdiff_t(n)) s += at(i, j) * x[size_t(c)];
            }
            y[i] = s;
        }
        return y;
    }
    // Symmetric Toeplitz band from the centred coefficients c (length 2k + 1).
    static Band toeplitz(size_t n, const Vec &c)
    {
        // c must have an odd length with the diagonal value in its middle: length 5 gives k = 2
        // and c[2] on the diagonal. Rows near the ends are cut off, not wrapped round.
        const int k = int(c.size() / 2);
        Band b(n, k);
        for (size_t i = 0; i < n; ++i)
            for (int j = -k; j <= k; ++j) {
                const std::ptrdiff_t col = std::ptrdiff_t(i) + j;
                if (col >= 0 && col < std::ptrdiff_t(n)) b.at(i, j) = c[size_t(j + k)];
            }
        return b;
    }
};

// Both factors must have the same n. Half bandwidths add up, so two tridiagonal matrices (k = 1)
// give a result with k = 2, and no entry of the exact product falls outside the band allocated
// here.
Band product(const Band &x, const Band &y)
{
    Band c(x.n, x.k + y.k);
    for (size_t i = 0; i < x.n; ++i)
        for (int j = -x.k; j <= x.k; ++j) {
            const std::ptrdiff_t m = std::ptrdiff_t(i) + j;
            if (m < 0 || m >= std::ptrdiff_t(x.n)) continue;
            const double xv = x.at(i, j);
            if (xv == 0.0) continue;
            for (int l = -y.k; l <= y.k; ++l) {
                const std::ptrdiff_t col = m + l;
                if (col < 0 || col >= std::ptrdiff_t(x.n)) continue;
                c.at(i, int(col - std::ptrdiff_t(i))) += xv * y.at(size_t(m), l);
            }
        }
    return c;
}

// Keeps the diagonal and the bands above it. SymBand implies the lower half, so the result stands
// for the same matrix only when b is symmetric.
SymBand upper(const Band &b)
{
    SymBand s(b.n, b.k);
    for (size_t i = 0; i < b.n; ++i)
        for (int j = 0; j <= b.k && i + size_t(j) < b.n; ++j) s.at(i, j) = b.at(i, j);
    return s;
}

// Full convolution, that is, the product of two polynomials given by their coefficients. Neither
// input may be empty, or the unsigned size a.size() + b.size() - 1 could wrap.
Vec conv(const Vec &a, const Vec &b)
{
    Vec c(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
    return c;
}

// Checks the keywords, takes the parabola off the data, builds the filter matrices once, then
// re-solves for the peaks x with weights taken from the previous x. The baseline is formed only
// after the loop, from the final x.
Result beadsImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const double fc = a.real("freq_cutoff", 0.005);
    // The range tests are written as !(condition) so that a NaN, for which each comparison is
    // false, is rejected too.
    if (!(fc > 0 && fc < 0.5)) a.fail("freq_cutoff", QStringLiteral("must be between 0 and 0.5, not %1").arg(fc));
    const double lam0 = a.real("lam_0", 1.0), lam1 = a.real("lam_1", 1.0), lam2 = a.real("lam_2", 1.0);
    if (!(lam0 >= 0)) a.fail("lam_0", QStringLiteral("must not be negative"));
    if (!(lam1 >= 0)) a.fail("lam_1", QStringLiteral("must not be negative"));
    if (!(lam2 >= 0)) a.fail("lam_2", QStringLiteral("must not be negative"));
    const double r = a.real("asymmetry", 6.0);
    if (!(r > 0)) a.fail("asymmetry", QStringLiteral("must be greater than 0"));
    const qint64 d = a.integer("filter_type", 1);
    if (d != 1 && d != 2) a.fail("filter_type", QStringLiteral("must be 1 or 2, not %1").arg(d));
    int costFn = 2;
    {
        // cost_function: 1 or 2, or the names 'l1_v1' / 'l1_v2'
        if (a.isText("cost_function")) {
            const QString t = a.text("cost_function", QString()).toLower();
            if (t == QLatin1String("l1_v1")) costFn = 1;
            else if (t == QLatin1String("l1_v2")) costFn = 2;
            else a.fail("cost_function", QStringLiteral("must be 1, 2, 'l1_v1' or 'l1_v2', not '%1'").arg(t));
        } else {
            const qint64 c = a.integer("cost_function", 2);
            if (c != 1 && c != 2) a.fail("cost_function", QStringLiteral("must be 1 or 2, not %1").arg(c));
            costFn = int(c);
        }
    }
    const qint64 mi = a.integer("max_iter", 50);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    const double tol = a.real("tol", 1e-2);
    const double eps0 = a.real("eps_0", 1e-6), eps1 = a.real("eps_1", 1e-6);
    if (!(eps0 > 0)) a.fail("eps_0", QStringLiteral("must be greater than 0"));
    if (!(eps1 > 0)) a.fail("eps_1", QStringLiteral("must be greater than 0"));
    const bool fitParabola = a.flag("fit_parabola", true);
    const auto shw = a.optInteger("smooth_half_window");
    if (shw && (*shw < 0 || size_t(*shw) > n)) a.fail("smooth_half_window", QStringLiteral("must be between 0 and the number of points"));
    // The minimum is 7 points for filter_type 1 and 11 for 2. It also guarantees n - 1 > 0, which
    // the parabola below divides by.
    if (n < size_t(4 * d + 3)) a.fail("data", QStringLiteral("needs at least %1 points").arg(4 * d + 3));

    Vec y(in.y.begin(), in.y.end());
    // From here on y is the smoothed copy, so the baseline and the signal refer to the smoothed
    // data.
    if (shw && *shw > 0) y = smoothMean(y, size_t(*shw), PadMode());
    // a parabola through both ends and the lowest point takes the ends to zero, as the
    // high-pass filter needs
    Vec parabola(n, 0.0);
    if (fitParabola) {
        const double t0 = 0.0, t1 = double(n - 1);
        size_t imin = size_t(std::min_element(y.begin(), y.end()) - y.begin());
        const double y0 = y.front(), y1 = y.back();
        // With the minimum at an end only two distinct points are left and the three-point formula
        // would divide by zero, so a straight line through the ends is used.
        if (imin == 0 || imin == n - 1) {
            for (size_t i = 0; i < n; ++i) parabola[i] = y0 + (y1 - y0) * double(i) / t1;
        } else {
            // Lagrange interpolation through the three points
            const double tm = double(imin), ym = y[imin];
            for (size_t i = 0; i < n; ++i) {
                const double t = double(i);
                // Each term is one point's value times a factor that is 1 at that point and 0 at
                // the other two. For n = 5 with y0 = y1 = 4 and ym = 0 at index 2, i = 1 gives 1.5
                // + 0 - 0.5 = 1.
                parabola[i] = y0 * (t - tm) * (t - t1) / ((t0 - tm) * (t0 - t1))
                              + ym * (t - t0) * (t - t1) / ((tm - t0) * (tm - t1))
                              + y1 * (t - t0) * (t - tm) / ((t1 - t0) * (t1 - tm));
            }
        }
        for (size_t i = 0; i < n; ++i) y[i] -= parabola[i];
    }

    // filter matrices
    Vec b1{1.0, -1.0};
    for (qint64 i = 0; i < d - 1; ++i) b1 = conv(b1, {-1.0, 2.0, -1.0});
    // bc is the symmetric high-pass kernel of length 2d + 1: {-1, 2, -1} for d = 1 and {1, -4, 6,
    // -4, 1} for d = 2.
    const Vec bc = conv(b1, {-1.0, 1.0});
    const double omc = 2.0 * M_PI * fc;
    // t makes both parts of A equally strong at the cut-off frequency, so B A^-1 has gain 1/2
    // there. For fc = 0.25 and d = 1, t is 1 and ac becomes {0, 4, 0}. With fc < 0.5 the
    // denominator stays above zero.
    const double t = std::pow((1.0 - std::cos(omc)) / (1.0 + std::cos(omc)), double(d));
    Vec ac{1.0};
    for (qint64 i = 0; i < d; ++i) ac = conv(ac, {1.0, 2.0, 1.0});
    for (size_t i = 0; i < ac.size(); ++i) ac[i] = bc[i] + t * ac[i];
    const Band A = Band::toeplitz(n, ac);
    const Band B = Band::toeplitz(n, bc);
    const SymBand As = upper(A);
    const Band BTB = product(B, B);   // B is symmetric
    auto H = [&](Span v) { return B.multiply(solveSym(As, v)); };

    const double rr = r;
    // wfun(v) equals phi'(v) / v, the weight of the quadratic that majorises phi, so a change to
    // one must be matched in the other. A positive eps1 keeps the weight finite at v = 0: for 1e-6
    // it is 1000 with cost 1 and 1e6 with cost 2.
    auto wfun = [&](double v) { return costFn == 1 ? 1.0 / std::sqrt(v * v + eps1) : 1.0 / (std::fabs(v) + eps1); };
    auto phi = [&](double v) {
        return costFn == 1 ? std::sqrt(v * v + eps1) : std::fabs(v) - eps1 * std::log(std::fabs(v) + eps1);
    };
    // Asymmetric penalty: with rr = 6 a value of 1 costs 1 and a value of -1 costs 6, which pushes
    // x towards positive peaks. Between -eps0 and eps0 a parabola joins the two lines without a
    // jump: it gives eps0 at eps0 and rr * eps0 at -eps0.
    auto theta = [&](Span x) {
        double s = 0.0;
        for (double v : x) {
            if (v > eps0) s += v;
            else if (v < -eps0) s -= rr * v;
            else s += (1 + rr) / (4 * eps0) * v * v + (1 - rr) / 2 * v + eps0 * (1 + rr) / 4;
        }
        return s;
    };

    // rhs d = B'B A^-1 y - lam0 A' b
    const Vec ay = solveSym(As, y);
    Vec rhs = BTB.multiply(ay);
    // (1 - rr) / 2 is the linear coefficient of theta's middle piece, -2.5 for rr = 6. It does not
    // depend on x, so rhs is computed once and only the left side changes between steps.
    const Vec bvec(n, (1.0 - rr) / 2.0);
    const Vec atb = A.multiply(bvec);
    for (size_t i = 0; i < n; ++i) rhs[i] -= lam0 * atb[i];

    // If max_iter is 0, x stays equal to y, the residual is zero and the returned baseline is just
    // the parabola.
    Vec x = y;
    Vec tolHistory;
    double previousCost = std::numeric_limits<double>::infinity();
    for (qint64 it = 0; it < std::min<qint64>(mi, 100000); ++it) {
        // M = 2 lam0 Gamma + D' Lambda D, with D the first and second differences
        Band M(n, 2);
        // Each neighbouring pair adds l * [1 -1; -1 1] to M. Small differences get large weights
        // and are flattened further, while large jumps at peaks are penalised lightly.
        for (size_t i = 0; i + 1 < n; ++i) {
            const double l = lam1 * wfun(x[i + 1] - x[i]);
            M.at(i, 0) += l; M.at(i + 1, 0) += l;
            M.at(i, 1) -= l; M.at(i + 1, -1) -= l;
        }
        for (size_t i = 0; i + 2 < n; ++i) {
            const double l = lam2 * wfun(x[i] - 2 * x[i + 1] + x[i + 2]);
            const double c[3] = {1.0, -2.0, 1.0};
            // Adds l times the outer product of c with itself, a 3 x 3 block starting at (i, i).
            // Row i + p and column i + q lie q - p apart, which is the band offset.
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) M.at(i + size_t(p), q - p) += l * c[p] * c[q];
        }
        for (size_t i = 0; i < n; ++i) {
            // The same as (1 + rr) / 4 / max(|x|, eps0): the floor avoids dividing by zero where x
            // vanishes. For rr = 6 and |x| = 2, g is 0.875.
            const double g = std::fabs(x[i]) > eps0 ? (1 + rr) / 4 / std::fabs(x[i]) : (1 + rr) / 4 / eps0;
            M.at(i, 0) += 2.0 * lam0 * g;
        }
        // The half bandwidth here is 2d + 2 against 2d for BTB, hence the test on j when the two
        // are added below.
        const Band AMA = product(A, product(M, A));   // A is symmetric: A' M A
        SymBand lhs(n, AMA.k);
        for (size_t i = 0; i < n; ++i)
            for (int j = 0; j <= AMA.k && i + size_t(j) < n; ++j)
                lhs.at(i, j) = AMA.at(i, j) + (j <= BTB.k ? BTB.at(i, j) : 0.0);
        // Solving for A^-1 x first and multiplying by A afterwards keeps the system banded; A^-1
        // itself would be a full matrix.
        x = A.multiply(solveSym(lhs, rhs));

        Vec res(n);
        for (size_t i = 0; i < n; ++i) res[i] = y[i] - x[i];
        const Vec hr = H(res);
        double cost = 0.0;
        for (double v : hr) cost += 0.5 * v * v;
        cost += lam0 * theta(x);
        for (size_t i = 0; i + 1 < n; ++i) cost += lam1 * phi(x[i + 1] - x[i]);
        for (size_t i = 0; i + 2 < n; ++i) cost += lam2 * phi(x[i] - 2 * x[i + 1] + x[i + 2]);
        // The first step has no earlier cost to compare with, so its change is infinite: it is not
        // recorded and cannot end the loop. tol_history therefore has at least one entry fewer
        // than the steps run.
        const double change = std::isfinite(previousCost)
                                  ? std::fabs(cost - previousCost) / std::max(std::fabs(previousCost), std::numeric_limits<double>::epsilon())
                                  : std::numeric_limits<double>::infinity();
        previousCost = cost;
        if (std::isfinite(change)) {
            tolHistory.push_back(change);
            if (change < tol) break;
        }
    }
    Vec res(n);
    for (size_t i = 0; i < n; ++i) res[i] = y[i] - x[i];
    const Vec hr = H(res);
    Result out;
    out.baseline.resize(n);
    // The parabola goes back into the baseline alone; the signal was fitted after its removal.
    // Baseline, signal and hr add up to the data, smoothed if that was asked for.
    for (size_t i = 0; i < n; ++i) out.baseline[i] = y[i] - x[i] - hr[i] + parabola[i];
    out.details.insert(QStringLiteral("signal"), x);
    out.details.insert(QStringLiteral("tol_history"), tolHistory);
    return out;
}

} // namespace

namespace misc {
VELMORA_BASELINE_DEFINE(beads, beadsImpl)
} // namespace misc

} // namespace velmora::baseline
