/*
 * Checks a table of labelled, typed columns through its public calls: how it is built, when two
 * frames share column arrays, how rows are dropped, sorted and relabelled, how columns are added
 * and moved, and which element type the whole table takes as an array. Many tests start from the
 * small frame that sample() builds anew at each call, so a write in one test cannot reach another.
 * Expected values are literals worked out by hand, except for the long dropna test, which derives
 * them with a plain loop over the cells.
 */
#include "frame/dataframe.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::frame;

namespace {
const double NaN = std::nan("");

// The values are picked for the sort tests: "a" holds 3 twice (rows 0 and 3), so ties show, and a
// NaN in row 1, so the place of missing values shows. "b" is not in alphabetical order, so a
// second sort key changes the result.
DataFrame sample()
{
    return DataFrame::fromColumns({{"a", std::vector<double>{3, NaN, 1, 3}},
                                   {"b", QStringList{"x", "y", "z", "w"}},
                                   {"c", std::vector<std::int64_t>{1, 2, 3, 4}}});
}

// Goes through doubles whatever the column's type, so a missing cell arrives as NaN and needs
// std::isnan rather than a comparison.
std::vector<double> col(const DataFrame &df, const char *label) { return df[Scalar(label)].values().toDoubles(); }
} // namespace

TEST(DataFrameConstruction, InputsAndRefusals)
{
    // The values fill the matrix row by row, so 4 is the first cell of row 1. Without given labels
    // the columns are numbered from 0.
    const DataFrame a = DataFrame::fromArray(NDArray::matrix(2, 3, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a.shape(), (std::pair<std::int64_t, std::int64_t>{2, 3}));
    EXPECT_EQ(a.iat(1, 0).toDouble(), 4);
    EXPECT_EQ(a.columns().toStringList(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(DataFrame::construct(std::vector<double>{1, 2}).shape(), (std::pair<std::int64_t, std::int64_t>{2, 1}));
    // The second row is one cell short and is filled up with None. Column 0 mixes 1 and 2.5 and
    // becomes float64.
    const DataFrame rows = DataFrame::fromRows({{1, "a"}, {2.5}});
    EXPECT_EQ(rows.dtypes(), (QStringList{"float64", "object"}));
    EXPECT_TRUE(rows.iat(1, 1).isNone());
    EXPECT_THROW(DataFrame::construct(FrameInput::scalar(1)), ValueError);
    try {
        DataFrame::construct(NDArray({2, 2, 2}, Column::float64(std::vector<double>(8))));
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "Must pass 2-d input. shape=(2, 2, 2)");
    }
    EXPECT_THROW(DataFrame::fromColumns({{"a", std::vector<double>{1}}, {"b", std::vector<double>{1, 2}}}), ValueError);
    // A single value has no length of its own. It is refused when nothing else gives the row
    // count, but repeated when another column does, as "k" is below.
    EXPECT_THROW(DataFrame::fromColumns({{"a", 1.0}}), ValueError);
    const DataFrame broadcast = DataFrame::fromColumns({{"a", std::vector<double>{1, 2}}, {"k", "same"}});
    EXPECT_EQ(broadcast.iat(1, 1).toText(), "same");
    EXPECT_EQ(DataFrame::construct(a, DType::Object).dtypes(), QStringList(3, "object"));
}

TEST(DataFrameSharing, ViewsCopiesAndDetachment)
{
    DataFrame df = sample();
    Series view = df["c"];
    view.setIat(0, 10);   // int64 holds it: written through
    EXPECT_EQ(df.iat(0, 2).toInt(), 10);
    // An int64 array cannot hold 2.5, so the series moves to a float64 array of its own and the
    // frame keeps its 2.
    view.setIat(1, 2.5);  // needs float64: the view detaches
    EXPECT_EQ(df.iat(1, 2).toInt(), 2);
    EXPECT_EQ(view.dtype(), DType::Float64);

    DataFrame alias = df;
    alias.sort_values({"c"}, false, inplace);
    EXPECT_EQ(df.iat(0, 2).toInt(), 10);   // same object
    DataFrame deep = df.copy();
    deep.setIat(0, 2, 99);
    EXPECT_NE(df.iat(0, 2).toInt(), 99);

    // The new frame has its own labels but the same column arrays, so renaming its columns leaves
    // df alone while a cell write is seen in both.
    DataFrame wrapped = DataFrame::construct(df);
    wrapped.setColumns(Index(QStringList{"P", "Q", "R"}));
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"a", "b", "c"}));
    // 7.0 fits the float64 column, so the array is written in place and no detaching takes place.
    wrapped.setIat(0, 0, 7.0);
    EXPECT_EQ(df.iat(0, 0).toDouble(), 7.0);   // shared arrays

    // select() yields columns of its own, in the order asked for: "b" is column 0 here and column
    // 1 in df.
    DataFrame selected = df.select({"b", "a"});
    selected.setIat(0, 0, "changed");
    EXPECT_NE(df.iat(0, 1).toText(), "changed");
}

