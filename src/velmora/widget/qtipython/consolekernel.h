#pragma once
// The console's kernel: a namespace of its own in the program's embedded Python
// interpreter, where the console's statements run on the GUI thread.
//
// - The interpreter is CPython, started once per process when the first kernel
//   starts (NumPy, matplotlib's pyplot and pandas are loaded then, in that order) and
//   kept to the end of the process. pyplot draws through the console's own backend on
//   Agg: a figure drawn is shown as a picture when the statement ends (or at
//   plt.show()), then closed. Other GUI toolkits (Tk, the Qt bindings, wx, GTK)
//   cannot be loaded: the program's Qt is the only one.
// - sys.stdout and sys.stderr write into the kernel that runs code (when none does,
//   into the one that ran last); sys.stdin reads nothing. The process's working
//   folder is shared by every kernel and the whole program.
// - Every kernel has its namespace; restart replaces it by a fresh one, shutdown drops
//   it (and with it every object the user held).
// - While code runs, the GUI thread stays responsive: about every 50 ms the
//   interpreter stops between two bytecodes and the pump (by default the event loop,
//   restricted by whoever shows the kernel) runs; interrupt() raises KeyboardInterrupt
//   there. A wait in C (a join, a lock, a sleep, a queue) is woken for its stops and
//   ends at an interrupt; a single long computation in C (one large NumPy operation)
//   finishes first. One statement runs at a time in the process: an execution asked
//   for while another runs waits for it.
// - An exception of the user's code (SystemExit included) is shown as its traceback
//   and never leaves the kernel.
// - The functions pushed (ConsoleFunction) always run on the GUI thread: a call from a
//   thread the user started waits, without the interpreter's lock, until the GUI
//   thread has answered it (when idle, or at the next stop of running code, also of
//   a statement that waits for that thread).
#include "velmora/widget/qtipython/consolevalue.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora {

class VELMORA_CONSOLE_API ConsoleKernel : public QObject {
    Q_OBJECT
public:
    enum class Stream { Out, Err, Error };
    Q_ENUM(Stream)

    explicit ConsoleKernel(QObject *parent = nullptr);
    ~ConsoleKernel() override;

    // Starts the interpreter when it is not running yet and makes the namespace with
    // the kernel's own names (exit, quit, runfile, _), whose names are kept as the
    // first names (initialNames). An Error saying what is missing when Python or one
    // of its three libraries cannot be loaded; a failed interpreter start is final
    // for the process.
    void start();
    bool isAlive() const;
    // Drops the namespace; a kernel shut down runs nothing until it starts again.
    void shutdown();
    // A fresh namespace with the kernel's own names, statements numbered from 1.
    void restart();
    // While this kernel runs code: interrupts it and runs step once it has ended
    // (true). Nothing when idle (false). Shutdown and restart wait so.
    bool deferWhileRunning(std::function<void()> step);

    // The names of the namespace in their order, and those it held at the first start.
    QStringList names() const;
    QStringList initialNames() const;
    // Binds every entry of the namespace given in the kernel's namespace.
    void push(const ConsoleNamespace &ns);
    // The variable listing: a function that prints the names added since the first
    // start with their types and a summary.
    PythonObject listing() const;
    // Writes a line to the standard output of the console that runs code, as Python's
    // print does (to the program's standard output when no console ever ran).
    static void print(const QString &line);
    // The version text of the program's Python ("3.11.2 (main, ...) [GCC 12.2.0]").
    static QString pythonVersion();
    // A module of the interpreter (loaded when needed).
    static PythonObject module(const QString &name);

    // Runs source. A visible run is numbered (result() carries the number), shows the
    // value of a last expression and the figures drawn; a hidden one shows only output,
    // errors and figures.
    void execute(const QString &source, bool hidden);
    // Whether this kernel, or any, runs code now.
    bool isExecuting() const { return executing_; }
    static bool anyExecuting();
    // The number the next visible run gets.
    int executionCount() const;
    // Whether source is an unfinished statement (an open block, bracket or string).
    bool needsMoreInput(const QString &source) const;
    // Raises KeyboardInterrupt in the running code at its next stop; nothing when idle.
    void interrupt();

    // Runs while code executes, about every 50 ms (default: the event loop).
    std::function<void()> pump;

signals:
    void output(velmora::ConsoleKernel::Stream stream, const QString &text);
    void result(int count, const QString &text);
    void picture(const QByteArray &png);
    void executionStarted();
    void executionFinished();
    // The user's code asked to end the console (exit, quit).
    void exitRequested();

private:
    friend struct KernelAccess;
    void runNow(const QString &source, bool hidden);
    // Empties the namespace and lets go of the shell (the interpreter's lock held).
    void dropShell();
    void write(Stream stream, const QString &text);
    void flush();
    int tick();

    struct State;
    std::unique_ptr<State> state_;
    bool executing_ = false;
    bool interruptRequested_ = false;
};

} // namespace velmora
