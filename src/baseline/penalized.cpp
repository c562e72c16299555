// The reweighted penalised least-squares methods, on the data points (Whittaker
// smoothing, module "whittaker") and on B-spline coefficients (P-splines, the
// pspline_* methods of module "spline"). Both share the weighting schemes:
//   asls      Eilers & Boelens 2005      iasls     He et al. 2014
//   airpls    Zhang et al. 2010          arpls     Baek et al. 2015
//   drpls     Xu et al. 2019             iarpls    Ye et al. 2020
//   aspls     Zhang et al. 2020          psalsa    Oller-Moreno et al. 2014
//   derpsalsa Korepanov 2020
// Each system W + lam D'D is banded (half bandwidth diff_order, or the spline degree),
// so one solve costs O(N d^2). On the data with diff_order 1 or 2 the rows are formed
// while they are eliminated (solveNarrow) and nothing of size N is allocated per
// iteration; the weighting passes run two points at a time, those with an e^x per
// point four at a time where the processor has AVX2 and FMA (weigh.h).
#include "baseline/detail.h"
#include "baseline/narrow.h"
#include "baseline/weigh.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace velmora::baseline {

using namespace detail;

namespace {

// The solver's work arrays, reused by the fits of a thread: fresh pages for every fit
// cost more than several iterations on long traces.
NarrowWork &narrowWork()
{
    thread_local NarrowWork w;
    return w;
}

// The penalised system on the data (spline == nullptr) or on spline coefficients.
class System {
public:
    System(Span y, int diffOrder, double lam, const PSpline *spline)
        : y_(y), d_(diffOrder), lam_(lam), spline_(spline)
    {
        const size_t m = spline ? spline->numCoef() : y.size();
        narrow_ = !spline && diffOrder <= 2;
        if (narrow_) pen_ = Stencil(m, diffOrder, lam);
        else penalty_ = diffPenalty(m, diffOrder);
        m_ = m;
    }
    size_t size() const { return m_; }
    int band() const { return std::max(d_, spline_ ? spline_->degree() : 0); }

    // (W + lam P) z = W y
    Vec solve(Span w) const
    {
        Vec out;
        solve(w, out);
        return out;
    }
    void solve(Span w, Vec &out) const
    {
        NoAcc none;
        solve(w, out, none);
    }
    // The same, acc.put(i, z_i) seeing every value (see solveNarrow).
    template <class Acc>
    void solve(Span w, Vec &out, Acc &acc) const
    {
        if (spline_) { out = spline_->fit(y_, w, lam_, penalty_); forEach(out, acc); return; }
        if (!narrow_) { solveWhittaker(penalty_, lam_, w, y_, out); forEach(out, acc); return; }
        out.resize(m_);
        const double *pw = w.data(), *py = y_.data();
        auto row = [&](size_t i) VELMORA_BASELINE_LAMBDA {
            Row5 a = pen_.at(i);
            a.d += pw[i];
            a.b = pw[i] * py[i];
            return a;
        };
        if (!solveNarrow(m_, row, narrowWork(), out.data())) singularSystem();
        // At large lam the solve keeps only a few digits of the weights (the diagonal
        // is 6 lam + w), whatever the elimination: the baseline is off by up to about
        // 1e-4, points that close to it get the wrong weight, and the weights of asls
        // and its kin may then never settle. One step of refinement with a residual
        // formed without cancellation (below) brings it to about 1e-9.
        RefineWork &rw = refineWork();
        residual(out, rw, [&](size_t j) VELMORA_BASELINE_LAMBDA { return pw[j] * (py[j] - out[j]); });
        const double *pr = rw.r.data();
        auto rowR = [&](size_t i) VELMORA_BASELINE_LAMBDA {
            Row5 a = pen_.at(i);
            a.d += pw[i];
            a.b = pr[i];
            return a;
        };
        Corrected<Acc> fix{out.data(), acc};
        if (!resolveNarrow(m_, rowR, narrowWork(), rw.q.data(), fix)) singularSystem();
        acc = fix.acc;
    }

