/*
 * Keeps the process's one Python interpreter and carries values across the border between it and
 * the program. ensureInterpreter has to succeed first: it starts Python, builds the shell module
 * from its embedded source, loads the libraries, records the outcome in one shared state and gives
 * up the interpreter's lock, so later callers must take the lock before they touch Python.
 * Outward, toPython turns a ConsoleValue tree into Python objects and hands frames to the shell in
 * parts. Inward, frameFromPython rebuilds a frame from such parts, and ConsoleArguments reads one
 * checked argument at a time. Errors thrown on the way reach Python as builtin exceptions through
 * the registered translator.
 */
#include "velmora/widget/qtipython/pythonbridge.h"

#include "velmora/widget/qtipython/consolenode.h"
#include "velmora_consoleshell_source.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QCoreApplication>

#include <cstring>
#include <string>

VELMORA_LOGGER("velmora.widget.qtipython.pythonbridge")

namespace velmora {

namespace {

// The outcome of the one start. started and a non-empty failure exclude each other, since
// ensureInterpreter throws on a failure before it reaches the line that sets started.
struct Interpreter {
    bool started = false;
    QString failure;          // why the start failed, for good
    // What PyEval_SaveThread returned when ensureInterpreter gave up the lock.
    PyThreadState *saved = nullptr;
    // Assigned as the last step of loadShell, so it stays a null handle when the shell's source or
    // its setup raises.
    py::module_ shell;
};

Interpreter &interpreter()
{
    // A plain static object would be destroyed at exit and drop its reference to the shell module
    // without the lock; this one has no destructor run.
    static Interpreter *it = new Interpreter;   // kept to the end of the process
    return *it;
}

// The builtin exception of an error's kind.
PyObject *pythonKind(const Error &e)
{
    // The pointers returned are borrowed from Python and unique per type, so the translator may
    // compare them with ==.
    const QByteArray kind(e.kind());
    if (kind == "ValueError") return PyExc_ValueError;
    if (kind == "KeyError") return PyExc_KeyError;
    if (kind == "IndexError") return PyExc_IndexError;
    if (kind == "TypeError") return PyExc_TypeError;
    if (kind == "AttributeError") return PyExc_AttributeError;
    if (kind == "NotImplementedError") return PyExc_NotImplementedError;
    // IOError is an alias of OSError in Python 3; FormatError has no builtin namesake and shares
    // it.
    if (kind == "IOError" || kind == "FormatError") return PyExc_OSError;
    return PyExc_RuntimeError;
}

QString statusText(const PyStatus &status)
{
    // An exit status also counts as an exception for PyStatus_Exception but carries no message,
    // hence the fallback text.
    QString text = QString::fromUtf8(status.err_msg ? status.err_msg : "the interpreter did not start");
    if (status.func)
        text = QString::fromUtf8(status.func) + QStringLiteral(": ") + text;
    return text;
}

// Expects that no interpreter runs yet. On success the calling thread holds the interpreter's
// lock, which ensureInterpreter gives up later.
void startInterpreter()
{
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // The program keeps its own signal handlers and C streams; nothing of the working
    // folder goes onto the module path, so no file of a project folder is imported
    // unasked.
    config.install_signal_handlers = 0;
    config.configure_c_stdio = 0;
    config.parse_argv = 0;
    config.safe_path = 1;
    config.pathconfig_warnings = 0;
    // Python works out where its standard library lies from the program name. Setting it can fail
    // by itself, so the status is checked before the start is tried.
    PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, VELMORA_PYTHON_EXECUTABLE);
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    // Cleared before the throw, so the strings the configuration owns are freed on a failed start
    // too.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        throw Error(QCoreApplication::translate("ConsoleKernel", "Python could not be started: %1").arg(statusText(status)));

    // Registered after the start because pybind11 keeps its translators in state that needs a
    // running interpreter. An exception that is not an Error leaves the lambda again, and pybind11
    // offers it to the next translator.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const Error &e) {
            // Python shows a key error's key quoted itself.
            QString message = e.message();
            // The message 'mass', quotes included, is passed on as mass, and str() of the KeyError
            // shows 'mass' again rather than a doubly quoted text. The size check leaves a message
            // of one lone quote whole, which would pass both quote tests.
            if (pythonKind(e) == PyExc_KeyError && message.size() >= 2 && message.startsWith(u'\'') && message.endsWith(u'\''))
                message = message.mid(1, message.size() - 2);
            PyErr_SetString(pythonKind(e), message.toUtf8().constData());
        }
    });
}

