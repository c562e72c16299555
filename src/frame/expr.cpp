#include "frame/expr.h"

#include "core/errors.h"
#include "frame/dataframe.h"
#include "frame/datetime.h"
#include "frame/parallel.h"
#include "frame/stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

namespace velmora::frame {

// ---- errors and results ------------------------------------------------------------

ExpressionError::ExpressionError(Reason reason, const QString &what, const QString &expression, qsizetype position)
    : ValueError(position >= 0 ? QStringLiteral("%1 at position %2 of '%3'").arg(what, QString::number(position), expression)
                               : QStringLiteral("%1 in '%2'").arg(what, expression)),
      reason_(reason), position_(position), fault_(what)
{
}

const char *ExpressionError::kind() const noexcept
{
    switch (reason_) {
    case Reason::Syntax: return "SyntaxError";
    case Reason::Name: return "NameError";
    case Reason::Type: return "TypeError";
    case Reason::Value: return "ValueError";
    }
    return "ValueError";
}

ColumnPtr ExprResult::toColumn(std::int64_t n) const
{
    if (column_) return column_;
    return Column::full(n, scalar_);
}

// ---- syntax tree -------------------------------------------------------------------

namespace exprdetail {

enum class Op {
    Const, Name, List, Call,
    Add, Sub, Mul, Div, Mod, Pow,
    Lt, Le, Gt, Ge, Eq, Ne,
    And, Or, Not, Neg, Pos, In, NotIn,
    Shl, Shr,
    CMod,   // numexpr's %: integers keep the dividend's sign, floats give a - floor(a / b) * b
    NPow,   // numexpr's ** of integers: a negative exponent gives 1 / base in integers
    FloorDiv,   // // of the fit formulas' dialect, as NumPy's floor_divide
};

enum Fn {
    FSin, FCos, FExp, FLog, FExpm1, FLog1p, FSqrt, FSinh, FCosh, FTanh, FArcsin, FArccos, FArctan,
    FArccosh, FArcsinh, FArctanh, FAbs, FLog10, FFloor, FCeil, FArctan2,
    // numexpr's dialect only
    FTan, FFmod, FWhere, FCopy, FOnesLike, FReal, FImag, FComplex, FConj, FSum, FProd, FMin, FMax, FContains,
    // the fit formulas' dialect only (NumPy's functions as asteval offers them)
    FLog2, FExp2, FSign, FTrunc, FRint, FSinc, FHypot, FCopysign, FMaximum, FMinimum, FFmax, FFmin, FLogaddexp,
    // NumPy's reductions, one number from the values of an array (with FSum and FProd)
    FMean, FAverage, FStd, FVar, FMedian, FAmax, FAmin, FPtp, FNansum, FNanmax, FNanmin, FLen,
    FErf, FErfc,   // within line shapes only
    FPyMax, FPyMin,   // Python's max(a, b) and min(a, b), made from max(...) and min(...)
    FCount
};
constexpr int kPandasFunctionCount = FArctan2 + 1;
constexpr int kNumexprFunctionCount = FContains + 1;

const char *const kFunctionNames[FCount] = {
    "sin", "cos", "exp", "log", "expm1", "log1p", "sqrt", "sinh", "cosh", "tanh", "arcsin", "arccos", "arctan",
    "arccosh", "arcsinh", "arctanh", "abs", "log10", "floor", "ceil", "arctan2",
    "tan", "fmod", "where", "copy", "ones_like", "real", "imag", "complex", "conj", "sum", "prod", "min", "max", "contains",
    "log2", "exp2", "sign", "trunc", "rint", "sinc", "hypot", "copysign", "maximum", "minimum", "fmax", "fmin", "logaddexp",
    "mean", "average", "std", "var", "median", "amax", "amin", "ptp", "nansum", "nanmax", "nanmin", "len",
    "erf", "erfc", "max", "min",
};

// The fit formulas' function table: pandas' with tan, fmod, where and the functions
// after FContains, besides the names that stand for other forms (aliases and
// rewrites, see Parser::call).
bool isAstevalFunction(int fn)
{
    return fn < kPandasFunctionCount || fn == FTan || fn == FFmod || fn == FWhere || fn == FSum || fn == FProd
           || (fn > FContains && fn < FErf);
}

// The fit formulas' reductions: NumPy's functions that give one number for an array.
bool isAstevalReduction(int fn) { return fn == FSum || fn == FProd || (fn >= FMean && fn <= FLen); }

// lmfit's line shapes that the fit formulas offer (lmfit puts them in the formulas'
// table): their parameters after x, with their defaults; "form" takes a text.
struct LineShape {
    const char *name;
    std::vector<std::pair<const char *, double>> params;
};
const std::vector<LineShape> &lineShapes()
{
    static const std::vector<LineShape> table{
        {"gaussian", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}}},
        {"lorentzian", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}}},
        {"split_lorentzian", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"sigma_r", 1}}},
        {"moffat", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"beta", 1}}},
        {"pvoigt", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"fraction", 0.5}}},
        {"breit_wigner", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"q", 1}}},
        {"damped_oscillator", {{"amplitude", 1}, {"center", 1}, {"sigma", 0.1}}},
        {"logistic", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}}},
        {"exponential", {{"amplitude", 1}, {"decay", 1}}},
        {"powerlaw", {{"amplitude", 1}, {"exponent", 1}}},
        {"linear", {{"slope", 1}, {"intercept", 0}}},
        {"parabolic", {{"a", 0}, {"b", 0}, {"c", 0}}},
        {"sine", {{"amplitude", 1}, {"frequency", 1}, {"shift", 0}}},
        {"expsine", {{"amplitude", 1}, {"frequency", 1}, {"shift", 0}, {"decay", 0}}},
        {"step", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"form", 0}}},
        {"rectangle", {{"amplitude", 1}, {"center1", 0}, {"sigma1", 1}, {"center2", 1}, {"sigma2", 1}, {"form", 0}}},
        {"doniach", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"gamma", 0}}},
        {"skewed_gaussian", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"gamma", 0}}},
        {"expgaussian", {{"amplitude", 1}, {"center", 0}, {"sigma", 1}, {"gamma", 1}}},
    };
    return table;
}
const LineShape *lineShape(const QString &name)
{
    for (const LineShape &l : lineShapes())
        if (name == QLatin1String(l.name)) return &l;
    return nullptr;
}

// numexpr's function table in its own order.
const char *const kNumexprFunctionNames[] = {
    "copy", "ones_like", "sqrt", "sin", "cos", "tan", "arcsin", "arccos", "arctan", "sinh", "cosh", "tanh",
    "arcsinh", "arccosh", "arctanh", "fmod", "arctan2", "log", "log1p", "log10", "exp", "expm1", "abs", "ceil",
    "floor", "where", "real", "imag", "complex", "conj", "sum", "prod", "min", "max", "contains",
};

bool isReduction(int fn) { return fn == FSum || fn == FProd || fn == FMin || fn == FMax; }
bool isBinaryFunction(int fn)
{
    return fn == FArctan2 || fn == FFmod || fn == FHypot || fn == FCopysign || fn == FMaximum || fn == FMinimum
           || fn == FFmax || fn == FFmin || fn == FLogaddexp || fn == FPyMax || fn == FPyMin;
}

// numexpr raises this for and, or, not, chained comparisons and in.
const char kNumexprBoolOps[] =
    "You can't use Python's standard boolean operators in NumExpr expressions. You should use their bitwise "
    "counterparts instead: '&' instead of 'and', '|' instead of 'or', and '~' instead of 'not'.";

struct Node {
    Op op = Op::Const;
    qsizetype pos = 0;
    Scalar value;           // Const
    QString name;           // Name
    int fn = -1;            // Call
    std::vector<int> kids;
};

struct Statement {
    QString target;         // empty: no assignment
    qsizetype targetPos = -1;
    int root = -1;
};

} // namespace exprdetail

struct Expression::Impl {
    QString text;
    std::vector<exprdetail::Node> nodes;
    std::vector<exprdetail::Statement> statements;
    QStringList names;
    bool numexpr = false;
    bool asteval = false;
};

namespace {

using namespace exprdetail;
using i64 = std::int64_t;
using u64 = std::uint64_t;
using Reason = ExpressionError::Reason;

const char *opSymbol(Op op)
{
    switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Pow: return "**";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::And: return "and";
    case Op::Or: return "or";
    case Op::Not: return "not";
    case Op::Neg: return "-";
    case Op::Pos: return "+";
    case Op::In: return "in";
    case Op::NotIn: return "not in";
    case Op::Shl: return "<<";
    case Op::Shr: return ">>";
    case Op::CMod: return "%";
    case Op::NPow: return "**";
    case Op::FloorDiv: return "//";
    default: return "?";
    }
}

// ---- lexer -------------------------------------------------------------------------

struct Token {
    enum Kind { End, Number, Text, Name, Quoted, Punct } kind = End;
    QString text;
    qsizetype pos = 0;
    Scalar value;
};

class Lexer {
public:
    Lexer(const QString &all, qsizetype begin, qsizetype end) : s_(all), i_(begin), end_(end) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        while (true) {
            while (i_ < end_ && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\r' || s_[i_] == u'\f')) ++i_;
            if (i_ >= end_) break;
            out.push_back(next());
        }
        Token e;
        e.kind = Token::End;
        e.pos = end_;
        out.push_back(e);
        return out;
    }

private:
    [[noreturn]] void fail(const QString &what, qsizetype pos) const
    {
        throw ExpressionError(Reason::Syntax, what, s_, pos);
    }

    static bool nameStart(QChar c) { return c == u'_' || c.isLetter(); }
    static bool nameChar(QChar c) { return c == u'_' || c.isLetterOrNumber() || c.isMark(); }

    Token next()
    {
        const qsizetype start = i_;
        const QChar c = s_[i_];
        if (c.isDigit() || (c == u'.' && i_ + 1 < end_ && s_[i_ + 1].isDigit())) return number();
        if (c == u'\'' || c == u'"') return text(false);
        if (nameStart(c)) {
            qsizetype j = i_;
            while (j < end_ && nameChar(s_[j])) ++j;
            const QString word = s_.mid(i_, j - i_);
            if (j < end_ && (s_[j] == u'\'' || s_[j] == u'"') && word.size() <= 2) {
                const QString lower = word.toLower();
                if (lower == u"r" || lower == u"u") {
                    i_ = j;
                    Token t = text(lower == u"r");
                    t.pos = start;
                    return t;
                }
                if (lower.contains(u'b')) fail(QStringLiteral("byte strings are not supported"), start);
                if (lower.contains(u'f')) fail(QStringLiteral("formatted strings are not supported"), start);
            }
            i_ = j;
            Token t;
            t.kind = Token::Name;
            t.text = word;
            t.pos = start;
            return t;
        }
        if (c == u'`') {
            const qsizetype close = s_.indexOf(u'`', i_ + 1);
            if (close < 0 || close >= end_) fail(QStringLiteral("unterminated name in backticks"), start);
            if (close == i_ + 1) fail(QStringLiteral("empty name in backticks"), start);
            Token t;
            t.kind = Token::Quoted;
            t.text = s_.mid(i_ + 1, close - i_ - 1);
            t.pos = start;
            i_ = close + 1;
            return t;
        }
        static const char *const two[] = {"**", "//", "==", "!=", "<=", ">=", "<<", ">>", "<>"};
        if (i_ + 1 < end_) {
            const QString pair = s_.mid(i_, 2);
            for (const char *p : two) {
                if (pair == QLatin1String(p)) {
                    i_ += 2;
                    Token t;
                    t.kind = Token::Punct;
                    t.text = pair;
                    t.pos = start;
                    return t;
                }
            }
        }
        static const QString single = QStringLiteral("+-*/%<>=&|~^()[],.@:;{}");
        if (single.contains(c)) {
            ++i_;
            Token t;
            t.kind = Token::Punct;
            t.text = QString(c);
            t.pos = start;
            return t;
        }
        fail(QStringLiteral("invalid character '%1'").arg(c), start);
    }

    // Digits of one base with single underscores between them.
    QString digits(int base, const char *what)
    {
        QString out;
        bool lastDigit = false;
        while (i_ < end_) {
            const QChar c = s_[i_];
            if (c == u'_') {
                if (!lastDigit) fail(QStringLiteral("invalid %1 literal").arg(QLatin1String(what)), i_);
                lastDigit = false;
                ++i_;
                continue;
            }
            const int d = c.isDigit() ? c.digitValue()
                          : (c.toLower() >= u'a' && c.toLower() <= u'f') ? 10 + (c.toLower().unicode() - u'a')
                                                                         : 99;
            if (d >= base) break;
            out += c;
            lastDigit = true;
            ++i_;
        }
        if (!out.isEmpty() && !lastDigit) fail(QStringLiteral("invalid %1 literal").arg(QLatin1String(what)), i_ - 1);
        return out;
    }

    Token number()
    {
        const qsizetype start = i_;
        Token t;
        t.kind = Token::Number;
        t.pos = start;
        auto finish = [&] {
            if (i_ < end_ && (s_[i_] == u'j' || s_[i_] == u'J')) fail(QStringLiteral("complex numbers are not supported"), start);
            if (i_ < end_ && nameChar(s_[i_])) fail(QStringLiteral("invalid number literal"), start);
            t.text = s_.mid(start, i_ - start);
        };
        if (s_[i_] == u'0' && i_ + 1 < end_) {
            const QChar p = s_[i_ + 1].toLower();
            const int base = p == u'x' ? 16 : p == u'o' ? 8 : p == u'b' ? 2 : 0;
            if (base) {
                i_ += 2;
                if (i_ < end_ && s_[i_] == u'_') ++i_;
                const QString d = digits(base, base == 16 ? "hexadecimal" : base == 8 ? "octal" : "binary");
                if (d.isEmpty()) fail(QStringLiteral("invalid number literal"), start);
                bool ok = false;
                const qulonglong v = d.toULongLong(&ok, base);
                if (!ok || v > qulonglong(std::numeric_limits<i64>::max()))
                    throw ExpressionError(Reason::Value, QStringLiteral("integer literal too large"), s_, start);
                finish();
                t.value = Scalar(i64(v));
                return t;
            }
        }
        QString mant = digits(10, "decimal");
        bool isFloat = false;
        if (i_ < end_ && s_[i_] == u'.') {
            isFloat = true;
            ++i_;
            mant += u'.';
            mant += digits(10, "decimal");
        }
        if (i_ < end_ && (s_[i_] == u'e' || s_[i_] == u'E')) {
            qsizetype j = i_ + 1;
            QString exp = QStringLiteral("e");
            if (j < end_ && (s_[j] == u'+' || s_[j] == u'-')) exp += s_[j++];
            if (j < end_ && s_[j].isDigit()) {
                i_ = j;
                exp += digits(10, "decimal");
                mant += exp;
                isFloat = true;
            }
        }
        finish();
        if (isFloat) {
            bool ok = false;
            const double d = mant.toDouble(&ok);
            if (!ok && !std::isinf(d)) fail(QStringLiteral("invalid number literal"), start);
            t.value = Scalar(d);
        } else {
            if (mant.size() > 1 && mant[0] == u'0' && mant.count(u'0') != mant.size())
                fail(QStringLiteral("leading zeros in decimal integer literals are not permitted"), start);
            bool ok = false;
            const qlonglong v = mant.toLongLong(&ok);
            if (!ok) throw ExpressionError(Reason::Value, QStringLiteral("integer literal too large"), s_, start);
            t.value = Scalar(i64(v));
        }
        return t;
    }

    Token text(bool raw)
    {
        const qsizetype start = i_;
        const QChar q = s_[i_];
        const bool triple = i_ + 2 < end_ && s_[i_ + 1] == q && s_[i_ + 2] == q;
        i_ += triple ? 3 : 1;
        QString out;
        while (true) {
            if (i_ >= end_) fail(QStringLiteral("unterminated string literal"), start);
            const QChar c = s_[i_];
            if (c == q && (!triple || (i_ + 2 < end_ && s_[i_ + 1] == q && s_[i_ + 2] == q))) {
                i_ += triple ? 3 : 1;
                break;
            }
            if (c == u'\\' && i_ + 1 < end_) {
                const QChar e = s_[i_ + 1];
                if (raw) {
                    out += c;
                    out += e;
                    i_ += 2;
                    continue;
                }
                i_ += 2;
                switch (e.unicode()) {
                case '\\': out += u'\\'; break;
                case '\'': out += u'\''; break;
                case '"': out += u'"'; break;
                case 'n': out += u'\n'; break;
                case 't': out += u'\t'; break;
                case 'r': out += u'\r'; break;
                case 'a': out += u'\a'; break;
                case 'b': out += u'\b'; break;
                case 'f': out += u'\f'; break;
                case 'v': out += u'\v'; break;
                case 'x': case 'u': case 'U': {
                    const int len = e == u'x' ? 2 : e == u'u' ? 4 : 8;
                    if (i_ + len > end_) fail(QStringLiteral("truncated \\%1 escape").arg(e), i_ - 2);
                    bool ok = false;
                    const uint code = s_.mid(i_, len).toUInt(&ok, 16);
                    if (!ok || code > 0x10FFFF) fail(QStringLiteral("invalid \\%1 escape").arg(e), i_ - 2);
                    const char32_t cp = char32_t(code);
                    out += QString::fromUcs4(&cp, 1);
                    i_ += len;
                    break;
                }
                default:
                    if (e >= u'0' && e <= u'7') {
                        uint code = uint(e.unicode() - u'0');
                        for (int k = 0; k < 2 && i_ < end_ && s_[i_] >= u'0' && s_[i_] <= u'7'; ++k, ++i_)
                            code = code * 8 + uint(s_[i_].unicode() - u'0');
                        out += QChar(char16_t(code));
                    } else {
                        out += u'\\';   // an unknown escape keeps its backslash
                        out += e;
                    }
                }
                continue;
            }
            out += c;
            ++i_;
        }
        Token t;
        t.kind = Token::Text;
        t.pos = start;
        t.value = Scalar(out);
        t.text = s_.mid(start, i_ - start);
        return t;
    }

