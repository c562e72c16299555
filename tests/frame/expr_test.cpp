// The expression engine: values and types against pandas' eval/query (numexpr engine;
// literals made by tests/frame/reference/expr_reference.py), the faults it reports with
// their positions, assignments that change a frame all or nothing, queries, arrays.
#include "frame/expr.h"

#include "core/ndarray.h"
#include "frame/dataframe.h"
#include "frame/datetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace velmora;
using namespace velmora::frame;

namespace {

// Also serves as a marker in the tables of expected values, where it means that the result must be
// NaN.
const double NaN = std::nan("");

// A: int64 1 2 3; B: float64 1.5 NaN -2.5; F: float32 1 2 3; T: bool; S: texts with a
// missing one; D: dates with a missing one.
DataFrame sample()
{
    // Row 1 of B and row 2 of S and D are the missing cells. The cases that compare these columns
    // therefore also show what an operator makes of a missing operand.
    return DataFrame::fromColumns({
        {Scalar("A"), ColumnInput(std::vector<std::int64_t>{1, 2, 3})},
        {Scalar("B"), ColumnInput(std::vector<double>{1.5, NaN, -2.5})},
        {Scalar("F"), ColumnInput(Column::float32({1, 2, 3}))},
        {Scalar("T"), ColumnInput(Column::boolean({1, 0, 1}))},
        {Scalar("S"), ColumnInput(Column::object({Scalar("a"), Scalar("bb"), Scalar()}))},
        {Scalar("D"), ColumnInput(Column::datetime({*parseDatetime("2020-01-01"), *parseDatetime("2021-06-01"), NaT}))},
    });
}

// Truth values come out as 0 and 1, so one table of doubles can hold the expected rows of integer,
// floating and bool results.
std::vector<double> asDoubles(const ColumnPtr &c) { return c->toDoubles(); }

// NaN and infinity are handled apart from the tolerance. NaN equals nothing, and an infinite
// expectation would make the tolerance infinite too, letting a finite result pass. Otherwise the
// tolerance is relative above 1 and absolute below: 1e-6 for 0.5, 4e-6 for 4. That leaves room for
// the rounding of float32.
void expectValues(const std::vector<double> &got, const std::vector<double> &want, const QString &what)
{
    // A wrong length ends this helper before the loop can read past the end of got. The calling
    // test goes on.
    ASSERT_EQ(got.size(), want.size()) << what.toStdString();
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << what.toStdString() << " row " << i;
        else if (std::isinf(want[i])) EXPECT_EQ(got[i], want[i]) << what.toStdString() << " row " << i;
        else EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << what.toStdString() << " row " << i;
    }
}

// Runs f and hands back the error it throws, so a test can look at reason, position and text
// together. Other exception types pass through. If nothing is thrown, the failure is recorded
// without leaving the function, and a placeholder is returned because the callers need a value to
// inspect.
ExpressionError errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ExpressionError &e) {
        return e;
    }
    ADD_FAILURE() << "no ExpressionError";
    return ExpressionError(ExpressionError::Reason::Value, "none", "", -1);
}

} // namespace

