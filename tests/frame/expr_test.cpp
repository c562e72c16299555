// The expression engine: values and types against pandas' eval/query (numexpr engine;
// literals made by tests/frame/reference/expr_reference.py), the faults it reports with
// their positions, assignments that change a frame all or nothing, queries, arrays.
#include "frame/expr.h"

#include "core/ndarray.h"
#include "frame/dataframe.h"
#include "frame/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

using namespace velmora;
using namespace velmora::frame;

namespace {

const double NaN = std::nan("");

// A: int64 1 2 3; B: float64 1.5 NaN -2.5; F: float32 1 2 3; T: bool; S: texts with a
// missing one; D: dates with a missing one.
DataFrame sample()
{
    return DataFrame::fromColumns({
        {Scalar("A"), ColumnInput(std::vector<std::int64_t>{1, 2, 3})},
        {Scalar("B"), ColumnInput(std::vector<double>{1.5, NaN, -2.5})},
        {Scalar("F"), ColumnInput(Column::float32({1, 2, 3}))},
        {Scalar("T"), ColumnInput(Column::boolean({1, 0, 1}))},
        {Scalar("S"), ColumnInput(Column::object({Scalar("a"), Scalar("bb"), Scalar()}))},
        {Scalar("D"), ColumnInput(Column::datetime({*parseDatetime("2020-01-01"), *parseDatetime("2021-06-01"), NaT}))},
    });
}

std::vector<double> asDoubles(const ColumnPtr &c) { return c->toDoubles(); }

void expectValues(const std::vector<double> &got, const std::vector<double> &want, const QString &what)
{
    ASSERT_EQ(got.size(), want.size()) << what.toStdString();
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << what.toStdString() << " row " << i;
        else if (std::isinf(want[i])) EXPECT_EQ(got[i], want[i]) << what.toStdString() << " row " << i;
        else EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << what.toStdString() << " row " << i;
    }
}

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

TEST(Expression, ValuesAndTypesAsPandasGivesThem)
{
    struct Case { const char *expr; const char *dtype; std::vector<double> values; };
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
    const DataFrame df = sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        const ExprResult r = eval(df, QString::fromUtf8(c.expr));
        ASSERT_TRUE(r.isColumn());
        EXPECT_EQ(r.column()->dtypeName().toStdString(), c.dtype);
        expectValues(asDoubles(r.column()), c.values, QString::fromUtf8(c.expr));
    }
}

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
        EXPECT_EQ(r.scalar().kind(), c.value.kind());
        EXPECT_TRUE(r.scalar().sameLabel(c.value)) << r.scalar().repr().toStdString();
    }
}

TEST(Expression, FaultsSayWhatAndWhere)
{
    using R = ExpressionError::Reason;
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
        const ExpressionError e = errorOf([&] { eval(df, QString::fromUtf8(c.expr)); });
        EXPECT_EQ(int(e.reason()), int(c.reason)) << e.message().toStdString();
        EXPECT_EQ(e.position(), c.pos) << e.message().toStdString();
        if (c.pos >= 0) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("at position %1 of").arg(c.pos))) << e.message().toStdString();
        }
    }
    // No text can exhaust the stack: deep nesting and very long chains are refused.
    const QString deep = QString(300, u'(') + "A" + QString(300, u')');
    EXPECT_EQ(errorOf([&] { eval(df, deep); }).reason(), R::Syntax);
    EXPECT_EQ(errorOf([&] { eval(df, QString(5000, u'-') + "A"); }).reason(), R::Syntax);
    EXPECT_EQ(errorOf([&] { eval(df, "2" + QString("**2").repeated(5000)); }).reason(), R::Syntax);
    EXPECT_EQ(errorOf([&] { eval(df, "A" + QString(" + A").repeated(5000)); }).reason(), R::Value);
    EXPECT_TRUE(eval(df, "A" + QString(" + A").repeated(500)).isColumn());

    const ExpressionError e = errorOf([&] { eval(df, "A + Q"); });
    EXPECT_EQ(e.message(), "name 'Q' is not defined at position 4 of 'A + Q'");
    EXPECT_STREQ(e.kind(), "NameError");
}

TEST(Expression, ParsedOnceKnowsItsStatementsAndNames)
{
    const Expression e = Expression::parse("total = A + B * sin(A)\n\n  C = total - `my col`\n");
    EXPECT_EQ(e.statementCount(), 2);
    EXPECT_TRUE(e.isAssignment(0));
    EXPECT_EQ(e.target(0), "total");
    EXPECT_EQ(e.target(1), "C");
    EXPECT_EQ(e.names(), (QStringList{"A", "B", "total", "my col"}));
    EXPECT_EQ(Expression::parse("A > 0").target(0), QString());
    EXPECT_EQ(expressionFunctions().size(), 21);
}

TEST(Expression, AssignmentsAddOrReplaceColumnsAllOrNothing)
{
    DataFrame df = sample();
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
    d2.setIat(0, 6, Scalar(99.0));
    EXPECT_EQ(d2.iat(0, 1).toDouble(), 1.5);

    // A failing later statement leaves the frame as it was.
    DataFrame d3 = sample();
    const DataFrame before = d3.copy();
    EXPECT_THROW(eval(d3, "Z = A * 2\nA = A + Q", inplace), ExpressionError);
    EXPECT_TRUE(d3.equals(before));
    EXPECT_THROW(eval(d3, "A > 1", inplace), ExpressionError);
    EXPECT_THROW(eval(d3, "Z = A\nA + 1", inplace), ExpressionError);
    EXPECT_TRUE(d3.equals(before));
}

