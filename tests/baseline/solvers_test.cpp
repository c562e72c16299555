// The numeric building blocks against dense reference computations.
#include "baseline/detail.h"
#include "baseline/narrow.h"
#include "baseline/weigh.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace velmora;
using namespace velmora::baseline;
using namespace velmora::baseline::detail;

namespace {

// Builds the (n - d) x n matrix of d-th forward differences by differencing the rows of the
// identity d times. For n = 4 and d = 2 the first row goes from 1 0 0 0 through -1 1 0 0 to 1 -2 1
// 0. Each round takes one row away, so d has to stay below n for a row to be left; the tests skip
// shorter lengths.
Eigen::MatrixXd differenceMatrix(int n, int d)
{
    Eigen::MatrixXd D = Eigen::MatrixXd::Identity(n, n);
    for (int k = 0; k < d; ++k) {
        Eigen::MatrixXd next(D.rows() - 1, n);
        for (int r = 0; r + 1 < D.rows(); ++r) next.row(r) = D.row(r + 1) - D.row(r);
        D = next;
    }
    return D;
}

// The generator is seeded on each call, so the same arguments give the same vector again and a
// failure can be repeated. Tests that need unrelated vectors have to pass different seeds.
Vec randomVec(size_t n, unsigned seed, double lo = -1.0, double hi = 1.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    Vec v(n);
    for (double &x : v) x = u(rng);
    return v;
}

} // namespace

TEST(BaselineSolvers, DifferencePenaltyAndSymmetricBandSolve)
{
    for (int d : {1, 2, 3, 5}) {
        const int n = 40;
        const SymBand p = diffPenalty(size_t(n), d);
        const Eigen::MatrixXd D = differenceMatrix(n, d);
        const Eigen::MatrixXd dtd = D.transpose() * D;
        // SymBand::at takes a row and an offset to the right of the diagonal, so (i, j) here is
        // the dense entry (i, i + j). Only the upper half up to offset d is compared: a row of D
        // spans d + 1 points, so D'D is zero further out.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= d && i + j < n; ++j) ASSERT_DOUBLE_EQ(p.at(size_t(i), j), dtd(i, i + j)) << d;

        // (W + lam D'D) z = W y, with some zero weights
        const Vec y = randomVec(size_t(n), 11u + unsigned(d));
        Vec w = randomVec(size_t(n), 5u, 0.0, 1.0);
        // A zero weight removes y at that point from the equation, and the penalty alone fills the
        // gap. Ten of the 40 weights go, which leaves far more than the d points needed to fix a
        // polynomial of degree d - 1, the part the penalty can't see, so the system keeps one
        // solution.
        for (int i = 3; i < n; i += 4) w[size_t(i)] = 0.0;
        const double lam = 37.0;
        SymBand a = p;
        // Scale first, then add the weights: the other way round lam would multiply the weights
        // too. The work is done on a copy of the plain penalty.
        a.scale(lam);
        a.addDiagonal(w);
        Vec rhs(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) rhs[size_t(i)] = w[size_t(i)] * y[size_t(i)];
        const Vec z = solveSym(a, rhs);
        Eigen::MatrixXd A = lam * dtd;
        for (int i = 0; i < n; ++i) A(i, i) += w[size_t(i)];
        const Eigen::VectorXd ref = A.ldlt().solve(Eigen::Map<const Eigen::VectorXd>(rhs.data(), n));
        // The bound is relative for large values and absolute near zero, where a purely relative
        // one would ask for too much.
        for (int i = 0; i < n; ++i) EXPECT_NEAR(z[size_t(i)], ref(i), 1e-9 * (1 + std::fabs(ref(i)))) << d;
    }
}

TEST(BaselineSolvers, SingularSystemIsAValueError)
{
    // all weights zero: lam D'D alone is singular
    SymBand a = diffPenalty(20, 2);
    // Second differences of a constant or a straight line are zero, so the 20 x 20 matrix has rank
    // 18 and no unique solution. The solver has to report that by throwing, not by returning
    // numbers.
    EXPECT_THROW(solveSym(a, Vec(20, 1.0)), ValueError);
}

