// A recording read back by the raw sample reader, analysed end to end by runanalysis.
#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "synthetic.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::stepreply;

TEST(Recording, RawFileThroughRunanalysis)
{
    const auto planted = stepreply::test::regularEvents(400000, 2000, 4000);
    // The figures after the events are the baseline 120, the noise 1.0 and the drift 2.0. The
    // thresholds below depend on them: "stepThrehold" 100 lies 20 under this baseline.
    const auto t = stepreply::test::plantEvents(400000, planted, 120.0, 1.0, 2.0);
    // The file holds 32-bit floats, so the double trace is narrowed first; the bytes of the
    // doubles would read back as twice as many samples.
    std::vector<float> samples(t.samples.begin(), t.samples.end());
    velmora::test::TempDir dir;
    const QString path = dir.file("trace.dat");
    velmora::test::writeBytes(path, QByteArray(reinterpret_cast<const char *>(samples.data()),
                                               qsizetype(samples.size() * sizeof(float))));
    const auto recording = PureData_io(path, 250000, "pA").read();
    const VlmChannel &channel = (*recording)["sweep0"]["Current"];

    for (const char *model : {"singleStepOriginal", "singleStepReduced"}) {
        // Built anew for each model, since the engine's constructor writes "fs" into the nested
        // prepareParm. The engine goes on using this record, so it must outlive the engine. The
        // channel has to supply its rate as an integer, because the detectors refuse a real one
        // with TypeError.
        Record parm{{"model", model}, {"initialTime", 0.0}, {"data", channel.data().toDoubleVector()},
                    {"stepThrehold", 100.0}, {"baseLine", 120.0}, {"fluctuation", 15.0}, {"fluctuation2", 15.0},
                    {"fs", channel.info().at("fs")}, {"end_th", 2.0}, {"base_num", 500}, {"end_num", 50},
                    {"is_up", false}, {"clusterNum", 2}, {"kernelSize", 51}, {"sigma", 3},
                    {"prepareParm", Record{{"waveletChecked", false}, {"filterChecked", false},
                                           {"filterNum", "5k Hz"}, {"savgolfilterchecked", true},
                                           {"window_length", 11}, {"polyorder", 3}}},
                    {"timethrehold", 10.0}, {"unit", channel.unit()}, {"dataspan", 0}};
        SignalExtraction engine(parm);
        const AnalysisResult r = engine.runanalysis();
        ASSERT_EQ(r.result.rows(), qint64(planted.size())) << model;
        // Row 2 holds the units and column 7 is the charge, so "pC" shows that the "pA" given to
        // the reader came through channel.unit().
        EXPECT_EQ(r.header.iat(2, 7).toText(), "pC");
        for (qint64 k = 0; k < r.result.rows(); ++k) {
            const auto &e = planted[std::size_t(k)];
            // The reduced model gets its depth from the charge, which takes in edge samples, so
            // the tolerance shrinks with length: depth 40 over 400 samples allows 0.5 + 0.3 = 0.8.
            EXPECT_NEAR(r.result.at(k, "DeltaI").toDouble(), e.depth, 0.5 + 3.0 * e.depth / double(e.length)) << k;
            // At 250000 samples a second one millisecond is 250 samples, so 0.03 ms allows 7.5
            // samples.
            EXPECT_NEAR(r.result.at(k, "InitialTime").toDouble(), double(e.start) / 250.0, 0.03) << k;
            // The smoothing (window 11) widens the edges by a few samples each side.
            EXPECT_NEAR(r.result.at(k, "Time").toDouble(), double(e.length) / 250.0, 12.0 / 250.0) << k;
        }
    }
}
