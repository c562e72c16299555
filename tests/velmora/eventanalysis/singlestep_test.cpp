#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "stretches.h"
#include "synthetic.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

using namespace velmora;
using namespace velmora::stepreply;
using velmora::stepreply::test::PlantedEvent;

namespace {

Record prepare(bool savgol = false)
{
    return Record{{"waveletChecked", false}, {"filterChecked", false}, {"filterNum", "1k Hz"}, {"fs", 100000},
                  {"savgolfilterchecked", savgol}, {"window_length", 11}, {"polyorder", 3}};
}

Record engineParameters()
{
    return Record{{"model", "singleStepOriginal"}, {"initialTime", 0.0}, {"data", NumArray{}},
                  {"stepThrehold", 80.0}, {"baseLine", 100.0}, {"fluctuation", 20.0}, {"fluctuation2", 20.0},
                  {"fs", 100000}, {"end_th", 2.0}, {"base_num", 500}, {"end_num", 50}, {"is_up", false},
                  {"clusterNum", 2}, {"kernelSize", 51}, {"sigma", 3}, {"prepareParm", prepare()},
                  {"timethrehold", 10.0}, {"unit", "pA"}};
}

struct Detector {
    const char *name;
    bool reduced;
};

class SingleStep : public ::testing::TestWithParam<std::tuple<Detector, bool>> {
protected:
    DetectorResult run(const std::vector<double> &x, bool up, double initialTime = 0.0, const Record &prep = prepare())
    {
        const double threshold = up ? 120.0 : 80.0;
        return std::get<0>(GetParam()).reduced
                   ? engine.singleStepReduced(initialTime, x, threshold, 100.0, 20.0, 100000, up, prep)
                   : engine.singleStepOriginal(initialTime, x, threshold, 100.0, 20.0, 100000, up, prep);
    }
    Record parm = engineParameters();
    SignalExtraction engine{parm};
};

} // namespace

// Planted events in noise with a drifting baseline: every event found, no others.
// Tolerances: depth 0.7 sigma (and, for Reduced, the edge samples its charge takes
// in: 3 / length of the depth); start and end are extremes of the noisy trace, a few
// samples from the planted edges: start within 5 samples, dwell within 6.
TEST_P(SingleStep, FindsAndMeasuresPlantedEvents)
{
    const bool reduced = std::get<0>(GetParam()).reduced;
    const bool up = std::get<1>(GetParam());
    const auto planted = test::regularEvents(200000, 1500, 2000);
    for (const auto &[sigma, drift] : {std::pair{0.0, 0.0}, {0.5, 3.0}, {1.5, 3.0}}) {
        const auto t = test::plantEvents(200000, planted, 100.0, sigma, drift, up);
        const std::vector<double> before = t.samples;
        const DetectorResult r = run(t.samples, up, 12.5);
        EXPECT_EQ(t.samples, before);   // the caller's trace is never changed
        ASSERT_EQ(r.table.columns, 17u);
        ASSERT_EQ(r.table.rows(), planted.size()) << "noise " << sigma;
        EXPECT_EQ(r.skipped, SkippedEvents{});
        double previousEnd = 0.0;
        for (std::size_t k = 0; k < planted.size(); ++k) {
            const PlantedEvent &e = planted[k];
            const double L = double(e.length);
            const double base = 100.0 + drift * double(e.start) / 200000.0;
            const double depthTol = 0.7 * sigma + 0.05 + (reduced ? 3.0 * e.depth / L : 0.0);
            EXPECT_NEAR(r.table.at(k, ColBaseline), base, 0.6) << k;
            EXPECT_NEAR(r.table.at(k, ColDeltaI), e.depth, depthTol) << k << " noise " << sigma;
            EXPECT_NEAR(r.table.at(k, ColCurrent), up ? base + e.depth : base - e.depth, depthTol + 0.6) << k;
            // Original runs from the last baseline extreme to the first one after the
            // event (length + 1 samples without noise), Reduced to the last level extreme.
            EXPECT_NEAR(r.table.at(k, ColTime), (reduced ? L : L + 1.0) / 100.0, 0.06) << k << " noise " << sigma;
            EXPECT_NEAR(r.table.at(k, ColInitialTime), double(e.start - 1) / 100.0 + 12.5, 0.05) << k;
            EXPECT_NEAR(r.table.at(k, ColCharge), e.depth * L / 100000.0,
                        (3.0 * e.depth + 5.0 * sigma * std::sqrt(L)) / 100000.0) << k;
            EXPECT_NEAR(r.table.at(k, ColIOverI0), r.table.at(k, ColCurrent) / r.table.at(k, ColBaseline), 1e-12);
            EXPECT_EQ(r.table.at(k, ColSignalLabel), double(k));
            EXPECT_EQ(r.table.at(k, ColTau1), -1.0);
            EXPECT_EQ(r.table.at(k, ColTau2), -1.0);
            EXPECT_EQ(r.table.at(k, ColStageCount), 1.0);
            EXPECT_EQ(r.table.at(k, ColStageIndex), -1.0);
            EXPECT_EQ(r.table.at(k, ColMarker), 0.0);
            const double initial = r.table.at(k, ColInitialTime);
            EXPECT_NEAR(r.table.at(k, ColTimediff), k == 0 ? 0.0 : initial - previousEnd, 1e-9);
            previousEnd = initial + r.table.at(k, ColTime);
        }
        // The fit trace holds the measured levels inside the events.
        ASSERT_EQ(r.fitdata.size(), t.samples.size());
        const PlantedEvent &e = planted[3];
        EXPECT_DOUBLE_EQ(r.fitdata.at(std::size_t(e.start + e.length / 2)), r.table.at(3, ColCurrent));
    }
}

