// The table window's clipboard, paste and find-and-replace operations driven as a user
// drives them (select, trigger, fill the dialog, accept), each checked in the cells and
// through undo and redo; and the all-or-nothing rule of the sheet edit commands.
#include "tablefixture.h"
#include "tabular/table.h"
#include "testutil.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"
#include "velmora/widget/tablewidget/tabletool/markovchainpanel.h"
#include "velmora/widget/tablewidget/tabletool/normpanel.h"
#include "velmora/widget/tablewidget/tabletool/olspanel.h"
#include "velmora/widget/tablewidget/tabletool/renamefieldspanel.h"
#include "velmora/widget/tablewidget/tabletool/seekandswappanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace velmora {
namespace {

using test::bookOf;
using test::numberSheet;
using test::TableWindow;
using test::whenModal;

using AskingDialogs = test::ScriptedTableDialogs;

struct EditWindow {
    explicit EditWindow(std::shared_ptr<VlmTbModel> book) : w(std::move(book))
    {
        auto d = std::make_unique<AskingDialogs>();
        dialogs = d.get();
        w->setDialogs(std::move(d));
    }
    TableWindow w;
    AskingDialogs *dialogs;
    VlmTablePanel *operator->() const { return w.panel.get(); }
    VlmArray &sheet() { return w.book->viewdf(); }
    void trigger(const char *action) { w->actioncontainer.value(QString::fromLatin1(action))->trigger(); }
    void selectCells(std::initializer_list<std::pair<int, int>> cells)
    {
        w->tb->clearSelection();
        for (auto [r, c] : cells) w->tb->selectionModel()->select(w->tbmodel->index(r, c), QItemSelectionModel::Select);
    }
};

// The whole sheet as text: values, and names, units, types and roles of the header.
QString sheetText(const VlmArray &sheet)
{
    frame::CsvOptions o;
    return QString::fromUtf8(sheet.data().to_csv(o) + "|" + sheet.htinfo().to_csv(o));
}

VlmArray textSheet()
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(QStringList{"ab", "cb", "ad", "Bb"}));
    columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 11, 21, 31}));
    return VlmArray(frame::DataFrame::fromColumns(columns));
}

std::shared_ptr<VlmTbModel> bookWith(VlmArray sheet)
{
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), std::move(sheet));
    book->updateViewsheet(QStringLiteral("S"));
    return book;
}

// Runs `fill` on the find-and-replace dialog once it is shown.
void onDialog(std::function<void(SeekAndSwapDialog *)> fill)
{
    QTimer::singleShot(0, [fill] {
        auto *d = qobject_cast<SeekAndSwapDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr) << "the find-and-replace dialog is not shown";
        fill(d);
    });
}

void clickOk(SeekAndSwapDialog *d) { QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); }

// ---- copy -------------------------------------------------------------------------------

TEST(TableEdits, CopyWritesTabSeparatedRowsOfTheSelection)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 4));
    e.selectCells({{1, 0}, {2, 2}});   // not a rectangle: the block covers rows 1-2, columns 0 and 2
    e.trigger("actionCopydata");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("10.0\t12.0\n20.0\t22.0\n"));

    e->htview->selectColumn(1);   // a whole header column: every row
    e.trigger("actionCopydata");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1.0\n11.0\n21.0\n31.0\n"));
}

// A block of 2^20 cells or more is written on a worker under a progress dialog, the
// window's event loop turning meanwhile, into the text a copy at once writes; Cancel
// leaves the clipboard as it was.
TEST(TableEdits, ALargeCopyRunsUnderAProgressDialogAndCancelKeepsTheClipboard)
{
    EditWindow e(bookWith(numberSheet(1'000'000, 8)));
    frame::CsvOptions o;
    o.sep = u'\t';
    o.header = false;
    o.index = false;
    const QString whole = QString::fromUtf8(e.sheet().data().to_csv(o));
    e->htview->selectAll();

    QApplication::clipboard()->setText(QStringLiteral("held"));
    int ticks = 0;
    bool shown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        if (auto *d = e->findChild<QProgressDialog *>(QStringLiteral("copyProgress")); d && d->isVisible()) shown = true;
    });
    probe.start(0);
    e.trigger("actionCopydata");
    probe.stop();
    EXPECT_TRUE(shown);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(QApplication::clipboard()->text() == whole);

    // The Cancel button, and Escape (which rejects the dialog without its canceled signal).
    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        QApplication::clipboard()->setText(QStringLiteral("held"));
        QTimer::singleShot(0, [&] {
            auto *d = e->findChild<QProgressDialog *>(QStringLiteral("copyProgress"));
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->isVisible());
            cancel(d);
        });
        e.trigger("actionCopydata");
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("held"));
        EXPECT_EQ(e->findChild<QProgressDialog *>(QStringLiteral("copyProgress")), nullptr);
    }
}

// ---- paste ------------------------------------------------------------------------------

TEST(TableEdits, PasteWritesTheBlockAtTheSelectedCellWithUndoAndRedo)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 4));
    const QString before = sheetText(e.sheet());
    QApplication::clipboard()->setText(QStringLiteral("7\t8\n\t9.5\n"));
    e.selectCells({{1, 1}});
    e.trigger("actionPastedata");
    const frame::DataFrame &df = e.sheet().data();
    EXPECT_EQ(df.iat(1, 1).toDouble(), 7.0);
    EXPECT_EQ(df.iat(1, 2).toDouble(), 8.0);
    EXPECT_EQ(df.iat(2, 1).toDouble(), 21.0);   // an empty field keeps the cell
    EXPECT_EQ(df.iat(2, 2).toDouble(), 9.5);
    const QString after = sheetText(e.sheet());
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(sheetText(e.sheet()), after);
}

TEST(TableEdits, APasteThatReachesPastTheSheetGrowsItUnasked)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    const QString before = sheetText(e.sheet());
    QApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
    e.selectCells({{2, 2}});
    e.trigger("actionPastedata");
    EXPECT_EQ(e.sheet().shape(), (std::pair<qint64, qint64>{4, 4}));
    EXPECT_EQ(e.sheet().data().iat(3, 3).toDouble(), 4.0);
    EXPECT_EQ(e.sheet().htinfo().cols(), 4);
    EXPECT_TRUE(e.dialogs->warnings.empty());
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
}

TEST(TableEdits, ClipboardTextThatIsNoTableChangesNothingAndShowsNothing)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    const QString before = sheetText(e.sheet());
    // An empty clipboard, or text that makes no table: the reader's error goes to the
    // error stream.
    for (const QString &text : {QString(), QStringLiteral("\n\n")}) {
        QApplication::clipboard()->setText(text);
        const int steps = e->undoStack->count();
        e.trigger("actionPastedata");
        EXPECT_EQ(sheetText(e.sheet()), before);
        EXPECT_EQ(e->undoStack->count(), steps);
        EXPECT_TRUE(e.dialogs->warnings.empty());
    }
}

TEST(TableEdits, CopiedRangePastesBackAsTheSameValues)
{
    EditWindow e(bookWith(textSheet()));
    const VlmArray original = e.sheet().deepcopy();
    e->tb->selectionModel()->select(QItemSelection(e->tbmodel->index(0, 0), e->tbmodel->index(3, 1)), QItemSelectionModel::Select);
    e.trigger("actionCopydata");
    e.selectCells({{0, 1}});   // reaches one column past the sheet: it grows by one
    e.trigger("actionPastedata");
    ASSERT_EQ(e.sheet().colcount(), 3);
    for (qint64 r = 0; r < 4; ++r) {
        EXPECT_EQ(e.sheet().data().iat(r, 1), original.data().iat(r, 0)) << r;
        EXPECT_EQ(e.sheet().data().iat(r, 2), original.data().iat(r, 1)) << r;
    }
}

// A text holding a lone carriage return (a line end of old Mac files) is one cell on the
// clipboard: copied and pasted with its first cell on the block's last column, a text
// column alone and one beside a number column come back cell for cell.
TEST(TableEdits, TextWithACarriageReturnPastesBackAsOneCell)
{
    const QStringList texts{QStringLiteral("a\rb"), QStringLiteral("plain"), QStringLiteral("c\r"), QStringLiteral("\rd\r\ne")};
    for (const bool withNumbers : {false, true}) {
        SCOPED_TRACE(withNumbers ? "beside numbers" : "alone");
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(texts));
        if (withNumbers) columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 2, 3, 4}));
        EditWindow e(bookWith(VlmArray(frame::DataFrame::fromColumns(columns))));
        const qint64 width = e.sheet().colcount();
        e->tb->selectionModel()->select(QItemSelection(e->tbmodel->index(0, 0), e->tbmodel->index(3, int(width) - 1)),
                                        QItemSelectionModel::Select);
        e.trigger("actionCopydata");
        e.selectCells({{0, int(width) - 1}});
        e.trigger("actionPastedata");
        ASSERT_EQ(e->undoStack->count(), 1);
        ASSERT_EQ(e.sheet().shape(), (std::pair<qint64, qint64>{4, 2 * width - 1}));
        for (qint64 r = 0; r < 4; ++r) {
            EXPECT_EQ(e.sheet().data().iat(r, width - 1), frame::Scalar(texts[r])) << r;
            if (withNumbers) {
                EXPECT_EQ(e.sheet().data().iat(r, 2).toDouble(), double(r + 1)) << r;
            }
        }
    }
}