// The type is checked as closely as the values. A literal does not widen a float32 column, so "F *
// 2.5" stays float32, while an int64 column does, so "F + A" is float64. Division gives float64
// even for integers, and so do functions such as abs(A). Adding a truth value to an integer counts
// it as 0 or 1.
TEST(Expression, ValuesAndTypesAsPandasGivesThem)
{
    struct Case { const char *expr; const char *dtype; std::vector<double> values; };
    // Power binds tighter than minus: "-A ** 2" is -(A ** 2). Minus binds tighter than %, and the
    // remainder takes the divisor's sign: -2.5 % 2 is 1.5. "&" and "|" bind looser than
    // comparisons here, so "A == 1 & B > 0" means (A == 1) & (B > 0). A missing cell makes "==",
    // "<" and ">" false and "!=" true, but membership does find it: "S in [None]" and "B in B" are
    // true in the missing row.
    const Case cases[] = {
        {"A * 2", "int64", {2, 4, 6}},
        {"A / 2", "float64", {0.5, 1.0, 1.5}},
        {"A % 2", "int64", {1, 0, 1}},
        {"A ** 2", "int64", {1, 4, 9}},
        {"2 ** A", "int64", {2, 4, 8}},
        {"A ** 0.5", "float64", {1.0, 1.4142135623730951, 1.7320508075688772}},
        {"-A", "int64", {-1, -2, -3}},
        {"A * 1.5", "float64", {1.5, 3.0, 4.5}},
        {"A + B", "float64", {2.5, NaN, 0.5}},
        {"B % 2", "float64", {1.5, NaN, 1.5}},
        {"-B % 2", "float64", {0.5, NaN, 0.5}},
        {"F * 2.5", "float32", {2.5, 5.0, 7.5}},
        {"F + A", "float64", {2.0, 4.0, 6.0}},
        {"F * F", "float32", {1.0, 4.0, 9.0}},
        {"F / 2", "float32", {0.5, 1.0, 1.5}},
        {"exp(F)", "float32", {2.7182817459106445, 7.389056205749512, 20.08553695678711}},
        {"A + T", "int64", {2, 2, 4}},
        {"T * 2", "int64", {2, 0, 2}},
        {"abs(A)", "float64", {1.0, 2.0, 3.0}},
        {"abs(B)", "float64", {1.5, NaN, 2.5}},
        {"floor(B)", "float64", {1.0, NaN, -3.0}},
        {"sqrt(A)", "float64", {1.0, 1.4142135623730951, 1.7320508075688772}},
        {"log10(A)", "float64", {0.0, 0.3010299956639812, 0.47712125471966244}},
        {"arctan2(A, B)", "float64", {0.5880026035475675, NaN, 2.2655346029916}},
        {"A + 1 * 2 ** 2", "int64", {5, 6, 7}},
        {"-A ** 2", "int64", {-1, -4, -9}},
        {"(-A) ** 2", "int64", {1, 4, 9}},
        {"A - - 1", "int64", {2, 3, 4}},
        {"1 < A < 3", "bool", {0, 1, 0}},
        {"A > 1 and not T", "bool", {0, 1, 0}},
        {"A == 1 & B > 0", "bool", {1, 0, 0}},
        {"A == 1 | B > 0", "bool", {1, 0, 0}},
        {"B != B", "bool", {0, 1, 0}},
        {"B == B", "bool", {1, 0, 1}},
        {"B > -inf", "bool", {1, 0, 1}},
        {"S == 'a'", "bool", {1, 0, 0}},
        {"S != 'a'", "bool", {0, 1, 1}},
        {"S > 'a'", "bool", {0, 1, 0}},
        {"'a' == S", "bool", {1, 0, 0}},
        {"S == 1", "bool", {0, 0, 0}},
        {"S < S", "bool", {0, 0, 0}},
        {"A in [1, 3]", "bool", {1, 0, 1}},
        {"A not in (1, 3)", "bool", {0, 1, 0}},
        {"A == [1, 3]", "bool", {1, 0, 1}},
        {"A != [1, 3]", "bool", {0, 1, 0}},
        {"S in ['a', 'bb']", "bool", {1, 1, 0}},
        {"S in [None]", "bool", {0, 0, 1}},
        {"D > '2020-06-01'", "bool", {0, 1, 0}},
        {"D == D", "bool", {1, 1, 0}},
        {"T == True", "bool", {1, 0, 1}},
        {"~T", "bool", {0, 1, 0}},
        {"T | (A > 2)", "bool", {1, 0, 1}},
        // Not pandas' numexpr result: integer % follows the divisor's sign as in Python
        // and NumPy (numexpr gives -1, 0, -1), and / by zero gives inf/NaN.
        {"-A % 2", "int64", {1, 0, 1}},
        {"A % 0", "int64", {0, 0, 0}},
        {"(A - 2) / 0", "float64", {-INFINITY, NaN, INFINITY}},
        {"A in B", "bool", {0, 0, 0}},
        {"B in B", "bool", {1, 1, 1}},
    };
    // One frame serves all cases, since eval() without inplace returns its result and refuses
    // assignments.
    const DataFrame df = sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        const ExprResult r = eval(df, QString::fromUtf8(c.expr));
        // Fatal on purpose, because column() is read right after it and must not be asked of a
        // single value.
        ASSERT_TRUE(r.isColumn());
        EXPECT_EQ(r.column()->dtypeName().toStdString(), c.dtype);
        expectValues(asDoubles(r.column()), c.values, QString::fromUtf8(c.expr));
    }
}

// With no column named, the result is a single value rather than a column of three rows. Powers
// group from the right, so 2 ** 3 ** 2 is 2 ** 9 = 512, and -2 ** 2 is -(2 ** 2) = -4. The mixed
// number forms add up as 31 + 3 + 7 + 1000 = 1041. Text literals side by side are joined before
// the comparison.
TEST(Expression, ConstantsFoldToSingleValues)
{
    struct Case { const char *expr; Scalar value; };
    const Case cases[] = {
        {"-2 ** 2", Scalar(-4)}, {"2 ** 3 ** 2", Scalar(512)}, {"3 % 2", Scalar(1)}, {"-3 % 2", Scalar(1)},
        {"2 ** 0.5", Scalar(1.4142135623730951)}, {"1 < 2", Scalar(true)}, {"0x1f + 0b11 + 0o7 + 1_000", Scalar(1041)},
        {"1e3 / 8", Scalar(125.0)}, {"'ab' 'c' == \"abc\"", Scalar(true)}, {"'\\x41\\u00e9' == 'A\u00e9'", Scalar(true)},
        {"2 in (1, 2)", Scalar(true)}, {"not False", Scalar(true)}, {"sqrt(16)", Scalar(4.0)}, {"sqrt(-1) != sqrt(-1)", Scalar(true)},
        {"None", Scalar()}, {"'text'", Scalar("text")},
    };
    const DataFrame df = sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        const ExprResult r = eval(df, QString::fromUtf8(c.expr));
        ASSERT_TRUE(r.isScalar());
        // The kind is checked apart from the value: sqrt(16) must be the floating 4.0, 3 % 2 the
        // integer 1 and 1 < 2 a truth value.
        EXPECT_EQ(r.scalar().kind(), c.value.kind());
        EXPECT_TRUE(r.scalar().sameLabel(c.value)) << r.scalar().repr().toStdString();
    }
}