    const QString &s_;
    qsizetype i_;
    qsizetype end_;
};

// ---- parser ------------------------------------------------------------------------

bool isPythonKeyword(const QString &w)
{
    static const QStringList kw{"if", "else", "elif", "lambda", "for", "while", "def", "class", "import", "from",
                                "return", "yield", "with", "as", "pass", "del", "global", "nonlocal", "assert",
                                "raise", "try", "except", "finally", "break", "continue", "async", "await"};
    return kw.contains(w);
}

class Parser {
public:
    Parser(const QString &text, std::vector<Token> toks, std::vector<Node> &nodes, QStringList &names, bool numexpr,
           bool asteval)
        : text_(text), toks_(std::move(toks)), nodes_(nodes), names_(names), numexpr_(numexpr), asteval_(asteval)
    {
    }

    Statement statement()
    {
        Statement st;
        if ((tok().kind == Token::Name || tok().kind == Token::Quoted) && isPunct(tok(1), "=")) {
            const Token &t = tok();
            if (t.kind == Token::Name && isReservedWord(t.text))
                fail(Reason::Syntax, QStringLiteral("cannot assign to %1").arg(t.text), t.pos);
            st.target = t.text;
            st.targetPos = t.pos;
            i_ += 2;
        }
        st.root = expr();
        if (isPunct(tok(), "="))
            fail(Reason::Syntax,
                 st.target.isEmpty() ? QStringLiteral("cannot assign to an expression (use == to compare)")
                                     : QStringLiteral("can only assign a single expression"),
                 tok().pos);
        if (tok().kind != Token::End) unexpected(tok());
        return st;
    }

private:
    [[noreturn]] void fail(Reason r, const QString &what, qsizetype pos) const { throw ExpressionError(r, what, text_, pos); }

    const Token &tok(int ahead = 0) const
    {
        const size_t k = std::min(i_ + size_t(ahead), toks_.size() - 1);
        return toks_[k];
    }
    static bool isPunct(const Token &t, const char *p) { return t.kind == Token::Punct && t.text == QLatin1String(p); }
    static bool isWord(const Token &t, const char *w) { return t.kind == Token::Name && t.text == QLatin1String(w); }
    static bool isReservedWord(const QString &w)
    {
        return w == u"and" || w == u"or" || w == u"not" || w == u"in" || w == u"is" || w == u"True" || w == u"False"
               || w == u"None" || isPythonKeyword(w);
    }

    [[noreturn]] void unexpected(const Token &t) const
    {
        if (t.kind == Token::End) fail(Reason::Syntax, QStringLiteral("unexpected end of expression"), t.pos);
        if (t.kind == Token::Punct) {
            static const QStringList unsupported{"//", "^", "<<", ">>", "@", "<>"};
            // ^ is no power here (as in Python): the message says which operator is.
            if (t.text == u"^") fail(Reason::Syntax, QStringLiteral("the operator '^' is not supported (** raises to a power)"), t.pos);
            if (unsupported.contains(t.text))
                fail(Reason::Syntax, QStringLiteral("the operator '%1' is not supported").arg(t.text), t.pos);
            if (t.text == u".") fail(Reason::Syntax, QStringLiteral("attribute access is not supported"), t.pos);
            if (t.text == u";") fail(Reason::Syntax, QStringLiteral("only one statement per line is allowed"), t.pos);
            if (t.text == u",") fail(Reason::Syntax, QStringLiteral("unexpected ','; lists and tuples only stand on the right of in, == or !="), t.pos);
        }
        if (t.kind == Token::Name && isPythonKeyword(t.text))
            fail(Reason::Syntax, QStringLiteral("'%1' is not supported").arg(t.text), t.pos);
        fail(Reason::Syntax, QStringLiteral("unexpected '%1'").arg(t.text), t.pos);
    }

    void expectPunct(const char *p)
    {
        if (!isPunct(tok(), p)) {
            if (tok().kind == Token::End)
                fail(Reason::Syntax, QStringLiteral("'%1' expected before the end of the expression").arg(QLatin1String(p)), tok().pos);
            unexpected(tok());
        }
        ++i_;
    }

    int add(Node n)
    {
        nodes_.push_back(std::move(n));
        return int(nodes_.size() - 1);
    }
    int binary(Op op, qsizetype pos, int a, int b)
    {
        Node n;
        n.op = op;
        n.pos = pos;
        n.kids = {a, b};
        return add(std::move(n));
    }

    // Nesting (parentheses, lists, calls, unary operators) is limited, as Python limits
    // it, so that no text can exhaust the stack.
    static constexpr int kMaxNesting = 200;
    struct Nest {
        Nest(Parser &p, qsizetype pos) : p_(p)
        {
            if (++p_.depth_ > kMaxNesting)
                p_.fail(Reason::Syntax, QStringLiteral("the expression is nested too deeply"), pos);
        }
        ~Nest() { --p_.depth_; }
        Parser &p_;
    };

    int expr()
    {
        Nest nest(*this, tok().pos);
        if (numexpr_) {
            const int r = numexprTest();
            if (isWord(tok(), "and") || isWord(tok(), "or")) boolOps(tok().pos);
            return r;
        }
        const qsizetype namesBefore = names_.size();
        const int value = orExpr();
        if (asteval_ && isWord(tok(), "if")) {
            // The fit formulas' `a if condition else b`, Python's conditional expression,
            // taken as where(condition, a, b): the same value for a plain condition, and
            // element by element for an array.
            const qsizetype pos = tok().pos;
            ++i_;
            const int condition = orExpr();
            if (!isWord(tok(), "else")) {
                if (tok().kind == Token::End) fail(Reason::Syntax, QStringLiteral("'else' expected before the end of the expression"), tok().pos);
                unexpected(tok());
            }
            ++i_;
            // lmfit lists a formula's names as Python's syntax tree holds them: the
            // condition's before the value's.
            QStringList conditionNames;
            subtreeNames(condition, conditionNames);
            QStringList reordered = names_.mid(0, namesBefore);
            for (const QString &n : conditionNames)
                if (!reordered.contains(n)) reordered << n;
            for (const QString &n : names_.mid(namesBefore))
                if (!reordered.contains(n)) reordered << n;
            names_ = reordered;
            Node w;
            w.op = Op::Call;
            w.pos = pos;
            w.fn = FWhere;
            w.name = QStringLiteral("where");
            w.kids = {condition, value, expr()};
            return add(std::move(w));
        }
        return value;
    }

    [[noreturn]] void boolOps(qsizetype pos) const { fail(Reason::Type, QLatin1String(kNumexprBoolOps), pos); }

    // The names a subtree reads, in the order of the text.
    void subtreeNames(int root, QStringList &out) const
    {
        std::vector<int> stack{root};
        std::unordered_set<int> seen;   // a node read at two places is looked at once
        while (!stack.empty()) {
            const int id = stack.back();
            stack.pop_back();
            if (!seen.insert(id).second) continue;
            const Node &n = nodes_[size_t(id)];
            if (n.op == Op::Name && !out.contains(n.name)) out << n.name;
            for (auto k = n.kids.rbegin(); k != n.kids.rend(); ++k) stack.push_back(*k);
        }
    }

    // numexpr's dialect: Python's own precedence (not, comparisons, |, &, shifts,
    // arithmetic), where and, or, not, in and chained comparisons are refused.
    int numexprTest()
    {
        if (isWord(tok(), "not")) boolOps(tok().pos);
        const int left = bitOr();
        const Token &t = tok();
        Op op;
        if (isPunct(t, "<")) op = Op::Lt;
        else if (isPunct(t, "<=")) op = Op::Le;
        else if (isPunct(t, ">")) op = Op::Gt;
        else if (isPunct(t, ">=")) op = Op::Ge;
        else if (isPunct(t, "==")) op = Op::Eq;
        else if (isPunct(t, "!=")) op = Op::Ne;
        else if (isWord(t, "in") || (isWord(t, "not") && isWord(tok(1), "in"))) boolOps(t.pos);
        else if (isWord(t, "is")) fail(Reason::Syntax, QStringLiteral("'is' comparisons are not supported"), t.pos);
        else return left;
        const qsizetype pos = t.pos;
        ++i_;
        const int right = bitOr();
        const Token &u = tok();
        if (isPunct(u, "<") || isPunct(u, "<=") || isPunct(u, ">") || isPunct(u, ">=") || isPunct(u, "==")
            || isPunct(u, "!=") || isWord(u, "in") || isWord(u, "not") || isWord(u, "is"))
            boolOps(u.pos);
        return binary(op, pos, left, right);
    }

    int bitOr()
    {
        int left = bitAnd();
        while (isPunct(tok(), "|")) {
            const qsizetype pos = tok().pos;
            ++i_;
            left = binary(Op::Or, pos, left, bitAnd());
        }
        return left;
    }

    int bitAnd()
    {
        int left = shift();
        while (isPunct(tok(), "&")) {
            const qsizetype pos = tok().pos;
            ++i_;
            left = binary(Op::And, pos, left, shift());
        }
        return left;
    }

    int shift()
    {
        int left = arith();
        while (isPunct(tok(), "<<") || isPunct(tok(), ">>")) {
            const Op op = isPunct(tok(), "<<") ? Op::Shl : Op::Shr;
            const qsizetype pos = tok().pos;
            ++i_;
            left = binary(op, pos, left, arith());
        }
        return left;
    }

    int orExpr()
    {
        int left = andExpr();
        while (isWord(tok(), "or") || isPunct(tok(), "|")) {
            const qsizetype pos = tok().pos;
            ++i_;
            left = binary(Op::Or, pos, left, andExpr());
        }
        return left;
    }

    int andExpr()
    {
        int left = notExpr();
        while (isWord(tok(), "and") || isPunct(tok(), "&")) {
            const qsizetype pos = tok().pos;
            ++i_;
            left = binary(Op::And, pos, left, notExpr());
        }
        return left;
    }

    int notExpr()
    {
        if (isWord(tok(), "not")) {
            Nest nest(*this, tok().pos);
            Node n;
            n.op = Op::Not;
            n.pos = tok().pos;
            ++i_;
            n.kids = {notExpr()};
            return add(std::move(n));
        }
        return comparison();
    }

    int comparison()
    {
        std::vector<int> operands{arith()};
        std::vector<std::pair<Op, qsizetype>> ops;
        while (true) {
            const Token &t = tok();
            Op op;
            if (isPunct(t, "<")) op = Op::Lt;
            else if (isPunct(t, "<=")) op = Op::Le;
            else if (isPunct(t, ">")) op = Op::Gt;
            else if (isPunct(t, ">=")) op = Op::Ge;
            else if (isPunct(t, "==")) op = Op::Eq;
            else if (isPunct(t, "!=")) op = Op::Ne;
            else if (isWord(t, "in")) op = Op::In;
            else if (isWord(t, "not") && isWord(tok(1), "in")) op = Op::NotIn;
            else if (isWord(t, "is")) fail(Reason::Syntax, QStringLiteral("'is' comparisons are not supported"), t.pos);
            else break;
            ops.emplace_back(op, t.pos);
            i_ += op == Op::NotIn ? 2 : 1;
            operands.push_back(arith());
        }
        if (ops.empty()) return operands[0];
        int result = -1;
        for (size_t k = 0; k < ops.size(); ++k) {
            const int cmp = binary(ops[k].first, ops[k].second, operands[k], operands[k + 1]);
            result = result < 0 ? cmp : binary(Op::And, ops[k].second, result, cmp);
        }
        return result;
    }

    int arith()
    {
        int left = term();
        while (isPunct(tok(), "+") || isPunct(tok(), "-")) {
            const Op op = isPunct(tok(), "+") ? Op::Add : Op::Sub;
            const qsizetype pos = tok().pos;
            ++i_;
            left = binary(op, pos, left, term());
        }
        return left;
    }

    int term()
    {
        int left = factor();
        while (true) {
            const Token &t = tok();
            Op op;
            if (isPunct(t, "*")) op = Op::Mul;
            else if (isPunct(t, "/")) op = Op::Div;
            else if (isPunct(t, "%")) op = Op::Mod;
            else if (isPunct(t, "//") && asteval_) op = Op::FloorDiv;
            else if (isPunct(t, "//") || isPunct(t, "@")) unexpected(t);
            else break;
            const qsizetype pos = t.pos;
            ++i_;
            left = binary(op, pos, left, factor());
        }
        return left;
    }

    int factor()
    {
        const Token &t = tok();
        if (isPunct(t, "-") || isPunct(t, "+") || isPunct(t, "~")) {
            Nest nest(*this, t.pos);
            Node n;
            n.op = isPunct(t, "-") ? Op::Neg : isPunct(t, "+") ? Op::Pos : Op::Not;
            n.pos = t.pos;
            ++i_;
            n.kids = {factor()};
            return add(std::move(n));
        }
        return power();
    }

    int power()
    {
        const int base = atomExpr();
        if (isPunct(tok(), "**")) {
            const qsizetype pos = tok().pos;
            Nest nest(*this, pos);
            ++i_;
            return binary(Op::Pow, pos, base, factor());
        }
        return base;
    }

    int atomExpr()
    {
        const Token first = tok();
        const int a = atom();
        while (true) {
            const Token &t = tok();
            if (isPunct(t, "(")) {
                if (first.kind != Token::Name || nodes_[size_t(a)].op != Op::Name)
                    fail(Reason::Syntax, QStringLiteral("only the functions of the function table can be called"), t.pos);
                return call(first);
            }
            if (isPunct(t, ".")) fail(Reason::Syntax, QStringLiteral("attribute access is not supported"), t.pos);
            if (isPunct(t, "[")) fail(Reason::Syntax, QStringLiteral("subscripts are not supported"), t.pos);
            return a;
        }
    }

    int call(const Token &name)
    {
        // The name node made by atom() is not a variable read: drop it from the names.
        nodes_.pop_back();
        if (!namesSeen_ && !names_.isEmpty() && names_.last() == name.text) names_.removeLast();
        // The fit formulas' names that stand for another function or another form.
        static const QStringList kAstevalForms{"fabs", "round", "power", "mod", "remainder", "square", "reciprocal",
                                               "deg2rad", "radians", "rad2deg", "degrees", "isnan", "isinf",
                                               "isfinite", "signbit", "max", "min", "pow", "logical_and", "logical_or", "logical_not", "clip"};
        if (asteval_)
            if (const LineShape *shape = lineShape(name.text)) return lineShapeCall(name, *shape);
        const bool form = asteval_ && kAstevalForms.contains(name.text);
        int fn = -1;
        if (name.text == u"fabs" && form) fn = FAbs;
        else if (name.text == u"round" && form) fn = FRint;
        for (int k = 0; k < (numexpr_ ? kNumexprFunctionCount : asteval_ ? int(FCount) : kPandasFunctionCount) && fn < 0; ++k)
            if (name.text == QLatin1String(kFunctionNames[k]) && (!asteval_ || isAstevalFunction(k))) fn = k;
        if (fn < 0 && !form) fail(Reason::Name, QStringLiteral("\"%1\" is not a supported function").arg(name.text), name.pos);
        ++i_;   // '('
        Node n;
        n.op = Op::Call;
        n.pos = name.pos;
        n.fn = fn;
        n.name = name.text;
        if (!isPunct(tok(), ")")) {
            while (true) {
                n.kids.push_back(expr());
                if (isPunct(tok(), ",")) {
                    ++i_;
                    if (isPunct(tok(), ")")) break;
                    continue;
                }
                break;
            }
        }
        expectPunct(")");
        static const QStringList kBinaryForms{"power", "mod", "remainder", "logical_and", "logical_or"};
        size_t want = isBinaryFunction(fn) || fn == FComplex || fn == FContains ? 2 : fn == FWhere ? 3 : 1;
        if (form) want = name.text == u"clip" ? 3 : kBinaryForms.contains(name.text) || name.text == u"pow" ? 2 : 1;
        if (form && (name.text == u"max" || name.text == u"min")) {
            if (n.kids.size() < 2)
                fail(Reason::Type,
                     QStringLiteral("%1() of one argument (over the values of an array) is not supported; %1(a, b, ...) "
                                    "compares values").arg(name.text),
                     name.pos);
            want = n.kids.size();
        }
        if (numexpr_ && isReduction(fn) && n.kids.size() == 2) want = 2;   // sum(x, axis)
        if (n.kids.size() != want)
            fail(Reason::Type,
                 QStringLiteral("%1() takes %2 argument%3 (%4 given)")
                     .arg(name.text).arg(want).arg(want == 1 ? "" : "s").arg(n.kids.size()),
                 name.pos);
        if (form && n.fn < 0) return rewrite(n);
        return add(std::move(n));
    }

