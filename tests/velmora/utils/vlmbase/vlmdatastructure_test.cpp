/*
 * Checks the containers and helpers that the project code rests on: an insertion-ordered name map,
 * the item record with its log and window references, Python-style slicing and integer conversion,
 * text formatting, array reductions, and loading HDF5 datasets into arrays. Expected results are
 * written out as constants, and for slices and fixed-point text they follow Python's own output.
 * The tests share a NaN constant and a key-listing helper but no changing state, so they can run
 * in any order. Within a test order does matter: the dataset test must write and close its file
 * before it opens it for reading.
 */
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include "core/errors.h"
#include "h5/h5.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

using namespace velmora;

namespace {

// NaN compares unequal even to itself, so results that should be NaN are checked with std::isnan
// and not with EXPECT_EQ.
const double NaN = std::nan("");

QStringList keysOf(const NamedMap<int> &m) { return m.keys(); }

} // namespace

// ---- the item dictionary -------------------------------------------------------------

TEST(VLMDict, NewItemIsEmptyAndClosed)
{
    VLMDict<int> d;
    EXPECT_EQ(d.size(), 0);
    EXPECT_FALSE(d.viewed());
    EXPECT_EQ(d.widget(), nullptr);
    EXPECT_EQ(d.form(), nullptr);
    EXPECT_EQ(d.vlmlog, QString());
}

// The two newlines go in front of every entry, the first one included, and an empty entry still
// adds them: "a", "b" and "" leave a log that ends in a bare separator.
TEST(VLMDict, AppendlogWritesTheSeparatorFirst)
{
    VLMDict<int> d;
    d.appendlog(QStringLiteral("a"));
    EXPECT_EQ(d.vlmlog, QStringLiteral("\n\na"));
    d.appendlog(QStringLiteral("b"));
    EXPECT_EQ(d.vlmlog, QStringLiteral("\n\na\n\nb"));
    d.appendlog(QString());
    EXPECT_EQ(d.vlmlog, QStringLiteral("\n\na\n\nb\n\n"));

    // Entry, viewed flag and widget are set before clearlog so that the checks after it prove only
    // the log text was reset.
    QObject window;
    d.insert(QStringLiteral("x"), 1);
    d.setViewed(true);
    d.setWidget(&window);
    d.clearlog();
    EXPECT_EQ(d.vlmlog, QString());
    EXPECT_EQ(d.size(), 1);
    EXPECT_TRUE(d.viewed());
    EXPECT_EQ(d.widget(), &window);
}

TEST(VLMDict, ViewAccessorsTouchOnlyTheirField)
{
    VLMDict<int> d;
    QObject widget, form;
    d.setViewed(true);
    EXPECT_EQ(d.widget(), nullptr);
    EXPECT_EQ(d.form(), nullptr);
    d.setWidget(&widget);
    d.setForm(&form);
    EXPECT_TRUE(d.viewed());
    d.setViewed(false);
    EXPECT_EQ(d.widget(), &widget);
    EXPECT_EQ(d.form(), &form);
}

TEST(VLMDict, WindowReferencesClearWhenTheWindowGoes)
{
    VLMDict<int> d;
    // Held by a unique_ptr so the window can be destroyed while both dictionaries are still alive.
    auto window = std::make_unique<QObject>();
    d.setWidget(window.get());
    d.setForm(window.get());
    VLMDict<int> copy = d;   // a copy carries the view record
    EXPECT_EQ(copy.widget(), window.get());
    // No call is made on either dictionary: destroying the object alone must null the references,
    // in the copy as well as in the source.
    window.reset();
    EXPECT_EQ(d.widget(), nullptr);
    EXPECT_EQ(d.form(), nullptr);
    EXPECT_EQ(copy.widget(), nullptr);
}

