/*
 * Checks the conversions between C++ values and Python's notation: formatPyFloat writes a double,
 * parsePyFloat reads one and reports success through ok, and pyQuote puts text in quotes. The
 * expected results are literals, so no Python is needed to run the tests.
 */
#include "core/pyformat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

TEST(PyFormat, FloatTextMatchesPythonRepr)
{
    // Expected texts are Python's repr() of the same doubles.
    const struct { double value; const char *text; } cases[] = {
        {0.0, "0.0"}, {-0.0, "-0.0"}, {1.0, "1.0"}, {0.1, "0.1"}, {1.5, "1.5"}, {100.0, "100.0"},
        {123456789012345.0, "123456789012345.0"}, {1e15, "1000000000000000.0"}, {1e16, "1e+16"},
        {1.5e16, "1.5e+16"}, {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1.25e-7, "1.25e-07"},
        {1e100, "1e+100"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.30000000000000004, "0.30000000000000004"}, {-2.5, "-2.5"}, {1234.5678, "1234.5678"},
        {std::nan(""), "nan"}, {HUGE_VAL, "inf"}, {-HUGE_VAL, "-inf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatPyFloat(c.value).toStdString(), c.text);
}

TEST(PyFormat, ParsesWhatFloatAccepts)
{
    bool ok = false;
    EXPECT_EQ(parsePyFloat(u" 1.5 ", &ok), 1.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parsePyFloat(u"+2e3", &ok), 2000.0);
    EXPECT_EQ(parsePyFloat(u"-Infinity", &ok), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(parsePyFloat(u"NaN", &ok)));
    EXPECT_TRUE(ok);
    // Overflow is not a parse failure: 1e400 exceeds the largest double and gives infinity with ok
    // still true.
    EXPECT_EQ(parsePyFloat(u"1e400", &ok), HUGE_VAL);
    EXPECT_TRUE(ok);
    for (const char16_t *bad : {u"", u"abc", u"1.5x", u"--1", u"1,5", u"+-1", u"+-.5", u"+-inf", u"+-nan", u"+-0", u"++1"}) {
        parsePyFloat(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(PyFormat, QuotesLikePython)
{
    EXPECT_EQ(pyQuote("abc"), "'abc'");
    EXPECT_EQ(pyQuote("it's"), "\"it's\"");
    // With both kinds of quote in the text, single quotes enclose it and only the inner single
    // quote is escaped.
    EXPECT_EQ(pyQuote("a'b\"c"), "'a\\'b\"c'");
    EXPECT_EQ(pyQuote("a\nb"), "'a\\nb'");
}
