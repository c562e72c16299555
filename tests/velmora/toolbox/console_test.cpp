// The toolbox's console dock: started and toggled from its action, its names reading
// the toolbox's trace, signals and results, and scripts run from the path row.
#include "toolboxfixture.h"

#include "velmora/widget/qtipython/consoledisplay.h"
#include "velmora/widget/qtipython/consoleshowcase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Toolbox;

// Drives the console dock with key presses and mouse clicks and judges it mostly by the text its
// control shows. Each test builds its own Toolbox and loads a planted trace through giveTrace,
// because the console does not start without one; it then starts from the action or from
// startipythgon(). Statements go through type(), which returns the text added since it began, so a
// check cannot match earlier output. The fixture's dialogs object supplies the files a dialog
// returns and records what was asked and shown.
QString shown(const ConsoleWidget *c) { return c->control()->toPlainText(); }

// What a statement typed at the prompt showed.
QString type(ConsoleWidget *c, const QString &statement)
{
    // Marks where the new text begins. The returned part also holds the echo of the statement, so
    // an expected answer should not occur in the statement itself.
    const qsizetype before = shown(c).size();
    QTest::keyClicks(c->control(), statement);
    // The text is read right after this without waiting, so the statement has to be over when the
    // key click returns; a busy loop therefore blocks here until something interrupts it.
    QTest::keyClick(c->control(), Qt::Key_Return);
    return shown(c).mid(before);
}

// The working folder belongs to the whole process. Restoring it in the destructor also covers a
// test left early by a failed ASSERT, so later tests start from the same folder.
struct RestoreWorkingFolder {
    QString folder = QDir::currentPath();
    ~RestoreWorkingFolder() { QDir::setCurrent(folder); }
};

// A toolbox holding a trace with two signals.
void giveTrace(Toolbox &t)
{
    std::vector<std::pair<qint64, qint64>> events;
    // Fills events as well as returning the samples; the spans passed on with the record become
    // the two signals.
    const std::vector<float> samples = test::plantedSamples(8000, 3000, &events);
    t->initdata(test::traceRecord(samples, 10000, events, "T"));
    // A failed ASSERT leaves just this helper, not the calling test, which goes on but is marked
    // as failed.
    ASSERT_EQ(t->signalmodel->fetchdatalist().size(), 2);
}

TEST(ToolboxConsole, TheActionStartsOneConsoleAndThenTogglesTheDock)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    w.show();
    QAction *show = w.actioncontainer["actionShowIPY"];
    show->trigger();   // no trace: nothing
    EXPECT_EQ(w.ipythonqt, nullptr);
    EXPECT_TRUE(w.dockWidget->isHidden());

    giveTrace(t);
    show->trigger();
    ConsoleWidget *c = w.ipythonqt;
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(w.dockWidget->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(w.verticalLayout_3->indexOf(c), w.verticalLayout_3->count() - 1) << "below the button and path rows";
    // Compares the first six names in their order; further names may follow them.
    EXPECT_EQ(c->consoleNamespace()->names().mid(0, 6),
              (QStringList{"getrawdata", "getfitdata", "getsignal", "getsheet", "fetchdatalist", "fetchdatainfo"}));
    // Kept in the interpreter as a marker: reading 7 back later shows that toggling, closing the
    // dock and the two buttons did not replace it.
    type(c, "mine = 7");

    // The dock is open here, so the first trigger hides it and the second shows it, with the same
    // console inside both times.
    for (bool visible : {false, true}) {
        show->trigger();
        EXPECT_EQ(w.dockWidget->isVisible(), visible);
        EXPECT_EQ(w.ipythonqt.data(), c);
    }
    // Hides the dock without going through the action. The next trigger must still show it, which
    // fails if the action counts its own triggers instead of reading the dock's state.
    w.dockWidget->close();   // its own close button
    show->trigger();
    EXPECT_TRUE(w.dockWidget->isVisible());
    EXPECT_TRUE(type(c, "mine").contains("7")) << "the same interpreter, with the user's names";

    QTest::mouseClick(w.ipythonrestart, Qt::LeftButton);   // does nothing
    QTest::mouseClick(w.ipythonopen, Qt::LeftButton);      // nor does Open
    EXPECT_EQ(w.ipythonqt.data(), c);
    EXPECT_TRUE(type(c, "mine").contains("7"));

    w.closeipython();
    EXPECT_EQ(w.ipythonqt, nullptr);
    EXPECT_TRUE(w.dockWidget->isVisible()) << "the dock keeps its visibility";
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

// Interrupts the running statement itself should nothing the user does reach the
// console within the time (the statement would otherwise never end); whether it had to.
struct Rescue {
    // The limit must be well above the 300 ms after which the tests send their own interrupt, or
    // the rescue would fire first. Leaving the block destroys the timer, so the lambda cannot run
    // later with a dead this.
    explicit Rescue(ConsoleWidget *c, int ms = 5000)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [c, this] {
            needed = true;
            c->stop_execution();
        });
        timer.start(ms);
    }
    QTimer timer;
    bool needed = false;
};

