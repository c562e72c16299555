// Datasets: every element type in the plain and the chunked, compressed
// layouts, blocks, caller buffers, texts, booleans and the errors of misuse.
#include "h5/h5.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <random>

using namespace velmora;
using namespace velmora::h5;

namespace {

// Writes datasets through the wrapper, leaves the scope so the handles are gone, then reopens the
// file and compares values, types, shapes and storage. The typed suite takes its input from ramp,
// which fills floats with a sine on a slow slope and integers with a scattered pattern, then
// plants the type's limits at both ends, so n must be at least 1. The Datasets tests cover Blosc
// chunks, conversion, texts and odd shapes, and end with the errors and their messages.
template <class T>
std::vector<T> ramp(size_t n)
{
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i) {
        // The integer pattern steps through remainders of 251 from the type's minimum. For i = 1,
        // 7919 % 251 is 138, giving 138 for uint8; for int8 the conversions wrap around to 10.
        if constexpr (std::is_floating_point_v<T>)
            v[i] = T(std::sin(double(i) * 0.01) * 100.0 + double(i) * 1e-3);
        else
            v[i] = T(std::numeric_limits<T>::min() + T(i * 7919 % 251));
    }
    if constexpr (std::is_integral_v<T>) {
        v.front() = std::numeric_limits<T>::min();
        v.back() = std::numeric_limits<T>::max();
    }
    return v;
}

template <class T>
class NumericDataset : public ::testing::Test {
protected:
    test::TempDir dir;
};

using ElementTypes = ::testing::Types<float, double, std::int8_t, std::int16_t, std::int32_t, std::int64_t,
                                      std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>;
// Instantiates each typed test once per element type, ten in all, each with its own fixture and
// directory.
TYPED_TEST_SUITE(NumericDataset, ElementTypes);

TYPED_TEST(NumericDataset, RoundTripsInEveryLayout)
{
    using T = TypeParam;
    // The base class depends on the type parameter, so dir is found only through this->.
    const QString path = this->dir.file(QStringLiteral("n.h5"));
    // Neither side is a multiple of the small chunks of 5 by 3: 37 leaves 2 rows and 11 leaves 2
    // columns, so partial chunks occur on both edges and in the corner.
    const size_t rows = 37, cols = 11;
    const std::vector<T> data = ramp<T>(rows * cols);
    struct Layout {
        const char *name;
        Storage storage;
    };
    const std::vector<Layout> layouts{
        {"plain", Storage::contiguous()},
        {"blosc", Storage::chunked(Filters::blosc(9))},
        {"bloscsmallchunks", Storage::chunked(Filters::blosc(5, false, Filters::BloscCompressor::LZ4), {5, 3})},
        {"deflate", Storage::chunked(Filters::deflate(4))},
    };
    {
        File f = File::create(path);
        Group g = f.root();
        for (const Layout &l : layouts) {
            // A chunk shape must have the dataset's rank, so the one-dimensional copy gets the
            // product: {5, 3} becomes {15}, and 407 elements leave 2 for the last chunk. An empty
            // chunk shape is passed on as it is. Any explicit shape in the table must have two
            // entries.
            Storage flat = l.storage;
            if (!flat.chunks.empty())
                flat.chunks = {flat.chunks[0] * flat.chunks[1]};
            g.createDataset(QStringLiteral("%1_1d").arg(QLatin1String(l.name)), data.data(), {data.size()}, flat);
            g.createDataset(QStringLiteral("%1_2d").arg(QLatin1String(l.name)), data.data(), {rows, cols}, l.storage);
        }
        g.createArray(QStringLiteral("array"), data);
    }
    // Reading starts from a freshly opened file, so the data has to come from what was written and
    // not from the writer's handles.
    File f = File::open(path);
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        Dataset d1 = f.dataset(QStringLiteral("%1_1d").arg(QLatin1String(l.name)));
        Dataset d2 = f.dataset(QStringLiteral("%1_2d").arg(QLatin1String(l.name)));
        EXPECT_EQ(d1.dtype(), dtypeOf<T>());
        EXPECT_EQ(d1.shape(), (Shape{rows * cols}));
        EXPECT_EQ(d2.shape(), (Shape{rows, cols}));
        EXPECT_EQ(d2.rank(), 2);
        EXPECT_EQ(d2.size(), rows * cols);
        EXPECT_EQ(d1.read<T>(), data);
        EXPECT_EQ(d2.read<T>(), data);
        EXPECT_EQ(d2.isChunked(), l.storage.layout == Storage::Layout::Chunked);
        // The filters are optional, and are compared only where the table entry sets them.
        if (l.storage.filters) {
            EXPECT_EQ(d2.filters(), *l.storage.filters);
        }

        // A block: rows 3..9, columns 2..6, row-major.
        const std::vector<T> block = d2.readSlice<T>({3, 2}, {7, 5});
        // Guards the indexing below. The first element of the block is data[3 * 11 + 2], which is
        // data[35].
        ASSERT_EQ(block.size(), 35u);
        for (size_t r = 0; r < 7; ++r)
            for (size_t c = 0; c < 5; ++c)
                EXPECT_EQ(block[r * 5 + c], data[(r + 3) * cols + c + 2]);
        // Into a caller's buffer.
        std::vector<T> tail(10);
        // The last 10 of 407 elements, from index 397, so the block ends exactly at the dataset's
        // end. The caller must provide room for the whole count.
        d1.readSlice<T>({rows * cols - 10}, {10}, tail.data());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 10));
    }
    Dataset plain = f.dataset(QStringLiteral("array"));
    EXPECT_FALSE(plain.isChunked());
    EXPECT_TRUE(plain.filters().isNone());
    // Contiguous storage has no chunk padding or filter, so the size is exact: 407 elements, or
    // 1628 bytes for float.
    EXPECT_EQ(plain.storageBytes(), data.size() * sizeof(T));
}

