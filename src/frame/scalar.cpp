/*
 * Implements the cell value on a std::variant whose active alternative gives the kind, so
 * operations either switch on kind() or ask std::get_if for the alternative they want. Equality,
 * label identity, ordering and hashing lean on each other: sameLabel falls back to operator==,
 * both == and compare use the strict accessors once the kinds are known, and hash sends bools and
 * whole floats through the integer hash. A change to one of them therefore needs a look at the
 * others. Accessors share one failure path, and repr falls back to str for kinds that print the
 * same in both forms.
 */
#include "frame/scalar.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "frame/datetime.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace velmora::frame {

namespace {
// Being noreturn, it lets the accessors end without a return value. The repr in the message shows
// the offending value: toInt() on the text a reports "expected int, got str 'a'".
[[noreturn]] void wrongKind(const Scalar &s, const char *wanted)
{
    throw TypeError(QStringLiteral("expected %1, got %2 %3")
                        .arg(QLatin1String(wanted), QLatin1String(s.typeName()), s.repr()));
}

bool numericLike(const Scalar &s) { return s.isBool() || s.isInt() || s.isFloat(); }
} // namespace

Scalar Scalar::nan() { return Scalar(std::nan("")); }

bool Scalar::isMissing() const
{
    switch (kind()) {
    case Kind::None: return true;
    case Kind::Float: return std::isnan(std::get<double>(d_));
    case Kind::Timestamp: return std::get<Timestamp>(d_).isNaT();
    default: return false;
    }
}

bool Scalar::toBool() const
{
    if (auto p = std::get_if<bool>(&d_)) return *p;
    wrongKind(*this, "bool");
}

std::int64_t Scalar::toInt() const
{
    if (auto p = std::get_if<std::int64_t>(&d_)) return *p;
    if (auto p = std::get_if<bool>(&d_)) return *p ? 1 : 0;
    wrongKind(*this, "int");
}

double Scalar::toDouble() const
{
    if (auto p = std::get_if<double>(&d_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&d_)) return double(*p);
    if (auto p = std::get_if<bool>(&d_)) return *p ? 1.0 : 0.0;
    wrongKind(*this, "float");
}

const QString &Scalar::toText() const
{
    if (auto p = std::get_if<QString>(&d_)) return *p;
    wrongKind(*this, "str");
}

std::int64_t Scalar::timestampNs() const
{
    if (auto p = std::get_if<Timestamp>(&d_)) return p->ns;
    wrongKind(*this, "Timestamp");
}

bool Scalar::truthy() const
{
    switch (kind()) {
    case Kind::None: return false;
    case Kind::Bool: return std::get<bool>(d_);
    case Kind::Int: return std::get<std::int64_t>(d_) != 0;
    // NaN differs from 0.0 and so counts as true, while -0.0 equals 0.0 and counts as false.
    case Kind::Float: return std::get<double>(d_) != 0.0;
    case Kind::Text: return !std::get<QString>(d_).isEmpty();
    case Kind::Timestamp: return true;
    }
    return false;
}

