"""The shell of Velmora's console, compiled into the program.

One Shell per console: its namespace, where the user's code runs, and the display of
what the code gives back (results, errors, figures). The host module _velmora_console
(C++) carries the console's output and pictures to its window.
"""

import ast
import builtins
import codeop
import datetime
import io
import linecache
import os
import re
import sys
import traceback
import types

import _velmora_console as _host

_FILENAME = "<velmora_console>"
_OWN_FILES = {_FILENAME, "<velmora>"}

# ---- standard streams ----


class ConsoleStream(io.TextIOBase):
    """sys.stdout and sys.stderr: every write goes to the console that runs code."""

    def __init__(self, name):
        self._name = name

    @property
    def encoding(self):
        return "utf-8"

    @property
    def errors(self):
        return "strict"

    @property
    def name(self):
        return "<%s>" % self._name

    def writable(self):
        return True

    def isatty(self):
        return False

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError("write() argument must be str, not %s" % type(text).__name__)
        _host.write(self._name, text)
        return len(text)

    def flush(self):
        pass


class ConsoleInput(io.TextIOBase):
    """sys.stdin: the console has no terminal to read from."""

    @property
    def encoding(self):
        return "utf-8"

    def readable(self):
        return True

    def isatty(self):
        return False

    def _refuse(self, *args):
        raise OSError(_host.tr("ConsoleKernel", "The console reads no input: give the values in the statement."))

    read = readline = readlines = _refuse


# ---- no second GUI toolkit ----


class GuiToolkitBlocker:
    """Refuses the modules of other GUI toolkits: the program's Qt is the only one."""

    BLOCKED = ("tkinter", "_tkinter", "PyQt5", "PyQt6", "PySide2", "PySide6", "wx",
               "gi.repository.Gtk", "gi.repository.Gdk")

    def find_spec(self, fullname, path=None, target=None):
        for name in self.BLOCKED:
            if fullname == name or fullname.startswith(name + "."):
                message = _host.tr("ConsoleKernel", "{} cannot be loaded in the console: Velmora's windows run on Qt, "
                                   "and pyplot draws into the console.").format(fullname)
                raise ImportError(message, name=fullname)
        return None


# ---- figures ----

BACKEND = "module://velmora_console"


def figure_png(fig):
    buffer = io.BytesIO()
    fig.canvas.print_figure(buffer, format="png", bbox_inches="tight")
    return buffer.getvalue()


def show_figures():
    """Shows every open pyplot figure in the console, then closes it."""
    if "matplotlib.pyplot" not in sys.modules:
        return
    from matplotlib import _pylab_helpers
    import matplotlib.pyplot as plt
    managers = _pylab_helpers.Gcf.get_all_fig_managers()
    try:
        for manager in managers:
            _host.image(figure_png(manager.canvas.figure))
    finally:
        if managers:
            plt.close("all")


def show(*args, **kwargs):
    """pyplot.show of the console's backend."""
    show_figures()


def picture_figure(png):
    """A matplotlib figure that shows a picture at its own size in pixels."""
    import matplotlib.image
    from matplotlib.figure import Figure
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    pixels = matplotlib.image.imread(io.BytesIO(png), format="png")
    dpi = 100.0
    fig = Figure(figsize=(pixels.shape[1] / dpi, pixels.shape[0] / dpi), dpi=dpi)
    FigureCanvasAgg(fig)
    fig.figimage(pixels, resize=False)
    return fig


# ---- frames ----


class Stamp:
    """A point in time as nanoseconds since the epoch (NaT as the smallest int64)."""

    __slots__ = ("ns",)

    def __init__(self, ns):
        self.ns = ns


_NAT = -(2 ** 63)


def plain(value):
    """A cell or label as the program holds one: None, bool, int, float, str or Stamp
    (anything else as its text)."""
    import numpy as np
    import pandas as pd
    if value is None or value is pd.NA:
        return None
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    if isinstance(value, (int, np.integer)):
        number = int(value)
        return number if -2 ** 63 <= number < 2 ** 63 else float(number)
    if isinstance(value, (float, np.floating)):
        return float(value)
    if isinstance(value, str):
        return value
    if value is pd.NaT or (isinstance(value, np.datetime64) and np.isnat(value)):
        return Stamp(_NAT)
    if isinstance(value, (datetime.datetime, datetime.date, np.datetime64)):
        stamp = pd.Timestamp(value)
        if stamp.tz is not None:
            stamp = stamp.tz_convert(None)
        return Stamp(stamp.value)
    return str(value)