// A sheet of one column: 2.5, 3.5, 4.5 ("float64"), 2.5, NaN, 4.5 ("gaps") or three dates.
VlmArray typedSheet(const QString &type)
{
    tabular::TextOptions options;
    const QString text = type == u"float64" ? QStringLiteral("A\n2.5\n3.5\n4.5\n")
                         : type == u"gaps"  ? QStringLiteral("A\n2.5\nNaN\n4.5\n")
                                            : QStringLiteral("A\n2024-01-02\n2024-02-03 10:00\n2024-03-04\n");
    VlmArray sheet(tabular::parseText(text, options));
    if (type == u"datetime64[ns]") sheet.updatetype(QStringLiteral("A"), type);
    return sheet;
}

// Whole numbers pasted into a column of fractions, and dates into a date column, keep the
// column's type: the clipboard's text alone made them an integer and a text column, so
// the column became an object column, whose numbers the statistics refused and whose
// timestamps beside texts could not be sorted. A float column with a gap still becomes
// an object column, as it cannot be turned into integers.
TEST(TableEdits, APasteKeepsTheColumnsTypeWhereThatTypeHoldsThePastedValues)
{
    struct Case {
        const char *type, *clip, *typeAfter;
        std::vector<const char *> cells;   // reprs of the column's cells afterwards
    };
    const Case cases[] = {
        {"float64", "7\n8\n", "float64", {"7.0", "8.0", "4.5"}},
        {"float64", "7\n\n", "float64", {"7.0", "3.5", "4.5"}},
        // Beyond 2^53 a float64 would change the number: an object column keeps it.
        {"float64", "9007199254740993\n", "object", {"9007199254740993", "3.5", "4.5"}},
        {"gaps", "7\n", "object", {"7", "nan", "4.5"}},
        {"datetime64[ns]", "2025-05-06\n\n", "datetime64[ns]",
         {"Timestamp('2025-05-06 00:00:00')", "Timestamp('2024-02-03 10:00:00')", "Timestamp('2024-03-04 00:00:00')"}},
        {"datetime64[ns]", "NaT\n2025-05-06 12:30\n", "datetime64[ns]",
         {"Timestamp('2024-01-02 00:00:00')", "Timestamp('2025-05-06 12:30:00')", "Timestamp('2024-03-04 00:00:00')"}},
        {"datetime64[ns]", "soon\n", "object", {"'soon'", "Timestamp('2024-02-03 10:00:00')", "Timestamp('2024-03-04 00:00:00')"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " <- " + c.clip);
        EditWindow e(bookWith(typedSheet(QString::fromLatin1(c.type))));
        const QString before = sheetText(e.sheet());
        QApplication::clipboard()->setText(QString::fromLatin1(c.clip));
        e.selectCells({{0, 0}});
        e.trigger("actionPastedata");
        ASSERT_EQ(e->undoStack->count(), 1);
        EXPECT_EQ(e.sheet().dtypes().value(0), QString::fromLatin1(c.typeAfter));
        EXPECT_EQ(e.sheet().htinfo().iat(3, 0).str(), QString::fromLatin1(c.typeAfter));
        for (qint64 r = 0; r < 3; ++r) EXPECT_EQ(e.sheet().data().iat(r, 0).repr(), QString::fromLatin1(c.cells[size_t(r)])) << r;
        e->undoStack->undo();
        EXPECT_EQ(sheetText(e.sheet()), before);
    }
}

// A block of numbers and dates copied and pasted back where it stood leaves the sheet as
// it was, and its date column can still be sorted (a column of timestamps and texts
// could not: "'<' not supported between instances of 'str' and 'Timestamp'").
TEST(TableEdits, ABlockPastedBackWhereItStoodLeavesTheSheetAsItWas)
{
    tabular::TextOptions options;
    VlmArray sheet(tabular::parseText(QStringLiteral("F,D\n2.5,2024-03-04\n3.5,2024-01-02 10:00\n4.5,\n"), options));
    sheet.updatetype(QStringLiteral("B"), QStringLiteral("datetime64[ns]"));
    EditWindow e(bookWith(std::move(sheet)));
    const QString before = sheetText(e.sheet());
    e->tb->selectionModel()->select(QItemSelection(e->tbmodel->index(0, 0), e->tbmodel->index(2, 1)), QItemSelectionModel::Select);
    e.trigger("actionCopydata");
    e.selectCells({{0, 0}});
    e.trigger("actionPastedata");
    ASSERT_EQ(e->undoStack->count(), 1);
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->htview->selectColumn(1);
    e.trigger("actionAscending");
    ASSERT_EQ(e->undoStack->count(), 2);
    EXPECT_EQ(e.sheet().data().iat(0, 1).repr(), QStringLiteral("Timestamp('2024-01-02 10:00:00')"));
}

// A carriage return in the last row of a block large enough for the worker still ends its
// lines in "\r\n", so it pastes back as one cell; the texts are looked through on the
// worker, under the dialog, as the rows are written.
TEST(TableEdits, ALargeCopyOfTextsWithACarriageReturnQuotesItToo)
{
    for (const qint64 rows : {qint64(1000), qint64(1) << 19}) {
        SCOPED_TRACE(rows);
        QStringList texts;
        for (qint64 r = 0; r < rows; ++r) texts << QStringLiteral("t%1").arg(r);
        texts.back() = QStringLiteral("last\rrow");
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>(size_t(rows), 0.5)));
        columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(texts));
        EditWindow e(bookWith(VlmArray(frame::DataFrame::fromColumns(columns))));
        e->htview->selectAll();
        test::ShowSpy spy(QStringLiteral("copyProgress"));
        qApp->installEventFilter(&spy);
        e.trigger("actionCopydata");
        qApp->removeEventFilter(&spy);
        EXPECT_EQ(spy.shown, rows * 2 >= (qint64(1) << 20));
        const QString text = QApplication::clipboard()->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("0.5\tt0\r\n0.5\tt1\r\n")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("0.5\t\"last\rrow\"\r\n")));
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), rows);
    }
}

// ---- all or nothing ---------------------------------------------------------------------

// An edit that changes values, header and attributes, then fails.
class HalfWayEdit : public SheetEditCommand {
public:
    explicit HalfWayEdit(VlmTablePanel *table) : SheetEditCommand(table, "half") {}

protected:
    bool apply(VlmArray &sheet) override
    {
        sheet.data().set(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{9, 9, 9, 9}));
        sheet.setHtinfo(sheet.htinfo().copy());
        sheet.attrinfo().insert(QStringLiteral("fit"), Value(1));
        throw ValueError(QStringLiteral("stopped"));
    }
};

TEST(TableEdits, AnOperationThatStopsHalfWayLeavesTheSheetAsItWas)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 4));
    const QString before = sheetText(e.sheet());
    const bool held = e->pushCommand(new HalfWayEdit(e.w.panel.get()));
    EXPECT_FALSE(held);
    EXPECT_EQ(sheetText(e.sheet()), before);
    EXPECT_FALSE(e.sheet().attrinfo().contains(QStringLiteral("fit")));
    EXPECT_EQ(e->undoStack->count(), 0);
    EXPECT_TRUE(e.dialogs->warnings.empty());
}

TEST(TableEdits, TransposeAndItsUndoBringBackTheHeaderExactly)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    e->htview->selectColumn(0);
    e->setaslabel(QStringLiteral("X"));
    e->htview->selectColumn(2);
    e->setaslabel(QStringLiteral("yerr"));
    const QString before = sheetText(e.sheet());
    e.trigger("actiontranscope");
    const QString after = sheetText(e.sheet());
    EXPECT_NE(after, before);
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(sheetText(e.sheet()), after);
}

// ---- find and replace -------------------------------------------------------------------

struct ReplaceCase {
    const char *name;
    std::function<void(SeekAndSwapDialog *)> fill;
    std::function<void(const VlmArray &)> check;
};

class FindReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(FindReplace, ThroughTheDialogGivesTheSheetOperationsValuesWithUndoAndRedo)
{
    EditWindow e(bookWith(textSheet()));
    const QString before = sheetText(e.sheet());
    std::optional<Record> request;
    onDialog([&](SeekAndSwapDialog *d) {
        GetParam().fill(d);
        request = d->getparm();
        clickOk(d);
    });
    e.trigger("actionfindreplace");
    ASSERT_TRUE(request);
    GetParam().check(e.sheet());
    // The same values as the sheet operation on a copy.
    VlmArray expected = bookWith(textSheet())->viewdf().deepcopy();
    ASSERT_TRUE(expected.seekandswap(*request));
    const QString after = sheetText(e.sheet());
    EXPECT_EQ(after, sheetText(expected));
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(sheetText(e.sheet()), after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindReplace,
    ::testing::Values(
        ReplaceCase{"floatAbove",
                    [](SeekAndSwapDialog *d) {
                        d->comboBox_datatype->setCurrentText(QStringLiteral("float"));
                        d->comboBox_numcond1->setCurrentText(QStringLiteral(">"));
                        QTest::keyClicks(d->lineEdit_numcond1, QStringLiteral("20"));
                        d->lineEdit_replace->clear();
                        QTest::keyClicks(d->lineEdit_replace, QStringLiteral("-1.5"));
                    },
                    [](const VlmArray &s) {
                        EXPECT_EQ(s.data().iat(1, 1).toDouble(), 11.0);
                        EXPECT_EQ(s.data().iat(2, 1).toDouble(), -1.5);
                        EXPECT_EQ(s.data().iat(3, 1).toDouble(), -1.5);
                    }},
        ReplaceCase{"floatOrBelow",
                    [](SeekAndSwapDialog *d) {
                        d->comboBox_datatype->setCurrentText(QStringLiteral("float"));
                        d->comboBox_numcond1->setCurrentText(QStringLiteral("<"));
                        QTest::keyClicks(d->lineEdit_numcond1, QStringLiteral("5"));
                        QTest::mouseClick(d->radioButton_numor, Qt::LeftButton);
                        d->comboBox_numcond2->setCurrentText(QStringLiteral("="));
                        QTest::keyClicks(d->lineEdit_numcond2, QStringLiteral("31"));
                    },
                    [](const VlmArray &s) {
                        EXPECT_EQ(s.data().iat(0, 1).toDouble(), 0.0);
                        EXPECT_EQ(s.data().iat(1, 1).toDouble(), 11.0);
                        EXPECT_EQ(s.data().iat(3, 1).toDouble(), 0.0);
                    }},
        ReplaceCase{"textRegexMatched",
                    [](SeekAndSwapDialog *d) {
                        QTest::keyClicks(d->lineEdit_strcond1, QStringLiteral("b$"));
                        QTest::keyClicks(d->lineEdit_replace, QStringLiteral("X"));
                    },
                    [](const VlmArray &s) {
                        EXPECT_EQ(s.data().iat(0, 0), frame::Scalar("aX"));
                        EXPECT_EQ(s.data().iat(2, 0), frame::Scalar("ad"));
                        EXPECT_EQ(s.data().iat(3, 0), frame::Scalar("BX"));
                    }},
        // The dialog as it opens ("regex", an empty find field): only empty cells would
        // take the new value, none of these texts.
        ReplaceCase{"textEmptyFindField",
                    [](SeekAndSwapDialog *d) { QTest::keyClicks(d->lineEdit_replace, QStringLiteral("X")); },
                    [](const VlmArray &s) {
                        for (int r = 0; r < 4; ++r)
                            EXPECT_EQ(s.data().iat(r, 0), textSheet().data().iat(r, 0)) << r;
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

// A text replacement over 2^20 cells or more, and a least-squares fit of 2^20 rows or
// more, is worked out on a worker under a progress dialog into the values the step gives
// at once; Cancel and Escape leave the sheet and the undo steps as they were, and a
// short sheet shows no dialog.
std::optional<Record> longStepRequest;   // the last request the replace dialog gave

struct LongStepCase {
    const char *name;
    const char *action;
    const char *progress;                                // the progress dialog's name
    std::function<VlmArray(qint64 rows)> sheet;
    std::function<void(QWidget *)> fill;                  // fills and accepts the step's dialog
    std::function<void(VlmArray &)> expect;               // the step (as last filled) on a copy of the sheet
};

class LongStep : public ::testing::TestWithParam<LongStepCase> {};

TEST_P(LongStep, RunsUnderAProgressDialogThatCancelsAndAShortSheetShowsNone)
{
    const LongStepCase &c = GetParam();
    for (const qint64 rows : {qint64(1) << 20, qint64(1000)}) {
        const bool large = rows >= (qint64(1) << 20);
        EditWindow e(bookWith(c.sheet(rows)));
        VlmArray expected = e.sheet().deepcopy();
        const QString before = sheetText(e.sheet());
        bool shown = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (auto *d = e->findChild<QProgressDialog *>(QString::fromLatin1(c.progress)); d && d->isVisible()) shown = true;
        });
        probe.start(0);
        whenModal(c.fill);
        e.trigger(c.action);
        probe.stop();
        c.expect(expected);
        const QString want = sheetText(expected);
        EXPECT_EQ(shown, large) << rows;
        EXPECT_TRUE(sheetText(e.sheet()) == want) << rows;
        EXPECT_EQ(e->undoStack->count(), 1);
        e->undoStack->undo();
        EXPECT_TRUE(sheetText(e.sheet()) == before);
        // A redo works again, a long sheet on a worker under the dialog as at first (it
        // worked on the window's thread, the window frozen without a word).
        test::ShowSpy again(QString::fromLatin1(c.progress));
        qApp->installEventFilter(&again);
        e->undoStack->redo();
        qApp->removeEventFilter(&again);
        EXPECT_EQ(again.shown, large) << rows;
        EXPECT_TRUE(sheetText(e.sheet()) == want);
        EXPECT_TRUE(e.dialogs->warnings.empty());
        if (!large) continue;

        const std::function<void(QProgressDialog *)> cancels[] = {
            [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
            [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        };
        e->undoStack->undo();
        for (const auto &cancel : cancels) {
            whenModal([&](QWidget *dialog) {
                c.fill(dialog);
                whenModal([&](QWidget *progress) {
                    auto *d = qobject_cast<QProgressDialog *>(progress);
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->objectName(), QString::fromLatin1(c.progress));
                    cancel(d);
                });
            });
            e.trigger(c.action);
            EXPECT_TRUE(sheetText(e.sheet()) == before);
            // The undone step is still there to redo: the cancelled one took nothing away.
            EXPECT_EQ(e->undoStack->count(), 1);
            EXPECT_EQ(e->undoStack->index(), 0);
            EXPECT_EQ(e->findChild<QProgressDialog *>(QString::fromLatin1(c.progress)), nullptr);
        }
        // A cancelled redo changes nothing and leaves the step to redo.
        for (const auto &cancel : cancels) {
            whenModal([&](QWidget *progress) {
                auto *d = qobject_cast<QProgressDialog *>(progress);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), QString::fromLatin1(c.progress));
                cancel(d);
            });
            e->undoStack->redo();
            QApplication::processEvents();
            EXPECT_TRUE(sheetText(e.sheet()) == before);
            EXPECT_EQ(e->undoStack->count(), 1);
            EXPECT_EQ(e->undoStack->index(), 0);
        }
        e->undoStack->redo();
        EXPECT_TRUE(sheetText(e.sheet()) == want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LongStep,
    ::testing::Values(
        LongStepCase{"regexReplace", "actionfindreplace", "replaceProgress",
                     [](qint64 rows) {
                         QStringList texts;
                         texts.reserve(rows);
                         for (qint64 i = 0; i < rows; ++i) texts << QString::number(i % 1000) + QStringLiteral("b");
                         std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
                         columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(texts));
                         return VlmArray(frame::DataFrame::fromColumns(columns));
                     },
                     [](QWidget *dialog) {
                         auto *d = qobject_cast<SeekAndSwapDialog *>(dialog);
                         ASSERT_NE(d, nullptr);
                         QTest::keyClicks(d->lineEdit_strcond1, QStringLiteral("^1(\\d)"));
                         QTest::keyClicks(d->lineEdit_replace, QStringLiteral("X"));
                         longStepRequest = d->getparm();
                         clickOk(d);
                     },
                     [](VlmArray &s) {
                         ASSERT_TRUE(longStepRequest);
                         ASSERT_TRUE(s.seekandswap(*longStepRequest));
                     }},
        // A numeric one too (over 10^7 rows of 8 columns it held the window 0.7 s, its
        // redo 0.5 s): the whole numbers above 500 of an integer column become -7.
        LongStepCase{"numericReplace", "actionfindreplace", "replaceProgress",
                     [](qint64 rows) {
                         std::vector<std::int64_t> values(static_cast<size_t>(rows));
                         for (qint64 i = 0; i < rows; ++i) values[size_t(i)] = i % 1000;
                         std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
                         columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::move(values)));
                         return VlmArray(frame::DataFrame::fromColumns(columns));
                     },
                     [](QWidget *dialog) {
                         auto *d = qobject_cast<SeekAndSwapDialog *>(dialog);
                         ASSERT_NE(d, nullptr);
                         d->comboBox_datatype->setCurrentText(QStringLiteral("int"));
                         d->comboBox_numcond1->setCurrentText(QStringLiteral(">"));
                         QTest::keyClicks(d->lineEdit_numcond1, QStringLiteral("500"));
                         d->lineEdit_replace->clear();
                         QTest::keyClicks(d->lineEdit_replace, QStringLiteral("-7"));
                         longStepRequest = d->getparm();
                         clickOk(d);
                     },
                     [](VlmArray &s) {
                         ASSERT_TRUE(longStepRequest);
                         ASSERT_TRUE(s.seekandswap(*longStepRequest));
                     }},
        LongStepCase{"olsFit", "actionolsfit", "olsProgress",
                     [](qint64 rows) {
                         std::vector<double> x(static_cast<size_t>(rows)), y(static_cast<size_t>(rows));
                         for (qint64 i = 0; i < rows; ++i) {
                             x[size_t(i)] = double(i % 977);
                             y[size_t(i)] = 0.5 * x[size_t(i)] + std::sin(double(i));
                         }
                         std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
                         columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::move(x)));
                         columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::move(y)));
                         return VlmArray(frame::DataFrame::fromColumns(columns));
                     },
                     [](QWidget *dialog) {
                         auto *d = qobject_cast<OLSdailog *>(dialog);
                         ASSERT_NE(d, nullptr);
                         d->combox_x->setCurrentIndex(0);
                         d->combox_y->setCurrentIndex(1);
                         QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                     },
                     [](VlmArray &s) { ASSERT_TRUE(s.olsfit({QStringLiteral("A"), QStringLiteral("B")}).ok); }},
        // Both columns selected (the window reads the selection once the dialog has
        // closed), rescaled by "Min-Max" over all their values.
        LongStepCase{"normalisation", "actionstandard", "normProgress",
                     [](qint64 rows) {
                         std::vector<double> x(static_cast<size_t>(rows)), y(static_cast<size_t>(rows));
                         for (qint64 i = 0; i < rows; ++i) {
                             x[size_t(i)] = double(i % 977);
                             y[size_t(i)] = std::sin(double(i));
                         }
                         std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
                         columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::move(x)));
                         columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::move(y)));
                         return VlmArray(frame::DataFrame::fromColumns(columns));
                     },
                     [](QWidget *dialog) {
                         auto *d = qobject_cast<DataNorm *>(dialog);
                         ASSERT_NE(d, nullptr);
                         auto *panel = qobject_cast<VlmTablePanel *>(d->parentWidget());
                         ASSERT_NE(panel, nullptr);
                         panel->htview->selectAll();
                         d->comboBox->setCurrentIndex(1);
                         QTest::mouseClick(d->radioButton, Qt::LeftButton);
                         QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                     },
                     [](VlmArray &s) {
                         const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
                         ASSERT_TRUE(s.replacedata(ab, standnorm(s.data().select({frame::Scalar("A"), frame::Scalar("B")}), QStringLiteral("Min-Max"), QStringLiteral("all"))).ok);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

// A step of a long sheet run by `run` shows the progress dialog `progress` (when `large`)
// at its first run and at its redo and gives the sheet `want`; undo gives `before` back;
// Cancel and Escape, at once or on redo, leave the sheet and the undo steps as they were.
void expectStepUnderProgressDialog(EditWindow &e, const QString &progress, const std::function<void()> &run,
                                   const QString &before, const QString &want, bool large, qint64 size)
{
    test::ShowSpy first(progress);
    qApp->installEventFilter(&first);
    run();
    qApp->removeEventFilter(&first);
    EXPECT_EQ(first.shown, large) << size;
    EXPECT_TRUE(sheetText(e.sheet()) == want) << size;
    ASSERT_EQ(e->undoStack->count(), 1);
    e->undoStack->undo();
    EXPECT_TRUE(sheetText(e.sheet()) == before);
    test::ShowSpy again(progress);
    qApp->installEventFilter(&again);
    e->undoStack->redo();
    qApp->removeEventFilter(&again);
    EXPECT_EQ(again.shown, large) << size;
    EXPECT_TRUE(sheetText(e.sheet()) == want);
    if (!large) return;

    const std::function<void(QProgressDialog *)> cancels[] = {
        [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
        [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    const auto cancelNext = [&](const std::function<void(QProgressDialog *)> &cancel) {
        whenModal([&](QWidget *dialog) {
            auto *d = qobject_cast<QProgressDialog *>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), progress);
            cancel(d);
        });
    };
    e->undoStack->undo();
    for (const auto &cancel : cancels) {
        // Cancelled at once, the step leaves no undo step; the undone one is still there.
        cancelNext(cancel);
        run();
        QApplication::processEvents();
        EXPECT_TRUE(sheetText(e.sheet()) == before);
        EXPECT_EQ(e->undoStack->count(), 1);
        EXPECT_EQ(e->undoStack->index(), 0);
        // Cancelled on redo, it stays to redo.
        cancelNext(cancel);
        e->undoStack->redo();
        QApplication::processEvents();
        EXPECT_TRUE(sheetText(e.sheet()) == before);
        EXPECT_EQ(e->undoStack->count(), 1);
        EXPECT_EQ(e->undoStack->index(), 0);
    }
    e->undoStack->redo();
    EXPECT_TRUE(sheetText(e.sheet()) == want);
    EXPECT_TRUE(e.dialogs->warnings.empty());
}

// Steps without a dialog of their own, sorting a sheet and splitting a column of 2^20
// rows or more, run under a progress dialog, their first run and their redos alike (a
// sort by 10^7 texts held the window for 4.5 s, a split of them at a pattern for 6 s);
// the sheet is the one the sheet's own step gives, Cancel and Escape leave the sheet and
// the undo steps as they were, and a short sheet shows no dialog. Column A holds texts
// "k<i % 1000>-<i % 7>", column B numbers.
struct QuietStepCase {
    const char *name;
    const char *progress;
    std::function<void(EditWindow &)> run;      // selects and triggers the step
    std::function<void(VlmArray &)> expect;     // the step on a copy of the sheet
};

class QuietLongStep : public ::testing::TestWithParam<QuietStepCase> {};

TEST_P(QuietLongStep, RunsUnderAProgressDialogThatCancels)
{
    const QuietStepCase &c = GetParam();
    const QString progress = QString::fromLatin1(c.progress);
    for (const qint64 rows : {qint64(1) << 20, qint64(1000)}) {
        const bool large = rows >= (qint64(1) << 20);
        QStringList texts;
        std::vector<double> numbers;
        texts.reserve(rows);
        for (qint64 i = 0; i < rows; ++i) {
            texts << QStringLiteral("k%1-%2").arg((i * 7919) % 1000).arg(i % 7);
            numbers.push_back(double(i));
        }
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(texts));
        columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::move(numbers)));
        EditWindow e(bookWith(VlmArray(frame::DataFrame::fromColumns(columns))));
        VlmArray expected = e.sheet().deepcopy();
        c.expect(expected);
        const QString before = sheetText(e.sheet()), want = sheetText(expected);

        expectStepUnderProgressDialog(e, progress, [&] { c.run(e); }, before, want, large, rows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QuietLongStep,
    ::testing::Values(
        QuietStepCase{"sortByText", "sortProgress",
                      [](EditWindow &e) {
                          e->htview->selectColumn(0);
                          e.trigger("actionDescending");
                      },
                      [](VlmArray &s) { ASSERT_TRUE(s.sort(QStringList{QStringLiteral("A")}, false).ok); }},
        QuietStepCase{"splitAtAPattern", "splitProgress",
                      [](EditWindow &e) {
                          e->htview->selectColumn(0);
                          e.dialogs->texts.push_back(QStringLiteral("[-]"));
                          e.trigger("actionSplitCol");
                      },
                      [](VlmArray &s) { ASSERT_TRUE(s.splitcolumn(0, QStringLiteral("[-]")).ok); }}),
    [](const auto &info) { return std::string(info.param.name); });

// A transpose of a sheet of 2^20 cells or more runs under a progress dialog, its first
// run and its redos alike (10^6 rows of 4 columns held the window for up to 2.7 s): the
// sheet is the one the sheet's own transpose gives, undo brings the sheet back, Cancel
// and Escape leave the sheet and the undo steps as they were, and a short sheet shows no
// dialog.
TEST(TableEdits, LongTransposeRunsUnderAProgressDialogThatCancels)
{
    for (const int side : {1 << 10, 10}) {
        const bool large = qint64(side) * side >= (qint64(1) << 20);
        EditWindow e(bookWith(test::numberSheet(side, side)));
        VlmArray expected = e.sheet().deepcopy();
        ASSERT_TRUE(expected.transcope().ok);
        const QString before = sheetText(e.sheet()), want = sheetText(expected);
        const QString progress = QStringLiteral("transposeProgress");

        expectStepUnderProgressDialog(e, progress, [&] { e.trigger("actiontranscope"); }, before, want, large, side);
    }
}

// A copy of a sheet of 2^20 cells or more is made on a worker under a progress dialog,
// its first run and its redos alike (10^7 rows of 8 columns held the window for 0.7 s):
// the copy holds the source's cells in columns of its own, undo takes it away, Cancel
// and Escape add no sheet and leave the undo steps as they were, and a short sheet
// shows no dialog.
TEST(TableEdits, LongSheetCopyRunsUnderAProgressDialogThatCancels)
{
    for (const qint64 rows : {qint64(1) << 18, qint64(1000)}) {
        const bool large = rows * 4 >= (qint64(1) << 20);
        EditWindow e(bookWith(test::numberSheet(rows, 4)));
        VlmTbModel &book = *e.w.book;
        const QStringList sheetsBefore = book.datalist();
        const QString source = sheetsBefore.front();
        const QString before = sheetText(book.at(source));
        const auto copied = [&](const char *after) {
            ASSERT_EQ(book.datalist().size(), sheetsBefore.size() + 1) << after;
            const VlmArray &copy = book.at(book.datalist().back());
            EXPECT_TRUE(sheetText(copy) == before) << after;
            EXPECT_TRUE(sheetText(book.at(source)) == before) << after;
            EXPECT_NE(copy.data().columnAt(0).get(), book.at(source).data().columnAt(0).get()) << after;
        };
        const auto none = [&](const char *after) {
            EXPECT_EQ(book.datalist(), sheetsBefore) << after;
            EXPECT_TRUE(sheetText(book.at(source)) == before) << after;
        };
        const auto spied = [&](const std::function<void()> &step) {
            test::ShowSpy spy(QStringLiteral("copyProgress"));
            qApp->installEventFilter(&spy);
            step();
            qApp->removeEventFilter(&spy);
            return spy.shown;
        };
        EXPECT_EQ(spied([&] { e.trigger("actioncopysheet"); }), large) << rows;
        ASSERT_EQ(e->undoStack->count(), 1);
        copied("first run");
        e->undoStack->undo();
        none("undo");
        EXPECT_EQ(spied([&] { e->undoStack->redo(); }), large) << rows;
        copied("redo");
        if (!large) continue;

        e->undoStack->undo();
        const std::function<void(QProgressDialog *)> cancels[] = {
            [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
            [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        };
        for (const auto &cancel : cancels) {
            const auto cancelNext = [&] {
                test::whenModal([&](QWidget *dialog) {
                    auto *d = qobject_cast<QProgressDialog *>(dialog);
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->objectName(), QStringLiteral("copyProgress"));
                    cancel(d);
                });
            };
            cancelNext();
            e.trigger("actioncopysheet");
            QApplication::processEvents();
            none("cancelled first run");
            EXPECT_EQ(e->undoStack->count(), 1);
            EXPECT_EQ(e->undoStack->index(), 0);
            cancelNext();
            e->undoStack->redo();
            QApplication::processEvents();
            none("cancelled redo");
            EXPECT_EQ(e->undoStack->count(), 1);
            EXPECT_EQ(e->undoStack->index(), 0);
        }
        e->undoStack->redo();
        copied("redo after the cancels");
        EXPECT_TRUE(e.dialogs->warnings.empty());
    }
}

// A long clipboard text (2^23 characters or more) is read and pasted on a worker under a
// progress dialog (10^7 rows held the window for 3 s); the sheet is the one the sheet's
// own paste of the block gives, Cancel and Escape leave the sheet and the undo steps as
// they were, and a short text shows no dialog. Pasted at the second column: floats into
// float64 column B, integers into column C, a block one row longer than the sheet.
TEST(TableEdits, LongPasteRunsUnderAProgressDialogThatCancels)
{
    for (const qint64 rows : {qint64(700000), qint64(1000)}) {
        QString text;
        for (qint64 r = 0; r <= rows; ++r) text += QString::number(double(r) + 0.5, 'f', 1) + u'\t' + QString::number(r) + u'\n';
        const bool large = text.size() >= (qsizetype(1) << 23);
        ASSERT_EQ(large, rows > 1000);
        EditWindow e(bookWith(test::numberSheet(rows, 3)));
        VlmArray expected = e.sheet().deepcopy();
        {
            std::vector<double> b;
            std::vector<std::int64_t> c;
            for (qint64 r = 0; r <= rows; ++r) {
                b.push_back(double(r) + 0.5);
                c.push_back(r);
            }
            std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
            cols.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::move(b)));
            cols.emplace_back(frame::Scalar("C"), frame::ColumnInput(frame::Column::int64(std::move(c))));
            ASSERT_TRUE(expected.pastedata(frame::DataFrame::fromColumns(cols, frame::Index::range(0, rows + 1)), true).ok);
        }
        std::vector<frame::ColumnPtr> before;
        for (qint64 j = 0; j < 3; ++j) before.push_back(e.sheet().data().columnAt(j));
        const QStringList typesBefore = e.sheet().dtypes();
        const auto paste = [&] {
            QApplication::clipboard()->setText(text);
            e.selectCells({{0, 1}});
            e.trigger("actionPastedata");
        };
        const auto same = [&](const VlmArray &want) {
            ASSERT_EQ(e.sheet().data().rows(), want.data().rows());
            for (qint64 j = 0; j < 3; ++j) EXPECT_TRUE(e.sheet().data().columnAt(j)->equals(*want.data().columnAt(j))) << j;
            EXPECT_EQ(e.sheet().dtypes(), want.dtypes());
        };
        test::ShowSpy spy(QStringLiteral("pasteProgress"));
        qApp->installEventFilter(&spy);
        paste();
        qApp->removeEventFilter(&spy);
        EXPECT_EQ(spy.shown, large) << rows;
        ASSERT_EQ(e->undoStack->count(), 1) << rows;
        same(expected);
        e->undoStack->undo();
        for (qint64 j = 0; j < 3; ++j) EXPECT_EQ(e.sheet().data().columnAt(j), before[size_t(j)]) << j;
        EXPECT_EQ(e.sheet().data().rows(), rows);
        // A redo pastes again, a long block on a worker under the dialog as at first (it
        // pasted on the window's thread, the window frozen without a word).
        test::ShowSpy again(QStringLiteral("pasteProgress"));
        qApp->installEventFilter(&again);
        e->undoStack->redo();
        qApp->removeEventFilter(&again);
        EXPECT_EQ(again.shown, large) << rows;
        same(expected);
        if (!large) continue;

        e->undoStack->undo();
        const std::function<void(QProgressDialog *)> cancels[] = {
            [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
            [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        };
        for (const auto &cancel : cancels) {
            test::whenModal([&](QWidget *progress) {
                auto *d = qobject_cast<QProgressDialog *>(progress);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), QStringLiteral("pasteProgress"));
                cancel(d);
            });
            paste();
            for (qint64 j = 0; j < 3; ++j) EXPECT_EQ(e.sheet().data().columnAt(j), before[size_t(j)]) << j;
            EXPECT_EQ(e.sheet().dtypes(), typesBefore);
            // The undone step is still there to redo: the cancelled one took nothing away.
            EXPECT_EQ(e->undoStack->count(), 1);
            EXPECT_EQ(e->undoStack->index(), 0);
        }
        // A cancelled redo changes nothing and leaves the step to redo.
        for (const auto &cancel : cancels) {
            test::whenModal([&](QWidget *progress) {
                auto *d = qobject_cast<QProgressDialog *>(progress);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), QStringLiteral("pasteProgress"));
                cancel(d);
            });
            e->undoStack->redo();
            QApplication::processEvents();
            for (qint64 j = 0; j < 3; ++j) EXPECT_EQ(e.sheet().data().columnAt(j), before[size_t(j)]) << j;
            EXPECT_EQ(e.sheet().dtypes(), typesBefore);
            EXPECT_EQ(e->undoStack->count(), 1);
            EXPECT_EQ(e->undoStack->index(), 0);
        }
        e->undoStack->redo();
        same(expected);
    }
}