// Each case pins the kind of fault and the zero-based character it is reported at. Binary
// operators are blamed at the operator ("S + 'x'" at 2), calls and unary operators at their start,
// and a bad literal at the literal ("D > 'not a date'" at 4). Where something is absent at the
// end, the position is the length of the text: 3 for "A +".
TEST(Expression, FaultsSayWhatAndWhere)
{
    using R = ExpressionError::Reason;
    // A position of -1 stands for a fault of the whole text rather than of one place in it, as
    // with blank input or two lines that are not both assignments.
    struct Case { const char *expr; R reason; qsizetype pos; };
    const Case cases[] = {
        {"A +", R::Syntax, 3},
        {"A + )", R::Syntax, 4},
        {"(A + 1", R::Syntax, 6},
        {"Q + 1", R::Name, 0},
        {"A + `no such`", R::Name, 4},
        {"A // 2", R::Syntax, 2},
        {"A ^ 2", R::Syntax, 2},
        {"A.mean()", R::Syntax, 1},
        {"A[0]", R::Syntax, 1},
        {"where(A > 1, A, 0)", R::Name, 0},
        {"__import__('os')", R::Name, 0},
        {"sin(A, B)", R::Type, 0},
        {"S + 'x'", R::Type, 2},
        {"T + T", R::Type, 2},
        {"A & A", R::Type, 2},
        {"not A", R::Type, 0},
        {"-T", R::Type, 0},
        {"A > 'a'", R::Type, 2},
        {"S > 1", R::Type, 2},
        {"D + 1", R::Type, 2},
        {"D > 'not a date'", R::Value, 4},
        {"A ** -1", R::Value, 2},
        {"A ** (A - 3)", R::Value, 2},
        {"@x", R::Syntax, 0},
        {"lambda: 1", R::Syntax, 0},
        {"1 if A else 2", R::Syntax, 2},
        {"A ; B", R::Syntax, 2},
        {"A is None", R::Syntax, 2},
        {"'abc", R::Syntax, 0},
        {"A $ 1", R::Syntax, 2},
        {"A in 1", R::Type, 5},
        {"[1, 2] + A", R::Type, 0},
        {"A in [B]", R::Type, 6},
        {"007", R::Syntax, 0},
        {"1__0", R::Syntax, 2},
        {"99999999999999999999", R::Value, 0},
        {"1j", R::Syntax, 0},
        {"A + 1 = 2", R::Syntax, 6},
        {"Z = A = 1", R::Syntax, 6},
        {"True = A", R::Syntax, 0},
        {"A = A + 1", R::Value, 0},
        {"A\nB", R::Value, -1},
        {"  ", R::Value, -1},
    };
    const DataFrame df = sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // "A = A + 1" belongs in this table because eval() is called without inplace: the
        // assignment parses, then is refused as a Value fault at its target.
        const ExpressionError e = errorOf([&] { eval(df, QString::fromUtf8(c.expr)); });
        EXPECT_EQ(int(e.reason()), int(c.reason)) << e.message().toStdString();
        EXPECT_EQ(e.position(), c.pos) << e.message().toStdString();
        // The position appears in the message only when there is one, counted as in position().
        if (c.pos >= 0) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("at position %1 of").arg(c.pos))) << e.message().toStdString();
        }
    }
    // No text can exhaust the stack: deep nesting and very long chains are refused.
    const QString deep = QString(300, u'(') + "A" + QString(300, u')');
    EXPECT_EQ(errorOf([&] { eval(df, deep); }).reason(), R::Syntax);
    EXPECT_EQ(errorOf([&] { eval(df, QString(5000, u'-') + "A"); }).reason(), R::Syntax);
    EXPECT_EQ(errorOf([&] { eval(df, "2" + QString("**2").repeated(5000)); }).reason(), R::Syntax);
    // A long run of additions is refused as a Value fault, whereas the nested forms above are
    // Syntax faults. 500 additions still work and 5000 do not, so the limit lies between them.
    EXPECT_EQ(errorOf([&] { eval(df, "A" + QString(" + A").repeated(5000)); }).reason(), R::Value);
    EXPECT_TRUE(eval(df, "A" + QString(" + A").repeated(500)).isColumn());
    // A chained comparison reads its middle operand twice: nested forty deep it would
    // be bound 2^40 times (the parse itself never ended). Refused at once.
    QString chain = QStringLiteral("A");
    // Each round puts the previous text in the middle of a new chained comparison, so the number
    // of times A is read doubles: 1, 2, 4 and so on.
    for (int k = 0; k < 40; ++k) chain = QStringLiteral("0 < (%1) < 5").arg(chain);
    EXPECT_EQ(errorOf([&] { query(df, chain); }).reason(), R::Value);

    // Fixes the full wording once: the fault, its position and the quoted expression. kind() gives
    // Python's name for the exception.
    const ExpressionError e = errorOf([&] { eval(df, "A + Q"); });
    EXPECT_EQ(e.message(), "name 'Q' is not defined at position 4 of 'A + Q'");
    EXPECT_STREQ(e.kind(), "NameError");
}

