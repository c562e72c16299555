/*
 * Implements a dynamically typed value and an ordered record of named values, with text forms in
 * Python's style. A value holds one alternative of a variant; the strict accessors throw TypeError
 * when it is of the wrong kind, while the lenient ones convert it or return a fallback. Values and
 * records nest, so the text form and the comparisons recurse from one type into the other and
 * back. Records find keys by linear search, and the functions that add an entry search first,
 * which keeps keys unique. Tuples and shared records sit behind shared pointers, so copies of such
 * a value refer to the same contents.
 */
#include "core/record.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <cmath>

namespace velmora {

Value::Value() = default;
Value::Value(std::nullptr_t) {}
Value::Value(bool b) : d_(b) {}
Value::Value(double d) : d_(d) {}
Value::Value(const char *s) : d_(QString::fromUtf8(s)) {}
Value::Value(const QString &s) : d_(s) {}
Value::Value(QString &&s) : d_(std::move(s)) {}
Value::Value(const QStringList &l)
{
    List items;
    items.reserve(size_t(l.size()));
    for (const QString &s : l)
        items.emplace_back(s);
    d_ = detail::Box<List>(std::move(items));
}
Value::Value(List l) : d_(detail::Box<List>(std::move(l))) {}
Value::Value(Record r) : d_(detail::Box<Record>(std::move(r))) {}
Value::Value(NumArray a) : d_(detail::Box<NumArray>(std::move(a))) {}
Value::Value(const Value &) = default;
// Being noexcept lets a growing std::vector move its values instead of copying them.
Value::Value(Value &&) noexcept = default;
Value &Value::operator=(const Value &) = default;
Value &Value::operator=(Value &&) noexcept = default;
Value::~Value() = default;

// The items are held as a const list behind a shared pointer. Copies of the tuple can share them
// because no accessor here hands them out for writing.
Value Value::tuple(List items)
{
    Value v;
    v.d_ = std::shared_ptr<const List>(std::make_shared<List>(std::move(items)));
    return v;
}

// Copies of the result point to one record, so a change made through record() on one copy is seen
// by all of them.
Value Value::shared(Record r)
{
    Value v;
    v.d_ = std::make_shared<Record>(std::move(r));
    return v;
}

// True only for two values made from the same shared() record. Records held in a box never
// qualify, even when their contents are equal.
bool Value::sameObject(const Value &a, const Value &b)
{
    const auto *p = std::get_if<std::shared_ptr<Record>>(&a.d_);
    const auto *q = std::get_if<std::shared_ptr<Record>>(&b.d_);
    return p && q && *p == *q;
}

bool Value::isShared() const { return std::holds_alternative<std::shared_ptr<Record>>(d_); }

Value::Type Value::type() const
{
    // The storage order: the eight kinds in the order of Type, the tuple, the shared record.
    static constexpr Type types[] = {Type::Null, Type::Bool, Type::Int,   Type::Double, Type::Text,
                                     Type::List, Type::Record, Type::Array, Type::Tuple, Type::Record};
    // The table is indexed by variant position, so a new or reordered alternative needs the same
    // change here. The last two entries give tuples their own type and report a shared record as a
    // plain Record.
    return types[d_.index()];
}

const char *Value::typeName() const
{
    static const char *names[] = {"null", "bool", "int", "double", "text", "list", "record", "array", "tuple"};
    // Indexed by the numeric value of Type, so the names must stay in the order of that
    // enumeration.
    return names[size_t(type())];
}

namespace {
// Never returns, which is why the accessors can end with this call and have no return after it.
// The message carries the value's text form, as in: expected bool, got int 3.
[[noreturn]] void wrongType(const Value &v, const char *wanted)
{
    throw TypeError(QStringLiteral("expected %1, got %2 %3")
                        .arg(QLatin1String(wanted), QLatin1String(v.typeName()), v.repr()));
}
} // namespace

bool Value::toBool() const
{
    if (auto p = std::get_if<bool>(&d_)) return *p;
    wrongType(*this, "bool");
}

// A double passes only when it is a whole number: 3.0 gives 3, while 3.5, NaN and infinity throw.
// The 9.2e18 bound lies just under 2^63, about 9.223e18, so the cast cannot overflow. A bool is
// not taken as 0 or 1 here, unlike in asInt().
qint64 Value::toInt() const
{
    if (auto p = std::get_if<qint64>(&d_)) return *p;
    if (auto p = std::get_if<double>(&d_); p && std::isfinite(*p) && std::trunc(*p) == *p
                                           && std::fabs(*p) < 9.2e18)
        return qint64(*p);
    wrongType(*this, "int");
}

double Value::toDouble() const
{
    if (auto p = std::get_if<double>(&d_)) return *p;
    if (auto p = std::get_if<qint64>(&d_)) return double(*p);
    wrongType(*this, "double");
}

const QString &Value::toString() const
{
    if (auto p = std::get_if<QString>(&d_)) return *p;
    wrongType(*this, "text");
}

// Accepts a list or a tuple for reading. The reference points into storage this value holds, so it
// must not outlive that storage.
const List &Value::toList() const
{
    if (auto p = std::get_if<detail::Box<List>>(&d_)) return **p;
    if (auto p = std::get_if<std::shared_ptr<const List>>(&d_)) return **p;
    wrongType(*this, "list");
}

const Record &Value::toRecord() const
{
    if (auto p = std::get_if<detail::Box<Record>>(&d_)) return **p;
    if (auto p = std::get_if<std::shared_ptr<Record>>(&d_)) return **p;
    wrongType(*this, "record");
}

const NumArray &Value::toArray() const
{
    if (auto p = std::get_if<detail::Box<NumArray>>(&d_)) return **p;
    wrongType(*this, "array");
}

// Takes a list only; a tuple throws here although toList() reads it, because its items are const
// and may be shared with other values.
List &Value::list()
{
    if (auto p = std::get_if<detail::Box<List>>(&d_)) return **p;
    wrongType(*this, "list");
}

// Reuses the const lookup and its type check. Casting const away is allowed because this value is
// not const itself. For a shared record the reference leads to the one record all copies use.
Record &Value::record() { return const_cast<Record &>(std::as_const(*this).toRecord()); }
NumArray &Value::array() { return const_cast<NumArray &>(std::as_const(*this).toArray()); }

// Text must be one of the listed words after trimming and lowercasing, so "2" or an empty text
// gives the fallback. Numbers are true unless zero, which makes NaN true.
bool Value::asBool(bool fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(d_);
    case Type::Int: return std::get<qint64>(d_) != 0;
    case Type::Double: return std::get<double>(d_) != 0.0;
    case Type::Text: {
        const QString s = std::get<QString>(d_).trimmed().toLower();
        if (s == u"true" || s == u"yes" || s == u"on" || s == u"1") return true;
        if (s == u"false" || s == u"no" || s == u"off" || s == u"0") return false;
        return fallback;
    }
    default: return fallback;
    }
}

