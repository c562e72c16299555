// The two-state ADEPT fit: its unit step and edge searches, the model, the fit against
// lmfit on identical windows (adept_reference.py), recovery of planted events at
// several noise levels, the level trace and charge bounds, and the windows it refuses.
#include "velmora/apps/signalExtraction/adepttwostate.h"

#include "adept_fixtures.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace velmora;
using namespace velmora::adepttwostate;
using velmora::fixtures::meanOf;
using velmora::fixtures::syntheticWindow;

namespace {
constexpr double dt = 1e-5;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Case {
    int n;
    double b, a, mu1, mu2, tau1, tau2, noise;
    int seed;
    double sign;
    std::vector<double> lmfit;   // the ten record values lmfit gives
};

// adept_reference.py, lmfit 1.1.0 and NumPy 1.24.2 of Debian 12
const std::vector<Case> cases = {
    {500, 100.0, 30.0, 100.3, 350.6, 2e-05, 3e-05, 0.0, 1, 1.0,
     {100.0, 70.0, 0.7, 30.0, 0.3, 2.503000000000001, 0.020000000000000007, 0.030000000000000006, 0.07446271181698373, 13.503}},
    {500, 100.0, 30.0, 100.3, 350.6, 2e-05, 3e-05, 1.0, 2, 1.0,
     {99.98325605349758, 70.03519273849557, 0.7004692135753426, 29.948063315002017, 0.29953078642465736, 2.503705590173976, 0.02087744415111445, 0.029600745356504445, 0.07429896923399047, 13.503311589002797}},
    {500, 100.0, 30.0, 100.3, 350.6, 2e-05, 3e-05, 4.0, 3, 1.0,
     {99.90125341988903, 70.27208763579299, 0.7034154750835462, 29.629165784096045, 0.2965845249164538, 2.5006256537485116, 0.01612055722630452, 0.031409601530408844, 0.07375893956311894, 13.499375022336435}},
    {400, 250.0, 80.0, 100.0, 220.2, 5e-05, 1.5e-05, 2.0, 4, -1.0,
     {249.9472681457733, 170.12439041952922, 0.6806411275529921, 79.82287772624409, 0.31935887244700784, 1.201739337868051, 0.05067144850188039, 0.01632270316070008, 0.5126814589986424, 13.499287611422673}},
    {700, 60.0, 12.0, 100.7, 600.1, 1e-05, 1e-05, 0.5, 5, 1.0,
     {59.94000504349458, 47.985264811210754, 0.8005549011280689, 11.954740232283825, 0.1994450988719311, 4.994783116734421, 0.010298561167373427, 0.009936490761207282, 0.05963654141046026, 13.506513846953164}},
};

TwoStateFit fitCase(const Case &c)
{
    const std::vector<double> w = syntheticWindow(c.n, dt, c.b, c.a, c.mu1, c.mu2, c.tau1, c.tau2, c.noise,
                                                  c.seed, c.sign);
    const double i0 = std::abs(meanOf(w, 0, 100));
    const double deltaI = i0 - std::abs(meanOf(w, 150, 300));
    return fit_adept2(w, dt, i0, 100, c.n - 100 - static_cast<int>(c.mu2), deltaI, 12.5);
}
}  // namespace

TEST(AdeptTwoState, UnitStepAndEdgeSearches)
{
    const std::vector<double> h = heaviside(std::vector<double>{-2.0, -0.0, 0.0, 3.0, NaN, -inf, inf});
    ASSERT_EQ(h.size(), 7u);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_EQ(h[1], 0.5);
    EXPECT_EQ(h[2], 0.5);
    EXPECT_EQ(h[3], 1.0);
    EXPECT_TRUE(std::isnan(h[4]));
    EXPECT_EQ(h[5], 0.0);
    EXPECT_EQ(h[6], 1.0);

    using Pairs = std::vector<std::pair<double, long long>>;
    struct Row { Pairs dat; double mu, sigma; long long start, end; };
    const std::vector<Row> rows = {
        {{}, 10, 1, -1, -1},
        {{{9.0, 0}, {7.0, 1}, {7.5, 2}, {8.5, 3}, {10.0, 4}}, 10, 1, 2, 3},
        {{{4.5, 7}}, 10, 2, -1, 8},           // exactly on the start threshold
        {{{7.5, 5}}, 10, 1, -1, 6},
        {{{5.0, 9}, {5.0, 3}}, 10, 1, 10, 4}, // sequence order, not position order
        {{{NaN, 0}}, 10, 1, -1, -1},
        {{{9.9, 0}}, 10, 0, 1, 1},            // sigma 0: below the mean counts
    };
    for (const Row &r : rows) {
        EXPECT_EQ(eventStartIndex(r.dat, r.mu, r.sigma), r.start);
        EXPECT_EQ(eventEndIndex(r.dat, r.mu, r.sigma), r.end);
    }
    const auto paired = threadList(std::vector<double>{1, 2, 3}, std::vector<long long>{4, 5});
    EXPECT_EQ(paired, (Pairs{{1.0, 4}, {2.0, 5}}));
}

