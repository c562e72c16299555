// Every baseline method on synthetic traces with a known baseline, the exact
// properties some of them have, and their keyword checking.
#include "baseline/baseline.h"
#include "baseline/weigh.h"
#include "core/errors.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace velmora;
using namespace velmora::baseline;

namespace {

// The baseline shapes that trace() can build. rmsError() needs the shape too, because for Step it
// leaves out the samples around the jump.
enum class Drift { Quadratic, Exponential, Step, Line, Flat };

// Three arrays of equal length. x holds the sample indices 0 to n - 1, truth the bare baseline,
// and y the baseline with peaks and noise added, so the error of a fit is measured against truth
// and not against y.
struct Trace {
    NumArray x, y, truth;
};

// 1000 samples: a known baseline, six Gaussian peaks of height 10 (sigma 8 samples)
// and white noise of standard deviation 0.1.
Trace trace(Drift drift, size_t n = 1000, bool peaks = true, double noise = 0.1)
{
    Trace t;
    // The fixed seed makes repeated calls with the same arguments give the same trace, which lets
    // the tests use tight limits. The C++ standard fixes the sequence of mt19937 but not the
    // algorithm of normal_distribution, so the noise may differ between standard libraries.
    std::mt19937 rng(7);
    std::normal_distribution<double> nd(0.0, noise);
    // Centres are fractions of the length while the peak width stays at 8 samples. With n = 1000
    // the peaks sit at 150, 300, 420, 620, 800 and 900 and stand apart; with n = 100 they sit at
    // 15, 30, 42 and so on, and overlap heavily.
    const double centres[] = {0.15, 0.3, 0.42, 0.62, 0.8, 0.9};
    for (size_t i = 0; i < n; ++i) {
        // u runs from -1 at the first sample to 1 at the last, so n must be at least 2. The
        // quadratic then goes from 0 to 6 at any length, with its top of 6.125 at u = 0.75.
        const double u = 2.0 * double(i) / double(n - 1) - 1.0;
        double b = 0.0;
        switch (drift) {
        case Drift::Quadratic: b = 5.0 + 3.0 * u - 2.0 * u * u; break;
        // The decay length is 300 samples whatever n is. With n = 200 the curve only falls from 10
        // to about 6.1, and with n = 1500 it ends close to 2.05.
        case Drift::Exponential: b = 2.0 + 8.0 * std::exp(-double(i) / 300.0); break;
        // Sample n / 2 is the first on the upper level. rmsError() uses the same n / 2 to find the
        // jump, so the two have to change together.
        case Drift::Step: b = i < n / 2 ? 1.0 : 3.0; break;
        case Drift::Line: b = 1.0 + 2.0 * u; break;
        case Drift::Flat: b = 4.0; break;
        }
        double p = 0.0;
        if (peaks)
            for (double c : centres) {
                const double d = (double(i) - c * double(n)) / 8.0;
                p += 10.0 * std::exp(-0.5 * d * d);
            }
        t.x.push_back(double(i));
        t.truth.push_back(b);
        // With noise 0 no number is drawn from the generator, so the trace is exactly baseline
        // plus peaks.
        t.y.push_back(b + p + (noise > 0 ? nd(rng) : 0.0));
    }
    return t;
}

// RMS error over the interior (5 % trimmed at each end; around a step, 50 samples
// on each side are left out).
double rmsError(const NumArray &b, const Trace &t, Drift drift)
{
    const size_t n = b.size();
    double s = 0.0;
    size_t c = 0;
    // Integer division sets the margin: 1000 samples give the range 50 to 949, and fewer than 20
    // samples are not trimmed at all.
    for (size_t i = n / 20; i < n - n / 20; ++i) {
        // The lower bound is written as i + 50 > n / 2 because n / 2 - 50 would wrap round in
        // size_t for short traces. With n = 1000 this skips samples 451 to 549.
        if (drift == Drift::Step && i + 50 > n / 2 && i < n / 2 + 50) continue;
        // truth is indexed with the positions of b, so both must have the same length; the caller
        // asserts this first.
        const double d = b[i] - t.truth[i];
        s += d * d;
        ++c;
    }
    return std::sqrt(s / double(c));
}

// One row of the recovery table. The name is a label of its own because one function can appear in
// several rows with other keywords or another drift, and an empty kwargs runs the method on its
// defaults.
struct RecoveryCase {
    Function f;
    const char *name;
    Drift drift;
    Record kwargs;
    double tolerance;   // RMS error allowed, in data units (peaks are 10, noise 0.1)
};

} // namespace

