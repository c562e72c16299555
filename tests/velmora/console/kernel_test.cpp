// The console's kernel on the embedded interpreter: what a run shows, errors that stay
// in the kernel, interrupts, fresh namespaces, and what crosses between the program's
// frames, arrays and functions and Python's.
#include "velmora/widget/qtipython/consolekernel.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace velmora;

namespace {

// A started kernel and everything it showed, as one text: output as it came, errors
// after "!", results as "Out[n]: text", pictures as "<png n bytes>".
struct Kernel {
    // Held by value, so each test gets its own kernel, but the interpreter behind it is the
    // process's. A test that changes process-wide state, such as replaced streams or an imported
    // module, can therefore be seen by later ones.
    ConsoleKernel kernel;
    // Holds the text of the latest run(), plus whatever arrives after it, such as output of a
    // thread that is still going. Tests that wait for late output poll this field instead of the
    // string run() returned.
    QString shown;
    // Unlike shown, this is not cleared by run(), so it gathers the pictures of the whole test.
    QList<QByteArray> pictures;

    Kernel()
    {
        // The three handlers append to one string in the order of the signals, so a single
        // comparison also checks how output, values and pictures interleave, as in "half
        // 10\nOut[1]: 21\n".
        QObject::connect(&kernel, &ConsoleKernel::output, [this](ConsoleKernel::Stream s, const QString &text) {
            // The mark goes before each piece of the Error stream, not before each line. It stands
            // for the kernel's own error reports: text a statement prints to sys.stderr arrives
            // without it, as the test of replaced streams shows.
            shown += (s == ConsoleKernel::Stream::Error ? QStringLiteral("!") : QString()) + text;
        });
        // The number is filled in first and the text last, so a "%1" inside a shown value is not
        // taken for a place marker.
        QObject::connect(&kernel, &ConsoleKernel::result,
                         [this](int n, const QString &text) { shown += QStringLiteral("Out[%1]: %2\n").arg(n).arg(text); });
        // The bytes are kept apart and only a fixed marker enters the text, so expectations do not
        // depend on the size of a picture.
        QObject::connect(&kernel, &ConsoleKernel::picture, [this](const QByteArray &png) {
            pictures << png;
            shown += QStringLiteral("<png>\n");
        });
        // Started after the connections are made, so nothing the kernel shows from its start on is
        // missed.
        kernel.start();
    }

    // Runs one statement and returns what it showed. This relies on execute() coming back only
    // when the statement has ended, although the event loop goes on during it. A hidden run takes
    // no number and shows no value, but its output still comes through.
    QString run(const QString &source, bool hidden = false)
    {
        shown.clear();
        kernel.execute(source, hidden);
        return shown;
    }
};

} // namespace

// Numbers go to visible runs whether or not they show a value, and executionCount() is the number
// the next visible run will get.
TEST(ConsoleKernel, VisibleRunsAreNumberedAndShowTheLastValueHiddenRunsShowOnlyOutput)
{
    Kernel k;
    EXPECT_EQ(k.run(QStringLiteral("x = 20\nprint('half', x // 2)\nx + 1")), QStringLiteral("half 10\nOut[1]: 21\n"));
    // This run shows nothing yet uses up number 2, which is why the count below is 3.
    EXPECT_EQ(k.run(QStringLiteral("x * 2;")), QString()) << "a trailing ; keeps the value back";
    EXPECT_EQ(k.run(QStringLiteral("print(x)\nx"), true), QStringLiteral("20\n"));
    EXPECT_EQ(k.kernel.executionCount(), 3) << "hidden runs are not counted";
    // The value is 21 from the first run: neither the 40 kept back by the semicolon nor the 20 of
    // the hidden run replaced it.
    EXPECT_EQ(k.run(QStringLiteral("'%s' % _")), QStringLiteral("Out[3]: '21'\n")) << "_ holds the last value shown";
}

TEST(ConsoleKernel, ErrorsShowTheirTracebackAndTheKernelGoesOn)
{
    Kernel k;
    // The failing line is the second of the source, inside f. The traceback must name the
    // statement as "<In [1]>" and quote that line, although there is no file to read it from.
    const QString zero = k.run(QStringLiteral("def f(a):\n    return a / 0\nf(1)"));
    EXPECT_TRUE(zero.startsWith(u'!')) << zero.toStdString();
    EXPECT_TRUE(zero.contains(QStringLiteral("Traceback (most recent call last)")));
    EXPECT_TRUE(zero.contains(QStringLiteral("File \"<In [1]>\", line 2, in f\n    return a / 0")));
    EXPECT_TRUE(zero.endsWith(QStringLiteral("ZeroDivisionError: division by zero\n")));
    EXPECT_FALSE(zero.contains(QStringLiteral("velmora_console"))) << "the console's own frames are left out";

    // SystemExit is reported like other errors. If it were let through, it would end the program
    // that embeds the interpreter, here the test itself.
    EXPECT_TRUE(k.run(QStringLiteral("import sys\nsys.exit(3)")).endsWith(QStringLiteral("SystemExit: 3\n")));
    EXPECT_TRUE(k.run(QStringLiteral("raise KeyboardInterrupt")).endsWith(QStringLiteral("KeyboardInterrupt\n")));
    const QString syntax = k.run(QStringLiteral("x = (1,"));
    EXPECT_TRUE(syntax.contains(QStringLiteral("SyntaxError"))) << syntax.toStdString();
    EXPECT_TRUE(k.kernel.isAlive());
    // The four failures before this took numbers 1 to 4, the statement that did not even compile
    // included, so this one is 5.
    EXPECT_EQ(k.run(QStringLiteral("6 * 7")), QStringLiteral("Out[5]: 42\n"));
    EXPECT_TRUE(k.run(QStringLiteral("input('?')")).contains(QStringLiteral("OSError: The console reads no input")))
        << "input() does not wait for a terminal";
}

TEST(ConsoleKernel, NumpysDivisionByZeroGivesInfinitiesWithoutAWarning)
{
    Kernel k;
    // The exact comparison also proves that no warning was printed, since its text would stand
    // before the "Out[1]".
    EXPECT_EQ(k.run(QStringLiteral("import numpy as np\n(np.array([2.0, -3.0]) / 0).tolist()")),
              QStringLiteral("Out[1]: [inf, -inf]\n"));
    // 0/0 is an invalid operation in floating point, not a division by zero, and NumPy reports it
    // separately. Its warning has to remain, so silencing every floating point warning would break
    // this.
    const QString invalid = k.run(QStringLiteral("r = np.array([0.0]) / 0"));
    EXPECT_TRUE(invalid.contains(QStringLiteral("RuntimeWarning: invalid value"))) << invalid.toStdString();
}

// A program function the statement calls where the part to interrupt begins, and a
// timer of 10 ms that interrupts the statement from the event loop once it has fired
// `after` times since: an interrupt sent before the statement runs would be dropped as
// an idle one, whatever the load of the machine delays.
struct InterruptOnceBegun {
    // A reference, so the Kernel must outlive this object. The tests declare the Kernel first and
    // this after it, which destroys them in the right order.
    Kernel &k;
    // Set by the statement itself through begin(). Until then the timer's ticks count for nothing.
    bool begun = false;
    int ticks = 0;      // while the statement ran, before the interrupt
    // Limits the timer to one interrupt. A test that goes on to another statement clears this
    // together with begun and ticks.
    bool sent = false;
    QTimer timer;

