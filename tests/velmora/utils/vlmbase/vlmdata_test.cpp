/*
 * Exercises the sample containers from the inside out: a channel holding an array and its
 * information record, a sweep holding channels by key, and a file object holding sweeps by key.
 * Small builders in unnamed namespaces make the inputs, and the tests read results back as doubles
 * so that one expected list serves several sample types. Much of the checking is about ownership:
 * which operations share samples or records with their source, which replace them, and what is
 * left untouched after a failure. The later tests run the conditioning calls, the baseline
 * estimator and expressions on the same containers and compare them with stored reference values
 * or hand-computed ones.
 */
#include "velmora/utils/vlmbase/vlmdata.h"

#include "core/errors.h"
#include "velmora/apps/preprocessing/baseline.h"
#include "velmora/apps/signalfrequency/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <numeric>

using namespace velmora;

namespace {

// Marks a missing sample in float64 data. NaN compares unequal even to itself, so the tests either
// use std::isnan or compare the samples left after a cut.
const double NaN = std::nan("");

// The default rate of 4 gives a spacing of 0.25, which binary floating point holds exactly, so
// time values can be compared with ==. The offset and the low-pass entry are integers while the
// rate is a double.
Record infoOf(const QString &name, const QString &unit, double fs = 4)
{
    return Record{{QStringLiteral("channelname"), name},
                  {QStringLiteral("unit"), unit},
                  {QStringLiteral("offset"), 0},
                  {QStringLiteral("fs"), fs},
                  {QStringLiteral("lowpassfilter"), 0}};
}

// 0, 1, ..., n-1 as float64 samples: the remaining values tell which positions stayed.
VlmChannel ramp(size_t n, double fs = 4)
{
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), 0.0);
    return VlmChannel(NdArray::fromVector(std::move(v)), infoOf(QStringLiteral("Current"), QStringLiteral("pA"), fs));
}

// Widening to double is exact for the float32 and small integer samples used here, so expected
// lists can be written as doubles whatever the stored type.
std::vector<double> values(const VlmChannel &c) { return c.data().toDoubleVector(); }

// Builds the expected rest of a ramp. Ranges are half-open and must already be clipped, since
// unsigned positions cannot express a negative start: n = 5 without {1, 3} gives 0, 3, 4.
std::vector<double> rangeWithout(size_t n, std::vector<std::pair<size_t, size_t>> gone)
{
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i) {
        // A flag rather than a count, so a position covered by two overlapping ranges is still
        // left out once.
        bool removed = false;
        for (auto [s, e] : gone)
            removed |= i >= s && i < e;
        if (!removed)
            out.push_back(double(i));
    }
    return out;
}

// Inserts in the order given, which the tests on channel order rely on. The key is separate from
// the record's "channelname": a channel may sit under "I" and call itself "Current".
VlmDataSweep sweepOf(const QString &name, std::vector<std::pair<QString, VlmChannel>> channels)
{
    ChannelMap m;
    for (auto &c : channels)
        m.insert(c.first, c.second);
    return VlmDataSweep(std::move(m), name);
}

} // namespace

// ---- channel -------------------------------------------------------------------------

TEST(VlmChannel, InformationReadsNameTheMissingKey)
{
    Record tdms{{QStringLiteral("channelname"), QStringLiteral("I")},
                {QStringLiteral("unit"), QStringLiteral("nA")},
                {QStringLiteral("offset"), 0},
                {QStringLiteral("fs"), 250000},
                {QStringLiteral("wf_increment"), 4e-6}};
    VlmChannel c(NdArray::fromVector<float>({1, 2}), tdms);
    EXPECT_EQ(c.chname(), QStringLiteral("I"));
    EXPECT_EQ(c.unit(), QStringLiteral("nA"));
    EXPECT_EQ(c.offset(), Value(0));
    EXPECT_EQ(c.fs(), 250000.0);
    EXPECT_TRUE(c.lowpassfilter().isNull());   // no such key: no failure

    // Each round takes one key out of a new copy of the record. Building the channel must succeed;
    // the failure belongs to the accessor that needs the key.
    for (const char *key : {"channelname", "unit", "offset", "fs"}) {
        Record r = tdms;
        r.remove(QString::fromLatin1(key));
        VlmChannel missing(NdArray::fromVector<float>({1}), r);
        try {
            // The rate is reached through the time axis here, so the error has to name "fs" even
            // when the caller asked for timeseq() and not for fs().
            if (QLatin1String(key) == QLatin1String("channelname")) missing.chname();
            else if (QLatin1String(key) == QLatin1String("unit")) missing.unit();
            else if (QLatin1String(key) == QLatin1String("offset")) missing.offset();
            else missing.timeseq();
            // Reached when the accessor returned normally. A plain EXPECT_THROW would not give
            // access to the message, which has to contain the key.
            ADD_FAILURE() << key << " did not fail";
        } catch (const KeyError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(key))) << e.message().toStdString();
        }
    }
    // The key is present but holds text, which is a TypeError and not the KeyError of a missing
    // key.
    Record textRate = tdms;
    textRate.insert(QStringLiteral("fs"), QStringLiteral("fast"));
    EXPECT_THROW(VlmChannel(NdArray(), textRate).fs(), TypeError);
}

TEST(VlmChannel, RecordIsSharedNotCopied)
{
    // Built from a shared pointer, the channel and the caller look at one record. The test changes
    // it from both sides: the new unit is seen through the channel, and the comment added through
    // the channel is seen in the caller's record.
    auto record = std::make_shared<Record>(infoOf(QStringLiteral("Current"), QStringLiteral("pA")));
    VlmChannel c(NdArray::fromVector<float>({1, 2, 3}), record);
    record->insert(QStringLiteral("unit"), QStringLiteral("nA"));
    EXPECT_EQ(c.unit(), QStringLiteral("nA"));
    c.info().insert(QStringLiteral("comment"), QStringLiteral("x"));
    EXPECT_TRUE(record->contains(QStringLiteral("comment")));
}

TEST(VlmChannel, TimeAxis)
{
    EXPECT_TRUE(ramp(0).timeseq().empty());
    // One sample has no spacing to its neighbour, so a formula dividing by n - 1 would fail here;
    // the axis is simply 0.
    EXPECT_EQ(ramp(1).timeseq(), std::vector<double>{0.0});
    EXPECT_EQ(ramp(5, 4).timeseq(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));
    // Reference: numpy.linspace(0, 6/7, 7).
    EXPECT_EQ(ramp(7, 7).timeseq(), (std::vector<double>{0.0, 0.14285714285714285, 0.2857142857142857,
                                                         0.42857142857142855, 0.5714285714285714,
                                                         0.7142857142857142, 0.8571428571428571}));
    // Compared with ==, not within a tolerance: the last time must be the very double (n - 1) /
    // fs. Adding up 1 / fs step by step would drift, for instance at 3 Hz, where the step has no
    // exact binary form.
    for (size_t n : {2, 3, 10, 999, 1000, 12345})
        for (double fs : {3.0, 7.0, 250000.0, 1e-3})
            EXPECT_EQ(ramp(n, fs).timeseq().back(), double(n - 1) / fs) << n << " " << fs;

    // The "offset" entry does not shift the axis: with 12.5 in the record the times still start at
    // 0.
    VlmChannel shifted = ramp(5, 4);
    shifted.info().insert(QStringLiteral("offset"), 12.5);
    EXPECT_EQ(shifted.timeseq(), ramp(5, 4).timeseq());
    // A rate of zero leaves no finite spacing and is refused, not turned into infinities.
    EXPECT_THROW(ramp(5, 0).timeseq(), ValueError);

    // The axis follows a new sample array at once.
    VlmChannel c = ramp(100);
    c.setData(NdArray::fromVector<float>({1, 2, 3}));
    EXPECT_EQ(c.size(), 3);
    EXPECT_EQ(c.timeseq().size(), 3u);
}

