// Least squares over named parameters: the certified NIST problem Misra1a, lmfit's
// bounds transform at an active bound, fixed parameters, the evaluation limit and
// NaN residuals. Reference values of the bounded fit were computed with lmfit 1.1.0
// (Debian 12): Minimizer(...).leastsq(xtol=1e-10, ftol=1e-10).
#include "fit/leastsq.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace velmora;
using namespace velmora::fit;

namespace {

const std::vector<double> misraX = {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                                    378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
const std::vector<double> misraY = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                                    44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};

ResidualFn misra(std::size_t b1, std::size_t b2, long *calls = nullptr)
{
    return [=](std::span<const double> v, std::span<double> r) {
        if (calls)
            ++*calls;
        for (std::size_t i = 0; i < misraX.size(); ++i)
            r[i] = v[b1] * (1.0 - std::exp(-v[b2] * misraX[i])) - misraY[i];
    };
}

Options tight()
{
    Options o;
    o.xtol = 1e-10;
    o.ftol = 1e-10;
    return o;
}

}  // namespace

TEST(LeastSq, CertifiedMisra1aFromBothNistStarts)
{
    for (auto [s1, s2] : {std::pair{500.0, 1e-4}, std::pair{250.0, 5e-4}}) {
        Parameters p;
        p.add("b1", s1);
        p.add("b2", s2);
        const Result r = leastsq(misra(0, 1), p, misraX.size(), tight());
        EXPECT_TRUE(r.success) << r.message;
        EXPECT_NEAR(r.params.value("b1"), 2.3894212918E+02, 1e-6 * 238.9);
        EXPECT_NEAR(r.params.value("b2"), 5.5015643181E-04, 1e-6 * 5.5e-4);
        EXPECT_NEAR(r.chisqr, 1.2455138894E-01, 1e-8);
    }
}

TEST(LeastSq, BoundedParameterStopsAtItsBoundAsLmfitDoes)
{
    Parameters p;
    p.add("b1", 200.0, true, 0.0, 230.0);
    p.add("b2", 1e-4, true, 0.0);
    const Result r = leastsq(misra(0, 1), p, misraX.size(), tight());
    EXPECT_TRUE(r.success);
    EXPECT_NEAR(r.params.value("b1"), 229.9999999999999, 1e-7);
    EXPECT_NEAR(r.params.value("b2"), 0.0005752257721007847, 1e-12);
    // a start outside the bounds begins at the nearer bound and stays inside
    Parameters q;
    q.add("b1", 500.0, true, 0.0, 300.0);
    q.add("b2", 1e-4, true, 0.0);
    const Result rq = leastsq(misra(0, 1), q, misraX.size(), tight());
    EXPECT_NEAR(rq.params.value("b1"), 238.94210475403162, 1e-4);
    EXPECT_LE(rq.params.value("b1"), 300.0);
}

TEST(LeastSq, FixedParameterKeepsItsValueAndReachesTheResidual)
{
    Parameters p;
    p.add("offset", 0.0, false);
    p.add("b1", 500.0);
    p.add("b2", 1e-4);
    const Result r = leastsq(misra(1, 2), p, misraX.size(), tight());
    EXPECT_EQ(r.params.value("offset"), 0.0);
    EXPECT_NEAR(r.params.value("b1"), 238.94212918, 1e-4);
    EXPECT_EQ(r.params.items()[0].name, "offset");
}

TEST(LeastSq, EvaluationLimitEndsTheFitWithoutSuccess)
{
    long calls = 0;
    Parameters p;
    p.add("b1", 500.0);
    p.add("b2", 1e-4);
    Options o = tight();
    o.maxNfev = 5;
    const Result r = leastsq(misra(0, 1, &calls), p, misraX.size(), o);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.info, 5);
    EXPECT_EQ(r.nfev, 5);
    EXPECT_LE(calls, 6);   // the limit, and one last evaluation for the sum of squares
    EXPECT_TRUE(std::isfinite(r.params.value("b1")));
}

TEST(LeastSq, OmittedNanResidualsLeaveTheFitToTheOtherPoints)
{
    // a straight line through five points, one of which is not a number
    const std::vector<double> y = {1.0, 3.0, NAN, 7.0, 9.0};
    const ResidualFn line = [&](std::span<const double> v, std::span<double> r) {
        for (std::size_t i = 0; i < y.size(); ++i)
            r[i] = v[0] + v[1] * static_cast<double>(i) - y[i];
    };
    Parameters p;
    p.add("c", 0.0);
    p.add("m", 1.0);
    Options o;
    o.nanPolicy = NanPolicy::Omit;
    const Result r = leastsq(line, p, y.size(), o);
    EXPECT_NEAR(r.params.value("c"), 1.0, 1e-9);
    EXPECT_NEAR(r.params.value("m"), 2.0, 1e-9);
    EXPECT_NEAR(r.chisqr, 0.0, 1e-12);
}

