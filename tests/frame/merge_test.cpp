// Merges and concatenation along both axes against pandas (literals made by
// tests/frame/reference/merge_reference.py).
#include "frame/reshape.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velmora;
using namespace velmora::frame;

namespace {

// NaN is unequal to itself, so frames with missing cells cannot be checked with plain equality on
// doubles. The checks below compare printed cells instead, where "nan" equals "nan".
const double NaN = std::nan("");
// Nanoseconds in a day: 24 * 3600 s * 10^9. Datetime cells are counted in this unit, so k2020 + 2
// * kDay prints as Timestamp('2020-01-03 00:00:00').
constexpr std::int64_t kDay = 86'400'000'000'000;
constexpr std::int64_t k2020 = 1'577'836'800'000'000'000;   // 2020-01-01

// One frame as the generator prints it: labels, types, each column's cells as the
// reprs joined by " ", the row labels the same way.
struct Expected {
    // The key ref() searches by. The first match wins, so a second entry under the same name would
    // never be read.
    const char *name;
    // The three lists run in parallel, one entry per column. An entry of cells holds a whole
    // column from top to bottom, so "1 1 2 2" is one column of four rows, not one row of four
    // columns.
    QStringList labels, dtypes, cells;
    // Reprs keep the type of the row labels visible: "0 1 2" are whole numbers, while "0.0 1.0 2.0
    // nan" are labels that became floats because one is missing. A frame without rows has an empty
    // text here.
    QString index;
};

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid for every caller.
const std::vector<Expected> &references()
{
    // To read an entry, take "left": the left keys are 1 2 1 4 and the right keys 2 1 2 5. Left
    // key 2 meets two right rows and so appears twice, with a_y 10.0 and 30.0. Key 4 meets none,
    // which puts nan in a_y and turns that column from int64 to float64. The sorted twin has the
    // same rows in the key order 1 1 2 2 4.
    static const std::vector<Expected> table = {
    {"inner", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "bool", "int64", "datetime64[ns]", "category", "float32", "category"}, {"1 1 2 2", "0.5 2.5 nan nan", "'p' None 'q' 'q'", "True True False False", "20 20 10 30", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00')", "'v' 'v' 'u' 'u'", "2.5 2.5 1.5 3.5", "'both' 'both' 'both' 'both'"}, "0 1 2 3"},
    {"inner_sorted", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "bool", "int64", "datetime64[ns]", "category", "float32", "category"}, {"1 1 2 2", "0.5 2.5 nan nan", "'p' None 'q' 'q'", "True True False False", "20 20 10 30", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00')", "'v' 'v' 'u' 'u'", "2.5 2.5 1.5 3.5", "'both' 'both' 'both' 'both'"}, "0 1 2 3"},
    {"left", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "bool", "float64", "datetime64[ns]", "category", "float32", "category"}, {"1 2 2 1 4", "0.5 nan nan 2.5 4.0", "'p' 'q' 'q' None 's'", "True False False True False", "20.0 10.0 30.0 20.0 nan", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00') Timestamp('2020-01-02 00:00:00') NaT", "'v' 'u' 'u' 'v' nan", "2.5 1.5 3.5 2.5 nan", "'both' 'both' 'both' 'both' 'left_only'"}, "0 1 2 3 4"},
    {"left_sorted", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "bool", "float64", "datetime64[ns]", "category", "float32", "category"}, {"1 1 2 2 4", "0.5 2.5 nan nan 4.0", "'p' None 'q' 'q' 's'", "True True False False False", "20.0 20.0 10.0 30.0 nan", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00') NaT", "'v' 'v' 'u' 'u' nan", "2.5 2.5 1.5 3.5 nan", "'both' 'both' 'both' 'both' 'left_only'"}, "0 1 2 3 4"},
    {"right", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "object", "int64", "datetime64[ns]", "category", "float32", "category"}, {"2 1 1 2 5", "nan 0.5 2.5 nan nan", "'q' 'p' None 'q' nan", "False True True False nan", "10 20 20 30 40", "Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-03 00:00:00') Timestamp('2020-01-04 00:00:00')", "'u' 'v' 'v' 'u' 'w'", "1.5 2.5 2.5 3.5 4.5", "'both' 'both' 'both' 'both' 'right_only'"}, "0 1 2 3 4"},
    {"right_sorted", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "object", "int64", "datetime64[ns]", "category", "float32", "category"}, {"1 1 2 2 5", "0.5 2.5 nan nan nan", "'p' None 'q' 'q' nan", "True True False False nan", "20 20 10 30 40", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00') Timestamp('2020-01-04 00:00:00')", "'v' 'v' 'u' 'u' 'w'", "2.5 2.5 1.5 3.5 4.5", "'both' 'both' 'both' 'both' 'right_only'"}, "0 1 2 3 4"},
    {"outer", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "object", "float64", "datetime64[ns]", "category", "float32", "category"}, {"1 1 2 2 4 5", "0.5 2.5 nan nan 4.0 nan", "'p' None 'q' 'q' 's' nan", "True True False False False nan", "20.0 20.0 10.0 30.0 nan 40.0", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00') NaT Timestamp('2020-01-04 00:00:00')", "'v' 'v' 'u' 'u' nan 'w'", "2.5 2.5 1.5 3.5 nan 4.5", "'both' 'both' 'both' 'both' 'left_only' 'right_only'"}, "0 1 2 3 4 5"},
    {"outer_sorted", {"k", "a_x", "s", "f", "a_y", "t", "c", "g", "_merge"}, {"int64", "float64", "object", "object", "float64", "datetime64[ns]", "category", "float32", "category"}, {"1 1 2 2 4 5", "0.5 2.5 nan nan 4.0 nan", "'p' None 'q' 'q' 's' nan", "True True False False False nan", "20.0 20.0 10.0 30.0 nan 40.0", "Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-02 00:00:00') Timestamp('2020-01-01 00:00:00') Timestamp('2020-01-03 00:00:00') NaT Timestamp('2020-01-04 00:00:00')", "'v' 'v' 'u' 'u' nan 'w'", "2.5 2.5 1.5 3.5 nan 4.5", "'both' 'both' 'both' 'both' 'left_only' 'right_only'"}, "0 1 2 3 4 5"},
    {"cross", {"k_x", "a", "k_y", "g"}, {"int64", "float64", "int64", "float32"}, {"1 1 1 1 2 2 2 2 1 1 1 1 4 4 4 4", "0.5 0.5 0.5 0.5 nan nan nan nan 2.5 2.5 2.5 2.5 4.0 4.0 4.0 4.0", "2 1 2 5 2 1 2 5 2 1 2 5 2 1 2 5", "1.5 2.5 3.5 4.5 1.5 2.5 3.5 4.5 1.5 2.5 3.5 4.5 1.5 2.5 3.5 4.5"}, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"},
    {"missing", {"k", "v", "w"}, {"float64", "float64", "object"}, {"1.0 nan nan 2.0 3.0", "1.0 2.0 4.0 3.0 nan", "nan 'x' 'x' 'y' 'z'"}, "0 1 2 3 4"},
    {"missing_sorted", {"k", "v", "w"}, {"float64", "float64", "object"}, {"1.0 2.0 3.0 nan nan", "1.0 3.0 nan 2.0 4.0", "nan 'y' 'z' 'x' 'x'"}, "0 1 2 3 4"},
    {"two_keys", {"k1", "k2", "v", "w", "ind"}, {"object", "int64", "float64", "object", "category"}, {"'b' 'b' 'a' None 'c'", "1 1 2 3 1", "1.0 3.0 2.0 4.0 nan", "'q' 'q' 'p' 'r' 's'", "'both' 'both' 'both' 'both' 'right_only'"}, "0 1 2 3 4"},
    {"two_keys_sorted", {"k1", "k2", "v", "w"}, {"object", "int64", "float64", "object"}, {"'a' 'b' 'b' 'c' None", "2 1 1 1 3", "2.0 1.0 3.0 nan 4.0", "'p' 'q' 'q' 's' 'r'"}, "0 1 2 3 4"},
    {"left_on_right_on", {"a", "v_x", "b", "v_y"}, {"float64", "float64", "float64", "object"}, {"1.0 2.0 3.0 nan", "1.5 2.5 3.5 nan", "1.0 nan 3.0 7.0", "'y' nan 'x' 'z'"}, "0 1 2 3"},
    {"suffix_left_empty", {"a", "v", "b", "v_r"}, {"int64", "float64", "int64", "object"}, {"1 3", "1.5 3.5", "1 3", "'y' 'x'"}, "0 1"},
    {"suffix_none", {"a", "v", "b", "v_r"}, {"int64", "float64", "int64", "object"}, {"1 3", "1.5 3.5", "1 3", "'y' 'x'"}, "0 1"},
    {"int_labels", {"key_0", "0_x", "1_x", "0_y", "1_y"}, {"int64", "float64", "float64", "float64", "float64"}, {"1 2 6", "1.0 2.0 nan", "3.0 4.0 nan", "2.0 nan 5.0", "1.0 nan 6.0"}, "0 1 2"},
    {"left_index_right_on", {"a", "v_x", "b", "v_y"}, {"float64", "float64", "int64", "object"}, {"1.0 2.0 3.0 nan nan", "1.5 2.5 3.5 nan nan", "0 1 2 3 7", "nan 'y' nan 'x' 'z'"}, "nan 1.0 nan 0.0 2.0"},
    {"left_on_right_index", {"a", "v_x", "b", "v_y"}, {"int64", "float64", "float64", "object"}, {"1 2 3 0", "1.5 2.5 3.5 nan", "1.0 7.0 nan 3.0", "'y' 'z' nan 'x'"}, "0.0 1.0 2.0 nan"},
    {"left_on_right_index_left", {"a", "v_x", "b", "v_y"}, {"int64", "float64", "float64", "object"}, {"1 2 3", "1.5 2.5 3.5", "1.0 7.0 nan", "'y' 'z' nan"}, "0 1 2"},
    {"left_index_shared_inner", {"a", "a_x", "v", "a_y", "w"}, {"int64", "int64", "float64", "float64", "object"}, {"0 2", "1 3", "1.5 3.5", "0.0 2.0", "'y' 'x'"}, "1 0"},
    {"left_index_shared_left", {"a", "a_x", "v", "a_y", "w"}, {"int64", "int64", "float64", "float64", "object"}, {"0 1 2", "1 2 3", "1.5 2.5 3.5", "0.0 nan 2.0", "'y' nan 'x'"}, "1.0 nan 0.0"},
    {"left_index_shared_right", {"a", "a_x", "v", "a_y", "w"}, {"int64", "float64", "float64", "float64", "object"}, {"2 0 7", "3.0 1.0 nan", "3.5 1.5 nan", "2.0 0.0 7.0", "'x' 'y' 'z'"}, "0 1 2"},
    {"left_index_shared_outer", {"a", "a_x", "v", "a_y", "w"}, {"float64", "float64", "float64", "float64", "object"}, {"0.0 1.0 2.0 7.0", "1.0 2.0 3.0 nan", "1.5 2.5 3.5 nan", "0.0 nan 2.0 7.0", "'y' nan 'x' 'z'"}, "1.0 nan 0.0 2.0"},
    {"left_index_shared_fraction", {"a", "a_x", "v", "a_y", "w"}, {"float64", "float64", "float64", "float64", "object"}, {"2.0 0.5 7.0", "3.0 nan nan", "3.5 nan nan", "2.0 0.5 7.0", "'x' 'y' 'z'"}, "0 1 2"},
    {"index_inner", {"a", "v_x", "b", "v_y"}, {"int64", "float64", "int64", "object"}, {"1 3", "1.5 3.5", "7 3", "'z' 'x'"}, "3 0"},
    {"index_left", {"a", "v_x", "b", "v_y"}, {"int64", "float64", "float64", "object"}, {"1 2 3", "1.5 2.5 3.5", "7.0 nan 3.0", "'z' nan 'x'"}, "3 1 0"},
    {"index_right", {"a", "v_x", "b", "v_y"}, {"float64", "float64", "int64", "object"}, {"3.0 nan 1.0", "3.5 nan 1.5", "3 1 7", "'x' 'y' 'z'"}, "0 4 3"},
    {"index_outer", {"a", "v_x", "b", "v_y"}, {"float64", "float64", "float64", "object"}, {"3.0 2.0 1.0 nan", "3.5 2.5 1.5 nan", "3.0 nan 7.0 1.0", "'x' nan 'z' 'y'"}, "0 1 3 4"},
    {"index_left_sorted", {"a", "v_x", "b", "v_y"}, {"int64", "float64", "float64", "object"}, {"3 2 1", "3.5 2.5 1.5", "3.0 nan 7.0", "'x' nan 'z'"}, "0 1 3"},
    {"index_repeated", {"a", "b"}, {"float64", "float64"}, {"2.0 1.0 3.0 nan", "nan 4.0 4.0 5.0"}, "0 1 1 2"},
    {"bool_int_keys", {"k", "z"}, {"object", "int64"}, {"True False 2", "1 2 3"}, "0 1 2"},
    {"int_float_keys", {"k", "z"}, {"float64", "float64"}, {"1.0 2.0 3.5", "nan 1.0 2.0"}, "0 1 2"},
    {"empty_left_outer", {"a_x", "s", "f", "k", "a_y"}, {"float64", "object", "object", "int64", "int64"}, {"nan nan nan nan", "nan nan nan nan", "nan nan nan nan", "2 1 2 5", "10 20 30 40"}, "0 1 2 3"},
    {"empty_left_outer_sorted", {"a_x", "s", "f", "k", "a_y"}, {"float64", "object", "object", "int64", "int64"}, {"nan nan nan nan", "nan nan nan nan", "nan nan nan nan", "1 2 2 5", "20 10 30 40"}, "0 1 2 3"},
    {"empty_result", {"k", "a"}, {"int64", "int64"}, {"", ""}, ""},
    {"side_outer", {"a", "b", "b", "c"}, {"float64", "object", "float64", "object"}, {"1.0 2.0 nan", "True False nan", "nan 2.5 1.5", "nan 'y' 'x'"}, "2 1 3"},
    {"side_inner", {"a", "b", "b", "c"}, {"int64", "bool", "float64", "object"}, {"2", "False", "2.5", "'y'"}, "1"},
    {"side_keys", {"('p', 'a')", "('p', 'b')", "('q', 'b')", "('q', 'c')"}, {"float64", "object", "float64", "object"}, {"1.0 2.0 nan", "True False nan", "nan 2.5 1.5", "nan 'y' 'x'"}, "2 1 3"},
    {"side_ignore", {"0", "1", "2", "3"}, {"float64", "object", "float64", "object"}, {"1.0 2.0 nan", "True False nan", "nan 2.5 1.5", "nan 'y' 'x'"}, "2 1 3"},
    {"rows_inner", {"b"}, {"object"}, {"True False 1.5 2.5"}, "2 1 3 1"},
    {"rows_keys", {"a", "b", "c"}, {"float64", "object", "object"}, {"1.0 2.0 nan nan", "True False 1.5 2.5", "nan nan 'x' 'y'"}, "('p', 2) ('p', 1) ('q', 3) ('q', 1)"},
    {"rows_one_key", {"a", "b"}, {"int64", "bool"}, {"1 2", "True False"}, "('p', 2) ('p', 1)"},
    {"rows_keys_ignore", {"a", "b", "c"}, {"float64", "object", "object"}, {"1.0 2.0 nan nan", "True False 1.5 2.5", "nan nan 'x' 'y'"}, "0 1 2 3"},
    };
    return table;
}

// Looks a reference up by name. An unknown name fails the test but still gives the caller a frame
// to compare with, so a typing error in a name shows up as a failure and not as a crash.
const Expected &ref(const char *name)
{
    for (const Expected &e : references())
        if (qstrcmp(e.name, name) == 0) return e;
    // ADD_FAILURE records the failure and carries on. The fatal gtest macros contain a bare return
    // and cannot be used in a function that returns a value.
    ADD_FAILURE() << "no reference " << name;
    // Static because the function returns a reference, which must outlive the call.
    static const Expected none{};
    return none;
}

// Prints one label the way the table writes it. With a single level asRepr decides between k and
// 'k'. With several levels the parts are always reprs inside parentheses, as Python prints a
// tuple: key "p" over row label 2 gives ('p', 2).
QString labelText(const Index &ix, std::int64_t i, bool asRepr)
{
    if (ix.nlevels() == 1) return asRepr ? ix.at(i).repr() : ix.at(i).str();
    QStringList parts;
    for (const Scalar &s : ix.tupleAt(i)) parts << s.repr();
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

// Turns the whole frame into text and compares column labels, types, cells and row labels with the
// named reference. Comparing reprs tells 1 from 1.0 and None from nan, which a comparison by value
// could let pass. The four checks are non-fatal, so one run reports every part that differs.
void expectFrame(const DataFrame &df, const char *name)
{
    SCOPED_TRACE(name);
    const Expected &e = ref(name);
    QStringList labels, cells, index;
    // Each column adds an entry even when the frame has no rows. The cells of "empty_result" are
    // therefore two empty texts, and a lost column would still be noticed.
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        labels << labelText(df.columns(), j, false);
        QStringList c;
        for (std::int64_t i = 0; i < df.rows(); ++i) c << df.iat(i, j).repr();
        cells << c.join(u' ');
    }
    for (std::int64_t i = 0; i < df.rows(); ++i) index << labelText(df.index(), i, true);
    // A separator between columns keeps the borders visible in the failure message and makes a
    // missing or extra column change the text.
    auto text = [](const QStringList &l) { return l.join(QStringLiteral(" | ")).toStdString(); };
    EXPECT_EQ(text(labels), text(e.labels));
    EXPECT_EQ(text(df.dtypes()), text(e.dtypes));
    EXPECT_EQ(text(cells), text(e.cells));
    EXPECT_EQ(index.join(u' ').toStdString(), e.index.toStdString());
}

// Makes an object column from any scalars, not only texts: the tests also pass numbers, truth
// values and Scalar(), which prints as None.
ColumnPtr texts(std::initializer_list<Scalar> l) { return Column::object(l); }

// Columns come as a list of pairs, so their order is kept and a label may occur twice, which the
// tests on repeated labels need. Without an index the tests count on the row labels 0, 1, 2 and so
// on, and some of them join on those labels.
DataFrame frameOf(std::vector<std::pair<Scalar, ColumnInput>> cols, std::optional<Index> index = {})
{
    return DataFrame::fromColumns(cols, std::move(index));
}

// The join fixture: repeated and unmatched keys on both sides, columns of every type.
DataFrame leftFrame()
{
    // Key 1 is on two rows here and on one at the right, key 2 the other way round, and key 4 is
    // only here. That gives 2 + 2 = 4 inner rows, 5 left rows, 5 right rows and 6 outer rows. The
    // None in "s" must come through a merge as None, while cells without a left row print as nan.
    return frameOf({{"k", std::vector<std::int64_t>{1, 2, 1, 4}},
                  {"a", std::vector<double>{0.5, NaN, 2.5, 4.0}},
                  {"s", texts({"p", "q", Scalar(), "s"})},
                  {"f", Column::boolean({1, 0, 1, 0})}});
}

// "a" is also a column of the left frame, so a merge on "k" has to tell the two apart as a_x and
// a_y. It holds int64 here, so a result with unmatched left rows must show it as float64.
DataFrame rightFrame()
{
    // The codes of column "c" are positions in these values: 0, 1, 0, 2 stand for u, v, u, w.
    auto cats = std::make_shared<Categories>();
    cats->values = {Scalar("u"), Scalar("v"), Scalar("w")};
    return frameOf({{"k", std::vector<std::int64_t>{2, 1, 2, 5}},
                  {"a", std::vector<std::int64_t>{10, 20, 30, 40}},
                  {"t", Column::datetime({k2020, k2020 + kDay, k2020 + 2 * kDay, k2020 + 3 * kDay})},
                  {"c", Column::category({0, 1, 0, 2}, cats)},
                  {"g", Column::float32({1.5f, 2.5f, 3.5f, 4.5f})}});
}

// Builds the options for a join, then lets the caller's function set the rest. The function is
// tested first because calling an empty std::function throws. It runs last, so what it sets
// stands.
MergeOptions how(MergeHow h, std::function<void(MergeOptions &)> more = {})
{
    MergeOptions o;
    o.how = h;
    if (more) more(o);
    return o;
}

// Gives a braced list the type the key options hold. S({}) is a list that was given but is empty,
// whereas assigning {} to an optional would clear it. The refusal of an empty key list depends on
// that difference.
std::vector<Scalar> S(std::initializer_list<Scalar> l) { return l; }

// The frames of the tests on other key names and on row labels.
DataFrame aFrame() { return frameOf({{"a", std::vector<std::int64_t>{1, 2, 3}}, {"v", std::vector<double>{1.5, 2.5, 3.5}}}); }
// Against the keys 1, 2, 3 of aFrame(), 3 and 1 match in another order, 7 is only here and 2 is
// only there. "v" is in both frames, with floats on one side and texts on the other, so a mix-up
// of the two columns would show.
DataFrame bFrame() { return frameOf({{"b", std::vector<std::int64_t>{3, 1, 7}}, {"v", texts({"x", "y", "z"})}}); }

} // namespace

// The first appearances of the matched keys are already in sorted order, so the inner and outer
// references are the same with and without sort. Only the left and right joins show its effect:
// the right join keeps the right rows' order 2 1 1 2 5 unsorted and gives 1 1 2 2 5 sorted.
TEST(Merge, JoinsOnOneKeyInPandasOrderAndTypes)
{
    const DataFrame l = leftFrame(), r = rightFrame();
    const struct {
        MergeHow how;
        const char *name, *sortedName;
    } cases[] = {{MergeHow::Inner, "inner", "inner_sorted"},
                 {MergeHow::Left, "left", "left_sorted"},
                 {MergeHow::Right, "right", "right_sorted"},
                 {MergeHow::Outer, "outer", "outer_sorted"}};
    for (const auto &c : cases)
        for (bool sort : {false, true}) {
            MergeOptions o = how(c.how, [&](MergeOptions &m) {
                m.on = S({"k"});
                m.sort = sort;
                // The indicator adds a last column of type category that says for each row whether
                // it came from both sides, the left only or the right only.
                m.indicator = QStringLiteral("_merge");
            });
            expectFrame(merge(l, r, o), sort ? c.sortedName : c.name);
        }
    // The common columns are the keys by default; the inputs stay as they were.
    MergeOptions byDefault;
    // No key is set on purpose. The selections below leave "k" as the only label in both frames;
    // with the whole frames "a" would be a common column too and become a second key.
    byDefault.how = MergeHow::Outer;
    byDefault.indicator = QStringLiteral("_merge");
    const DataFrame common = merge(l.select(S({"k", "s"})), r.select(S({"k", "c"})), byDefault);
    EXPECT_EQ(common.columns().toStringList(), (QStringList{"k", "s", "c", "_merge"}));
    // Outer merges turned "f" into object in their results. If they had converted the input in
    // place instead of a column of their own, bool would be gone here.
    EXPECT_EQ(l.dtypes(), (QStringList{"int64", "float64", "object", "bool"}));
    // An indicator or suffixed column written into the input would change this count.
    EXPECT_EQ(r.cols(), 5);
    // Every left row with every right row.
    expectFrame(merge(l.select(S({"k", "a"})), r.select(S({"k", "g"})), how(MergeHow::Cross)), "cross");
}

// A missing key takes its place in the order of first appearance like any other value. The left
// keys 1, nan, 2, nan and the right keys nan, 2, 3 give 1 nan nan 2 3 unsorted, and both left nan
// rows receive 'x'. Sorted, the missing keys go last: 1 2 3 nan nan.
TEST(Merge, MissingKeysMatchEachOther)
{
    const DataFrame ml = frameOf({{"k", std::vector<double>{1, NaN, 2, NaN}}, {"v", std::vector<std::int64_t>{1, 2, 3, 4}}});
    const DataFrame mr = frameOf({{"k", std::vector<double>{NaN, 2, 3}}, {"w", texts({"x", "y", "z"})}});
    expectFrame(merge(ml, mr, how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}); })), "missing");
    expectFrame(merge(ml, mr, how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}), o.sort = true; })),
                "missing_sorted");
    // Several keys match as a whole; None is a key value of its own.
    const DataFrame k1 = frameOf({{"k1", texts({"b", "a", "b", Scalar()})},
                                {"k2", std::vector<std::int64_t>{1, 2, 1, 3}},
                                {"v", std::vector<double>{1, 2, 3, 4}}});
    // ("b", 1) is on two left rows and so appears twice, with 'q' both times. ("c", 1) shares its
    // second key with them but has no partner, so matching on "k2" alone would give other rows.
    // (None, 3) finds its partner, which shows that None matches None.
    const DataFrame k2 = frameOf({{"k1", texts({"a", "b", Scalar(), "c"})},
                                {"k2", std::vector<std::int64_t>{2, 1, 3, 1}},
                                {"w", texts({"p", "q", "r", "s"})}});
    expectFrame(merge(k1, k2, how(MergeHow::Outer, [](MergeOptions &o) {
                          o.on = S({"k1", "k2"});
                          // Any text may name the indicator column, not only "_merge".
                          o.indicator = QStringLiteral("ind");
                      })),
                "two_keys");
    // Sorting goes by the first key, then the second, with None after every text: a, b, b, c,
    // None.
    expectFrame(merge(k1, k2, how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k1", "k2"}), o.sort = true; })),
                "two_keys_sorted");
}