TEST(VlmChannel, Statistics)
{
    VlmChannel two(NdArray::fromVector<double>({1, 3}), infoOf("a", "b"));
    // The divisor is n, not n - 1: the deviations from the mean 2 are -1 and 1, their squares
    // average to 1, and the root is 1. Dividing by n - 1 would give 1.414.
    EXPECT_EQ(two.std(), 1.0);
    EXPECT_EQ(two.mean(), 2.0);
    EXPECT_EQ(two.max(), 3.0);
    EXPECT_EQ(two.min(), 1.0);
    // One NaN makes all four results NaN. A maximum found by plain comparisons could pass over it,
    // since comparisons with NaN are false.
    VlmChannel nan(NdArray::fromVector<float>({1, NAN, 2}), infoOf("a", "b"));
    EXPECT_TRUE(std::isnan(nan.max()) && std::isnan(nan.min()) && std::isnan(nan.mean()) && std::isnan(nan.std()));
    // Without samples there is no extreme value to return, so max and min throw, while the mean
    // comes back as NaN.
    VlmChannel empty(NdArray::fromVector<float>({}), infoOf("a", "b"));
    EXPECT_THROW(empty.max(), ValueError);
    EXPECT_THROW(empty.min(), ValueError);
    EXPECT_TRUE(std::isnan(empty.mean()));

    // Float32 takes 4 bytes a sample, hence 4,000,000 bytes for a million samples; the record is
    // not counted.
    VlmChannel million(NdArray(DType::Float32, {1000000}), infoOf("a", "b"));
    EXPECT_EQ(million.memusage(), 4000000);
}

TEST(VlmChannel, Texts)
{
    Record r{{QStringLiteral("channelname"), QStringLiteral("Current")},
             {QStringLiteral("unit"), QStringLiteral("pA")},
             {QStringLiteral("fs"), 100000.0},
             {QStringLiteral("gain"), 2.5},
             {QStringLiteral("count"), 7},
             {QStringLiteral("flags"), List{1, QStringLiteral("x")}}};
    VlmChannel c(NdArray::fromVector<double>({0.125, 2.675, -0.004, 12.5}), r);
    // Floats keep a decimal part (100000.0) and integers do not (7). Text stands bare as an entry
    // of its own but quoted inside a list. No line break follows the last entry.
    EXPECT_EQ(c.info_totext(), QStringLiteral("channelname : Current\nunit : pA\nfs : 100000.0\ngain : 2.5\n"
                                              "count : 7\nflags : [1, 'x']"));
    EXPECT_EQ(VlmChannel(NdArray(), Record{}).info_totext(), QString());

    // 0.125 is an exact tie in binary and goes to the even digit, 0.12. The double nearest 2.675
    // lies just below it, so it prints as 2.67, and -0.004 keeps its sign after rounding to zero.
    EXPECT_EQ(c.valuestr(0), QStringLiteral("Current: 0.12 pA"));
    EXPECT_EQ(c.valuestr(1), QStringLiteral("Current: 2.67 pA"));
    EXPECT_EQ(c.valuestr(2), QStringLiteral("Current: -0.00 pA"));
    // Negative positions count from the end, so four samples accept -4 to 3; 4 and -5 are the
    // first values outside on either side.
    EXPECT_EQ(c.valuestr(-1), QStringLiteral("Current: 12.50 pA"));
    EXPECT_THROW(c.valuestr(4), IndexError);
    EXPECT_THROW(c.valuestr(-5), IndexError);
    // The float32 samples as they are stored (Python: "{:.2f}".format(numpy.float32(x))).
    VlmChannel f32(NdArray::fromVector<float>({2.675f, 0.125f, 1e10f}), r);
    EXPECT_EQ(f32.valuestr(0), QStringLiteral("Current: 2.67 pA"));
    EXPECT_EQ(f32.valuestr(1), QStringLiteral("Current: 0.12 pA"));
    // float32 holds 1e10 exactly (9765625 * 1024), so no stray digits appear in the long form.
    EXPECT_EQ(f32.valuestr(2), QStringLiteral("Current: 10000000000.00 pA"));
}

TEST(VlmChannel, DropRanges)
{
    // The ranges are signed because callers may pass negative positions; the expected gaps are the
    // same ranges after clipping to the 100 samples. The flag picks between the one-range call and
    // the list call.
    struct Case {
        const char *what;
        std::vector<std::pair<qint64, qint64>> ranges;
        bool many;
        std::vector<std::pair<size_t, size_t>> gone;
    };
    // With 100 samples, {-10, 1000} resolves to 90 up to 100: the negative start counts from the
    // end and the far end is clipped. {50, 20} neither wraps round nor gets swapped.
    const Case cases[] = {
        {"one range", {{10, 20}}, false, {{10, 20}}},
        {"negative start, end past the end", {{-10, 1000}}, false, {{90, 100}}},
        {"start after end marks nothing", {{50, 20}}, false, {}},
        {"overlapping", {{0, 10}, {5, 15}}, true, {{0, 15}}},
        {"any order", {{60, 70}, {10, 20}}, true, {{10, 20}, {60, 70}}},
        {"repeated", {{30, 40}, {30, 40}}, true, {{30, 40}}},
        {"none", {}, true, {}},
    };
    for (const Case &c : cases) {
        VlmChannel ch = ramp(100);
        if (c.many)
            ch.dropmanydata(c.ranges);
        else
            ch.dropdata(c.ranges[0].first, c.ranges[0].second);
        EXPECT_EQ(values(ch), rangeWithout(100, c.gone)) << c.what;
    }

    // The former sample 20 moves to position 10 and earlier in time.
    VlmChannel ch = ramp(100, 4);
    ch.dropdata(10, 20);
    EXPECT_EQ(ch.size(), 90);
    EXPECT_EQ(ch.data().at(10), 20.0);
    // The axis is derived from the position alone, so the cut leaves no hole in time: the sample
    // formerly at 5.0 s is now at 2.5 s.
    EXPECT_EQ(ch.timeseq()[10], 10.0 / 4);
}

TEST(VlmChannel, DropRemovesMissingSamplesAlreadyThere)
{
    VlmChannel ch(NdArray::fromVector<float>({0, NAN, 2, 3, NAN}), infoOf("a", "b"));
    // This range marks nothing, yet the two NaN samples go: the cut takes out whatever is NaN,
    // whether this call marked it or it was there before. A caller cannot keep old gaps through a
    // drop.
    ch.dropdata(50, 20);
    EXPECT_EQ(values(ch), (std::vector<double>{0, 2, 3}));
    // The removal does not widen float32 samples to double.
    EXPECT_EQ(ch.data().dtype(), DType::Float32);
    VlmChannel again(NdArray::fromVector<double>({NaN, 1}), infoOf("a", "b"));
    // An empty list still runs the removal step, so it can be used to clear gaps without naming a
    // range.
    again.dropmanydata({});
    EXPECT_EQ(values(again), std::vector<double>{1});
}

TEST(VlmChannel, DropOnSamplesThatCannotHoldNaNChangesNothing)
{
    VlmChannel ints(NdArray::fromVector<int16_t>({1, 2, 3, 4}), infoOf("a", "b"));
    // Copying the array object keeps the same storage, which makes the later check stronger: the
    // channel must still hold that storage, not an equal replacement.
    const NdArray before = ints.data();
    EXPECT_THROW(ints.dropdata(0, 2), ValueError);
    // A range that would mark nothing is refused too, so the outcome of the one-range call depends
    // on the sample type and not on the bounds.
    EXPECT_THROW(ints.dropdata(3, 1), ValueError);
    EXPECT_THROW(ints.dropmanydata({{0, 1}}), ValueError);
    EXPECT_TRUE(ints.data().sharesStorageWith(before));
    EXPECT_EQ(ints.size(), 4);
    ints.dropmanydata({});   // nothing to mark: kept as it is
    EXPECT_EQ(values(ints), (std::vector<double>{1, 2, 3, 4}));
}