// Loads one library the console offers; Error naming it when it cannot be loaded.
void load(const char *name)
{
    try {
        // The returned module is dropped at once; sys.modules keeps it loaded, so a later import
        // of the name is a lookup.
        py::module_::import(name);
    } catch (py::error_already_set &e) {
        const QString why = pythonbridge::pythonErrorText(e);
        throw Error(QCoreApplication::translate("ConsoleKernel", "The console needs Python's %1, which could not be loaded: %2")
                        .arg(QString::fromLatin1(name), why));
    }
}

void loadShell(Interpreter &it)
{
    // PyModule_New returns a new reference, so it is stolen; borrowing it would leak one count.
    py::module_ shell = py::reinterpret_steal<py::module_>(PyModule_New("velmora_console"));
    if (!shell)
        throw py::error_already_set();
    py::dict scope = shell.attr("__dict__");
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__file__"] = py::str("<velmora_console>");
    // Entered before the source runs, so code that looks its own module up by name while it
    // executes finds it.
    py::module_::import("sys").attr("modules")["velmora_console"] = shell;
    py::module_ builtins = py::module_::import("builtins");
    // Compiled under a name of its own, so tracebacks through the shell show that name as the
    // file.
    py::object code = builtins.attr("compile")(py::str(kConsoleShellSource), py::str("<velmora_console>"), py::str("exec"));
    builtins.attr("exec")(code, scope);
    // setup is defined by the source, so it can be called only after exec has filled the module's
    // dictionary.
    shell.attr("setup")();
    it.shell = shell;
}

} // namespace

PythonObject::Ref::~Ref()
{
    // Without a started interpreter there is no lock to ask for.
    if (!interpreter().started)
        return;
    pythonbridge::Gil gil;
    // Emptied while gil is held, because giving up a Python reference needs the lock. The member's
    // own destructor runs after gil has been released and then finds a null handle.
    object = py::object();
}

namespace pythonbridge {

// True once the shell and the libraries are loaded as well, not merely when Python runs.
bool interpreterStarted() { return interpreter().started; }

void ensureInterpreter()
{
    Interpreter &it = interpreter();
    if (it.started)
        return;
    // A failed start is not tried again: later calls raise the kept text.
    if (!it.failure.isEmpty())
        throw Error(it.failure);
    // The handlers keep a text instead of throwing on, so the lock is released below on the
    // failure paths too, and the Python exception is destroyed while the lock is still held.
    try {
        if (!Py_IsInitialized())
            startInterpreter();
        {
            // The shell first (its streams and toolkit guard, the backend), then the
            // three libraries in the order the console offers them.
            loadShell(it);
            load("numpy");
            // A nonzero value divided by zero gives an infinity without a warning, in
            // every namespace of the process; 0/0 (NumPy's "invalid") still warns.
            py::module_::import("numpy").attr("seterr")(py::arg("divide") = "ignore");
            load("matplotlib.pyplot");
            load("pandas");
        }
    } catch (const Error &e) {
        it.failure = e.message();
    } catch (py::error_already_set &e) {
        it.failure = QCoreApplication::translate("ConsoleKernel", "The console could not be set up: %1").arg(pythonErrorText(e));
    } catch (const std::exception &e) {
        it.failure = QCoreApplication::translate("ConsoleKernel", "The console could not be set up: %1").arg(errorText(e));
    }
    // Gives up the lock that the start left with this thread; otherwise other threads' Python code
    // would wait for it. When the start itself failed there is no interpreter and nothing to
    // release.
    if (Py_IsInitialized() && PyGILState_Check())
        it.saved = PyEval_SaveThread();
    if (!it.failure.isEmpty()) {
        qCWarning(logger).noquote() << it.failure;
        throw Error(it.failure);
    }
    it.started = true;
    // Py_GetVersion gives the number followed by build details; the part before the first space is
    // the number.
    qCInfo(logger).noquote() << "Python" << QString::fromUtf8(Py_GetVersion()).section(u' ', 0, 0) << "started for the console";
}

// The copy raises Python's reference count, so the caller must hold the lock.
py::module_ shellModule() { return interpreter().shell; }

PythonObject wrap(py::object o) { return PythonObject(std::make_shared<PythonObject::Ref>(std::move(o))); }

// A null PythonObject reads as None, so callers get a valid object either way.
py::object unwrap(const PythonObject &o) { return o.isNull() ? py::none() : o.ref()->object; }

py::str toPython(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // The length is passed along, so a text with a null character inside is not cut there.
    return py::str(utf8.constData(), size_t(utf8.size()));
}

QString toQString(py::handle o)
{
    // str() comes first, so any object can be read, not just a str; an exception from its __str__
    // passes to the caller.
    py::str text = py::str(o);
    py::bytes utf8 = py::reinterpret_steal<py::bytes>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "backslashreplace"));
    if (!utf8)
        throw py::error_already_set();
    char *data = nullptr;
    Py_ssize_t size = 0;
    // data points into utf8 and is valid while that object lives; fromUtf8 copies the bytes before
    // it goes.
    PyBytes_AsStringAndSize(utf8.ptr(), &data, &size);
    return QString::fromUtf8(data, qsizetype(size));
}

