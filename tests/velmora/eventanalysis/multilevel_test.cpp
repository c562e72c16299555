// The multi-level detectors on traces of planted stepped events: multistepsvlm's
// stages, the ADEPT detectors' fitted levels, times and RC constants, their rows in
// the 17 standard columns through the engine, and what they leave out and count.
#include "velmora/widget/daravevevidazod/multistep.h"

#include "core/errors.h"
#include "multilevel_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace velmora;
using namespace velmora::stepreply;
using velmora::fixtures::Step;
using velmora::fixtures::steppedTrace;

namespace {
constexpr double fs = 100000.0;

// event 1: 100 -> 70 at 2000.3, -> 40 at 3500.6, back at 5000.2;
// event 2: 100 -> 60 at 8000.5, back at 8800.7 (RC constants of 2 to 3 samples)
std::vector<double> twoEvents(double amp)
{
    return steppedTrace(11000, fs, 100.0,
                        {{2000.3, -30, 2e-5}, {3500.6, -30, 3e-5}, {5000.2, 60, 2e-5},
                         {8000.5, -40, 2e-5}, {8800.7, 40, 3e-5}},
                        amp);
}

struct Engine {
    explicit Engine(std::vector<double> data, const char *model = "multistepsvlm")
        : parm(fixtures::engineRecord(model, std::move(data))), engine(parm)
    {
        engine.setProgressCallback([this](int p) { progress.push_back(p); });
    }
    std::span<const double> data() const { return parm.at("data").toArray(); }
    Record parm;
    SignalExtraction engine;
    std::vector<int> progress;
};

double col(const EventTable &t, std::size_t row, StandardColumn c) { return t.at(row, c); }
}  // namespace

TEST(MultiLevel, StagesOfPlantedEvents)
{
    for (double amp : {0.0, 1.5}) {
        SCOPED_TRACE(amp);
        Engine e(twoEvents(amp));
        const FittedDetectorResult r =
            *multistepsvlm(e.engine, 5.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm(), 1.0);
        const EventTable &t = r.detector.table;
        ASSERT_EQ(t.rows(), 4u);   // summary and two stages, then the single-level event
        const double tolI = 0.3 + amp;
        EXPECT_NEAR(col(t, 1, ColCurrent), 70.0, tolI);
        EXPECT_NEAR(col(t, 2, ColCurrent), 40.0, tolI);
        EXPECT_NEAR(col(t, 0, ColCurrent), (col(t, 1, ColCurrent) + col(t, 2, ColCurrent)) / 2, 1e-9);
        EXPECT_NEAR(col(t, 3, ColCurrent), 60.0, tolI);
        EXPECT_NEAR(col(t, 1, ColTime), 15.0, 0.05);   // stage durations in ms
        EXPECT_NEAR(col(t, 2, ColTime), 15.0, 0.05);
        EXPECT_NEAR(col(t, 0, ColInitialTime), 2000.3 / fs * 1000 + 5.0, 0.05);
        EXPECT_NEAR(col(t, 3, ColInitialTime), 8000.5 / fs * 1000 + 5.0, 0.05);
        EXPECT_NEAR(col(t, 3, ColTimediff),
                    col(t, 3, ColInitialTime) - col(t, 0, ColInitialTime) - col(t, 0, ColTime), 1e-9);
        EXPECT_NEAR(col(t, 0, ColCharge), (30 * 15e-3 + 60 * 15e-3), 0.02);
        EXPECT_EQ(col(t, 1, ColCharge), 0.0);
        const std::vector<double> stageCount = {2, 2, 2, 1}, stageIndex = {-1, 0, 1, -1}, label = {1, 1, 1, 2};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(col(t, i, ColStageCount), stageCount[i]);
            EXPECT_EQ(col(t, i, ColStageIndex), stageIndex[i]);
            EXPECT_EQ(col(t, i, ColSignalLabel), label[i]);
            EXPECT_EQ(col(t, i, ColTau1), -1.0);
        }
        // the fit trace holds the levels
        const double *fit = r.detector.fitdata.data<double>();
        EXPECT_NEAR(fit[2800], col(t, 1, ColCurrent), 1e-9);
        EXPECT_NEAR(fit[4200], col(t, 2, ColCurrent), 1e-9);
        EXPECT_EQ(e.progress, (std::vector<int>{0, 50}));
    }
}

