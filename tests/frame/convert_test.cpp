/*
 * Checks how to_numeric and to_datetime read mixed cells, and what the error mode does with one
 * they cannot read. By default the call raises and names the offending text and its position,
 * Coerce puts a missing value there, and Ignore hands back the input column. Tables of inputs and
 * expected results cover the accepted forms, and the separate checks cover result types and range
 * limits.
 */
#include "frame/convert.h"
#include "frame/datetime.h"

#include "core/errors.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::frame;

TEST(ToNumeric, ObjectCellsAndErrors)
{
    // Text is read as a float literal with blanks around it allowed. Hexadecimal and underscores
    // are refused here, although astype to int64 accepts "1_000".
    const ColumnPtr texts = Column::object({"1", " 2 ", "", "nan", "inf", "-Infinity", "1e3", true, Scalar(), "0x10", "1_000"});
    const ColumnPtr r = to_numeric(texts, Errors::Coerce);
    ASSERT_EQ(r->dtype(), DType::Float64);
    const std::vector<double> v = r->f64().toVector();
    const std::vector<double> expect{1, 2, NAN, NAN, INFINITY, -INFINITY, 1000, 1, NAN, NAN, NAN};
    for (size_t i = 0; i < v.size(); ++i) {
        // NaN needs its own branch because EXPECT_EQ on two NaNs fails.
        if (std::isnan(expect[i])) EXPECT_TRUE(std::isnan(v[i])) << i;
        else EXPECT_EQ(v[i], expect[i]) << i;
    }
    EXPECT_EQ(to_numeric(Column::texts({"1", "2"}))->dtype(), DType::Int64);
    // Bools stay Bool only among themselves; next to an integer they count as 0 and 1 and the
    // result is Int64.
    EXPECT_EQ(to_numeric(Column::object({true, 2}))->dtype(), DType::Int64);
    EXPECT_EQ(to_numeric(Column::object({true, false}))->dtype(), DType::Bool);
    // Datetimes give their raw nanosecond counts, with NaT kept as its integer value rather than
    // becoming NaN.
    EXPECT_EQ(to_numeric(Column::datetime({5, NaT}))->i64(), (std::vector<std::int64_t>{5, NaT}));
    try {
        to_numeric(Column::object({1, "x"}));
        // FAIL leaves the test at once, so the checks below do not run if nothing was thrown.
        FAIL();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "Unable to parse string \"x\" at position 1");
    }
    EXPECT_THROW(to_numeric(Column::object({Scalar::timestamp(0)})), TypeError);
    EXPECT_THROW(to_numeric(Column::texts({"99999999999999999999"})), ValueError);
    // The number is too large for int64 but is still a number, so Coerce gives the nearest double,
    // 1e20, and not a missing value.
    EXPECT_EQ(to_numeric(Column::texts({"99999999999999999999"}), Errors::Coerce)->f64()[0], 1e20);
    const ColumnPtr same = Column::object({1, "x"});
    // ColumnPtr compares as a pointer, so this asks for the same column object, not an equal copy.
    EXPECT_EQ(to_numeric(same, Errors::Ignore), same);
}

TEST(ToNumeric, DowncastToFloat32WhenCloseEnough)
{
    struct Case { ColumnPtr in; DType out; };
    // Float32 is chosen only if the values survive it closely. 16777217 is 2**24 + 1 and would
    // become 16777216, 123456789 would become 123456792, and 1e300 would overflow, so those stay
    // Float64. Infinity and NaN carry over, and bools are left as they are.
    const Case cases[] = {
        {Column::texts({"1.5", "abc"}), DType::Float32},
        {Column::int64({1, 2}), DType::Float32},
        {Column::float64({0.1, 123456789.0}), DType::Float64},
        {Column::int64({16777217}), DType::Float64},
        {Column::boolean({1, 0}), DType::Bool},
        {Column::float64({1e300}), DType::Float64},
        {Column::float64({INFINITY, NAN}), DType::Float32},
    };
    for (const Case &c : cases)
        EXPECT_EQ(to_numeric(c.in, Errors::Coerce, Downcast::Float)->dtypeName(), dtypeName(c.out)) << c.in->dtypeName().toStdString();
}