qint64 Value::asInt(qint64 fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(d_) ? 1 : 0;
    case Type::Int: return std::get<qint64>(d_);
    case Type::Double: {
        const double d = std::get<double>(d_);
        // The fraction is cut off toward zero, so -2.7 gives -2. Values that would not fit, NaN
        // and infinity give the fallback.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(d) : fallback;
    }
    case Type::Text: {
        bool ok = false;
        // Integer text is tried first, because a detour through double would lose digits above
        // 2^53. Text such as "12.7" fails here and is then read as a double and cut to 12.
        const qint64 i = std::get<QString>(d_).trimmed().toLongLong(&ok);
        if (ok) return i;
        const double d = std::get<QString>(d_).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(d) : fallback;
    }
    default: return fallback;
    }
}

double Value::asDouble(double fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(d_) ? 1.0 : 0.0;
    case Type::Int: return double(std::get<qint64>(d_));
    case Type::Double: return std::get<double>(d_);
    case Type::Text: {
        bool ok = false;
        // Uses Python's float syntax, so "inf" and "nan" count as numbers and do not lead to the
        // fallback.
        const double d = parsePyFloat(std::get<QString>(d_), &ok);
        return ok ? d : fallback;
    }
    default: return fallback;
    }
}

// Text comes back bare, without the quotes and escapes repr() would add; other kinds use their
// repr.
QString Value::asString() const
{
    if (auto p = std::get_if<QString>(&d_)) return *p;
    return repr();
}