TEST(VlmChannel, DropNeverWritesIntoTheOldSamples)
{
    // A read-only mapping (the raw reader's) is read, never written; the channel ends
    // with samples of its own.
    auto file = std::make_shared<std::vector<float>>(std::vector<float>{0, 1, 2, 3, 4, 5});
    // The view stands directly on the vector's memory, and the test keeps its own handle on that
    // vector to compare the contents after the cut.
    NdArray mapped = NdArray::readOnlyView(file, file->data(), DType::Float32, {6});
    VlmChannel ch(mapped, infoOf("a", "b"));
    ch.dropdata(1, 3);
    EXPECT_EQ(values(ch), (std::vector<double>{0, 3, 4, 5}));
    // The channel has moved to a writable array of its own, so later edits of its samples are
    // possible although it began on a read-only one.
    EXPECT_FALSE(ch.data().isReadOnly());
    EXPECT_EQ(*file, (std::vector<float>{0, 1, 2, 3, 4, 5}));

    // A channel cut from another one by a range: the source keeps its samples.
    VlmChannel source = ramp(100);
    // A range of step 1 is a view into the source's storage. Marking the cut with NaN in place
    // would therefore damage samples 10 to 14 of the source.
    VlmChannel part = source[PySlice{10, 20}];
    part.dropdata(0, 5);
    EXPECT_EQ(part.size(), 5);
    EXPECT_EQ(values(source), rangeWithout(100, {}));
}

TEST(VlmChannel, ItemAccess)
{
    VlmChannel source = ramp(100);
    VlmChannel part = source[PySlice{10, 20}];
    EXPECT_EQ(part.size(), 10);
    // The pointers are equal, not just the contents: changing the unit on the part changes it on
    // the source as well. deepcopy() is the way to separate them.
    EXPECT_EQ(part.sharedinfo(), source.sharedinfo());
    // The part begins at sample 10 of its source, but its own axis starts again at 0; the original
    // time is not carried along.
    EXPECT_EQ(part.timeseq().front(), 0.0);
    part.data().mutableData<double>()[0] = -1;   // a view: the source sees it
    // From here on sample 10 of the source is -1. The expected lists further down avoid that
    // position.
    EXPECT_EQ(source.data().at(10), -1.0);

    // An empty second field means up to the end, so -3 gives the last three samples.
    EXPECT_EQ(values(source[PySlice{-3, {}}]), (std::vector<double>{97, 98, 99}));
    // A slice beyond the end is empty and not an error, in contrast to take(), where a single
    // position beyond the end throws.
    EXPECT_EQ((source[PySlice{200, 300}].size()), 0);
    // A step other than 1 yields separate storage, so writing into the result leaves the source
    // alone.
    VlmChannel stepped = source[PySlice{0, 10, 3}];
    EXPECT_EQ(values(stepped), (std::vector<double>{0, 3, 6, 9}));
    stepped.data().mutableData<double>()[1] = 1000;   // a copy
    EXPECT_EQ(source.data().at(3), 3.0);
    // With a negative step an open end runs down to and including the first sample: 4, 2, 0.
    EXPECT_EQ(values(source[PySlice{4, {}, -2}]), (std::vector<double>{4, 2, 0}));

    // Positions may repeat, come in any order and count from the end; the result follows the list
    // and not the source's order.
    EXPECT_EQ(values(source.take({1, -1, 1})), (std::vector<double>{1, 99, 1}));
    EXPECT_THROW(source.take({100}), IndexError);
    std::vector<bool> mask(100, false);
    mask[5] = mask[7] = true;
    EXPECT_EQ(values(source.compress(mask)), (std::vector<double>{5, 7}));
    // A mask must be as long as the channel. Two flags for 100 samples are refused and not padded.
    EXPECT_THROW(source.compress({true, false}), IndexError);
}

TEST(VlmChannel, DeepcopySharesNothing)
{
    VlmChannel c = ramp(10);
    VlmChannel copy = c.deepcopy();
    // Samples and record are both changed on the copy, because an ordinary cut shares the one and
    // the other.
    copy.data().mutableData<double>()[0] = 5;
    copy.info().insert(QStringLiteral("unit"), QStringLiteral("nA"));
    EXPECT_EQ(c.data().at(0), 0.0);
    EXPECT_EQ(c.unit(), QStringLiteral("pA"));
}

// ---- sweep ---------------------------------------------------------------------------

TEST(VlmDataSweep, WithoutChannels)
{
    VlmDataSweep s(ChannelMap{}, QStringLiteral("sweep0"));
    EXPECT_TRUE(s.channels().isEmpty());
    EXPECT_EQ(s.chcounts(), 0);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.memusage(), 0);
    // Position 3 is not out of range here: with no channel there is nothing to index, and the text
    // is empty.
    EXPECT_EQ(s.valuestrs(3), QString());
    // Both drops loop over nothing and return quietly, even though the ranges fit no sample.
    s.dropdata(0, 10);
    s.dropmanydata({{0, 1}});
    // The rate comes from the first channel by position, hence an IndexError; access by key gives
    // a KeyError.
    EXPECT_THROW(s.fs(), IndexError);
    EXPECT_THROW(s[QStringLiteral("Current")], KeyError);
}

TEST(VlmDataSweep, ChannelsInOrder)
{
    // Position 7 is the only one with non-zero values, so the text shows that both channels were
    // read at the position asked for.
    std::vector<double> cur(10, 0), vol(10, 0);
    cur[7] = 12.5;
    vol[7] = 100;
    VlmDataSweep s = sweepOf(QStringLiteral("sweep0"),
                             {{QStringLiteral("I"), VlmChannel(NdArray::fromVector(cur), infoOf("Current", "pA", 5000))},
                              {QStringLiteral("V"), VlmChannel(NdArray::fromVector(vol), infoOf("Voltage", "mV", 10))}});
    EXPECT_EQ(s.channels(), (QStringList{"I", "V"}));
    // The parts follow the channel order and are joined by one space, with none at the end.
    EXPECT_EQ(s.valuestrs(7), QStringLiteral("Current: 12.50 pA Voltage: 100.00 mV"));
    EXPECT_THROW(s.valuestrs(10), IndexError);
    EXPECT_EQ(s.fs(), 5000.0);   // the first channel's rate
    // Two channels of 10 doubles: 2 * 10 * 8 bytes.
    EXPECT_EQ(s.memusage(), 160);
    // The stored channel itself.
    s[QStringLiteral("I")].setData(NdArray::fromVector<float>({1}));
    EXPECT_EQ(s[QStringLiteral("I")].size(), 1);
    s.setSweepname(QStringLiteral("renamed"));
    EXPECT_EQ(s.sweepname(), QStringLiteral("renamed"));
}

TEST(VlmDataSweep, DropReachesEveryChannelAndStopsAtAFailure)
{
    VlmDataSweep s = sweepOf(QStringLiteral("sweep0"),
                             {{QStringLiteral("a"), ramp(20)},
                              {QStringLiteral("b"), VlmChannel(NdArray::fromVector<int32_t>(std::vector<int32_t>(20)),
                                                               infoOf("b", "x"))},
                              {QStringLiteral("c"), ramp(20)}});
    // dropdata() works through the channels in order without checking them first, so the integer
    // channel in the middle stops it halfway and the sweep is left with unequal lengths. Callers
    // that catch the error must expect this state.
    EXPECT_THROW(s.dropdata(0, 5), ValueError);
    EXPECT_EQ(s[QStringLiteral("a")].size(), 15);   // changed before the failure
    EXPECT_EQ(s[QStringLiteral("b")].size(), 20);
    EXPECT_EQ(s[QStringLiteral("c")].size(), 20);   // not reached

    VlmDataSweep ok = sweepOf(QStringLiteral("sweep0"), {{QStringLiteral("a"), ramp(20)}, {QStringLiteral("c"), ramp(30)}});
    // Channels of unequal length are accepted and the ranges are clipped to each: 20 samples lose
    // positions 0 and 1, while 30 lose those and 25 to 29, leaving 23.
    ok.dropmanydata({{0, 2}, {25, 40}});
    EXPECT_EQ(ok[QStringLiteral("a")].size(), 18);
    EXPECT_EQ(ok[QStringLiteral("c")].size(), 23);
}