TEST(BaselineSolvers, GeneralBandLuWithPivoting)
{
    // Row i has entries in columns i - 2 to i + 3. Row exchanges widen the upper factor to as many
    // as kl + ku = 5 diagonals above the main one, so the elimination needs more room than the
    // matrix itself.
    const int n = 30, kl = 2, ku = 3;
    GenBand g(size_t(n), kl, ku);
    Eigen::MatrixXd M = Eigen::MatrixXd::Zero(n, n);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = std::max(0, i - kl); j <= std::min(n - 1, i + ku); ++j) {
            // a small diagonal forces row exchanges
            const double v = i == j ? 0.01 * u(rng) : u(rng);
            // The same value goes into the band and the dense matrix; a second draw from rng would
            // make them two different systems.
            g.set(size_t(i), size_t(j), v);
            M(i, j) = v;
        }
    const Vec b = randomVec(size_t(n), 9);
    const Vec x = g.solve(b);
    // The matrix is neither symmetric nor definite, so the reference uses a fully pivoted LU where
    // the penalty tests use LDL'.
    const Eigen::VectorXd ref = M.fullPivLu().solve(Eigen::Map<const Eigen::VectorXd>(b.data(), n));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[size_t(i)], ref(i), 1e-8 * (1 + std::fabs(ref(i))));
}

TEST(BaselineSolvers, WhittakerSmootherAgainstDenseSolve)
{
    // the fused narrow-band paths (orders 1, 2) and the general band (3), with weights
    const int n = 60;
    const Vec y = randomVec(size_t(n), 21);
    Vec w = randomVec(size_t(n), 22, 0.0, 2.0);
    // One point without weight, so its smoothed value comes from its neighbours alone.
    w[7] = 0.0;
    for (int d : {1, 2, 3}) {
        const Vec z = whittakerSmooth(y, 250.0, d, w);
        const Eigen::MatrixXd D = differenceMatrix(n, d);
        Eigen::MatrixXd A = 250.0 * D.transpose() * D;
        Eigen::VectorXd rhs(n);
        // Adds W to the diagonal and forms W y, which makes the dense system (W + 250 D'D) z = W
        // y.
        for (int i = 0; i < n; ++i) { A(i, i) += w[size_t(i)]; rhs(i) = w[size_t(i)] * y[size_t(i)]; }
        const Eigen::VectorXd ref = A.ldlt().solve(rhs);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(z[size_t(i)], ref(i), 1e-9) << d;
    }
}

