// The console widget driven as a user drives it: typed statements, the prompt and the
// history, drops, the working folder, interrupts, restarts and shutdowns.
#include "velmora/widget/qtipython/consoledisplay.h"
#include "velmora/widget/qtipython/consoleshowcase.h"

#include <QDir>
#include <QDrag>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

QString shown(const ConsoleWidget &c) { return c.control()->toPlainText(); }

// Types a line at the prompt and presses Enter.
void type(ConsoleWidget &c, const QString &line)
{
    QTest::keyClicks(c.control(), line);
    QTest::keyClick(c.control(), Qt::Key_Return);
}

// The text shown after the last occurrence of marker.
QString after(const ConsoleWidget &c, const QString &marker)
{
    const QString all = shown(c);
    const qsizetype at = all.lastIndexOf(marker);
    return at < 0 ? QString() : all.mid(at + marker.size());
}

// A drop of text whose drag started at source.
void drop(ConsoleWidget &c, QObject *source, const QString &text)
{
    QMimeData data;
    data.setText(text);
    EXPECT_TRUE(c.takeDrop(source, &data));
}

struct RestoreWorkingFolder {
    QString folder = QDir::currentPath();
    ~RestoreWorkingFolder() { QDir::setCurrent(folder); }
};

} // namespace

TEST(ConsoleWidget, ConstructedWithoutArgumentsItOffersTheFourNamesUnderItsBanner)
{
    ConsoleWidget c;
    EXPECT_EQ(c.parentWidget(), nullptr);
    EXPECT_TRUE(c.objectname.isEmpty());
    EXPECT_TRUE(c.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(c.acceptDrops());
    EXPECT_EQ(c.font_size, 8);
    EXPECT_EQ(c.consoleNamespace()->names(), (QStringList{"np", "plt", "pd", "ld"}));
    EXPECT_EQ(c.banner, ConsoleWidget::_banner_default() + consoleshowcase::tips);
    EXPECT_TRUE(c.banner.startsWith("Python 3."));
    EXPECT_TRUE(shown(c).startsWith(c.banner)) << shown(c).toStdString();
    EXPECT_TRUE(shown(c).endsWith("In [1]: "));
    // The kernel's first names hold nothing the construction pushed or imported.
    for (const char *name : {"np", "plt", "pd", "ld", "os"})
        EXPECT_FALSE(c.init_var().contains(name)) << name;
    EXPECT_TRUE(c.kernel_manager()->names().contains("os")) << "the start-up code imported os";
}

TEST(ConsoleWidget, TheHelpTextAndTheStartUpCodeAreExact)
{
    // A console without functions of the program: 12 lines, each ended by a line feed.
    const QStringList lines = consoleshowcase::tips.split(u'\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], "Help: ");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("For security\uFF0C the ipython")));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "    1. ld(): list build in method and imports");
    EXPECT_EQ(lines[5], "    ");
    EXPECT_EQ(lines[6], QStringLiteral("Pre-execution import\uFF1A"));
    EXPECT_EQ(lines[10], "    ");
    EXPECT_TRUE(lines[11].contains("\"pip install **package\""));
    EXPECT_EQ(lines[12], "");
    EXPECT_FALSE(consoleshowcase::tips.contains("getp")) << "no function of that name exists";
    EXPECT_EQ(consoleshowcase::command.size(), 82);
    EXPECT_TRUE(consoleshowcase::command.startsWith("\nimport os\n"));
}

// The help text names the functions the console offers, as they are called; it used
// to offer "getp()", which no console has.
TEST(ConsoleWidget, TheHelpTextNamesTheFunctionsOfItsNamespace)
{
    auto ns = std::make_shared<ConsoleNamespace>();
    const auto nothing = [](const ConsoleArguments &) { return ConsoleValue(); };
    ns->setValue("answer", ConsoleValue::integer(42));
    ns->setFunction("fetch", ConsoleFunction{{"text"}, 1, nothing});
    ns->setFunction("put", ConsoleFunction{{"data", "name"}, 1, nothing});
    ns->setFunction("all", ConsoleFunction{{}, 0, nothing});
    ConsoleWidget c(nullptr, ns);
    const QStringList lines = c.banner.mid(ConsoleWidget::_banner_default().size()).split(u'\n');
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[4], "    1. ld(): list build in method and imports");
    EXPECT_EQ(lines[5], "    2. fetch(text), put(data, name=None), all(): exchange the data with the main software.");
    EXPECT_EQ(lines[6], "    ");
    // Every name offered is there to be called, as shown.
    EXPECT_TRUE(shown(c).startsWith(c.banner));
    type(c, "fetch('x'), put(1), all()");
    EXPECT_TRUE(shown(c).contains("Out[1]: (None, None, None)")) << shown(c).toStdString();
}

TEST(ConsoleWidget, KeepsTheCallersNamespaceAndItsCustomBanner)
{
    auto ns = std::make_shared<ConsoleNamespace>();
    ns->setValue("np", ConsoleValue::text("mine"));
    ns->setValue("answer", ConsoleValue::integer(42));
    ConsoleWidget c(nullptr, ns, "named", QString());
    EXPECT_EQ(c.consoleNamespace(), ns) << "the very object";
    EXPECT_EQ(ns->names(), (QStringList{"np", "answer", "plt", "pd", "ld"}));
    EXPECT_EQ(c.objectname, "named");
    EXPECT_TRUE(c.objectName().isEmpty());
    EXPECT_EQ(c.banner, QString()) << "an empty banner is a banner";
    type(c, "answer, np.__name__");
    EXPECT_TRUE(shown(c).contains("Out[1]: (42, 'numpy')")) << shown(c).toStdString();
    // A name the caller adds later is pushed with the next push.
    ns->setValue("later", ConsoleValue::text("pushed"));
    c.push_vars();
    type(c, "later");
    EXPECT_TRUE(shown(c).contains("Out[2]: 'pushed'"));
}

TEST(ConsoleWidget, TypedStatementsRunAtThePromptAndBlocksContinueUntilAnEmptyLine)
{
    ConsoleWidget c;
    type(c, "x = 6");
    type(c, "x * 7");
    EXPECT_TRUE(shown(c).endsWith("In [1]: x = 6\n\nIn [2]: x * 7\nOut[2]: 42\n\nIn [3]: ")) << shown(c).toStdString();
    type(c, "for i in range(2):");
    type(c, "print('line', i)");   // indented for the user
    EXPECT_EQ(c.control()->input(), "for i in range(2):\n    print('line', i)\n    ");
    QTest::keyClick(c.control(), Qt::Key_Return);   // on the blank line: the block ends
    EXPECT_TRUE(after(c, "In [3]: ").startsWith("for i in range(2):\n   ...:     print('line', i)\n   ...:     \nline 0")) << shown(c).toStdString();
    EXPECT_TRUE(after(c, "...:     \n").startsWith("line 0\nline 1\n")) << shown(c).toStdString();
    // Errors show their traceback and the console goes on.
    type(c, "1/0");
    EXPECT_TRUE(after(c, "In [4]: 1/0").contains("ZeroDivisionError: division by zero"));
    EXPECT_TRUE(shown(c).endsWith("In [5]: "));
    // An empty statement gives a new prompt of the same number.
    type(c, "");
    EXPECT_TRUE(shown(c).endsWith("In [5]: \nIn [5]: "));
}

// A statement copied from the record with its prompts and pasted at the prompt runs
// again: it failed as a syntax error over "In [1]: ".
TEST(ConsoleWidget, AStatementCopiedFromTheRecordRunsAgainWhenPasted)
{
    ConsoleWidget c;
    type(c, "for i in range(2):");
    type(c, "print('again', i)");
    QTest::keyClick(c.control(), Qt::Key_Return);
    const QString record = shown(c);
    const qsizetype from = record.lastIndexOf("In [1]: ");
    const qsizetype to = record.indexOf("print('again', i)", from) + qsizetype(strlen("print('again', i)"));
    QTextCursor selection(c.control()->document());
    selection.setPosition(int(from));
    selection.setPosition(int(to), QTextCursor::KeepAnchor);
    // What Copy takes of the selection, pasted (the offscreen platform has no clipboard).
    QMimeData copied;
    copied.setText(selection.selection().toPlainText());
    ASSERT_TRUE(copied.text().startsWith("In [1]: for i in range(2):\n   ...:     print")) << copied.text().toStdString();
    ASSERT_TRUE(c.takeDrop(nullptr, &copied));
    QTest::keyClick(c.control(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(after(c, "In [2]: ").contains("\nagain 0\nagain 1\n")) << shown(c).toStdString();
}

TEST(ConsoleWidget, UpAndDownStepThroughTheStatementsSubmitted)
{
    ConsoleWidget c;
    type(c, "a = 1");
    type(c, "b = 2");
    QTest::keyClicks(c.control(), "draft");
    QTest::keyClick(c.control(), Qt::Key_Up);
    EXPECT_EQ(c.control()->input(), "b = 2");
    QTest::keyClick(c.control(), Qt::Key_Up);
    EXPECT_EQ(c.control()->input(), "a = 1");
    QTest::keyClick(c.control(), Qt::Key_Down);
    QTest::keyClick(c.control(), Qt::Key_Down);
    EXPECT_EQ(c.control()->input(), "draft");
}

TEST(ConsoleWidget, TheRecordCannotBeEditedOnlyTheInput)
{
    ConsoleWidget c;
    type(c, "'kept'");
    const QString before = shown(c);
    QTextCursor start(c.control()->document());
    c.control()->setTextCursor(start);   // at the banner
    QTest::keyClick(c.control(), Qt::Key_Delete);
    QTest::keyClick(c.control(), Qt::Key_Backspace);
    QTest::keyClicks(c.control(), "z");
    EXPECT_EQ(shown(c), before + "z") << "typing elsewhere goes to the end of the input";
    QTest::keyClick(c.control(), Qt::Key_Backspace);
    QTest::keyClick(c.control(), Qt::Key_Backspace);
    EXPECT_EQ(shown(c), before) << "the prompt stays";
}

// The continuation prompts of a statement of several lines are no part of it: deleting
// the line break before one, or typing with the cursor inside one, keeps them out of
// the statement (Delete at the end of a line ran "for ...:   ...:     print" and failed).
TEST(ConsoleWidget, EditsAtTheContinuationPromptsKeepThemOutOfTheStatement)
{
    const auto cursorAt = [](ConsoleWidget &c, int line, int column) {
        QTextCursor cur(c.control()->document()->lastBlock());
        for (int i = 0; i < line; ++i)
            cur.movePosition(QTextCursor::PreviousBlock);
        cur.setPosition(cur.block().position() + column);
        c.control()->setTextCursor(cur);
    };
    {
        ConsoleWidget c;
        type(c, "for i in range(2):");
        QTest::keyClicks(c.control(), "print('v', i)");
        cursorAt(c, 1, int(QStringLiteral("In [1]: for i in range(2):").size()));
        QTest::keyClick(c.control(), Qt::Key_Delete);
        EXPECT_EQ(c.control()->input(), "for i in range(2):    print('v', i)");
        QTest::keyClick(c.control(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(after(c, "print('v', i)\n").startsWith("v 0\nv 1\n")) << shown(c).toStdString();
    }
    {
        ConsoleWidget c;
        type(c, "if True:");
        QTest::keyClicks(c.control(), "a = 1");
        cursorAt(c, 0, 3);   // inside "   ...: "
        QTest::keyClicks(c.control(), "b = 2; ");
        EXPECT_EQ(c.control()->input(), "if True:\nb = 2;     a = 1");
        cursorAt(c, 0, 2);
        QTest::keyClick(c.control(), Qt::Key_Backspace);   // joins the lines
        EXPECT_EQ(c.control()->input(), "if True:b = 2;     a = 1");
    }
}

// The record keeps its last 20000 lines, but never cuts the statement being typed: a
// script of more lines lost its first lines and its prompt, and the rest ran with
// the continuation prompts in it.
TEST(ConsoleWidget, AStatementOfMoreLinesThanTheRecordKeepsRunsWhole)
{
    ConsoleWidget c;
    type(c, "for i in range(30000): print(i)");
    EXPECT_LE(c.control()->document()->blockCount(), 20000);
    EXPECT_TRUE(shown(c).endsWith("29999\n\nIn [2]: ")) << shown(c).right(100).toStdString();
    QString script = QStringLiteral("x = 0\n");
    for (int i = 0; i < 25000; ++i)
        script += QStringLiteral("x += 1\n");
    QMimeData data;
    data.setText(script + QStringLiteral("x"));
    ASSERT_TRUE(c.takeDrop(nullptr, &data));
    EXPECT_EQ(c.control()->input(), script + QStringLiteral("x"));
    QTest::keyClick(c.control(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(shown(c).endsWith("   ...: x\nOut[2]: 25000\n\nIn [3]: ")) << shown(c).right(300).toStdString();
    type(c, "'next'");
    EXPECT_LE(c.control()->document()->blockCount(), 20000) << "the record is cut again once the statement ran";
}

// A message box that the program opens while a statement runs (a timer's warning, a
// question of a function the statement called) takes its answer from the keyboard and
// the mouse: input stopped at it, and the box and the statement waited for each other
// for good.
TEST(ConsoleWidget, AMessageBoxOpenedWhileCodeRunsTakesItsAnswer)
{
    ConsoleWidget c;
    c.show();
    type(c, "import time");
    const struct {
        const char *how;
        std::function<void(QMessageBox *)> answer;
        QMessageBox::StandardButton expected;
    } cases[] = {
        {"click", [](QMessageBox *b) { QTest::mouseClick(b->button(QMessageBox::Ok), Qt::LeftButton); }, QMessageBox::Ok},
        {"key", [](QMessageBox *b) { QTest::keyClick(b, Qt::Key_Escape); }, QMessageBox::Cancel},
    };
    for (const auto &k : cases) {
        type(c, "t0 = time.time()");
        int answer = -1;
        QPointer<QMessageBox> box;
        QTimer::singleShot(200, [&] {
            QMessageBox b(QMessageBox::Warning, "memory waring", "memory usage has exceed 80%.",
                          QMessageBox::Ok | QMessageBox::Cancel);
            box = &b;
            // Timers bound to the box: the guard of a box answered at once would fire in a
            // later test, on this test's locals, gone by then.
            QTimer::singleShot(200, &b, [&k, &b] { k.answer(&b); });
            QTimer::singleShot(4000, &b, [&b] { b.hide(); });   // never a hang of the test
            answer = b.exec();
            box = nullptr;
        });
        type(c, "while time.time() - t0 < 1.0: pass");
        EXPECT_EQ(answer, k.expected) << k.how;
    }
    type(c, "'after'");
    EXPECT_TRUE(shown(c).endsWith("Out[6]: 'after'\n\nIn [7]: ")) << shown(c).right(200).toStdString();
}

TEST(ConsoleWidget, ItemsAndSheetsDroppedAreWrittenBetweenQuotesOtherTextAsItIs)
{
    ConsoleWidget c;
    QListView sheets;
    sheets.setObjectName("sheetlistview");
    QListView items;
    items.setObjectName("tableWidget_PE");
    QListView tree;
    tree.setObjectName("treeWidget_PE");
    QListView caseDiffers;
    caseDiffers.setObjectName("TableWidget_PE");

    drop(c, &sheets, "Folder1,Table,Table1,Sheet\"1");
    EXPECT_EQ(c.control()->input(), "\"Folder1,Table,Table1,Sheet\"1\"");
    c.control()->setInput("getpj(");
    drop(c, &items, "Folder1,Table,Table1");
    EXPECT_EQ(c.control()->input(), "getpj(\"Folder1,Table,Table1\"");
    for (QListView *other : {&tree, &caseDiffers}) {
        c.control()->setInput(QString());
        drop(c, other, "Folder1,Data");
        EXPECT_EQ(c.control()->input(), "Folder1,Data") << other->objectName().toStdString();
    }
}

TEST(ConsoleWidget, SetcwdMakesExactlyTheFolderTheWorkingFolder)
{
    RestoreWorkingFolder restore;
    QTemporaryDir dir;
    ConsoleWidget c;
    for (const QString &name : {QStringLiteral("it's"), QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
                                QStringLiteral("two\nlines"), QStringLiteral("Größe 测试"), QStringLiteral("x');print('injected")}) {
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder)) << name.toStdString();
        c.setcwd(folder);
        EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath()) << name.toStdString();
    }
    EXPECT_FALSE(shown(c).contains("injected"));
    const QString here = QDir::currentPath();
    c.setcwd(dir.filePath("missing"));
    EXPECT_EQ(QDir::currentPath(), here);
    EXPECT_TRUE(shown(c).contains("FileNotFoundError")) << "the console says why";
}

TEST(ConsoleWidget, HiddenCommandsShowOnlyTheirOutputVisibleOnesRunAsTyped)
{
    ConsoleWidget c;
    c.execute_command("hidden_value = 5\nhidden_value");
    EXPECT_TRUE(shown(c).endsWith("In [1]: ")) << "no value, no new number";
    c.execute_command("print('out of sight')");
    EXPECT_TRUE(shown(c).endsWith("out of sight\nIn [1]: ")) << shown(c).toStdString();
    c.execute_command("hidden_value + 1", false);
    EXPECT_TRUE(shown(c).endsWith("In [1]: hidden_value + 1\nOut[1]: 6\n\nIn [2]: ")) << shown(c).toStdString();
}

// A line of output longer than the limit is shown cut with the count of what was left
// out, whether it came as one text or in pieces, as output, error or value, or while
// the prompt was shown; the lines around it stay whole. (Shown whole, each of these
// lines held the window for seconds, a line of 10^6 characters for minutes.)
TEST(ConsoleWidget, ALongLineIsShownCutWithANoteOfWhatWasLeftOut)
{
    ConsoleWidget c;
    const int limit = ConsoleDisplay::kLineLimit;
    const auto cut = [&](const QString &head, QChar fill, qsizetype length, const QString &tail = {}) {
        const QString line = head + QString(length, fill) + tail;
        return line.left(limit) + QStringLiteral(" [… %1 more characters of this line not shown]").arg(line.size() - limit);
    };
    const struct {
        const char *statement;
        QString shows;
    } cases[] = {
        {"print('a'); print('x' * 200000); print('b')", "a\n" + cut({}, u'x', 200000) + "\nb\n"},
        {"import sys\nfor i in range(300): sys.stdout.write('y' * 1000)\nprint('!')", "\n" + cut({}, u'y', 300000, "!") + "\n"},
        {"{}['k' * 50000]", "\n" + cut("KeyError: '", u'k', 50000, "'") + "\n"},
        {"'z' * 30000", "\n" + cut(QStringLiteral("Out[%1]: '").arg(c.kernel_manager()->executionCount() + 3), u'z', 30000, "'")
                            + "\n"},
    };
    for (const auto &[statement, shows] : cases) {
        c.execute_command(QString::fromUtf8(statement), false);
        const QString record = after(c, QString::fromUtf8(statement).section(u'\n', -1));
        EXPECT_TRUE(record.contains(shows)) << statement << ": " << record.left(300).toStdString() << " ... "
                                            << record.right(300).toStdString();
    }
    // Output of a thread while the prompt is shown goes above it, cut too.
    type(c, "import threading; threading.Thread(target=lambda: print('w' * 20000)).start()");
    QTRY_VERIFY_WITH_TIMEOUT(shown(c).contains(cut({}, u'w', 20000) + "\n"), 5000);
    EXPECT_TRUE(shown(c).endsWith("In [6]: "));
    qsizetype longest = 0;
    for (QTextBlock b = c.control()->document()->begin(); b.isValid(); b = b.next())
        longest = qMax<qsizetype>(longest, b.length());
    EXPECT_LT(longest, limit + 60);
}

// Output of more lines than the record keeps is shown by its last lines, as the record
// keeps them: a print of 3 * 10^6 lines was laid out whole before the record was cut,
// and held the window for minutes.
TEST(ConsoleWidget, OutputOfMoreLinesThanTheRecordKeepsShowsItsLastLines)
{
    ConsoleWidget c;
    const struct {
        const char *statement;
        const char *last;   // the last line of output
        const char *kept;   // a line the record keeps
    } cases[] = {
        {"print('\\n'.join('line %d' % i for i in range(3000000)))", "line 2999999", "line 2990000"},
        // A carriage return in the lines left out rewrites nothing that is kept.
        {"print('gone\\r' + 'n\\n' * 3000000 + 'end\\rEND')", "END", "n"},
    };
    int next = 2;   // the number of the prompt after the statement
    for (const auto &[statement, last, kept] : cases) {
        type(c, QString::fromUtf8(statement));
        const QString record = shown(c);
        EXPECT_TRUE(record.endsWith(QStringLiteral("\n%1\n\nIn [%2]: ").arg(last).arg(next++)))
            << statement << ": " << record.right(200).toStdString();
        EXPECT_LE(c.control()->document()->blockCount(), 20000) << statement;
        EXPECT_TRUE(record.contains(QStringLiteral("\n%1\n").arg(kept))) << statement;
        EXPECT_FALSE(record.contains("gone"));
    }
    // Above the prompt (a thread's output while the console waits), the same.
    type(c, "import threading; threading.Thread(target=lambda: print('\\n'.join('t%d' % i for i in range(1000000)))).start()");
    QTRY_VERIFY_WITH_TIMEOUT(shown(c).contains("\nt999999\n"), 60000);
    EXPECT_TRUE(shown(c).endsWith("\nt999999\n\nIn [4]: ") || shown(c).endsWith("\nt999999\nIn [4]: ")) << shown(c).right(100).toStdString();
    EXPECT_LE(c.control()->document()->blockCount(), 20000);
}

// A line that a program rewrites after a carriage return (a count of progress) is shown
// as the terminal shows it, the last text in its place, and a terminal's colour codes
// are not shown as characters, and a backspace takes back the character before it on
// its line: each "\r" began a line of its own, the codes and backspaces stood in the text.
TEST(ConsoleWidget, CarriageReturnsRewriteTheirLineAndColourCodesAreNotShown)
{
    ConsoleWidget c;
    const struct {
        const char *statement;
        const char *shows;
    } cases[] = {
        {"for i in range(5): print('\\rdone %d%%' % (i * 25), end='')", "\ndone 100%\nIn ["},
        {"import sys\nfor i in range(3): print('step', i, end='\\r'); sys.stdout.flush()\nprint('ready')", "\nready\n\nIn ["},
        {"print('a\\r\\nb')", "\na\nb\n\nIn ["},
        {"print('x' * 20000, end=''); print('\\rshort')", "\nshort\n\nIn ["},
        {"import sys; sys.stderr.write('\\rwarn 1\\rwarn 2\\n');", "\nwarn 2\n\nIn ["},
        {"print('\\x1b[31mred\\x1b[0m and \\x1b[1;32mgreen\\x1b[0m')", "\nred and green\n\nIn ["},
        {"print('12%\\b\\b\\b34%')", "\n34%\n\nIn ["},
        {"import sys\nfor ch in 'abc': sys.stdout.write(ch); sys.stdout.flush(); sys.stdout.write('\\b'); sys.stdout.flush()\nprint('z')", "\nz\n\nIn ["},
        {"print('a\\n\\b\\bb')", "\na\nb\n\nIn ["},
        // Many rewrites in one piece of output, of lines and of a line begun before.
        {"print('\\r'.join(str(i) for i in range(200000)))", "\n199999\n\nIn ["},
        {"print('a\\rb\\rc\\nd\\r\\re\\n\\rf\\r')", "\nc\ne\nf\n\nIn ["},
        {"import sys; sys.stdout.write('P'); sys.stdout.flush(); sys.stdout.write('Q\\rR\\rS\\n');", "\nS\n\nIn ["},
    };
    for (const auto &[statement, shows] : cases) {
        c.execute_command(QString::fromUtf8(statement), false);
        const QString record = after(c, QString::fromUtf8(statement).section(u'\n', -1));
        EXPECT_TRUE(record.startsWith(QString::fromUtf8(shows))) << statement << ": " << record.left(300).toStdString();
    }
    EXPECT_FALSE(shown(c).contains(QChar(0x1b)));
    EXPECT_FALSE(shown(c).contains(QChar(0x08)));
}

TEST(ConsoleWidget, CtrlCInterruptsALoopWhileOtherInputWaits)
{
    ConsoleWidget c;
    QWidget elsewhere;
    auto *layout = new QVBoxLayout(&elsewhere);
    auto *other = new QPushButton("other");
    auto *stop = new QPushButton("stop");
    layout->addWidget(other);
    layout->addWidget(stop);
    elsewhere.show();
    c.show();
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    c.connectInterruptButton(stop);

    QTimer::singleShot(200, [&] { QTest::mouseClick(other, Qt::LeftButton); });
    QTimer::singleShot(300, [&] { QTest::keyClick(c.control(), Qt::Key_C, Qt::ControlModifier); });
    type(c, "while True: pass");
    EXPECT_TRUE(after(c, "In [1]: while True: pass").contains("KeyboardInterrupt"));
    EXPECT_EQ(otherClicks, 0) << "a click elsewhere does not reach its button while code runs";
    EXPECT_TRUE(shown(c).endsWith("In [2]: "));

    QTimer::singleShot(300, [&] { QTest::mouseClick(stop, Qt::LeftButton); });
    type(c, "while True: pass");
    EXPECT_TRUE(after(c, "In [2]: while True: pass").contains("KeyboardInterrupt"));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1) << "input flows again once the statement ended";
}

// A statement that takes a while: what the user types meanwhile is neither lost nor
// mixed into the running statement; it goes in at the next prompt, a typed Return
// running its line there, and Backspace and Escape act as they would at the prompt.
TEST(ConsoleWidget, WhatIsTypedWhileAStatementRunsGoesInAtTheNextPrompt)
{
    struct Case {
        const char *name;
        std::function<void(QWidget *)> typing;
        QString ranNext;   // the statement run from the typing ("" for none)
        QString input;     // what stands at the prompt afterwards
    };
    const std::vector<Case> cases = {
        {"text", [](QWidget *w) { QTest::keyClicks(w, "print(6 * 7)"); }, "", "print(6 * 7)"},
        {"a line and the start of another",
         [](QWidget *w) {
             QTest::keyClicks(w, "x = 6 * 7");
             QTest::keyClick(w, Qt::Key_Return);
             QTest::keyClicks(w, "print(x)");
         },
         "x = 6 * 7", "print(x)"},
        {"backspace",
         [](QWidget *w) {
             QTest::keyClicks(w, "abcd");
             QTest::keyClick(w, Qt::Key_Backspace);
         },
         "", "abc"},
        {"escape", [](QWidget *w) {
             QTest::keyClicks(w, "abcd");
             QTest::keyClick(w, Qt::Key_Escape);
             QTest::keyClicks(w, "y");
         },
         "", "y"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ConsoleWidget c;
        c.show();
        QTimer::singleShot(300, [&] { k.typing(c.control()); });
        type(c, "import time; time.sleep(1)");
        for (int i = 0; i < 100 && c.control()->input() != k.input; ++i)
            QTest::qWait(20);
        EXPECT_TRUE(after(c, "In [1]: ").startsWith("import time; time.sleep(1)\n")) << shown(c).toStdString();
        EXPECT_EQ(c.control()->input(), k.input) << shown(c).toStdString();
        const QString prompt = k.ranNext.isEmpty() ? QStringLiteral("In [2]: ") : QStringLiteral("In [3]: ");
        EXPECT_TRUE(shown(c).endsWith(prompt + k.input)) << shown(c).toStdString();
        if (!k.ranNext.isEmpty()) {
            EXPECT_TRUE(shown(c).contains("In [2]: " + k.ranNext + "\n")) << shown(c).toStdString();
        }
    }
}

TEST(ConsoleWidget, PyplotFiguresAreShownAsPictures)
{
    ConsoleWidget c;
    type(c, "plt.plot([1, 2, 4]);");
    int pictures = 0;
    for (QTextBlock b = c.control()->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                ++pictures;
    EXPECT_EQ(pictures, 1);
}

// A picture is held while its line is in the record: every picture ever shown stayed in
// memory (about 1 MB each), also after the record had let go of its line.
TEST(ConsoleWidget, APictureGoesWithItsLineFromTheRecord)
{
    const auto shownPictures = [](const ConsoleWidget &c) {
        QList<QImage> out;
        for (QTextBlock b = c.control()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                    out << c.control()->document()->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
        return out;
    };
    ConsoleWidget c;
    type(c, "for i in range(3): plt.figure(figsize=(2, 1)); plt.plot([1, i]); plt.show()");
    QList<QImage> pictures = shownPictures(c);
    ASSERT_EQ(pictures.size(), 3);
    for (const QImage &p : pictures)
        EXPECT_GT(p.width(), 100) << "each line shows its picture";
    EXPECT_EQ(c.control()->picturesHeld(), 3);
    type(c, "for i in range(25000): print(i)");
    EXPECT_TRUE(shownPictures(c).isEmpty());
    EXPECT_EQ(c.control()->picturesHeld(), 0);
    type(c, "plt.plot([1, 2]);");
    EXPECT_EQ(c.control()->picturesHeld(), 1);
    c.clear();
    EXPECT_EQ(c.control()->picturesHeld(), 0);
}

TEST(ConsoleWidget, CloseShutsTheKernelDownRestartBringsAFreshOne)
{
    auto ns = std::make_shared<ConsoleNamespace>();
    ns->setValue(QStringLiteral("given"), ConsoleValue::integer(7));
    ConsoleWidget c(nullptr, ns);
    type(c, "mine = 1");
    const QString beforeExit = shown(c);
    type(c, "exit");   // the user asks to end: the console closes its kernel
    EXPECT_FALSE(c.channelsRunning());
    EXPECT_FALSE(c.kernel_manager()->isAlive());
    // Nothing is written: the prompt is closed, and that is all.
    EXPECT_FALSE(shown(c).contains("kernel")) << shown(c).toStdString();
    EXPECT_TRUE(shown(c).startsWith(beforeExit));
    c.consoleclose();   // a second close does no harm
    QTest::keyClicks(c.control(), "ignored");
    EXPECT_FALSE(shown(c).contains("ignored"));

    // A restart gives the kernel's own names only: nothing pushed, the start-up code
    // not run.
    c.request_restart_kernel();
    EXPECT_TRUE(c.channelsRunning());
    EXPECT_TRUE(shown(c).endsWith("\nIn [1]: ")) << shown(c).toStdString();
    EXPECT_FALSE(shown(c).contains("Restarting"));
    type(c, "[n in globals() for n in ('mine', 'given', 'ld', 'np', 'os')]");
    EXPECT_TRUE(shown(c).contains("Out[1]: [False, False, False, False, False]")) << shown(c).toStdString();

    // consolerestart pushes the namespace after the restart; the start-up code is not run.
    c.consolerestart();
    EXPECT_TRUE(shown(c).endsWith("In [1]: "));
    type(c, "[n in globals() for n in ('given', 'ld', 'np', 'os')], given");
    EXPECT_TRUE(shown(c).contains("Out[1]: ([True, True, True, False], 7)")) << shown(c).toStdString();
}

TEST(ConsoleWidget, ClearEmptiesTheDisplayWithoutAPrompt)
{
    ConsoleWidget c;
    c.clear();
    EXPECT_EQ(shown(c), QString());
    type(c, "3 + 4");
    EXPECT_TRUE(shown(c).contains("Out[1]: 7")) << shown(c).toStdString();
}

TEST(ConsoleWidget, ACloseOrRestartAskedWhileCodeRunsWaitsForTheInterruptedEnd)
{
    ConsoleWidget c;
    bool aliveWhileRunning = false;
    QTimer::singleShot(200, [&] {
        c.consoleclose();
        aliveWhileRunning = c.kernel_manager()->isAlive();
    });
    type(c, "while True: pass");
    EXPECT_TRUE(aliveWhileRunning) << "the namespace stays under the running code";
    EXPECT_TRUE(shown(c).contains("KeyboardInterrupt"));
    EXPECT_FALSE(c.kernel_manager()->isAlive());

    c.request_restart_kernel();
    type(c, "kept = 1");
    QTimer::singleShot(200, [&] { c.request_restart_kernel(); });
    type(c, "while True: pass");
    EXPECT_TRUE(shown(c).contains("KeyboardInterrupt") && shown(c).endsWith("\nIn [1]: ")) << shown(c).toStdString();
    EXPECT_FALSE(c.kernel_manager()->names().contains("kept"));

    // consolerestart asked while code runs pushes only once the restart is done.
    auto ns = std::make_shared<ConsoleNamespace>();
    ns->setValue(QStringLiteral("given"), ConsoleValue::integer(7));
    ConsoleWidget d(nullptr, ns);
    QTimer::singleShot(200, [&] { d.consolerestart(); });
    type(d, "while True: pass");
    type(d, "given");
    EXPECT_TRUE(shown(d).contains("Out[1]: 7")) << shown(d).toStdString();
}

namespace {

// Interrupts the running statement itself should nothing the user does reach the
// console within the time (the statement would otherwise never end); whether it had to.
struct Rescue {
    explicit Rescue(ConsoleWidget &c, int ms = 5000)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&c, this] {
            needed = true;
            c.stop_execution();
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

} // namespace

TEST(ConsoleWidget, CtrlCAndTheInterruptButtonReachTheConsoleThroughItsWindow)
{
    ConsoleWidget c;
    QWidget elsewhere;
    auto *layout = new QVBoxLayout(&elsewhere);
    auto *stop = new QPushButton("stop");
    layout->addWidget(stop);
    elsewhere.show();
    c.connectInterruptButton(stop);
    c.show();
    c.activateWindow();
    c.control()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    type(c, "i = 0");

    {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] { QTest::keyClick(c.windowHandle(), Qt::Key_C, Qt::ControlModifier); });
        type(c, "while True: i += 1");
        EXPECT_FALSE(rescue.needed) << "Ctrl+C typed into the console's window did not interrupt";
    }
    EXPECT_TRUE(after(c, "while True: i += 1").contains("KeyboardInterrupt")) << shown(c).toStdString();
    EXPECT_TRUE(shown(c).endsWith("In [3]: "));

    {
        Rescue rescue(c);
        QTimer::singleShot(300, [&] { clickThroughWindow(stop); });
        type(c, "while True: i += 1");
        EXPECT_FALSE(rescue.needed) << "a click on the interrupt button did not interrupt";
    }
    EXPECT_TRUE(after(c, "In [3]: while True: i += 1").contains("KeyboardInterrupt"));
    type(c, "i > 0");
    EXPECT_TRUE(after(c, "In [4]: i > 0").contains("Out[4]: True")) << "the console takes input again";
}

// The scroll bar of the record covers all its lines after a long output: a text of
// thousands of lines, once lines above it had left the record, kept the scroll bar as
// short as the record had been until the window was resized. Output of another thread
// shown above the prompt laid the whole record out again at every line once it was
// full (30000 lines held the window for minutes).
TEST(ConsoleWidget, TheScrollBarCoversTheRecordAfterALongOutput)
{
    const struct {
        const char *statement;
        const char *last;   // the last line shown before the prompt
    } cases[] = {
        {"print(chr(10).join(map(str, range(30000))))", "29999"},
        {"print(chr(10).join(map(str, range(19990))))", "19989"},
        {"for i in range(30000): print(i)", "29999"},
        {"import threading; threading.Thread(target=lambda: [print(i) for i in range(30000)]).start()", "29999"},
    };
    for (const auto &k : cases) {
        ConsoleWidget c;
        c.resize(600, 400);
        c.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
        type(c, k.statement);
        QTRY_VERIFY_WITH_TIMEOUT(shown(c).contains(QStringLiteral("\n%1\n").arg(k.last)), 60000);
        QCoreApplication::processEvents();
        QScrollBar *bar = c.control()->verticalScrollBar();
        const int shownMaximum = bar->maximum();
        EXPECT_EQ(bar->value(), shownMaximum) << k.statement;
        EXPECT_LE(c.control()->document()->blockCount(), 20000) << k.statement;
        QTextDocument *doc = c.control()->document();
        doc->markContentsDirty(0, doc->characterCount());   // what a resize brings about
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->maximum(), shownMaximum) << k.statement;
    }
}

// Another thread's prints shown while the prompt waits come as their text and then
// their line break; each line went above the prompt followed by an empty one.
TEST(ConsoleWidget, PrintsOfAnotherThreadAboveThePromptKeepTheirLines)
{
    ConsoleWidget c;
    type(c, "import threading, time");
    type(c, "threading.Thread(target=lambda: [time.sleep(0.3), [print(i) for i in range(3)], "
            "print('a', end=''), print('b', end=''), print('c')]).start()");
    QTRY_VERIFY_WITH_TIMEOUT(shown(c).contains("abc"), 5000);
    EXPECT_TRUE(shown(c).endsWith("\n0\n1\n2\nabc\nIn [3]: ")) << shown(c).right(80).toStdString();
    type(c, "'next'");
    EXPECT_TRUE(shown(c).endsWith("abc\nIn [3]: 'next'\nOut[3]: 'next'\n\nIn [4]: ")) << shown(c).right(80).toStdString();
}
