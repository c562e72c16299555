#include "velmora/widget/qtipython/pythonbridge.h"

#include "velmora/widget/qtipython/consolekernel.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

VELMORA_LOGGER("velmora.widget.qtipython.consolekernel")

namespace velmora {

struct ConsoleKernel::State {
    py::object shell;                    // the Shell of the shell module, or none
    QStringList initialNames;
    QString buffered;                    // output not shown yet, of one stream
    Stream bufferedStream = Stream::Out;
};

// The shell module's own messages, which it translates through the host module when it
// raises them (listed here for the translation tools, which do not read Python).
[[maybe_unused]] constexpr const char *kShellMessages[] = {
    QT_TRANSLATE_NOOP("ConsoleKernel", "The console reads no input: give the values in the statement."),
    QT_TRANSLATE_NOOP("ConsoleKernel", "{} cannot be loaded in the console: Velmora's windows run on Qt, and pyplot draws into the console."),
    QT_TRANSLATE_NOOP("ConsoleKernel", "column {} holds integers beyond the int64 range, which no column of a table holds: they were taken as float64 numbers, and {} of them are the nearest float64 numbers, not the values given"),
    QT_TRANSLATE_NOOP("ConsoleKernel", "column {} holds unsigned 64-bit integers of 2^63 and more, which no column of a table holds (its integers are int64): they were taken as float64 numbers, and {} of them are the nearest float64 numbers, not the values given"),
};

// ---- the process's side: the kernel running code, the ticks, the waiting runs ----

namespace {

// The signal that wakes the GUI thread out of a wait in C (below). One of the real-time
// signals, which nothing else of the program or its libraries takes.
int wakeSignal() { return SIGRTMIN + 5; }

// Asks the interpreter, from a thread of its own, to stop every 50 ms while code runs
// (the stop runs on the GUI thread, between two bytecodes).
//
// Running code that waits in C with the interpreter's lock let go (a join, a lock, a
// sleep, a queue's get) reaches no bytecode, so it would never stop: the event loop
// would stand still, Ctrl+C and Restart would never arrive, and a thread's call of a
// program function, which waits for the GUI thread, would wait for the statement that
// waits for it, for good. So when a stop asked for has not come after 100 ms while the
// GUI thread has let go of the lock (and is not in the pump), the ticker sends it
// wakeSignal: the wait ends with EINTR, Python runs the signal's handler (a stop) and
// goes on waiting for the rest of its time, or ends the wait with the
// KeyboardInterrupt of an interrupt.
class Ticker {
public:
    ~Ticker()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // On the GUI thread.
    void start()
    {
        std::lock_guard lock(mutex_);
        gui_ = pthread_self();
        running_ = true;
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
        wake_.notify_all();
    }

    void stop()
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

    std::atomic<bool> queued{false};
    std::atomic<bool> pumping{false};   // the GUI thread runs the pump

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        int missed = 0;   // rounds the stop asked for has not come
        while (!quit_) {
            if (!running_) {
                missed = 0;
                wake_.wait(lock, [this] { return quit_ || running_; });
                continue;
            }
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return quit_; });
            if (!running_ || quit_)
                continue;
            if (queued.exchange(true)) {
                ++missed;
            } else {
                missed = 0;
                Py_AddPendingCall(&onTick, nullptr);
            }
            // The running code only looks at calls added from another thread when it is
            // asked for the interpreter's lock: ask for it once. Got at once, it tells
            // that the GUI thread has let go of it.
            const pthread_t gui = gui_;
            lock.unlock();
            const PyGILState_STATE gil = PyGILState_Ensure();
            if (missed >= 2 && queued && !pumping) {
                pthread_kill(gui, wakeSignal());
            }
            PyGILState_Release(gil);
            lock.lock();
        }
    }
    static int onTick(void *);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    pthread_t gui_{};
    bool running_ = false;
    bool quit_ = false;
};

struct Waiting {
    QPointer<ConsoleKernel> kernel;
    QString source;
    bool hidden;
};

struct Process {
    ConsoleKernel *active = nullptr;       // the kernel running code
    QPointer<ConsoleKernel> last;          // the kernel that ran code last
    Ticker ticker;
    std::deque<Waiting> waiting;
    bool ticking = false;                  // inside a tick
};

Process &process()
{
    static Process *p = new Process;   // kept to the end of the process
    return *p;
}

} // namespace

// What the shell module's host functions reach of a kernel.
struct KernelAccess {
    static void write(ConsoleKernel *k, ConsoleKernel::Stream s, const QString &text) { k->write(s, text); }
    static void flush(ConsoleKernel *k) { k->flush(); }
    static void result(ConsoleKernel *k, int count, const QString &text)
    {
        k->flush();
        emit k->result(count, text);
    }
    static void picture(ConsoleKernel *k, const QByteArray &png)
    {
        k->flush();
        emit k->picture(png);
    }
    static int tick(ConsoleKernel *k) { return k->tick(); }
};

