/*
 * Exercises Column end to end: factories such as fromScalars, int64 and object build a column,
 * astype, trySet, takeWithFill, min or max work on it, and typed accessors or at() read the result
 * back. The sort tests compare row positions rather than values, which makes the order of ties
 * visible. Much of it pins how missing values (a default Scalar, NaN, NaT, code -1) change a type,
 * survive a conversion or raise. Error texts are compared in full, so rewording a message breaks
 * these tests.
 */
#include "frame/column.h"
#include "frame/index.h"
#include "frame/ndarray.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace velmora;
using namespace velmora::frame;

namespace {
// NaN is unequal to itself, so a vector holding it would fail EXPECT_EQ; results are tested with
// std::isnan or isMissing instead.
const double NaN = std::nan("");
}

TEST(Column, InferenceFromLists)
{
    struct Case { std::vector<Scalar> values; DType type; };
    // A missing value turns integers into Float64, since int64 has no room for one, but turns
    // bools into Object. Missing values alone give Object unless a NaN is among them, which makes
    // Float64. Timestamps absorb both kinds of missing value, yet a timestamp beside a number is
    // Object.
    const Case cases[] = {
        {{1, 2}, DType::Int64},
        {{1, 2.5}, DType::Float64},
        {{1, Scalar()}, DType::Float64},
        {{Scalar::nan(), Scalar()}, DType::Float64},
        {{Scalar(), Scalar()}, DType::Object},
        {{true, false}, DType::Bool},
        {{true, Scalar()}, DType::Object},
        {{true, 1}, DType::Object},
        {{"a", Scalar()}, DType::Object},
        {{Scalar::timestamp(0), Scalar(), Scalar::nan()}, DType::Datetime},
        {{Scalar::timestamp(0), 1}, DType::Object},
        {{}, DType::Object},
    };
    for (const Case &c : cases) EXPECT_EQ(Column::fromScalars(c.values)->dtypeName(), dtypeName(c.type));
    const ColumnPtr f = Column::fromScalars({1, Scalar()});
    EXPECT_TRUE(std::isnan(f->f64()[1]));
    EXPECT_TRUE(Column::fromScalars({Scalar::timestamp(5), Scalar()})->isna(1));
}

