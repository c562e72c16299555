// The undo commands of the table window as the undo history shows them: each leaves
// one step under its own text, and puts the data table's scroll bars back after its
// redo and its undo (both, only the horizontal one, or none) although selecting the
// sheet scrolls the table to its top-left corner.
#include "tablefixture.h"
#include "frame/textstore.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::TableWindow;

enum class Back { Both, Horizontal, None };

struct CommandCase {
    const char *name;
    QString text;
    Back scroll;
    std::function<QUndoCommand *(VlmTablePanel *)> make;
};

// A sheet of 1200 rows and 12 columns: column A holds texts "r-1", "r-2", ... (to split),
// the others numbers.
std::shared_ptr<VlmTbModel> wideBook()
{
    VlmArray sheet = test::numberSheet(1200, 12);
    QStringList texts;
    for (int r = 0; r < 1200; ++r) texts << QStringLiteral("%1-%2").arg(r).arg(r % 7);
    sheet.data().set(frame::Scalar("A"), frame::ColumnInput(texts));
    sheet.htinfo().setIat(3, 0, frame::Scalar("object"));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), std::move(sheet));
    book->addsheet(QStringLiteral("T"), test::numberSheet(5, 3));
    book->updateViewsheet(QStringLiteral("S"));
    return book;
}

QString name(VlmTablePanel *w, int column) { return w->currentsheet().names().at(column); }

std::vector<CommandCase> commandCases()
{
    using W = VlmTablePanel *;
    return {
        {"Dataeval", "Data Eval", Back::Both,
         [](W w) {
             return new Dataevalcommand(w, QStringLiteral("%1 = %2 * 2").arg(name(w, 2), name(w, 1)),
                                        w->sheetlistview->currentIndex().row());
         }},
        {"Edittablevalue", "Edit Cell", Back::Both,
         [](W w) { return new Edittablevaluecommand(w, CellEdit{frame::Scalar(11.0), frame::Scalar(5.0), 1, 1, "data"}); }},
        {"Paste", "paste", Back::Both,
         [](W w) {
             std::vector<std::pair<frame::Scalar, frame::ColumnInput>> c;
             c.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{7, 8}));
             return new Pastecommand(w, frame::DataFrame::fromColumns(c));
         }},
        {"SeekAndSwap", "Delete rows", Back::Both,
         [](W w) {
             return new SeekAndSwapcommand(w, Record{{"cols", Value(QStringList{"B"})},
                                                     {"type", Value("float")},
                                                     {"cond1", Value(Record{{"cond", Value(">")}, {"value", Value(5.0)}})},
                                                     {"newvalue", Value(0.0)},
                                                     {"replacetype", Value("cell")}});
         }},
        {"StandNorm", "Normalization", Back::Both,
         [](W w) { return new StandNormcommand(w, {QStringLiteral("B")}, {QStringLiteral("Min-Max"), QStringLiteral("col")}); }},
        {"DeleteRows", "Delete rows", Back::Both, [](W w) { return new DeleteRowscommand(w, {3, 1}); }},
        {"Deletenanrows", "Drop NaN rows", Back::Both, [](W w) { return new Deletenanrowscommand(w); }},
        {"Sortbycolumn", "Sort by column", Back::Horizontal,
         [](W w) { return new Sortbycolumncommand(w, {QStringLiteral("C")}, false); }},
        {"Transcope", "transpose", Back::None, [](W w) { return new Transcopecommand(w); }},
        {"InsertColumn", "Insert columns", Back::Both, [](W w) { return new InsertColumncommand(w, 2); }},
        {"SplitColumn", "Insert columns", Back::Both, [](W w) { return new SplitColumncommand(w, 0, QStringLiteral("-")); }},
        {"DeleteColumns", "Delete columns", Back::Both, [](W w) { return new DeleteColumnscommand(w, {1, 3}); }},
        {"Movecolumn", "Move columns", Back::Both,
         [](W w) {
             std::vector<int> order{1, 0};
             QStringList letters{QStringLiteral("B"), QStringLiteral("A")};
             for (int c = 2; c < 12; ++c) {
                 order.push_back(c);
                 letters << w->currentsheet().mapindextocol(c);
             }
             return new Movecolumncommand(w, order, letters);
         }},
        {"Updatetype", "Update Type", Back::Both,
         [](W w) { return new Updatetypecommand(w, 2, QStringLiteral("float64"), QStringLiteral("object")); }},
        {"Settypeas", "Update Type", Back::Both,
         [](W w) { return new Settypeascommand(w, {QStringLiteral("B"), QStringLiteral("C")}, {1, 2}, QStringLiteral("object")); }},
        {"Setaslabel", "Update Label", Back::Both,
         [](W w) { return new Setaslabelcommand(w, QStringLiteral("X"), {QStringLiteral("B")}); }},
        {"RenameFields", "Auto fill", Back::None,
         [](W w) { return new RenameFieldscommand(w, Record{{"index", Value("letter")}}); }},
        {"MarkovChain", "Markovchain", Back::Both,
         [](W w) { return new MarkovChaincommand(w, QStringLiteral("B"), {100.0, 5000.0}); }},
        {"SMOLS", "Markovchain", Back::Both,
         [](W w) { return new SMOLScommand(w, {QStringLiteral("B"), QStringLiteral("C")}); }},
        {"Autofill", "Auto fill", Back::None,
         [](W w) {
             QTimer::singleShot(0, [] {
                 auto *d = qobject_cast<DataPad *>(QApplication::activeModalWidget());
                 ASSERT_NE(d, nullptr) << "the auto-fill dialog is not shown";
                 QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
             });
             return new Autofillcommand(w, {QStringLiteral("B")});
         }},
    };
}