TEST(Expression, ParsedOnceKnowsItsStatementsAndNames)
{
    // The blank line is not counted as a statement, and the spaces before the second one do no
    // harm.
    const Expression e = Expression::parse("total = A + B * sin(A)\n\n  C = total - `my col`\n");
    EXPECT_EQ(e.statementCount(), 2);
    EXPECT_TRUE(e.isAssignment(0));
    EXPECT_EQ(e.target(0), "total");
    EXPECT_EQ(e.target(1), "C");
    // Names are listed once each, in the order they are first read. "total" is in the list because
    // the second statement reads it, although the first one assigns it. C is only assigned, sin is
    // a function, and neither appears. Backticks are taken off.
    EXPECT_EQ(e.names(), (QStringList{"A", "B", "total", "my col"}));
    EXPECT_EQ(Expression::parse("A > 0").target(0), QString());
    // Pins the size of the frames' function table; a function added to it has to be counted here
    // and in the dialect test at the end.
    EXPECT_EQ(expressionFunctions().size(), 21);
}

TEST(Expression, AssignmentsAddOrReplaceColumnsAllOrNothing)
{
    DataFrame df = sample();
    // The statements run in order, each seeing the results before it. Z takes the old A and gets
    // 2, 4, 6, then A becomes 0.5, 1, 1.5, and Y reads the new Z for 3, 5, 7. A keeps its place as
    // column 0, new columns are appended in the order of assignment, and the constant K is
    // repeated for each row.
    eval(df, "Z = A * 2\nA = A / 2\nY = Z + 1\nK = 5", inplace);
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"A", "B", "F", "T", "S", "D", "Z", "Y", "K"}));
    EXPECT_EQ(df.dtypeAt(0), frame::DType::Float64);   // replaced where it stands
    expectValues(asDoubles(df.columnAt(0)), {0.5, 1.0, 1.5}, "A");
    expectValues(asDoubles(df.columnAt(6)), {2, 4, 6}, "Z reads the old A");
    expectValues(asDoubles(df.columnAt(7)), {3, 5, 7}, "Y reads Z");
    EXPECT_EQ(df.dtypeAt(8), frame::DType::Int64);
    expectValues(asDoubles(df.columnAt(8)), {5, 5, 5}, "K");

    // A copied column does not share its values with its source.
    DataFrame d2 = sample();
    eval(d2, "C = B", inplace);
    // Column 6 is the new C, after the six of sample(). 99.0 fits float64 and is written in place,
    // so it would show up in B if the two shared an array.
    d2.setIat(0, 6, Scalar(99.0));
    EXPECT_EQ(d2.iat(0, 1).toDouble(), 1.5);

    // A failing later statement leaves the frame as it was.
    DataFrame d3 = sample();
    // A deep copy is needed here: a plain assignment gives a second handle to the same frame, and
    // the comparison would then hold whatever eval() did.
    const DataFrame before = d3.copy();
    // Z can be computed before Q is found to be unknown, so this shows that finished statements
    // are held back until all have succeeded.
    EXPECT_THROW(eval(d3, "Z = A * 2\nA = A + Q", inplace), ExpressionError);
    EXPECT_TRUE(d3.equals(before));
    // In place, every statement has to be an assignment. A bare expression is refused alone and
    // also after a valid assignment, whose column must not be left behind.
    EXPECT_THROW(eval(d3, "A > 1", inplace), ExpressionError);
    EXPECT_THROW(eval(d3, "Z = A\nA + 1", inplace), ExpressionError);
    EXPECT_TRUE(d3.equals(before));
}

TEST(Expression, QuerySelectsRowsKeepingLabels)
{
    DataFrame df = sample();
    // Labels that differ from the row numbers show that the selected rows keep their own: the
    // match is row 2, and its label is 30.
    df.setIndex(Index(std::vector<Scalar>{10, 20, 30}));
    // Row 1 passes A > 1, but its B is NaN and the comparison with it is false, so only row 2 is
    // left.
    const DataFrame q = query(df, "A > 1 and B < 0");
    ASSERT_EQ(q.rows(), 1);
    EXPECT_EQ(q.index().at(0).toInt(), 30);
    EXPECT_EQ(q.cols(), 6);
    EXPECT_EQ(query(df, "S != 'a'").rows(), 2);
    // The word index stands for the row labels, here 10, 20 and 30.
    EXPECT_EQ(query(df, "index >= 20").rows(), 2);
    // A query without matches still returns all columns, with no rows.
    EXPECT_EQ(query(df, "A > 5").rows(), 0);
    EXPECT_EQ(query(df, "A > 5").cols(), 6);
    using R = ExpressionError::Reason;
    // The condition must be a column of truth values. An integer column and a constant truth value
    // are both Type faults, while an assignment is a Value fault.
    EXPECT_EQ(errorOf([&] { query(df, "A"); }).reason(), R::Type);
    EXPECT_EQ(errorOf([&] { query(df, "1 > 0"); }).reason(), R::Type);
    EXPECT_EQ(errorOf([&] { query(df, "A = 1"); }).reason(), R::Value);
}

