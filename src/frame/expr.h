#pragma once
// The expression engine: the language of pandas' DataFrame.eval/query and of
// numexpr.evaluate, as a closed grammar evaluated column-wise.
//
// What an expression may hold:
//  - names: column labels (or the names of the arrays given), `index` for a frame's row
//    labels, names in backticks (`my column`), the constants True, False, None, inf and
//    Inf;
//  - numbers (1, 2.5, 1e-3, 0x1f, 1_000) and texts in single or double quotes with
//    Python's escapes;
//  - arithmetic + - * / % ** (right-associative) and unary - +, with NumPy's type rules
//    (int64 * int64 stays int64, / always gives floats, float32 stays float32 against
//    plain numbers, integers to negative integer powers are refused, x % 0 is 0 for
//    integers and NaN for floats, the sign of % follows the divisor as in Python);
//  - comparisons < <= > >= == != of numbers with numbers, texts with texts and dates
//    with dates (a text compared with a date column is read as a date), chained as in
//    Python (1 < A < 3); a text or object column compares cell by cell with Python's
//    rules, where a missing cell is equal to nothing and ordered against nothing;
//  - membership: `A in [1, 2]`, `A not in ('x', 'y')`, `A in B` (the values of column B),
//    and `A == [1, 2]` / `A != [1, 2]` as pandas reads them;
//  - logic: and, or, not, and & | ~ with the precedence of and, or, not (pandas'
//    parser); operands must be truth values;
//  - parentheses and the fixed function table (expressionFunctions()): sin cos exp log
//    expm1 log1p sqrt sinh cosh tanh arcsin arccos arctan arccosh arcsinh arctanh abs
//    log10 floor ceil and arctan2(y, x); results are floats (float32 for a float32
//    argument);
//  - assignments `target = expression`, one statement per line (blank lines are
//    skipped); a text of several lines must assign on every line.
//
// Missing values are pandas': NaN spreads through arithmetic and functions, a missing
// cell fails every comparison but !=, and never matches in `in` unless the list holds
// a missing value itself.
//
// Nothing else exists: no attribute access, subscripts, calls of other names, local
// variables (@x), lambdas or statements. The engine reads only the columns or arrays it
// is given; it never runs code, reads files or reaches anything else. A text that is not
// an expression of this grammar, a name that is not there or operands the grammar does
// not combine raise ExpressionError, whose message says what went wrong and at which
// character; type and name faults are found before any value is computed.
//
// numexpr's dialect (ExprDialect::Numexpr, used by evaluate(expr, arrays)) differs: it
// has Python's precedence (comparisons bind looser than | & and the shifts << >> of
// integers); and, or, not, in and chained comparisons raise numexpr's TypeError; its
// function table is numexprFunctions() (adding tan, fmod, where, copy, ones_like, real,
// imag and the outermost reductions sum, prod, min, max; complex, conj and contains
// are refused); and its kinds rank bool < int < float32 < float64, where a plain integer
// is an int and a plain float a float64 (float32 * int64 stays float32), functions of
// integers give float64, and an integer % keeps the dividend's sign.
//
// An Expression is parsed once and can be evaluated many times, also from several
// threads at once. Long columns are evaluated in blocks spread over a few threads.
#include "core/errors.h"
#include "core/ndarray.h"
#include "frame/column.h"
#include "frame/series.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace velmora::frame {

class DataFrame;

class ExpressionError : public ValueError {
public:
    // Syntax: the text is no expression of the grammar; Name: a name or function that is
    // not there; Type: operands the grammar does not combine; Value: a value that cannot
    // be computed (an integer to a negative power, a literal too large, lengths that
    // differ, an assignment where none may be, ...).
    enum class Reason { Syntax, Name, Type, Value };

    // `position`: 0-based character offset of the fault in `expression`, -1 when the
    // fault concerns the expression as a whole. The message reads
    // "<what> at position <p> of '<expression>'", or "<what> in '<expression>'" for -1.
    ExpressionError(Reason reason, const QString &what, const QString &expression, qsizetype position);

    Reason reason() const noexcept { return reason_; }
    qsizetype position() const noexcept { return position_; }
    // The fault alone, without position and expression.
    const QString &fault() const noexcept { return fault_; }
    // Python's names of the kinds: "SyntaxError", "NameError", "TypeError", "ValueError".
    const char *kind() const noexcept override;

private:
    Reason reason_;
    qsizetype position_;
    QString fault_;
};

// One named input of an evaluation: a column of values.
struct ExprInput {
    QString name;
    ColumnPtr column;
};

// The value of an expression: a column, or one value when the expression reads no
// column or array.
class ExprResult {
public:
    ExprResult() = default;
    explicit ExprResult(ColumnPtr column) : column_(std::move(column)) {}
    explicit ExprResult(Scalar value) : scalar_(std::move(value)) {}

