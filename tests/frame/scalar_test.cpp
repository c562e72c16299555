/*
 * Checks the value type behind table cells and labels: when two scalars are equal, how they order,
 * how they print and what counts as missing. Expected results follow Python and pandas, down to
 * the wording of an error. Most tests run a table of cases through one loop, so a new case is
 * usually one more row. The last test covers the calendar arithmetic between dates, day counts and
 * nanoseconds since 1970.
 */
#include "frame/datetime.h"
#include "frame/column.h"
#include "frame/scalar.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::frame;

TEST(Scalar, PythonEqualityAndMissing)
{
    EXPECT_EQ(Scalar(1), Scalar(1.0));
    EXPECT_EQ(Scalar(true), Scalar(1));
    EXPECT_NE(Scalar("1"), Scalar(1));
    EXPECT_NE(Scalar::nan(), Scalar::nan());
    // Equality keeps NaN unequal to itself, so finding a NaN label needs this separate comparison.
    EXPECT_TRUE(Scalar::nan().sameLabel(Scalar::nan()));
    EXPECT_EQ(Scalar(), Scalar(nullptr));
    EXPECT_NE(Scalar::nat(), Scalar::nat());
    for (const Scalar &m : {Scalar(), Scalar::nan(), Scalar::nat()}) EXPECT_TRUE(m.isMissing());
    // Zero, empty text, false and the 1970 epoch are real values, even though each is the zero of
    // its kind.
    for (const Scalar &m : {Scalar(0), Scalar(""), Scalar(false), Scalar::timestamp(0)}) EXPECT_FALSE(m.isMissing());
    // Equal scalars must hash alike across int and float, or a hashed lookup of 2.0 would miss a
    // stored 2.
    EXPECT_EQ(Scalar(2).hash(), Scalar(2.0).hash());
}

// Texts order as Python orders them, by code point: a character beyond the first plane
// (held as two UTF-16 units from 0xD800) comes after every character of the first plane,
// U+E000 to U+FFFF too, where the order of the UTF-16 units put it before those.
TEST(Scalar, TextsOrderByCodePoint)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");    // U+1F600
    const QString bang = QString::fromUtf8("\xEF\xBC\x81");          // U+FF01
    const QString privateUse = QString(QChar(0xE000));
    const QString high = QString::fromUtf8("\xF4\x8F\xBF\xBF");     // U+10FFFF
    struct Case {
        QString a, b;
        int order;
    };
    const Case cases[] = {
        {bang, emoji, -1}, {privateUse, emoji, -1}, {emoji, high, -1}, {QString(QChar(0xD7FF)), emoji, -1},
        {QStringLiteral("a") + emoji, QStringLiteral("a") + bang, 1}, {emoji, emoji + QStringLiteral("a"), -1},
        {QStringLiteral("B"), QStringLiteral("a"), -1}, {QString::fromUtf8("\xC3\xA4"), QStringLiteral("b"), 1}, {emoji, emoji, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Scalar(c.a).compare(Scalar(c.b)), c.order) << c.a.toStdString() << " " << c.b.toStdString();
        // Swapping the sides must flip the sign, and the exact match means compare returns -1, 0
        // or 1 here, not just any negative or positive number.
        EXPECT_EQ(Scalar(c.b).compare(Scalar(c.a)), -c.order) << c.a.toStdString() << " " << c.b.toStdString();
    }
    // Sorted as pandas sorts them (sort_values of the same texts).
    const ColumnPtr texts = Column::texts({QStringLiteral("b"), emoji, bang, QStringLiteral("a")});
    // Positions in the input, not ranks: "a" is at 3, "b" at 0, U+FF01 at 2 and the emoji at 1.
    // Ordering by UTF-16 units would swap the last two.
    std::vector<std::int64_t> want{3, 0, 2, 1};
    EXPECT_EQ(argsortStable(*Column::object({Scalar("b"), Scalar(emoji), Scalar(bang), Scalar("a")}), true), want);
    EXPECT_EQ(argsortStable(*texts, true), want);
}

TEST(Scalar, OrderingRefusesMixedKinds)
{
    EXPECT_LT(Scalar(1).compare(Scalar(1.5)), 0);
    EXPECT_GT(Scalar("b").compare(Scalar("a")), 0);
    EXPECT_EQ(Scalar(true).compare(Scalar(1)), 0);
    try {
        Scalar("a").compare(Scalar(1));
        // Reached only if compare returns; without it a missing exception would pass unnoticed.
        FAIL();
    } catch (const TypeError &e) {
        EXPECT_EQ(e.message(), "'<' not supported between instances of 'str' and 'int'");
    }
    // None has no order even against a number, though it counts as missing like NaN.
    EXPECT_THROW(Scalar().compare(Scalar(1.0)), TypeError);
}

TEST(Scalar, TextForms)
{
    struct Case { Scalar v; const char *str; const char *repr; };
    // Fractions of a second print six digits when whole microseconds suffice (.500000) and nine
    // otherwise (.000000001). The repr of a text holding an apostrophe switches to double quotes.
    const Case cases[] = {
        {Scalar(), "None", "None"},
        {Scalar(true), "True", "True"},
        {Scalar(-3), "-3", "-3"},
        {Scalar(0.1), "0.1", "0.1"},
        {Scalar(1e16), "1e+16", "1e+16"},
        {Scalar::nan(), "nan", "nan"},
        {Scalar("it's"), "it's", "\"it's\""},
        {Scalar::timestamp(1577836800000000000LL), "2020-01-01 00:00:00", "Timestamp('2020-01-01 00:00:00')"},
        {Scalar::timestamp(1577836800500000000LL), "2020-01-01 00:00:00.500000", "Timestamp('2020-01-01 00:00:00.500000')"},
        {Scalar::timestamp(1577836800000000001LL), "2020-01-01 00:00:00.000000001", "Timestamp('2020-01-01 00:00:00.000000001')"},
        {Scalar::nat(), "NaT", "NaT"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.v.str().toStdString(), c.str);
        EXPECT_EQ(c.v.repr().toStdString(), c.repr);
    }
    // One nanosecond before the epoch belongs to the previous day, so the split into day and time
    // must round down, not towards zero.
    EXPECT_EQ(Scalar::timestamp(-1).str(), "1969-12-31 23:59:59.999999999");
}

TEST(Datetime, CalendarRoundTrip)
{
    // Day 59 is 1970-03-01, 11016 is the leap day 2000-02-29, and the outermost values lie near
    // the limits of 64-bit nanoseconds.
    for (std::int64_t days : {-106751LL, -1LL, 0LL, 59LL, 11016LL, 18262LL, 106750LL}) {
        int y, m, d;
        civilFromDays(days, y, m, d);
        EXPECT_EQ(daysFromCivil(y, m, d), days);
    }
    EXPECT_FALSE(validDate(2021, 2, 29));
    EXPECT_TRUE(validDate(2020, 2, 29));
    // Signed 64-bit nanoseconds begin at about 00:12:43 on this day, so its midnight is already
    // out of range.
    EXPECT_FALSE(toNanoseconds(CivilTime{1677, 9, 21}).has_value());
    // The range ends at about 23:47:16 on this day, so its midnight fits and the next one does
    // not.
    EXPECT_TRUE(toNanoseconds(CivilTime{2262, 4, 11}).has_value());
    EXPECT_FALSE(toNanoseconds(CivilTime{2262, 4, 12}).has_value());
}
