// TDMS reader: layouts of the published format built byte by byte with the test
// writer, and broken files.
#include "tdms/tdms.h"
#include "tdmswriter.h"

#include "core/errors.h"
#include "testutil.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace velmora;
using namespace velmora::tdms;
using namespace velmora::tdms::test;

namespace {

// Puts the TDMS reader through round trips: a test fills Segment structs with objects, indexes and
// raw bytes, build() turns them into file bytes, and this helper passes a view of those bytes to
// readBuffer, whose File is compared with what went in. Tests of several segments join the built
// bytes, because a later segment may lean on the object list and indexes of earlier ones. Damage
// is done either to a Segment before build() or to the bytes after it. The last two tests use
// readFile on real files instead, and the hook set by setDuringRead is state shared between reads
// that has to be cleared again.
File read(const QByteArray &b) { return readBuffer(std::as_bytes(std::span(b.constData(), size_t(b.size())))); }

// n counts the values in one chunk, not in the whole file, as raw data may repeat the chunk. The
// last Index field stays 0 here, since for fixed-size types the byte count follows from type and
// n; string channels need that size and so build their Object by hand.
Object channel(const QString &g, const QString &c, DataType t, std::uint64_t n, std::vector<Property> props = {})
{
    return Object{objectPath(g, c), Index{t, n, 0}, false, std::move(props)};
}

// One comparison type serves every numeric channel, but a double holds integers exactly only up to
// 2^53, and the conversion hides the stored type. Tests that care about the type check dtype() as
// well.
std::vector<double> doubles(const NdArray &a) { return a.toDoubleVector(); }

} // namespace

TEST(Tdms, ObjectsPropertiesAndContiguousData)
{
    Segment s;
    // The root and the group carry no index (nullopt), so they take no share of the raw data; only
    // the two channels do.
    s.objects.push_back({"/", std::nullopt, false,
                         {propString("name", "run.tdms"), prop<std::int32_t>("count", DataType::I32, -7),
                          prop<std::uint64_t>("big", DataType::U64, ~std::uint64_t(0)),
                          prop<std::uint8_t>("ok", DataType::Boolean, 1),
                          propTime("start", 3786912000LL, std::uint64_t(1) << 63)}});
    s.objects.push_back({objectPath("Group 1"), std::nullopt, false, {prop<double>("gain", DataType::DoubleFloat, 2.5)}});
    s.objects.push_back(channel("Group 1", "Current", DataType::DoubleFloat, 3,
                                {propString("unit_string", "pA"), prop<double>("wf_increment", DataType::DoubleFloat, 2e-5)}));
    s.objects.push_back(channel("Group 1", "Voltage", DataType::SingleFloat, 2));
    // Contiguous layout: each channel's samples lie together, in the order the objects were
    // listed. Here 3 doubles fill bytes 0 to 23 and 2 floats bytes 24 to 31, so a wrong order or
    // size would shift the second channel.
    s.raw = values<double>({1.5, -2.0, 3.25}) + values<float>({0.5f, 7.0f});
    // The built bytes are a temporary that is gone after this statement while f is used to the end
    // of the test, so a File must not point into the buffer it was read from.
    const File f = read(s.build());

    EXPECT_TRUE(f.complete);
    // Compared as a list, so the properties must also keep the order in which the file gives them.
    EXPECT_EQ(f.properties.keys(), QStringList({"name", "count", "big", "ok", "start"}));
    EXPECT_EQ(f.properties.at("name"), Value("run.tdms"));
    EXPECT_EQ(f.properties.at("count"), Value(-7));
    // The largest uint64 does not fit a signed 64-bit integer, so a double is expected here. The
    // literal rounds to 2^64, so this does not check the last digits.
    EXPECT_EQ(f.properties.at("big"), Value(18446744073709551615.0));
    EXPECT_EQ(f.properties.at("ok"), Value(true));
    // 2024-01-01 00:00:00.5 UTC (seconds counted from 1904).
    EXPECT_EQ(f.properties.at("start"), Value("2024-01-01T00:00:00.500000"));
    // ASSERT rather than EXPECT, because the lines below index into the vector and would run past
    // its end if the count were wrong.
    ASSERT_EQ(f.groups.size(), 1u);
    const Group &g = f.groups[0];
    EXPECT_EQ(g.name, "Group 1");
    EXPECT_EQ(g.properties.at("gain"), Value(2.5));
    ASSERT_EQ(g.channels.size(), 2u);
    EXPECT_EQ(g.channels[0].name, "Current");
    EXPECT_EQ(g.channels[0].properties.keys(), QStringList({"unit_string", "wf_increment"}));
    EXPECT_EQ(g.channels[0].data.dtype(), DType::Float64);
    EXPECT_EQ(doubles(g.channels[0].data), std::vector<double>({1.5, -2.0, 3.25}));
    EXPECT_EQ(g.channels[1].data.dtype(), DType::Float32);
    EXPECT_EQ(doubles(g.channels[1].data), std::vector<double>({0.5, 7.0}));
}

