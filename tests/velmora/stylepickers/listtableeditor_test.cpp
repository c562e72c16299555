// The one-row value table: what its cells show, how assigning rebuilds the row, and
// edits made in a cell as a user makes them.
#include "pickertest.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::test;

namespace {

QStringList cells(const ListTableEditor &w)
{
    QStringList out;
    for (int c = 0; c < w.htb->columnCount(); ++c) out << w.htb->item(0, c)->text();
    return out;
}

// Opens the editor of a cell, types text into it and presses Enter.
void typeInto(ListTableEditor &w, int column, const QString &text)
{
    const QModelIndex index = w.htb->model()->index(0, column);
    w.htb->setCurrentIndex(index);
    w.htb->edit(index);
    auto *box = w.htb->findChild<QDoubleSpinBox *>();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    // The closed editor goes, so the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ValueRow, ShowsEachNumberInItsPlainFormInOneRow)
{
    ListTableEditor w;
    EXPECT_TRUE(w.datalist().empty());
    EXPECT_EQ(w.htb->rowCount(), 1);
    EXPECT_EQ(w.htb->columnCount(), 0);
    EXPECT_TRUE(w.htb->horizontalHeader()->isHidden() && w.htb->verticalHeader()->isHidden());
    w.setDatalist(List{1, 2, 3, 4, 5});
    EXPECT_EQ(cells(w), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(w.htb->item(0, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    w.setDatalist(List{0.25, 1.0, 0.00001});
    EXPECT_EQ(cells(w), (QStringList{"0.25", "1.0", "1e-05"}));
    // With no scroll bars, every cell fits the width.
    w.setDatalist(List{0, 0.25, 1.0, 1e-05, 3, 4});
    w.resize(320, 40);
    w.show();
    QApplication::processEvents();
    EXPECT_LE(w.htb->visualRect(w.htb->model()->index(0, 5)).right(), w.htb->viewport()->width());
    EXPECT_FALSE(w.htb->horizontalScrollBar()->isVisible());
    w.setDatalist(List{});
    EXPECT_EQ(w.htb->columnCount(), 0);
}

TEST(ValueRow, EveryCellOfALongRowCanBeReachedAndEdited)
{
    // Forty event rows or wedges: more cells than the width holds at a width that
    // shows their numbers. The row scrolls, and the last cell is edited as any other.
    List values;
    for (int i = 0; i < 40; ++i) values.push_back(2 * (i + 1));
    ListTableEditor w;
    w.setDatalist(values);
    w.resize(320, 50);
    w.show();
    QApplication::processEvents();
    QScrollBar *bar = w.htb->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QModelIndex last = w.htb->model()->index(0, 39);
    const int wide = w.htb->fontMetrics().horizontalAdvance(QStringLiteral("80"));
    EXPECT_GE(w.htb->visualRect(last).width(), wide);
    // The row stays whole above the scroll bar.
    EXPECT_LE(w.htb->rowHeight(0), w.htb->viewport()->height());
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    const QRect cell = w.htb->visualRect(last);
    ASSERT_TRUE(w.htb->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(w.htb->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.htb->viewport(), Qt::LeftButton, {}, cell.center());
    auto *box = w.htb->findChild<QDoubleSpinBox *>();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "81");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.datalist().at(39), Value(81.0));
    EXPECT_EQ(w.datalist().at(38), Value(78));
}

TEST(ValueRow, AFinishedEditStoresANewListWithThatEntryReplaced)
{
    ListTableEditor w;
    w.resize(300, 40);
    w.show();
    const List given{0, 0, 0};
    w.setDatalist(given);
    std::vector<std::pair<int, double>> reported;
    QObject::connect(w.deletaget.get(), &listtableeditor::DoubleDelegate::dataChanged,
                     [&reported](int column, double value) { reported.emplace_back(column, value); });
    typeInto(w, 2, "0.5");
    EXPECT_TRUE(w.datalist() == (List{0, 0, 0.5}));
    EXPECT_TRUE(w.datalist()[2].isDouble());
    EXPECT_TRUE(given == (List{0, 0, 0}));
    EXPECT_EQ(cells(w), (QStringList{"0", "0", "0.5"}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::pair<int, double>{2, 0.5}));
    typeInto(w, 0, "-2");
    EXPECT_TRUE(w.datalist() == (List{-2.0, 0, 0.5}));
}

TEST(ValueRow, AnEntryOpenedAndLeftAsItWasKeepsItsValue)
{
    ListTableEditor w;
    w.show();
    w.setDatalist(List{1e-7, 3});
    const QModelIndex index = w.htb->model()->index(0, 0);
    w.htb->edit(index);
    auto *box = w.htb->findChild<QDoubleSpinBox *>();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w.datalist() == (List{1e-7, 3}));
    EXPECT_TRUE(w.datalist()[1].isInt());
}

TEST(ValueRow, EscapeInACellDropsWhatWasTypedThere)
{
    ListTableEditor w;
    w.resize(300, 40);
    w.show();
    // The editor loses its focus as it closes, as on a desktop.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const List given{1, 2, 3};
    w.setDatalist(given);
    int reported = 0;
    QObject::connect(w.deletaget.get(), &listtableeditor::DoubleDelegate::dataChanged, [&reported] { ++reported; });
    const QModelIndex index = w.htb->model()->index(0, 2);
    w.htb->setCurrentIndex(index);
    w.htb->edit(index);
    auto *box = w.htb->findChild<QDoubleSpinBox *>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, "9");
    QTest::keyClick(box, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.htb->findChild<QDoubleSpinBox *>(), nullptr);   // the editor went
    EXPECT_TRUE(w.datalist() == given);
    EXPECT_TRUE(w.datalist()[2].isInt());
    EXPECT_EQ(cells(w), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(reported, 0);
    // The next edit of the cell is taken as before.
    typeInto(w, 2, "4.5");
    EXPECT_TRUE(w.datalist() == (List{1, 2, 4.5}));
}

// Enter ends the edit of a cell, as it does in a table of Qt's own: the dialog that
// holds the row (the pie's set-up dialog, an element editor) stays open for the next
// cell. The row rebuilt on the edit had let Enter through to the dialog's OK, so the
// first value confirmed drew the pie.
TEST(ValueRow, EnterInACellEndsTheEditAndLeavesTheDialogOpen)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *w = new ListTableEditor;
    layout->addWidget(w);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    w->setDatalist(List{0, 0, 0});
    auto open = std::make_shared<std::vector<bool>>();
    whenModal<QDialog>([w, open](QDialog *d) {
        for (const auto &[column, text] : {std::pair{1, "0.3"}, std::pair{2, "0.1"}, std::pair{2, "0.1"}}) {
            typeInto(*w, column, QString::fromLatin1(text));
            open->push_back(d->isVisible());
        }
        press(d, true);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(*open, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(w->datalist() == (List{0, 0.3, 0.1}));
}

namespace {

struct SeparatorCase {
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char *typed;
    double stored;   // what the entry holds after Return; 7 where it is left as it was
};

class ValueRowSeparators : public ::testing::TestWithParam<SeparatorCase> {};

} // namespace

// A number typed with the group separator of the locale where the locale puts none
// ("0,5" in English, "0.5" in German) leaves the entry as it was: the separator had
// been dropped wherever it stood, "0,5" read as 5, changing the value without a word.
// A number grouped as the locale groups it, and the decimal sign, are read as before.
TEST_P(ValueRowSeparators, AGroupSeparatorTypedLeavesTheEntryAsItWas)
{
    const SeparatorCase c = GetParam();
    const QLocale was;
    QLocale::setDefault(QLocale(c.language, c.territory));
    const auto restore = qScopeGuard([was] { QLocale::setDefault(was); });
    ListTableEditor w;
    w.resize(300, 40);
    w.show();
    w.setDatalist(List{1, 2, 7});
    typeInto(w, 2, QString::fromLatin1(c.typed));
    EXPECT_EQ(w.datalist()[2].asDouble(), c.stored);
    EXPECT_TRUE(w.datalist()[0] == Value(1) && w.datalist()[1] == Value(2));
    if (c.stored == 7) {
        EXPECT_TRUE(w.datalist()[2].isInt());
    }   // untouched, not even widened
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ValueRowSeparators,
    ::testing::Values(SeparatorCase{"englishComma", QLocale::English, QLocale::UnitedStates, "0,5", 7},
                      SeparatorCase{"englishThousands", QLocale::English, QLocale::UnitedStates, "1,000", 1000},
                      SeparatorCase{"englishMisgrouped", QLocale::English, QLocale::UnitedStates, "1,00", 7},
                      SeparatorCase{"englishPoint", QLocale::English, QLocale::UnitedStates, "0.5", 0.5},
                      SeparatorCase{"germanComma", QLocale::German, QLocale::Germany, "0,5", 0.5},
                      SeparatorCase{"germanPoint", QLocale::German, QLocale::Germany, "0.5", 7},
                      SeparatorCase{"germanThousands", QLocale::German, QLocale::Germany, "1.000,5", 1000.5},
                      SeparatorCase{"germanNegative", QLocale::German, QLocale::Germany, "-2,25", -2.25}),
    [](const ::testing::TestParamInfo<SeparatorCase> &info) { return std::string(info.param.name); });
