#pragma once
// What crosses between the program and the console's Python, without Python's headers.
//
// - ConsoleValue: a value the program hands to Python. Numbers, texts, lists, tuples
//   and dictionaries become Python's own; an NdArray becomes a read-only numpy array
//   over the same storage; a frame becomes a pandas DataFrame whose numeric, boolean
//   and datetime columns are numpy arrays over the column's own storage (no copy; a
//   write into one is a write into the frame); a picture becomes a matplotlib figure
//   that shows it; a PythonObject goes as it is; a bound object becomes an instance of
//   a class of its own whose methods and attributes call back into the program (the
//   program's object itself, reached by the calls, never copied).
// - ConsoleFunction: a function of the program offered by name in the console, with
//   Python's parameters (the optional ones default to None). Its arguments come as
//   ConsoleArguments; an Error it throws reaches Python as the exception of its kind
//   (KeyError, ValueError, ...), any other exception as RuntimeError.
// - ConsoleNamespace: the names a console offers, in order. Its owner keeps it; the
//   console adds its own names to it and pushes its entries as they are at the time.
//
// Everything here is used on the GUI thread.
#include "core/ndarray.h"
#include "core/record.h"
#include "frame/dataframe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The kernel library keeps its symbols hidden (pybind11's types are); what this header
// and the kernel's declare is what it offers to the rest of the program.
#define VELMORA_CONSOLE_API __attribute__((visibility("default")))

namespace velmora {

struct ConsoleMember;

// A reference to a Python object (the interpreter's reference is dropped with the
// last copy).
class VELMORA_CONSOLE_API PythonObject {
public:
    PythonObject() = default;
    bool isNull() const { return !ref_; }

    struct Ref;
    explicit PythonObject(std::shared_ptr<Ref> ref) : ref_(std::move(ref)) {}
    const std::shared_ptr<Ref> &ref() const { return ref_; }

private:
    std::shared_ptr<Ref> ref_;
};

class VELMORA_CONSOLE_API ConsoleValue {
public:
    ConsoleValue();   // None
    static ConsoleValue none() { return ConsoleValue(); }
    static ConsoleValue boolean(bool b);
    static ConsoleValue integer(qint64 i);
    static ConsoleValue number(double d);
    static ConsoleValue text(const QString &s);
    static ConsoleValue list(std::vector<ConsoleValue> items);
    static ConsoleValue tuple(std::vector<ConsoleValue> items);
    static ConsoleValue dict(std::vector<std::pair<QString, ConsoleValue>> entries);
    static ConsoleValue array(const NdArray &a);
    static ConsoleValue frame(const frame::DataFrame &f);
    // A PNG picture, shown by a matplotlib figure of its size in pixels.
    static ConsoleValue picture(const QByteArray &png);
    static ConsoleValue object(const PythonObject &o);
    // An object of the class typeName (module "velmora") with the members given.
    static ConsoleValue bound(const QString &typeName, std::vector<ConsoleMember> members);
    // A record value: records become dictionaries, lists lists, numeric arrays float64
    // numpy arrays.
    static ConsoleValue fromValue(const Value &v);

    struct Node;
    const Node &node() const { return *node_; }

private:
    explicit ConsoleValue(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

// The arguments of one call of a ConsoleFunction, by the position of its parameters
// (an optional parameter not given is None). The conversions raise TypeError (or,
// for a frame, the error pandas gives) naming the parameter.
class VELMORA_CONSOLE_API ConsoleArguments {
public:
    struct Data;
    explicit ConsoleArguments(const Data &data) : data_(data) {}

    int count() const;
    bool isNone(int i) const;
    QString text(int i) const;
    std::optional<QString> optionalText(int i) const;
    // A whole number (Python's int or anything with __index__, not a bool).
    qint64 integer(int i) const;
    // A number (int or float, not a bool).
    double number(int i) const;
    // A truth value (Python's bool or NumPy's).
    bool boolean(int i) const;
    // Texts: a list or tuple of str, or one str alone as a list of one.
    QStringList texts(int i) const;
    std::optional<QStringList> optionalTexts(int i) const;
    // A record value: None, bool, int, float, str, lists and tuples of values, dicts with
    // str keys (NumPy's scalars as Python's).
    Value value(int i) const;
    // A dict with str keys, as a record.
    Record record(int i) const;
    // The argument as pandas' DataFrame() takes it (a frame, a series, an array, a
    // dictionary of columns...), copied into a frame column by column with its types.
    frame::DataFrame frame(int i) const;
    PythonObject object(int i) const;

private:
    const Data &data_;
};

struct VELMORA_CONSOLE_API ConsoleFunction {
    QStringList parameters;
    int required = 0;
    std::function<ConsoleValue(const ConsoleArguments &)> call;
    QString doc = {};
};

// A member of a bound object: a method called with Python's arguments, or a property
// (a function of no parameter) read as an attribute, which the setter (a function of
// one parameter, the value assigned) makes assignable. The special methods
// __getitem__, __len__, __iter__ (returning a list, iterated) and __contains__ make the
// object behave as Python's mappings do.
struct VELMORA_CONSOLE_API ConsoleMember {
    QString name;
    ConsoleFunction function;
    bool property = false;
    std::optional<ConsoleFunction> setter = {};
};

class VELMORA_CONSOLE_API ConsoleNamespace {
public:
    struct Entry {
        QString name;
        std::optional<ConsoleFunction> function;   // a function, or else the value
        ConsoleValue value;
    };

    // Sets a name; a name already there keeps its place and takes the new entry.
    void setValue(const QString &name, const ConsoleValue &value);
    void setFunction(const QString &name, ConsoleFunction function);
    bool contains(const QString &name) const;
    QStringList names() const;
    const std::vector<Entry> &entries() const { return entries_; }

private:
    Entry &slot(const QString &name);
    std::vector<Entry> entries_;
};

} // namespace velmora
