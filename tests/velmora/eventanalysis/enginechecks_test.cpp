// What the engine refuses before it runs (parameters a model cannot take, traces it
// cannot analyse), what it says after a run (non-finite samples and rows, nothing
// found, one event over the whole trace, fits that did not converge), and stopping a
// run from outside, inside a fit too.
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/multistep.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include "core/errors.h"
#include "core/logging.h"
#include "multilevel_fixtures.h"
#include "synthetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Three falling events of 40 pA on a 100 pA baseline.
std::vector<double> threeEvents()
{
    return test::plantEvents(6000, {{1000, 200, 40}, {2500, 300, 40}, {4000, 100, 40}}, 100.0, 0.5).samples;
}

struct ModelRun {
    explicit ModelRun(const char *model, std::vector<double> data = threeEvents())
        : parm(fixtures::engineRecord(model, std::move(data)))
    {
    }
    AnalysisResult run()
    {
        SignalExtraction engine(parm);
        engine.setProgressCallback([this](int p) { progress.push_back(p); });
        return engine.runanalysis();
    }
    QString refusal()
    {
        try {
            run();
        } catch (const ValueError &e) {
            return e.message();
        }
        return QStringLiteral("(no ValueError)");
    }
    Record parm;
    std::vector<int> progress;
};

bool anyContains(const QStringList &lines, const QString &part)
{
    for (const QString &l : lines)
        if (l.contains(part))
            return true;
    return false;
}

} // namespace

TEST(EngineChecks, EveryModelRefusesTheValuesItCannotTakeBeforeItRuns)
{
    struct Case {
        const char *model;
        std::vector<std::pair<const char *, Value>> set;
        const char *named;   // the field and key the message names
        const char *says;
    };
    const std::vector<Case> cases = {
        {"singleStepOriginal", {{"stepThrehold", kNaN}}, "\"Threhold\" (stepThrehold)", "is not a number"},
        {"singleStepReduced", {{"baseLine", kInf}}, "\"Baseline\" (baseLine)", "is infinite"},
        {"singleStepAdept2", {{"stepThrehold", -kInf}}, "(stepThrehold)", "is infinite"},
        {"singleStepOriginal", {{"fluctuation", -1.0}}, "\"fluctuation\" (fluctuation)", "at 0 or above"},
        {"singleStepOriginal", {{"initialTime", kNaN}}, "(initialTime)", "is not a number"},
        {"singleStepReduced", {{"fs", 0}}, "(fs)", "needs it above 0"},
        {"multistepsvlm", {{"fluctuation2", kNaN}}, "\"fluctuation2\"", "is not a number"},
        {"multistepsvlm", {{"timethrehold", kInf}}, "\"ignore time less/ms:\" (timethrehold)", "is infinite"},
        {"multistepsadept", {{"stepThrehold", kNaN}}, "(stepThrehold)", "is not a number"},
        {"multistepsadept", {{"fluctuation", 0.0}, {"fluctuation2", 0.0}}, "\"fluctuation2\"", "are both 0"},
        {"IDMS", {{"fluctuation", 0.0}}, "\"fluctuation\" (fluctuation)", "needs it above 0"},
        {"IDMS", {{"fluctuation", kNaN}}, "(fluctuation)", "is not a number"},
        {"faradayStep", {{"end_th", kNaN}}, "\"StopDiff\" (end_th)", "is not a number"},
        {"faradayStep", {{"base_num", 0}}, "\"BaseLineNum\" (base_num)", "whole number above 0"},
        {"faradayStep", {{"end_num", 0}}, "\"StopNum\" (end_num)", "whole number above 0"},
        {"multistepKmeans", {{"clusterNum", 0}}, "\"ClusterNum\" (clusterNum)", "whole number above 0"},
        {"multistepKmeans", {{"kernelSize", 50}}, "\"Kernel Size\" (kernelSize)", "odd whole number"},
        {"extremejump", {{"sigma", 0}}, "\"sigma\" (sigma)", "whole number above 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.set.front().first);
        ModelRun r(c.model);
        for (const auto &[key, value] : c.set)
            r.parm.insert(key, value);
        const QString message = r.refusal();
        EXPECT_TRUE(message.contains(c.named) && message.contains(c.says)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.model) || message.contains("not a number") || message.contains("infinite"))
            << message.toStdString();
        EXPECT_TRUE(r.progress.empty());   // nothing ran
    }
}