class Datasets : public ::testing::Test {
protected:
    test::TempDir dir;
    // Depends on dir being declared first, as the initialiser uses it.
    QString path = dir.file(QStringLiteral("d.h5"));
};

TEST_F(Datasets, BloscCompressesANoisySignalAndReadsItBack)
{
    // A fixed seed keeps the signal, and with it the compressed size, repeatable.
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.f, 5.f);
    std::vector<float> signal(1 << 20);
    // A level of 100 with noise, dropping by 40 in one of seven stretches, the first being samples
    // 15000 to 19999. Rounding to 1/32 makes noise compressible: between 64 and 128 a float's last
    // bit is worth 2^-17, so the low 12 bits become zero.
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::round((100.f + noise(rng) - ((i / 5000) % 7 == 3 ? 40.f : 0.f)) * 32.f) / 32.f;
    {
        File f = File::create(path);
        Group g = f.root().createGroup(QStringLiteral("item"), Filters::blosc(9));
        // Chunked datasets take the group's filters...
        g.createDataset(QStringLiteral("packed"), signal.data(), {signal.size()}, Storage::chunked());
        // ...plain arrays stay uncompressed whatever the group says.
        g.createArray(QStringLiteral("plain"), signal);
    }
    File f = File::open(path);
    Dataset packed = f.dataset(QStringLiteral("/item/packed"));
    EXPECT_EQ(packed.filters(), Filters::blosc(9));
    // The bound is three quarters of the raw 4 MiB, or 3145728 bytes. It is loose on purpose of
    // comparison: it proves compression without fixing an exact ratio.
    EXPECT_LT(packed.storageBytes(), signal.size() * sizeof(float) * 3 / 4);
    std::vector<float> back(signal.size());
    packed.read(back.data(), back.size());
    EXPECT_EQ(back, signal);

    Dataset plain = f.dataset(QStringLiteral("item/plain"));
    EXPECT_TRUE(plain.filters().isNone());
    EXPECT_EQ(plain.storageBytes(), signal.size() * sizeof(float));
}