TEST(AdeptTwoState, ModelIsExactlyTheLevelBeforeEachEdgeAndAtIt)
{
    std::vector<double> t;
    for (int i = 0; i < 10; ++i)
        t.push_back(i);
    // tiny RC constants: the exponentials overflow before each edge
    const std::vector<double> y = stepReplyFunc(t, 0.001, 0.001, 2.5, 6.5, 1.0, 5.0);
    const std::vector<double> expect = {5, 5, 5, 4, 4, 4, 4, 5, 5, 5};
    EXPECT_EQ(y, expect);
    // at t = mu1 the first term is exactly 0
    const std::vector<double> at = stepReplyFunc(std::vector<double>{2.0}, 0.5, 0.5, 2.0, 8.0, 3.0, 7.0);
    EXPECT_EQ(at[0], 7.0);

    fit::Parameters p;
    for (const char *name : {"tau1", "tau2", "mu1", "mu2", "a", "b"})
        p.add(name, 1.0);
    const std::vector<double> r = objfunc(p, t, stepReplyFunc(t, 1, 1, 1, 1, 1, 1));
    for (double v : r)
        EXPECT_EQ(v, 0.0);
    fit::Parameters lacking;
    lacking.add("tau1", 1.0);
    EXPECT_THROW(objfunc(lacking, t, t), KeyError);
}

TEST(AdeptTwoState, KeptTermsGiveTheResidualsOfTheModel)
{
    // The residuals keep each edge's term for the last two (edge, RC constant) pairs: a
    // sequence of evaluations as the solver makes them (one parameter moved at a time,
    // a step back to an older point, an RC constant of -0.0 beside 0.0, which give
    // different terms) gives model - target bit for bit at every step.
    std::vector<double> t, target;
    for (int i = 0; i < 200; ++i) {
        t.push_back(i * dt);
        target.push_back(100.0 - 30.0 * (i > 60 && i < 150) + 0.25 * std::sin(i));
    }
    struct Point {
        double tau1, tau2, mu1, mu2, a, b;
    };
    const Point base{2 * dt, 3 * dt, 60.4 * dt, 149.7 * dt, 30.0, 100.0};
    std::vector<Point> points = {base};
    for (int j = 0; j < 6; ++j) {
        Point p = base;
        double *v[] = {&p.mu1, &p.mu2, &p.a, &p.b, &p.tau1, &p.tau2};
        *v[j] *= 1.0 + 1.5e-8;
        points.push_back(p);
    }
    Point moved = base;
    moved.mu1 += 0.3 * dt;
    moved.tau2 *= 0.9;
    points.push_back(moved);
    points.push_back(base);
    Point zero = base;
    zero.tau1 = 0.0;
    points.push_back(zero);
    zero.tau1 = -0.0;
    points.push_back(zero);
    points.push_back(moved);

    StepResiduals residuals(t, target);
    std::vector<double> r(t.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(k);
        const Point &p = points[k];
        residuals(p.tau1, p.tau2, p.mu1, p.mu2, p.a, p.b, r);
        const std::vector<double> m = stepReplyFunc(t, p.tau1, p.tau2, p.mu1, p.mu2, p.a, p.b);
        bool same = true;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double want = m[i] - target[i];
            same = same && (std::memcmp(&r[i], &want, sizeof want) == 0);
        }
        EXPECT_TRUE(same);
    }
}

