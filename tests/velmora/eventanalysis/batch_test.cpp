// cutsignal, idms, level clustering and the further numeric functions.
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/idms.h"
#include "velmora/widget/daravevevidazod/levelcluster.h"
#include "velmora/widget/daravevevidazod/numeric.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "preprocess_reference.h"
#include "smalltmpfs.h"
#include "synthetic.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

using namespace velmora;
using namespace velmora::stepreply;

namespace {
// The three filter switches are off, so the exact sample ranges and levels expected below are
// those of the planted traces, not of smoothed ones.
Record prepare(bool withFs = true)
{
    Record r{{"waveletChecked", false}, {"filterChecked", false}, {"filterNum", "1k Hz"},
             {"savgolfilterchecked", false}, {"window_length", 11}, {"polyorder", 3}};
    // The cutsignal tests pass the record with an fs, most idms tests without: idms takes the rate
    // as an argument of its own, and a second one in the record is a TypeError.
    if (withFs)
        r.insert("fs", 100000);
    return r;
}
} // namespace

TEST(CutSignal, RangesAndMatFilesReadBackBySciPy)
{
    // Each event is given as start, length and depth: 40 below the baseline of 100 is 60, under
    // the threshold of 80. The first and the last lie within 100 samples of the ends of the trace,
    // so their cuts must be clipped there.
    const auto t = stepreply::test::plantEvents(10000, {{30, 100, 40}, {500, 121, 40}, {9950, 20, 40}}, 100.0, 0.0);
    const Record prep = prepare();
    // With the last argument false the call returns the ranges; with true, further down, the
    // ranges stay empty and the file paths come back instead. Both ends are inclusive: 121 samples
    // from 500 on end at 620.
    const CutResult ranges = cutsignal(QString(), 0.0, t.samples, 80.0, 100.0, 20.0, 100000, false, &prep, false);
    ASSERT_EQ(ranges.signalindex.size(), 3u);
    EXPECT_EQ(ranges.signalindex[1], (std::pair<qint64, qint64>{500, 620}));
    EXPECT_EQ(ranges.signalindex[0], (std::pair<qint64, qint64>{30, 129}));

    velmora::test::TempDir tmp;
    const QString folder = tmp.file("cuts/run");   // created by the cut
    // A file of an earlier run with more events (or the user's own of that name), and
    // another file of the user's: both are left as they are.
    QDir().mkpath(folder);
    velmora::test::writeBytes(folder + "/data7.mat", "old");
    velmora::test::writeBytes(folder + "/notes.txt", "mine");
    // The 5000.0 must leave no mark on the time column checked below, which counts from the first
    // sample of the trace.
    const CutResult files = cutsignal(folder, 5000.0, t.samples, 80.0, 100.0, 20.0, 100000, false, &prep, true);
    EXPECT_TRUE(files.signalindex.empty());
    ASSERT_EQ(files.written.size(), 3);
    EXPECT_TRUE(files.written[2].endsWith("data2.mat"));
    EXPECT_EQ(velmora::test::readBytes(folder + "/data7.mat"), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(folder + "/notes.txt"));
    EXPECT_TRUE(files.message.isEmpty());
    // SciPy serves as an independent reader of the files. Times are rounded to 9 places, while
    // repr holds the currents to their exact values.
    const QString out = velmora::test::runPython(
        "import sys, scipy.io\n"
        "for k in range(3):\n"
        "    m = scipy.io.loadmat(sys.argv[1] + '/data%d.mat' % k)\n"
        "    d = m['d0']\n"
        "    print(sorted(k for k in m if not k.startswith('__')), d.shape, d.dtype, round(d[0,0], 9), round(d[-1,0], 9),"
        " repr(d[0,1]), repr(d[-1,1]))\n",
        {folder});
    const QStringList lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    // A cut takes 100 samples before the event and 99 after its last one, within the trace. Event
    // 500..620 gives 400..719, which is 320 rows, and sample 400 at 100 kHz is 4.0 ms. Event
    // 30..129 would begin at -70 and is clipped to 0; event 9950..9969 would end at 10068 and is
    // clipped to 9999.
    EXPECT_EQ(lines[0].toStdString(), "['d0'] (229, 2) float64 0.0 2.28 100.0 100.0");      // samples 0..228
    EXPECT_EQ(lines[1].toStdString(), "['d0'] (320, 2) float64 4.0 7.19 100.0 100.0");      // samples 400..719
    EXPECT_EQ(lines[2].toStdString(), "['d0'] (150, 2) float64 98.5 99.99 100.0 100.0");    // 9850..9999
}

