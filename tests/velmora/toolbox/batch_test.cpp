// The batch runner: what each run hands back, that it never writes the model itself,
// and how it ends after an error or a stop.
#include "toolboxfixture.h"

#include "../eventanalysis/synthetic.h"
#include "../extraction/extractionfixture.h"
#include "testutil.h"
#include "h5/h5.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/daravevevidazod/toolwithworker.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {
namespace {

using nanoporestore::SignalModel;
using toolwithworker::BatchOutcome;
using toolwithworker::RunBatch;

// What a run emitted, in order.
struct Emitted {
    std::vector<int> progress;
    std::shared_ptr<const BatchOutcome> outcome;
    std::optional<std::pair<bool, QString>> reported;
    QStringList order;
};

Emitted watch(RunBatch &run)
{
    Emitted e;
    QObject::connect(&run, &RunBatch::_trigger, [&](int p) { e.progress.push_back(p); });
    QObject::connect(&run, &RunBatch::outcome, [&](std::shared_ptr<const BatchOutcome> o) {
        e.outcome = o;
        e.order << "outcome";
    });
    QObject::connect(&run, &RunBatch::nanoporetriger, [&](bool f, const QString &m) {
        e.reported = std::make_pair(f, m);
        e.order << "nanoporetriger";
    });
    QObject::connect(&run, &RunBatch::finished, [&](bool) { e.order << "finished"; });
    return e;
}

// A model over a trace with planted falling events (120 pA, 40 pA deep, 300 samples).
std::shared_ptr<SignalModel> plantedModel(int n, int spacing, std::vector<std::pair<qint64, qint64>> *events = nullptr)
{
    return nanoporestore::initdata(test::traceRecord(test::plantedSamples(n, spacing, events), 100000, {}));
}

Record analysisRecord(const QString &model)
{
    Record r = ParamInput().getInput();
    r.insert("model", model);
    r.insert("baseLine", 120.0);
    r.insert("stepThrehold", 100.0);
    r.insert("fluctuation", 5.0);
    return r;
}

TEST(RunBatchAnalysis, EventsBecomeSignalsAppliedOnlyByTheCaller)
{
    std::vector<std::pair<qint64, qint64>> events;
    auto model = plantedModel(60000, 5000, &events);
    model->set("signal0", nanoporestore::SignalArray(std::make_shared<nanoporestore::SignalRecord>()));
    RunBatch run(model, analysisRecord("singleStepOriginal"));
    Emitted e = [&] {
        Emitted w = watch(run);
        run.runnanoporeanalysis();
        return w;
    }();
    // The outcome first, then the report, then the end.
    EXPECT_EQ(e.order, QStringList({"outcome", "nanoporetriger", "finished"}));
    ASSERT_TRUE(e.reported);
    EXPECT_EQ(*e.reported, std::make_pair(true, QString("Success")));
    EXPECT_FALSE(e.progress.empty());
    // Nothing reached the model yet.
    EXPECT_EQ(model->size(), 1);
    EXPECT_EQ(model->fitmode(), "manual");
    ASSERT_TRUE(e.outcome);
    e.outcome->applyTo(*model);
    EXPECT_EQ(model->fitmode(), "singleStepOriginal");
    ASSERT_EQ(model->size(), qint64(events.size()));
    ASSERT_TRUE(model->resulttable);
    EXPECT_EQ(model->resulttable->rows(), qint64(events.size()));
    for (size_t i = 0; i < events.size(); ++i) {
        const nanoporestore::SignalArray s = model->at(model->keyAt(qint64(i)));
        EXPECT_NEAR(double(s.startindex()), double(events[i].first), 10);
        EXPECT_NEAR(double(s.stopindex()), double(events[i].second), 10);
        ASSERT_TRUE(s.signal());
        EXPECT_EQ(s.signal()->rows(), 1);
        EXPECT_EQ(s.signal()->index().at(0).toInt(), 0);
        EXPECT_EQ(model->keyAt(qint64(i)), QString("signal%1").arg(s.name()));
    }
    ASSERT_TRUE(model->fitdata());
    EXPECT_EQ(model->fitdata()->size(), model->rawdata()->size());
}

// The run hands the engine the model's samples as they are (float32 in place, other
// types as doubles): the tables and fit traces are those of the engine on the samples
// copied into doubles, and the model's samples are left as they were. The outcome holds
// no fit trace, only the way to make it: the model makes it when it is first read, the
// engine's fit trace bit for bit, for every detector the toolbox runs.
TEST(RunBatchAnalysis, TheEngineReadsTheTraceInPlaceAndFindsWhatItFindsOnDoubles)
{
    const struct {
        const char *model;
        DType dtype;
    } cases[] = {
        {"singleStepOriginal", DType::Float32}, {"multistepsvlm", DType::Float32},
        {"singleStepOriginal", DType::Float64}, {"singleStepOriginal", DType::Int32},
        {"singleStepReduced", DType::Float64},  {"multistepsadept", DType::Float64},
        {"singleStepAdept2", DType::Float32},   {"multistepKmeans", DType::Float64},
        {"faradayStep", DType::Float64},        {"extremejump", DType::Float32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + dtypeName(c.dtype).toStdString());
        auto model = plantedModel(60000, 5000);
        model->setRawdata(model->rawdata()->astype(c.dtype));
        const NdArray samples = model->rawdata()->copy();
        RunBatch run(model, analysisRecord(c.model));
        Emitted e = watch(run);
        run.runnanoporeanalysis();
        ASSERT_TRUE(e.outcome && e.outcome->flag) << (e.outcome ? e.outcome->message.toStdString() : "");

        Record parm = analysisRecord(c.model);
        parm.insert("data", Value(samples.toDoubleVector()));
        parm.insert("fs", Value(qint64(100000)));
        parm.insert("unit", model->unit);
        parm.insert("initialTime", 0.0);
        stepreply::SignalExtraction engine(parm);
        const stepreply::AnalysisResult onDoubles = engine.runanalysis();
        ASSERT_TRUE(e.outcome->resulttable);
        EXPECT_GT(onDoubles.result.rows(), 0);
        EXPECT_TRUE(e.outcome->resulttable->equals(onDoubles.result));
        EXPECT_FALSE(e.outcome->fitdata);
        ASSERT_TRUE(e.outcome->laterFit && onDoubles.fitdata);
        e.outcome->applyTo(*model);
        ASSERT_TRUE(model->laterFitdata());
        EXPECT_FALSE(model->laterFitdata()->isMade());
        ASSERT_TRUE(model->fitdata());
        EXPECT_TRUE(model->fitdata()->identical(*onDoubles.fitdata));
        EXPECT_TRUE(model->rawdata()->identical(samples));
    }
}

TEST(RunBatchAnalysis, AFailedOrStoppedRunLeavesTheModelAndStillEnds)
{
    for (bool stop : {false, true}) {
        auto model = plantedModel(20000, 5000);
        Record parm = analysisRecord("singleStepOriginal");
        if (!stop)
            parm.insert("fluctuation", std::nan(""));
        RunBatch run(model, parm);
        if (stop)
            run.requestStop();
        Emitted e = watch(run);
        run.runnanoporeanalysis();
        EXPECT_EQ(e.order, QStringList({"outcome", "nanoporetriger", "finished"})) << stop;
        ASSERT_TRUE(e.reported);
        EXPECT_FALSE(e.reported->first);
        if (stop)
            EXPECT_EQ(e.reported->second, RunBatch::stoppedText());
        else
            EXPECT_TRUE(e.reported->second.contains("fluctuation")) << e.reported->second.toStdString();
        e.outcome->applyTo(*model);
        EXPECT_EQ(model->fitmode(), "manual");
        EXPECT_FALSE(model->resulttable);
    }
}

// The fit trace the engine makes at once from the samples copied into doubles.
NdArray engineFitTrace(const NdArray &samples, const QString &name, const QString &unit)
{
    Record parm = analysisRecord(name);
    parm.insert("data", Value(samples.toDoubleVector()));
    parm.insert("fs", Value(qint64(100000)));
    parm.insert("unit", unit);
    parm.insert("initialTime", 0.0);
    stepreply::SignalExtraction engine(parm);
    const stepreply::AnalysisResult r = engine.runanalysis();
    EXPECT_TRUE(r.fitdata);
    return r.fitdata ? *r.fitdata : NdArray();
}

std::vector<std::uint64_t> bitsOf(const std::vector<double> &v)
{
    std::vector<std::uint64_t> out(v.size());
    if (!v.empty())
        std::memcpy(out.data(), v.data(), v.size() * sizeof(double));
    return out;
}

// Column c of rows [a, b) (clamped) of an N x 2 array.
std::vector<double> columnOf(const NdArray &rows, qint64 a, qint64 b, std::size_t c)
{
    const qint64 n = qint64(rows.shape()[0]);
    std::vector<double> out;
    for (qint64 k = std::clamp<qint64>(a, 0, n); k < std::clamp<qint64>(b, 0, n); ++k)
        out.push_back(rows.data<double>()[2 * k + qint64(c)]);
    return out;
}

// The fit dataset of a model file: its values' bits and how it is stored.
struct StoredFit {
    std::vector<std::uint64_t> bits;
    h5::Shape shape, chunks;
    bool chunked = false;
    std::uint64_t bytes = 0;
    bool operator==(const StoredFit &) const = default;
};
StoredFit storedFit(const QString &path)
{
    const h5::File f = h5::File::open(path);
    const h5::Dataset d = f.dataset("/rawdata/fitdata");
    return {bitsOf(d.read<double>()), d.shape(), d.chunks(), d.isChunked(), d.storageBytes()};
}

// A second run that fails or is stopped leaves the first results whole: their table and
// signals, and their fit trace, still to be made when it is first read (the fit trace of the
// engine bit for bit), shown from the model and saved with it.
TEST(RunBatchAnalysis, ASecondRunThatFailsOrStopsKeepsTheFirstResultsAndTheirFitTrace)
{
    for (const QString firstModel : {"singleStepOriginal", "singleStepAdept2"})
    for (bool stop : {false, true}) {
        SCOPED_TRACE((firstModel + (stop ? " stopped" : " failed")).toStdString());
        auto model = plantedModel(60000, 5000);
        const NdArray samples = model->rawdata()->copy();
        RunBatch first(model, analysisRecord(firstModel));
        Emitted one = watch(first);
        first.runnanoporeanalysis();
        ASSERT_TRUE(one.outcome && one.outcome->flag);
        one.outcome->applyTo(*model);
        const std::shared_ptr<nanoporestore::LaterFitdata> later = model->laterFitdata();
        ASSERT_TRUE(later);
        const frame::DataFrame table = *model->resulttable;
        const qint64 listed = model->size();
        // Read and let go before the run, as the toolbox does.
        model->setCurrentindex(model->keyAt(0));
        const std::vector<double> shown = model->fitColumn(0, 2000, 0);
        later->release();

        Record parm = analysisRecord("multistepsvlm");
        if (!stop)
            parm.insert("fluctuation", std::nan(""));
        RunBatch second(model, parm);
        if (stop)
            second.requestStop();
        Emitted two = watch(second);
        second.runnanoporeanalysis();
        ASSERT_TRUE(two.outcome);
        EXPECT_FALSE(two.outcome->flag);
        two.outcome->applyTo(*model);
        EXPECT_EQ(model->fitmode(), firstModel);
        EXPECT_EQ(model->size(), listed);
        ASSERT_TRUE(model->resulttable);
        EXPECT_TRUE(model->resulttable->equals(table));
        EXPECT_EQ(model->laterFitdata(), later);
        EXPECT_FALSE(later->isMade());

        const NdArray whole = engineFitTrace(samples, firstModel, model->unit);
        EXPECT_EQ(bitsOf(model->fitColumn(0, 2000, 0)), bitsOf(shown));
        test::TempDir dir;
        const QString path = dir.file("first.vlmmd");
        ASSERT_TRUE(model->savemodelv2(path));
        model->setCurrentindex(model->keyAt(0));
        const nanoporestore::Window w = model->currentWindow();
        EXPECT_TRUE(model->currentfitdata().identical(whole.slice(w.start, w.stop)));
        const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
        ASSERT_TRUE(read.model) << read.message.toStdString();
        ASSERT_TRUE(read.model->fitdata());
        EXPECT_EQ(bitsOf(read.model->fitdata()->toDoubleVector()), bitsOf(whole.toDoubleVector()));
    }
}

// A run of a two-column model (k-means, ADEPT) hands the model its fit trace compact:
// the columns of shown windows (at the trace's ends too) and of the whole trace, and the
// saved file's fit dataset, are those of the engine's N x 2 array, bit for bit, and stored
// as that array is; let go, it is made again at the next read, the same bits.
TEST(RunBatchAnalysis, ATwoColumnFitTraceIsHeldCompactAndReadsAsTheEnginesArray)
{
    for (const char *name : {"multistepKmeans", "singleStepAdept2"}) {
        SCOPED_TRACE(name);
        auto model = plantedModel(60000, 5000);
        const NdArray samples = model->rawdata()->copy();
        RunBatch run(model, analysisRecord(name));
        Emitted e = watch(run);
        run.runnanoporeanalysis();
        ASSERT_TRUE(e.outcome && e.outcome->flag);
        e.outcome->applyTo(*model);
        const std::shared_ptr<nanoporestore::LaterFitdata> later = model->laterFitdata();
        ASSERT_TRUE(later && later->isCompact());
        EXPECT_EQ(model->fitColumnCount(), 2u);
        EXPECT_FALSE(later->isMade());
        const NdArray whole = engineFitTrace(samples, name, model->unit);
        ASSERT_EQ(whole.ndim(), 2u);
        const qint64 n = qint64(samples.size());
        auto expectColumns = [&] {
            for (auto [a, b] : {std::pair<qint64, qint64>{0, n}, {0, 700}, {n - 500, n}, {4800, 5600}, {-5, 3},
                                {n - 2, n + 9}})
                for (std::size_t c : {0u, 1u})
                    EXPECT_EQ(bitsOf(model->fitColumn(a, b, c)), bitsOf(columnOf(whole, a, b, c)))
                        << a << ".." << b << " column " << c;
        };
        expectColumns();
        EXPECT_TRUE(later->isMade());

        test::TempDir dir;
        ASSERT_TRUE(model->savemodelv2(dir.file("compact.vlmmd")));
        auto byArray = plantedModel(60000, 5000);
        byArray->setFitdata(whole);
        ASSERT_TRUE(byArray->savemodelv2(dir.file("array.vlmmd")));
        const StoredFit stored = storedFit(dir.file("compact.vlmmd"));
        EXPECT_EQ(stored.shape, h5::Shape{std::uint64_t(2 * n)});
        EXPECT_FALSE(stored.chunked);
        EXPECT_TRUE(stored == storedFit(dir.file("array.vlmmd")));

        later->release();
        EXPECT_FALSE(later->isMade());
        expectColumns();
        // The readers that want the array still get it whole.
        ASSERT_TRUE(model->fitdata());
        EXPECT_TRUE(model->fitdata()->identical(whole));
    }
}

frame::DataFrame eventTable(const std::vector<qint64> &labels, const std::vector<double> &initial,
                            const std::vector<double> &time, const std::vector<double> &signalLabel = {})
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols{
        {frame::Scalar("InitialTime"), frame::ColumnInput(initial)}, {frame::Scalar("Time"), frame::ColumnInput(time)}};
    if (!signalLabel.empty())
        cols.emplace_back(frame::Scalar("signalLabel"), frame::ColumnInput(signalLabel));
    frame::DataFrame t = frame::DataFrame::fromColumns(cols);
    std::vector<frame::Scalar> index;
    for (qint64 l : labels)
        index.emplace_back(l);
    t.setIndex(frame::Index(index));
    return t;
}

