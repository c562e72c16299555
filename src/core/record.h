#pragma once
// Value and Record: the one ordered, JSON-able parameter dictionary of the system.
//
// Every parameter set, attribute dictionary, dialog result and figure setting is a
// Record: text keys in insertion order, each mapped to a Value. A Value is null, a
// bool, an int (64-bit), a double, a text, a list of values, a tuple (an immutable
// list), a nested record or a numeric array. Copies are deep, with one exception: a
// shared record (Value::shared) is held by reference, so every copy of that Value is
// the same record and a change made through one is seen by all (as two Python names
// bound to one dictionary). Equality compares contents (key order does not matter for
// records, as with Python dictionaries; a tuple equals a list of equal items, since a
// stored file cannot tell them apart); JSON keeps int versus double and list versus
// record, and writes a tuple as a list and a shared record as a record (see json.h).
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
    // A shared record is of type Record; a tuple of its own type, but isList() and
    // toList() take it too, so that what reads a list reads a tuple alike.
    enum class Type { Null, Bool, Int, Double, Text, List, Record, Array, Tuple };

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
    // An immutable sequence: Python's tuple, such as the pair (lower, upper).
    static Value tuple(List items);
    // A record held by reference: copies of the Value share it (see above). It must
    // never come to hold itself: the cycle would not be freed, nor written out.
    static Value shared(Record r);
    // Whether both hold the one shared record (Python's `a is b`); false for any other
    // values, which are never shared.
    static bool sameObject(const Value &a, const Value &b);

    Value(const Value &);
    Value(Value &&) noexcept;
    Value &operator=(const Value &);
    Value &operator=(Value &&) noexcept;
    ~Value();

    Type type() const;
    // "null", "bool", "int", "double", "text", "list", "record", "array", "tuple"
    const char *typeName() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInt() || isDouble(); }   // bools are not numbers here
    bool isText() const { return type() == Type::Text; }
    bool isList() const { return type() == Type::List || type() == Type::Tuple; }   // a list or a tuple
    bool isTuple() const { return type() == Type::Tuple; }
    bool isRecord() const { return type() == Type::Record; }
    bool isShared() const;   // a shared record
    bool isArray() const { return type() == Type::Array; }

    // Strict accessors: TypeError when the value holds another kind. toDouble also
    // accepts an int, toInt a double with an integral value; toList a tuple, list()
    // does not (a tuple cannot be changed). record() of a shared record is the shared
    // record itself.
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

    // Python-like text form: None, True, 1, 1.5, 'text', [1, 2], (1, 2), {'a': 1}.
    QString repr() const;

    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    // A tuple's items never change, so its copies may share them; a shared record is
    // shared on purpose.
    using Storage = std::variant<std::monostate, bool, qint64, double, QString,
                                 detail::Box<List>, detail::Box<Record>, detail::Box<NumArray>,
                                 std::shared_ptr<const List>, std::shared_ptr<Record>>;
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