    // A line shape of lmfit: its arguments (x first, then positional or named ones, the
    // others taking their defaults) built into its formula, written as lmfit computes it
    // (max(tiny, v) as fmax, so that a NaN gives tiny as Python's max does).
    int lineShapeCall(const Token &name, const LineShape &shape)
    {
        ++i_;   // '('
        const QString &f = name.text;
        const qsizetype pos = name.pos;
        const size_t np = shape.params.size() + 1;
        std::vector<int> args(np, -1);
        QString formText = QStringLiteral("linear");
        size_t positional = 0;
        bool named = false;
        while (!isPunct(tok(), ")")) {
            size_t slot = positional;
            if (tok().kind == Token::Name && isPunct(tok(1), "=")) {
                slot = np;
                for (size_t k = 0; k + 1 < np; ++k)
                    if (tok().text == QLatin1String(shape.params[k].first)) slot = k + 1;
                if (slot == np)
                    fail(Reason::Type, QStringLiteral("%1() got an unexpected keyword argument '%2'").arg(f, tok().text), tok().pos);
                if (args[slot] >= 0 || (slot == np - 1 && QLatin1String(shape.params.back().first) == u"form" && formText != u"linear"))
                    fail(Reason::Type, QStringLiteral("%1() got multiple values for argument '%2'").arg(f, tok().text), tok().pos);
                named = true;
                i_ += 2;
            } else {
                if (named) fail(Reason::Syntax, QStringLiteral("positional argument follows keyword argument"), tok().pos);
                if (slot >= np)
                    fail(Reason::Type, QStringLiteral("%1() takes %2 arguments at most").arg(f).arg(np), pos);
                ++positional;
            }
            if (slot == np - 1 && QLatin1String(shape.params.back().first) == u"form") {
                // The form is a text: the formula depends on it.
                const Token &t = tok();
                if (t.kind != Token::Text)
                    fail(Reason::Type, QStringLiteral("%1(): form must be a text such as 'linear'").arg(f), t.pos);
                formText = t.value.toText();
                ++i_;
                args[slot] = -2;
            } else {
                args[slot] = expr();
            }
            if (!isPunct(tok(), ",")) break;
            ++i_;
        }
        expectPunct(")");
        if (args[0] < 0) fail(Reason::Type, QStringLiteral("%1() needs x, its first argument").arg(f), pos);
        for (size_t k = 1; k < np; ++k)
            if (args[k] == -1) args[k] = constNode(shape.params[k - 1].second, pos);

        auto C = [&](double v) { return constNode(v, pos); };
        auto B = [&](Op op, int a, int b) { return binary(op, pos, a, b); };
        auto F = [&](int fn, std::vector<int> kids) { return callNode(fn, pos, std::move(kids)); };
        auto neg = [&](int a) {
            Node c;
            c.op = Op::Neg;
            c.pos = pos;
            c.kids = {a};
            return add(std::move(c));
        };
        const double tiny = 1.0e-15, s2pi = std::sqrt(2 * M_PI), s2 = std::sqrt(2.0);
        auto atLeastTiny = [&](int v) { return F(FFmax, {C(tiny), v}); };
        auto gaussian = [&](int x, int amp, int cen, int sig) {
            return B(Op::Mul, B(Op::Div, amp, atLeastTiny(B(Op::Mul, C(s2pi), sig))),
                     F(FExp, {B(Op::Div, neg(B(Op::Pow, B(Op::Sub, B(Op::Mul, C(1.0), x), cen), C(2))),
                                atLeastTiny(B(Op::Mul, C(2), B(Op::Pow, sig, C(2)))))}));
        };
        auto lorentzian = [&](int x, int amp, int cen, int sig) {
            return B(Op::Div,
                     B(Op::Div, amp, B(Op::Add, C(1), B(Op::Pow, B(Op::Div, B(Op::Sub, B(Op::Mul, C(1.0), x), cen), atLeastTiny(sig)), C(2)))),
                     atLeastTiny(B(Op::Mul, C(M_PI), sig)));
        };
        const std::vector<int> &a = args;
        const int x = a[0];
        if (f == u"gaussian") return gaussian(x, a[1], a[2], a[3]);
        if (f == u"lorentzian") return lorentzian(x, a[1], a[2], a[3]);
        if (f == u"split_lorentzian") {
            const int sl = atLeastTiny(a[3]), r = atLeastTiny(a[4]);
            const int ss = B(Op::Mul, sl, sl), rr = B(Op::Mul, r, r);
            const int xc2 = B(Op::Pow, B(Op::Sub, x, a[2]), C(2));
            const int amp = B(Op::Div, B(Op::Mul, C(2), a[1]), B(Op::Mul, C(M_PI), B(Op::Add, sl, r)));
            return B(Op::Mul, amp, B(Op::Add, B(Op::Div, B(Op::Mul, ss, B(Op::Lt, x, a[2])), B(Op::Add, ss, xc2)),
                                     B(Op::Div, B(Op::Mul, rr, B(Op::Ge, x, a[2])), B(Op::Add, rr, xc2))));
        }
        if (f == u"moffat")
            return B(Op::Div, a[1], B(Op::Pow, B(Op::Add, B(Op::Pow, B(Op::Div, B(Op::Sub, x, a[2]), atLeastTiny(a[3])), C(2)), C(1)), a[4]));
        if (f == u"pvoigt") {
            const int sigmaG = B(Op::Div, a[3], C(std::sqrt(2 * std::log(2.0))));
            return B(Op::Add, B(Op::Mul, B(Op::Sub, C(1), a[4]), gaussian(x, a[1], a[2], sigmaG)),
                     B(Op::Mul, a[4], lorentzian(x, a[1], a[2], a[3])));
        }
        if (f == u"breit_wigner") {
            const int gam = B(Op::Div, a[3], C(2.0));
            return B(Op::Div, B(Op::Mul, a[1], B(Op::Pow, B(Op::Sub, B(Op::Add, B(Op::Mul, a[4], gam), x), a[2]), C(2))),
                     B(Op::Add, B(Op::Mul, gam, gam), B(Op::Pow, B(Op::Sub, x, a[2]), C(2))));
        }
        if (f == u"damped_oscillator") {
            const int c = atLeastTiny(F(FAbs, {a[2]}));
            return B(Op::Div, a[1], F(FSqrt, {B(Op::Add, B(Op::Pow, B(Op::Sub, C(1.0), B(Op::Pow, B(Op::Div, x, c), C(2))), C(2)),
                                               B(Op::Pow, B(Op::Div, B(Op::Mul, B(Op::Mul, C(2), a[3]), x), c), C(2)))}));
        }
        if (f == u"logistic")
            return B(Op::Mul, a[1], B(Op::Sub, C(1.0), B(Op::Div, C(1.0), B(Op::Add, C(1.0), F(FExp, {B(Op::Div, B(Op::Sub, x, a[2]), atLeastTiny(a[3]))})))));
        if (f == u"exponential") {
            const int decay = F(FCopysign, {atLeastTiny(F(FAbs, {a[2]})), a[2]});
            return B(Op::Mul, a[1], F(FExp, {B(Op::Div, neg(x), decay)}));
        }
        if (f == u"powerlaw") return B(Op::Mul, a[1], B(Op::Pow, x, a[2]));
        if (f == u"linear") return B(Op::Add, B(Op::Mul, a[1], x), a[2]);
        if (f == u"parabolic") return B(Op::Add, B(Op::Add, B(Op::Mul, a[1], B(Op::Pow, x, C(2))), B(Op::Mul, a[2], x)), a[3]);
        if (f == u"sine") return B(Op::Mul, a[1], F(FSin, {B(Op::Add, B(Op::Mul, x, a[2]), a[3])}));
        if (f == u"expsine")
            return B(Op::Mul, B(Op::Mul, a[1], F(FSin, {B(Op::Add, B(Op::Mul, x, a[2]), a[3])})), F(FExp, {B(Op::Mul, neg(x), a[4])}));
        if (f == u"step" || f == u"rectangle") {
            static const QStringList forms{"linear", "atan", "arctan", "logistic", "erf"};
            if (!forms.contains(formText))
                fail(Reason::Value,
                     QStringLiteral("Invalid value ('%1') for argument 'form'; should be one of 'erf', 'logistic', 'atan', "
                                    "'arctan', or 'linear'.").arg(formText),
                     pos);
            const bool atan = formText == u"atan" || formText == u"arctan";
            int out;
            if (f == u"step") {
                const int arg = B(Op::Div, B(Op::Sub, x, a[2]), atLeastTiny(a[3]));
                if (formText == u"erf") out = B(Op::Mul, C(0.5), B(Op::Add, C(1), F(FErf, {arg})));
                else if (formText == u"logistic") out = B(Op::Sub, C(1.0), B(Op::Div, C(1.0), B(Op::Add, C(1.0), F(FExp, {arg}))));
                else if (atan) out = B(Op::Add, C(0.5), B(Op::Div, F(FArctan, {arg}), C(M_PI)));
                else out = F(FMinimum, {C(1), F(FMaximum, {C(0), B(Op::Add, arg, C(0.5))})});
            } else {
                const int arg1 = B(Op::Div, B(Op::Sub, x, a[2]), atLeastTiny(a[3]));
                const int arg2 = B(Op::Div, B(Op::Sub, a[4], x), atLeastTiny(a[5]));
                if (formText == u"erf") out = B(Op::Mul, C(0.5), B(Op::Add, F(FErf, {arg1}), F(FErf, {arg2})));
                else if (formText == u"logistic")
                    out = B(Op::Sub, B(Op::Sub, C(1.0), B(Op::Div, C(1.0), B(Op::Add, C(1.0), F(FExp, {arg1})))),
                            B(Op::Div, C(1.0), B(Op::Add, C(1.0), F(FExp, {arg2}))));
                else if (atan) out = B(Op::Div, B(Op::Add, F(FArctan, {arg1}), F(FArctan, {arg2})), C(M_PI));
                else
                    out = B(Op::Mul, C(0.5), B(Op::Add, F(FMinimum, {C(1), F(FMaximum, {C(-1), arg1})}),
                                               F(FMinimum, {C(1), F(FMaximum, {C(-1), arg2})})));
            }
            return B(Op::Mul, a[1], out);
        }
        if (f == u"doniach") {
            const int arg = B(Op::Div, B(Op::Sub, x, a[2]), atLeastTiny(a[3]));
            const int gm1 = B(Op::Sub, C(1.0), a[4]);
            const int scale = B(Op::Div, a[1], atLeastTiny(B(Op::Pow, a[3], gm1)));
            return B(Op::Div, B(Op::Mul, scale, F(FCos, {B(Op::Add, B(Op::Div, B(Op::Mul, C(M_PI), a[4]), C(2)), B(Op::Mul, gm1, F(FArctan, {arg})))})),
                     B(Op::Pow, B(Op::Add, C(1), B(Op::Pow, arg, C(2))), B(Op::Div, gm1, C(2))));
        }
        if (f == u"skewed_gaussian") {
            const int asym = B(Op::Add, C(1), F(FErf, {B(Op::Div, B(Op::Mul, a[4], B(Op::Sub, x, a[2])), atLeastTiny(B(Op::Mul, C(s2), a[3])))}));
            return B(Op::Mul, asym, gaussian(x, a[1], a[2], a[3]));
        }
        // expgaussian
        const int gss = B(Op::Mul, B(Op::Mul, a[4], a[3]), a[3]);
        const int arg1 = B(Op::Mul, a[4], B(Op::Sub, B(Op::Add, a[2], B(Op::Div, gss, C(2.0))), x));
        const int arg2 = B(Op::Div, B(Op::Sub, B(Op::Add, a[2], gss), x), atLeastTiny(B(Op::Mul, C(s2), a[3])));
        return B(Op::Mul, B(Op::Mul, B(Op::Mul, a[1], B(Op::Div, a[4], C(2))), F(FExp, {arg1})), F(FErfc, {arg2}));
    }

    int constNode(double v, qsizetype pos)
    {
        Node c;
        c.op = Op::Const;
        c.pos = pos;
        c.value = Scalar(v);
        return add(std::move(c));
    }
    // A call of the function table's entry fn.
    int callNode(int fn, qsizetype pos, std::vector<int> kids)
    {
        Node c;
        c.op = Op::Call;
        c.pos = pos;
        c.fn = fn;
        c.name = QLatin1String(kFunctionNames[fn]);
        c.kids = std::move(kids);
        return add(std::move(c));
    }

    // The fit formulas' functions that are other forms of the grammar, computed as
    // NumPy computes them: power(a, b) is a ** b, mod and remainder %, square(x) x ** 2,
    // reciprocal(x) 1.0 / x, deg2rad(x) x * (pi / 180) and rad2deg(x) x * (180 / pi),
    // max(a, b, ...) and min(a, b, ...) Python's max and min, pairwise from the left, pow
    // the builtin pow of two values (**), isnan(x) x != x, isinf(x) abs(x) == inf,
    // isfinite(x) abs(x) < inf, signbit(x)
    // copysign(1, x) < 0, logical_and,
    // logical_or and logical_not and, or and not, clip(x, lo, hi)
    // minimum(maximum(x, lo), hi).
    int rewrite(const Node &call)
    {
        const std::vector<int> &k = call.kids;
        const QString &f = call.name;
        const qsizetype pos = call.pos;
        auto constant = [&](double v) { return constNode(v, pos); };
        auto function = [&](int fn, std::vector<int> kids) { return callNode(fn, pos, std::move(kids)); };
        const double inf = std::numeric_limits<double>::infinity();
        if (f == u"power" || f == u"pow") return binary(Op::Pow, pos, k[0], k[1]);
        if (f == u"max" || f == u"min") {
            int m = k[0];
            for (size_t j = 1; j < k.size(); ++j) m = function(f == u"max" ? FPyMax : FPyMin, {m, k[j]});
            return m;
        }
        if (f == u"mod" || f == u"remainder") return binary(Op::Mod, pos, k[0], k[1]);
        if (f == u"square") return binary(Op::Pow, pos, k[0], constant(2.0));
        if (f == u"reciprocal") return binary(Op::Div, pos, constant(1.0), k[0]);
        if (f == u"deg2rad" || f == u"radians") return binary(Op::Mul, pos, k[0], constant(M_PI / 180.0));
        if (f == u"rad2deg" || f == u"degrees") return binary(Op::Mul, pos, k[0], constant(180.0 / M_PI));
        if (f == u"isnan") return binary(Op::Ne, pos, k[0], k[0]);
        if (f == u"isinf") return binary(Op::Eq, pos, function(FAbs, {k[0]}), constant(inf));
        if (f == u"isfinite") return binary(Op::Lt, pos, function(FAbs, {k[0]}), constant(inf));
        if (f == u"signbit") return binary(Op::Lt, pos, function(FCopysign, {constant(1.0), k[0]}), constant(0.0));
        if (f == u"logical_and") return binary(Op::And, pos, k[0], k[1]);
        if (f == u"logical_or") return binary(Op::Or, pos, k[0], k[1]);
        if (f == u"logical_not") {
            Node c;
            c.op = Op::Not;
            c.pos = pos;
            c.kids = {k[0]};
            return add(std::move(c));
        }
        // clip
        return function(FMinimum, {function(FMaximum, {k[0], k[1]}), k[2]});
    }

    int atom()
    {
        const Token t = tok();
        Node n;
        n.pos = t.pos;
        switch (t.kind) {
        case Token::Number:
            ++i_;
            n.op = Op::Const;
            n.value = t.value;
            return add(std::move(n));
        case Token::Text: {
            QString joined = t.value.toText();
            ++i_;
            while (tok().kind == Token::Text) {   // adjacent texts join, as in Python
                joined += tok().value.toText();
                ++i_;
            }
            n.op = Op::Const;
            n.value = Scalar(joined);
            return add(std::move(n));
        }
        case Token::Quoted:
            ++i_;
            return nameNode(t);
        case Token::Name: {
            if (t.text == u"True" || t.text == u"False") {
                ++i_;
                n.op = Op::Const;
                n.value = Scalar(t.text == u"True");
                return add(std::move(n));
            }
            if (t.text == u"None") {
                ++i_;
                n.op = Op::Const;
                return add(std::move(n));
            }
            if (t.text == u"inf" || t.text == u"Inf") {
                ++i_;
                n.op = Op::Const;
                n.value = Scalar(std::numeric_limits<double>::infinity());
                return add(std::move(n));
            }
            if (isReservedWord(t.text)) unexpected(t);
            ++i_;
            return nameNode(t);
        }
        case Token::Punct:
            if (t.text == u"(") {
                ++i_;
                if (isPunct(tok(), ")")) {
                    ++i_;
                    n.op = Op::List;
                    return add(std::move(n));
                }
                const int inner = expr();
                if (isPunct(tok(), ",")) {
                    n.op = Op::List;
                    n.kids.push_back(inner);
                    while (isPunct(tok(), ",")) {
                        ++i_;
                        if (isPunct(tok(), ")")) break;
                        n.kids.push_back(expr());
                    }
                    expectPunct(")");
                    return add(std::move(n));
                }
                expectPunct(")");
                return inner;
            }
            if (t.text == u"[") {
                ++i_;
                n.op = Op::List;
                while (!isPunct(tok(), "]")) {
                    n.kids.push_back(expr());
                    if (!isPunct(tok(), ",")) break;
                    ++i_;
                }
                expectPunct("]");
                return add(std::move(n));
            }
            if (t.text == u"@") {
                fail(Reason::Syntax,
                     QStringLiteral("local variables (%1) are not supported")
                         .arg(tok(1).kind == Token::Name ? QStringLiteral("@") + tok(1).text : QStringLiteral("@")),
                     t.pos);
            }
            unexpected(t);
        case Token::End:
            unexpected(t);
        }
        unexpected(t);
    }