TEST(EngineChecks, TheEdgesOfWhatAModelTakesStillRun)
{
    struct Case {
        const char *model;
        const char *key;
        Value value;
    };
    // The dialog's "off" ignore time, a second fluctuation of 0 beside a first one
    // above 0, and a fluctuation of 0 for the detectors that cut at the threshold.
    const std::vector<Case> cases = {{"multistepsvlm", "timethrehold", -kInf},
                                     {"multistepsadept", "fluctuation2", 0.0},
                                     {"singleStepOriginal", "fluctuation", 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        ModelRun r(c.model);
        r.parm.insert(c.key, c.value);
        EXPECT_NO_THROW(r.run());
    }
}

TEST(EngineChecks, TheIdmsRunAndTheCuttingCheckToo)
{
    ModelRun r("IDMS");
    SignalExtraction engine(r.parm);
    EXPECT_TRUE(engine.runIDMS(r.parm.at("data"), Value(20.0), Value(100000), Value(engine.prepareparm())).ok);
    // A fluctuation of 0 makes every extreme a level.
    EXPECT_FALSE(engine.runIDMS(r.parm.at("data"), Value(0.0), Value(100000), Value(engine.prepareparm())).ok);

    const std::vector<double> x = threeEvents();
    Record prepare = fixtures::prepareRecord();
    prepare.insert("fs", 100000);
    EXPECT_EQ(cutsignal({}, 0.0, x, 80.0, 100.0, 20.0, 100000, false, &prepare, false).signalindex.size(), 3u);
    for (const auto &[threshold, fluctuation] : {std::pair{kNaN, 20.0}, {80.0, -kInf}}) {
        try {
            cutsignal({}, 0.0, x, threshold, 100.0, fluctuation, 100000, false, &prepare, false);
            ADD_FAILURE() << threshold << " " << fluctuation;
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().contains(std::isnan(threshold) ? "(stepThrehold)" : "(fluctuation)"))
                << e.message().toStdString();
        }
    }
}

TEST(EngineChecks, ATraceTooShortToAnalyseIsToldSo)
{
    ModelRun empty("singleStepOriginal", {});
    EXPECT_TRUE(empty.refusal().contains("holds no samples")) << empty.refusal().toStdString();
    // A zero-width range of one sample under the Savitzky-Golay window of 11.
    for (const char *model : {"singleStepOriginal", "multistepsadept", "cutsignal"}) {
        SCOPED_TRACE(model);
        QString message;
        if (std::string(model) == "cutsignal") {
            Record prepare = fixtures::prepareRecord();
            prepare.insert("savgolfilterchecked", true);
            prepare.insert("fs", 100000);
            try {
                cutsignal({}, 0.0, std::vector<double>{100.0}, 80.0, 100.0, 20.0, 100000, false, &prepare, false);
            } catch (const ValueError &e) {
                message = e.message();
            }
        } else {
            ModelRun r(model, {100.0});
            r.parm.at("prepareParm").record().insert("savgolfilterchecked", true);
            message = r.refusal();
        }
        EXPECT_TRUE(message.contains("holds 1 samples, fewer than the Savitzky-Golay window_length of 11"))
            << message.toStdString();
        EXPECT_FALSE(message.contains("interp")) << message.toStdString();
    }
}