// Expected values computed once with pandas' to_datetime(errors="coerce").
TEST(ToDatetime, TextFormsAsPandasReadsThem)
{
    struct Case { const char *text; const char *expect; };
    // Between slashes or dots the month comes first, so 03/04/2020 is 4 March, unless the first
    // number cannot be a month, as in 13/01/2020. Absent parts default to the first month or day
    // and to midnight. An offset is subtracted to reach UTC: 12:30:45+02:00 becomes 10:30:45.
    // Impossible dates and hours give NaT.
    const Case cases[] = {
        {"2020-01-01", "2020-01-01 00:00:00"},
        {"2020-01-01 12:30", "2020-01-01 12:30:00"},
        {"2020-01-01T12:30:45", "2020-01-01 12:30:45"},
        {"2020-01-01 12:30:45.123456789", "2020-01-01 12:30:45.123456789"},
        {"2020/03/04", "2020-03-04 00:00:00"},
        {"03/04/2020", "2020-03-04 00:00:00"},
        {"04.03.2020", "2020-04-03 00:00:00"},
        {"20200304", "2020-03-04 00:00:00"},
        {"2020-3-4", "2020-03-04 00:00:00"},
        {"Jan 5 2020", "2020-01-05 00:00:00"},
        {"5 January 2020", "2020-01-05 00:00:00"},
        {"January 5, 2020 3pm", "2020-01-05 15:00:00"},
        {"2020-01-01 25:00", "NaT"},
        {"2020-02-30", "NaT"},
        {"abc", "NaT"},
        {"", "NaT"},
        {"1", "NaT"},
        {"1000", "NaT"},
        {"2020", "2020-01-01 00:00:00"},
        {"nan", "NaT"},
        {"NaT", "NaT"},
        {"2020-01-01 12:30:45Z", "2020-01-01 12:30:45"},
        {"2020-01-01T12:30:45+02:00", "2020-01-01 10:30:45"},
        {"  2020-01-01  ", "2020-01-01 00:00:00"},
        {"2020-01", "2020-01-01 00:00:00"},
        {"1/2/20", "2020-01-02 00:00:00"},
        {"2020-01-01 1:2:3", "2020-01-01 01:02:03"},
        {"Mon Jan  6 10:00:00 2020", "2020-01-06 10:00:00"},
        {"2020-01-01 12:30:45.5", "2020-01-01 12:30:45.500000"},
        {"13/01/2020", "2020-01-13 00:00:00"},
        {"2020.01.02", "2020-01-02 00:00:00"},
        {"10:00 2020-01-01", "2020-01-01 10:00:00"},
        {"2020-01-01 12:30:45 PM", "2020-01-01 12:30:45"},
        {"2020-01-01 00:30 am", "2020-01-01 00:30:00"},
        {"1e3", "NaT"},
        {"1.5", "NaT"},
        {"99999", "NaT"},
        {"2020-06-15T00:00:00.000", "2020-06-15 00:00:00"},
        // Two-digit years in front take the century as they do at the end.
        {"95-04-22", "1995-04-22 00:00:00"},
        {"95/04/22", "1995-04-22 00:00:00"},
        {"Jan 95", "1995-01-01 00:00:00"},
        {"95 Jan 3", "1995-01-03 00:00:00"},
    };
    for (const Case &c : cases) {
        // Each text gets a column of its own, so no other row can influence how it is read.
        const ColumnPtr r = to_datetime(Column::texts({QString::fromUtf8(c.text)}), Errors::Coerce);
        EXPECT_EQ(r->at(0).str().toStdString(), c.expect) << c.text;
    }
    // A time without a date takes today's date, so the expected text has to be built when the test
    // runs.
    const ColumnPtr time = to_datetime(Column::texts({"12:30"}), Errors::Coerce);
    EXPECT_EQ(time->at(0).str(), QDate::currentDate().toString("yyyy-MM-dd") + " 12:30:00");
}

TEST(ToDatetime, NumbersErrorsAndIgnore)
{
    // Numbers are nanosecond counts, cut to whole ones: 1.5 gives 1. A bool is not taken as a
    // number here, unlike in to_numeric; it becomes NaT under Coerce and raises TypeError by
    // default.
    const ColumnPtr r = to_datetime(Column::object({1, 1.5, Scalar::nan(), Scalar(), true}), Errors::Coerce);
    EXPECT_EQ(r->ns(), (std::vector<std::int64_t>{1, 1, NaT, NaT, NaT}));
    // 1e20 nanoseconds does not fit in int64, so the cell becomes NaT.
    EXPECT_EQ(to_datetime(Column::float64({1e20}), Errors::Coerce)->ns()[0], NaT);
    EXPECT_EQ(to_datetime(Column::boolean({1}), Errors::Coerce)->ns()[0], NaT);
    EXPECT_THROW(to_datetime(Column::boolean({1})), TypeError);
    try {
        to_datetime(Column::texts({"2020-01-01", "x"}));
        FAIL();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "Unknown string format: x present at position 1");
    }
    const ColumnPtr in = Column::texts({"2020-01-01", "x"});
    EXPECT_EQ(to_datetime(in, Errors::Ignore), in);
}
