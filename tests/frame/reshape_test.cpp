// Grouping, value counts, pivot tables, melt, transpose, concat, cut, the combination
// of frames and the text operations, against pandas (literals made by
// tests/frame/reference/sheetops_reference.py).
#include "frame/reshape.h"

#include "core/errors.h"
#include "frame/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using namespace velmora;
using namespace velmora::frame;

namespace {

const double NaN = std::nan("");

std::vector<Scalar> S(std::initializer_list<Scalar> l) { return l; }

ColumnPtr texts(std::initializer_list<Scalar> l) { return Column::object(l); }

void expectDoubles(const ColumnPtr &c, const std::vector<double> &want)
{
    const std::vector<double> got = c->toDoubles();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << i;
        else EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    }
}

QStringList strs(const ColumnPtr &c)
{
    QStringList out;
    for (std::int64_t i = 0; i < c->size(); ++i) out << c->at(i).str();
    return out;
}

// The pivot sample: label (one missing), state, int current, float voltage.
DataFrame pivotSample()
{
    return DataFrame::fromColumns({
        {Scalar("label"), ColumnInput(texts({"x", "y", "x", "y", "z", "x", Scalar()}))},
        {Scalar("state"), ColumnInput(texts({"a", "b", "b", "a", "a", "a", "a"}))},
        {Scalar("current"), ColumnInput(std::vector<std::int64_t>{1, 2, 3, 4, 5, 7, 8})},
        {Scalar("voltage"), ColumnInput(std::vector<double>{1.0, NaN, 3, 4, NaN, 6, 7})},
    });
}

} // namespace

TEST(Grouping, SortedKeysMissingKeysAndFirstAppearance)
{
    const ColumnPtr k1 = texts({"b", "a", "b", Scalar(), "a"});
    const ColumnPtr k2 = Column::int64({2, 1, 1, 5, 1});
    Grouping g = factorize({k1, k2});
    EXPECT_EQ(g.ngroups, 3);
    EXPECT_EQ(g.codes, (std::vector<std::int32_t>{2, 0, 1, -1, 0}));
    EXPECT_EQ(strs(g.keys[0]), (QStringList{"a", "b", "b"}));
    EXPECT_EQ(strs(g.keys[1]), (QStringList{"1", "1", "2"}));
    EXPECT_EQ(g.indices(), (std::vector<std::vector<std::int64_t>>{{1, 4}, {2}, {0}}));
    g = factorize({k1}, false);
    EXPECT_EQ(strs(g.keys[0]), (QStringList{"b", "a"}));
    g = factorize({Column::float64({0.5, NaN, -0.0, 0.0, 0.5})}, true, false);
    EXPECT_EQ(g.ngroups, 3);   // -0.0 and 0.0 are one key; NaN a group of its own
    EXPECT_EQ(g.codes, (std::vector<std::int32_t>{1, 2, 0, 0, 1}));
    // A wide range of integer keys takes the hashed path.
    g = factorize({Column::int64({1'000'000'000'000, -5, 1'000'000'000'000, 7})});
    EXPECT_EQ(strs(g.keys[0]), (QStringList{"-5", "7", "1000000000000"}));
    // Numbers and texts sort as pandas' safe_sort sorts them: the numbers first.
    g = factorize({texts({"a", 1})});
    EXPECT_EQ(strs(g.keys[0]), (QStringList{"1", "a"}));
    EXPECT_EQ(g.codes, (std::vector<std::int32_t>{1, 0}));
    // Keys that cannot be ordered among themselves, texts aside, are still refused.
    EXPECT_THROW(factorize({texts({1, Scalar::timestamp(0)})}), TypeError);
}

// Float keys are found in a table that grows as distinct values come: codes by first
// appearance (or by value), as a map of the values gives them, through many growths,
// with -0.0 as 0.0 and NaN left out.
TEST(Grouping, ManyDistinctFloatKeysAsAMapGivesThem)
{
    std::mt19937_64 rng(11);
    std::vector<double> v(300000);
    for (double &x : v) {
        const std::uint64_t r = rng();
        x = r % 50 == 0 ? NaN : r % 7 == 0 ? -0.0 : double(r % 100000) * 0.25 - 9000.0;
    }
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        const Grouping g = factorize(*Column::float64(std::vector<double>(v)), sorted, true);
        std::map<double, std::int32_t> firstSeen;
        std::vector<double> order;
        for (double x : v)
            if (!std::isnan(x) && firstSeen.emplace(x + 0.0, std::int32_t(order.size())).second) order.push_back(x + 0.0);
        ASSERT_EQ(g.ngroups, std::int64_t(order.size()));
        std::map<double, std::int32_t> byValue;
        for (const auto &[x, c] : firstSeen) byValue.emplace(x, std::int32_t(byValue.size()));
        for (size_t i = 0; i < v.size(); ++i) {
            const std::int32_t want = std::isnan(v[i]) ? -1 : sorted ? byValue.at(v[i] + 0.0) : firstSeen.at(v[i] + 0.0);
            ASSERT_EQ(g.codes[i], want) << i;
        }
        std::vector<double> ascending;
        for (const auto &[x, c] : byValue) ascending.push_back(x);
        EXPECT_EQ(g.keys[0]->toDoubles(), sorted ? ascending : order);
    }
}

TEST(Grouping, LargeKeyColumnsSplitOverThreads)
{
    // Enough rows for several threads: codes and keys against a plain ordered map of the
    // values, with every value of the key range present (the offsets are the codes) and
    // with gaps and missing dates (the codes renumbered).
    const std::int64_t n = 600'000;
    struct Case {
        const char *what;
        bool datetime;
        std::int64_t spread, gapEvery;
    };
    const Case cases[] = {{"every value present", false, 100, 0}, {"gaps", false, 5000, 7}, {"dates with NaT", true, 300, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int64_t> v(static_cast<size_t>(n));
        std::uint64_t state = 12345;
        for (auto &x : v) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            x = std::int64_t((state >> 33) % std::uint64_t(c.spread)) - 40;
            if (c.gapEvery && x % c.gapEvery == 0) x = c.datetime ? NaT : x + 1;
        }
        const Grouping g = factorize(c.datetime ? *Column::datetime(v) : *Column::int64(v));
        std::map<std::int64_t, std::int32_t> order;
        for (std::int64_t x : v)
            if (!(c.datetime && x == NaT)) order.emplace(x, 0);
        std::int32_t next = 0;
        for (auto &[x, code] : order) code = next++;
        ASSERT_EQ(g.ngroups, std::int64_t(order.size()));
        for (size_t i = 0; i < v.size(); ++i)
            ASSERT_EQ(g.codes[i], c.datetime && v[i] == NaT ? -1 : order.at(v[i])) << "row " << i;
        const Array<std::int64_t> &keys = c.datetime ? g.keys[0]->ns() : g.keys[0]->i64();
        EXPECT_EQ(keys.front(), order.begin()->first);
        EXPECT_EQ(keys.back(), order.rbegin()->first);
    }
}

