// Polynomial and B-spline bases of the polynomial and spline methods.
#include "baseline/detail.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace velmora::baseline::detail {

// ---------------------------------------------------------------------------
// PolyBasis

struct PolyBasis::Factor {
    // Holds the factorised normal matrix of the current weights. The LDLT is computed on every
    // weight change, the QR only when the LDLT is judged unusable.
    Eigen::LDLT<Eigen::MatrixXd> ldlt;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr;
    bool useQr = false;
};

// Maps x linearly onto [-1, 1], where Legendre polynomials are well conditioned: for x from 10 to
// 20, 15 becomes 0. Equal x values all map to 0. x must not be empty. Unit weights are factorised
// at once, so fitCoef works without a prior setWeights.
PolyBasis::PolyBasis(Span x, int order) : order_(order), f_(std::make_unique<Factor>())
{
    const size_t n = x.size();
    xmin_ = *std::min_element(x.begin(), x.end());
    xmax_ = *std::max_element(x.begin(), x.end());
    t_.resize(n);
    const double span = xmax_ - xmin_;
    for (size_t i = 0; i < n; ++i)
        t_[i] = span > 0 ? 2.0 * (x[i] - xmin_) / span - 1.0 : 0.0;
    setWeights({});
}

PolyBasis::~PolyBasis() = default;

// Fills p[0] to p[order_], so p needs room for order_ + 1 values. At t = 0.5 the third value is (3
// * 0.5 * 0.5 - 1) / 2 = -0.125.
void PolyBasis::basisAt(size_t i, double *p) const
{
    // Legendre polynomials by their three-term recurrence.
    const double t = t_[i];
    p[0] = 1.0;
    if (order_ >= 1) p[1] = t;
    for (int k = 2; k <= order_; ++k)
        p[k] = ((2.0 * k - 1.0) * t * p[k - 1] - (k - 1.0) * p[k - 2]) / double(k);
}

// Builds and factorises G, the sum of w p p' over the points. The weights are kept because fitCoef
// must form its right-hand side with the same ones. Empty means ones; otherwise one weight per
// point is needed.
void PolyBasis::setWeights(Span w)
{
    const int m = order_ + 1;
    w_.assign(w.begin(), w.end());
    Eigen::MatrixXd g = Eigen::MatrixXd::Zero(m, m);
    std::vector<double> p(static_cast<size_t>(m));
    for (size_t i = 0; i < t_.size(); ++i) {
        const double wi = w_.empty() ? 1.0 : w_[i];
        if (wi == 0.0) continue;
        basisAt(i, p.data());
        for (int a = 0; a < m; ++a) {
            const double pa = wi * p[size_t(a)];
            for (int b = a; b < m; ++b) g(a, b) += pa * p[size_t(b)];
        }
    }
    // The loop filled the upper triangle alone. The LDLT reads the lower one and the QR the full
    // matrix, so it is mirrored first.
    g.triangularView<Eigen::StrictlyLower>() = g.transpose().triangularView<Eigen::StrictlyLower>();
    f_->ldlt.compute(g);
    // A smallest pivot at or below 1e-12 of the largest counts as singular, as when two weighted
    // points must determine a cubic. The 1e-300 floor keeps the threshold positive when all pivots
    // are zero.
    f_->useQr = f_->ldlt.info() != Eigen::Success || !f_->ldlt.isPositive()
                || (f_->ldlt.vectorD().minCoeff() <= 1e-12 * std::max(1e-300, f_->ldlt.vectorD().maxCoeff()));
    if (f_->useQr) f_->qr.compute(g);   // rank-deficient (too few weighted points): least norm-ish
}

// Solves G c = sum of w y p with the factorisation from the last setWeights. The coefficients
// belong to the Legendre polynomials in t; powerCoef converts them to powers of x.
Vec PolyBasis::fitCoef(Span y) const
{
    const int m = order_ + 1;
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(m);
    std::vector<double> p(static_cast<size_t>(m));
    for (size_t i = 0; i < t_.size(); ++i) {
        const double wi = w_.empty() ? 1.0 : w_[i];
        // Skipping the point, not multiplying by zero, keeps a NaN in y out of the sum when its
        // weight is 0.
        if (wi == 0.0) continue;
        basisAt(i, p.data());
        const double wy = wi * y[i];
        for (int a = 0; a < m; ++a) rhs(a) += wy * p[size_t(a)];
    }
    Eigen::VectorXd c = f_->useQr ? Eigen::VectorXd(f_->qr.solve(rhs)) : Eigen::VectorXd(f_->ldlt.solve(rhs));
    return Vec(c.data(), c.data() + m);
}

