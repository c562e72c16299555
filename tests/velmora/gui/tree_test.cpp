// The folder tree rebuilt from the project, the tree selection, and the document
// sub-window commands.
#include "guitest.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardItemModel>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {
namespace {

// Drives a real MainPanel and reads the outcome back from its widgets and containers. The tree
// tests hand a FakeProject to treeInit and compare treeWidget_PE with treeRoot, which maps a
// folder name to its tree items. The sub-window tests use MdiFixture, which puts FakeDocument
// widgets into the MDI area and the window registry and triggers the panel's actions by name. They
// call settle after a change to a window and before they read its state.
const QStringList kGroups{QStringLiteral("Data"), QStringLiteral("Table"), QStringLiteral("Figure")};

// A project as the folder tree reads it.
class FakeProject : public FolderTreeSource {
public:
    explicit FakeProject(QStringList folders) : folders_(std::move(folders)) {}
    FolderTree currentfoldertree() const override
    {
        FolderTree tree;
        for (const QString &name : folders_)
            tree.append({name, kGroups});
        return tree;
    }

private:
    QStringList folders_;
};

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

TEST(FolderTree, IsRebuiltFromTheProjectsFolders)
{
    MainPanel p({}, standardBase());
    p.treeInit(FakeProject({"Folder1"}));
    ASSERT_EQ(p.treeWidget_PE->topLevelItemCount(), 1);
    QTreeWidgetItem *folder = p.treeWidget_PE->topLevelItem(0);
    EXPECT_EQ(folder->text(0), "Folder1");
    EXPECT_EQ(childTexts(folder), kGroups);
    EXPECT_FALSE(folder->isExpanded());
    ASSERT_TRUE(p.treeRoot.contains("Folder1"));
    EXPECT_EQ(p.treeRoot["Folder1"].id, folder);
    // Table is child 1 because kGroups lists it second and the tree keeps that order.
    EXPECT_EQ(p.treeRoot["Folder1"].subtree.value("Table"), folder->child(1));
    EXPECT_EQ(p.treeRoot["Folder1"].subtree.size(), 3);
    EXPECT_EQ(p.treeWidget_PE->currentItem(), nullptr);

    // In the project's order, not sorted.
    p.treeInit(FakeProject({"Zeta", "Alpha", "Folder1"}));
    QStringList order;
    for (int i = 0; i < p.treeWidget_PE->topLevelItemCount(); ++i)
        order << p.treeWidget_PE->topLevelItem(i)->text(0);
    EXPECT_EQ(order, (QStringList{"Zeta", "Alpha", "Folder1"}));
    // The entry has to follow its folder: Folder1 was row 0 in the first build and is row 2 now.
    EXPECT_EQ(p.treeRoot["Folder1"].id, p.treeWidget_PE->topLevelItem(2));

    // A folder that left the project keeps its entry, without items.
    p.treeInit(FakeProject({"Alpha"}));
    EXPECT_EQ(p.treeWidget_PE->topLevelItemCount(), 1);
    ASSERT_TRUE(p.treeRoot.contains("Zeta"));
    // The entry stays, so code that looks up a folder has to test id for null before using it.
    EXPECT_EQ(p.treeRoot["Zeta"].id, nullptr);
    EXPECT_TRUE(p.treeRoot["Zeta"].subtree.isEmpty());
    EXPECT_EQ(p.treeRoot["Alpha"].id, p.treeWidget_PE->topLevelItem(0));

    // It returns with new items.
    p.treeInit(FakeProject({"Alpha", "Zeta"}));
    EXPECT_EQ(p.treeRoot["Zeta"].id, p.treeWidget_PE->topLevelItem(1));

    // An empty project empties the tree.
    p.treeInit(FakeProject({}));
    EXPECT_EQ(p.treeWidget_PE->topLevelItemCount(), 0);
    // The three names seen so far, Folder1, Zeta and Alpha, still have entries although no item is
    // left.
    EXPECT_EQ(p.treeRoot.size(), 3);
}

TEST(FolderTree, ReportsTheSelectedFolderAndGroup)
{
    MainPanel p({}, standardBase());
    p.treeInit(FakeProject({"Folder1", "Folder2"}));
    // Checks the keys at each call, because an empty Value alone would not tell "nothing selected"
    // from "key left out".
    auto selected = [&p] {
        const Record r = p.getcurrentTreeSelected();
        EXPECT_EQ(r.keys(), (QStringList{"rootitem", "childitem"}));
        return std::pair{r.value("rootitem"), r.value("childitem")};
    };
    EXPECT_EQ(selected(), (std::pair{Value(), Value()}));
    p.treeWidget_PE->setCurrentItem(p.treeRoot["Folder2"].id);
    EXPECT_EQ(selected(), (std::pair{Value("Folder2"), Value()}));
    p.treeWidget_PE->setCurrentItem(p.treeRoot["Folder1"].subtree["Table"]);
    // With a group selected, rootitem is the name of the folder above it; with a folder selected,
    // as before, childitem stays empty.
    EXPECT_EQ(selected(), (std::pair{Value("Folder1"), Value("Table")}));
}

TEST(FolderTree, ExpandsAndCollapsesThroughItsContextActions)
{
    MainPanel p({}, standardBase());
    p.treeInit(FakeProject({"Folder1", "Folder2"}));
    p.actionContainer.value("actionExpandAall")->trigger();
    EXPECT_TRUE(p.treeRoot["Folder1"].id->isExpanded());
    EXPECT_TRUE(p.treeRoot["Folder2"].id->isExpanded());
    p.actionContainer.value("actionCollapseAll")->trigger();
    EXPECT_FALSE(p.treeRoot["Folder1"].id->isExpanded());
}

TEST(ItemTable, ShowsTheEnteredItemAsItsTip)
{
    MainPanel p({}, standardBase());
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("run1")));
    // The model is never set on the table, so the tip can only come from the index passed in.
    p.tableshowEnteritem(model.index(0, 0));
    EXPECT_EQ(p.tableWidget_PE->toolTip(), "run1");
}

