// IDMS, faradayStep and extremejump on planted steps: levels, durations, start times,
// charges and gaps, the edges of the trace, and what they refuse.
#include "velmora/widget/daravevevidazod/multistep.h"

#include "core/errors.h"
#include "multilevel_fixtures.h"
#include "synthetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using namespace velmora::stepreply;
using velmora::fixtures::steppedTrace;

namespace {
constexpr double fs = 100000.0;
constexpr double sharp = 1e-9;   // RC constant far below a sample: rectangular steps

struct Engine {
    explicit Engine(std::vector<double> data, const char *model)
        : parm(fixtures::engineRecord(model, std::move(data))), engine(parm) {}
    std::span<const double> data() const { return parm.at("data").toArray(); }
    Record parm;
    SignalExtraction engine;
};

double col(const EventTable &t, std::size_t row, StandardColumn c) { return t.at(row, c); }
}  // namespace

TEST(Idms, StagesOfSteppedTraces)
{
    struct Case {
        std::vector<fixtures::Step> steps;
        std::vector<double> currents;   // stage currents
        std::vector<double> times;      // stage durations, ms
    };
    const std::vector<Case> cases = {
        {{{1000.5, -40, sharp}, {1250.5, 40, sharp}}, {60}, {2.5}},
        {{{1000.5, -30, sharp}, {1600.5, -30, sharp}, {2000.5, 60, sharp}}, {70, 40}, {6.0, 4.0}},
    };
    for (const Case &c : cases) {
        Engine e(steppedTrace(3000, fs, 100.0, c.steps, 0.0), "IDMS");
        const DetectorResult r = individualMultistep(e.data(), 20.0, 100000, e.engine.prepareparm());
        const std::size_t k = c.currents.size();
        ASSERT_EQ(r.table.columns, 8u);
        ASSERT_EQ(r.table.rows(), k + 1);
        double sumI = 0, sumT = 0;
        for (std::size_t s = 0; s < k; ++s) {
            EXPECT_NEAR(r.table.at(s + 1, 1), c.currents[s], 1e-9);
            EXPECT_NEAR(r.table.at(s + 1, 5), c.times[s], 1e-9);
            EXPECT_DOUBLE_EQ(r.table.at(s + 1, 2), c.currents[s] / 100.0);
            EXPECT_EQ(r.table.at(s + 1, 6), double(k));
            EXPECT_EQ(r.table.at(s + 1, 7), double(s));
            sumI += c.currents[s];
            sumT += c.times[s];
        }
        EXPECT_NEAR(r.table.at(0, 0), 100.0, 1e-9);
        EXPECT_NEAR(r.table.at(0, 1), sumI / double(k), 1e-9);
        EXPECT_EQ(r.table.at(0, 2), 1.0);
        EXPECT_NEAR(r.table.at(0, 5), sumT, 1e-9);
        EXPECT_EQ(r.table.at(0, 7), -1.0);
        EXPECT_EQ(r.fitdata.size(), 3000u);
        EXPECT_NEAR(r.fitdata.data<double>()[2900], 100.0, 1e-9);
    }
}

TEST(Idms, TooFewLevelsAndTheEngineWrapper)
{
    Engine flat(std::vector<double>(500, 100.0), "IDMS");
    EXPECT_THROW(individualMultistep(flat.data(), 20.0, 100000, flat.engine.prepareparm()), ValueError);
    // one step without return: the summary row alone, without a current
    Engine step(steppedTrace(2000, fs, 100.0, {{1000.5, -40, sharp}}, 0.0), "IDMS");
    const DetectorResult r = individualMultistep(step.data(), 20.0, 100000, step.engine.prepareparm());
    ASSERT_EQ(r.table.rows(), 1u);
    EXPECT_TRUE(std::isnan(r.table.at(0, 1)));
    EXPECT_EQ(r.table.at(0, 5), 0.0);

    Engine e(steppedTrace(3000, fs, 100.0, {{1000.5, -40, sharp}, {1250.5, 40, sharp}}, 0.0), "IDMS");
    const IdmsRunResult run = e.engine.runIDMS(e.parm.at("data"), Value(20.0), Value(100000),
                                               Value(e.engine.prepareparm()));
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.result->rows(), 2u);
    EXPECT_EQ(run.result->columns().size(), 8u);
    EXPECT_FALSE(e.engine.runIDMS(e.parm.at("data"), Value(20.0), Value(100000.0), Value(e.engine.prepareparm())).ok);
    const AnalysisResult a = e.engine.runanalysis();
    EXPECT_EQ(a.result.rows(), 2u);
}

