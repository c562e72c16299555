/*
 * Stores named arguments in three lists (borrowed values, owned values, samples read in place) and
 * hands them out by name with Python-style type errors. find searches the two value lists; the
 * typed getters reach it through required, which throws when it yields null. A default stands in
 * only for an absent name, not for a value of the wrong kind. Entries of the samples list are
 * reached through samples alone, though names and checkNames cover them as well.
 */
#include "velmora/widget/daravevevidazod/arguments.h"

#include <QCoreApplication>

#include <memory>

namespace velmora::stepreply {

QString pythonTypeName(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return QStringLiteral("NoneType");
    case Value::Type::Bool: return QStringLiteral("bool");
    case Value::Type::Int: return QStringLiteral("int");
    case Value::Type::Double: return QStringLiteral("float");
    case Value::Type::Text: return QStringLiteral("str");
    case Value::Type::List: return QStringLiteral("list");
    case Value::Type::Tuple: return QStringLiteral("tuple");
    case Value::Type::Record: return QStringLiteral("dict");
    case Value::Type::Array: return QStringLiteral("numpy.ndarray");
    }
    // Reached only by a type outside the cases above; with no default label, the compiler can warn
    // of an enumerator left out.
    return QStringLiteral("object");
}

TypeError argumentTypeError(const QString &name, const QString &expected, const Value &given)
{
    // One arg call with all three strings fills the places in a single pass, so a "%2" inside a
    // name is not taken for a placeholder. The cut to 200 characters bounds the message.
    return TypeError(
        QCoreApplication::translate("SignalExtraction", "Argument '%1' has incorrect type (expected %2, got %3)")
            .arg(name.left(200), expected.left(200), pythonTypeName(given).left(200)));
}

qint64 requireInt(const Value &v, const QString &name)
{
    if (!v.isInt())
        throw argumentTypeError(name, QStringLiteral("int"), v);
    return v.toInt();
}

double requireReal(const Value &v, const QString &name)
{
    if (!v.isNumber())
        throw TypeError(QCoreApplication::translate("SignalExtraction", "Argument '%1' must be a real number, not %2")
                            .arg(name, pythonTypeName(v)));
    return v.toDouble();
}

void DetectorArgs::set(const QString &name, const Value *value)
{
    // A repeated name adds a second entry rather than replacing the first, and find returns the
    // first. A null pointer is stored too, and reads as absent.
    borrowed_.emplace_back(name, value);
}

void DetectorArgs::setOwned(const QString &name, Value value)
{
    // The value sits behind a shared_ptr, so a pointer got from find stays valid when the list
    // grows.
    owned_.emplace_back(name, std::make_shared<Value>(std::move(value)));
}

void DetectorArgs::setSamples(const QString &name, SampleView samples)
{
    samples_.emplace_back(name, samples);
}

const Value *DetectorArgs::find(const QString &name) const
{
    // Borrowed entries come first, so one hides an owned value of the same name.
    for (const auto &[n, v] : borrowed_)
        if (n == name)
            return v;
    for (const auto &[n, v] : owned_)
        if (n == name)
            return v.get();
    return nullptr;
}

QStringList DetectorArgs::names() const
{
    QStringList out;
    for (const auto &e : samples_)
        out << e.first;
    for (const auto &e : borrowed_)
        out << e.first;
    for (const auto &e : owned_)
        out << e.first;
    return out;
}

void DetectorArgs::checkNames(std::initializer_list<const char *> allowed) const
{
    for (const QString &n : names()) {
        bool known = false;
        for (const char *a : allowed)
            known = known || n == QLatin1String(a);
        if (!known)
            throw TypeError(QStringLiteral("%1() got an unexpected keyword argument '%2'").arg(function_, n));
    }
}

const Value &DetectorArgs::required(const QString &name) const
{
    const Value *v = find(name);
    if (!v)
        throw TypeError(QStringLiteral("%1() missing required argument '%2'").arg(function_, name));
    return *v;
}

const Value &DetectorArgs::value(const QString &name) const
{
    // Static, so that the returned reference outlives the call.
    static const Value none;
    const Value *v = find(name);
    return v ? *v : none;
}

double DetectorArgs::real(const QString &name, std::optional<double> fallback) const
{
    // For example, with a fallback of 2.0 an absent name gives 2.0, while a text value under that
    // name still throws.
    if (fallback && !contains(name))
        return *fallback;
    return requireReal(required(name), name);
}

qint64 DetectorArgs::integer(const QString &name, std::optional<qint64> fallback) const
{
    if (fallback && !contains(name))
        return *fallback;
    return requireInt(required(name), name);
}

bool DetectorArgs::truth(const QString &name, std::optional<bool> fallback) const
{
    if (fallback && !contains(name))
        return *fallback;
    // No kind is refused here: the value's own truthiness decides.
    return required(name).truthy();
}

QString DetectorArgs::text(const QString &name, std::optional<QString> fallback) const
{
    if (fallback && !contains(name))
        return *fallback;
    const Value &v = required(name);
    if (!v.isText())
        throw argumentTypeError(name, QStringLiteral("str"), v);
    return v.toString();
}

std::span<const double> DetectorArgs::array(const QString &name) const
{
    const Value &v = required(name);
    if (!v.isArray())
        throw argumentTypeError(name, QStringLiteral("numpy.ndarray"), v);
    const NumArray &a = v.toArray();
    // A view of the stored array, not a copy: it must not be used after the value is gone.
    return {a.data(), a.size()};
}

SampleView DetectorArgs::samples(const QString &name) const
{
    for (const auto &[n, s] : samples_)
        if (n == name)
            return s;
    // array looks only in the value lists, so a name in neither of them nor in samples_ ends in
    // the missing-argument error.
    return array(name);
}

const Record &DetectorArgs::record(const QString &name, const Record *fallback) const
{
    const Value *v = find(name);
    if (!v) {
        // The fallback is returned by reference, so the caller must keep it alive while the result
        // is in use.
        if (fallback)
            return *fallback;
        throw TypeError(QStringLiteral("%1() missing required argument '%2'").arg(function_, name));
    }
    if (!v->isRecord())
        throw TypeError(
            QCoreApplication::translate("SignalExtraction", "the pre-processing record '%1' must be a mapping, not %2")
                .arg(name, pythonTypeName(*v)));
    return v->toRecord();
}

} // namespace velmora::stepreply