namespace {

int Ticker::onTick(void *)
{
    Process &p = process();
    p.ticker.queued = false;
    if (!p.active || p.ticking)
        return 0;
    return KernelAccess::tick(p.active);
}

// The handler of wakeSignal (Python runs it on the GUI thread, in the wait the signal
// ended): a stop of the running code, whose KeyboardInterrupt ends the wait.
void installWakeHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    py::cpp_function handler([](py::handle, py::handle) {
        Process &p = process();
        if (p.active && !p.ticking && KernelAccess::tick(p.active) < 0)
            throw py::error_already_set();
    });
    try {
        py::module_::import("signal").attr("signal")(wakeSignal(), handler);
    } catch (py::error_already_set &e) {
        // Without it a wait in C stops only when it ends, as a long call into C does.
        qCWarning(logger).noquote() << "waits of the console cannot be woken:" << pythonbridge::pythonErrorText(e);
    }
}

ConsoleKernel::Stream streamOf(const std::string &name)
{
    if (name == "stderr")
        return ConsoleKernel::Stream::Err;
    if (name == "error")
        return ConsoleKernel::Stream::Error;
    return ConsoleKernel::Stream::Out;
}

// Output from a thread the user started, or while no kernel runs code: to the kernel
// that ran code last, in order, on the GUI thread.
void writeLater(ConsoleKernel::Stream stream, const QString &text)
{
    QPointer<ConsoleKernel> target = process().last;
    if (!target) {
        logging::printLine(text.endsWith(u'\n') ? text.chopped(1) : text,
                           stream == ConsoleKernel::Stream::Out ? logging::Console::Out : logging::Console::Err);
        return;
    }
    QMetaObject::invokeMethod(
        target.data(),
        [target, stream, text] {
            if (target) {
                KernelAccess::write(target.data(), stream, text);
                KernelAccess::flush(target.data());
            }
        },
        Qt::QueuedConnection);
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// One call of a program function, the interpreter's lock held.
py::object callHere(const ConsoleFunction &function, const py::tuple &values)
{
    ConsoleArguments::Data data{values, function.parameters};
    ConsoleValue result = function.call(ConsoleArguments(data));
    return pythonbridge::toPython(result);
}

// The answer of a call handed to the GUI thread. Should the call never run (the
// program ends first), the last copy going tells the waiting thread so.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    PyObject *result = nullptr;   // a reference of its own
    std::exception_ptr error;

    void give(PyObject *r, std::exception_ptr e)
    {
        {
            std::lock_guard lock(mutex);
            if (done)
                return;
            result = r;
            error = std::move(e);
            done = true;
        }
        ready.notify_all();
    }
};

struct AnswerGuard {
    std::shared_ptr<Answer> answer;
    ~AnswerGuard()
    {
        if (answer)
            answer->give(nullptr, std::make_exception_ptr(
                                      Error(QStringLiteral("the program ended before the call could run"))));
    }
};

// The program's functions act on the project and its windows, which belong to the GUI
// thread: a call from a thread the user started is handed to the GUI thread, and the
// thread waits for its answer without the interpreter's lock (the GUI thread needs it
// to read the arguments and build the answer). The GUI thread takes such calls when it
// is idle and at every stop of running code, also while a statement waits for the
// thread (t.join()): the wait is woken for its stops (Ticker).
py::object callOnGuiThread(const ConsoleFunction &function, const py::tuple &values)
{
    if (onGuiThread())
        return callHere(function, values);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        throw Error(QStringLiteral("the program is ending: no call of its functions runs any more"));
    auto answer = std::make_shared<Answer>();
    auto guard = std::make_shared<AnswerGuard>();
    guard->answer = answer;
    PyObject *arguments = values.ptr();   // kept alive by this thread's frame while it waits
    QMetaObject::invokeMethod(
        app,
        [guard, function, arguments] {
            pythonbridge::Gil gil;
            try {
                py::object result = callHere(function, py::reinterpret_borrow<py::tuple>(arguments));
                guard->answer->give(result.release().ptr(), nullptr);
            } catch (...) {
                guard->answer->give(nullptr, std::current_exception());
            }
        },
        Qt::QueuedConnection);
    guard.reset();
    {
        py::gil_scoped_release unlocked;
        std::unique_lock lock(answer->mutex);
        answer->ready.wait(lock, [&] { return answer->done; });
    }
    if (answer->error)
        std::rethrow_exception(answer->error);
    return py::reinterpret_steal<py::object>(answer->result);
}

} // namespace