// A single text becomes a list of one. Kinds not handled here, such as null, numbers and records,
// give an empty list.
QStringList Value::asStringList() const
{
    QStringList out;
    if (isList()) {
        for (const Value &v : toList())
            out << v.asString();
    } else if (isText()) {
        out << toString();
    } else if (isArray()) {
        for (double d : toArray())
            out << formatPyFloat(d);
    }
    return out;
}

// Text counts as true when it is not empty, so "false" and "0" are true here, while asBool() reads
// them as false.
bool Value::truthy() const
{
    switch (type()) {
    case Type::Null: return false;
    case Type::Bool: return std::get<bool>(d_);
    case Type::Int: return std::get<qint64>(d_) != 0;
    case Type::Double: return std::get<double>(d_) != 0.0;
    case Type::Text: return !std::get<QString>(d_).isEmpty();
    case Type::List:
    case Type::Tuple: return !toList().empty();
    case Type::Record: return !toRecord().empty();
    case Type::Array: return !toArray().empty();
    }
    return false;
}

QString Value::repr() const
{
    switch (type()) {
    case Type::Null: return QStringLiteral("None");
    case Type::Bool: return std::get<bool>(d_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int: return QString::number(std::get<qint64>(d_));
    case Type::Double: return formatPyFloat(std::get<double>(d_));
    case Type::Text: return pyQuote(std::get<QString>(d_));
    case Type::List: {
        QStringList parts;
        for (const Value &v : toList())
            parts << v.repr();
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Type::Tuple: {
        QStringList parts;
        for (const Value &v : toList())
            parts << v.repr();
        // A tuple of one item needs the trailing comma, "(1,)", to differ from a bracketed value;
        // an empty one gives "()".
        return u'(' + parts.join(QStringLiteral(", ")) + (parts.size() == 1 ? QStringLiteral(",)") : QStringLiteral(")"));
    }
    case Type::Record: return toRecord().repr();
    case Type::Array: {
        QStringList parts;
        for (double d : toArray())
            parts << formatPyFloat(d);
        return QStringLiteral("array([") + parts.join(QStringLiteral(", ")) + QStringLiteral("])");
    }
    }
    return {};
}

bool Value::operator==(const Value &o) const
{
    // Numbers compare by value across int and double, as in Python.
    if (isNumber() && o.isNumber()) {
        // Two ints are compared as ints because doubles cannot tell 9007199254740992 from
        // 9007199254740993.
        if (isInt() && o.isInt()) return std::get<qint64>(d_) == std::get<qint64>(o.d_);
        return toDouble() == o.toDouble();
    }
    // A tuple and a list of equal items are equal: a stored file keeps no difference.
    if (isList() && o.isList()) return toList() == o.toList();
    if (type() != o.type()) return false;
    switch (type()) {
    case Type::Null: return true;
    case Type::Bool: return std::get<bool>(d_) == std::get<bool>(o.d_);
    case Type::Text: return std::get<QString>(d_) == std::get<QString>(o.d_);
    case Type::Record: return toRecord() == o.toRecord();
    case Type::Array: return toArray() == o.toArray();
    default: return false;
    }
}

// ---------------------------------------------------------------------------

Record::Record(std::initializer_list<Entry> entries)
{
    // Going through insert() means a repeated key keeps its first position and takes its last
    // value.
    for (const Entry &e : entries)
        insert(e.first, e.second);
}

int Record::find(const QString &key) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key)
            return int(i);
    return -1;
}