TEST(ResultTables, RowsHoldingAnyValueThatIsNotFiniteAreDroppedAndCounted)
{
    EventTable t;
    t.columns = 2;
    for (double v : {1.0, 2.0, kInf, 4.0, 5.0, -kInf, kNaN, 8.0, 9.0, 10.0})
        t.values.push_back(v);
    qint64 dropped = -1;
    const frame::DataFrame r = buildResultTable(t, {{"a", ""}, {"b", ""}}, &dropped);
    ASSERT_EQ(r.rows(), 2);
    EXPECT_EQ(r.index().toList().at(1).toInt(), 4);
    EXPECT_EQ(dropped, 3);

    // Through the engine: a baseline of exactly 0 gives infinite ratios in every row.
    std::vector<double> zero = test::plantEvents(6000, {{1000, 200, 40}, {2500, 300, 40}}, 0.0, 0.0).samples;
    ModelRun run("singleStepOriginal", zero);
    run.parm.insert("baseLine", 0.0);
    run.parm.insert("stepThrehold", -20.0);
    const AnalysisResult a = run.run();
    EXPECT_EQ(a.result.rows(), 0);
    EXPECT_EQ(a.skipped.nonFiniteRows, 2);
    EXPECT_TRUE(anyContains(a.notes, "2 row(s) dropped: they hold values that are not finite.")) << a.notes.join("|").toStdString();
}

TEST(NonFiniteSamples, AreToldBeforeTheRunAndWhyNothingWasFoundAfterIt)
{
    QStringList log;
    const int sink = logging::addSink([&log](const QString &line) { log << line; });
    struct Case {
        double sample;
        bool wavelet;
        std::size_t events;   // the wavelet spreads one sample over the whole trace
    };
    for (const Case &c : {Case{kNaN, true, 0}, Case{kInf, false, 3}, Case{-kInf, false, 3}}) {
        SCOPED_TRACE(c.sample);
        log.clear();
        std::vector<double> x = threeEvents();
        x[3000] = c.sample;
        ModelRun r("singleStepOriginal", x);
        r.parm.at("prepareParm").record().insert("waveletChecked", c.wavelet);
        r.parm.insert("initialTime", 5.0);
        qsizetype loggedAtFirstProgress = -1;
        SignalExtraction engine(r.parm);
        engine.setProgressCallback([&](int) {
            if (loggedAtFirstProgress < 0)
                loggedAtFirstProgress = log.size();
        });
        const AnalysisResult a = engine.runanalysis();
        EXPECT_EQ(a.events, qint64(c.events));
        EXPECT_EQ(a.trace.nonFinite, 1);
        ASSERT_FALSE(a.notes.isEmpty());
        EXPECT_EQ(a.notes.front(),
                  "The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 3000 (35 ms).");
        EXPECT_EQ(anyContains(a.notes, "No events were found: the wavelet denoising spreads"), c.wavelet)
            << a.notes.join("|").toStdString();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.front().contains("at sample 3000 (35 ms)")) << log.front().toStdString();
        if (!c.wavelet) {
            EXPECT_EQ(loggedAtFirstProgress, 1);   // said before the detector's first group
        }
    }
    logging::removeSink(sink);
}

