#pragma once
// The kernel's side of Python (only the kernel's sources include it): the process's
// interpreter, the shell module, and the conversions between the program's values
// and Python's.
//
// The GUI thread holds the interpreter's lock only while it calls Python (Gil), so
// threads the user starts run while the console waits.

// Python's headers name a member "slots", which Qt defines as a macro.
#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#include <pybind11/numpy.h>
#pragma pop_macro("slots")

#include "velmora/widget/qtipython/consolevalue.h"

#include <QString>
#include <QStringList>

namespace velmora {

namespace py = pybind11;

struct PythonObject::Ref {
    explicit Ref(py::object o) : object(std::move(o)) {}
    ~Ref();
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    py::object object;
};

struct ConsoleArguments::Data {
    py::tuple values;
    QStringList names;
};

namespace pythonbridge {

using Gil = py::gil_scoped_acquire;

// Starts the interpreter (once; a failure is kept and raised again), loads numpy,
// matplotlib's pyplot and pandas and the shell module. Error naming what failed.
void ensureInterpreter();
bool interpreterStarted();
// The shell module (velmora_console); the interpreter must be running.
py::module_ shellModule();

PythonObject wrap(py::object o);
py::object unwrap(const PythonObject &o);

// Texts both ways (texts Python cannot encode keep their characters as \x escapes).
py::str toPython(const QString &s);
QString toQString(py::handle o);

py::object toPython(const ConsoleValue &v);
// A program function as a Python function of its parameters (called on the GUI thread
// whatever thread calls it).
py::object functionToPython(const QString &name, const ConsoleFunction &function);
// pandas' DataFrame(data), copied into a frame column by column.
frame::DataFrame frameFromPython(py::handle data);
py::object frameToPython(const frame::DataFrame &f);

// The message of the Python exception being handled ("Kind: message").
QString pythonErrorText(const py::error_already_set &e);

} // namespace pythonbridge

} // namespace velmora
