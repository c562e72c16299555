// A float32 trace handed to the engine beside its dictionary is read in place and
// gives, for every model and pre-processing, the very bits its samples as doubles
// give: the result table, the fit trace and what the run says, NaN samples included.
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "multilevel_fixtures.h"
#include "stretches.h"
#include "synthetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

// A run's outcome in bits: every cell of the result and the header, the fit trace,
// the counts and notes; or the error it ended with.
struct Outcome {
    QString error;
    std::vector<std::uint64_t> table, fit;
    QStringList labels, header, notes;
    qint64 events = 0;
    SkippedEvents skipped;
    bool operator==(const Outcome &o) const = default;
};

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// later: the engine may leave its fit trace to be made when asked for (the samples
// are then made read-only first).
Outcome outcome(Record &parm, const std::optional<NdArray> &trace, bool later = false)
{
    Outcome o;
    try {
        std::optional<SignalExtraction> engine;
        if (trace) {
            NdArray samples = *trace;
            if (later)
                samples.freeze();
            engine.emplace(parm, samples);
        } else {
            engine.emplace(parm);
        }
        engine->setFitTraceLater(later);
        const AnalysisResult r = engine->runanalysis();
        for (qint64 i = 0; i < r.result.rows(); ++i) {
            o.labels << r.result.index().at(i).repr();
            for (qint64 j = 0; j < r.result.cols(); ++j)
                o.table.push_back(bits(r.result.iat(i, j).toDouble()));
        }
        for (qint64 i = 0; i < r.header.rows(); ++i)
            for (qint64 j = 0; j < r.header.cols(); ++j)
                o.header << r.header.iat(i, j).repr();
        if (const std::optional<NdArray> fit = r.fitTrace())
            for (double v : fit->toDoubleVector())
                o.fit.push_back(bits(v));
        o.events = r.events;
        o.skipped = r.skipped;
        o.notes = r.notes;
    } catch (const Error &e) {
        o.error = e.message();
    }
    return o;
}

// Three falling events of 40 pA on a 100 pA baseline, as float32 samples.
std::vector<float> threeEvents()
{
    const std::vector<double> x =
        test::plantEvents(6000, {{1000, 200, 40}, {2500, 300, 40}, {4000, 100, 40}}, 100.0, 0.5).samples;
    return std::vector<float>(x.begin(), x.end());
}

Record prepare(bool wavelet, bool lowpass, bool savgol)
{
    Record p = fixtures::prepareRecord();
    p.insert("waveletChecked", wavelet);
    p.insert("filterChecked", lowpass);
    p.insert("savgolfilterchecked", savgol);
    p.insert("window_length", 21);
    return p;
}

} // namespace

TEST(FloatSamples, EveryModelGivesTheBitsOfTheSamplesAsDoubles)
{
    struct Stages {
        const char *name;
        Record prepare;
    };
    const std::vector<Stages> stages = {{"none", prepare(false, false, false)},
                                        {"wavelets and Savitzky-Golay", prepare(true, false, true)},
                                        {"low-pass", prepare(false, true, false)}};
    // A NaN inside the second event, and one in the baseline between events.
    const std::vector<std::vector<std::size_t>> nanAt = {{}, {2600}, {2000}};
    int found = 0;
    for (const ModelEntry &model : modelTable())
        for (const Stages &s : stages)
            for (const std::vector<std::size_t> &nans : nanAt) {
                std::vector<float> samples = threeEvents();
                for (std::size_t i : nans)
                    samples[i] = std::numeric_limits<float>::quiet_NaN();
                Record asDoubles = fixtures::engineRecord(model.name, std::vector<double>(samples.begin(), samples.end()));
                asDoubles.insert("prepareParm", s.prepare);
                Record beside = asDoubles;
                beside.remove("data");
                const Outcome want = outcome(asDoubles, std::nullopt);
                const Outcome got = outcome(beside, NdArray::fromVector(samples));
                const std::string what = std::string(model.name) + ", pre-processing " + s.name + ", NaN samples " +
                                         std::to_string(nans.size()) + ": ";
                EXPECT_EQ(got, want) << what << got.error.toStdString();
                // The same in many stretches, and with the fit trace made when asked for.
                const test::SmallStretches small;
                const Outcome stretched = outcome(asDoubles, std::nullopt);
                EXPECT_EQ(stretched, want) << what << "in stretches " << stretched.error.toStdString();
                const Outcome later = outcome(beside, NdArray::fromVector(samples), true);
                EXPECT_EQ(later, want) << what << "made later " << later.error.toStdString();
                found += want.error.isEmpty() && want.events > 0;
            }
    EXPECT_GT(found, 0);   // the comparisons are of runs that found events
}