    // (W^2 + lam1 D1'D1 + lam P) z = (W^2 + lam1 D1'D1) y
    void solveIasls(Span w, double lam1, Vec &out) const
    {
        const size_t n = y_.size();
        if (narrow_) {
            if (iaslsPen_.n() != n) {
                const Stencil d1(n, 1, 1.0);
                iaslsPen_ = pen_.plus(d1, lam1);
                // D1'D1 y, summed as SymBand::multiply does
                d1y_.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    const Row5 &a = d1.at(i);
                    const double lower = i > 0 ? 0.0 + a.l1 * y_[i - 1] : 0.0;
                    const double acc = a.d * y_[i] + (i + 1 < n ? a.u1 * y_[i + 1] : 0.0);
                    d1y_[i] = i + 1 < n ? lower + acc : lower + a.d * y_[i];
                }
            }
            out.resize(n);
            const double *pw = w.data(), *py = y_.data(), *pk = d1y_.data();
            auto row = [&](size_t i) VELMORA_BASELINE_LAMBDA {
                Row5 a = iaslsPen_.at(i);
                const double w2 = pw[i] * pw[i];
                a.d += w2;
                a.b = lam1 * pk[i] + w2 * py[i];
                return a;
            };
            if (!solveNarrow(n, row, narrowWork(), out.data())) singularSystem();
            // refined as solve() is: r = (W^2 + lam1 D1'D1)(y - z) - lam D'D z
            RefineWork &rw = refineWork();
            const double *pz = out.data();
            residual(out, rw, [&](size_t j) VELMORA_BASELINE_LAMBDA {
                const double u = py[j] - pz[j];
                const double left = j > 0 ? u - (py[j - 1] - pz[j - 1]) : 0.0;
                const double right = j + 1 < n ? u - (py[j + 1] - pz[j + 1]) : 0.0;
                return pw[j] * pw[j] * u + lam1 * (left + right);
            });
            const double *pr = rw.r.data();
            auto rowR = [&](size_t i) VELMORA_BASELINE_LAMBDA {
                Row5 a = iaslsPen_.at(i);
                a.d += pw[i] * pw[i];
                a.b = pr[i];
                return a;
            };
            NoAcc none;
            Corrected<NoAcc> fix{out.data(), none};
            if (!resolveNarrow(n, rowR, narrowWork(), rw.q.data(), fix)) singularSystem();
            return;
        }
        Vec w2(n);
        for (size_t i = 0; i < n; ++i) w2[i] = w[i] * w[i];
        const SymBand d1 = diffPenalty(n, 1);
        Vec rhs = d1.multiply(y_);
        for (size_t i = 0; i < n; ++i) rhs[i] = lam1 * rhs[i] + w2[i] * y_[i];
        if (!spline_) {
            SymBand a(n, std::max(d_, 1));
            a.add(penalty_, lam_);
            a.add(d1, lam1);
            a.addDiagonal(w2);
            out = solveSym(a, rhs);
            return;
        }
        // B'(W^2 + lam1 D1'D1)B c + lam P c = B' rhs
        const SymBand bd = spline_->firstDifferenceGram();
        SymBand a(spline_->numCoef(), std::max({d_, spline_->degree(), bd.k()}));
        a.add(spline_->gram(w2));
        a.add(bd, lam1);
        a.add(penalty_, lam_);
        out = spline_->evaluate(solveSym(a, spline_->transposeMultiply(rhs)));
    }

    // (W + D1'D1 + lam (I - eta W) P) z = W y; on coefficients W is spread onto them.
    template <class Acc>
    void solveDrpls(Span w, double eta, Vec &out, Acc &acc) const
    {
        const size_t m = size();
        if (narrow_) {
            if (unitPen_.n() != m) {
                unitPen_ = Stencil(m, d_, 1.0);
                d1Pen_ = Stencil(m, 1, 1.0);
            }
            out.resize(m);
            const double *pw = w.data(), *py = y_.data();
            const double lam = lam_;
            auto row = [&](size_t i) VELMORA_BASELINE_LAMBDA {
                const Row5 &p = unitPen_.at(i), &k = d1Pen_.at(i);
                const double s = lam * (1.0 - eta * pw[i]);
                Row5 a;
                a.l2 = s * p.l2;
                a.l1 = s * p.l1 + k.l1;
                a.d = (s * p.d + k.d) + pw[i];
                a.u1 = s * p.u1 + k.u1;
                a.u2 = s * p.u2;
                a.b = pw[i] * py[i];
                return a;
            };
            // rows of (I - eta W) D'D need no pivoting unless eta W comes close to 1
            if (solveNarrow(m, row, narrowWork(), out.data(), acc)) return;
        }
        const Vec wc = spline_ ? spline_->toCoefficients(w) : Vec(w.begin(), w.end());
        const int k = band();
        GenBand a(m, std::max(k, 1), std::max(k, 1));
        const SymBand d1 = diffPenalty(m, 1);
        const SymBand pen = narrow_ ? diffPenalty(m, d_) : SymBand();
        const SymBand &penalty = narrow_ ? pen : penalty_;
        const SymBand g = spline_ ? spline_->gram(w) : SymBand();
        for (size_t i = 0; i < m; ++i) {
            const double rowScale = lam_ * (1.0 - eta * wc[i]);
            for (int j = 0; j <= d_ && i + size_t(j) < m; ++j) {
                const double p = penalty.at(i, j);
                a.addTo(i, i + size_t(j), rowScale * p);
                if (j > 0) a.addTo(i + size_t(j), i, lam_ * (1.0 - eta * wc[i + size_t(j)]) * p);
            }
            for (int j = 0; j <= 1 && i + size_t(j) < m; ++j) {
                a.addTo(i, i + size_t(j), d1.at(i, j));
                if (j > 0) a.addTo(i + size_t(j), i, d1.at(i, j));
            }
            if (!spline_) {
                a.addTo(i, i, w[i]);
            } else {
                for (int j = 0; j <= spline_->degree() && i + size_t(j) < m; ++j) {
                    a.addTo(i, i + size_t(j), g.at(i, j));
                    if (j > 0) a.addTo(i + size_t(j), i, g.at(i, j));
                }
            }
        }
        Vec wy(y_.size());
        for (size_t i = 0; i < wy.size(); ++i) wy[i] = w[i] * y_[i];
        if (!spline_) out = a.solve(wy);
        else out = spline_->evaluate(a.solve(spline_->transposeMultiply(wy)));
        forEach(out, acc);
    }

