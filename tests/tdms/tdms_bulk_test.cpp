// TDMS reader on files of tens of megabytes, large enough that the samples are read
// in many pieces on several threads: every value type, contiguous and interleaved,
// both byte orders, several segments of each raw-data layout, and files cut short.
// Each value is a function of its channel and its position, so a piece that lands
// in the wrong place, twice, or not at all shows in the bytes.
#include "tdms/tdms.h"
#include "tdmswriter.h"

#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace velmora;
using namespace velmora::tdms;
using namespace velmora::tdms::test;

namespace {

const std::vector<DataType> kTypes = {
    DataType::I8,          DataType::I16,         DataType::I32,
    DataType::I64,         DataType::U8,          DataType::U16,
    DataType::U32,         DataType::U64,         DataType::SingleFloat,
    DataType::DoubleFloat, DataType::SingleFloatWithUnit, DataType::DoubleFloatWithUnit,
    DataType::Boolean,     DataType::TimeStamp,   DataType::ComplexSingleFloat,
    DataType::ComplexDoubleFloat,
};

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Value k of channel ch as little-endian bytes of the file (timestamps as
// fractions then seconds).
void valueLE(DataType t, std::size_t ch, std::uint64_t k, char *out)
{
    const std::size_t size = typeSize(t);
    for (std::size_t at = 0; at < size; at += 8) {
        const std::uint64_t bits = mix((std::uint64_t(ch) << 40) ^ (k * 4 + at / 8));
        std::memcpy(out + at, &bits, std::min<std::size_t>(8, size - at));
    }
    if (t == DataType::Boolean)
        out[0] = char(out[0] & 1);
}

// The same value in the segment's byte order: every number reversed, the real and
// imaginary parts of a complex one each on its own, a timestamp as a whole.
void valueIn(DataType t, std::size_t ch, std::uint64_t k, bool big, char *out)
{
    valueLE(t, ch, k, out);
    if (!big)
        return;
    const std::size_t size = typeSize(t);
    const std::size_t unit = t == DataType::ComplexSingleFloat || t == DataType::ComplexDoubleFloat ? size / 2 : size;
    for (std::size_t at = 0; at < size; at += unit)
        std::reverse(out + at, out + at + unit);
}

QString name(std::size_t ch) { return QStringLiteral("c%1").arg(ch); }

// Builds a file segment by segment and keeps, per channel, how many values went in.
struct Builder {
    explicit Builder(std::vector<DataType> types, bool big) : types(std::move(types)), big(big), count(this->types.size()) {}

    // One segment: the channels listed (all when empty) with perChunk values each per
    // chunk, `chunks` chunks, interleaved or not.
    Segment segment(std::vector<std::size_t> channels, std::uint64_t perChunk, std::uint64_t chunks, bool interleaved,
                    bool newList = true, bool metadata = true)
    {
        if (channels.empty())
            for (std::size_t c = 0; c < types.size(); ++c)
                channels.push_back(c);
        Segment s;
        s.bigEndian = big;
        s.interleaved = interleaved;
        s.newObjList = newList;
        s.metadata = metadata;
        if (metadata)
            for (std::size_t c : channels)
                s.objects.push_back(Object{objectPath("g", name(c)), Index{types[c], perChunk, 0}, false, {}});
        std::uint64_t row = 0;
        for (std::size_t c : channels)
            row += typeSize(types[c]);
        s.raw.resize(qsizetype(row * perChunk * chunks));
        char *out = s.raw.data();
        for (std::uint64_t k = 0; k < chunks; ++k) {
            if (interleaved) {
                for (std::uint64_t i = 0; i < perChunk; ++i)
                    for (std::size_t c : channels) {
                        valueIn(types[c], c, count[c]++, big, out);
                        out += typeSize(types[c]);
                    }
            } else {
                for (std::size_t c : channels)
                    for (std::uint64_t i = 0; i < perChunk; ++i) {
                        valueIn(types[c], c, count[c]++, big, out);
                        out += typeSize(types[c]);
                    }
            }
        }
        return s;
    }

    std::vector<DataType> types;
    bool big;
    std::vector<std::uint64_t> count;
};

// Every channel of f holds values 0 .. expected[c] - 1 of the pattern.
void expectChannels(const File &f, const std::vector<DataType> &types, const std::vector<std::uint64_t> &expected)
{
    ASSERT_EQ(f.groups.size(), 1u);
    ASSERT_EQ(f.groups[0].channels.size(), types.size());
    for (std::size_t c = 0; c < types.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "channel " << c << " type 0x" << std::hex << unsigned(types[c]));
        const Channel &ch = f.groups[0].channels[c];
        ASSERT_EQ(ch.dataType, types[c]);
        const std::uint64_t n = expected[c];
        const std::size_t size = typeSize(types[c]);
        QByteArray want(qsizetype(n * size), '\0');
        for (std::uint64_t k = 0; k < n; ++k)
            valueLE(types[c], c, k, want.data() + k * size);
        if (types[c] == DataType::TimeStamp) {
            ASSERT_EQ(ch.data.shape(), NdArray::Shape({std::size_t(n)}));
            const auto us = ch.data.span<std::int64_t>();
            std::uint64_t wrong = 0;
            for (std::uint64_t k = 0; k < n; ++k) {
                Timestamp t;
                std::memcpy(&t.fractions, want.constData() + k * 16, 8);
                std::memcpy(&t.seconds, want.constData() + k * 16 + 8, 8);
                wrong += us[k] != toUnixMicroseconds(t);
            }
            EXPECT_EQ(wrong, 0u);
            continue;
        }
        const bool complex = types[c] == DataType::ComplexSingleFloat || types[c] == DataType::ComplexDoubleFloat;
        EXPECT_EQ(ch.data.shape(), complex ? NdArray::Shape({std::size_t(n), 2}) : NdArray::Shape({std::size_t(n)}));
        ASSERT_EQ(ch.data.nbytes(), std::size_t(want.size()));
        // Compared as bytes: NaN patterns among the floats must come through as they are.
        EXPECT_EQ(std::memcmp(ch.data.rawData(), want.constData(), std::size_t(want.size())), 0);
    }
}

// The file read from disk and from memory.
std::vector<File> readBoth(const QByteArray &bytes)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("bulk.tdms");
    velmora::test::writeBytes(path, bytes);
    std::vector<File> out;
    out.push_back(readFile(path));
    out.push_back(readBuffer(std::as_bytes(std::span(bytes.constData(), std::size_t(bytes.size())))));
    return out;
}

} // namespace