    // Pushes begin() into the kernel's namespace and starts the timer. With the default of 10
    // ticks of 10 ms the interrupt comes about 100 ms after begin() was called.
    InterruptOnceBegun(Kernel &kernel, int after = 10) : k(kernel)
    {
        ConsoleNamespace ns;
        // The function keeps a pointer to this object, so no statement may call begin() once the
        // object is gone.
        ns.setFunction(QStringLiteral("begin"), ConsoleFunction{{}, 0, [this](const ConsoleArguments &) {
                           begun = true;
                           return ConsoleValue();
                       }});
        k.kernel.push(ns);
        QObject::connect(&timer, &QTimer::timeout, [this, after] {
            // The order of the conditions matters: ticks grows only after begin() was called and
            // while no interrupt has been sent. With after = 5, four ticks pass and the fifth
            // sends it.
            if (begun && !sent && ++ticks >= after) {
                sent = true;
                k.kernel.interrupt();
            }
        });
        // The timer runs on the event loop of the thread that also runs the statement. It can fire
        // during the statement only because the kernel keeps that loop going, which is what the
        // tests are after.
        timer.start(10);
    }
};

// The loop has no end of its own, so if events were not handled while it runs, the interrupt would
// never be sent and the test would hang.
TEST(ConsoleKernel, ALongLoopIsInterruptedWhileTheEventLoopKeepsRunning)
{
    Kernel k;
    InterruptOnceBegun stop(k);
    const QString shown = k.run(QStringLiteral("n = 0\nbegin()\nwhile True:\n    n += 1"));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("KeyboardInterrupt\n"))) << shown.toStdString();
    EXPECT_TRUE(stop.sent) << "timers fired while the loop ran";
    EXPECT_FALSE(k.kernel.isExecuting());
    // The namespace survives the interrupt: n keeps the value it had reached. The interrupted
    // statement counts as number 1.
    EXPECT_EQ(k.run(QStringLiteral("n > 0")), QStringLiteral("Out[2]: True\n"));
    // Nothing is running here. An interrupt that was remembered instead of dropped would hit the
    // next statement, which must give its value.
    k.kernel.interrupt();
    EXPECT_EQ(k.run(QStringLiteral("1")), QStringLiteral("Out[3]: 1\n")) << "an interrupt while idle is dropped";
}

// A statement that waits in C with the interpreter's lock let go reaches no bytecode;
// the event loop runs on all the same and an interrupt ends the wait, whatever it waits
// for. Each wait would last 5 s, and 2 s more for a stop that came only after it.
TEST(ConsoleKernel, AWaitOfAStatementKeepsTheEventLoopRunningAndEndsAtAnInterrupt)
{
    Kernel k;
    // Five ticks, so about 50 ms into each wait.
    InterruptOnceBegun stop(k, 5);
    // Sets up things that cannot become ready by themselves: the lock is already held, and the
    // thread waits for an event that is set only at the end of the test.
    k.run(QStringLiteral("import threading, time, queue, concurrent.futures\n"
                         "held = threading.Lock(); held.acquire()\n"
                         "ev = threading.Event()\n"
                         "t = threading.Thread(target=ev.wait); t.start()"));
    // Each entry blocks until its timeout: joining the waiting thread, the unset event, the held
    // lock, a plain sleep, an empty queue and a future nobody completes.
    const char *waits[] = {
        "t.join(5)",
        "ev.wait(5)",
        "held.acquire(timeout=5)",
        "time.sleep(5)",
        "queue.Queue().get(timeout=5)",
        "concurrent.futures.Future().result(5)",
    };
    for (const char *wait : waits) {
        // Arms the helper again for the next wait. The function begin() itself stays in the
        // namespace from one pass to the next.
        stop.begun = stop.sent = false;
        stop.ticks = 0;
        const QString shown = k.run(QStringLiteral("finished = False\nbegin()\n%1\ntime.sleep(2)\nfinished = True").arg(QString::fromUtf8(wait)));
        EXPECT_TRUE(shown.contains(QStringLiteral("line 3")) && shown.endsWith(QStringLiteral("KeyboardInterrupt\n")))
            << wait << ": " << shown.toStdString();
        // The number the next statement is shown under, read before it runs (the
        // operands of == are evaluated in any order).
        const int next = k.kernel.executionCount();
        // A value of True would mean that the statement ran on to its last line in spite of the
        // interrupt.
        EXPECT_EQ(k.run(QStringLiteral("finished")), QStringLiteral("Out[%1]: False\n").arg(next)) << wait;
    }
    // A stop on the way takes nothing from a wait's time.
    EXPECT_TRUE(k.run(QStringLiteral("t0 = time.monotonic()\ntime.sleep(0.3)\nev.wait(0.3)\ntime.monotonic() - t0 >= 0.6"))
                    .endsWith(QStringLiteral("True\n")));
    // Lets the helper thread finish and waits for it, so that it does not stay blocked on the
    // event after the test.
    k.run(QStringLiteral("ev.set(); t.join()"));
}

// initialNames() is what a namespace holds right after the start. The listing tests below depend
// on it too, as these names are left out there.
TEST(ConsoleKernel, RestartGivesAFreshNamespaceAndShutdownRunsNothing)
{
    Kernel k;
    const QStringList initial = k.kernel.initialNames();
    EXPECT_TRUE(initial.contains(QStringLiteral("runfile")));
    k.run(QStringLiteral("secret = 1"));
    EXPECT_TRUE(k.kernel.names().contains(QStringLiteral("secret")));
    k.kernel.restart();
    // The lists are compared as they are, so a restart has to bring back the same names in the
    // same order, not merely drop the user's.
    EXPECT_EQ(k.kernel.names(), initial);
    EXPECT_EQ(k.kernel.initialNames(), initial);
    EXPECT_TRUE(k.run(QStringLiteral("secret")).endsWith(QStringLiteral("NameError: name 'secret' is not defined\n")));
    // Numbering begins anew with the restart: the failed lookup of secret was number 1, so the
    // next is 2.
    EXPECT_EQ(k.kernel.executionCount(), 2);

    k.kernel.shutdown();
    EXPECT_FALSE(k.kernel.isAlive());
    // With the kernel shut down, execute() returns without running or showing anything. It neither
    // fails nor starts the kernel.
    EXPECT_EQ(k.run(QStringLiteral("print('no')")), QString());
    k.kernel.shutdown();   // a second shutdown changes nothing
    // Starting after a shutdown gives a usable kernel again, numbered from 1.
    k.kernel.start();
    EXPECT_EQ(k.run(QStringLiteral("1")), QStringLiteral("Out[1]: 1\n"));
}

// Uses the reference count of a column shared with Python to see whether the namespace's objects
// are really gone.
TEST(ConsoleKernel, ShutdownAndRestartLetGoOfEverythingTheNamespaceHeldAtOnce)
{
    Kernel k;
    const frame::DataFrame f = frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1, 2})}});
    const frame::ColumnPtr column = f.columnAt(0);
    // Taken before the push, it counts the holders on the program's side, f and column among them.
    // Any rise after this comes from the namespace or the objects Python made from the frame.
    const long before = column.use_count();
    // In both passes the kernel is already running when start() is called, first from the
    // constructor and then after the restart, so start() has to leave a running kernel usable.
    for (const bool restart : {true, false}) {
        k.kernel.start();
        {
            // The inner block ends the life of ns before anything is counted, leaving Python as
            // the only new holder.
            ConsoleNamespace ns;
            ns.setValue("df", ConsoleValue::frame(f));
            k.kernel.push(ns);
        }
        // Holds the column in two ways, through the frame and through an array over its data, and
        // puts both into a list, so that dropping the name df alone would not free it.
        k.run("a = df['A'].to_numpy()\nkeep = [a, df]");
        // Without this check the last one could pass for the wrong reason: if Python had received
        // a copy, the count would never have moved.
        EXPECT_GT(column.use_count(), before);
        if (restart)
            k.kernel.restart();
        else
            k.kernel.shutdown();
        // Compared straight after the call, with no event loop in between, so a release that is
        // put off to a later event would fail here.
        EXPECT_EQ(column.use_count(), before) << (restart ? "restart" : "shutdown");
    }
}