QString pythonErrorText(const py::error_already_set &e)
{
    // Reading the exception runs Python code that may raise in turn; what() then serves as the
    // text. A ValueError with the message bad gives "ValueError: bad", one without a message just
    // "ValueError".
    try {
        const QString kind = toQString(e.type().attr("__name__"));
        const QString message = toQString(e.value());
        return message.isEmpty() ? kind : kind + QStringLiteral(": ") + message;
    } catch (...) {
        return QString::fromUtf8(e.what());
    }
}

// ---- program values to Python ----

namespace {

py::object scalarToPython(const frame::Scalar &s)
{
    using Kind = frame::Scalar::Kind;
    switch (s.kind()) {
    case Kind::None: return py::none();
    case Kind::Bool: return py::bool_(s.toBool());
    case Kind::Int: return py::int_(s.toInt());
    case Kind::Float: return py::float_(s.toDouble());
    case Kind::Text: return toPython(s.toText());
    case Kind::Timestamp: {
        py::module_ pd = py::module_::import("pandas");
        // Timestamp reads a bare integer as nanoseconds since 1970, so 1000000000 is one second
        // past midnight of the first day. The missing value is an integer too and is mapped to
        // pandas' own NaT first.
        return s.timestampNs() == frame::NaT ? pd.attr("NaT") : pd.attr("Timestamp")(py::int_(s.timestampNs()));
    }
    }
    return py::none();
}

// A numpy array over n values at data, kept alive by owner (a heap object deleted with
// the array).
template <class Owner>
py::array viewOf(const py::dtype &dtype, size_t n, const void *data, Owner *owner, bool writeable)
{
    // With no values there is no memory to keep alive and no capsule to free owner, so it is
    // deleted here.
    if (n == 0 || !data) {
        delete owner;
        return py::array(dtype, std::vector<py::ssize_t>{0});
    }
    // Given a base object, the array refers to data without copying it. NumPy drops the capsule
    // with the last array that uses it, and that deletes owner.
    py::capsule keep(owner, [](void *p) { delete static_cast<Owner *>(p); });
    py::array a(dtype, std::vector<py::ssize_t>{py::ssize_t(n)}, std::vector<py::ssize_t>{py::ssize_t(dtype.itemsize())}, data,
                keep);
    if (!writeable)
        a.attr("flags").attr("writeable") = false;
    return a;
}

// Gives an array, a tagged tuple or a list, depending on the storage. The arrays lie over the
// column's own memory, and each holds a ColumnPtr on the heap, so the storage outlives the frame
// it came from.
py::object columnToPython(const frame::ColumnPtr &column)
{
    const size_t n = size_t(column->size());
    auto owner = [&] { return new frame::ColumnPtr(column); };
    return column->visit([&](const auto &storage) -> py::object {
        using S = std::decay_t<decltype(storage)>;
        if constexpr (std::is_same_v<S, frame::Array<double>>) {
            return viewOf(py::dtype("float64"), n, storage.data(), owner(), true);
        } else if constexpr (std::is_same_v<S, frame::Array<float>>) {
            return viewOf(py::dtype("float32"), n, storage.data(), owner(), true);
        } else if constexpr (std::is_same_v<S, frame::Array<std::int64_t>>) {
            return viewOf(py::dtype("int64"), n, storage.data(), owner(), true);
        } else if constexpr (std::is_same_v<S, frame::Array<std::uint8_t>>) {
            // NumPy's bool is one byte wide like the stored values, so the same memory serves
            // without conversion.
            return viewOf(py::dtype("bool"), n, storage.data(), owner(), true);
        } else if constexpr (std::is_same_v<S, frame::DatetimeStorage>) {
            return viewOf(py::dtype("datetime64[ns]"), n, storage.ns.data(), owner(), true);
        } else if constexpr (std::is_same_v<S, frame::CategoricalStorage>) {
            py::list categories;
            for (const frame::Scalar &c : storage.categories->values)
                categories.append(scalarToPython(c));
            py::array codes = viewOf(py::dtype("int32"), n, storage.codes.data(), owner(), false);
            // The order (tag, codes, categories, ordered) is the one columnFromPython reads back;
            // change both together.
            return py::make_tuple(py::str("category"), codes, categories, py::bool_(storage.categories->ordered));
        } else {
            py::list cells;
            for (const frame::Scalar &cell : storage)
                cells.append(scalarToPython(cell));
            return cells;
        }
    });
}

py::object indexToPython(const frame::Index &index)
{
    if (index.isRange()) {
        const std::int64_t n = index.size();
        // Labels 2, 4, 6 give start 2, step 2 and stop 2 + 2 * 3 = 8, the exclusive end Python
        // expects. One label alone shows no step, so 5 becomes (5, 6, 1), and an empty range
        // becomes (0, 0, 1).
        const std::int64_t start = n ? index.at(0).toInt() : 0;
        const std::int64_t step = n > 1 ? index.at(1).toInt() - start : 1;
        return py::make_tuple(py::str("range"), start, start + step * n, step);
    }
    py::list labels;
    // The tags range, tuples and labels are the ones indexFromPython tells apart.
    if (index.nlevels() > 1) {
        for (std::int64_t i = 0; i < index.size(); ++i) {
            py::list levels;
            for (const frame::Scalar &s : index.tupleAt(i))
                levels.append(scalarToPython(s));
            labels.append(py::tuple(levels));
        }
        return py::make_tuple(py::str("tuples"), labels);
    }
    for (const frame::Scalar &s : index.toList())
        labels.append(scalarToPython(s));
    return py::make_tuple(py::str("labels"), labels);
}

} // namespace