def plain_labels(index):
    import pandas as pd
    if isinstance(index, pd.RangeIndex):
        return ("range", index.start, index.stop, index.step)
    if isinstance(index, pd.MultiIndex):
        return ("tuples", [[plain(v) for v in label] for label in index])
    return ("labels", [plain(v) for v in index])


def plain_cells(values, name):
    """The cells as plain() makes them. Integers beyond the int64 range become the
    nearest doubles: when some of those are other numbers than the ones given, the
    column says how many (pandas keeps such integers as they are)."""
    import numpy as np
    cells = [plain(v) for v in values]
    changed = 0
    for v, c in zip(values, cells):
        if type(c) is float and isinstance(v, (int, np.integer)) and not isinstance(v, (bool, np.bool_)) and int(v) != c:
            changed += 1
    if changed:
        print(_host.tr("ConsoleKernel", "column {} holds integers beyond the int64 range, which no column of a "
                       "table holds: they were taken as float64 numbers, and {} of them are the nearest float64 "
                       "numbers, not the values given").format(repr(name), changed), file=sys.stderr)
    return cells


def column_parts(series):
    """(type, values) of one column: a contiguous numpy array of the type, or a list of
    plain cells ("object"; "infer" lets the program choose the type)."""
    import numpy as np
    import pandas as pd
    dtype = series.dtype
    if isinstance(dtype, pd.CategoricalDtype):
        codes = np.ascontiguousarray(series.cat.codes.to_numpy(), dtype=np.int32)
        return ("category", codes, [plain(v) for v in series.cat.categories], bool(dtype.ordered))
    if isinstance(dtype, pd.DatetimeTZDtype):
        series = series.dt.tz_convert(None)
        dtype = series.dtype
    if not isinstance(dtype, np.dtype):
        # pandas' own types (nullable numbers, texts): by their cells.
        return ("infer", plain_cells(list(series.astype(object)), series.name))
    values = series.to_numpy()
    kind = dtype.kind
    if kind == "f":
        target = np.float32 if dtype.itemsize <= 4 else np.float64
        return (np.dtype(target).name, np.ascontiguousarray(values, dtype=target))
    if kind in "iu":
        if kind == "u" and dtype.itemsize == 8 and values.size and values.max() > np.uint64(np.iinfo(np.int64).max):
            # No column of the program holds these exactly (its integers are int64):
            # the nearest doubles are taken, and the user is told when some of them
            # are other numbers (those above 2^53), as pandas itself keeps uint64.
            floats = np.ascontiguousarray(values, dtype=np.float64)
            top = floats >= 2.0 ** 64
            changed = int(np.count_nonzero(top)) + int(np.count_nonzero(floats[~top].astype(np.uint64) != values[~top]))
            # (Written out each time: a warning of the warnings module is shown once
            # for its place in this module, so the next table would say nothing.)
            if changed:
                print(_host.tr("ConsoleKernel", "column {} holds unsigned 64-bit integers of 2^63 and more, "
                               "which no column of a table holds (its integers are int64): they were taken "
                               "as float64 numbers, and {} of them are the nearest float64 numbers, not the "
                               "values given").format(repr(series.name), changed), file=sys.stderr)
            return ("float64", floats)
        return ("int64", np.ascontiguousarray(values, dtype=np.int64))
    if kind == "b":
        return ("bool", np.ascontiguousarray(values, dtype=np.uint8))
    if kind == "M":
        return ("datetime64[ns]", np.ascontiguousarray(values.astype("datetime64[ns]").view(np.int64)))
    return ("object", plain_cells(values, series.name))


def frame_parts(data):
    """(column labels, row labels, columns) of what pandas' DataFrame() makes of data."""
    import pandas as pd
    if not isinstance(data, pd.DataFrame):
        data = pd.DataFrame(data)
    columns = [column_parts(data.iloc[:, j]) for j in range(data.shape[1])]
    return plain_labels(data.columns), plain_labels(data.index), columns