    int nameNode(const Token &t)
    {
        Node n;
        n.op = Op::Name;
        n.pos = t.pos;
        n.name = t.text;
        namesSeen_ = names_.contains(t.text);
        if (!namesSeen_) names_ << t.text;
        return add(std::move(n));
    }

    const QString &text_;
    std::vector<Token> toks_;
    size_t i_ = 0;
    std::vector<Node> &nodes_;
    QStringList &names_;
    bool namesSeen_ = false;
    int depth_ = 0;
    bool numexpr_ = false;
    bool asteval_ = false;
};

// The depth of a statement's tree and the number of nodes that its evaluation binds
// (without recursion). Long chains such as A + A + ... + A are parsed by loops but make
// deep trees, which the evaluation walks recursively; and the fit formulas' rewrites
// read one argument at several places (isnan(x) is x != x), so that nested calls would
// bind exponentially many nodes. Both are measured once per node and refused beyond a
// limit.
struct TreeMeasure {
    int depth = 0;
    double nodes = 0;   // as bound: a node read at two places counts twice
};

TreeMeasure measureTree(const std::vector<Node> &nodes, int root)
{
    std::vector<TreeMeasure> m(nodes.size());
    std::vector<std::uint8_t> state(nodes.size(), 0);   // 0 new, 1 open, 2 done
    std::vector<int> stack{root};
    while (!stack.empty()) {
        const int id = stack.back();
        if (state[size_t(id)] == 2) {
            stack.pop_back();
            continue;
        }
        if (state[size_t(id)] == 0) {
            state[size_t(id)] = 1;
            for (int k : nodes[size_t(id)].kids)
                if (state[size_t(k)] == 0) stack.push_back(k);
            continue;
        }
        TreeMeasure here{1, 1};
        for (int k : nodes[size_t(id)].kids) {
            here.depth = std::max(here.depth, m[size_t(k)].depth + 1);
            here.nodes += m[size_t(k)].nodes;
        }
        m[size_t(id)] = here;
        state[size_t(id)] = 2;
        stack.pop_back();
    }
    return m[size_t(root)];
}

// ---- typed plan --------------------------------------------------------------------

// Kinds of vector values.
enum class VK : std::uint8_t { Bool, Int, F32, F64, Obj, Date };

size_t vkSize(VK k)
{
    switch (k) {
    case VK::Bool: return 1;
    case VK::F32: return 4;
    default: return 8;
    }
}

const char *vkName(VK k)
{
    switch (k) {
    case VK::Bool: return "bool";
    case VK::Int: return "int64";
    case VK::F32: return "float32";
    case VK::F64: return "float64";
    case VK::Obj: return "object";
    case VK::Date: return "datetime64[ns]";
    }
    return "object";
}

bool vkNumeric(VK k) { return k == VK::Bool || k == VK::Int || k == VK::F32 || k == VK::F64; }

enum Shape { VV, VS, SV };

// One node of the plan of an evaluation.
struct TNode {
    enum Kind { Const, Leaf, Cast, Bin, Cmp, Logic, Not, Neg, Func, Fill, ObjCmp, DateCmp, In, Where } kind = Const;
    VK vk = VK::F64;        // kind of the value (vectors)
    VK ot = VK::F64;        // operand kind (Bin, Cmp, Func)
    Scalar c;               // Const
    bool narrow = false;    // Const: a float32 value (numexpr's dialect)
    Op op = Op::Const;
    int fn = -1;
    int a = -1, b = -1;     // operands
    int cond = -1;          // Where: the condition (a and b are the choices)
    qsizetype pos = 0;
    // Leaf: the values (base) and their owner (null for arrays read where they lie).
    const void *base = nullptr;
    ColumnPtr col;
    // A constant operand converted to the operand kind.
    double sd = 0;
    float sf = 0;
    i64 si = 0;
    std::uint8_t sb = 0;
    Shape shape = VV;
    bool fillValue = false;
    // In: the wanted values (list) or a column (b >= 0); not in when negate.
    std::vector<Scalar> list;
    bool negate = false;
    // DateCmp with a constant side: its nanoseconds.
    i64 sns = NaT;
};

bool isBoolConst(const TNode &t) { return t.kind == TNode::Const && t.c.isBool(); }
bool isNumConst(const TNode &t) { return t.kind == TNode::Const && (t.c.isBool() || t.c.isInt() || t.c.isFloat()); }
bool isNumVec(const TNode &t) { return t.kind != TNode::Const && vkNumeric(t.vk); }

QString kindText(const TNode &t)
{
    return t.kind == TNode::Const ? QLatin1String(t.c.typeName()) : QLatin1String(vkName(t.vk));
}

// One input of an evaluation as the plan reads it.
struct Input {
    QString name;
    VK vk = VK::F64;
    const void *base = nullptr;
    ColumnPtr col;   // owner (null for arrays read where they lie)
    i64 size = 0;
};

constexpr i64 kBlock = 2048;

// Python's % for floats (the sign follows the divisor), as NumPy computes it.
template <class T>
inline T floorMod(T a, T b)
{
    T m = std::fmod(a, b);
    if (b == 0) return m;
    if (m != 0) {
        if ((b < 0) != (m < 0)) m += b;
    } else {
        m = std::copysign(T(0), b);
    }
    return m;
}

// NumPy's floor_divide of floats (npy_divmod): the quotient of a - fmod(a, b), floored
// and rounded, so that a // b and a % b fit together; a zero divisor gives a / b.
template <class T>
inline T floorDiv(T a, T b)
{
    if (b == 0) return a / b;
    T mod = std::fmod(a, b);
    T div = (a - mod) / b;
    if (mod != 0) {
        if ((b < 0) != (mod < 0)) div -= T(1);
    }
    if (div != 0) {
        T f = std::floor(div);
        if (div - f > T(0.5)) f += T(1);
        return f;
    }
    return std::copysign(T(0), a / b);
}

// Python's // of integers; x // 0 is 0, as NumPy gives it.
inline i64 intFloorDiv(i64 a, i64 b)
{
    if (b == 0) return 0;
    if (b == -1) return i64(0 - u64(a));
    i64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

inline i64 intMod(i64 a, i64 b)
{
    if (b == 0 || b == -1) return 0;
    i64 m = a % b;
    if (m != 0 && ((m < 0) != (b < 0))) m += b;
    return m;
}

// C's % (the sign follows the dividend), x % 0 is 0: numexpr's integer remainder.
inline i64 cMod(i64 a, i64 b)
{
    if (b == 0 || b == -1) return 0;
    return a % b;
}

inline i64 numexprPow(i64 base, i64 e)
{
    if (e >= 0) {
        u64 r = 1, b = u64(base);
        while (e > 0) {
            if (e & 1) r *= b;
            b *= b;
            e >>= 1;
        }
        return i64(r);
    }
    if (base == 1) return 1;
    if (base == -1) return (e % 2) ? -1 : 1;
    return 0;
}

inline i64 intPow(i64 base, i64 e)
{
    u64 r = 1, b = u64(base);
    while (e > 0) {
        if (e & 1) r *= b;
        b *= b;
        e >>= 1;
    }
    return i64(r);
}

template <class T, class R, class F>
inline void loop2(const T *__restrict a, const T *__restrict b, T sa, T sb, R *__restrict o, i64 n, Shape sh, F f)
{
    switch (sh) {
    case VV: for (i64 i = 0; i < n; ++i) o[i] = f(a[i], b[i]); break;
    case VS: for (i64 i = 0; i < n; ++i) o[i] = f(a[i], sb); break;
    case SV: for (i64 i = 0; i < n; ++i) o[i] = f(sa, b[i]); break;
    }
}

template <class T, class R, class F>
inline void loop1(const T *__restrict a, R *__restrict o, i64 n, F f)
{
    for (i64 i = 0; i < n; ++i) o[i] = f(a[i]);
}

template <class T>
void arith(Op op, const T *a, const T *b, T sa, T sb, T *o, i64 n, Shape sh)
{
    if constexpr (std::is_integral_v<T>) {
        switch (op) {
        case Op::Add: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(u64(x) + u64(y)); }); return;
        case Op::Sub: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(u64(x) - u64(y)); }); return;
        case Op::Mul: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(u64(x) * u64(y)); }); return;
        case Op::Mod: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return intMod(x, y); }); return;
        case Op::FloorDiv: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return intFloorDiv(x, y); }); return;
        case Op::CMod: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return cMod(x, y); }); return;
        case Op::NPow: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return numexprPow(x, y); }); return;
        // The count is taken modulo 64, as the processor does.
        case Op::Shl: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(u64(x) << (u64(y) & 63)); }); return;
        case Op::Shr: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(x >> (u64(y) & 63)); }); return;
        case Op::Pow: {
            const T *e = sh == VS ? &sb : b;
            const i64 ne = sh == VS ? 1 : n;
            for (i64 i = 0; i < ne; ++i)
                if (e[i] < 0) throw ValueError("Integers to negative integer powers are not allowed.");
            loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return intPow(x, y); });
            return;
        }
        default: break;
        }
    } else {
        switch (op) {
        case Op::Add: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return x + y; }); return;
        case Op::Sub: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return x - y; }); return;
        case Op::Mul: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return x * y; }); return;
        case Op::Div: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return x / y; }); return;
        case Op::Mod: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return floorMod(x, y); }); return;
        case Op::FloorDiv: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return floorDiv(x, y); }); return;
        case Op::CMod: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(x - std::floor(x / y) * y); }); return;
        case Op::NPow: {
            // A constant integral or half-integral exponent: products, a square root and
            // a reciprocal, in the vector's own type.
            const double e = double(sb);
            const bool half = std::trunc(e) != e, negative = e < 0;
            const u64 whole = u64(std::fabs(std::trunc(e)));
            loop1(a, o, n, [&](T x) {
                T r = T(1), p = x;
                for (u64 m = whole; m; m >>= 1) {
                    if (m & 1) r *= p;
                    p *= p;
                }
                if (half) r = whole ? r * std::sqrt(x) : std::sqrt(x);
                return negative ? T(1) / r : r;
            });
            return;
        }
        case Op::Pow:
            if (sh == VS && sb == T(2)) loop1(a, o, n, [](T x) { return x * x; });
            else loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return T(std::pow(x, y)); });
            return;
        default: break;
        }
    }
}

template <class T>
void compare(Op op, const T *a, const T *b, T sa, T sb, std::uint8_t *o, i64 n, Shape sh)
{
    switch (op) {
    case Op::Lt: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return std::uint8_t(x < y); }); return;
    case Op::Le: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return std::uint8_t(x <= y); }); return;
    case Op::Gt: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return std::uint8_t(x > y); }); return;
    case Op::Ge: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return std::uint8_t(x >= y); }); return;
    case Op::Eq: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return std::uint8_t(x == y); }); return;
    case Op::Ne: loop2(a, b, sa, sb, o, n, sh, [](T x, T y) { return std::uint8_t(x != y); }); return;
    default: return;
    }
}

template <class T>
void function1(int fn, const T *a, T *o, i64 n)
{
    switch (fn) {
    case FSin: loop1(a, o, n, [](T x) { return std::sin(x); }); return;
    case FCos: loop1(a, o, n, [](T x) { return std::cos(x); }); return;
    case FExp: loop1(a, o, n, [](T x) { return std::exp(x); }); return;
    case FLog: loop1(a, o, n, [](T x) { return std::log(x); }); return;
    case FExpm1: loop1(a, o, n, [](T x) { return std::expm1(x); }); return;
    case FLog1p: loop1(a, o, n, [](T x) { return std::log1p(x); }); return;
    case FSqrt: loop1(a, o, n, [](T x) { return std::sqrt(x); }); return;
    case FSinh: loop1(a, o, n, [](T x) { return std::sinh(x); }); return;
    case FCosh: loop1(a, o, n, [](T x) { return std::cosh(x); }); return;
    case FTanh: loop1(a, o, n, [](T x) { return std::tanh(x); }); return;
    case FArcsin: loop1(a, o, n, [](T x) { return std::asin(x); }); return;
    case FArccos: loop1(a, o, n, [](T x) { return std::acos(x); }); return;
    case FArctan: loop1(a, o, n, [](T x) { return std::atan(x); }); return;
    case FArccosh: loop1(a, o, n, [](T x) { return std::acosh(x); }); return;
    case FArcsinh: loop1(a, o, n, [](T x) { return std::asinh(x); }); return;
    case FArctanh: loop1(a, o, n, [](T x) { return std::atanh(x); }); return;
    case FAbs: loop1(a, o, n, [](T x) { return std::fabs(x); }); return;
    case FLog10: loop1(a, o, n, [](T x) { return std::log10(x); }); return;
    case FFloor: loop1(a, o, n, [](T x) { return std::floor(x); }); return;
    case FCeil: loop1(a, o, n, [](T x) { return std::ceil(x); }); return;
    case FTan: loop1(a, o, n, [](T x) { return std::tan(x); }); return;
    case FOnesLike: loop1(a, o, n, [](T) { return T(1); }); return;
    case FReal: loop1(a, o, n, [](T x) { return x; }); return;
    case FImag: loop1(a, o, n, [](T) { return T(0); }); return;
    case FLog2: loop1(a, o, n, [](T x) { return std::log2(x); }); return;
    case FErf: loop1(a, o, n, [](T x) { return std::erf(x); }); return;
    case FErfc: loop1(a, o, n, [](T x) { return std::erfc(x); }); return;
    case FExp2: loop1(a, o, n, [](T x) { return std::exp2(x); }); return;
    // NumPy's sign: NaN stays NaN, either zero gives 0.
    case FSign: loop1(a, o, n, [](T x) { return x > 0 ? T(1) : x < 0 ? T(-1) : x == 0 ? T(0) : x; }); return;
    case FTrunc: loop1(a, o, n, [](T x) { return std::trunc(x); }); return;
    // Halves to even, as NumPy's rint and round do.
    case FRint: loop1(a, o, n, [](T x) { return std::nearbyint(x); }); return;
    // NumPy's sinc: sin(pi x) / (pi x), with 1e-20 in place of a zero x.
    case FSinc: loop1(a, o, n, [](T x) {
        const T y = T(M_PI) * (x == 0 ? T(1.0e-20) : x);
        return std::sin(y) / y;
    }); return;
    default: return;
    }
}

double function1(int fn, double x)
{
    function1<double>(fn, &x, &x, 1);
    return x;
}

// The functions of two arguments, as NumPy computes them: maximum and minimum pass a
// NaN on (either one), fmax and fmin pass over it.
template <class T>
inline T function2(int fn, T p, T q)
{
    switch (fn) {
    case FArctan2: return std::atan2(p, q);
    case FFmod: return std::fmod(p, q);
    case FHypot: return std::hypot(p, q);
    case FCopysign: return std::copysign(p, q);
    case FMaximum: return (p >= q || std::isnan(p)) ? p : q;
    case FMinimum: return (p <= q || std::isnan(p)) ? p : q;
    case FFmax: return std::fmax(p, q);
    case FFmin: return std::fmin(p, q);
    // Python's max and min of two values: the first unless the second is larger
    // (smaller), so that a NaN first stays and a NaN second is passed over.
    case FPyMax: return q > p ? q : p;
    case FPyMin: return q < p ? q : p;
    case FLogaddexp: {
        if (p == q) return p + T(M_LN2);   // also two infinities of one sign
        const T d = p - q;
        if (d > 0) return p + std::log1p(std::exp(-d));
        if (d <= 0) return q + std::log1p(std::exp(d));
        return d;   // a NaN
    }
    default: return std::numeric_limits<T>::quiet_NaN();
    }
}

template <class S, class D>
void convert(const void *src, void *dst, i64 n)
{
    const S *__restrict s = static_cast<const S *>(src);
    D *__restrict d = static_cast<D *>(dst);
    for (i64 i = 0; i < n; ++i) d[i] = D(s[i]);
}

// ---- binding: from the syntax tree to a typed plan over given inputs --------------

class Plan {
public:
    Plan(const Expression::Impl &impl, const std::vector<Input> &inputs, i64 rows)
        : impl_(impl), inputs_(inputs), rows_(rows), numexpr_(impl.numexpr)
    {
    }