// A long noisy blocked stretch whose stage candidates all merge (each is shorter than
// timethrehold): one stage over the whole event, drawn as one level, the same from the
// fit trace made now and from the one made later.
TEST(MultiLevel, ACandidateMergedAfterAnotherWidensTheStageItsLevelIsDrawnOnce)
{
    const std::vector<double> x = steppedTrace(24000, fs, 100.0, {{2000.5, -50, 1e-9}, {22000.5, 50, 1e-9}}, 3.0);
    Record p = fixtures::engineRecord("multistepsvlm", x, 20.0, 3.0);
    p.insert("timethrehold", 1000.0);
    NdArray samples = NdArray::fromVector(std::vector<double>(x));
    samples.freeze();
    SignalExtraction now(p), later(p, samples);
    later.setFitTraceLater(true);
    const AnalysisResult a = now.runanalysis(), b = later.runanalysis();
    ASSERT_EQ(a.result.rows(), 2);   // the summary and its one stage
    EXPECT_EQ(a.result.iat(1, ColStageCount).toDouble(), 1.0);
    EXPECT_NEAR(a.result.iat(1, ColCurrent).toDouble(), 50.0, 0.5);
    EXPECT_NEAR(a.result.iat(1, ColTime).toDouble(), 200.0, 0.1);
    EXPECT_TRUE(a.result.equals(b.result));
    ASSERT_TRUE(b.laterFit);
    // the baseline before the event, its stage and the baseline after it
    EXPECT_EQ(b.laterFit->recipe().paints.size(), 3u);
    const std::span<const double> made = a.fitdata->span<double>();
    const NdArray drawn = b.laterFit->make();
    ASSERT_EQ(drawn.size(), made.size());
    EXPECT_TRUE(std::equal(made.begin(), made.end(), drawn.span<double>().begin()));
    EXPECT_EQ(made[12000], a.result.iat(1, ColCurrent).toDouble());
}

// A blockade that flickers between two levels, one below the threshold and one above
// it, for the rest of a long trace: thousands of candidate groups inside one event,
// each walking back over the extremes before it to the event's start. One event from
// the start of the blockade, the groups inside it left out and counted (a walk back
// afresh for each group took minutes here).
TEST(MultiLevel, AFlickeringBlockadeIsOneEventAndItsGroupsInsideItAreCounted)
{
    const std::size_t n = 8000000;
    std::vector<double> x(n);
    fixtures::Lcg g(5);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = (i < 2000 ? 100.0 : (i / 20) % 2 ? 90.0 : 60.0) + 0.3 * g.noise();
    Engine e(x);
    const std::optional<FittedDetectorResult> r =
        multistepsvlm(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm(), 1.0);
    ASSERT_TRUE(r);
    const EventTable &t = r->detector.table;
    ASSERT_EQ(t.rows(), 1u);
    EXPECT_NEAR(col(t, 0, ColInitialTime), 2000 / fs * 1000, 0.02);
    EXPECT_NEAR(col(t, 0, ColBaseline), 100.0, 0.2);
    EXPECT_EQ(r->detector.skipped.overlapsPrevious, qint64((n - 2000) / 40) - 1);
}

