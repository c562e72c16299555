// The two-state fit of the single-step ADEPT detector: it fits for real (planted
// events recovered from a start some samples off, where a few fixed gradient steps
// would hand back the start), its 16-value row, and its helpers.
#include "velmora/widget/daravevevidazod/adepttwostategrad.h"

#include "adept_fixtures.h"
#include "core/errors.h"
#include "core/pyformat.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using namespace velmora::adepttwostategrad;
using velmora::fixtures::syntheticWindow;

namespace {
constexpr double dt = 1e-5;
}

TEST(AdeptTwoStateGrad, RecoversPlantedEventsFromAStartSomeSamplesOff)
{
    struct Row { double b, a, mu1, mu2, tau1, tau2, noise, sign; };
    const std::vector<Row> rows = {
        {100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 0.0, 1.0},
        {100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 1.5, 1.0},
        {220.0, 90.0, 100.8, 260.1, 4e-5, 2e-5, 3.0, -1.0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.noise);
        const int n = 480;
        const std::vector<double> w = syntheticWindow(n, dt, r.b, r.a, r.mu1, r.mu2, r.tau1, r.tau2, r.noise, 9,
                                                      r.sign);
        // the detector's start: open level and depth estimates of the window's own sign,
        // off by a few per cent, edges 3 and 6 samples away from the planted ones
        const double estart = r.mu1 - 3.0, secondEdge = r.mu2 + 6.0;
        const GradFit f = fit_adept2(w, dt, 0.97 * r.sign * r.b, estart, n - estart - secondEdge,
                                     0.9 * r.sign * r.a, 2.0, 0.25, 0.5, 7);
        ASSERT_EQ(f.row.size(), 16u);
        // the levels in the window's own sign: a window of negative current is not mirrored
        EXPECT_NEAR(f.row[0], r.sign * r.b, 0.005 * r.b + 0.1 * r.noise);
        EXPECT_NEAR(f.row[2], r.sign * (r.b - r.a), 0.005 * r.b + 0.2 * r.noise);
        EXPECT_NEAR(f.row[6], (r.mu2 - r.mu1) * dt * 1000, dt * 1000);
        EXPECT_NEAR(f.row[9], r.mu1 * dt * 1000 + 2.0, 0.5 * dt * 1000);
        EXPECT_NEAR(f.row[10], r.tau1 * 1000, 0.3 * r.tau1 * 1000);
        EXPECT_NEAR(f.row[11], r.tau2 * 1000, 0.3 * r.tau2 * 1000);
        // passed through, and the constants of a single-step row
        EXPECT_EQ(f.row[1], 0.5);
        EXPECT_EQ(f.row[8], 0.25);
        EXPECT_EQ(f.row[12], 7.0);
        EXPECT_EQ(f.row[13], 1.0);
        EXPECT_EQ(f.row[14], -1.0);
        EXPECT_EQ(f.row[15], 0.0);
        EXPECT_DOUBLE_EQ(f.row[4], f.row[0] - f.row[2]);
        EXPECT_DOUBLE_EQ(f.row[5], f.row[4] / f.row[0]);
        // the charge sums the window against its fitted open level
        double expect = 0.0;
        const int s2 = static_cast<int>((f.row[9] - 2.0) / 1000 / dt);
        const int s3 = static_cast<int>(((f.row[9] - 2.0) / 1000 + f.row[6] / 1000) / dt);
        for (int i = s2 + 1; i <= s3 && i < n; ++i)
            expect += f.row[0] - w[i];
        EXPECT_NEAR(f.row[7], expect * dt, 1e-9 * std::abs(expect * dt) + 1e-12);
        EXPECT_EQ(f.fitted.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(f.idealised[0], f.row[0]);
        EXPECT_EQ(f.idealised[n / 2], f.row[2]);
    }
}

TEST(AdeptTwoStateGrad, ModelStartAndHelpers)
{
    const TwoStepModel m(std::vector<double>(1000, 1.0), 1e-5, 90.0, 100, 200, 12.0);
    EXPECT_DOUBLE_EQ(m.mu1, 1e-3);
    EXPECT_DOUBLE_EQ(m.mu2, 7e-3);
    EXPECT_EQ(m.tau1, 1e-5);
    EXPECT_EQ(m.tau2, 1e-5);
    EXPECT_EQ(m.a, 12.0);
    EXPECT_EQ(m.b, 90.0);

    std::vector<double> h = {-2.0, 0.0, 3.0, std::numeric_limits<double>::quiet_NaN()};
    const std::span<double> same = heaviside(h);
    EXPECT_EQ(same.data(), h.data());
    EXPECT_EQ(h[0], 0.0);
    EXPECT_EQ(h[1], 0.5);
    EXPECT_EQ(h[2], 1.0);
    EXPECT_TRUE(std::isnan(h[3]));

    std::vector<double> t;
    for (int i = 0; i < 10; ++i)
        t.push_back(i);
    const std::vector<double> y = stepreplyFunc(t, 0.001, 0.001, 2.5, 6.5, 1.0, 5.0);
    EXPECT_EQ(y, (std::vector<double>{5, 5, 5, 4, 4, 4, 4, 5, 5, 5}));
    EXPECT_EQ(loss_function2(t, 0.001, 0.001, 2.5, 6.5, 1.0, 5.0, y), 0.0);
    std::vector<double> lower = y;
    for (double &v : lower)
        v -= 2.0;
    EXPECT_EQ(loss_function2(t, 0.001, 0.001, 2.5, 6.5, 1.0, 5.0, lower), 4.0);
    EXPECT_THROW(loss_function2(t, 1, 1, 1, 1, 1, 1, std::vector<double>{1.0}), ValueError);
}

// The model writes its starting values when it is made and the fit its fitted values,
// one line each, on standard output.
TEST(AdeptTwoStateGrad, WritesItsStartAndItsFittedValues)
{
    testing::internal::CaptureStdout();
    const TwoStepModel m(std::vector<double>(1000, 1.0), 1e-5, 90.0, 100, 200, 12.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1e-05 90.0 100 200 12.5\nmu1 0.001\nmu2 0.007\na 12.5\nb 90.0\ntau1 1e-05\ntau2 1e-05\n");
    const std::vector<double> w = syntheticWindow(480, dt, 100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 0.0, 9, 1.0);
    testing::internal::CaptureStdout();
    FitMode mode(w, dt, 97.0, 97.3, 480 - 97.3 - 356.6, 27.0, 0.0, 0.0, 0.0, 0);
    mode.runfit();
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 13);
    const TwoStepModel &fit = mode.model();
    EXPECT_EQ(lines.mid(7), (QStringList{"a: " + formatPyFloat(fit.a), "b: " + formatPyFloat(fit.b),
                                         "mu1: " + formatPyFloat(fit.mu1), "mu2: " + formatPyFloat(fit.mu2),
                                         "tau1: " + formatPyFloat(fit.tau1), "tau2: " + formatPyFloat(fit.tau2)}));
    EXPECT_NEAR(fit.b, 100.0, 0.01);
}

TEST(AdeptTwoStateGrad, RefusesWindowsWithoutALevelToDivideBy)
{
    // a window that is all zero but for a symmetric blip has no polarity
    std::vector<double> zero(100, 0.0);
    zero[40] = 1.0;
    zero[41] = -1.0;
    EXPECT_THROW(fit_adept2(zero, dt, 0, 10, 10, 1, 0, 0, 0, 0), ValueError);
    EXPECT_THROW(fit_adept2({}, dt, 1, 0, 0, 1, 0, 0, 0, 0), ValueError);
    // An event rising from an open level of exactly 0, fitted from its own values: the
    // solver stays where it starts, and the open level of 0 fails as the division by it.
    std::vector<double> t(100);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = double(i) * dt;
    const std::vector<double> rising = stepreplyFunc(t, dt, dt, 10 * dt, 50 * dt, -30.0, 0.0);
    try {
        fit_adept2(rising, dt, 0.0, 10, 40, -30.0, 0, 0, 0, 0);
        ADD_FAILURE() << "an open level of 0 gave a row";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("float division"));
    }
}

TEST(AdeptTwoStateGrad, KeepsWhatTheSolverReported)
{
    const std::vector<double> w = syntheticWindow(480, dt, 100.0, 30.0, 100.3, 350.6, 2e-5, 3e-5, 1.5, 9, 1.0);
    const GradFit done = fit_adept2(w, dt, 97.0, 97.3, 480 - 97.3 - 356.6, 27.0, 0.0, 0.0, 0.0, 0);
    EXPECT_TRUE(done.solver.success);
    EXPECT_GT(done.solver.nfev, 0);
    // Stopped by its evaluation limit: a result all the same, which says so.
    FitMode limited(w, dt, 97.0, 97.3, 480 - 97.3 - 356.6, 27.0, 0.0, 0.0, 0.0, 0);
    limited.maxNfev = 5;
    const GradFit cut = limited.runfit();
    EXPECT_FALSE(cut.solver.success);
    EXPECT_EQ(cut.solver.info, 5);
    EXPECT_EQ(cut.row.size(), 16u);
}