TEST(BaselineSolvers, PenaltyStencilMatchesTheBand)
{
    // the rows of lam D'D kept as ends and one interior row, and sums of two of them
    for (int d : {1, 2})
        for (size_t n : {size_t(2), size_t(3), size_t(4), size_t(5), size_t(6), size_t(7), size_t(12), size_t(40)}) {
            // Differences of order d need more than d points; with n = 2 and d = 2 the matrix D
            // has no rows.
            if (n <= size_t(d)) continue;
            const SymBand p = diffPenalty(n, d);
            const SymBand p1 = diffPenalty(n, 1);
            // On short lengths the special rows of both ends overlap. For n = 3 and d = 2 the
            // middle diagonal entry of D'D is 4, not the 5 of a second row or the 6 of an interior
            // one, before the factor 3.
            const Stencil st(n, d, 3.0);
            const Stencil sum = st.plus(Stencil(n, 1, 1.0), 0.25);
            // The band holds the upper half only, so a lower entry is looked up with its indices
            // exchanged; they are passed by value, which leaves the caller's untouched. Offsets
            // beyond the band give 0, as for u2 with d = 1.
            auto band = [&](const SymBand &b, size_t i, size_t j) {   // full symmetric entry
                if (j < i) std::swap(i, j);
                return j - i <= size_t(b.k()) ? b.at(i, int(j - i)) : 0.0;
            };
            for (size_t i = 0; i < n; ++i) {
                const Row5 &a = st.at(i), &b = sum.at(i);
                // Ordered l2, l1, d, u1, u2 like the fields read below. The tests on i come first
                // because i - 2 on an unsigned index would wrap round near the start.
                const double want[5] = {i >= 2 ? band(p, i, i - 2) : 0.0, i >= 1 ? band(p, i, i - 1) : 0.0, band(p, i, i),
                                        i + 1 < n ? band(p, i, i + 1) : 0.0, i + 2 < n ? band(p, i, i + 2) : 0.0};
                const double want1[5] = {0.0, i >= 1 ? band(p1, i, i - 1) : 0.0, band(p1, i, i),
                                         i + 1 < n ? band(p1, i, i + 1) : 0.0, 0.0};
                const double got[5] = {a.l2, a.l1, a.d, a.u1, a.u2};
                const double gotSum[5] = {b.l2, b.l1, b.d, b.u1, b.u2};
                for (int k = 0; k < 5; ++k) {
                    // Exact equality is fair here: the entries are small integers, and 3 and 0.25
                    // are exact in binary. An interior diagonal for d = 2 gives 3 * 6 = 18, and 18
                    // + 0.25 * 2 = 18.5 in the sum.
                    ASSERT_EQ(got[k], 3.0 * want[k]) << d << " " << n << " " << i << " " << k;
                    ASSERT_EQ(gotSum[k], 3.0 * want[k] + 0.25 * want1[k]) << d << " " << n << " " << i << " " << k;
                }
            }
        }
}