// The sweep-wide list cut uses one common set of positions. If each channel removed just its own
// NaN samples, equal positions would no longer mean equal times.
TEST(VlmDataSweep, DroppingRangesKeepsTheChannelsAlignedInTime)
{
    // "a" has a gap (NaN) at 3 and 7, "b" at 7, "n" holds whole numbers and none.
    std::vector<double> a = {0, 1, 2, NaN, 4, 5, 6, NaN, 8, 9};
    std::vector<float> b = {10, 11, 12, 13, 14, 15, 16, NAN, 18, 19};
    std::vector<int32_t> n = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    // Each call builds a new sweep from copies of the three vectors, so one case cannot affect the
    // next.
    auto sweep = [&] {
        return sweepOf(QStringLiteral("sweep0"),
                       {{QStringLiteral("a"), VlmChannel(NdArray::fromVector(a), infoOf("a", "pA"))},
                        {QStringLiteral("b"), VlmChannel(NdArray::fromVector(b), infoOf("b", "mV"))},
                        {QStringLiteral("n"), VlmChannel(NdArray::fromVector(n), infoOf("n", "x"))}});
    };
    struct Case {
        const char *what;
        std::vector<std::pair<qint64, qint64>> ranges;
        std::vector<double> a, b;
    };
    // Position 3 is missing in "a" alone, yet 13 goes from "b" and 23 from "n" with it; position 7
    // is missing in two channels and goes once.
    const std::vector<Case> cases{
        // A position that one channel lacks goes from all of them.
        {"no range", {}, {0, 1, 2, 4, 5, 6, 8, 9}, {10, 11, 12, 14, 15, 16, 18, 19}},
    };
    for (const Case &c : cases) {
        VlmDataSweep s = sweep();
        s.dropmanydata(c.ranges);
        EXPECT_EQ(values(s[QStringLiteral("a")]), c.a) << c.what;
        EXPECT_EQ(values(s[QStringLiteral("b")]), c.b) << c.what;
        // At each position "n" holds the value of "b" plus 10, so its expected rest follows from
        // the list for "b".
        std::vector<double> left;
        for (double v : c.b) left.push_back(v + 10);
        EXPECT_EQ(values(s[QStringLiteral("n")]), left) << c.what;
        // Gaps can be cut from whole numbers because taking positions out needs no NaN in them, so
        // the type stays Int32.
        EXPECT_EQ(s[QStringLiteral("n")].data().dtype(), DType::Int32) << c.what;
    }

    // Ranges cannot be marked in the whole numbers: refused before any channel changes.
    VlmDataSweep s = sweep();
    // Unlike the one-range call on a sweep, the list call fails as a whole: "a" and "b" could have
    // taken the marks but keep all 10 samples, old gaps included.
    EXPECT_THROW(s.dropmanydata({{0, 2}}), ValueError);
    for (const char *name : {"a", "b", "n"})
        EXPECT_EQ(s[QString::fromLatin1(name)].size(), 10) << name;

    // Without the whole numbers, ranges and gaps go together, positions counted before the cut.
    struct RangeCase {
        std::vector<std::pair<qint64, qint64>> ranges;
        std::vector<double> a, b;
    };
    // For {4, 6} and {5, 9} the union is 4 to 8; the gap at 3 goes as well and the one at 7 is
    // already inside, leaving 0, 1, 2, 9. {8, 100} is clipped to positions 8 and 9.
    const std::vector<RangeCase> rangeCases{
        {{{0, 2}}, {2, 4, 5, 6, 8, 9}, {12, 14, 15, 16, 18, 19}},
        {{{4, 6}, {5, 9}}, {0, 1, 2, 9}, {10, 11, 12, 19}},
        {{{8, 100}}, {0, 1, 2, 4, 5, 6}, {10, 11, 12, 14, 15, 16}},
    };
    for (const RangeCase &c : rangeCases) {
        VlmDataSweep two = sweepOf(QStringLiteral("sweep0"),
                                   {{QStringLiteral("a"), VlmChannel(NdArray::fromVector(a), infoOf("a", "pA"))},
                                    {QStringLiteral("b"), VlmChannel(NdArray::fromVector(b), infoOf("b", "mV"))}});
        two.dropmanydata(c.ranges);
        EXPECT_EQ(values(two[QStringLiteral("a")]), c.a);
        EXPECT_EQ(values(two[QStringLiteral("b")]), c.b);
        EXPECT_EQ(two[QStringLiteral("b")].data().dtype(), DType::Float32);
    }
}

// ---- sampled-signal file -------------------------------------------------------------

TEST(VlmSamData, NewFile)
{
    VlmSamData d;
    EXPECT_TRUE(d.sweeps().isEmpty());
    EXPECT_EQ(d.sweepcounts(), 0);
    EXPECT_TRUE(d.fileinfo().empty());
    EXPECT_EQ(d.fileinfo_totext(), QString());
    EXPECT_EQ(d.memusage(), QStringLiteral("0 B"));
    EXPECT_EQ(d.vlmtype(), QStringLiteral("sampleData"));
    EXPECT_FALSE(d.viewed());
    // A new file object has no name, and asking for it is a KeyError that names the entry, not an
    // empty value.
    try {
        d.filename();
        ADD_FAILURE();
    } catch (const KeyError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("filename")));
    }
}

TEST(VlmSamData, FileInformationMerges)
{
    // Calling fileinfo with a record merges it into the one held; calling it without arguments
    // gives access to that record.
    VlmSamData d;
    d.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("x.dat")}});
    d.fileinfo(Record{{QStringLiteral("filedate"), 7}});
    EXPECT_EQ(d.fileinfo().keys(), (QStringList{"filename", "filedate"}));
    // The file text puts no spaces around the colon, whereas the channel text writes " : ".
    EXPECT_EQ(d.fileinfo_totext(), QStringLiteral("filename:x.dat\nfiledate:7"));
    d.fileinfo(Record{{QStringLiteral("gain"), 2.5}, {QStringLiteral("filename"), QStringLiteral("y.dat")},
                         {QStringLiteral("rate"), 100000.0}});
    // A replaced entry keeps its place: "filename" gets a new value but stays first, and the new
    // keys follow in the order given.
    EXPECT_EQ(d.fileinfo().keys(), (QStringList{"filename", "filedate", "gain", "rate"}));
    EXPECT_EQ(d.fileinfo_totext(), QStringLiteral("filename:y.dat\nfiledate:7\ngain:2.5\nrate:100000.0"));
    d.fileinfo().insert(QStringLiteral("filename"), QStringLiteral("z.dat"));   // the record itself
    EXPECT_EQ(d.filename(), Value(QStringLiteral("z.dat")));
}