// Names written in a Windows code page are no UTF-8: they read as Latin-1, so channels
// whose names differ only in such bytes stay apart, with their own samples. Each such
// byte became U+FFFD, which made "x\xE4" and "x\xF6" one channel, ran their samples
// together and misread the segment's chunks (the first channel took a sample of the
// last).
TEST(Tdms, NamesThatAreNoUtf8ReadAsLatin1AndStayApart)
{
    // The names go through QString, which holds characters and not bytes, so the segment is built
    // with plain ASCII placeholders that are swapped for single high bytes afterwards.
    Segment s;
    s.objects.push_back(channel("g", "Temp QC", DataType::DoubleFloat, 2, {propString("unit_string", "ZZ")}));
    s.objects.push_back(channel("g", "xQ1", DataType::DoubleFloat, 1));
    s.objects.push_back(channel("g", "xQ2", DataType::DoubleFloat, 1));
    // A name that is valid UTF-8 in the same file. It has to keep its meaning: read as Latin-1,
    // its two-byte micro sign would turn into two characters.
    s.objects.push_back(channel("g", "ok \u00b5A", DataType::DoubleFloat, 1));
    s.raw = values<double>({1, 2}) + values<double>({5}) + values<double>({6}) + values<double>({7});
    // The length stored ahead of each string and the offsets in the lead-in are already fixed at
    // this point, which is why a replacement may not change the size. The literals are split after
    // \xB0, \xE4 and \xF6 because the C or 1 that follows is a hex digit and would be taken into
    // the escape. Both x names now end in 1, so only the high byte tells them apart.
    QByteArray b = s.build();
    // Same lengths: the placeholders become the code page's bytes.
    b.replace("Temp QC", "Temp \xB0""C").replace("xQ1", "x\xE4""1").replace("xQ2", "x\xF6""1");
    // A property value gets the same treatment as the names: the lone byte B5 must come back as
    // the micro sign.
    b.replace("ZZ", "\xB5Z");
    const File f = read(b);
    ASSERT_EQ(f.groups.size(), 1u);
    const Group &g = f.groups[0];
    ASSERT_EQ(g.channels.size(), 4u);
    // The sample lists show merging as well as naming: if two channels were taken for one, the
    // values 5, 6 and 7 would land in the wrong places even where a name looked right.
    const struct {
        QString name;
        std::vector<double> values;
    } want[] = {{QStringLiteral("Temp \u00b0C"), {1, 2}}, {QStringLiteral("x\u00e41"), {5}}, {QStringLiteral("x\u00f61"), {6}},
                {QStringLiteral("ok \u00b5A"), {7}}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(g.channels[k].name, want[k].name) << k;
        EXPECT_EQ(doubles(g.channels[k].data), want[k].values) << k;
    }
    EXPECT_EQ(g.channels[0].properties.at("unit_string"), Value(QStringLiteral("\u00b5Z")));
}