TEST(Merge, KeysUnderOtherNamesSuffixesAndRowLabels)
{
    const DataFrame a = aFrame(), b = bFrame();
    // Each call returns fresh options, so one test can change its suffixes without touching
    // another's.
    auto lr = [](MergeHow h) {
        return how(h, [](MergeOptions &o) { o.left_on = S({"a"}), o.right_on = S({"b"}); });
    };
    // Key columns with different names both stay in the result, each with gaps where its side has
    // no row: "a" is 1 2 3 nan and "b" is 1 nan 3 7. The gaps make both of them float64.
    expectFrame(merge(a, b, lr(MergeHow::Outer)), "left_on_right_on");
    MergeOptions suffixes = lr(MergeHow::Inner);
    // An empty suffix and an unset one must lead to the same labels: the left "v" keeps its name
    // and only the right one becomes "v_r".
    suffixes.suffixes = {QString(), QStringLiteral("_r")};
    expectFrame(merge(a, b, suffixes), "suffix_left_empty");
    suffixes.suffixes = {std::nullopt, QStringLiteral("_r")};
    expectFrame(merge(a, b, suffixes), "suffix_none");
    // Keys of labels that are not texts are filled in any case; a key whose label the
    // result lost to the suffixes comes back as "key_0".
    const DataFrame n1 = frameOf({{0, std::vector<std::int64_t>{1, 2}}, {1, std::vector<std::int64_t>{3, 4}}});
    // Labels 0 and 1 are in both frames, so all four columns get suffixes and no column named 0 is
    // left to hold the key. The joined keys 1, 2, 6 therefore appear in the extra column "key_0".
    const DataFrame n2 = frameOf({{0, std::vector<std::int64_t>{2, 5}}, {1, std::vector<std::int64_t>{1, 6}}});
    expectFrame(merge(n1, n2, how(MergeHow::Outer, [](MergeOptions &o) { o.left_on = S({0}), o.right_on = S({1}); })),
                "int_labels");

    // The row labels 0, 1, 2 of a are matched with the values 3, 1, 7 of "b", and only 1 has a
    // partner. "b" is filled from the left labels where no right row exists, giving 0 1 2 3 7. The
    // row labels come from the right frame, so they are missing for keys 0 and 2.
    expectFrame(merge(a, b, how(MergeHow::Outer, [](MergeOptions &o) { o.left_index = true, o.right_on = S({"b"}); })),
                "left_index_right_on");
    // The mirror image: a's values 1, 2, 3 against b's row labels 0, 1, 2. Label 0 has no left
    // row, so "a" is filled with 0 there, and the result's row label is nan, which turns the
    // others into floats.
    expectFrame(merge(a, b, how(MergeHow::Outer, [](MergeOptions &o) { o.left_on = S({"a"}), o.right_index = true; })),
                "left_on_right_index");
    // Without right-only rows nothing is missing from the left labels, so they stay the whole
    // numbers 0 1 2.
    expectFrame(merge(a, b, how(MergeHow::Left, [](MergeOptions &o) { o.left_on = S({"a"}), o.right_index = true; })),
                "left_on_right_index_left");
    // The right key "a" is a column of the left frame too, so both get suffixes and the
    // key column is inserted anew: the left row labels where there is a left row, kept
    // whole beside whole-number right keys.
    const DataFrame ba = frameOf({{"a", std::vector<double>{2.0, 0.0, 7.0}}, {"w", texts({"x", "y", "z"})}});
    // The type of the inserted key column depends on the join. The right join gives int64 2 0 7,
    // although 7 comes from a float column, while the outer join gives float64 0.0 1.0 2.0 7.0.
    const std::pair<MergeHow, const char *> sharedCases[] = {{MergeHow::Inner, "left_index_shared_inner"},
                                                            {MergeHow::Left, "left_index_shared_left"},
                                                            {MergeHow::Right, "left_index_shared_right"},
                                                            {MergeHow::Outer, "left_index_shared_outer"}};
    for (const auto &[h, name] : sharedCases)
        expectFrame(merge(a, ba, how(h, [](MergeOptions &o) { o.left_index = true, o.right_on = S({"a"}); })), name);
    // Only the second key differs from the frame before: 0.5 in place of 0.0. It matches no row
    // label and does not fit an int64 column, so the inserted key column must be float64.
    const DataFrame bw = frameOf({{"a", std::vector<double>{2.0, 0.5, 7.0}}, {"w", texts({"x", "y", "z"})}});
    expectFrame(merge(a, bw, how(MergeHow::Right, [](MergeOptions &o) { o.left_index = true, o.right_on = S({"a"}); })),
                "left_index_shared_fraction");

    // The labels are changed on copies, as a and b are const and keep the labels 0, 1, 2 that the
    // cases above used.
    DataFrame ai = a.copy(), bi = b.copy();
    // With these labels and those of bi, label 3 pairs a = 1 with b = 7 and label 0 pairs a = 3
    // with b = 3. Labels 1 and 4 have no partner.
    ai.setIndex(Index(S({3, 1, 0})));
    bi.setIndex(Index(S({0, 4, 3})));
    // Joins on both row labels have an order of their own. Inner and left keep the left order (3 0
    // and 3 1 0), right keeps the right one (0 4 3), but outer sorts the labels to 0 1 3 4 even
    // though sort is not set.
    const std::pair<MergeHow, const char *> indexCases[] = {{MergeHow::Inner, "index_inner"},
                                                           {MergeHow::Left, "index_left"},
                                                           {MergeHow::Right, "index_right"},
                                                           {MergeHow::Outer, "index_outer"}};
    for (const auto &[h, name] : indexCases)
        expectFrame(merge(ai, bi, how(h, [](MergeOptions &o) { o.left_index = o.right_index = true; })), name);
    expectFrame(merge(ai, bi, how(MergeHow::Left, [](MergeOptions &o) { o.left_index = o.right_index = o.sort = true; })),
                "index_left_sorted");
    // Label 1 is on two left rows, and both must get the right row with b = 4. The outer join
    // again sorts: the labels are 0 1 1 2 and "a" reads 2 1 3 nan.
    const DataFrame rep1 = frameOf({{"a", std::vector<std::int64_t>{1, 2, 3}}}, Index(S({1, 0, 1})));
    const DataFrame rep2 = frameOf({{"b", std::vector<std::int64_t>{4, 5}}}, Index(S({1, 2})));
    expectFrame(merge(rep1, rep2, how(MergeHow::Outer, [](MergeOptions &o) { o.left_index = o.right_index = true; })),
                "index_repeated");
}

