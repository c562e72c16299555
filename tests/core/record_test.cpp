/*
 * Checks Record, an ordered map from text keys to Value, and Value itself, which holds null, bool,
 * numbers, text, lists, tuples, number arrays or nested records. The two contain each other, so
 * copying, equality and repr are tested through nested data. The to... accessors are strict and
 * throw TypeError on a mismatch, the as... ones convert and can take a fallback, and record() and
 * list() open the stored data for change. Tuples and shared records are the two special cases: the
 * first refuses change, the second shows a change in every copy.
 */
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
    // remove returns whether the key was there, so the second call gives false and does not throw.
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
    // record() and list() reach the data stored in copy, so these edits change it in place. A
    // shallow copy would let them show in outer.
    copy.at("line").record().insert("color", "blue");
    copy.at("points").list()[2].list().push_back(4);
    EXPECT_EQ(outer.at("line").toRecord().at("color").toString(), "red");
    // The innermost list held one item, 3. The push_back through copy makes two items there and
    // must leave one here.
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
    // Equal values can still differ in type: 1 and 1.0 compare equal, so equality must not be used
    // to conclude what type() returns.
    EXPECT_FALSE(Value(1).type() == Value(1.0).type());
}

TEST(Record, LookupOfMissingKeyRaisesKeyErrorNamingIt)
{
    const Record r;
    try {
        (void)r.at("nokey");
        FAIL();
    } catch (const KeyError &e) {
        // The message is the quoted key alone, which is also what Python gives for str() of a
        // KeyError.
        EXPECT_EQ(e.message(), "'nokey'");
    }
    // value() is the lookup that does not throw: a missing key gives null, or the fallback if one
    // is passed.
    EXPECT_TRUE(r.value("nokey").isNull());
    EXPECT_EQ(r.value("nokey", 5).toInt(), 5);
}

TEST(Value, StrictAccessorsRaiseTypeError)
{
    EXPECT_THROW(Value("x").toInt(), TypeError);
    EXPECT_THROW(Value(1.5).toInt(), TypeError);
    // A double passes toInt when it is a whole number: 2.0 gives 2, while 1.5 above throws and is
    // not cut down to 1.
    EXPECT_EQ(Value(2.0).toInt(), 2);
    EXPECT_DOUBLE_EQ(Value(3).toDouble(), 3.0);
    EXPECT_THROW(Value().toRecord(), TypeError);
}

TEST(Value, LenientConversions)
{
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value("1.5").asDouble(), 1.5);
    EXPECT_TRUE(std::isnan(Value("nan").asDouble()));
    // The argument is the fallback for text that does not convert, so abc gives -1. In the asBool
    // case below, off is understood as false and the fallback true is not used.
    EXPECT_EQ(Value("abc").asDouble(-1), -1);
    EXPECT_TRUE(Value("True").asBool());
    EXPECT_FALSE(Value("off").asBool(true));
    EXPECT_EQ(Value(QStringList{"a", "b"}).asStringList(), (QStringList{"a", "b"}));
}

TEST(Value, TruthinessFollowsPython)
{
    for (const Value &v : {Value(), Value(false), Value(0), Value(0.0), Value(""), Value(List{}), Value(Record{})})
        EXPECT_FALSE(v.truthy()) << v.repr().toStdString();
    // Text is true whenever it is not empty, even "0", unlike asBool, which reads the word. A list
    // holding just a null still has one item and is true.
    for (const Value &v : {Value(true), Value(-1), Value(0.1), Value("0"), Value(List{Value()})})
        EXPECT_TRUE(v.truthy()) << v.repr().toStdString();
}