// Each row is fitted to a trace of its own drift and scored against the true baseline. A method
// that handed back y unchanged would score about 3.1: six peaks add 6 * 100 * 8 * sqrt(pi) = 8508
// to the sum of squares over 900 samples. The loosest limit here is 0.8, so no row passes by
// following the peaks.
TEST(BaselineMethods, RecoverKnownBaselines)
{
    using D = Drift;
    // The limits are absolute and differ by method. Those below 0.1, the standard deviation of the
    // noise, can only be met by a fit that also averages the noise out.
    const std::vector<RecoveryCase> cases = {
        // polynomial
        {polynomial::modpoly, "modpoly", D::Quadratic, {}, 0.25},
        {polynomial::imodpoly, "imodpoly", D::Quadratic, {}, 0.1},
        {polynomial::penalized_poly, "penalized_poly", D::Quadratic, {}, 0.05},
        {polynomial::penalized_poly, "penalized_poly huber", D::Quadratic, {{"cost_function", "asymmetric_huber"}}, 0.2},
        {polynomial::penalized_poly, "penalized_poly indec", D::Quadratic, {{"cost_function", "a_indec"}}, 0.1},
        {polynomial::loess, "loess", D::Exponential, {}, 0.08},
        {polynomial::quant_reg, "quant_reg", D::Quadratic, {}, 0.3},
        {polynomial::goldindec, "goldindec", D::Quadratic, {}, 0.25},
        // whittaker
        {whittaker::asls, "asls", D::Exponential, {}, 0.12},
        {whittaker::iasls, "iasls", D::Exponential, {{"lam", 1e4}}, 0.3},
        {whittaker::airpls, "airpls", D::Exponential, {}, 0.3},
        {whittaker::arpls, "arpls", D::Exponential, {}, 0.05},
        {whittaker::drpls, "drpls", D::Exponential, {}, 0.05},
        {whittaker::iarpls, "iarpls", D::Exponential, {}, 0.1},
        {whittaker::aspls, "aspls", D::Exponential, {}, 0.15},
        {whittaker::psalsa, "psalsa", D::Exponential, {}, 0.06},
        {whittaker::derpsalsa, "derpsalsa", D::Exponential, {{"lam", 1e4}}, 0.3},
        // morphological
        {morphological::mpls, "mpls", D::Quadratic, {}, 0.3},
        {morphological::mor, "mor", D::Quadratic, {}, 0.3},
        {morphological::mor, "mor step", D::Step, {}, 0.35},
        {morphological::imor, "imor", D::Flat, {{"half_window", 30}}, 0.35},
        {morphological::mormol, "mormol", D::Quadratic, {}, 0.4},
        {morphological::amormol, "amormol", D::Quadratic, {}, 0.45},
        {morphological::rolling_ball, "rolling_ball", D::Quadratic, {}, 0.25},
        {morphological::mwmv, "mwmv", D::Quadratic, {}, 0.5},
        {morphological::tophat, "tophat", D::Step, {}, 0.35},
        {morphological::mpspline, "mpspline", D::Quadratic, {}, 0.06},
        {morphological::jbcd, "jbcd", D::Quadratic, {}, 0.4},
        // spline
        {spline::mixture_model, "mixture_model", D::Quadratic, {}, 0.05},
        {spline::irsqr, "irsqr", D::Quadratic, {}, 0.25},
        {spline::corner_cutting, "corner_cutting", D::Exponential, {}, 0.35},
        {spline::pspline_asls, "pspline_asls", D::Quadratic, {}, 0.1},
        {spline::pspline_iasls, "pspline_iasls", D::Exponential, {{"lam", 10}}, 0.35},
        {spline::pspline_airpls, "pspline_airpls", D::Quadratic, {}, 0.2},
        {spline::pspline_arpls, "pspline_arpls", D::Quadratic, {}, 0.03},
        {spline::pspline_drpls, "pspline_drpls", D::Quadratic, {}, 0.04},
        {spline::pspline_iarpls, "pspline_iarpls", D::Quadratic, {}, 0.1},
        {spline::pspline_aspls, "pspline_aspls", D::Quadratic, {}, 0.08},
        {spline::pspline_psalsa, "pspline_psalsa", D::Quadratic, {}, 0.04},
        {spline::pspline_derpsalsa, "pspline_derpsalsa", D::Quadratic, {}, 0.3},
        // smooth
        {smooth::noise_median, "noise_median", D::Exponential, {{"half_window", 40}}, 0.4},
        {smooth::snip, "snip", D::Exponential, {}, 0.35},
        {smooth::snip, "snip order 4 decreasing", D::Exponential, {{"filter_order", 4}, {"decreasing", true}}, 0.2},
        {smooth::swima, "swima", D::Exponential, {}, 0.25},
        {smooth::ipsa, "ipsa", D::Exponential, {{"half_window", 20}}, 0.8},
        {smooth::ria, "ria", D::Exponential, {}, 0.15},
        // classification
        {classification::dietrich, "dietrich", D::Quadratic, {}, 0.03},
        {classification::golotvin, "golotvin", D::Quadratic, {{"half_window", 4}, {"num_std", 5}}, 0.08},
        {classification::std_distribution, "std_distribution", D::Quadratic, {}, 0.05},
        {classification::fastchrom, "fastchrom", D::Line, {}, 0.15},
        {classification::cwt_br, "cwt_br", D::Quadratic, {}, 0.04},
        {classification::fabc, "fabc", D::Quadratic, {}, 0.04},
        // misc
        {misc::beads, "beads", D::Exponential, {{"lam_0", 0.1}, {"lam_1", 0.1}, {"lam_2", 0.1}}, 0.15},
    };
    for (const RecoveryCase &c : cases) {
        const Trace t = trace(c.drift);
        Result r;
        // An exception is reported under the name of its row and the loop goes on, so one failing
        // method does not hide the results of the rest.
        try {
            r = c.f(t.y, XArg(t.x), c.kwargs);
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            continue;
        }
        // rmsError() would read past the end of truth if the baseline were longer than the trace.
        // A mismatch here ends the whole test, unlike the error limit below, which only marks the
        // row as failed.
        ASSERT_EQ(r.baseline.size(), t.y.size()) << c.name;
        EXPECT_LT(rmsError(r.baseline, t, c.drift), c.tolerance) << c.name;
    }
}