TEST(Expression, LongColumnsMatchAPlainLoop)
{
    // Long enough for several blocks on several threads, with NaNs sprinkled in.
    const std::int64_t n = 300'007;
    // The fixed seed makes the data the same on each run with a given standard library, so a
    // failing row can be found again.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> a(n), b(n);
    std::vector<std::int64_t> k(n);
    for (std::int64_t i = 0; i < n; ++i) {
        // The first draw decides whether the cell is missing, about one in a hundred; a second
        // draw gives the value.
        a[size_t(i)] = u(rng) < 0.01 ? NaN : u(rng);
        b[size_t(i)] = u(rng);
        k[size_t(i)] = std::int64_t(u(rng) * 10);
    }
    const DataFrame df = DataFrame::fromColumns(
        {{Scalar("A"), ColumnInput(a)}, {Scalar("B"), ColumnInput(b)}, {Scalar("K"), ColumnInput(k)}});
    const ExprResult r1 = eval(df, "A * 2 + B");
    // "and" binds tighter than "or", so this is (A > 0.5 and B < 0.2) or K in [3, 7], the grouping
    // the loop below spells out with parentheses.
    const ExprResult r2 = eval(df, "A > 0.5 and B < 0.2 or K in [3, 7]");
    // The squares of sine and cosine add up to 1, so the expected result is 1 - K % 3 without
    // calling sin or cos in the check. The small tolerance covers the rounding of the squares.
    const ExprResult r3 = eval(df, "sin(A) ** 2 + cos(A) ** 2 - K % 3");
    const auto &v1 = r1.column()->f64();
    const auto &v2 = r2.column()->b();
    const auto &v3 = r3.column()->f64();
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = a[size_t(i)], y = b[size_t(i)];
        if (std::isnan(x)) {
            ASSERT_TRUE(std::isnan(v1[size_t(i)])) << i;
        } else {
            ASSERT_DOUBLE_EQ(v1[size_t(i)], x * 2 + y) << i;
            ASSERT_NEAR(v3[size_t(i)], 1.0 - double(k[size_t(i)] % 3), 1e-12) << i;
        }
        // Evaluated for NaN rows too: x > 0.5 is then false, and K alone decides.
        const bool want = (x > 0.5 && y < 0.2) || k[size_t(i)] == 3 || k[size_t(i)] == 7;
        ASSERT_EQ(bool(v2[size_t(i)]), want) << i;
    }
    std::int64_t selected = 0;
    // NaN fails the comparison, so missing rows are not counted, just as the query leaves them
    // out.
    for (std::int64_t i = 0; i < n; ++i) selected += a[size_t(i)] > 0.5 && b[size_t(i)] < 0.2;
    const DataFrame q = query(df, "A > 0.5 and B < 0.2");
    EXPECT_EQ(q.rows(), selected);
    for (std::int64_t i = 0; i < q.rows(); ++i) ASSERT_GT(q.iat(i, 0).toDouble(), 0.5);

    // One parsed expression evaluated from several threads at once.
    const Expression e = Expression::parse("A * 2 + B");
    std::vector<std::thread> threads;
    // Holds int, not bool, because std::vector<bool> packs neighbouring elements into shared
    // bytes, and writes from different threads would then race. Each thread writes only its own
    // element.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { ok[size_t(t)] = e.evaluate(df).column()->equals(*r1.column()); });
    // Joining comes before ok is read, and before e, df and r1, which the threads use by
    // reference, go out of scope.
    for (auto &t : threads) t.join();
    EXPECT_EQ(ok, (std::vector<int>{1, 1, 1, 1}));
}