TEST(Value, ReprLooksLikePython)
{
    Record r{{"a", 1}, {"b", 0.5}, {"c", "it's"}, {"d", List{Value(), true}}, {"e", NumArray{1, 2.5}}};
    // Each item follows its own rule: the apostrophe switches c to double quotes, null shows as
    // None, and the array holds doubles, so its 1 prints as 1.0.
    EXPECT_EQ(Value(r).repr(), R"({'a': 1, 'b': 0.5, 'c': "it's", 'd': [None, True], 'e': array([1.0, 2.5])})");
}

// A tuple reads as a list wherever a list is read, cannot be changed, shows as Python
// shows it, and equals a list of the same items (a stored file keeps no difference).
TEST(Value, ATupleReadsAsAListButCannotBeChanged)
{
    struct Case {
        Value v;
        const char *repr;
    };
    // The one-item tuple needs its trailing comma, since Python reads (1) as a plain number. The
    // last row checks that the rule also holds for a tuple nested in another.
    const Case cases[] = {
        {Value::tuple({0.0, 2.5}), "(0.0, 2.5)"},
        {Value::tuple({1}), "(1,)"},
        {Value::tuple({}), "()"},
        {Value::tuple({"a", List{1, 2}, Value::tuple({Value()})}), "('a', [1, 2], (None,))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repr);
        Value v = c.v;
        EXPECT_EQ(v.repr(), c.repr);
        EXPECT_EQ(v.type(), Value::Type::Tuple);
        EXPECT_STREQ(v.typeName(), "tuple");
        EXPECT_TRUE(v.isTuple());
        EXPECT_TRUE(v.isList());
        EXPECT_EQ(v, Value(v.toList()));
        EXPECT_EQ(v.truthy(), !v.toList().empty());
        // list() gives access for change and throws on a tuple although isList() is true. Code
        // that only reads should call toList(), which serves both.
        EXPECT_THROW(v.list(), TypeError);
        Record r{{"t", v}};
        EXPECT_TRUE(r.identical(Record{{"t", Value(v.toList())}}));
    }
    const Value pair = Value::tuple({0.5, 12});
    EXPECT_EQ(pair.toList().at(1).toDouble(), 12.0);
    // Each item becomes text by its own type, so the int 12 gives "12" and not "12.0".
    EXPECT_EQ(pair.asStringList(), (QStringList{"0.5", "12"}));
    EXPECT_NE(pair, Value(List{0.5, 13}));
    EXPECT_NE(pair, Value(NumArray{0.5, 12}));
    EXPECT_FALSE(Value(List{1}).isTuple());
    // A copy is equal and as unchangeable.
    Value copy = pair;
    EXPECT_TRUE(copy.isTuple());
    EXPECT_EQ(copy, pair);
}

// A shared record is one record for every copy of its Value: a change through one is
// seen by all, while a plain record nested beside it is still copied.
TEST(Value, ASharedRecordIsOneRecordForEveryCopy)
{
    const Value norm = Value::shared(Record{{"normtype", "Normalize"}, {"value", Record{{"vmin", 0}, {"vmax", 1}}}});
    EXPECT_TRUE(norm.isRecord());
    EXPECT_TRUE(norm.isShared());
    EXPECT_EQ(norm.type(), Value::Type::Record);
    EXPECT_STREQ(norm.typeName(), "record");
    EXPECT_EQ(norm.repr(), "{'normtype': 'Normalize', 'value': {'vmin': 0, 'vmax': 1}}");

    Record parm{{"norm", norm}, {"cmap", Record{{"name", "jet"}}}};
    Record copy = parm;
    EXPECT_TRUE(Value::sameObject(copy.at("norm"), norm));
    copy.at("norm").record().insert("normtype", "LogNorm");
    copy.at("cmap").record().insert("name", "viridis");
    EXPECT_EQ(parm.at("norm").toRecord().at("normtype"), Value("LogNorm"));
    EXPECT_EQ(norm.toRecord().at("normtype"), Value("LogNorm"));
    EXPECT_EQ(parm.at("cmap").toRecord().at("name"), Value("jet"));

    // Equal contents are equal, shared or not; only one record is the same object.
    const Value plain(norm.toRecord());
    // Both values are built from the contents of norm, so they equal it, but neither joins its
    // shared record.
    const Value other = Value::shared(norm.toRecord());
    EXPECT_EQ(plain, norm);
    EXPECT_EQ(other, norm);
    EXPECT_FALSE(plain.isShared());
    struct Case {
        Value a, b;
        bool same;
    };
    // A row copies its two values into a and b. Copies of norm remain one record, while the two
    // copies of plain are separate, so even plain against plain gives false.
    const Case cases[] = {{norm, norm, true},     {norm, parm.at("norm"), true}, {norm, other, false},
                          {norm, plain, false},   {plain, plain, false},        {Value(1), Value(1), false}};
    for (const Case &c : cases) EXPECT_EQ(Value::sameObject(c.a, c.b), c.same) << c.a.repr().toStdString();

    // Assigning a new record to the Value replaces what it holds, not the shared record.
    Value held = norm;
    // Assignment changes what held refers to. An edit through held.record() before this line would
    // have reached norm as well.
    held = Record{{"normtype", "PowerNorm"}};
    EXPECT_EQ(norm.toRecord().at("normtype"), Value("LogNorm"));
    EXPECT_FALSE(held.isShared());
}
