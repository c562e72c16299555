// The console in the main window: its dock's buttons, the project's tables and figures
// reached by name from the console and new tables and sheets taken from it, drops
// from the item table, the working folder and the test project.
#include "apptest.h"

#include "frame/dataframe.h"
#include "tabular/excel.h"
#include "velmora/config/configparams.h"
#include "velmora/fileio/fileunifiedgateway.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/widget/qtipython/consoledisplay.h"
#include "velmora/widget/qtipython/consoleshowcase.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QThread>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace velmora;
using test::Window;

namespace {

ConsoleWidget *openConsole(Window &w)
{
    QTest::mouseClick(w->pbt_ipythonopen, Qt::LeftButton);
    return w->ipythonqt.data();
}

QString shown(const ConsoleWidget *c) { return c->control()->toPlainText(); }

// Runs statements typed at the console's prompt (lines after the first started with
// Ctrl+Enter); what they showed.
QString type(ConsoleWidget *c, const QString &source)
{
    const qsizetype before = shown(c).size();
    const QStringList lines = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QTest::keyClicks(c->control(), lines[i]);
        QTest::keyClick(c->control(), Qt::Key_Return, i + 1 < lines.size() ? Qt::ControlModifier : Qt::NoModifier);
    }
    return shown(c).mid(before);
}

// A workbook "Table1" of Folder1 whose sheet "Sheet1" holds the columns A (float) and
// B (text).
ItemPath sampleTable(Window &w)
{
    using namespace frame;
    const DataFrame data = DataFrame::fromColumns({{Scalar("x"), ColumnInput(std::vector<double>{1.5, 2.5, 4.0})},
                                                   {Scalar("name"), ColumnInput(QStringList{"a", "b", "c"})}});
    const Record info = w->vlmmodel->addnewTablewithdata(data);
    return ItemPath::fromLocator(info);
}

VlmArray &sheet(Window &w, const QString &item, const QString &name)
{
    return w->vlmmodel->project.at("Folder1").Table.at(item)->at(name);
}

struct RestoreWorkingFolder {
    QString folder = QDir::currentPath();
    ~RestoreWorkingFolder() { QDir::setCurrent(folder); }
};

} // namespace

TEST(MainConsole, OpenMakesOneConsoleWithTheProjectFunctionsCloseEndsIt)
{
    Window w;
    w->window()->show();
    // The Tool menu's entry shows the dock and starts nothing.
    w->actionContainer.value("actionIPythonereset")->trigger();
    EXPECT_TRUE(w->dockWidget->isVisible());
    EXPECT_EQ(w->ipythonqt, nullptr);
    EXPECT_TRUE(w->label_ipython->isVisible());
    w->restartipython();   // no console: nothing

    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(w->label_ipython->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->parentWidget(), w->dockWidgetContents);
    EXPECT_EQ(c->consoleNamespace()->names(), (QStringList{"getpj", "getfig", "addtb", "addsheet", "addfig", "np", "plt", "pd", "ld"}));
    const QString names = type(c, "[callable(f) for f in (getpj, getfig, addtb, addsheet, addfig, ld)]");
    EXPECT_TRUE(names.contains("Out[1]: [True, True, True, True, True, True]")) << names.toStdString();
    // Its help text offers these functions as they are called.
    EXPECT_TRUE(c->banner.contains("    2. getpj(text), getfig(text), addtb(data, tablename=None), addsheet(data, "
                                   "tablename=None), addfig(fig, figname=None): exchange the data with the main software.\n"))
        << c->banner.toStdString();

    w->dockWidget->hide();
    QTest::mouseClick(w->pbt_ipythonopen, Qt::LeftButton);
    EXPECT_EQ(w->ipythonqt.data(), c) << "a second Open shows the same console";
    EXPECT_TRUE(w->dockWidget->isVisible());

    QPointer<ConsoleWidget> closed(c);
    QTest::mouseClick(w->pbt_ipythonclose, Qt::LeftButton);
    EXPECT_EQ(w->ipythonqt, nullptr);
    EXPECT_TRUE(w->label_ipython->isVisible());
    EXPECT_FALSE(c->kernel_manager()->isAlive());
    QTest::mouseClick(w->pbt_ipythonclose, Qt::LeftButton);   // again: only the placeholder
    test::settle();
    EXPECT_TRUE(closed.isNull()) << "the console is deleted once closed";

    ConsoleWidget *again = openConsole(w);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(type(again, "'getpj' in dir()").contains("Out[1]: True"));
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

TEST(MainConsole, ASheetGoesToPandasAndComesBackAsANewTable)
{
    Window w;
    const ItemPath table = sampleTable(w);
    test::TempDir dir;
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    w.dialogs->clear();
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(w->unsaved);

    EXPECT_TRUE(type(c, "df = getpj('Folder1,Table,Table1,Sheet1')\nlist(df.columns), [str(t) for t in df.dtypes], df['A'].sum()")
                    .contains("(['A', 'B'], ['float64', 'object'], 8.0)"));
    EXPECT_TRUE(type(c, "book = getpj('Folder1,Table,Table1')\nlist(book), book['Sheet1'].shape").contains("(['Sheet1'], (3, 2))"));
    EXPECT_TRUE(type(c, "list(getpj('Folder1,Table,Table1,Sheet1,more'))").contains("['Sheet1']")) << "five parts: the workbook";
    // The workbook is the project's own object, not a dictionary of copies.
    EXPECT_TRUE(type(c, "type(book).__name__, isinstance(book, dict), book.datalist, book.currentdataindex, len(book), 'Sheet1' in book")
                    .contains("('VlmTbModel', False, ['Sheet1'], 'Sheet1', 1, True)"));
    type(c, "book.appendlog('from the console')");
    EXPECT_TRUE(w->vlmmodel->project.at("Folder1").Table.at(table.item)->vlmlog.endsWith("from the console"));
    type(c, "book.viewdata['A'].to_numpy()[1] = -2.0");
    EXPECT_EQ(sheet(w, table.item, "Sheet1").data().iat(1, 0).toDouble(), -2.0);
    // The sheet's numbers are the project's own.
    type(c, "df['A'].to_numpy()[0] = -1.0");
    EXPECT_EQ(sheet(w, table.item, "Sheet1").data().iat(0, 0).toDouble(), -1.0);
    EXPECT_FALSE(w->unsaved);

    const QString added = type(c, "df2 = df.assign(C=df['A'] * 10)\naddtb(df2, 'scaled')");
    EXPECT_TRUE(added.contains("{'rootitem': 'Folder1', 'childitem': 'Table', 'itemname': 'scaled'}")) << added.toStdString();
    ASSERT_TRUE(test::items(*w, "Folder1", "Table").contains("scaled"));
    const frame::DataFrame back = sheet(w, "scaled", "Sheet1").data();
    EXPECT_EQ(back.dtypes(), (QStringList{"float64", "object", "float64"}));
    EXPECT_EQ(back.iat(2, 2).toDouble(), 40.0);
    EXPECT_EQ(sheet(w, "scaled", "Sheet1").names(), (QStringList{"A", "B", "C"}));
    EXPECT_NE(w->windows().window(ItemPath{"Folder1", "Table", "scaled", std::nullopt}), nullptr) << "opened";
    EXPECT_TRUE(w->unsaved);
    // The new sheet is a copy: the console's frame goes its own way.
    type(c, "df2['C'] = 0");
    EXPECT_EQ(sheet(w, "scaled", "Sheet1").data().iat(2, 2).toDouble(), 40.0);
    type(c, "addtb({'n': [1, 2]})");
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 3);

    // What cannot be read ends the statement with its error; nothing is added.
    EXPECT_TRUE(type(c, "getpj('Folder1,Data,anything')").contains("Not a VLM table"));
    EXPECT_TRUE(type(c, "getpj('Folder1,Table,Nothing,Sheet1')").contains("KeyError"));
    EXPECT_TRUE(type(c, "getpj('Folder1')").contains("IndexError: getpj: the item text 'Folder1' has 1 part"));
    EXPECT_TRUE(type(c, "addtb({'a': [1, 2], 'b': [1]})").contains("ValueError"));
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 3);
    EXPECT_TRUE(w.dialogs->boxes().empty()) << "errors stay in the console";
}