// In a mixed match the key cell is taken from the left row where there is one. True and False
// against 1, 0, 2 therefore print as True False 2, which only an object column can hold.
TEST(Merge, KeyTypesAndSidesWithoutRows)
{
    // Truth values and numbers are matched as objects (True == 1); ints and floats by value.
    expectFrame(merge(frameOf({{"k", Column::boolean({1, 0})}}),
                      frameOf({{"k", std::vector<std::int64_t>{1, 0, 2}}, {"z", std::vector<std::int64_t>{1, 2, 3}}}),
                      how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}); })),
                "bool_int_keys");
    // 2 and 2.0 are one key, and the key column takes the type that holds both sides: 1.0 2.0 3.5.
    expectFrame(merge(frameOf({{"k", std::vector<std::int64_t>{1, 2}}}),
                      frameOf({{"k", std::vector<double>{2, 3.5}}, {"z", std::vector<std::int64_t>{1, 2}}}),
                      how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}); })),
                "int_float_keys");
    // A left frame without rows gives up its key column; unsorted, the right rows keep
    // their order.
    const DataFrame none = leftFrame().take({});
    // Both columns are also labels of the left frame. "k" is the key, so only "a" gets suffixes,
    // and "k" then stands among the right columns, after "f".
    const DataFrame r = rightFrame().select(S({"k", "a"}));
    // The keys come out as 2 1 2 5, the right frame's own order. Grouping by first appearance, as
    // an outer join with left rows does, would give 2 2 1 5.
    expectFrame(merge(none, r, how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}); })), "empty_left_outer");
    // Equal keys keep the order of their rows: for the two rows with key 2, a_y is 10 and then 30.
    expectFrame(merge(none, r, how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}), o.sort = true; })),
                "empty_left_outer_sorted");
    const DataFrame empty = merge(leftFrame().select(S({"k"})), r.take({}), how(MergeHow::Inner));
    expectFrame(empty, "empty_result");
    // A result without rows has row labels of type object, which the empty text in the reference
    // cannot show.
    EXPECT_EQ(empty.index().dtypeName(), QStringLiteral("object"));

    // Keys that cannot be matched.
    const DataFrame textKeys = frameOf({{"k", texts({"1", "2"})}});
    const DataFrame intKeys = frameOf({{"k", std::vector<std::int64_t>{1, 2}}});
    const DataFrame dateKeys = frameOf({{"k", Column::datetime({k2020})}});
    // No options are given, so the common column "k" is the key. The message must name the two
    // types with the left one first.
    try {
        merge(textKeys, intKeys);
        ADD_FAILURE() << "texts merged with numbers";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("You are trying to merge on object and int64 columns. If you wish to "
                                              "proceed you should use pd.concat"));
    }
    EXPECT_THROW(merge(dateKeys, intKeys), ValueError);
    // Object numbers with a missing value count as "mixed" and are refused too (pandas).
    EXPECT_THROW(merge(frameOf({{"k", texts({1.5, Scalar()})}}), frameOf({{"k", std::vector<double>{1.5}}})), ValueError);
    // Object integers are matched with numbers by value.
    EXPECT_EQ(merge(frameOf({{"k", texts({1, 2})}}), intKeys).rows(), 2);
}