TEST(TdmsBulk, EveryTypeInSegmentsOfEachLayoutAndByteOrder)
{
    for (bool big : {false, true}) {
        for (bool interleaved : {false, true}) {
            SCOPED_TRACE(testing::Message() << (big ? "big-endian" : "little-endian") << (interleaved ? " interleaved" : " contiguous"));
            Builder b(kTypes, big);
            QByteArray bytes;
            // One chunk of about 14 MB read channel by channel (contiguous) or in
            // blocks of rows that do not line up with the 95-byte rows (interleaved).
            bytes += b.segment({}, 150000, 1, interleaved).build();
            // Two channels only, one of them over 4 MB: cut into pieces.
            bytes += b.segment({9, 1}, 1000000, 1, false).build();
            bytes += b.segment({9, 1}, 1000000, 1, interleaved).build();
            // Many small chunks (read whole and shared out), then the same object
            // list again without metadata.
            bytes += b.segment({}, 1000, 40, interleaved).build();
            bytes += b.segment({}, 1000, 3, interleaved, false, false).build();
            for (const File &f : readBoth(bytes)) {
                EXPECT_TRUE(f.complete);
                expectChannels(f, kTypes, b.count);
            }
        }
    }
}

TEST(TdmsBulk, StringsBetweenLargeNumericChannelsKeepTheirOrder)
{
    Builder b({DataType::DoubleFloat, DataType::I32}, false);
    QByteArray bytes;
    QStringList all;
    for (int seg = 0; seg < 3; ++seg) {
        Segment s = b.segment({}, 400000, 2, false);
        // A string channel between the two numeric ones, two chunks: the raw data of
        // each chunk is [double block][string block][int32 block].
        const QStringList words{QStringLiteral("s%1a").arg(seg), QStringLiteral("ü%1").arg(seg), QString()};
        const QByteArray block = stringBlock(words);
        s.objects.insert(s.objects.begin() + 1, Object{objectPath("g", "text"), Index{DataType::String, 3, std::uint64_t(block.size())}, false, {}});
        QByteArray raw;
        const qsizetype d = 400000 * 8, i = 400000 * 4;
        for (int k = 0; k < 2; ++k) {
            raw += s.raw.mid(k * (d + i), d) + block + s.raw.mid(k * (d + i) + d, i);
            all << words;
        }
        s.raw = raw;
        bytes += s.build();
    }
    for (const File &f : readBoth(bytes)) {
        ASSERT_EQ(f.groups.at(0).channels.size(), 3u);
        EXPECT_EQ(f.groups[0].channels[1].strings, all);
        const File numeric{f.properties, {Group{f.groups[0].name, {}, {f.groups[0].channels[0], f.groups[0].channels[2]}}}, {}};
        expectChannels(numeric, b.types, b.count);
    }
}