TEST(MultiLevel, AdeptDetectorFitsEveryEvent)
{
    for (double amp : {0.0, 1.5}) {
        SCOPED_TRACE(amp);
        Engine e(twoEvents(amp), "multistepsadept");
        const FittedDetectorResult r =
            *multistepAdept(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm());
        EXPECT_EQ(r.fits, FitFailures{});
        const EventTable &t = r.detector.table;
        ASSERT_EQ(t.rows(), 4u);   // the multi-state summary and two states, then the two-state row
        const double tolI = 0.2 + 0.3 * amp;
        EXPECT_NEAR(col(t, 1, ColCurrent), 70.0, tolI);
        EXPECT_NEAR(col(t, 2, ColCurrent), 40.0, tolI);
        EXPECT_NEAR(col(t, 3, ColCurrent), 60.0, tolI);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(col(t, i, ColBaseline), 100.0, tolI);
        EXPECT_NEAR(col(t, 1, ColTime), 1500.3 / fs * 1000, 0.02);
        EXPECT_NEAR(col(t, 2, ColTime), 1499.6 / fs * 1000, 0.02);
        EXPECT_NEAR(col(t, 3, ColTime), 800.2 / fs * 1000, 0.02);
        EXPECT_NEAR(col(t, 1, ColInitialTime), 2000.3 / fs * 1000, 0.01);
        EXPECT_NEAR(col(t, 3, ColInitialTime), 8000.5 / fs * 1000, 0.01);
        const double rcTol = amp == 0.0 ? 0.1 : 0.5;
        EXPECT_NEAR(col(t, 1, ColTau1), 2e-2, rcTol * 2e-2);
        EXPECT_NEAR(col(t, 2, ColTau1), 3e-2, rcTol * 3e-2);
        EXPECT_NEAR(col(t, 3, ColTau2), 3e-2, rcTol * 3e-2);
        const std::vector<double> steps = {3, 3, 3, 1}, index = {-1, 0, 1, -1}, label = {1, 1, 1, 2};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(col(t, i, ColStageCount), steps[i]);
            EXPECT_EQ(col(t, i, ColStageIndex), index[i]);
            EXPECT_EQ(col(t, i, ColSignalLabel), label[i]);
            EXPECT_FALSE(std::isnan(col(t, i, ColStd)));
        }
        EXPECT_GT(col(t, 3, ColCharge), 0.0);
        EXPECT_NEAR(col(t, 3, ColTimediff), col(t, 3, ColInitialTime) - col(t, 0, ColInitialTime) - col(t, 0, ColTime),
                    1e-9);
        ASSERT_EQ(r.detector.fitdata.shape(), (NdArray::Shape{11000, 2}));
        const double *fit = r.detector.fitdata.data<double>();
        EXPECT_NEAR(fit[2 * 4200], 40.0, 0.5 + amp);       // fitted curve
        EXPECT_NEAR(fit[2 * 8400 + 1], 60.0, 0.5 + amp);   // idealised levels
    }
}

// multistepsadept on long noisy blocked stretches. Pieces that keep joining the level
// before them make few levels, each drawn once; a second fluctuation below the noise makes
// an event of thousands of states, whose model is too large to fit: it is left out and
// counted at once (its model alone took minutes to set up).
TEST(MultiLevel, AdeptDetectorOnLongNoisyEventsDrawsEachLevelOnceAndRefusesHugeModels)
{
    {
        const std::vector<double> x = steppedTrace(24000, fs, 100.0, {{2000.5, -50, 1e-9}, {22000.5, 50, 1e-9}}, 3.0);
        Record p = fixtures::engineRecord("multistepsadept", x, 20.0, 8.0);
        NdArray samples = NdArray::fromVector(std::vector<double>(x));
        samples.freeze();
        SignalExtraction later(p, samples);
        later.setFitTraceLater(true);
        const AnalysisResult a = later.runanalysis();
        ASSERT_GE(a.result.rows(), 2);
        const double steps = a.result.iat(0, ColStageCount).toDouble();   // levels + 1
        ASSERT_TRUE(a.laterFit);
        // the baseline before the event, each level and the baseline after it
        EXPECT_EQ(double(a.laterFit->recipe().paints.size()), steps + 1);
    }
    std::vector<double> x = steppedTrace(400000, fs, 100.0, {{2000.5, -50, 1e-9}}, 3.0);
    Record p = fixtures::engineRecord("multistepsadept", x, 20.0, 3.0);
    SignalExtraction engine(p);
    const AnalysisResult a = engine.runanalysis();
    EXPECT_EQ(a.result.rows(), 0);
    EXPECT_EQ(a.skipped.fitFailed, 1);
}