// pandas sorts keys that Python cannot order together (numbers and texts) with
// safe_sort: the numbers first, then the texts.
TEST(Merge, SortedOnKeysOfNumbersAndTextsAsPandas)
{
    // The left keys mix texts, an int, a float and a truth value, which Python's own sort would
    // refuse with a TypeError. true is ordered as the number 1 and so comes before 1.5.
    const DataFrame l = frameOf({{"k", texts({"b", 2, "a", 1.5, true})}, {"v", std::vector<std::int64_t>{1, 2, 3, 4, 5}}});
    const DataFrame r = frameOf({{"k", texts({1.5, "a", 2, "c"})}, {"w", std::vector<std::int64_t>{10, 20, 30, 40}}});
    const DataFrame m = merge(l, r, how(MergeHow::Outer, [](MergeOptions &o) { o.on = S({"k"}), o.sort = true; }));
    // Only the cells are checked here, printed in the same form as in expectFrame. Following one
    // row: key 2 is the second left row and the third right row, so it carries v = 2 and w = 30.
    QStringList cells;
    for (std::int64_t j = 0; j < m.cols(); ++j) {
        QStringList c;
        for (std::int64_t i = 0; i < m.rows(); ++i) c << m.iat(i, j).repr();
        cells << c.join(u' ');
    }
    EXPECT_EQ(cells.join(QStringLiteral(" | ")).toStdString(),
              "True 1.5 2 'a' 'b' 'c' | 5.0 4.0 2.0 3.0 1.0 nan | nan 10.0 30.0 20.0 nan 40.0");
}