// The kernel only sends a signal; whoever owns the console decides what ending means. The kernel
// goes on taking statements, as the quit() after the exit shows.
TEST(ConsoleKernel, ExitAndQuitAskToEndTheConsole)
{
    Kernel k;
    int asked = 0;
    QObject::connect(&k.kernel, &ConsoleKernel::exitRequested, [&] { ++asked; });
    // The bare name is enough, without a call, and it shows no value as another name would.
    EXPECT_EQ(k.run(QStringLiteral("exit")), QString());
    EXPECT_EQ(asked, 1);
    k.run(QStringLiteral("quit()"));
    EXPECT_EQ(asked, 2);
    k.run(QStringLiteral("print('stay')"));
    EXPECT_EQ(asked, 2);
}

TEST(ConsoleKernel, UnfinishedStatementsNeedMoreInput)
{
    Kernel k;
    // The second member says whether the prompt should open another line instead of running the
    // text. Open blocks, brackets and triple-quoted strings ask for more, while text that no
    // further line could mend does not.
    const std::pair<const char *, bool> cases[] = {
        {"x = 1", false},
        {"for i in range(3):", true},
        {"for i in range(3):\n    print(i)", true},   // a block ends with an empty line
        {"for i in range(3):\n    print(i)\n", false},
        {"for i in range(3):\n    print(i)\n    ", false},   // a blank line, however indented
        {"f(1,", true},
        {"'''doc", true},
        {"1 +", false},      // a syntax error runs and shows itself
        {"x = )", false},
        {"In [3]: for i in range(3):", true},   // copied with its prompt
        {">>> if True:\n...     x = 1", true},
    };
    for (const auto &[source, more] : cases)
        EXPECT_EQ(k.kernel.needsMoreInput(QString::fromUtf8(source)), more) << source;
}

// A statement copied from the record, or from a Python session, runs without its
// prompts, as IPython's kernel runs it: it failed as a syntax error. Other statements
// are left as they are.
TEST(ConsoleKernel, AStatementCopiedWithItsPromptsRunsWithoutThem)
{
    Kernel k;
    // All cases share one kernel, so the numbers in the expected texts are those of the new runs:
    // "In [3]: 6 * 7" comes out as Out[1]. The loop takes number 2 without a value. The fifth case
    // begins without a prompt, so the ">>>" inside its string is kept.
    const std::pair<const char *, const char *> cases[] = {
        {"In [3]: 6 * 7", "Out[1]: 42\n"},
        {"In [12]: for i in range(2):\n   ...:     print(i)\n   ...: ", "0\n1\n"},
        {"In [4]: def f(x):\n    ...:     return x + 1\n    ...: \nf(1)", "Out[3]: 2\n"},
        {">>> a = [1,\n...      2]\n>>> sum(a)", "Out[4]: 3\n"},
        {"x = '''\n>>> kept\n'''\nx", "Out[5]: '\\n>>> kept\\n'\n"},
        {"In [1]: 1/0", "ZeroDivisionError: division by zero\n"},
        {"for i in range(2):\n   ...:     print(i + 5)\n   ...: ", "5\n6\n"},   // copied after its first prompt
    };
    for (const auto &[source, shows] : cases) {
        const QString shown = k.run(QString::fromUtf8(source));
        // Compares the end only, because the failing case shows its traceback before the last
        // line.
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(shows))) << source << ": " << shown.toStdString();
    }
}

// The statements of this test are numbered through to the last one, so adding or removing a run
// shifts the expected "Out" numbers after it.
TEST(ConsoleKernel, PyplotDrawsPicturesIntoTheConsoleAndNoOtherToolkitLoads)
{
    Kernel k;
    EXPECT_EQ(k.run(QStringLiteral("import matplotlib\nmatplotlib.get_backend()")), QStringLiteral("Out[1]: 'module://velmora_console'\n"));
    // The semicolon keeps back the list that plot() returns. The figure is still drawn when the
    // statement ends, without a call of show().
    EXPECT_EQ(k.run(QStringLiteral("import matplotlib.pyplot as plt\nplt.plot([1, 3, 2]);")), QStringLiteral("<png>\n"));
    ASSERT_EQ(k.pictures.size(), 1);
    // These are the first four bytes of the PNG signature. The hex escape ends before the P, which
    // is no hex digit.
    EXPECT_TRUE(k.pictures.first().startsWith("\x89PNG"));
    // An open figure would be drawn again after every later statement.
    EXPECT_EQ(k.run(QStringLiteral("len(plt.get_fignums())")), QStringLiteral("Out[3]: 0\n")) << "shown figures are closed";
    // show() draws at the point of the call, so the picture comes before the printed text. It
    // comes once only, since the figure is closed by then and is not drawn again at the end of the
    // statement.
    EXPECT_EQ(k.run(QStringLiteral("plt.figure(); plt.bar([1], [2]); plt.show(); print('after')")), QStringLiteral("<png>\nafter\n"));
    // This figure is made without pyplot, so pyplot does not know it. It is drawn because it is
    // the statement's value: the text of the result is empty and the picture follows.
    EXPECT_EQ(k.run(QStringLiteral("from matplotlib.figure import Figure\nf = Figure(); f.add_subplot().plot([1])\nf")),
              QStringLiteral("Out[5]: \n<png>\n"));

    // Three ways to another toolkit: a direct import, a submodule of a package, and pyplot's own
    // switch. These are runs 6 to 8.
    for (const char *source : {"import tkinter", "import PyQt5.QtWidgets", "plt.switch_backend('TkAgg')"}) {
        const QString shown = k.run(QString::fromUtf8(source));
        EXPECT_TRUE(shown.contains(QStringLiteral("ImportError"))) << source << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("cannot be loaded in the console"))) << source;
    }
    // A refused import must leave no half-loaded module behind, because a later import would find
    // it in sys.modules and succeed.
    EXPECT_EQ(k.run(QStringLiteral("import sys\n[m for m in ('tkinter', '_tkinter', 'PyQt5') if m in sys.modules]")),
              QStringLiteral("Out[9]: []\n"));
}

TEST(ConsoleKernel, OutputOfAThreadTheUserStartedReachesTheConsole)
{
    Kernel k;
    // The returned text is not checked, since the thread may print during this run or after it.
    k.run(QStringLiteral("import threading\nt = threading.Thread(target=lambda: print('from the thread'))\nt.start()"));
    // Calls the kernel directly because run() would first clear the text, and with it what the
    // thread may already have printed.
    k.kernel.execute(QStringLiteral("t.join()"), true);
    // Text written by another thread may reach the console only through the event loop, so this
    // keeps handling events for up to 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(k.shown.contains(QStringLiteral("from the thread")), 2000);
}

// Streams the user's code replaces (by a buffer, a file) are its own for that statement:
// the next statement writes into the console again, as an in-process kernel sets them
// for each. Replaced, they held for the rest of the process, restarts included.
TEST(ConsoleKernel, StreamsReplacedByAStatementAreTheConsolesAgainForTheNext)
{
    Kernel k;
    // Nothing is shown because the print of this same statement goes into the buffer. The
    // replacement does hold for the rest of its own statement.
    EXPECT_EQ(k.run(QStringLiteral("import io, sys\nbuf = io.StringIO(); sys.stdout = buf; sys.stderr = buf\nprint('kept')")),
              QString());
    // The buffer still has only 'kept\n', so neither of the two prints went into it. "err" comes
    // without the error mark, as ordinary output.
    EXPECT_EQ(k.run(QStringLiteral("print('shown'); print('err', file=sys.stderr); buf.getvalue()")),
              QStringLiteral("shown\nerr\nOut[2]: 'kept\\n'\n"));
    // The same holds for input and for hidden runs: the typed text must not be there for the next
    // statement.
    k.run(QStringLiteral("sys.stdin = io.StringIO('typed')"), true);
    EXPECT_TRUE(k.run(QStringLiteral("input()")).contains(QStringLiteral("The console reads no input")));
}