TEST(MainConsole, AddsheetAddsToTheSelectedOrNamedWorkbookOrMakesOne)
{
    Window w;
    test::LogCapture log;
    const ItemPath table = sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    type(c, "import pandas as pd\nextra = pd.DataFrame({'v': [1.0, 2.0]})");

    // Neither a name nor a selected row: only the log says so.
    w->tableWidget_PE->clearSelection();
    type(c, "addsheet(extra)");
    EXPECT_TRUE(log.contains("please set the tablename or select a exist table"));
    EXPECT_EQ(w->vlmmodel->project.at("Folder1").Table.at(table.item)->keys(), QStringList{"Sheet1"});

    // The selected row's workbook, its window closed: a new sheet, and the window opens.
    w->tableWidget_PE->selectRow(0);
    type(c, "addsheet(extra)");
    EXPECT_EQ(w->vlmmodel->project.at("Folder1").Table.at(table.item)->keys(), (QStringList{"Sheet1", "Sheet2"}));
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(table));
    ASSERT_NE(panel, nullptr);

    // Its window open: the window adds the sheet as a step that can be undone.
    const int steps = panel->undoStack->count();
    type(c, "addsheet(extra * 3, 'Table1')");
    EXPECT_EQ(panel->undoStack->count(), steps + 1);
    EXPECT_EQ(w->vlmmodel->project.at("Folder1").Table.at(table.item)->size(), 3);
    panel->undoStack->undo();
    EXPECT_EQ(w->vlmmodel->project.at("Folder1").Table.at(table.item)->size(), 2);

    // A name that no workbook of the group has: a new workbook, as addtb, unprinted.
    EXPECT_FALSE(type(c, "addsheet(extra, 'fresh')").contains("rootitem"));
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").contains("fresh"));

    // A name with the folder's node current: an error, nothing changes.
    test::selectTree(*w, "Folder1");
    const QStringList before = test::items(*w, "Folder1", "Table");
    EXPECT_TRUE(type(c, "addsheet(extra, 'other')").contains("TypeError"));
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), before);

    // addfig takes a figure and does nothing.
    EXPECT_TRUE(type(c, "addfig(plt.figure(), 'f') is None").contains("Out[7]: True")) << shown(c).toStdString();
}

TEST(MainConsole, GetfigGivesTheFigureOfAFigureItemAsAPicture)
{
    Window w;
    test::selectTree(*w, "Folder1", "Figure");
    auto fig = std::make_shared<FigureItem>();
    fig->figtype = "Figure";
    fig->figDM = "2D";
    const QString name = w->vlmmodel->addFigureItem(fig, QStringLiteral("Plot"));
    auto *window = new vlmfig::Fig2DCore;
    window->tag.insert("figtype", "Figure");
    window->addsubplot("ax0", 0, 1, 0, 1);
    w->openFigureWindow(window, ItemPath{"Folder1", "Figure", name, std::nullopt}, QSize(400, 300));
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    const QString got = type(c, "f = getfig('Folder1,Figure,Plot')\ntype(f).__name__, f.get_figwidth() > 1");
    EXPECT_TRUE(got.contains("('Figure', True)")) << got.toStdString();
    EXPECT_TRUE(type(c, "getfig('Folder1,Table,Plot') is None").contains("True"));
    EXPECT_TRUE(type(c, "getfig('Folder1,Figure,None')").contains("KeyError"));
}

TEST(MainConsole, ADraggedItemIsWrittenIntoTheConsoleBetweenQuotes)
{
    Window w;
    sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    w->tableWidget_PE->selectRow(0);
    const std::optional<QString> text = myTableView::dragText(w->tableWidget_PE->getinfo());
    ASSERT_EQ(text, QString("Folder1,Table,Table1"));
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    QTest::keyClicks(c->control(), "getpj(");
    QMimeData data;
    data.setText(*text);
    c->takeDrop(w->tableWidget_PE, &data);
    QTest::keyClicks(c->control(), ")");
    EXPECT_EQ(c->control()->input(), "getpj(\"Folder1,Table,Table1\")");
    w->tableWidget_PE->clearSelection();
    EXPECT_EQ(myTableView::dragText(w->tableWidget_PE->getinfo()), std::nullopt) << "no item, no drag";
}

