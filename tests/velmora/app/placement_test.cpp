// Where new windows open: a top-level window inside the available screen, however
// large it asks to be (the document windows: tests/velmora/extraction/eventviewer_main_test.cpp).
#include "apptest.h"

#include "velmora/widget/basewidget/screenplacement.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::Window;

namespace {

::testing::AssertionResult inside(const QRect &r, const QRect &room)
{
    if (room.contains(r))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height()
                                         << ") is not inside (" << room.x() << ", " << room.y() << ", " << room.width()
                                         << " x " << room.height() << ")";
}

} // namespace

TEST(WindowPlacement, ATopLevelWindowFitsIntoTheAvailableGeometry)
{
    const QRect available(100, 50, 640, 400);
    struct Case {
        const char *what;
        QRect asked;
    };
    const Case cases[] = {
        {"larger than the screen", QRect(0, 0, 1400, 900)},
        {"past the right and bottom edges", QRect(600, 300, 300, 200)},
        {"above and left of it", QRect(-200, -100, 300, 200)},
        {"already inside", QRect(150, 100, 300, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget w;
        w.setGeometry(c.asked);
        placeOnScreen(&w, available);
        EXPECT_TRUE(inside(w.frameGeometry(), available));
        // A window that fits keeps its size.
        if (c.asked.width() <= available.width() && c.asked.height() <= available.height()) {
            EXPECT_EQ(w.size(), c.asked.size());
        }
        if (available.contains(c.asked)) {
            EXPECT_EQ(w.pos(), c.asked.topLeft());
        }
    }
}

TEST(WindowPlacement, WindowsShownByAnyoneOpenInsideTheScreen)
{
    Window main;   // the main window puts every window on the screen
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget big;
    big.resize(screen.width() + 500, screen.height() + 300);
    big.move(screen.right() - 100, screen.bottom() - 100);
    big.show();
    EXPECT_TRUE(inside(big.frameGeometry(), screen));
    // Once shown, the user's own moves are left alone.
    big.move(screen.right() - 10, screen.top());
    big.hide();
    big.show();
    EXPECT_EQ(big.pos(), QPoint(screen.right() - 10, screen.top()));
}

// Document windows opened one after another in a main window whose area holds one of
// them but not two side by side: each opens wholly inside the area, at its own size.
TEST(WindowPlacement, DocumentWindowsOpenedOneAfterAnotherStayInsideTheArea)
{
    test::TempDir dir;
    struct Case {
        const char *what;
        QSize mainSize;
        std::function<void(Window &, int)> open;
        QSize size;   // the window's size when the area has room for it (none: the area's choice)
    };
    const auto newTable = [](Window &w, int) { w->actionContainer.value(QStringLiteral("actionNewTable"))->trigger(); };
    const auto recording = [&dir](Window &w, int i) {
        test::selectTree(*w, "Folder1", "Data");
        w->dragloadfilewntrance({test::writeFile(dir, QStringLiteral("r%1.tdms").arg(i), test::tdmsFile(64))});
        const QStringList names = test::items(*w, "Folder1", "Data");
        ASSERT_FALSE(names.isEmpty());
        ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Data", names.last(), std::nullopt}));
    };
    const Case cases[] = {
        {"table windows", QSize(1280, 768), newTable, QSize(800, 600)},
        {"table windows in a small main window", QSize(1000, 640), newTable, QSize()},
        {"sampled-signal windows", QSize(1100, 700), recording, QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w->window()->resize(c.mainSize);
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        for (int i = 0; i < 3; ++i) {
            c.open(w, i);
            test::settle();
            const QRect room = w->mdiMain->viewport()->rect();
            const QList<QMdiSubWindow *> subs = w->mdiMain->subWindowList(QMdiArea::CreationOrder);
            ASSERT_EQ(subs.size(), i + 1);
            QMdiSubWindow *sub = subs.last();
            EXPECT_TRUE(inside(sub->geometry(), room)) << "window " << i + 1;
            if (c.size.isValid()) {
                EXPECT_EQ(sub->size(), c.size) << "window " << i + 1;
            }
        }
    }
}