// A cut that writes nothing (rising events, or no falling candidate) says why and
// leaves every file of the folder as it was: data<k>.mat files there may be the
// user's own, which a cut into the same folder used to delete.
TEST(CutSignal, NothingToCutIsSaidAndTheFolderIsLeftAsItWas)
{
    velmora::test::TempDir tmp;
    const Record prep = prepare();
    const auto t = stepreply::test::plantEvents(3000, {{1000, 100, 40}}, 100.0, 0.0, 0.0, true);
    velmora::test::writeBytes(tmp.file("data0.mat"), "old");
    velmora::test::writeBytes(tmp.file("data12.mat"), "mine");
    // The threshold of 120 lies above the baseline of 100 and is_up is true, so this call takes
    // the path for rising events.
    const CutResult up = cutsignal(tmp.path(), 0.0, t.samples, 120.0, 100.0, 20.0, 100000, true, &prep, true);
    EXPECT_TRUE(up.written.isEmpty());
    EXPECT_FALSE(up.message.isEmpty());
    // A level trace at 100 never falls below 80, which is the other way to end with nothing to
    // cut.
    const CutResult flat =
        cutsignal(tmp.path(), 0.0, std::vector<double>(3000, 100.0), 80.0, 100.0, 20.0, 100000, false, &prep, true);
    EXPECT_TRUE(flat.written.isEmpty());
    EXPECT_FALSE(flat.message.isEmpty());
    EXPECT_EQ(velmora::test::readBytes(tmp.file("data0.mat")), QByteArray("old"));
    EXPECT_EQ(velmora::test::readBytes(tmp.file("data12.mat")), QByteArray("mine"));
    // Bad arguments throw, unlike the two cases above, which return a message: a null record is a
    // TypeError and a rate of 0 a ValueError.
    EXPECT_THROW(cutsignal(tmp.path(), 0.0, t.samples, 80.0, 100.0, 20.0, 100000, false, nullptr), TypeError);
    EXPECT_THROW(cutsignal(tmp.path(), 0.0, t.samples, 80.0, 100.0, 20.0, 0, false, &prep), ValueError);
    // A plain file stands where the folder should be, so the folder cannot be made.
    velmora::test::writeBytes(tmp.file("afile"), "x");
    EXPECT_THROW(cutsignal(tmp.file("afile"), 0.0, t.samples, 120.0, 100.0, 20.0, 100000, false, &prep), IOError);
}

