/*
 * Compares JSON text with values built in memory: they are written with json::write and checked
 * against a fixed text or against what json::read and json::readRecord make of it. Other cases
 * hand the reader a text directly, sound or broken, and expect a value or a FormatError. No state
 * passes from one test to the next.
 */
#include "core/errors.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

TEST(Json, RoundTripKeepsEveryKindAndOrder)
{
    Record r{{"z", 1},
             {"a", 1.0},
             {"big", qint64(1) << 60},
             {"neg", -2.5e-7},
             {"text", QString::fromUtf8("ΔI/I₀ \"quoted\"\n\ttab \\")},
             {"none", Value()},
             {"flags", List{true, false}},
             {"nested", Record{{"inner", List{Record{{"k", "v"}}, List{}}}}},
             {"empty", Record{}},
             {"arr", NumArray{1.0, -0.0, 3.25}}};
    const Record back = json::readRecord(json::write(r));
    EXPECT_TRUE(back.identical(r)) << back.repr().toStdString();
    // 1 and 1.0 are equal as numbers, so the kinds are asked for one by one.
    EXPECT_TRUE(back.at("z").isInt());
    EXPECT_TRUE(back.at("a").isDouble());
    EXPECT_TRUE(back.at("nested").toRecord().at("inner").isList());
    EXPECT_TRUE(back.at("empty").isRecord());
    EXPECT_TRUE(back.at("arr").isArray());
}

// As with Python's json module: a tuple is written as an array and read back as a list,
// a shared record as an object read back as a plain record; the text is the one the
// list and the plain record give.
TEST(Json, TuplesAndSharedRecordsAreWrittenAsListsAndRecords)
{
    const Record norm{{"normtype", "LogNorm"}, {"value", Record{{"vmin", 0.5}, {"vmax", 8.0}}}};
    const Record r{{"clim", Value::tuple({0.5, 8.0})}, {"norm", Value::shared(norm)},
                   {"nested", List{Value::tuple({1, Value::tuple({})})}}};
    const Record plain{{"clim", List{0.5, 8.0}}, {"norm", norm}, {"nested", List{Value(List{1, List{}})}}};
    EXPECT_EQ(json::write(r), json::write(plain));
    EXPECT_EQ(json::write(r), QByteArray(R"({"clim": [0.5, 8.0], "norm": {"normtype": "LogNorm", "value": {"vmin": 0.5, "vmax": 8.0}}, "nested": [[1, []]]})"));
    const Record back = json::readRecord(json::write(r));
    // identical holds although r has a tuple and a shared record where back has a list and a plain
    // one, so the kinds need the checks below.
    EXPECT_TRUE(back.identical(r));
    EXPECT_FALSE(back.at("clim").isTuple());
    EXPECT_TRUE(back.at("clim").isList());
    EXPECT_FALSE(back.at("norm").isShared());
    EXPECT_TRUE(back.at("norm").isRecord());
}

TEST(Json, NonFiniteNumbersSurviveAsPythonWritesThem)
{
    const Value v(List{std::nan(""), HUGE_VAL, -HUGE_VAL});
    EXPECT_EQ(json::write(v), "[NaN, Infinity, -Infinity]");
    const List back = json::read(json::write(v)).toList();
    EXPECT_TRUE(std::isnan(back[0].toDouble()));
    EXPECT_EQ(back[1].toDouble(), HUGE_VAL);
    EXPECT_EQ(back[2].toDouble(), -HUGE_VAL);
}

TEST(Json, DoublesAlwaysCarryAPointOrExponent)
{
    EXPECT_EQ(json::write(Value(2.0)), "2.0");
    // The exponent alone marks this as a double; 2.0 needs its point, or it would be written like
    // the integer 2.
    EXPECT_EQ(json::write(Value(1e20)), "1e+20");
    EXPECT_EQ(json::write(Value(2)), "2");
    EXPECT_EQ(json::read(QByteArray("2.0")).type(), Value::Type::Double);
}

TEST(Json, ReadsUnicodeEscapesAndSurrogates)
{
    // The last two escapes are halves of one character: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
    const Value v = json::read(QByteArray(R"("\u0394\ud83d\ude00")"));
    EXPECT_EQ(v.toString(), QString::fromUtf8("Δ😀"));
}

TEST(Json, MalformedTextRaisesFormatErrorWithOffset)
{
    const char *bad[] = {"", "{", "[1,", "{\"a\" 1}", "tru", "\"open", "[1] x", "{\"a\":}", "01x",
                         "\"\\q\"", "[\"\\u12\"]", "-"};
    for (const char *text : bad) {
        try {
            json::read(QByteArray(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains("offset")) << e.what();
        }
    }
    // Sound JSON, but with an array at the top instead of an object.
    EXPECT_THROW(json::readRecord("[1]"), FormatError);
}

TEST(Json, DeepNestingIsRefusedNotACrash)
{
    // The brackets balance, so only the depth can be refused; a reader recursing once per level
    // without a limit would exhaust the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_THROW(json::read(deep), FormatError);
}