QStringList Record::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const Entry &e : entries_)
        out << e.first;
    return out;
}

List Record::values() const
{
    List out;
    out.reserve(entries_.size());
    for (const Entry &e : entries_)
        out.push_back(e.second);
    return out;
}

const Value &Record::at(const QString &key) const
{
    const int i = find(key);
    if (i < 0)
        throw KeyError(pyQuote(key));
    return entries_[size_t(i)].second;
}

Value &Record::at(const QString &key)
{
    return const_cast<Value &>(std::as_const(*this).at(key));
}

Value Record::value(const QString &key, const Value &fallback) const
{
    const int i = find(key);
    return i < 0 ? fallback : entries_[size_t(i)].second;
}

Value &Record::operator[](const QString &key)
{
    const int i = find(key);
    if (i >= 0)
        return entries_[size_t(i)].second;
    entries_.emplace_back(key, Value());
    return entries_.back().second;
}

// The value arrives by copy or move before the entries change, so inserting a value read from this
// same record under a new key works.
void Record::insert(const QString &key, Value v)
{
    (*this)[key] = std::move(v);
}

// An existing entry wins even when its value is null, and v is then dropped.
Value &Record::setDefault(const QString &key, Value v)
{
    const int i = find(key);
    if (i >= 0)
        return entries_[size_t(i)].second;
    entries_.emplace_back(key, std::move(v));
    return entries_.back().second;
}

bool Record::remove(const QString &key)
{
    const int i = find(key);
    if (i < 0)
        return false;
    entries_.erase(entries_.begin() + i);
    return true;
}

Value Record::take(const QString &key, const Value &fallback)
{
    const int i = find(key);
    if (i < 0)
        return fallback;
    // The value has to be moved out before the erase destroys its entry. The remaining entries
    // keep their order.
    Value v = std::move(entries_[size_t(i)].second);
    entries_.erase(entries_.begin() + i);
    return v;
}

// Existing keys keep their position and new ones go to the end: {a: 1, b: 2} updated with {b: 3,
// c: 4} gives {a: 1, b: 3, c: 4}.
void Record::update(const Record &other)
{
    if (&other == this)
        return;
    for (const Entry &e : other.entries_)
        insert(e.first, e.second);
}

// Order does not matter here. With equal sizes and unique keys, finding each key of this record in
// the other also proves that the other has no extra ones.
bool Record::operator==(const Record &o) const
{
    if (size() != o.size())
        return false;
    for (const Entry &e : entries_) {
        const int j = o.find(e.first);
        if (j < 0 || !(o.entries_[size_t(j)].second == e.second))
            return false;
    }
    return true;
}

namespace {
// Stricter than ==: the int 1 and the double 1.0 are equal but not identical, and nested records
// must agree in entry order too. A list and a tuple still match if their items do.
bool valuesIdentical(const Value &a, const Value &b)
{
    if (a.type() != b.type() && !(a.isList() && b.isList()))
        return false;
    if (a.isRecord())
        return a.toRecord().identical(b.toRecord());
    if (a.isList()) {
        const List &x = a.toList(), &y = b.toList();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!valuesIdentical(x[i], y[i]))
                return false;
        return true;
    }
    return a == b;
}
} // namespace

// Compares position by position, so the same entries in another order are not identical. The size
// check comes first because the loop uses one index for both records.
bool Record::identical(const Record &o) const
{
    if (size() != o.size())
        return false;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first != o.entries_[i].first
            || !valuesIdentical(entries_[i].second, o.entries_[i].second))
            return false;
    return true;
}

QString Record::repr() const
{
    QStringList parts;
    for (const Entry &e : entries_)
        parts << pyQuote(e.first) + QStringLiteral(": ") + e.second.repr();
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

} // namespace velmora