    // (W + lam diag(alpha) P) z = W y
    template <class Acc>
    void solveAspls(Span w, Span alpha, Vec &out, Acc &acc) const
    {
        const size_t m = size();
        if (narrow_) {
            out.resize(m);
            const double *pw = w.data(), *py = y_.data(), *pa = alpha.data();
            auto row = [&](size_t i) VELMORA_BASELINE_LAMBDA {
                const Row5 &p = pen_.at(i);
                const double s = pa[i];
                Row5 a;
                a.l2 = s * p.l2;
                a.l1 = s * p.l1;
                a.d = s * p.d + pw[i];
                a.u1 = s * p.u1;
                a.u2 = s * p.u2;
                a.b = pw[i] * py[i];
                return a;
            };
            // rows of a positive definite matrix scaled by alpha >= 0: no pivoting needed
            if (solveNarrow(m, row, narrowWork(), out.data(), acc)) return;
        }
        const Vec ac = spline_ ? spline_->toCoefficients(alpha) : Vec(alpha.begin(), alpha.end());
        const int k = std::max(band(), 1);
        GenBand a(m, k, k);
        const SymBand pen = narrow_ ? diffPenalty(m, d_) : SymBand();
        const SymBand &penalty = narrow_ ? pen : penalty_;
        const SymBand g = spline_ ? spline_->gram(w) : SymBand();
        for (size_t i = 0; i < m; ++i) {
            for (int j = 0; j <= d_ && i + size_t(j) < m; ++j) {
                const double p = lam_ * penalty.at(i, j);
                a.addTo(i, i + size_t(j), ac[i] * p);
                if (j > 0) a.addTo(i + size_t(j), i, ac[i + size_t(j)] * p);
            }
            if (!spline_) {
                a.addTo(i, i, w[i]);
            } else {
                for (int j = 0; j <= spline_->degree() && i + size_t(j) < m; ++j) {
                    a.addTo(i, i + size_t(j), g.at(i, j));
                    if (j > 0) a.addTo(i + size_t(j), i, g.at(i, j));
                }
            }
        }
        Vec wy(y_.size());
        for (size_t i = 0; i < wy.size(); ++i) wy[i] = w[i] * y_[i];
        if (!spline_) out = a.solve(wy);
        else out = spline_->evaluate(a.solve(spline_->transposeMultiply(wy)));
        forEach(out, acc);
    }

private:
    struct RefineWork {
        Vec q, r;   // q: D z, then the correction
    };
    static RefineWork &refineWork()
    {
        thread_local RefineWork w;
        return w;
    }
    // Adds the correction d_i to z_i and shows the sum to the caller's accumulator.
    template <class Acc>
    struct Corrected {
        double *z;
        Acc acc;
        VELMORA_BASELINE_INLINE void put(size_t i, double d)
        {
            const double v = z[i] + d;
            z[i] = v;
            acc.put(i, v);
        }
        void join(const Corrected &o) { acc.join(o.acc); }
    };
    // r_j = point(j) - lam (D'D z)_j, point(j) the rest of the residual (W (y - z) for
    // the plain system). The differences of z are formed exactly (as the sum of two
    // doubles) before they are differenced again, so lam D'D z is not the small
    // difference of terms of size lam |z| rounded to about 1e-16 lam |z|.
    template <class Point>
    void residual(const Vec &z, RefineWork &rw, Point &&point) const
    {
        const size_t n = z.size();
        if (rw.r.size() < n) {
            rw.q.resize(n);
            rw.r.resize(n);
        }
        double *q = rw.q.data(), *r = rw.r.data();
        const double *pz = z.data();
        // first differences d_i = z_{i+1} - z_i = hi_i + lo_i exactly (TwoSum); D z
        // in q: d itself (order 1) or d_{i+1} - d_i (order 2)
        auto diff = [&](size_t i, double &lo) VELMORA_BASELINE_LAMBDA {
            const double a = pz[i + 1], b = -pz[i];
            const double hi = a + b;
            const double bb = hi - a;
            lo = (a - (hi - bb)) + (b - bb);
            return hi;
        };
        const size_t rows = n - size_t(d_);   // rows of D
        if (d_ == 1) {
            for (size_t i = 0; i < rows; ++i) {
                double lo;
                const double hi = diff(i, lo);
                q[i] = hi + lo;
            }
        } else {
            double lo0;
            double hi0 = diff(0, lo0);
            for (size_t i = 0; i < rows; ++i) {
                double lo1;
                const double hi1 = diff(i + 1, lo1);
                q[i] = (hi1 - hi0) + (lo1 - lo0);
                hi0 = hi1;
                lo0 = lo1;
            }
        }
        // D'q, row j of D' taking the rows of D that touch point j
        const double lam = lam_;
        const size_t d = size_t(d_);
        auto edge = [&](size_t j) {
            double t;
            if (d == 1) {
                t = (j >= 1 ? q[j - 1] : 0.0) - (j < rows ? q[j] : 0.0);
            } else {
                t = (j >= 2 && j - 2 < rows ? q[j - 2] : 0.0) - (j >= 1 && j - 1 < rows ? 2.0 * q[j - 1] : 0.0)
                    + (j < rows ? q[j] : 0.0);
            }
            r[j] = point(j) - lam * t;
        };
        const size_t lo = std::min(d, n), hi = std::max(lo, rows);   // interior: every row present
        for (size_t j = 0; j < lo; ++j) edge(j);
        if (d == 1) {
            for (size_t j = lo; j < hi; ++j) r[j] = point(j) - lam * (q[j - 1] - q[j]);
        } else {
            for (size_t j = lo; j < hi; ++j)
                r[j] = point(j) - lam * ((q[j - 2] - 2.0 * q[j - 1]) + q[j]);
        }
        for (size_t j = hi; j < n; ++j) edge(j);
    }
    template <class Acc>
    static void forEach(const Vec &z, Acc &acc)
    {
        for (size_t i = 0; i < z.size(); ++i) acc.put(i, z[i]);
    }
    [[noreturn]] static void singularSystem()
    {
        throw ValueError(QStringLiteral("the linear system is singular: too few weighted points "
                                        "for the order of the penalty"));
    }
    Span y_;
    int d_;
    double lam_;
    const PSpline *spline_;
    bool narrow_ = false;
    size_t m_ = 0;
    SymBand penalty_;           // wide bands and splines
    Stencil pen_;               // lam D'D, narrow bands on the data
    mutable Stencil iaslsPen_, unitPen_, d1Pen_;
    mutable Vec d1y_;
};