TEST(MainConsole, TheFolderButtonSetsTheWorkingFolderOfTheConsoleAndTheProgram)
{
    Window w;
    RestoreWorkingFolder restore;
    test::TempDir dir;
    const QString start = QDir::currentPath();
    // Without a console the field shows the folder, and nothing else changes.
    w.dialogs->files.push_back(dir.path());
    QTest::mouseClick(w->tb_cwd, Qt::LeftButton);
    EXPECT_EQ(w->lineEdit_ipcwd->text(), dir.path());
    EXPECT_EQ(QDir::currentPath(), start);

    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    const QString folder = dir.path() + "/with 'quote'";
    ASSERT_TRUE(QDir().mkpath(folder));
    w.dialogs->files.push_back(folder);
    QTest::mouseClick(w->tb_cwd, Qt::LeftButton);
    EXPECT_EQ(w->lineEdit_ipcwd->text(), folder);
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_TRUE(type(c, "os.path.basename(os.getcwd())").contains("\"with 'quote'\""));
    // A cancelled dialog changes nothing.
    QTest::mouseClick(w->tb_cwd, Qt::LeftButton);
    EXPECT_EQ(w->lineEdit_ipcwd->text(), folder);
}

// The dock's Restart restarts the kernel without pushing the namespace again: the fresh
// namespace holds the kernel's own names only, until the console is opened anew.
TEST(MainConsole, RestartGivesAFreshNamespaceWithoutPushingAgain)
{
    Window w;
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    type(c, "mine = 5");
    QTest::mouseClick(w->pbt_ipythonrestart, Qt::LeftButton);
    EXPECT_EQ(w->ipythonqt.data(), c);
    const QString after = type(c, "'mine' in dir(), 'getpj' in dir(), 'np' in dir(), 'os' in dir()");
    EXPECT_TRUE(after.contains("Out[1]: (False, False, False, False)")) << shown(c).toStdString();
    EXPECT_FALSE(shown(c).contains("Restarting")) << shown(c).toStdString();
}

// After a Restart from the dock the namespace holds no `os`: the folder button still
// changes the process's working folder (it used to show the folder while the change
// failed in the kernel), and the restart's fresh namespace stays as it was.
TEST(MainConsole, TheFolderButtonSetsTheFolderAfterARestartFromTheDock)
{
    Window w;
    RestoreWorkingFolder restore;
    test::TempDir dir;
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(w->pbt_ipythonrestart, Qt::LeftButton);
    const QString folder = dir.path() + "/after restart";
    ASSERT_TRUE(QDir().mkpath(folder));
    w.dialogs->files.push_back(folder);
    QTest::mouseClick(w->tb_cwd, Qt::LeftButton);
    EXPECT_EQ(w->lineEdit_ipcwd->text(), folder);
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_FALSE(shown(c).contains("Error")) << shown(c).toStdString();
    EXPECT_TRUE(type(c, "'os' in dir()").contains("Out[1]: False")) << shown(c).toStdString();
}

TEST(MainConsole, ALongStatementIsInterruptedAndTheWindowStaysUsable)
{
    Window w;
    w->window()->show();
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    int tableActions = 0;
    QObject::connect(w->actionContainer.value("actionNewTable"), &QAction::triggered, [&] { ++tableActions; });
    QTimer::singleShot(200, [&] {
        // A shortcut of the window does nothing meanwhile; Ctrl+C in the console interrupts.
        QTest::keyClick(w->window(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(c->control(), Qt::Key_C, Qt::ControlModifier);
    });
    const QString ran = type(c, "while True: pass");
    EXPECT_TRUE(ran.contains("KeyboardInterrupt")) << ran.toStdString();
    EXPECT_EQ(tableActions, 0);
    EXPECT_TRUE(type(c, "'still here'").contains("Out[2]: 'still here'"));
}

TEST(MainConsole, TheTestProjectIsOpenedOnlyAfterYes)
{
    Window w;
    const QString path = baseconfig().section("General")->at("modelpath").asString();
    w.dialogs->buttons.push_back(QMessageBox::No);
    w->actionContainer.value("actionopentestmodel")->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Load Build in Test Model");
    EXPECT_EQ(w.dialogs->boxes()[0].text, "Load Project will delete current data, please confirm!)");
    EXPECT_EQ(w.dialogs->boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);

    // Yes: the built-in project of the settings' path is opened: a folder with its
    // measured trace and its two tables, and nothing to say.
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    w->actionContainer.value("actionopentestmodel")->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u) << w.dialogs->boxes().back().text.toStdString();
    EXPECT_EQ(w->projectname, QFileInfo(path).fileName());
    ASSERT_EQ(test::folders(*w), QStringList{"Folder1"});
    EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 2);
    test::selectTree(*w, "Folder1", "Data");
    w->tableWidget_PE->selectRow(0);
    ASSERT_TRUE(w->openItemWindow({"Folder1", "Data", test::items(*w, "Folder1", "Data")[0], std::nullopt}));
    // It has no file of its own: Save asks for one in the documents folder, and the
    // installation's test project stays as it is (Save replaced it).
    EXPECT_FALSE(w->unsaved);
    EXPECT_FALSE(w->isnamed);
    QFile shipped(path);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray before = shipped.readAll();
    shipped.close();
    w.dialogs->clear();
    EXPECT_FALSE(w->saveproject());   // the dialog cancelled
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].kind, "save");
    EXPECT_EQ(w.dialogs->asked[0].text, w->getdefaultspath() + "/" + QFileInfo(path).fileName());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), before);
    shipped.close();

    // A path that holds no project: the box names the file.
    Record *general = baseconfig().section("General");
    general->insert("modelpath", QFileInfo(path).absolutePath() + "/missing.vlm");
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    w->actionContainer.value("actionopentestmodel")->trigger();
    general->insert("modelpath", path);
    ASSERT_GE(w.dialogs->boxes().size(), 2u);
    bool named = false;
    for (const test::Asked &box : w.dialogs->boxes())
        named = named || box.text.contains("missing.vlm");
    EXPECT_TRUE(named);
    w->unsaved = false;
}

TEST(MainConsole, TheConsoleSpeaksChineseInTheChineseInterface)
{
    Window w;
    w->_toChinese();
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->banner.contains(QStringLiteral("帮助： \n"))) << c->banner.toStdString();
    EXPECT_TRUE(c->banner.contains("    import matplotlib.pyplot as plt\n")) << "code lines stay as they are";
    EXPECT_TRUE(type(c, "import tkinter").contains(QStringLiteral("ImportError: tkinter 无法在控制台中加载")));
    EXPECT_TRUE(type(c, "input()").contains(QStringLiteral("控制台不读取输入")));
    w->_toEnglish();
}