TEST(Grouping, ReductionsFollowPandas)
{
    const Grouping g = factorize({Column::int64({1, 1, 2, 2, 3})});
    const ColumnPtr f = Column::float64({1.0, 3.0, NaN, NaN, 5.0});
    const ColumnPtr i = Column::int64({1, 2, 3, 4, 5});
    struct Case { Agg agg; ColumnPtr values; DType type; std::vector<double> want; };
    const Case cases[] = {
        {Agg::Sum, f, DType::Float64, {4, 0, 5}},
        {Agg::Sum, i, DType::Int64, {3, 7, 5}},
        {Agg::Mean, f, DType::Float64, {2, NaN, 5}},
        {Agg::Max, f, DType::Float64, {3, NaN, 5}},
        {Agg::Min, i, DType::Int64, {1, 3, 5}},
        {Agg::Std, f, DType::Float64, {std::sqrt(2.0), NaN, NaN}},
        {Agg::Size, f, DType::Int64, {2, 2, 1}},
        {Agg::Count, f, DType::Int64, {2, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(aggName(c.agg));
        const ColumnPtr r = aggregate(*c.values, g, c.agg);
        EXPECT_EQ(r->dtype(), c.type);
        expectDoubles(r, c.want);
    }
    EXPECT_EQ(strs(aggregate(*texts({"b", "a", "c", Scalar(), "d"}), g, Agg::Max)), (QStringList{"b", "c", "d"}));
    EXPECT_THROW(aggregate(*texts({"b", "a", "c", "e", "d"}), g, Agg::Mean), TypeError);
    // The mean of dates, as pandas' groupby takes it (df.groupby("k").d.mean()): their
    // nanoseconds cut toward zero, NaT for a group without dates.
    const ColumnPtr dates = aggregate(*Column::datetime({1, 2, -1, -2, NaT}), g, Agg::Mean);
    EXPECT_EQ(dates->dtype(), DType::Datetime);
    EXPECT_EQ(dates->ns().toVector(), (std::vector<std::int64_t>{1, -1, NaT}));
    EXPECT_THROW(aggregate(*Column::datetime({1, 2, -1, -2, NaT}), g, Agg::Std), TypeError);
    EXPECT_EQ(aggFromName("amax"), Agg::Max);
    EXPECT_EQ(aggFromName("len"), Agg::Size);
    EXPECT_THROW(aggFromName("median"), ValueError);
}

TEST(Grouping, LongColumnsReducedSideBySideKeepEveryBit)
{
    // Columns long enough to be reduced on several threads at once: every group's sum
    // and mean is a compensated (Kahan) sum in row order, to the last bit, and the
    // failure is the one of the first column that cannot be reduced.
    const std::int64_t n = 400'000;
    std::mt19937_64 rng(17);
    std::normal_distribution<double> normal(0.0, 1e6);
    std::vector<std::int64_t> keys(static_cast<size_t>(n));
    std::vector<std::vector<double>> values(3, std::vector<double>(static_cast<size_t>(n)));
    for (size_t i = 0; i < size_t(n); ++i) {
        keys[i] = std::int64_t(rng() % 37);
        for (auto &v : values) v[i] = rng() % 101 == 0 ? NaN : normal(rng) * (rng() % 2 ? 1e-9 : 1.0);
    }
    const DataFrame df = DataFrame::fromColumns({{"K", ColumnInput(keys)}, {"A", ColumnInput(values[0])},
                                                 {"B", ColumnInput(values[1])}, {"C", ColumnInput(values[2])},
                                                 {"S", ColumnInput(Column::full(n, Scalar("s")))},
                                                 {"T", ColumnInput(Column::datetime(keys))}});
    for (const Agg agg : {Agg::Sum, Agg::Mean}) {
        SCOPED_TRACE(aggName(agg));
        const DataFrame r = GroupBy(df, {"K"}).agg(agg, {"A", "B", "C"});
        ASSERT_EQ(r.rows(), 37);
        for (size_t j = 0; j < 3; ++j) {
            std::vector<double> sum(37, 0.0), comp(37, 0.0);
            std::vector<std::int64_t> count(37, 0);
            for (size_t i = 0; i < size_t(n); ++i) {
                const double x = values[j][i];
                if (std::isnan(x)) continue;
                const size_t g = size_t(keys[i]);
                ++count[g];
                const double y = x - comp[g], t = sum[g] + y;
                comp[g] = (t - sum[g]) - y;
                sum[g] = t;
            }
            for (size_t g = 0; g < 37; ++g) {
                const double want = agg == Agg::Sum ? sum[g] : sum[g] / double(count[g]);
                ASSERT_EQ(r.columnAt(std::int64_t(j) + 1)->f64()[g], want) << "column " << j << " group " << g;
            }
        }
    }
    try {
        GroupBy(df, {"K"}).agg(Agg::Mean, {"A", "S", "B", "T"});
        ADD_FAILURE() << "no error";
    } catch (const TypeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("cannot compute the mean of object values"));
    }
}

TEST(ValueCounts, MostFrequentFirstTiesInOrderOfAppearance)
{
    const ValueCounts vc = value_counts(*Column::float64({3.0, 1, 2, 1, 3, 2, NaN, 5, 2}));
    expectDoubles(vc.values, {2.0, 3.0, 1.0, 5.0});
    EXPECT_EQ(vc.counts->i64(), (std::vector<std::int64_t>{3, 2, 2, 1}));
    EXPECT_EQ(vc.values->dtype(), DType::Float64);
    // Categories are all listed, also those no row holds.
    auto cats = std::make_shared<Categories>();
    cats->values = S({0, 1, 2});
    const ValueCounts vcc = value_counts(*Column::category({1, 1, -1}, cats));
    EXPECT_EQ(strs(vcc.values), (QStringList{"1", "0", "2"}));
    EXPECT_EQ(vcc.counts->i64(), (std::vector<std::int64_t>{2, 0, 0}));
    EXPECT_EQ(vcc.values->dtype(), DType::Category);
}

// The counted values of an object column take the type pandas' Index infers for them.
TEST(ValueCounts, ObjectValuesTakeTheTypePandasInfers)
{
    struct Case { std::vector<Scalar> cells; DType want; QStringList values; };
    const Case cases[] = {
        {{2, 1, 2, Scalar()}, DType::Int64, {"2", "1"}},
        {{2, 2.5, 2}, DType::Float64, {"2.0", "2.5"}},
        {{1, true, 1}, DType::Int64, {"1"}},
        {{true, false, true}, DType::Object, {"True", "False"}},
        {{1, "a", 1}, DType::Object, {"1", "'a'"}},
    };
    for (const Case &c : cases) {
        const ValueCounts vc = value_counts(*Column::object(c.cells));
        SCOPED_TRACE(c.values.join(u' ').toStdString());
        EXPECT_EQ(vc.values->dtype(), c.want);
        QStringList got;
        for (std::int64_t i = 0; i < vc.values->size(); ++i) got << vc.values->at(i).repr();
        EXPECT_EQ(got, c.values);
    }
}

// Key fields of object columns take the type pandas infers for their groups, also once
// the groups without any aggregate are gone.
TEST(PivotTable, ObjectKeysTakeTheTypePandasInfers)
{
    struct Case { std::vector<Scalar> keys; std::vector<double> values; DType want; QStringList cells; };
    const Case cases[] = {
        {{true, false, true}, {1, 2, 3}, DType::Bool, {"False", "True"}},
        {{2, 1.5, 2}, {1, 2, 3}, DType::Float64, {"1.5", "2.0"}},
        {{"a", 2, Scalar()}, {NaN, 3, 2.5}, DType::Int64, {"2"}},
        {{"a", 2, 2}, {1, 3, 2.5}, DType::Object, {"2", "'a'"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cells.join(u' ').toStdString());
        const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(Column::object(c.keys))},
                                                     {Scalar("v"), ColumnInput(std::vector<double>(c.values))}});
        const DataFrame t = pivot_table(df, S({"v"}), S({"k"}), {}, Agg::Mean);
        EXPECT_EQ(t.dtypeAt(0), c.want);
        QStringList got;
        for (std::int64_t i = 0; i < t.rows(); ++i) got << t.iat(i, 0).repr();
        EXPECT_EQ(got, c.cells);
    }
}

