#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include "core/errors.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace velmora;

namespace {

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

TEST(VLMDict, AppendlogWritesTheSeparatorFirst)
{
    VLMDict<int> d;
    d.appendlog(QStringLiteral("a"));
    EXPECT_EQ(d.vlmlog, QStringLiteral("\n\na"));
    d.appendlog(QStringLiteral("b"));
    EXPECT_EQ(d.vlmlog, QStringLiteral("\n\na\n\nb"));
    d.appendlog(QString());
    EXPECT_EQ(d.vlmlog, QStringLiteral("\n\na\n\nb\n\n"));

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
    auto window = std::make_unique<QObject>();
    d.setWidget(window.get());
    d.setForm(window.get());
    VLMDict<int> copy = d;   // a copy carries the view record
    EXPECT_EQ(copy.widget(), window.get());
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
    m.insert(QStringLiteral("a"), 10);
    EXPECT_EQ(keysOf(m), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(m[QStringLiteral("a")], 10);
    m.remove(QStringLiteral("a"));
    m.insert(QStringLiteral("a"), 11);
    EXPECT_EQ(keysOf(m), (QStringList{"b", "c", "a"}));
    EXPECT_TRUE(m.contains(QStringLiteral("b")));
    EXPECT_FALSE(m.contains(QStringLiteral("z")));
    EXPECT_EQ(m.find(QStringLiteral("z")), nullptr);
}

TEST(NamedMap, MissingNamesAreKeyErrors)
{
    NamedMap<int> m;
    EXPECT_THROW(m[QStringLiteral("x")], KeyError);
    EXPECT_THROW(m.remove(QStringLiteral("x")), KeyError);
    EXPECT_THROW(m.first(), IndexError);
    try {
        m.at(QStringLiteral("sweep1"));
    } catch (const KeyError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'sweep1'"));
    }
}

TEST(NamedMap, StoredObjectsStayPutAndCopiesAreIndependentMaps)
{
    NamedMap<int> m;
    int &first = m.insert(QStringLiteral("n0"), 0);
    for (int i = 1; i < 2000; ++i)
        m.insert(QStringLiteral("n%1").arg(i), i);
    m.remove(QStringLiteral("n5"));
    first = 42;   // the reference survived every insert and removal
    EXPECT_EQ(m[QStringLiteral("n0")], 42);

    NamedMap<int> copy = m;
    copy.insert(QStringLiteral("n0"), 7);
    copy.remove(QStringLiteral("n1"));
    EXPECT_EQ(m[QStringLiteral("n0")], 42);
    EXPECT_TRUE(m.contains(QStringLiteral("n1")));
    EXPECT_EQ(copy.size(), m.size() - 1);
    NamedMap<int> moved = std::move(copy);
    EXPECT_EQ(moved[QStringLiteral("n0")], 7);
    EXPECT_EQ(moved.keys().first(), QStringLiteral("n0"));
}

// ---- slices and numbers --------------------------------------------------------------

TEST(Slices, FollowPython)
{
    // Reference: Python's slice(start, stop, step).indices(n) and the range length.
    struct Case {
        std::optional<qint64> start, stop;
        qint64 step, n, first, count;
    };
    const Case cases[] = {
        {{}, {}, 1, 10, 0, 10},  {2, 8, 1, 10, 2, 6},     {-3, {}, 1, 10, 7, 3},   {-20, 5, 1, 10, 0, 5},
        {5, 2, 1, 10, 5, 0},     {8, 100, 1, 10, 8, 2},   {{}, {}, -1, 10, 9, 10}, {8, 2, -2, 10, 8, 3},
        {{}, {}, 3, 10, 0, 4},   {-1, -20, -3, 10, 9, 4}, {0, 0, 1, 0, 0, 0},      {{}, {}, -1, 0, -1, 0},
        {3, {}, 2, 5, 3, 1},     {100, {}, -1, 5, 4, 5},
    };
    for (const Case &c : cases) {
        const SliceRange r = adjustSlice(PySlice{c.start, c.stop, c.step}, c.n);
        EXPECT_EQ(r.count, c.count) << c.n << " " << c.step;
        if (c.count > 0) {
            EXPECT_EQ(r.start, c.first) << c.n << " " << c.step;
        }
    }
    EXPECT_THROW(adjustSlice(PySlice{{}, {}, 0}, 5), ValueError);
    EXPECT_EQ(adjustIndex(-1, 5), 4);
    EXPECT_THROW(adjustIndex(5, 5), IndexError);
    EXPECT_THROW(adjustIndex(-6, 5), IndexError);
}

TEST(Pyint, ReadsInformationValuesAsPythonsInt)
{
    EXPECT_EQ(pyint(Value(10)), 10);
    EXPECT_EQ(pyint(Value(10.0)), 10);
    EXPECT_EQ(pyint(Value(10.7)), 10);
    EXPECT_EQ(pyint(Value(-10.7)), -10);
    EXPECT_EQ(pyint(Value(true)), 1);
    EXPECT_EQ(pyint(Value("10")), 10);
    EXPECT_EQ(pyint(Value(" -10 ")), -10);
    EXPECT_EQ(pyint(Value("+7")), 7);
    for (const char *bad : {"10.0", "1e3", "", "+", "ten", "0x10"})
        EXPECT_THROW(pyint(Value(bad)), ValueError) << bad;
    EXPECT_THROW(pyint(Value(NaN)), ValueError);
    EXPECT_THROW(pyint(Value(double(INFINITY))), ValueError);
    EXPECT_THROW(pyint(Value(1e19)), ValueError);
    EXPECT_THROW(pyint(Value()), TypeError);
    EXPECT_THROW(pyint(Value(List{})), TypeError);
}

TEST(MemorySizeText, BandEdges)
{
    struct Case {
        qint64 bytes;
        const char *text;
    };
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
    EXPECT_EQ(pyfixed(0.125, 2), QStringLiteral("0.12"));
    EXPECT_EQ(pyfixed(0.375, 2), QStringLiteral("0.38"));
    EXPECT_EQ(pyfixed(-0.004, 2), QStringLiteral("-0.00"));
    EXPECT_EQ(pyfixed(100, 2), QStringLiteral("100.00"));
    EXPECT_EQ(pyfixed(double(0.1f), 2), QStringLiteral("0.10"));
    EXPECT_EQ(pyfixed(1e22, 2), QStringLiteral("10000000000000000000000.00"));
    EXPECT_EQ(pyfixed(NaN, 2), QStringLiteral("nan"));
    EXPECT_EQ(pyfixed(-INFINITY, 2), QStringLiteral("-inf"));
}

TEST(NumericOrder, SortsByTheNumberAfterThePrefix)
{
    EXPECT_EQ(numericorder({"sweep10", "sweep2", "sweep1"}, 5), (QStringList{"sweep1", "sweep2", "sweep10"}));
    EXPECT_EQ(numericorder({"Data3", "Data12", "Data-1"}, 4), (QStringList{"Data-1", "Data3", "Data12"}));
    // One name without a number: the order given stays.
    EXPECT_EQ(numericorder({"sweep10", "sweepX", "sweep1"}, 5), (QStringList{"sweep10", "sweepX", "sweep1"}));
    EXPECT_EQ(numericorder({}, 5), QStringList());
}

// ---- reductions over arrays ----------------------------------------------------------

TEST(ArrayStats, EveryElementTypeWithoutSkippingNaN)
{
    const NdArray ints = NdArray::fromVector<int16_t>({-32768, 5, 32767, 0});
    EXPECT_EQ(arraymax(ints), 32767);
    EXPECT_EQ(arraymin(ints), -32768);
    EXPECT_DOUBLE_EQ(arraymean(ints), 1.0);
    const NdArray two = NdArray::fromVector<double>({1, 3});
    EXPECT_EQ(arraystd(two), 1.0);   // population form, not sqrt(2)
    const NdArray grid = NdArray::fromVector<uint8_t>({1, 2, 3, 4, 5, 6}, {2, 3});
    EXPECT_EQ(arraymax(grid), 6);
    EXPECT_DOUBLE_EQ(arraymean(grid), 3.5);

    const NdArray withNaN = NdArray::fromVector<float>({1, NAN, 3});
    EXPECT_TRUE(std::isnan(arraymax(withNaN)));
    EXPECT_TRUE(std::isnan(arraymin(withNaN)));
    EXPECT_TRUE(std::isnan(arraymean(withNaN)));
    EXPECT_TRUE(std::isnan(arraystd(withNaN)));
    // NaN first and last too.
    EXPECT_TRUE(std::isnan(arraymax(NdArray::fromVector<double>({NaN, 1}))));
    EXPECT_TRUE(std::isnan(arraymin(NdArray::fromVector<double>({1, NaN}))));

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