// Common set-up of one call: lam, diff_order, weights, the optional spline.
struct Setup {
    double lam;
    int diffOrder;
    Vec weights;
    std::optional<PSpline> spline;
    int maxIter;
    double tol;
};

Setup setup(Input &in, bool isSpline, double lamDefault, int diffDefault, int maxIterDefault,
            int minDiff = 1, bool weightsKey = true)
{
    const Args &a = in.args;
    Setup s;
    s.lam = a.real("lam", lamDefault);
    if (!(s.lam > 0)) a.fail("lam", QStringLiteral("must be greater than 0, not %1").arg(s.lam));
    s.diffOrder = int(std::clamp<qint64>(a.integer("diff_order", diffDefault), -1, 1000));
    const qint64 mi = a.integer("max_iter", maxIterDefault);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    s.maxIter = int(std::min<qint64>(mi, 1000000));
    s.tol = a.real("tol", 1e-3);
    if (weightsKey) s.weights = a.array("weights", in.n());
    if (s.weights.empty()) s.weights.assign(in.n(), 1.0);
    checkWeights(a, s.weights);
    if (isSpline) {
        s.spline.emplace(in.x, a.integer("num_knots", 100), a.integer("spline_degree", 3), a);
        checkDiffOrder(a, s.diffOrder, s.spline->numCoef(), minDiff);
    } else {
        checkDiffOrder(a, s.diffOrder, in.n(), minDiff);
    }
    return s;
}