// Object value fields (a column of truth values with a gap is one) reduced as pandas
// 1.5 reduces them: mean and standard deviation as numbers, sums of numbers, and the
// type pandas infers for the aggregates. Values from pandas.pivot_table(df,
// values=["v"], index=["k"], aggfunc=np.max / np.mean / np.std / np.sum).
TEST(PivotTable, ObjectValueFieldsAsPandasReducesThem)
{
    const Scalar na;
    struct Case { std::vector<Scalar> values; Agg agg; const char *dtype; QStringList cells; };
    const Case cases[] = {
        {{true, na, false, true, na}, Agg::Max, "object", {"True", "True"}},
        {{true, na, false, true, na}, Agg::Mean, "float64", {"1.0", "0.5"}},
        {{true, na, false, true, na}, Agg::Std, "float64", {"0.7071067811865476"}},
        {{true, false, false, true, true}, Agg::Max, "bool", {"True", "True", "True"}},
        {{true, false, false, true, true}, Agg::Mean, "float64", {"0.5", "0.5", "1.0"}},
        {{1, 2, 3, na, na}, Agg::Max, "float64", {"2.0", "3.0"}},
        {{1, 2, 3, na, na}, Agg::Sum, "int64", {"3", "3", "0"}},
        {{1, 2, 3, 4, 5}, Agg::Min, "int64", {"1", "3", "5"}},
        {{1.5, 2, na, 1, na}, Agg::Sum, "float64", {"3.5", "1.0", "0.0"}},
        {{true, 1, 2, 3, na}, Agg::Max, "object", {"True", "3"}},
        {{true, 1, 2, 3, na}, Agg::Mean, "float64", {"1.0", "2.5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(aggName(c.agg)), c.cells.join(u' ')).toStdString());
        const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"x", "x", "y", "y", "z"}))},
                                                     {Scalar("v"), ColumnInput(Column::object(c.values))}});
        const DataFrame t = pivot_table(df, S({"v"}), S({"k"}), {}, c.agg);
        ASSERT_EQ(t.cols(), 2);
        EXPECT_EQ(t.dtypes().at(1), QLatin1String(c.dtype));
        QStringList got;
        for (std::int64_t i = 0; i < t.rows(); ++i) got << t.iat(i, 1).repr();
        EXPECT_EQ(got, c.cells);
    }
    // A sum of truth values among objects stays refused; an object field beside a
    // numeric one is left out of the mean, as pandas leaves it out.
    const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"x", "y"}))},
                                                 {Scalar("v"), ColumnInput(texts({true, na}))},
                                                 {Scalar("w"), ColumnInput(std::vector<double>{1, 2})}});
    EXPECT_THROW(pivot_table(df, S({"v"}), S({"k"}), {}, Agg::Sum), TypeError);
    const DataFrame t = pivot_table(df, S({"v", "w"}), S({"k"}), {}, Agg::Mean);
    EXPECT_EQ(t.columns().toStringList(), (QStringList{"k", "w"}));
    expectDoubles(t.columnAt(1), {1, 2});
}