// A document window as the shell sees it: its item and kind from the registry; a
// figure asks before closing unless told not to.
class FakeDocument : public DocumentWidget {
    Q_OBJECT
public:
    // The kind also serves as the item's name in the path, so two tables of the same folder share
    // one ItemPath whatever their window titles are.
    FakeDocument(const QString &type, const QString &root, const QString &child, bool keepsOpen = false)
        : DocumentWidget(type, ItemPath{root, child, type, std::nullopt}), keepsOpen_(keepsOpen)
    {
    }
    // What its closes saw; kept beyond the window, which a close may delete.
    struct Seen {
        bool closewithoutconfirm = false;
        int asked = 0;
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();

protected:
    // Records what the close looks like before deciding it. Only a figure that was not told to
    // skip the question counts as having asked. Ignoring the event is how a widget refuses to
    // close, and keepsOpen_ uses that to play a document that will not go.
    void closeEvent(QCloseEvent *event) override
    {
        seen->closewithoutconfirm = closingWithoutConfirm();
        if (widgettype() == u"figure" && !seen->closewithoutconfirm)
            ++seen->asked;
        if (keepsOpen_)
            event->ignore();
        else
            event->accept();
    }

private:
    bool keepsOpen_;
};

// subs and docs run in parallel, in the order of the add calls. They are plain pointers that a
// close may leave dangling, so a test that closes windows takes QPointer copies first.
struct MdiFixture {
    MainPanel p{{}, standardBase()};
    QList<QMdiSubWindow *> subs;
    QList<FakeDocument *> docs;

