// The reweighted penalised least-squares methods, on the data points (Whittaker
// smoothing, module "whittaker") and on B-spline coefficients (P-splines, the
// pspline_* methods of module "spline"). Both share the weighting schemes:
//   asls      Eilers & Boelens 2005      iasls     He et al. 2014
//   airpls    Zhang et al. 2010          arpls     Baek et al. 2015
//   drpls     Xu et al. 2019             iarpls    Ye et al. 2020
//   aspls     Zhang et al. 2020          psalsa    Oller-Moreno et al. 2014
//   derpsalsa Korepanov 2020
// Each system W + lam D'D is banded (half bandwidth diff_order, or the spline degree),
// so one solve costs O(N d^2).
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora::baseline {

using namespace detail;

namespace {

inline double expit(double a)
{
    if (a >= 0) return 1.0 / (1.0 + std::exp(-a));
    const double e = std::exp(a);
    return e / (1.0 + e);
}

// The penalised system on the data (spline == nullptr) or on spline coefficients.
class System {
public:
    System(Span y, int diffOrder, double lam, const PSpline *spline)
        : y_(y), d_(diffOrder), lam_(lam), spline_(spline)
    {
        const size_t m = spline ? spline->numCoef() : y.size();
        penalty_ = diffPenalty(m, diffOrder);
    }
    size_t size() const { return penalty_.n(); }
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
        if (spline_) { out = spline_->fit(y_, w, lam_, penalty_); return; }
        solveWhittaker(penalty_, lam_, w, y_, out);
    }

    // (W^2 + lam1 D1'D1 + lam P) z = (W^2 + lam1 D1'D1) y
    Vec solveIasls(Span w, double lam1) const
    {
        const size_t n = y_.size();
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
            return solveSym(a, rhs);
        }
        // B'(W^2 + lam1 D1'D1)B c + lam P c = B' rhs
        const SymBand bd = spline_->firstDifferenceGram();
        SymBand a(spline_->numCoef(), std::max({d_, spline_->degree(), bd.k()}));
        a.add(spline_->gram(w2));
        a.add(bd, lam1);
        a.add(penalty_, lam_);
        return spline_->evaluate(solveSym(a, spline_->transposeMultiply(rhs)));
    }

    // (W + D1'D1 + lam (I - eta W) P) z = W y; on coefficients W is spread onto them.
    Vec solveDrpls(Span w, double eta) const
    {
        const size_t m = size();
        const Vec wc = spline_ ? spline_->toCoefficients(w) : Vec(w.begin(), w.end());
        const int k = band() + (spline_ ? 0 : 0);
        GenBand a(m, std::max(k, 1), std::max(k, 1));
        const SymBand d1 = diffPenalty(m, 1);
        const SymBand g = spline_ ? spline_->gram(w) : SymBand();
        for (size_t i = 0; i < m; ++i) {
            const double rowScale = lam_ * (1.0 - eta * wc[i]);
            for (int j = 0; j <= d_ && i + size_t(j) < m; ++j) {
                const double p = penalty_.at(i, j);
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
        if (!spline_) return a.solve(wy);
        return spline_->evaluate(a.solve(spline_->transposeMultiply(wy)));
    }

    // (W + lam diag(alpha) P) z = W y
    Vec solveAspls(Span w, Span alpha) const
    {
        const size_t m = size();
        const Vec ac = spline_ ? spline_->toCoefficients(alpha) : Vec(alpha.begin(), alpha.end());
        const int k = std::max(band(), 1);
        GenBand a(m, k, k);
        const SymBand g = spline_ ? spline_->gram(w) : SymBand();
        for (size_t i = 0; i < m; ++i) {
            for (int j = 0; j <= d_ && i + size_t(j) < m; ++j) {
                const double p = lam_ * penalty_.at(i, j);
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
        if (!spline_) return a.solve(wy);
        return spline_->evaluate(a.solve(spline_->transposeMultiply(wy)));
    }

private:
    Span y_;
    int d_;
    double lam_;
    const PSpline *spline_;
    SymBand penalty_;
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

Vec residualOf(Span y, Span z)
{
    Vec r(y.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = y[i] - z[i];
    return r;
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
// than tol (relative), the shared loop of asls, iasls, arpls, psalsa, derpsalsa...
template <class Solve, class Weigh>
Result reweight(Span y, Vec w, int maxIter, double tol, int firstIteration, Solve solve, Weigh weigh)
{
    Vec tolHistory;
    Vec baseline;
    Vec nw(y.size());
    for (int i = 0; i <= maxIter; ++i) {
        solve(w, baseline);
        if (!weigh(baseline, i + firstIteration, nw)) break;   // too few points below the baseline
        const double diff = relativeDifference(w, nw);
        tolHistory.push_back(diff);
        if (diff < tol) break;
        w.swap(nw);
    }
    return finish(std::move(baseline), std::move(w), std::move(tolHistory));
}

// y - z into a buffer kept by the caller.
const Vec &residualInto(Span y, Span z, Vec &r)
{
    r.resize(y.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = y[i] - z[i];
    return r;
}

// Negative residuals' statistics; nullopt when fewer than two.
struct NegStats { double mean, std; };
std::optional<NegStats> negativeStats(Span r)
{
    double s = 0.0;
    size_t c = 0;
    for (double v : r) if (v < 0) { s += v; ++c; }
    if (c < 2) return std::nullopt;
    const double m = s / double(c);
    double ss = 0.0;
    for (double v : r) if (v < 0) ss += (v - m) * (v - m);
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
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&, r = Vec()](const Vec &z, int, Vec &w) mutable -> bool {
                        w.resize(y.size());
                        for (size_t i = 0; i < w.size(); ++i) w[i] = y[i] > z[i] ? p : 1.0 - p;
                        return true;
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
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { out = sys.solveIasls(w, lam1); },
                    [&, r = Vec()](const Vec &z, int, Vec &w) mutable -> bool {
                        w.resize(y.size());
                        for (size_t i = 0; i < w.size(); ++i) w[i] = y[i] > z[i] ? p : 1.0 - p;
                        return true;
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
    Vec baseline;
    for (int i = 1; i <= s.maxIter + 1; ++i) {
        Vec z = sys.solve(w);
        const Vec r = residualOf(y, z);
        double negSum = 0.0;
        size_t negCount = 0;
        for (double v : r) if (v < 0) { negSum += v; ++negCount; }
        if (negCount < 2) { if (baseline.empty()) baseline = std::move(z); break; }
        baseline = std::move(z);
        const double negL1 = std::fabs(negSum);
        const double diff = negL1 / yl1;
        tolHistory.push_back(diff);
        if (diff < s.tol) break;
        for (size_t k = 0; k < w.size(); ++k)
            w[k] = r[k] < 0 ? std::exp(std::min(700.0, double(i) * std::fabs(r[k]) / negL1)) : 0.0;
    }
    return finish(std::move(baseline), std::move(w), std::move(tolHistory));
}

Result arplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&, r = Vec()](const Vec &z, int, Vec &w) mutable -> bool {
                        residualInto(y, z, r);
                        const auto st = negativeStats(r);
                        if (!st) return false;
                        w.resize(y.size());
                        for (size_t i = 0; i < w.size(); ++i)
                            w[i] = expit(-(2.0 / st->std) * (r[i] - (2.0 * st->std - st->mean)));
                        return true;
                    });
}

Result drplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50, 2);
    const double eta = in.args.real("eta", 0.5);
    checkFraction(in.args, "eta", eta, false, false);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    return reweight(y, s.weights, s.maxIter, s.tol, 1, [&](Span w, Vec &out) { out = sys.solveDrpls(w, eta); },
                    [&, r = Vec()](const Vec &z, int iteration, Vec &w) mutable -> bool {
                        residualInto(y, z, r);
                        const auto st = negativeStats(r);
                        if (!st) return false;
                        const double scale = std::exp(std::min(700.0, double(iteration))) / st->std;
                        w.resize(y.size());
                        for (size_t i = 0; i < w.size(); ++i) {
                            const double inner = scale * (r[i] - (2.0 * st->std - st->mean));
                            const double soft = std::isinf(inner) ? (inner > 0 ? 1.0 : -1.0)
                                                                  : inner / (1.0 + std::fabs(inner));
                            w[i] = 0.5 * (1.0 - soft);
                        }
                        return true;
                    });
}

Result iarplsCore(Input &in, bool isSpline)
{
    Setup s = setup(in, isSpline, isSpline ? 1e3 : 1e5, 2, 50);
    System sys(in.y, s.diffOrder, s.lam, s.spline ? &*s.spline : nullptr);
    Span y = in.y;
    return reweight(y, s.weights, s.maxIter, s.tol, 1, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&, r = Vec()](const Vec &z, int iteration, Vec &w) mutable -> bool {
                        residualInto(y, z, r);
                        const auto st = negativeStats(r);
                        if (!st) return false;
                        const double scale = std::exp(std::min(700.0, double(iteration))) / st->std;
                        w.resize(y.size());
                        for (size_t i = 0; i < w.size(); ++i) {
                            const double inner = scale * (r[i] - 2.0 * st->std);
                            double ratio;
                            if (std::isinf(inner)) ratio = inner > 0 ? 1.0 : -1.0;
                            else if (std::fabs(inner) > 1e150) ratio = inner > 0 ? 1.0 : -1.0;
                            else ratio = inner / std::sqrt(1.0 + inner * inner);
                            w[i] = 0.5 * (1.0 - ratio);
                        }
                        return true;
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
    Vec w = s.weights;
    Vec tolHistory;
    Vec baseline;
    for (int i = 0; i <= s.maxIter; ++i) {
        Vec z = sys.solveAspls(w, alpha);
        const Vec r = residualOf(y, z);
        baseline = std::move(z);
        const auto st = negativeStats(r);
        if (!st) break;
        Vec nw(y.size());
        for (size_t j = 0; j < nw.size(); ++j) nw[j] = expit(-(k / st->std) * (r[j] - st->std));
        const double diff = relativeDifference(w, nw);
        tolHistory.push_back(diff);
        if (diff < s.tol) break;
        w = std::move(nw);
        double mx = 0.0;
        for (double v : r) mx = std::max(mx, std::fabs(v));
        for (size_t j = 0; j < alpha.size(); ++j) alpha[j] = mx > 0 ? std::fabs(r[j]) / mx : 0.0;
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
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&, r = Vec()](const Vec &z, int, Vec &w) mutable -> bool {
                        w.resize(y.size());
                        for (size_t i = 0; i < w.size(); ++i) {
                            const double r = y[i] - z[i];
                            w[i] = r > 0 ? p * std::exp(-r / k) : 1.0 - p;
                        }
                        return true;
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
    return reweight(y, s.weights, s.maxIter, s.tol, 0, [&](Span w, Vec &out) { sys.solve(w, out); },
                    [&, r = Vec()](const Vec &z, int, Vec &w) mutable -> bool {
                        w.resize(n);
                        for (size_t i = 0; i < n; ++i) {
                            const double r = y[i] - z[i];
                            const double base = r > 0 ? p * std::exp(-0.5 * (r / k) * (r / k)) : 1.0 - p;
                            w[i] = base * partial[i];
                        }
                        return true;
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