// Runs each faulty set of options and compares the whole message. Only ValueError is caught, so an
// error of another type also fails the test.
TEST(Merge, RefusalsNameTheFault)
{
    const DataFrame a = aFrame(), b = bFrame();
    // This frame serves two refusals. With "k" named as the key the label itself is ambiguous;
    // with no key named, the search for common columns already fails.
    const DataFrame dupes = frameOf({{"k", std::vector<std::int64_t>{1}}, {"k", std::vector<std::int64_t>{2}}});
    // Shares "a" with the other frame, so the merge has a valid default key and only the
    // indicator's name is at fault.
    const DataFrame withMerge = frameOf({{"a", std::vector<std::int64_t>{1}}, {"_merge", std::vector<std::int64_t>{1}}});
    // The second case selects "b" alone because "v" is in both frames and would otherwise become
    // the default key. In the suffix case, o.suffixes = {} clears both suffixes, so the two "v"
    // columns would end up with the same label.
    struct Case {
        DataFrame left, right;
        MergeOptions options;
        QString message;
    } cases[] = {
        {a, b, how(MergeHow::Cross, [](MergeOptions &o) { o.on = S({"a"}); }),
         "Can not pass on, right_on, left_on or set right_index=True or left_index=True"},
        {a, b.select(S({"b"})), MergeOptions{},
         "No common columns to perform merge on. Merge options: left_on=None, right_on=None, left_index=False, "
         "right_index=False"},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.on = S({"v"}), o.left_on = S({"a"}); }),
         "Can only pass argument \"on\" OR \"left_on\" and \"right_on\", not a combination of both."},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.on = S({"v"}), o.left_index = true; }),
         "Can only pass argument \"on\" OR \"left_index\" and \"right_index\", not a combination of both."},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.left_on = S({"a"}); }), "Must pass \"right_on\" OR \"right_index\"."},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.left_index = true; }), "Must pass right_on or right_index=True"},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.left_on = S({"a", "v"}), o.right_on = S({"b"}); }),
         "len(right_on) must equal len(left_on)"},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.left_on = S({"a", "v"}), o.right_index = true; }),
         "len(left_on) must equal the number of levels in the index of \"right\""},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.on = S({}); }), "No keys to merge on: the list of key columns is empty"},
        {dupes, dupes, how(MergeHow::Inner, [](MergeOptions &o) { o.on = S({"k"}); }), "The column label 'k' is not unique."},
        {dupes, dupes, MergeOptions{}, "Data columns not unique: Index(['k'], dtype='object')"},
        {a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.left_on = S({"a"}), o.right_on = S({"b"}), o.suffixes = {}; }),
         "columns overlap but no suffix specified: Index(['v'], dtype='object')"},
        {withMerge, a, how(MergeHow::Inner, [](MergeOptions &o) { o.indicator = QStringLiteral("_merge"); }),
         "Cannot use name of an existing column for indicator column"},
    };
    for (const Case &c : cases) {
        // The try is inside the loop, so a case that fails does not keep the later ones from
        // running.
        try {
            merge(c.left, c.right, c.options);
            ADD_FAILURE() << "no error for: " << c.message.toStdString();
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // An unknown key column raises KeyError and not ValueError, so it cannot be part of the table
    // above. The message is just the repr of the label, quotes included.
    try {
        merge(a, b, how(MergeHow::Inner, [](MergeOptions &o) { o.left_on = S({"q"}), o.right_on = S({"b"}); }));
        ADD_FAILURE() << "no error for a missing key";
    } catch (const KeyError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'q'"));
    }
    EXPECT_THROW(mergeHowFromName(QStringLiteral("foo")), ValueError);
    EXPECT_EQ(mergeHowFromName(QStringLiteral("cross")), MergeHow::Cross);
}

// All keys are 1, so every left row matches every right row and the key joins reach the same
// 536,870,912 rows as the cross join. One result column of 8-byte cells would take 4 GiB, although
// the inputs have only 32,768 and 16,384 rows.
TEST(Merge, ResultsBeyondTheLimitAreRefusedBeforeAllocation)
{
    // 2^15 x 2^14 rows: 2^29 result rows.
    const DataFrame l = frameOf({{"k", Column::full(1 << 15, Scalar(1))}});
    const DataFrame r = frameOf({{"k", Column::full(1 << 14, Scalar(1))}});
    EXPECT_THROW(merge(l, r, how(MergeHow::Cross)), ValueError);
    EXPECT_THROW(merge(l, r), ValueError);
    EXPECT_THROW(merge(l, r, how(MergeHow::Outer, [](MergeOptions &o) { o.sort = true; })), ValueError);
}

TEST(Merge, KeywordRecord)
{
    // Mixes the forms in which an argument may arrive: Value() for None, a single text or a list
    // for the keys, and the number 1 for a truth value. "copy" is accepted as a known keyword, and
    // no option is checked for it.
    const Record kwargs{{"how", "outer"},
                        {"on", Value()},
                        {"left_on", "a"},
                        {"right_on", QStringList{"b"}},
                        {"left_index", false},
                        {"right_index", false},
                        {"sort", 1},
                        {"indicator", true},
                        {"suffixes", List{Value(), Value("_r")}},
                        {"copy", true}};
    const MergeOptions o = mergeOptions(kwargs);
    EXPECT_EQ(o.how, MergeHow::Outer);
    // None counts as not given. If it counted as a key, it would clash with left_on and right_on.
    EXPECT_FALSE(o.on.has_value());
    // A single label becomes a list of one, so the code after this point has only lists to deal
    // with.
    EXPECT_EQ(*o.left_on, S({"a"}));
    EXPECT_EQ(*o.right_on, S({"b"}));
    EXPECT_TRUE(o.sort);
    // The indicator has three forms: true stands for the name "_merge", a text is the name itself,
    // and false leaves the name empty, which means no such column.
    EXPECT_EQ(o.indicator, QStringLiteral("_merge"));
    EXPECT_FALSE(o.suffixes.first.has_value());
    EXPECT_EQ(o.suffixes.second, QStringLiteral("_r"));
    EXPECT_EQ(mergeOptions(Record{{"indicator", "src"}}).indicator, QStringLiteral("src"));
    EXPECT_TRUE(mergeOptions(Record{{"indicator", false}}).indicator.isEmpty());

    try {
        // The flags for row labels are stricter than "sort", which took the number 1 above: a text
        // is refused, and the message names the Python type.
        mergeOptions(Record{{"left_index", "x"}});
        ADD_FAILURE();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("left_index parameter must be of type bool, not <class 'str'>"));
    }
    EXPECT_THROW(mergeOptions(Record{{"indicator", 5}}), ValueError);
    EXPECT_THROW(mergeOptions(Record{{"how", "sideways"}}), ValueError);
    // The kind of error tells the two faults apart: a list of the wrong length is a ValueError,
    // while a plain text in place of the list is a TypeError.
    EXPECT_THROW(mergeOptions(Record{{"suffixes", List{Value("_a")}}}), ValueError);
    EXPECT_THROW(mergeOptions(Record{{"suffixes", "_a"}}), TypeError);
    try {
        // A keyword that mergeOptions does not support is refused rather than ignored, so a caller
        // cannot believe that the check it asked for took place.
        mergeOptions(Record{{"validate", "1:1"}});
        ADD_FAILURE();
    } catch (const TypeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("merge() got an unexpected keyword argument 'validate'"));
    }
}