// The condition boxes show their items translated in the Chinese interface ("正则表达式"
// for "regex"); the request names the condition as the sheet operation knows it, so each
// condition replaces what it replaces in English.
struct ConditionCase {
    const char *name;   // the condition's name in the request
    int index;          // its place in the box
    bool numeric;
    const char *value;  // a value with which the condition finds something in textSheet
};

void PrintTo(const ConditionCase &c, std::ostream *os) { *os << c.name << (c.numeric ? " (number)" : " (text)"); }

std::string conditionCaseName(const ::testing::TestParamInfo<ConditionCase> &info)
{
    static const char *const texts[] = {"regex", "equal", "leadingMatch", "startwith", "notStartwith",
                                        "endwith", "notEndwith", "contain", "notContain"};
    static const char *const numbers[] = {"eq", "ne", "gt", "ge", "lt", "le"};
    const ConditionCase &c = info.param;
    return std::string(c.numeric ? "number_" : "text_") + (c.numeric ? numbers : texts)[c.index];
}

class FindReplaceInChinese : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(FindReplaceInChinese, RequestNamesTheConditionAsTheSheetKnowsIt)
{
    const ConditionCase c = GetParam();
    const test::ChineseInterface chinese;
    EditWindow e(bookWith(textSheet()));
    const QString before = sheetText(e.sheet());
    // A second condition joined by "or" for the conditions that make a mask of each column.
    const bool second = c.numeric || c.index >= 3;
    std::optional<Record> request;
    onDialog([&](SeekAndSwapDialog *d) {
        const QString value = QString::fromUtf8(c.value);
        if (c.numeric) {
            d->comboBox_datatype->setCurrentIndex(2);
            d->comboBox_numcond1->setCurrentIndex(c.index);
            QTest::keyClicks(d->lineEdit_numcond1, value);
            QTest::mouseClick(d->radioButton_numor, Qt::LeftButton);
            d->comboBox_numcond2->setCurrentIndex(c.index);
            QTest::keyClicks(d->lineEdit_numcond2, value);
        } else {
            d->comboBox_strcond1->setCurrentIndex(c.index);
            QTest::keyClicks(d->lineEdit_strcond1, value);
            if (second) {
                QTest::mouseClick(d->radioButton_stror, Qt::LeftButton);
                d->comboBox_strcond2->setCurrentIndex(c.index);
                QTest::keyClicks(d->lineEdit_strcond2, value);
            }
        }
        d->lineEdit_replace->clear();
        QTest::keyClicks(d->lineEdit_replace, QStringLiteral("7"));
        request = d->getparm();
        clickOk(d);
    });
    e.trigger("actionfindreplace");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value(QStringLiteral("cond1")).toRecord().value(QStringLiteral("cond")).asString(), QString::fromUtf8(c.name));
    if (second) {
        EXPECT_EQ(request->value(QStringLiteral("cond2")).toRecord().value(QStringLiteral("cond")).asString(), QString::fromUtf8(c.name));
    }
    VlmArray expected = bookWith(textSheet())->viewdf().deepcopy();
    ASSERT_TRUE(expected.seekandswap(*request));
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
    EXPECT_NE(sheetText(e.sheet()), before);
    EXPECT_EQ(e->undoStack->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, FindReplaceInChinese,
    ::testing::Values(ConditionCase{"regex", 0, false, "b"}, ConditionCase{"=", 1, false, "ad"},
                      ConditionCase{"!=", 2, false, "a"}, ConditionCase{"startwith", 3, false, "a"},
                      ConditionCase{"not startwith", 4, false, "a"}, ConditionCase{"endwith", 5, false, "d"},
                      ConditionCase{"not endwith", 6, false, "b"}, ConditionCase{"contain", 7, false, "B"},
                      ConditionCase{"not contain", 8, false, "d"}, ConditionCase{"=", 0, true, "11"},
                      ConditionCase{"!=", 1, true, "11"}, ConditionCase{">", 2, true, "11"},
                      ConditionCase{">=", 3, true, "11"}, ConditionCase{"<", 4, true, "11"},
                      ConditionCase{"<=", 5, true, "11"}),
    conditionCaseName);