TEST(FloatSamples, FloatSixtyFourIsReadInPlaceAndOtherTypesAreRefused)
{
    const std::vector<float> f = threeEvents();
    std::vector<double> d(f.begin(), f.end());
    Record asDoubles = fixtures::engineRecord("singleStepOriginal", d);
    Record beside = asDoubles;
    beside.remove("data");
    EXPECT_EQ(outcome(beside, NdArray::fromVector(d)), outcome(asDoubles, std::nullopt));
    EXPECT_THROW(SignalExtraction(beside, NdArray::fromVector(std::vector<std::int16_t>{1, 2, 3})), TypeError);
    EXPECT_THROW(SignalExtraction{beside}, KeyError);   // no trace at all
}

// Events closer together than a fit window's 100 samples before its start (the ADEPT
// windows reach back over the samples the event before clipped), some in two levels,
// on a trace long enough for several stretches and for faradayStep's running sums to
// be summed on from several checkpoints: every model gives, in tiny stretches and with
// its fit trace made later from float32 samples, the bits of one stretch over the
// samples as doubles.
TEST(FloatSamples, CloseEventsInStretchesAndMadeLaterGiveTheSameBits)
{
    std::vector<test::PlantedEvent> planted;
    for (std::int64_t s = 600, k = 0; s + 600 < 30000; ++k) {
        const std::int64_t length = 80 + (k * 53) % 170;
        planted.push_back({s, length, 35.0 + double((k * 7) % 11)});
        if (k % 3 == 1)   // a second, deeper level right after
            planted.push_back({s + length, 60, 55.0});
        s += length + (k % 3 == 1 ? 60 : 0) + 40 + (k * 29) % 90;
    }
    const std::vector<double> x = test::plantEvents(30000, planted, 100.0, 0.5, 1.0, false, 5).samples;
    const std::vector<float> samples(x.begin(), x.end());
    int found = 0;
    for (const ModelEntry &model : modelTable())
        for (const bool smooth : {false, true}) {
            Record asDoubles = fixtures::engineRecord(model.name, std::vector<double>(samples.begin(), samples.end()));
            asDoubles.insert("prepareParm", prepare(smooth, false, smooth));
            Record beside = asDoubles;
            beside.remove("data");
            const Outcome want = outcome(asDoubles, std::nullopt);
            const std::string what = std::string(model.name) + (smooth ? ", smoothed: " : ": ");
            for (const std::size_t stretch : {std::size_t(257), std::size_t(4096)}) {
                const test::SmallStretches small(stretch);
                const Outcome stretched = outcome(beside, NdArray::fromVector(samples));
                EXPECT_EQ(stretched, want) << what << "stretches of " << stretch << " " << stretched.error.toStdString();
                const Outcome later = outcome(beside, NdArray::fromVector(samples), true);
                EXPECT_EQ(later, want) << what << "made later, stretches of " << stretch << " "
                                       << later.error.toStdString();
            }
            found += want.error.isEmpty() && want.events > 10;
        }
    EXPECT_GE(found, 10);   // most models find most of the events
}