TEST(RunBatchAnalysis, SpansAndNamesByModelFamily)
{
    struct Case {
        const char *model;
        frame::DataFrame table;
        double fs;
        std::vector<std::tuple<QString, qint64, qint64, qint64>> expected;   // key, start, stop, rows
    };
    const std::vector<Case> cases{
        // Labels with gaps where rows were dropped; divide by 1000 before the rate (2.3 ms
        // gives 230, not 229); 0.7 + 0.2 lies just below 0.9, so that end truncates to 89.
        {"singleStepOriginal", eventTable({0, 2, 5}, {12.5, 2.3, 0.7}, {0.75, 1.0, 0.2}), 100000,
         {{"signal0", 1250, 1325, 1}, {"signal2", 230, 330, 1}, {"signal5", 70, 89, 1}}},
        {"faradayStep", eventTable({0}, {0.7}, {0.2}), 10000, {{"signal0", 7, 8, 1}}},
        {"multistepsvlm", eventTable({7, 8, 9, 10}, {3.0, 3.0, 3.1, 9.0}, {1.0, 0.5, 0.5, 2.0}, {2.0, 2.0, 2.0, 0.0}),
         10000, {{"signal0", 90, 110, 1}, {"signal2", 30, 40, 3}}},
        {"multistepsadept", eventTable({0}, {1.0}, {1.0}), 10000, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const auto got = toolwithworker::signalsOfResult(c.model, c.table, c.fs);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const auto &[key, start, stop, rows] = c.expected[i];
            EXPECT_EQ(got[i].first, key);
            EXPECT_EQ(got[i].second.startindex(), start);
            EXPECT_EQ(got[i].second.stopindex(), stop);
            ASSERT_TRUE(got[i].second.signal());
            EXPECT_EQ(got[i].second.signal()->rows(), rows);
            EXPECT_EQ(got[i].second.signal()->index().at(rows - 1).toInt(), rows - 1);
        }
    }
    // The signal's table is its own copy.
    const frame::DataFrame table = eventTable({0}, {1.0}, {1.0});
    const auto got = toolwithworker::signalsOfResult("singleStepOriginal", table, 1000);
    frame::DataFrame copy = *got[0].second.signal();
    copy.setIat(0, 0, frame::Scalar(99.0));
    EXPECT_EQ(table.iat(0, 0).toDouble(), 1.0);
}