TEST(ConsoleKernel, RunfileRunsAScriptInTheNamespaceInItsFolder)
{
    Kernel k;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both kinds of quotes are in the folder's name, so a runfile that pasted paths into source
    // text would break on it.
    const QString folder = dir.filePath(QStringLiteral("it's \"here\""));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/job.py");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script prints its working folder, the name in sys.argv[0] and whether __file__ is the
    // same path. It also leaves the variable found behind for the check further down.
    file.write("import os, sys\nfound = os.path.basename(os.getcwd())\nprint(found, os.path.basename(sys.argv[0]), __file__ == sys.argv[0])\n");
    file.close();
    const QString before = QDir::currentPath();

    // The paths are pushed as values and not written into the statement, which keeps their quotes
    // out of Python source.
    k.kernel.push([&] {
        ConsoleNamespace ns;
        ns.setValue(QStringLiteral("script"), ConsoleValue::text(script));
        ns.setValue(QStringLiteral("folder"), ConsoleValue::text(folder));
        return ns;
    }());
    EXPECT_EQ(k.run(QStringLiteral("runfile(script, wdir=folder)")), QStringLiteral("it's \"here\" job.py True\n"));
    EXPECT_EQ(QDir::currentPath(), before) << "the working folder is the script's only while it runs";
    // The script's variables stay in the console's namespace while __file__ is taken out again.
    // The text holds both kinds of quotes, so Python writes it in single quotes and escapes the
    // inner one.
    EXPECT_EQ(k.run(QStringLiteral("found, '__file__' in dir()")), QStringLiteral("Out[2]: ('it\\'s \"here\"', False)\n"));
    EXPECT_TRUE(k.run(QStringLiteral("runfile('/no/such/script.py')")).contains(QStringLiteral("FileNotFoundError")));
}

// ---- the variable listing ----

TEST(ConsoleKernel, TheListingShowsTheNamesAddedSinceTheStartInTheirOrder)
{
    Kernel k;
    ConsoleNamespace ns;
    // Pushed after the start, so the listing function is not an initial name and appears in its
    // own listing as the first entry.
    ns.setValue(QStringLiteral("ld"), ConsoleValue::object(k.kernel.listing()));
    ns.setValue(QStringLiteral("np"), ConsoleValue::object(ConsoleKernel::module(QStringLiteral("numpy"))));
    k.kernel.push(ns);
    // Two names begin with _i and must be left out, while _other shows that an underscore alone
    // does not hide a name. exit is an initial name, so binding it again does not add it.
    k.run(QStringLiteral("zeta = [1, 2]\n_other = 'no'\n_item = 'hidden'\n_i5 = 'hidden'\nmatrix = np.zeros((3, 4))\nexit = 'bound again'"));
    const QString listing = k.run(QStringLiteral("ld()"));
    const QStringList lines = listing.split(u'\n');
    // Two heading lines and two lines for each of the five entries ld, np, zeta, _other and matrix
    // make 12. It is an ASSERT because the lines up to index 11 are read below.
    ASSERT_GE(lines.size(), 12) << listing.toStdString();
    // Widths 11 (the heading "Variable") and 10 ("ndarray"), a dash line of 31.
    EXPECT_EQ(lines[0], QStringLiteral("Variable   Type       Data/Info"));
    // The dashes are as long as the heading: 11 for the name, 10 for the type, a blank, and the 9
    // characters of "Data/Info".
    EXPECT_EQ(lines[1], QString(31, u'-'));
    // The name is filled up to 11 characters and the type to 10. The data stands on the line
    // after, and that of ld, index 3, is not compared.
    EXPECT_EQ(lines[2], QStringLiteral("ld         method    "));
    EXPECT_EQ(lines[4], QStringLiteral("np         module    "));
    // A module's text is longer than the listing shows, so its middle is replaced by "<...>" and
    // only the beginning can be compared.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("<module 'numpy' from '")) && lines[5].contains(QStringLiteral("<...>")));
    EXPECT_EQ(lines[6], QStringLiteral("zeta       list      "));
    EXPECT_EQ(lines[7], QStringLiteral("n=2"));
    EXPECT_EQ(lines[8], QStringLiteral("_other     str       "));
    // A text is shown as itself, without the quotes its repr would have.
    EXPECT_EQ(lines[9], QStringLiteral("no"));
    EXPECT_EQ(lines[10], QStringLiteral("matrix     ndarray   "));
    // 3 x 4 float64 elements of 8 bytes are 96 bytes.
    EXPECT_EQ(lines[11], QStringLiteral("3x4: 12 elems, type `float64`, 96 bytes"));
    EXPECT_FALSE(listing.contains(QStringLiteral("hidden"))) << "names beginning with _i are left out";
    EXPECT_FALSE(listing.contains(QStringLiteral("bound again"))) << "a name of the start stays out when bound again";
}