TEST(MultiLevel, SingleStepAdeptFitsEachEvent)
{
    const std::vector<double> x = steppedTrace(9000, fs, 100.0,
                                               {{1500.4, -30, 2e-5}, {2300.8, 30, 3e-5}, {5000.2, -45, 2e-5},
                                                {5400.6, 45, 2e-5}, {7000.5, -25, 3e-5}, {7700.1, 25, 2e-5}},
                                               1.0);
    Engine e(x, "singleStepAdept2");
    const FittedDetectorResult r =
        singleStepAdept2(e.engine, 1.0, e.data(), 80.0, 100.0, 20.0, 100000, false, e.engine.prepareparm());
    const EventTable &t = r.detector.table;
    ASSERT_EQ(t.rows(), 3u);
    const std::vector<double> level = {70, 55, 75}, dwell = {800.4, 400.4, 699.6}, start = {1500.4, 5000.2, 7000.5};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(col(t, i, ColBaseline), 100.0, 0.3);
        EXPECT_NEAR(col(t, i, ColCurrent), level[i], 0.5);
        EXPECT_NEAR(col(t, i, ColTime), dwell[i] / fs * 1000, 0.02);
        EXPECT_NEAR(col(t, i, ColInitialTime), start[i] / fs * 1000 + 1.0, 0.01);
        EXPECT_EQ(col(t, i, ColSignalLabel), double(i));
        EXPECT_EQ(col(t, i, ColStageCount), 1.0);
        EXPECT_GT(col(t, i, ColTau1), 0.0);
    }
    EXPECT_EQ(col(t, 0, ColTimediff), 0.0);
    EXPECT_NEAR(col(t, 1, ColTimediff), col(t, 1, ColInitialTime) - col(t, 0, ColInitialTime) - col(t, 0, ColTime),
                1e-9);
    EXPECT_EQ(e.progress, (std::vector<int>{0, 33, 66}));
}

// A trace of negative current whose events fall further (a current rise at a negative
// voltage) is fitted as it stands: levels, depth and charge in the trace's own sign, the
// fitted curve and the two levels drawn where the trace lies. The window was fitted as
// its mirror image, so the table said +100 and +130 pA, a depth of -30 and a charge
// summing the samples against the mirrored open level (7.6 times the event's own).
TEST(MultiLevel, SingleStepAdeptFitsEventsOfANegativeTraceInTheirOwnSign)
{
    const std::vector<double> x = steppedTrace(6000, fs, -100.0,
                                               {{1500.4, -30, 2e-5}, {2300.8, 30, 3e-5}, {4000.2, -45, 2e-5},
                                                {4400.6, 45, 2e-5}},
                                               1.0);
    Engine e(x, "singleStepAdept2");
    const FittedDetectorResult r =
        singleStepAdept2(e.engine, 0.0, e.data(), -120.0, -100.0, 20.0, 100000, false, e.engine.prepareparm());
    const EventTable &t = r.detector.table;
    ASSERT_EQ(t.rows(), 2u);
    const std::vector<double> depth = {30, 45}, dwell = {800.4, 400.4}, start = {1500.4, 4000.2};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(col(t, i, ColBaseline), -100.0, 0.3);
        EXPECT_NEAR(col(t, i, ColCurrent), -100.0 - depth[i], 0.5);
        EXPECT_NEAR(col(t, i, ColDeltaI), depth[i], 0.5);
        EXPECT_NEAR(col(t, i, ColIOverI0), (-100.0 - depth[i]) / -100.0, 0.01);
        EXPECT_NEAR(col(t, i, ColTime), dwell[i] / fs * 1000, 0.02);
        EXPECT_NEAR(col(t, i, ColInitialTime), start[i] / fs * 1000, 0.01);
        EXPECT_NEAR(col(t, i, ColCharge), depth[i] * dwell[i] / fs, 0.03 * depth[i] * dwell[i] / fs);
    }
    // both columns of the fit trace lie on the trace: the open level before an event,
    // the blocked level inside it
    ASSERT_EQ(r.detector.fitdata.shape(), (NdArray::Shape{6000, 2}));
    const double *fit = r.detector.fitdata.data<double>();
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        EXPECT_NEAR(fit[2 * 1450 + column], -100.0, 1.0);
        EXPECT_NEAR(fit[2 * 1900 + column], -130.0, 1.0);
        EXPECT_NEAR(fit[2 * 4200 + column], -145.0, 1.0);
    }
}