// The least-squares cubic through 200 distinct x is unique, so poly must agree with an independent
// QR fit whatever basis it works in. An exponential is not a cubic, so the residuals are more than
// noise and a wrong fit shows.
TEST(BaselineMethods, PolyWithoutPeaksIsTheLeastSquaresPolynomial)
{
    const Trace t = trace(Drift::Exponential, 200, false, 0.1);
    const Result r = polynomial::poly(t.y, XArg(t.x), {{"poly_order", 3}, {"return_coef", true}});
    Eigen::MatrixXd V(200, 4);
    // Mapping x from 0..199 to -1..0.99 keeps the columns of V of similar size, where a raw x
    // cubed would reach 7.9 million. The scaled powers span the same cubics, so the fitted curve
    // is the same and only the coefficients differ.
    for (int i = 0; i < 200; ++i)
        for (int k = 0; k < 4; ++k) V(i, k) = std::pow((t.x[size_t(i)] - 100.0) / 100.0, k);
    const Eigen::VectorXd c = V.colPivHouseholderQr().solve(Eigen::Map<const Eigen::VectorXd>(t.y.data(), 200));
    const Eigen::VectorXd ref = V * c;
    for (int i = 0; i < 200; ++i) EXPECT_NEAR(r.baseline[size_t(i)], ref(i), 1e-9);
    // the coefficients are those of the original x, lowest power first
    const NumArray coef = r.details.value("coef").toArray();
    // An assertion, not an expectation, because the loop below reads coef[0] to coef[3].
    ASSERT_EQ(coef.size(), 4u);
    // Checks x = 0, 37, 74, 111, 148 and 185. The limit is looser than the 1e-9 above since powers
    // up to 185 cubed, about 6.3 million, multiply the rounding in the coefficients.
    for (int i = 0; i < 200; i += 37) {
        const double x = t.x[size_t(i)];
        EXPECT_NEAR(coef[0] + coef[1] * x + coef[2] * x * x + coef[3] * x * x * x, ref(i), 1e-6);
    }
}

TEST(BaselineMethods, AslsWithHalfWeightsIsTheWhittakerSmoother)
{
    // With p = 0.5 every weight becomes 0.5 after the first pass: (0.5 I + lam D'D) z =
    // 0.5 y, the Whittaker smoother with 2 lam.
    const Trace t = trace(Drift::Quadratic, 120);
    // Multiplying the system by 2 gives (I + 100 D'D) z = y for this lam, which is the matrix A
    // built below.
    const double lam = 50.0;
    const Result r = whittaker::asls(t.y, XArg(), {{"lam", lam}, {"p", 0.5}});
    const int n = 120;
    Eigen::MatrixXd D = Eigen::MatrixXd::Zero(n - 2, n);
    // Each row of D takes the second difference of three neighbouring samples, so n samples give n
    // - 2 rows, here 118.
    for (int i = 0; i < n - 2; ++i) { D(i, i) = 1; D(i, i + 1) = -2; D(i, i + 2) = 1; }
    const Eigen::MatrixXd A = Eigen::MatrixXd::Identity(n, n) + 2.0 * lam * D.transpose() * D;
    const Eigen::VectorXd ref = A.ldlt().solve(Eigen::Map<const Eigen::VectorXd>(t.y.data(), n));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r.baseline[size_t(i)], ref(i), 1e-9);
    // One entry for the pass that moves the weights to 0.5 and one for the pass that finds them
    // unchanged. Stopping after the first would leave a baseline solved with the starting weights,
    // which the comparison above would reject.
    EXPECT_EQ(r.details.value("tol_history").toArray().size(), 2u);
}