// Whole Blosc datasets move chunk by chunk on several threads; blocks go
// through HDF5's filter. Both must agree on every chunk kind: full, the
// partial last one, one Blosc cannot shrink (stored raw), one never written.
TEST_F(Datasets, BloscChunksAgreeBetweenWholeAndBlockAccess)
{
    // Gives ten full chunks and an eleventh with 500 elements.
    const std::uint64_t n = 10500, chunk = 1000;
    std::vector<std::uint32_t> x(n);
    std::mt19937 rng(3);
    // The first 2000 values fill chunks 0 and 1 with random bits. The rest repeat 0 to 6 and
    // shrink well.
    for (std::uint64_t i = 0; i < n; ++i)
        x[i] = i < 2000 ? std::uint32_t(rng()) : std::uint32_t(i % 7);
    {
        File f = File::create(path);
        f.root().createDataset(QStringLiteral("whole"), x.data(), {n}, Storage::chunked(Filters::blosc(9), {chunk}));
        // This overload creates the dataset from a type and shape without data, to be filled by
        // slices.
        Dataset blocks = f.root().createDataset(QStringLiteral("blocks"), DType::UInt32, {n},
                                                Storage::chunked(Filters::blosc(9), {chunk}));
        // Steps of 1500 do not line up with chunks of 1000. The first block ends in the middle of
        // chunk 1 and the second completes it, so a later write must keep what the chunk already
        // holds.
        for (std::uint64_t at = 0; at < n; at += 1500) {
            const std::uint64_t len = std::min<std::uint64_t>(1500, n - at);
            blocks.writeSlice({at}, {len}, x.data() + at);
        }
        Dataset sparse = f.root().createDataset(QStringLiteral("sparse"), DType::UInt32, {n},
                                                Storage::chunked(Filters::blosc(9), {chunk}));
        // Fills exactly chunk 4 and leaves the other ten unwritten.
        sparse.writeSlice({4000}, {1000}, x.data() + 4000);
    }
    File f = File::open(path);
    for (const char *name : {"whole", "blocks"}) {
        SCOPED_TRACE(name);
        Dataset d = f.dataset(QLatin1String(name));
        EXPECT_EQ(d.read<std::uint32_t>(), x);
        // Starts 10 elements before the end of chunk 1 and runs to element 10500, so one block
        // crosses from random into compressible chunks and ends in the partial one.
        const std::vector<std::uint32_t> mid = d.readSlice<std::uint32_t>({1990}, {8510});
        EXPECT_TRUE(std::equal(mid.begin(), mid.end(), x.begin() + 1990));
    }
    // Random bits do not shrink: the first chunks are stored raw.
    EXPECT_GT(f.dataset(QStringLiteral("whole")).storageBytes(), 2000u * 4u);
    // Chunks that were never written must read as zero, HDF5's default fill value, and must not
    // leave the buffer undefined.
    const std::vector<std::uint32_t> sparse = f.dataset(QStringLiteral("sparse")).read<std::uint32_t>();
    for (std::uint64_t i = 0; i < n; ++i)
        ASSERT_EQ(sparse[i], i >= 4000 && i < 5000 ? x[i] : 0u) << i;
}

