// Table items open in table windows from the main window: a double-click on the item's
// row (or Open Table) opens the window once and brings it forward after that; the
// project's rename and deletion reach the window through the registry.
#include "../app/apptest.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Window;

std::shared_ptr<VlmTbModel> workbook(const QStringList &sheets)
{
    auto book = std::make_shared<VlmTbModel>();
    for (const QString &name : sheets) book->addnewsheet(name, 2, 700);
    return book;
}

void doubleClickRow(Velmora &w, int row)
{
    QTableView *items = w.tableWidget_PE;
    items->selectRow(row);
    const QRect cell = items->visualRect(items->model()->index(row, 1));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
}

TEST(TableItems, DoubleClickOpensTheWindowOnceAndThenActivatesIt)
{
    Window w;
    w->window()->show();
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addTableItem(workbook({QStringLiteral("S1"), QStringLiteral("S2")}), QStringLiteral("first"));
    w->vlmmodel->addTableItem(workbook({QStringLiteral("T1")}), QStringLiteral("second"));
    test::selectTree(*w, "Folder1", "Table");
    const int row = w->vlmmodel->viewitem[0].front() == Value(QStringLiteral("first")) ? 0 : 1;

    doubleClickRow(*w, row);
    const ItemPath first{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("first"), std::nullopt};
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(first));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("first"));
    EXPECT_EQ(panel->sheetlistview->datalist(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_EQ(panel->tbmodel->groups(), 2);
    EXPECT_EQ(w->mdiMain->subWindowList().size(), 1);

    w->mdiMain->activeSubWindow()->showMinimized();
    doubleClickRow(*w, row);
    EXPECT_EQ(w->mdiMain->subWindowList().size(), 1);
    EXPECT_FALSE(w->windows().subWindowOf(panel)->isMinimized());

    // Open Table on the other row opens its own window.
    w->tableWidget_PE->selectRow(1 - row);
    w->alldatatableEntrance();
    EXPECT_EQ(w->mdiMain->subWindowList().size(), 2);

    // Sheets are copied between the two windows through the project.
    const ItemPath second{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("second"), std::nullopt};
    auto *other = dynamic_cast<VlmTablePanel *>(w->windows().window(second));
    ASSERT_NE(other, nullptr);
    other->dragdropsheet(ItemPath{first.folder, first.group, first.item, QStringLiteral("S2")});
    EXPECT_EQ(other->sheetlistview->datalist(), (QStringList{QStringLiteral("T1"), QStringLiteral("S2")}));

    // Closing the window leaves the registry; the next double-click builds a new one.
    w->windows().close(first);
    QApplication::processEvents();
    EXPECT_EQ(w->windows().window(first), nullptr);
    doubleClickRow(*w, row);
    EXPECT_NE(w->windows().window(first), nullptr);
}

} // namespace
} // namespace velmora