TEST(Column, AstypeFollowsPandas)
{
    EXPECT_EQ(Column::texts({"1", " 2 ", "-3"})->astype(DType::Int64)->i64(), (std::vector<std::int64_t>{1, 2, -3}));
    // Fractions are cut toward zero: -1.7 becomes -1, where rounding down would give -2.
    EXPECT_EQ(Column::float64({1.7, -1.7})->astype(DType::Int64)->i64(), (std::vector<std::int64_t>{1, -1}));
    EXPECT_EQ(Column::boolean({1, 0})->astype(DType::Int64)->i64(), (std::vector<std::int64_t>{1, 0}));
    // Python's int() takes the decimal digits of every script: full-width digits as a
    // Chinese input method types them, Arabic-Indic ones, underscores between them.
    EXPECT_EQ(Column::texts({QString::fromUtf8("\uFF11\uFF12"), QString::fromUtf8("-\u0663"), QString::fromUtf8("\uFF11_\uFF10"), "1_000"})
                  ->astype(DType::Int64)
                  ->i64(),
              (std::vector<std::int64_t>{12, -3, 10, 1000}));
    // Digits that are no decimal digits (superscripts) and doubled underscores are refused.
    for (const char *text : {"\u00B2", "1__0", "_1", "1_", "\u2167"})
        EXPECT_THROW(Column::texts({QString::fromUtf8(text)})->astype(DType::Int64), ValueError) << text;
    // NaN is not zero, so it counts as true here, while the missing Scalar in the object column
    // below counts as false.
    EXPECT_EQ(Column::float64({1.0, NaN, 0.0})->astype(DType::Bool)->b(), (std::vector<std::uint8_t>{1, 1, 0}));
    EXPECT_EQ(Column::object({"", "a", Scalar(), 0})->astype(DType::Bool)->b(), (std::vector<std::uint8_t>{0, 1, 0, 0}));
    // An object column converts cell by cell: text is parsed, a missing cell becomes NaN and true
    // becomes 1.0.
    const ColumnPtr f = Column::object({"1.5", Scalar(), true})->astype(DType::Float64);
    EXPECT_EQ(f->f64()[0], 1.5);
    EXPECT_TRUE(std::isnan(f->f64()[1]));
    EXPECT_EQ(f->f64()[2], 1.0);
    // The largest float32 is about 3.4e38, so 1e40 overflows to infinity instead of raising.
    EXPECT_EQ(Column::float64({1e40})->astype(DType::Float32)->f32()[0], INFINITY);
    EXPECT_EQ(Column::float64({1.5, NaN})->astype(QStringLiteral("str"))->at(1).toText(), "nan");
    const ColumnPtr cat = Column::object({"b", "a", Scalar(), "b"})->astype(DType::Category);
    // Categories that can be ordered are sorted before they are numbered: a is 0 and b is 1, so b,
    // a, missing, b gives 1, 0, -1, 1. Code -1 stands for a missing cell and takes no category.
    EXPECT_EQ(cat->cat().codes, (std::vector<std::int32_t>{1, 0, -1, 1}));
    EXPECT_EQ(cat->astype(DType::Object)->at(0).toText(), "b");
    // Truth values of categories: a missing cell stays missing, in an object column (as
    // pandas takes the converted categories); without one the column is bool.
    const ColumnPtr catBool = Column::object({"b", "a", Scalar(), ""})->astype(DType::Category)->astype(DType::Bool);
    EXPECT_EQ(catBool->dtype(), DType::Object);
    QStringList catBools;
    for (std::int64_t i = 0; i < catBool->size(); ++i) catBools << catBool->at(i).repr();
    EXPECT_EQ(catBools, (QStringList{"True", "True", "nan", "False"}));
    EXPECT_EQ(Column::object({"b", ""})->astype(DType::Category)->astype(DType::Bool)->b(), (std::vector<std::uint8_t>{1, 0}));
    // Values that cannot be ordered keep their order of appearance, and every value
    // stays what it was.
    for (const std::vector<Scalar> &mixed : {std::vector<Scalar>{"1.5e", 2.5}, std::vector<Scalar>{"b", true, "b", Scalar()},
                                             std::vector<Scalar>{2.5, 1, 1, "b", Scalar(), 2.5}}) {
        const ColumnPtr mixedCat = Column::object(mixed)->astype(DType::Category);
        // The expectation is taken from the input itself, except that a missing Scalar reads back
        // as nan.
        for (size_t i = 0; i < mixed.size(); ++i)
            EXPECT_EQ(mixedCat->at(std::int64_t(i)).repr(), mixed[i].isMissing() ? "nan" : mixed[i].repr()) << i;
    }
    // Text and a bool cannot be ordered, so codes follow first appearance: b is 0, true is 1, and
    // the second b reuses 0.
    EXPECT_EQ(Column::object({"b", true, "b", Scalar()})->astype(DType::Category)->cat().codes,
              (std::vector<std::int32_t>{0, 1, 0, -1}));
    EXPECT_EQ(Column::object({"2020-01-02"})->astype(DType::Datetime)->ns()[0], 1577923200000000000LL);
    // NaT passes into int64 as its raw integer, whereas a NaN in a float column raises, as the
    // table below shows.
    EXPECT_EQ(Column::datetime({5, NaT})->astype(DType::Int64)->i64()[1], NaT);
    // The ends of int64: -2**63 is one, 2**63 is not.
    EXPECT_EQ(Column::float64({-9223372036854775808.0, 9.2e18, -1.7})->astype(DType::Int64)->i64(),
              (std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 9200000000000000000LL, -1}));

    struct Bad { ColumnPtr c; QString type; const char *message; };
    // Range errors quote the value as a double: the float32 nearest to -1e19 widens to
    // -9.999999980506448e+18, and that is what the message shows. Positions in messages count from
    // zero.
    const Bad bad[] = {
        {Column::float64({1, NaN}), "int64", "Cannot convert non-finite values (NA or inf) to integer"},
        {Column::float64({1, 1e20}), "int64", "Cannot convert 1e+20 to int64: it lies outside -2**63 to 2**63"},
        {Column::float32({-1e19f}), "int64", "Cannot convert -9.999999980506448e+18 to int64: it lies outside -2**63 to 2**63"},
        {Column::float64({9223372036854775808.0}), "int64",
         "Cannot convert 9.223372036854776e+18 to int64: it lies outside -2**63 to 2**63"},
        {Column::texts({"1.5"}), "int64", "invalid literal for int() with base 10: '1.5'"},
        {Column::object({"1", Scalar()}), "int64",
         "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"},
        {Column::object({1.5, "x"}), "float64", "could not convert string to float: 'x'"},
        {Column::datetime({0}), "float64", "Cannot cast DatetimeArray to dtype float64"},
        {Column::texts({"2020-01-01", "x"}), "datetime64[ns]", "Unknown string format: x present at position 1"},
        {Column::int64({1}), "xyz", "data type 'xyz' not understood"},
    };
    for (const Bad &b : bad) {
        try {
            b.c->astype(b.type);
            // ADD_FAILURE records that nothing was thrown and lets the loop go on to the remaining
            // cases. The handler takes the common base Error because only the text is compared,
            // not the kind.
            ADD_FAILURE() << b.message;
        } catch (const Error &e) {
            EXPECT_EQ(e.message().toStdString(), b.message);
        }
    }
}