    std::vector<TNode> t;

    [[noreturn]] void fail(Reason r, const QString &what, qsizetype pos) const
    {
        throw ExpressionError(r, what, impl_.text, pos);
    }

    int add(TNode n)
    {
        t.push_back(std::move(n));
        return int(t.size() - 1);
    }

    int constant(const Scalar &v, qsizetype pos)
    {
        TNode n;
        n.kind = TNode::Const;
        n.c = v;
        n.pos = pos;
        return add(std::move(n));
    }

    int fill(bool value, qsizetype pos)
    {
        TNode n;
        n.kind = TNode::Fill;
        n.vk = VK::Bool;
        n.fillValue = value;
        n.pos = pos;
        return add(std::move(n));
    }

    int bind(int id)
    {
        const Node &n = impl_.nodes[size_t(id)];
        switch (n.op) {
        case Op::Const: return constant(n.value, n.pos);
        case Op::Name: return bindName(n);
        case Op::List:
            fail(Reason::Type, QStringLiteral("a list or tuple can only stand on the right of in, not in, == or !="), n.pos);
        case Op::Call: return bindCall(n);
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod: case Op::Pow: case Op::FloorDiv:
            return bindArith(n.op, n.pos, bind(n.kids[0]), bind(n.kids[1]));
        case Op::Shl: case Op::Shr: return bindShift(n.op, n.pos, bind(n.kids[0]), bind(n.kids[1]));
        case Op::CMod: case Op::NPow: break;
        case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: case Op::Eq: case Op::Ne: return bindCompare(n);
        case Op::In: case Op::NotIn: return bindIn(n.op == Op::NotIn, n.pos, n.kids[0], n.kids[1]);
        case Op::And: case Op::Or: return bindLogic(n.op, n.pos, bind(n.kids[0]), bind(n.kids[1]));
        case Op::Not: return bindNot(n.pos, bind(n.kids[0]));
        case Op::Neg: case Op::Pos: return bindNeg(n.op, n.pos, bind(n.kids[0]));
        }
        fail(Reason::Syntax, QStringLiteral("unexpected construct"), n.pos);
    }

private:
    // mean(x), sum(x), ...: the argument worked out over all rows, reduced to one number
    // (defined below, with the executor).
    int bindReduction(const Node &n);

    int bindName(const Node &n)
    {
        for (const Input &in : inputs_) {
            if (in.name != n.name) continue;
            if (in.size != rows_)
                fail(Reason::Value, QStringLiteral("'%1' has %2 values where %3 are needed").arg(n.name).arg(in.size).arg(rows_),
                     n.pos);
            TNode l;
            l.kind = TNode::Leaf;
            l.vk = in.vk;
            l.base = in.base;
            l.col = in.col;
            l.pos = n.pos;
            return add(std::move(l));
        }
        fail(Reason::Name, QStringLiteral("name '%1' is not defined").arg(n.name), n.pos);
    }

    // The node converted to a vector kind (a Cast node, or the node itself).
    int castTo(int id, VK k)
    {
        if (t[size_t(id)].vk == k) return id;
        TNode c;
        c.kind = TNode::Cast;
        c.vk = k;
        c.a = id;
        c.pos = t[size_t(id)].pos;
        return add(std::move(c));
    }

    // Stores constant operand c, converted to kind k, in node n.
    static void setScalar(TNode &n, const Scalar &c, VK k)
    {
        switch (k) {
        case VK::Bool: n.sb = std::uint8_t(c.truthy()); break;
        case VK::Int: n.si = c.isFloat() ? i64(c.toDouble()) : c.toInt(); break;
        case VK::F32: n.sf = float(c.toDouble()); break;
        default: n.sd = c.toDouble(); break;
        }
    }

    // The operand kind two numeric vectors combine to (bool counts as int when
    // boolAsInt).
    static VK promote(VK x, VK y, bool boolAsInt)
    {
        if (boolAsInt) {
            if (x == VK::Bool) x = VK::Int;
            if (y == VK::Bool) y = VK::Int;
        }
        if (x == y) return x;
        if (x == VK::F64 || y == VK::F64) return VK::F64;
        if (x == VK::F32 || y == VK::F32) return VK::F64;   // float32 with int64 or bool
        return VK::Int;                                       // bool with int64
    }

    // The operand kind of a numeric vector against a plain number.
    static VK promoteScalar(VK k, const Scalar &s, bool boolAsInt)
    {
        switch (k) {
        case VK::F32:
        case VK::F64: return k;
        case VK::Int: return s.isFloat() ? VK::F64 : VK::Int;
        default:
            if (s.isFloat()) return VK::F64;
            if (s.isInt() || boolAsInt) return VK::Int;
            return VK::Bool;
        }
    }

    // numexpr's kinds: bool < int < float32 < float64, where a plain integer counts as
    // an int, a plain float as a float64 and the operands combine to the higher kind
    // (float32 with int64 stays float32; float32 * 2 stays float32, float32 * 2.5 does not).
    static int numexprRank(VK k) { return k == VK::Bool ? 0 : k == VK::Int ? 1 : k == VK::F32 ? 2 : 3; }
    static VK numexprKind(const TNode &x)
    {
        if (x.kind != TNode::Const) return x.vk;
        if (x.narrow) return VK::F32;
        return x.c.isBool() ? VK::Bool : x.c.isInt() ? VK::Int : VK::F64;
    }
    static VK numexprCommon(const std::vector<const TNode *> &xs)
    {
        VK k = VK::Bool;
        for (const TNode *x : xs)
            if (numexprRank(numexprKind(*x)) > numexprRank(k)) k = numexprKind(*x);
        return k;
    }

    // A binary numeric node over a and b (either may be a constant) with operand kind k.
    int numericBinary(TNode::Kind kind, Op op, qsizetype pos, int a, int b, VK k, VK resultKind)
    {
        TNode n;
        n.kind = kind;
        n.op = op;
        n.pos = pos;
        n.ot = k;
        n.vk = resultKind;
        const bool ca = t[size_t(a)].kind == TNode::Const, cb = t[size_t(b)].kind == TNode::Const;
        n.shape = ca ? SV : cb ? VS : VV;
        if (ca) setScalar(n, t[size_t(a)].c, k);
        else a = castTo(a, k);
        if (cb) setScalar(n, t[size_t(b)].c, k);
        else b = castTo(b, k);
        n.a = a;
        n.b = b;
        return add(std::move(n));
    }

    Scalar foldArith(Op op, qsizetype pos, const Scalar &x, const Scalar &y) const
    {
        const bool ints = (x.isInt() || x.isBool()) && (y.isInt() || y.isBool());
        if (ints && op != Op::Div) {
            const i64 a = x.toInt(), b = y.toInt();
            i64 r = 0;
            bool overflow = false;
            switch (op) {
            case Op::Add: overflow = __builtin_add_overflow(a, b, &r); break;
            case Op::Sub: overflow = __builtin_sub_overflow(a, b, &r); break;
            case Op::Mul: overflow = __builtin_mul_overflow(a, b, &r); break;
            case Op::Mod: r = intMod(a, b); break;
            case Op::FloorDiv: r = intFloorDiv(a, b); break;
            case Op::Pow: {
                if (b < 0) return Scalar(std::pow(double(a), double(b)));
                r = 1;
                for (i64 k = 0; k < b && !overflow; ++k) {
                    overflow = __builtin_mul_overflow(r, a, &r);
                    if (r == 0 || r == 1) break;
                    if (r == -1) {
                        r = (b % 2) ? -1 : 1;
                        break;
                    }
                }
                break;
            }
            default: break;
            }
            if (overflow) fail(Reason::Value, QStringLiteral("integer overflow"), pos);
            return Scalar(r);
        }
        const double a = x.toDouble(), b = y.toDouble();
        switch (op) {
        case Op::Add: return Scalar(a + b);
        case Op::Sub: return Scalar(a - b);
        case Op::Mul: return Scalar(a * b);
        case Op::Div: return Scalar(a / b);
        case Op::Mod: return Scalar(floorMod(a, b));
        case Op::FloorDiv: return Scalar(floorDiv(a, b));
        case Op::Pow: return Scalar(std::pow(a, b));
        default: return Scalar(a);
        }
    }

    int bindArith(Op op, qsizetype pos, int a, int b)
    {
        const TNode &x = t[size_t(a)], &y = t[size_t(b)];
        const bool xok = isNumConst(x) || isNumVec(x), yok = isNumConst(y) || isNumVec(y);
        if (!xok || !yok)
            fail(Reason::Type,
                 QStringLiteral("unsupported operand type(s) for %1: '%2' and '%3'")
                     .arg(QLatin1String(opSymbol(op)), kindText(x), kindText(y)),
                 pos);
        if (numexpr_ && op == Op::Pow && x.kind != TNode::Const && y.kind == TNode::Const) {
            // numexpr writes a vector to an integral or half-integral power up to 50 as
            // products (and a square root), which keep the vector's kind; only an integer
            // to a half or negative power becomes float64.
            const double e = y.c.toDouble();
            if (std::trunc(2 * e) == 2 * e && std::fabs(e) <= 50) {
                const bool half = std::trunc(e) != e;
                if (x.vk == VK::Bool) {
                    if (e == 1) return a;
                    fail(Reason::Type, QStringLiteral("operator '**' is not implemented for bool dtypes"), pos);
                }
                if (x.vk == VK::Int && y.c.isInt() && e < 0)
                    fail(Reason::Value, QStringLiteral("Integers to negative integer powers are not allowed."), pos);
                const VK k = x.vk == VK::Int && half ? VK::F64 : x.vk;
                return numericBinary(TNode::Bin, Op::NPow, pos, a, b, k, k);
            }
        }
        const bool xb = isBoolConst(x) || (isNumVec(x) && x.vk == VK::Bool);
        const bool yb = isBoolConst(y) || (isNumVec(y) && y.vk == VK::Bool);
        // numexpr divides truth values as floats.
        if (xb && yb && !(numexpr_ && ((x.kind == TNode::Const && y.kind == TNode::Const) || op == Op::Div)))
            fail(Reason::Type, QStringLiteral("operator '%1' is not implemented for bool dtypes").arg(QLatin1String(opSymbol(op))),
                 pos);
        // numexpr folds plain values as Python does (True + True is 2).
        if (x.kind == TNode::Const && y.kind == TNode::Const) return constant(foldArith(op, pos, x.c, y.c), pos);
        VK k;
        if (numexpr_) k = numexprCommon({&x, &y});
        else if (x.kind != TNode::Const && y.kind != TNode::Const) k = promote(x.vk, y.vk, true);
        else if (x.kind != TNode::Const) k = promoteScalar(x.vk, y.c, true);
        else k = promoteScalar(y.vk, x.c, true);
        if (op == Op::Div && (k == VK::Int || k == VK::Bool)) k = VK::F64;
        if (numexpr_ && op == Op::Mod) op = Op::CMod;
        if (numexpr_ && op == Op::Pow && k == VK::Int && !(y.kind == TNode::Const && y.c.toInt() < 0)) op = Op::NPow;
        if (op == Op::Pow && k == VK::Int && y.kind == TNode::Const && y.c.toInt() < 0)
            fail(Reason::Value, QStringLiteral("Integers to negative integer powers are not allowed."), pos);
        return numericBinary(TNode::Bin, op, pos, a, b, k, k);
    }

    static bool pyCompare(Op op, const Scalar &x, const Scalar &y)
    {
        if (x.isMissing() || y.isMissing()) return op == Op::Ne;
        switch (op) {
        case Op::Eq: return x == y;
        case Op::Ne: return !(x == y);
        default: break;
        }
        const int c = x.compare(y);
        switch (op) {
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0;
        default: return c >= 0;
        }
    }

    int bindCompare(const Node &n)
    {
        const Node &right = impl_.nodes[size_t(n.kids[1])];
        const Node &left = impl_.nodes[size_t(n.kids[0])];
        if ((n.op == Op::Eq || n.op == Op::Ne) && right.op == Op::List && left.op != Op::List)
            return bindIn(n.op == Op::Ne, n.pos, n.kids[0], n.kids[1]);
        const int a = bind(n.kids[0]), b = bind(n.kids[1]);
        const TNode &x = t[size_t(a)], &y = t[size_t(b)];
        const Op op = n.op;
        const bool xc = x.kind == TNode::Const, yc = y.kind == TNode::Const;
        if (xc && yc) {
            try {
                return constant(Scalar(pyCompare(op, x.c, y.c)), n.pos);
            } catch (const Error &e) {
                fail(Reason::Type, e.message(), n.pos);
            }
        }
        if ((isNumVec(x) || isNumConst(x)) && (isNumVec(y) || isNumConst(y))) {
            VK k;
            if (numexpr_) k = numexprCommon({&x, &y});
            else if (!xc && !yc) k = promote(x.vk, y.vk, false);
            else if (!xc) k = promoteScalar(x.vk, y.c, false);
            else k = promoteScalar(y.vk, x.c, false);
            return numericBinary(TNode::Cmp, op, n.pos, a, b, k, VK::Bool);
        }
        if ((!xc && x.vk == VK::Obj) || (!yc && y.vk == VK::Obj)) {
            TNode c;
            c.kind = TNode::ObjCmp;
            c.vk = VK::Bool;
            c.op = op;
            c.a = a;
            c.b = b;
            c.pos = n.pos;
            return add(std::move(c));
        }
        if ((!xc && x.vk == VK::Date) || (!yc && y.vk == VK::Date)) return bindDateCompare(op, n.pos, a, b);
        // A text or a missing value against numbers: == is never true, ordering is refused
        // for texts; a missing value fails every comparison but !=.
        const TNode &cst = xc ? x : y;
        if (cst.c.isNone() || op == Op::Eq || op == Op::Ne) return fill(op == Op::Ne, n.pos);
        fail(Reason::Type,
             QStringLiteral("'%1' not supported between instances of '%2' and '%3'")
                 .arg(QLatin1String(opSymbol(op)), kindText(x), kindText(y)),
             n.pos);
    }

    int bindDateCompare(Op op, qsizetype pos, int a, int b)
    {
        TNode c;
        c.kind = TNode::DateCmp;
        c.vk = VK::Bool;
        c.op = op;
        c.pos = pos;
        const TNode &x = t[size_t(a)], &y = t[size_t(b)];
        const TNode &other = x.vk == VK::Date && x.kind != TNode::Const ? y : x;
        if (other.kind != TNode::Const) {
            if (other.vk != VK::Date)
                fail(Reason::Type, QStringLiteral("cannot compare datetime64[ns] with %1").arg(kindText(other)), pos);
        } else {
            const Scalar &v = other.c;
            if (v.isNone() || v.isMissing()) return fill(op == Op::Ne, pos);
            if (v.isTimestamp()) {
                c.sns = v.timestampNs();
            } else if (v.isText()) {
                const auto ns = parseDatetime(v.toText());
                if (!ns) fail(Reason::Value, QStringLiteral("could not convert string to Timestamp: %1").arg(v.repr()), other.pos);
                c.sns = *ns;
            } else {
                fail(Reason::Type, QStringLiteral("cannot compare datetime64[ns] with %1").arg(kindText(other)), pos);
            }
            c.shape = &other == &x ? SV : VS;
        }
        c.a = a;
        c.b = b;
        return add(std::move(c));
    }

    int bindIn(bool negate, qsizetype pos, int leftAst, int rightAst)
    {
        const int a = bind(leftAst);
        TNode n;
        n.kind = TNode::In;
        n.vk = VK::Bool;
        n.negate = negate;
        n.pos = pos;
        n.a = a;
        const Node &r = impl_.nodes[size_t(rightAst)];
        if (r.op == Op::List) {
            for (int k : r.kids) {
                const int e = bind(k);
                if (t[size_t(e)].kind != TNode::Const)
                    fail(Reason::Type, QStringLiteral("the elements of a list must be constants"), impl_.nodes[size_t(k)].pos);
                n.list.push_back(t[size_t(e)].c);
            }
        } else {
            const int b = bind(rightAst);
            if (t[size_t(b)].kind == TNode::Const)
                fail(Reason::Type,
                     QStringLiteral("only a list, a tuple or a column can stand on the right of 'in', not %1")
                         .arg(kindText(t[size_t(b)])),
                     r.pos);
            n.b = b;
        }
        if (t[size_t(a)].kind == TNode::Const) {
            if (n.b >= 0) fail(Reason::Type, QStringLiteral("the left side of 'in' must read a column"), pos);
            const Scalar v = t[size_t(a)].c;
            bool found = false;
            for (const Scalar &e : n.list) found = found || e.sameLabel(v);
            return constant(Scalar(found != negate), pos);
        }
        return add(std::move(n));
    }