TEST(BaselineSolvers, NarrowSolverAgainstDenseSolve)
{
    // W + diag(s) lam D'D (+ D1'D1): symmetric (s = 1), rows scaled by s in [0, 1] with
    // zeros (aspls), and the drpls form; lengths on the one-pass path (< 8) and on the
    // two-ended path with an even and an odd count
    struct Case { const char *name; int d; bool scaled; bool firstDiff; };
    const Case cases[] = {{"symmetric 2", 2, false, false}, {"symmetric 1", 1, false, false},
                          {"scaled rows", 2, true, false}, {"drpls form", 2, true, true}};
    for (const Case &c : cases)
        for (size_t n : {size_t(3), size_t(7), size_t(8), size_t(9), size_t(61), size_t(200)}) {
            if (n <= size_t(c.d)) continue;
            const Vec y = randomVec(n, 31);
            Vec w = randomVec(n, 32, 0.0, 1.0);
            Vec s = c.scaled ? randomVec(n, 33, 0.0, 1.0) : Vec(n, 1.0);
            for (size_t i = 2; i < n; i += 5) w[i] = 0.0;
            if (c.scaled) for (size_t i = 1; i < n; i += 6) s[i] = 0.0;   // rows of W alone
            // A row with both s and w zero would be empty in the scaled form and make the matrix
            // singular. The two patterns of zeros meet at i = 7, 37, 67 and so on, and those rows
            // get a weight of 0.5.
            for (size_t i = 0; i < n; ++i) if (w[i] == 0.0 && s[i] == 0.0) w[i] = 0.5;
            const double lam = 250.0;
            const Stencil pen(n, c.d, lam), d1(n, 1, 1.0);
            const Eigen::MatrixXd D = differenceMatrix(int(n), c.d), D1 = differenceMatrix(int(n), 1);
            Eigen::MatrixXd A = lam * D.transpose() * D;
            // Scaling rows multiplies from the left by diag(s) and makes A unsymmetric. It has to
            // come before D1'D1 and the weights are added, since neither of them is scaled.
            for (size_t i = 0; i < n; ++i) A.row(Eigen::Index(i)) *= s[i];
            if (c.firstDiff) A += D1.transpose() * D1;
            Eigen::VectorXd rhs(static_cast<Eigen::Index>(n));
            for (size_t i = 0; i < n; ++i) {
                A(Eigen::Index(i), Eigen::Index(i)) += w[i];
                rhs(Eigen::Index(i)) = w[i] * y[i];
            }
            // Hands the solver one row at a time: the five coefficients around the diagonal and
            // the right-hand side in b. It must describe the same system as the dense A above. The
            // first-difference part reaches only one neighbour, so l2 and u2 have no term from it.
            auto row = [&](size_t i) {
                const Row5 &p = pen.at(i), &k = d1.at(i);
                const double f = c.firstDiff ? 1.0 : 0.0;
                Row5 a;
                a.l2 = s[i] * p.l2;
                a.l1 = s[i] * p.l1 + f * k.l1;
                a.d = s[i] * p.d + f * k.d + w[i];
                a.u1 = s[i] * p.u1 + f * k.u1;
                a.u2 = s[i] * p.u2;
                a.b = w[i] * y[i];
                return a;
            };
            // the accumulator sees every point once, with its final value
            struct Seen {
                Vec *v;
                size_t count = 0;
                void put(size_t i, double z) { (*v)[i] = z; ++count; }
                // Both parts write into the same vector, so joining them only has to add the
                // counts.
                void join(const Seen &o) { count += o.count; }
            };
            // NaN equals nothing, so a point the accumulator missed fails the comparison with z
            // below. Together with a count of exactly n this shows that no point was passed twice.
            Vec seen(n, NAN), z(n);
            Seen acc{&seen};
            NarrowWork work;
            ASSERT_TRUE(solveNarrow(n, row, work, z.data(), acc)) << c.name << " " << n;
            EXPECT_EQ(acc.count, n) << c.name;
            // Scaled rows make A unsymmetric, so LDL' would not do as a reference here.
            const Eigen::VectorXd ref = A.fullPivLu().solve(rhs);
            for (size_t i = 0; i < n; ++i) {
                EXPECT_NEAR(z[i], ref(Eigen::Index(i)), 1e-9 * (1 + std::fabs(ref(Eigen::Index(i))))) << c.name << " " << n << " " << i;
                EXPECT_EQ(seen[i], z[i]) << c.name << " " << n << " " << i;
            }
        }
    // lam D'D alone is singular: refused, whatever the length
    for (size_t n : {size_t(5), size_t(40), size_t(41)}) {
        const Stencil pen(n, 2, 10.0);
        NarrowWork work;
        Vec z(n);
        // A singular system is reported by a false return here, whereas solveSym throws.
        EXPECT_FALSE(solveNarrow(n, [&](size_t i) { return pen.at(i); }, work, z.data())) << n;
    }
}

TEST(BaselineSolvers, NarrowResolveReusesTheElimination)
{
    // a second right-hand side on the same rows gives what a fresh solve gives, on the
    // one-pass path and on the two-ended path with an even and an odd count
    for (int d : {1, 2})
        for (size_t n : {size_t(3), size_t(7), size_t(8), size_t(9), size_t(61)}) {
            if (n <= size_t(d)) continue;
            const Vec y = randomVec(n, 41), y2 = randomVec(n, 42, -5.0, 5.0);
            const Vec w = randomVec(n, 43, 0.01, 1.0);
            const Stencil pen(n, d, 1e9);
            auto rowsFor = [&](const Vec &v) {
                // The returned lambda outlives the parameter v, so it keeps a copy of the data
                // pointer instead of a reference to v. The vector passed in has to live until the
                // solve is done, so y and y2 are named variables.
                return [&, pv = v.data()](size_t i) {
                    Row5 a = pen.at(i);
                    a.d += w[i];
                    a.b = w[i] * pv[i];
                    return a;
                };
            };
            NarrowWork work, fresh;
            Vec z(n), again(n), ref(n);
            NoAcc none;
            ASSERT_TRUE(solveNarrow(n, rowsFor(y), work, z.data()));
            // Depends on the solve just before it, which left the elimination in work. Only b may
            // differ between the two sets of rows; other coefficients would not match what work
            // holds.
            ASSERT_TRUE(resolveNarrow(n, rowsFor(y2), work, again.data(), none));
            // Uses its own work space, so the reference takes nothing from the first solve.
            ASSERT_TRUE(solveNarrow(n, rowsFor(y2), fresh, ref.data()));
            // Compared without tolerance: reusing the elimination must repeat the arithmetic of a
            // fresh solve to the last bit.
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(again[i], ref[i]) << d << " " << n << " " << i;
        }
}

