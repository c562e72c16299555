// Removing project items: rows, check state, open windows closed first (their close
// handlers run inside the removal), whole folders, fit data.
#include "modelfixture.h"

#include "core/errors.h"

using namespace velmora;
using velmora::test::ModelTest;
using velmora::test::sampled;
using velmora::test::workbook;

TEST_F(ModelTest, RemovingTheOnlyRow)
{
    model.addDataItem(sampled(QStringLiteral("a")));
    show(QStringLiteral("Data"));
    // Setup sends signals as well; clearing the record here leaves only those of the removal to
    // compare.
    events.clear();
    model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Data"), 0);
    EXPECT_TRUE(model.viewitem.empty());
    EXPECT_TRUE(model.checklist.empty());
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Data.empty());
    // A single removal sends projectchanged twice, both between the begin and the end of the model
    // reset.
    EXPECT_EQ(events, (QStringList{QStringLiteral("begin"), QStringLiteral("projectchanged"),
                                   QStringLiteral("projectchanged"), QStringLiteral("end")}));
}

TEST_F(ModelTest, RemovingNothing)
{
    show(QStringLiteral("Table"));
    events.clear();
    // The group is empty, so dropping all rows sends nothing, not even a reset.
    model.dropallitenms(QStringLiteral("Folder1"), QStringLiteral("Table"));
    EXPECT_TRUE(events.isEmpty());
    model.addTableItem(workbook());
    events.clear();
    // One row exists but none is checked: the row stays and a single projectchanged is still sent,
    // unlike the call on the empty group above.
    model.dropcheckedItem(QStringLiteral("Folder1"), QStringLiteral("Table"));
    EXPECT_EQ(events, QStringList{QStringLiteral("projectchanged")});
    EXPECT_EQ(model.rowCount(), 1);
}

// Removing row 1 first would move r3 from row 3 to row 2 and make the remembered row number point
// past the end. Going from the highest row down keeps the lower numbers valid, and the order in
// which the windows close shows it.
TEST_F(ModelTest, CheckedRowsGoHighestFirst)
{
    for (const char *n : {"r0", "r1", "r2", "r3"}) model.addTableItem(workbook(), QString::fromUtf8(n));
    show(QStringLiteral("Table"));
    openWindow(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("r1"));
    openWindow(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("r3"));
    model.setData(at(1, 0), Qt::Checked, Qt::CheckStateRole);
    model.setData(at(3, 0), Qt::Checked, Qt::CheckStateRole);
    model.dropcheckedItem(QStringLiteral("Folder1"), QStringLiteral("Table"));
    EXPECT_EQ(closed, (QStringList{QStringLiteral("r3"), QStringLiteral("r1")}));
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("r0"), QStringLiteral("r2")}));
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Table.keys(), (QStringList{QStringLiteral("r0"), QStringLiteral("r2")}));
    // The check list shrinks with the rows: two entries remain for r0 and r2, both unchecked.
    EXPECT_EQ(model.checklist, (std::vector<bool>{false, false}));
}