TEST(FaradayStep, MeasuresPlantedStepsBothWays)
{
    for (bool up : {false, true}) {
        SCOPED_TRACE(up);
        const double d = up ? 1.0 : -1.0;
        const std::vector<double> x = steppedTrace(
            8000, fs, 100.0,
            {{1500.5, 40 * d, sharp}, {1900.5, -40 * d, sharp}, {4000.5, 30 * d, sharp}, {4600.5, -30 * d, sharp}},
            0.4);
        Engine e(x, "faradayStep");
        const double threshold = up ? 120.0 : 80.0;
        const DetectorResult r = faradayStep(e.engine, e.data(), 20.0, 100000, threshold, 2.0, 500, 50, up, 3.0,
                                             e.engine.prepareparm());
        ASSERT_EQ(r.table.rows(), 2u);
        const std::vector<double> depth = {40, 30}, length = {400, 600}, start = {1500, 4000};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(col(r.table, i, ColBaseline), 100.0, 0.1);
            EXPECT_NEAR(col(r.table, i, ColCurrent), 100.0 + d * depth[i], 1.5);   // the extreme sample
            EXPECT_NEAR(col(r.table, i, ColDeltaI), depth[i], 1.5);
            // the end: the first sample back across the baseline once the end window's
            // mean is within end_th of it, some noisy samples after the planted edge
            EXPECT_NEAR(col(r.table, i, ColTime), length[i] / fs * 1000, 0.1);
            EXPECT_NEAR(col(r.table, i, ColInitialTime), start[i] / fs * 1000 + 3.0, 0.03);
            EXPECT_NEAR(col(r.table, i, ColCharge), depth[i] * length[i] / fs, 0.02 * depth[i] * length[i] / fs);
            EXPECT_EQ(col(r.table, i, ColStageCount), 1.0);
        }
        EXPECT_EQ(col(r.table, 0, ColTimediff), 0.0);
        EXPECT_NEAR(col(r.table, 1, ColTimediff),
                    col(r.table, 1, ColInitialTime) - col(r.table, 0, ColInitialTime) - col(r.table, 0, ColTime), 1e-9);
        const double *fit = r.fitdata.data<double>();
        EXPECT_NEAR(fit[1300], col(r.table, 0, ColBaseline), 1e-9);
        EXPECT_NEAR(fit[1700], col(r.table, 0, ColCurrent), 1e-9);
    }
}

