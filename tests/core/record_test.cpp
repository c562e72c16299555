#include "core/errors.h"
#include "core/record.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

TEST(Record, KeepsInsertionOrderAndPositionOnOverwrite)
{
    Record r{{"filename", ""}, {"model", "customized"}, {"comments", ""}};
    r.insert("range", List{0, 10});
    r.insert("model", "IDMS");   // existing key keeps its place
    EXPECT_EQ(r.keys(), (QStringList{"filename", "model", "comments", "range"}));
    EXPECT_EQ(r.at("model").toString(), "IDMS");
    EXPECT_TRUE(r.remove("filename"));
    EXPECT_FALSE(r.remove("filename"));
    EXPECT_EQ(r.keys().front(), "model");
}

TEST(Record, UpdateSetsEachKeyAndAddsNewOnesAtTheEnd)
{
    Record a{{"x", 1}, {"y", 2}};
    a.update(Record{{"y", 20}, {"z", 30}});
    EXPECT_EQ(a.keys(), (QStringList{"x", "y", "z"}));
    EXPECT_EQ(a.at("y").toInt(), 20);
}

TEST(Record, CopiesAreDeep)
{
    Record inner{{"color", "red"}};
    Record outer{{"line", inner}, {"points", List{1, 2, List{3}}}};
    Record copy = outer;
    copy.at("line").record().insert("color", "blue");
    copy.at("points").list()[2].list().push_back(4);
    EXPECT_EQ(outer.at("line").toRecord().at("color").toString(), "red");
    EXPECT_EQ(outer.at("points").toList()[2].toList().size(), 1u);
}

TEST(Record, EqualityIgnoresKeyOrderButIdenticalDoesNot)
{
    Record a{{"a", 1}, {"b", List{1.5, "x"}}};
    Record b{{"b", List{1.5, "x"}}, {"a", 1}};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.identical(b));
    EXPECT_NE(a, (Record{{"a", 1}}));
    // Numbers compare by value across int and double; bool is not a number.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_FALSE(Value(1).type() == Value(1.0).type());
}

TEST(Record, LookupOfMissingKeyRaisesKeyErrorNamingIt)
{
    const Record r;
    try {
        (void)r.at("nokey");
        FAIL();
    } catch (const KeyError &e) {
        EXPECT_EQ(e.message(), "'nokey'");
    }
    EXPECT_TRUE(r.value("nokey").isNull());
    EXPECT_EQ(r.value("nokey", 5).toInt(), 5);
}

TEST(Value, StrictAccessorsRaiseTypeError)
{
    EXPECT_THROW(Value("x").toInt(), TypeError);
    EXPECT_THROW(Value(1.5).toInt(), TypeError);
    EXPECT_EQ(Value(2.0).toInt(), 2);
    EXPECT_DOUBLE_EQ(Value(3).toDouble(), 3.0);
    EXPECT_THROW(Value().toRecord(), TypeError);
}

TEST(Value, LenientConversions)
{
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value("1.5").asDouble(), 1.5);
    EXPECT_TRUE(std::isnan(Value("nan").asDouble()));
    EXPECT_EQ(Value("abc").asDouble(-1), -1);
    EXPECT_TRUE(Value("True").asBool());
    EXPECT_FALSE(Value("off").asBool(true));
    EXPECT_EQ(Value(QStringList{"a", "b"}).asStringList(), (QStringList{"a", "b"}));
}

TEST(Value, TruthinessFollowsPython)
{
    for (const Value &v : {Value(), Value(false), Value(0), Value(0.0), Value(""), Value(List{}), Value(Record{})})
        EXPECT_FALSE(v.truthy()) << v.repr().toStdString();
    for (const Value &v : {Value(true), Value(-1), Value(0.1), Value("0"), Value(List{Value()})})
        EXPECT_TRUE(v.truthy()) << v.repr().toStdString();
}

TEST(Value, ReprLooksLikePython)
{
    Record r{{"a", 1}, {"b", 0.5}, {"c", "it's"}, {"d", List{Value(), true}}, {"e", NumArray{1, 2.5}}};
    EXPECT_EQ(Value(r).repr(), R"({'a': 1, 'b': 0.5, 'c': "it's", 'd': [None, True], 'e': array([1.0, 2.5])})");
}