QString Scalar::str() const
{
    switch (kind()) {
    case Kind::None: return QStringLiteral("None");
    case Kind::Bool: return std::get<bool>(d_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int: return QString::number(std::get<std::int64_t>(d_));
    case Kind::Float: return formatPyFloat(std::get<double>(d_));
    case Kind::Text: return std::get<QString>(d_);
    case Kind::Timestamp: return timestampText(std::get<Timestamp>(d_).ns);
    }
    return {};
}

QString Scalar::repr() const
{
    switch (kind()) {
    case Kind::Text: return pyQuote(std::get<QString>(d_));
    case Kind::Timestamp: {
        const std::int64_t ns = std::get<Timestamp>(d_).ns;
        // The missing timestamp prints bare, without the Timestamp('...') wrapper, and is caught
        // before timestampText sees it.
        if (ns == NaT) return QStringLiteral("NaT");
        return QStringLiteral("Timestamp('%1')").arg(timestampText(ns));
    }
    default: return str();
    }
}

const char *Scalar::typeName() const
{
    switch (kind()) {
    case Kind::None: return "NoneType";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::Text: return "str";
    case Kind::Timestamp: return std::get<Timestamp>(d_).isNaT() ? "NaTType" : "Timestamp";
    }
    return "object";
}

bool Scalar::operator==(const Scalar &o) const
{
    if (numericLike(*this) && numericLike(o)) {
        // Without a float on either side the comparison stays in int64, because a double cannot
        // hold every integer beyond 2^53: 9007199254740992 and 9007199254740993 differ here but
        // would be equal as doubles.
        if ((isInt() || isBool()) && (o.isInt() || o.isBool()))
            return toInt() == o.toInt();
        return toDouble() == o.toDouble();   // NaN != NaN
    }
    // Mixed numeric kinds were settled above, so a remaining difference in kind means unequal: the
    // text 1 is not the number 1, and None is not NaN.
    if (kind() != o.kind()) return false;
    switch (kind()) {
    case Kind::None: return true;
    case Kind::Text: return std::get<QString>(d_) == std::get<QString>(o.d_);
    case Kind::Timestamp: {
        const auto a = std::get<Timestamp>(d_).ns, b = std::get<Timestamp>(o.d_).ns;
        // Testing one side for NaT is enough: if only the other side is NaT, the values differ
        // anyway.
        return a != NaT && a == b;
    }
    default: return false;
    }
}

// Only the two missing values that == rejects against themselves need a case here. None and NaN
// stay different labels, since == finds different kinds.
bool Scalar::sameLabel(const Scalar &o) const
{
    if (isFloat() && o.isFloat() && std::isnan(std::get<double>(d_)) && std::isnan(std::get<double>(o.d_)))
        return true;
    if (isTimestamp() && o.isTimestamp())
        return std::get<Timestamp>(d_).ns == std::get<Timestamp>(o.d_).ns;
    return *this == o;
}

void throwUnorderable(const Scalar &a, const Scalar &b)
{
    throw TypeError(QStringLiteral("'<' not supported between instances of '%1' and '%2'")
                        .arg(QLatin1String(a.typeName()), QLatin1String(b.typeName())));
}

int Scalar::compare(const Scalar &o) const
{
    if (numericLike(*this) && numericLike(o)) {
        if ((isInt() || isBool()) && (o.isInt() || o.isBool())) {
            const auto a = toInt(), b = o.toInt();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const double a = toDouble(), b = o.toDouble();
        // Both tests are false when either side is NaN, so the result is 0.
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (isText() && o.isText()) {
        // By code point, as Python orders texts. UTF-16 units order otherwise only where a
        // surrogate (0xD800 to 0xDFFF, half of a character beyond the first plane) meets a
        // unit from 0xE000 up: moved above them, the surrogates give the code points' order
        // (the units' order put U+1F600 before U+FF01, so the sort differed from pandas').
        const QString &a = std::get<QString>(d_), &b = std::get<QString>(o.d_);
        const qsizetype n = std::min(a.size(), b.size());
        qsizetype i = 0;
        while (i < n && a[i] == b[i]) ++i;
        // One text is a prefix of the other, or they are equal; the shorter comes first.
        if (i == n) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
        // The two ranges trade places without overlapping: 0xE000 to 0xFFFF moves down to 0xD800
        // to 0xF7FF, and surrogates move up to 0xF800 to 0xFFFF. U+1F600 starts with 0xD83D, which
        // becomes 0xF83D, while 0xFF01 becomes 0xF701 and so sorts first.
        const auto key = [](char16_t u) { return u >= 0xE000 ? u - 0x800 : u >= 0xD800 ? u + 0x2000 : int(u); };
        const int ka = key(a[i].unicode()), kb = key(b[i].unicode());
        // The units differ and the mapping is one-to-one, so the keys cannot be equal and no 0
        // case is needed.
        return ka < kb ? -1 : 1;
    }
    if (isTimestamp() && o.isTimestamp()) {
        const auto a = std::get<Timestamp>(d_).ns, b = std::get<Timestamp>(o.d_).ns;
        // NaT is the smallest int64, so unless the caller sets it aside it orders before every
        // real timestamp.
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Two None values also end here: they are equal under == but have no order.
    throwUnorderable(*this, o);
}

std::size_t Scalar::hash() const
{
    switch (kind()) {
    case Kind::None: return 0x9e3779b9u;
    case Kind::Bool: return std::hash<std::int64_t>()(std::get<bool>(d_) ? 1 : 0);
    case Kind::Int: return std::hash<std::int64_t>()(std::get<std::int64_t>(d_));
    case Kind::Float: {
        const double d = std::get<double>(d_);
        // NaN can have many bit patterns, yet sameLabel treats them all as one label, so they
        // share a constant.
        if (std::isnan(d)) return 0x7ff8u;
        // A whole float takes the integer's hash, so 1.0 lands with 1 and True, and -0.0 with 0.
        // The bound keeps the cast inside int64, whose limit is about 9.22e18; infinity passes the
        // trunc test but is stopped by it.
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return std::hash<std::int64_t>()(std::int64_t(d));
        return std::hash<double>()(d);
    }
    case Kind::Text: return qHash(std::get<QString>(d_));
    // The xor keeps a timestamp from hashing like the plain integer with the same nanosecond
    // count.
    case Kind::Timestamp: return std::hash<std::int64_t>()(std::get<Timestamp>(d_).ns) ^ 0x5bd1e995u;
    }
    return 0;
}

// Never yields a timestamp: a date arriving as text stays text, so a timestamp sent through
// toValue() and back returns as Kind::Text.
Scalar Scalar::fromValue(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Bool: return Scalar(v.toBool());
    case Value::Type::Int: return Scalar(v.toInt());
    case Value::Type::Double: return Scalar(v.toDouble());
    case Value::Type::Text: return Scalar(v.toString());
    default:
        throw TypeError(QStringLiteral("a %1 is not a cell value").arg(QLatin1String(v.typeName())));
    }
}

Value Scalar::toValue() const
{
    switch (kind()) {
    case Kind::None: return {};
    case Kind::Bool: return Value(std::get<bool>(d_));
    case Kind::Int: return Value(std::get<std::int64_t>(d_));
    case Kind::Float: return Value(std::get<double>(d_));
    case Kind::Text: return Value(std::get<QString>(d_));
    case Kind::Timestamp: return Value(str());
    }
    return {};
}

} // namespace velmora::frame