TEST(RunNotes, NothingFoundOrOneEventOverTheWholeTraceAreTold)
{
    struct Case {
        double threshold;
        qint64 events;
        std::vector<const char *> notes;
    };
    const std::vector<Case> cases = {
        {80.0, 3, {}},   // a good run has nothing to say
        {20.0, 0, {"No events were found.", "The threshold 20 pA lies below every sample of the trace"}},
        {150.0, 1, {"One event spans the whole trace", "The threshold 150 pA lies above every sample of the trace"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threshold);
        // The first event starts near the trace start, so that a threshold above the
        // trace makes one event of nearly all of it.
        ModelRun r("singleStepOriginal",
              test::plantEvents(6000, {{100, 200, 40}, {2500, 300, 40}, {5400, 300, 40}}, 100.0, 0.5).samples);
        r.parm.insert("stepThrehold", c.threshold);
        const AnalysisResult a = r.run();
        EXPECT_EQ(a.events, c.events);
        for (const char *n : c.notes)
            EXPECT_TRUE(anyContains(a.notes, n)) << n << " in " << a.notes.join("|").toStdString();
        if (c.notes.empty()) {
            EXPECT_TRUE(a.notes.isEmpty()) << a.notes.join("|").toStdString();
        }
    }
}

// Events left out are told by what left them out: extremejump fits nothing (a spike
// back to the baseline leaves no extreme to take a level from) and multistepKmeans
// clusters (an event of one sample cannot be split into two levels).
TEST(RunNotes, EventsLeftOutAreToldByWhatLeftThemOut)
{
    std::vector<double> spike(6000), dips(3000, 100.0);
    for (std::size_t i = 0; i < spike.size(); ++i)
        spike[i] = (i % 2 ? 100.1 : 99.9) - ((i >= 3000 && i < 3400) ? 40.0 : 0.0);
    spike[1000] = 140.0;
    for (std::size_t i = 500; i < dips.size(); i += 1000)
        dips[i] = 50.0;
    struct Case {
        const char *model;
        std::vector<double> data;
        const char *note;
    };
    const std::vector<Case> cases = {
        {"extremejump", spike, "1 event(s) left out: no extreme between the drop and the return gives their level."},
        {"multistepKmeans", dips, "3 event(s) left out: the clustering of their samples gave no levels (see the log)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        ModelRun r(c.model, c.data);
        const AnalysisResult a = r.run();
        EXPECT_TRUE(anyContains(a.notes, c.note)) << a.notes.join("|").toStdString();
        EXPECT_FALSE(anyContains(a.notes, "their fit failed")) << a.notes.join("|").toStdString();
    }
}

namespace {

// An event of three slow steps (RC constant of 14 samples) whose multi-state fit runs
// into its limit of 50000 evaluations.
std::vector<double> slowStepsEvent()
{
    const double tau = 0.00013724192315069008;
    const std::vector<double> x = fixtures::steppedTrace(9500, 100000.0, 100.0,
                                                         {{7333.1107557904752, -29.813622434637054, tau},
                                                          {7572.2505829690581, -25.512954491484464, tau},
                                                          {7727.9536562396133, -26.632633193855717, tau},
                                                          {7897.8900376091178, 81.959210119977229, tau}},
                                                         1.1935365354713596, 14);
    return {x.begin() + 7000, x.end()};
}

} // namespace

TEST(AdeptFits, AFitStoppedByItsEvaluationLimitKeepsItsRowsMarkedAndCounted)
{
    ModelRun r("multistepsadept", slowStepsEvent());
    r.parm.insert("fluctuation", 15.0);
    r.parm.insert("fluctuation2", 15.0);
    const AnalysisResult a = r.run();
    ASSERT_EQ(a.fits.size(), 1u);
    EXPECT_FALSE(a.fits[0].converged);
    EXPECT_EQ(a.fits[0].info, 5);
    EXPECT_EQ(a.fits[0].nfev, 50000);
    EXPECT_EQ(a.fits[0].event, 1);
    ASSERT_GT(a.result.rows(), 0);
    for (qint64 i = 0; i < a.result.rows(); ++i)
        EXPECT_EQ(a.result.iat(i, ColMarker).toDouble(), 1.0) << i;
    EXPECT_TRUE(anyContains(a.notes, "1 fit(s) did not converge; their rows hold 1 in \"marker\"."))
        << a.notes.join("|").toStdString();

    // Fits that converge keep a marker of 0, and say so in their status.
    for (const char *model : {"multistepsadept", "singleStepAdept2"}) {
        ModelRun good(model);
        const AnalysisResult g = good.run();
        ASSERT_EQ(g.fits.size(), 3u) << model;
        for (const FitStatus &f : g.fits)
            EXPECT_TRUE(f.converged) << model << " " << f.message.toStdString();
        for (qint64 i = 0; i < g.result.rows(); ++i)
            EXPECT_EQ(g.result.iat(i, ColMarker).toDouble(), 0.0);
        EXPECT_TRUE(g.notes.isEmpty()) << g.notes.join("|").toStdString();
    }
}

TEST(MultiLevel, ASecondFluctuationOfZeroMeansTheFirst)
{
    // One two-level event with noise: with a second fluctuation of 0 taken as it
    // stands, every pair of extremes would be a state.
    const std::vector<double> x = fixtures::steppedTrace(
        3000, 100000.0, 100.0, {{1000.3, -30, 2e-5}, {1300.6, -30, 2e-5}, {1600.2, 60, 2e-5}}, 1.0);
    ModelRun zero("multistepsadept", x), same("multistepsadept", x);
    zero.parm.insert("fluctuation2", 0.0);
    const AnalysisResult a = zero.run(), b = same.run();
    ASSERT_EQ(a.result.rows(), 3);   // the summary and two states
    EXPECT_EQ(a.result.iat(0, ColStageCount).toDouble(), 3.0);
    ASSERT_EQ(b.result.rows(), a.result.rows());
    for (qint64 i = 0; i < a.result.rows(); ++i)
        for (qint64 j = 0; j < a.result.cols(); ++j)
            EXPECT_EQ(a.result.iat(i, j).toDouble(), b.result.iat(i, j).toDouble()) << i << " " << j;
}

TEST(EngineStop, AStopAskedForInsideAFitEndsTheRunThere)
{
    // The stop is asked for after the only group's progress report, while its fit
    // (of 50000 evaluations unless stopped) runs.
    ModelRun r("multistepsadept", slowStepsEvent());
    r.parm.insert("fluctuation", 15.0);
    r.parm.insert("fluctuation2", 15.0);
    SignalExtraction engine(r.parm);
    bool armed = false;
    int checks = 0;
    engine.setProgressCallback([&](int) { armed = true; });
    engine.setStopCheck([&] {
        ++checks;
        return armed;
    });
    EXPECT_THROW(engine.runanalysis(), RunStopped);
    EXPECT_LT(checks, 200);   // a few evaluations after the request, not 50000

    // Asked for from the start, the run stops in the pre-processing, before any group.
    ModelRun early("singleStepOriginal");
    early.parm.at("prepareParm").record().insert("waveletChecked", true);
    SignalExtraction stopped(early.parm);
    stopped.setStopCheck([] { return true; });
    EXPECT_THROW(stopped.runanalysis(), RunStopped);
    // Outside a run nothing stops.
    EXPECT_FALSE(stopRequested());
}

TEST(RunNotes, AnEventLeftOutAtTheTraceEndIsNotToldAsMeasured)
{
    // The second event is still under way when the trace ends: extremejump finds no
    // extreme back near the baseline to end its level; a sample that is not a number
    // inside it leaves the ADEPT fits without a result, a level of 0 the clustering.
    const std::vector<double> atEnd = test::plantEvents(4000, {{1000, 500, 40}, {3500, 500, 40}}, 100.0, 0.5).samples;
    std::vector<double> nanAtEnd = atEnd;
    nanAtEnd[3700] = kNaN;
    // k-means finds no levels where a level is exactly 0
    const std::vector<double> toZeroAtEnd =
        test::plantEvents(4000, {{1000, 500, 40}, {3500, 500, 100}}, 100.0, 0.0).samples;
    struct Case {
        const char *model;
        std::vector<double> data;
    };
    const std::vector<Case> cases = {
        {"extremejump", atEnd},
        {"multistepsadept", nanAtEnd},
        {"singleStepAdept2", nanAtEnd},
        {"multistepKmeans", toZeroAtEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        ModelRun r(c.model, c.data);
        const AnalysisResult a = r.run();
        EXPECT_EQ(a.events, 1);
        EXPECT_TRUE(anyContains(a.notes, "1 event(s) left out")) << a.notes.join("|").toStdString();
        EXPECT_FALSE(anyContains(a.notes, "still under way")) << a.notes.join("|").toStdString();
        EXPECT_EQ(a.skipped.runsToTraceEnd, 0);
    }
    // An event under way at the end that gives its row is still told so.
    ModelRun kept("multistepsadept", atEnd);
    const AnalysisResult a = kept.run();
    EXPECT_EQ(a.events, 2);
    EXPECT_TRUE(anyContains(a.notes, "1 event(s) still under way at the end of the trace")) << a.notes.join("|").toStdString();
}