py::object frameToPython(const frame::DataFrame &f)
{
    // Columns go over by position and their labels separately, so columns with equal labels do not
    // overwrite each other as they would in a dict.
    py::list columns;
    for (std::int64_t j = 0; j < f.cols(); ++j)
        columns.append(columnToPython(f.columnAt(j)));
    return shellModule().attr("make_frame")(columns, indexToPython(f.columns()), indexToPython(f.index()));
}

py::object toPython(const ConsoleValue &v)
{
    using Node = ConsoleValue::Node;
    return std::visit(
        [](const auto &d) -> py::object {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return py::none();
            } else if constexpr (std::is_same_v<T, bool>) {
                return py::bool_(d);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return py::int_(d);
            } else if constexpr (std::is_same_v<T, double>) {
                return py::float_(d);
            } else if constexpr (std::is_same_v<T, QString>) {
                return toPython(d);
            } else if constexpr (std::is_same_v<T, Node::Items>) {
                py::list l;
                for (const ConsoleValue &item : d)
                    l.append(toPython(item));
                return l;
            } else if constexpr (std::is_same_v<T, Node::Tuple>) {
                py::list l;
                for (const ConsoleValue &item : d.items)
                    l.append(toPython(item));
                return py::tuple(l);
            } else if constexpr (std::is_same_v<T, Node::Entries>) {
                py::dict dict;
                // A key that converts to one already present replaces its value, as in any dict.
                for (const auto &[key, value] : d)
                    dict[toPython(key)] = toPython(value);
                return dict;
            } else if constexpr (std::is_same_v<T, NdArray>) {
                std::vector<py::ssize_t> shape(d.shape().begin(), d.shape().end());
                py::dtype dtype(dtypeName(d.dtype()).toStdString());
                // An array without elements is made by shape alone, so that no data pointer is
                // needed.
                if (d.empty())
                    return py::array(dtype, shape);
                std::vector<py::ssize_t> strides(shape.size());
                py::ssize_t stride = py::ssize_t(dtypeSize(d.dtype()));
                // Row-major strides, worked from the last axis back: shape (2, 3) with 8-byte
                // values gives 8 for the last axis and 3 * 8 = 24 for the first.
                for (size_t k = shape.size(); k-- > 0;) {
                    strides[k] = stride;
                    stride *= shape[k];
                }
                // The data pointer is taken from this heap copy rather than from d, because the
                // Python array may outlive the value being converted.
                auto *owner = new NdArray(d);
                py::capsule keep(owner, [](void *p) { delete static_cast<NdArray *>(p); });
                py::array a(dtype, shape, strides, owner->rawData(), keep);
                // The memory belongs to the program's value, so a script has to copy the array
                // before changing it.
                a.attr("flags").attr("writeable") = false;
                return a;
            } else if constexpr (std::is_same_v<T, frame::DataFrame>) {
                return frameToPython(d);
            } else if constexpr (std::is_same_v<T, Node::Picture>) {
                return shellModule().attr("picture_figure")(py::bytes(d.png.constData(), size_t(d.png.size())));
            } else if constexpr (std::is_same_v<T, Node::Bound>) {
                py::dict methods, properties, setters;
                for (const ConsoleMember &m : d.members) {
                    (m.property ? properties : methods)[toPython(m.name)] = functionToPython(m.name, m.function);
                    // A setter is passed on for properties alone; one given with a method is
                    // ignored.
                    if (m.property && m.setter)
                        setters[toPython(m.name)] = functionToPython(m.name, *m.setter);
                }
                return shellModule().attr("make_object")(toPython(d.typeName), methods, properties, setters);
            } else {
                // The alternative left is a PythonObject, so Python gets back the very object it
                // once handed over, not a copy.
                return unwrap(d);
            }
        },
        v.node().data);
}

