// The multi-state ADEPT model, its two fits and the event record: planted
// three-state events recovered at several noise levels, the record's rows, the
// polarity rule, and the cases that give no record.
#include "velmora/apps/signalExtraction/adept.h"

#include "adept_fixtures.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using namespace velmora::adept;

namespace {
constexpr double dt = 1e-5;

// open 100, down 30 at sample 100.4, down 20 more at 260.7, back up 50 at 420.2
struct Planted {
    std::vector<double> a{-30.0, -20.0, 50.0};
    std::vector<double> mu{100.4 * dt, 260.7 * dt, 420.2 * dt};
    std::vector<double> tau{2e-5, 3e-5, 1.5e-5};
    double b = 100.0;
    int n = 560;
};

std::vector<double> plantedWindow(const Planted &p, double noise, std::uint64_t seed, double sign = 1.0)
{
    std::vector<double> t(p.n);
    for (int i = 0; i < p.n; ++i)
        t[i] = i * dt;
    std::vector<double> w = multiStateFunc(t, p.tau, p.mu, p.a, p.b, 3);
    velmora::fixtures::Lcg g(seed);
    for (double &v : w)
        v = sign * (v + noise * g.noise());
    return w;
}

// a rough start: levels from the window, onsets a few samples off
InitGuess roughGuess() { return {{-28.0, -22.0, 50.0}, {98 * dt, 265 * dt, 417 * dt}}; }
}  // namespace

TEST(AdeptModel, StateTermsSwitchOnAtTheirOnsets)
{
    std::vector<double> t = {0.0, 0.5, 1.0, 2.0};
    const std::vector<double> one = multiStateFunc(t, std::vector<double>{0.5}, std::vector<double>{1.0},
                                                   std::vector<double>{2.0}, 10.0, 1);
    EXPECT_EQ(one[0], 10.0);
    EXPECT_EQ(one[1], 10.0);
    EXPECT_EQ(one[2], 10.0);
    EXPECT_DOUBLE_EQ(one[3], 10.0 + 2.0 * (1.0 - std::exp(-2.0)));
    // no state: the baseline everywhere
    for (double v : multiStateFunc(t, {}, {}, {}, 7.0, 0))
        EXPECT_EQ(v, 7.0);
    // RC constant 0: nothing up to the onset, the whole step after it
    const std::vector<double> sharp = multiStateFunc(t, std::vector<double>{0.0}, std::vector<double>{1.0},
                                                     std::vector<double>{3.0}, 1.0, 1);
    EXPECT_EQ(sharp, (std::vector<double>{1.0, 1.0, 1.0, 4.0}));
    // long before an onset the exponential overflows; the term is still 0, not NaN
    const std::vector<double> far = multiStateFunc(std::vector<double>{0.0}, std::vector<double>{1e-5},
                                                   std::vector<double>{1.0}, std::vector<double>{3.0}, 1.0, 1);
    EXPECT_EQ(far[0], 1.0);
    EXPECT_THROW(multiStateFunc(t, std::vector<double>{1.0}, {}, {}, 1.0, 1), IndexError);
}