// A step less than base_num samples after the end of the one before takes its baseline
// from that end on, not from the earlier step's level, and draws it there: 100, 300 and
// 480 samples apart (base_num 500) the second step's baseline stayed 100 pA, where it
// came out 82, 88 and 98.6 pA with a depth short by up to 18 pA.
TEST(FaradayStep, AStepCloseAfterAnotherKeepsItsLevelOutOfItsBaseline)
{
    for (const bool up : {false, true}) {
        for (const double gap : {100.0, 300.0, 480.0}) {
            SCOPED_TRACE(testing::Message() << (up ? "up" : "down") << ", gap " << gap);
            const double d = up ? 1.0 : -1.0, a = 2000.5, b = a + 300 + gap;
            const std::vector<double> x = steppedTrace(
                7000, fs, 100.0, {{a, 30 * d, sharp}, {a + 300, -30 * d, sharp}, {b, 30 * d, sharp}, {b + 300, -30 * d, sharp}},
                0.3);
            Engine e(x, "faradayStep");
            const DetectorResult r = faradayStep(e.engine, e.data(), 15.0, 100000, up ? 115.0 : 85.0, 2.0, 500, 50, up,
                                                 0.0, e.engine.prepareparm());
            ASSERT_EQ(r.table.rows(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(col(r.table, i, ColBaseline), 100.0, 0.1);
                EXPECT_NEAR(col(r.table, i, ColDeltaI), 30.0, 1.5);
                EXPECT_NEAR(col(r.table, i, ColInitialTime), (i ? b : a) / fs * 1000, 0.03);
            }
            // The fit trace keeps the first step's level up to its end.
            const double *fit = r.fitdata.data<double>();
            EXPECT_NEAR(fit[std::size_t(a + 290)], col(r.table, 0, ColCurrent), 1e-9);
            EXPECT_NEAR(fit[std::size_t(b - 5)], col(r.table, 1, ColBaseline), 1e-9);
        }
    }
}

// A step within base_num samples of the trace start gets a baseline window cut at
// sample 0 (not one counted from the trace's end); one that never comes back is
// measured to the end and counted.
TEST(FaradayStep, StepsAtTheEdgesOfTheTrace)
{
    const std::vector<double> x = steppedTrace(5000, fs, 100.0,
                                               {{200.5, -40, sharp}, {600.5, 40, sharp}, {4800.5, -40, sharp}}, 0.4);
    Engine e(x, "faradayStep");
    const DetectorResult r = faradayStep(e.engine, e.data(), 20.0, 100000, 80.0, 2.0, 500, 50, false, 0.0,
                                         e.engine.prepareparm());
    ASSERT_EQ(r.table.rows(), 2u);
    EXPECT_NEAR(col(r.table, 0, ColBaseline), 100.0, 0.2);
    EXPECT_NEAR(col(r.table, 0, ColTime), 400 / fs * 1000, 0.03);
    EXPECT_EQ(r.skipped.runsToTraceEnd, 1);
    EXPECT_NEAR(col(r.table, 1, ColCurrent), 60.0, 1.5);
    // its end lies end_num samples past the trace's last sample, and its "Time" reaches there
    EXPECT_NEAR(col(r.table, 1, ColTime), (5000 + 50) / fs * 1000 - col(r.table, 1, ColInitialTime), 1e-9);
    EXPECT_THROW(faradayStep(e.engine, e.data(), 20.0, 100000, 80.0, 2.0, 0, 50, false, 0.0, e.engine.prepareparm()),
                 ValueError);
    // and the run says so, not that it was measured up to an extreme
    const QStringList notes = e.engine.runanalysis().notes;
    EXPECT_TRUE(notes.contains(
        QStringLiteral("1 event(s) still under way at the end of the trace: their \"Time\" reaches up to end_num "
                       "samples past its end.")))
        << notes.join(u'|').toStdString();
}

// A sample that is not a number inside a step makes the step's extreme level not a
// number, wherever in the step it lies (the level skipped it unless it came first): the
// row is one of NaN, which the engine drops, the next row's gap counts from it, and no
// level that no row holds is drawn over the step.
TEST(FaradayStep, ANaNInsideAStepGivesNoLevel)
{
    for (const int at : {1500, 1700, 1899}) {
        SCOPED_TRACE(at);
        std::vector<double> x = steppedTrace(
            8000, fs, 100.0, {{1500.5, -40, sharp}, {1900.5, 40, sharp}, {4000.5, -30, sharp}, {4600.5, 30, sharp}}, 0.4);
        x[std::size_t(at)] = std::nan("");
        Engine e(x, "faradayStep");
        const DetectorResult r = faradayStep(e.engine, e.data(), 20.0, 100000, 80.0, 2.0, 500, 50, false, 0.0,
                                             e.engine.prepareparm());
        ASSERT_EQ(r.table.rows(), 2u);
        EXPECT_TRUE(std::isnan(col(r.table, 0, ColCurrent)));
        EXPECT_NEAR(col(r.table, 1, ColCurrent), 70.0, 1.5);
        EXPECT_NEAR(col(r.table, 1, ColTimediff),
                    col(r.table, 1, ColInitialTime) - col(r.table, 0, ColInitialTime) - col(r.table, 0, ColTime), 1e-9);
        const double *fit = r.fitdata.data<double>();
        EXPECT_NEAR(fit[1300], col(r.table, 0, ColBaseline), 1e-9);
        for (const int k : {1600, 1800})
            if (k != at) {
                EXPECT_EQ(fit[k], x[std::size_t(k)]) << k;
            }
    }
}

// An event falling in two steps: its first candidate lies on the upper step, so its end
// is found by scanning the end window forward through the lower one. A sample that is
// not finite far before the event (outside every window) changes none of it.
TEST(FaradayStep, ASampleThatIsNotFiniteOutsideTheWindowsLeavesTheEndScanAlone)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {0.0, inf, -inf, std::nan("")}) {
        SCOPED_TRACE(bad);
        std::vector<double> x =
            steppedTrace(8000, fs, 100.0, {{2000.5, -40, sharp}, {2400.5, -20, sharp}, {2800.5, 60, sharp}}, 0.4);
        if (bad != 0.0)
            x[200] = bad;
        Engine e(x, "faradayStep");
        const DetectorResult r = faradayStep(e.engine, e.data(), 20.0, 100000, 80.0, 2.0, 500, 50, false, 0.0,
                                             e.engine.prepareparm());
        // a sample of minus infinity is a drop below the threshold of its own
        const std::size_t row = bad == -inf ? 1 : 0;
        ASSERT_EQ(r.table.rows(), row + 1);
        EXPECT_NEAR(col(r.table, row, ColCurrent), 40.0, 1.5);
        EXPECT_NEAR(col(r.table, row, ColTime), 800 / fs * 1000, 0.05);
        EXPECT_NEAR(col(r.table, row, ColInitialTime), 2000 / fs * 1000, 0.03);
    }
}