class SheetEdit : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SheetEdit, OneStepUnderItsTextScrolledBackAfterRedoAndUndo)
{
    const CommandCase &c = GetParam();
    TableWindow w(wideBook());
    QScrollBar *v = w->tb->verticalScrollBar();
    QScrollBar *h = w->tb->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 2);
    v->setValue(120);
    h->setValue(2);
    const int steps = w->undoStack->count();
    ASSERT_TRUE(w->pushCommand(c.make(w.panel.get()))) << w.dialogs->warnings.size();
    EXPECT_EQ(w->undoStack->count(), steps + 1);
    EXPECT_EQ(w->undoStack->undoText(), c.text);

    const int keptV = c.scroll == Back::Both ? 120 : 0;
    const int keptH = c.scroll == Back::None ? 0 : 2;
    auto expectKept = [&](const char *after) {
        EXPECT_EQ(v->value(), keptV) << after;
        EXPECT_EQ(h->value(), keptH) << after;
        EXPECT_EQ(w->tbmodel->page(), 0) << after;
    };
    expectKept("redo");
    // The user looks at another sheet meanwhile: undo and redo go back to the command's.
    w->sheetlistview->setviewsheet(QStringLiteral("T"));
    w->undoStack->undo();
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("S"));
    expectKept("undo");
    w->sheetlistview->setviewsheet(QStringLiteral("T"));
    w->undoStack->redo();
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("S"));
    expectKept("second redo");
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, SheetEdit, ::testing::ValuesIn(commandCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Cell edits, sorts and column moves set flag on undo too.
TEST(SheetEdit, CellEditSortAndMoveSetTheirFlagOnUndo)
{
    TableWindow w(test::bookOf({QStringLiteral("S")}, 5));
    for (QUndoCommand *command :
         {static_cast<QUndoCommand *>(new Edittablevaluecommand(w.panel.get(), CellEdit{frame::Scalar(11.0), frame::Scalar(5.0), 1, 1, "data"})),
          static_cast<QUndoCommand *>(new Sortbycolumncommand(w.panel.get(), {QStringLiteral("C")}, false)),
          static_cast<QUndoCommand *>(new Movecolumncommand(w.panel.get(), {1, 0, 2}, {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")})),
          static_cast<QUndoCommand *>(new Setaslabelcommand(w.panel.get(), QStringLiteral("X"), {QStringLiteral("B")}))}) {
        auto *sheetCommand = dynamic_cast<SheetCommand *>(command);
        ASSERT_TRUE(w->pushCommand(command));
        sheetCommand->flag = false;
        w->undoStack->undo();
        EXPECT_EQ(sheetCommand->flag, !dynamic_cast<Setaslabelcommand *>(command)) << command->text().toStdString();
        w->undoStack->redo();
    }
}

TEST(SheetEdit, NormalizationComputesFromTheColumnsAsTheyWereWhenItWasMade)
{
    TableWindow w(test::bookOf({QStringLiteral("S")}, 3));
    auto *norm = new StandNormcommand(w.panel.get(), {QStringLiteral("B")}, {QStringLiteral("Z-Score"), QStringLiteral("col")});
    // Column B holds 1, 11, 21: the z-scores (n - 1 divisor) are -1, 0, 1.
    const frame::NDArray before = norm->getvalue();
    ASSERT_TRUE(w->pushCommand(norm));
    const frame::NDArray after = norm->getvalue();
    for (std::int64_t r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(before.at(r, 0).toDouble(), double(r - 1)) << r;
        EXPECT_DOUBLE_EQ(after.at(r, 0).toDouble(), double(r - 1)) << r;
        EXPECT_DOUBLE_EQ(w.book->viewdf().data().iat(r, 1).toDouble(), double(r - 1)) << r;
    }
}

// A redo of a normalisation far back in the history writes the values it wrote the
// first time, whatever the later undos and redos did to the cells in between: a sort
// whose redo builds new columns, and a cell edit, which writes into its column in place.
TEST(SheetEdit, NormalizationRedoneAfterAnEditedSortWritesItsFirstValues)
{
    TableWindow w(test::bookOf({QStringLiteral("S")}, 3));   // column B: 1, 11, 21
    w->pushCommand(new Sortbycolumncommand(w.panel.get(), {QStringLiteral("B")}, false));   // 21, 11, 1
    w->edittablevalue(CellEdit{frame::Scalar(21.0), frame::Scalar(-9.0), 0, 1, "data"});      // -9, 11, 1
    w->pushCommand(new StandNormcommand(w.panel.get(), {QStringLiteral("B")}, {QStringLiteral("Min-Max"), QStringLiteral("col")}));
    const std::vector<double> normalised{0.0, 1.0, 0.5};
    ASSERT_EQ(w->undoStack->count(), 3);
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int i = 0; i < 3; ++i) w->undoStack->undo();
        for (std::int64_t r = 0; r < 3; ++r) EXPECT_EQ(w.book->viewdf().data().iat(r, 1).toDouble(), double(r * 10 + 1)) << r;
        for (int i = 0; i < 3; ++i) w->undoStack->redo();
        for (std::int64_t r = 0; r < 3; ++r)
            EXPECT_DOUBLE_EQ(w.book->viewdf().data().iat(r, 1).toDouble(), normalised[size_t(r)]) << "cycle " << cycle << " row " << r;
    }
}

TEST(SheetEdit, InsertGoesToTheFirstSelectedColumnAsTheHeaderReportsIt)
{
    TableWindow w(test::bookOf({QStringLiteral("S")}, 3));
    w->htview->selectColumn(2);
    w->htview->selectionModel()->select(w->htview->htmodel->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    const std::vector<int> reported = *w->htview->selectedCols();
    ASSERT_EQ(reported.front(), 2);   // not the leftmost column
    const QStringList before = w.book->viewdf().names();
    w->actioncontainer.value(QStringLiteral("actioninsertcol"))->trigger();
    const QStringList after = w.book->viewdf().names();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.at(reported.front()), QStringLiteral("newCol1"));
}

struct DerivedCase {
    const char *name;
    QString text;
    std::function<QUndoCommand *(VlmTablePanel *)> make;
};

class DerivedSheet : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedSheet, OneStepUnderItsText)
{
    const DerivedCase &c = GetParam();
    TableWindow w(test::bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}, 6));
    ASSERT_TRUE(w->pushCommand(c.make(w.panel.get()))) << c.name;
    EXPECT_EQ(w->undoStack->undoText(), c.text);
    EXPECT_EQ(w.book->size(), 3);
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{"Sheet1", "Sheet2"}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, DerivedSheet,
    ::testing::Values(
        DerivedCase{"DataLookup", "Date query", [](VlmTablePanel *w) { return new DataLookupcommand(w, QStringLiteral("B > 20")); }},
        DerivedCase{"Pivot", "Pivot",
                    [](VlmTablePanel *w) {
                        const QStringList n = w->currentsheet().names();
                        return new Pivotcommand(w, PivotInfo{{n[0]}, {}, {n[1]}, QStringLiteral("sum")});
                    }},
        DerivedCase{"ValueCount", "Value Count", [](VlmTablePanel *w) { return new ValueCountcommand(w, 1); }},
        DerivedCase{"UnPivot", "UnPivot",
                    [](VlmTablePanel *w) { return new UnPivotcommand(w, UnpivotInfo{{w->currentsheet().names()[0]}, {}}); }},
        DerivedCase{"Cov", "covariance",
                    [](VlmTablePanel *w) { return new Covcommand(w, test::numberSheet(2, 2), QStringLiteral("cov")); }},
        DerivedCase{"Concat", "Concat",
                    [](VlmTablePanel *w) {
                        return new Concatcommand(w, Record{{"sheetlist", Value(QStringList{"Sheet1", "Sheet2"})},
                                                           {"colindex", Value(false)},
                                                           {"ignore_index", Value(true)},
                                                           {"axis", Value(0)},
                                                           {"join", Value("outer")},
                                                           {"keys", Value()}});
                    }},
        DerivedCase{"Merge", "Merge",
                    [](VlmTablePanel *w) {
                        return new Mergecommand(w, Record{{"left", Value("Sheet1")}, {"right", Value("Sheet2")},
                                                          {"colindex", Value("Header")}, {"how", Value("inner")},
                                                          {"on", Value(QStringList{"A"})}, {"left_on", Value()},
                                                          {"right_on", Value()}, {"left_index", Value(false)},
                                                          {"right_index", Value(false)}, {"sort", Value(false)},
                                                          {"indicator", Value(false)},
                                                          {"suffixes", Value(QStringList{"Sheet1", "Sheet2"})}});
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

// A query sheet takes a "Sheet{n}" name (its requested name is no legal one); the steps
// after it name it. Undoing everything and redoing it gives back the same workbook.
TEST(DerivedSheetRedo, KeepsTheNameTheLaterStepsUse)
{
    TableWindow w(test::bookOf({QStringLiteral("S"), QStringLiteral("T")}, 5));
    w->sheetlistview->setselect(0);
    ASSERT_TRUE(w->pushCommand(new DataLookupcommand(w.panel.get(), QStringLiteral("B > 11"))));
    const QString queried = *w.book->currentdataindex;
    ASSERT_TRUE(w->pushCommand(new Updatesheetnamecommand(w.panel.get(), queried, QStringLiteral("R"))));
    w->sheetlistview->setselect(2);
    ASSERT_TRUE(w->pushCommand(new Dataevalcommand(w.panel.get(), QStringLiteral("Z = B * 2"), 2)));
    const QStringList done{"S", "T", "R"};
    ASSERT_EQ(w.book->datalist(), done);
    for (int i = 0; i < 3; ++i) w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{"S", "T"}));
    w->undoStack->redo();
    EXPECT_EQ(w.book->datalist(), (QStringList{"S", "T", queried}));
    w->undoStack->redo();
    w->undoStack->redo();
    EXPECT_EQ(w.book->datalist(), done);
    ASSERT_TRUE(w.book->contains(QStringLiteral("R")));
    EXPECT_EQ(w.book->at(QStringLiteral("R")).names().last(), QStringLiteral("Z"));
    EXPECT_EQ(w.book->at(QStringLiteral("R")).rowcount(), 3);   // B holds 1, 11, 21, 31, 41

    // A copy of a sheet ("Sheet{n}") copied again: the second copy names the first.
    TableWindow c(test::bookOf({QStringLiteral("S")}, 5));
    c->sheetlistview->setselect(0);
    ASSERT_TRUE(c->pushCommand(new copysheet(c.panel.get())));
    ASSERT_TRUE(c->pushCommand(new Sortbycolumncommand(c.panel.get(), {QStringLiteral("B")}, false)));
    ASSERT_TRUE(c->pushCommand(new copysheet(c.panel.get())));
    const QStringList copies = c.book->datalist();
    ASSERT_EQ(copies.size(), 3);
    for (int i = 0; i < 3; ++i) c->undoStack->undo();
    for (int i = 0; i < 3; ++i) c->undoStack->redo();
    EXPECT_EQ(c.book->datalist(), copies);
    EXPECT_DOUBLE_EQ(c.book->at(copies.back()).data().iat(0, 1).toDouble(), 41.0);   // sorted descending
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Every sheet of the workbook as text, by name in tab order: row labels, column labels,
// types and values (their repr, so 1 and 1.0 differ), the header table and the
// attributes.
QString workbookText(VlmTbModel &book)
{
    QString s;
    for (const QString &name : book.datalist()) {
        const VlmArray &sheet = book.at(name);
        s += QStringLiteral("== %1\n").arg(name);
        for (const frame::DataFrame &frame : {sheet.data(), sheet.htinfo()}) {
            for (std::int64_t i = 0; i < frame.index().size(); ++i) s += frame.index().at(i).repr() + QLatin1Char(',');
            s += QLatin1Char('\n');
            for (std::int64_t j = 0; j < frame.cols(); ++j) {
                s += frame.columns().at(j).repr() + QLatin1Char(' ') + frame.columnAt(j)->dtypeName() + QLatin1Char(':');
                for (std::int64_t i = 0; i < frame.rows(); ++i) s += frame.iat(i, j).repr() + QLatin1Char('|');
                s += QLatin1Char('\n');
            }
        }
        s += sheet.attrinfo().repr() + QLatin1Char('\n');
    }
    return s;
}

// Ten mixed steps over two sheets through the window, then every step undone and redone
// twice over: each undo gives back the workbook exactly as it stood before that step
// (values, types, header rows, attributes, column order, sheets), each redo as it stood
// after it. Some steps build new columns on every redo (the sort), the cell edits write
// into their column in place, and the later steps keep what they were made on.
TEST(SheetEdit, UndoAndRedoOfAMixedChainGiveBackEveryStateExactly)
{
    auto book = std::make_shared<VlmTbModel>();
    VlmArray sheet = test::numberSheet(6, 3);
    sheet.data().set(frame::Scalar("C"), frame::ColumnInput(QStringList{"é", "文字", "", "b", "a", "x"}));
    sheet.htinfo().setIat(3, 2, frame::Scalar("object"));
    sheet.setNames(QStringList{"alpha", "名字", "alpha"});
    book->addsheet(QStringLiteral("S"), std::move(sheet));
    book->addsheet(QStringLiteral("T"), test::numberSheet(4, 2));
    book->updateViewsheet(QStringLiteral("S"));
    TableWindow w(book);
    VlmTablePanel *p = w.panel.get();
    auto selectColumn = [p](int c) {
        p->htview->clearSelection();
        p->htview->selectionModel()->select(p->htview->htmodel->index(0, c), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    };
    const std::vector<std::function<void()>> steps{
        [&] { selectColumn(1); p->sortbycolumn(false); },
        [&] { p->edittablevalue(CellEdit{p->currentsheet().data().iat(0, 1), frame::Scalar(-9.0), 0, 1, "data"}); },
        [&] { p->pushCommand(new StandNormcommand(p, {QStringLiteral("B")}, {QStringLiteral("Min-Max"), QStringLiteral("col")})); },
        [&] { p->edittablevalue(CellEdit{p->currentsheet().data().iat(2, 0), frame::Scalar("text"), 2, 0, "data"}); },
        [&] { p->edittablevalue(CellEdit{frame::Scalar("名字"), frame::Scalar("beta"), 0, 1, "info"}); },
        [&] { selectColumn(0); p->insertColumn(); },
        [&] { p->movecolumn({3}, 0); },
        [&] { p->sheetlistview->setselect(1); p->transcope(); },
        [&] { p->copysheet(); },
        [&] { p->sheetlistview->setselect(0); selectColumn(2); p->settypeas(QStringLiteral("float64")); },
    };
    std::vector<QString> states{workbookText(*book)};
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        ASSERT_EQ(w->undoStack->count(), int(i + 1)) << "step " << i << " left no undo step";
        states.push_back(workbookText(*book));
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (size_t i = steps.size(); i-- > 0;) {
            w->undoStack->undo();
            ASSERT_EQ(workbookText(*book), states[i]) << "cycle " << cycle << ", undo of step " << i;
        }
        for (size_t i = 1; i <= steps.size(); ++i) {
            w->undoStack->redo();
            ASSERT_EQ(workbookText(*book), states[i]) << "cycle " << cycle << ", redo of step " << i - 1;
        }
    }
}

// Row deletions, drops of the rows with missing values and sorts on a sheet of every
// column type (numbers of three kinds, flags, dates, categories, texts and mixed
// objects): each undo gives back the sheet exactly as it stood before (values, types,
// row labels, header rows, attributes), each redo as it stood after, through two rounds; and a step does not hold on to the columns it
// replaced, only to the rows it took out or the order it gave them.
TEST(SheetEdit, RowDeletionsUndoneAndRedoneGiveBackEveryStateOfEveryColumnType)
{
    auto book = std::make_shared<VlmTbModel>();
    VlmArray sheet = test::numberSheet(8, 8);
    frame::DataFrame d = sheet.data();
    d.set(frame::Scalar("B"), frame::ColumnInput(frame::Column::int64(frame::Array<std::int64_t>{1, -2, 3, 4, 5, 6, 7, 8})));
    d.set(frame::Scalar("C"), frame::ColumnInput(frame::Column::float32(frame::Array<float>{0.5f, NAN, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f})));
    d.set(frame::Scalar("D"), frame::ColumnInput(frame::Column::boolean(frame::Array<std::uint8_t>{1, 0, 0, 1, 1, 0, 1, 0})));
    d.set(frame::Scalar("E"), frame::ColumnInput(frame::Column::datetime(frame::Array<std::int64_t>{0, frame::NaT, 86400000000000, 3, 4, 5, 6, 7})));
    d.set(frame::Scalar("F"), frame::ColumnInput(frame::Column::category(
                                  frame::Array<std::int32_t>{1, 0, -1, 2, 0, 1, 2, 0},
                                  std::make_shared<const frame::Categories>(frame::Categories{{frame::Scalar("a"), frame::Scalar("b"), frame::Scalar("c")}, true}))));
    d.set(frame::Scalar("G"), frame::ColumnInput(QStringList{"é", "文字", "", "b", "a", "x", "y", "z"}));
    d.set(frame::Scalar("H"), frame::ColumnInput(frame::Column::object({frame::Scalar(1.5), frame::Scalar("t"), frame::Scalar::nan(), frame::Scalar(std::int64_t(4)),
                                                                        frame::Scalar(true), frame::Scalar("u"), frame::Scalar(7.0), frame::Scalar("v")})));
    const QStringList types{"float64", "int64", "float32", "bool", "datetime64[ns]", "category", "object", "object"};
    for (int j = 0; j < 8; ++j) sheet.htinfo().setIat(3, j, frame::Scalar(types[j]));
    sheet.setNames(QStringList{"a", "b", "c", "d", "e", "f", "名字", "h"});
    book->addsheet(QStringLiteral("S"), std::move(sheet));
    book->addsheet(QStringLiteral("T"), test::numberSheet(4, 2));
    book->updateViewsheet(QStringLiteral("S"));
    TableWindow w(book);
    VlmTablePanel *p = w.panel.get();
    auto deleteRows = [p](std::vector<qint64> rows) { p->pushCommand(new DeleteRowscommand(p, rows)); };
    const std::weak_ptr<frame::Column> firstColumn = p->currentsheet().data().columnAt(0);
    auto sortBy = [p](int column, bool ascending) {
        p->htview->clearSelection();
        p->htview->selectionModel()->select(p->htview->htmodel->index(0, column), QItemSelectionModel::Select | QItemSelectionModel::Columns);
        p->sortbycolumn(ascending);
    };
    const std::vector<std::function<void()>> steps{
        [&] { sortBy(6, false); },            // by the texts, descending
        [&] { p->deletenanrows(); },          // rows 1 and 2, each with missing values
        [&] { p->deletenanrows(); },          // none left: the columns stay as they are
        [&] { deleteRows({0}); },
        [&] { p->edittablevalue(CellEdit{p->currentsheet().data().iat(1, 0), frame::Scalar(-9.0), 1, 0, "data"}); },
        [&] { sortBy(1, true); },             // by the whole numbers
        [&] { deleteRows({4, 1, 3, 1}); },   // unordered, one row twice
        [&] { deleteRows({1}); },            // the last row
        [&] { deleteRows({0}); },            // the only row left
    };
    std::vector<QString> states{workbookText(*book)};
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        ASSERT_EQ(w->undoStack->count(), int(i + 1)) << "step " << i << " left no undo step";
        states.push_back(workbookText(*book));
    }
    EXPECT_TRUE(firstColumn.expired()) << "a row deletion keeps the whole column it replaced";
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (size_t i = steps.size(); i-- > 0;) {
            w->undoStack->undo();
            ASSERT_EQ(workbookText(*book), states[i]) << "cycle " << cycle << ", undo of step " << i;
        }
        for (size_t i = 1; i <= steps.size(); ++i) {
            w->undoStack->redo();
            ASSERT_EQ(workbookText(*book), states[i]) << "cycle " << cycle << ", redo of step " << i - 1;
        }
    }
}