TEST_F(Datasets, DamagedBloscChunksAreReported)
{
    std::vector<float> x(4000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(i % 50);
    {
        File f = File::create(path);
        f.root().createDataset(QStringLiteral("x"), x.data(), {x.size()}, Storage::chunked(Filters::blosc(9), {1000}));
    }
    // The bytes are edited directly, which has to wait until the scope above has released the
    // file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // A Blosc frame starts with its format version, flags, the element size
    // and the uncompressed size of the chunk.
    const char uncompressed[4] = {char(0xa0), char(0x0f), 0, 0};   // 4000 bytes
    qsizetype at = -1;
    // Looks for the first header with version 2, element size 4 and size 4000, stored
    // little-endian as 0xa0 + 0x0f * 256. The bound i + 8 keeps the eight bytes inspected inside
    // the array.
    for (qsizetype i = 0; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == 2 && bytes[i + 3] == 4 && std::memcmp(bytes.constData() + i + 4, uncompressed, 4) == 0) {
            at = i;
            break;
        }
    // With no match, at would still be -1 and the edits below would hit the wrong bytes.
    ASSERT_GE(at, 0);
    // A frame claiming more compressed bytes than the chunk holds.
    bytes[at + 12] = char(0xff);
    // Bytes 12 to 15 of the header hold the compressed size, little-endian. With the low two set
    // to 0xff it is at least 65535, far more than a chunk of 4000 bytes can occupy.
    bytes[at + 13] = char(0xff);
    // readAll left the position at the end, where a write would append instead of replacing the
    // old bytes.
    file.seek(0);
    file.write(bytes);
    // Closing flushes Qt's buffer, so the library sees the damage when it opens the file.
    file.close();
    File f = File::open(path);
    std::vector<float> back(x.size());
    EXPECT_THROW(f.dataset(QStringLiteral("x")).read(back.data(), back.size()), IOError);
    // A slice takes another route than a whole read, so both have to report the damage.
    EXPECT_THROW(f.dataset(QStringLiteral("x")).readSlice<float>({0}, {1000}), IOError);
}

TEST_F(Datasets, ConvertsNumbersOnReadAndWrite)
{
    const std::vector<float> x{1.5f, -2.25f, 3.f};
    {
        File f = File::create(path);
        f.root().createArray(QStringLiteral("f"), x);
        Dataset d = f.root().createDataset(QStringLiteral("i"), DType::Int16, {3}, Storage::chunked());
        // Doubles go into an int16 dataset. All three values fit the type exactly, and 300 would
        // not survive a narrowing to 8 bits.
        const std::vector<double> v{1, -2, 300};
        d.write(v.data(), v.size());
    }
    File f = File::open(path);
    // These fractions are exact in binary, so widening float to double allows an equality check.
    EXPECT_EQ(f.dataset(QStringLiteral("f")).read<double>(), (std::vector<double>{1.5, -2.25, 3.0}));
    EXPECT_EQ(f.dataset(QStringLiteral("i")).dtype(), DType::Int16);
    EXPECT_EQ(f.dataset(QStringLiteral("i")).read<std::int64_t>(), (std::vector<std::int64_t>{1, -2, 300}));
}

TEST_F(Datasets, FillsABigChunkedDatasetBlockByBlock)
{
    {
        File f = File::create(path);
        // Chunks one row high mean that each row write touches its own chunks. 1000 columns need
        // four of 256, the last holding 232.
        Dataset d = f.root().createDataset(QStringLiteral("x"), DType::Float64, {4, 1000},
                                           Storage::chunked(Filters::deflate(1), {1, 256}));
        for (std::uint64_t r = 0; r < 4; ++r) {
            std::vector<double> row(1000, double(r));
            d.writeSlice({r, 0}, {1, 1000}, row.data());
        }
    }
    File f = File::open(path);
    const std::vector<double> all = f.dataset(QStringLiteral("x")).read<double>();
    ASSERT_EQ(all.size(), 4000u);
    // Row-major order puts the end of row 0 at 999, the start of row 1 at 1000 and the end of row
    // 3 at 3999.
    EXPECT_EQ(all[999], 0.0);
    EXPECT_EQ(all[1000], 1.0);
    EXPECT_EQ(all[3999], 3.0);
    EXPECT_EQ(f.dataset(QStringLiteral("x")).chunks(), (Shape{1, 256}));
}

TEST_F(Datasets, BooleansAndTexts)
{
    const bool flags[5] = {true, false, false, true, true};
    // Chosen for what fixed-width storage could lose: an empty text, multi-byte characters and a
    // trailing space that must not be stripped as padding.
    const QStringList texts{QStringLiteral("Name"), QString(), QStringLiteral("电流 (pA)"), QStringLiteral("a b ")};
    {
        File f = File::create(path);
        Group g = f.root();
        g.createArray(QStringLiteral("flags"), flags, {5});
        g.createDataset(QStringLiteral("packedflags"), flags, {5}, Storage::chunked(Filters::blosc()));
        g.createTextArray(QStringLiteral("vartext"), texts);
        g.createTextArray(QStringLiteral("fixedtext"), texts, TextForm::Fixed, {2, 2});
        // With no texts there is no longest one to take a width from, yet creating and reading the
        // dataset must work.
        g.createTextArray(QStringLiteral("notext"), {}, TextForm::Fixed);
    }
    File f = File::open(path);
    for (const char *name : {"flags", "packedflags"}) {
        Dataset d = f.dataset(QLatin1String(name));
        EXPECT_EQ(d.dtype(), DType::Bool);
        bool back[5] = {};
        d.read(back, 5);
        EXPECT_TRUE(std::equal(back, back + 5, flags)) << name;
        // Booleans may also be read as integers, and give 0 and 1.
        EXPECT_EQ(d.read<std::uint8_t>(), (std::vector<std::uint8_t>{1, 0, 0, 1, 1})) << name;
    }
    Dataset v = f.dataset(QStringLiteral("vartext"));
    EXPECT_EQ(v.dtype(), DType::VarText);
    EXPECT_EQ(v.readTexts(), texts);
    Dataset fx = f.dataset(QStringLiteral("fixedtext"));
    EXPECT_EQ(fx.dtype(), DType::Text);
    EXPECT_EQ(fx.shape(), (Shape{2, 2}));
    // The width is that of the longest text in UTF-8 bytes, not characters: two characters of 3
    // bytes plus 5 of 1 byte make 11.
    EXPECT_EQ(fx.textWidth(), std::uint64_t(QStringLiteral("电流 (pA)").toUtf8().size()));
    EXPECT_EQ(fx.readTexts(), texts);
    EXPECT_TRUE(f.dataset(QStringLiteral("notext")).readTexts().isEmpty());
}

TEST_F(Datasets, EmptyAndScalarShapes)
{
    const std::vector<double> none;
    const double one = 42.0;
    {
        File f = File::create(path);
        f.root().createArray(QStringLiteral("empty"), none);
        f.root().createDataset(QStringLiteral("emptychunked"), none.data(), {0}, Storage::chunked(Filters::blosc()));
        f.root().createDataset(QStringLiteral("empty2d"), none.data(), {0, 3}, Storage::chunked());
        // An empty shape means a scalar with one element, unlike {0}, which has one dimension and
        // no elements.
        f.root().createArray(QStringLiteral("scalar"), &one, {});
    }
    File f = File::open(path);
    for (const char *name : {"empty", "emptychunked", "empty2d"}) {
        EXPECT_EQ(f.dataset(QLatin1String(name)).size(), 0u) << name;
        EXPECT_TRUE(f.dataset(QLatin1String(name)).read<double>().empty()) << name;
    }
    // The second dimension must survive although the dataset holds nothing.
    EXPECT_EQ(f.dataset(QStringLiteral("empty2d")).shape(), (Shape{0, 3}));
    Dataset s = f.dataset(QStringLiteral("scalar"));
    EXPECT_EQ(s.shape(), Shape{});
    EXPECT_EQ(s.read<double>(), std::vector<double>{42.0});
}

TEST_F(Datasets, MisuseIsAClearError)
{
    const std::vector<float> x(100, 1.f);
    File f = File::create(path);
    Dataset d = f.root().createArray(QStringLiteral("x"), x.data(), {10, 10});
    Dataset t = f.root().createTextArray(QStringLiteral("t"), {QStringLiteral("a")});
    std::vector<float> buf(5);

    // Rows 8 to 10 are requested, but the last row is 9.
    EXPECT_THROW(d.readSlice<float>({8, 0}, {3, 10}), IndexError);
    // One index for a two-dimensional dataset is refused instead of being taken as a flat offset.
    EXPECT_THROW(d.readSlice<float>({0}, {1}), IndexError);
    // The count must equal the dataset's size, here 5 against 100.
    EXPECT_THROW(d.read(buf.data(), buf.size()), ValueError);
    EXPECT_THROW(d.readTexts(), FormatError);
    EXPECT_THROW(t.read<float>(), FormatError);
    bool b[100];
    // The count fits, so the type alone causes the error: numbers are not turned into booleans.
    EXPECT_THROW(d.read(b, 100), FormatError);
    // A scalar has no dimension to divide into chunks.
    EXPECT_THROW(f.root().createDataset(QStringLiteral("s"), x.data(), {}, Storage::chunked()), ValueError);
    EXPECT_THROW(f.root().createDataset(QStringLiteral("c"), x.data(), {100}, Storage::chunked({}, {10, 10})),
                 ValueError);
    EXPECT_THROW(f.root().createTextArray(QStringLiteral("u"), {QStringLiteral("a")}, TextForm::Variable, {2}),
                 ValueError);
    // Integers are accepted for a boolean dataset only as 0 or 1, so the 2 must be refused.
    const std::uint8_t notBool[2] = {0, 2};
    Dataset bools = f.root().createDataset(QStringLiteral("b"), DType::Bool, {2}, Storage::contiguous());
    EXPECT_THROW(bools.write(notBool, 2), ValueError);
    // A default-constructed Dataset refers to no node, and using it must throw.
    EXPECT_THROW(Dataset().shape(), IOError);
}

} // namespace