TEST(VlmSamData, SweepsAndMemory)
{
    VlmSamData d;
    // 128 doubles here and one in the next sweep make 1032 bytes; divided by 1024 that is 1.0078,
    // shown with two decimals.
    d.insert(QStringLiteral("sweep0"), sweepOf(QStringLiteral("sweep0"), {{QStringLiteral("I"), ramp(128)}}));
    d.insert(QStringLiteral("sweep1"), sweepOf(QStringLiteral("sweep1"), {{QStringLiteral("I"), ramp(1)}}));
    EXPECT_EQ(d.memusage(), QStringLiteral("1.01 KB"));   // 1032 bytes
    d.remove(QStringLiteral("sweep0"));
    // Removing a key and inserting it again puts it at the end, so sweep0 now comes after sweep1.
    d.insert(QStringLiteral("sweep0"), sweepOf(QStringLiteral("sweep0"), {}));
    EXPECT_EQ(d.sweeps(), (QStringList{"sweep1", "sweep0"}));
    EXPECT_EQ(d.sweepcounts(), 2);
    // Renaming a sweep leaves the key under which the file holds it.
    d[QStringLiteral("sweep1")].setSweepname(QStringLiteral("other"));
    EXPECT_EQ(d.sweeps(), (QStringList{"sweep1", "sweep0"}));
    // One double is left, as the new sweep0 has no channels. Below 1 KB the size is written as
    // whole bytes.
    EXPECT_EQ(d.memusage(), QStringLiteral("8 B"));
}

TEST(VlmSamData, DeepcopySharesNoSamplesAndCarriesTheViewRecord)
{
    VlmSamData d;
    d.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("x.dat")}});
    d.insert(QStringLiteral("sweep0"), sweepOf(QStringLiteral("sweep0"), {{QStringLiteral("I"), ramp(4)}}));
    d.appendlog(QStringLiteral("note"));
    // Stands in for a window. The copy receives the same pointer, not a window of its own.
    QObject window;
    d.setWidget(&window);
    VlmSamData copy = d.deepcopy();
    // Samples, channel record and file record are each changed on the copy, one write for each
    // level that could still be shared.
    copy[QStringLiteral("sweep0")][QStringLiteral("I")].data().mutableData<double>()[0] = 9;
    copy[QStringLiteral("sweep0")][QStringLiteral("I")].info().insert(QStringLiteral("unit"), QStringLiteral("nA"));
    copy.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("y.dat")}});
    EXPECT_EQ(d[QStringLiteral("sweep0")][QStringLiteral("I")].data().at(0), 0.0);
    EXPECT_EQ(d[QStringLiteral("sweep0")][QStringLiteral("I")].unit(), QStringLiteral("pA"));
    EXPECT_EQ(d.filename(), Value(QStringLiteral("x.dat")));
    EXPECT_EQ(copy.vlmlog, d.vlmlog);
    EXPECT_EQ(copy.widget(), &window);
    // Copies through the base-class pointer type; the type name and the 32 bytes (4 doubles) show
    // that the whole object came along.
    std::unique_ptr<VlmDataItem> clone = d.clone();
    EXPECT_EQ(clone->vlmtype(), QStringLiteral("sampleData"));
    EXPECT_EQ(clone->memusage(), QStringLiteral("32 B"));
}

// ---- joining sweeps ------------------------------------------------------------------

namespace {

// A constant per sweep makes the origin of each joined sample readable from its value. The
// conversion happens after filling, so the same call serves all sample types.
VlmChannel filled(size_t n, double value, const Record &info, DType type = DType::Float64)
{
    return VlmChannel(NdArray::fromVector(std::vector<double>(n, value)).astype(type), info);
}

} // namespace

TEST(VlmSamData, ConcatsweepJoinsChannelByChannel)
{
    VlmSamData d;
    // This record has one entry too many and lacks the low-pass entry, to show that the joined
    // record has a fixed set of keys, with null where the first sweep had nothing.
    Record i0 = infoOf("Current", "pA", 1000);
    i0.insert(QStringLiteral("wf_increment"), 0.001);
    i0.remove(QStringLiteral("lowpassfilter"));
    d.insert(QStringLiteral("s0"), sweepOf(QStringLiteral("s0"), {{QStringLiteral("I"), filled(1000, 1, i0)},
                                                                  {QStringLiteral("V"), filled(1000, 2, infoOf("V", "mV"))}}));
    // "I" has another unit and rate here, which must lose against the first sweep. "T" stands
    // between "I" and "V" but is new, so it comes last in the joined order.
    d.insert(QStringLiteral("s1"), sweepOf(QStringLiteral("s1"), {{QStringLiteral("I"), filled(1000, 3, infoOf("Current", "nA", 20))},
                                                                  {QStringLiteral("T"), filled(10, 4, infoOf("T", "K"))},
                                                                  {QStringLiteral("V"), filled(1000, 5, infoOf("V", "mV"))}}));
    d.fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("x.abf")}});
    d.appendlog(QStringLiteral("kept"));

    // Joining replaces the sweeps of the object it is called on, so each variant starts from its
    // own deep copy.
    VlmSamData whole = d.deepcopy();
    EXPECT_TRUE(whole.concatsweep(std::nullopt));
    EXPECT_EQ(whole.sweeps(), QStringList{"sweepAll"});
    const VlmDataSweep &all = whole[QStringLiteral("sweepAll")];
    EXPECT_EQ(all.sweepname(), QStringLiteral("sweepAll"));
    EXPECT_EQ(all.channels(), (QStringList{"I", "V", "T"}));
    const VlmChannel &I = all[QStringLiteral("I")];
    // An ASSERT, because the two reads around the seam at 999 and 1000 need the full length.
    ASSERT_EQ(I.size(), 2000);
    EXPECT_EQ(I.data().at(999), 1.0);
    EXPECT_EQ(I.data().at(1000), 3.0);
    EXPECT_EQ(all[QStringLiteral("T")].size(), 10);   // only the second sweep has it
    // The first sweep's record, five keys only.
    EXPECT_EQ(I.info().keys(), (QStringList{"channelname", "unit", "offset", "fs", "lowpassfilter"}));
    EXPECT_EQ(I.fs(), 1000.0);
    EXPECT_EQ(I.unit(), QStringLiteral("pA"));
    EXPECT_TRUE(I.lowpassfilter().isNull());
    EXPECT_EQ(whole.filename(), Value(QStringLiteral("x.abf")));
    // The two line breaks come from appendlog(), which puts them before the text even in an empty
    // log.
    EXPECT_EQ(whole.vlmlog, QStringLiteral("\n\nkept"));

    VlmSamData part = d.deepcopy();
    // The range is applied to each sweep before joining: 500 + 500 samples of "I". "T" has just
    // 10, all inside the range.
    part.concatsweep(SampleRange{0, 500});
    EXPECT_EQ(part[QStringLiteral("sweepAll")][QStringLiteral("I")].size(), 1000);
    EXPECT_EQ(part[QStringLiteral("sweepAll")][QStringLiteral("T")].size(), 10);
    VlmSamData tail = d.deepcopy();
    // The negative start counts from the end of each sweep's channel, so the last 5 samples of
    // both sweeps are joined.
    tail.concatsweep(SampleRange{-5, std::nullopt});
    EXPECT_EQ(tail[QStringLiteral("sweepAll")][QStringLiteral("V")].size(), 10);
}

