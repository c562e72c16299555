// The window registry: windows are found, raised and closed by their item's path, and
// leave the registry when they are destroyed.
#include "velmora/widget/windowregistry.h"

#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The fourth member, the sheet, stays unset, so a path built here names a whole item; a test that
// needs a sheet sets it on the result.
ItemPath pathOf(const char *folder, const char *group, const char *item)
{
    return ItemPath{QString::fromUtf8(folder), QString::fromUtf8(group), QString::fromUtf8(item), std::nullopt};
}

class Window : public DocumentWidget {
public:
    using DocumentWidget::DocumentWidget;
    // Read at each close event, so a test can flip it between two close attempts on the same
    // window.
    bool refuse = false;
    bool askedWithoutConfirm = false;

protected:
    // The flag is recorded before the answer is chosen, so a window that refuses still tells how
    // it was asked. A later attempt overwrites the earlier value.
    void closeEvent(QCloseEvent *event) override
    {
        askedWithoutConfirm = closingWithoutConfirm();
        if (refuse) event->ignore();
        else event->accept();
    }
};

class Registry : public ::testing::Test {
protected:
    Registry() { area.show(); }
    Window *open(const char *folder, const char *group, const char *item, const char *type = "Table")
    {
        auto *w = new Window(QString::fromUtf8(type), pathOf(folder, group, item));
        registry.open(w, w);
        return w;
    }
    // Declared before the registry, which takes its address. Members are destroyed in reverse
    // order, so the registry goes first, while the area still exists.
    QMdiArea area;
    WindowRegistry registry{&area};
};

} // namespace

TEST_F(Registry, WindowsAreFoundByTheirItemAndFollowARename)
{
    // The three windows share the item name T and differ in folder or group, so a lookup by name
    // alone could not tell them apart. F1 holds two of them, the Table and the Data one, hence the
    // count of 2 below.
    Window *t = open("F1", "Table", "T");
    open("F1", "Data", "T", "RawDataFigure");
    open("F2", "Table", "T");
    EXPECT_EQ(registry.window(pathOf("F1", "Table", "T")), t);
    ItemPath withSheet = pathOf("F1", "Table", "T");
    withSheet.sheet = QStringLiteral("Sheet1");
    EXPECT_EQ(registry.window(withSheet), t);   // the sheet names no other window
    EXPECT_EQ(registry.windowsOf(QStringLiteral("F1")).size(), 2u);
    EXPECT_EQ(registry.subWindowOf(t)->windowTitle(), QStringLiteral("T"));

    // The rename is made on the window, not through the registry; the old path must stop matching
    // and the new one must work at once, with no events processed between.
    t->setItemPath(pathOf("F1", "Table", "U"));
    EXPECT_EQ(registry.window(pathOf("F1", "Table", "T")), nullptr);
    EXPECT_EQ(registry.window(pathOf("F1", "Table", "U")), t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("U"));
    EXPECT_EQ(registry.subWindowOf(t)->windowTitle(), QStringLiteral("U"));
    EXPECT_EQ(registry.documentIn(registry.subWindowOf(t)), t);
}

TEST_F(Registry, ActivatingRaisesTheItemsSubWindow)
{
    Window *a = open("F1", "Table", "A");
    // With B opened later, A is not simply the newest window when it is found active.
    open("F1", "Table", "B");
    EXPECT_TRUE(registry.activate(pathOf("F1", "Table", "A")));
    EXPECT_EQ(area.activeSubWindow(), registry.subWindowOf(a));
    EXPECT_FALSE(registry.activate(pathOf("F1", "Table", "none")));
}

TEST_F(Registry, ClosedWindowsLeaveTheRegistry)
{
    Window *a = open("F1", "Table", "A");
    // A QPointer turns null when its object is destroyed, so the test can see the deletion without
    // touching a dangling pointer.
    QPointer<QMdiSubWindow> sub = registry.subWindowOf(a);
    std::vector<ItemPath> removed;
    QObject::connect(&registry, &WindowRegistry::windowRemoved, [&removed](const ItemPath &p) { removed.push_back(p); });
    EXPECT_TRUE(registry.close(pathOf("F1", "Table", "A")));
    // Deferred deletions wait for an event loop, and none runs here. Sending them by hand, for
    // every receiver, makes the destruction happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(registry.window(pathOf("F1", "Table", "A")), nullptr);
    EXPECT_EQ(removed, std::vector<ItemPath>{pathOf("F1", "Table", "A")});
    EXPECT_FALSE(registry.close(pathOf("F1", "Table", "A")));
}