TEST(Expression, NamedColumnsAndArrays)
{
    const Expression e = Expression::parse("x * 2 + y");
    // The last argument is the row count. The columns must agree with it, so the one-value y below
    // is refused, not repeated.
    const ExprResult r = e.evaluate({{"x", Column::float64({1, 2})}, {"y", Column::float64({10, 20})}}, 2);
    expectValues(asDoubles(r.column()), {12, 24}, "columns");
    EXPECT_EQ(errorOf([&] { e.evaluate({{"x", Column::float64({1, 2})}, {"y", Column::float64({1})}}, 2); }).reason(),
              ExpressionError::Reason::Value);

    // Arrays keep float32, integer types are read as int64, shapes must agree.
    const NdArray x = NdArray::fromVector(std::vector<float>{1, 2, 3, 4}, {2, 2});
    const NdArray y = NdArray::fromVector(std::vector<std::int16_t>{1, 1, 2, 2}, {2, 2});
    const NdArray f = evaluate("x * 2", {{"x", x}});
    EXPECT_EQ(f.dtype(), velmora::DType::Float32);
    EXPECT_EQ(f.shape(), (NdArray::Shape{2, 2}));
    EXPECT_EQ(f.toDoubleVector(), (std::vector<double>{2, 4, 6, 8}));
    EXPECT_EQ(evaluate("y * 3", {{"y", y}}).dtype(), velmora::DType::Int64);
    // int64 with float32 stays float32 for arrays, whereas the frames' dialect widens "F + A" to
    // float64.
    EXPECT_EQ(evaluate("x + y", {{"x", x}, {"y", y}}).dtype(), velmora::DType::Float32);
    const NdArray m = evaluate("x > y", {{"x", x}, {"y", y}});
    EXPECT_EQ(m.dtype(), velmora::DType::Bool);
    EXPECT_EQ(m.toDoubleVector(), (std::vector<double>{0, 1, 1, 1}));
    // With no arrays to give a shape, the result is an array of no dimensions that holds the
    // single value 6.
    const NdArray s = evaluate("2 * 3", {});
    EXPECT_EQ(s.ndim(), 0u);
    EXPECT_EQ(s.at(0), 6);
    const NdArray v = NdArray::fromVector(std::vector<double>{1, 2, 3});
    // Shapes {2, 2} and {3} do not match, which is a Value fault; an unknown name is a Name fault,
    // and a text result is a Type fault because there is no array for it.
    EXPECT_EQ(errorOf([&] { evaluate("x + v", {{"x", x}, {"v", v}}); }).reason(), ExpressionError::Reason::Value);
    EXPECT_EQ(errorOf([&] { evaluate("q + 1", {{"x", x}}); }).reason(), ExpressionError::Reason::Name);
    EXPECT_EQ(errorOf([&] { evaluate("'a'", {}); }).reason(), ExpressionError::Reason::Type);
}