TEST(ExtremeJump, FindsSharpDropsWithoutThresholds)
{
    const std::vector<double> x = steppedTrace(
        12000, fs, 100.0,
        {{2000.5, -40, sharp}, {2600.5, 40, sharp}, {6000.5, -25, sharp}, {6400.5, 25, sharp}}, 0.5);
    Engine e(x, "extremejump");
    const FittedDetectorResult r = extremejump(e.engine, 2.0, e.data(), 3, 100000, false);
    const EventTable &t = r.detector.table;
    ASSERT_EQ(t.rows(), 2u);
    const std::vector<double> level = {60, 75}, length = {600, 400}, start = {2000, 6000};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(col(t, i, ColBaseline), 100.0, 0.3);
        EXPECT_NEAR(col(t, i, ColCurrent), level[i], 0.3);
        EXPECT_NEAR(col(t, i, ColDeltaIOverI0), (100.0 - level[i]) / 100.0, 0.005);   // over the baseline
        EXPECT_NEAR(col(t, i, ColIOverI0), level[i] / 100.0, 0.005);
        EXPECT_NEAR(col(t, i, ColTime), length[i] / fs * 1000, 0.03);
        EXPECT_NEAR(col(t, i, ColInitialTime), start[i] / fs * 1000 + 2.0, 0.03);
        EXPECT_NEAR(col(t, i, ColCharge), (100 - level[i]) * length[i] / fs, 0.03 * (100 - level[i]) * length[i] / fs);
    }
    EXPECT_EQ(r.fits, FitFailures{});
    // a flat trace has no jump
    Engine flat(std::vector<double>(1000, 5.0), "extremejump");
    EXPECT_EQ(extremejump(flat.engine, 0.0, flat.data(), 3, 100000, false).detector.table.rows(), 0u);
}