// The two-state fits start their second edge at the event's end also where the fit
// window holds fewer than 100 samples before the event (the trace start; for
// singleStepAdept2 also the previous event's end, 30 samples before) or after its
// virtual end (the trace end). From a start up to 100 samples off, a sharp edge stayed
// where it was put: the event 30 samples after another came out 1.91 ms long instead of
// 1.20 and 13 pA too shallow, the one at the trace start 1.69 ms long.
TEST(MultiLevel, TwoStateFitsFindTheEndOfEventsInShortWindows)
{
    const double sharp = 1e-7;   // RC constants far below a sample
    const std::vector<double> x =
        steppedTrace(8000, fs, 100.0,
                     {{50.3, -30, sharp}, {170.4, 30, sharp},        // at the trace start
                      {2000.5, -30, sharp}, {2120.2, 30, sharp},     // and 30 samples after it:
                      {2150.6, -35, sharp}, {2270.3, 35, sharp},
                      {7800.4, -30, sharp}, {7940.6, 30, sharp}},    // 59 samples before the trace end
                     0.5);
    struct Planted {
        double start, end, level;
    };
    const std::vector<Planted> planted = {{50.3, 170.4, 70}, {2000.5, 2120.2, 70}, {2150.6, 2270.3, 65},
                                          {7800.4, 7940.6, 70}};
    for (const char *model : {"singleStepAdept2", "multistepsadept"}) {
        SCOPED_TRACE(model);
        Engine e(x, model);
        testing::internal::CaptureStdout();
        const FittedDetectorResult r =
            std::string(model) == "multistepsadept"
                ? *multistepAdept(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm())
                : singleStepAdept2(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 100000, false, e.engine.prepareparm());
        testing::internal::GetCapturedStdout();
        const EventTable &t = r.detector.table;
        ASSERT_EQ(t.rows(), planted.size());
        for (std::size_t i = 0; i < planted.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(col(t, i, ColInitialTime), planted[i].start / fs * 1000, 0.015);
            EXPECT_NEAR(col(t, i, ColTime), (planted[i].end - planted[i].start) / fs * 1000, 0.015);
            EXPECT_NEAR(col(t, i, ColCurrent), planted[i].level, 0.5);
        }
    }
}