TEST(BaselineSolvers, VectorExpFollowsStdExp)
{
    std::mt19937 rng(12);
    // The wide range runs from results in the subnormal numbers, near the smallest double, to just
    // under the overflow limit of about 709.78. Half of the points come from the narrow range,
    // which the wide one would rarely hit.
    std::uniform_real_distribution<double> wide(-745.0, 709.7), narrow(-3.0, 3.0);
    for (int i = 0; i < 200000; ++i) {
        const double x = i % 2 ? wide(rng) : narrow(rng);
        const double e = std::exp(x), v = exp2v(splat2(x))[0];
        // The gap to the next double above e. Among subnormal results this gap stops shrinking, so
        // the bound of two units still makes sense there.
        const double ulp = std::nextafter(e, INFINITY) - e;
        ASSERT_LE(std::fabs(v - e), 2.0 * ulp) << x;
    }
    // Underflow and overflow share one vector, which shows that the handling of one lane does not
    // spill into the other.
    const V2 edge = exp2v(V2{-746.0, 710.0});
    EXPECT_EQ(edge[0], 0.0);
    EXPECT_EQ(edge[1], HUGE_VAL);
    EXPECT_EQ(exp2v(splat2(0.0))[0], 1.0);
    EXPECT_TRUE(std::isnan(exp2v(splat2(NAN))[0]));
    EXPECT_EQ(exp2v(splat2(-HUGE_VAL))[0], 0.0);
}