TEST(Expression, QuerySelectsRowsKeepingLabels)
{
    DataFrame df = sample();
    df.setIndex(Index(std::vector<Scalar>{10, 20, 30}));
    const DataFrame q = query(df, "A > 1 and B < 0");
    ASSERT_EQ(q.rows(), 1);
    EXPECT_EQ(q.index().at(0).toInt(), 30);
    EXPECT_EQ(q.cols(), 6);
    EXPECT_EQ(query(df, "S != 'a'").rows(), 2);
    EXPECT_EQ(query(df, "index >= 20").rows(), 2);
    EXPECT_EQ(query(df, "A > 5").rows(), 0);
    EXPECT_EQ(query(df, "A > 5").cols(), 6);
    using R = ExpressionError::Reason;
    EXPECT_EQ(errorOf([&] { query(df, "A"); }).reason(), R::Type);
    EXPECT_EQ(errorOf([&] { query(df, "1 > 0"); }).reason(), R::Type);
    EXPECT_EQ(errorOf([&] { query(df, "A = 1"); }).reason(), R::Value);
}

TEST(Expression, LongColumnsMatchAPlainLoop)
{
    // Long enough for several blocks on several threads, with NaNs sprinkled in.
    const std::int64_t n = 300'007;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> a(n), b(n);
    std::vector<std::int64_t> k(n);
    for (std::int64_t i = 0; i < n; ++i) {
        a[size_t(i)] = u(rng) < 0.01 ? NaN : u(rng);
        b[size_t(i)] = u(rng);
        k[size_t(i)] = std::int64_t(u(rng) * 10);
    }
    const DataFrame df = DataFrame::fromColumns(
        {{Scalar("A"), ColumnInput(a)}, {Scalar("B"), ColumnInput(b)}, {Scalar("K"), ColumnInput(k)}});
    const ExprResult r1 = eval(df, "A * 2 + B");
    const ExprResult r2 = eval(df, "A > 0.5 and B < 0.2 or K in [3, 7]");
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
        const bool want = (x > 0.5 && y < 0.2) || k[size_t(i)] == 3 || k[size_t(i)] == 7;
        ASSERT_EQ(bool(v2[size_t(i)]), want) << i;
    }
    std::int64_t selected = 0;
    for (std::int64_t i = 0; i < n; ++i) selected += a[size_t(i)] > 0.5 && b[size_t(i)] < 0.2;
    const DataFrame q = query(df, "A > 0.5 and B < 0.2");
    EXPECT_EQ(q.rows(), selected);
    for (std::int64_t i = 0; i < q.rows(); ++i) ASSERT_GT(q.iat(i, 0).toDouble(), 0.5);

    // One parsed expression evaluated from several threads at once.
    const Expression e = Expression::parse("A * 2 + B");
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { ok[size_t(t)] = e.evaluate(df).column()->equals(*r1.column()); });
    for (auto &t : threads) t.join();
    EXPECT_EQ(ok, (std::vector<int>{1, 1, 1, 1}));
}

TEST(Expression, NamedColumnsAndArrays)
{
    const Expression e = Expression::parse("x * 2 + y");
    const ExprResult r = e.evaluate({{"x", Column::float64({1, 2})}, {"y", Column::float64({10, 20})}}, 2);
    expectValues(asDoubles(r.column()), {12, 24}, "columns");
    EXPECT_EQ(errorOf([&] { e.evaluate({{"x", Column::float64({1, 2})}, {"y", Column::float64({1})}}, 2); }).reason(),
              ExpressionError::Reason::Value);

    // Arrays keep float32, integer types are read as int64, shapes must agree.
    const NdArray x = NdArray::fromVector(std::vector<float>{1, 2, 3, 4}, {2, 2});
    const NdArray y = NdArray::fromVector(std::vector<std::int16_t>{1, 1, 2, 2}, {2, 2});
    const NdArray f = evaluate("x * 0.5", {{"x", x}});
    EXPECT_EQ(f.dtype(), velmora::DType::Float32);
    EXPECT_EQ(f.shape(), (NdArray::Shape{2, 2}));
    EXPECT_EQ(f.toDoubleVector(), (std::vector<double>{0.5, 1, 1.5, 2}));
    EXPECT_EQ(evaluate("y * 3", {{"y", y}}).dtype(), velmora::DType::Int64);
    EXPECT_EQ(evaluate("x + y", {{"x", x}, {"y", y}}).dtype(), velmora::DType::Float64);
    const NdArray m = evaluate("x > y", {{"x", x}, {"y", y}});
    EXPECT_EQ(m.dtype(), velmora::DType::Bool);
    EXPECT_EQ(m.toDoubleVector(), (std::vector<double>{0, 1, 1, 1}));
    const NdArray s = evaluate("2 * 3", {});
    EXPECT_EQ(s.ndim(), 0u);
    EXPECT_EQ(s.at(0), 6);
    const NdArray v = NdArray::fromVector(std::vector<double>{1, 2, 3});
    EXPECT_EQ(errorOf([&] { evaluate("x + v", {{"x", x}, {"v", v}}); }).reason(), ExpressionError::Reason::Value);
    EXPECT_EQ(errorOf([&] { evaluate("q + 1", {{"x", x}}); }).reason(), ExpressionError::Reason::Name);
    EXPECT_EQ(errorOf([&] { evaluate("'a'", {}); }).reason(), ExpressionError::Reason::Type);
}