Vec PolyBasis::evaluate(Span coef) const
{
    const int m = order_ + 1;
    Vec out(t_.size());
    std::vector<double> p(static_cast<size_t>(m));
    for (size_t i = 0; i < t_.size(); ++i) {
        basisAt(i, p.data());
        double s = 0.0;
        for (int a = 0; a < m; ++a) s += coef[size_t(a)] * p[size_t(a)];
        out[i] = s;
    }
    return out;
}

// Returns coefficients of 1, x, x^2 and so on in the original x. For x from 0 to 10, t = 0.2 x -
// 1, so the Legendre coefficients {0, 1} become {-1, 0.2}.
Vec PolyBasis::powerCoef(Span coef) const
{
    const int m = order_ + 1;
    // Legendre -> powers of t
    std::vector<Vec> leg(size_t(m), Vec(size_t(m), 0.0));
    leg[0][0] = 1.0;
    if (m > 1) leg[1][1] = 1.0;
    for (int k = 2; k < m; ++k)
        for (int j = 0; j < m; ++j) {
            double v = -(k - 1.0) * leg[size_t(k - 2)][size_t(j)];
            if (j > 0) v += (2.0 * k - 1.0) * leg[size_t(k - 1)][size_t(j - 1)];
            leg[size_t(k)][size_t(j)] = v / double(k);
        }
    Vec inT(size_t(m), 0.0);
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j) inT[size_t(j)] += coef[size_t(k)] * leg[size_t(k)][size_t(j)];
    // t = a x + b
    const double span = xmax_ - xmin_;
    const double a = span > 0 ? 2.0 / span : 0.0;
    const double b = span > 0 ? -2.0 * xmin_ / span - 1.0 : 0.0;
    Vec out(size_t(m), 0.0);
    Vec power(size_t(m), 0.0);   // (a x + b)^j
    power[0] = 1.0;
    // At the start of pass j, power holds the coefficients of (a x + b)^j. The last pass also
    // computes a next power, whose top term the i + 1 < m test drops; it is never used.
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < m; ++i) out[size_t(i)] += inT[size_t(j)] * power[size_t(i)];
        Vec next(size_t(m), 0.0);
        for (int i = 0; i < m; ++i) {
            next[size_t(i)] += b * power[size_t(i)];
            if (i + 1 < m) next[size_t(i + 1)] += a * power[size_t(i)];
        }
        power.swap(next);
    }
    return out;
}

// ---------------------------------------------------------------------------
// PSpline

PSpline::PSpline(Span x, qint64 numKnots, qint64 degree, const Args &args) : n_(x.size())
{
    if (numKnots < 2) args.fail("num_knots", QStringLiteral("must be at least 2, not %1").arg(numKnots));
    // The limit grows with the data but is at least 1000: 100 points allow 1000 knots, 1000 points
    // allow 4000.
    const qint64 knotLimit = std::max<qint64>(1000, 4 * qint64(n_));
    if (numKnots > knotLimit)
        args.fail("num_knots", QStringLiteral("must be at most %1 for %2 points, not %3").arg(knotLimit).arg(n_).arg(numKnots));
    if (degree < 0 || degree > 20)
        args.fail("spline_degree", QStringLiteral("must be between 0 and 20, not %1").arg(degree));
    p_ = int(degree);
    // Number of basis functions: 10 knots of degree 3 span 9 intervals and give 12.
    m_ = size_t(numKnots + degree - 1);
    const double xmin = x.front(), xmax = x.back();   // x is sorted
    const double span = xmax - xmin;
    const size_t intervals = size_t(numKnots - 1);
    const double dx = span > 0 ? span / double(intervals) : 1.0;
    // knots t_j = xmin + (j - p) dx, j = 0 .. numKnots + 2p - 1
    auto knot = [&](std::ptrdiff_t j) { return xmin + double(j - p_) * dx; };
    first_.resize(n_);
    values_.assign(n_ * size_t(p_ + 1), 0.0);
    std::vector<double> left(size_t(p_ + 1)), right(size_t(p_ + 1));
    for (size_t i = 0; i < n_; ++i) {
        const double xi = x[i];
        size_t interval = span > 0 ? size_t(std::floor((xi - xmin) / dx)) : 0;
        // The last x falls exactly on the end knot and would get an interval one past the end, so
        // it joins the last interval.
        if (interval >= intervals) interval = intervals - 1;
        const std::ptrdiff_t s = std::ptrdiff_t(interval) + p_;
        double *nv = &values_[i * size_t(p_ + 1)];
        nv[0] = 1.0;
        // Raises the degree one step at a time, keeping the p_ + 1 functions that can be nonzero
        // at xi; they sum to 1. Halfway through an interval, degree 1 gives 0.5 and 0.5.
        for (int j = 1; j <= p_; ++j) {
            left[size_t(j)] = xi - knot(s + 1 - j);
            right[size_t(j)] = knot(s + j) - xi;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                const double temp = nv[r] / (right[size_t(r + 1)] + left[size_t(j - r)]);
                nv[r] = saved + right[size_t(r + 1)] * temp;
                saved = left[size_t(j - r)] * temp;
            }
            nv[j] = saved;
        }
        first_[i] = interval;
    }
}