// numexpr's dialect of evaluate(expr, arrays): types and values as numexpr 2.8 gives them
// (written down from it), where they differ from NumPy's and pandas'.
TEST(NumexprDialect, TypesAndValuesAsNumexprGivesThem)
{
    const double INF = std::numeric_limits<double>::infinity();
    // These values are exact in float32 as well, so f and g hold the same numbers and their cases
    // differ only in type and in the rounding of results.
    const std::vector<double> fv{1.5, -2.25, 0.0, 4.0, 7.75, -0.5};
    // i and j are set up for the edge cases: j has a zero divisor and negative shift counts, and i
    // has negative operands. h starts with NaN, so min(h) shows that reductions pass over missing
    // values, and m is the two-dimensional input for the reductions along an axis.
    const std::vector<std::pair<QString, NdArray>> arrays{
        {"f", NdArray::fromVector(fv, {6})},
        {"g", NdArray::fromVector(std::vector<float>(fv.begin(), fv.end()), {6})},
        {"i", NdArray::fromVector(std::vector<std::int64_t>{7, -3, 0, 5, -8, 1}, {6})},
        {"j", NdArray::fromVector(std::vector<std::int64_t>{2, -2, 3, 0, 3, -5}, {6})},
        {"b", NdArray::fromVector(std::vector<bool>{true, false, true, false, true, false}, {6})},
        {"h", NdArray::fromVector(std::vector<double>{NaN, 1, -2, 5}, {4})},
        {"m", NdArray::fromVector(std::vector<double>{0, 1, 2, 3, 4, 5}, {2, 3})},
    };
    struct Case {
        const char *expr;
        velmora::DType dtype;
        NdArray::Shape shape;
        std::vector<double> values;
    };
    // A fractional literal widens float32 to float64, an integer one does not. Integer % follows
    // the dividend's sign (-8 % 3 is -2) and gives 0 for a zero divisor. Shift counts wrap at 64:
    // "i >> 65" equals "i >> 1", and 1 << -5 is 1 << 59, about 5.76e17. A reduction without an
    // axis has the empty shape; sum(m, 1) adds up each row, 0+1+2 = 3 and 3+4+5 = 12.
    const Case cases[] = {
        {"g * 2.5", velmora::DType::Float64, {6}, {3.75, -5.625, 0.0, 10.0, 19.375, -1.25}},
        {"g * 2", velmora::DType::Float32, {6}, {3.0, -4.5, 0.0, 8.0, 15.5, -1.0}},
        {"g * i", velmora::DType::Float32, {6}, {10.5, 6.75, 0.0, 20.0, -62.0, -0.5}},
        {"g + b", velmora::DType::Float32, {6}, {2.5, -2.25, 1.0, 4.0, 8.75, -0.5}},
        {"i + b", velmora::DType::Int64, {6}, {8.0, -3.0, 1.0, 5.0, -7.0, 1.0}},
        {"abs(i)", velmora::DType::Float64, {6}, {7.0, 3.0, 0.0, 5.0, 8.0, 1.0}},
        {"abs(g)", velmora::DType::Float32, {6}, {1.5, 2.25, 0.0, 4.0, 7.75, 0.5}},
        {"sqrt(i)", velmora::DType::Float64, {6}, {2.6457513110645907, NaN, 0.0, 2.23606797749979, NaN, 1.0}},
        {"fmod(i, j)", velmora::DType::Float64, {6}, {1.0, -1.0, 0.0, NaN, -2.0, 1.0}},
        {"fmod(g, 2)", velmora::DType::Float32, {6}, {1.5, -0.25, 0.0, 0.0, 1.75, -0.5}},
        {"ones_like(i)", velmora::DType::Float64, {6}, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
        {"ones_like(g)", velmora::DType::Float32, {6}, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
        {"copy(i)", velmora::DType::Float64, {6}, {7.0, -3.0, 0.0, 5.0, -8.0, 1.0}},
        {"copy(b)", velmora::DType::Bool, {6}, {1.0, 0.0, 1.0, 0.0, 1.0, 0.0}},
        {"i % 0", velmora::DType::Int64, {6}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {"i % j", velmora::DType::Int64, {6}, {1.0, -1.0, 0.0, 0.0, -2.0, 1.0}},
        {"f % -3", velmora::DType::Float64, {6}, {-1.5, -2.25, 0.0, -2.0, -1.25, -0.5}},
        {"i / j", velmora::DType::Float64, {6}, {3.5, 1.5, 0.0, INF, -2.6666666666666665, -0.2}},
        {"b / b", velmora::DType::Float64, {6}, {1.0, NaN, 1.0, NaN, 1.0, NaN}},
        {"i << 2", velmora::DType::Int64, {6}, {28.0, -12.0, 0.0, 20.0, -32.0, 4.0}},
        {"i >> 1", velmora::DType::Int64, {6}, {3.0, -2.0, 0.0, 2.0, -4.0, 0.0}},
        {"i << j", velmora::DType::Int64, {6}, {28.0, 4.611686018427388e+18, 0.0, 5.0, -64.0, 5.764607523034235e+17}},
        {"i >> 65", velmora::DType::Int64, {6}, {3.0, -2.0, 0.0, 2.0, -4.0, 0.0}},
        {"tan(g)", velmora::DType::Float32, {6}, {14.101420402526855, 1.2386276721954346, 0.0, 1.1578212976455688, 9.5823974609375, -0.5463024973869324}},
        {"tan(i)", velmora::DType::Float64, {6}, {0.8714479827243188, 0.1425465430742778, 0.0, -3.380515006246586, 6.799711455220379, 1.5574077246549023}},
        {"where(b, i, g)", velmora::DType::Float32, {6}, {7.0, -2.25, 0.0, 4.0, -8.0, -0.5}},
        {"where(b, i, 2)", velmora::DType::Int64, {6}, {7.0, 2.0, 0.0, 2.0, -8.0, 2.0}},
        {"where(b, b, b)", velmora::DType::Bool, {6}, {1.0, 0.0, 1.0, 0.0, 1.0, 0.0}},
        {"where(f > 0, 1, 2.5)", velmora::DType::Float64, {6}, {1.0, 2.5, 2.5, 1.0, 1.0, 2.5}},
        {"real(g)", velmora::DType::Float64, {6}, {1.5, -2.25, 0.0, 4.0, 7.75, -0.5}},
        {"imag(i)", velmora::DType::Float64, {6}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {"g ** 2", velmora::DType::Float32, {6}, {2.25, 5.0625, 0.0, 16.0, 60.0625, 0.25}},
        {"g ** 2.5", velmora::DType::Float32, {6}, {2.755676031112671, NaN, 0.0, 32.0, 167.20692443847656, NaN}},
        {"i ** 2", velmora::DType::Int64, {6}, {49.0, 9.0, 0.0, 25.0, 64.0, 1.0}},
        {"i ** 0.5", velmora::DType::Float64, {6}, {2.6457513110645907, NaN, 0.0, 2.23606797749979, NaN, 1.0}},
        {"arctan2(i, g)", velmora::DType::Float32, {6}, {1.3597029447555542, -2.2142975330352783, 0.0, 0.8960554003715515, -0.8012698292732239, 2.0344438552856445}},
        {"log(b)", velmora::DType::Float32, {6}, {0.0, -INF, 0.0, -INF, 0.0, -INF}},
        {"(i > 0) | b", velmora::DType::Bool, {6}, {1.0, 0.0, 1.0, 1.0, 1.0, 1.0}},
        {"sum(i)", velmora::DType::Int64, {}, {2.0}},
        {"prod(j)", velmora::DType::Int64, {}, {0.0}},
        {"min(h)", velmora::DType::Float64, {}, {-2.0}},
        {"max(g)", velmora::DType::Float32, {}, {7.75}},
        {"sum(f * 2)", velmora::DType::Float64, {}, {21.0}},
        {"sum(m, 1)", velmora::DType::Float64, {2}, {3.0, 12.0}},
        {"max(m, 0)", velmora::DType::Float64, {3}, {3.0, 4.0, 5.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // Each case reads only arrays of one shape.
        std::vector<std::pair<QString, NdArray>> in;
        // The dialect has to be named here, since parse() otherwise uses the frames' one, which
        // refuses "<<" and tan.
        const QStringList names = Expression::parse(c.expr, ExprDialect::Numexpr).names();
        for (const auto &a : arrays)
            if (names.contains(a.first)) in.push_back(a);
        const NdArray r = evaluate(c.expr, in);
        EXPECT_EQ(r.dtype(), c.dtype);
        EXPECT_EQ(r.shape(), c.shape);
        const std::vector<double> got = r.toDoubleVector();
        // Stops before the loop could index past the shorter of the two vectors.
        ASSERT_EQ(got.size(), c.values.size());
        for (size_t k = 0; k < got.size(); ++k) {
            // As in expectValues(), NaN and infinity are checked apart from the relative
            // tolerance. The large shift results, near 4.6e18, rely on its being relative.
            if (std::isnan(c.values[k])) EXPECT_TRUE(std::isnan(got[k])) << k;
            else if (std::isinf(c.values[k])) EXPECT_EQ(got[k], c.values[k]) << k;
            else EXPECT_NEAR(got[k], c.values[k], 1e-6 * std::max(1.0, std::fabs(c.values[k]))) << k;
        }
    }
}

TEST(NumexprDialect, RefusesWhatNumexprRefusesAndWhatCannotBeBuilt)
{
    const std::vector<std::pair<QString, NdArray>> arrays{
        {"f", NdArray::fromVector(std::vector<double>{1, -2}, {2})},
        {"i", NdArray::fromVector(std::vector<std::int64_t>{3, 4}, {2})},
        {"b", NdArray::fromVector(std::vector<bool>{true, false}, {2})},
    };
    // Shared by five cases: chained comparisons and "in" are refused with the same text as the
    // words and, or and not.
    const QString boolOps = "You can't use Python's standard boolean operators in NumExpr expressions. You should use "
                            "their bitwise counterparts instead: '&' instead of 'and', '|' instead of 'or', and '~' "
                            "instead of 'not'.";
    // The first group of cases is about logic words, the next about reductions, which must be
    // outermost and take no negative axis. The rest are functions and operators that refuse an
    // operand type, plus the negative integer power.
    const struct {
        const char *expr;
        const char *kind;
        QString fault;
    } cases[] = {
        {"f > 0 and b", "TypeError", boolOps},
        {"b or b", "TypeError", boolOps},
        {"not b", "TypeError", boolOps},
        {"0 < f < 3", "TypeError", boolOps},
        {"i in [1, 2]", "TypeError", boolOps},
        {"sum(i) + 1", "ValueError", "invalid program: reduction operations must occur last"},
        {"sum(i, -1)", "ValueError", "negative axis are not supported"},
        {"sum(b)", "TypeError", "sum() is not defined for bool values"},
        {"ones_like(b)", "TypeError", "ones_like() is not defined for bool values"},
        {"complex(f, f)", "TypeError", "complex(): complex numbers are not supported"},
        {"conj(f)", "TypeError", "conj(): complex numbers are not supported"},
        {"contains(f, f)", "TypeError", "contains(): text arrays are not supported"},
        {"f << 1", "TypeError", "unsupported operand type(s) for <<: 'float64' and 'int'"},
        {"where(i, f, f)", "TypeError", "where() needs truth values as its condition, not 'int64'"},
        {"i ** -1", "ValueError", "Integers to negative integer powers are not allowed."},
        {"b + b", "TypeError", "operator '+' is not implemented for bool dtypes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expr);
        const ExpressionError e = errorOf([&] { evaluate(c.expr, arrays); });
        EXPECT_STREQ(e.kind(), c.kind);
        // fault() is compared whole, and the expected texts carry no position or quoted
        // expression, unlike the full message().
        EXPECT_EQ(e.fault(), c.fault);
    }
    // Python's precedence: comparisons bind looser than shifts, shifts looser than +.
    EXPECT_EQ(evaluate("i << 1 > 6", arrays).toDoubleVector(), (std::vector<double>{0, 1}));
    // The sum is done first, so this shifts by 2: 3 becomes 12 and 4 becomes 16.
    EXPECT_EQ(evaluate("i << 1 + 1", arrays).toDoubleVector(), (std::vector<double>{12, 16}));
}

TEST(NumexprDialect, StaysApartFromPandasDialect)
{
    // The frames' dialect keeps its own table, operators and logic words.
    EXPECT_EQ(expressionFunctions().size(), 21);
    // Parsing without naming a dialect picks the frames' one, where "<<" is a Syntax fault and tan
    // an unknown name, though both work for arrays.
    EXPECT_EQ(errorOf([] { Expression::parse("A << 1"); }).reason(), ExpressionError::Reason::Syntax);
    EXPECT_EQ(errorOf([] { Expression::parse("tan(A)"); }).reason(), ExpressionError::Reason::Name);
    const DataFrame df = sample();
    EXPECT_EQ(query(df, "A > 1 and A < 3").rows(), 1);
    // The fractional literal leaves float32 alone here, while "g * 2.5" on arrays gives float64.
    EXPECT_EQ(eval(df, "F * 0.5").column()->dtype(), frame::DType::Float32);
    // numexpr's function table in its order.
    EXPECT_EQ(numexprFunctions(),
              (QStringList{"copy", "ones_like", "sqrt", "sin", "cos", "tan", "arcsin", "arccos", "arctan", "sinh",
                           "cosh", "tanh", "arcsinh", "arccosh", "arctanh", "fmod", "arctan2", "log", "log1p", "log10",
                           "exp", "expm1", "abs", "ceil", "floor", "where", "real", "imag", "complex", "conj", "sum",
                           "prod", "min", "max", "contains"}));
}