TEST(Column, CellWritesInPlaceOrAskForAnUpcast)
{
    ColumnPtr i = Column::int64({1, 2});
    // trySet writes only what the column's type can hold exactly: 5.0 goes in as 5, while 5.5
    // returns false. The caller can then ask typeToHold which type would take the value.
    EXPECT_TRUE(i->trySet(0, 5.0));
    EXPECT_EQ(i->i64()[0], 5);
    EXPECT_FALSE(i->trySet(0, 5.5));
    EXPECT_EQ(i->typeToHold(Scalar(5.5)), DType::Float64);
    EXPECT_EQ(i->typeToHold(Scalar()), DType::Float64);
    EXPECT_EQ(i->typeToHold(Scalar("x")), DType::Object);
    ColumnPtr f = Column::float64({1});
    EXPECT_TRUE(f->trySet(0, Scalar()));
    EXPECT_TRUE(std::isnan(f->f64()[0]));
    // A bool is refused even though 1.0 could stand for it; storing it would lose that the cell
    // was a bool.
    EXPECT_FALSE(f->trySet(0, true));
    ColumnPtr c = Column::object({"a", "b"})->astype(DType::Category);
    // A value outside the categories raises instead of returning false, so it is not a request to
    // upcast.
    EXPECT_THROW(c->trySet(0, "z"), TypeError);
}

TEST(Column, TakeWithFillUpcasts)
{
    // Position -1 asks for a missing cell. The type changes only when such a gap occurs and the
    // type cannot hold it: int64 becomes Float64, bool becomes Object, and {1, 0} leaves int64
    // alone.
    const std::vector<std::int64_t> pos{1, -1};
    EXPECT_EQ(Column::int64({1, 2})->takeWithFill(pos)->dtype(), DType::Float64);
    EXPECT_EQ(Column::boolean({1, 0})->takeWithFill(pos)->dtype(), DType::Object);
    EXPECT_TRUE(Column::datetime({1, 2})->takeWithFill(pos)->isna(1));
    EXPECT_EQ(Column::int64({1, 2})->takeWithFill({1, 0})->dtype(), DType::Int64);
}

TEST(Column, Extremes)
{
    // The flag says whether to skip missing cells. Without skipping, one NaN makes the whole
    // result missing; with it, a column of only NaN still gives a missing result, but a column
    // with no rows raises.
    EXPECT_TRUE(Column::float64({1, NaN, 3})->max(false).isMissing());
    EXPECT_EQ(Column::float64({1, NaN, 3})->max(true).toDouble(), 3);
    EXPECT_TRUE(Column::float64({NaN})->max(true).isMissing());
    EXPECT_EQ(Column::texts({"b", "a"})->min(false).toText(), "a");
    EXPECT_THROW(Column::object({"b", 1})->max(false), TypeError);
    EXPECT_THROW(Column::float64({})->max(true), ValueError);
}

