// The table window's analysis side: the statistics catalogue against NumPy, the
// describe table, and every dialog driven as a user drives it into a new sheet that
// undo takes away again.
#include "tablefixture.h"
#include "testutil.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"
#include "velmora/widget/tablewidget/tabletool/pivotpanel.h"
#include "velmora/widget/tablewidget/tabletool/sheetsummary.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/tabletool/unpivotpanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velmora {
namespace {

using test::bookOf;
using test::TableWindow;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

frame::DataFrame block(std::vector<std::pair<const char *, std::vector<double>>> cols)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (auto &[name, v] : cols) columns.emplace_back(frame::Scalar(name), frame::ColumnInput(std::move(v)));
    return frame::DataFrame::fromColumns(columns);
}

frame::DataFrame cleanBlock()
{
    return block({{"A", {1, 2, 3, 4, 10}}, {"B", {0.5, -2, 7.25, 3, 1}}, {"C", {2, 5, 4, 8, 16}}});
}

frame::DataFrame gapBlock() { return block({{"A", {1, 2, kNaN, 4}}, {"B", {3, 1, 2, 5}}}); }

struct StatCase {
    const char *name;
    StatAxis axis;
    std::vector<double> expected;
};

StatValues run(const frame::DataFrame &df, const StatCase &c)
{
    const QString name = QString::fromLatin1(c.name);
    if (name == u"ptp") return SimpleEval::ptp(df, c.axis);
    if (name.startsWith(u"percentile")) return SimpleEval::percentile(df, QStringLiteral("37.5"), c.axis);
    if (name == u"median") return SimpleEval::median(df, c.axis);
    if (name == u"mean") return SimpleEval::mean(df, c.axis);
    if (name == u"std") return SimpleEval::std(df, c.axis);
    return SimpleEval::var(df, c.axis);
}

void expectValues(const StatValues &got, const StatCase &c)
{
    EXPECT_EQ(got.name, QString::fromLatin1(c.name));
    ASSERT_EQ(got.values.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        if (std::isnan(c.expected[i])) EXPECT_TRUE(std::isnan(got.values[i])) << i;
        else EXPECT_NEAR(got.values[i], c.expected[i], 1e-12 * std::max(1.0, std::abs(c.expected[i]))) << i;
    }
}

// Literals from statistics_reference.py (NumPy 1.24, pandas 1.5 of Debian 12).
const StatCase kClean[] = {
    {"ptp", 0, {9.0, 9.25, 14.0}},
    {"percentile_37.5", 0, {2.5, 0.75, 4.5}},
    {"median", 0, {3.0, 1.0, 5.0}},
    {"mean", 0, {4.0, 1.95, 7.0}},
    {"std", 0, {3.1622776601683795, 3.0919249667480613, 4.898979485566356}},
    {"variance", 0, {10.0, 9.56, 24.0}},
    {"ptp", 1, {1.5, 7.0, 4.25, 5.0, 15.0}},
    {"percentile_37.5", 1, {0.875, 1.0, 3.75, 3.75, 7.75}},
    {"median", 1, {1.0, 2.0, 4.0, 4.0, 10.0}},
    {"mean", 1, {1.1666666666666667, 1.6666666666666667, 4.75, 5.0, 9.0}},
    {"std", 1, {0.6236095644623235, 2.8674417556808756, 1.8142950880897701, 2.160246899469287, 6.164414002968976}},
    {"variance", 1, {0.38888888888888884, 8.222222222222221, 3.2916666666666665, 4.666666666666667, 38.0}},
    {"ptp", std::nullopt, {18.0}},
    {"percentile_37.5", std::nullopt, {2.25}},
    {"median", std::nullopt, {3.0}},
    {"mean", std::nullopt, {4.316666666666666}},
    {"std", std::nullopt, {4.338266422841682}},
    {"variance", std::nullopt, {18.82055555555556}},
};
const StatCase kGaps[] = {
    {"ptp", 0, {kNaN, 4.0}},
    {"percentile_37.5", 0, {kNaN, 2.125}},
    {"median", 0, {kNaN, 2.5}},
    {"mean", 0, {2.3333333333333335, 2.75}},
    {"std", 0, {1.247219128924647, 1.479019945774904}},
    {"variance", 0, {1.5555555555555554, 2.1875}},
};