TEST(NamedMap, ReplaceKeepsThePlaceAndReaddingGoesLast)
{
    NamedMap<int> m;
    m.insert(QStringLiteral("a"), 1);
    m.insert(QStringLiteral("b"), 2);
    m.insert(QStringLiteral("c"), 3);
    // Inserting a name already present overwrites the value and keeps its position. Only remove
    // followed by insert moves it: a, b, c becomes b, c and then b, c, a.
    m.insert(QStringLiteral("a"), 10);
    EXPECT_EQ(keysOf(m), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(m[QStringLiteral("a")], 10);
    m.remove(QStringLiteral("a"));
    m.insert(QStringLiteral("a"), 11);
    EXPECT_EQ(keysOf(m), (QStringList{"b", "c", "a"}));
    EXPECT_TRUE(m.contains(QStringLiteral("b")));
    EXPECT_FALSE(m.contains(QStringLiteral("z")));
    // find reports an absent name as a null pointer, while operator[] and at throw for one.
    EXPECT_EQ(m.find(QStringLiteral("z")), nullptr);
}

TEST(NamedMap, MissingNamesAreKeyErrors)
{
    NamedMap<int> m;
    EXPECT_THROW(m[QStringLiteral("x")], KeyError);
    EXPECT_THROW(m.remove(QStringLiteral("x")), KeyError);
    // first asks for a position and not a name, so an empty map gives IndexError where the lookups
    // above give KeyError.
    EXPECT_THROW(m.first(), IndexError);
    try {
        m.at(QStringLiteral("sweep1"));
    } catch (const KeyError &e) {
        // The message is the bare name in single quotes, the way Python prints a KeyError.
        EXPECT_EQ(e.message(), QStringLiteral("'sweep1'"));
    }
}

TEST(NamedMap, StoredObjectsStayPutAndCopiesAreIndependentMaps)
{
    NamedMap<int> m;
    // This reference is taken before 1999 further inserts. Storage that moved its elements while
    // growing would leave it dangling, and the write through it below would be undefined.
    int &first = m.insert(QStringLiteral("n0"), 0);
    for (int i = 1; i < 2000; ++i)
        m.insert(QStringLiteral("n%1").arg(i), i);
    m.remove(QStringLiteral("n5"));
    first = 42;   // the reference survived every insert and removal
    EXPECT_EQ(m[QStringLiteral("n0")], 42);

    NamedMap<int> copy = m;
    // n0 is replaced, which leaves the size alone, and n1 is removed, so the copy ends with 1998
    // entries against 1999 in m, which had already lost n5.
    copy.insert(QStringLiteral("n0"), 7);
    copy.remove(QStringLiteral("n1"));
    EXPECT_EQ(m[QStringLiteral("n0")], 42);
    EXPECT_TRUE(m.contains(QStringLiteral("n1")));
    EXPECT_EQ(copy.size(), m.size() - 1);
    // Order must survive the move too: n0 was replaced rather than removed and added again, so it
    // is still the first key.
    NamedMap<int> moved = std::move(copy);
    EXPECT_EQ(moved[QStringLiteral("n0")], 7);
    EXPECT_EQ(moved.keys().first(), QStringLiteral("n0"));
}

// ---- slices and numbers --------------------------------------------------------------

TEST(Slices, FollowPython)
{
    // Reference: Python's slice(start, stop, step).indices(n) and the range length.
    struct Case {
        // An empty optional stands for a bound left out, as None does in a Python slice.
        std::optional<qint64> start, stop;
        qint64 step, n, first, count;
    };
    // Two rows traced: {8, 2, -2} over 10 elements picks 8, 6, 4, so three starting at 8; {-1,
    // -20, -3} starts at 9, runs down past the front and picks 9, 6, 3, 0, so four.
    const Case cases[] = {
        {{}, {}, 1, 10, 0, 10},  {2, 8, 1, 10, 2, 6},     {-3, {}, 1, 10, 7, 3},   {-20, 5, 1, 10, 0, 5},
        {5, 2, 1, 10, 5, 0},     {8, 100, 1, 10, 8, 2},   {{}, {}, -1, 10, 9, 10}, {8, 2, -2, 10, 8, 3},
        {{}, {}, 3, 10, 0, 4},   {-1, -20, -3, 10, 9, 4}, {0, 0, 1, 0, 0, 0},      {{}, {}, -1, 0, -1, 0},
        {3, {}, 2, 5, 3, 1},     {100, {}, -1, 5, 4, 5},
    };
    for (const Case &c : cases) {
        const SliceRange r = adjustSlice(PySlice{c.start, c.stop, c.step}, c.n);
        EXPECT_EQ(r.count, c.count) << c.n << " " << c.step;
        // A slice that selects nothing has no first element, so its start is left unchecked.
        if (c.count > 0) {
            EXPECT_EQ(r.start, c.first) << c.n << " " << c.step;
        }
    }
    // A step of zero would never advance, so it is refused as in Python.
    EXPECT_THROW(adjustSlice(PySlice{{}, {}, 0}, 5), ValueError);
    // Single indexes are not clipped as slice bounds are: with 5 elements, -5 to 4 are accepted
    // and anything outside throws.
    EXPECT_EQ(adjustIndex(-1, 5), 4);
    EXPECT_THROW(adjustIndex(5, 5), IndexError);
    EXPECT_THROW(adjustIndex(-6, 5), IndexError);
}

TEST(Pyint, ReadsInformationValuesAsPythonsInt)
{
    EXPECT_EQ(pyint(Value(10)), 10);
    EXPECT_EQ(pyint(Value(10.0)), 10);
    EXPECT_EQ(pyint(Value(10.7)), 10);
    // Fractions are cut toward zero, so -10.7 gives -10 and not the floor, -11.
    EXPECT_EQ(pyint(Value(-10.7)), -10);
    EXPECT_EQ(pyint(Value(true)), 1);
    EXPECT_EQ(pyint(Value("10")), 10);
    EXPECT_EQ(pyint(Value(" -10 ")), -10);
    EXPECT_EQ(pyint(Value("+7")), 7);
    // Text must be a whole decimal number, with an optional sign and surrounding blanks. "10.0"
    // fails although the number 10.0 is accepted.
    for (const char *bad : {"10.0", "1e3", "", "+", "ten", "0x10"})
        EXPECT_THROW(pyint(Value(bad)), ValueError) << bad;
    EXPECT_THROW(pyint(Value(NaN)), ValueError);
    EXPECT_THROW(pyint(Value(double(INFINITY))), ValueError);
    // 1e19 lies above the largest signed 64-bit integer, about 9.22e18, and is refused rather than
    // wrapped.
    EXPECT_THROW(pyint(Value(1e19)), ValueError);
    // A null or a list is the wrong kind of value, hence TypeError, where unreadable text or an
    // out-of-range number gives ValueError.
    EXPECT_THROW(pyint(Value()), TypeError);
    EXPECT_THROW(pyint(Value(List{})), TypeError);
}

TEST(MemorySizeText, BandEdges)
{
    struct Case {
        qint64 bytes;
        const char *text;
    };
    // The unit is chosen from the byte count before rounding, so 1048575 stays in KB and prints as
    // 1024.00 KB. GB is the largest unit used here: 5 * 2^40 bytes print as 5120.00 GB.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {400000000, "381.47 MB"},
        {5LL << 40, "5120.00 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(memorysizetext(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(Pyfixed, RoundsTheExactBinaryValue)
{
    // Reference: Python's "{:.2f}".format(x).
    EXPECT_EQ(pyfixed(2.675, 2), QStringLiteral("2.67"));
    // 0.125 and 0.375 are exact in binary and therefore real ties, which go to the even digit:
    // 0.12 and 0.38. The 2.675 above is stored slightly below its decimal value, so it rounds down
    // without being a tie.
    EXPECT_EQ(pyfixed(0.125, 2), QStringLiteral("0.12"));
    EXPECT_EQ(pyfixed(0.375, 2), QStringLiteral("0.38"));
    // The minus sign stays even when every printed digit is zero.
    EXPECT_EQ(pyfixed(-0.004, 2), QStringLiteral("-0.00"));
    EXPECT_EQ(pyfixed(100, 2), QStringLiteral("100.00"));
    EXPECT_EQ(pyfixed(double(0.1f), 2), QStringLiteral("0.10"));
    EXPECT_EQ(pyfixed(1e22, 2), QStringLiteral("10000000000000000000000.00"));
    EXPECT_EQ(pyfixed(NaN, 2), QStringLiteral("nan"));
    EXPECT_EQ(pyfixed(-INFINITY, 2), QStringLiteral("-inf"));
}

TEST(NumericOrder, SortsByTheNumberAfterThePrefix)
{
    // The second argument is the number of leading characters to skip, 5 for "sweep". The rest is
    // compared as a number, so 2 precedes 10, which plain text order would reverse.
    EXPECT_EQ(numericorder({"sweep10", "sweep2", "sweep1"}, 5), (QStringList{"sweep1", "sweep2", "sweep10"}));
    EXPECT_EQ(numericorder({"Data3", "Data12", "Data-1"}, 4), (QStringList{"Data-1", "Data3", "Data12"}));
    // One name without a number: the order given stays.
    EXPECT_EQ(numericorder({"sweep10", "sweepX", "sweep1"}, 5), (QStringList{"sweep10", "sweepX", "sweep1"}));
    EXPECT_EQ(numericorder({}, 5), QStringList());
}

// ---- reductions over arrays ----------------------------------------------------------

TEST(ArrayStats, EveryElementTypeWithoutSkippingNaN)
{
    // Holds both int16 limits; the sum is 4 over four elements, hence the mean of 1.
    const NdArray ints = NdArray::fromVector<int16_t>({-32768, 5, 32767, 0});
    EXPECT_EQ(arraymax(ints), 32767);
    EXPECT_EQ(arraymin(ints), -32768);
    EXPECT_DOUBLE_EQ(arraymean(ints), 1.0);
    const NdArray two = NdArray::fromVector<double>({1, 3});
    EXPECT_EQ(arraystd(two), 1.0);   // population form, not sqrt(2)
    // The reductions run over all six elements of the 2 by 3 grid, not along one axis.
    const NdArray grid = NdArray::fromVector<uint8_t>({1, 2, 3, 4, 5, 6}, {2, 3});
    EXPECT_EQ(arraymax(grid), 6);
    EXPECT_DOUBLE_EQ(arraymean(grid), 3.5);

    // Every ordered comparison with NaN is false, so a plain running maximum could step over this
    // middle element; the result has to be NaN all the same.
    const NdArray withNaN = NdArray::fromVector<float>({1, NAN, 3});
    EXPECT_TRUE(std::isnan(arraymax(withNaN)));
    EXPECT_TRUE(std::isnan(arraymin(withNaN)));
    EXPECT_TRUE(std::isnan(arraymean(withNaN)));
    EXPECT_TRUE(std::isnan(arraystd(withNaN)));
    // NaN first and last too.
    EXPECT_TRUE(std::isnan(arraymax(NdArray::fromVector<double>({NaN, 1}))));
    EXPECT_TRUE(std::isnan(arraymin(NdArray::fromVector<double>({1, NaN}))));

    // No elements means no extreme value, so max and min throw, while mean and standard deviation
    // return NaN.
    const NdArray empty = NdArray::fromVector<float>({});
    EXPECT_THROW(arraymax(empty), ValueError);
    EXPECT_THROW(arraymin(empty), ValueError);
    EXPECT_TRUE(std::isnan(arraymean(empty)));
    EXPECT_TRUE(std::isnan(arraystd(empty)));
}

TEST(ArrayStats, Float32SamplesAccumulateInDouble)
{
    // 2^24 + 10^6 ones: a float32 running sum would stop at 2^24.
    const size_t n = (size_t(1) << 24) + 1000000;
    const NdArray ones = NdArray::fromVector(std::vector<float>(n, 1.0f));
    EXPECT_EQ(arraymean(ones), 1.0);
    EXPECT_EQ(arraystd(ones), 0.0);
}

// ---- datasets read into arrays -------------------------------------------------------

// A whole dataset becomes an array of the stored type and shape that is its own, written
// in place; a large one let go hands its pages to the next read, which must still give
// that file's values and nothing of the array before.
TEST(ReadNdarray, StoredTypeAndShapeInWritableStorageOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("arrays.h5"));
    const size_t large = size_t(3) << 20;   // 12 MB of float32: the frame library keeps such blocks
    std::vector<float> first(large), second(large);
    // The two patterns differ in sign and period, so samples of the first array left in a reused
    // block would show up in the comparison with the second.
    for (size_t i = 0; i < large; ++i) {
        first[i] = float(i % 1000) * 0.5f;
        second[i] = -float(i % 777);
    }
    const std::vector<int16_t> table{1, -2, 3, -4, 5, -6};
    {
        h5::File f = h5::File::create(path);
        const h5::Group g = f.root().createGroup(QStringLiteral("Data1"), h5::Filters::blosc(9));
        g.createDataset(QStringLiteral("first"), first.data(), {large}, h5::Storage::chunked());
        g.createDataset(QStringLiteral("second"), second.data(), {large}, h5::Storage::chunked());
        g.createDataset(QStringLiteral("table"), table.data(), {2, 3}, h5::Storage::chunked());
        // The null pointer goes with a length of zero: there is no element to read from it.
        g.createDataset(QStringLiteral("empty"), static_cast<const double *>(nullptr), {0}, h5::Storage::contiguous());
        f.close();
    }
    const h5::File f = h5::File::open(path);
    NdArray t = readndarray(f.dataset(QStringLiteral("/Data1/table")));
    EXPECT_EQ(t.dtype(), DType::Int16);
    EXPECT_EQ(t.shape(), (NdArray::Shape{2, 3}));
    EXPECT_EQ(t.toDoubleVector(), (std::vector<double>{1, -2, 3, -4, 5, -6}));
    EXPECT_FALSE(t.isReadOnly());
    // A write to shared storage would have to copy first and change the address. An unchanged
    // address shows that the array already owned its block.
    const void *before = t.rawData();
    t.mutableData<int16_t>()[4] = 50;   // in place: no copy first
    EXPECT_EQ(t.rawData(), before);
    EXPECT_EQ(t.at(4), 50.0);

    const NdArray e = readndarray(f.dataset(QStringLiteral("/Data1/empty")));
    EXPECT_EQ(e.dtype(), DType::Float64);
    EXPECT_EQ(e.size(), 0u);

    {
        // The inner scope ends this array's life before the second read. With both alive, the
        // second could not get the first one's block.
        const NdArray a = readndarray(f.dataset(QStringLiteral("/Data1/first")));
        ASSERT_EQ(a.size(), large);
        EXPECT_EQ(std::memcmp(a.data<float>(), first.data(), large * sizeof(float)), 0);
    }
    const NdArray b = readndarray(f.dataset(QStringLiteral("/Data1/second")));
    ASSERT_EQ(b.dtype(), DType::Float32);
    // A bytewise comparison, so one stale sample is enough to fail it.
    EXPECT_EQ(std::memcmp(b.data<float>(), second.data(), large * sizeof(float)), 0);
}