// A span the table's times put outside the trace is cut to it: faradayStep's "Time" of an
// event still under way at the trace end reaches end_num samples past it, and an ADEPT
// fit may start an event before the first sample. Such a signal was saved into a model
// file ("Model save finished!") that could not be opened again.
TEST(RunBatchAnalysis, SpansAreCutToTheTrace)
{
    struct Case {
        frame::DataFrame table;
        std::vector<std::pair<qint64, qint64>> expected;
    };
    const std::vector<Case> cases{
        {eventTable({0, 1}, {5.0, 35.0}, {3.0, 15.0}), {{500, 800}, {3500, 4000}}},   // past the end
        {eventTable({0}, {-1.0}, {2.0}), {{0, 100}}},                                 // before the start
        {eventTable({0}, {38.0}, {-0.5}), {{3800, 3800}}},                            // ending before it starts
        {eventTable({0}, {50.0}, {1.0}), {{4000, 4000}}},                             // wholly past the end
    };
    for (const Case &c : cases) {
        const auto got = toolwithworker::signalsOfResult("faradayStep", c.table, 100000, 4000);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].second.startindex(), c.expected[i].first) << i;
            EXPECT_EQ(got[i].second.stopindex(), c.expected[i].second) << i;
        }
    }

    // Through a run: the last event lasts to the trace end and the end window is longer
    // than the signals' margin; the saved model opens again with the same signals.
    std::vector<float> samples(4000, 100.0f);
    std::fill(samples.begin() + 500, samples.begin() + 800, 70.0f);
    std::fill(samples.begin() + 3000, samples.end(), 60.0f);
    auto model = nanoporestore::initdata(test::traceRecord(samples, 100000, {}));
    Record parm = analysisRecord("faradayStep");
    parm.insert("baseLine", 100.0);
    parm.insert("stepThrehold", 80.0);
    parm.insert("end_num", 1000);
    Record prepare = parm.at("prepareParm").toRecord();
    prepare.insert("waveletChecked", false);
    prepare.insert("savgolfilterchecked", false);
    parm.insert("prepareParm", prepare);
    RunBatch run(model, parm);
    Emitted e = watch(run);
    run.runnanoporeanalysis();
    ASSERT_TRUE(e.outcome);
    ASSERT_TRUE(e.outcome->flag) << e.outcome->message.toStdString();
    e.outcome->applyTo(*model);
    ASSERT_EQ(model->size(), 2);
    const nanoporestore::SignalArray last = model->at(model->keyAt(1));
    EXPECT_GT(test::cellOf(*last.signal(), 0, "Time"), 9.9);   // to 1000 samples past the end
    EXPECT_EQ(last.stopindex(), 4000);
    test::TempDir dir;
    const QString path = dir.file("faraday.vlmmd");
    model->savemodelv2(path);
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
    ASSERT_TRUE(read.model) << read.message.toStdString();
    EXPECT_EQ(read.model->datalist(), model->datalist());
    EXPECT_EQ(read.model->at(model->keyAt(1)).stopindex(), 4000);
}