TEST(AdeptModel, RunfitRecoversPlantedStatesAtSeveralNoiseLevels)
{
    const Planted p;
    for (double noise : {0.0, 1.0, 3.0}) {
        SCOPED_TRACE(noise);
        Adept fit(plantedWindow(p, noise, 7), dt, 99.0, roughGuess(), 4.0);
        ASSERT_EQ(fit.parms().size(), 10u);
        EXPECT_EQ(fit.parms().items()[0].name, "b");
        EXPECT_EQ(fit.parms().items()[3].name, "s0_tau");
        const EventRecord r = fit.runfit();
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.rows.size(), 3u);   // the summary and two blocked states
        const double tolI = 0.005 * p.b + 0.3 * noise;
        const auto &s0 = r.rows[1], &s1 = r.rows[2];
        EXPECT_NEAR(s0[0], 100.0, tolI);
        EXPECT_NEAR(s0[1], 70.0, tolI);
        EXPECT_NEAR(s1[1], 50.0, tolI);
        EXPECT_NEAR(s0[2], 0.7, 0.01);
        EXPECT_NEAR(s1[4], 0.5, 0.01);
        // residence times within a sample, within six at the noise of a third of the
        // smaller step
        const double tolT = (noise <= 1.0 ? 1.0 : 6.0) * dt * 1000;
        EXPECT_NEAR(s0[5], (260.7 - 100.4) * dt * 1000, tolT);
        EXPECT_NEAR(s1[5], (420.2 - 260.7) * dt * 1000, tolT);
        EXPECT_NEAR(s0[9], 100.4 * dt * 1000 + 4.0, 0.5 * dt * 1000);
        const double rcTol = noise <= 1.0 ? 0.2 : 0.8;
        EXPECT_NEAR(s0[6], 2e-2, rcTol * 2e-2);
        EXPECT_NEAR(s1[6], 3e-2, rcTol * 3e-2);
        EXPECT_NEAR(s1[7], 1.5e-2, rcTol * 1.5e-2);
        // summary: whole event, mean of the blocked levels, start of state 0
        const auto &sum = r.rows[0];
        EXPECT_NEAR(sum[1], (s0[1] + s1[1]) / 2, 1e-9);
        EXPECT_NEAR(sum[5], s0[5] + s1[5], 1e-9);
        EXPECT_EQ(sum[9], s0[9]);
        EXPECT_EQ(sum[6], s0[6]);
        EXPECT_EQ(sum[7], s1[7]);
        for (const auto &row : r.rows) {
            ASSERT_EQ(row.size(), 12u);
            EXPECT_EQ(row[8], 0.0);
            EXPECT_EQ(row[10], 3.0);
        }
        EXPECT_EQ(sum[11], -1.0);
        EXPECT_EQ(s0[11], 0.0);
        EXPECT_EQ(s1[11], 1.0);
        EXPECT_EQ(r.fitted.size(), static_cast<std::size_t>(p.n));
        EXPECT_NEAR(r.fitted[200], 70.0, tolI);
    }
}

// lmfit 1.1.0 on the same windows (adept_reference.py, MULTI_CASES): the composite
// fit from the rough start, and the bounded one.
struct LmfitCase {
    double noise;
    std::uint64_t seed;
    double sign;
    bool bounded;
    std::vector<double> lmfit;   // b, then a, mu, tau of each state
};
const std::vector<LmfitCase> lmfitCases = {
    {0.0, 7, 1.0, false,
     {100.0, -29.999999999999996, 0.0010040000000000001, 1.999999999999999e-05, -20.0, 0.002607, 2.999999999999999e-05, 50.00000000000001, 0.004202, 1.5000000000000002e-05}},
    {1.0, 7, 1.0, false,
     {99.94192621553209, -30.0210720392688, 0.0010038598794653605, 1.943480851920374e-05, -19.960210434090126, 0.0026077501331919, 2.8780200556009783e-05, 50.067159338755296, 0.004203530728258919, 1.3754133264533866e-05}},
    {3.0, 7, 1.0, false,
     {99.8257786544898, -30.381137447214172, 0.0010032795790918141, 1.923582906769679e-05, -19.553621961433038, 0.0026528492815682623, 7.419921772521743e-06, 50.19518824125488, 0.004205867235506702, 1.1718128800024572e-05}},
    {1.0, 5, -1.0, false,
     {99.9166886878167, -29.799595539404365, 0.0010038949836666418, 1.9198325919851804e-05, -20.24802862767369, 0.0026040256347682066, 3.5847949569685995e-05, 50.03517101141885, 0.004202254548292801, 1.5010234356314129e-05}},
    {1.0, 11, 1.0, true,
     {99.8735893946208, -29.89038770383034, 0.0010036153079635369, 2.047701373941116e-05, -20.00032786832955, 0.002610322017268259, 2.7746210612156203e-05, 49.939606499654886, 0.0042010359009690326, 1.568588829954258e-05}},
    {3.0, 3, 1.0, true,
     {100.10196854209585, -30.07074870917878, 0.0009989956850071362, 2.055058775802539e-05, -19.757395416895108, 0.002609999750014509, 2.41724267314291e-05, 49.693306596055365, 0.004200025811384139, 1.4831744904157035e-05}},
};