py::object pythonbridge::functionToPython(const QString &name, const ConsoleFunction &function)
{
    py::cpp_function call([function](py::tuple values) { return callOnGuiThread(function, values); });
    py::list parameters;
    for (const QString &p : function.parameters)
        parameters.append(toPython(p));
    return shellModule().attr("make_function")(toPython(name), parameters, function.required, call,
                                               function.doc.isEmpty() ? py::object(py::none()) : py::object(toPython(function.doc)));
}

} // namespace velmora

// The host module the shell module writes through.
PYBIND11_EMBEDDED_MODULE(_velmora_console, m)
{
    using namespace velmora;
    m.def("write", [](const std::string &stream, const py::str &text) {
        const QString t = pythonbridge::toQString(text);
        Process &p = process();
        if (p.active && onGuiThread())
            KernelAccess::write(p.active, streamOf(stream), t);
        else
            writeLater(streamOf(stream), t);
    });
    m.def("result", [](int count, const py::str &text) {
        if (ConsoleKernel *k = process().active)
            KernelAccess::result(k, count, pythonbridge::toQString(text));
    });
    m.def("image", [](const py::bytes &png) {
        if (ConsoleKernel *k = process().active) {
            char *data = nullptr;
            Py_ssize_t size = 0;
            PyBytes_AsStringAndSize(png.ptr(), &data, &size);
            KernelAccess::picture(k, QByteArray(data, qsizetype(size)));
        }
    });
    m.def("tr", [](const std::string &context, const std::string &text) {
        return QCoreApplication::translate(context.c_str(), text.c_str()).toStdString();
    });
}