TEST(TableEdits, FindReplaceRefusesAWrongValueAndStaysOpen)
{
    EditWindow e(bookWith(textSheet()));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));   // the dialog still reads a point
    const QString before = sheetText(e.sheet());
    bool stayedOpen = false;
    onDialog([&](SeekAndSwapDialog *d) {
        d->comboBox_datatype->setCurrentText(QStringLiteral("float"));
        QTest::keyClicks(d->lineEdit_numcond1, QStringLiteral("11"));
        d->lineEdit_replace->setText(QStringLiteral("-"));   // a lone sign is no number
        clickOk(d);
        stayedOpen = d->isVisible() && e.dialogs->warnings.size() == 1;
        d->lineEdit_replace->setText(QStringLiteral("2.5"));
        clickOk(d);
    });
    e.trigger("actionfindreplace");
    QLocale::setDefault(saved);
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(sheetText(e.sheet()), before);
    EXPECT_EQ(e.sheet().data().iat(1, 1).toDouble(), 2.5);
    EXPECT_EQ(e->undoStack->count(), 1);
}

// No column of the chosen type, or none ticked of a custom range: OK closes the dialog,
// the warning follows (Yes or No alike) and nothing is replaced.
TEST(TableEdits, FindReplaceWithoutAColumnToSearchWarnsOnceClosedAndChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void(SeekAndSwapDialog *)> fill;
        QMessageBox::StandardButton answer;
    };
    const Case cases[] = {
        {"no int column", [](SeekAndSwapDialog *d) { d->comboBox_datatype->setCurrentText(QStringLiteral("int")); },
         QMessageBox::Yes},
        {"nothing ticked", [](SeekAndSwapDialog *d) { d->comboBox_range->setCurrentIndex(1); }, QMessageBox::No},
        // Only a column of another type ticked; the number fields are not looked at.
        {"other type ticked",
         [](SeekAndSwapDialog *d) {
             d->comboBox_range->setCurrentIndex(1);
             d->comboBox_cols->setChecked(QStringLiteral("B"), true);
             d->lineEdit_replace->setText(QStringLiteral("-"));
         },
         QMessageBox::Yes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow e(bookWith(textSheet()));
        const QString before = sheetText(e.sheet());
        QString seen;
        bool closed = false;
        onDialog([&](SeekAndSwapDialog *d) {
            c.fill(d);
            QTimer *answer = new QTimer;
            QObject::connect(answer, &QTimer::timeout, [answer, &seen, &closed, d, &c] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box) return;
                answer->stop();
                answer->deleteLater();
                closed = !d->isVisible();
                QStringList buttons;
                for (QAbstractButton *b : box->buttons()) buttons << QString::number(int(box->standardButton(b)));
                buttons.sort();
                seen = box->windowTitle() + QStringLiteral(": ") + box->text() + QStringLiteral(" | ") + buttons.join(u',');
                box->button(c.answer)->click();
            });
            answer->start(5);
            clickOk(d);
        });
        e.trigger("actionfindreplace");
        QStringList yesNo{QString::number(int(QMessageBox::Yes)), QString::number(int(QMessageBox::No))};
        yesNo.sort();
        EXPECT_EQ(seen, QString::fromUtf8("Warning: no meets columns！ | ") + yesNo.join(u','));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(e.dialogs->warnings.empty());
        EXPECT_EQ(sheetText(e.sheet()), before);
        EXPECT_EQ(e->undoStack->count(), 0);
    }
}