TEST_P(SingleStep, NothingFoundGivesNoRowsAndTheConditionedTrace)
{
    const bool up = std::get<1>(GetParam());
    const auto t = test::plantEvents(5000, {}, 100.0, 1.0);
    std::vector<int> progress;
    engine.setProgressCallback([&](int p) { progress.push_back(p); });
    const DetectorResult r = run(t.samples, up, 0.0, prepare(true));
    EXPECT_EQ(r.table.rows(), 0u);
    EXPECT_EQ(r.table.columns, 17u);
    EXPECT_TRUE(progress.empty());
    const Record p = prepare(true);
    const std::vector<double> smooth = predenoise(t.samples, p);
    ASSERT_EQ(r.fitdata.size(), smooth.size());
    for (std::size_t i = 0; i < smooth.size(); i += 97)
        EXPECT_EQ(r.fitdata.at(i), smooth[i]);
}

// Events at the edges of the trace: the trace starting inside an event has no
// baseline before it and is left out and counted (never measured against samples
// taken from the other end of the trace); an event still under way at the end is
// measured up to the last extreme and counted.
TEST_P(SingleStep, EventsAtTheEdgesAreBoundedAndCounted)
{
    const bool up = std::get<1>(GetParam());
    const auto t = test::plantEvents(8000, {{0, 300, 40}, {2000, 200, 40}, {7800, 200, 40}}, 100.0, 0.5, 0.0, up);
    const DetectorResult r = run(t.samples, up);
    EXPECT_EQ(r.skipped.noBaselineBefore, 1);
    EXPECT_EQ(r.skipped.runsToTraceEnd, 1);
    ASSERT_EQ(r.table.rows(), 2u);
    EXPECT_NEAR(r.table.at(0, ColInitialTime), 20.0, 0.03);
    EXPECT_NEAR(r.table.at(0, ColTime), 2.0, 0.04);
    EXPECT_NEAR(r.table.at(0, ColBaseline), 100.0, 0.3);
    EXPECT_NEAR(r.table.at(1, ColBaseline), 100.0, 0.3);
    // A falling Original event keeps its level to its group (one extreme here).
    EXPECT_NEAR(r.table.at(1, ColDeltaI), 40.0, 2.5);
    for (std::size_t k = 0; k < r.table.rows(); ++k)
        for (std::size_t j = 0; j < r.table.columns; ++j)
            EXPECT_FALSE(std::isnan(r.table.at(k, j))) << k << "," << j;
}