// Forms B'WB, storing the diagonal and the bands above it. A point touches p_ + 1 neighbouring
// functions, hence the bandwidth p_.
SymBand PSpline::gram(Span w) const
{
    SymBand g(m_, p_);
    const size_t q = size_t(p_ + 1);
    for (size_t i = 0; i < n_; ++i) {
        const double wi = w.empty() ? 1.0 : w[i];
        if (wi == 0.0) continue;
        const double *nv = &values_[i * q];
        const size_t f = first_[i];
        for (size_t a = 0; a < q; ++a) {
            const double va = wi * nv[a];
            for (size_t b = a; b < q; ++b) g.at(f + a, int(b - a)) += va * nv[b];
        }
    }
    return g;
}

Vec PSpline::transposeMultiply(Span v) const
{
    Vec out(m_, 0.0);
    const size_t q = size_t(p_ + 1);
    for (size_t i = 0; i < n_; ++i) {
        const double *nv = &values_[i * q];
        for (size_t a = 0; a < q; ++a) out[first_[i] + a] += nv[a] * v[i];
    }
    return out;
}

Vec PSpline::evaluate(Span coef) const
{
    Vec out(n_, 0.0);
    const size_t q = size_t(p_ + 1);
    for (size_t i = 0; i < n_; ++i) {
        const double *nv = &values_[i * q];
        double s = 0.0;
        for (size_t a = 0; a < q; ++a) s += nv[a] * coef[first_[i] + a];
        out[i] = s;
    }
    return out;
}

// Solves (B'WB + lam P) c = B'Wy and returns the curve at the data points, not the coefficients.
// The band is as wide as the wider of the two terms.
Vec PSpline::fit(Span y, Span w, double lam, const SymBand &penalty) const
{
    SymBand lhs(m_, std::max(p_, penalty.k()));
    lhs.add(gram(w));
    lhs.add(penalty, lam);
    Vec wy(n_);
    for (size_t i = 0; i < n_; ++i) wy[i] = (w.empty() ? 1.0 : w[i]) * y[i];
    return evaluate(solveSym(lhs, transposeMultiply(wy)));
}

SymBand PSpline::firstDifferenceGram() const
{
    const size_t q = size_t(p_ + 1);
    size_t k = 0;
    // Neighbouring points may lie several intervals apart, which widens the band: first functions
    // 2 and 5 with degree 3 need 6. The unsigned subtraction relies on x being sorted.
    for (size_t i = 0; i + 1 < n_; ++i) k = std::max(k, first_[i + 1] - first_[i] + size_t(p_));
    SymBand g(m_, int(k));
    std::vector<double> row;
    for (size_t i = 0; i + 1 < n_; ++i) {
        const size_t f0 = first_[i], f1 = first_[i + 1];
        const size_t width = f1 - f0 + q;
        row.assign(width, 0.0);
        const double *a = &values_[i * q];
        const double *b = &values_[(i + 1) * q];
        for (size_t j = 0; j < q; ++j) {
            // The row becomes the basis at point i + 1 minus the basis at point i; overlapping
            // functions are subtracted in place.
            row[j] -= a[j];
            row[f1 - f0 + j] += b[j];
        }
        for (size_t u = 0; u < width; ++u) {
            if (row[u] == 0.0) continue;
            for (size_t v = u; v < width; ++v) g.at(f0 + u, int(v - u)) += row[u] * row[v];
        }
    }
    return g;
}

// Averages the point values for each function, weighted by its basis values, so a constant 2 gives
// 2. A function that no point touches gets 0, which avoids dividing by zero.
Vec PSpline::toCoefficients(Span v) const
{
    const Vec num = transposeMultiply(v);
    const Vec ones(n_, 1.0);
    const Vec den = transposeMultiply(ones);
    Vec out(m_);
    for (size_t j = 0; j < m_; ++j) out[j] = den[j] > 0 ? num[j] / den[j] : 0.0;
    return out;
}

} // namespace velmora::baseline::detail