class StatisticsMatchNumPy : public ::testing::TestWithParam<StatCase> {};
TEST_P(StatisticsMatchNumPy, OnTheCleanBlock) { expectValues(run(cleanBlock(), GetParam()), GetParam()); }
INSTANTIATE_TEST_SUITE_P(Catalogue, StatisticsMatchNumPy, ::testing::ValuesIn(kClean));

class StatisticsWithGaps : public ::testing::TestWithParam<StatCase> {};
// mean, std and var leave a missing cell out; ptp, median and percentile give NaN.
TEST_P(StatisticsWithGaps, AsNumPyOnTheFrame) { expectValues(run(gapBlock(), GetParam()), GetParam()); }
INSTANTIATE_TEST_SUITE_P(Catalogue, StatisticsWithGaps, ::testing::ValuesIn(kGaps));

TEST(StatisticsCatalogue, LabelsNamesAndRefusals)
{
    const frame::DataFrame df = cleanBlock();
    const StatValues mean = SimpleEval::mean(df, 0);
    ASSERT_EQ(mean.labels.size(), 3u);
    EXPECT_EQ(mean.labels[1].str(), QStringLiteral("B"));
    EXPECT_TRUE(SimpleEval::median(df, 0).labels.empty());
    // q keeps the typed text in the name; 0 gives the minimum.
    EXPECT_EQ(SimpleEval::percentile(df, QStringLiteral("0.50"), 0).name, QStringLiteral("percentile_0.50"));
    EXPECT_DOUBLE_EQ(SimpleEval::percentile(df, QStringLiteral("0"), 0).values[1], -2.0);
    EXPECT_THROW(SimpleEval::percentile(df, QString(), 0), ValueError);
    EXPECT_THROW(SimpleEval::percentile(df, QStringLiteral("101"), 0), ValueError);
    frame::DataFrame texts = frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(frame::Column::texts({"a", "b"}))}});
    EXPECT_THROW(SimpleEval::mean(texts, 0), TypeError);
}

TEST(StatisticsDialog, RowsFollowTheChosenStatistic)
{
    SimpleEval dialog(cleanBlock());
    QStringList names;
    for (int i = 0; i < dialog.formula->count(); ++i) names << dialog.formula->itemText(i);
    EXPECT_EQ(names, (QStringList{"peakTopeakValue", "qthpercentile", "median", "mean", "standarddeviation", "variance"}));
    dialog.formula->setCurrentText(QStringLiteral("qthpercentile"));
    EXPECT_EQ(dialog.formLayout2->count(), 4);
    ASSERT_EQ(dialog.getparm().size(), 2u);
    EXPECT_EQ(dialog.getparm()[0].first, QStringLiteral("q"));
    dialog.formula->setCurrentText(QStringLiteral("mean"));
    EXPECT_EQ(dialog.formLayout2->count(), 2);
    auto *axis = dialog.findChild<QComboBox *>(QStringLiteral("axiscombox"));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->itemText(2), QStringLiteral("None"));
    axis->setCurrentIndex(1);
    const SimpleEval::Result r = dialog.result();
    EXPECT_EQ(r.axis, 1);
    EXPECT_EQ(r.values.values.size(), 5u);
}

TEST(Describe, SummarisesEveryRowAsAPipeTable)
{
    const frame::DataFrame df = block({{"A", {1, 2, 3, 4}}, {"B", {10, kNaN, 30, 50}}});
    const LabelledTable t = describe(df);
    ASSERT_EQ(t.rowlabels.size(), 8u);
    EXPECT_DOUBLE_EQ(t.rows[0][1].toDouble(), 3.0);                 // count leaves NaN out
    EXPECT_NEAR(t.rows[2][0].toDouble(), 1.2909944487358056, 1e-12);   // std, divisor n - 1
    EXPECT_DOUBLE_EQ(t.rows[4][0].toDouble(), 1.75);                // 25%
    EXPECT_EQ(toMarkdown(t).section(u'\n', 0, 2).toStdString(),
              QStringLiteral("|       |       A |   B |\n"
                             "|:------|--------:|----:|\n"
                             "| count | 4       |   3 |")
                  .toStdString());
    EXPECT_THROW(describe(frame::DataFrame()), ValueError);
}

// ---- the window, driven through its dialogs -----------------------------------------

// Runs `drive` on the next modal dialog as soon as it is shown.
void whenModal(std::function<void(QWidget *)> drive)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        drive(w);
    });
    timer->start();
}