TEST(DataFrameSharing, ColumnsGivenUpAreAdoptedColumnsKeptAreCopied)
{
    // a vector the caller gives up becomes the column's array without a copy (large
    // and small alike); one it keeps is copied once, and the caller's later writes do
    // not reach the frame
    for (std::size_t n : {std::size_t(3), std::size_t(1) << 20}) {
        SCOPED_TRACE(n);
        std::vector<double> given(n, 1.5), kept(n, 2.5);
        std::vector<std::int64_t> givenInts(n, 7);
        // The addresses are taken before the vectors are moved from. A vector move hands over its
        // buffer, so an equal address afterwards proves that no copy was made.
        const double *givenData = given.data();
        const std::int64_t *intData = givenInts.data();
        const DataFrame df = DataFrame::fromColumns({{"g", ColumnInput(std::move(given))},
                                                     {"i", ColumnInput(std::move(givenInts))},
                                                     {"k", ColumnInput(kept)}});
        EXPECT_EQ(df["g"].values().f64().data(), givenData);
        EXPECT_EQ(df["i"].values().i64().data(), intData);
        EXPECT_NE(df["k"].values().f64().data(), kept.data());
        kept[0] = -1.0;
        EXPECT_EQ(df.iat(0, 2).toDouble(), 2.5);
        EXPECT_EQ(df.iat(std::int64_t(n) - 1, 2).toDouble(), 2.5);
    }
}

TEST(DataFrameRows, DropnaVariants)
{
    // "a" is missing in rows 11 and 12, "b" in 11 and 13. Only row 10 is complete, only row 11 is
    // missing throughout, and looking at "b" alone leaves 10 and 12.
    DataFrame df = DataFrame::fromColumns({{"a", std::vector<double>{1, NaN, NaN, 4}},
                                           {"b", std::vector<Scalar>{"x", Scalar(), "z", Scalar()}}},
                                          Index(std::vector<Scalar>{10, 11, 12, 13}));
    EXPECT_EQ(df.dropna().index().toStringList(), (QStringList{"10"}));
    EXPECT_EQ(df.dropna(Axis::Rows, How::All).index().toStringList(), (QStringList{"10", "12", "13"}));
    EXPECT_EQ(df.dropna(Axis::Rows, How::Any, std::vector<Scalar>{"b"}).index().toStringList(), (QStringList{"10", "12"}));
    EXPECT_EQ(df.dropna(Axis::Columns).cols(), 0);
    // When columns are dropped, the subset names row labels. In rows 10 and 13 "a" holds 1 and 4,
    // while "b" is missing in row 13 and goes.
    EXPECT_EQ(df.dropna(Axis::Columns, How::Any, std::vector<Scalar>{10, 13}).columns().toStringList(), QStringList{"a"});
    EXPECT_THROW(df.dropna(Axis::Rows, How::Any, std::vector<Scalar>{"q"}), KeyError);
    df.dropna(inplace);
    EXPECT_EQ(df.rows(), 1);
}