// ---- Python values to the program ----

namespace {

frame::Scalar scalarFromPython(py::handle o, const py::handle &stampType)
{
    if (o.is_none())
        return {};
    // Must come before the int test: bool is a subclass of int, and True would otherwise be stored
    // as 1.
    if (PyBool_Check(o.ptr()))
        return frame::Scalar(o.ptr() == Py_True);
    // An int beyond 64 bits makes the cast throw instead of wrapping around.
    if (PyLong_Check(o.ptr()))
        return frame::Scalar(std::int64_t(o.cast<long long>()));
    if (PyFloat_Check(o.ptr()))
        return frame::Scalar(PyFloat_AsDouble(o.ptr()));
    if (PyUnicode_Check(o.ptr()))
        return frame::Scalar(toQString(o));
    if (py::isinstance(o, stampType))
        return frame::Scalar::timestamp(o.attr("ns").cast<std::int64_t>());
    // An object of any other type is kept as its str() text, so a mixed column does not fail.
    return frame::Scalar(toQString(o));
}

std::vector<frame::Scalar> scalarsFromPython(py::handle list, const py::handle &stampType)
{
    std::vector<frame::Scalar> out;
    out.reserve(size_t(py::len(list)));
    for (py::handle item : list)
        out.push_back(scalarFromPython(item, stampType));
    return out;
}

template <class T> frame::Array<T> arrayFrom(py::handle values)
{
    // No conversion happens here: the array must already hold elements of type T in contiguous
    // row-major order, since its bytes are copied as they lie.
    py::array_t<T, py::array::c_style> a = py::reinterpret_borrow<py::array_t<T, py::array::c_style>>(values);
    auto out = frame::Array<T>::unwritten(size_t(a.size()));
    // An empty array is skipped, as memcpy must not be given a null pointer even for zero bytes.
    if (a.size())
        std::memcpy(out.data(), a.data(), size_t(a.size()) * sizeof(T));
    return out;
}

frame::ColumnPtr columnFromPython(py::handle parts, const py::handle &stampType)
{
    const std::string kind = parts[py::int_(0)].cast<std::string>();
    // A borrowed handle: the container parts keeps the values alive and must outlive this call.
    py::handle values = parts[py::int_(1)];
    if (kind == "float64") return frame::Column::float64(arrayFrom<double>(values));
    if (kind == "float32") return frame::Column::float32(arrayFrom<float>(values));
    if (kind == "int64") return frame::Column::int64(arrayFrom<std::int64_t>(values));
    if (kind == "bool") return frame::Column::boolean(arrayFrom<std::uint8_t>(values));
    // Dates arrive as int64 nanoseconds, not as datetime64 elements.
    if (kind == "datetime64[ns]") return frame::Column::datetime(arrayFrom<std::int64_t>(values));
    if (kind == "category") {
        auto categories = std::make_shared<frame::Categories>();
        categories->values = scalarsFromPython(parts[py::int_(2)], stampType);
        categories->ordered = parts[py::int_(3)].cast<bool>();
        return frame::Column::category(arrayFrom<std::int32_t>(values), categories);
    }
    if (kind == "infer") return frame::Column::fromScalars(scalarsFromPython(values, stampType));
    // A tag not listed above is no error: its values are kept as they are, without inferring a
    // type.
    return frame::Column::object(scalarsFromPython(values, stampType));
}

frame::Index indexFromPython(py::handle parts, const py::handle &stampType)
{
    const std::string kind = parts[py::int_(0)].cast<std::string>();
    if (kind == "range")
        return frame::Index::range(parts[py::int_(1)].cast<std::int64_t>(), parts[py::int_(2)].cast<std::int64_t>(),
                                   parts[py::int_(3)].cast<std::int64_t>());
    if (kind == "tuples") {
        std::vector<std::vector<frame::Scalar>> tuples;
        for (py::handle t : parts[py::int_(1)])
            tuples.push_back(scalarsFromPython(t, stampType));
        return frame::Index::fromTuples(tuples);
    }
    return frame::Index(scalarsFromPython(parts[py::int_(1)], stampType));
}

} // namespace