TEST(VlmSamData, ConcatsweepCopiesAndPromotes)
{
    VlmSamData one;
    // The channel is kept outside the file object to compare storage: even with a single sweep,
    // where nothing has to be appended, the joined samples are a copy.
    VlmChannel source = ramp(6);
    one.insert(QStringLiteral("s0"), sweepOf(QStringLiteral("s0"), {{QStringLiteral("I"), source}}));
    one.concatsweep(std::nullopt);
    const VlmChannel &joined = one[QStringLiteral("sweepAll")][QStringLiteral("I")];
    EXPECT_FALSE(joined.data().sharesStorageWith(source.data()));
    EXPECT_EQ(values(joined), values(source));

    struct Case {
        DType a, b, joined;
    };
    // The joined type must hold the values of both sides. Float32 has 24 significant bits, enough
    // for Int16 but not for Int32, hence Float64; no integer type covers both UInt64 and Int64, so
    // that pair becomes Float64 too.
    const Case cases[] = {
        {DType::Float32, DType::Float32, DType::Float32}, {DType::Int16, DType::Float32, DType::Float32},
        {DType::Int32, DType::Float32, DType::Float64},   {DType::Int16, DType::Int32, DType::Int32},
        {DType::UInt16, DType::Int16, DType::Int32},      {DType::UInt8, DType::Int16, DType::Int16},
        {DType::UInt64, DType::Int64, DType::Float64},    {DType::Bool, DType::Int8, DType::Int8},
    };
    for (const Case &c : cases) {
        VlmSamData d;
        // The value 1 exists in all the types, Bool included, so the joined content is five ones
        // in each case.
        d.insert(QStringLiteral("s0"), sweepOf(QStringLiteral("s0"), {{QStringLiteral("I"), filled(2, 1, infoOf("a", "b"), c.a)}}));
        d.insert(QStringLiteral("s1"), sweepOf(QStringLiteral("s1"), {{QStringLiteral("I"), filled(3, 1, infoOf("a", "b"), c.b)}}));
        d.concatsweep(std::nullopt);
        const NdArray &a = d[QStringLiteral("sweepAll")][QStringLiteral("I")].data();
        EXPECT_EQ(a.dtype(), c.joined) << dtypeName(c.a).toStdString() << "+" << dtypeName(c.b).toStdString();
        EXPECT_EQ(a.toDoubleVector(), std::vector<double>(5, 1.0));
    }
}

TEST(VlmSamData, ConcatsweepFailureKeepsTheSweeps)
{
    VlmSamData d;
    // The unit is required when the joined record is made, unlike the low-pass entry, which may be
    // missing.
    Record noUnit = infoOf("V", "mV");
    noUnit.remove(QStringLiteral("unit"));
    d.insert(QStringLiteral("s0"), sweepOf(QStringLiteral("s0"), {{QStringLiteral("I"), ramp(5)}}));
    d.insert(QStringLiteral("s1"), sweepOf(QStringLiteral("s1"), {{QStringLiteral("V"), VlmChannel(NdArray(), noUnit)}}));
    // The fault lies in the second sweep's channel, when the first could already have been
    // handled. The old sweeps must therefore be given up only after the joined one is complete.
    EXPECT_THROW(d.concatsweep(std::nullopt), KeyError);
    EXPECT_EQ(d.sweeps(), (QStringList{"s0", "s1"}));
    EXPECT_EQ(d[QStringLiteral("s0")][QStringLiteral("I")].size(), 5);
}

// ---- conditioning --------------------------------------------------------------------

namespace {

// x[i] = sin(0.3 i) + 0.1 i + 0.2 ((7 i) mod 5), 41 samples at 10 Hz.
// The literals of the tests below come from tests/velmora/utils/vlmbase/reference/conditioning_reference.py.
VlmChannel wavy(DType type = DType::Float64)
{
    std::vector<double> x(41);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3 * double(i)) + 0.1 * double(i) + double((i * 7) % 5) * 0.2;
    return VlmChannel(NdArray::fromVector(x).astype(type), infoOf("Current", "pA", 10));
}

// "index" says whether the section passed to the call is used, and "parm" is a nested record with
// the settings of the chosen method.
Record denoise(const char *method, Record parm, bool section)
{
    return Record{{"method", method}, {"index", section}, {"parm", parm}};
}

void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tol = 1e-12)
{
    // In a helper an ASSERT leaves just the helper, not the calling test. It still prevents the
    // loop from reading past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "at " << i;
}

std::vector<double> pick(const std::vector<double> &v, std::vector<size_t> at)
{
    std::vector<double> out;
    for (size_t i : at)
        out.push_back(v.at(i));
    return out;
}

const Record savgol{{"window_length", 5}, {"polyorder", 2}, {"deriv", 0}, {"delta", 1.0}, {"mode", "interp"}};

} // namespace

TEST(ChannelConditioning, DenoiseMethodsAgainstTheirReferences)
{
    const VlmChannel c = wavy();
    // A real copy, not a second handle on the same storage; otherwise the comparison at the end
    // would be true whatever was written.
    const NdArray before = c.data().copy();
    // References: scipy.signal.savgol_filter / medfilt, pywt.wavedec + waverec with the
    // two finest bands zeroed, statsmodels' lowess (return_sorted=False).
    expectNear(c.rundenoise(denoise("savgol_filter", savgol, true), {{5, 25}}),
               {1.5572048257322444, 1.940339033222208, 2.1054761248476943, 2.01785834614708, 1.5842304345654403,
                1.3981663473810229, 1.3423621946741533, 1.300639357632057, 1.1555613754513197, 0.7861631915192062,
                0.7802813128352943, 1.0045167094224419, 1.3176756635575653, 1.5706211809585153, 1.6068339512088947,
                1.9779184627824744, 2.5168024007610184, 3.0541854303213505, 3.4399767133642922, 3.6557920448931087});
    // Half the window of 7 is 3, so the first three results depend on the padding mode; that is
    // why the start of the trace is compared.
    const Record derivative{{"window_length", 7}, {"polyorder", 3}, {"deriv", 1}, {"delta", 0.5}, {"mode", "constant"}};
    const std::vector<double> d = c.rundenoise(denoise("savgol_filter", derivative, false));
    ASSERT_EQ(d.size(), 41u);
    expectNear({d.begin(), d.begin() + 6}, {0.9741113150160352, 1.0652960834180512, 0.9904326811631055,
                                            0.1977513167145133, 0.04245501981180219, 0.5741187672050383});

    // Level none: the deepest level (2 for 41 samples and db4); odd length kept.
    const Record db4{{"wavelet", "db4"}, {"mode", "symmetric"}, {"level", Value()}};
    // The db4 filter has 8 taps, and log2(41 / 7) is about 2.55, which rounds down to level 2. For
    // 20 samples log2(20 / 7) is about 1.51, giving level 1.
    const std::vector<double> w = c.rundenoise(denoise("wavelets", db4, false));
    ASSERT_EQ(w.size(), 41u);
    expectNear(pick(w, {0, 1, 20, 39, 40}),
               {0.6809737093616376, 0.9164761001652724, 2.0882480337745357, 3.4095024435769488, 3.481099975969892});
    const Record sym3{{"wavelet", "sym3"}, {"mode", "periodization"}, {"level", 2}};
    expectNear(pick(c.rundenoise(denoise("wavelets", sym3, false)), {0, 7, 33, 40}),
               {1.741471473015342, 1.7957124540704426, 3.085038010971234, 3.0802135283212553});
    const Record level0{{"wavelet", "db4"}, {"mode", "symmetric"}, {"level", 0}};
    // Level 0 has no detail band to zero and is an error, not an unchanged trace.
    EXPECT_THROW(c.rundenoise(denoise("wavelets", level0, false)), IndexError);
    // One level has one detail band: it goes, the approximation stays (pywt.wavedec +
    // waverec with the one detail band zeroed). Zeroing the band before it as well gave
    // a trace of zeros.
    struct OneLevel {
        Record parm;
        std::optional<std::pair<qint64, qint64>> section;
        std::vector<size_t> at;
        std::vector<double> want;
    };
    // The section from 0 to 20 begins with the same samples as the whole trace, so its first value
    // equals that of the first case.
    const std::vector<OneLevel> oneLevel{
        {Record{{"wavelet", "db4"}, {"mode", "symmetric"}, {"level", 1}}, std::nullopt, {0, 1, 20, 39, 40},
         {-0.03454460111901511, 0.9271816989309967, 1.9490058190989392, 3.484996959576695, 3.557049196524688}},
        {Record{{"wavelet", "haar"}, {"mode", "zero"}, {"level", 1}}, std::nullopt, {0, 1, 20, 39, 40},
         {0.3977601033306699, 0.3977601033306699, 2.118699201142712, 3.4093439452081467, 1.7317135409997828}},
        // The deepest level of 20 samples and db4 is 1.
        {db4, std::pair<qint64, qint64>{0, 20}, {0, 5, 19}, {-0.03454460111901511, 1.7389203359450902, 1.8360426314555196}},
    };
    // Whether a section is present also sets "index", so the two cannot disagree in these cases.
    for (const OneLevel &o : oneLevel)
        expectNear(pick(c.rundenoise(denoise("wavelets", o.parm, bool(o.section)), o.section), o.at), o.want, 1e-10);

    // A dialog percentage of 25; the section's own time values.
    const std::vector<double> l = c.rundenoise(denoise("lowess", Record{{"frac", 0.25}}, true), {{10, 30}});
    ASSERT_EQ(l.size(), 20u);
    expectNear(pick(l, {0, 5, 19}), {1.2224994129046147, 0.8407737369667503, 4.065092096798166}, 1e-10);

    // Zero padding shows in the first two medians of a window of 5.
    expectNear(c.rundenoise(denoise("medfilt", Record{{"kernel_size", 5}}, true), {{0, 10}}),
               {0.0, 0.7955202066613396, 1.2833269096274833, 1.4974949866040546, 1.5646424733950355,
                1.9320390859672263, 1.9320390859672263, 1.9273798802338302, 1.9273798802338302, 1.6754631805511508});
    EXPECT_TRUE(c.data().identical(before));
}