TEST(Tdms, EveryNumericTypeInBothByteOrders)
{
    // encode is a plain function pointer, so the lambdas below may not capture anything; the byte
    // order reaches them as the argument.
    struct Case {
        DataType type;
        DType dtype;
        QByteArray (*encode)(bool big);
        std::vector<double> expect;
    };
    // The first value of each integer case is picked to show a wrong width or sign: 65535 read as
    // signed would be -1, and 4000000000 lies above the int32 range. The 64-bit values, -2^40 and
    // 2^50, need more than 32 bits yet convert to double exactly. The types with a unit share the
    // dtype of their plain forms.
    const std::vector<Case> cases = {
        {DataType::I8, DType::Int8, [](bool b) { return values<std::int8_t>({-128, 5}, b); }, {-128, 5}},
        {DataType::I16, DType::Int16, [](bool b) { return values<std::int16_t>({-300, 7}, b); }, {-300, 7}},
        {DataType::I32, DType::Int32, [](bool b) { return values<std::int32_t>({-70000, 9}, b); }, {-70000, 9}},
        {DataType::I64, DType::Int64, [](bool b) { return values<std::int64_t>({-(1LL << 40), 3}, b); }, {-1099511627776.0, 3}},
        {DataType::U8, DType::UInt8, [](bool b) { return values<std::uint8_t>({255, 1}, b); }, {255, 1}},
        {DataType::U16, DType::UInt16, [](bool b) { return values<std::uint16_t>({65535, 2}, b); }, {65535, 2}},
        {DataType::U32, DType::UInt32, [](bool b) { return values<std::uint32_t>({4000000000u, 3}, b); }, {4e9, 3}},
        {DataType::U64, DType::UInt64, [](bool b) { return values<std::uint64_t>({1ULL << 50, 4}, b); }, {1125899906842624.0, 4}},
        {DataType::SingleFloat, DType::Float32, [](bool b) { return values<float>({0.25f, -1}, b); }, {0.25, -1}},
        {DataType::DoubleFloat, DType::Float64, [](bool b) { return values<double>({1e-300, 2}, b); }, {1e-300, 2}},
        {DataType::SingleFloatWithUnit, DType::Float32, [](bool b) { return values<float>({3, 4}, b); }, {3, 4}},
        {DataType::DoubleFloatWithUnit, DType::Float64, [](bool b) { return values<double>({5, 6}, b); }, {5, 6}},
        {DataType::Boolean, DType::Bool, [](bool b) { return values<std::uint8_t>({1, 0}, b); }, {1, 0}},
    };
    for (bool big : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << unsigned(c.type) << (big ? " big-endian" : ""));
            Segment s;
            // The flag sets the order the segment is written in, but raw is taken as ready-made
            // bytes, so encode must be given the same flag or metadata and samples would disagree.
            s.bigEndian = big;
            s.objects.push_back(channel("g", "c", c.type, 2));
            s.raw = c.encode(big);
            const File f = read(s.build());
            const NdArray &a = f.groups.at(0).channels.at(0).data;
            EXPECT_EQ(a.dtype(), c.dtype);
            EXPECT_EQ(doubles(a), c.expect);
        }
    }
}

// Does not use the test writer, so an error that writer and reader had in common could not cancel
// itself out here.
TEST(Tdms, BigEndianLeadInWrittenByHand)
{
    // One big-endian segment spelt out byte by byte: ToC little-endian, version and
    // both offsets big-endian, then metadata and two big-endian int16 samples.
    const QByteArray meta = QByteArray::fromHex("00000001"                    // one object
                                                "00000008") + "/'g'/'c'" +     // its path
                            QByteArray::fromHex("00000014"                     // index length 20
                                                "00000002"                     // int16
                                                "00000001"                     // dimension
                                                "0000000000000002"             // two values
                                                "00000000");                   // no properties
    // Guards the hand count that the lead-in relies on: 4 (object count) + 4 (path length) + 8
    // (path) + 20 (index, its own length field included) + 4 (property count) = 40. If the
    // metadata are edited, both offsets below must follow.
    ASSERT_EQ(meta.size(), 40);
    const QByteArray raw = QByteArray::fromHex("0102fffe");
    // Both offsets count from the end of the 28-byte lead-in, not from the start of the file: raw
    // data begin at 28 + 40 = 68, and the segment ends at 28 + 44 = 72, the size of the file.
    const QByteArray lead = QByteArray("TDSm") + QByteArray::fromHex("4e000000"   // ToC: meta, new list, raw, big-endian
                                                                     "00001269"   // 4713
                                                                     "000000000000002c"    // next segment: 44 bytes on
                                                                     "0000000000000028");  // raw data: 40 bytes on
    const File f = read(lead + meta + raw);
    ASSERT_EQ(f.groups.size(), 1u);
    EXPECT_TRUE(f.complete);
    // 0x0102 is 258 and 0xfffe is -2 as a signed 16-bit value; read little-endian they would be
    // 513 and -257.
    EXPECT_EQ(doubles(f.groups[0].channels.at(0).data), std::vector<double>({258, -2}));
}