TEST(ToolboxConsole, CtrlCAndBreakRunningInterruptABusyLoopThroughTheWindow)
{
    Toolbox t;
    giveTrace(t);
    ASSERT_TRUE(test::activate(t.w));
    t->startipythgon();
    ConsoleWidget *c = t->ipythonqt;
    ASSERT_NE(c, nullptr);
    c->control()->setFocus();
    type(c, "i = 0");
    // Input sent to the window is routed by Qt to the focused widget or the one under the mouse,
    // as a user's would be; sending it straight to the control would skip that routing.
    QWindow *window = t->window()->windowHandle();

    {
        Rescue rescue(c);
        // Has to be scheduled before type(), which does not return while the loop runs. It fires
        // only if the console keeps handling events during execution.
        QTimer::singleShot(300, [&] { QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier); });
        const QString ran = type(c, "while True: i += 1");
        EXPECT_FALSE(rescue.needed) << "Ctrl+C did not reach the running console";
        EXPECT_TRUE(ran.contains("KeyboardInterrupt")) << ran.toStdString();
    }
    {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] {
            // The click goes to the window, so the button's centre is mapped into window
            // coordinates.
            QTest::mouseClick(window, Qt::LeftButton, {}, t->pbt_break->mapTo(t->window(), t->pbt_break->rect().center()));
        });
        const QString ran = type(c, "while True: i += 1");
        EXPECT_FALSE(rescue.needed) << "\"Break Running\" did not reach the running console";
        EXPECT_TRUE(ran.contains("KeyboardInterrupt")) << ran.toStdString();
    }
    // Out[4] counts the statements: i = 0 is 1, the two interrupted loops are 2 and 3, this is 4.
    // So the interpreter lived through both interrupts and kept i.
    EXPECT_TRUE(type(c, "i > 0").contains("Out[4]: True")) << shown(c).toStdString();
}