TEST(TableEdits, FindReplaceCancelledOrOnTickedColumnsOnly)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    const QString before = sheetText(e.sheet());
    onDialog([](SeekAndSwapDialog *d) { d->reject(); });
    e.trigger("actionfindreplace");
    EXPECT_EQ(sheetText(e.sheet()), before);
    EXPECT_EQ(e->undoStack->count(), 0);

    onDialog([](SeekAndSwapDialog *d) {
        EXPECT_FALSE(d->comboBox_cols->isEnabled());
        d->comboBox_range->setCurrentIndex(1);
        EXPECT_TRUE(d->comboBox_cols->isEnabled());
        d->comboBox_cols->setChecked(QStringLiteral("C"), true);
        d->comboBox_datatype->setCurrentText(QStringLiteral("float"));
        d->comboBox_numcond1->setCurrentText(QStringLiteral(">="));
        QTest::keyClicks(d->lineEdit_numcond1, QStringLiteral("0"));
        clickOk(d);
    });
    e.trigger("actionfindreplace");
    for (qint64 r = 0; r < 3; ++r) {
        EXPECT_EQ(e.sheet().data().iat(r, 0).toDouble(), double(r * 10)) << r;
        EXPECT_EQ(e.sheet().data().iat(r, 2).toDouble(), 0.0) << r;
    }
}


// ---- auto fill --------------------------------------------------------------------------

// Runs `fill` on the auto-fill dialog once it is shown, then accepts it.
void onFillDialog(std::function<void(DataPad *)> fill)
{
    QTimer::singleShot(0, [fill] {
        auto *d = qobject_cast<DataPad *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr) << "the auto-fill dialog is not shown";
        fill(d);
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

std::vector<double> columnValues(const VlmArray &sheet, int col)
{
    std::vector<double> out;
    for (qint64 r = 0; r < sheet.rowcount(); ++r) out.push_back(sheet.data().iat(r, col).toDouble());
    return out;
}

// The forms whose button box is 25 pixels high: under every theme their OK and Cancel
// are drawn whole inside it (the themes' buttons were 28 pixels high, so their lower
// edge was cut off).
TEST(TableEdits, ButtonsOfTheLowButtonBoxesAreDrawnWholeUnderEveryTheme)
{
    const QString before = vlmtheme().style;
    for (const ThemeEntry &entry : stylelist()) {
        SCOPED_TRACE(entry.name.toStdString());
        vlmtheme().style = entry.name;
        qApp->setStyleSheet(vlmtheme().readstyle());
        DataPad fill;
        RenameFields rename;
        SeekAndSwapDialog swap(nullptr, {QStringLiteral("A")}, {QStringLiteral("float64")});
        MergeTable merge(nullptr, {QStringLiteral("left"), QStringLiteral("right")},
                         {{QStringLiteral("left"), {{QStringLiteral("A")}, {QStringLiteral("t")}}},
                          {QStringLiteral("right"), {{QStringLiteral("A")}, {QStringLiteral("t")}}}});
        for (QDialog *dialog : std::initializer_list<QDialog *>{&fill, &rename, &swap, &merge}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->minimumHeight(), 25);
            for (QAbstractButton *button : box->buttons()) {
                EXPECT_TRUE(box->rect().contains(button->geometry())) << button->text().toStdString();
                EXPECT_GE(button->height(), button->sizeHint().height()) << button->text().toStdString();
            }
            dialog->hide();
        }
    }
    vlmtheme().style = before;
    qApp->setStyleSheet(QString());
}

TEST(TableEdits, AutoFillWritesTheSeriesIntoTheSelectedColumnsWithUndo)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 4));
    const QString before = sheetText(e.sheet());
    e->htview->selectionModel()->select(e->htview->htmodel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    e->htview->selectionModel()->select(e->htview->htmodel->index(0, 2), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    onFillDialog([](DataPad *d) {
        d->fillstart->setValue(1);
        d->fillstep->setValue(0.5);
    });
    e.trigger("actionAutoFill");
    const std::vector<double> series{1, 1.5, 2, 2.5};
    EXPECT_EQ(columnValues(e.sheet(), 0), series);
    EXPECT_EQ(columnValues(e.sheet(), 2), series);
    EXPECT_EQ(columnValues(e.sheet(), 1), (std::vector<double>{1, 11, 21, 31}));
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
}

TEST(TableEdits, RandomAutoFillRedoWritesTheSameNumbers)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 50));
    e->htview->selectColumn(1);
    onFillDialog([](DataPad *d) { d->radioButton_rand->setChecked(true); });
    e.trigger("actionAutoFill");
    const std::vector<double> drawn = columnValues(e.sheet(), 1);
    EXPECT_NE(drawn[2], 21.0);
    e->undoStack->undo();
    EXPECT_EQ(e.sheet().data().iat(2, 1).toDouble(), 21.0);
    e->undoStack->redo();
    EXPECT_EQ(columnValues(e.sheet(), 1), drawn);
}

// Random draws of many cells (drawn in ranges side by side): standard normal over all,
// and no range repeats another's numbers, in the fill dialog's block and in the columns
// of a new sheet.
TEST(TableEdits, RandomDrawsOfManyCellsAreStandardNormalAndUnrepeated)
{
    auto expectDraws = [](const std::vector<double> &v) {
        double sum = 0, sq = 0;
        for (double x : v) {
            sum += x;
            sq += x * x;
        }
        const double n = double(v.size()), mean = sum / n;
        EXPECT_NEAR(mean, 0.0, 0.01);
        EXPECT_NEAR(std::sqrt(sq / n - mean * mean), 1.0, 0.01);
        // Each stretch of 4096 draws begins with its own numbers.
        std::set<std::vector<double>> heads;
        for (size_t b = 0; b + 8 <= v.size(); b += 4096) heads.insert(std::vector<double>(v.begin() + b, v.begin() + b + 8));
        EXPECT_EQ(heads.size(), (v.size() + 4095) / 4096);
    };
    const qint64 rows = 400'000;
    const frame::NDArray block = DataPad::fillblock(DataPad::Mode::Random, 0, 1, rows, 3);
    ASSERT_EQ(block.shape(), (std::vector<std::int64_t>{rows, 3}));
    std::vector<double> all(size_t(rows * 3));
    for (qint64 r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c) all[size_t(c * rows + r)] = block.at(r, c).toDouble();
    expectDraws(all);

    SynthesizeData dialog;
    dialog.spinBox_rows->setValue(int(rows));
    dialog.spinBox_cols->setValue(2);
    const GenerateParm parm = dialog.result();
    ASSERT_TRUE(parm.data);
    ASSERT_EQ(parm.data->cols(), 2);
    std::vector<double> both;
    for (int c = 0; c < 2; ++c) {
        const std::vector<double> col = parm.data->columnAt(c)->f64().toVector();
        ASSERT_EQ(qint64(col.size()), rows);
        both.insert(both.end(), col.begin(), col.end());
    }
    expectDraws(both);
}

struct FillCase {
    DataPad::Mode mode;
    double start, step;
    qint64 size;
    std::vector<double> series;
};