// The weighting passes with e^x, on each instruction set the processor has, against
// the same weights computed one point at a time with std::exp; lengths 0..33 run
// through every tail of the two- and four-point loops, the long one through several
// chunks. Nothing past the end is written.
TEST(BaselineSolvers, WeightPassesAgreeWithScalarOnEveryPath)
{
    std::vector<Isa> paths = {Isa::Sse2};
    // AVX2 code on a processor without it would end the program with an illegal instruction, so
    // that path is added only after the check.
    if (cpuHasAvx2()) paths.push_back(Isa::Avx2);
    else std::printf("no AVX2 and FMA here: only the two-point passes are checked\n");

    struct Case {
        const char *name;
        bool logistic;
        LogisticPass lp;   // alpha set below when withAlpha
        bool withAlpha;
        double mx;         // < 0: max |r|
        ExpPass ep;        // partial set below when withPartial
        bool withPartial;
    };
    auto logistic = [](const char *name, double sl, double c, bool alpha, double mx) {
        Case k{name, true, {}, alpha, mx, {}, false};
        k.lp.s = sl;
        k.lp.c = c;
        return k;
    };
    auto exponential = [](const char *name, double p, double kk, bool gaussian, bool partial) {
        Case k{name, false, {}, false, 0.0, {}, partial};
        k.ep.p = p;
        k.ep.k = kk;
        k.ep.gaussian = gaussian;
        return k;
    };
    const std::vector<Case> cases = {
        logistic("logistic with alpha (aspls)", -2.5, 0.2, true, -1.0),
        logistic("logistic, max |r| zero", -2.5, 0.2, true, 0.0),
        logistic("logistic, steep (arpls)", -40.0, 0.3, false, 0.0),
        exponential("exponential (psalsa)", 0.5, 0.05, false, false),
        exponential("gaussian with factors (derpsalsa)", 0.01, 0.1, true, true),
    };
    Vec lengths;
    for (size_t n = 0; n <= 33; ++n) lengths.push_back(double(n));
    // Three chunks and 7 more points, so the long run does not end on a chunk boundary.
    lengths.push_back(3 * kChunk + 7);
    // The weights and alpha are not negative, so no pass can produce this value by computing.
    const double sentinel = -12345.0;
    for (const Case &k : cases) {
        for (double len : lengths) {
            const size_t n = size_t(len);
            // residuals from -60 to 60 (e^x down to underflow), some exactly 0 and c
            std::mt19937 rng(unsigned(n) + 3);
            std::uniform_real_distribution<double> wide(-60.0, 60.0), small(-0.5, 0.5), unit(0.0, 1.0);
            Vec y(n), z(n), w(n), partial(n);
            for (size_t i = 0; i < n; ++i) {
                z[i] = small(rng);
                const double r = i % 7 == 3 ? 0.0 : i % 7 == 5 ? k.lp.c : i % 2 ? wide(rng) : small(rng);
                y[i] = z[i] + r;
                w[i] = i % 11 == 4 ? 0.0 : unit(rng);
                partial[i] = unit(rng);
            }
            // one point at a time
            Vec ref(n), refAlpha(n);
            double mx = k.mx;
            // A negative mx asks for the largest |r| of this data. The case with mx = 0 keeps its
            // zero, which tests that alpha becomes 0 instead of the result of a division by zero.
            if (mx < 0) { mx = 0.0; for (size_t i = 0; i < n; ++i) mx = std::max(mx, std::fabs(y[i] - z[i])); }
            for (size_t i = 0; i < n; ++i) {
                // Taken again from y and z, as the passes have to do, because rounding in z + r
                // can shift the residual that was drawn.
                const double r = y[i] - z[i];
                if (k.logistic) {
                    // At r = c the weight is 0.5, and with a negative s it falls as r grows. In
                    // the steep case r = 60 gives exp(40 * 59.7), which overflows to infinity, and
                    // the weight becomes 0.
                    ref[i] = 1.0 / (1.0 + std::exp(-k.lp.s * (r - k.lp.c)));
                    refAlpha[i] = mx > 0 ? std::fabs(r) / mx : 0.0;
                } else {
                    const double u = r / k.ep.k;
                    // A residual of exactly 0 takes the second branch, 1 - p. With p = 0.01, k =
                    // 0.1 and r = 0.2 the gaussian form gives u = 2 and 0.01 * exp(-2), about
                    // 0.00135, before the factor from partial.
                    ref[i] = r > 0 ? k.ep.p * std::exp(k.ep.gaussian ? -0.5 * u * u : -u) : 1.0 - k.ep.p;
                    if (k.withPartial) ref[i] *= partial[i];
                }
            }
            const double refDiff = relativeDifference(w, ref);
            for (Isa isa : paths) {
                const char *pathName = isa == Isa::Avx2 ? "AVX2" : "SSE2";
                // Four extra places, the width of one AVX2 step, catch a tail loop that stores a
                // whole vector past the end.
                Vec nw(n + 4, sentinel), alpha(n + 4, sentinel);
                double diff;
                if (k.logistic) {
                    LogisticPass lp = k.lp;
                    // The pointer and mx are set on a copy, since alpha is a new buffer for each
                    // path and mx depends on the data of this length.
                    if (k.withAlpha) { lp.alpha = alpha.data(); lp.mx = mx; }
                    diff = logisticWeights(y.data(), z.data(), w.data(), nw.data(), n, lp, isa);
                } else {
                    ExpPass ep = k.ep;
                    if (k.withPartial) ep.partial = partial.data();
                    diff = expWeights(y.data(), z.data(), w.data(), nw.data(), n, ep, isa);
                }
                for (size_t i = 0; i < n; ++i) {
                    // The bound is relative, about nine rounding units. The tiny absolute part
                    // covers weights that underflow to 0, where a relative bound would be zero.
                    ASSERT_NEAR(nw[i], ref[i], 2e-15 * ref[i] + 1e-300)
                        << k.name << ", " << pathName << ", n " << n << ", point " << i << ", r " << y[i] - z[i];
                    if (k.withAlpha) {
                        // Alpha is one correctly rounded division, the same at any vector width,
                        // so it must match exactly. Multiplying by 1 / mx instead could change the
                        // last bit.
                        ASSERT_EQ(alpha[i], refAlpha[i]) << k.name << ", " << pathName << ", n " << n << ", point " << i;
                    }
                }
                for (size_t i = n; i < n + 4; ++i) {
                    ASSERT_EQ(nw[i], sentinel) << k.name << ", " << pathName << ", n " << n;
                    ASSERT_EQ(alpha[i], sentinel) << k.name << ", " << pathName << ", n " << n;
                }
                EXPECT_NEAR(diff, refDiff, 1e-13 * refDiff + 1e-300) << k.name << ", " << pathName << ", n " << n;
            }
        }
    }
}