Result finish(Vec baseline, Vec weights, Vec tolHistory)
{
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("weights"), std::move(weights));
    r.details.insert(QStringLiteral("tol_history"), std::move(tolHistory));
    return r;
}

// Iterates z = solve(w), w = weigh(z, iteration) until the weights change by less
// than tol (relative), the shared loop of asls, iasls, psalsa, derpsalsa...;
// weigh returns the relative change, or nullopt when too few points lie below the
// baseline.
template <class Solve, class Weigh>
Result reweight(Span y, Vec w, int maxIter, double tol, int firstIteration, Solve solve, Weigh weigh)
{
    Vec tolHistory;
    Vec baseline;
    Vec nw(y.size());
    for (int i = 0; i <= maxIter; ++i) {
        solve(w, baseline);
        const std::optional<double> diff = weigh(baseline, i + firstIteration, w, nw);
        if (!diff) break;
        tolHistory.push_back(*diff);
        if (*diff < tol) break;
        w.swap(nw);
    }
    return finish(std::move(baseline), std::move(w), std::move(tolHistory));
}

// Sums over the negative residuals y - z, gathered while the baseline is solved (an
// accumulator of solveNarrow); with Max, also the largest |y - z| (aspls).
template <bool Max = false>
struct NegSums {
    const double *y;
    double s = 0.0;
    size_t c = 0;
    double mx = 0.0;
    VELMORA_BASELINE_INLINE void put(size_t i, double z)
    {
        const double r = y[i] - z;
        s += std::min(r, 0.0);   // minsd: no branch on the sign
        c += r < 0;
        if (Max) mx = std::max(mx, std::fabs(r));
    }
    void join(const NegSums &o)
    {
        s += o.s;
        c += o.c;
        mx = std::max(mx, o.mx);
    }
};

// Negative residuals' statistics; nullopt when fewer than two.
struct NegStats { double mean, std; };
template <bool Max>
std::optional<NegStats> negativeStats(Span y, Span z, const NegSums<Max> &sums)
{
    const size_t c = sums.c;
    if (c < 2) return std::nullopt;
    const double m = sums.s / double(c);
    std::vector<V2> part(chunkCount(y.size()));
    const V2 mm = splat2(m);
    chunked(y.size(), [&](size_t b, size_t e, size_t chunk) {
        V2 ss = splat2(0.0);
        forPairs(b, e, [&](size_t i, size_t k) VELMORA_BASELINE_LAMBDA {
            V2 r = loadPart(y.data() + i, k) - loadPart(z.data() + i, k);
            if (k == 1) r[1] = 0.0;
            const V2 d = r - mm;
            ss += r < 0.0 ? d * d : splat2(0.0);
        });
        part[chunk] = ss;
    });
    double ss = 0.0;
    for (const V2 &v : part) ss += v[0] + v[1];
    double sd = std::sqrt(ss / double(c - 1));
    if (!(sd > 0)) sd = std::numeric_limits<double>::epsilon();
    return NegStats{m, sd};
}

// ---------------------------------------------------------------------------
// The methods, each for both systems.

Result aslsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e6, 2, 50);
    const double p = in.args.real("p", 1e-2);
    checkFraction(in.args, "p", p, true, true);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    const V2 above = splat2(p), below = splat2(1.0 - p);
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&](const Vec &z, int, Span w, Vec &nw) -> std::optional<double> {
                        return reweigh(y, z, w, nw, [&](V2 yy, V2 zz, V2, size_t, size_t) VELMORA_BASELINE_LAMBDA {
                            return yy > zz ? above : below;
                        });
                    });
}

Result iaslsCore(Input &in, bool isSpline)
{
    const Args &a = in.args;
    const bool userWeights = !a.isNull("weights");
    Setup s = setup(in, isSpline, isSpline ? 1e1 : 1e6, 2, 50, 2);
    const double p = a.real("p", 1e-2);
    checkFraction(a, "p", p, true, true);
    const double lam1 = a.real("lam_1", 1e-4);
    if (!(lam1 > 0)) a.fail("lam_1", QStringLiteral("must be greater than 0, not %1").arg(lam1));
    Span y = in.y;
    if (!userWeights) {
        // initial weights from a quadratic fit of the data
        PolyBasis poly(in.x, 2);
        const Vec z = poly.fit(y);
        for (size_t i = 0; i < y.size(); ++i) s.weights[i] = y[i] > z[i] ? p : 1.0 - p;
    }
    System sys(y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    const V2 above = splat2(p), below = splat2(1.0 - p);
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solveIasls(w, lam1, out); },
                    [&](const Vec &z, int, Span w, Vec &nw) -> std::optional<double> {
                        return reweigh(y, z, w, nw, [&](V2 yy, V2 zz, V2, size_t, size_t) VELMORA_BASELINE_LAMBDA {
                            return yy > zz ? above : below;
                        });
                    });
}