TEST(Tdms, ComplexTimestampAndStringChannels)
{
    for (bool big : {false, true}) {
        Segment s;
        s.bigEndian = big;
        s.objects.push_back(channel("g", "z", DataType::ComplexDoubleFloat, 2));
        s.objects.push_back(channel("g", "t", DataType::TimeStamp, 1));
        // The empty string in the middle must survive as an entry of its own, and the micro sign
        // takes two bytes in UTF-8, so lengths counted in characters would cut the last word
        // wrongly.
        const QStringList words{"alpha", "", "\u00b5A"};
        const QByteArray block = stringBlock(words, big);
        // For strings the count alone does not give the size of the data, so the index also
        // carries the byte size of the block. The block therefore has to be built before the
        // object.
        s.objects.push_back({objectPath("g", "s"), Index{DataType::String, 3, std::uint64_t(block.size())}, false, {}});
        // A timestamp is 16 bytes: whole seconds and a 64-bit binary fraction. Byte order turns
        // the whole value round and not just each half, so the seconds come first in big-endian
        // and the fraction first in little-endian.
        Bytes ts(big);
        if (big)
            ts.put<std::int64_t>(2082844800LL + 60).put<std::uint64_t>(std::uint64_t(1) << 62);
        else
            ts.put<std::uint64_t>(std::uint64_t(1) << 62).put<std::int64_t>(2082844800LL + 60);
        s.raw = values<double>({1, 2, 3, 4}, big) + ts.data + block;
        const File f = read(s.build());
        const Group &g = f.groups.at(0);
        // Two complex values come back as two rows of real and imaginary part, so the four doubles
        // keep their file order when flattened.
        EXPECT_EQ(g.channels[0].data.shape(), NdArray::Shape({2, 2}));
        // 2082844800 seconds separate 1904 from 1970, which leaves 60, and 2^62 of 2^64 is a
        // quarter second. 60.25 s is 60250000 in microseconds, the unit of the result.
        EXPECT_EQ(doubles(g.channels[0].data), std::vector<double>({1, 2, 3, 4}));
        // One minute and a quarter second after 1970-01-01.
        EXPECT_EQ(doubles(g.channels[1].data), std::vector<double>({60250000.0}));
        EXPECT_EQ(g.channels[2].dataType, DataType::String);
        EXPECT_EQ(g.channels[2].strings, words);
    }
}