TEST(BaselineSolvers, MorphologyWithMirroredEdges)
{
    const Vec y = randomVec(23, 8);
    const size_t n = y.size();
    // With 23 points a half width of 30 reaches past the whole mirrored copy, so the window folds
    // back more than once.
    for (size_t hw : {size_t(1), size_t(4), size_t(30)}) {
        const Vec e = erosion(y, hw), d = dilation(y, hw);
        for (size_t i = 0; i < n; ++i) {
            double lo = INFINITY, hi = -INFINITY;
            for (std::ptrdiff_t j = std::ptrdiff_t(i) - std::ptrdiff_t(hw); j <= std::ptrdiff_t(i + hw); ++j) {
                // d c b a | a b c d | d c b a
                std::ptrdiff_t m = j % std::ptrdiff_t(2 * n);
                // The remainder keeps the sign of j, so negative positions are moved up by one
                // period of 2n. With n = 23, j = -1 becomes 45 and then 46 - 1 - 45 = 0, the first
                // point again; j = 23 becomes 22, the last one.
                if (m < 0) m += std::ptrdiff_t(2 * n);
                if (m >= std::ptrdiff_t(n)) m = std::ptrdiff_t(2 * n) - 1 - m;
                lo = std::min(lo, y[size_t(m)]);
                hi = std::max(hi, y[size_t(m)]);
            }
            ASSERT_EQ(e[i], lo) << hw << " " << i;
            ASSERT_EQ(d[i], hi) << hw << " " << i;
        }
    }
}

TEST(BaselineSolvers, PaddingModes)
{
    const Vec y{1.0, 2.0, 4.0, 7.0};
    struct Case { const char *mode; Vec expected; };
    // Two padded values, the four of y, then two more. "reflect" leaves out the edge point when it
    // turns back (4, 2 before 1), while "symmetric" repeats it (2, 1 before 1).
    const std::vector<Case> cases = {
        {"edge", {1, 1, 1, 2, 4, 7, 7, 7}},
        {"reflect", {4, 2, 1, 2, 4, 7, 4, 2}},
        {"symmetric", {2, 1, 1, 2, 4, 7, 7, 4}},
        {"wrap", {4, 7, 1, 2, 4, 7, 1, 2}},
        {"constant", {0, 0, 1, 2, 4, 7, 0, 0}},
    };
    for (const Case &c : cases) {
        PadMode m;
        m.mode = c.mode;
        EXPECT_EQ(padEdges(y, 2, m), c.expected) << c.mode;
    }
    // extrapolate: least-squares lines through the two edge points
    PadMode m;
    m.extrapolateWindow = 2;
    // The mode is left at its default, which has to be the extrapolating one for these numbers.
    // The left line through 1 and 2 has slope 1 and gives -1 and 0; the right one through 4 and 7
    // has slope 3 and gives 10 and 13.
    const Vec e = padEdges(y, 2, m);
    EXPECT_NEAR(e[0], -1.0, 1e-12);
    EXPECT_NEAR(e[1], 0.0, 1e-12);
    EXPECT_NEAR(e[6], 10.0, 1e-12);
    EXPECT_NEAR(e[7], 13.0, 1e-12);
}