TEST(RunBatchCutting, CutSignalsReplaceTheListAndKeepTheOldFit)
{
    std::vector<std::pair<qint64, qint64>> events;
    auto model = plantedModel(40000, 5000, &events);
    model->resulttable = frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1.0})}});
    model->updatefitdata(0, 5, std::vector<double>{7.0});
    model->setFitmode("faradayStep");
    RunBatch run(model, analysisRecord("cutsignal"));
    Emitted e = watch(run);
    run.runcutsignal();
    ASSERT_TRUE(e.reported);
    EXPECT_TRUE(e.reported->first) << e.reported->second.toStdString();
    e.outcome->applyTo(*model);
    EXPECT_EQ(model->fitmode(), "manual");
    ASSERT_EQ(model->size(), qint64(events.size()));
    for (qint64 i = 0; i < model->size(); ++i) {
        const nanoporestore::SignalArray s = model->at(QString("signal%1").arg(i));
        EXPECT_EQ(s.name(), i);
        EXPECT_FALSE(s.signal());
        EXPECT_NEAR(double(s.startindex()), double(events[size_t(i)].first), 10);
        EXPECT_NEAR(double(s.stopindex()), double(events[size_t(i)].second), 10);
    }
    EXPECT_TRUE(model->resulttable);
    EXPECT_EQ(model->fitdata()->at(0), 7.0);
    EXPECT_EQ(model->htinfo->cols(), 17);

    // float64 samples are cut in place, the others from a copy in doubles: the same spans.
    std::vector<std::vector<std::pair<qint64, qint64>>> spans;
    for (DType dtype : {DType::Float32, DType::Float64, DType::Int32}) {
        auto m = plantedModel(40000, 5000);
        m->setRawdata(m->rawdata()->astype(dtype));
        const NdArray samples = m->rawdata()->copy();
        RunBatch cut(m, analysisRecord("cutsignal"));
        Emitted c = watch(cut);
        cut.runcutsignal();
        ASSERT_TRUE(c.outcome && c.outcome->flag) << dtypeName(dtype).toStdString();
        spans.emplace_back();
        for (const auto &[key, signal] : c.outcome->signallist)
            spans.back().emplace_back(signal.startindex(), signal.stopindex());
        EXPECT_TRUE(m->rawdata()->identical(samples));
    }
    EXPECT_EQ(spans[0].size(), events.size());
    EXPECT_EQ(spans[1], spans[0]);
    EXPECT_EQ(spans[2].size(), spans[0].size());
}