    int bindLogic(Op op, qsizetype pos, int a, int b)
    {
        const TNode &x = t[size_t(a)], &y = t[size_t(b)];
        auto truth = [](const TNode &v) { return isBoolConst(v) || (v.kind != TNode::Const && v.vk == VK::Bool); };
        if (!truth(x) || !truth(y))
            fail(Reason::Type,
                 QStringLiteral("the operands of '%1' must be truth values, not '%2' and '%3'")
                     .arg(QLatin1String(opSymbol(op)), kindText(x), kindText(y)),
                 pos);
        const bool xc = x.kind == TNode::Const, yc = y.kind == TNode::Const;
        const bool isAnd = op == Op::And;
        if (xc && yc) return constant(Scalar(isAnd ? (x.c.toBool() && y.c.toBool()) : (x.c.toBool() || y.c.toBool())), pos);
        if (xc || yc) {
            const bool v = (xc ? x : y).c.toBool();
            const int other = xc ? b : a;
            if (isAnd) return v ? other : fill(false, pos);
            return v ? fill(true, pos) : other;
        }
        TNode n;
        n.kind = TNode::Logic;
        n.op = op;
        n.vk = VK::Bool;
        n.pos = pos;
        n.a = a;
        n.b = b;
        return add(std::move(n));
    }

    int bindNot(qsizetype pos, int a)
    {
        const TNode &x = t[size_t(a)];
        // numexpr leaves ~ of a plain truth value to Python: ~True is -2.
        if (numexpr_ && isBoolConst(x)) return constant(Scalar(i64(-1 - i64(x.c.toBool()))), pos);
        if (numexpr_ && x.kind == TNode::Const && x.c.isInt()) return constant(Scalar(i64(~x.c.toInt())), pos);
        if (isBoolConst(x)) return constant(Scalar(!x.c.toBool()), pos);
        if (x.kind == TNode::Const || x.vk != VK::Bool)
            fail(Reason::Type, QStringLiteral("'not' needs a truth value, not '%1'").arg(kindText(x)), pos);
        TNode n;
        n.kind = TNode::Not;
        n.vk = VK::Bool;
        n.a = a;
        n.pos = pos;
        return add(std::move(n));
    }

    int bindNeg(Op op, qsizetype pos, int a)
    {
        const TNode &x = t[size_t(a)];
        if (x.kind == TNode::Const) {
            if (!(x.c.isInt() || x.c.isFloat() || x.c.isBool()))
                fail(Reason::Type, QStringLiteral("bad operand type for unary %1: '%2'").arg(QLatin1String(opSymbol(op)), kindText(x)), pos);
            if (op == Op::Pos) return x.c.isBool() ? constant(Scalar(x.c.toInt()), pos) : a;
            if (x.c.isFloat()) return constant(Scalar(-x.c.toDouble()), pos);
            i64 r = 0;
            if (__builtin_sub_overflow(i64(0), x.c.toInt(), &r)) fail(Reason::Value, QStringLiteral("integer overflow"), pos);
            return constant(Scalar(r), pos);
        }
        if (!vkNumeric(x.vk) || x.vk == VK::Bool)
            fail(Reason::Type, QStringLiteral("bad operand type for unary %1: '%2'").arg(QLatin1String(opSymbol(op)), kindText(x)), pos);
        if (op == Op::Pos) return a;
        TNode n;
        n.kind = TNode::Neg;
        n.vk = x.vk;
        n.a = a;
        n.pos = pos;
        return add(std::move(n));
    }

    // << and >> of integers (numexpr's dialect).
    int bindShift(Op op, qsizetype pos, int a, int b)
    {
        const TNode &x = t[size_t(a)], &y = t[size_t(b)];
        auto integral = [](const TNode &v) {
            return v.kind == TNode::Const ? (v.c.isInt() || v.c.isBool()) : (v.vk == VK::Int || v.vk == VK::Bool);
        };
        if (!integral(x) || !integral(y))
            fail(Reason::Type,
                 QStringLiteral("unsupported operand type(s) for %1: '%2' and '%3'")
                     .arg(QLatin1String(opSymbol(op)), kindText(x), kindText(y)),
                 pos);
        if (x.kind == TNode::Const && y.kind == TNode::Const) {
            const i64 p = x.c.toInt(), q = y.c.toInt();
            return constant(Scalar(op == Op::Shl ? i64(u64(p) << (u64(q) & 63)) : i64(p >> (u64(q) & 63))), pos);
        }
        return numericBinary(TNode::Bin, op, pos, a, b, VK::Int, VK::Int);
    }

    // Stores a constant choice of where() converted to kind k.
    int constantAs(const Scalar &c, VK k, qsizetype pos)
    {
        switch (k) {
        case VK::Bool: return constant(Scalar(c.truthy()), pos);
        case VK::Int: return constant(Scalar(c.toInt()), pos);
        default: return constant(Scalar(c.toDouble()), pos);
        }
    }

    // numexpr's functions: a float32 (or bool) argument gives float32, an integer one
    // float64; copy keeps bool and float kinds; real and imag always give float64.
    int bindNumexprCall(const Node &n)
    {
        if (n.fn == FComplex || n.fn == FConj)
            fail(Reason::Type, QStringLiteral("%1(): complex numbers are not supported").arg(n.name), n.pos);
        if (n.fn == FContains) fail(Reason::Type, QStringLiteral("contains(): text arrays are not supported"), n.pos);
        if (isReduction(n.fn))
            fail(Reason::Value, QStringLiteral("invalid program: reduction operations must occur last"), n.pos);
        std::vector<int> args;
        for (int k : n.kids) args.push_back(bind(k));
        std::vector<const TNode *> xs;
        for (size_t k = 0; k < args.size(); ++k) {
            const TNode &x = t[size_t(args[k])];
            if (!isNumConst(x) && !isNumVec(x))
                fail(Reason::Type, QStringLiteral("%1() needs numbers, not '%2'").arg(n.name, kindText(x)), n.pos);
            if (n.fn != FWhere || k > 0) xs.push_back(&x);
        }
        if (n.fn == FWhere) {
            const TNode &c = t[size_t(args[0])];
            if (!(isNumConst(c) || (c.kind != TNode::Const && c.vk == VK::Bool)))
                fail(Reason::Type, QStringLiteral("where() needs truth values as its condition, not '%1'").arg(kindText(c)), n.pos);
            const VK k = numexprCommon(xs);
            const bool constA = t[size_t(args[1])].kind == TNode::Const, constB = t[size_t(args[2])].kind == TNode::Const;
            // A plain condition picks its branch as it is, as numexpr does.
            if (c.kind == TNode::Const) return c.c.truthy() ? args[1] : args[2];
            TNode w;
            w.kind = TNode::Where;
            w.vk = k;
            w.pos = n.pos;
            w.cond = args[0];
            w.a = constA ? constantAs(t[size_t(args[1])].c, k, n.pos) : castTo(args[1], k);
            w.b = constB ? constantAs(t[size_t(args[2])].c, k, n.pos) : castTo(args[2], k);
            return add(std::move(w));
        }
        const VK common = numexprCommon(xs);
        if (n.fn == FCopy) {
            const VK k = common == VK::Int ? VK::F64 : common;
            const TNode &x = t[size_t(args[0])];
            if (x.kind == TNode::Const) return args[0];
            return castTo(args[0], k);
        }
        if (n.fn == FOnesLike && common == VK::Bool && t[size_t(args[0])].kind != TNode::Const)
            fail(Reason::Type, QStringLiteral("ones_like() is not defined for bool values"), n.pos);
        VK k = common == VK::Bool || common == VK::F32 ? VK::F32 : VK::F64;
        if (n.fn == FReal || n.fn == FImag) k = VK::F64;
        bool allConst = true;
        for (const TNode *x : xs) allConst = allConst && x->kind == TNode::Const;
        if (allConst) {
            // Plain values are computed as NumPy computes them: integers keep integer
            // results for abs, fmod, real and imag; truth values keep their kind for abs,
            // real and imag, and give float16 values (a float32 kind) elsewhere.
            bool ints = true, bools = true;
            for (const TNode *x : xs) {
                ints = ints && (x->c.isInt() || x->c.isBool());
                bools = bools && x->c.isBool();
            }
            if (n.fn == FOnesLike) {
                const Scalar &v = t[size_t(args[0])].c;
                return constant(v.isBool() ? Scalar(true) : v.isInt() ? Scalar(i64(1)) : Scalar(1.0), n.pos);
            }
            if (bools && (n.fn == FAbs || n.fn == FReal)) return args[0];
            if (bools && n.fn == FImag) return constant(Scalar(false), n.pos);
            if (bools && n.fn == FFmod)
                return constant(Scalar(cMod(t[size_t(args[0])].c.toInt(), t[size_t(args[1])].c.toInt())), n.pos);
            if (ints && n.fn == FAbs && t[size_t(args[0])].c.toInt() != std::numeric_limits<i64>::min())
                return constant(Scalar(std::abs(t[size_t(args[0])].c.toInt())), n.pos);
            if (ints && n.fn == FReal) return args[0];
            if (ints && n.fn == FImag) return constant(Scalar(i64(0)), n.pos);
            if (ints && n.fn == FFmod)
                return constant(Scalar(cMod(t[size_t(args[0])].c.toInt(), t[size_t(args[1])].c.toInt())), n.pos);
            const double p = t[size_t(args[0])].c.toDouble();
            double v;
            if (n.fn == FArctan2) v = std::atan2(p, t[size_t(args[1])].c.toDouble());
            else if (n.fn == FFmod) v = std::fmod(p, t[size_t(args[1])].c.toDouble());
            else v = function1(n.fn, p);
            if (bools) {
                const int r = constant(Scalar(double(_Float16(float(v)))), n.pos);
                t[size_t(r)].narrow = true;
                return r;
            }
            return constant(Scalar(v), n.pos);
        }
        if (isBinaryFunction(n.fn)) {
            const int r = numericBinary(TNode::Func, Op::Call, n.pos, args[0], args[1], k, k);
            t[size_t(r)].fn = n.fn;
            return r;
        }
        TNode f;
        f.kind = TNode::Func;
        f.fn = n.fn;
        f.vk = f.ot = k;
        f.pos = n.pos;
        f.a = castTo(args[0], k);
        return add(std::move(f));
    }

    int bindCall(const Node &n)
    {
        if (numexpr_) return bindNumexprCall(n);
        if (n.fn == FWhere) return bindWhere(n);
        if (isAstevalReduction(n.fn)) return bindReduction(n);
        std::vector<int> args;
        for (int k : n.kids) args.push_back(bind(k));
        bool allConst = true, allF32 = true;
        for (int id : args) {
            const TNode &x = t[size_t(id)];
            if (!isNumConst(x) && !isNumVec(x))
                fail(Reason::Type, QStringLiteral("%1() needs numbers, not '%2'").arg(n.name, kindText(x)), n.pos);
            if (x.kind != TNode::Const) {
                allConst = false;
                if (x.vk != VK::F32) allF32 = false;
            }
        }
        if (allConst) {
            if (isBinaryFunction(n.fn))
                return constant(Scalar(function2(n.fn, t[size_t(args[0])].c.toDouble(), t[size_t(args[1])].c.toDouble())), n.pos);
            return constant(Scalar(function1(n.fn, t[size_t(args[0])].c.toDouble())), n.pos);
        }
        const VK k = allF32 ? VK::F32 : VK::F64;
        if (isBinaryFunction(n.fn)) {
            const int r = numericBinary(TNode::Func, Op::Call, n.pos, args[0], args[1], k, k);
            t[size_t(r)].fn = n.fn;
            return r;
        }
        TNode f;
        f.kind = TNode::Func;
        f.fn = n.fn;
        f.vk = f.ot = k;
        f.pos = n.pos;
        f.a = castTo(args[0], k);
        return add(std::move(f));
    }

    // where(condition, a, b) of the fit formulas: a truth-valued condition picks from a
    // or b, both taken in their common kind (floats when either is one).
    int bindWhere(const Node &n)
    {
        std::vector<int> args;
        for (int k : n.kids) args.push_back(bind(k));
        // A numeric condition is true where it is not zero (NaN too), as NumPy reads it.
        if (isNumVec(t[size_t(args[0])]) && t[size_t(args[0])].vk != VK::Bool) {
            const VK k = t[size_t(args[0])].vk;
            args[0] = numericBinary(TNode::Cmp, Op::Ne, n.pos, args[0], constant(Scalar(i64(0)), n.pos), k, VK::Bool);
        }
        const TNode &c = t[size_t(args[0])];
        if (!(isNumConst(c) || (c.kind != TNode::Const && c.vk == VK::Bool)))
            fail(Reason::Type, QStringLiteral("where() needs truth values as its condition, not '%1'").arg(kindText(c)), n.pos);
        for (size_t k = 1; k < 3; ++k) {
            const TNode &x = t[size_t(args[k])];
            if (!isNumConst(x) && !isNumVec(x))
                fail(Reason::Type, QStringLiteral("where() needs numbers, not '%1'").arg(kindText(x)), n.pos);
        }
        if (c.kind == TNode::Const) return c.c.truthy() ? args[1] : args[2];
        const VK k = numexprCommon({&t[size_t(args[1])], &t[size_t(args[2])]});
        TNode w;
        w.kind = TNode::Where;
        w.vk = k;
        w.pos = n.pos;
        w.cond = args[0];
        w.a = t[size_t(args[1])].kind == TNode::Const ? constantAs(t[size_t(args[1])].c, k, n.pos) : castTo(args[1], k);
        w.b = t[size_t(args[2])].kind == TNode::Const ? constantAs(t[size_t(args[2])].c, k, n.pos) : castTo(args[2], k);
        return add(std::move(w));
    }

    const Expression::Impl &impl_;
    const std::vector<Input> &inputs_;
    i64 rows_;
    bool numexpr_ = false;
};

// ---- execution ---------------------------------------------------------------------

bool blockable(const TNode &n)
{
    switch (n.kind) {
    case TNode::Leaf: return vkNumeric(n.vk);
    case TNode::Cast: case TNode::Bin: case TNode::Cmp: case TNode::Logic: case TNode::Not: case TNode::Neg:
    case TNode::Func: case TNode::Fill: return true;
    default: return false;
    }
}

ColumnPtr newColumn(VK k, i64 n)
{
    const size_t m = size_t(n);
    switch (k) {
    case VK::Bool: return Column::boolean(std::vector<std::uint8_t>(m));
    case VK::Int: return Column::int64(std::vector<i64>(m));
    case VK::F32: return Column::float32(std::vector<float>(m));
    default: return Column::float64(std::vector<double>(m));
    }
}

void *columnData(Column &c)
{
    switch (c.dtype()) {
    case DType::Bool: return c.b().data();
    case DType::Int64: return c.i64().data();
    case DType::Float32: return c.f32().data();
    case DType::Float64: return c.f64().data();
    case DType::Datetime: return c.ns().data();
    default: return nullptr;
    }
}

// What a node evaluates to as a whole.
struct Whole {
    ColumnPtr col;
    Scalar value;   // when col is null
};

class Executor {
public:
    Executor(std::vector<TNode> &nodes, i64 rows, const QString &text) : t_(nodes), n_(rows), text_(text) {}

    // The value of the plan's root.
    Whole result(int root)
    {
        const TNode &r = t_[size_t(root)];
        if (r.kind == TNode::Const) return {nullptr, r.c};
        Whole w = whole(root);
        if (r.kind == TNode::Leaf && w.col == r.col) w.col = w.col->copy();   // never hand out an input
        return w;
    }

    // Evaluates the numeric plan under root into out (n_ values of the root's kind).
    void runBlocked(int root, void *out)
    {
        prepass(root);
        const size_t es = vkSize(t_[size_t(root)].vk);
        detail::forEachRange(n_, std::int64_t(1) << 16, kBlock, [&](i64 b, i64 e) {
            Blocks blocks;
            for (i64 s = b; s < e; s += kBlock) {
                const i64 len = std::min(kBlock, e - s);
                run(root, s, len, static_cast<char *>(out) + size_t(s) * es, blocks);
            }
        });
    }

private:
    // Scratch blocks of one thread: a block is taken for a node's result and given back
    // once its parent has used it, so a long expression needs only a few blocks.
    struct Blocks {
        std::vector<std::unique_ptr<double[]>> all;
        std::vector<double *> spare;
        void *acquire()
        {
            if (spare.empty()) {
                all.emplace_back(new double[size_t(kBlock)]);
                return all.back().get();
            }
            double *p = spare.back();
            spare.pop_back();
            return p;
        }
        void release(const void *p)
        {
            for (const auto &b : all)
                if (b.get() == p) {
                    spare.push_back(b.get());
                    return;
                }
        }
    };

    [[noreturn]] void fail(Reason r, const QString &what, qsizetype pos) const { throw ExpressionError(r, what, text_, pos); }

    // The values of a leaf as a column (arrays read where they lie are copied here).
    ColumnPtr leafColumn(const TNode &l)
    {
        if (l.col) return l.col;
        ColumnPtr c = newColumn(l.vk, n_);
        if (n_ > 0) std::memcpy(columnData(*c), l.base, size_t(n_) * vkSize(l.vk));
        return c;
    }

    Whole whole(int id)
    {
        TNode &x = t_[size_t(id)];
        switch (x.kind) {
        case TNode::Const: return {nullptr, x.c};
        case TNode::Leaf: return {leafColumn(x), {}};
        case TNode::ObjCmp: return {objCompare(x), {}};
        case TNode::DateCmp: return {dateCompare(x), {}};
        case TNode::In: return {membership(x), {}};
        case TNode::Where: return {choose(x), {}};
        default: break;
        }
        ColumnPtr c = newColumn(x.vk, n_);
        if (n_ > 0) runBlocked(id, columnData(*c));
        return {c, {}};
    }