namespace {

// Interrupts the running statement itself should nothing the user does reach the
// console within the time (the statement would otherwise never end); whether it had to.
struct Rescue {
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

// A click as the window system delivers it: to the top-level window, at the widget.
void clickThroughWindow(QWidget *widget)
{
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
}

// Collects Qt's warnings about objects of another thread while it lives.
struct ThreadWarnings {
    static inline QStringList seen;
    static inline QtMessageHandler previous = nullptr;
    ThreadWarnings()
    {
        seen.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.contains("different thread") || message.contains("Cannot set parent"))
                seen << message;
            if (previous)
                previous(type, context, message);
        });
    }
    ~ThreadWarnings() { qInstallMessageHandler(previous); }
};

} // namespace

TEST(MainConsole, CtrlCAndRestartReachABusyLoopThroughTheWindow)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    w->window()->activateWindow();
    c->control()->setFocus();
    type(c, "i = 0");

    // Ctrl+C typed as the window system delivers it, to the main window.
    for (int round = 0; round < 2; ++round) {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] { QTest::keyClick(w->window()->windowHandle(), Qt::Key_C, Qt::ControlModifier); });
        const QString ran = type(c, "while True: i += 1");
        EXPECT_FALSE(rescue.needed) << "Ctrl+C did not reach the running console";
        EXPECT_TRUE(ran.contains("KeyboardInterrupt")) << ran.toStdString();
    }
    EXPECT_TRUE(type(c, "i > 0").contains("Out[4]: True")) << shown(c).toStdString();

    // Restart interrupts the loop and gives a fresh namespace that takes input; the
    // window's restart pushes nothing again.
    {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] { clickThroughWindow(w->pbt_ipythonrestart); });
        const QString ran = type(c, "while True: i += 1");
        EXPECT_FALSE(rescue.needed) << "Restart did not reach the running console";
        EXPECT_TRUE(ran.contains("KeyboardInterrupt")) << ran.toStdString();
        EXPECT_TRUE(ran.endsWith("\nIn [1]: ")) << ran.toStdString();
    }
    EXPECT_TRUE(type(c, "'i' in dir(), 'getpj' in dir(), 'np' in dir()").contains("Out[1]: (False, False, False)"))
        << shown(c).toStdString();
}

TEST(MainConsole, AThreadsCallOfTheProjectFunctionsRunsOnTheGuiThread)
{
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    ThreadWarnings warnings;
    const QString ran = type(c, "import time\n"
                                "from concurrent.futures import ThreadPoolExecutor\n"
                                "pool = ThreadPoolExecutor(1)\n"
                                "calls = [pool.submit(addtb, {'a': [1.0, 2.0]}, 'threaded'), pool.submit(getpj, 'Folder1,Table,Nothing'), "
                                "pool.submit(lambda: sorted(getpj('Folder1,Table,threaded')))]\n"
                                "while not all(f.done() for f in calls): time.sleep(0.02)\n"
                                "[type(f.exception()).__name__ if f.exception() else f.result() for f in calls]");
    EXPECT_TRUE(ran.contains("[None, 'KeyError', ['Sheet1']]")) << ran.toStdString();
    EXPECT_TRUE(ran.contains("{'rootitem': 'Folder1', 'childitem': 'Table', 'itemname': 'threaded'}")) << ran.toStdString();
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(ItemPath{"Folder1", "Table", "threaded", std::nullopt}));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->thread(), qApp->thread());
    EXPECT_EQ(sheet(w, "threaded", "Sheet1").data().iat(1, 0).toDouble(), 2.0);

    // A thread whose statement has ended: the call is answered while the console idles.
    type(c, "import threading\nt = threading.Thread(target=lambda: addtb({'b': [3.0]}, 'later'))\nt.start()");
    QTRY_VERIFY_WITH_TIMEOUT(w->windows().window(ItemPath{"Folder1", "Table", "later", std::nullopt}), 5000);
    EXPECT_TRUE(warnings.seen.isEmpty()) << warnings.seen.join('\n').toStdString();
}

// A statement that waits in C (a join, a sleep) for a thread that calls the project
// functions: the calls are answered during the wait; a wait that never ends is ended
// by Ctrl+C and by Restart through the window, and the console and the window answer
// afterwards.
TEST(MainConsole, AWaitingStatementAnswersThreadsAndEndsAtCtrlCAndRestart)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    sampleTable(w);
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    w->window()->activateWindow();
    c->control()->setFocus();

    // The thread's answer ends the wait: a wait of its full time means it came after.
    QString ran = type(c, "import threading, time\n"
                          "got, answered = [], threading.Event()\n"
                          "t = threading.Thread(target=lambda: (got.append(sorted(getpj('Folder1,Table,Table1'))), answered.set())); t.start()\n"
                          "answered.wait(10), got");
    ASSERT_TRUE(ran.contains("Out[1]: (True, [['Sheet1']])")) << ran.toStdString();
    ran = type(c, "t = threading.Thread(target=lambda: getpj('Folder1,Table,Table1')); t.start(); t.join()\nt.is_alive()");
    EXPECT_TRUE(ran.contains("Out[2]: False")) << ran.toStdString();

    {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] { QTest::keyClick(w->window()->windowHandle(), Qt::Key_C, Qt::ControlModifier); });
        ran = type(c, "ev = threading.Event()\nt = threading.Thread(target=ev.wait); t.start(); t.join()");
        EXPECT_FALSE(rescue.needed) << "Ctrl+C did not reach the waiting statement";
        EXPECT_TRUE(ran.contains("in join") && ran.contains("KeyboardInterrupt")) << ran.toStdString();
    }
    EXPECT_TRUE(type(c, "ev.set(); t.join(); 'answers'").contains("Out[4]: 'answers'")) << shown(c).toStdString();
    {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] { clickThroughWindow(w->pbt_ipythonrestart); });
        ran = type(c, "time.sleep(1000)");
        EXPECT_FALSE(rescue.needed) << "Restart did not reach the sleeping statement";
        EXPECT_TRUE(ran.contains("KeyboardInterrupt") && ran.endsWith("\nIn [1]: ")) << ran.toStdString();
    }
    EXPECT_TRUE(type(c, "6 * 7").contains("Out[1]: 42"));
    int clicks = 0;
    QObject::connect(w->pbt_ipythonopen, &QAbstractButton::clicked, [&] { ++clicks; });
    clickThroughWindow(w->pbt_ipythonopen);
    EXPECT_EQ(clicks, 1) << "the window takes clicks again";
}