// An event file that does not fit in the folder: the cut fails, and the file of an
// earlier run under that name is there as it was (matio says nothing of the failed
// write, which used to put a file cut short in its place).
TEST(CutSignal, AnEventFileThatDoesNotFitKeepsTheOldOne)
{
    velmora::test::TempDir tmp;
    const QString folder = tmp.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> result = velmora::test::inSmallTmpfs(folder, 256 << 10, [&]() -> QString {
        // The event alone has 40000 rows of two doubles, 640000 bytes of raw data, against 262144
        // bytes in the file system, part of which the old file already takes.
        const auto t = stepreply::test::plantEvents(60000, {{1000, 40000, 40}}, 100.0, 0.0);
        const Record prep = prepare();
        const QByteArray old(64 << 10, 'o');
        velmora::test::writeBytes(folder + "/data0.mat", old);
        // The outcome is returned as text: each way to fail has a message of its own, and the only
        // text that passes is the folder listing with data0.mat alone.
        try {
            const CutResult r = cutsignal(folder, 0.0, t.samples, 80.0, 100.0, 20.0, 100000, false, &prep, true);
            return QStringLiteral("no error: %1 file(s) written").arg(r.written.size());
        } catch (const IOError &) {
        }
        if (velmora::test::readBytes(folder + "/data0.mat") != old) return "the old file changed";
        // Hidden files are listed too, so a partial or temporary file left behind by the failed
        // write would show up, even under a name with a leading dot.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u',');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "data0.mat");
}

TEST(Idms, CleanEventGivesOneStage)
{
    // Baseline 100 (zigzag +-1), a stage at 50 over samples 300..499, back to 100.
    std::vector<double> x(800);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (i >= 300 && i < 500 ? 50.0 : 100.0) + (i % 2 ? 1.0 : -1.0);
    const Record prep = prepare(false);
    // The fluctuation of 20 lies between the zigzag's swing of 2 and the event's step of 50, so
    // only the event may count as a change of level.
    const IdmsResult r = idms(x, Value(20.0), Value(100000), "pA", 4, Value(0), prep);
    ASSERT_EQ(r.result.rows(), 2);
    EXPECT_EQ(r.result.columns().toStringList(), idmsColumns());
    ASSERT_EQ(r.fitdata.size(), x.size());
    const double I0 = r.result.iat(0, 0).toDouble();
    EXPECT_NEAR(I0, 100.0, 0.02);
    EXPECT_NEAR(r.result.iat(1, 1).toDouble(), 50.0, 0.02);
    EXPECT_EQ(r.result.iat(0, 1).toDouble(), r.result.iat(1, 1).toDouble());   // summary Current
    EXPECT_EQ(r.result.iat(0, 2).toDouble(), 1.0);                              // summary I_I0
    // Row 0 is the summary and carries -1 in column 8, where the stages are numbered from 0.
    EXPECT_EQ(r.result.iat(0, 8).toDouble(), -1.0);
    EXPECT_EQ(r.result.iat(1, 8).toDouble(), 0.0);
    EXPECT_EQ(r.result.iat(1, 6).toInt(), 4);                                   // signalLabel
    // At 100 kHz, 200 samples last 2 ms; the tolerance of 0.03 allows the edges to be off by three
    // samples in all.
    EXPECT_NEAR(r.result.iat(1, 5).toDouble(), 2.0, 0.03);                      // 200 samples
    EXPECT_EQ(r.result.iat(0, 5).toDouble(), r.result.iat(1, 5).toDouble());
    EXPECT_NEAR(r.fitdata[400], 50.0, 0.02);
    EXPECT_NEAR(r.fitdata[100], I0, 1e-12);
    EXPECT_NEAR(r.fitdata[700], 100.0, 0.02);
}

TEST(Idms, NoFluctuationMakesEveryInteriorExtremeALevel)
{
    // A zigzag: every interior sample is an extreme; with fluctuation 0 every extreme
    // but the first and last is a level, none thinned or merged: 40 - 2 - 2 levels,
    // the first the baseline and the last no stage.
    std::vector<double> x(40);
    // The slope of 1 per sample makes the steps +3 and -1 in turn, so the direction changes at
    // every interior sample, yet no two samples share a value.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 100.0 + (i % 2 ? 1.0 : -1.0) + double(i);
    // A negative fluctuation must behave exactly as 0 does.
    for (double f : {0.0, -5.0}) {
        const IdmsResult r = idms(x, Value(f), Value(1000), "pA", 0, Value(0), prepare(false));
        EXPECT_EQ(r.result.rows(), 1 + 34);
        EXPECT_EQ(r.fitdata.size(), x.size());
        EXPECT_EQ(r.result.iat(0, 7).toDouble(), 34.0);   // stageCount
        EXPECT_EQ(r.result.iat(1, 5).toDouble(), 1.0);    // one sample of 1 ms per level
    }
}

TEST(Idms, Refusals)
{
    std::vector<double> x(800, 100.0);
    for (std::size_t i = 300; i < 500; ++i)
        x[i] = 50.0;
    const Record prep = prepare(false);
    // The rate must be an integer value: 100000.0 is refused, although it equals the 100000
    // accepted above.
    EXPECT_THROW(idms(x, Value(20.0), Value(100000.0), "pA", 0, Value(0), prep), TypeError);
    EXPECT_THROW(idms(x, Value("a"), Value(100000), "pA", 0, Value(0), prep), TypeError);
    EXPECT_THROW(idms(x, Value(20.0), Value(100000), "pA", 0, Value(0), prepare(true)), TypeError);   // a second fs
    EXPECT_THROW(idms(x, Value(20.0), Value(100000), "pA", 0, Value(0), Record()), TypeError);
    // A flat trace has no turning point at all; this ends in an IndexError, not in an empty
    // result.
    EXPECT_THROW(idms(std::vector<double>(100, 1.0), Value(20.0), Value(100000), "pA", 0, Value(0), prep), IndexError);
    std::vector<double> step(800, 100.0);
    for (std::size_t i = 400; i < 800; ++i)
        step[i] = 50.0;
    // The trace drops at sample 400 and never comes back to its baseline. The check accepts any
    // exception derived from Error.
    step[799] = 50.5;
    EXPECT_THROW(idms(step, Value(20.0), Value(100000), "pA", 0, Value(0), prep), Error);
}

TEST(SignalCluster, LevelsMergedOrderedAndSeeded)
{
    // Two levels (100 and 60) of 300 and 200 samples.
    std::vector<double> rows;
    // The table is flat, row after row, with the time in seconds first and the current second.
    for (int i = 0; i < 500; ++i) {
        rows.push_back(i / 100000.0);
        rows.push_back((i < 300 ? 100.0 : 60.0) + (i % 2 ? 0.5 : -0.5));
    }
    const std::vector<double> before = rows;
    const auto r = signal_cluster(rows, 100000, 2, 51, 5.0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(rows, before);   // the caller's table is not filtered in place
    ASSERT_EQ(r->levels.size(), 2u);
    EXPECT_NEAR(r->levels[0][0], 100.0, 0.6);
    EXPECT_NEAR(r->levels[1][0], 60.0, 0.6);
    // Only the sum of the two durations is fixed: 500 samples at 100 kHz are 5 ms, wherever the
    // border between the levels falls.
    EXPECT_NEAR(r->levels[0][1] + r->levels[1][1], 5.0, 1e-9);
    // Clustering the same table again must give the same labels, so the starting centres may not
    // vary from call to call.
    const auto again = signal_cluster(rows, 100000, 2, 51, 5.0);
    EXPECT_EQ(again->labels, r->labels);
    // A threshold wider than twice the gap merges them: one level and a (0, 0) row.
    const auto merged = signal_cluster(rows, 100000, 2, 51, 100.0);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->levels[1], (std::array<double, 2>{0.0, 0.0}));
    EXPECT_FALSE(signal_cluster(std::vector<double>{0, 1}, 100000, 2, 1).has_value());   // fewer rows than clusters
    // The filter window must be odd: 51 passes and 50 is refused.
    EXPECT_THROW(signal_cluster(rows, 100000, 2, 50), ValueError);
}

TEST(KMeans, EveryLabelIsTheNearestReturnedCentre)
{
    // Overlapping groups, where the last centre step moves a border; the durations of
    // signal_cluster count these labels beside these centres. One iteration (seeds,
    // assignment, one centre step) shows it every time; the defaults on random sets.
    std::mt19937 gen(11);
    // The seed fixes the generator's numbers, but normal_distribution may turn them into different
    // points in another standard library. The check therefore tests a property that holds for any
    // points, not stored labels.
    std::normal_distribution<double> noise(0.0, 1.0);
    const struct {
        int sets, maxIter;
    } cases[] = {{20, 1}, {200, 300}};
    for (const auto &c : cases)
        for (int set = 0; set < c.sets; ++set) {
            // k runs through 2 to 5 and n from 30 up to 199. The points form three groups centred
            // at x = 0, 1 and 2 with a spread of 1, so they overlap heavily.
            const int k = 2 + set % 4;
            const std::size_t n = 30 + std::size_t(set) % 170;
            std::vector<double> rows;
            for (std::size_t i = 0; i < n; ++i)
                rows.insert(rows.end(), {noise(gen) + double(i % 3), noise(gen)});
            const auto fit = kmeans(rows, 2, k, 0, 10, c.maxIter);
            ASSERT_TRUE(fit.has_value());
            for (std::size_t i = 0; i < n; ++i) {
                auto d2 = [&](int j) {
                    const double a = rows[2 * i] - fit->centres[2 * std::size_t(j)];
                    const double b = rows[2 * i + 1] - fit->centres[2 * std::size_t(j) + 1];
                    return a * a + b * b;
                };
                // The comparison allows equality because j also reaches the point's own label, and
                // because two centres may be equally far away.
                for (int j = 0; j < k; ++j)
                    ASSERT_LE(d2(fit->labels[i]), d2(j)) << "max_iter " << c.maxIter << ", set " << set << ", point " << i;
            }
        }
}

TEST(DbscanCluster, DenseGroupsAndNoise)
{
    // The groups alternate in the table, so even rows up to 38 belong to the first and odd rows to
    // the second. Each has 20 points within 0.019, well inside the radius of 0.2; the last point
    // is about 7 away from both and becomes noise, -1.
    std::vector<double> pts;
    for (int i = 0; i < 20; ++i) {
        pts.insert(pts.end(), {0.0 + i * 0.001, 0.0});
        pts.insert(pts.end(), {10.0 + i * 0.001, 10.0});
    }
    pts.insert(pts.end(), {5.0, 5.0});
    const auto l = dbscan_cluster(pts, 2, 0.2, 10);
    EXPECT_EQ(l[0], 0);
    EXPECT_EQ(l[1], 1);
    EXPECT_EQ(l[38], 0);
    EXPECT_EQ(l.back(), -1);
    // Two points cannot reach the minimum of 10 neighbours, so both are noise.
    for (int v : dbscan_cluster(std::vector<double>{1, 2, 3, 4}, 2, 0.2, 10))
        EXPECT_EQ(v, -1);
}

TEST(Numeric, PowersMovingAverageAndNoiseLevel)
{
    // The smallest power of two not below i, and 1 for anything under 1: 8 stays 8, while 9 goes
    // to 16.
    const std::pair<std::int64_t, std::int64_t> next[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {8, 8}, {9, 16}};
    for (auto [i, want] : next)
        EXPECT_EQ(nextpow2(i), want) << i;
    // The largest power of two strictly below i, so 8 gives 4, and 0 where there is none. The last
    // two inputs lie above 2^62, where doubling once more would overflow the 64-bit integer.
    const std::pair<std::int64_t, std::int64_t> pre[] = {{-3, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {8, 4}, {17, 16},
                                                          {(std::int64_t(1) << 62) + 1, std::int64_t(1) << 62},
                                                          {std::numeric_limits<std::int64_t>::max(), std::int64_t(1) << 62}};
    for (auto [i, want] : pre)
        EXPECT_EQ(prepow2(i), want) << i;
    // The window is centred and samples beyond the ends count as 0, while the divisor stays 3: the
    // last value is (6 + 9 + 0) / 3 = 5. An even window of 2 takes the sample and the one before
    // it.
    EXPECT_EQ(moving_average(std::vector<double>{3, 6, 9}, 3), (std::vector<double>{3, 6, 5}));
    EXPECT_EQ(moving_average(std::vector<double>{2, 4, 6}, 2), (std::vector<double>{1, 3, 5}));
    // A width of 2.5 sums two samples but divides by 2.5, giving 2 / 2.5 = 0.8, and 1 / 2.5 = 0.4
    // at the start.
    const auto m = moving_average(std::vector<double>{1, 1, 1, 1}, 2.5);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(m[k], k == 0 ? 0.4 : 0.8, 1e-15);
    // The result is as long as the longer of data and window.
    EXPECT_EQ(moving_average(std::vector<double>{5, 10}, 5).size(), 5u);
    EXPECT_THROW(moving_average(std::vector<double>{1}, 0.5), ValueError);
    const std::vector<double> alt = {0, 1, 0, 1, 0, 1, 0, 1};
    // The mean does not count: 0 and 1 in turn deviate by 0.5 from their mean, and a constant 3
    // gives 0.
    EXPECT_NEAR(rmsPSD(alt, 1000.0), reference::kRmsPsdAlternating, 1e-12);
    EXPECT_NEAR(rmsPSD(alt, 1000.0), 0.5, 1e-12);
    EXPECT_NEAR(rmsPSD(std::vector<double>(1000, 3.0)), 0.0, 1e-12);
    EXPECT_THROW(rmsPSD(std::vector<double>{1, 2}), ValueError);
}

TEST(Numeric, BlocksAndTransitions)
{
    const std::vector<std::pair<double, double>> seg = {{100, 1}, {100, 2}, {40, 3}, {42, 1}, {100, 4}, {60, 2}};
    const auto b = block_per(seg, 80);
    ASSERT_EQ(b.size(), 2u);
    // Neighbouring segments below 80 join into one block: current (40 * 3 + 42 * 1) / 4 = 40.5
    // weighted by duration, duration 4, open level 100, ratio, depth, and start 1 + 2 = 3. The
    // second block starts after 1 + 2 + 3 + 1 + 4 = 11.
    const std::array<double, 6> b0 = {40.5, 4, 100, 0.405, 59.5, 3}, b1 = {60, 2, 100, 0.6, 40, 11};
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(b[0][j], b0[j], 1e-12);
        EXPECT_NEAR(b[1][j], b1[j], 1e-12);
    }
    // Here the segments are not joined: 40, 42 and 60 count separately.
    EXPECT_EQ(blocked_segments(seg, 80).size(), 3u);
    // With the flag set, segments above the threshold form the block: (120 * 1 + 130 * 3) / 4 =
    // 127.5.
    const auto up = block_per({{50, 1}, {120, 1}, {130, 3}, {50, 1}}, 100, true);
    EXPECT_NEAR(up[0][0], 127.5, 1e-12);
    EXPECT_NEAR(up[0][5], 1.0, 1e-12);
    EXPECT_THROW(block_per({{100, 1}}, 80), ValueError);

    std::vector<double> levels = {1, 3, 2};
    // Rows (value): first and last dropped; 2.5 and 2 in stage 1, 1.5 in stage 2, 5 in none.
    const std::vector<double> rows = {9, 2.5, 2, 1.5, 5, 2.5, 9};
    // The levels are sorted downwards in place, so the caller's vector changes. A stage lies
    // between two neighbouring levels, and the 2 on the border belongs to the upper one.
    const MarkovStats s = markovChain(rows, 1, levels);
    EXPECT_EQ(levels, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(s.stageRows[0], (std::vector<double>{2.5, 2, 2.5}));
    EXPECT_EQ(s.stageRows[1], (std::vector<double>{1.5}));
    // Labels 0 0 1 0 0: transitions 0->0, 0->1, 1->0, 0->0.
    EXPECT_EQ(s.count, (std::vector<std::vector<std::int64_t>>{{2, 1}, {1, 0}}));
    // Each row of counts is divided by its own sum: 1 / (2 + 1).
    EXPECT_NEAR(s.probability[0][1], 1.0 / 3.0, 1e-15);
    EXPECT_EQ(s.revel_prob[1][0], 12.0);
}

TEST(RunIdms, FailuresGiveNoResultAndAMessage)
{
    Record parm{{"model", "IDMS"}, {"initialTime", 0.0}, {"data", NumArray{}}, {"stepThrehold", 80.0},
                {"baseLine", 100.0}, {"fluctuation", 20.0}, {"fluctuation2", 20.0}, {"fs", 100000},
                {"end_th", 2.0}, {"base_num", 500}, {"end_num", 50}, {"is_up", false}, {"clusterNum", 2},
                {"kernelSize", 51}, {"sigma", 3}, {"prepareParm", prepare()}, {"timethrehold", 10.0}, {"unit", "pA"}};
    SignalExtraction engine(parm);
    // The float rate and the record with its own fs are both refused by idms with a TypeError
    // above. Here no exception may escape: the failure shows in ok, and both optionals stay empty.
    const IdmsRunResult r = engine.runIDMS(Value(NumArray(500, 1.0)), Value(20.0), Value(100000.0), Value(prepare()));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.result.has_value());
    EXPECT_FALSE(r.htinfo.has_value());
}