TEST(BaselineSolvers, FftConvolutionMatchesDirect)
{
    const Vec y = randomVec(3000, 2);
    const Vec k = mollifierKernel(200);   // long kernel: FFT path
    const Vec fast = convolveSame(y, k);
    for (size_t i = 0; i < y.size(); i += 97) {
        double s = 0.0;
        for (std::ptrdiff_t j = -200; j <= 200; ++j) {
            const std::ptrdiff_t src = std::ptrdiff_t(i) - j;
            // Points outside the trace count as zero, so values near the ends are drawn towards 0.
            // The kernel's centre is at index 200.
            if (src >= 0 && src < std::ptrdiff_t(y.size())) s += k[size_t(j + 200)] * y[size_t(src)];
        }
        EXPECT_NEAR(fast[i], s, 1e-10);
    }
    // 16 passes at once in the frequency domain equal 16 direct passes over the trace
    // extended by its edge values
    {
        Vec z(800);
        for (size_t i = 0; i < z.size(); ++i) z[i] = std::sin(0.02 * double(i)) + 0.001 * double(i);
        const Vec kk = mollifierKernel(70);
        const Vec once = convolveRepeated(z, kk, 16);
        // The farthest that 16 passes with a half width of 70 can reach, 1120 points.
        const size_t ext = 70 * 16;
        Vec e(z.size() + 2 * ext);
        for (size_t i = 0; i < ext; ++i) { e[i] = z.front(); e[e.size() - 1 - i] = z.back(); }
        std::copy(z.begin(), z.end(), e.begin() + std::ptrdiff_t(ext));
        // Each pass takes in zeros from beyond the ends and spoils 70 more points on each side.
        // After 16 passes indices 0 to 1119 are affected, and the original trace starts at 1120,
        // just out of reach; a shorter extension would make the reference wrong.
        for (int pass = 0; pass < 16; ++pass) e = convolveSame(e, kk);
        for (size_t i = 0; i < z.size(); ++i) ASSERT_NEAR(once[i], e[i + ext], 1e-9) << i;
    }
    // repeated smoothing of a constant stays the constant (the edges leak nothing in)
    const Vec c = convolveRepeated(Vec(500, 3.0), mollifierKernel(40), 16);
    for (double v : c) EXPECT_NEAR(v, 3.0, 1e-9);
}

TEST(BaselineSolvers, PolynomialBasisIsLeastSquares)
{
    const size_t n = 50;
    const Vec x = linspace(10.0, 20.0, n);
    const Vec y = randomVec(n, 3);
    // Degree 3, hence the four columns of powers in the dense reference.
    PolyBasis basis(x, 3);
    const Vec fit = basis.fit(y);
    Eigen::MatrixXd V(n, 4);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) V(Eigen::Index(i), k) = std::pow(x[i], k);
    const Eigen::VectorXd coef = V.colPivHouseholderQr().solve(Eigen::Map<const Eigen::VectorXd>(y.data(), Eigen::Index(n)));
    const Eigen::VectorXd ref = V * coef;
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(fit[i], ref(Eigen::Index(i)), 1e-10);
    // Turns the coefficients of the basis into those of 1, x, x^2 and x^3 in the original x. On 10
    // to 20 these powers are nearly dependent, so the coefficients are far more sensitive to
    // rounding than the fitted curve and get a looser bound.
    const Vec power = basis.powerCoef(basis.fitCoef(y));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(power[size_t(k)], coef(k), 1e-6 * (1 + std::fabs(coef(k))));
}