TEST(DataFrameRows, DropnaOfLongFramesOverThreads)
{
    // Long enough for the missing-value mask to be made on several threads and the
    // index compacted beside the columns: missing values of every kind, on the first
    // and last rows of every block of 64 (the threads' ranges start on such blocks),
    // against a row-by-row check.
    const std::int64_t n = 400'000;
    std::vector<double> f(static_cast<size_t>(n));
    std::vector<float> g(static_cast<size_t>(n));
    std::vector<std::int64_t> ns(static_cast<size_t>(n)), labels(static_cast<size_t>(n));
    std::vector<Scalar> o(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        f[k] = i % 977 == 0 || i % 64 == 63 ? NaN : double(i);
        g[k] = i % 1231 == 0 ? std::nanf("") : float(i);
        ns[k] = i % 2003 == 0 || i % 64 == 0 ? NaT : i;
        o[k] = i % 3001 == 0 ? Scalar() : Scalar(QString::number(i));
        // Labels are three times the row number, so a result that mixes up labels and positions
        // cannot match. Column "i" carries the same numbers, which lets the index and a column be
        // checked against one list.
        labels[k] = 3 * i;
    }
    const DataFrame df = DataFrame::fromColumns(
        {{"f", f}, {"g", ColumnInput(Column::float32(g))}, {"t", ColumnInput(Column::datetime(ns))}, {"o", ColumnInput(Column::object(o))},
         {"i", ColumnInput(std::vector<std::int64_t>(labels))}},
        Index(Column::int64(labels)));
    // The expected labels come from asking each cell separately with isna(), without the mask that
    // dropna() makes. Row 0 is missing in several columns, row 1 in none, so the list starts with
    // 3.
    std::vector<std::int64_t> want;
    for (std::int64_t i = 0; i < n; ++i) {
        bool missing = false;
        for (std::int64_t j = 0; j < df.cols(); ++j) missing = missing || df.columnAt(j)->isna(i);
        if (!missing) want.push_back(3 * i);
    }
    const DataFrame clean = df.dropna();
    ASSERT_EQ(clean.rows(), std::int64_t(want.size()));
    for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(clean.index().at(std::int64_t(r)).toInt(), want[r]) << r;
        ASSERT_EQ(clean.columnAt(4)->i64()[r], want[r]) << r;
    }
    // "f" holds the row number where it is not missing, so the last label divided by 3 is its last
    // value.
    EXPECT_EQ(clean.columnAt(0)->f64().back(), double(want.back() / 3));
}

TEST(DataFrameRows, SortDropAndResetIndex)
{
    DataFrame df = sample();
    // Descending on 3, NaN, 1, 3 gives rows 0 and 3 in their old order, then row 2. The NaN row
    // comes last here and in the ascending sort as well.
    const DataFrame s = df.sort_values({"a"}, false);
    EXPECT_EQ(s.index().toStringList(), (QStringList{"0", "3", "2", "1"}));
    // The tie between rows 0 and 3 is settled by "b": "w" sorts before "x", so row 3 comes first.
    EXPECT_EQ(df.sort_values({"a", "b"}, std::vector<bool>{true, true}).index().toStringList(),
              (QStringList{"2", "3", "0", "1"}));
    EXPECT_THROW(df.sort_values({"zz"}), KeyError);
    // The old labels become a column named "index" at the front, and the rows are numbered afresh.
    // Passing true discards them instead.
    const DataFrame r = s.reset_index();
    EXPECT_EQ(r.columns().toStringList(), (QStringList{"index", "a", "b", "c"}));
    EXPECT_EQ(r.index().toStringList(), (QStringList{"0", "1", "2", "3"}));
    EXPECT_TRUE(s.reset_index(true).index().isDefaultRange());
    // The label of the row labels taken already ("index", then "level_0"), as pandas
    // refuses it.
    DataFrame taken = df.copy();
    taken.setColumns(Index(std::vector<Scalar>{Scalar("index"), Scalar("level_0"), Scalar("c")}));
    try {
        (void)taken.reset_index();
        FAIL();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "cannot insert level_0, already exists");
    }
    try {
        // One unknown label refuses the whole call, and the message names just the unknown ones: 1
        // exists, 7 does not.
        df.drop({1, 7});
        FAIL();
    } catch (const KeyError &e) {
        EXPECT_EQ(e.message(), "[7] not found in axis");
    }
    EXPECT_EQ(df.drop({1, 3}).index().toStringList(), (QStringList{"0", "2"}));
    EXPECT_EQ(df.drop({"b"}, Axis::Columns).columns().toStringList(), (QStringList{"a", "c"}));
    EXPECT_THROW(df.select({"a", "q"}), KeyError);
}