TEST(Concat, SideBySideAndKeyedRows)
{
    // The two frames share only row label 1 and column "b", which is bool here and float64 in the
    // other. Every alignment below follows from this: an outer join side by side has the rows 2 1
    // 3, and an inner one only row 1.
    const DataFrame c1 = frameOf({{"a", std::vector<std::int64_t>{1, 2}}, {"b", Column::boolean({1, 0})}}, Index(S({2, 1})));
    const DataFrame c2 = frameOf({{"b", std::vector<double>{1.5, 2.5}}, {"c", texts({"x", "y"})}}, Index(S({3, 1})));
    // Works like how() above, for the options of concat.
    auto opts = [](Axis axis, std::function<void(ConcatOptions &)> more = {}) {
        ConcatOptions o;
        o.axis = axis;
        if (more) more(o);
        return o;
    };
    // Unlike a merge, placing frames side by side adds no suffixes, so "b" appears twice. The bool
    // one becomes object because row 3 has no value for it.
    expectFrame(concat({c1, c2}, opts(Axis::Columns)), "side_outer");
    // Only row 1 is left and nothing is missing, so int64 and bool keep their types.
    expectFrame(concat({c1, c2}, opts(Axis::Columns, [](ConcatOptions &o) { o.join = JoinHow::Inner; })), "side_inner");
    // Each key becomes an outer level above its frame's column labels, which tells the two "b"
    // columns apart as ('p', 'b') and ('q', 'b').
    expectFrame(concat({c1, c2}, opts(Axis::Columns, [](ConcatOptions &o) { o.keys = S({"p", "q"}); })), "side_keys");
    // Only the labels along the joined axis are renumbered, here the columns to 0 1 2 3. The row
    // labels stay 2 1 3.
    expectFrame(concat({c1, c2}, opts(Axis::Columns, [](ConcatOptions &o) { o.ignore_index = true; })), "side_ignore");
    // Only the common column "b" remains, and its truth values and floats become objects. Row
    // label 1 occurs twice because stacking does not merge equal labels.
    expectFrame(concat({c1, c2}, opts(Axis::Rows, [](ConcatOptions &o) { o.join = JoinHow::Inner; })), "rows_inner");
    expectFrame(concat({c1, c2}, opts(Axis::Rows, [](ConcatOptions &o) { o.keys = S({"p", "q"}); })), "rows_keys");
    // One key for two frames: only the first frame is taken. Its two rows keep int64 and bool,
    // since no gaps arise.
    expectFrame(concat({c1, c2}, opts(Axis::Rows, [](ConcatOptions &o) { o.keys = S({"p"}); })), "rows_one_key");
    // Keyed row labels come back as one column per level.
    const DataFrame levels = concat({c1, c2}, opts(Axis::Rows, [](ConcatOptions &o) { o.keys = S({"p", "q"}); })).reset_index();
    EXPECT_EQ(levels.columns().toStringList(), (QStringList{"level_0", "level_1", "a", "b", "c"}));
    // Each level gets back a column of its own type: texts for the keys and int64 for the old row
    // labels.
    EXPECT_EQ(levels.dtypes().mid(0, 2), (QStringList{"object", "int64"}));
    // A frame with a column of such a label cannot take them (pandas: "cannot insert
    // level_1, already exists").
    const DataFrame l1 = frameOf({{"level_1", std::vector<std::int64_t>{1, 2}}}, Index(S({0, 1})));
    EXPECT_THROW((void)concat({l1, l1}, opts(Axis::Rows, [](ConcatOptions &o) { o.keys = S({"p", "q"}); })).reset_index(),
                 ValueError);
    // ignore_index wins over the keys, and the rows are simply numbered 0 1 2 3.
    expectFrame(concat({c1, c2}, opts(Axis::Rows, [](ConcatOptions &o) {
                           o.keys = S({"p", "q"});
                           o.ignore_index = true;
                       })),
                "rows_keys_ignore");

    // Frames with the same repeated labels are placed as they are; others cannot be aligned.
    const DataFrame rep = frameOf({{"a", std::vector<std::int64_t>{1, 2}}}, Index(S({1, 1})));
    // Equal label lists are paired by position, which gives 2 rows. Matching by label would pair
    // each 1 with both others and give 4.
    EXPECT_EQ(concat({rep, rep}, opts(Axis::Columns)).shape(), (std::pair<std::int64_t, std::int64_t>{2, 2}));
    // The labels 1 1 and 3 1 differ, and it is not decided which of the two rows labelled 1
    // belongs to the other frame's row 1.
    EXPECT_THROW(concat({rep, c2}, opts(Axis::Columns)), ValueError);
    // The same rule for columns when rows are stacked: two frames with the columns "a", "a" fit by
    // position, but next to a frame with "a" and "b" the repeated label is ambiguous.
    const DataFrame twice = frameOf({{"a", std::vector<std::int64_t>{1}}, {"a", std::vector<std::int64_t>{2}}});
    EXPECT_EQ(concat({twice, twice}, opts(Axis::Rows)).shape(), (std::pair<std::int64_t, std::int64_t>{2, 2}));
    EXPECT_THROW(concat({twice, c1}, opts(Axis::Rows)), ValueError);
    EXPECT_THROW(concat({}, opts(Axis::Columns)), ValueError);
    // An empty key list counts as given and is refused, unlike keys that were never set.
    EXPECT_THROW(concat({c1}, opts(Axis::Rows, [](ConcatOptions &o) { o.keys = S({}); })), ValueError);
    // "left" is a kind of merge; the joins of concat do not include it.
    EXPECT_THROW(joinHowFromName(QStringLiteral("left")), ValueError);
}