namespace {

// The messages name the node as it is called: a "%1" or "%2" in a name was taken for a
// place marker of the message, which then named another node and lost its numbers.
TEST_F(Datasets, MessagesNameNodesWhoseNamesHoldPercentSigns)
{
    const std::vector<float> x(100, 1.f);
    File f = File::create(path);
    const Group g = f.root().createGroup(QStringLiteral("run%1 of %2"));
    const QString where = QStringLiteral("/run%1 of %2/");
    Dataset d = g.createArray(QStringLiteral("x%3"), x.data(), {10, 10});
    // 2^40 doubles take 8 TiB. Creating the dataset is cheap because no chunk is written, and only
    // a whole read asks for the memory.
    Dataset huge = g.createDataset(QStringLiteral("h%1"), DType::Float64, {std::uint64_t(1) << 40}, Storage::chunked({}, {1000}));
    // Returns the text of the library's error, or an empty string when nothing was thrown, which
    // then fails the contains checks. The parameter f hides the File of the same name.
    const auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    };
    // The calls capture the local objects by reference, so they have to run while this test's
    // scope is alive. The expected numbers come from the arguments: a start of 8 and a length of 3
    // give 8..11.
    const struct {
        const char *what;
        std::function<void()> call;
        QString node, numbers;
    } cases[] = {
        {"a block outside the dataset", [&] { d.readSlice<float>({8, 0}, {3, 10}); }, where + QStringLiteral("x%3"), QStringLiteral("8..11")},
        {"a dataset too large for the memory", [&] { huge.read<double>(); }, where + QStringLiteral("h%1"), QStringLiteral("bytes do not fit")},
        {"a chunk shape of another rank", [&] { g.createDataset(QStringLiteral("c%2"), x.data(), {100}, Storage::chunked({}, {10, 10})); },
         where + QStringLiteral("c%2"), QStringLiteral("has 2 dimensions, the dataset 1")},
        {"texts that do not fill the shape",
         [&] { g.createTextArray(QStringLiteral("t%1"), {QStringLiteral("a")}, TextForm::Variable, {2}); }, where + QStringLiteral("t%1"),
         QStringLiteral("1 texts")},
    };
    for (const auto &c : cases) {
        const QString text = message(c.call);
        // Both parts are needed: the node shows that its percent signs were left alone, the
        // numbers that they still landed in their own places.
        EXPECT_TRUE(text.contains(c.node) && text.contains(c.numbers)) << c.what << ": " << text.toStdString();
    }
}

} // namespace