frame::DataFrame frameFromPython(py::handle data)
{
    py::module_ shell = shellModule();
    // Holds labels, index and columns, in that order. The tuple must stay alive through the whole
    // conversion, because the helpers work on handles borrowed from it.
    py::tuple parts = shell.attr("frame_parts")(data);
    const py::object stampType = shell.attr("Stamp");
    const frame::Index labels = indexFromPython(parts[0], stampType);
    const frame::Index index = indexFromPython(parts[1], stampType);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    std::int64_t j = 0;
    // Columns are keyed 0, 1, 2 for now, because the real labels may repeat; setColumns puts those
    // in place once the frame exists.
    for (py::handle column : parts[2])
        columns.emplace_back(frame::Scalar(j++), frame::ColumnInput(columnFromPython(column, stampType)));
    frame::DataFrame frame = frame::DataFrame::fromColumns(columns, index);
    frame.setColumns(labels);
    return frame;
}

} // namespace pythonbridge

// ---- ConsoleArguments ----

namespace {

py::handle argument(const ConsoleArguments::Data &d, int i)
{
    // Negative positions are refused rather than counted from the end as in Python. The handle
    // returned is borrowed from the argument tuple.
    if (i < 0 || i >= int(py::len(d.values)))
        throw IndexError(QStringLiteral("no argument %1").arg(i));
    return d.values[size_t(i)];
}

// Without a name the position stands in, giving messages such as "2 must be int, not str".
QString parameterName(const ConsoleArguments::Data &d, int i) { return i < d.names.size() ? d.names.at(i) : QString::number(i); }

QString typeName(py::handle a) { return pythonbridge::toQString(py::type::handle_of(a).attr("__name__")); }

TypeError wrongType(const ConsoleArguments::Data &d, int i, const QString &wanted, py::handle a)
{
    return TypeError(QStringLiteral("%1 must be %2, not %3").arg(parameterName(d, i), wanted, typeName(a)));
}

// NumPy's truth values (numpy.bool_), without loading NumPy for the question.
bool isNumpyBool(py::handle a)
{
    const py::handle type = py::type::handle_of(a);
    // The module test keeps Python's own bool out; the type is called bool_ or bool depending on
    // NumPy's release.
    return py::hasattr(type, "__module__") && pythonbridge::toQString(type.attr("__module__")) == u"numpy"
           && (typeName(a) == u"bool_" || typeName(a) == u"bool");
}

// A whole number of o; nothing when o is none (a bool is none either).
std::optional<qint64> wholeNumber(py::handle o)
{
    // Asking for __index__ admits NumPy's integers and refuses 2.0, which would have to be
    // converted. Bools have __index__ too, so they are turned away first.
    if (PyBool_Check(o.ptr()) || isNumpyBool(o) || !PyIndex_Check(o.ptr()))
        return std::nullopt;
    py::object n = py::reinterpret_steal<py::object>(PyNumber_Index(o.ptr()));
    if (!n)
        throw py::error_already_set();
    int overflow = 0;
    // On overflow this sets the flag without raising, so 2**63, one past the largest qint64, ends
    // in the ValueError below.
    const long long v = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
    if (overflow)
        throw ValueError(QStringLiteral("%1 is too large").arg(pythonbridge::toQString(n)));
    return qint64(v);
}

// Deeper than Python itself calls (its recursion limit): a list that holds itself, or
// one nested that deep, ran the reading out of the GUI thread's stack and ended the
// program with the project.
constexpr int kValueDepth = 1000;

Value valueFromPython(py::handle o, const QString &where, int depth = 0)
{
    if (depth > kValueDepth)
        throw ValueError(QStringLiteral("%1 is nested more than %2 levels deep, or holds itself").arg(where).arg(kValueDepth));
    if (o.is_none())
        return Value();
    // Tested before the whole numbers, which give nothing for a bool; further down, True could
    // pass for a float.
    if (PyBool_Check(o.ptr()) || isNumpyBool(o))
        return Value(PyObject_IsTrue(o.ptr()) == 1);
    if (const std::optional<qint64> n = wholeNumber(o))
        return Value(*n);
    if (PyFloat_Check(o.ptr()))
        return Value(PyFloat_AsDouble(o.ptr()));
    if (PyUnicode_Check(o.ptr()))
        return Value(pythonbridge::toQString(o));
    if (PyList_Check(o.ptr()) || PyTuple_Check(o.ptr())) {
        // Lists and tuples both become a List, so the difference is lost to the receiver.
        List items;
        for (py::handle item : o)
            items.push_back(valueFromPython(item, where, depth + 1));
        return Value(std::move(items));
    }
    if (PyDict_Check(o.ptr())) {
        Record r;
        for (auto [key, item] : py::reinterpret_borrow<py::dict>(o)) {
            if (!PyUnicode_Check(key.ptr()))
                throw TypeError(QStringLiteral("the keys of %1 must be str, not %2").arg(where, typeName(key)));
            r.insert(pythonbridge::toQString(key), valueFromPython(item, where, depth + 1));
        }
        return Value(std::move(r));
    }
    // NumPy's other numbers (float32, ...) read as floats; texts and containers do not.
    if (PyNumber_Check(o.ptr()) && py::hasattr(o, "__float__") && !PyComplex_Check(o.ptr())) {
        const double v = PyFloat_AsDouble(o.ptr());
        // PyFloat_AsDouble answers -1.0 on failure, which is also a valid number, so the error
        // state decides.
        if (PyErr_Occurred())
            throw py::error_already_set();
        return Value(v);
    }
    throw TypeError(QStringLiteral("%1 holds a %2, which is none of None, bool, int, float, str, list, tuple and dict")
                        .arg(where, typeName(o)));
}

} // namespace