class FillBlock : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillBlock, EveryColumnHoldsTheSeries)
{
    const FillCase &c = GetParam();
    const frame::NDArray block = DataPad::fillblock(c.mode, c.start, c.step, c.size, 2);
    ASSERT_EQ(block.shape(), (std::vector<std::int64_t>{c.size, 2}));
    for (qint64 r = 0; r < c.size; ++r)
        for (int col = 0; col < 2; ++col) {
            const double v = block.at(r, col).toDouble(), want = c.series[size_t(r)];
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(v)) << r;
            } else {
                EXPECT_NEAR(v, want, 1e-9 * std::max(1.0, std::abs(want))) << r;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Series, FillBlock,
                         ::testing::Values(FillCase{DataPad::Mode::Line, 0, 1, 5, {0, 1, 2, 3, 4}},
                                           FillCase{DataPad::Mode::Line, 3, -1, 4, {3, 2, 1, 0}},
                                           FillCase{DataPad::Mode::Line, 2, 0.5, 1, {2}},
                                           FillCase{DataPad::Mode::Line, 2, 0.5, 0, {}},
                                           FillCase{DataPad::Mode::Log, 0, 10, 5, {1, std::pow(10, 1.25), std::pow(10, 2.5), std::pow(10, 3.75), 1e5}},
                                           FillCase{DataPad::Mode::Log, 1, 2, 4, {2, 4, 8, 16}},
                                           FillCase{DataPad::Mode::Log, 0, -2, 3, {1, NAN, -8}}));


// ---- column rename ----------------------------------------------------------------------

QStringList headerNames(const VlmArray &sheet)
{
    QStringList out;
    for (qint64 c = 0; c < sheet.colcount(); ++c) out << sheet.htinfo().iat(0, c).str();
    return out;
}

TEST(TableEdits, RenameFieldsNamesEveryColumnWithUndo)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    const QString before = sheetText(e.sheet());
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<RenameFields *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->lineEdit_prefix->clear();
        QTest::keyClicks(d->lineEdit_prefix, QStringLiteral("1 I-d"));   // a digit first, a space and a hyphen are refused
        QTest::keyClicks(d->lineEdit_suffix, QStringLiteral("nA"));
        QTest::mouseClick(d->radioButton_2, Qt::LeftButton);
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionrenamefields");
    VlmArray expected = numberSheet(3, 3);
    expected.renamefields(QStringLiteral("letter"), QStringLiteral("Id"), QStringLiteral("nA"));
    EXPECT_EQ(headerNames(e.sheet()), headerNames(expected));
    EXPECT_NE(sheetText(e.sheet()), before);
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(headerNames(e.sheet()), headerNames(expected));
}

// The prefix the dialog opens with is one its field takes in every language: Backspace
// shortens it, a key extends it, and the columns are named by identifiers.
TEST(TableEdits, RenameDialogOpensOnAPrefixItsFieldTakesInChinese)
{
    const test::ChineseInterface chinese;
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    QString opened, edited;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<RenameFields *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        opened = d->lineEdit_prefix->text();
        d->lineEdit_prefix->setFocus();
        d->lineEdit_prefix->end(false);
        QTest::keyClick(d->lineEdit_prefix, Qt::Key_Backspace);
        QTest::keyClicks(d->lineEdit_prefix, QStringLiteral("x"));
        edited = d->lineEdit_prefix->text();
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionrenamefields");
    EXPECT_EQ(opened, QStringLiteral("newCol"));
    EXPECT_EQ(edited, QStringLiteral("newCox"));
    EXPECT_EQ(headerNames(e.sheet()), (QStringList{"newCox_1", "newCox_2", "newCox_3"}));
}


// ---- normalisation ----------------------------------------------------------------------

struct NormCase {
    const char *method, *scope;
    std::vector<double> a, b;   // the two columns 1, 2, 3, NaN and 0, 10, 20, 30 afterwards
};

class Normalise : public ::testing::TestWithParam<NormCase> {};

TEST_P(Normalise, RescalesTheColumns)
{
    const NormCase &c = GetParam();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1, 2, 3, NAN}));
    columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{0, 10, 20, 30}));
    const frame::NDArray r = standnorm(frame::DataFrame::fromColumns(columns), QString::fromLatin1(c.method), QString::fromLatin1(c.scope));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const double want = (col == 0 ? c.a : c.b)[size_t(row)], got = r.at(row, col).toDouble();
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << row << "," << col;
            } else {
                EXPECT_NEAR(got, want, 1e-12) << row << "," << col;
            }
        }
}

const double kSd = std::sqrt(500.0 / 3.0);   // sample deviation of 0, 10, 20, 30
INSTANTIATE_TEST_SUITE_P(
    Methods, Normalise,
    ::testing::Values(NormCase{"Z-Score", "col", {-1, 0, 1, NAN}, {-15 / kSd, -5 / kSd, 5 / kSd, 15 / kSd}},
                      NormCase{"Min-Max", "col", {0, 0.5, 1, NAN}, {0, 1.0 / 3, 2.0 / 3, 1}},
                      NormCase{"Min-Max", "all", {NAN, NAN, NAN, NAN}, {NAN, NAN, NAN, NAN}},
                      NormCase{"Sigmoid", "all", {1 / (1 + std::exp(-1.0)), 1 / (1 + std::exp(-2.0)), 1 / (1 + std::exp(-3.0)), NAN},
                               {0.5, 1 / (1 + std::exp(-10.0)), 1 / (1 + std::exp(-20.0)), 1 / (1 + std::exp(-30.0))}}),
    [](const auto &info) {
        std::string name = std::string(info.param.method) + info.param.scope;
        std::erase(name, '-');
        return name;
    });

// Truth values are rescaled as 1 and 0 (pandas 1.5: (P - P.mean()) / P.std() and the
// Min-Max over all values of True, False, True beside 2.0, 4.0, 0.0).
TEST(TableEdits, NormalizationTakesTruthValuesAsNumbers)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(frame::Column::boolean({1, 0, 1})));
    columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{2, 4, 0}));
    const frame::DataFrame values = frame::DataFrame::fromColumns(columns);
    struct Case {
        const char *method, *scope;
        std::vector<double> a;
    };
    const Case cases[] = {
        {"Z-Score", "col", {0.5773502691896258, -1.1547005383792515, 0.5773502691896258}},
        {"Min-Max", "all", {0.25, 0.0, 0.25}},
        {"Sigmoid", "col", {1 / (1 + std::exp(-1.0)), 0.5, 1 / (1 + std::exp(-1.0))}},
    };
    for (const Case &c : cases) {
        const frame::NDArray r = standnorm(values, QString::fromLatin1(c.method), QString::fromLatin1(c.scope));
        for (int row = 0; row < 3; ++row) EXPECT_NEAR(r.at(row, 0).toDouble(), c.a[size_t(row)], 1e-12) << c.method << row;
    }
}

// An object column of numbers, a truth value among them (a float column with a gap once
// whole numbers were pasted into it), is rescaled as pandas' arithmetic rescales it
// ((P - P.mean()) / P.std() on pandas 1.5), where it was refused as holding no numbers.
TEST(TableEdits, NormalizationTakesAnObjectColumnOfNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const frame::DataFrame values = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(frame::Column::object({frame::Scalar(std::int64_t(7)), frame::Scalar(nan), frame::Scalar(4.5), frame::Scalar(true)}))}});
    struct Case {
        const char *method;
        std::vector<double> a;
    };
    const Case cases[] = {
        {"Z-Score", {0.9401021481358626, nan, 0.1106002527218661, -1.050702400857729}},
        {"Min-Max", {1.0, nan, 0.5833333333333334, 0.0}},
    };
    for (const Case &c : cases) {
        const frame::NDArray r = standnorm(values, QString::fromLatin1(c.method), QStringLiteral("col"));
        for (int row = 0; row < 4; ++row) {
            if (std::isnan(c.a[size_t(row)])) EXPECT_TRUE(std::isnan(r.at(row, 0).toDouble())) << c.method << row;
            else EXPECT_NEAR(r.at(row, 0).toDouble(), c.a[size_t(row)], 1e-12) << c.method << row;
        }
    }
    // Texts are still no numbers.
    const frame::DataFrame texts = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(frame::Column::object({frame::Scalar(std::int64_t(7)), frame::Scalar(QStringLiteral("x"))}))}});
    EXPECT_THROW(standnorm(texts, QStringLiteral("Z-Score"), QStringLiteral("col")), TypeError);
}

TEST(TableEdits, NormalizationThroughTheDialogWithUndoAndRedo)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<std::int64_t>{0, 5, 10}));
    columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 2, 3}));
    EditWindow e(bookWith(VlmArray(frame::DataFrame::fromColumns(columns))));
    const QString before = sheetText(e.sheet());
    e->htview->selectColumn(0);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<DataNorm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->comboBox->setCurrentIndex(1);   // Min-Max, per column
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionstandard");
    EXPECT_EQ(columnValues(e.sheet(), 0), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(e.sheet().htinfo().iat(3, 0).str(), e.sheet().data().columnAt(0)->dtypeName());   // the header says the new type
    EXPECT_EQ(columnValues(e.sheet(), 1), (std::vector<double>{1, 2, 3}));
    const QString after = sheetText(e.sheet());
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(sheetText(e.sheet()), after);
}

// The fill and normalisation dialogs keep their forms' titles, and their number boxes
// write numbers as the interface's locale does.
TEST(TableEdits, FillAndNormalisationDialogsKeepTheirFormsTitlesAndTheLocalesNumbers)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    DataPad pad;
    DataNorm norm;
    QLocale::setDefault(saved);
    EXPECT_EQ(pad.windowTitle(), QStringLiteral("DataPad"));
    EXPECT_EQ(norm.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(pad.fillstep->text(), QStringLiteral("1,00"));
    EXPECT_EQ(pad.fillstart->textFromValue(2.5), QStringLiteral("2,50"));
}