// A sample that is no number is spread by the cutting's pre-processing over its
// neighbourhood, and most of the trace's events were not cut under a plain "Finished":
// the outcome says where such samples lie, as the event analysis does.
TEST(RunBatchCutting, SamplesThatAreNoNumbersAreSaidInTheOutcome)
{
    struct Case {
        const char *name;
        float value;
        qint64 at;   // -1: a clean trace
        QStringList notes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"clean", 0, -1, {}},
        {"NaN in the baseline", nan, 4000, {"The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 4000 (40 ms)."}},
        {"infinity in an event", inf, 7100, {"The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 7100 (71 ms)."}},
        // Nothing is cut at all here: said beside it.
        {"minus infinity", -inf, 12345, {"The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 12345 (123.45 ms).",
                                         "No falling event was found to cut."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x = test::plantedSamples(40000, 5000);
        if (c.at >= 0)
            x[size_t(c.at)] = c.value;
        for (DType dtype : {DType::Float32, DType::Float64}) {
            auto model = nanoporestore::initdata(test::traceRecord(x, 100000, {}));
            model->setRawdata(model->rawdata()->astype(dtype));
            RunBatch run(model, analysisRecord("cutsignal"));
            Emitted e = watch(run);
            run.runcutsignal();
            ASSERT_TRUE(e.outcome && e.reported);
            EXPECT_TRUE(e.reported->first) << e.reported->second.toStdString();
            EXPECT_EQ(e.outcome->notes.join('|').toStdString(), c.notes.join('|').toStdString());
        }
    }
}

TEST(RunBatchIdms, EverySignalAnalysedAFailingOneKeepsItsTable)
{
    // Two stepped events and a stretch of baseline only.
    std::vector<stepreply::test::PlantedEvent> planted{{2000, 300, 30.0}, {2300, 300, 60.0},
                                                       {8000, 300, 30.0}, {8300, 300, 60.0}};
    const auto trace = stepreply::test::plantEvents(14000, planted, 120.0, 0.5);
    auto model = nanoporestore::initdata(test::traceRecord(std::vector<float>(trace.samples.begin(), trace.samples.end()),
                                                           100000, {{2000, 2600}, {11000, 11600}, {8000, 8600}}));
    const frame::DataFrame before =
        frame::DataFrame::fromColumns({{frame::Scalar("Time"), frame::ColumnInput(std::vector<double>{1.0})}});
    model->at("signal1").setSignal(before);
    // A record that carries a rate in its pre-processing (as after a cutting run).
    Record parm = analysisRecord("IDMS");
    parm.at("prepareParm").record().insert("fs", 100000.0);
    RunBatch run(model, parm);
    Emitted e = watch(run);
    run.runidms();
    EXPECT_EQ(e.progress, std::vector<int>({0, 33, 66, 100}));
    EXPECT_EQ(e.order, QStringList({"outcome", "finished"}));
    // The fit trace travels as the way to make it, made when the model's is first read.
    EXPECT_FALSE(e.outcome->fitdata);
    ASSERT_TRUE(e.outcome->laterFit);
    e.outcome->applyTo(*model);
    EXPECT_FALSE(model->laterFitdata()->isMade());
    EXPECT_EQ(model->fitmode(), "IDMS");
    EXPECT_FALSE(model->resulttable);
    EXPECT_EQ(model->htinfo->cols(), 10);
    for (const char *key : {"signal0", "signal2"}) {
        const nanoporestore::SignalArray s = model->at(key);
        ASSERT_TRUE(s.signal()) << key;
        EXPECT_GE(s.signal()->rows(), 3) << key;   // the event and its stages
        // The window (the span and 200 samples each side) carries the fitted levels.
        EXPECT_NEAR(model->fitdata()->at(size_t(s.startindex() + 150)), 90.0, 1.0);
        EXPECT_NEAR(model->fitdata()->at(size_t(s.startindex() + 450)), 60.0, 1.0);
    }
    EXPECT_EQ(test::cellOf(*model->at("signal2").signal(), 1, "signalLabel"), 2.0);
    EXPECT_TRUE(model->at("signal1").signal()->equals(before));
    EXPECT_EQ(model->fitdata()->at(11300), model->rawdata()->at(11300));
}

TEST(RunBatchFrame, SelectionRuleAndProgress)
{
    const auto table = [](std::vector<double> marks) {
        return std::optional<frame::DataFrame>(
            frame::DataFrame::fromColumns({{frame::Scalar("marker"), frame::ColumnInput(std::move(marks))}}));
    };
    struct Case {
        qint64 input;
        std::optional<frame::DataFrame> table;
        bool selected;
    };
    const std::vector<Case> cases{{1, std::nullopt, true},   {2, std::nullopt, false},   {2, table({0}), true},
                                  {3, table({0, 1.0}), true}, {3, table({0, 2}), false}, {3, std::nullopt, false},
                                  {0, table({1}), false},     {4, table({1}), false}};
    for (const Case &c : cases)
        EXPECT_EQ(toolwithworker::signalSelected(c.input, c.table), c.selected) << c.input;
    EXPECT_EQ(toolwithworker::loopProgress(3, 4), 75);
    EXPECT_EQ(toolwithworker::loopProgress(2, 3), 66);
    EXPECT_EQ(toolwithworker::loopProgress(0, 0), 0);
}

TEST(ToolboxWorkers, TheModulesOwnExtractionAndCuttingThreads)
{
    std::vector<std::pair<qint64, qint64>> events;
    const std::vector<float> samples = test::plantedSamples(30000, 5000, &events);
    Record parm = analysisRecord("singleStepOriginal");
    parm.insert("data", NumArray(samples.begin(), samples.end()));
    parm.insert("fs", 100000);
    parm.insert("unit", "pA");
    parm.insert("initialTime", 0.0);
    for (bool broken : {false, true}) {
        Record run = parm;
        if (broken)
            run.remove("fluctuation");
        nanoporepanel::WorkerExtraction worker(run);
        std::optional<std::tuple<bool, QString, bool>> got;
        QObject::connect(&worker, &nanoporepanel::WorkerExtraction::_triger, &worker,
                         [&](bool f, const QString &m, std::shared_ptr<const stepreply::AnalysisResult> r) {
                             got = std::make_tuple(f, m, r && r->events == qint64(events.size()));
                         });
        worker.start();
        ASSERT_TRUE(test::waitFor([&] { return bool(got); }));
        worker.wait();
        EXPECT_EQ(std::get<0>(*got), !broken);
        EXPECT_EQ(std::get<2>(*got), !broken);
        if (broken) {
            EXPECT_TRUE(std::get<1>(*got).contains("fluctuation")) << std::get<1>(*got).toStdString();
        }
    }
    Record cut = parm;
    cut.insert("path", QString());
    nanoporepanel::WorkerCutsignal cutter(cut, false);
    EXPECT_EQ(cutter.prepareparm.at("fs").toDouble(), 100000.0);
    std::optional<List> outcome;
    QObject::connect(&cutter, &nanoporepanel::WorkerCutsignal::_triger, &cutter, [&](const List &o) { outcome = o; });
    cutter.start();
    ASSERT_TRUE(test::waitFor([&] { return bool(outcome); }));
    cutter.wait();
    ASSERT_EQ(outcome->size(), 3u);
    EXPECT_TRUE((*outcome)[0].toBool());
    EXPECT_EQ((*outcome)[1].toList().size(), events.size());
    EXPECT_EQ((*outcome)[2].toString(), "Success");
}

} // namespace
} // namespace velmora