namespace velmora {

ConsoleKernel::ConsoleKernel(QObject *parent) : QObject(parent), state_(std::make_unique<State>())
{
    pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
}

ConsoleKernel::~ConsoleKernel()
{
    Process &p = process();
    if (p.active == this)
        p.active = nullptr;
    if (state_->shell && pythonbridge::interpreterStarted()) {
        pythonbridge::Gil gil;
        dropShell();
    }
}

void ConsoleKernel::dropShell()
{
    try {
        state_->shell.attr("close")();
    } catch (py::error_already_set &e) {
        // An object's finaliser failed: the rest of the namespace is gone all the same.
        e.discard_as_unraisable("the console's namespace");
    }
    state_->shell = py::object();
}

void ConsoleKernel::start()
{
    if (isAlive())
        return;
    pythonbridge::ensureInterpreter();
    pythonbridge::Gil gil;
    installWakeHandler();
    try {
        py::object shell = pythonbridge::shellModule().attr("Shell")();
        if (state_->initialNames.isEmpty()) {
            shell.attr("snapshot")();
            for (py::handle name : shell.attr("names")())
                state_->initialNames << pythonbridge::toQString(name);
        }
        state_->shell = shell;
    } catch (py::error_already_set &e) {
        throw Error(pythonbridge::pythonErrorText(e));
    }
}

bool ConsoleKernel::isAlive() const { return bool(state_->shell); }

bool ConsoleKernel::deferWhileRunning(std::function<void()> step)
{
    if (!executing_)
        return false;
    interruptRequested_ = true;
    connect(this, &ConsoleKernel::executionFinished, this, std::move(step), Qt::SingleShotConnection);
    return true;
}

void ConsoleKernel::shutdown()
{
    if (!isAlive() || deferWhileRunning([this] { shutdown(); }))
        return;
    pythonbridge::Gil gil;
    dropShell();
}

void ConsoleKernel::restart()
{
    if (deferWhileRunning([this] { restart(); }))
        return;
    if (isAlive()) {
        pythonbridge::Gil gil;
        dropShell();
    }
    start();
}

QStringList ConsoleKernel::names() const
{
    QStringList out;
    if (!isAlive())
        return out;
    pythonbridge::Gil gil;
    for (py::handle name : state_->shell.attr("names")())
        out << pythonbridge::toQString(name);
    return out;
}

QStringList ConsoleKernel::initialNames() const { return state_->initialNames; }

void ConsoleKernel::push(const ConsoleNamespace &ns)
{
    if (!isAlive())
        throw ValueError(QStringLiteral("the console's kernel is shut down"));
    pythonbridge::Gil gil;
    try {
        py::dict variables;
        for (const ConsoleNamespace::Entry &entry : ns.entries()) {
            if (entry.function) {
                variables[pythonbridge::toPython(entry.name)] = pythonbridge::functionToPython(entry.name, *entry.function);
            } else {
                variables[pythonbridge::toPython(entry.name)] = pythonbridge::toPython(entry.value);
            }
        }
        state_->shell.attr("push")(variables);
    } catch (py::error_already_set &e) {
        throw ValueError(pythonbridge::pythonErrorText(e));
    }
}

PythonObject ConsoleKernel::listing() const
{
    if (!isAlive())
        throw ValueError(QStringLiteral("the console's kernel is shut down"));
    pythonbridge::Gil gil;
    return pythonbridge::wrap(state_->shell.attr("prinfinfo"));
}

PythonObject ConsoleKernel::module(const QString &name)
{
    pythonbridge::ensureInterpreter();
    pythonbridge::Gil gil;
    try {
        return pythonbridge::wrap(py::module_::import(name.toUtf8().constData()));
    } catch (py::error_already_set &e) {
        throw ValueError(pythonbridge::pythonErrorText(e));
    }
}

void ConsoleKernel::print(const QString &line)
{
    if (!pythonbridge::interpreterStarted()) {
        logging::printLine(line);
        return;
    }
    pythonbridge::Gil gil;
    py::module_::import("builtins").attr("print")(pythonbridge::toPython(line));
}

QString ConsoleKernel::pythonVersion() { return QString::fromUtf8(Py_GetVersion()).replace(u'\n', u' '); }

bool ConsoleKernel::anyExecuting() { return process().active != nullptr; }

int ConsoleKernel::executionCount() const
{
    if (!isAlive())
        return 1;
    pythonbridge::Gil gil;
    return state_->shell.attr("execution_count").cast<int>();
}

bool ConsoleKernel::needsMoreInput(const QString &source) const
{
    if (!isAlive())
        return false;
    pythonbridge::Gil gil;
    try {
        return state_->shell.attr("needs_more_input")(pythonbridge::toPython(source)).cast<bool>();
    } catch (py::error_already_set &) {
        return false;
    }
}

void ConsoleKernel::interrupt()
{
    if (executing_)
        interruptRequested_ = true;
}

void ConsoleKernel::execute(const QString &source, bool hidden)
{
    if (!isAlive())
        return;
    Process &p = process();
    if (p.active) {
        p.waiting.push_back(Waiting{this, source, hidden});
        return;
    }
    runNow(source, hidden);
    // Runs asked for meanwhile, one at a time, once control is back in the event loop.
    if (!p.waiting.empty())
        QTimer::singleShot(0, [] {
            Process &q = process();
            while (!q.active && !q.waiting.empty()) {
                Waiting w = q.waiting.front();
                q.waiting.pop_front();
                if (w.kernel)
                    w.kernel->execute(w.source, w.hidden);
            }
        });
}

void ConsoleKernel::runNow(const QString &source, bool hidden)
{
    Process &p = process();
    QPointer<ConsoleKernel> self(this);
    p.active = this;
    p.last = this;
    executing_ = true;
    interruptRequested_ = false;
    emit executionStarted();
    p.ticker.start();
    bool exitAsked = false;
    QString failure;
    {
        pythonbridge::Gil gil;
        py::object shell = state_->shell;   // kept while it runs
        try {
            shell.attr("exit_requested") = false;
            shell.attr("run")(pythonbridge::toPython(source), hidden);
            exitAsked = shell.attr("exit_requested").cast<bool>();
        } catch (py::error_already_set &e) {
            // Only a failure of the shell itself gets here: the user's errors are shown by it.
            failure = pythonbridge::pythonErrorText(e) + u'\n';
        }
    }
    p.ticker.stop();
    if (!self)
        return;   // the kernel went while its code ran
    if (!failure.isEmpty())
        write(Stream::Error, failure);
    flush();
    p.active = nullptr;
    executing_ = false;
    interruptRequested_ = false;
    // The request to end comes first, so that whoever ends the console on it does not
    // offer a prompt first.
    if (exitAsked)
        emit exitRequested();
    if (self)
        emit executionFinished();
}

void ConsoleKernel::write(Stream stream, const QString &text)
{
    if (text.isEmpty())
        return;
    if (stream != state_->bufferedStream)
        flush();
    state_->bufferedStream = stream;
    state_->buffered += text;
    if (state_->buffered.size() > 1 << 16 || !executing_)
        flush();
}

void ConsoleKernel::flush()
{
    if (state_->buffered.isEmpty())
        return;
    const QString text = std::exchange(state_->buffered, QString());
    emit output(state_->bufferedStream, text);
}

int ConsoleKernel::tick()
{
    Process &p = process();
    p.ticking = true;
    QPointer<ConsoleKernel> self(this);
    flush();
    {
        // The event loop runs without the interpreter's lock, as while the console waits.
        py::gil_scoped_release unlocked;
        struct Pumping {
            std::atomic<bool> &flag;
            explicit Pumping(std::atomic<bool> &f) : flag(f) { flag = true; }
            ~Pumping() { flag = false; }
        } pumping(p.ticker.pumping);
        if (pump)
            pump();
    }
    p.ticking = false;
    if (self && interruptRequested_) {
        interruptRequested_ = false;
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        return -1;
    }
    return 0;
}

} // namespace velmora