    MdiFixture()
    {
        p.window()->show();
        settle();
    }
    // Wraps a new document in a sub-window and registers the two together, since allwindows and
    // removeallsubwindows are tested on what the panel knows of its documents. The kind decides
    // the group: "figure" goes under Figure, anything else under Table.
    QMdiSubWindow *add(const QString &title, const QString &type = QStringLiteral("Table"), bool keepsOpen = false)
    {
        auto *doc = new FakeDocument(type, QStringLiteral("Folder1"), type == u"figure" ? "Figure" : "Table", keepsOpen);
        QMdiSubWindow *sub = p.mdiMain->addSubWindow(doc);
        p.windowRegistry->add(doc, doc, sub);
        sub->setWindowTitle(title);
        sub->show();
        subs << sub;
        docs << doc;
        return sub;
    }
    void trigger(const char *name)
    {
        p.actionContainer.value(QString::fromLatin1(name))->trigger();
        settle();
    }
};

TEST(SubWindows, WindowCommandsActOnTheVisibleSubWindowsOnly)
{
    MdiFixture f;
    QMdiSubWindow *a = f.add("a");
    QMdiSubWindow *b = f.add("b");
    QMdiSubWindow *hidden = f.add("hidden");
    // A hidden sub-window stays in the area's list, so the commands have to pass it over
    // themselves: showMinimized or showNormal would make it visible again.
    hidden->hide();
    settle();

    f.trigger("actionShowMin");
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
    EXPECT_FALSE(hidden->isMinimized());
    EXPECT_TRUE(hidden->isHidden());

    f.trigger("actionShowNormal");
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(b->isMinimized());

    // Cascade starts from a maximized window here, and tile from a minimized one further down,
    // because each command has to bring a window back to its normal state before it can place it.
    b->showMaximized();
    settle();
    f.trigger("actionCascade");
    EXPECT_FALSE(b->isMaximized());
    EXPECT_NE(a->pos(), b->pos());
    EXPECT_TRUE(hidden->isHidden());

    a->showMinimized();
    settle();
    f.trigger("actionTilesub");
    EXPECT_FALSE(a->isMinimized());
    EXPECT_TRUE(hidden->isHidden());

    // A sender of another name changes nothing.
    b->showMinimized();
    settle();
    // The slot takes its command from the name of the action that sent the signal, so a local
    // action connected to it is enough to try an unknown name. The minimized b would show a wrong
    // match with restoring, cascading or tiling.
    QAction other;
    other.setObjectName(QStringLiteral("actionSomethingElse"));
    QObject::connect(&other, &QAction::triggered, &f.p, &MainPanel::showsubwindow);
    other.trigger();
    settle();
    EXPECT_TRUE(b->isMinimized());
}

TEST(SubWindows, AreListedByTitleWithTheirItems)
{
    MdiFixture f;
    EXPECT_TRUE(f.p.allwindows().empty());
    QMdiSubWindow *first = f.add("Book1");
    f.add("Fig1", "figure");
    QMdiSubWindow *again = f.add("Book1");
    const auto index = f.p.allwindows();
    // Three windows give two entries, because the title is the key: the second Book1 replaces the
    // window of the first but keeps its place ahead of Fig1.
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].first, "Book1");
    EXPECT_EQ(index[0].second.window, again);
    EXPECT_NE(index[0].second.window, first);
    EXPECT_EQ(index[0].second.rootitem, "Folder1");
    EXPECT_EQ(index[0].second.childitem, "Table");
    EXPECT_EQ(index[1].first, "Fig1");
    EXPECT_EQ(index[1].second.childitem, "Figure");
}

TEST(SubWindows, RemoveAllClosesFiguresWithoutAsking)
{
    MdiFixture f;
    f.p.removeallsubwindows();   // none: nothing happens
    f.add("Book1");
    f.add("Fig1", "figure");
    f.add("Stubborn", "Table", true);
    // QPointer turns null when its object is deleted, which is how the checks below tell a closed
    // document from one still open.
    QPointer<FakeDocument> book = f.docs[0], figure = f.docs[1], stubborn = f.docs[2];
    // This copy keeps the record alive after the figure itself has been deleted.
    const auto figureSeen = figure->seen;
    f.p.removeallsubwindows();
    settle();
    EXPECT_TRUE(figureSeen->closewithoutconfirm);
    EXPECT_EQ(figureSeen->asked, 0);
    // Closed documents go with their sub-windows.
    EXPECT_TRUE(book.isNull());
    EXPECT_TRUE(figure.isNull());
    EXPECT_EQ(f.p.mdiMain->subWindowList().size(), 1);
    // A document whose own close handling keeps it open stays open.
    ASSERT_FALSE(stubborn.isNull());
    EXPECT_TRUE(stubborn->isVisible());
    // Only the figure is told to skip its question; for a table the flag stays false.
    EXPECT_FALSE(stubborn->seen->closewithoutconfirm);
}

} // namespace
} // namespace velmora::test

#include "tree_test.moc"