def make_index(parts):
    import pandas as pd
    kind = parts[0]
    if kind == "range":
        return pd.RangeIndex(parts[1], parts[2], parts[3])
    if kind == "tuples":
        return pd.MultiIndex.from_tuples(parts[1])
    return pd.Index(parts[1], dtype=object) if not parts[1] else pd.Index(parts[1])


def make_frame(columns, labels, index):
    """A DataFrame over the program's columns: numpy arrays are taken as they are."""
    import numpy as np
    import pandas as pd
    data = {}
    for j, column in enumerate(columns):
        if isinstance(column, tuple):
            _, codes, categories, ordered = column
            column = pd.Categorical.from_codes(codes, categories=categories, ordered=ordered)
        elif isinstance(column, list):
            cells = np.empty(len(column), dtype=object)
            cells[:] = column
            column = cells
        data[j] = column
    frame = pd.DataFrame(data, index=make_index(index), copy=False)
    frame.columns = make_index(labels)
    return frame


# ---- the start of the process ----


_STREAMS = {}


def own_streams():
    """sys.stdout, sys.stderr and sys.stdin as the console's, as an in-process kernel sets
    them for each statement: one that the user's code replaced (by a file, a buffer)
    held for the rest of the process, and no statement showed output any more, not
    even after a restart."""
    for name, stream in _STREAMS.items():
        setattr(sys, name, stream)


def setup():
    """Runs once, when the interpreter starts: streams, the toolkit blocker, the backend."""
    _STREAMS.update(stdout=ConsoleStream("stdout"), stderr=ConsoleStream("stderr"), stdin=ConsoleInput())
    own_streams()
    sys.meta_path.insert(0, GuiToolkitBlocker())
    sys.modules["velmora_console"] = sys.modules[__name__]
    import matplotlib
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    # pyplot takes its backend's canvas from this module, which is the backend.
    globals()["FigureCanvas"] = FigureCanvasAgg
    matplotlib.use(BACKEND, force=True)


# ---- function wrappers ----


def make_function(name, parameters, required, call, doc=None):
    """A Python function name(parameters) that hands its arguments to call as a tuple.

    The first `required` parameters must be given, the others default to None; the
    names are identifiers the program chose."""
    params = list(parameters)
    signature = ", ".join(params[:required] + ["%s=None" % p for p in params[required:]])
    packed = "".join("%s, " % p for p in params)
    source = "def %s(%s):\n    return _call((%s))\n" % (name, signature, packed)
    scope = {"_call": call}
    exec(compile(source, "<velmora>", "exec", dont_inherit=True), scope)
    # Taken out of its own globals: left there, function and scope would hold each other
    # (and with them call and what it holds) until the collector happened to run.
    function = scope.pop(name)
    function.__doc__ = doc
    function.__module__ = "velmora"
    return function


def make_object(typename, methods, properties, setters=None):
    """An instance of a class of its own, typename (module velmora), whose methods are
    the functions of methods and whose attributes are what the functions of properties
    (of no argument) give; an attribute is assigned through the function of its name in
    setters (of the value), the others are read-only. __iter__ gives a list, iterated."""
    setters = setters or {}

    def method(function, iterate=False):
        def call(self, *args, **kwargs):
            result = function(*args, **kwargs)
            return iter(result) if iterate else result

        call.__name__ = function.__name__
        call.__doc__ = function.__doc__
        return call

    namespace = {"__module__": "velmora", "__slots__": ()}
    for name, function in methods.items():
        namespace[name] = method(function, name == "__iter__")
    for name, function in properties.items():
        setter = setters.get(name)
        namespace[name] = property(method(function), method(setter) if setter else None, doc=function.__doc__)
    return type(typename, (), namespace)()


# ---- the variable listing ----


def dictionarIntersetction(dict1, dict2):
    """The entries of dict1 whose name is not in dict2 and does not begin with "_i"."""
    result = {}
    for key, value in dict1.items():
        if key in dict2:
            continue
        if key[:2] == "_i":
            continue
        result[key] = value
    return result


# ---- prompts in the input ----