TEST(Sort, StableMissingLastEveryType)
{
    auto order = [](const ColumnPtr &c, bool asc) { return argsortStable(*c, asc); };
    using P = std::vector<std::int64_t>;
    // Both zeros compare equal, so rows 4 and 5 keep their order, as do the two 2s in rows 0 and
    // 3. NaN in row 1 comes last.
    EXPECT_EQ(order(Column::float64({2, NaN, 1, 2, -0.0, 0.0}), true), (P{4, 5, 2, 0, 3, 1}));
    // Descending is not the ascending result reversed: ties still run 0, 3 and 4, 5, and NaN still
    // ends the list.
    EXPECT_EQ(order(Column::float64({2, NaN, 1, 2, -0.0, 0.0}), false), (P{0, 3, 2, 4, 5, 1}));
    // The extremes and -1 catch a sort that compares raw bits without regard to the sign, which
    // would put the negative values last.
    EXPECT_EQ(order(Column::int64({3, -1, 3, INT64_MIN, INT64_MAX}), true), (P{3, 1, 0, 2, 4}));
    EXPECT_EQ(order(Column::boolean({1, 0, 1, 0}), false), (P{0, 2, 1, 3}));
    // None and NaN tie as missing, so rows 1 and 3 keep their order at the end.
    EXPECT_EQ(order(Column::object({"b", Scalar(), "a", Scalar::nan(), "b"}), true), (P{2, 0, 4, 1, 3}));
    EXPECT_EQ(order(Column::datetime({5, NaT, -5}), false), (P{0, 2, 1}));
    EXPECT_EQ(order(Column::object({"b", "a"})->astype(DType::Category), true), (P{1, 0}));
    EXPECT_THROW(order(Column::object({"a", 1}), true), TypeError);
    const ColumnPtr k1 = Column::int64({1, 0, 1, 0}), k2 = Column::float64({NaN, 5, 3, 4});
    // The first key weighs most. Ascending k1 puts rows 1 and 3 before 0 and 2; descending k2 then
    // orders 5 before 4, and 3 before NaN, which stays last even within its group.
    EXPECT_EQ(lexsortStable({k1.get(), k2.get()}, {true, false}), (P{1, 3, 2, 0}));
}

TEST(Sort, RadixAgreesWithStableSortOnRandomKeys)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    std::vector<double> v(50000);
    // Every 97th value is NaN. Rounding to whole numbers first makes duplicates likely among 50000
    // draws, so stability is tested too; dividing by 8 is exact and keeps those ties.
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 97 == 0) ? NaN : std::round(u(rng)) / 8;
    std::vector<std::int64_t> expect(v.size());
    for (size_t i = 0; i < v.size(); ++i) expect[i] = std::int64_t(i);
    // The NaN checks keep this a valid ordering: a NaN never precedes anything, not even another
    // NaN, and each number precedes it. A bare > would treat NaN as equal to all numbers and break
    // the sort's requirements.
    std::stable_sort(expect.begin(), expect.end(), [&](std::int64_t a, std::int64_t b) {
        if (std::isnan(v[size_t(a)])) return false;
        if (std::isnan(v[size_t(b)])) return true;
        return v[size_t(a)] > v[size_t(b)];
    });
    EXPECT_EQ(argsortStable(*Column::float64(v), false), expect);
}

TEST(Column, PositionsOutsideRaiseInsteadOfReading)
{
    const ColumnPtr c = Column::float64({1, 2});
    EXPECT_THROW(c->at(2), IndexError);
    // Negative positions do not count from the end as in Python. takeWithFill accepts -1 as its
    // gap marker, but -2 raises.
    EXPECT_THROW(c->at(-1), IndexError);
    EXPECT_THROW(c->take({0, 2}), IndexError);
    EXPECT_THROW(c->takeWithFill({-2}), IndexError);
    EXPECT_THROW(c->trySet(5, 1.0), IndexError);
    const NDArray a = NDArray::matrix(2, 2, {1, 2, 3, 4});
    EXPECT_THROW(a.at(0, 2), IndexError);
    EXPECT_THROW(a.column(2), IndexError);
    EXPECT_THROW(NDArray::vector(std::vector<double>{1}).column(1), IndexError);
    // A wrong number of values for the shape is a ValueError, not an IndexError: 2 by 2 needs
    // four, and three are given.
    EXPECT_THROW(NDArray::matrix(2, 2, {1, 2, 3}), ValueError);
    EXPECT_THROW(Index::range(3).at(3), IndexError);
}