void clickOk(QWidget *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void trigger(TableWindow &w, const char *action)
{
    QAction *a = w->actioncontainer.value(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

// Moves the item `text` of `from` into `to` as a drop of a drag from `from` does.
void dragItem(QListWidget *from, const QString &text, QListWidget *to)
{
    // The drag enters the list, moves over it and drops there.
    const auto found = from->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    from->setCurrentItem(found.front());
    QMimeData *mime = from->model()->mimeData({from->indexFromItem(found.front())});
    const QPoint at = to->viewport()->rect().center() + QPoint(0, to->count() * 20);
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(to->viewport(), &drop);
    delete from->takeItem(from->row(found.front()));
    delete mime;
}

TEST(QueryWindow, RowsIntoANewSheetWithUndoAndTheReasonOfAFailure)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 5));
    const int history = w->compModel->rowCount();
    whenModal([](QWidget *dialog) {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("querylineEdit"));
        ASSERT_NE(line, nullptr);
        QTest::keyClicks(line, QStringLiteral("A > 20"));
        clickOk(dialog);
    });
    trigger(w, "actiondatalookup");
    ASSERT_EQ(w.book->datalist().size(), 2);
    const QString added = w.book->datalist().back();
    EXPECT_EQ(w.book->at(added).data().rows(), 2);                 // A = 30 and 40
    EXPECT_EQ(*w.book->currentdataindex, added);
    EXPECT_EQ(w->compModel->rowCount(), history + 1);
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    w->undoStack->redo();
    EXPECT_EQ(w.book->datalist().size(), 2);

    // A query the grammar refuses: the user is told why, nothing is added.
    w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
    const int steps = w->undoStack->count();
    whenModal([](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("querylineEdit")), QStringLiteral("A >"));
        clickOk(dialog);
    });
    trigger(w, "actiondatalookup");
    EXPECT_EQ(w.book->datalist().size(), 2);
    ASSERT_EQ(w.dialogs->warnings.size(), 1u);
    EXPECT_TRUE(w.dialogs->warnings[0].contains(QStringLiteral("A >")));
    EXPECT_FALSE(w->undoStack->canRedo() && w->undoStack->count() > steps);
    EXPECT_EQ(w->compModel->rowCount(), history + 2);   // offered again, like any accepted text
}

TEST(QueryDialog, MenusInsertAtTheCursor)
{
    DataLookupdailog dialog(nullptr, nullptr, QStringLiteral("Data Query"), QIcon(), {QStringLiteral("A"), QStringLiteral("B")});
    dialog.lineEdit->setText(QStringLiteral("A+B"));
    dialog.lineEdit->setCursorPosition(2);
    dialog.funmenu->findChild<QAction *>(QStringLiteral("sin"), Qt::FindDirectChildrenOnly);
    for (QAction *a : dialog.funmenu->actions())
        if (a->objectName() == u"sin") a->trigger();
    EXPECT_EQ(dialog.lineEdit->text(), QStringLiteral("A+sin()B"));
    dialog.lineEdit->setText(QStringLiteral("A"));
    for (QAction *a : dialog.opmenu->actions())
        if (a->text() == u" /") a->trigger();
    EXPECT_EQ(dialog.lineEdit->text(), QStringLiteral("A /"));
    EXPECT_EQ(dialog.varmenu->actions().size(), 2);
}

TEST(StatisticsWindow, AxisOneAddsAColumnAxisZeroLogsARow)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 4));
    whenModal([](QWidget *dialog) {
        auto *eval = qobject_cast<SimpleEval *>(dialog);
        ASSERT_NE(eval, nullptr);
        eval->formula->setCurrentText(QStringLiteral("mean"));
        dialog->findChild<QComboBox *>(QStringLiteral("axiscombox"))->setCurrentIndex(1);
        clickOk(dialog);
    });
    trigger(w, "actionsimplestatics");
    VlmArray &sheet = w.book->at(QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet.data().cols(), 4);
    EXPECT_EQ(sheet.names().back(), QStringLiteral("mean"));
    EXPECT_DOUBLE_EQ(sheet.data().iat(2, 3).toDouble(), 21.0);   // (20 + 21 + 22) / 3
    w->undoStack->undo();
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1")).data().cols(), 3);

    w->htview->selectColumn(1);
    const int steps = w->undoStack->count();
    whenModal([](QWidget *dialog) {
        qobject_cast<SimpleEval *>(dialog)->formula->setCurrentText(QStringLiteral("median"));
        clickOk(dialog);
    });
    trigger(w, "actionsimplestatics");
    EXPECT_EQ(w->undoStack->count(), steps);
    EXPECT_TRUE(w.book->vlmlog.contains(QStringLiteral("### sheetname: Sheet1, function: median\n")));
    EXPECT_TRUE(w.book->vlmlog.contains(QStringLiteral("| median |")));
}

