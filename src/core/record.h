#pragma once
// Value and Record: the one ordered, JSON-able parameter dictionary of the system.
//
// Every parameter set, attribute dictionary, dialog result and figure setting is a
// Record: text keys in insertion order, each mapped to a Value. A Value is null, a
// bool, an int (64-bit), a double, a text, a list of values, a nested record or a
// numeric array. Copies are deep; equality compares contents (key order does not
// matter for records, as with Python dictionaries); JSON keeps int versus double and
// list versus record (see json.h).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class Value;
class Record;
using List = std::vector<Value>;
using NumArray = std::vector<double>;

namespace detail {
// Owning pointer with value semantics: copying copies the pointee. Lets Value hold
// the recursive types List and Record without making Value itself large.
template <class T>
class Box {
public:
    Box() : p_(std::make_unique<T>()) {}
    explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box &o) : p_(std::make_unique<T>(*o.p_)) {}
    Box(Box &&o) noexcept = default;
    Box &operator=(const Box &o) { if (this != &o) p_ = std::make_unique<T>(*o.p_); return *this; }
    Box &operator=(Box &&o) noexcept = default;
    ~Box() = default;
    T &operator*() { return *p_; }
    const T &operator*() const { return *p_; }
    T *operator->() { return p_.get(); }
    const T *operator->() const { return p_.get(); }
private:
    std::unique_ptr<T> p_;
};
} // namespace detail

class Value {
public:
    enum class Type { Null, Bool, Int, Double, Text, List, Record, Array };

    Value();
    Value(std::nullptr_t);
    Value(bool b);
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T i) : d_(qint64(i)) {}
    Value(double d);
    Value(const char *s);
    Value(const QString &s);
    Value(QString &&s);
    Value(const QStringList &l);
    Value(List l);
    Value(Record r);
    Value(NumArray a);
    // No silent pointer-to-bool conversions.
    template <class T> Value(T *) = delete;

    Value(const Value &);
    Value(Value &&) noexcept;
    Value &operator=(const Value &);
    Value &operator=(Value &&) noexcept;
    ~Value();

    Type type() const;
    const char *typeName() const;   // "null", "bool", "int", "double", "text", "list", "record", "array"
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInt() || isDouble(); }   // bools are not numbers here
    bool isText() const { return type() == Type::Text; }
    bool isList() const { return type() == Type::List; }
    bool isRecord() const { return type() == Type::Record; }
    bool isArray() const { return type() == Type::Array; }

    // Strict accessors: TypeError when the value holds another kind. toDouble also
    // accepts an int, toInt a double with an integral value.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    const QString &toString() const;
    const List &toList() const;
    const Record &toRecord() const;
    const NumArray &toArray() const;
    List &list();
    Record &record();
    NumArray &array();

    // Lenient conversions with a fallback, for reading settings and dialog results.
    bool asBool(bool fallback = false) const;
    qint64 asInt(qint64 fallback = 0) const;
    double asDouble(double fallback = 0.0) const;   // NaN-preserving
    QString asString() const;                       // text as it is, others in their repr
    QStringList asStringList() const;               // a list of texts (non-texts by their text form)

    // Python-style truth value: null, false, 0, 0.0, "" and empty containers are false.
    bool truthy() const;

    // Python-like text form: None, True, 1, 1.5, 'text', [1, 2], {'a': 1}.
    QString repr() const;

    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString,
                                 detail::Box<List>, detail::Box<Record>, detail::Box<NumArray>>;
    Storage d_;
};

class Record {
public:
    using Entry = std::pair<QString, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Record() = default;
    Record(std::initializer_list<Entry> entries);

    int size() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    bool contains(const QString &key) const { return find(key) >= 0; }
    QStringList keys() const;
    List values() const;

    // Lookup that throws KeyError naming the key.
    const Value &at(const QString &key) const;
    Value &at(const QString &key);
    // dict.get: the value, or the fallback when the key is absent.
    Value value(const QString &key, const Value &fallback = Value()) const;
    // dict[key] for writing: inserts a null value at the end when absent.
    Value &operator[](const QString &key);
    // Sets a key: an existing key keeps its position, a new one goes to the end.
    void insert(const QString &key, Value v);
    // dict.setdefault.
    Value &setDefault(const QString &key, Value v);
    // Removes a key; returns whether it was there.
    bool remove(const QString &key);
    // dict.pop with a fallback.
    Value take(const QString &key, const Value &fallback = Value());
    // dict.update: each key of other set in turn.
    void update(const Record &other);
    void clear() { entries_.clear(); }

    const Entry &entryAt(int i) const { return entries_.at(size_t(i)); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }

    // Contents equal, whatever the key order (as Python dictionaries compare).
    bool operator==(const Record &o) const;
    bool operator!=(const Record &o) const { return !(*this == o); }
    // Contents and key order equal.
    bool identical(const Record &o) const;

    QString repr() const;

private:
    int find(const QString &key) const;
    std::vector<Entry> entries_;
};

} // namespace velmora