TEST(BaselineMethods, PenalisedMethodsReproduceAStraightLine)
{
    // A line lies in the null space of the second-difference penalty, so every
    // reweighting scheme returns it unchanged (drpls is left out: its first-difference
    // term acts on the baseline itself and bends a sloped line at the ends).
    NumArray y, x;
    // The line falls from 2 to -0.99 and crosses zero at i = 200, so the data have both signs.
    // Without noise the residuals are nothing but rounding, and the weighting schemes have to cope
    // with a spread close to zero.
    for (int i = 0; i < 300; ++i) { x.push_back(i); y.push_back(2.0 - 0.01 * i); }
    // The last three rows have no difference penalty. A polynomial of order one or more contains
    // the line, and snip compares a point with the mean of its symmetric neighbours, which on a
    // line equals the point.
    const std::vector<std::pair<const char *, Function>> methods = {
        {"asls", whittaker::asls}, {"iasls", whittaker::iasls}, {"airpls", whittaker::airpls},
        {"arpls", whittaker::arpls}, {"iarpls", whittaker::iarpls},
        {"aspls", whittaker::aspls}, {"psalsa", whittaker::psalsa}, {"derpsalsa", whittaker::derpsalsa},
        {"pspline_asls", spline::pspline_asls}, {"pspline_arpls", spline::pspline_arpls},
        {"pspline_psalsa", spline::pspline_psalsa},
        {"poly", polynomial::poly}, {"modpoly", polynomial::modpoly}, {"snip", smooth::snip}};
    for (const auto &[name, f] : methods) {
        const Result r = f(y, XArg(x), Record());
        // The largest error is kept and tested once, so a failing method gives one message instead
        // of up to 300.
        double worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(r.baseline[i] - y[i]));
        EXPECT_LT(worst, 1e-5) << name;
    }
}

TEST(BaselineMethods, MorphologyOfAConstantIsTheConstant)
{
    // 3.25 is exact in binary, so 1e-12 only has to cover the rounding in the methods' own
    // averages. The length of 400 leaves room for the windows they choose by default.
    const NumArray y(400, 3.25);
    const std::vector<std::pair<const char *, Function>> methods = {
        {"rolling_ball", morphological::rolling_ball}, {"mor", morphological::mor},
        {"imor", morphological::imor}, {"tophat", morphological::tophat}, {"mwmv", morphological::mwmv},
        {"amormol", morphological::amormol}, {"snip", smooth::snip}, {"swima", smooth::swima},
        {"noise_median", smooth::noise_median}};
    for (const auto &[name, f] : methods) {
        const Result r = f(y, XArg(), Record());
        for (double v : r.baseline) ASSERT_NEAR(v, 3.25, 1e-12) << name;
    }
    // The same property with both windows given by the caller. The details must then report the
    // half_window that was passed, 25, and not an estimate from the data.
    const Result rb = morphological::rolling_ball(y, XArg(), {{"half_window", 25}, {"smooth_half_window", 7}});
    for (double v : rb.baseline) ASSERT_NEAR(v, 3.25, 1e-12);
    EXPECT_EQ(rb.details.value("half_window").toInt(), 25);
}

TEST(BaselineMethods, UnsortedXGivesThePermutedBaseline)
{
    const Trace t = trace(Drift::Quadratic, 300);
    std::vector<size_t> order(300);
    // It is a permutation because 7 and 300 share no factor: i = 1 gives 7 and i = 43 gives 301 %
    // 300 = 1. A factor in common, such as 6, would repeat some samples and drop others.
    for (size_t i = 0; i < 300; ++i) order[i] = (i * 7) % 300;   // a permutation
    NumArray xs(300), ys(300);
    for (size_t i = 0; i < 300; ++i) { xs[i] = t.x[order[i]]; ys[i] = t.y[order[i]]; }
    // One method each from the polynomial, whittaker and spline groups.
    for (Function f : {Function(polynomial::imodpoly), Function(whittaker::arpls), Function(spline::pspline_asls)}) {
        const Result sorted = f(t.y, XArg(t.x), Record());
        const Result shuffled = f(ys, XArg(xs), Record());
        // Position i of the shuffled data holds sample order[i], so the result there must be the
        // sorted result at order[i]. For example, shuffled.baseline[1] is compared with
        // sorted.baseline[7].
        for (size_t i = 0; i < 300; ++i) ASSERT_NEAR(shuffled.baseline[i], sorted.baseline[order[i]], 1e-9);
        // Per-point details have to come back in the caller's order too. Weights left in sorted
        // order would fail here even when the baseline is right.
        const NumArray w = shuffled.details.value("weights").toArray();
        const NumArray w0 = sorted.details.value("weights").toArray();
        for (size_t i = 0; i < 300; ++i) ASSERT_DOUBLE_EQ(w[i], w0[order[i]]);
    }
}