// Text value fields as pandas 1.5 reduces them (pandas.pivot_table(df, values=...,
// index=["k"], columns=..., aggfunc=np.sum / np.mean / np.std / np.max)): a sum of texts
// alone joins each group's texts (0 for a group without any), and beside a number field
// the sum, the mean and the standard deviation leave the texts out while the maximum
// keeps them.
TEST(PivotTable, TextValueFieldsAsPandasReducesThem)
{
    const Scalar na;
    const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"a", "a", "b", "c"}))},
                                                 {Scalar("c"), ColumnInput(texts({"x", "y", "x", "x"}))},
                                                 {Scalar("t"), ColumnInput(texts({"p", na, na, "s"}))},
                                                 {Scalar("u"), ColumnInput(texts({"p", "q", "r", "s"}))},
                                                 {Scalar("v"), ColumnInput(std::vector<double>{1, 2, 3, 4})}});
    struct Case { std::vector<Scalar> values; std::vector<Scalar> columns; Agg agg; QStringList labels; QStringList dtypes; QStringList cells; };
    const Case cases[] = {
        {S({"t"}), {}, Agg::Sum, {"k", "t"}, {"object", "object"}, {"'a'", "'p'", "'b'", "0", "'c'", "'s'"}},
        {S({"u"}), {}, Agg::Sum, {"k", "u"}, {"object", "object"}, {"'a'", "'pq'", "'b'", "'r'", "'c'", "'s'"}},
        {S({"t", "v"}), {}, Agg::Sum, {"k", "v"}, {"object", "float64"}, {"'a'", "3.0", "'b'", "3.0", "'c'", "4.0"}},
        {S({"t", "v"}), {}, Agg::Mean, {"k", "v"}, {"object", "float64"}, {"'a'", "1.5", "'b'", "3.0", "'c'", "4.0"}},
        {S({"u", "v"}), {}, Agg::Std, {"k", "v"}, {"object", "float64"}, {"'a'", "0.7071067811865476"}},
        {S({"u", "v"}), {}, Agg::Max, {"k", "u", "v"}, {"object", "object", "float64"}, {"'a'", "'q'", "2.0", "'b'", "'r'", "3.0", "'c'", "'s'", "4.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(aggName(c.agg)), c.labels.join(u' ')).toStdString());
        const DataFrame t = pivot_table(df, c.values, S({"k"}), c.columns, c.agg);
        EXPECT_EQ(t.columns().toStringList(), c.labels);
        EXPECT_EQ(t.dtypes(), c.dtypes);
        QStringList got;
        for (std::int64_t i = 0; i < t.rows(); ++i)
            for (std::int64_t j = 0; j < t.cols(); ++j) got << t.iat(i, j).repr();
        EXPECT_EQ(got, c.cells);
    }
    // Under a column field the joined texts are unstacked, a missing combination NaN.
    const DataFrame t = pivot_table(df, S({"u"}), S({"k"}), S({"c"}), Agg::Sum);
    ASSERT_EQ(t.cols(), 3);
    EXPECT_EQ(strs(t.columnAt(1)), (QStringList{"p", "r", "s"}));
    EXPECT_EQ(t.columnAt(2)->at(0).toText(), QStringLiteral("q"));
    EXPECT_TRUE(t.columnAt(2)->isna(1));
    // The mean of texts alone leaves nothing to pivot, and stays refused.
    EXPECT_THROW(pivot_table(df, S({"u"}), S({"k"}), {}, Agg::Mean), TypeError);
}

// A date field by its mean, as pandas.pivot_table(df, values=["d"], index=["k"],
// aggfunc=np.mean) gives it: the groups' dates, the group without any dropped; beside a
// number field the dates are left out.
TEST(PivotTable, DateFieldsByTheirMean)
{
    const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"a", "a", "b", "b", "c"}))},
                                                 {Scalar("d"), ColumnInput(Column::datetime({1, 2, -1, -2, NaT}))},
                                                 {Scalar("v"), ColumnInput(std::vector<double>{1, 2, 3, 4, 5})}});
    DataFrame t = pivot_table(df, S({"d"}), S({"k"}), {}, Agg::Mean);
    EXPECT_EQ(t.dtypes(), (QStringList{"object", "datetime64[ns]"}));
    EXPECT_EQ(strs(t.columnAt(0)), (QStringList{"a", "b"}));
    EXPECT_EQ(t.columnAt(1)->ns().toVector(), (std::vector<std::int64_t>{1, -1}));
    t = pivot_table(df, S({"d", "v"}), S({"k"}), {}, Agg::Mean);
    EXPECT_EQ(t.columns().toStringList(), (QStringList{"k", "v"}));
}

// The maximum and minimum of a category field as pandas 1.5 takes them
// (pandas.pivot_table(df, values=..., index=["k"], columns=..., aggfunc=np.max / np.min)
// over categories ["z", "x", "y"]): an ordered one by the order of its categories, into a
// category column; an unordered one has none, and is left out beside other fields.
TEST(PivotTable, CategoryFieldsByTheirMaximumAndMinimum)
{
    struct Case { bool ordered; Agg agg; std::vector<Scalar> values, columns; QStringList labels, dtypes, cells; };
    const Case cases[] = {
        {true, Agg::Max, S({"c", "v"}), {}, {"k", "c", "v"}, {"object", "category", "float64"}, {"x", "y", "nan"}},
        {true, Agg::Min, S({"c"}), {}, {"k", "c"}, {"object", "category"}, {"z", "x"}},
        {true, Agg::Max, S({"c"}), S({"g"}), {"k", "c", "c"}, {"object", "category", "category"}, {"x", "y"}},
        {false, Agg::Max, S({"c", "v"}), {}, {"k", "v"}, {"object", "float64"}, {}},
        {false, Agg::Min, S({"v", "c"}), S({"g"}), {"k", "v", "v"}, {"object", "float64", "float64"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.ordered).arg(QLatin1String(aggName(c.agg))).arg(c.columns.size()).toStdString());
        auto cats = std::make_shared<Categories>();
        cats->values = S({"z", "x", "y"});
        cats->ordered = c.ordered;
        const DataFrame df = DataFrame::fromColumns(
            {{Scalar("k"), ColumnInput(texts({"a", "a", "b", "b", "c"}))},
             {Scalar("g"), ColumnInput(texts({"p", "q", "p", "q", "p"}))},
             {Scalar("c"), ColumnInput(Column::category(std::vector<std::int32_t>{1, 0, 2, 1, -1}, cats))},
             {Scalar("v"), ColumnInput(std::vector<double>{1, 2, 3, 4, 5})}});
        const DataFrame t = pivot_table(df, c.values, S({"k"}), c.columns, c.agg);
        QStringList labels;
        for (std::int64_t j = 0; j < t.cols(); ++j) labels << t.columns().tupleAt(j).front().str();
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(t.dtypes(), c.dtypes);
        if (!c.cells.isEmpty()) {
            EXPECT_EQ(strs(t.columnAt(1)), c.cells);
            EXPECT_EQ(t.columnAt(1)->cat().categories->values, cats->values);
        }
    }
    // Unordered category fields alone are refused with pandas' reason.
    auto cats = std::make_shared<Categories>();
    cats->values = S({"z", "x"});
    const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"a", "b"}))},
                                                 {Scalar("c"), ColumnInput(Column::category(std::vector<std::int32_t>{1, 0}, cats))}});
    for (Agg agg : {Agg::Max, Agg::Min})
        try {
            pivot_table(df, S({"c"}), S({"k"}), {}, agg);
            ADD_FAILURE() << "an unordered category has no " << aggName(agg);
        } catch (const TypeError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("Categorical is not ordered for operation %1\n").arg(QLatin1String(aggName(agg)))));
        }
}