TEST_F(Registry, ARefusingWindowStaysAndCloseAllSparesNoFigure)
{
    Window *table = open("F1", "Table", "A");
    Window *figure = open("F1", "Figure", "plot", "figure");
    table->refuse = true;
    figure->refuse = true;
    registry.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both windows refused, so both stay.
    EXPECT_EQ(registry.windows().size(), 2u);
    EXPECT_FALSE(table->askedWithoutConfirm);
    EXPECT_TRUE(figure->askedWithoutConfirm);
    // The table goes on refusing, so the second pass removes the figure alone.
    figure->refuse = false;
    registry.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.windows(), std::vector<DocumentWindow *>{table});
}

// In the frameless main window the menu bar is the title bar, its corners holding the
// window's icon and its minimise, maximise and close buttons. A maximised document
// window keeps its own title bar there, so those stay; under a framed main window the
// menu bar takes the document window's buttons, as Qt does.
TEST(RegistryHosts, AMaximisedWindowLeavesTheFramelessTitleBarItsCorners)
{
    for (const bool frameless : {true, false}) {
        SCOPED_TRACE(frameless ? "frameless" : "framed");
        std::unique_ptr<QMainWindow> main = frameless ? std::make_unique<VLMFramelessWindow>() : std::make_unique<QMainWindow>();
        // Stays null in the framed run; the checks on its buttons are made in the frameless run
        // only.
        FramelessMenuBar *titleBar = nullptr;
        if (frameless) {
            titleBar = new FramelessMenuBar(main.get());
            main->setMenuBar(titleBar);
        } else {
            main->setMenuBar(new QMenuBar(main.get()));
        }
        main->menuBar()->addMenu(QStringLiteral("File"));
        auto *area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(1000, 700);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Declared after the main window, so each turn destroys the registry before the window
        // that owns the area.
        WindowRegistry registry(area);
        // The corners before any document window is opened, the state to which each restore must
        // return.
        QWidget *const left = main->menuBar()->cornerWidget(Qt::TopLeftCorner);
        QWidget *const right = main->menuBar()->cornerWidget(Qt::TopRightCorner);
        // The second turn opens T2 while T1 is still in the area, so one maximise and restore must
        // leave the menu bar fit for the next.
        for (int i = 0; i < 2; ++i) {
            auto *w = new Window(QStringLiteral("Table"), pathOf("F1", "Table", i == 0 ? "T1" : "T2"));
            QMdiSubWindow *sub = registry.open(w, w, QSize(400, 300));
            sub->showMaximized();
            QCoreApplication::processEvents();
            ASSERT_TRUE(sub->isMaximized());
            if (frameless) {
                EXPECT_EQ(main->menuBar()->cornerWidget(Qt::TopLeftCorner), titleBar->icon);
                EXPECT_EQ(main->menuBar()->cornerWidget(Qt::TopRightCorner), titleBar->_corns);
                // A widget can hold its corner and yet be hidden, so visibility is checked as well
                // as identity.
                EXPECT_TRUE(titleBar->icon->isVisible());
                EXPECT_TRUE(titleBar->closeButton->isVisible());
                EXPECT_TRUE(titleBar->minimizeButton->isVisible());
                EXPECT_TRUE(titleBar->maximizeButton->isVisible());
            } else {
                EXPECT_NE(main->menuBar()->cornerWidget(Qt::TopRightCorner), right);
            }
            sub->showNormal();
            QCoreApplication::processEvents();
            EXPECT_EQ(main->menuBar()->cornerWidget(Qt::TopLeftCorner), left);
            EXPECT_EQ(main->menuBar()->cornerWidget(Qt::TopRightCorner), right);
        }
    }
}