TEST(DescribeWindow, HeadingThenTableOfAllRows)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 1200));
    trigger(w, "actiondestribe");
    const QString log = w.book->vlmlog;
    const qsizetype heading = log.indexOf(QStringLiteral("### sheetname: Sheet1, event: descriptive statistics"));
    ASSERT_GE(heading, 0);
    const qsizetype count = log.indexOf(QStringLiteral("| count |"));
    EXPECT_GT(count, heading);
    EXPECT_TRUE(log.mid(count, log.indexOf(u'\n', count) - count).contains(QStringLiteral(" 1200 ")));
    EXPECT_EQ(w->undoStack->count(), 0);
}

TEST(DerivedSheets, ValueCountsCovarianceAndCorrelationFromTheSelection)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 5));
    w->htview->selectColumn(1);
    trigger(w, "actionValuecount");
    EXPECT_TRUE(w.book->contains(QStringLiteral("Sheet1_colB_counts")));

    w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
    w->htview->selectColumn(0);
    w->htview->selectionModel()->select(w->htview->model()->index(0, 2),
                                        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    trigger(w, "actionCov");
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_cov")));
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1_cov")).data().shape(), (std::pair<std::int64_t, std::int64_t>{2, 3}));
    EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Covariance"));

    w->sheetlistview->setviewsheet(QStringLiteral("Sheet1"));
    w->htview->selectColumn(0);
    w->htview->selectionModel()->select(w->htview->model()->index(0, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    whenModal([](QWidget *dialog) {
        auto *combo = dialog->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), QStringLiteral("pearson"));
        combo->setCurrentText(QStringLiteral("spearman"));
        clickOk(dialog);
    });
    trigger(w, "actionCorr");
    EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Correlation"));
    const QString corr = w.book->datalist().back();
    EXPECT_DOUBLE_EQ(w.book->at(corr).data().iat(0, 2).toDouble(), 1.0);
    w->undoStack->undo();
    EXPECT_FALSE(w.book->contains(corr));
}

std::shared_ptr<VlmTbModel> salesBook()
{
    auto book = std::make_shared<VlmTbModel>();
    frame::DataFrame df = frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(frame::Column::texts({"x", "y", "x", "y"}))},
         {frame::Scalar("B"), frame::ColumnInput(frame::Column::texts({"p", "p", "q", "q"}))},
         {frame::Scalar("C"), frame::ColumnInput(std::vector<double>{1, 2, 3, 4})}});
    VlmArray sheet{frame::FrameInput(df)};
    sheet.setNames(QStringList{"kind", "site", "amount"});
    book->addsheet(QStringLiteral("Sheet1"), std::move(sheet));
    return book;
}