TEST_F(ModelTest, OpenWindowsCloseBeforeTheItemLeaves)
{
    auto book = workbook();
    model.addTableItem(book, QStringLiteral("T"));
    model.addTableItem(workbook(), QStringLiteral("U"));
    show(QStringLiteral("Table"));
    // Guarded pointers, because both the window and its parent are expected to be destroyed, and a
    // plain pointer could not be tested afterwards.
    QPointer<QWidget> window = openWindow(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T"));
    QPointer<QWidget> sub = window->parentWidget();
    bool heldDuringClose = false;
    test::DocWindow *doc = static_cast<test::DocWindow *>(window.data());
    // This handler looks into the project at the moment of closing, which no check after dropitem
    // could do. It also adds to the closed list itself, as the expectation below relies on that
    // entry.
    doc->onClose = [this, &heldDuringClose] {
        closed << QStringLiteral("T");
        heldDuringClose = model.project[QStringLiteral("Folder1")].Table.contains(QStringLiteral("T"));
    };
    model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Table"), 0);
    EXPECT_EQ(closed, QStringList{QStringLiteral("T")});
    EXPECT_TRUE(heldDuringClose);   // the handler ran while the item was still there
    // Deletion through deleteLater waits for an event loop, and none runs in this test, so the
    // pending deletions are carried out by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(model.vieweditemnames(), QStringList{QStringLiteral("U")});
    // An item without a window touches none.
    model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Table"), 0);
    // U was the remaining row and had no window, so the count stays at the one close recorded for
    // T.
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(ModelTest, AMissingItemIsAnErrorBeforeAnyWindowCloses)
{
    model.addTableItem(workbook(), QStringLiteral("T"));
    show(QStringLiteral("Table"));
    openWindow(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T"));
    // First the item name is unknown, then the group name. Both lookups fail before anything is
    // touched, so T keeps its window and its place in the project.
    EXPECT_THROW(model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("U")), KeyError);
    EXPECT_THROW(model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Other"), QStringLiteral("T")), KeyError);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Table.contains(QStringLiteral("T")));
}

// Closing a figure window makes its handler remove the item, so dropitem meets a second removal of
// the same item inside its own. The outer call must then not take out whatever has moved into row
// 0, which is "bars".
TEST_F(ModelTest, FigureWindowsThatCloseRemoveTheirItemOnce)
{
    test::DocWindow *window = nullptr;
    addFigure(openFigure(QStringLiteral("Line"), &window), QStringLiteral("plot"));
    addFigure(openFigure(QStringLiteral("Bar")), QStringLiteral("bars"));
    show(QStringLiteral("Figure"));
    events.clear();
    model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Figure"), 0);
    EXPECT_EQ(closed, QStringList{QStringLiteral("plot")});
    EXPECT_EQ(model.project[QStringLiteral("Folder1")].Figure.keys(), QStringList{QStringLiteral("bars")});
    EXPECT_EQ(model.vieweditemnames(), QStringList{QStringLiteral("bars")});
    // One reset around the outer removal, the inner removal's signals inside it.
    EXPECT_EQ(events.first(), QStringLiteral("begin"));
    EXPECT_EQ(events.last(), QStringLiteral("end"));
    EXPECT_EQ(events.count(QStringLiteral("begin")), 1);
    // One removal sends two signals, as for a lone Data row, and the nested one adds two more.
    EXPECT_EQ(events.count(QStringLiteral("projectchanged")), 4);
}

TEST_F(ModelTest, FigureWindowsThatRefuseStayOpenOutsideTheProject)
{
    test::DocWindow *window = nullptr;
    addFigure(openFigure(QStringLiteral("Line"), &window), QStringLiteral("plot"));
    show(QStringLiteral("Figure"));
    // The window will turn down the close request. The item leaves the project regardless, and the
    // window stays on screen.
    window->refuse = true;
    ASSERT_TRUE(window->isVisible());
    model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Figure"), 0);
    // Runs pending deletions first, so that a window merely scheduled for deletion would be gone
    // by the visibility check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Figure.empty());
    // A record whose windows are gone is removed without a window to close.
    test::DocWindow *goneWindow = nullptr;
    addFigure(openFigure(QStringLiteral("Bar"), &goneWindow), QStringLiteral("gone"));
    // A QWidget deletes its children, so the document window goes with its parent and the project
    // is left with a record that has no window.
    delete goneWindow->parentWidget();
    model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Figure"), QStringLiteral("gone"));
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Figure.empty());
    // Missing items are ignored for figures.
    EXPECT_NO_THROW(model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Figure"), QStringLiteral("none")));
}

TEST_F(ModelTest, DroppingAllRowsOfFigures)
{
    for (const char *n : {"f0", "f1", "f2"}) addFigure(openFigure(QStringLiteral("Line")), QString::fromUtf8(n));
    show(QStringLiteral("Figure"));
    model.dropallitenms(QStringLiteral("Folder1"), QStringLiteral("Figure"));
    // Rows go from the last to the first, as for checked rows.
    EXPECT_EQ(closed, (QStringList{QStringLiteral("f2"), QStringLiteral("f1"), QStringLiteral("f0")}));
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Figure.empty());
    EXPECT_TRUE(model.viewitem.empty());
}

// Removal by name changes the project but not the table rows: "A" is still listed although its
// group is empty. Callers that want the row gone as well use the removal by row.
TEST_F(ModelTest, RemovalByNameLeavesTheRows)
{
    model.addDataItem(sampled(QStringLiteral("a")), QStringLiteral("A"));
    show(QStringLiteral("Data"));
    model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("A"));
    EXPECT_EQ(model.vieweditemnames(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(model.project[QStringLiteral("Folder1")].Data.empty());
    // The lookup goes to the project and not to the rows, so the second removal fails even though
    // the row for "A" is still shown.
    EXPECT_THROW(model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("A")), KeyError);
    EXPECT_THROW(model.dropitemwithname(QStringLiteral("Nope"), QStringLiteral("Data"), QStringLiteral("A")), KeyError);
    // Only row 0 exists; a row number out of range is an IndexError, where unknown names are
    // KeyErrors.
    EXPECT_THROW(model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Data"), 5), IndexError);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(ModelTest, DeletingAFolder)
{
    model.addDataItem(sampled(QStringLiteral("a")), QStringLiteral("d0"));
    model.addDataItem(sampled(QStringLiteral("b")), QStringLiteral("d1"));
    model.addTableItem(workbook(), QStringLiteral("t0"));
    addFigure(openFigure(QStringLiteral("Line")), QStringLiteral("f0"));
    model.addfolder();
    // d1 is opened before d0, the reverse of the stored order, so the closing order checked below
    // can only come from storage.
    openWindow(QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("d1"));
    openWindow(QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("d0"));
    openWindow(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("t0"));
    // Folder2 is on view while Folder1 is deleted. Folder2 stays the current folder, but its group
    // choice is dropped, and with it the rows.
    show(QStringLiteral("Table"), QStringLiteral("Folder2"));
    events.clear();
    model.deletefolder(QStringLiteral("Folder1"));
    // Data first, then Table, then Figure, each group in stored order.
    EXPECT_EQ(closed, (QStringList{QStringLiteral("d0"), QStringLiteral("d1"), QStringLiteral("t0"), QStringLiteral("f0")}));
    EXPECT_EQ(model.project.keys(), QStringList{QStringLiteral("Folder2")});
    EXPECT_EQ(model.rootitem(), QStringLiteral("Folder2"));
    EXPECT_FALSE(model.childitem().has_value());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(lastTree.keys(), QStringList{QStringLiteral("Folder2")});
    EXPECT_EQ(events.count(QStringLiteral("folderchanged")), 1);

    // A folder of Data and Table items only: one projectchanged per item and one more.
    model.addDataItem(sampled(QStringLiteral("c")));
    // Both adds land in Folder2, the current folder since the deletion above.
    model.addTableItem(workbook());
    events.clear();
    model.deletefolder(QStringLiteral("Folder2"));
    // Two items give two signals, and the folder's own removal gives the third.
    EXPECT_EQ(events.count(QStringLiteral("projectchanged")), 3);
    EXPECT_EQ(events.count(QStringLiteral("folderchanged")), 1);
    EXPECT_TRUE(model.project.empty());
    // With the last folder gone there is no current folder either.
    EXPECT_FALSE(model.rootitem().has_value());
    EXPECT_THROW(model.deletefolder(QStringLiteral("Folder2")), KeyError);
}

TEST_F(ModelTest, DroppingFitData)
{
    auto book = workbook();
    // A deep copy, so the fit data set next belongs to the new sheet alone and not to the sheet it
    // was copied from.
    VlmArray result = book->viewdf().deepcopy();
    result.fitdata = Value(NumArray{1, 2, 3});
    book->addsheet(QStringLiteral("result"), std::move(result));
    model.addTableItem(book, QStringLiteral("R"));
    model.addTableItem(workbook(), QStringLiteral("plain"));
    show(QStringLiteral("Table"));
    model.dropfitdata(QStringLiteral("Folder1"), QStringLiteral("Table"), 0);
    // The model holds the same workbook as this test, so the change is visible through the
    // caller's pointer. The item and its row remain; only the fit data goes.
    EXPECT_TRUE((*book)[QStringLiteral("result")].fitdata.isNull());
    EXPECT_EQ(model.vieweditemnames(), (QStringList{QStringLiteral("R"), QStringLiteral("plain")}));
    // Row 1 exists, but its workbook was given no "result" sheet, which is a KeyError. Row 2 does
    // not exist, which is an IndexError.
    EXPECT_THROW(model.dropfitdata(QStringLiteral("Folder1"), QStringLiteral("Table"), 1), KeyError);
    EXPECT_THROW(model.dropfitdata(QStringLiteral("Folder1"), QStringLiteral("Table"), 2), IndexError);
}