int ConsoleArguments::count() const { return int(py::len(data_.values)); }

bool ConsoleArguments::isNone(int i) const { return argument(data_, i).is_none(); }

QString ConsoleArguments::text(int i) const
{
    py::handle a = argument(data_, i);
    // No str() is applied: a number passed for a text is refused rather than converted.
    if (!PyUnicode_Check(a.ptr()))
        throw TypeError(QStringLiteral("%1 must be str, not %2")
                            .arg(parameterName(data_, i), pythonbridge::toQString(py::type::handle_of(a).attr("__name__"))));
    return pythonbridge::toQString(a);
}

std::optional<QString> ConsoleArguments::optionalText(int i) const
{
    if (isNone(i))
        return std::nullopt;
    return text(i);
}

qint64 ConsoleArguments::integer(int i) const
{
    py::handle a = argument(data_, i);
    const std::optional<qint64> n = wholeNumber(a);
    if (!n)
        throw wrongType(data_, i, QStringLiteral("int"), a);
    return *n;
}

double ConsoleArguments::number(int i) const
{
    py::handle a = argument(data_, i);
    // Integers go through qint64 first, so one beyond 64 bits raises ValueError. Above 2^53 the
    // double may round: 2^53 + 1 becomes 2^53.
    if (const std::optional<qint64> n = wholeNumber(a))
        return double(*n);
    // The bool tests are repeated because wholeNumber gives nothing for a bool as well, and a bool
    // has __float__, so True would be read as 1.0.
    if (PyBool_Check(a.ptr()) || isNumpyBool(a) || PyComplex_Check(a.ptr()) || !PyNumber_Check(a.ptr())
        || !py::hasattr(a, "__float__"))
        throw wrongType(data_, i, QStringLiteral("a number"), a);
    const double v = PyFloat_AsDouble(a.ptr());
    if (PyErr_Occurred())
        throw py::error_already_set();
    return v;
}