TEST(AdeptTwoState, FitAgreesWithLmfitOnTheSameWindows)
{
    for (const Case &c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const TwoStateFit f = fitCase(c);
        ASSERT_EQ(f.record.size(), static_cast<std::size_t>(RecordSize));
        for (int k : {OpenChCurrent, BlockedCurrent, BlockRatio, BlockDepth, FractionalBlock, Charge})
            EXPECT_NEAR(f.record[k], c.lmfit[k], 1e-3 * std::abs(c.lmfit[k]) + 1e-9) << "record " << k;
        // times: within a hundredth of a sample of lmfit's edges
        EXPECT_NEAR(f.record[ResTime], c.lmfit[ResTime], 0.01 * dt * 1000);
        EXPECT_NEAR(f.record[StartTime], c.lmfit[StartTime], 0.01 * dt * 1000);
        // RC constants: flat directions of the least squares with noise
        for (int k : {RCConst1, RCConst2})
            EXPECT_NEAR(f.record[k], c.lmfit[k], 0.05 * c.lmfit[k]) << "record " << k;
        EXPECT_EQ(f.fitted.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(f.idealised.size(), static_cast<std::size_t>(c.n));
    }
}

TEST(AdeptTwoState, RecoversPlantedEventsAtSeveralNoiseLevels)
{
    for (const Case &c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const TwoStateFit f = fitCase(c);
        const double noiseSd = c.noise * std::sqrt(3.0 * 4.0 / 12.0);   // of the generator
        EXPECT_NEAR(f.record[OpenChCurrent], c.b, 0.01 * c.b + noiseSd * 0.1);
        EXPECT_NEAR(f.record[BlockedCurrent], c.b - c.a, 0.01 * c.b + noiseSd * 0.2);
        EXPECT_NEAR(f.record[ResTime], (c.mu2 - c.mu1) * dt * 1000, 1.0 * dt * 1000);   // a sample
        EXPECT_NEAR(f.record[StartTime], c.mu1 * dt * 1000 + 12.5, 0.5 * dt * 1000);
        const double rcTol = c.noise <= 1.0 ? 0.15 : 0.5;
        EXPECT_NEAR(f.record[RCConst1], c.tau1 * 1000, rcTol * c.tau1 * 1000);
        EXPECT_NEAR(f.record[RCConst2], c.tau2 * 1000, rcTol * c.tau2 * 1000);
        // the fitted curve follows the window's mirror image for negative windows
        EXPECT_GT(f.fitted[0], 0.0);
        EXPECT_NEAR(f.fitted[c.n / 2], c.b - c.a, 0.02 * c.b);
    }
}

TEST(AdeptTwoState, LevelTraceAndChargeStayInsideTheWindow)
{
    const std::vector<double> data(60, 2.0);
    struct Row { double mu1, mu2; int firstBlocked, lastBlocked; };   // samples, inclusive
    const std::vector<Row> rows = {
        {10.7, 50.2, 11, 50},     // truncation toward zero
        {-0.4, 20.0, 1, 20},      // a start in (-dt, 0) truncates to 0
        {-250.0, 20.0, 0, 20},    // far before the window: clamped, no wrap-around
        {30.0, 10.0, -1, -1},     // second edge first: nothing blocked
        {40.0, 1e9, 41, 59},      // beyond the end: clipped at the last sample
        {1e12, 2e12, -1, -1},     // both beyond the end
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mu1);
        std::vector<double> trace(data.size(), -1.0);
        const double charge = writeLevels(data, trace, r.mu1 * dt, r.mu2 * dt, dt, 5.0, 1.0);
        int blocked = 0;
        for (int i = 0; i < 60; ++i) {
            const bool in = r.firstBlocked >= 0 && i >= r.firstBlocked && i <= r.lastBlocked;
            EXPECT_EQ(trace[i], in ? 1.0 : 5.0) << i;
            blocked += in;
        }
        EXPECT_NEAR(charge, blocked * (5.0 - 2.0) * dt, 1e-15);
    }
    std::vector<double> trace(data.size());
    EXPECT_THROW(writeLevels(data, trace, NaN, 1e-4, dt, 5, 1), ValueError);
    EXPECT_THROW(writeLevels(data, trace, 0, inf, dt, 5, 1), ValueError);
}

TEST(AdeptTwoState, RefusesWindowsItCannotFit)
{
    EXPECT_THROW(fit_adept2({}, dt, 1, 0, 0, 1, 0), ValueError);
    std::vector<double> withNan(200, 10.0);
    withNan[50] = NaN;
    EXPECT_THROW(fit_adept2(withNan, dt, 10, 20, 20, 3, 0), ValueError);
    std::vector<double> zeroMean(200, 0.0);
    zeroMean[10] = 1.0;
    zeroMean[11] = -1.0;
    EXPECT_THROW(fit_adept2(zeroMean, dt, 0, 20, 20, 1, 0), ValueError);
}