TEST_P(SingleStep, ProgressPerGroupBeforeMeasuring)
{
    const bool up = std::get<1>(GetParam());
    std::vector<int> progress;
    engine.setProgressCallback([&](int p) { progress.push_back(p); });
    run(test::plantEvents(5000, {{1000, 100, 40}, {2000, 100, 40}, {3000, 100, 40}}, 100.0, 0.3, 0.0, up).samples,
        up);
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 66}));
    progress.clear();
    std::vector<PlantedEvent> hundred;
    for (int k = 0; k < 100; ++k)
        hundred.push_back({1000 + 1000 * k, 100, 40});
    run(test::plantEvents(102000, hundred, 100.0, 0.3, 0.0, up).samples, up);
    ASSERT_EQ(progress.size(), 100u);
    EXPECT_EQ(progress[29], 28);   // 29 / 100 * 100 is 28.999999999999996
    EXPECT_EQ(progress[57], 56);
    EXPECT_EQ(progress[58], 57);
    EXPECT_EQ(progress[99], 99);
}

// The trace read in stretches, down to a few hundred samples, with events and runs
// of extremes across their ends and the scan letting go of the extremes behind it:
// the very table and fit trace of one stretch; and the fit trace left to be made from
// the samples (read-only) is that trace too.
TEST_P(SingleStep, StretchesAndALaterFitTraceGiveTheSameBits)
{
    const bool up = std::get<1>(GetParam());
    const auto planted = test::regularEvents(120000, 700, 1300);
    const auto t = test::plantEvents(120000, planted, 100.0, 1.0, 2.0, up, 11);
    auto same = [](std::span<const double> a, std::span<const double> b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    for (const bool smooth : {false, true}) {
        Record prep = prepare(smooth);
        prep.insert("waveletChecked", smooth);
        const DetectorResult whole = run(t.samples, up, 0.0, prep);
        ASSERT_GT(whole.table.rows(), 80u);
        for (const std::size_t stretch : {std::size_t(257), std::size_t(5000)}) {
            const test::SmallStretches small(stretch);
            const DetectorResult r = run(t.samples, up, 0.0, prep);
            EXPECT_TRUE(same(r.table.values, whole.table.values)) << "stretch " << stretch << ", smooth " << smooth;
            EXPECT_TRUE(same(r.fitdata.span<double>(), whole.fitdata.span<double>())) << stretch;
            EXPECT_EQ(r.skipped, whole.skipped);
        }
        NdArray samples = NdArray::fromVector(std::vector<double>(t.samples));
        samples.freeze();
        Record p = engineParameters();
        p.insert("model", std::get<0>(GetParam()).reduced ? "singleStepReduced" : "singleStepOriginal");
        p.insert("stepThrehold", up ? 120.0 : 80.0);
        p.insert("is_up", up);
        p.insert("prepareParm", prep);
        SignalExtraction later(p, samples);
        later.setFitTraceLater(true);
        const AnalysisResult a = later.runanalysis();
        EXPECT_FALSE(a.fitdata.has_value());
        ASSERT_TRUE(a.laterFit);
        EXPECT_EQ(qint64(a.result.rows()), qint64(whole.table.rows()));
        EXPECT_TRUE(same(a.fitTrace()->span<double>(), whole.fitdata.span<double>())) << "smooth " << smooth;
        // Samples that can still change are not left to be read later.
        SignalExtraction writable(p, NdArray::fromVector(std::vector<double>(t.samples)));
        writable.setFitTraceLater(true);
        const AnalysisResult w = writable.runanalysis();
        EXPECT_FALSE(w.laterFit);
        ASSERT_TRUE(w.fitdata.has_value());
        EXPECT_TRUE(same(w.fitdata->span<double>(), whole.fitdata.span<double>()));
    }
}

// An event whose walk back crosses thousands of extremes below the baseline (a long
// shallow dip before it) that a run in small stretches has let go: it still starts at
// the last extreme at the baseline before the dip, as when the trace is read at once.
TEST(SingleStepStretches, TheWalkBackCrossesExtremesLetGo)
{
    std::mt19937_64 rng(5);
    std::normal_distribution<double> noise(0.0, 0.5);
    std::vector<double> x(50000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (i >= 20000 && i < 20200 ? 55.0 : i >= 1000 && i < 40000 ? 88.0 : 100.0) + noise(rng);
    Record parm = engineParameters();
    SignalExtraction engine(parm);
    for (const bool reduced : {false, true}) {
        auto run = [&] {
            return reduced ? engine.singleStepReduced(0.0, x, 80.0, 100.0, 20.0, 100000, false, prepare())
                           : engine.singleStepOriginal(0.0, x, 80.0, 100.0, 20.0, 100000, false, prepare());
        };
        const DetectorResult whole = run();
        ASSERT_EQ(whole.table.rows(), 1u);
        EXPECT_NEAR(whole.table.at(0, ColInitialTime), 10.0, 0.05);   // sample 1000
        const test::SmallStretches small(257);
        const DetectorResult r = run();
        EXPECT_EQ(r.table.values, whole.table.values) << "reduced " << reduced;
        EXPECT_EQ(r.fitdata.toDoubleVector(), whole.fitdata.toDoubleVector());
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SingleStep,
                         ::testing::Combine(::testing::Values(Detector{"Original", false}, Detector{"Reduced", true}),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Up" : "Down");
                         });

// Hand-made trace of exact values: the walk back, the baseline window, the clip and
// the two level rules.
TEST(SingleStepExact, OriginalAndReducedOnAStep)
{
    // Baseline 100 with a +-1 zigzag (every sample an extreme), a fall to 60 for 10
    // samples. The start sample 199 (101) lies above the baseline and is clipped to it
    // in the charge.
    std::vector<double> x(300);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 100.0 + (i % 2 ? 1.0 : -1.0);
    for (std::size_t i = 200; i < 210; ++i)
        x[i] = 60.0 + (i % 2 ? 1.0 : -1.0);
    Record parm = engineParameters();
    SignalExtraction engine(parm);
    const DetectorResult o = engine.singleStepOriginal(0.0, x, 80.0, 100.0, 20.0, 100000, false, prepare());
    ASSERT_EQ(o.table.rows(), 1u);
    // The level's extremes run from 200 to 208 (209 lies on the rise); the first
    // extreme back at the baseline is 211. Start: 199, the last baseline extreme;
    // baseline window 99..199.
    auto meanOf = [&](int a, int b) {
        double s = 0.0;
        for (int i = a; i <= b; ++i)
            s += x[std::size_t(i)];
        return s / double(b - a + 1);
    };
    const double base = meanOf(99, 199);
    EXPECT_DOUBLE_EQ(o.table.at(0, ColInitialTime), 1.99);
    EXPECT_DOUBLE_EQ(o.table.at(0, ColBaseline), base);
    EXPECT_DOUBLE_EQ(o.table.at(0, ColTime), 0.12);
    EXPECT_DOUBLE_EQ(o.table.at(0, ColCurrent), meanOf(200, 208));
    EXPECT_DOUBLE_EQ(o.table.at(0, ColDeltaI), base - meanOf(200, 208));
    // The charge runs over 199..210; sample 199 (101) lies above the baseline and is
    // clipped to it, so it adds nothing.
    double sum = 0.0;
    for (int i = 200; i <= 210; ++i)
        sum += base - x[std::size_t(i)];
    EXPECT_NEAR(o.table.at(0, ColCharge), sum / 100000.0, 1e-15);
    EXPECT_DOUBLE_EQ(o.fitdata.at(205), meanOf(200, 208));
    EXPECT_DOUBLE_EQ(o.fitdata.at(150), base);
    const DetectorResult r = engine.singleStepReduced(0.0, x, 80.0, 100.0, 20.0, 100000, false, prepare());
    ASSERT_EQ(r.table.rows(), 1u);
    EXPECT_DOUBLE_EQ(r.table.at(0, ColTime), 0.09);   // endpoint 208 - startpoint 199
    const double deltaI = (sum / 100000.0) / 0.00009;
    EXPECT_NEAR(r.table.at(0, ColDeltaI), deltaI, 1e-9);
    EXPECT_NEAR(r.table.at(0, ColCurrent), base - deltaI, 1e-9);
    // Reduced paints the level over 200..208 and the baseline over 209..210.
    EXPECT_NEAR(r.fitdata.at(205), base - deltaI, 1e-9);
    EXPECT_DOUBLE_EQ(r.fitdata.at(209), base);
    EXPECT_DOUBLE_EQ(r.fitdata.at(211), x[211]);
}

TEST(SingleStepExact, RefusesARealSamplingRate)
{
    Record parm = engineParameters();
    parm.insert("fs", 100000.0);
    parm.insert("data", NumArray(1000, 100.0));
    SignalExtraction engine(parm);
    EXPECT_THROW(engine.runanalysis(), TypeError);
    parm.insert("fs", 100000);
    Record parm2 = parm;
    parm2.insert("prepareParm", Record{});
    SignalExtraction engine2(parm2);
    EXPECT_THROW(engine2.runanalysis(), TypeError);   // predenoise needs its seven entries
}

// A second drop before the current is back at the baseline: its walk back passes the
// first event's start, so its baseline window (from the first event's end to its own
// start) is empty. It is left out and counted, not returned as a row of NaN.
TEST(SingleStepExact, EventStartingInsideThePreviousOneIsLeftOut)
{
    std::vector<double> x(3000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double level = i >= 1000 && i < 1100 ? 60.0 : i >= 1100 && i < 1200 ? 92.0 : i >= 1200 && i < 1300 ? 60.0 : 100.0;
        x[i] = level + (i % 2 ? 0.5 : -0.5);
    }
    Record parm = engineParameters();
    SignalExtraction engine(parm);
    for (bool reduced : {false, true}) {
        const DetectorResult r = reduced ? engine.singleStepReduced(0.0, x, 80.0, 100.0, 20.0, 100000, false, prepare())
                                         : engine.singleStepOriginal(0.0, x, 80.0, 100.0, 20.0, 100000, false, prepare());
        EXPECT_EQ(r.skipped.overlapsPrevious, 1) << reduced;
        ASSERT_EQ(r.table.rows(), 1u) << reduced;
        for (std::size_t j = 0; j < r.table.columns; ++j)
            EXPECT_FALSE(std::isnan(r.table.at(0, j))) << j;
        EXPECT_NEAR(r.table.at(0, ColInitialTime), 9.99, 1e-9);
    }
}

// The event left out is still the one measured last: the gap of the event after it is
// counted from its start and its duration, not from the event before it. (With the
// nominal baseline 95 below the measured 100, the second drop's walk back stops on the
// 92 plateau that the first event passed over.)
TEST(SingleStepExact, TheGapAfterAnEventLeftOutCountsFromIt)
{
    std::vector<double> x(3000, 100.0);
    for (std::size_t i = 1000; i < 1400; ++i)
        x[i] = (i / 100) % 2 ? 92.0 : 60.0;   // 60, 92, 60, 92 over 1000 .. 1399
    for (std::size_t i = 2000; i < 2100; ++i)
        x[i] = 60.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += i % 2 ? 0.5 : -0.5;
    Record parm = engineParameters();
    SignalExtraction engine(parm);
    // The second event starts at the extreme 1199 and ends at the extreme 1301
    // (Original) or has its level up to the extreme 1298 (Reduced); the samples on the
    // ramps of the zigzag, 1299 and 1300, are no extremes.
    struct Case {
        bool reduced;
        double leftOutTime;   // ms
    };
    for (const Case c : {Case{false, 1.02}, Case{true, 0.99}}) {
        SCOPED_TRACE(c.reduced);
        const DetectorResult r = c.reduced ? engine.singleStepReduced(0.0, x, 80.0, 95.0, 20.0, 100000, false, prepare())
                                           : engine.singleStepOriginal(0.0, x, 80.0, 95.0, 20.0, 100000, false, prepare());
        EXPECT_EQ(r.skipped.overlapsPrevious, 1);
        ASSERT_EQ(r.table.rows(), 2u);
        EXPECT_NEAR(r.table.at(0, ColInitialTime), 9.99, 1e-9);
        EXPECT_NEAR(r.table.at(1, ColInitialTime), 19.99, 1e-9);
        EXPECT_NEAR(r.table.at(1, ColTimediff), 19.99 - 11.99 - c.leftOutTime, 1e-9);
    }
}