// Each table addtb makes opens its window over the others: the windows wholly under
// the new one are not painted again, so a table costs as much at the 500th as at the
// first (all of them were painted at each one, and a call took five times as long at
// the 500th as at the first).
TEST(MainConsole, AddtbPaintsNoWindowHiddenUnderTheNewOne)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    type(c, "for i in range(30): addtb({'a': [1.0, 2.0]})");
    test::settle();

    // Paints of each window's content (its frame's rounded corners let a sliver of
    // the frames under it show).
    struct Paints : QObject {
        std::map<QMdiSubWindow *, int> of;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !qobject_cast<QMdiSubWindow *>(o))
                for (QObject *p = o; p; p = p->parent())
                    if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
                        ++of[sub];
                        break;
                    }
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    type(c, "addtb({'a': [3.0]})");
    test::settle();
    qApp->removeEventFilter(&paints);

    // The windows wholly under one opened after them.
    const QList<QMdiSubWindow *> stack = w->mdiMain->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 31);
    int hidden = 0, painted = 0;
    for (qsizetype i = 0; i < stack.size(); ++i)
        for (qsizetype j = i + 1; j < stack.size(); ++j)
            if (stack[j]->geometry().contains(stack[i]->geometry())) {
                ++hidden;
                painted += paints.of[stack[i]];
                break;
            }
    ASSERT_GE(hidden, 20) << "the windows open over each other";
    EXPECT_GT(paints.of[stack.last()], 0);
    EXPECT_EQ(painted, 0) << "paints of windows hidden under others";
}

TEST(MainConsole, GetpjAndGetfigAnswerEachItemTextAsItsPartsSay)
{
    Window w;
    sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char *statement;
        const char *shows;
    };
    const Case cases[] = {
        // Three parts, or five and more: the workbook; four: that sheet's values.
        {"sorted(getpj('Folder1,Table,Table1'))", "['Sheet1']"},
        {"getpj('Folder1,Table,Table1,Sheet1').shape", "(3, 2)"},
        {"sorted(getpj('Folder1,Table,Table1,Sheet1,more'))", "['Sheet1']"},
        {"sorted(getpj('Folder1,Table,Table1,Sheet1,more,still'))", "['Sheet1']"},
        {"type(getpj('Folder1,Table,Table1')).__name__, type(getpj('Folder1,Table,Table1,Sheet1,more')).__name__",
         "('VlmTbModel', 'VlmTbModel')"},
        // Another group: the line, and nothing.
        {"getpj('Folder1,Data,anything') is None", "Not a VLM table\nOut"},
        // Fewer than three parts: the locator cannot be built, whatever the group; the
        // error says what is wrong with the text and what getpj takes.
        {"getpj('Folder1,Data')", "IndexError: getpj: the item text 'Folder1,Data' has 2 parts; it takes "
                                  "'folder,Table,item' or 'folder,Table,item,sheet', the parts separated by commas"},
        {"getpj('Folder1,Table')", "IndexError: getpj: the item text 'Folder1,Table' has 2 parts; it takes"},
        {"getpj('Folder1')", "IndexError: getpj: the item text 'Folder1' has 1 part; it takes"},
        // Names that name nothing.
        {"getpj('Folder1,Table,Nothing')", "KeyError"},
        {"getpj('Folder1,Table,Table1,Nope')", "KeyError"},
        // getfig reads the group first: another group is nothing, silently.
        {"getfig('Folder1,Table') is None", "True"},
        {"getfig('Folder1')", "IndexError: getfig: the item text 'Folder1' has 1 part; it takes 'folder,Figure,item'"},
        {"getfig('Folder1,Figure')", "IndexError: getfig: the item text 'Folder1,Figure' has 2 parts; it takes"},
        {"addfig(None) is None", "True"},
    };
    for (const Case &k : cases) {
        const QString out = type(c, k.statement);
        EXPECT_TRUE(out.contains(k.shows)) << k.statement << "\n" << out.toStdString();
        if (QString(k.shows).startsWith("Not a VLM")) {
            EXPECT_TRUE(out.contains("True")) << k.statement;
        } else if (!QString(k.shows).contains("Error")) {
            EXPECT_FALSE(out.contains("Error")) << k.statement << "\n" << out.toStdString();
        }
    }
}

TEST(MainConsole, AddsheetToAnOpenWindowAddsTheSheetThenShowsTheWindow)
{
    Window w;
    const ItemPath table = sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    type(c, "import pandas as pd\nextra = pd.DataFrame({'v': [1.0, 2.0]})");
    w->tableWidget_PE->selectRow(0);
    type(c, "addsheet(extra)");   // opens Table1's window
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(table));
    ASSERT_NE(panel, nullptr);
    type(c, "addtb(extra, 'other')");   // another window comes forward
    QMdiSubWindow *sub = w->windows().subWindowOf(panel);
    ASSERT_NE(sub, nullptr);

    QStringList order;
    QObject::connect(panel->undoStack, &QUndoStack::indexChanged, [&] { order << "added"; });
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, [&] { order << "shown"; });
    type(c, "addsheet(extra * 2, 'Table1')");
    EXPECT_EQ(order, (QStringList{"added", "shown"}));
    EXPECT_EQ(w->vlmmodel->project.at("Folder1").Table.at(table.item)->size(), 3);
}

namespace {

// The sheet names and the current sheet of a workbook of Folder1, as the console's
// statements left them.
QString state(Window &w, const QString &item)
{
    const VlmTbModel &book = *w->vlmmodel->project.at("Folder1").Table.at(item);
    return book.keys().join(u' ') + QStringLiteral(" | ") + book.currentdataindex.value_or(QStringLiteral("-"));
}

// Saves the project, so that a later change shows in w->unsaved.
void saveNow(Window &w, const test::TempDir &dir)
{
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    w.dialogs->clear();
    ASSERT_FALSE(w->unsaved);
}

} // namespace