// Events close together: each ADEPT fit window stops at the next event's start and does
// not reach back before the previous event's end, so neither event's drop or return is in
// the other's window. Two single-level events, and two two-level ones, a gap of 5 (10) to
// 300 samples apart, RC edges of 2 samples: both events keep their open level, levels, start
// and duration (the windows ran 100 samples past the end and, for multistepsadept, began
// 100 before the start: 20 samples apart the first event's open level came out 13 pA low).
TEST(MultiLevel, AdeptFitsOfEventsCloseTogetherKeepEachOthersLevelsOut)
{
    const double tau = 2.0 / fs;
    struct Planted {
        double start, end;
        std::vector<double> levels;   // after each step but the last
    };
    for (const bool twoLevel : {false, true}) {
        for (const double gap : {5.0, 10.0, 20.0, 60.0, 95.0, 300.0}) {
            if (twoLevel && gap < 10)
                continue;   // the return and the next drop make one event of four levels
            const double a = 1000.3, lengthOf = twoLevel ? 400 : 200, b = a + lengthOf + gap;
            std::vector<Step> steps;
            std::vector<Planted> planted;
            for (const double s : {a, b}) {
                if (twoLevel) {
                    steps.insert(steps.end(), {{s, -25, tau}, {s + 200, -20, tau}, {s + 400, 45, tau}});
                    planted.push_back({s, s + 400, {75, 55}});
                } else {
                    steps.insert(steps.end(), {{s, -30, tau}, {s + 200, 30, tau}});
                    planted.push_back({s, s + 200, {70}});
                }
            }
            const std::vector<double> x = steppedTrace(4000, fs, 100.0, steps, 0.3);
            const std::vector<const char *> models =
                twoLevel ? std::vector<const char *>{"multistepsadept"} : std::vector<const char *>{"singleStepAdept2", "multistepsadept"};
            for (const char *model : models) {
                SCOPED_TRACE(testing::Message() << model << ", gap " << gap << (twoLevel ? ", two levels" : ""));
                Engine e(x, model);
                testing::internal::CaptureStdout();
                const FittedDetectorResult r =
                    std::string(model) == "multistepsadept"
                        ? *multistepAdept(e.engine, 0.0, e.data(), 85.0, 100.0, 10.0, 8.0, 100000, false, e.engine.prepareparm())
                        : singleStepAdept2(e.engine, 0.0, e.data(), 85.0, 100.0, 10.0, 100000, false, e.engine.prepareparm());
                testing::internal::GetCapturedStdout();
                const EventTable &t = r.detector.table;
                const std::size_t perEvent = twoLevel ? 3 : 1;   // summary row and a row per level
                ASSERT_EQ(t.rows(), 2 * perEvent);
                for (std::size_t k = 0; k < 2; ++k) {
                    SCOPED_TRACE(k);
                    const std::size_t row = k * perEvent;
                    EXPECT_NEAR(col(t, row, ColBaseline), 100.0, 0.5);
                    EXPECT_NEAR(col(t, row, ColInitialTime), planted[k].start / fs * 1000, 0.01);
                    EXPECT_NEAR(col(t, row, ColTime), (planted[k].end - planted[k].start) / fs * 1000, 0.01);
                    for (std::size_t l = 0; l < planted[k].levels.size(); ++l)
                        EXPECT_NEAR(col(t, row + (twoLevel ? l + 1 : 0), ColCurrent), planted[k].levels[l], 0.25) << l;
                }
            }
        }
    }
}

TEST(MultiLevel, EngineNamesTheRowsWithTheStandardHeader)
{
    for (const char *model : {"multistepsvlm", "multistepsadept", "singleStepAdept2"}) {
        SCOPED_TRACE(model);
        Engine e(twoEvents(1.0), model);
        const AnalysisResult r = e.engine.runanalysis();
        EXPECT_EQ(r.result.columns().size(), 17u);
        EXPECT_GE(r.result.rows(), 2u);
        ASSERT_TRUE(r.fitdata);
        EXPECT_EQ(r.fitdata->shape()[0], 11000u);
    }
}

// Upward events: multistepsvlm, multistepsadept and multistepKmeans give nothing (no
// progress, no rows) once the trace is conditioned; a run of them, and of
// singleStepAdept2, is refused naming the model.
TEST(MultiLevel, UpwardEventsGiveNothingAndTheRunIsRefusedByName)
{
    {
        Engine e(twoEvents(0.0), "multistepsadept");
        const Record &pre = e.engine.prepareparm();
        EXPECT_FALSE(multistepsvlm(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, true, pre, 1.0));
        EXPECT_FALSE(multistepAdept(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, true, pre));
        EXPECT_FALSE(multistepsKmeans(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 100000, 2, 11, true, pre));
        EXPECT_TRUE(e.progress.empty());
    }
    for (const char *model : {"multistepsvlm", "multistepsadept", "singleStepAdept2", "multistepKmeans"}) {
        Engine e(twoEvents(0.0), model);
        e.parm.insert("is_up", true);
        SignalExtraction up(e.parm);
        try {
            up.runanalysis();
            FAIL() << model;
        } catch (const ValueError &err) {
            EXPECT_EQ(err.message(), QStringLiteral("model %1 takes downward events only").arg(model));
        }
    }
}