TEST(BaselineMethods, KeywordsAndDataAreChecked)
{
    const Trace t = trace(Drift::Quadratic, 100);
    // One call that must fail. textPart is only a part of the expected message, so the wording
    // around it can change without breaking the row.
    struct Case {
        const char *what;
        Function f;
        XArg x;
        Record kwargs;
        const char *kind;      // "TypeError" or "ValueError"
        const char *textPart;
    };
    // x passed as an argument. The "x twice" row combines it with an x_data keyword, which must be
    // refused even though both hold the same values.
    const XArg xs(t.x);
    // Each row breaks one rule on a trace of 100 samples, hence "100 values" in the weights row. p
    // = 1.0 and lam = 0 show that the limits themselves are excluded. The two rows with a value of
    // 1000000000 expect a ValueError, so the size has to be checked before anything is allocated
    // from it.
    const std::vector<Case> cases = {
        {"unknown keyword", whittaker::asls, XArg(), {{"lamda", 10}}, "TypeError", "unexpected keyword argument 'lamda'"},
        {"x twice", whittaker::asls, xs, {{"x_data", t.x}}, "TypeError", "multiple values for argument 'x_data'"},
        {"wrong kind", whittaker::asls, XArg(), {{"lam", "big"}}, "TypeError", "lam must be a number"},
        {"not an integer", whittaker::asls, XArg(), {{"diff_order", 1.5}}, "TypeError", "diff_order must be an integer"},
        {"p out of range", whittaker::asls, XArg(), {{"p", 1.0}}, "ValueError", "p must be between 0 and 1"},
        {"lam not positive", whittaker::arpls, XArg(), {{"lam", 0}}, "ValueError", "lam must be greater than 0"},
        {"diff_order zero", whittaker::airpls, XArg(), {{"diff_order", 0}}, "ValueError", "diff_order must be between"},
        {"iasls diff_order 1", whittaker::iasls, XArg(), {{"diff_order", 1}}, "ValueError", "diff_order must be between 2"},
        {"weights length", whittaker::asls, XArg(), {{"weights", NumArray(5, 1.0)}}, "ValueError", "weights must have 100 values"},
        {"x length", polynomial::poly, XArg(std::span<const double>(t.x).first(50)), {}, "ValueError", "x_data has 50 values"},
        {"cost function", polynomial::penalized_poly, XArg(), {{"cost_function", "cubic"}}, "ValueError", "cost_function"},
        {"goldindec symmetric", polynomial::goldindec, XArg(), {{"cost_function", "symmetric_indec"}}, "ValueError", "asymmetric"},
        {"filter order", smooth::snip, XArg(), {{"filter_order", 3}}, "ValueError", "filter_order must be 2, 4, 6 or 8"},
        {"ria side", smooth::ria, XArg(), {{"side", "top"}}, "ValueError", "side must be"},
        {"num_knots", spline::pspline_asls, XArg(), {{"num_knots", 1}}, "ValueError", "num_knots must be at least 2"},
        {"huge num_knots", spline::irsqr, XArg(), {{"num_knots", 1000000000}}, "ValueError", "num_knots must be at most"},
        {"huge degree", spline::mixture_model, XArg(), {{"spline_degree", 1000000000}}, "ValueError", "spline_degree"},
        {"half_window", morphological::tophat, XArg(), {{"half_window", 0}}, "ValueError", "half_window must be at least 1"},
        {"pad mode", morphological::rolling_ball, XArg(), {{"pad_kwargs", Record{{"mode", "mirror"}}}}, "ValueError", "pad_kwargs"},
        {"beads filter", misc::beads, XArg(), {{"filter_type", 3}}, "ValueError", "filter_type must be 1 or 2"},
    };
    for (const Case &c : cases) {
        // Only Error is caught, so an exception of another kind leaves the loop and fails the test
        // as a whole.
        try {
            c.f(t.y, c.x, c.kwargs);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error &e) {
            // Compares the characters and not the pointers, since kind() returns a C string.
            EXPECT_STREQ(e.kind(), c.kind) << c.what << ": " << e.what();
            EXPECT_TRUE(e.message().contains(c.textPart)) << c.what << ": " << e.what();
        }
    }
    // A single NaN among good samples must be refused, and so must empty data. Both calls leave
    // out x and the keywords, so only the data can be at fault.
    NumArray bad = t.y;
    bad[10] = std::nan("");
    EXPECT_THROW(whittaker::asls(bad), ValueError);
    EXPECT_THROW(whittaker::asls(NumArray{}), ValueError);
}