    bool isColumn() const { return bool(column_); }
    bool isScalar() const { return !column_; }
    const ColumnPtr &column() const { return column_; }
    const Scalar &scalar() const { return scalar_; }
    // The column, or the single value repeated n times in the type that holds it.
    ColumnPtr toColumn(std::int64_t n) const;

private:
    ColumnPtr column_;
    Scalar scalar_;
};

// Asteval: the curve-fit formulas (lmfit's ExpressionModel evaluates them with asteval
// over NumPy): pandas' grammar and types with a larger function table, pandas' with tan,
// fmod, where(c, a, b) and NumPy's log2 exp2 sign trunc rint round fabs sinc square
// reciprocal deg2rad radians rad2deg degrees isnan isinf isfinite signbit max(a, b, ...) min(a, b, ...) pow logical_and
// logical_or logical_not hypot copysign maximum minimum fmax fmin logaddexp power mod
// remainder clip; // as NumPy's floor_divide; and lmfit's elementary line shapes
// (gaussian, lorentzian, step, ..., also with named arguments such as sigma=s);
// `a if condition else b` as where(condition, a, b); and NumPy's reductions sum prod
// mean average std var median amax amin ptp nansum nanmax nanmin and len, each one
// number for the whole of its argument.
enum class ExprDialect { Pandas, Numexpr, Asteval };

class Expression {
public:
    // Parses the text; ExpressionError (Syntax) when it is not an expression of the
    // grammar, (Value) when it is empty.
    static Expression parse(const QString &text, ExprDialect dialect = ExprDialect::Pandas);

    const QString &text() const;
    // Statements (non-blank lines) and their assignment targets (empty text for a
    // statement that does not assign).
    int statementCount() const;
    bool isAssignment(int statement) const;
    QString target(int statement) const;
    // Names the expression reads, in order of first appearance (targets and function
    // names not included).
    QStringList names() const;

    // The value of a single statement that does not assign, over the given columns
    // (every column `rows` long). ExpressionError for an unknown name, operands the
    // grammar does not combine, columns of another length, an assignment or several
    // statements.
    ExprResult evaluate(const std::vector<ExprInput> &inputs, std::int64_t rows) const;
    // Over the columns of a frame: names are the text forms of the column labels (the
    // first column wins where labels repeat); `index` is the row labels unless a column
    // bears that name.
    ExprResult evaluate(const DataFrame &df) const;
    // numexpr's evaluate(expression, local_dict=arrays): the arrays are read where they
    // lie (float64 and float32 without a copy; integer types are read as int64, bool as
    // truth values) and must all have one shape, which the result takes; an expression
    // that reads no array gives a 0-d array. The result is float64, float32, int64 or
    // bool; an expression whose value is a text or a date raises ExpressionError (Type).
    NdArray evaluate(const std::vector<std::pair<QString, NdArray>> &arrays) const;

    // Runs every statement on the frame in order, each setting its target column (an
    // existing column is replaced where it stands, a new one appended); later statements
    // read the columns that earlier ones set. All or nothing: the frame changes only
    // when every statement succeeded. ExpressionError when a statement does not assign.
    void assign(DataFrame &df) const;

    // The parsed form (internal to the engine).
    struct Impl;

private:
    explicit Expression(std::shared_ptr<const Impl> d);
    std::shared_ptr<const Impl> d_;
};

// pandas' DataFrame.eval(expr, inplace=True): the statements assign into df (see
// Expression::assign); ExpressionError "Cannot operate inplace if there is no
// assignment" for an expression without one.
void eval(DataFrame &df, const QString &expr, Inplace);
// DataFrame.eval(expr) for a single statement without assignment: its value.
ExprResult eval(const DataFrame &df, const QString &expr);
// DataFrame.query(expr): the rows where the condition is true, with all columns and
// their row labels, in order. The condition must give one truth value per row.
DataFrame query(const DataFrame &df, const QString &expr);
// The rows query() keeps, as one truth value per row position (the same checks and
// errors): for a caller that must reach the rows themselves where labels repeat.
std::vector<std::uint8_t> queryMask(const DataFrame &df, const QString &expr);

// numexpr.evaluate(expr, local_dict=arrays), in numexpr's dialect.
NdArray evaluate(const QString &expr, const std::vector<std::pair<QString, NdArray>> &arrays);

// The comparison `column <op> value` cell by cell, by the rules of the language above;
// op is one of "<", "<=", ">", ">=", "==", "!=". A bool column; ExpressionError for an
// unknown operator (Syntax) or operands the language does not compare (Type).
ColumnPtr compare(const ColumnPtr &column, const QString &op, const Scalar &value);

// The names of the function table, in the order listed above.
QStringList expressionFunctions();
// numexpr's function table, in its order.
QStringList numexprFunctions();

} // namespace velmora::frame