// An object field of numbers and texts has no maximum or minimum: pandas 1.5 leaves it
// out beside other fields (pandas.pivot_table(df, values=["o", "v"], index=["k"],
// aggfunc=np.max) holds "k" and "v" alone); alone it is refused with Python's reason.
TEST(PivotTable, MixedObjectFieldsAreLeftOutOfTheMaximumAndMinimum)
{
    const DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"a", "a", "b"}))},
                                                 {Scalar("o"), ColumnInput(texts({1, "x", 2}))},
                                                 {Scalar("v"), ColumnInput(std::vector<double>{1, 2, 3})}});
    for (const auto &[agg, want] : {std::pair{Agg::Max, std::vector<double>{2, 3}}, std::pair{Agg::Min, std::vector<double>{1, 3}}}) {
        SCOPED_TRACE(aggName(agg));
        const DataFrame t = pivot_table(df, S({"o", "v"}), S({"k"}), {}, agg);
        EXPECT_EQ(t.columns().toStringList(), (QStringList{"k", "v"}));
        expectDoubles(t.columnAt(1), want);
        EXPECT_THROW(pivot_table(df, S({"o"}), S({"k"}), {}, agg), TypeError);
    }
}

TEST(PivotTable, UnstackedColumnsWithMissingCells)
{
    const DataFrame t = pivot_table(pivotSample(), S({"voltage", "current"}), S({"label"}), S({"state"}), Agg::Mean);
    // pandas: [('label', ''), ('current', 'a'), ('current', 'b'), ('voltage', 'a'), ('voltage', 'b')]
    ASSERT_EQ(t.cols(), 5);
    EXPECT_EQ(t.columns().nlevels(), 2);
    const std::vector<std::vector<Scalar>> labels{S({"label", ""}), S({"current", "a"}), S({"current", "b"}),
                                                  S({"voltage", "a"}), S({"voltage", "b"})};
    for (std::int64_t j = 0; j < 5; ++j) {
        const auto levels = t.columns().tupleAt(j);
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_EQ(levels[0].str(), labels[size_t(j)][0].str());
        EXPECT_EQ(levels[1].str(), labels[size_t(j)][1].str());
    }
    EXPECT_EQ(t.dtypes(), (QStringList{"object", "float64", "float64", "float64", "float64"}));
    EXPECT_EQ(strs(t.columnAt(0)), (QStringList{"x", "y", "z"}));
    expectDoubles(t.columnAt(1), {4.0, 4.0, 5.0});
    expectDoubles(t.columnAt(2), {3.0, 2.0, NaN});
    expectDoubles(t.columnAt(3), {3.5, 4.0, NaN});
    expectDoubles(t.columnAt(4), {3.0, NaN, NaN});
}

TEST(PivotTable, WithoutColumnFieldsAndIntegerSums)
{
    DataFrame t = pivot_table(pivotSample(), S({"current"}), S({"label"}), {}, Agg::Mean);
    EXPECT_EQ(t.columns().nlevels(), 1);
    EXPECT_EQ(t.columns().toStringList(), (QStringList{"label", "current"}));
    expectDoubles(t.columnAt(1), {3.6666666666666665, 3.0, 5.0});
    t = pivot_table(pivotSample(), S({"current"}), S({"state"}), {}, Agg::Sum);
    EXPECT_EQ(t.dtypes(), (QStringList{"object", "int64"}));
    EXPECT_EQ(t.columnAt(1)->i64(), (std::vector<std::int64_t>{25, 5}));
    // Several fields come in name order, as pandas sorts the column labels.
    t = pivot_table(pivotSample(), S({"voltage", "current"}), S({"label"}), {}, Agg::Sum);
    EXPECT_EQ(t.columns().toStringList(), (QStringList{"label", "current", "voltage"}));
    EXPECT_EQ(t.dtypes(), (QStringList{"object", "int64", "float64"}));
    EXPECT_EQ(t.columnAt(1)->i64(), (std::vector<std::int64_t>{11, 6, 5}));
    expectDoubles(t.columnAt(2), {10.0, 4.0, 0.0});
    // Whole-number means of an integer field come back as integers.
    t = pivot_table(pivotSample(), S({"current"}), S({"state"}), {}, Agg::Max);
    EXPECT_EQ(t.dtypes(), (QStringList{"object", "int64"}));
    // A field whose aggregates are all missing is dropped with the groups.
    t = pivot_table(pivotSample(), S({"voltage"}), S({"label"}), S({"state"}), Agg::Std);
    EXPECT_EQ(t.cols(), 2);
    EXPECT_EQ(t.rows(), 1);
    EXPECT_NEAR(t.iat(0, 1).toDouble(), 3.5355339059327378, 1e-12);
    EXPECT_THROW(pivot_table(pivotSample(), S({"nope"}), S({"label"}), {}, Agg::Mean), KeyError);
    EXPECT_THROW(pivot_table(pivotSample(), S({"state"}), S({"label"}), {}, Agg::Mean), TypeError);
    EXPECT_THROW(pivot_table(pivotSample(), S({"current"}), {}, S({"state"}), Agg::Mean), ValueError);
}

// A label two columns share (two least-squares fits leave two "fitlower" columns):
// as a value field both columns are aggregated, as a key field it is refused. pandas:
// pivot_table(df, index=["k"], values=["c"], aggfunc=np.sum) gives k, c, c.
TEST(PivotTable, AValueFieldOfTwoColumnsAggregatesBoth)
{
    DataFrame df = DataFrame::fromColumns({{Scalar("k"), ColumnInput(texts({"x", "y", "x"}))},
                                           {Scalar("c"), ColumnInput(std::vector<double>{1, 2, 3})},
                                           {Scalar("c2"), ColumnInput(std::vector<double>{10, 20, 30})}});
    df.setColumns(Index(QStringList{"k", "c", "c"}));
    for (const std::vector<Scalar> &values : {S({"c"}), S({"c", "c"})}) {
        const DataFrame t = pivot_table(df, values, S({"k"}), {}, Agg::Sum);
        EXPECT_EQ(t.columns().toStringList(), (QStringList{"k", "c", "c"}));
        expectDoubles(t.columnAt(1), {4.0, 2.0});
        expectDoubles(t.columnAt(2), {40.0, 20.0});
    }
    EXPECT_THROW(pivot_table(df, S({"k"}), S({"c"}), {}, Agg::Size), ValueError);
    EXPECT_THROW(pivot_table(df, S({"k"}), S({"k"}), S({"c"}), Agg::Size), ValueError);
}

