// New sheets of the table window from its sample tables, the sheets the main window
// hands over, the workbooks read without a window and the window's stand-alone start;
// with a pivot on numeric column keys, the least-squares report in the log and the
// find-and-replace help page.
#include "tablefixture.h"

#include "configenv.h"
#include "core/errors.h"
#include "frame/excel.h"
#include "testutil.h"
#include "velmora/config/configparams.h"
#include "velmora/fileio/datasets/figuresamples.h"
#include "velmora/widget/tablewidget/tablefiles.h"
#include "velmora/widget/tablewidget/tabletool/helppages.h"
#include "velmora/widget/tablewidget/tabletool/normpanel.h"
#include "velmora/widget/tablewidget/tabletool/olspanel.h"
#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"
#include "velmora/widget/tablewidget/tabletool/seekandswappanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QFrame>
#include <QButtonGroup>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::bookOf;
using test::numberSheet;
using test::TableWindow;

using test::whenModal;

// Presses the Ok button of the first button box found in the dialog. A failed ASSERT returns from
// this helper alone; the caller goes on, with the dialog still open.
void clickOk(QWidget *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Runs a window action by its key in actioncontainer, and the key is printed when nothing is found
// under it. An action that opens a modal dialog does not return until the dialog is closed, so
// whenModal has to be set up before this call. The events processed afterwards let queued work
// finish before the caller checks the result.
void trigger(VlmTablePanel *w, const char *action)
{
    QAction *a = w->actioncontainer.value(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

// A table window that asks its real dialogs.
struct RealDialogWindow : TableWindow {
    // TableDialogs takes the place of the scripted dialogs the fixture starts with, so an action
    // opens a real modal dialog. A test using this window must have whenModal answer it, or
    // trigger does not come back.
    explicit RealDialogWindow(std::shared_ptr<VlmTbModel> b) : TableWindow(std::move(b)) { panel->setDialogs(std::make_unique<TableDialogs>()); }
};

// ---- new sheets from the sample tables -------------------------------------------------

struct SampleChoice {
    bool figure;   // "Figuredata", else "others"
    QString name;
};

// gtest calls this while it registers the tests, before a test body runs, so both sample sources
// are loaded even when a filter picks other tests. The flag is kept with the name because it
// decides which source sampleTable searches and which radio button the test clicks.
std::vector<SampleChoice> sampleChoices()
{
    std::vector<SampleChoice> out;
    for (const auto &[name, table] : vlmfiguresamples()) out.push_back({true, name});
    for (const auto &[name, table] : vlmdatasets()) out.push_back({false, name});
    return out;
}

// Searches the same source the choice was listed from. A name that is not there throws KeyError,
// which gtest reports as a failure of the running test.
const frame::DataFrame &sampleTable(const SampleChoice &c)
{
    for (const auto &[name, table] : c.figure ? vlmfiguresamples() : vlmdatasets())
        if (name == c.name) return table;
    throw KeyError(c.name);
}

class SampleSheet : public ::testing::TestWithParam<SampleChoice> {};

// Goes the whole way a user does: the action opens the dialog, the lambda picks source and table
// and presses Ok, and the new sheet is then compared with the sample table. The lambda runs inside
// trigger, so its reference to choice stays valid.
TEST_P(SampleSheet, ChosenInTheDialogBecomesANewSheetWithUndo)
{
    const SampleChoice &choice = GetParam();
    const frame::DataFrame &table = sampleTable(choice);
    RealDialogWindow w(bookOf({QStringLiteral("A")}));
    whenModal([&choice](QWidget *dialog) {
        auto *d = qobject_cast<SynthesizeData *>(dialog);
        ASSERT_NE(d, nullptr);
        QRadioButton *source = choice.figure ? d->radioButton_2 : d->radioButton_4;
        QComboBox *names = choice.figure ? d->comboBox_figuresamples : d->comboBox_buildin;
        QTest::mouseClick(source, Qt::LeftButton);
        // The page index follows the order of the source row, not the number in the button's name:
        // default 0, distributions 2 is passed over, Figuredata 1 and others 3.
        EXPECT_EQ(d->tabWidget->currentIndex(), choice.figure ? 1 : 3);
        // findText gives -1 for a name the box does not list, and setCurrentIndex(-1) would merely
        // clear the choice, so this is checked first.
        const int at = names->findText(choice.name);
        ASSERT_GE(at, 0);
        names->setCurrentIndex(at);
        clickOk(d);
    });
    trigger(w.panel.get(), "actionsynthesizedata");

    ASSERT_EQ(w.book->size(), 2) << choice.name.toStdString();
    const QString added = w.book->datalist().last();
    EXPECT_EQ(*w.book->currentdataindex, added);
    const VlmArray &sheet = w.book->at(added);
    ASSERT_EQ(sheet.shape(), std::make_pair(qint64(table.rows()), qint64(table.cols())));
    for (std::int64_t j = 0; j < table.cols(); ++j) {
        // Column labels are cut to 20 characters when they become names, so the expected label is
        // cut the same way. value() gives an empty string for a name that is missing instead of
        // reading past the end.
        EXPECT_EQ(sheet.names().value(int(j)), table.columns().at(j).str().left(20)) << j;
        EXPECT_EQ(sheet.data().dtypeAt(j), table.dtypeAt(j)) << j;
        // The first, middle and last rows stand for the column, rows 0, 2 and 4 of a table with 5.
        // The table needs at least one row, as rows() - 1 would otherwise be -1. repr() compares
        // the values as text, so NaN cells match too.
        for (std::int64_t i : {std::int64_t(0), table.rows() / 2, table.rows() - 1})
            EXPECT_EQ(sheet.data().iat(i, j).repr(), table.iat(i, j).repr()) << i << "," << j;
    }
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo add data"));
    // One undo has to take the whole sheet away again and leave the book as it was built.
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), QStringList{QStringLiteral("A")});
}

INSTANTIATE_TEST_SUITE_P(EveryTable, SampleSheet, ::testing::ValuesIn(sampleChoices()), [](const auto &info) {
    // gtest wants unique names of letters, digits and underscores. The prefix keeps a table that
    // is listed in both sources apart, and other characters become underscores, so a figure sample
    // called a-b would give figure_a_b. Two names of one source that differ just in such
    // characters would clash.
    std::string name = (info.param.figure ? "figure_" : "data_") + info.param.name.toStdString();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Guards against a new sheet that shares its cells with the sample table, where an edit would show
// up in the next sheet made from it.
TEST(SampleSheet, EditsOfTheNewSheetLeaveTheSampleTableAsItWas)
{
    const SampleChoice choice{true, QStringLiteral("errorbardata")};
    const frame::DataFrame &table = sampleTable(choice);
    // Looks for the first Float64 column. Writing a double into another type could make the column
    // convert to new storage, and the test would then pass even if the cells were shared.
    std::int64_t j = 0;
    while (j < table.cols() && table.dtypeAt(j) != frame::DType::Float64) ++j;
    ASSERT_LT(j, table.cols());
    const QString before = table.iat(0, j).repr();
    TableWindow w(bookOf({QStringLiteral("A")}));
    SynthesizeData dialog;
    dialog.radioButton_2->setChecked(true);
    dialog.comboBox_figuresamples->setCurrentText(choice.name);
    // The dialog is never shown here: its result is queued in the fixture's scripted dialogs, and
    // the action takes it from there.
    w.dialogs->generated.push_back(dialog.result());
    trigger(w.panel.get(), "actionsynthesizedata");
    ASSERT_EQ(w.book->size(), 2);
    // A value of the column's own type is written in place.
    w.book->viewdf().data().setIat(0, j, frame::Scalar(12345.0));
    // Makes sure the edit arrived; without it the unchanged sample below would prove nothing.
    EXPECT_EQ(w.book->viewdf().data().iat(0, j).toDouble(), 12345.0);
    EXPECT_EQ(table.iat(0, j).repr(), before);
}

// Ties the two boxes to the sample sources by count, so a table added to a source must appear in
// its box.
TEST(SampleSheet, DialogOffersEveryTableAndKeepsTheDistributionsClosed)
{
    SynthesizeData d;
    EXPECT_EQ(d.comboBox_figuresamples->count(), int(vlmfiguresamples().size()));
    EXPECT_EQ(d.comboBox_buildin->count(), int(vlmdatasets().size()));
    EXPECT_EQ(d.comboBox_func->itemText(0), QStringLiteral("alpha"));
    EXPECT_TRUE(d.radioButton_2->isEnabled());
    EXPECT_TRUE(d.radioButton_4->isEnabled());
    EXPECT_FALSE(d.radioButton_3->isEnabled());
    // isHidden() is true for a widget hidden on purpose, while isVisible() would be false for
    // everything in this dialog, which is not shown. With the tab bar hidden, the pages are turned
    // through the radio buttons.
    EXPECT_TRUE(d.tabWidget->tabBar()->isHidden());
    // Back on "default", the fill choice counts again.
    QTest::mouseClick(d.radioButton_4, Qt::LeftButton);
    // Goes to others first, so that the return to page 0 is a real change and not the state the
    // dialog started in.
    QTest::mouseClick(d.radioButton_1, Qt::LeftButton);
    EXPECT_EQ(d.tabWidget->currentIndex(), 0);
    d.radioButton_empty->setChecked(true);
    EXPECT_EQ(d.result().mode, QStringLiteral("empty"));
}

TEST(SampleSheet, FormBuildsItsRowsInItsOwnOrderUnderAThickRule)
{
    SynthesizeData d;
    // The group and Tab list the source row as built: default, distributions,
    // Figuredata, others; the generator row: Random first.
    QStringList group, group2;
    // buttons() gives the buttons in the order they were added, so these lists show the order in
    // which the form builds its rows.
    for (QAbstractButton *b : d.buttonGroup->buttons()) group << b->objectName();
    for (QAbstractButton *b : d.buttonGroup_2->buttons()) group2 << b->objectName();
    EXPECT_EQ(group, (QStringList{"radioButton_1", "radioButton_3", "radioButton_2", "radioButton_4"}));
    EXPECT_EQ(group2, (QStringList{"radioButton_rand", "radioButton_line", "radioButton_log", "radioButton_empty"}));
    // Without an explicit tab order the focus chain follows the order of construction, so
    // radioButton_3 comes right after radioButton_1.
    EXPECT_EQ(d.radioButton_1->nextInFocusChain(), d.radioButton_3);
    EXPECT_EQ(d.line->lineWidth(), 2);
    EXPECT_EQ(d.line->midLineWidth(), 1);
    EXPECT_EQ(d.line->frameShape(), QFrame::HLine);
    EXPECT_TRUE(d.tabWidget->documentMode());
    EXPECT_EQ(d.tabWidget->elideMode(), Qt::ElideNone);
    EXPECT_TRUE(d.buttonBox->centerButtons());
    // The start and step captions keep the label's own alignment.
    EXPECT_EQ(d.label_5->alignment(), QLabel().alignment());
    EXPECT_EQ(d.label_6->alignment(), QLabel().alignment());
    EXPECT_EQ(d.label->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
}

// ---- sheets handed over by the main window ---------------------------------------------

VlmArray fitSheet()
{
    // The names, units and fitdata differ from what a plain number sheet carries, so a hand-over
    // that drops one of them shows in CurveFitSheetKeepsItsHeaderAndFitData.
    VlmArray sheet = numberSheet(4, 2);
    sheet.setNames(QStringList{QStringLiteral("x"), QStringLiteral("fit")});
    sheet.setUnits(QStringList{QStringLiteral("s"), QStringLiteral("pA")});
    Record fit;
    fit.insert("model", QStringLiteral("gaussian"));
    sheet.fitdata = Value(fit);
    return sheet;
}

// One way a sheet reaches the window. The test passes requested on to call, which fits it to the
// signature of its method; the console case has no name to give and ignores it.
struct HandOff {
    const char *what;
    QString requested;   // the name the caller asks for
    QString undoText;
    std::function<void(VlmTablePanel &, const QString &)> call;
};

class HandedOver : public ::testing::TestWithParam<HandOff> {};

// Runs the same checks on each route: the sheet comes last and is current, no tab is selected, and
// one undo and one redo take it away and bring it back.
TEST_P(HandedOver, SheetIsAddedLastAndCurrentAsOneUndoStep)
{
    const HandOff &h = GetParam();
    TableWindow w(bookOf({QStringLiteral("A"), QStringLiteral("B")}));
    // A tab has to be selected beforehand, or the check after the call that none is would hold
    // without the strip having been refreshed.
    ASSERT_TRUE(w->sheetlistview->currentIndex().isValid());
    h.call(*w.panel, h.requested);
    ASSERT_EQ(w.book->size(), 3);
    const QString added = w.book->datalist().last();
    EXPECT_EQ(*w.book->currentdataindex, added);
    // Handed-over sheets select no tab: the refreshed strip marks none.
    EXPECT_FALSE(w->sheetlistview->currentIndex().isValid());
    // A free name is kept, as gauss_fit is. The name A is taken in this book and the console gives
    // an empty one, so both get a generated name that starts with Sheet.
    if (!h.requested.isEmpty() && h.requested != u"A") EXPECT_EQ(added, h.requested);
    else EXPECT_TRUE(added.startsWith(QStringLiteral("Sheet"))) << added.toStdString();
    EXPECT_EQ(w.book->at(added).shape(), std::make_pair(qint64(4), qint64(2)));
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo ") + h.undoText);
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    w->undoStack->redo();
    // Redo has to bring back the same name. This matters for generated names, where asking for a
    // new one on redo could give another and leave later undo steps pointing at a sheet that is
    // gone.
    EXPECT_EQ(w.book->datalist().last(), added);
}

// curvefit and fitCommand hand over the same sheet under the same name but leave different undo
// texts, since the second pushes its command itself instead of going through addcurvefitsheet.
INSTANTIATE_TEST_SUITE_P(
    Callers, HandedOver,
    ::testing::Values(
        HandOff{"curvefit", QStringLiteral("gauss_fit"), QStringLiteral("add sheet"),
                [](VlmTablePanel &w, const QString &n) { w.addcurvefitsheet(n, fitSheet()); }},
        HandOff{"curvefitTakenName", QStringLiteral("A"), QStringLiteral("add sheet"),
                [](VlmTablePanel &w, const QString &n) { w.addcurvefitsheet(n, fitSheet()); }},
        HandOff{"cluster", QStringLiteral("clusters"), QStringLiteral("add cluster sheet"),
                [](VlmTablePanel &w, const QString &n) { w.addclustersheet({n, fitSheet()}); }},
        HandOff{"fitCommand", QStringLiteral("gauss_fit"), QStringLiteral("add fit sheet"),
                [](VlmTablePanel &w, const QString &n) { w.pushCommand(new Addcurvefitsheetcommand(&w, n, fitSheet())); }},
        HandOff{"console", QString(), QStringLiteral("add data"),
                [](VlmTablePanel &w, const QString &) { w.addsheetfromIPython(numberSheet(4, 2).data()); }}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(HandedOver, CurveFitSheetKeepsItsHeaderAndFitData)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    w->addcurvefitsheet(QStringLiteral("gauss_fit"), fitSheet());
    const VlmArray &sheet = w.book->at(QStringLiteral("gauss_fit"));
    EXPECT_EQ(sheet.names(), (QStringList{QStringLiteral("x"), QStringLiteral("fit")}));
    EXPECT_EQ(sheet.units(), (QStringList{QStringLiteral("s"), QStringLiteral("pA")}));
    // Stops here when the fit data is no record, before toRecord() is asked for its fields.
    ASSERT_TRUE(sheet.fitdata.isRecord());
    EXPECT_EQ(sheet.fitdata.toRecord().at("model").asString(), QStringLiteral("gaussian"));
}

// The edit goes into the new sheet, which is the current one after the hand-over. Cell (0, 0) of
// the frame passed in must still hold its 0 and not the 99 written to the sheet.
TEST(HandedOver, ConsoleFrameAndTheNewSheetDoNotChangeEachOther)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    const frame::DataFrame values = numberSheet(4, 2).data();
    w->addsheetfromIPython(values);
    w.book->viewdf().data().setIat(0, 0, frame::Scalar(99.0));
    EXPECT_EQ(values.iat(0, 0).toDouble(), 0.0);
}

// ---- workbooks read without a window ----------------------------------------------------

void writeWorkbook(const QString &path, const QStringList &worksheets)
{
    // Writes 3 by 2 numbers to each worksheet in the order of the names. The size differs on
    // purpose from the 10000 by 5 that readexcel gives, so values taken from the file would be
    // noticed. The file is complete after close().
    frame::ExcelWriter writer(path);
    for (const QString &name : worksheets) {
        frame::ExcelOptions o;
        o.sheetName = name;
        numberSheet(3, 2).data().to_excel(writer, o);
    }
    writer.close();
}

// The worksheets decide how many sheets there are and nothing else: three of them give three
// sheets, whose names are not those in the file. The first is sheet1 with a small s, the rest
// count up from Sheet1, and the last one added is current. Code that looks a sheet up by its
// worksheet name will not find it.
TEST(ReadExcel, OneSampleSheetPerWorksheetWhateverItHolds)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("three.xlsx"));
    writeWorkbook(path, {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
    const auto book = readexcel(path);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->datalist(), (QStringList{QStringLiteral("sheet1"), QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
    EXPECT_EQ(*book->currentdataindex, QStringLiteral("Sheet2"));
    for (const QString &name : book->datalist()) {
        const VlmArray &sheet = book->at(name);
        EXPECT_EQ(sheet.shape(), std::make_pair(qint64(10000), qint64(5)));
        EXPECT_EQ(sheet.columns(), (QStringList{"A", "B", "C", "D", "E"}));
        EXPECT_EQ(sheet.names(), (QStringList{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(sheet.units(), QStringList(5, QString()));
        EXPECT_EQ(sheet.htinfo().iat(1, 0).str(), QStringLiteral("None"));
        // Row 3 of htinfo holds the type of each column as text; the csv test below reads int64
        // from the same row.
        EXPECT_EQ(sheet.htinfo().iat(3, 4).str(), QStringLiteral("float64"));
    }
    // Standard normal numbers, new ones on every call.
    const frame::DataFrame a = book->at(QStringLiteral("sheet1")).data();
    // With 50000 values the mean has a standard error of about 0.0045 and the mean square one of
    // about 0.0063. The tolerance of 0.05 is some eleven and eight times that, so chance
    // practically never fails the test.
    double sum = 0, squares = 0;
    for (std::int64_t i = 0; i < 10000; ++i)
        for (int j = 0; j < 5; ++j) {
            const double v = a.iat(i, j).toDouble();
            sum += v;
            squares += v * v;
        }
    EXPECT_NEAR(sum / 50000, 0.0, 0.05);
    EXPECT_NEAR(squares / 50000, 1.0, 0.05);
    // One cell is enough: two fresh draws from a continuous distribution practically never agree,
    // while a fixed seed or a cached book would give the same number.
    EXPECT_NE(readexcel(path)->at(QStringLiteral("sheet1")).data().iat(0, 0).toDouble(), a.iat(0, 0).toDouble());
}

// Although the cell values are not used, the file is really opened: a missing file and plain text
// under an .xlsx name both throw, so callers need to catch.
TEST(ReadExcel, FileThatIsNoWorkbookIsAnError)
{
    test::TempDir dir;
    EXPECT_THROW(readexcel(dir.file(QStringLiteral("missing.xlsx"))), std::exception);
    const QString text = dir.file(QStringLiteral("text.xlsx"));
    test::writeBytes(text, "x,y\n1,2\n");
    EXPECT_THROW(readexcel(text), std::exception);
}

// Unlike readexcel, readcsv keeps the data of the file: two lines under the header give a 2 by 2
// sheet. The header labels become names, cut to 20 characters, while the columns are lettered A
// and B.
TEST(ReadCsv, HeaderLineNamesTheColumnsAndAnEmptyTableGivesNothing)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("t.csv"));
    test::writeBytes(path, "x,a_label_of_25_characters\n1,2\n3,4\n");
    const auto book = readcsv(path);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->datalist(), QStringList{QStringLiteral("sheet1")});
    const VlmArray &sheet = book->at(QStringLiteral("sheet1"));
    EXPECT_EQ(sheet.shape(), std::make_pair(qint64(2), qint64(2)));
    EXPECT_EQ(sheet.columns(), (QStringList{"A", "B"}));
    EXPECT_EQ(sheet.names(), (QStringList{"x", "a_label_of_25_charac"}));
    EXPECT_EQ(sheet.htinfo().iat(3, 0).str(), QStringLiteral("int64"));
    EXPECT_EQ(sheet.data().iat(1, 1).toDouble(), 4.0);

    // Three poor inputs end in two ways. A header without rows gives a null pointer, while a file
    // of no bytes and a missing file throw. A caller has to check the pointer as well as catch.
    const QString headerOnly = dir.file(QStringLiteral("h.csv"));
    test::writeBytes(headerOnly, "x,y\n");
    EXPECT_EQ(readcsv(headerOnly), nullptr);
    const QString empty = dir.file(QStringLiteral("e.csv"));
    test::writeBytes(empty, "");
    EXPECT_THROW(readcsv(empty), std::exception);
    EXPECT_THROW(readcsv(dir.file(QStringLiteral("none.csv"))), std::exception);
}

// ---- the stand-alone start --------------------------------------------------------------

TEST(StandAloneStart, EndsWithTheReadersMessageWithoutTestWorkbook)
{
    // The program looks for test.xlsx in its working directory, so an empty temporary directory is
    // enough to make it fail. The offscreen platform lets it run without a display.
    test::TempDir dir;
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(VELMORA_TABLE_PROGRAM), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
    // A program that went on to show its window would not end by itself, and this wait would run
    // out after 20 seconds and fail the test.
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("test.xlsx"));
}

// The counterpart of the test above: with the file in place the program has to keep running. Here
// success is a wait that times out, so the test takes at least two seconds, and a program that
// ends early fails it with its error output.
TEST(StandAloneStart, ShowsTheSampleWorkbookOfTestXlsx)
{
    test::TempDir dir;
    writeWorkbook(dir.file(QStringLiteral("test.xlsx")), {QStringLiteral("Sheet1")});
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(VELMORA_TABLE_PROGRAM), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The window's event loop runs until the program is ended.
    EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
    program.kill();
    // Waits for the killed process to end before the temporary directory it runs in is removed.
    program.waitForFinished(5000);
}

// The models' modules started on their own show their views (a frame of random numbers
// through Testmodel; a checkable row under the select-all header) until ended.
TEST(StandAloneStart, TheModelsModulesShowTheirViews)
{
    // The paths come in as macros set by the build. Each program has to survive two seconds, which
    // also catches one that cannot start its view; SCOPED_TRACE tells which of them failed.
    for (const char *path : {VELMORA_FRAMEMODEL_PROGRAM, VELMORA_ITEMTABLESTORE_PROGRAM}) {
        SCOPED_TRACE(path);
        QProcess program;
        program.start(QString::fromUtf8(path), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
        ASSERT_TRUE(program.waitForStarted(10000));
        EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
        program.kill();
        program.waitForFinished(5000);
    }
}

// ---- pivot on numeric column keys -------------------------------------------------------

void dragItem(QListWidget *from, const QString &text, QListWidget *to)
{
    // Plays a drag from one list to another by sending the enter, move and drop events straight to
    // the target's viewport, since a real QDrag would block in its own event loop. Without QDrag,
    // the step in which a view removes moved rows after the drag does not run either. The text
    // must match an item exactly.
    const auto found = from->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    // mimeData() hands its object to the caller and the events merely point to it, so it has to
    // live until the drop is handled and is deleted after that.
    QMimeData *mime = from->model()->mimeData({from->indexFromItem(found.front())});
    const QPoint at = to->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // The target reads the drop action to tell a move from a copy, so it is set explicitly before
    // the event is sent.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(to->viewport(), &drop);
    delete mime;
}

// Summing amount by kind and year would give a 2 by 2 table, 1 and 2 for a and 3 and 4 for b,
// under the column keys 2020 and 2021. These keys are integers, which is what makes the step fail.
TEST(PivotWindow, NumericColumnKeysCannotBeFlattenedAndAreRefused)
{
    auto book = std::make_shared<VlmTbModel>();
    const frame::DataFrame df = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(frame::Column::texts({"a", "a", "b", "b"}))},
         {frame::Scalar("B"), frame::ColumnInput(std::vector<std::int64_t>{2020, 2021, 2020, 2021})},
         {frame::Scalar("C"), frame::ColumnInput(std::vector<double>{1, 2, 3, 4})}});
    VlmArray sheet{frame::FrameInput(df)};
    // The dialog lists the fields by these names, while the columns themselves stay A, B and C, as
    // the last check shows.
    sheet.setNames(QStringList{"kind", "year", "amount"});
    book->addsheet(QStringLiteral("Sheet1"), std::move(sheet));
    TableWindow w(book);
    whenModal([](QWidget *dialog) {
        auto *pivot = qobject_cast<PivotDialog *>(dialog);
        ASSERT_NE(pivot, nullptr);
        dragItem(pivot->rawcol, QStringLiteral("kind"), pivot->pivotindex);
        dragItem(pivot->rawcol, QStringLiteral("year"), pivot->pivotcol);
        dragItem(pivot->rawcol, QStringLiteral("amount"), pivot->pivotvalue);
        pivot->comboBox_aggfunc->setCurrentText(QStringLiteral("sum"));
        clickOk(dialog);
    });
    // The capture has to exist before the action runs, because the reason is written to the log
    // during trigger.
    const test::LogCapture log;
    trigger(w.panel.get(), "actionpivot");
    // The year columns would be labelled by numbers, which the flattening of the pivot's
    // labels does not join: the step fails with its reason on the error output, no box is
    // shown and no sheet or step is left.
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("Pivot failed: ValueError: The pivot table cannot be made from these fields.")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(w.book->keys(), QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(w->undoStack->count(), 0);
    EXPECT_EQ(w->currentsheet().columns(), (QStringList{"A", "B", "C"}));
}

// ---- least-squares report and normalisation without a selection -------------------------

TEST(StatisticsWindow, OlsFitReportGoesIntoTheLogOnEveryRedo)
{
    // Fits the third column on the first, so the fitted column is called olsfit_C after the y
    // column. The test then follows two things that undo treats differently: the three added
    // columns and the report in the log.
    TableWindow w(bookOf({QStringLiteral("A")}, 6));
    const QString before = w.book->vlmlog;
    w->htview->selectColumn(1);   // the selection is not read
    whenModal([](QWidget *dialog) {
        auto *d = qobject_cast<OLSdailog *>(dialog);
        ASSERT_NE(d, nullptr);
        d->combox_x->setCurrentIndex(0);
        d->combox_y->setCurrentIndex(2);
        clickOk(d);
    });
    trigger(w.panel.get(), "actionolsfit");
    EXPECT_EQ(w->currentsheet().names().mid(3), (QStringList{"olsfit_C", "fitlower", "fitupper"}));
    // The report (dated, so compared by its parts) follows what the log held.
    auto reports = [&w] { return w.book->vlmlog.count(QStringLiteral("<caption>OLS Regression Results</caption>")); };
    EXPECT_TRUE(w.book->vlmlog.startsWith(before));
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(w.book->vlmlog.contains(QStringLiteral("Dep. Variable:")));
    EXPECT_TRUE(w->frame->isVisible());
    w->undoStack->undo();
    EXPECT_EQ(w->currentsheet().colcount(), 3);
    // Undo removes the three columns but leaves the log alone, and redo appends a fresh report.
    // The count therefore goes 1, 1, 2, and code that reads the log must not take it for a mirror
    // of the undo stack.
    EXPECT_EQ(reports(), 1);
    w->undoStack->redo();
    EXPECT_EQ(reports(), 2);
}

// The whole table is compared as csv text before and after, so a change in one cell or header
// would show.
TEST(StatisticsWindow, NormalizationWithoutSelectedColumnsAsksThenChangesNothing)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    const QString before = QString::fromUtf8(w->currentsheet().data().to_csv(frame::CsvOptions{}));
    // Set when the right dialog appears. Without it the test would also pass if the action did
    // nothing, since the data is expected to stay the same.
    bool asked = false;
    whenModal([&asked](QWidget *dialog) {
        asked = qobject_cast<DataNorm *>(dialog) != nullptr;
        clickOk(dialog);
    });
    trigger(w.panel.get(), "actionstandard");
    EXPECT_TRUE(asked);
    EXPECT_EQ(QString::fromUtf8(w->currentsheet().data().to_csv(frame::CsvOptions{})), before);
    // Accepting the dialog with nothing selected must leave no empty step behind, which a user
    // would have to undo to no effect.
    EXPECT_EQ(w->undoStack->count(), 0);
    EXPECT_TRUE(w.dialogs->warnings.empty());
}

// ---- find-and-replace help page ---------------------------------------------------------

TEST(FindReplaceHelp, WhatsThisModeOpensTheReplacePageOnce)
{
    test::FakeUserEnvironment user;
    SeekAndSwapDialog d(nullptr, {QStringLiteral("A")}, {QStringLiteral("float64")});
    std::vector<QUrl> opened;
    // Replaces the opener, so the address is recorded and no browser starts. The vector must
    // outlive the dialog's use of it, as the lambda holds it by reference.
    d.openUrl = [&opened](const QUrl &url) { opened.push_back(url); };
    QEvent enter(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&d, &enter);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), SeekAndSwapDialog::helpPage());
    EXPECT_EQ(opened.front().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opened.front().path().contains(QStringLiteral("replace")));
    // Another event through the same handler must open nothing, so the count stays at one.
    QEvent other(QEvent::LanguageChange);
    QApplication::sendEvent(&d, &other);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(FindReplaceHelp, PageSettingTakesOnlyWebAddresses)
{
    test::FakeUserEnvironment user;
    // The find-and-replace, merging and reshaping pages each under its own key.
    for (const char *key : {"replacehelppage", "mergehelppage", "reshapehelppage"}) {
        SCOPED_TRACE(key);
        const QString name = QString::fromLatin1(key);
        // Puts an address under the key in the General section, or removes the key when the
        // address is empty. The section may not exist yet; it is then created and looked up again,
        // since the pointer from the first lookup is null.
        auto set = [&name](const QString &address) {
            Record *general = baseconfig().section(QStringLiteral("General"));
            if (!general) {
                baseconfig().setItem(QStringLiteral("General"), Record());
                general = baseconfig().section(QStringLiteral("General"));
            }
            if (address.isEmpty()) general->remove(name);
            else general->insert(name, address);
        };
        // Read before the key is set, so this is the built-in page that a refused address has to
        // fall back to.
        const QUrl fallback = tableHelpPage(name);
        EXPECT_EQ(fallback.scheme(), QStringLiteral("https"));
        set(QStringLiteral("https://docs.example.org/") + name + QStringLiteral(".html"));
        EXPECT_EQ(tableHelpPage(name), QUrl(QStringLiteral("https://docs.example.org/") + name + QStringLiteral(".html")));
        set(QStringLiteral("file:///etc/passwd"));
        // A file address is refused because of its scheme, and the built-in page is given instead
        // of an empty or invalid one.
        EXPECT_EQ(tableHelpPage(name), fallback);
        set(QString());
    }
    // The loop has removed each key again, so both sides give the built-in page here; the check
    // ties the dialog to its own key.
    EXPECT_EQ(SeekAndSwapDialog::helpPage(), tableHelpPage(QStringLiteral("replacehelppage")));
}

} // namespace
} // namespace velmora