// Row deletions of a long sheet (filled back range by range on several threads) with
// text columns held compactly, as a reader leaves them: each undo gives back every
// cell, type and row label as they were, each redo the sheet after the step, and the
// step keeps only the rows it took out of the text columns too, not the whole columns.
// The second text column has a cell edited between the deletion and its undo, so that
// its cells are held as values when the rows go back.
TEST(SheetEdit, RowDeletionsOfALongSheetWithCompactTextsGiveBackEveryCell)
{
    constexpr qint64 rows = 3 * 65536 + 5;
    auto compactTexts = [](qint64 n, const std::function<std::string(qint64)> &text) {
        frame::TextBlockBuilder builder;
        frame::Array<std::int32_t> codes = frame::Array<std::int32_t>::unwritten(size_t(n));
        for (qint64 r = 0; r < n; ++r) codes[size_t(r)] = r % 97 == 5 ? -1 : builder.add(text(r));
        std::vector<frame::TextStore::Block> blocks;
        blocks.push_back(builder.finish());
        return frame::Column::compactTexts(
            frame::TextStore(std::make_shared<const frame::TextStore::Table>(std::move(blocks)), std::move(codes)));
    };
    struct Case {
        const char *name;
        std::vector<qint64> rows;
    };
    const std::vector<Case> cases{
        {"first row", {0}},
        {"last row", {rows - 1}},
        {"rows at the edges of the ranges", {65535, 65536, 65537, 131071, 131072, 131073, 196607, 196608}},
        {"rows spread over the sheet", {rows - 2, 7, 70000, 3, 150000, 65536, 7}},
        {"a block of rows", [] {
             std::vector<qint64> r;
             for (qint64 i = 60000; i < 140000; ++i) r.push_back(i);
             return r;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VlmArray sheet = test::numberSheet(rows, 4);
        frame::DataFrame d = sheet.data();
        d.set(frame::Scalar("C"), frame::ColumnInput(compactTexts(rows, [](qint64 r) { return "label" + std::to_string(r % 13); })));
        d.set(frame::Scalar("D"), frame::ColumnInput(compactTexts(rows, [](qint64 r) { return "文" + std::to_string(r); })));
        sheet.htinfo().setIat(3, 2, frame::Scalar("object"));
        sheet.htinfo().setIat(3, 3, frame::Scalar("object"));
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("S"), std::move(sheet));
        book->updateViewsheet(QStringLiteral("S"));
        TableWindow w(book);
        VlmTablePanel *p = w.panel.get();
        const frame::DataFrame before = p->currentsheet().data().copy(true);
        const std::weak_ptr<frame::Column> texts = p->currentsheet().data().columnAt(2);
        ASSERT_TRUE(p->pushCommand(new DeleteRowscommand(p, c.rows)));
        EXPECT_TRUE(texts.expired()) << "the deletion keeps the whole text column it replaced";
        const frame::DataFrame after = p->currentsheet().data().copy(true);
        p->edittablevalue(CellEdit{p->currentsheet().data().iat(1, 3), frame::Scalar("edited"), 1, 3, "data"});
        for (int cycle = 0; cycle < 2; ++cycle) {
            p->undoStack->undo();   // the edit
            p->undoStack->undo();   // the deletion
            const frame::DataFrame undone = p->currentsheet().data();
            EXPECT_TRUE(undone.equals(before)) << "cycle " << cycle;
            for (std::int64_t j = 0; j < before.cols(); ++j)
                EXPECT_EQ(undone.columnAt(j)->dtypeName(), before.columnAt(j)->dtypeName()) << "cycle " << cycle << ", column " << j;
            p->undoStack->redo();
            EXPECT_TRUE(p->currentsheet().data().equals(after)) << "cycle " << cycle;
            p->undoStack->redo();
            EXPECT_EQ(p->currentsheet().data().iat(1, 3).str(), QStringLiteral("edited")) << "cycle " << cycle;
        }
    }
}

// A column move puts the sheet's own columns in their new places (no copy of the
// sheet for the step to hold), and a cell edited after it writes into none of the
// columns the move's undo puts back: the edit's undo, then the move's, give the sheet
// as it was, cell for cell; the redos give each state again.
TEST(SheetEdit, ColumnMoveKeepsTheColumnsAndAnEditAfterItUndoesCleanly)
{
    struct Case {
        const char *name;
        std::vector<int> order;
        QStringList letters;
        int editedColumn;
    };
    const std::vector<Case> cases{
        {"first to the end", {1, 2, 0}, {"B", "C", "A"}, 2},
        {"last before the first", {2, 0, 1}, {"C", "A", "B"}, 0},
        {"two neighbours swapped", {1, 0, 2}, {"B", "A", "C"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto book = test::bookOf({QStringLiteral("S")}, 6);
        TableWindow w(book);
        VlmTablePanel *p = w.panel.get();
        const QString before = workbookText(*book);
        std::vector<const frame::Column *> columns;
        for (int j = 0; j < 3; ++j) columns.push_back(p->currentsheet().data().columnAt(j).get());
        ASSERT_TRUE(p->pushCommand(new Movecolumncommand(p, c.order, c.letters)));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p->currentsheet().data().columnAt(k).get(), columns[size_t(c.order[size_t(k)])]) << "position " << k;
        const QString moved = workbookText(*book);
        p->edittablevalue(CellEdit{p->currentsheet().data().iat(2, c.editedColumn), frame::Scalar(-7.5), 2, c.editedColumn, "data"});
        const QString edited = workbookText(*book);
        ASSERT_NE(edited, moved);
        for (int cycle = 0; cycle < 2; ++cycle) {
            p->undoStack->undo();
            EXPECT_EQ(workbookText(*book), moved) << "cycle " << cycle;
            p->undoStack->undo();
            EXPECT_EQ(workbookText(*book), before) << "cycle " << cycle;
            p->undoStack->redo();
            EXPECT_EQ(workbookText(*book), moved) << "cycle " << cycle;
            p->undoStack->redo();
            EXPECT_EQ(workbookText(*book), edited) << "cycle " << cycle;
        }
    }
}

// A window deleted while it is shown, right after a step that emptied its sheet (the
// data table's scroll range is brought up to date only when the views are hidden, by
// the base's destructor, after the window's own parts have gone): the vertical bar
// then moving turns no page.
TEST(SheetEdit, AWindowDeletedRightAfterAStepThatEmptiedItsSheetClosesCleanly)
{
    for (const bool redone : {false, true}) {
        SCOPED_TRACE(redone);
        auto book = std::make_shared<VlmTbModel>();
        book->addnewsheet(QStringLiteral("S"), 2, 50);   // 50 rows of missing values
        auto w = std::make_unique<TableWindow>(book);
        QScrollBar *v = (*w)->tb->verticalScrollBar();
        ASSERT_GT(v->maximum(), 2);
        v->setValue(v->maximum() / 2);
        QApplication::processEvents();
        (*w)->actioncontainer.value(QStringLiteral("actionDropNanRows"))->trigger();
        if (redone) {
            QApplication::processEvents();
            (*w)->undoAction->trigger();
            QApplication::processEvents();
            (*w)->redoAction->trigger();
        }
        ASSERT_EQ(book->at(QStringLiteral("S")).rowcount(), 0);
        w.reset();
    }
}

} // namespace
} // namespace velmora