TEST(LeastSq, RefusesWhatItCannotFit)
{
    Parameters none;
    none.add("k", 1.0, false);
    EXPECT_THROW(leastsq(misra(0, 0), none, 14), ValueError);
    Parameters two;
    two.add("b1", 1.0);
    two.add("b2", 1.0);
    EXPECT_THROW(leastsq(misra(0, 1), two, 1), ValueError);
    EXPECT_THROW(two.add("b1", 2.0), ValueError);
    EXPECT_THROW(two.value("b3"), KeyError);
    EXPECT_THROW(two + two, ValueError);
}

// A start where the model is not defined is no success (MINPACK reported convergence on
// the NaN gradient, with the start values and a NaN sum of squares); the message says
// which residual.
TEST(LeastSq, ResidualsThatAreNotNumbersEndTheFitAsAFailure)
{
    const ResidualFn logOf = [](std::span<const double> v, std::span<double> r) {
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = v[0] * std::log(0.5 * double(i) - v[1]) - 2.0 * std::log(0.5 * double(i) + 1);
    };
    Parameters p;
    p.add("a", 1.0);
    p.add("b", 0.5);
    const Result r = leastsq(logOf, p, 21);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.info, -2);
    EXPECT_LE(r.nfev, 1);
    EXPECT_NE(r.message.find("residual 0 of 21"), std::string::npos) << r.message;
    // started inside the domain the same fit converges
    p["b"].value = -0.5;
    const Result inside = leastsq(logOf, p, 21);
    EXPECT_TRUE(inside.success) << inside.message;
    EXPECT_NEAR(inside.params.value("b"), -1.0, 1e-6);
}

// Misra1a's data times 1e300: the residuals are finite, their squares are not, and
// MINPACK (which goes by its scaled norms) converges; a sum of squares of inf is no
// success. The data times 1e150 still fit, to the same point scaled.
TEST(LeastSq, ASumOfSquaresThatIsNotFiniteIsNoSuccess)
{
    for (const double factor : {1e300, 1e150}) {
        SCOPED_TRACE(factor);
        const ResidualFn scaled = [factor](std::span<const double> v, std::span<double> r) {
            for (std::size_t i = 0; i < misraX.size(); ++i)
                r[i] = v[0] * (1.0 - std::exp(-v[1] * misraX[i])) - factor * misraY[i];
        };
        Parameters p;
        p.add("b1", 250.0 * factor);
        p.add("b2", 5e-4);
        const Result r = leastsq(scaled, p, misraX.size(), tight());
        if (factor == 1e300) {
            EXPECT_FALSE(r.success);
            EXPECT_EQ(r.info, -4);
            EXPECT_TRUE(std::isinf(r.chisqr));
            EXPECT_NE(r.message.find("sum of squares of inf"), std::string::npos) << r.message;
        } else {
            EXPECT_TRUE(r.success) << r.message;
            EXPECT_NEAR(r.params.value("b2"), 5.5015643181E-04, 1e-6 * 5.5e-4);
        }
    }
}

// Crossed or meeting bounds are refused, whether given to add() or set on the parameter
// afterwards (they were swapped by nobody and sent the transform into NaN).
TEST(LeastSq, RefusesBoundsThatMeetOrCross)
{
    const std::vector<std::pair<double, double>> bounds = {{3.0, 1.0}, {2.0, 2.0}, {NAN, 1.0}};
    for (const auto &[lo, hi] : bounds) {
        SCOPED_TRACE(lo);
        Parameters p;
        EXPECT_THROW(p.add("b1", 2.0, true, lo, hi), ValueError);
        p.add("b1", 500.0);
        p.add("b2", 1e-4);
        p["b1"].min = lo;
        p["b1"].max = hi;
        try {
            leastsq(misra(0, 1), p, misraX.size());
            ADD_FAILURE() << "not refused";
        } catch (const ValueError &e) {
            EXPECT_STREQ(e.what(), "The lower bound of b1 must be below its upper bound.");
        }
    }
}

// A Jacobian whose column is subnormal all through one block of 1024 rows (as a
// state's slope is in an event window of many states): the block's QR took the
// reciprocal of that column's norm, which is infinite, and the fit stopped at once
// saying that a small step of the parameter made residuals that are not finite.
// MINPACK divides by the norm; the fit goes on and converges.
TEST(LeastSq, AColumnSubnormalThroughABlockOfRowsIsFitted)
{
    const std::size_t n = 3000;
    const ResidualFn tiny = [](std::span<const double> v, std::span<double> r) {
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = i >= 1024 && i < 2048 ? v[1] * 1e-312 * double(1 + i % 7) : v[0] - (3.0 + 0.01 * double(i % 5));
    };
    Parameters p;
    p.add("level", 1.0);
    p.add("slight", 1.0);
    const Result r = leastsq(tiny, p, n);
    EXPECT_TRUE(r.success) << r.message;
    EXPECT_NE(r.info, -3);
    EXPECT_NEAR(r.params.value("level"), 3.02, 1e-3);   // the mean of the other rows
}