// Upward events are not looked for: no progress, a table of no rows and the trace as
// its fit, and the run says why it found nothing (the run used to be refused).
TEST(ExtremeJump, UpwardEventsGiveAnEmptyTableAndTheTraceAsItsFit)
{
    const std::vector<double> x = steppedTrace(
        12000, fs, 100.0, {{2000.5, 40, sharp}, {2600.5, -40, sharp}, {6000.5, -25, sharp}, {6400.5, 25, sharp}}, 0.5);
    Engine e(x, "extremejump");
    e.parm.insert("is_up", true);
    SignalExtraction up(e.parm);
    std::vector<int> progress;
    up.setProgressCallback([&](int p) { progress.push_back(p); });
    const AnalysisResult a = up.runanalysis();
    EXPECT_EQ(a.result.rows(), 0);
    EXPECT_EQ(a.result.columns().size(), 17);
    EXPECT_TRUE(progress.empty());
    const std::optional<NdArray> fit = a.fitTrace();
    ASSERT_TRUE(fit);
    ASSERT_EQ(fit->size(), x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        ASSERT_EQ(fit->data<double>()[k], x[k]) << k;
    EXPECT_TRUE(a.notes.join(u'\n').contains(QStringLiteral("model extremejump looks for downward events only")))
        << a.notes.join(u'\n').toStdString();
}

// A jump whose level cannot be measured (a spike back to the baseline) gives no row, but
// it was the event examined last: the gap of the next row is counted from it.
TEST(ExtremeJump, AnEventWithoutALevelStillCountsForTheNextGap)
{
    std::vector<double> x(6000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (i % 2 ? 100.1 : 99.9) - ((i >= 3000 && i < 3400) ? 40.0 : 0.0);
    x[1000] = 140.0;
    Engine e(x, "extremejump");
    const FittedDetectorResult r = extremejump(e.engine, 0.0, e.data(), 3, 100000, false);
    const EventTable &t = r.detector.table;
    ASSERT_EQ(t.rows(), 1u);
    EXPECT_EQ(r.fits.emptyLevel, 1);
    EXPECT_NEAR(col(t, 0, ColCurrent), 60.0, 0.2);
    // The spike's jump runs from its sample 1000 to the next extreme, 1002 (1001 lies on the
    // way down).
    const double spikeStart = 1000 / fs * 1000, spikeTime = 2 / fs * 1000;
    EXPECT_NEAR(col(t, 0, ColTimediff), col(t, 0, ColInitialTime) - spikeStart - spikeTime, 1e-9);
}

// An infinite sample, before the events, between them or at either sign, leaves the
// events where they are: they come out as they do with an ordinary sample there (the
// spread of the jumps was not a number, which no jump exceeds, and the run found nothing).
TEST(ExtremeJump, AnInfiniteSampleLeavesTheOtherEventsAsTheyAre)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> x = steppedTrace(
        12000, fs, 100.0,
        {{2000.5, -40, sharp}, {2600.5, 40, sharp}, {6000.5, -25, sharp}, {6400.5, 25, sharp}}, 0.5);
    Engine plain(x, "extremejump");
    const EventTable want = extremejump(plain.engine, 0.0, plain.data(), 3, 100000, false).detector.table;
    ASSERT_EQ(want.rows(), 2u);
    for (const auto &[at, value] : std::vector<std::pair<std::size_t, double>>{
             {1200, inf}, {1200, -inf}, {4000, inf}, {9000, -inf}}) {
        SCOPED_TRACE(testing::Message() << at << " " << value);
        std::vector<double> y = x;
        y[at] = value;
        Engine e(y, "extremejump");
        const EventTable t = extremejump(e.engine, 0.0, e.data(), 3, 100000, false).detector.table;
        ASSERT_EQ(t.rows(), want.rows());
        for (std::size_t i = 0; i < t.rows(); ++i)
            for (StandardColumn c : {ColBaseline, ColCurrent, ColTime, ColInitialTime})
                EXPECT_NEAR(col(t, i, c), col(want, i, c), 1e-9) << i << " " << c;
    }
}

TEST(StageDetectors, EngineRunsEachModelByName)
{
    const std::vector<double> x = steppedTrace(
        12000, fs, 100.0, {{2000.5, -40, sharp}, {2600.5, 40, sharp}, {6000.5, -25, sharp}, {6400.5, 25, sharp}}, 0.5);
    for (const char *model : {"faradayStep", "extremejump"}) {
        SCOPED_TRACE(model);
        Engine e(x, model);
        const AnalysisResult a = e.engine.runanalysis();
        EXPECT_EQ(a.result.columns().size(), 17u);
        EXPECT_EQ(a.result.rows(), 2u);
        e.parm.insert("fs", 100000.0);
        SignalExtraction realRate(e.parm);
        EXPECT_THROW(realRate.runanalysis(), TypeError);
    }
}

TEST(KMeansDetector, LevelsOfTwoStepEventsFromTheHighestDown)
{
    const std::vector<double> x = steppedTrace(
        12000, fs, 100.0,
        {{2000.5, -30, sharp}, {3000.5, -30, sharp}, {3600.5, 60, sharp},
         {7000.5, -30, sharp}, {7400.5, -30, sharp}, {8400.5, 60, sharp}},
        0.5);
    Engine e(x, "multistepKmeans");
    const FittedDetectorResult r = *multistepsKmeans(e.engine, 1.0, e.data(), 80.0, 100.0, 20.0, 100000, 2, 11, false,
                                                     e.engine.prepareparm());
    const EventTable &t = r.detector.table;
    ASSERT_EQ(t.columns, 17u);
    ASSERT_EQ(t.rows(), 2u);
    const std::vector<std::array<double, 2>> dwell = {{{10.0, 6.0}}, {{4.0, 10.0}}};
    const std::vector<double> start = {2000, 7000};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(t.at(i, 0), 100.0, 0.3);
        EXPECT_NEAR(t.at(i, 2), 70.0, 0.3);          // Current0: the higher level
        EXPECT_NEAR(t.at(i, 8), 40.0, 0.3);          // Current1
        EXPECT_NEAR(t.at(i, 3), 0.7, 0.005);
        EXPECT_NEAR(t.at(i, 6), dwell[i][0], 0.1);   // Time0, ms
        EXPECT_NEAR(t.at(i, 12), dwell[i][1], 0.1);
        EXPECT_NEAR(t.at(i, 14), t.at(i, 6) + t.at(i, 12), 1e-9);
        EXPECT_NEAR(t.at(i, 15), start[i] / fs * 1000 + 1.0, 0.03);
    }
    EXPECT_EQ(t.at(0, 16), 0.0);
    EXPECT_NEAR(t.at(1, 16), t.at(1, 15) - t.at(0, 15) - t.at(0, 14), 1e-9);
    ASSERT_EQ(r.detector.fitdata.shape(), (NdArray::Shape{12000, 2}));
    const double *fit = r.detector.fitdata.data<double>();
    EXPECT_EQ(fit[2 * 2500 + 1], 0.0);   // level numbers
    EXPECT_EQ(fit[2 * 3300 + 1], 1.0);
    EXPECT_EQ(fit[2 * 5000 + 1], -1.0);

    const AnalysisResult a = e.engine.runanalysis();
    EXPECT_EQ(a.result.columns().size(), 17u);
    EXPECT_EQ(a.result.rows(), 2u);
    EXPECT_FALSE(multistepsKmeans(e.engine, 0, e.data(), 80, 100, 20, 100000, 2, 11, true, e.engine.prepareparm()));
}

TEST(StageDetectors, ThinningOfCloseNeighbours)
{
    struct Case {
        std::vector<double> values;
        std::vector<qint64> kept;   // the times (positions) that remain
    };
    const std::vector<Case> cases = {
        {{100, 105, 108}, {1}},                 // a, b, c all close: only b
        {{100, 105, 60, 62}, {1, 2}},           // the earlier of a close pair goes, the later of the last
        {{100, 60, 100, 60}, {0, 1, 2, 3}},     // nothing close
        {{100}, {0}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        std::vector<qint64> t;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            t.push_back(qint64(i));
        std::vector<double> v = c.values;
        thinCloseNeighbours(t, v, 20.0);
        EXPECT_EQ(t, c.kept);
        ASSERT_EQ(v.size(), t.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ(v[i], c.values[std::size_t(t[i])]);
    }
}