TEST(Melt, LabelsTypesAndErrors)
{
    const DataFrame df = DataFrame::fromColumns({{Scalar("time"), ColumnInput(std::vector<double>{0.0, 0.1, 0.2})},
                                                 {Scalar("I1"), ColumnInput(std::vector<std::int64_t>{1, 2, 3})},
                                                 {Scalar("I2"), ColumnInput(std::vector<double>{4.5, 5.5, 6.5})}});
    const DataFrame m = melt(df, S({"time"}), S({"I1", "I2"}));
    EXPECT_EQ(m.columns().toStringList(), (QStringList{"time", "variable", "value"}));
    EXPECT_EQ(m.dtypes(), (QStringList{"float64", "object", "float64"}));
    expectDoubles(m.columnAt(0), {0.0, 0.1, 0.2, 0.0, 0.1, 0.2});
    EXPECT_EQ(strs(m.columnAt(1)), (QStringList{"I1", "I1", "I1", "I2", "I2", "I2"}));
    expectDoubles(m.columnAt(2), {1, 2, 3, 4.5, 5.5, 6.5});
    EXPECT_TRUE(m.index().isDefaultRange());
    const DataFrame all = melt(df, S({"time"}), std::nullopt, Scalar("which"), Scalar("y"));
    EXPECT_EQ(all.columns().toStringList(), (QStringList{"time", "which", "y"}));
    EXPECT_EQ(all.rows(), 6);
    try {
        melt(df, S({"q"}));
        ADD_FAILURE();
    } catch (const KeyError &e) {
        EXPECT_EQ(e.message(), "The following 'id_vars' are not present in the DataFrame: ['q']");
    }
    EXPECT_THROW(melt(df, std::nullopt, S({"I3"})), KeyError);
}

// Labels that several columns share, as pandas 1.5 melts them (values from pd.melt).
TEST(Melt, RepeatedLabelsTakeEveryColumn)
{
    const DataFrame df = DataFrame::fromColumns({{Scalar("id"), ColumnInput(std::vector<double>{1, 2})},
                                                 {Scalar("c"), ColumnInput(std::vector<double>{3, 4})},
                                                 {Scalar("c"), ColumnInput(std::vector<double>{5, 6})},
                                                 {Scalar("x"), ColumnInput(std::vector<double>{7, 8})}});
    struct Case {
        std::optional<std::vector<Scalar>> value_vars;
        QStringList variable;
        std::vector<double> value;
    };
    const Case cases[] = {
        {std::nullopt, {"c", "c", "c", "c", "x", "x"}, {3, 4, 5, 6, 7, 8}},
        {S({"c"}), {"c", "c", "c", "c"}, {3, 4, 5, 6}},
        {S({"x", "x"}), {"x", "x"}, {7, 8}},
        {S({"c", "x", "c"}), {"c", "c", "c", "c", "x", "x"}, {3, 4, 5, 6, 7, 8}},
        {S({"id"}), {}, {}},
    };
    for (const Case &c : cases) {
        const DataFrame m = melt(df, S({"id"}), c.value_vars);
        EXPECT_EQ(strs(m.columnAt(1)), c.variable);
        expectDoubles(m.columnAt(2), c.value);
        EXPECT_EQ(m.columnAt(0)->size(), qsizetype(c.value.size()));
    }
    // An identifier naming two columns, or named twice, makes no column.
    EXPECT_THROW(melt(df, S({"c"})), ValueError);
    EXPECT_THROW(melt(df, S({"id", "id"})), KeyError);
}

TEST(Transpose, TypesAndLabels)
{
    DataFrame df = DataFrame::fromColumns({{Scalar("A"), ColumnInput(std::vector<std::int64_t>{1, 2, 3})},
                                           {Scalar("B"), ColumnInput(std::vector<double>{0.5, 1.5, 2.5})}});
    DataFrame t = transpose(df);
    EXPECT_EQ(t.dtypes(), (QStringList{"float64", "float64", "float64"}));
    EXPECT_EQ(t.index().toStringList(), (QStringList{"A", "B"}));
    EXPECT_EQ(t.columns().toStringList(), (QStringList{"0", "1", "2"}));
    expectDoubles(t.columnAt(2), {3.0, 2.5});
    df.set(Scalar("C"), ColumnInput(texts({"x", "y", "z"})));
    t = transpose(df);
    EXPECT_EQ(t.dtypes(), (QStringList{"object", "object", "object"}));
    EXPECT_EQ(t.iat(0, 0).kind(), Scalar::Kind::Int);
    EXPECT_EQ(transpose(DataFrame::fromColumns({{Scalar("A"), ColumnInput(std::vector<std::int64_t>{})}})).cols(), 0);
}

// Pieces of missing values only (or no rows) take the type of the others, as in pandas
// 1.5 (types and values from pd.concat and pd.melt).
TEST(Concat, MissingPiecesTakeTheOthersType)
{
    auto frameOf = [](ColumnPtr c) { return DataFrame::fromColumns({{Scalar("A"), ColumnInput(std::move(c))}}); };
    const std::int64_t nat = NaT;
    struct Case {
        const char *name;
        ColumnPtr first, second;
        const char *dtype;
        QStringList cells;
    };
    const Case cases[] = {
        {"dates over empty cells", Column::datetime({0}), Column::float64({NAN}), "datetime64[ns]",
         {"Timestamp('1970-01-01 00:00:00')", "NaT"}},
        {"None over numbers", Column::object({Scalar()}), Column::float64({1.5}), "float64", {"nan", "1.5"}},
        {"no rows over numbers", Column::object({}), Column::float64({1.5}), "float64", {"1.5"}},
        {"no rows over integers", Column::object({}), Column::int64({1}), "object", {"1"}},
        {"NaT over numbers", Column::datetime({nat}), Column::float64({1.5}), "object", {"NaT", "1.5"}},
    };
    for (const Case &c : cases) {
        const DataFrame r = concat({frameOf(c.first), frameOf(c.second)}, ConcatOptions{});
        EXPECT_EQ(r.columnAt(0)->dtypeName(), QLatin1String(c.dtype)) << c.name;
        QStringList cells;
        for (std::int64_t i = 0; i < r.rows(); ++i) cells << r.columnAt(0)->at(i).repr();
        EXPECT_EQ(cells, c.cells) << c.name;
    }
    // A frame without rows and columns is left out of an outer join without keys.
    const DataFrame r = concat({DataFrame(), frameOf(Column::int64({1}))}, ConcatOptions{});
    EXPECT_EQ(r.dtypes(), QStringList{"int64"});
    // melt reads empty cells beside dates as dates; without rows the values stay objects.
    const DataFrame m = melt(DataFrame::fromColumns({{Scalar("a"), ColumnInput(Column::float64({NAN}))},
                                                     {Scalar("b"), ColumnInput(Column::datetime({5}))}}));
    EXPECT_EQ(m.dtypes(), (QStringList{"object", "datetime64[ns]"}));
    EXPECT_TRUE(m.columnAt(1)->isna(0));
    const DataFrame none = melt(DataFrame::fromColumns({{Scalar("a"), ColumnInput(Column::float64({}))},
                                                        {Scalar("b"), ColumnInput(Column::datetime({}))}}));
    EXPECT_EQ(none.dtypes(), (QStringList{"object", "object"}));
}