Result airplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e6, 2, 50);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    double yl1 = 0.0;
    for (double v : y) yl1 += std::fabs(v);
    yl1 = std::max(yl1, std::numeric_limits<double>::min());
    Vec w = s.weights;
    Vec tolHistory;
    Vec baseline, z;
    const size_t n = y.size();
    for (int i = 1; i <= s.maxIter + 1; ++i) {
        NegSums<> sums{y.data()};
        sys.solve(w, z, sums);
        if (sums.c < 2) { if (baseline.empty()) baseline = std::move(z); break; }
        baseline.swap(z);
        const double negL1 = std::fabs(sums.s);
        const double diff = negL1 / yl1;
        tolHistory.push_back(diff);
        if (diff < s.tol) break;
        const V2 it = splat2(double(i)), nl = splat2(negL1), cap = splat2(700.0);
        forPairsChunked(n, [&](size_t k, size_t c) VELMORA_BASELINE_LAMBDA {
            const V2 r = loadPart(y.data() + k, c) - loadPart(baseline.data() + k, c);
            const V2 e = exp2v(min2(cap, it * abs2(r) / nl));
            storePart(w.data() + k, r < 0.0 ? e : splat2(0.0), c);
        });
    }
    return finish(std::move(baseline), std::move(w), std::move(tolHistory));
}

// The loop of arpls, drpls and iarpls: the negative residuals' statistics are
// gathered while the baseline is solved; weighing(stats, iteration) gives the function
// of two residuals that gives their weights, or (a LogisticPass) the parameters of
// logistic weights.
template <class Solve, class Weighing>
Result reweightByStats(Span y, Vec w, int maxIter, double tol, int firstIteration, Solve solve, Weighing weighing)
{
    Vec tolHistory;
    Vec baseline;
    Vec nw(y.size());
    for (int i = 0; i <= maxIter; ++i) {
        NegSums<> sums{y.data()};
        solve(w, baseline, sums);
        const auto st = negativeStats(y, baseline, sums);
        if (!st) break;   // too few points below the baseline
        const auto weigh = weighing(*st, i + firstIteration);
        double diff;
        if constexpr (std::is_same_v<std::decay_t<decltype(weigh)>, LogisticPass>) {
            diff = logisticWeights(y.data(), baseline.data(), w.data(), nw.data(), y.size(), weigh);
        } else {
            diff = reweigh(y, baseline, w, nw, [&](V2 yy, V2 zz, V2, size_t, size_t) VELMORA_BASELINE_LAMBDA {
                return weigh(yy - zz);
            });
        }
        tolHistory.push_back(diff);
        if (diff < tol) break;
        w.swap(nw);
    }
    return finish(std::move(baseline), std::move(w), std::move(tolHistory));
}

Result arplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    return reweightByStats(
        y, s.weights, s.maxIter, s.tol, 0,
        [&](Span w, Vec &out, NegSums<> &sums) { sys.solve(w, out, sums); },
        [&](const NegStats &st, int) {
            // expit(-(2 / std) (r - (2 std - mean)))
            LogisticPass p;
            p.s = -(2.0 / st.std);
            p.c = 2.0 * st.std - st.mean;
            return p;
        });
}

Result drplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50, 2);
    const double eta = in.args.real("eta", 0.5);
    checkFraction(in.args, "eta", eta, false, false);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    return reweightByStats(
        y, s.weights, s.maxIter, s.tol, 1,
        [&](Span w, Vec &out, NegSums<> &sums) { sys.solveDrpls(w, eta, out, sums); },
        [&](const NegStats &st, int iteration) {
            const double scale = std::exp(std::min(700.0, double(iteration))) / st.std;
            const double shift = 2.0 * st.std - st.mean;
            return [scale, shift](V2 r) VELMORA_BASELINE_LAMBDA {
                const V2 inner = scale * (r - shift);
                const V2 ai = abs2(inner);
                V2 soft = inner / (1.0 + ai);
                soft = ai == HUGE_VAL ? (inner > 0.0 ? splat2(1.0) : splat2(-1.0)) : soft;
                return 0.5 * (1.0 - soft);
            };
        });
}