TEST(BaselineMethods, DialogRecordsAreAccepted)
{
    // The keyword records the baseline dialog sends with its fields at their starting
    // values, one per method: each is accepted and gives a full-length baseline.
    const Record poly{{"poly_order", 2}};
    // Base records shared by the rows of a group; a row adds only what is particular to its
    // method.
    const Record whit{{"lam", 10000000}, {"max_iter", 250}};
    // Value() is a keyword that is present but holds no value. The methods must accept it and not
    // reject it as a wrong kind of half_window.
    const Record morph{{"half_window", Value()}, {"increment", 1}, {"max_hits", 3}};
    const Record spl{{"lam", 10000}, {"num_knots", 100}, {"spline_degree", 3}, {"max_iter", 50}, {"diff_order", 2}};
    // base is taken by value, so update() changes a copy and the shared records stay as they are
    // for the next rows.
    auto with = [](Record base, const Record &extra) { base.update(extra); return base; };
    struct Case { const char *name; Function f; Record kwargs; };
    const std::vector<Case> cases = {
        {"poly", polynomial::poly, poly},
        {"modpoly", polynomial::modpoly, with(poly, {{"max_iter", 250}, {"use_original", false}, {"mask_initial_peaks", false}})},
        {"imodpoly", polynomial::imodpoly, with(poly, {{"max_iter", 250}, {"use_original", false}, {"mask_initial_peaks", false}, {"num_std", 1.0}})},
        {"penalized_poly", polynomial::penalized_poly, with(poly, {{"max_iter", 250}, {"cost_function", "asymmetric_truncated_quadratic"}})},
        {"loess", polynomial::loess, with(poly, {{"fraction", 0.2}, {"scale", 3.0}, {"use_original", false}})},
        {"quant_reg", polynomial::quant_reg, with(poly, {{"max_iter", 250}, {"quantile", 0.05}})},
        {"goldindec", polynomial::goldindec, with(poly, {{"cost_function", "asymmetric_indec"}, {"peak_ratio", 0.5}, {"max_iter", 250}})},
        {"asls", whittaker::asls, with(whit, {{"p", 0.01}, {"diff_order", 2}})},
        {"iasls", whittaker::iasls, with(whit, {{"p", 0.01}})},
        {"airpls", whittaker::airpls, with(whit, {{"diff_order", 2}})},
        {"arpls", whittaker::arpls, with(whit, {{"diff_order", 2}})},
        {"drpls", whittaker::drpls, with(whit, {{"eta", 0.5}})},
        {"iarpls", whittaker::iarpls, with(whit, {{"diff_order", 2}})},
        {"aspls", whittaker::aspls, with(whit, {{"diff_order", 2}})},
        {"psalsa", whittaker::psalsa, with(whit, {{"diff_order", 2}})},
        {"derpsalsa", whittaker::derpsalsa, with(whit, {{"p", 0.01}, {"diff_order", 2}, {"num_smooths", 16}})},
        {"mpls", morphological::mpls, with(morph, {{"lam", 10000000}, {"p", 0.0}, {"diff_order", 2}, {"max_iter", 200}})},
        {"mor", morphological::mor, morph},
        {"imor", morphological::imor, with(morph, {{"max_iter", 200}})},
        {"mormol", morphological::mormol, with(morph, {{"smooth_half_window", 1}, {"max_iter", 200}})},
        {"amormol", morphological::amormol, with(morph, {{"max_iter", 200}})},
        {"rolling_ball", morphological::rolling_ball, morph},
        {"mwmv", morphological::mwmv, morph},
        {"tophat", morphological::tophat, morph},
        {"mpspline", morphological::mpspline, with(morph, {{"lam", 10000}, {"lam_smooth", 0.01}, {"p", 0.0}, {"num_knots", 100}, {"spline_degree", 3}, {"diff_order", 2}})},
        {"jbcd", morphological::jbcd, with(morph, {{"alpha", 0.1}, {"beta", 10.0}, {"gamma", 1.0}, {"max_iter", 20}})},
        {"mixture_model", spline::mixture_model, with(spl, {{"p", 0.01}})},
        {"irsqr", spline::irsqr, with(spl, {{"quantile", 0.05}})},
        {"corner_cutting", spline::corner_cutting, {{"max_iter", 50}}},
        {"pspline_asls", spline::pspline_asls, with(spl, {{"p", 0.01}})},
        {"pspline_iasls", spline::pspline_iasls, with(spl, {{"p", 0.01}})},
        {"pspline_airpls", spline::pspline_airpls, spl},
        {"pspline_arpls", spline::pspline_arpls, spl},
        {"pspline_drpls", spline::pspline_drpls, with(spl, {{"eta", 0.5}})},
        {"pspline_iarpls", spline::pspline_iarpls, spl},
        {"pspline_aspls", spline::pspline_aspls, spl},
        {"pspline_psalsa", spline::pspline_psalsa, with(spl, {{"p", 0.5}})},
        {"pspline_derpsalsa", spline::pspline_derpsalsa, with(spl, {{"p", 0.01}, {"num_smooths", 16}, {"smooth_half_window", Value()}})},
        {"noise_median", smooth::noise_median, {{"half_window", 10}}},
        {"snip", smooth::snip, {{"max_half_window", 10}, {"decreasing", false}, {"filter_order", 2}}},
        {"swima", smooth::swima, {{"smooth_half_window", Value()}, {"max_half_window", Value()}, {"min_half_window", 3}}},
        {"ipsa", smooth::ipsa, {{"half_window", Value()}}},
        {"ria", smooth::ria, {{"half_window", Value()}, {"side", "both"}, {"width_scale", 0.1}}},
        {"dietrich", classification::dietrich, {{"smooth_half_window", Value()}, {"num_std", 3}, {"interp_half_window", 5}, {"poly_order", 5}, {"max_iter", 50}}},
        {"golotvin", classification::golotvin, {{"half_window", Value()}, {"num_std", 2}, {"sections", 32}, {"interp_half_window", 5}}},
        {"std_distribution", classification::std_distribution, {{"half_window", Value()}, {"interp_half_window", 5}, {"fill_half_window", 5}}},
        {"fastchrom", classification::fastchrom, {{"half_window", Value()}, {"interp_half_window", 5}, {"min_fwhm", Value()}, {"max_iter", 100}}},
        {"cwt_br", classification::cwt_br, {{"symmetric", false}, {"poly_order", 5}, {"num_std", 1.0}, {"max_iter", 50}}},
        {"fabc", classification::fabc, {{"lam", 1000000}, {"num_std", 3.0}, {"diff_order", 2}}},
    };
    // 7 polynomial, 9 whittaker, 10 morphological, 12 spline, 5 smooth and 6 classification
    // methods make 49; beads has no row. A method added to the dialog needs a row here and a new
    // count.
    EXPECT_EQ(cases.size(), 49u);
    const Trace t = trace(Drift::Exponential, 1500);
    for (const Case &c : cases) {
        try {
            const Result r = c.f(t.y, XArg(t.x), c.kwargs);
            EXPECT_EQ(r.baseline.size(), t.y.size()) << c.name;
            // Only length and finiteness are tested, because lam = 10000000 and similar starting
            // values need not suit this trace. The assertion ends the test at the first value that
            // is not finite instead of reporting up to 1500 of them.
            for (double v : r.baseline) ASSERT_TRUE(std::isfinite(v)) << c.name;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

TEST(BaselineMethods, ModuleTablesDeclareTheirParameters)
{
    // The counts catch a method that is written but not entered in its table. They add up to 50,
    // one more than the dialog rows above, the difference being beads.
    EXPECT_EQ(polynomialMethods().size(), 7u);
    EXPECT_EQ(whittakerMethods().size(), 9u);
    EXPECT_EQ(morphologicalMethods().size(), 10u);
    EXPECT_EQ(splineMethods().size(), 12u);
    EXPECT_EQ(smoothMethods().size(), 5u);
    EXPECT_EQ(classificationMethods().size(), 6u);
    EXPECT_EQ(miscMethods().size(), 1u);
    const Method &asls = method(whittakerMethods(), "asls");
    // List comparison also tests the order of the names, so moving a parameter in the table fails
    // here.
    EXPECT_EQ(asls.parameters, QStringList({"lam", "p", "diff_order", "max_iter", "tol", "weights", "x_data"}));
    EXPECT_TRUE(method(morphologicalMethods(), "mor").declares("max_hits"));
    // A name that belongs to another module must not be found: beads is in the misc namespace, and
    // looking it up among the whittaker methods has to throw.
    EXPECT_THROW(method(whittakerMethods(), "beads"), KeyError);
}

// The methods whose weighting passes run four points at a time where AVX2 is
// available give the fits of the two-point passes (the fused products round a little
// differently, nothing more), on the data and on spline coefficients. aspls on the
// data amplifies rounding: here a change of one sample in its last bit moves its
// baseline by about 2e-3 (the noise is 0.1), so it is held to less than that.
TEST(BaselineMethods, WeightingPassesOfEitherWidthGiveTheSameFits)
{
    namespace bd = velmora::baseline::detail;
    using bd::Isa;
    // Without AVX2 both runs below would use the same passes and compare equal without testing
    // anything.
    if (!bd::cpuHasAvx2()) GTEST_SKIP() << "no AVX2 and FMA: only the two-point passes exist here";
    // tolerance holds for the baselines and the weights alike. iterationSlack is how far the
    // iteration counts may differ: 2 for aspls on the data, 0 for the others.
    struct Case { Function f; const char *name; Record kwargs; double tolerance; int iterationSlack; };
    const std::vector<Case> cases = {
        {whittaker::aspls, "aspls", {}, 1e-3, 2},
        {whittaker::aspls, "aspls lam 1e7", {{"lam", 1e7}}, 1e-3, 2},
        {whittaker::arpls, "arpls", {}, 1e-9, 0},
        {whittaker::psalsa, "psalsa", {}, 1e-9, 0},
        {whittaker::derpsalsa, "derpsalsa", {{"lam", 1e4}}, 1e-9, 0},
        {spline::pspline_aspls, "pspline_aspls", {}, 1e-9, 0},
        {spline::pspline_arpls, "pspline_arpls", {}, 1e-9, 0},
        {spline::pspline_psalsa, "pspline_psalsa", {}, 1e-9, 0},
    };
    // 4099 is 4 * 1024 + 3, so passes of four leave three points over and passes of two leave one.
    // The code for the remaining points is therefore compared as well.
    const Trace t = trace(Drift::Exponential, 4099);
    for (const Case &c : cases) {
        // The limit has to be set before each fit. Both fits run before the first assertion, so a
        // test that ends early on a failed one still leaves the limit at Avx2 for the tests that
        // follow.
        bd::setMaxIsa(Isa::Sse2);
        const Result two = c.f(t.y, XArg(t.x), c.kwargs);
        bd::setMaxIsa(Isa::Avx2);
        const Result four = c.f(t.y, XArg(t.x), c.kwargs);
        ASSERT_EQ(two.baseline.size(), four.baseline.size()) << c.name;
        // Converted to int so that i2 - i4 can be negative; in size_t it would wrap to a huge
        // number and break the comparison with the slack.
        const int i2 = int(two.details.value("tol_history").toArray().size());
        const int i4 = int(four.details.value("tol_history").toArray().size());
        EXPECT_LE(std::abs(i2 - i4), c.iterationSlack) << c.name << ": " << i2 << " and " << i4 << " iterations";
        for (size_t i = 0; i < two.baseline.size(); ++i)
            ASSERT_NEAR(two.baseline[i], four.baseline[i], c.tolerance) << c.name << ", point " << i;
        const NumArray w2 = two.details.value("weights").toArray(), w4 = four.details.value("weights").toArray();
        // The loop below reads both arrays by the same index, so unequal lengths must stop the
        // test first.
        ASSERT_EQ(w2.size(), w4.size()) << c.name;
        for (size_t i = 0; i < w2.size(); ++i) ASSERT_NEAR(w2[i], w4[i], c.tolerance) << c.name << ", weight " << i;
    }
}

TEST(BaselineMethods, DetailsDescribeTheFit)
{
    const Trace t = trace(Drift::Quadratic, 1000);
    const Result a = whittaker::aspls(t.y, XArg(t.x));
    // aspls reports one weight and one alpha for each sample, and at least one entry in its
    // history.
    EXPECT_EQ(a.details.value("weights").toArray().size(), 1000u);
    EXPECT_EQ(a.details.value("alpha").toArray().size(), 1000u);
    EXPECT_FALSE(a.details.value("tol_history").toArray().empty());
    const Result f = classification::fabc(t.y, XArg(t.x));
    const NumArray mask = f.details.value("mask").toArray();
    // the peak flanks are not baseline points, the quiet stretches are
    EXPECT_EQ(mask[142], 0.0);   // the steep flank of the peak at 150
    // Sample 250 is 50 samples, over six sigma, from the nearest peak at 300, which adds only
    // about 3e-8 there. Sample 142 above is one sigma from its peak at 150.
    EXPECT_EQ(mask[250], 1.0);
    const Result m = morphological::mor(t.y, XArg(), {{"half_window", 40}});
    EXPECT_EQ(m.details.value("half_window").toInt(), 40);
}

TEST(BaselineMethods, DegenerateDataGiveFiniteBaselinesOrErrors)
{
    // zeros, a constant, a lone spike, a handful of points: every method either answers
    // with finite values of the right length or raises one of our errors
    const std::vector<const std::vector<Method> *> modules = {
        &polynomialMethods(), &whittakerMethods(), &morphologicalMethods(), &splineMethods(),
        &smoothMethods(), &classificationMethods(), &miscMethods()};
    // Constant inputs give residuals without spread, which is where a division by a standard
    // deviation would yield NaN. Three points and one point are fewer than many default orders and
    // windows ask for; a single sample has no second difference at all.
    std::vector<NumArray> inputs = {NumArray(64, 0.0), NumArray(64, -2.5), NumArray(3, 1.0), NumArray(1, 4.0)};
    NumArray spike(64, 0.0);
    // One sample of 100 among 63 zeros: the spread comes from a single point and everything else
    // is exactly flat.
    spike[20] = 100.0;
    inputs.push_back(spike);
    for (const auto *module : modules)
        for (const Method &m : *module)
            for (const NumArray &y : inputs) {
                // x is rebuilt for each input because the lengths differ (64, 3 and 1) and a wrong
                // length would raise an error that hides how the method treats the data.
                NumArray x(y.size());
                for (size_t i = 0; i < x.size(); ++i) x[i] = double(i);
                // Only Error counts as an answer. A standard exception such as std::bad_alloc or
                // std::out_of_range is not caught here and fails the test.
                try {
                    const Result r = m(y, XArg(x), Record());
                    ASSERT_EQ(r.baseline.size(), y.size()) << m.name.toStdString();
                    for (double v : r.baseline)
                        ASSERT_TRUE(std::isfinite(v)) << m.name.toStdString() << " on " << y.size() << " points";
                } catch (const Error &) {
                    // a clear error is a fine answer to such data
                }
            }
}