TEST(ConsoleKernel, TheListingSummarisesArraysTextsAndFailures)
{
    Kernel k;
    ConsoleNamespace ns;
    ns.setValue(QStringLiteral("ld"), ConsoleValue::object(k.kernel.listing()));
    k.kernel.push(ns);
    k.run(QStringLiteral("import numpy as np"));
    // The values sit on both sides of each limit. 12499 * 8 = 99992 bytes gets no second line,
    // while 100000 bytes adds 100000 / 1024 = 97.65625 kb, and 1048576 bytes is given in Mb. A
    // text of 49 characters is shown whole, and one of 50 becomes its first and last 25. An array
    // without dimensions has nothing before the colon.
    const std::pair<const char *, const char *> cases[] = {
        {"np.zeros(12499)", "12499: 12499 elems, type `float64`, 99992 bytes\n"},
        {"np.zeros(12500)", "12500: 12500 elems, type `float64`, 100000 bytes\n(97.65625 kb)\n"},
        {"np.zeros(131071, dtype=np.int64)", "131071: 131071 elems, type `int64`, 1048568 bytes\n(1023.9921875 kb)\n"},
        {"np.zeros((2, 65536), dtype=np.int64)", "2x65536: 131072 elems, type `int64`, 1048576 bytes\n(1.0 Mb)\n"},
        {"np.zeros((2, 3, 4), dtype=np.int8)", "2x3x4: 24 elems, type `int8`, 24 bytes\n"},
        {"np.array(1.5)", ": 1 elems, type `float64`, 8 bytes\n"},
        {"'x' * 49", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"},
        {"'a' * 25 + 'b' * 25", "aaaaaaaaaaaaaaaaaaaaaaaaa<...>bbbbbbbbbbbbbbbbbbbbbbbbb\n"},
        {"'one\\ntwo'", "one\\ntwo\n"},
        {"(1, 2, 3)", "n=3\n"},
        {"type('Odd', (), {'__str__': lambda self: 1 / 0})()", "<object with id "},
    };
    for (const auto &[value, summary] : cases) {
        // Removes the value of the pass before. The names are copied into a list first, because
        // deleting from a dictionary while going through it raises an error.
        k.run(QStringLiteral("import builtins\nfor _k in list(globals()):\n    if _k.startswith('v_'): del globals()[_k]\n"));
        k.run(QStringLiteral("v_ = ") + QString::fromUtf8(value));
        const QString listing = k.run(QStringLiteral("ld()"));
        // The blank belongs to the padded name column. Without it the search could stop at the
        // text "v_" that the loop variable _k may hold as its own value.
        const qsizetype at = listing.indexOf(QStringLiteral("v_ "));
        ASSERT_GE(at, 0) << value << ": " << listing.toStdString();
        // Skips the rest of the row with name and type and keeps everything from the data line on,
        // since large arrays have a second line with their size.
        const QString entry = listing.mid(listing.indexOf(u'\n', at) + 1);
        // Compares the beginning only, as the id in the text for an object whose __str__ fails
        // differs from run to run.
        EXPECT_TRUE(entry.startsWith(QString::fromUtf8(summary))) << value << ": " << entry.toStdString();
    }
}

// An empty listing is not handled apart: the column width is taken as a max() over no names, and
// its error is what the user sees.
TEST(ConsoleKernel, TheListingOfNothingFailsAsMaxOfNothing)
{
    Kernel k;
    k.kernel.push([&] {
        ConsoleNamespace ns;
        // The function's own name begins with _i, so it is left out and the listing has nothing to
        // show. Under the name ld it would list itself.
        ns.setValue(QStringLiteral("_ild"), ConsoleValue::object(k.kernel.listing()));
        return ns;
    }());
    EXPECT_TRUE(k.run(QStringLiteral("_ild()")).endsWith(QStringLiteral("ValueError: max() arg is an empty sequence\n")));
    // The function returns the entries of the first dictionary whose keys are not in the second,
    // so 'b' goes, and it also drops names beginning with _i, so '_ix' goes. '_' and 'i' only look
    // similar and stay.
    EXPECT_EQ(k.run(QStringLiteral("from velmora_console import dictionarIntersetction as d\n"
                                   "d({'a': 1, '_ix': 2, '_': 3, 'b': 4, 'i': 5}, {'b': 0})")),
              QStringLiteral("Out[2]: {'a': 1, '_': 3, 'i': 5}\n"));
}

// ---- values between the program and Python ----

namespace {

// One column for each column type, three rows each. A, E, F and G have a missing value in the
// second row, each in the form of its type: NaN, an empty Scalar, NaT and the category code -1.
frame::DataFrame sampleFrame()
{
    using namespace frame;
    auto cats = std::make_shared<Categories>();
    cats->values = {Scalar(QStringLiteral("lo")), Scalar(QStringLiteral("hi"))};
    // Datetimes are nanoseconds since 1970, so 86400000000000 is one day, 1970-01-02. The codes 1,
    // -1, 0 index the categories above and read as hi, missing, lo.
    DataFrame f = DataFrame::fromColumns({
        {Scalar(QStringLiteral("A")), ColumnInput(Column::float64(Array<double>{1.5, std::nan(""), 3.0}))},
        {Scalar(QStringLiteral("B")), ColumnInput(Column::float32(Array<float>{1.f, 2.f, 3.f}))},
        {Scalar(QStringLiteral("C")), ColumnInput(Column::int64(Array<std::int64_t>{7, 8, 9}))},
        {Scalar(QStringLiteral("D")), ColumnInput(Column::boolean(Array<std::uint8_t>{1, 0, 1}))},
        {Scalar(QStringLiteral("E")), ColumnInput(Column::object({Scalar(QStringLiteral("é")), Scalar(), Scalar(std::int64_t(4))}))},
        {Scalar(QStringLiteral("F")), ColumnInput(Column::datetime(Array<std::int64_t>{86400000000000LL, frame::NaT, 0}))},
        {Scalar(QStringLiteral("G")), ColumnInput(Column::category(Array<std::int32_t>{1, -1, 0}, cats))},
    });
    return f;
}

} // namespace

TEST(ConsoleKernel, AFrameReachesPandasWithItsTypesAndNumericColumnsUncopied)
{
    Kernel k;
    // Kept in the test while Python works on it, so that the writes below can be read back through
    // the program's side.
    frame::DataFrame f = sampleFrame();
    ConsoleNamespace ns;
    ns.setValue(QStringLiteral("df"), ConsoleValue::frame(f));
    k.kernel.push(ns);
    EXPECT_EQ(k.run(QStringLiteral("[str(t) for t in df.dtypes]")),
              QStringLiteral("Out[1]: ['float64', 'float32', 'int64', 'bool', 'object', 'datetime64[ns]', 'category']\n"));
    EXPECT_EQ(k.run(QStringLiteral("list(df.columns), list(df.index)")), QStringLiteral("Out[2]: (['A', 'B', 'C', 'D', 'E', 'F', 'G'], [0, 1, 2])\n"));
    EXPECT_EQ(k.run(QStringLiteral("df['E'].tolist(), df['F'].astype(str).tolist(), df['G'].tolist()")),
              QStringLiteral("Out[3]: (['é', None, 4], ['1970-01-02', 'NaT', '1970-01-01'], ['hi', nan, 'lo'])\n"));
    // A write into the column's array is a write into the program's frame.
    k.run(QStringLiteral("df['A'].to_numpy()[0] = 42.0\ndf['C'].to_numpy()[2] = -1"));
    // iat takes the row first: this is row 0 of column A, and the next line reads row 2 of column
    // C, which was 9.
    EXPECT_EQ(f.iat(0, 0).toDouble(), 42.0);
    EXPECT_EQ(f.iat(2, 2).toInt(), -1);
    // The frame stays alive while Python holds it.
    frame::ColumnPtr weak;
    {
        // Both g and the namespace end with this block, so afterwards the frame lives on through
        // Python's hold alone. Its label is the integer 0 and not a text, hence g[0].
        frame::DataFrame g = frame::DataFrame::fromColumns({{frame::Scalar(std::int64_t(0)), frame::ColumnInput(std::vector<double>{5.0, 6.0})}});
        ConsoleNamespace other;
        other.setValue(QStringLiteral("g"), ConsoleValue::frame(g));
        k.kernel.push(other);
    }
    // 5.0 + 6.0, read after the program's own handles are gone.
    EXPECT_EQ(k.run(QStringLiteral("g[0].sum()")), QStringLiteral("Out[5]: 11.0\n"));
}

// The function take() hands what it receives to got, so each statement below overwrites the frame
// of the one before.
TEST(ConsoleKernel, PandasDataComesBackAsAFrameColumnByColumn)
{
    Kernel k;
    frame::DataFrame got;
    QStringList labels;
    ConsoleNamespace ns;
    // A function is given by its parameter names, how many of them are required, and the call
    // itself.
    ns.setFunction(QStringLiteral("take"), ConsoleFunction{{QStringLiteral("data")}, 1, [&](const ConsoleArguments &a) {
                                                               // The conversion to a frame happens here, inside the
                                                               // call, so its errors are raised in the statement
                                                               // that called take().
                                                               got = a.frame(0);
                                                               return ConsoleValue();
                                                           }});
    k.kernel.push(ns);
    const QString shown = k.run(QStringLiteral(
        "import pandas as pd, numpy as np\n"
        "take(pd.DataFrame({'x': np.arange(3, dtype=np.float32), 'n': np.array([1, 2, 3], dtype=np.int16),"
        " 'b': [True, False, True], 's': ['a', None, 'c'], 't': pd.to_datetime(['2020-01-01', None, '2020-01-03']),"
        " 'c': pd.Categorical(['u', 'v', 'u']), 'i': pd.array([1, None, 3], dtype='Int64'), 'big': np.array([2**63, 1, 2], dtype=np.uint64)},"
        " index=[10, 20, 30]))"));
    // Nothing is said about the column 'big' either, although it becomes float64: 2^63, 1 and 2
    // are held exactly by doubles.
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    // Not every type has a counterpart in a frame. int16 widens to int64, the nullable Int64 with
    // a gap becomes float64 so that the gap can be NaN, and uint64 with a value beyond int64
    // becomes float64.
    EXPECT_EQ(got.dtypes(), (QStringList{QStringLiteral("float32"), QStringLiteral("int64"), QStringLiteral("bool"), QStringLiteral("object"),
                                         QStringLiteral("datetime64[ns]"), QStringLiteral("category"), QStringLiteral("float64"),
                                         QStringLiteral("float64")}));
    EXPECT_EQ(got.columns().toStringList(), (QStringList{QStringLiteral("x"), QStringLiteral("n"), QStringLiteral("b"), QStringLiteral("s"),
                                                          QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("i"), QStringLiteral("big")}));
    EXPECT_EQ(got.index().toStringList(), (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    EXPECT_EQ(got.iat(2, 0).toDouble(), 2.0);
    EXPECT_EQ(got.iat(1, 1).toInt(), 2);
    // In an object column the None stays None, while the gaps in the datetime and nullable columns
    // are only required to count as missing.
    EXPECT_TRUE(got.iat(1, 3).isNone());
    EXPECT_TRUE(got.iat(1, 4).isMissing());
    EXPECT_EQ(got.iat(2, 5).toText(), QStringLiteral("u"));
    EXPECT_TRUE(got.iat(1, 6).isMissing());
    EXPECT_EQ(got.iat(0, 7).toDouble(), 9223372036854775808.0);

    // Whatever pandas' DataFrame() takes is taken; what it refuses is its error.
    k.run(QStringLiteral("take({'a': [1, 2], 'b': [3.5, 4.5]})"));
    EXPECT_EQ(got.dtypes(), (QStringList{QStringLiteral("int64"), QStringLiteral("float64")}));
    k.run(QStringLiteral("take(np.arange(6).reshape(2, 3))"));
    EXPECT_EQ(got.shape(), (std::pair<std::int64_t, std::int64_t>(2, 3)));
    EXPECT_TRUE(k.run(QStringLiteral("take({'a': [1, 2], 'b': [3]})")).contains(QStringLiteral("ValueError: All arrays must be of the same length")));
}

// uint64 values of 2^63 and more (and integer cells beyond int64) are taken as the
// nearest doubles; when some are other numbers than those given (above 2^53), the
// console says how many, each time; values that doubles hold exactly say nothing.
// (Reference: NumPy's astype(float64).)
TEST(ConsoleKernel, IntegersBeyondInt64ThatBecomeOtherNumbersAreNamedEachTime)
{
    Kernel k;
    frame::DataFrame got;
    ConsoleNamespace ns;
    ns.setFunction(QStringLiteral("take"), ConsoleFunction{{QStringLiteral("data")}, 1, [&](const ConsoleArguments &a) {
                                                               got = a.frame(0);
                                                               return ConsoleValue();
                                                           }});
    k.kernel.push(ns);
    k.run(QStringLiteral("import numpy as np"));
    // Two of the four change: 2^64 - 1 becomes 2^64 and 2^53 + 1 becomes 2^53. 2^63 and 5 are
    // exact, so the message has to say 2.
    const QString big = QStringLiteral("take({'u': np.array([2**64 - 1, 2**53 + 1, 2**63, 5], dtype=np.uint64)})");
    // Run twice because Python's warnings by default show a repeated warning from one place only
    // once, and this message must not be lost that way.
    for (int time = 0; time < 2; ++time) {
        const QString shown = k.run(big);
        EXPECT_TRUE(shown.contains(QStringLiteral("column 'u' holds unsigned 64-bit integers of 2^63 and more"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral(", and 2 of them are the nearest float64 numbers"))) << shown.toStdString();
    }
    EXPECT_EQ(got.dtypes(), QStringList{QStringLiteral("float64")});
    EXPECT_EQ(got.iat(0, 0).toDouble(), 18446744073709551616.0);
    EXPECT_EQ(got.iat(1, 0).toDouble(), 9007199254740992.0);
    // Between 2^63 and 2^64 doubles lie 2048 apart, so 2^64 - 2048 is exact and there is nothing
    // to tell.
    EXPECT_EQ(k.run(QStringLiteral("take({'u': np.array([2**63, 2**64 - 2048, 1], dtype=np.uint64)})")), QString());
    // Every value fits into int64, so the column becomes int64 and not float64, which would have
    // changed 2^63 - 1.
    EXPECT_EQ(k.run(QStringLiteral("take({'u': np.array([2**63 - 1, 3], dtype=np.uint64)})")), QString());
    EXPECT_EQ(got.dtypes(), QStringList{QStringLiteral("int64")});

    // Integers beyond int64 among the cells of an object column or of pandas' nullable
    // UInt64 are told the same way.
    k.run(QStringLiteral("import pandas as pd"));
    // In the first case 2^70 + 1 and -2^64 - 1 are changed, while 3 fits into int64 and is not
    // counted. In the last, 2^70 is a power of two and exact, and 2^63 - 1 still fits, so the
    // empty text stands for no message.
    const std::pair<const char *, const char *> cells[] = {
        {"take({'o': [2**70 + 1, 'x', -2**64 - 1, 3]})", "column 'o' holds integers beyond the int64 range, which no column of a table holds: they were taken as float64 numbers, and 2 of them"},
        {"take({'n': pd.array([2**64 - 1, None], dtype='UInt64')})", "column 'n' holds integers beyond the int64 range, which no column of a table holds: they were taken as float64 numbers, and 1 of them"},
        {"take({'o': [2**70, 'x', 2**63 - 1]})", ""},
    };
    for (const auto &[statement, said] : cells) {
        const QString shown = k.run(QString::fromUtf8(statement));
        if (!*said)
            EXPECT_EQ(shown, QString()) << statement;
        else
            EXPECT_TRUE(shown.contains(QString::fromUtf8(said))) << statement << ": " << shown.toStdString();
    }
    // Reads the frame of the last case: 2^70 as a double, and in the same column 2^63 - 1 still as
    // an exact integer, so cells are converted one by one.
    EXPECT_EQ(got.iat(0, 0).toDouble(), 1180591620717411303424.0);
    EXPECT_EQ(got.iat(2, 0).toInt(), 9223372036854775807);
}

TEST(ConsoleKernel, FunctionsTakePythonsArgumentsAndRaiseTheirErrorsKinds)
{
    Kernel k;
    ConsoleNamespace ns;
    // Two parameters with one required, so name may be left out.
    ns.setFunction(QStringLiteral("lookup"),
                   ConsoleFunction{{QStringLiteral("text"), QStringLiteral("name")}, 1, [](const ConsoleArguments &a) -> ConsoleValue {
                                       const QString text = a.text(0);
                                       // An error of the program thrown here has to arrive in
                                       // Python as its KeyError, which a statement can catch by
                                       // kind.
                                       if (text == u"missing")
                                           throw KeyError(QStringLiteral("missing"));
                                       if (text == u"print") {
                                           ConsoleKernel::print(QStringLiteral("printed"));
                                           return ConsoleValue();
                                       }
                                       // An omitted name has no value and becomes "-". The record
                                       // arrives in Python as a dict and the number array as a
                                       // NumPy array.
                                       return ConsoleValue::tuple({ConsoleValue::text(text), ConsoleValue::text(a.optionalText(1).value_or(QStringLiteral("-"))),
                                                                   ConsoleValue::fromValue(Value(Record{{QStringLiteral("n"), Value(2)}, {QStringLiteral("v"), Value(NumArray{1.0})}}))});
                                   }});
    ns.setValue(QStringLiteral("arr"), ConsoleValue::array(NdArray::fromVector(std::vector<float>{1, 2, 3, 4, 5, 6}, {2, 3})));
    k.kernel.push(ns);
    EXPECT_EQ(k.run(QStringLiteral("lookup('a'), lookup('b', name='c')")),
              QStringLiteral("Out[1]: (('a', '-', {'n': 2, 'v': array([1.])}), ('b', 'c', {'n': 2, 'v': array([1.])}))\n"));
    // An empty ConsoleValue is None in Python, so the call prints its text and no "Out" follows.
    EXPECT_EQ(k.run(QStringLiteral("lookup('print')")), QStringLiteral("printed\n"));
    // The messages are worded as Python words them for its own functions, with the parameter's
    // name where a type is refused. These five calls are runs 3 to 7, so the next value is Out[8].
    const std::pair<const char *, const char *> errors[] = {
        {"lookup()", "TypeError: lookup() missing 1 required positional argument: 'text'\n"},
        {"lookup(1, 2, 3)", "TypeError: lookup() takes from 1 to 2 positional arguments but 3 were given\n"},
        {"lookup(x=1)", "TypeError: lookup() got an unexpected keyword argument 'x'\n"},
        {"lookup(5)", "TypeError: text must be str, not int\n"},
        {"lookup('missing')", "KeyError: 'missing'\n"},
    };
    for (const auto &[call, error] : errors) {
        const QString shown = k.run(QString::fromUtf8(call));
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(error))) << call << ": " << shown.toStdString();
    }
    // Row 1, column 2 of a 2 x 3 array filled row by row is element 1 * 3 + 2 = 5, the value 6.0.
    // The array is handed over read-only, unlike the columns of a frame, which Python may write
    // into.
    EXPECT_EQ(k.run(QStringLiteral("arr.dtype.name, arr.shape, arr[1, 2], arr.flags.writeable")),
              QStringLiteral("Out[8]: ('float32', (2, 3), 6.0, False)\n"));
    EXPECT_TRUE(k.run(QStringLiteral("arr[0, 0] = 9")).contains(QStringLiteral("ValueError: assignment destination is read-only")));
}

TEST(ConsoleKernel, ArgumentsOfEachKindAreTakenStrictlyAndNamedWhenRefused)
{
    Kernel k;
    ConsoleNamespace ns;
    // take(kind, x): x read as that kind, handed back.
    ns.setFunction(QStringLiteral("take"),
                   ConsoleFunction{{QStringLiteral("kind"), QStringLiteral("x")}, 2, [](const ConsoleArguments &a) -> ConsoleValue {
                                       // Picks the reader for x, so one function covers every
                                       // kind. A name not listed here, such as 'value', falls
                                       // through to the general reader at the end.
                                       const QString kind = a.text(0);
                                       if (kind == u"integer") return ConsoleValue::integer(a.integer(1));
                                       if (kind == u"number") return ConsoleValue::number(a.number(1));
                                       if (kind == u"boolean") return ConsoleValue::boolean(a.boolean(1));
                                       if (kind == u"texts") return ConsoleValue::fromValue(Value(a.texts(1)));
                                       if (kind == u"record") return ConsoleValue::fromValue(Value(a.record(1)));
                                       return ConsoleValue::fromValue(a.value(1));
                                   }});
    k.kernel.push(ns);
    k.run(QStringLiteral("import numpy as np"));
    // bool is refused as an integer although Python makes it a subclass of int, and 1.0 is refused
    // although it is whole. NumPy's scalars are accepted for their kind, a single str counts as a
    // list of one, and tuples come back as lists. The last case wraps an empty list 1000 times,
    // which is just within the limit, and counts the levels on the way back.
    const std::pair<const char *, const char *> cases[] = {
        {"take('integer', 7), take('integer', np.int64(-3)), take('integer', np.uint8(200))", ": (7, -3, 200)\n"},
        {"take('integer', True)", "TypeError: x must be int, not bool\n"},
        {"take('integer', 1.0)", "TypeError: x must be int, not float\n"},
        {"take('integer', 2**70)", "ValueError: 1180591620717411303424 is too large\n"},
        {"take('number', 2), take('number', 0.5), take('number', np.float32(0.25))", ": (2.0, 0.5, 0.25)\n"},
        {"take('number', '1')", "TypeError: x must be a number, not str\n"},
        {"take('number', np.True_)", "TypeError: x must be a number, not "},
        {"take('boolean', False), take('boolean', np.bool_(True))", ": (False, True)\n"},
        {"take('boolean', 1)", "TypeError: x must be bool, not int\n"},
        {"take('texts', 'a'), take('texts', ('a', 'b')), take('texts', [])", ": (['a'], ['a', 'b'], [])\n"},
        {"take('texts', ['a', 2])", "TypeError: x must hold str only, not int\n"},
        {"take('texts', {'a'})", "TypeError: x must be a list of str, not set\n"},
        {"take('value', {'a': [1, (2.5, None)], 'b': {'c': np.float64(1.5), 'd': np.bool_(False)}})",
         ": {'a': [1, [2.5, None]], 'b': {'c': 1.5, 'd': False}}\n"},
        {"take('value', {1: 2})", "TypeError: the keys of x must be str, not int\n"},
        {"take('value', [object()])", "TypeError: x holds a object, which is none of None, bool, int, float, str, list, tuple and dict\n"},
        {"take('record', {'n': 1})", ": {'n': 1}\n"},
        {"take('record', [('n', 1)])", "TypeError: x must be dict, not list\n"},
        // A value that holds itself, or one nested deeper than Python calls, is refused: its
        // reading ran out of the stack and ended the program.
        {"l = []; l.append(l); take('value', l)", "ValueError: x is nested more than 1000 levels deep, or holds itself\n"},
        {"d = {}; d['d'] = d; take('record', d)", "ValueError: x is nested more than 1000 levels deep, or holds itself\n"},
        {"n = []\nfor i in range(300000): n = [n]\ntake('value', n)", "ValueError: x is nested more than 1000 levels deep"},
        {"n = []\nfor i in range(1000): n = [n]\nm, c = take('value', n), 0\nwhile m: m, c = m[0], c + 1\nc", ": 1000\n"},
    };
    for (const auto &[call, shows] : cases) {
        const QString shown = k.run(QString::fromUtf8(call));
        // Some expected texts are only part of a line, such as the one for np.True_, where the
        // name of the type is left open.
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(shows)) || shown.contains(QString::fromUtf8(shows)))
            << call << ": " << shown.toStdString();
    }
}