Result iarplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    return reweightByStats(
        y, s.weights, s.maxIter, s.tol, 1,
        [&](Span w, Vec &out, NegSums<> &sums) { sys.solve(w, out, sums); },
        [&](const NegStats &st, int iteration) {
            const double scale = std::exp(std::min(700.0, double(iteration))) / st.std;
            const double shift = 2.0 * st.std;
            return [scale, shift](V2 r) VELMORA_BASELINE_LAMBDA {
                const V2 inner = scale * (r - shift);
                const V2 q = 1.0 + inner * inner;
                V2 ratio = inner / V2{std::sqrt(q[0]), std::sqrt(q[1])};
                // beyond 1e150 (and at infinity) inner / sqrt(1 + inner^2) is the sign
                ratio = abs2(inner) > 1e150 ? (inner > 0.0 ? splat2(1.0) : splat2(-1.0)) : ratio;
                return 0.5 * (1.0 - ratio);
            };
        });
}

Result asplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e4 : 1e5, 2, 100);
    const Args &a = in.args;
    Vec alpha = a.array("alpha", in.n());
    if (alpha.empty()) alpha.assign(in.n(), 1.0);
    const double k = a.real("asymmetric_coef", 0.5);
    if (!(k > 0)) a.fail("asymmetric_coef", QStringLiteral("must be greater than 0, not %1").arg(k));
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    const size_t n = y.size();
    Vec w = s.weights;
    Vec nw(n), na(n);
    Vec tolHistory;
    Vec baseline;
    for (int i = 0; i <= s.maxIter; ++i) {
        NegSums<true> sums{y.data()};
        sys.solveAspls(w, alpha, baseline, sums);
        const auto st = negativeStats(y, baseline, sums);
        if (!st) break;
        // the next weights, expit(-(k / std) (r - std)), and in the same pass the next
        // alpha = |r| / max |r|
        LogisticPass p;
        p.s = -(k / st->std);
        p.c = st->std;
        p.alpha = na.data();
        p.mx = sums.mx;
        nw.resize(n);
        const double diff = logisticWeights(y.data(), baseline.data(), w.data(), nw.data(), n, p);
        tolHistory.push_back(diff);
        if (diff < s.tol) break;
        w.swap(nw);
        alpha.swap(na);
    }
    Result res = finish(std::move(baseline), std::move(w), std::move(tolHistory));
    res.details.insert(QStringLiteral("alpha"), alpha);
    return res;
}

double defaultK(const Args &a, Span y)
{
    const auto k = a.optReal("k");
    if (!k) return stdev(y) / 10.0;
    if (!(*k > 0)) a.fail("k", QStringLiteral("must be greater than 0, not %1").arg(*k));
    return *k;
}

Result psalsaCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50);
    const double p = in.args.real("p", 0.5);
    checkFraction(in.args, "p", p, true, true);
    Span y = in.y;
    const double k = defaultK(in.args, y);
    System sys(y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    ExpPass pass;   // r > 0 ? p e^(-r / k) : 1 - p
    pass.p = p;
    pass.k = k;
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&](const Vec &z, int, Span w, Vec &nw) -> std::optional<double> {
                        nw.resize(y.size());
                        return expWeights(y.data(), z.data(), w.data(), nw.data(), y.size(), pass);
                    });
}

Result derpsalsaCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e2 : 1e6, 2, 50);
    const Args &a = in.args;
    const double p = a.real("p", 1e-2);
    checkFraction(a, "p", p, true, true);
    Span y = in.y;
    const size_t n = y.size();
    const double k = defaultK(a, y);
    const auto shw = a.optInteger("smooth_half_window");
    if (shw && *shw < 0) a.fail("smooth_half_window", QStringLiteral("must not be negative"));
    const size_t hw = shw ? size_t(*shw) : n / 200;
    if (hw > n) a.fail("smooth_half_window", QStringLiteral("must not exceed the number of points (%1)").arg(n));
    const qint64 numSmooths = a.integer("num_smooths", 16);
    if (numSmooths < 0 || numSmooths > 100000) a.fail("num_smooths", QStringLiteral("must be between 0 and 100000"));
    const PadMode mode = padMode(a);

    Vec smooth(y.begin(), y.end());
    if (hw > 0 && numSmooths > 0) {
        const Vec padded = padEdges(y, hw, mode);
        const Vec c = convolveRepeated(padded, mollifierKernel(hw), int(numSmooths));
        smooth.assign(c.begin() + std::ptrdiff_t(hw), c.begin() + std::ptrdiff_t(hw + n));
    }
    const Vec d1 = gradient(smooth);
    const Vec d2 = gradient(d1);
    const double rms1 = std::max(norm(d1) / std::sqrt(double(n)), std::numeric_limits<double>::min());
    const double rms2 = std::max(norm(d2) / std::sqrt(double(n)), std::numeric_limits<double>::min());
    Vec partial(n);
    for (size_t i = 0; i < n; ++i) {
        const double a1 = d1[i] / rms1, a2 = d2[i] / rms2;
        partial[i] = std::exp(-0.5 * a1 * a1) * std::exp(-0.5 * a2 * a2);
    }
    System sys(y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    ExpPass pass;   // (r > 0 ? p e^(-(r / k)^2 / 2) : 1 - p) partial
    pass.p = p;
    pass.k = k;
    pass.gaussian = true;
    pass.partial = partial.data();
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&](const Vec &z, int, Span w, Vec &nw) -> std::optional<double> {
                        nw.resize(y.size());
                        return expWeights(y.data(), z.data(), w.data(), nw.data(), y.size(), pass);
                    });
}