bool ConsoleArguments::boolean(int i) const
{
    py::handle a = argument(data_, i);
    // Truthiness is not enough: 0, 1 and an empty list are refused.
    if (!PyBool_Check(a.ptr()) && !isNumpyBool(a))
        throw wrongType(data_, i, QStringLiteral("bool"), a);
    return PyObject_IsTrue(a.ptr()) == 1;
}

QStringList ConsoleArguments::texts(int i) const
{
    py::handle a = argument(data_, i);
    // A single str counts as a list of one, so "a" and ["a"] read alike.
    if (PyUnicode_Check(a.ptr()))
        return {pythonbridge::toQString(a)};
    if (!PyList_Check(a.ptr()) && !PyTuple_Check(a.ptr()))
        throw wrongType(data_, i, QStringLiteral("a list of str"), a);
    QStringList out;
    for (py::handle item : a) {
        if (!PyUnicode_Check(item.ptr()))
            throw TypeError(QStringLiteral("%1 must hold str only, not %2").arg(parameterName(data_, i), typeName(item)));
        out << pythonbridge::toQString(item);
    }
    return out;
}

std::optional<QStringList> ConsoleArguments::optionalTexts(int i) const
{
    // None and an empty list stay distinct: the first gives no value, the second an empty
    // QStringList.
    if (isNone(i))
        return std::nullopt;
    return texts(i);
}

Value ConsoleArguments::value(int i) const { return valueFromPython(argument(data_, i), parameterName(data_, i)); }

Record ConsoleArguments::record(int i) const
{
    py::handle a = argument(data_, i);
    // Checked before the conversion, so a wrong argument is reported under its name and toRecord
    // gets a value built from a dict.
    if (!PyDict_Check(a.ptr()))
        throw wrongType(data_, i, QStringLiteral("dict"), a);
    return value(i).toRecord();
}

frame::DataFrame ConsoleArguments::frame(int i) const { return pythonbridge::frameFromPython(argument(data_, i)); }

PythonObject ConsoleArguments::object(int i) const
{
    // Takes a reference of its own, because the PythonObject may outlive the argument tuple.
    return pythonbridge::wrap(py::reinterpret_borrow<py::object>(argument(data_, i)));
}

} // namespace velmora