TEST(ConsoleKernel, AThreadsCallOfAProgramFunctionRunsOnTheGuiThread)
{
    Kernel k;
    QObject owner;   // of the GUI thread
    QStringList warnings;
    // A Qt message handler is a plain function and its lambda can capture nothing, so it reaches
    // the test's list through this static pointer.
    static QStringList *seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (seen)
            *seen << m;
    });
    ConsoleNamespace ns;
    // Creates a child of an object that belongs to the GUI thread. Done from another thread, Qt
    // would print a warning and not set the parent, which the returned value and the collected
    // messages would both show.
    ns.setFunction(QStringLiteral("make"), ConsoleFunction{{QStringLiteral("name")}, 1, [&owner](const ConsoleArguments &a) {
                       auto *child = new QObject(&owner);
                       child->setObjectName(a.text(0));
                       ConsoleKernel::print(QStringLiteral("made ") + a.text(0));
                       return ConsoleValue::boolean(QThread::currentThread() == owner.thread() && child->parent() == &owner);
                   }});
    // Checks the way back for errors: thrown on the GUI thread, it has to be raised in the Python
    // thread that made the call, where its except clause catches it.
    ns.setFunction(QStringLiteral("fail"), ConsoleFunction{{}, 0, [](const ConsoleArguments &) -> ConsoleValue {
                       throw KeyError(QStringLiteral("nothing here"));
                   }});
    k.kernel.push(ns);
    // While the GUI thread runs a statement that waits for the thread...
    const QString ran = k.run(QStringLiteral(
        "import threading, time\n"
        "answers = []\n"
        "def work():\n"
        "    answers.append(make('first'))\n"
        "    try:\n"
        "        fail()\n"
        "    except KeyError as e:\n"
        "        answers.append(repr(e))\n"
        "t = threading.Thread(target=work)\n"
        "t.start()\n"
        "while t.is_alive(): t.join(0.05)\n"
        "answers"));
    EXPECT_EQ(ran, QStringLiteral("made first\nOut[1]: [True, \"KeyError('nothing here')\"]\n"));
    // ... and while it idles.
    k.run(QStringLiteral("threading.Thread(target=lambda: answers.append(make('second'))).start()"));
    // No statement is running now, so the call can be answered only by the event loop, which this
    // line keeps going while it waits.
    QTRY_COMPARE_WITH_TIMEOUT(owner.children().size(), 2, 5000);
    EXPECT_EQ(owner.children().at(1)->objectName(), QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(k.shown.contains(QStringLiteral("made second")), 2000);
    // make() returning and its answer being appended are two steps in the thread, so the statement
    // waits for the third answer before it reads it.
    EXPECT_EQ(k.run(QStringLiteral("while len(answers) < 3: time.sleep(0.01)\nanswers[-1]")), QStringLiteral("Out[3]: True\n"));
    // Cleared before the list it points to goes out of scope; the former handler is then put back
    // for the tests that follow.
    seen = nullptr;
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(QStringLiteral("thread")).isEmpty()) << warnings.join(u'\n').toStdString();
}

