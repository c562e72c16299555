#pragma once
// Named arguments of the event-analysis entry points.
//
// The analysis engine calls its detectors by model name with named arguments taken
// from its parameter dictionary (a Record), as the toolbox hands them over. An
// integer parameter (a sampling rate, a cluster count) refuses any other kind of
// value, a real number included, with
//   TypeError "Argument 'fs' has incorrect type (expected int, got float)";
// a real parameter takes any number as a double. The values are borrowed: the
// arguments point at the engine's attributes or at values the caller keeps alive for
// the call, so a trace of 10^8 samples is never copied to be passed on.
#include "core/errors.h"
#include "core/record.h"
#include "velmora/widget/daravevevidazod/sampleview.h"

#include <QString>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmora::stepreply {

// Python's name of the kind of a value, as the type errors name it: "int", "float",
// "bool", "str", "NoneType", "list", "dict", "numpy.ndarray".
QString pythonTypeName(const Value &v);

// TypeError "Argument 'name' has incorrect type (expected expected, got <kind>)".
TypeError argumentTypeError(const QString &name, const QString &expected, const Value &given);

// The value of an integer parameter; the TypeError above unless v is an int.
qint64 requireInt(const Value &v, const QString &name);
// A real parameter: ints and doubles as a double; TypeError otherwise.
double requireReal(const Value &v, const QString &name);

class DetectorArgs {
public:
    // function: the name used in messages about missing or unknown arguments.
    explicit DetectorArgs(QString function = {}) : function_(std::move(function)) {}

    // Adds a borrowed value (it must outlive the call).
    void set(const QString &name, const Value *value);
    // Adds a value the arguments keep.
    void setOwned(const QString &name, Value value);
    // Adds samples read in place (they must outlive the call): the trace of a run
    // handed to the engine in its own element type.
    void setSamples(const QString &name, SampleView samples);

    const QString &function() const { return function_; }
    bool contains(const QString &name) const { return find(name) != nullptr; }
    const Value *find(const QString &name) const;
    QStringList names() const;

    // TypeError "<function>() got an unexpected keyword argument 'x'" for any name
    // outside `allowed`.
    void checkNames(std::initializer_list<const char *> allowed) const;

    // Typed getters: a missing argument without default is TypeError
    // "<function>() missing required argument 'name'".
    double real(const QString &name, std::optional<double> fallback = {}) const;
    qint64 integer(const QString &name, std::optional<qint64> fallback = {}) const;
    bool truth(const QString &name, std::optional<bool> fallback = {}) const;
    QString text(const QString &name, std::optional<QString> fallback = {}) const;
    // The array of doubles under name (TypeError for another kind).
    std::span<const double> array(const QString &name) const;
    // The samples under name: those given by setSamples, else the array of doubles
    // (TypeError for another kind).
    SampleView samples(const QString &name) const;
    // The record under name; an absent one is `fallback` (TypeError when the value is
    // not a record: "the pre-processing record must be a mapping").
    const Record &record(const QString &name, const Record *fallback = nullptr) const;
    // The raw value, or the fallback (null) when absent.
    const Value &value(const QString &name) const;

private:
    const Value &required(const QString &name) const;

    QString function_;
    std::vector<std::pair<QString, const Value *>> borrowed_;
    std::vector<std::pair<QString, std::shared_ptr<Value>>> owned_;
    std::vector<std::pair<QString, SampleView>> samples_;
};

} // namespace velmora::stepreply