TEST(Tdms, InterleavedChannelsOfMixedTypes)
{
    Segment s;
    // Interleaved data run row by row, one sample of each channel at a time. A row here is 2 + 4 +
    // 8 = 14 bytes, so the different widths show whether the reader steps by the whole row and
    // starts each channel at its own offset.
    s.interleaved = true;
    s.objects.push_back(channel("g", "a", DataType::I16, 3));
    s.objects.push_back(channel("g", "b", DataType::SingleFloat, 3));
    s.objects.push_back(channel("g", "c", DataType::DoubleFloat, 3));
    for (int i = 0; i < 3; ++i)
        s.raw += values<std::int16_t>({std::int16_t(i)}) + values<float>({10.0f + i}) + values<double>({100.0 + i});
    // Two chunks of the same layout.
    s.raw += s.raw;
    // The index still says 3 values per channel, so a chunk is 3 * 14 = 42 bytes. The number of
    // chunks is written nowhere and has to come from the 84 raw bytes: 84 / 42 = 2.
    const File f = read(s.build());
    const Group &g = f.groups.at(0);
    EXPECT_EQ(doubles(g.channels[0].data), std::vector<double>({0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(doubles(g.channels[1].data), std::vector<double>({10, 11, 12, 10, 11, 12}));
    EXPECT_EQ(doubles(g.channels[2].data), std::vector<double>({100, 101, 102, 100, 101, 102}));
}

// Every segment adds to the same channels, and the sample values run on without gaps (1 to 8 for
// a, 10 to 17 for b), so a skipped, repeated or swapped block shows at once in the final lists.
TEST(Tdms, SegmentsReuseIndexesAndObjectLists)
{
    QByteArray file;
    {   // segment 1: two channels, two chunks
        Segment s;
        s.objects.push_back(channel("g", "a", DataType::I32, 2, {propString("unit_string", "V")}));
        s.objects.push_back(channel("g", "b", DataType::I32, 1));
        // A chunk is two values of a and then one of b, 12 bytes, and the 24 raw bytes make two of
        // them. The values of a are thus split by 10 in the file and must be joined when read.
        s.raw = values<std::int32_t>({1, 2, 10}) + values<std::int32_t>({3, 4, 11});
        file += s.build();
    }
    {   // segment 2: same list, "a" reuses its index, "b" gets a new one, a property changes
        Segment s;
        // Without a new list the objects given here update the list of the segment before; order
        // and membership stay as they were.
        s.newObjList = false;
        Object a{objectPath("g", "a"), std::nullopt, true, {propString("unit_string", "mV")}};
        s.objects.push_back(a);
        s.objects.push_back(channel("g", "b", DataType::I32, 2));
        // Only the count of b went from 1 to 2, so the chunk grows to 16 bytes, read as 5, 6 for a
        // and 12, 13 for b. With the old index of b, 13 would be left over.
        s.raw = values<std::int32_t>({5, 6, 12, 13});
        file += s.build();
    }
    {   // segment 3: no metadata at all: the same list and indexes again
        Segment s;
        // With no metadata the segment depends wholly on state kept from segment 2, including the
        // newer index of b and not the one from segment 1.
        s.metadata = false;
        s.newObjList = false;
        s.raw = values<std::int32_t>({7, 8, 14, 15});
        file += s.build();
    }
    {   // segment 4: a new list holding only "b", and a new channel in another group
        Segment s;
        // A new list drops a from the layout but does not forget earlier indexes: b still reuses
        // its count of 2 from segment 2. So the raw values are 16 and 17 for b and 100 for c, with
        // nothing for a.
        s.objects.push_back({objectPath("g", "b"), std::nullopt, true, {}});
        s.objects.push_back(channel("h", "c", DataType::I32, 1));
        s.raw = values<std::int32_t>({16, 17, 100});
        file += s.build();
    }
    {   // segment 5: metadata without raw data
        Segment s;
        s.rawdata = false;
        s.newObjList = false;
        // The group was known only through the paths of its channels until now. An object without
        // an index can bring properties late, and the group must take them without losing its
        // channels.
        s.objects.push_back({objectPath("g"), std::nullopt, false, {propString("note", "end")}});
        file += s.build();
    }
    const File f = read(file);
    ASSERT_EQ(f.groups.size(), 2u);
    const Group &g = f.groups[0];
    EXPECT_EQ(doubles(g.channels[0].data), std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(doubles(g.channels[1].data), std::vector<double>({10, 11, 12, 13, 14, 15, 16, 17}));
    // The value from segment 2 replaces the one from segment 1; a property given twice keeps the
    // later value.
    EXPECT_EQ(g.channels[0].properties.at("unit_string"), Value("mV"));
    EXPECT_EQ(g.properties.at("note"), Value("end"));
    EXPECT_EQ(f.groups[1].name, "h");
    EXPECT_EQ(doubles(f.groups[1].channels.at(0).data), std::vector<double>({100}));
}

TEST(Tdms, IncompleteFinalSegmentIsReadAsFarAsItGoes)
{
    Segment first;
    first.objects.push_back(channel("g", "a", DataType::DoubleFloat, 2));
    first.objects.push_back(channel("g", "b", DataType::DoubleFloat, 2));
    // One chunk is 2 doubles of a and 2 of b, 32 bytes. The later segments without metadata repeat
    // this layout, so the positions in their raw data can be worked out from it.
    first.raw = values<double>({1, 2, 10, 20});
    const QByteArray whole = first.build();

    {   // writer stopped: next offset unset, one chunk and a half
        Segment s;
        s.newObjList = false;
        s.metadata = false;
        s.unsetNextOffset = true;
        // 40 raw bytes are one chunk of 32 and 8 more. The rest belongs to a, which comes first in
        // a chunk, so a gains 3, 4 and 5 while b gains only 30 and 40 and the channels end with
        // unequal lengths.
        s.raw = values<double>({3, 4, 30, 40, 5});
        const File f = read(whole + s.build());
        EXPECT_FALSE(f.complete);
        EXPECT_EQ(f.fileSize, std::uint64_t(whole.size() + s.build().size()));
        EXPECT_EQ(f.announcedSize, 0u);   // the lead-in says nothing
        EXPECT_EQ(doubles(f.groups[0].channels[0].data), std::vector<double>({1, 2, 3, 4, 5}));
        EXPECT_EQ(doubles(f.groups[0].channels[1].data), std::vector<double>({10, 20, 30, 40}));
    }
    {   // the file ends inside the raw data that the lead-in announced, mid-value
        Segment s;
        s.newObjList = false;
        s.metadata = false;
        s.raw = values<double>({3, 4, 30});
        QByteArray b = whole + s.build();
        // Leaves 21 of the 24 raw bytes: 3 and 4 are whole, and 5 bytes of the value 30 remain. A
        // value cut in the middle is dropped, so b gains nothing from this segment.
        b.chop(3);
        const File f = read(b);
        EXPECT_FALSE(f.complete);
        EXPECT_EQ(f.fileSize, std::uint64_t(b.size()));
        // announcedSize is the size the file would have by its lead-ins, 3 bytes more than is
        // there, so a caller can tell how much is missing.
        EXPECT_EQ(f.announcedSize, std::uint64_t(b.size() + 3));
        EXPECT_EQ(doubles(f.groups[0].channels[0].data), std::vector<double>({1, 2, 3, 4}));
        EXPECT_EQ(doubles(f.groups[0].channels[1].data), std::vector<double>({10, 20}));
    }
    {   // a segment whole in the file whose data stop inside a chunk: read as far as
        // they go, the file whole but said to hold a partial chunk
        Segment s;
        s.newObjList = false;
        s.metadata = false;
        s.raw = values<double>({3, 4, 30});
        const Segment after = first;
        // The third segment shows that reading goes on at the announced offset: the short chunk
        // ends with 30 for b, and the next segment must start afresh with a, not fill the gap.
        const File f = read(whole + s.build() + after.build());
        EXPECT_TRUE(f.complete);
        EXPECT_TRUE(f.partialChunk);
        EXPECT_EQ(doubles(f.groups[0].channels[0].data), std::vector<double>({1, 2, 3, 4, 1, 2}));
        EXPECT_EQ(doubles(f.groups[0].channels[1].data), std::vector<double>({10, 20, 30, 10, 20}));
        EXPECT_FALSE(read(whole).partialChunk);
    }
    {   // cut inside the lead-in or the metadata of the last segment: that segment goes
        Segment s;
        s.newObjList = false;
        s.objects.push_back(channel("g", "c", DataType::DoubleFloat, 1));
        s.raw = values<double>({9});
        const QByteArray second = s.build();
        // The lead-in is 28 bytes long, so 10 cuts inside it and 40 leaves it whole with 12 bytes
        // of metadata. In both cases channel c must not appear, not even empty.
        for (int cut : {10, 40}) {
            const File f = read(whole + second.left(cut));
            EXPECT_FALSE(f.complete);
            EXPECT_EQ(f.groups[0].channels.size(), 2u);
            EXPECT_EQ(doubles(f.groups[0].channels[1].data), std::vector<double>({10, 20}));
        }
    }
}

TEST(Tdms, ObjectPaths)
{
    // A quote inside a name is doubled in the path and halved again on splitting, so names may
    // hold quotes; the next line checks the way back.
    EXPECT_EQ(objectPath("a'b", "c d"), "/'a''b'/'c d'");
    EXPECT_EQ(splitObjectPath("/'a''b'/'c d'"), QStringList({"a'b", "c d"}));
    // The root has no name parts, so an empty list is its proper result, while the empty string
    // below is an error.
    EXPECT_EQ(splitObjectPath("/"), QStringList());
    // In turn: nothing at all, no leading slash, a quote left open, a third level below the
    // channel, and a part without quotes.
    for (const char *bad : {"", "x", "/'a", "/'a'/'b'/'c'", "/a"})
        EXPECT_THROW(splitObjectPath(bad), FormatError) << bad;
}

TEST(Tdms, BrokenFilesAreRefused)
{
    // Each case starts from this valid segment and breaks one thing, so the FormatError can be put
    // down to that change. New cases should keep to this.
    auto base = [] {
        Segment s;
        s.objects.push_back(channel("g", "a", DataType::DoubleFloat, 2));
        s.raw = values<double>({1, 2});
        return s;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    {
        QByteArray b = base().build();
        b[0] = 'X';
        cases.push_back({"tag", b});
    }
    {
        Segment s = base();
        s.version = 1;
        cases.push_back({"version", s.build()});
    }
    {
        Segment s = base();
        s.objects[0].index = Index{DataType(0x1234), 2, 0};
        cases.push_back({"unknown data type", s.build()});
    }
    {
        Segment s = base();
        s.objects[0].index = Index{DataType::ExtendedFloat, 2, 0};
        cases.push_back({"extended float", s.build()});
    }
    {
        Segment s = base();
        // This is the first segment of the file, so there is no earlier index for the channel to
        // fall back on.
        s.objects[0].reuse = true;
        cases.push_back({"reused index never given", s.build()});
    }
    {
        Segment s = base();
        // The count is 2^63 - 1, and at 8 bytes a value the size no longer fits in 64 bits. It has
        // to be refused before the product is used as a size.
        s.objects[0].index->count = ~std::uint64_t(0) / 2;
        cases.push_back({"count overflowing", s.build()});
    }
    {
        Segment s = base();
        s.objects[0].path = "/'g'/'a'/'x'";
        cases.push_back({"path", s.build()});
    }
    {
        Segment s = base();
        // Groups hold only properties, so an index on a group path has no channel to give its
        // samples to.
        s.objects.push_back({objectPath("g"), Index{DataType::I8, 1, 0}, false, {}});
        cases.push_back({"group with raw data", s.build()});
    }
    {
        QByteArray b = base().build();
        // object count far beyond the metadata
        b[28] = char(0xFF);
        b[29] = char(0xFF);
        b[30] = char(0xFF);
        cases.push_back({"object count", b});
    }
    {
        QByteArray b = base().build();
        // raw data offset beyond the next-segment offset of a complete segment
        b.append(base().build());
        b[20] = char(0x7F);
        cases.push_back({"raw offset", b});
    }
    {
        Segment s1 = base();
        Segment s2 = base();
        // Both types are 8 bytes wide, so all sizes still agree; only the type itself shows that
        // the samples cannot be joined into one array.
        s2.objects[0].index->type = DataType::I64;
        cases.push_back({"type change", s1.build() + s2.build()});
    }
    {
        Segment s = base();
        s.objects[0].properties.push_back({"p", DataType::FixedPoint, QByteArray(8, '\0')});
        cases.push_back({"fixed-point property", s.build()});
    }
    for (const Case &c : cases)
        EXPECT_THROW(read(c.bytes), FormatError) << c.what;
}

TEST(Tdms, TruncatedAndRandomBytesNeverCrash)
{
    Segment s1;
    s1.objects.push_back({"/", std::nullopt, false, {propString("name", "x")}});
    // The first segment is contiguous and includes strings, the second is interleaved, so the cuts
    // and changed bytes below reach each of these layouts.
    s1.objects.push_back(channel("g", "a", DataType::I16, 3));
    const QByteArray block = stringBlock({"x", "yz"});
    s1.objects.push_back({objectPath("g", "s"), Index{DataType::String, 2, std::uint64_t(block.size())}, false, {}});
    s1.raw = values<std::int16_t>({1, 2, 3}) + block;
    Segment s2;
    s2.interleaved = true;
    s2.objects.push_back(channel("g", "b", DataType::SingleFloat, 2));
    s2.objects.push_back(channel("g", "c", DataType::DoubleFloat, 2));
    s2.raw = values<float>({1}) + values<double>({2}) + values<float>({3}) + values<double>({4});
    const QByteArray first = s1.build();
    const QByteArray whole = first + s2.build();
    const File full = read(whole);
    // Every length short of the whole file is tried. A FormatError is a fair answer and is
    // swallowed; an exception of another type leaves the loop and fails the test.
    for (int cut = 0; cut < whole.size(); ++cut) {
        try {
            const File f = read(whole.left(cut));
            // What comes back is a prefix of the full file's contents.
            for (size_t g = 0; g < f.groups.size(); ++g)
                for (size_t c = 0; c < f.groups[g].channels.size(); ++c)
                    EXPECT_LE(f.groups[g].channels[c].data.size(), full.groups[g].channels[c].data.size());
            if (f.complete) {
                // A cut file can pass for complete only where nothing shows the loss: when it is
                // empty or ends exactly between the two segments.
                EXPECT_TRUE(cut == 0 || cut == first.size()) << cut;
            }
        } catch (const FormatError &) {
        }
    }
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. Changing the
    // seed or the number of draws also changes the noise used at the end.
    QRandomGenerator rng(7);
    for (int i = 0; i < 300; ++i) {
        QByteArray b = whole;
        for (int k = 0; k < 4; ++k)
            b[int(rng.bounded(b.size()))] = char(rng.bounded(256));
        try {
            // The result is not looked at, since a changed sample or name can still make a valid
            // file. What counts is that the call returns or throws FormatError.
            read(b);
        } catch (const FormatError &) {
        }
    }
    QByteArray noise(4096, '\0');
    for (char &ch : noise)
        ch = char(rng.bounded(256));
    // Unlike the changed files above, pure noise must be refused, as it does not begin with a
    // segment tag.
    EXPECT_THROW(read(noise), FormatError);
}

TEST(Tdms, FilesOnDisk)
{
    velmora::test::TempDir dir;
    Segment s;
    s.objects.push_back(channel("g", "a", DataType::DoubleFloat, 2));
    s.raw = values<double>({4, 5});
    QFile out(dir.file("a.tdms"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(s.build());
    // Closing writes out what QFile still buffers; without it the read below could find a shorter
    // file.
    out.close();
    EXPECT_EQ(doubles(readFile(dir.file("a.tdms")).groups[0].channels[0].data), std::vector<double>({4, 5}));
    // A file that cannot be opened is an IOError and not a FormatError, so callers can tell a
    // missing file from a broken one.
    EXPECT_THROW(readFile(dir.file("missing.tdms")), IOError);
}

// Another program changes the file while it is read, right after it is opened or once its
// lead-ins and metadata are read: a file cut short, emptied or written over in place is
// refused as changed, whatever the read of its bytes ended in (a broken segment, a short
// read, values of other bytes); a file that grew, like a recording still being written,
// or another file renamed into its place gives the segments there were at the start.
TEST(Tdms, AFileChangedWhileItIsReadSaysSo)
{
    velmora::test::TempDir dir;
    const auto segment = [](double value) {
        Segment s;
        s.objects.push_back(channel("g", "a", DataType::DoubleFloat, 1000));
        s.raw = values<double>(std::vector<double>(1000, value));
        return s.build();
    };
    const QByteArray bytes = segment(1.5) + segment(2.5) + segment(3.5);
    const QString path = dir.file(QStringLiteral("changing.tdms"));
    const std::vector<double> whole = [&] {
        std::vector<double> v(1000, 1.5);
        v.insert(v.end(), 1000, 2.5);
        v.insert(v.end(), 1000, 3.5);
        return v;
    }();
    // An ASSERT in these lambdas leaves only the lambda, not the test, and it needs the void
    // return type.
    const struct {
        const char *name;
        std::function<void()> change;
        bool refused;
    } changes[] = {
        {"cut short", [&] { ASSERT_TRUE(QFile(path).resize(bytes.size() / 2)); }, true},
        {"emptied", [&] { ASSERT_TRUE(QFile(path).resize(0)); }, true},
        {"written over", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The size stays the same, so it cannot give the change away.
             f.write(QByteArray(bytes.size(), '\x7f'));
         }, true},
        {"its values written over", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Zeroes the last 800 bytes, the final 100 doubles of the third segment. Lead-ins,
             // metadata and size stay valid, so the file still parses, and only its modification
             // time tells that the values are not those of the start.
             f.seek(bytes.size() - 800);
             f.write(QByteArray(800, '\0'));
         }, true},
        {"a segment appended", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(segment(9));
         }, false},
        {"another file renamed into its place", [&] {
             const QString other = dir.file(QStringLiteral("other.tdms"));
             QFile f(other);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(segment(9));
             f.close();
             // The path now leads to a new file, while a reader that already has the old one open
             // keeps its contents. This is why the original segments are expected, and why a check
             // by path alone would wrongly refuse the read.
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         }, false},
    };
    for (const tdms::detail::ReadStage stage : {tdms::detail::ReadStage::Opened, tdms::detail::ReadStage::MetadataRead}) {
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(c.name) + (stage == tdms::detail::ReadStage::Opened ? ", once opened" : ", once its metadata are read"));
            {
                // The file is written anew for every case, as the change before it has altered or
                // replaced it. The inner block closes it before the read starts.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes);
                // An hour old, so that a write in place shows in its time.
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            }
            int changed = 0;
            // The hook runs inside readFile. The counter is raised only when path and stage match,
            // so the change is made once, even if the stage is reported again.
            tdms::detail::setDuringRead([&](const QString &read, tdms::detail::ReadStage at) {
                if (read == path && at == stage && !changed++)
                    c.change();
            });
            std::string got;
            try {
                const File file = readFile(path);
                // The outcome is kept as text, so a failed comparison prints what happened. The
                // values are compared as well as complete, because an overwritten file can look
                // whole.
                got = file.complete && doubles(file.groups.at(0).channels.at(0).data) == whole ? "the segments at the start" : "other values";
            } catch (const FileChanged &e) {
                got = "FileChanged: " + std::string(e.what());
            } catch (const std::exception &e) {
                got = "other error: " + std::string(e.what());
            }
            // The hook holds references to changed and c, which end with this pass, so it has to
            // be removed before then. The catch of std::exception above makes sure that a failed
            // read still gets here.
            tdms::detail::setDuringRead({});
            // Shows that the stage was reported exactly once. Without this, a hook that never ran
            // would let the cases that expect the original segments pass untested.
            EXPECT_EQ(changed, 1);
            EXPECT_EQ(got, c.refused ? "FileChanged: " + (path + " changed while it was read").toStdString() : "the segments at the start");
        }
    }
}