// A statement that waits for a thread whose call of a program function waits for the
// GUI thread: the call is answered during the wait, not after it.
TEST(ConsoleKernel, AThreadsCallIsAnsweredWhileTheStatementWaitsForTheThread)
{
    Kernel k;
    ConsoleNamespace ns;
    // The count is changed inside the program's function, so the answers 1 and 2 also show that
    // each thread's call was made exactly once.
    int calls = 0;
    ns.setFunction(QStringLiteral("answer"), ConsoleFunction{{}, 0, [&calls](const ConsoleArguments &) {
                       return ConsoleValue::integer(++calls);
                   }});
    k.kernel.push(ns);
    // The thread's answer ends the wait: a wait of its full time means it came after.
    ASSERT_EQ(k.run(QStringLiteral("import threading\n"
                                   "got, answered = [], threading.Event()\n"
                                   "t = threading.Thread(target=lambda: (got.append(answer()), answered.set())); t.start()\n"
                                   "answered.wait(10), got")),
              QStringLiteral("Out[1]: (True, [1])\n"));
    // With no time limit too (it waited for good before).
    EXPECT_EQ(k.run(QStringLiteral("t = threading.Thread(target=lambda: got.append(answer())); t.start(); t.join()\ngot")),
              QStringLiteral("Out[2]: [1, 2]\n"));
}

