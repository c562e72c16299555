// Where new windows open: a top-level window inside the available screen, however
// large it asks to be (the document windows: tests/velmora/extraction/eventviewer_main_test.cpp).
#include "apptest.h"

#include "velmora/widget/basewidget/screenplacement.h"

#include <QApplication>
#include <QScreen>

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
        if (c.asked.width() <= available.width() && c.asked.height() <= available.height())
            EXPECT_EQ(w.size(), c.asked.size());
        if (available.contains(c.asked))
            EXPECT_EQ(w.pos(), c.asked.topLeft());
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