TEST(ChannelConditioning, WorkingInputAndFailures)
{
    VlmChannel c = wavy(DType::Float32);
    const NdArray before = c.data().copy();
    // "index" false: the section is ignored.
    EXPECT_EQ(c.rundenoise(denoise("medfilt", Record{{"kernel_size", 3}}, false), {{2, 5}}).size(), 41u);
    // Sections follow the slice rules of the channel: with 41 samples, -5 to 1000 is 36 to 41,
    // five samples, and a start after the end gives an empty result without an error.
    EXPECT_EQ(c.rundenoise(denoise("medfilt", Record{{"kernel_size", 3}}, true), {{-5, 1000}}).size(), 5u);
    EXPECT_EQ(c.rundenoise(denoise("medfilt", Record{{"kernel_size", 3}}, true), {{30, 10}}).size(), 0u);
    // float32 samples are read as they are stored.
    VlmChannel f64(c.data().astype(DType::Float64), c.sharedinfo());
    EXPECT_EQ(c.rundenoise(denoise("savgol_filter", savgol, true), {{5, 25}}),
              f64.rundenoise(denoise("savgol_filter", savgol, true), {{5, 25}}));

    // Missing entries ("index", "parm", a setting inside it) are KeyErrors; entries that are
    // present but unusable are ValueErrors, as is "index" true without a section.
    EXPECT_THROW(c.rundenoise(Record{{"method", "medfilt"}, {"parm", Record{{"kernel_size", 3}}}}), KeyError);
    EXPECT_THROW(c.rundenoise(denoise("medfilt", Record{{"kernel_size", 3}}, true)), ValueError);   // no section
    EXPECT_THROW(c.rundenoise(Record{{"method", "medfilt"}, {"index", false}}), KeyError);
    EXPECT_THROW(c.rundenoise(denoise("gauss", Record{}, false)), ValueError);
    EXPECT_THROW(c.rundenoise(denoise("medfilt", Record{}, false)), KeyError);
    // A median window needs a middle sample, so an even size is refused.
    EXPECT_THROW(c.rundenoise(denoise("medfilt", Record{{"kernel_size", 4}}, false)), ValueError);
    Record longWindow = savgol;
    // 51 is longer than the 41 samples, so the window cannot be fitted even once.
    longWindow.insert("window_length", 51);
    EXPECT_THROW(c.rundenoise(denoise("savgol_filter", longWindow, false)), ValueError);
    EXPECT_THROW(c.rundenoise(denoise("wavelets", Record{{"wavelet", "nope"}, {"mode", "symmetric"}, {"level", Value()}},
                                      false)),
                 ValueError);
    EXPECT_TRUE(c.data().identical(before));
}

TEST(ChannelConditioning, NonLocalMeansKeepsTheSampleOrder)
{
    std::vector<double> x(6000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.01 * double(i)) + 0.3 * std::sin(1.7 * double(i) * double(i % 7));
    VlmChannel c(NdArray::fromVector(x), infoOf("Current", "pA", 5000));
    const Record nlm{{"block_size_sec", 1.0}, {"clip_size", 20}, {"whitening_pctvar", 90}, {"denom_threshold", 30}};
    // Capturing has to be ended by GetCapturedStdout() before another capture may start, so
    // nothing that can leave the test early stands between the two calls.
    testing::internal::CaptureStdout();
    const std::vector<double> y = c.rundenoise(denoise("nlm", nlm, true), {{1000, 5000}});
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(y.size(), 4000u);
    EXPECT_EQ(out, "Traces done\n");
    // Denoised, the section stays close to its own samples (not to another part).
    double far = 0, near = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        near += std::abs(y[i] - x[1000 + i]);
        far += std::abs(y[i] - x[i]);
    }
    EXPECT_LT(near, far);
    EXPECT_EQ(c.data().toDoubleVector(), x);
}

TEST(ChannelConditioning, FilterGetsTheWholeRecordAndTheRate)
{
    const VlmChannel c = wavy();
    const Record parm{{"filtertype", "butter"}, {"padmethod", "odd"}, {"btype", "lowpass"}, {"low", 0.5},
                      {"high", 2.0}, {"order", 2}, {"index", true}};
    const std::vector<double> section = c.runfilter(parm, {{5, 35}});
    ASSERT_EQ(section.size(), 30u);
    const std::vector<double> samples = c.data().toDoubleVector();
    // The same filter run by hand on the same 30 samples, with the rate 10 from the channel's
    // record. The results must be equal to the last bit. The span does not own its samples, so the
    // vector it looks into is kept in a variable.
    EXPECT_EQ(section, VlmFilter(std::span<const double>(samples).subspan(5, 30), parm, 10).run());
    // With "index" false the section is passed but ignored, and all 41 samples are filtered.
    Record whole = parm;
    whole.insert("index", false);
    EXPECT_EQ(c.runfilter(whole, {{5, 35}}).size(), 41u);
    Record bad = parm;
    bad.insert("filtertype", "kalman");
    EXPECT_THROW(c.runfilter(bad, {{5, 35}}), ValueError);
}

