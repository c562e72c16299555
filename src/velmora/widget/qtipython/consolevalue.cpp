/*
 * Builds ConsoleValue trees and keeps the ordered name table of ConsoleNamespace. The factories
 * wrap their argument in a variant alternative and pass it through nodeOf, and fromValue recurses
 * through those same factories. Copies of a ConsoleValue share one const node. Both namespace
 * setters find or create their entry through slot.
 */
#include "velmora/widget/qtipython/consolevalue.h"

#include "velmora/widget/qtipython/consolenode.h"

namespace velmora {

namespace {

// The type T alone selects the variant alternative, so callers must pass exactly the one they
// mean, such as Node::Items or Node::Tuple.
template <class T> std::shared_ptr<const ConsoleValue::Node> nodeOf(T value)
{
    auto node = std::make_shared<ConsoleValue::Node>();
    node->data = std::move(value);
    return node;
}

} // namespace

// Even None gets a node, because node() dereferences the pointer without testing it.
ConsoleValue::ConsoleValue() : node_(nodeOf(std::monostate())) {}

ConsoleValue ConsoleValue::boolean(bool b) { return ConsoleValue(nodeOf(b)); }
ConsoleValue ConsoleValue::integer(qint64 i) { return ConsoleValue(nodeOf(i)); }
ConsoleValue ConsoleValue::number(double d) { return ConsoleValue(nodeOf(d)); }
ConsoleValue ConsoleValue::text(const QString &s) { return ConsoleValue(nodeOf(s)); }
ConsoleValue ConsoleValue::list(std::vector<ConsoleValue> items) { return ConsoleValue(nodeOf(Node::Items(std::move(items)))); }
ConsoleValue ConsoleValue::tuple(std::vector<ConsoleValue> items) { return ConsoleValue(nodeOf(Node::Tuple{std::move(items)})); }
ConsoleValue ConsoleValue::dict(std::vector<std::pair<QString, ConsoleValue>> entries)
{
    // Order and duplicate keys are kept as given; nothing is merged here.
    return ConsoleValue(nodeOf(Node::Entries(std::move(entries))));
}
ConsoleValue ConsoleValue::array(const NdArray &a) { return ConsoleValue(nodeOf(a)); }
ConsoleValue ConsoleValue::frame(const frame::DataFrame &f) { return ConsoleValue(nodeOf(f)); }
ConsoleValue ConsoleValue::picture(const QByteArray &png) { return ConsoleValue(nodeOf(Node::Picture{png})); }
ConsoleValue ConsoleValue::object(const PythonObject &o) { return ConsoleValue(nodeOf(o)); }
ConsoleValue ConsoleValue::bound(const QString &typeName, std::vector<ConsoleMember> members)
{
    return ConsoleValue(nodeOf(Node::Bound{typeName, std::move(members)}));
}

// Nested values convert depth first: a record with "a" holding the list 1, 2.5 becomes Entries
// with one pair, "a" and Items of an integer and a number.
ConsoleValue ConsoleValue::fromValue(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return none();
    case Value::Type::Bool: return boolean(v.toBool());
    case Value::Type::Int: return integer(v.toInt());
    case Value::Type::Double: return number(v.toDouble());
    case Value::Type::Text: return text(v.toString());
    case Value::Type::List: {
        std::vector<ConsoleValue> items;
        for (const Value &item : v.toList())
            items.push_back(fromValue(item));
        return list(std::move(items));
    }
    case Value::Type::Tuple: {
        std::vector<ConsoleValue> items;
        for (const Value &item : v.toList())
            items.push_back(fromValue(item));
        return tuple(std::move(items));
    }
    case Value::Type::Record: {
        std::vector<std::pair<QString, ConsoleValue>> entries;
        for (const auto &[key, value] : v.toRecord())
            entries.emplace_back(key, fromValue(value));
        return dict(std::move(entries));
    }
    case Value::Type::Array: return array(NdArray::fromVector(v.toArray()));
    }
    // A type that no case matches comes out as None.
    return none();
}

// ---- ConsoleNamespace ----

ConsoleNamespace::Entry &ConsoleNamespace::slot(const QString &name)
{
    for (Entry &e : entries_)
        if (e.name == name)
            return e;
    // A new name goes last, which keeps insertion order. The returned reference is valid only
    // until a later push_back reallocates the vector, so the setters use it at once.
    entries_.push_back(Entry{name, std::nullopt, ConsoleValue()});
    return entries_.back();
}

void ConsoleNamespace::setValue(const QString &name, const ConsoleValue &value)
{
    Entry &e = slot(name);
    // An entry with a function counts as a function, so a name that held one must lose it before
    // the value takes effect.
    e.function.reset();
    e.value = value;
}

void ConsoleNamespace::setFunction(const QString &name, ConsoleFunction function)
{
    Entry &e = slot(name);
    e.function = std::move(function);
    // Drops the entry's hold on the replaced value.
    e.value = ConsoleValue();
}

bool ConsoleNamespace::contains(const QString &name) const
{
    // Searches without slot, which would add a missing name.
    for (const Entry &e : entries_)
        if (e.name == name)
            return true;
    return false;
}

QStringList ConsoleNamespace::names() const
{
    QStringList out;
    for (const Entry &e : entries_)
        out << e.name;
    return out;
}

} // namespace velmora