TEST(MainConsole, TheWorkbookOfGetpjAddsDeletesRenamesAndChoosesSheets)
{
    Window w;
    const ItemPath table = sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    test::TempDir dir;
    saveNow(w, dir);
    type(c, "import pandas as pd\nbook = getpj('Folder1,Table,Table1')");
    struct Case {
        const char *statement;
        const char *shows;   // in the console
        const char *after;   // the sheets in order | the current sheet
    };
    const Case cases[] = {
        // Sheets go in as frames, under the name asked for when it is legal and free.
        {"book.addsheet(None, pd.DataFrame({'v': [1.0, 2.0]}))", "(True, 'Sheet2')", "Sheet1 Sheet2 | Sheet2"},
        {"book.addsheet('extra', pd.DataFrame({'w': [5, 6, 7, 8]}))", "(True, 'extra')", "Sheet1 Sheet2 extra | extra"},
        {"book.addsheet('extra', {'w': [1]})", "(True, 'Sheet3')", "Sheet1 Sheet2 extra Sheet3 | Sheet3"},
        {"book.updateViewsheet('Sheet1'), book.currentdataindex, book.viewdata.shape", "(True, 'Sheet1', (3, 2))",
         "Sheet1 Sheet2 extra Sheet3 | Sheet1"},
        // A renamed sheet goes last and becomes current.
        {"book.updatesheetname('Sheet2', 'renamed')", "True", "Sheet1 extra Sheet3 renamed | renamed"},
        {"book.deletesheet('extra')", "True", "Sheet1 Sheet3 renamed | renamed"},
        {"book.deletesheet('renamed')", "True", "Sheet1 Sheet3 | Sheet1"},
        {"book.deletesheet('Sheet3'), book['Sheet1'].shape", "(True, (3, 2))", "Sheet1 | Sheet1"},
        // New sheets.
        {"book.newtable(), book.viewdata.shape, book.nameinfo", "((True, 'Sheet4'), (50, 2), ['newCol1', 'newCol2'])",
         "Sheet1 Sheet4 | Sheet4"},
        {"book.addnewsheet('small', cols=3, rows=10), book.viewdata.shape, book.dtypes",
         "((True, 'small'), (10, 3), ['float64', 'float64', 'float64'])", "Sheet1 Sheet4 small | small"},
        {"book.newsheetwithdata(pd.DataFrame({'t': [0.1, 0.2]}), None, 'data'), book.nameinfo", "((True, 'data'), ['t'])",
         "Sheet1 Sheet4 small data | data"},
        // The current sheet replaced by a frame, in its place; its header table set.
        {"book.updateViewsheet('Sheet4')\nbook.viewdf = pd.DataFrame({'p': [1, 2, 3], 'q': [4.0, 5.0, 6.0]})\n"
         "book.viewdf.shape, book.nameinfo, book.dtypes",
         "((3, 2), ['p', 'q'], ['int64', 'float64'])", "Sheet1 Sheet4 small data | Sheet4"},
        {"h = book.viewdatainfos\nh.iloc[2, 1] = 'nA'\nbook.viewdatainfos = h\nbook.unitinfo, list(book.viewhtinfo.index)",
         "(['', 'nA'], ['Name', 'Label', 'Unit', 'dtype'])", "Sheet1 Sheet4 small data | Sheet4"},
        {"book.indexs, book.dataindex", "(['Name', 'Label', 'Unit', 'dtype', 0, 1, 2], [0, 1, 2])",
         "Sheet1 Sheet4 small data | Sheet4"},
        // Derived sheets, from the current one.
        {"book.valuecounts(0)", "(True, 'Sheet4_colA_counts')", "Sheet1 Sheet4 small data Sheet4_colA_counts | Sheet4_colA_counts"},
        {"book.updateViewsheet('Sheet4')\nbook.datalookup('A > 1'), book.viewdata['A'].tolist()", "((True, 'Sheet5'), [2, 3])",
         "Sheet1 Sheet4 small data Sheet4_colA_counts Sheet5 | Sheet5"},
        {"book.datalookup('A >'), book.currentdataindex", "((False, None), 'Sheet5')",
         "Sheet1 Sheet4 small data Sheet4_colA_counts Sheet5 | Sheet5"},
        {"book.unpivottable(), book.viewdata.shape", "((True, 'Sheet5_unpivot'), (4, 2))",
         "Sheet1 Sheet4 small data Sheet4_colA_counts Sheet5 Sheet5_unpivot | Sheet5_unpivot"},
        {"book.updateViewsheet('Sheet1')\nbook.pivottable('x', ['name'], [], 'sum'), book.viewdata.values.tolist()",
         "((True, 'Sheet1_pivot'), [['a', 1.5], ['b', 2.5], ['c', 4.0]])",
         "Sheet1 Sheet4 small data Sheet4_colA_counts Sheet5 Sheet5_unpivot Sheet1_pivot | Sheet1_pivot"},
    };
    for (const Case &k : cases) {
        const QString out = type(c, k.statement);
        EXPECT_TRUE(out.contains(k.shows)) << k.statement << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains("Error")) << k.statement << "\n" << out.toStdString();
        EXPECT_EQ(state(w, table.item), k.after) << k.statement;
    }
    // The sheets the console added are the workbook's own: their numbers, its sheet's own
    // name, the header it built.
    VlmArray &replaced = sheet(w, table.item, "Sheet4");
    EXPECT_EQ(replaced.sheetname(), "Sheet4");
    EXPECT_EQ(replaced.units(), (QStringList{"", "nA"}));
    EXPECT_EQ(replaced.data().iat(2, 1).toDouble(), 6.0);
    EXPECT_FALSE(w->unsaved) << "the console's changes do not mark the project as changed";
}