TEST(ChannelConditioning, BaselineEstimatorOverTheSection)
{
    // A straight line: a first-order polynomial baseline is the line itself.
    std::vector<double> line(1000);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = 2.0 + 0.5 * double(i);
    VlmChannel c(NdArray::fromVector(line), infoOf("Current", "pA", 100));
    auto parm = std::make_shared<Record>(
        Record{{"segment", 0}, {"method", "poly"}, {"func", "poly"}, {"poly_order", 1}, {"index", true}});
    std::unique_ptr<Vlmbaseline> est = c.runbaselineadjust(parm, {{100, 400}});
    // The call takes the entry out of the caller's own record, since the record is shared. Whoever
    // wants to run it again must put "index" back or pass a new record.
    EXPECT_FALSE(parm->contains("index"));
    // Without a QObject parent the unique_ptr is the sole owner, so the estimator is not deleted
    // twice.
    EXPECT_EQ(est->parent(), nullptr);
    ASSERT_TRUE(est->xdata && est->ydata);
    ASSERT_EQ(est->ydata->size(), 300u);
    // Equal addresses: a float64 section is not copied.
    EXPECT_EQ(est->ydata->data(), c.data().data<double>() + 100);   // the channel's own samples
    // The times are cut from the axis of the whole channel, so the section starts at 100 / 100 =
    // 1.0 s and not at 0.
    EXPECT_EQ((*est->xdata)[0], c.timeseq()[100]);
    EXPECT_EQ((*est->xdata)[299], c.timeseq()[399]);
    EXPECT_THROW(c.runbaselineadjust(parm, {{100, 400}}), KeyError);   // "index" is gone

    List result;
    // The functor is connected without a context object and runs directly in the emitting thread.
    // As run() is called here and not in a worker, the list is filled when it returns.
    QObject::connect(est.get(), &Vlmbaseline::resultsignal, [&](const List &r) { result = r; });
    est->run();
    ASSERT_EQ(result.size(), 2u);
    // The first element tells success; on failure the second is printed as the reason, on success
    // it is the baseline.
    ASSERT_TRUE(result[0].toBool()) << result[1].repr().toStdString();
    const NumArray &fit = result[1].toArray();
    ASSERT_EQ(fit.size(), 300u);
    EXPECT_NEAR(fit[0], line[100], 1e-9);
    EXPECT_NEAR(fit[299], line[399], 1e-9);

    // The whole trace goes as a copy, float32 samples as doubles; both live with the
    // estimator, whatever happens to the channel.
    auto whole = std::make_shared<Record>(Record{{"index", false}});
    std::unique_ptr<Vlmbaseline> copy = c.runbaselineadjust(whole, std::nullopt);
    EXPECT_NE(copy->ydata->data(), c.data().data<double>());
    EXPECT_EQ(copy->ydata->size(), 1000u);
    VlmChannel f32(c.data().astype(DType::Float32), c.sharedinfo());
    std::unique_ptr<Vlmbaseline> single = f32.runbaselineadjust(std::make_shared<Record>(Record{{"index", true}}), {{0, 3}});
    // Replaces the channel's samples while the estimator still exists. The three values 2.0, 2.5
    // and 3.0 must survive in the estimator.
    f32.setData(NdArray());
    EXPECT_EQ(std::vector<double>(single->ydata->begin(), single->ydata->end()), (std::vector<double>{2.0, 2.5, 3.0}));
    EXPECT_THROW(c.runbaselineadjust(std::make_shared<Record>(), std::nullopt), KeyError);
}

TEST(ConditioningFunctions, FixedFilters)
{
    // The channel is a temporary; taking the array by value keeps its samples alive for the whole
    // test.
    const NdArray x = wavy().data();
    // scipy.signal.filtfilt with ellip(4, 0.01, 120, 0.125), method "pad".
    const std::vector<double> e = filtfilt(x);
    // The optional record does not influence the result, and the equality is exact.
    EXPECT_EQ(filtfilt(x, Record{{"anything", 1}}), e);
    expectNear(pick(e, {0, 1, 20, 40}),
               {-0.007352986230817939, 0.5419597486379154, 2.113849360359118, 3.488767942614386}, 1e-9);
    // butter(5, 50 / (0.5 * 500)) forward and backward.
    expectNear(pick(butter_lowpass_filter(x, 50, 500), {0, 13, 40}),
               {0.004530064725708802, 1.0145696102988055, 3.4699279667219547}, 1e-9);
    struct Case {
        Value cutoff, fs, order;
        const char *name;
    };
    // One argument is wrong in each case. Whole-number doubles such as 50.0, a bool and a null are
    // refused rather than converted, and the message begins with the argument's name.
    const Case bad[] = {{50.0, 500, 5, "cutoff"}, {50, 500.0, 5, "fs"}, {50, 500, true, "order"}, {50, 500, Value(), "order"}};
    for (const Case &b : bad) {
        try {
            butter_lowpass_filter(x, b.cutoff, b.fs, b.order);
            ADD_FAILURE() << b.name;
        } catch (const TypeError &err) {
            EXPECT_TRUE(err.message().startsWith(QLatin1String(b.name))) << err.what();
        }
    }
}

// ---- expressions over a sweep --------------------------------------------------------

TEST(VlmDataSweep, RundataevalOverTheChannels)
{
    // "T" has three samples against five in the others, so expressions that mix it with them work
    // only after a cut to equal lengths.
    VlmDataSweep s = sweepOf(QStringLiteral("sweep0"),
                             {{QStringLiteral("I"), VlmChannel(NdArray::fromVector<float>({1, 2, 3, 4, 5}), infoOf("I", "pA"))},
                              {QStringLiteral("V"), VlmChannel(NdArray::fromVector<float>({10, 20, 30, 40, 50}), infoOf("V", "mV"))},
                              {QStringLiteral("T"), ramp(3)}});
    const EvalResult all = s.rundataeval(std::nullopt, QStringLiteral("I * 2 + V"));
    ASSERT_TRUE(all.ok) << all.message.toStdString();
    EXPECT_EQ(all.result.dtype(), DType::Float32);   // float32 samples stay float32
    EXPECT_EQ(all.result.toDoubleVector(), (std::vector<double>{12, 24, 36, 48, 60}));

    // The range is half-open: samples 1 and 2 give 20 / 2 and 30 / 3.
    const EvalResult part = s.rundataeval(std::pair<qint64, qint64>{1, 3}, QStringLiteral("V / I"));
    ASSERT_TRUE(part.ok) << part.message.toStdString();
    EXPECT_EQ(part.result.toDoubleVector(), (std::vector<double>{10, 10}));
    // Every channel cut to the range, here to the three samples of T too.
    const EvalResult cut = s.rundataeval(std::pair<qint64, qint64>{-3, 100}, QStringLiteral("I + T"));
    ASSERT_TRUE(cut.ok) << cut.message.toStdString();
    EXPECT_EQ(cut.result.toDoubleVector(), (std::vector<double>{3, 5, 7}));
    // A start after the end leaves empty channels, which evaluate to an empty result and count as
    // a success.
    const EvalResult none = s.rundataeval(std::pair<qint64, qint64>{4, 2}, QStringLiteral("I + V"));
    ASSERT_TRUE(none.ok) << none.message.toStdString();
    EXPECT_EQ(none.result.size(), 0u);

    // numexpr's dialect: its functions, reductions, types and refusals.
    const EvalResult total = s.rundataeval(std::nullopt, QStringLiteral("sum(where(I > 2, I, 0))"));
    ASSERT_TRUE(total.ok) << total.message.toStdString();
    EXPECT_EQ(total.result.ndim(), 0u);
    EXPECT_EQ(total.result.toDoubleVector(), (std::vector<double>{12}));
    // The remainders by 7 are 3, 6, 2, 5, 1; times 2.5 they give the list below.
    const EvalResult rest = s.rundataeval(std::nullopt, QStringLiteral("fmod(V, 7) * 2.5"));
    ASSERT_TRUE(rest.ok) << rest.message.toStdString();
    EXPECT_EQ(rest.result.dtype(), DType::Float64);   // a float times float32 samples
    EXPECT_EQ(rest.result.toDoubleVector(), (std::vector<double>{7.5, 15, 5, 12.5, 2.5}));
    const EvalResult boolean = s.rundataeval(std::nullopt, QStringLiteral("I > 1 and V > 1"));
    EXPECT_FALSE(boolean.ok);
    EXPECT_TRUE(boolean.message.contains(QLatin1String("You can't use Python's standard boolean operators"))) << boolean.message.toStdString();

    // Failures come back as (false, message) and change nothing.
    for (const char *bad : {"I + T", "I +", "X * 2", "__import__('os')"}) {
        const EvalResult r = s.rundataeval(std::nullopt, QString::fromLatin1(bad));
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_FALSE(r.message.isEmpty()) << bad;
    }
    // Without an expression there is nothing to evaluate, which is a failure result and not an
    // exception.
    EXPECT_FALSE(s.rundataeval().ok);
    EXPECT_EQ(s[QStringLiteral("I")].data().toDoubleVector(), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s[QStringLiteral("T")].size(), 3);

    // With no channels the name "I" cannot be resolved, so this too comes back as a failed result.
    const VlmDataSweep empty(ChannelMap{}, QStringLiteral("sweep0"));
    EXPECT_FALSE(empty.rundataeval(std::nullopt, QStringLiteral("I * 2")).ok);
}