// An event that starts within the first 100 samples takes its window from sample 0;
// one whose fit window holds a NaN sample is left out and counted; a trace that starts
// inside an event has no baseline for it.
TEST(MultiLevel, EventsAtTheTraceStartAndNanWindowsAreBoundedAndCounted)
{
    std::vector<double> x = steppedTrace(6000, fs, 100.0,
                                         {{60.5, -30, 2e-5}, {700.2, 30, 2e-5}, {3000.5, -30, 2e-5},
                                          {3600.3, 30, 2e-5}},
                                         0.5);
    x[3300] = std::numeric_limits<double>::quiet_NaN();
    for (const char *model : {"multistepsadept", "singleStepAdept2"}) {
        SCOPED_TRACE(model);
        Engine e(x, model);
        const bool adept = std::string(model) == "multistepsadept";
        testing::internal::CaptureStdout();
        const FittedDetectorResult r =
            adept ? *multistepAdept(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm())
                  : singleStepAdept2(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 100000, false, e.engine.prepareparm());
        const std::string printed = testing::internal::GetCapturedStdout();
        // multistepsadept prints the failed fit's message (singleStepAdept2 logs it)
        if (adept) {
            EXPECT_EQ(printed, "the event window holds samples that are not numbers\n");
        }
        ASSERT_EQ(r.detector.table.rows(), 1u);
        EXPECT_NEAR(col(r.detector.table, 0, ColInitialTime), 60.5 / fs * 1000, 0.01);
        EXPECT_EQ(r.fits.failed, 1);
        // The engine's result reports the failed fit among the events left out.
        const SkippedEvents reported = FittedDetectorResult(r).reported().skipped;
        EXPECT_EQ(reported.fitFailed, 1);
        EXPECT_EQ(reported.leftOut(), r.detector.skipped.leftOut() + 1);
    }
    {
        // the multi-state fit of the first of twoEvents fails the same way
        std::vector<double> y = twoEvents(0.5);
        y[3000] = std::numeric_limits<double>::quiet_NaN();
        Engine e(y, "multistepsadept");
        testing::internal::CaptureStdout();
        const FittedDetectorResult r =
            *multistepAdept(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "the event window holds samples that are not numbers\n");
        EXPECT_EQ(r.fits.failed, 1);
        EXPECT_EQ(r.detector.table.rows(), 1u);   // the second event's two-state row
    }
    std::vector<double> inside = steppedTrace(4000, fs, 100.0, {{-5.0, -30, 2e-5}, {500.2, 30, 2e-5},
                                                                {2000.5, -30, 2e-5}, {2600.3, 30, 2e-5}}, 0.5);
    Engine e(inside, "multistepsvlm");
    const FittedDetectorResult r =
        *multistepsvlm(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm(), 1.0);
    EXPECT_EQ(r.detector.table.rows(), 1u);
    EXPECT_EQ(r.detector.skipped.noBaselineBefore, 1);
}

// An infinite sample in an event's fit window, outside the event (the window's 100
// samples after it), makes the residual infinite from the start, and the solver hands
// back its starting values: the event was reported at its guess (RC constants of one
// sampling interval), marked as a fit that did not converge. Such a window cannot be
// fitted, as one holding a NaN cannot: the event is left out and counted.
TEST(MultiLevel, AnInfiniteSampleInAFitWindowLeavesTheEventOut)
{
    struct Case {
        const char *model;
        std::size_t at;      // the infinite sample: after the first event or after the second
        std::size_t rows;    // rows of the event that is fitted
        double initial;      // its start (ms)
    };
    const Case cases[] = {{"multistepsadept", 5050, 1, 8000.5 / fs * 1000},
                          {"multistepsadept", 8850, 3, 2000.3 / fs * 1000},
                          {"singleStepAdept2", 5050, 1, 8000.5 / fs * 1000},
                          {"singleStepAdept2", 8850, 1, 2000.3 / fs * 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " at " + std::to_string(c.at));
        std::vector<double> x = twoEvents(0.5);
        x[c.at] = std::numeric_limits<double>::infinity();
        Engine e(x, c.model);
        testing::internal::CaptureStdout();
        const FittedDetectorResult r =
            std::string(c.model) == "multistepsadept"
                ? *multistepAdept(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 20.0, 100000, false, e.engine.prepareparm())
                : singleStepAdept2(e.engine, 0.0, e.data(), 80.0, 100.0, 20.0, 100000, false, e.engine.prepareparm());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.fits.failed, 1);
        const EventTable &t = r.detector.table;
        ASSERT_EQ(t.rows(), c.rows);
        for (std::size_t i = 0; i < t.rows(); ++i)
            EXPECT_EQ(col(t, i, ColMarker), 0.0);
        // the event left is the other one (singleStepAdept2 fits the first, of two
        // levels, with one step, which starts it 0.7 ms early)
        EXPECT_NEAR(col(t, 0, ColInitialTime), c.initial, 1.0);
        for (const FitStatus &f : r.detector.fits)
            EXPECT_TRUE(f.converged) << f.message.toStdString();
    }
}