    // Nodes that are not evaluated block by block are computed whole first and then read
    // like inputs.
    void prepass(int id)
    {
        if (id < 0) return;
        TNode &x = t_[size_t(id)];
        if (x.kind == TNode::Leaf || x.kind == TNode::Const || x.kind == TNode::Fill) return;
        if (!blockable(x)) {
            Whole w = whole(id);
            TNode &y = t_[size_t(id)];
            y.kind = TNode::Leaf;
            y.col = w.col;
            y.base = columnData(*w.col);
            return;
        }
        prepass(x.a);
        prepass(x.b);
    }

    template <class T>
    static const T *ptr(const void *p)
    {
        return static_cast<const T *>(p);
    }

    const void *run(int id, i64 start, i64 len, void *dst, Blocks &blocks)
    {
        const TNode &x = t_[size_t(id)];
        const size_t es = vkSize(x.vk);
        if (x.kind == TNode::Leaf) {
            const void *p = static_cast<const char *>(x.base) + size_t(start) * es;
            if (dst) {
                std::memcpy(dst, p, size_t(len) * es);
                return dst;
            }
            return p;
        }
        // Operands first, then the result block; the operands' blocks are given back
        // after use.
        const void *a = nullptr, *b = nullptr;
        switch (x.kind) {
        case TNode::Cast:
        case TNode::Not:
        case TNode::Neg: a = run(x.a, start, len, nullptr, blocks); break;
        case TNode::Bin:
        case TNode::Cmp:
        case TNode::Func:
            if (x.shape != SV) a = run(x.a, start, len, nullptr, blocks);
            if (!((x.kind == TNode::Func && !isBinaryFunction(x.fn)) || x.shape == VS)) b = run(x.b, start, len, nullptr, blocks);
            break;
        case TNode::Logic:
            a = run(x.a, start, len, nullptr, blocks);
            b = run(x.b, start, len, nullptr, blocks);
            break;
        default: break;
        }
        void *out = dst ? dst : blocks.acquire();
        switch (x.kind) {
        case TNode::Fill: std::memset(out, x.fillValue ? 1 : 0, size_t(len)); break;
        case TNode::Cast: castBlock(t_[size_t(x.a)].vk, x.vk, a, out, len); break;
        case TNode::Bin:
        case TNode::Cmp:
        case TNode::Func: binaryBlock(x, a, b, out, len); break;
        case TNode::Logic: {
            auto *o = static_cast<std::uint8_t *>(out);
            const auto *p = ptr<std::uint8_t>(a), *q = ptr<std::uint8_t>(b);
            if (x.op == Op::And) loop2(p, q, std::uint8_t(0), std::uint8_t(0), o, len, VV, [](std::uint8_t u, std::uint8_t v) { return std::uint8_t(u & v); });
            else loop2(p, q, std::uint8_t(0), std::uint8_t(0), o, len, VV, [](std::uint8_t u, std::uint8_t v) { return std::uint8_t(u | v); });
            break;
        }
        case TNode::Not:
            loop1(ptr<std::uint8_t>(a), static_cast<std::uint8_t *>(out), len, [](std::uint8_t u) { return std::uint8_t(u == 0); });
            break;
        case TNode::Neg:
            switch (x.vk) {
            case VK::Int: loop1(ptr<i64>(a), static_cast<i64 *>(out), len, [](i64 v) { return i64(u64(0) - u64(v)); }); break;
            case VK::F32: loop1(ptr<float>(a), static_cast<float *>(out), len, [](float v) { return -v; }); break;
            default: loop1(ptr<double>(a), static_cast<double *>(out), len, [](double v) { return -v; }); break;
            }
            break;
        default: break;
        }
        if (a) blocks.release(a);
        if (b) blocks.release(b);
        return out;
    }

    static void castBlock(VK from, VK to, const void *s, void *d, i64 n)
    {
        switch (from) {
        case VK::Bool:
            if (to == VK::Int) convert<std::uint8_t, i64>(s, d, n);
            else if (to == VK::F32) convert<std::uint8_t, float>(s, d, n);
            else convert<std::uint8_t, double>(s, d, n);
            break;
        case VK::Int:
            if (to == VK::F32) convert<i64, float>(s, d, n);
            else convert<i64, double>(s, d, n);
            break;
        case VK::F32: convert<float, double>(s, d, n); break;
        default: break;
        }
    }

    void binaryBlock(const TNode &x, const void *a, const void *b, void *out, i64 len)
    {
        try {
            if (x.kind == TNode::Func) {
                if (x.fn == FFmod) {
                    if (x.ot == VK::F32)
                        loop2(ptr<float>(a), ptr<float>(b), x.sf, x.sf, static_cast<float *>(out), len, x.shape,
                              [](float p, float q) { return std::fmod(p, q); });
                    else
                        loop2(ptr<double>(a), ptr<double>(b), x.sd, x.sd, static_cast<double *>(out), len, x.shape,
                              [](double p, double q) { return std::fmod(p, q); });
                } else if (x.fn == FArctan2) {
                    if (x.ot == VK::F32)
                        loop2(ptr<float>(a), ptr<float>(b), x.sf, x.sf, static_cast<float *>(out), len, x.shape,
                              [](float p, float q) { return std::atan2(p, q); });
                    else
                        loop2(ptr<double>(a), ptr<double>(b), x.sd, x.sd, static_cast<double *>(out), len, x.shape,
                              [](double p, double q) { return std::atan2(p, q); });
                } else if (isBinaryFunction(x.fn)) {
                    const int fn = x.fn;
                    if (x.ot == VK::F32)
                        loop2(ptr<float>(a), ptr<float>(b), x.sf, x.sf, static_cast<float *>(out), len, x.shape,
                              [fn](float p, float q) { return function2(fn, p, q); });
                    else
                        loop2(ptr<double>(a), ptr<double>(b), x.sd, x.sd, static_cast<double *>(out), len, x.shape,
                              [fn](double p, double q) { return function2(fn, p, q); });
                } else if (x.ot == VK::F32) {
                    function1<float>(x.fn, ptr<float>(a), static_cast<float *>(out), len);
                } else {
                    function1<double>(x.fn, ptr<double>(a), static_cast<double *>(out), len);
                }
                return;
            }
            if (x.kind == TNode::Bin) {
                switch (x.ot) {
                case VK::Int: arith<i64>(x.op, ptr<i64>(a), ptr<i64>(b), x.si, x.si, static_cast<i64 *>(out), len, x.shape); break;
                case VK::F32: arith<float>(x.op, ptr<float>(a), ptr<float>(b), x.sf, x.sf, static_cast<float *>(out), len, x.shape); break;
                default: arith<double>(x.op, ptr<double>(a), ptr<double>(b), x.sd, x.sd, static_cast<double *>(out), len, x.shape); break;
                }
                return;
            }
            auto *o = static_cast<std::uint8_t *>(out);
            switch (x.ot) {
            case VK::Bool: compare<std::uint8_t>(x.op, ptr<std::uint8_t>(a), ptr<std::uint8_t>(b), x.sb, x.sb, o, len, x.shape); break;
            case VK::Int: compare<i64>(x.op, ptr<i64>(a), ptr<i64>(b), x.si, x.si, o, len, x.shape); break;
            case VK::F32: compare<float>(x.op, ptr<float>(a), ptr<float>(b), x.sf, x.sf, o, len, x.shape); break;
            default: compare<double>(x.op, ptr<double>(a), ptr<double>(b), x.sd, x.sd, o, len, x.shape); break;
            }
        } catch (const ExpressionError &) {
            throw;
        } catch (const Error &e) {
            fail(Reason::Value, e.message(), x.pos);
        }
    }

    // Cell by cell with Python's rules (object columns and their partners).
    ColumnPtr objCompare(const TNode &x)
    {
        const Whole l = whole(x.a), r = whole(x.b);
        std::vector<std::uint8_t> out(static_cast<size_t>(n_));
        auto cell = [](const Whole &w, i64 i) -> Scalar {
            if (!w.col) return w.value;
            if (w.col->dtype() == DType::Object) return w.col->obj()[size_t(i)];
            return w.col->at(i);
        };
        try {
            for (i64 i = 0; i < n_; ++i) {
                const Scalar p = cell(l, i), q = cell(r, i);
                bool v;
                if (p.isMissing() || q.isMissing()) {
                    v = x.op == Op::Ne;
                } else if (x.op == Op::Eq || x.op == Op::Ne) {
                    v = (p == q) == (x.op == Op::Eq);
                } else {
                    const int c = p.compare(q);
                    v = x.op == Op::Lt ? c < 0 : x.op == Op::Le ? c <= 0 : x.op == Op::Gt ? c > 0 : c >= 0;
                }
                out[size_t(i)] = v;
            }
        } catch (const Error &e) {
            fail(Reason::Type, e.message(), x.pos);
        }
        return Column::boolean(std::move(out));
    }

    ColumnPtr dateCompare(const TNode &x)
    {
        const Whole l = x.shape == SV ? Whole{} : whole(x.a);
        const Whole r = x.shape == VS ? Whole{} : whole(x.b);
        const i64 *a = l.col ? l.col->ns().data() : nullptr;
        const i64 *b = r.col ? r.col->ns().data() : nullptr;
        std::vector<std::uint8_t> out(static_cast<size_t>(n_));
        for (i64 i = 0; i < n_; ++i) {
            const i64 p = a ? a[i] : x.sns, q = b ? b[i] : x.sns;
            bool v;
            if (p == NaT || q == NaT) v = x.op == Op::Ne;
            else {
                switch (x.op) {
                case Op::Lt: v = p < q; break;
                case Op::Le: v = p <= q; break;
                case Op::Gt: v = p > q; break;
                case Op::Ge: v = p >= q; break;
                case Op::Eq: v = p == q; break;
                default: v = p != q; break;
                }
            }
            out[size_t(i)] = v;
        }
        return Column::boolean(std::move(out));
    }

    // where(cond, a, b): the choices are of the node's kind, either may be a constant.
    ColumnPtr choose(const TNode &x)
    {
        const Whole c = whole(x.cond), l = whole(x.a), r = whole(x.b);
        ColumnPtr out = newColumn(x.vk, n_);
        const std::uint8_t *cv = c.col->b().data();
        auto pick = [&](auto *o) {
            using T = std::remove_pointer_t<decltype(o)>;
            const T *p = l.col ? static_cast<const T *>(columnData(*l.col)) : nullptr;
            const T *q = r.col ? static_cast<const T *>(columnData(*r.col)) : nullptr;
            auto value = [](const Scalar &s) {
                if constexpr (std::is_same_v<T, std::uint8_t>) return T(s.truthy());
                else if constexpr (std::is_same_v<T, i64>) return s.toInt();
                else return T(s.toDouble());
            };
            const T sp = p ? T() : value(l.value), sq = q ? T() : value(r.value);
            for (i64 i = 0; i < n_; ++i) o[i] = cv[i] ? (p ? p[i] : sp) : (q ? q[i] : sq);
        };
        void *o = columnData(*out);
        switch (x.vk) {
        case VK::Bool: pick(static_cast<std::uint8_t *>(o)); break;
        case VK::Int: pick(static_cast<i64 *>(o)); break;
        case VK::F32: pick(static_cast<float *>(o)); break;
        default: pick(static_cast<double *>(o)); break;
        }
        return out;
    }

    ColumnPtr membership(const TNode &x)
    {
        const Whole l = whole(x.a);
        std::vector<Scalar> wanted = x.list;
        if (x.b >= 0) {
            const Whole r = whole(x.b);
            std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> seen;
            for (i64 i = 0; i < r.col->size(); ++i) {
                Scalar v = r.col->at(i);
                if (seen.insert(v).second) wanted.push_back(std::move(v));
            }
        }
        std::vector<std::uint8_t> out(static_cast<size_t>(n_));
        const Column &c = *l.col;
        const bool numericLeft = c.dtype() == DType::Float64 || c.dtype() == DType::Float32 || c.dtype() == DType::Int64
                                 || c.dtype() == DType::Bool;
        bool numericList = true;
        for (const Scalar &w : wanted) numericList = numericList && (w.isNumber() || w.isBool());
        if (numericLeft && numericList && c.dtype() != DType::Int64) {
            // Numbers against numbers: compare as doubles (NaN matches NaN, as isin does).
            std::unordered_set<double> set;
            bool nan = false;
            for (const Scalar &w : wanted) {
                const double d = w.toDouble();
                if (std::isnan(d)) nan = true;
                else set.insert(d + 0.0);
            }
            const std::vector<double> v = c.toDoubles();
            for (i64 i = 0; i < n_; ++i) {
                const double d = v[size_t(i)];
                const bool in = std::isnan(d) ? nan : set.count(d + 0.0) > 0;
                out[size_t(i)] = in != x.negate;
            }
        } else {
            std::unordered_set<Scalar, ScalarHash, ScalarSameLabel> set(wanted.begin(), wanted.end());
            for (i64 i = 0; i < n_; ++i) out[size_t(i)] = (set.count(c.at(i)) > 0) != x.negate;
        }
        return Column::boolean(std::move(out));
    }

    std::vector<TNode> &t_;
    i64 n_;
    const QString &text_;
};

VK vkOf(DType t)
{
    switch (t) {
    case DType::Float64: return VK::F64;
    case DType::Float32: return VK::F32;
    case DType::Int64: return VK::Int;
    case DType::Bool: return VK::Bool;
    case DType::Datetime: return VK::Date;
    default: return VK::Obj;
    }
}

Input inputOf(const QString &name, ColumnPtr col)
{
    Input in;
    in.name = name;
    if (col->dtype() == DType::Category) col = col->astype(DType::Object);
    in.vk = vkOf(col->dtype());
    in.size = col->size();
    in.base = columnData(*col);
    in.col = std::move(col);
    return in;
}

} // namespace

// ---- Expression ----------------------------------------------------------------------

Expression::Expression(std::shared_ptr<const Impl> d) : d_(std::move(d)) {}

Expression Expression::parse(const QString &text, ExprDialect dialect)
{
    auto impl = std::make_shared<Impl>();
    impl->text = text;
    impl->numexpr = dialect == ExprDialect::Numexpr;
    impl->asteval = dialect == ExprDialect::Asteval;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        bool blank = true;
        for (qsizetype k = lineStart; k < lineEnd && blank; ++k) blank = text[k].isSpace();
        if (!blank) {
            Lexer lexer(impl->text, lineStart, lineEnd);
            Parser parser(impl->text, lexer.run(), impl->nodes, impl->names, impl->numexpr, impl->asteval);
            const size_t nodesBefore = impl->nodes.size();
            impl->statements.push_back(parser.statement());
            // A node read at several places may be bound a few times over, not without end.
            const TreeMeasure measure = measureTree(impl->nodes, impl->statements.back().root);
            const double written = double(impl->nodes.size() - nodesBefore);
            if (measure.depth > 1000 || measure.nodes > std::max(1.0e5, written))
                throw ExpressionError(Reason::Value, QStringLiteral("the expression is too long to evaluate"), text,
                                      lineStart);
        }
        lineStart = lineEnd + 1;
    }
    if (impl->statements.empty()) throw ExpressionError(Reason::Value, QStringLiteral("expr cannot be an empty string"), text, -1);
    return Expression(std::move(impl));
}

const QString &Expression::text() const { return d_->text; }
int Expression::statementCount() const { return int(d_->statements.size()); }

bool Expression::isAssignment(int statement) const
{
    return !d_->statements.at(size_t(statement)).target.isEmpty();
}

QString Expression::target(int statement) const { return d_->statements.at(size_t(statement)).target; }
QStringList Expression::names() const { return d_->names; }