// Keyed frames without rows still give the key and the row number (pandas 1.5:
// columns level_0 object, level_1 int64 after reset_index).
TEST(Concat, KeyedEmptyFramesKeepBothLevels)
{
    const DataFrame empty = DataFrame::fromColumns({{Scalar("A"), ColumnInput(Column::float64({}))}});
    ConcatOptions options;
    options.keys = S({"k0", "k1"});
    DataFrame r = concat({empty, empty}, options);
    EXPECT_EQ(r.index().nlevels(), 2);
    r.reset_index(false, inplace);
    EXPECT_EQ(r.columns().toStringList(), (QStringList{"level_0", "level_1", "A"}));
    EXPECT_EQ(r.dtypes(), (QStringList{"object", "int64", "float64"}));
    EXPECT_EQ(r.rows(), 0);
}

TEST(Concat, UnionOfColumnsAndTypes)
{
    const DataFrame a = DataFrame::fromColumns({{Scalar("x"), ColumnInput(std::vector<std::int64_t>{1, 2})},
                                                {Scalar("s"), ColumnInput(texts({"p", "q"}))}});
    const DataFrame b = DataFrame::fromColumns({{Scalar("x"), ColumnInput(std::vector<double>{0.5})},
                                                {Scalar("y"), ColumnInput(Column::boolean({1}))}});
    const DataFrame c = concat({a, b}, true);
    EXPECT_EQ(c.columns().toStringList(), (QStringList{"x", "s", "y"}));
    EXPECT_EQ(c.dtypes(), (QStringList{"float64", "object", "object"}));
    expectDoubles(c.columnAt(0), {1, 2, 0.5});
    EXPECT_TRUE(c.columnAt(1)->isnaMask().back());
    EXPECT_TRUE(c.index().isDefaultRange());
    EXPECT_EQ(concat({a, a}).index().toStringList(), (QStringList{"0", "1", "0", "1"}));
    EXPECT_EQ(concat({a, a}).dtypes(), (QStringList{"int64", "object"}));
    EXPECT_THROW(concat({}), ValueError);
}

TEST(Cut, IntervalsClosedOnTheRight)
{
    const ColumnPtr x = Column::float64({0, 2, 2.5, 5, 10, NaN, 12, -1});
    const ColumnPtr c = cut(*x, {-1, 2, 5, 11}, S({0, 1, 2}), true);
    EXPECT_EQ(c->dtype(), DType::Category);
    EXPECT_TRUE(c->cat().categories->ordered);
    EXPECT_EQ(c->cat().codes, (std::vector<std::int32_t>{0, 0, 1, 1, 2, -1, -1, 0}));
    EXPECT_EQ(cut(*x, {-1, 2, 5, 11}, S({0, 1, 2}), false)->cat().codes.back(), -1);
    EXPECT_THROW(cut(*x, {-1, 2, 2, 11}, S({0, 1, 2})), ValueError);
    EXPECT_THROW(cut(*x, {-1, 5, 2, 11}, S({0, 1, 2})), ValueError);
    EXPECT_THROW(cut(*x, {-1, 2, 11}, S({0, 1, 2})), ValueError);
}