TEST(PivotWindow, DraggedFieldsMakeAPivotSheetThatUndoRemoves)
{
    TableWindow w(salesBook());
    whenModal([](QWidget *dialog) {
        auto *pivot = qobject_cast<PivotDialog *>(dialog);
        ASSERT_NE(pivot, nullptr);
        EXPECT_EQ(listTexts(pivot->rawcol), (QStringList{"kind", "site", "amount"}));
        dragItem(pivot->rawcol, QStringLiteral("kind"), pivot->pivotindex);
        dragItem(pivot->rawcol, QStringLiteral("site"), pivot->pivotcol);
        dragItem(pivot->rawcol, QStringLiteral("amount"), pivot->pivotvalue);
        pivot->comboBox_aggfunc->setCurrentText(QStringLiteral("sum"));
        EXPECT_EQ(pivot->getparm().index, QStringList{"kind"});
        clickOk(dialog);
    });
    trigger(w, "actionpivot");
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_pivot"))) << w.dialogs->warnings.size();
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1_pivot")).data().rows(), 2);
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("Sheet1_pivot"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    w->undoStack->redo();
    EXPECT_TRUE(w.book->contains(QStringLiteral("Sheet1_pivot")));
}

TEST(UnpivotWindow, IdAndValueFieldsMakeALongSheet)
{
    TableWindow w(salesBook());
    whenModal([](QWidget *dialog) {
        auto *unpivot = qobject_cast<UnPivotDialog *>(dialog);
        ASSERT_NE(unpivot, nullptr);
        dragItem(unpivot->rawcol, QStringLiteral("kind"), unpivot->idvars);
        dragItem(unpivot->rawcol, QStringLiteral("amount"), unpivot->valuevars);
        clickOk(dialog);
    });
    trigger(w, "actionunpivot");
    ASSERT_TRUE(w.book->contains(QStringLiteral("Sheet1_unpivot")));
    EXPECT_EQ(w.book->at(QStringLiteral("Sheet1_unpivot")).data().rows(), 4);
    w->undoStack->undo();
    EXPECT_FALSE(w.book->contains(QStringLiteral("Sheet1_unpivot")));
}

TEST(CombineWindow, ConcatenateTickedSheetsAndRefuseOne)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}, 5));
    whenModal([](QWidget *dialog) {
        auto *concat = qobject_cast<ConcatTable *>(dialog);
        ASSERT_NE(concat, nullptr);
        concat->sheets->item(0)->setCheckState(Qt::Checked);
        // One sheet is refused with a message and the dialog stays open.
        whenModal([](QWidget *box) {
            EXPECT_NE(qobject_cast<QMessageBox *>(box), nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        clickOk(dialog);
        EXPECT_TRUE(dialog->isVisible());
        concat->sheets->item(1)->setCheckState(Qt::Checked);
        clickOk(dialog);
    });
    trigger(w, "actionconcat");
    ASSERT_TRUE(w.book->contains(QStringLiteral("concatedSheet1_Sheet2")));
    EXPECT_EQ(w.book->at(QStringLiteral("concatedSheet1_Sheet2")).data().rows(), 10);
    w->undoStack->undo();
    w->undoStack->redo();
    EXPECT_EQ(w.book->at(QStringLiteral("concatedSheet1_Sheet2")).data().rows(), 10);
}

TEST(CombineWindow, MergeOnAKeyColumnAndTellWhyAMergeFails)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}, 5));
    whenModal([](QWidget *dialog) {
        auto *merge = qobject_cast<MergeTable *>(dialog);
        ASSERT_NE(merge, nullptr);
        EXPECT_EQ(merge->comboBox_right->currentText(), QStringLiteral("Sheet2"));
        merge->combox_on->item(0)->setCheckState(Qt::Unchecked);
        merge->combox_on->findItems(QStringLiteral("A"), Qt::MatchExactly).front()->setCheckState(Qt::Checked);
        EXPECT_FALSE(merge->combox_lefton->isEnabled());
        clickOk(dialog);
    });
    trigger(w, "actionmergetable");
    ASSERT_TRUE(w.book->contains(QStringLiteral("mergeded_Sheet1_Sheet2"))) << (w.dialogs->warnings.empty() ? "" : w.dialogs->warnings[0].toStdString());
    EXPECT_EQ(w.book->at(QStringLiteral("mergeded_Sheet1_Sheet2")).data().shape(), (std::pair<std::int64_t, std::int64_t>{5, 5}));
    w->undoStack->undo();
    EXPECT_FALSE(w.book->contains(QStringLiteral("mergeded_Sheet1_Sheet2")));

    // A record the merge refuses: the window says why and the workbook stays.
    Record bad{{"left", Value("Sheet1")}, {"right", Value("Nowhere")}, {"colindex", Value("Header")}};
    EXPECT_FALSE(w->pushCommand(Mergecommand(w.panel.get(), bad)));
    ASSERT_EQ(w.dialogs->warnings.size(), 1u);
    EXPECT_TRUE(w.dialogs->warnings[0].contains(QStringLiteral("Nowhere")));
    EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));
}

TEST(TimeSumWindow, CancelChangesNothing)
{
    TableWindow w(bookOf({QStringLiteral("Sheet1")}, 5));
    whenModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    trigger(w, "actiontimesum");
    EXPECT_EQ(w.book->datalist(), QStringList{"Sheet1"});
    EXPECT_EQ(w->undoStack->count(), 0);
}

} // namespace
} // namespace velmora