TEST(TdmsBulk, FileCutShortIsReadAsFarAsWholeValuesGo)
{
    for (bool interleaved : {false, true}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(testing::Message() << (interleaved ? "interleaved" : "contiguous") << (big ? " big-endian" : ""));
            const std::vector<DataType> types{DataType::DoubleFloat, DataType::I16, DataType::ComplexDoubleFloat};
            Builder b(types, big);
            QByteArray bytes = b.segment({}, 100000, 1, interleaved).build();
            // The last segment announces two chunks of 1 000 000 values and the file
            // ends 5 bytes into value 400 000 of the third channel's first chunk
            // (contiguous) or into row 1 400 000 (interleaved).
            const std::vector<std::uint64_t> before = b.count;
            const QByteArray last = b.segment({}, 1000000, 2, interleaved, true, true).build();
            const std::uint64_t rawStart = std::uint64_t(last.size()) - 2 * 1000000 * 26;
            const std::uint64_t keep = interleaved ? 1400000 * 26 + 5 : 1000000 * 10 + 400000 * 16 + 5;
            bytes += last.left(qsizetype(rawStart + keep));
            std::vector<std::uint64_t> expected = before;
            if (interleaved) {
                for (std::uint64_t &n : expected)
                    n += 1400000;
            } else {
                expected[0] += 1000000;
                expected[1] += 1000000;
                expected[2] += 400000;
            }
            for (const File &f : readBoth(bytes)) {
                EXPECT_FALSE(f.complete);
                EXPECT_EQ(f.fileSize, std::uint64_t(bytes.size()));
                EXPECT_EQ(f.announcedSize, std::uint64_t(bytes.size()) + 2 * 1000000 * 26 - keep);
                expectChannels(f, types, expected);
            }
        }
    }
}

TEST(TdmsBulk, ManyTinyChunksAndSegments)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::vector<DataType> types{DataType::I16, DataType::DoubleFloat, DataType::U8};
        Builder b(types, big);
        // Three channels, one value each per chunk: far more chunks than a batch.
        QByteArray bytes = b.segment({}, 1, 20000, false).build();
        // One channel, one value per chunk: the reads of consecutive chunks join.
        bytes += b.segment({1}, 1, 300000, false).build();
        // Then all three again, and thousands of small segments without metadata.
        bytes += b.segment({}, 1, 2, false).build();
        for (int k = 0; k < 5000; ++k)
            bytes += b.segment({}, 1, 2, k % 2 == 1, false, false).build();
        for (const File &f : readBoth(bytes))
            expectChannels(f, types, b.count);
    }
}