TEST(ToolboxConsole, TheNamesReadTheTraceSignalsAndResults)
{
    Toolbox t;
    giveTrace(t);
    t->show();
    t->startipythgon();
    ConsoleWidget *c = t->ipythonqt;
    ASSERT_NE(c, nullptr);
    const QStringList names = t->signalmodel->fetchdatalist();
    // Before any result the sheet is refused in the console, not in a box.
    EXPECT_TRUE(type(c, "getsheet()").contains("ValueError"));
    // Gives the second signal a result table and leaves the first without one, so the cases below
    // meet both a fitresult of None and a DataFrame.
    test::confirmSteps(*t.w, 1, {200, 300, 500});
    struct Case {
        QString statement, answer;
    };
    // The expected numbers follow from giveTrace: 8000 samples at 10000 per second are 1 / 10000 =
    // 0.0001 s apart. float() makes the step print as a plain Python number.
    const Case cases[] = {
        {"fetchdatalist()", QStringLiteral("['%1', '%2']").arg(names[0], names[1])},
        {"t, d = getrawdata(); (len(t), len(d), float(t[1] - t[0]))", "(8000, 8000, 0.0001)"},
        {QStringLiteral("sorted(getsignal('%1'))").arg(names[0]), "['fitdata', 'fitresult', 'rawdata', 'rawtime']"},
        {QStringLiteral("getsignal('%1')['fitresult'] is None").arg(names[0]), "True"},
        {QStringLiteral("type(getsignal('%1')['fitresult']).__name__").arg(names[1]), "'DataFrame'"},
        {"fetchdatainfo()['fs']", "10000"},
        {"[type(s).__name__ for s in getsheet()]", "['DataFrame', 'DataFrame']"},
    };
    for (const Case &k : cases) {
        const QString out = type(c, k.statement);
        EXPECT_TRUE(out.contains(k.answer)) << k.statement.toStdString() << "\n" << out.toStdString();
        // A traceback could contain the expected text too, so an answer counts only without an
        // error beside it.
        EXPECT_FALSE(out.contains("Error")) << out.toStdString();
    }
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

TEST(ToolboxConsole, AScriptRunsInItsFolderAndIsAskedForOnlyWhenTheFieldNamesNone)
{
    RestoreWorkingFolder restore;
    QTemporaryDir dir;
    // A folder with a quote in its name cannot end the command's text.
    const QString folder = dir.path() + "/it's";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each script writes its mark by a relative name, Run.PY giving ran-Run.PY.txt, so the mark
    // turns up in the folder only if the script ran with that folder as its working folder.
    auto script = [&](const QString &name) {
        const QString path = folder + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("open('ran-%1.txt', 'w').write('yes')\n").arg(name).toUtf8());
        return path;
    };
    const QString upper = script("Run.PY"), pyw = script("b.pyw"), chosen = script("c.py");
    QFile other(folder + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    Toolbox t;
    giveTrace(t);
    t->show();
    t->startipythgon();
    ASSERT_NE(t->ipythonqt, nullptr);
    struct Case {
        QString field;
        bool asks;
        QString runs;
    };
    // An upper-case suffix and .pyw run unasked. An existing file that is no script and a script
    // name with no file behind it both lead to the dialog, whose choice, c.py, runs instead.
    const Case cases[] = {
        {upper, false, "Run.PY"},
        {pyw, false, "b.pyw"},
        {folder + "/notes.txt", true, "c.py"},
        {folder + "/missing.py", true, "c.py"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field.toStdString());
        // The last two cases both run c.py; without this the mark left by the third would satisfy
        // the fourth.
        QFile::remove(folder + "/ran-" + k.runs + ".txt");
        t.dialogs->asked.clear();
        t.dialogs->files = {chosen};
        t->lineEdit_ipcwd_2->setText(k.field);
        QTest::mouseClick(t->ipythonrunfile, Qt::LeftButton);
        EXPECT_EQ(t.dialogs->asked, k.asks ? QStringList{"Open Python file"} : QStringList{});
        // Polls for the mark, as the script need not have finished when the click returns.
        QTRY_VERIFY(QFile::exists(folder + "/ran-" + k.runs + ".txt"));
    }

    // A cancelled dialog keeps the field as it was.
    t.dialogs->files.clear();
    t->lineEdit_ipcwd_2->setText("notes");
    QTest::mouseClick(t->ipy_cwd, Qt::LeftButton);
    EXPECT_EQ(t->lineEdit_ipcwd_2->text(), "notes");
    EXPECT_TRUE(t.dialogs->boxes.empty());
}


// Return in the path field ends the typing there, in the console's prompt it runs the
// statement: neither confirms the boundary points picked on the plot (Return's shortcut
// elsewhere in the window), nor says "only one boundary!" without them.
TEST(ToolboxConsole, ReturnInThePathFieldOrThePromptIsNotConfirm)
{
    Toolbox t;
    giveTrace(t);
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    w.actioncontainer["actionShowIPY"]->trigger();
    ASSERT_NE(w.ipythonqt, nullptr);
    // The round without points comes first; the two points picked in the second must outlast the
    // loop, since the final Return confirms them.
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked);
        if (picked) {
            w.pointdbclicked(100);
            w.pointdbclicked(400);
        }
        w.lineEdit_ipcwd_2->setFocus();
        QTest::keyClicks(w.lineEdit_ipcwd_2, "/data/a.py");
        // The main Return key and the keypad's Enter are separate keys in Qt, so both are tried.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            test::typeKey(key);
        EXPECT_TRUE(type(w.ipythonqt, "1+1").contains("2"));
        EXPECT_FALSE(w.signalmodel->currentTable());
        EXPECT_EQ(w.temppoint.size(), picked ? 2u : 0u);
        EXPECT_TRUE(t.dialogs->boxes.empty());
    }
    // Elsewhere Return still confirms them.
    w.listView->setFocus();
    // With the focus in the signal list the same key reaches the confirm shortcut, and the points
    // at 100 and 400 become a table.
    test::typeKey(Qt::Key_Return);
    EXPECT_TRUE(w.signalmodel->currentTable());
}
} // namespace
} // namespace velmora