TEST(AdeptModel, FitsAgreeWithLmfitOnTheSameWindows)
{
    const Planted p;
    for (const LmfitCase &c : lmfitCases) {
        SCOPED_TRACE(testing::Message() << "noise " << c.noise << " seed " << c.seed << " bounded " << c.bounded);
        Adept fit(plantedWindow(p, c.noise, c.seed, c.sign), dt, 99.0, roughGuess(), 0.0);
        const EventRecord r = c.bounded ? fit.fit_adept() : fit.runfit();
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(fit.result()->success);
        const fit::Parameters &v = fit.result()->params;
        EXPECT_NEAR(v.value("b"), c.lmfit[0], 1e-4 * std::abs(c.lmfit[0]));
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string s = "s" + std::to_string(i) + "_";
            EXPECT_NEAR(v.value(s + "a"), c.lmfit[1 + 3 * i], 1e-3 * std::abs(c.lmfit[1 + 3 * i])) << s;
            EXPECT_NEAR(v.value(s + "mu"), c.lmfit[2 + 3 * i], 0.01 * dt) << s;
            // RC constants: the flat directions of the least squares
            EXPECT_NEAR(v.value(s + "tau"), c.lmfit[3 + 3 * i], 0.05 * c.lmfit[3 + 3 * i] + 1e-3 * dt) << s;
        }
    }
}

// Its RC constants used to start on their lower bound, where the fit never moved and
// reported its starting values as a successful fit.
TEST(AdeptModel, BoundedFitRecoversTheSameEvent)
{
    const Planted p;
    Adept fit(plantedWindow(p, 1.0, 11), dt, 99.0, roughGuess(), 0.0);
    const EventRecord r = fit.fit_adept();
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_NEAR(r.rows[1][1], 70.0, 0.8);
    EXPECT_NEAR(r.rows[2][1], 50.0, 0.8);
    EXPECT_NEAR(r.rows[0][5], (420.2 - 100.4) * dt * 1000, 1.0 * dt * 1000);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(fit.result()->params.value("s" + std::to_string(i) + "_tau"), dt);
        EXPECT_LE(fit.result()->params.value("s" + std::to_string(i) + "_mu"), p.n * dt);
    }
}

TEST(AdeptModel, NegativeWindowIsFittedAsItsMirrorImage)
{
    const Planted p;
    const std::vector<double> w = plantedWindow(p, 0.5, 3, -1.0);
    Adept fit(w, dt, -99.0, {{28.0, 22.0, -50.0}, roughGuess().times}, 0.0);
    const EventRecord r = fit.runfit();
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.rows[0][0], 100.0, 0.5);
    EXPECT_NEAR(r.rows[2][1], 50.0, 0.5);
    EXPECT_GT(r.fitted[0], 0.0);
    EXPECT_EQ(r.data, w);   // the copy keeps the recording's sign
}

TEST(AdeptModel, NoRecordForOneStateOrWindowsWithoutPolarity)
{
    const Planted p;
    Adept single(plantedWindow(p, 0.0, 1), dt, 100.0, {{-30.0}, {100 * dt}}, 0.0);
    testing::internal::CaptureStdout();
    const EventRecord r = single.runfit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "eInvalidStates\n");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.rows.empty());

    EXPECT_THROW(Adept(plantedWindow(p, 0.0, 1), dt, 1.0, {{-30.0}, {1e-3, 2e-3}}, 0.0), ValueError);
    std::vector<double> withNan = plantedWindow(p, 0.0, 1);
    withNan[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Adept(withNan, dt, 100.0, roughGuess(), 0.0).runfit(), ValueError);
    EXPECT_THROW(Adept(std::vector<double>(50, 0.0), dt, 0.0, roughGuess(), 0.0).runfit(), ValueError);
    // a flat window leaves the bounded fit's amplitudes no range
    EXPECT_THROW(Adept(std::vector<double>(50, 100.0), dt, 100.0, roughGuess(), 0.0).fit_adept(), ValueError);
    // recording before any fit: no record, the window handed back
    const EventRecord unfitted = Adept(withNan, dt, 100.0, roughGuess(), 0.0).recordevent();
    EXPECT_FALSE(unfitted.ok);
    EXPECT_EQ(unfitted.fitted.size(), withNan.size());
}