// A second drop inside the first event (its walk back passes the first event's start,
// so its baseline window is empty) is left out. It has no baseline level, so its walk
// forward passes nothing over: it ends at its first extreme above the threshold
// (1350), not on the 95 plateau after it that the nominal baseline 110 would pass over
// (to 1400). The third event's baseline window then starts at 1350 (95 and 100: mean
// 97.5, deviation 2.5), and where the detector counts the gap from the event measured
// last, the left-out one is that event.
TEST(MultiLevel, AnEventInsideThePreviousOneEndsAtItsFirstExtremeAboveTheThreshold)
{
    std::vector<double> x(3000, 100.0);
    const auto level = [&x](std::size_t from, std::size_t to, double v) { std::fill(x.begin() + from, x.begin() + to, v); };
    level(1000, 1100, 60.0);
    level(1100, 1200, 95.0);   // the first event's walk stops here: within 11 of its baseline 100
    level(1200, 1350, 60.0);
    level(1350, 1400, 95.0);
    level(1450, 1550, 60.0);
    Engine e(x, "multistepsvlm");
    const Record &pre = e.engine.prepareparm();
    constexpr double thr = 80.0, base = 110.0, fluct = 33.0;   // tolerance 11 around the nominal baseline
    struct Case {
        const char *model;
        std::function<FittedDetectorResult()> run;
        std::size_t baseStd, start, gap;   // columns
        double gap3;                       // the third event's gap, ms (NaN: not checked)
    };
    const std::size_t k = 1;   // one level per event for the k-means detector
    const std::vector<Case> cases = {
        {"multistepsvlm",
         [&] { return *multistepsvlm(e.engine, 0.0, x, thr, base, fluct, 20.0, 100000, false, pre, 1.0); },
         ColBaselineStd, ColInitialTime, ColTimediff, 14.49 - 9.99 - (1350 - 999) / fs * 1000},
        {"multistepKmeans",
         [&] { return *multistepsKmeans(e.engine, 0.0, x, thr, base, fluct, 100000, k, 11, false, pre); },
         1, 6 * k + 3, 6 * k + 4, 14.49 - 9.99 - 150 / fs * 1000},
        {"multistepsadept",
         [&] { return *multistepAdept(e.engine, 0.0, x, thr, base, fluct, 20.0, 100000, false, pre); },
         ColBaselineStd, ColInitialTime, ColTimediff, std::nan("")},
        {"singleStepAdept2",
         [&] { return singleStepAdept2(e.engine, 0.0, x, thr, base, fluct, 100000, false, pre); },
         ColBaselineStd, ColInitialTime, ColTimediff, std::nan("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const FittedDetectorResult r = c.run();
        EXPECT_EQ(r.detector.skipped.overlapsPrevious, 1);
        const EventTable &t = r.detector.table;
        ASSERT_GE(t.rows(), 1u);
        const std::size_t last = t.rows() - 1;
        ASSERT_NEAR(t.at(last, c.start), 14.49, 0.005);   // the ADEPT fits give their fitted start
        EXPECT_NEAR(t.at(last, c.baseStd), 2.5, 1e-9);
        if (c.model == std::string("multistepKmeans")) {
            EXPECT_NEAR(t.at(last, 0), 97.5, 1e-9);
        }
        if (!std::isnan(c.gap3)) {
            EXPECT_NEAR(t.at(last, c.gap), c.gap3, 1e-9);
        }
    }
}