Result aslsW(Input &in) { return aslsCore(in, false); }
Result iaslsW(Input &in) { return iaslsCore(in, false); }
Result airplsW(Input &in) { return airplsCore(in, false); }
Result arplsW(Input &in) { return arplsCore(in, false); }
Result drplsW(Input &in) { return drplsCore(in, false); }
Result iarplsW(Input &in) { return iarplsCore(in, false); }
Result asplsW(Input &in) { return asplsCore(in, false); }
Result psalsaW(Input &in) { return psalsaCore(in, false); }
Result derpsalsaW(Input &in) { return derpsalsaCore(in, false); }

Result aslsS(Input &in) { return aslsCore(in, true); }
Result iaslsS(Input &in) { return iaslsCore(in, true); }
Result airplsS(Input &in) { return airplsCore(in, true); }
Result arplsS(Input &in) { return arplsCore(in, true); }
Result drplsS(Input &in) { return drplsCore(in, true); }
Result iarplsS(Input &in) { return iarplsCore(in, true); }
Result asplsS(Input &in) { return asplsCore(in, true); }
Result psalsaS(Input &in) { return psalsaCore(in, true); }
Result derpsalsaS(Input &in) { return derpsalsaCore(in, true); }

} // namespace

namespace whittaker {
VELMORA_BASELINE_DEFINE(asls, aslsW)
VELMORA_BASELINE_DEFINE(iasls, iaslsW)
VELMORA_BASELINE_DEFINE(airpls, airplsW)
VELMORA_BASELINE_DEFINE(arpls, arplsW)
VELMORA_BASELINE_DEFINE(drpls, drplsW)
VELMORA_BASELINE_DEFINE(iarpls, iarplsW)
VELMORA_BASELINE_DEFINE(aspls, asplsW)
VELMORA_BASELINE_DEFINE(psalsa, psalsaW)
VELMORA_BASELINE_DEFINE(derpsalsa, derpsalsaW)
} // namespace whittaker

namespace spline {
VELMORA_BASELINE_DEFINE(pspline_asls, aslsS)
VELMORA_BASELINE_DEFINE(pspline_iasls, iaslsS)
VELMORA_BASELINE_DEFINE(pspline_airpls, airplsS)
VELMORA_BASELINE_DEFINE(pspline_arpls, arplsS)
VELMORA_BASELINE_DEFINE(pspline_drpls, drplsS)
VELMORA_BASELINE_DEFINE(pspline_iarpls, iarplsS)
VELMORA_BASELINE_DEFINE(pspline_aspls, asplsS)
VELMORA_BASELINE_DEFINE(pspline_psalsa, psalsaS)
VELMORA_BASELINE_DEFINE(pspline_derpsalsa, derpsalsaS)
} // namespace spline

NumArray whittakerSmooth(std::span<const double> y, double lam, int diffOrder, std::span<const double> weights)
{
    if (!(lam > 0)) throw ValueError(QStringLiteral("whittakerSmooth: lam must be greater than 0"));
    if (diffOrder < 1 || size_t(diffOrder) >= y.size())
        throw ValueError(QStringLiteral("whittakerSmooth: diff_order must be between 1 and N - 1"));
    Vec w = weights.empty() ? Vec(y.size(), 1.0) : Vec(weights.begin(), weights.end());
    if (w.size() != y.size()) throw ValueError(QStringLiteral("whittakerSmooth: weights and data differ in length"));
    System sys(y, diffOrder, lam, nullptr);
    return sys.solve(w);
}

} // namespace velmora::baseline