TEST(MainConsole, TheWorkbookOfGetpjConcatenatesAndMergesSheets)
{
    Window w;
    const ItemPath table = sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    type(c, "import pandas as pd\nbook = getpj('Folder1,Table,Table1')\n"
            "book.addsheet('more', pd.DataFrame({'x': [9.0], 'name': ['c']}))");
    const QString concat = type(c, "book.concattable({'sheetlist': ['Sheet1', 'more'], 'colindex': 'Name', 'axis': 0, "
                                   "'join': 'outer', 'ignore_index': True, 'keys': None}), book.viewdata['A'].tolist(), "
                                   "book.nameinfo");
    EXPECT_TRUE(concat.contains("((True, 'concatedSheet1_more'), [1.5, 2.5, 4.0, 9.0], ['x', 'name'])")) << concat.toStdString();
    const QString merged = type(c, "book.mergetable({'left': 'Sheet1', 'right': 'more', 'colindex': 'Name', 'how': 'inner', "
                                   "'on': ['name'], 'suffixes': ('_l', '_r')}), book.nameinfo, book.viewdata.values.tolist()");
    EXPECT_TRUE(merged.contains("((True, 'mergeded_Sheet1_more'), ['x_l', 'name', 'x_r'], [[4.0, 'c', 9.0]])"))
        << merged.toStdString();
    EXPECT_EQ(state(w, table.item), "Sheet1 more concatedSheet1_more mergeded_Sheet1_more | mergeded_Sheet1_more");
    EXPECT_EQ(sheet(w, table.item, "Sheet1").data().rows(), 3) << "the source sheets stay";
}

TEST(MainConsole, TheWorkbookOfGetpjIsWrittenToFilesThatReadBack)
{
    Window w;
    sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    test::TempDir dir;
    type(c, "import pandas as pd\nbook = getpj('Folder1,Table,Table1')\nbook.addsheet('two', pd.DataFrame({'n': [7, 8]}))");
    const QString folder = dir.path();
    const QString written =
        type(c, QStringLiteral("book.savevlmtable('%1/T.vlmtb'), book.to_excel('%1/T.xlsx'), book.to_csv('%1/T'), "
                               "book.to_mat('%1/T.mat')")
                    .arg(folder));
    EXPECT_TRUE(written.contains(QStringLiteral("('%1/T.vlmtb', None, None, None)").arg(folder))) << written.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"T.mat", "T.vlmtb", "T.xlsx", "T_Sheet1.csv", "T_two.csv"}));

    // CSV: one file per sheet, the long names as the header, no row labels.
    const QString csv = type(c, QStringLiteral("back = pd.read_csv('%1/T_Sheet1.csv')\nlist(back.columns), back['x'].tolist()").arg(folder));
    EXPECT_TRUE(csv.contains("(['x', 'name'], [1.5, 2.5, 4.0])")) << csv.toStdString();
    // The workbook file reads back as the workbook; the Excel file has a worksheet per
    // sheet, in order, the long names as their header.
    DataImport reader(dir.file("T.vlmtb"));
    const auto [book, ok] = reader.load();
    ASSERT_TRUE(book) << ok.repr().toStdString();
    EXPECT_EQ(book->keys(), (QStringList{"Sheet1", "two"}));
    EXPECT_EQ(book->at("Sheet1").names(), (QStringList{"x", "name"}));
    EXPECT_EQ(book->at("two").data().iat(1, 0).toInt(), 8);
    const auto excel = tabular::openWorkbook(dir.file("T.xlsx"));
    EXPECT_EQ(excel->sheetNames(), (QStringList{"Sheet1", "two"}));
    const frame::DataFrame two = tabular::sheetFrame(excel->sheet(1));
    EXPECT_EQ(two.columns().toStringList(), QStringList{"n"});
    EXPECT_EQ(two.iat(1, 0).toInt(), 8);
    EXPECT_TRUE(test::readBytes(dir.file("T.mat")).startsWith("MATLAB 5.0 MAT-file"));
}