TEST(TableEdits, NormalizationOfATextColumnIsRefusedAndChangesNothing)
{
    EditWindow e(bookWith(textSheet()));
    const QString before = sheetText(e.sheet());
    e->htview->selectionModel()->select(e->htview->htmodel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    e->htview->selectionModel()->select(e->htview->htmodel->index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<DataNorm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionstandard");
    EXPECT_EQ(sheetText(e.sheet()), before);
    EXPECT_EQ(e->undoStack->count(), 0);
    EXPECT_TRUE(e.dialogs->warnings.empty());
}


// ---- split and move ---------------------------------------------------------------------

TEST(TableEdits, SplitColumnAtASeparatorWithUndo)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(QStringList{"1-2", "3-4", "5-6"}));
    columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 2, 3}));
    EditWindow e(bookWith(VlmArray(frame::DataFrame::fromColumns(columns))));
    const QString before = sheetText(e.sheet());
    e->htview->selectColumn(0);
    e.dialogs->texts = {QStringLiteral("-")};
    e.trigger("actionSplitCol");
    EXPECT_GT(e.sheet().colcount(), 2);
    EXPECT_EQ(e.sheet().htinfo().cols(), e.sheet().colcount());
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);

    e->htview->selectColumn(0);
    e.dialogs->texts = {QStringLiteral("#")};   // found nowhere: no step
    e.trigger("actionSplitCol");
    EXPECT_EQ(sheetText(e.sheet()), before);
    EXPECT_FALSE(e->undoStack->canUndo());
}

struct MoveCase {
    std::vector<int> dragged;
    int aim;
    std::optional<std::vector<int>> order;
};

class ColumnOrder : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ColumnOrder, OfSixColumns)
{
    EXPECT_EQ(VlmTablePanel::columnorder(6, GetParam().dragged, GetParam().aim), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Drags, ColumnOrder,
                         ::testing::Values(MoveCase{{1}, 4, std::vector<int>{0, 2, 3, 1, 4, 5}},
                                           MoveCase{{3, 4}, 0, std::vector<int>{3, 4, 0, 1, 2, 5}},
                                           MoveCase{{1, 3}, -1, std::vector<int>{0, 2, 4, 5, 1, 3}},
                                           MoveCase{{0, 5}, 2, std::vector<int>{1, 0, 5, 2, 3, 4}},
                                           MoveCase{{2}, 3, std::nullopt}, MoveCase{{5}, -1, std::nullopt},
                                           MoveCase{{1, 3}, 3, std::nullopt}, MoveCase{{}, 2, std::nullopt}));

TEST(TableEdits, ColumnsDraggedInTheHeaderMoveWithTheirHeaderAndUndo)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 3));
    e->htview->selectColumn(2);
    e->setaslabel(QStringLiteral("Y"));
    const QString before = sheetText(e.sheet());
    emit e->htview->dragdropsignal({2}, 0);
    EXPECT_EQ(columnValues(e.sheet(), 0), (std::vector<double>{2, 12, 22}));
    EXPECT_EQ(e->htview->htmodel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A [Y]"));
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
}


// ---- Markov grouping --------------------------------------------------------------------

TEST(TableEdits, MarkovGroupingAddsTheGroupColumnWithUndo)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 4));
    const QString before = sheetText(e.sheet());
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<MarkvchainInput *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->comboBox->setCurrentIndex(1);
        QTest::keyClicks(d->lineEdit, QStringLiteral("15,a 2.5"));   // refused keys: the field reads 15,2.5
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionMarkovchain");
    VlmArray expected = numberSheet(4, 3);
    std::vector<double> cuts{15, 2.5};
    ASSERT_TRUE(expected.markovchaingroupby(QStringLiteral("B"), cuts).ok);
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
    EXPECT_EQ(e.sheet().colcount(), 4);
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
}

// What the cut-point field takes and what an accepted dialog gives: the points in the
// order typed, repeats kept, or nothing when a piece is a lone sign. OK always closes
// the dialog; with fewer than two points the window then changes nothing (a repeated
// point is the grouping's to refuse: a failed step). No case shows a box.
TEST(TableEdits, MarkovDialogTakesItsFieldAsTypedAndTheWindowNeedsTwoPoints)
{
    struct Case {
        const char *typed, *shown;
        std::optional<std::vector<double>> cuts;
        bool grouped, failed = false;   // failed: a step that failed, written to the error output
    };
    const Case cases[] = {
        {"1.5,3", "1.5,3", std::vector<double>{1.5, 3}, true},
        {"3,1,2", "3,1,2", std::vector<double>{3, 1, 2}, true},
        {"1,1", "1,1", std::vector<double>{1, 1}, false, true},
        {"2,", "2,", std::vector<double>{2}, false},
        {"1.", "1.", std::vector<double>{1}, false},
        {"+0.5,-2", "+0.5,-2", std::vector<double>{0.5, -2}, true},
        {"", "", std::vector<double>{}, false},
        {"-", "-", std::nullopt, false},
        {"1,+", "1,+", std::nullopt, false},
        {" a1e3,,.5", "13,5", std::vector<double>{13, 5}, true},   // no blank, letter, second comma or leading point
        // The pattern's digits are ASCII ones: full-width or Arabic-Indic digits are
        // refused keys like letters, so nothing but ASCII numbers reaches the grouping.
        {"1,２,٣.5,7", "1,5,7", std::vector<double>{1, 5, 7}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EditWindow e(bookOf({QStringLiteral("A")}, 4));
        const QString before = sheetText(e.sheet());
        const test::LogCapture log;
        std::optional<std::pair<int, std::vector<double>>> got;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<MarkvchainInput *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Key by key, as typed; QTest's keyClicks takes ASCII only.
            for (const QChar ch : QString::fromUtf8(c.typed))
                QTest::sendKeyEvent(QTest::Click, d->lineEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            EXPECT_EQ(d->lineEdit->text(), QString::fromUtf8(c.shown));
            const auto cuts = d->cutpoints();
            EXPECT_EQ(cuts, c.cuts);
            QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            closed = !d->isVisible();
        });
        e.trigger("actionMarkovchain");
        EXPECT_TRUE(closed);
        EXPECT_TRUE(e.dialogs->warnings.empty());
        EXPECT_EQ(log.contains(QStringLiteral("Markovchain failed:")), c.failed);
        EXPECT_EQ(sheetText(e.sheet()) != before, c.grouped);
        EXPECT_EQ(e->undoStack->count(), c.grouped ? 1 : 0);
    }
}

TEST(TableEdits, MarkovDialogWithoutColumnsGivesNoIndex)
{
    MarkvchainInput d(nullptr, {});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Markov Chain"));
    EXPECT_EQ(d.comboBox->currentIndex(), -1);
    QTimer::singleShot(0, [&d] {
        QTest::keyClicks(d.lineEdit, QStringLiteral("1,2"));
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    const auto got = d.getValue();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, -1);
    EXPECT_EQ(got->second, (std::vector<double>{1, 2}));
    QTimer::singleShot(0, [&d] { d.reject(); });
    EXPECT_FALSE(d.getValue());
}

// ---- least-squares columns --------------------------------------------------------------

TEST(TableEdits, OlsFitAddsItsColumnsWithUndo)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 6));
    const QString before = sheetText(e.sheet());
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<OLSdailog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Both lists start on the first column.
        EXPECT_EQ(d->combox_x->currentIndex(), 0);
        EXPECT_EQ(d->combox_y->currentIndex(), 0);
        d->combox_y->setCurrentIndex(2);
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionolsfit");
    VlmArray expected = numberSheet(6, 3);
    ASSERT_TRUE(expected.olsfit({QStringLiteral("A"), QStringLiteral("C")}).ok);
    EXPECT_GT(e.sheet().colcount(), 3);
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);
    e->undoStack->redo();
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
}

// The dialog checks nothing: OK at once fits the first column on itself, as the sheet
// operation does; an empty list gives no column and nothing changes.
TEST(TableEdits, OlsDialogTakesAnyPairAndAnEmptySheetGivesNothing)
{
    EditWindow e(bookOf({QStringLiteral("A")}, 6));
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<OLSdailog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->buttonBox->centerButtons());
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e.trigger("actionolsfit");
    VlmArray expected = numberSheet(6, 3);
    ASSERT_TRUE(expected.olsfit({QStringLiteral("A"), QStringLiteral("A")}).ok);
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
    EXPECT_TRUE(e.dialogs->warnings.empty());

    OLSdailog none(nullptr, {});
    QTimer::singleShot(0, [&none] { QTest::mouseClick(none.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); });
    const auto got = none.getValue();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::make_pair(-1, -1));
}

// ---- type change ------------------------------------------------------------------------

TEST(TableEdits, TypeChangeGivesTheSheetOperationsValuesAndAFailedOneChangesNothing)
{
    EditWindow e(bookWith(textSheet()));
    const QString before = sheetText(e.sheet());
    e->htview->selectColumn(1);
    e->settypeas(QStringLiteral("int64"));
    VlmArray expected = textSheet();
    ASSERT_TRUE(expected.updatetype(QStringLiteral("B"), QStringLiteral("int64")).ok);
    EXPECT_EQ(sheetText(e.sheet()), sheetText(expected));
    e->undoStack->undo();
    EXPECT_EQ(sheetText(e.sheet()), before);

    // A sheet whose first column converts and whose second does not: neither changes.
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{1, 2}));
    columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(QStringList{"x", "y"}));
    EditWindow f(bookWith(VlmArray(frame::DataFrame::fromColumns(columns))));
    const QString mixed = sheetText(f.sheet());
    f->htview->selectionModel()->select(f->htview->htmodel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    f->htview->selectionModel()->select(f->htview->htmodel->index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    f->settypeas(QStringLiteral("int64"));
    EXPECT_EQ(sheetText(f.sheet()), mixed);
    EXPECT_FALSE(f->undoStack->canUndo());
}

} // namespace
} // namespace velmora