TEST(CombineFirst, UnionByLabelsAndUpdateWritesPresentValues)
{
    const DataFrame sheet = DataFrame::fromColumns({{Scalar("A"), ColumnInput(std::vector<std::int64_t>{1, 2})},
                                                    {Scalar("B"), ColumnInput(std::vector<double>{NaN, 4})}});
    DataFrame block = DataFrame::fromColumns({{Scalar("B"), ColumnInput(std::vector<double>{9, NaN, 7})},
                                              {Scalar("C"), ColumnInput(std::vector<double>{1, 2, 3})}},
                                             Index(S({0, 1, 2})));
    const DataFrame u = combine_first(sheet, block);
    EXPECT_EQ(u.columns().toStringList(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(u.index().toStringList(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(u.dtypes(), (QStringList{"float64", "float64", "float64"}));
    expectDoubles(u.columnAt(0), {1, 2, NaN});
    expectDoubles(u.columnAt(1), {9, 4, 7});   // only the missing cell took the block's value
    DataFrame v = sheet.copy();
    update(v, block);
    expectDoubles(v.columnAt(1), {9, 4});     // block NaN leaves the cell; unknown rows ignored
    EXPECT_EQ(v.cols(), 2);
    expectDoubles(sheet.columnAt(1), {NaN, 4});   // the input is not written through

    // Integer and truth-value columns that both frames hold keep their type when the
    // other frame fills every added row (pandas casts them back to the common type);
    // columns that only the first frame holds are widened for the added rows.
    const DataFrame typed = DataFrame::fromColumns({{Scalar("I"), ColumnInput(std::vector<std::int64_t>{1, 2})},
                                                    {Scalar("T"), ColumnInput(Column::boolean({1, 0}))},
                                                    {Scalar("G"), ColumnInput(std::vector<std::int64_t>{3, 4})}});
    const DataFrame rows = DataFrame::fromColumns({{Scalar("I"), ColumnInput(std::vector<std::int64_t>{7, 8})},
                                                   {Scalar("T"), ColumnInput(Column::boolean({1, 1}))},
                                                   {Scalar("G"), ColumnInput(std::vector<double>{NaN, 5})}},
                                                  Index(S({1, 2})));
    const DataFrame grown = combine_first(typed, rows);
    EXPECT_EQ(grown.dtypes(), (QStringList{"int64", "bool", "float64"}));
    EXPECT_EQ(strs(grown.columnAt(0)), (QStringList{"1", "2", "8"}));
    EXPECT_EQ(strs(grown.columnAt(1)), (QStringList{"True", "False", "True"}));
    expectDoubles(grown.columnAt(2), {3, 4, 5});
    const DataFrame gaps = DataFrame::fromColumns({{Scalar("I"), ColumnInput(std::vector<std::int64_t>{7})}}, Index(S({5})));
    EXPECT_EQ(combine_first(typed, gaps).dtypes(), (QStringList{"int64", "object", "float64"}));
}

TEST(Strings, SplitLiteralAndRegex)
{
    const Series s(texts({"1;2", "3;4;5", Scalar()}), Index(S({0, 1, 2})), Scalar("B"));
    DataFrame p = str_split(s, ";");
    ASSERT_EQ(p.cols(), 3);
    EXPECT_EQ(strs(p.columnAt(0)), (QStringList{"1", "3", "nan"}));
    EXPECT_EQ(strs(p.columnAt(2)), (QStringList{"None", "5", "None"}));
    EXPECT_EQ(str_split(Series(texts({"a.b", "ab"})), ".").cols(), 2);   // one character: literal
    p = str_split(Series(texts({"a  b\tc", "d"})), "\\s+");
    EXPECT_EQ(strs(p.columnAt(2)), (QStringList{"c", "None"}));
    p = str_split(Series(texts({"a1b22c"})), "(\\d+)");   // groups are pieces, as in re.split
    EXPECT_EQ(p.cols(), 5);
    EXPECT_EQ(strs(p.columnAt(3)), (QStringList{"22"}));
    EXPECT_THROW(str_split(Series(Column::float64({1.5})), ";"), TypeError);
    EXPECT_THROW(str_split(Series(texts({"a"})), "(["), ValueError);
}

TEST(Strings, TestsAndReplacement)
{
    const ColumnPtr c = texts({"abc", "xyz", Scalar(), 5});
    const ColumnPtr sw = str_startswith(*c, "ab");
    EXPECT_EQ(sw->dtype(), DType::Object);
    EXPECT_EQ(strs(sw), (QStringList{"True", "False", "nan", "nan"}));
    EXPECT_EQ(str_endswith(*texts({"abz", "xy"}), "z")->dtype(), DType::Bool);
    EXPECT_EQ(strs(str_contains(*texts({"abc"}), "B", false)), (QStringList{"True"}));
    EXPECT_EQ(strs(str_contains(*texts({"abc"}), "B", true)), (QStringList{"False"}));
    // An object column without texts is refused as pandas refuses it when its values are
    // of one kind (numbers, truth values, time stamps); a mix of kinds, or nothing but
    // missing values, passes with no answer for each cell.
    const struct {
        std::vector<Scalar> cells;
        bool refused;
    } kinds[] = {
        {{1, 2}, true},
        {{1.5, 2, Scalar()}, true},
        {{true, false}, true},
        {{Scalar::timestamp(0)}, true},
        {{1, true}, false},
        {{Scalar::timestamp(0), 1}, false},
        {{Scalar(), Scalar::nan()}, false},
        {{5, "x"}, false},
    };
    for (const auto &k : kinds) {
        const ColumnPtr col = Column::object(k.cells);
        if (k.refused) {
            EXPECT_THROW(str_startswith(*col, "a"), TypeError) << strs(col).join(",").toStdString();
            EXPECT_THROW(str_split(Series(col), ";"), TypeError);
        } else {
            EXPECT_NO_THROW(str_contains(*col, "a", true)) << strs(col).join(",").toStdString();
        }
    }

    struct Case { const char *pattern, *repl, *text, *want; };
    const Case cases[] = {
        {"a+", "-", "baaad", "b-d"},
        {"(\\w)(\\d)", "\\2\\1", "a1 b2", "1a 2b"},
        {"(?P<x>b)", "[\\g<x>]", "abc", "a[b]c"},
        {"x*", "-", "ab", "-a-b-"},
        {"c$", "\\n", "abc", "ab\n"},
        {"q", "\\1", "abc", nullptr},
        {"a", "\\q", "abc", nullptr},
        // Python's \u and \U escapes name characters by code point.
        {"\\u00e9+", "e", "caf\u00e9\u00e9s", "cafes"},
        {"[\\u00e0-\\u00ff]", "_", "a\u00e8b", "a_b"},
        {"\\U0001F600", "!", "x\U0001F600", "x!"},
        // A "[" inside a set is itself to Python (PCRE would read POSIX classes), and a
        // repeat "{,n}" counts from 0.
        {"[[:alpha:]]", "-", "baaad a] [:]", "baaad - [-"},
        {"[^[]", "-", "a[b", "-[-"},
        {"[]a[]", "-", "x]a[y", "x---y"},
        {"[:alpha:]", "-", "a:b", "--b"},
        {"[.q.]", "-", "p.q=r", "p--=r"},
        {"a{,2}", "-", "aaa", "---"},
        {"a{,}b", "-", "aaab b", "- -"},
        {"x{,2", "-", "x{,2", "-"},
        // Template digits: octal characters and groups as Python parses them.
        {"(a)", "\\101\\1", "a", "Aa"},
        {"b", "\\012", "abc", "a\nc"},
        {"b", "\\18", "abc", nullptr},
        {"b", "\\400", "abc", nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.pattern);
        const QRegularExpression rx = pythonRegex(k.pattern);
        if (!k.want) EXPECT_THROW(pythonSub(rx, k.repl, k.text), ValueError);
        else EXPECT_EQ(pythonSub(rx, k.repl, k.text), QString::fromUtf8(k.want));
    }
    EXPECT_EQ(pythonSub(pythonRegex("^"), "\\0", "b"), QString(QChar(0)) + u'b');
    EXPECT_EQ(strs(replace_regex(c, pythonRegex("b"), "B")), (QStringList{"aBc", "xyz", "None", "5"}));
    const ColumnPtr r = replace_value(texts({"abc", "abcd", "ABC"}), Scalar("abc"), Scalar("X"));
    EXPECT_EQ(strs(r), (QStringList{"X", "abcd", "ABC"}));
}