TEST(MainConsole, TheWorkbookOfGetpjRefusesBadInputAndChangesNothing)
{
    Window w;
    const ItemPath table = sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    type(c, "import pandas as pd\nbook = getpj('Folder1,Table,Table1')\nbook.addsheet('two', pd.DataFrame({'n': [7, 8]}))\n"
            "book.updateViewsheet('Sheet1')");
    test::TempDir dir;
    const QString before = state(w, table.item);
    ASSERT_EQ(before, "Sheet1 two | Sheet1");
    struct Case {
        QString statement;
        const char *error;
    };
    const Case cases[] = {
        {"book.deletesheet('Nope')", "KeyError: 'Nope'"},
        {"book.updateViewsheet('Nope')", "KeyError: 'Nope'"},
        {"book.updatesheetname('Nope', 'fine')", "KeyError: 'Nope'"},
        {"book.updatesheetname('Sheet1', '1bad')", "ValueError"},
        {"book.updatesheetname('Sheet1', 'two')", "ValueError: sheet name 'two' is already taken"},
        {"book.addsheet('x', 5)", "ValueError"},
        {"book.addsheet(3, pd.DataFrame({'a': [1]}))", "TypeError: sheetname must be str, not int"},
        {"book.newsheetwithdata('text')", "ValueError"},
        {"book.viewdf = 'text'", "ValueError"},
        {"book.viewdatainfos = pd.DataFrame({'A': ['a'], 'B': ['b']})", "ValueError: the header table needs the four rows"},
        {"book.viewdatainfos = pd.DataFrame({'A': ['a'] * 4})", "ValueError: the header table has 1 columns, the sheet 'Sheet1' has 2"},
        {"book.datalist = []", "AttributeError"},
        {"book.addnewsheet(cols=-1)", "ValueError: negative dimensions are not allowed"},
        {"book.addnewsheet(cols=2**40)", "ValueError: cols is out of range"},
        {"book.addnewsheet(rows=True)", "TypeError: rows must be int, not bool"},
        // More cells than the memory free: refused, where the system ended the program.
        {"book.addnewsheet(cols=2**31 - 1, rows=2**31 - 1)",
         "ValueError: a new sheet of 2147483647 rows and 2147483647 columns needs more memory than is free ("},
        {"book.addnewsheet(cols=200000, rows=100000)", "ValueError: a new sheet of 100000 rows and 200000 columns needs more"},
        {"book.valuecounts('A')", "TypeError: colindex must be int, not str"},
        {"book.pivottable(['A'], ['B'], [], 'nosuch')", "ValueError"},
        {"book.pivottable(['A'], [1], [], 'sum')", "TypeError: index must hold str only, not int"},
        {"book.unpivottable(ignore_index='yes')", "TypeError: ignore_index must be bool, not str"},
        {"book.mergetime('soon')", "TypeError: value must be a number, not str"},
        {"book.concattable(['Sheet1'])", "TypeError: parm must be dict, not list"},
        {"book.concattable({'sheetlist': ['Nope', 'Sheet1'], 'colindex': 'Name', 'axis': 0, 'join': 'outer', "
         "'ignore_index': True, 'keys': None})",
         "KeyError: 'Nope'"},
        {"book.concattable({'sheetlist': ['Sheet1'], 'axis': 0})", "KeyError"},
        {"book.mergetable({'left': 'Sheet1', 'right': 'two', 'colindex': 'Name', 'how': 'inner', 'on': [pd]})", "TypeError"},
        {"book.to_csv(5)", "TypeError: basename must be str, not int"},
        {QStringLiteral("book.to_mat('%1/none/T.mat')").arg(dir.path()), "OSError"},
        {"book.deletesheet('two')\nbook.deletesheet('Sheet1')", "ValueError: 'Sheet1' is the last sheet of the workbook"},
    };
    for (const Case &k : cases) {
        const bool last = k.statement.contains("deletesheet('two')");
        const QString out = type(c, k.statement);
        EXPECT_TRUE(out.contains(k.error)) << k.statement.toStdString() << "\n" << out.toStdString();
        EXPECT_EQ(state(w, table.item), last ? QStringLiteral("Sheet1 | Sheet1") : before) << k.statement.toStdString();
    }
    EXPECT_EQ(sheet(w, table.item, "Sheet1").names(), (QStringList{"x", "name"}));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

namespace {

QStringList tabs(const VlmTablePanel *panel)
{
    QStringList names;
    const QAbstractItemModel *m = panel->sheetlistview->model();
    for (int r = 0; r < m->rowCount(); ++r)
        names << m->index(r, 0).data().toString();
    return names;
}

QString currentTab(const VlmTablePanel *panel) { return panel->sheetlistview->currentIndex().data().toString(); }

// The first row of the data table and the header table's Name row, as shown.
QStringList firstRow(const VlmTablePanel *panel)
{
    QStringList cells;
    const QAbstractItemModel *data = panel->tb->model();
    const QAbstractItemModel *header = panel->htview->model();
    for (int col = 0; col < data->columnCount(); ++col)
        cells << header->index(0, col).data().toString() + u'=' + data->index(0, col).data().toString();
    return cells;
}

} // namespace

TEST(MainConsole, AnOpenTableWindowFollowsTheConsolesChangesOfItsWorkbook)
{
    Window w;
    const ItemPath table = sampleTable(w);
    test::selectTree(*w, "Folder1", "Table");
    ASSERT_TRUE(w->openItemWindow(table));
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(table));
    ASSERT_NE(panel, nullptr);
    ConsoleWidget *c = openConsole(w);
    ASSERT_NE(c, nullptr);
    test::TempDir dir;
    type(c, "import pandas as pd\nbook = getpj('Folder1,Table,Table1')");
    // A step of the window's own, which names its sheet (and marks the project changed:
    // saved after it, the project is marked by none of the console's changes below).
    panel->addsheet();
    ASSERT_EQ(panel->undoStack->count(), 1);
    ASSERT_EQ(tabs(panel), (QStringList{"Sheet1", "Sheet2"}));
    EXPECT_TRUE(w->unsaved);
    saveNow(w, dir);

    struct Case {
        const char *statement;
        QStringList tabs;
        const char *current;
        QStringList firstRow;   // Name=value of each column
        int steps = 0;          // left on the window's undo stack
    };
    const Case cases[] = {
        // Another current sheet leaves the window's steps: each selects its own sheet.
        {"book.updateViewsheet('Sheet1')", {"Sheet1", "Sheet2"}, "Sheet1", {"x=1.5000", "name=a"}, 1},
        // Any change of the sheets takes them: they name sheets by name and place.
        {"book.addsheet('extra', pd.DataFrame({'w': [5.5, 6.0]}))", {"Sheet1", "Sheet2", "extra"}, "extra", {"w=5.5000"}},
        {"book.updateViewsheet('Sheet1')", {"Sheet1", "Sheet2", "extra"}, "Sheet1", {"x=1.5000", "name=a"}},
        {"book.deletesheet('Sheet2')", {"Sheet1", "extra"}, "Sheet1", {"x=1.5000", "name=a"}},
        {"book.updatesheetname('Sheet1', 'first')", {"extra", "first"}, "first", {"x=1.5000", "name=a"}},
        {"book.viewdf = pd.DataFrame({'k': [1, 2, 3, 4, 5, 6], 'l': [3.25] * 6, 'm': ['z'] * 6})", {"extra", "first"}, "first",
         {"k=1", "l=3.2500", "m=z"}},
        {"book.deletesheet('extra')", {"first"}, "first", {"k=1", "l=3.2500", "m=z"}},
        {"book.concattable({'sheetlist': ['first', 'first'], 'colindex': 'Name', 'axis': 1, 'join': 'outer', "
         "'ignore_index': False, 'keys': ['a', 'b']})",
         {"first", "concatedfirst_first"}, "concatedfirst_first", {"a_k=1", "a_l=3.2500", "a_m=z", "b_k=1", "b_l=3.2500", "b_m=z"}},
    };
    for (const Case &k : cases) {
        const QString out = type(c, k.statement);
        ASSERT_FALSE(out.contains("Error")) << k.statement << "\n" << out.toStdString();
        test::settle();
        EXPECT_EQ(tabs(panel), k.tabs) << k.statement;
        EXPECT_EQ(currentTab(panel), k.current) << k.statement;
        EXPECT_EQ(firstRow(panel), k.firstRow) << k.statement;
        EXPECT_EQ(panel->undoStack->count(), k.steps) << k.statement;
    }
    // The sheet-size label and the item table's row (the rows of the first sheet) follow.
    EXPECT_EQ(panel->tbmodel->sheetRows(), 6);
    EXPECT_EQ(w->vlmmodel->index(0, 3).data().toInt(), 6);
    EXPECT_FALSE(w->unsaved);
    // The window goes on working: its own edits and their undo.
    panel->addsheet();
    EXPECT_EQ(tabs(panel), (QStringList{"first", "concatedfirst_first", "Sheet3"}));
    panel->undoStack->undo();
    EXPECT_EQ(tabs(panel), (QStringList{"first", "concatedfirst_first"}));
    EXPECT_TRUE(w.dialogs->boxes().empty());
}
