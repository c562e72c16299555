// Every model of the fitting and multi-level detectors on one recording read back by
// the raw sample reader: a float32 trace at 250 kHz with two-level events on a
// drifting, noisy baseline, analysed end to end by runanalysis. Each result table
// must agree with its header and with the planted events.
#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "multilevel_fixtures.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::stepreply;

TEST(RecordingModels, EveryModelGivesAConsistentTable)
{
    constexpr double fs = 250000.0;
    constexpr int events = 12;
    std::vector<fixtures::Step> steps;
    // The three steps of an event add up to zero, so the trace falls from 120 to 90, then to 60,
    // and returns to its baseline. The longest event, k = 11, lasts 850 + 760 = 1610 samples, so
    // it ends well before the next start could come, about 6000 samples on.
    for (int k = 0; k < events; ++k) {
        const double s = 3000.0 + 6000.0 * k + 0.37 * k;
        const double first = 700 + 50 * (k % 4), second = 600 + 80 * (k % 3);
        steps.push_back({s, -30.0, 8e-6});
        steps.push_back({s + first, -30.0, 8e-6});
        steps.push_back({s + first + second, 60.0, 8e-6});
    }
    std::vector<double> x = fixtures::steppedTrace(6000 * events + 4000, fs, 120.0, steps, 1.0, 23);
    // The drift climbs from 0 to just under 2 over the trace and averages about 1, which the
    // baseline check below relies on.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += 2.0 * double(i) / double(x.size());   // drift
    const std::vector<float> samples(x.begin(), x.end());
    velmora::test::TempDir dir;
    const QString path = dir.file("trace.dat");
    velmora::test::writeBytes(path, QByteArray(reinterpret_cast<const char *>(samples.data()),
                                               qsizetype(samples.size() * sizeof(float))));
    // The file holds bare float32 samples, so the rate and unit have to be given here; the
    // analysis parameters take both back from the channel.
    const auto recording = PureData_io(path, 250000, "pA").read();
    const VlmChannel &channel = (*recording)["sweep0"]["Current"];

    struct Model {
        const char *name;
        // With 12 planted events, 3 stands for exactly 36 rows and 1 for 12; with 0 the table only
        // has to be non-empty.
        qint64 rowsPerEvent;   // 0: not tied to the events
        std::size_t columns;
        bool twoLevels = true;   // false: a single-step model, whose levels the events do not have
    };
    for (const Model &m : {Model{"multistepsvlm", 3, 17}, Model{"multistepsadept", 3, 17},
                           Model{"singleStepAdept2", 1, 17, false}, Model{"faradayStep", 1, 17},
                           Model{"extremejump", 0, 17}, Model{"multistepKmeans", 1, 17}, Model{"IDMS", 0, 8}}) {
        SCOPED_TRACE(m.name);
        // The threshold of 105 lies halfway between the baseline of 120 and the first level of 90.
        // The conditioning record carries no fs, because PrepareOptions::fromRecord throws when
        // the rate is given both beside the record and in it.
        Record parm{{"model", m.name}, {"initialTime", 0.0}, {"data", channel.data().toDoubleVector()},
                    {"stepThrehold", 105.0}, {"baseLine", 120.0}, {"fluctuation", 15.0}, {"fluctuation2", 15.0},
                    {"fs", channel.info().at("fs")}, {"end_th", 2.0}, {"base_num", 500}, {"end_num", 50},
                    {"is_up", false}, {"clusterNum", 2}, {"kernelSize", 11}, {"sigma", 4},
                    {"prepareParm", Record{{"waveletChecked", false}, {"filterChecked", false},
                                           {"filterNum", "5k Hz"}, {"savgolfilterchecked", true},
                                           {"window_length", 11}, {"polyorder", 3}}},
                    {"timethrehold", 0.5}, {"unit", channel.unit()}};
        SignalExtraction engine(parm);
        const AnalysisResult r = engine.runanalysis();
        // These are assertions because the loops below index by m.columns and the fit is
        // dereferenced; a failure ends the test for the remaining models too.
        ASSERT_EQ(r.result.columns().size(), m.columns);
        ASSERT_EQ(r.header.columns().size(), m.columns);
        ASSERT_TRUE(r.fitdata);
        EXPECT_EQ(r.fitdata->shape()[0], x.size());
        if (m.rowsPerEvent)
            EXPECT_EQ(r.result.rows(), m.rowsPerEvent * events);
        else
            EXPECT_GT(r.result.rows(), 0);
        for (qint64 k = 0; k < r.result.rows(); ++k)
            for (std::size_t c = 0; c < m.columns; ++c)
                EXPECT_TRUE(std::isfinite(r.result.iat(k, qint64(c)).toDouble())) << k << " " << c;
        if (!r.result.columns().contains(frame::Scalar(QStringLiteral("stageindex"))) ||
            !r.result.columns().contains(frame::Scalar(QStringLiteral("InitialTime"))))
            continue;   // k-means and IDMS tables
        const auto value = [&](qint64 k, const char *name) {
            return r.result.iat(k, r.result.columns().indexOf(frame::Scalar(QString::fromLatin1(name)))).toDouble();
        };
        // Below any valid start, so that the first event passes the strict comparison even at time
        // 0.
        double previous = -1.0;
        for (qint64 k = 0; k < r.result.rows(); ++k) {
            const double start = value(k, "InitialTime");
            if (value(k, "stageindex") < 0) {   // one row of each event
                EXPECT_GT(start, previous);
                previous = start;
                // Also skips the duration check for these rows.
                if (!m.twoLevels)
                    continue;
                // Turns milliseconds back into an event number. Event 2 starts at sample 15000.74,
                // or 60.003 ms, and (15000.74 - 3000) / 6000 = 2.0001 rounds to 2. The 0.37 k
                // offset reaches only 4.07 samples, too little to change the rounding.
                const int event = int(std::lround((start / 1000.0 * fs - 3000.0) / 6000.0));
                // The tolerance of 0.1 ms is 25 samples.
                EXPECT_NEAR(start, (3000.0 + 6000.0 * event + 0.37 * event) / fs * 1000.0, 0.1);
            }
            EXPECT_GT(value(k, "Time"), 0.0);
            if (m.twoLevels) {
                // 121 is the planted 120 plus the mean drift of 1; the margin of 1.5 covers the
                // drift at both ends of the trace.
                EXPECT_NEAR(value(k, "Baseline"), 121.0, 1.5);
            }
        }
    }
}