# A statement copied from the record, or from a Python session, with its prompts: run
# without them, as IPython's input transformers do ("In [3]: x = 1" failed as a
# syntax error). (prompt of any line, the prompt of the first line, whether a
# continuation prompt on the second line is enough: the record's is, the classic "... "
# is not, as a line of a text may begin with ">>> ")
_PROMPTS = (
    (re.compile(r"^(>>>|\.\.\.)( |$)"), re.compile(r"^>>>( |$)"), False),
    (re.compile(r"^(In \[\d+\]: |\s*\.\.\.:\s?)"), re.compile(r"^In \[\d+\]: "), True),
)


def strip_prompts(source):
    lines = source.split("\n")
    for prompt, initial, second in _PROMPTS:
        if initial.match(lines[0]) or (second and len(lines) > 1 and prompt.match(lines[1])):
            return "\n".join(prompt.sub("", line, count=1) for line in lines)
    return source


# ---- exit ----


class ExitRequest:
    """exit and quit: calling either, or naming it alone, closes the console."""

    def __init__(self, shell, name):
        self._shell = shell
        self._name = name

    def __repr__(self):
        return "Use %s() to close the console" % self._name

    def __call__(self):
        self._shell.exit_requested = True


# ---- the shell ----


class Shell:
    def __init__(self):
        self.init_var = {}
        self.fresh()

    def fresh(self):
        """A new namespace with the kernel's own names; statements count from 1 again."""
        self.close()
        self.user_ns = {
            "__name__": "__main__",
            "__doc__": None,
            "__builtins__": builtins,
            "_": "",
            "exit": ExitRequest(self, "exit"),
            "quit": ExitRequest(self, "quit"),
            "runfile": self.runfile,
        }
        self.execution_count = 1
        self.exit_requested = False

    def close(self):
        """Lets go of everything the namespace holds, now (its functions refer back to
        the shell, so it would otherwise wait for the collector)."""
        namespace = getattr(self, "user_ns", None)
        if namespace is not None:
            namespace.clear()

    def snapshot(self):
        self.init_var = dict(self.user_ns)

    def push(self, variables):
        self.user_ns.update(variables)

    def names(self):
        return list(self.user_ns.keys())

    # ---- input ----

    @staticmethod
    def needs_more_input(source):
        """Whether the source is an unfinished statement: an open block, bracket or
        string, or an indented last line (a block ends with a blank line)."""
        source = strip_prompts(source)
        lines = source.split("\n")
        if len(lines) > 1 and lines[-1][:1] in (" ", "\t") and lines[-1].strip():
            return True
        try:
            return codeop.compile_command(source, "<input>", "exec") is None
        except (SyntaxError, ValueError, OverflowError):
            return False

    # ---- running ----

    def run(self, source, hidden):
        """Runs source in the namespace. A visible run is numbered, shows the value of
        a last expression (unless the source ends with ";") and every figure drawn."""
        if hidden:
            filename = "<console>"
        else:
            count = self.execution_count
            self.execution_count += 1
            filename = "<In [%d]>" % count
        source = strip_prompts(source)
        lines = source.splitlines(True)
        linecache.cache[filename] = (len(source), None, lines, filename)
        own_streams()
        try:
            try:
                tree = ast.parse(source, filename, "exec")
            except (SyntaxError, ValueError, OverflowError):
                self.show_error(syntax=True)
                return
            last = None
            if not hidden and tree.body and isinstance(tree.body[-1], ast.Expr):
                last = ast.Expression(tree.body.pop().value)
            try:
                if tree.body:
                    exec(compile(tree, filename, "exec", dont_inherit=True), self.user_ns)
                if last is not None:
                    value = eval(compile(last, filename, "eval", dont_inherit=True), self.user_ns)
                    if not source.rstrip().endswith(";"):
                        self.display(value, count)
            except BaseException:
                self.show_error()
        finally:
            try:
                show_figures()
            except BaseException:
                self.show_error()
            own_streams()

    def display(self, value, count):
        if value is None:
            return
        if isinstance(value, ExitRequest):
            value()
            return
        self.user_ns["_"] = value
        png = self.picture_of(value)
        if png is not None:
            _host.result(count, "")
            _host.image(png)
            return
        _host.result(count, repr(value))

    @staticmethod
    def picture_of(value):
        try:
            from matplotlib.figure import Figure
        except ImportError:
            Figure = None
        if Figure is not None and isinstance(value, Figure):
            return figure_png(value)
        method = getattr(type(value), "_repr_png_", None)
        if method is not None:
            png = method(value)
            if isinstance(png, bytes):
                return png
        return None

    def show_error(self, syntax=False):
        kind, error, tb = sys.exc_info()
        if syntax:
            lines = traceback.format_exception_only(kind, error)
        else:
            lines = traceback.format_exception(kind, error, user_frames(tb))
        _host.write("error", "".join(lines))

    # ---- scripts ----

    def runfile(self, filename, wdir=None):
        """Runs the script file in this console's namespace, with wdir (when given) as
        the working folder while it runs."""
        filename = os.fspath(filename)
        with open(filename, "rb") as f:
            source = f.read()
        code = compile(source, filename, "exec", dont_inherit=True)
        before = os.getcwd()
        argv = sys.argv
        missing = object()
        previous = self.user_ns.get("__file__", missing)
        if wdir:
            os.chdir(wdir)
        self.user_ns["__file__"] = filename
        sys.argv = [filename]
        try:
            exec(code, self.user_ns)
        finally:
            sys.argv = argv
            if previous is missing:
                self.user_ns.pop("__file__", None)
            else:
                self.user_ns["__file__"] = previous
            if wdir:
                os.chdir(before)

    # ---- the variable listing (ld) ----

    def prinfinfo(self):
        user_var = dictionarIntersetction(self.user_ns, self.init_var)
        ndarray_type = None
        if "numpy" in sys.modules:
            try:
                from numpy import ndarray
            except ImportError:
                pass
            else:
                ndarray_type = ndarray.__name__

        abbrevs = {"IPython.core.macro.Macro": "Macro"}

        def type_name(v):
            tn = type(v).__name__
            return abbrevs.get(tn, tn)

        varnames = list(user_var.keys())
        varlist = list(user_var.values())
        typelist = []
        for vv in varlist:
            tt = type_name(vv)
            if tt == "instance":
                tt = abbrevs.get(str(vv.__class__), str(vv.__class__))
            typelist.append(tt)

        varlabel = "Variable"
        typelabel = "Type"
        datalabel = "Data/Info"
        colsep = 3
        seq_types = ["dict", "list", "tuple"]
        vformat = "{0:<{varwidth}}{1:<{typewidth}}"
        aformat = "%s: %s elems, type `%s`, %s bytes"
        kb = 1024
        Mb = 1048576

        varwidth = max(max(map(len, varnames)), len(varlabel)) + colsep
        typewidth = max(max(map(len, typelist)), len(typelabel)) + colsep
        print(varlabel.ljust(varwidth) + typelabel.ljust(typewidth) + " " + datalabel + "\n"
              + "-" * (varwidth + typewidth + len(datalabel) + 1))
        for vname, var, vtype in zip(varnames, varlist, typelist):
            print(vformat.format(vname, vtype, varwidth=varwidth, typewidth=typewidth))
            if vtype in seq_types:
                print("n=" + str(len(var)))
            elif vtype == ndarray_type:
                vshape = str(var.shape).replace(",", "").replace(" ", "x")[1:-1]
                vsize = var.size
                vbytes = vsize * var.itemsize
                vdtype = var.dtype
                print(aformat % (vshape, vsize, vdtype, vbytes))
                if vbytes >= 100000:
                    if vbytes < Mb:
                        print("(" + str(vbytes / kb) + " kb)")
                    else:
                        print("(" + str(vbytes / Mb) + " Mb)")
            else:
                try:
                    vstr = str(var)
                except UnicodeEncodeError:
                    vstr = var.encode("utf-8", "backslashreplace")
                    if isinstance(vstr, bytes):
                        vstr = vstr.decode("utf-8")
                except Exception:
                    vstr = "<object with id %d (str() failed)>" % id(var)
                vstr = vstr.replace("\n", "\\n")
                if len(vstr) < 50:
                    print(vstr)
                else:
                    print(vstr[:25] + "<...>" + vstr[-25:])


def user_frames(tb):
    """The traceback without the frames of the console's own code."""
    frames = []
    while tb is not None:
        if tb.tb_frame.f_code.co_filename not in _OWN_FILES:
            frames.append(tb)
        tb = tb.tb_next
    rebuilt = None
    for frame in reversed(frames):
        rebuilt = types.TracebackType(rebuilt, frame.tb_frame, frame.tb_lasti, frame.tb_lineno)
    return rebuilt