TEST(DataFrameColumns, InsertAndSet)
{
    DataFrame df = sample();
    df.insert(1, "n", std::vector<double>{1, 2, 3, 4});
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"a", "n", "b", "c"}));
    // Three separate refusals: a label already in use, a position beyond the end, and a column
    // whose length differs from the frame's four rows.
    EXPECT_THROW(df.insert(0, "a", 1.0), ValueError);
    EXPECT_THROW(df.insert(9, "q", 1.0), IndexError);
    EXPECT_THROW(df.insert(0, "q", std::vector<double>{1}), ValueError);
    df.set("c", 0.5);
    EXPECT_EQ(col(df, "c"), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    df.set("new", QStringList{"p", "q", "r", "s"});
    EXPECT_EQ(df.cols(), 5);
    // A series is aligned by row label.
    Series s(Column::float64({20, 30}), Index(std::vector<Scalar>{2, 3}));
    df.set("aligned", s);
    const auto aligned = col(df, "aligned");
    EXPECT_TRUE(std::isnan(aligned[0]));
    EXPECT_EQ(aligned[3], 30);
    // A frame without columns takes its row count from the first column set.
    DataFrame empty;
    empty.set("x", std::vector<double>{1, 2});
    EXPECT_EQ(empty.rows(), 2);
}

TEST(DataFrameColumns, LabelAccessAndMove)
{
    DataFrame df = sample();
    df.setIndex(Index(QStringList{"w", "x", "y", "z"}));
    EXPECT_EQ(df.at("y", "b").toText(), "z");
    df.setAt("y", "c", 30);
    EXPECT_EQ(df.iat(2, 2).toInt(), 30);
    EXPECT_THROW(df.at("q", "b"), KeyError);
    EXPECT_THROW(df.at("y", "q"), KeyError);
    // The pointer is kept to show that a move reorders the columns without replacing them: the
    // same column object turns up at its new place.
    const ColumnPtr b = df.columnAt(1);
    df.moveColumn(1, 2);
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(df.columnAt(2), b);
    // The second argument is the position the column ends at: a, c, b with column 2 moved to 0
    // gives b, a, c.
    df.moveColumn(2, 0);
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"b", "a", "c"}));
    EXPECT_THROW(df.moveColumn(0, 3), IndexError);
}

TEST(DataFrameArrays, CommonTypeOfValues)
{
    EXPECT_EQ(DataFrame::fromColumns({{"a", std::vector<double>{1}}, {"b", std::vector<std::int64_t>{2}}}).to_numpy().dtype(),
              DType::Float64);
    EXPECT_EQ(DataFrame::fromColumns({{"a", std::vector<std::int64_t>{1}}}).to_numpy().dtype(), DType::Int64);
    const NDArray mixed = sample().to_numpy();
    EXPECT_EQ(mixed.dtype(), DType::Object);
    EXPECT_EQ(mixed.at(3, 1).toText(), "w");
    // The index supplies the row count here, so a single value is enough for the column.
    EXPECT_EQ(DataFrame::fromColumns({{"a", true}}, Index::range(1)).to_numpy().dtype(), DType::Bool);
    EXPECT_TRUE(sample().toString().contains("NaN"));
}