namespace {

// NumPy's reductions of the fit formulas, as NumPy works them out on float64 values:
// sum, mean, average, var and std by its pairwise summation (var from the deviations
// from the mean, divided by n), prod in order, median the middle value or the mean of
// the two middle ones; a NaN gives NaN except in nansum (counted as 0), nanmax and
// nanmin (passed over; all NaN gives NaN). A single number counts as an array of one.
int Plan::bindReduction(const Node &n)
{
    Plan sub(impl_, inputs_, rows_);
    const int root = sub.bind(n.kids[0]);
    const TNode &r = sub.t[size_t(root)];
    if (!isNumConst(r) && !isNumVec(r))
        fail(Reason::Type, QStringLiteral("%1() needs numbers, not '%2'").arg(n.name, kindText(r)), n.pos);
    std::vector<double> v;
    if (r.kind == TNode::Const) {
        if (n.fn == FLen)
            fail(Reason::Type, QStringLiteral("object of type '%1' has no len()").arg(r.c.isFloat() ? "float" : r.c.isBool() ? "bool" : "int"),
                 n.pos);
        v.push_back(r.c.toDouble());
    } else {
        Executor ex(sub.t, rows_, impl_.text);
        const Whole w = ex.result(root);
        v = w.col ? w.col->toDoubles() : std::vector<double>{w.value.toDouble()};
    }
    const size_t count = v.size();
    if (n.fn == FLen) return constant(Scalar(i64(count)), n.pos);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto pairwise = [](const std::vector<double> &a) { return numpyPairwiseSum(a.data(), a.size()); };
    auto hasNaN = [&] { return std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); }); };
    auto noIdentity = [&](const char *op) {
        if (count == 0)
            fail(Reason::Value, QStringLiteral("zero-size array to reduction operation %1 which has no identity").arg(op), n.pos);
    };
    auto extreme = [&](bool largest, bool skipNaN) {
        double m = nan;
        bool any = false;
        for (double x : v) {
            if (std::isnan(x)) {
                if (!skipNaN) return nan;
                continue;
            }
            if (!any || (largest ? x > m : x < m)) m = x;
            any = true;
        }
        return m;
    };
    auto variance = [&] {
        if (count == 0) return nan;
        const double mean = pairwise(v) / double(count);
        std::vector<double> d(count);
        for (size_t k = 0; k < count; ++k) d[k] = (v[k] - mean) * (v[k] - mean);
        return pairwise(d) / double(count);
    };
    double out = nan;
    switch (n.fn) {
    case FSum: out = pairwise(v); break;
    case FNansum: {
        std::vector<double> w(v);
        for (double &x : w)
            if (std::isnan(x)) x = 0;
        out = pairwise(w);
        break;
    }
    case FProd:
        out = 1;
        for (double x : v) out *= x;
        break;
    case FMean:
    case FAverage: out = count ? pairwise(v) / double(count) : nan; break;
    case FVar: out = variance(); break;
    case FStd: out = std::sqrt(variance()); break;
    case FMedian: {
        if (count == 0 || hasNaN()) break;
        std::vector<double> w(v);
        const size_t mid = count / 2;
        std::nth_element(w.begin(), w.begin() + std::ptrdiff_t(mid), w.end());
        out = w[mid];
        if (count % 2 == 0) out = (*std::max_element(w.begin(), w.begin() + std::ptrdiff_t(mid)) + out) / 2.0;
        break;
    }
    case FAmax: noIdentity("maximum"); out = extreme(true, false); break;
    case FAmin: noIdentity("minimum"); out = extreme(false, false); break;
    case FPtp: noIdentity("maximum"); out = extreme(true, false) - extreme(false, false); break;
    case FNanmax: noIdentity("fmax"); out = extreme(true, true); break;
    case FNanmin: noIdentity("fmin"); out = extreme(false, true); break;
    default: fail(Reason::Name, QStringLiteral("\"%1\" is not a supported function").arg(n.name), n.pos);
    }
    return constant(Scalar(out), n.pos);
}


ExprResult evaluateStatement(const Expression::Impl &impl, const exprdetail::Statement &st, const std::vector<Input> &inputs,
                             i64 rows)
{
    Plan plan(impl, inputs, rows);
    const int root = plan.bind(st.root);
    Executor ex(plan.t, rows, impl.text);
    Whole w = ex.result(root);
    return w.col ? ExprResult(w.col) : ExprResult(w.value);
}

const exprdetail::Statement &singleExpression(const Expression::Impl &impl)
{
    if (impl.statements.size() != 1)
        throw ExpressionError(Reason::Value, QStringLiteral("multi-line expressions are only valid as assignments"), impl.text, -1);
    const auto &st = impl.statements.front();
    if (!st.target.isEmpty())
        throw ExpressionError(Reason::Value, QStringLiteral("an assignment has no value here"), impl.text, st.targetPos);
    return st;
}

std::vector<Input> frameInputs(const DataFrame &df, const QStringList &names)
{
    std::vector<Input> inputs;
    const Index &labels = df.columns();
    for (const QString &name : names) {
        std::int64_t found = -1;
        for (std::int64_t j = 0; j < labels.size() && found < 0; ++j)
            if (labels.at(j).str() == name) found = j;
        if (found >= 0) inputs.push_back(inputOf(name, df.columnAt(found)));
        else if (name == u"index") inputs.push_back(inputOf(name, df.index().values()));
    }
    return inputs;
}

} // namespace

ExprResult Expression::evaluate(const std::vector<ExprInput> &inputs, std::int64_t rows) const
{
    const auto &st = singleExpression(*d_);
    std::vector<Input> in;
    for (const QString &name : d_->names)
        for (const ExprInput &e : inputs)
            if (e.name == name && e.column) {
                in.push_back(inputOf(name, e.column));
                break;
            }
    return evaluateStatement(*d_, st, in, rows);
}

ExprResult Expression::evaluate(const DataFrame &df) const
{
    const auto &st = singleExpression(*d_);
    return evaluateStatement(*d_, st, frameInputs(df, d_->names), df.rows());
}

namespace {

// The values of a numeric plan as an array of the given shape.
NdArray runNumeric(Plan &plan, int root, i64 rows, const NdArray::Shape &shape, const QString &text)
{
    const TNode &r = plan.t[size_t(root)];
    velmora::DType outType = r.vk == VK::Bool  ? velmora::DType::Bool
                             : r.vk == VK::Int ? velmora::DType::Int64
                             : r.vk == VK::F32 ? velmora::DType::Float32
                                               : velmora::DType::Float64;
    NdArray out(outType, shape);
    Executor ex(plan.t, rows, text);
    if (blockable(r)) {
        if (rows > 0) ex.runBlocked(root, out.mutableRawData());
    } else {
        const Whole w = ex.result(root);
        if (rows > 0) std::memcpy(out.mutableRawData(), columnData(*w.col), size_t(rows) * vkSize(r.vk));
    }
    return out;
}

// numexpr's sum, prod, min and max over the whole array (a 0-d result) or along one
// axis, in the array's own type; min and max pass over NaN unless all values are NaN.
// An empty array gives an empty array, as numexpr does.
template <class T>
void reduceLine(int fn, const T *p, size_t len, size_t stride, T *o)
{
    T acc = fn == FProd ? T(1) : T(0);
    if ((fn == FMin || fn == FMax) && len > 0) acc = p[0];
    for (size_t k = 0; k < len; ++k) {
        const T v = p[k * stride];
        switch (fn) {
        case FSum: acc = std::is_integral_v<T> ? T(u64(acc) + u64(v)) : T(acc + v); break;
        case FProd: acc = std::is_integral_v<T> ? T(u64(acc) * u64(v)) : T(acc * v); break;
        case FMin:
            if constexpr (std::is_integral_v<T>) acc = std::min(acc, v);
            else acc = std::fmin(acc, v);
            break;
        default:
            if constexpr (std::is_integral_v<T>) acc = std::max(acc, v);
            else acc = std::fmax(acc, v);
            break;
        }
    }
    *o = acc;
}

NdArray reduce(const NdArray &in, int fn, std::optional<int> axis)
{
    const NdArray::Shape &s = in.shape();
    if (!axis && in.size() == 0) return NdArray(in.dtype(), NdArray::Shape{0});
    size_t outer = 1, len = in.size(), inner = 1;
    NdArray::Shape outShape;
    if (axis) {
        len = s[size_t(*axis)];
        for (size_t d = 0; d < s.size(); ++d) {
            if (int(d) < *axis) outer *= s[d];
            else if (int(d) > *axis) inner *= s[d];
            if (int(d) != *axis) outShape.push_back(s[d]);
        }
    }
    NdArray out(in.dtype(), outShape);
    auto run = [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = in.data<T>();
        T *o = out.mutableData<T>();
        for (size_t a = 0; a < outer; ++a)
            for (size_t b = 0; b < inner; ++b) reduceLine<T>(fn, p + a * len * inner + b, len, inner, o + a * inner + b);
    };
    switch (in.dtype()) {
    case velmora::DType::Int64: run(static_cast<i64 *>(nullptr)); break;
    case velmora::DType::Float32: run(static_cast<float *>(nullptr)); break;
    default: run(static_cast<double *>(nullptr)); break;
    }
    return out;
}

} // namespace

NdArray Expression::evaluate(const std::vector<std::pair<QString, NdArray>> &arrays) const
{
    const auto &st = singleExpression(*d_);
    std::vector<Input> in;
    NdArray::Shape shape;
    bool haveShape = false;
    QString firstName;
    auto shapeText = [](const NdArray::Shape &s) {
        QStringList parts;
        for (size_t d : s) parts << QString::number(d);
        return QStringLiteral("(%1%2)").arg(parts.join(QStringLiteral(","))).arg(s.size() == 1 ? "," : "");
    };
    for (const QString &name : d_->names) {
        for (const auto &[n, a] : arrays) {
            if (n != name) continue;
            if (!haveShape) {
                shape = a.shape();
                haveShape = true;
                firstName = n;
            } else if (a.shape() != shape) {
                throw ExpressionError(Reason::Value,
                                      QStringLiteral("operands could not be broadcast together with shapes %1 %2")
                                          .arg(shapeText(shape), shapeText(a.shape())),
                                      d_->text, -1);
            }
            Input e;
            e.name = name;
            e.size = i64(a.size());
            switch (a.dtype()) {
            case velmora::DType::Float64: e.vk = VK::F64; e.base = a.rawData(); break;
            case velmora::DType::Float32: e.vk = VK::F32; e.base = a.rawData(); break;
            case velmora::DType::Bool: e.vk = VK::Bool; e.base = a.rawData(); break;
            case velmora::DType::UInt64: {
                e.vk = VK::F64;
                e.col = Column::float64(a.toDoubleVector());
                e.base = e.col->f64().data();
                break;
            }
            default: {
                std::vector<i64> v(a.size());
                visitDType(a.dtype(), [&](auto *tag) {
                    using E = std::remove_pointer_t<decltype(tag)>;
                    const E *p = a.data<E>();
                    for (size_t k = 0; k < v.size(); ++k) v[k] = i64(p[k]);
                });
                e.vk = VK::Int;
                e.col = Column::int64(std::move(v));
                e.base = e.col->i64().data();
                break;
            }
            }
            in.push_back(std::move(e));
            break;
        }
    }
    const i64 rows = haveShape ? i64(in.front().size) : 0;
    // numexpr's reductions stand outermost: sum/prod/min/max(x[, axis]) of the array x.
    int top = st.root, reduction = -1;
    std::optional<int> axis;
    const Node &rootNode = d_->nodes[size_t(st.root)];
    if (d_->numexpr && rootNode.op == Op::Call && isReduction(rootNode.fn)) {
        reduction = rootNode.fn;
        top = rootNode.kids[0];
        if (rootNode.kids.size() == 2) {
            const Node &ax = d_->nodes[size_t(rootNode.kids[1])];
            const bool negative = ax.op == Op::Neg && d_->nodes[size_t(ax.kids[0])].op == Op::Const
                                  && d_->nodes[size_t(ax.kids[0])].value.isInt();
            if (!negative && (ax.op != Op::Const || !ax.value.isInt()))
                throw ExpressionError(Reason::Type, QStringLiteral("the axis of %1() must be an integer").arg(rootNode.name), d_->text,
                                      ax.pos);
            if (negative || ax.value.toInt() < 0)
                throw ExpressionError(Reason::Value, QStringLiteral("negative axis are not supported"), d_->text, ax.pos);
            if (ax.value.toInt() >= i64(haveShape ? shape.size() : 0))
                throw ExpressionError(Reason::Value, QStringLiteral("axis %1 is out of bounds for the array").arg(ax.value.toInt()),
                                      d_->text, ax.pos);
            axis = int(ax.value.toInt());
        }
    }
    Plan plan(*d_, in, rows);
    const int root = plan.bind(top);
    const TNode &r = plan.t[size_t(root)];
    if (reduction >= 0 && (r.kind == TNode::Const ? r.c.isBool() : r.vk == VK::Bool))
        throw ExpressionError(Reason::Type, QStringLiteral("%1() is not defined for bool values").arg(rootNode.name), d_->text,
                              rootNode.pos);
    if (r.kind == TNode::Const) {
        const Scalar &v = r.c;
        if (v.isBool()) return NdArray::fromVector(std::vector<bool>{v.toBool()}, {});
        if (v.isInt()) return NdArray::fromVector(std::vector<i64>{v.toInt()}, {});
        if (v.isFloat()) return NdArray::fromVector(std::vector<double>{v.toDouble()}, {});
        throw ExpressionError(Reason::Type, QStringLiteral("the expression gives a %1, not a number").arg(QLatin1String(v.typeName())),
                              d_->text, -1);
    }
    if (!vkNumeric(r.vk))
        throw ExpressionError(Reason::Type, QStringLiteral("the expression gives %1 values, not numbers").arg(QLatin1String(vkName(r.vk))),
                              d_->text, -1);
    NdArray values = runNumeric(plan, root, rows, shape, d_->text);
    return reduction >= 0 ? reduce(values, reduction, axis) : values;
}


void Expression::assign(DataFrame &df) const
{
    const auto &sts = d_->statements;
    for (const auto &st : sts)
        if (st.target.isEmpty())
            throw ExpressionError(Reason::Value,
                                  sts.size() == 1 ? QStringLiteral("Cannot operate inplace if there is no assignment")
                                                  : QStringLiteral("Multi-line expressions are only valid if all expressions contain an assignment"),
                                  d_->text, -1);
    DataFrame work = df.copy(false);
    std::vector<QString> targets;
    for (const auto &st : sts) {
        QStringList names;
        // The names this statement reads.
        std::vector<int> stack{st.root};
        while (!stack.empty()) {
            const int id = stack.back();
            stack.pop_back();
            const Node &n = d_->nodes[size_t(id)];
            if (n.op == Op::Name && !names.contains(n.name)) names << n.name;
            for (int k : n.kids) stack.push_back(k);
        }
        const ExprResult r = evaluateStatement(*d_, st, frameInputs(work, names), work.rows());
        work.set(Scalar(st.target), ColumnInput(r.toColumn(work.rows())));
        if (std::find(targets.begin(), targets.end(), st.target) == targets.end()) targets.push_back(st.target);
    }
    for (const QString &target : targets) df.set(Scalar(target), ColumnInput(work[Scalar(target)].column()));
}

// ---- pandas-style entry points ------------------------------------------------------

void eval(DataFrame &df, const QString &expr, Inplace)
{
    Expression::parse(expr).assign(df);
}

ExprResult eval(const DataFrame &df, const QString &expr)
{
    return Expression::parse(expr).evaluate(df);
}

std::vector<std::uint8_t> queryMask(const DataFrame &df, const QString &expr)
{
    const Expression e = Expression::parse(expr);
    for (int k = 0; k < e.statementCount(); ++k)
        if (e.isAssignment(k))
            throw ExpressionError(Reason::Value, QStringLiteral("cannot assign without a target object"), expr, -1);
    const ExprResult r = e.evaluate(df);
    if (r.isScalar())
        throw ExpressionError(Reason::Type, QStringLiteral("the condition must give one truth value per row, not a single value"),
                              expr, -1);
    if (r.column()->dtype() != DType::Bool)
        throw ExpressionError(Reason::Type,
                              QStringLiteral("the condition must give truth values, not %1 values").arg(r.column()->dtypeName()),
                              expr, -1);
    const auto &mask = r.column()->b();
    return std::vector<std::uint8_t>(mask.begin(), mask.end());
}

DataFrame query(const DataFrame &df, const QString &expr)
{
    return df.filter(queryMask(df, expr));
}

NdArray evaluate(const QString &expr, const std::vector<std::pair<QString, NdArray>> &arrays)
{
    return Expression::parse(expr, ExprDialect::Numexpr).evaluate(arrays);
}

ColumnPtr compare(const ColumnPtr &column, const QString &op, const Scalar &value)
{
    static const std::pair<const char *, Op> ops[] = {{"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt},
                                                      {">=", Op::Ge}, {"==", Op::Eq}, {"!=", Op::Ne}};
    Expression::Impl impl;
    impl.text = QStringLiteral("x %1 %2").arg(op, value.repr());
    Op cmp = Op::Const;
    for (const auto &[sym, o] : ops)
        if (op == QLatin1String(sym)) cmp = o;
    if (cmp == Op::Const)
        throw ExpressionError(Reason::Syntax, QStringLiteral("unknown comparison '%1'").arg(op), impl.text, 2);
    Node name;
    name.op = Op::Name;
    name.name = QStringLiteral("x");
    Node constant;
    constant.op = Op::Const;
    constant.value = value;
    constant.pos = 3 + op.size();
    Node node;
    node.op = cmp;
    node.pos = 2;
    node.kids = {0, 1};
    impl.nodes = {name, constant, node};
    Statement st;
    st.root = 2;
    const std::vector<Input> inputs{inputOf(QStringLiteral("x"), column)};
    return evaluateStatement(impl, st, inputs, column->size()).toColumn(column->size());
}

QStringList expressionFunctions()
{
    QStringList out;
    for (int k = 0; k < kPandasFunctionCount; ++k) out << QLatin1String(kFunctionNames[k]);
    return out;
}

QStringList numexprFunctions()
{
    QStringList out;
    for (const char *n : kNumexprFunctionNames) out << QLatin1String(n);
    return out;
}

} // namespace velmora::frame