// An object of the program goes to Python as an instance of a class of its own whose
// members call back into it: methods, read-only attributes and the mapping's special
// methods reach the program's object itself, and their errors keep their kinds.
TEST(ConsoleKernel, ABoundObjectsMembersReachTheProgramsObject)
{
    Kernel k;
    // Shared by the test and the members' functions, so the data lives as long as Python can still
    // call into it, and the test can look at it directly.
    auto entries = std::make_shared<std::vector<std::pair<QString, double>>>(
        std::vector<std::pair<QString, double>>{{QStringLiteral("a"), 1.5}, {QStringLiteral("b"), 2.5}});
    // Returns a reference into the vector, which lets scale() change the stored number in place.
    // An unknown key throws instead of adding an entry.
    const auto find = [entries](const QString &key) -> double & {
        for (auto &[k, v] : *entries)
            if (k == key)
                return v;
        throw KeyError(QStringLiteral("'%1'").arg(key));
    };
    // Builds a new list for each iteration, so Python goes through a copy of the names and not
    // through the vector itself.
    const auto names = [entries] {
        std::vector<ConsoleValue> out;
        for (const auto &e : *entries)
            out.push_back(ConsoleValue::text(e.first));
        return ConsoleValue::list(std::move(out));
    };
    using A = const ConsoleArguments &;
    // A member is a name and a function. With true after it, it is read as an attribute instead of
    // called, and a second function makes that attribute assignable.
    std::vector<ConsoleMember> members{
        {QStringLiteral("__getitem__"), ConsoleFunction{{QStringLiteral("key")}, 1, [find](A a) { return ConsoleValue::number(find(a.text(0))); }}},
        {QStringLiteral("__len__"), ConsoleFunction{{}, 0, [entries](A) { return ConsoleValue::integer(qint64(entries->size())); }}},
        {QStringLiteral("__iter__"), ConsoleFunction{{}, 0, [names](A) { return names(); }}},
        {QStringLiteral("__contains__"), ConsoleFunction{{QStringLiteral("key")}, 1, [entries](A a) {
             const QString key = a.text(0);
             return ConsoleValue::boolean(std::any_of(entries->begin(), entries->end(), [&](const auto &e) { return e.first == key; }));
         }}},
        {QStringLiteral("scale"), ConsoleFunction{{QStringLiteral("key"), QStringLiteral("factor")}, 1, [find](A a) {
             // isNone() tells an omitted factor from a given one. The number itself is not used:
             // left out it doubles the entry, given it multiplies by 10.
             find(a.text(0)) *= a.isNone(1) ? 2.0 : 10.0;
             return ConsoleValue();
         }}},
        {QStringLiteral("total"), ConsoleFunction{{}, 0, [entries](A) {
             double sum = 0;
             for (const auto &e : *entries)
                 sum += e.second;
             return ConsoleValue::number(sum);
         }},
         true},
        // An attribute that can be assigned.
        {QStringLiteral("first"), ConsoleFunction{{}, 0, [entries](A) { return ConsoleValue::number(entries->front().second); }}, true,
         ConsoleFunction{{QStringLiteral("value")}, 1, [entries](A a) {
             // number() throws for a wrong type before anything is stored, so a refused assignment
             // leaves the old value in place.
             entries->front().second = a.number(0);
             return ConsoleValue();
         }}},
    };
    ConsoleNamespace ns;
    ns.setValue(QStringLiteral("thing"), ConsoleValue::bound(QStringLiteral("Thing"), std::move(members)));
    k.kernel.push(ns);
    EXPECT_EQ(k.run(QStringLiteral("type(thing).__name__, type(thing).__module__, isinstance(thing, dict)")),
              QStringLiteral("Out[1]: ('Thing', 'velmora', False)\n"));
    EXPECT_EQ(k.run(QStringLiteral("len(thing), list(thing), 'b' in thing, 'z' in thing, thing['b'], thing.total")),
              QStringLiteral("Out[2]: (2, ['a', 'b'], True, False, 2.5, 4.0)\n"));
    // A call changes the program's object, and what is read next shows it.
    EXPECT_EQ(k.run(QStringLiteral("thing.scale('a'); thing.scale('b', factor=1)")), QString());
    // 1.5 * 2 without a factor, and 2.5 * 10 with one.
    EXPECT_EQ((*entries)[0].second, 3.0);
    EXPECT_EQ((*entries)[1].second, 25.0);
    // 3.0 + 25.0. An attribute's function runs at each reading, so the sum is not the 4.0 read
    // earlier.
    EXPECT_EQ(k.run(QStringLiteral("thing.total")), QStringLiteral("Out[4]: 28.0\n"));
    EXPECT_EQ(k.run(QStringLiteral("thing.first = 0.5\nthing.first")), QStringLiteral("Out[5]: 0.5\n"));
    EXPECT_EQ((*entries)[0].second, 0.5);
    EXPECT_TRUE(k.run(QStringLiteral("thing.first = 'x'")).contains(QStringLiteral("TypeError: value must be a number, not str")));
    EXPECT_EQ((*entries)[0].second, 0.5);
    // A Python int is accepted where a number is wanted and stored as 3.0, the value the thread at
    // the end reads.
    k.run(QStringLiteral("thing.first = 3"));
    EXPECT_EQ((*entries)[0].second, 3.0);
    // total has no function for assignment and other is no member at all. Both are refused, so a
    // mistyped name does not silently create an attribute on the Python side.
    const std::pair<const char *, const char *> errors[] = {
        {"thing['z']", "KeyError: 'z'\n"},
        {"thing.total = 1", "AttributeError: "},
        {"thing.other = 1", "AttributeError: "},
        {"thing.scale()", "TypeError: scale() missing 1 required positional argument: 'key'\n"},
    };
    for (const auto &[statement, error] : errors) {
        const QString shown = k.run(QString::fromUtf8(statement));
        EXPECT_TRUE(shown.contains(QString::fromUtf8(error))) << statement << ": " << shown.toStdString();
    }
    // From a thread the user started, on the GUI thread.
    EXPECT_TRUE(k.run(QStringLiteral("import threading\nout = []\nt = threading.Thread(target=lambda: out.append(thing['a']))\n"
                                     "t.start()\nwhile t.is_alive(): t.join(0.05)\nout"))
                    .endsWith(QStringLiteral(": [3.0]\n")));
}
