// Frameless main window, frameless widget base and the title bar, driven with mouse
// events as a user's pointer would send them.
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include "chrometest.h"
#include "testutil.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::sendHover;
using test::sendMouse;
using test::settle;
using Drag = EdgeResizer::Drag;

// The main window as the shell builds it in the frameless style: a title bar with a
// menu and the title entry, and a central widget.
class Shell : public VLMFramelessWindow {
public:
    Shell()
    {
        menubar = new FramelessMenuBar(this);
        setMenuBar(menubar);
        // The File menu is a child of the menu bar, and the bar belongs to the window, so both are
        // destroyed with the shell and need no delete of their own.
        fileMenu = new VLMMenu(menubar);
        fileMenu->setTitle(QStringLiteral("File"));
        fileMenu->addAction(QStringLiteral("Open"));
        menubar->addMenu(fileMenu);
        title = new VLMAction;
        // Disabled, so the entry shows the window's name but can't be triggered. It still has a
        // geometry in the bar and can become the active action, which the title bar tests rely on.
        title->setEnabled(false);
        title->setObjectName(QStringLiteral("labelmenu"));
        title->setText(QStringLiteral("Velmora"));
        menubar->addAction(title);
        setCentralWidget(new QWidget);
    }
    // The title action has no parent, and QWidget::addAction() takes no ownership, so it is
    // deleted here. The menu bar still exists at this point, and the QAction destructor takes the
    // entry out of it.
    ~Shell() override { delete title; }

    // Read by closeEvent(): true makes the window turn down a close request and stay visible,
    // false lets it close.
    bool refuseClose = false;
    FramelessMenuBar *menubar;
    VLMMenu *fileMenu;
    VLMAction *title;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// The available geometry leaves out space the desktop reserves, such as a task bar, so its centre
// can differ from that of the whole screen.
QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// True for the state restoreWindow() is expected to leave on a large enough screen. The exact size
// needs an available area of at least 1366 x 768, since normalSize() cuts the default down to a
// smaller one.
bool isDefaultCentred(const QWidget &w)
{
    return w.size() == QSize(1366, 768) && w.frameGeometry().center() == available().center();
}

// ---- frameless main window ----

class ChromeFramelessWindow : public ::testing::Test {
protected:
    // The sizes are read only after show() and settle(), because the resize regions are computed
    // with the first resize. The tests then build their points from w, h and the title bar height
    // m rather than from fixed coordinates.
    void SetUp() override
    {
        shell.move(100, 80);
        shell.show();
        settle();
        w = shell.width();
        h = shell.height();
        m = shell.menubar->height();
    }
    Shell shell;
    int w = 0, h = 0, m = 0;
};

TEST(ChromeFrameless, ConstructionAndRegionsBeforeTheFirstResize)
{
    Shell shell;
    // The window type bits are masked off first, so the comparison looks at the frameless hint
    // alone.
    EXPECT_EQ(shell.windowFlags() & ~Qt::WindowType_Mask & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    EXPECT_EQ(shell.objectName(), "MainWindow");
    EXPECT_EQ(shell.size(), QSize(1366, 768));
    EXPECT_EQ(shell.contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_TRUE(shell.hasMouseTracking());
    EXPECT_EQ(shell.titleBar(), shell.menubar);
    // Nothing is hit until the window is shown and receives its first resize.
    EXPECT_TRUE(shell.edges().rightRect().isEmpty());
    EXPECT_TRUE(shell.edges().bottomRect().isEmpty());
    EXPECT_TRUE(shell.edges().cornerRect().isEmpty());
}

TEST_F(ChromeFramelessWindow, LeftPressesStartTheDragOfTheirRegion)
{
    struct Case {
        QPoint p;
        Drag drag;
        Qt::CursorShape cursor;
    };
    // The rows sit on both sides of each border. The corner covers the last 5 columns and rows,
    // from (w - 5, h - 5). The bottom strip covers the last 5 rows from x = 1, so x = 0 misses it.
    // The right strip covers the last 10 columns from y = m + 20 down to h - 6, just above the
    // corner, so w - 11 and m + 19 both miss.
    const Case cases[] = {
        {{w - 3, h - 3}, Drag::Corner, Qt::SizeFDiagCursor},
        {{w - 5, h - 5}, Drag::Corner, Qt::SizeFDiagCursor},
        {{w - 6, h - 5}, Drag::Bottom, Qt::SizeVerCursor},
        {{w - 8, m + 30}, Drag::Right, Qt::SizeHorCursor},
        {{w - 10, m + 20}, Drag::Right, Qt::SizeHorCursor},
        {{w - 1, h - 6}, Drag::Right, Qt::SizeHorCursor},
        {{w - 11, m + 30}, Drag::None, Qt::ArrowCursor},
        {{w - 8, m + 19}, Drag::None, Qt::ArrowCursor},
        {{1, h - 1}, Drag::Bottom, Qt::SizeVerCursor},
        {{1, h - 5}, Drag::Bottom, Qt::SizeVerCursor},
        {{0, h - 1}, Drag::None, Qt::ArrowCursor},
        {{1, h - 6}, Drag::None, Qt::ArrowCursor},
        {{w / 2, 2}, Drag::None, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.p.x() << "," << c.p.y());
        sendMouse(&shell, QEvent::MouseButtonPress, c.p, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(shell.edges().drag(), c.drag);
        EXPECT_EQ(shell.cursor().shape(), c.cursor);
        // The release clears the drag and puts the arrow cursor back, so each row starts from the
        // same idle state.
        sendMouse(&shell, QEvent::MouseButtonRelease, c.p, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(shell.edges().drag(), Drag::None);
        EXPECT_EQ(shell.cursor().shape(), Qt::ArrowCursor);
    }
    // Another button starts nothing, in any region.
    for (const QPoint p : {QPoint(w - 3, h - 3), QPoint(w - 8, m + 30), QPoint(1, h - 1)}) {
        sendMouse(&shell, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        EXPECT_EQ(shell.edges().drag(), Drag::None);
        sendMouse(&shell, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    }
}

TEST_F(ChromeFramelessWindow, CornerDragFollowsThePointerAndKeepsTheTopLeftCorner)
{
    const QPoint topLeft = shell.pos();
    // The press lies 3 px inside the corner, but that distance isn't kept: the pointer position
    // itself becomes the new size, so a move to (900, 500) gives exactly 900 x 500.
    sendMouse(&shell, QEvent::MouseButtonPress, {w - 3, h - 3}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&shell, QEvent::MouseMove, {900, 500}, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.size(), QSize(900, 500));
    EXPECT_EQ(shell.pos(), topLeft);
    // The regions follow the new size.
    EXPECT_TRUE(shell.edges().cornerRect().contains(QPoint(897, 497)));
    sendMouse(&shell, QEvent::MouseButtonRelease, {900, 500}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(shell.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChromeFramelessWindow, EdgeDragsChangeOneDimensionFromTheFirstMove)
{
    // The pointer moves 1 px to the right, yet the window becomes 7 px narrower: the width is set
    // to the pointer's x, w - 7, with no allowance for where the edge was gripped. The height must
    // stay h.
    sendMouse(&shell, QEvent::MouseButtonPress, {w - 8, m + 30}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&shell, QEvent::MouseMove, {w - 7, m + 30}, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.size(), QSize(w - 7, h));
    sendMouse(&shell, QEvent::MouseButtonRelease, {w - 7, m + 30}, Qt::LeftButton, Qt::NoButton);

    // The first drag left the height alone, so h - 2 is still inside the bottom strip. The width
    // is read again because it has changed.
    const int w2 = shell.width();
    sendMouse(&shell, QEvent::MouseButtonPress, {200, h - 2}, Qt::LeftButton, Qt::LeftButton);
    // The pointer also moves 60 px sideways, from x = 200 to 260. A bottom drag has to ignore that
    // and take only y = 600 as the new height.
    sendMouse(&shell, QEvent::MouseMove, {260, 600}, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.size(), QSize(w2, 600));
    sendMouse(&shell, QEvent::MouseButtonRelease, {260, 600}, Qt::LeftButton, Qt::NoButton);

    // After the release, moves with the left button held resize nothing.
    sendMouse(&shell, QEvent::MouseMove, {500, 400}, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.size(), QSize(w2, 600));
}

TEST_F(ChromeFramelessWindow, MinimumSizeStillApplies)
{
    // The minimum is below the current size, so setting it doesn't resize the window, and w and h
    // still point at the corner. The drag asks for 100 x 100 and each dimension stops at its
    // minimum.
    shell.setMinimumSize(400, 300);
    sendMouse(&shell, QEvent::MouseButtonPress, {w - 3, h - 3}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&shell, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.size(), QSize(400, 300));
    sendMouse(&shell, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ChromeFramelessWindow, HoverShowsTheResizeCursorOfTheRegion)
{
    // No button is pressed here, so the cursor depends on the position alone. The last row lies in
    // the columns of the right strip but only 5 px below the title bar, above the strip's start at
    // m + 20, and so keeps the arrow.
    const std::pair<QPoint, Qt::CursorShape> cases[] = {
        {{w - 2, h - 2}, Qt::SizeFDiagCursor}, {{w / 2, h - 2}, Qt::SizeVerCursor},
        {{w - 4, h / 2}, Qt::SizeHorCursor},   {{w / 2, h / 2}, Qt::ArrowCursor},
        {{w - 4, m + 5}, Qt::ArrowCursor},
    };
    for (const auto &[p, shape] : cases) {
        sendHover(&shell, p);
        EXPECT_EQ(shell.cursor().shape(), shape) << p.x() << "," << p.y();
    }
}

TEST(ChromeFrameless, LowWindowHasNoRightStripButKeepsTheCorner)
{
    Shell shell;
    shell.show();
    settle();
    const int m = shell.menubar->height();
    shell.setMinimumSize(0, 0);
    // With a height of m + 25 the right strip would run from y = m + 20 to m + 19, which leaves no
    // row. The corner still covers x from 295 to 299 and y from m + 20 to m + 24, so the press at
    // (295, m + 21) lands in it.
    shell.resize(300, m + 25);
    settle();
    // The regions checked below depend on this exact height, so the test stops if the window
    // didn't accept it.
    ASSERT_EQ(shell.height(), m + 25);
    EXPECT_TRUE(shell.edges().rightRect().isEmpty());
    sendMouse(&shell, QEvent::MouseButtonPress, {295, m + 21}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(shell.edges().drag(), Drag::Corner);
    sendMouse(&shell, QEvent::MouseButtonRelease, {295, m + 21}, Qt::LeftButton, Qt::NoButton);
}

TEST(ChromeFrameless, RestoreGivesTheDefaultSizeCentred)
{
    Shell shell;
    shell.show();
    settle();
    // A size and place other than the default tell the two kinds of restore apart: Qt's own would
    // return to 700 x 500 at (30, 40), while this window has to come back at 1366 x 768 in the
    // centre.
    shell.resize(700, 500);
    shell.move(30, 40);
    settle();
    shell.showMaximized();
    settle();
    ASSERT_TRUE(shell.isMaximized());
    // Through a plain widget pointer, as the title bar and the start do.
    QWidget *plain = &shell;
    restoreWindow(plain);
    settle();
    EXPECT_FALSE(shell.isMaximized());
    EXPECT_TRUE(isDefaultCentred(shell)) << shell.width() << "x" << shell.height();
}

TEST(ChromeFrameless, MoveGuardRestoresAWindowLargerThanItsScreen)
{
    Shell shell;
    shell.move(10, 10);
    shell.show();
    settle();
    // Growing past the screen by the corner moves no corner, so the guard stays quiet.
    const QSize screen = shell.screen()->geometry().size();
    // The window is made too large through a corner drag because that changes only its size. No
    // move event follows, and the guard acts on moves.
    sendMouse(&shell, QEvent::MouseButtonPress, {shell.width() - 2, shell.height() - 2}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&shell, QEvent::MouseMove, {screen.width() + 50, 900}, Qt::NoButton, Qt::LeftButton);
    sendMouse(&shell, QEvent::MouseButtonRelease, {screen.width() + 50, 900}, Qt::LeftButton, Qt::NoButton);
    settle();
    // Shows that the oversized state was really reached and left alone; without it the checks
    // after the move would prove nothing.
    ASSERT_EQ(shell.size(), QSize(screen.width() + 50, 900));
    EXPECT_TRUE(shell.exceedscreen());
    // The next move does.
    shell.move(20, 20);
    settle();
    EXPECT_TRUE(isDefaultCentred(shell));
    // The restored size fits the screen again, so further moves are no longer caught.
    EXPECT_FALSE(shell.exceedscreen());
}

TEST(ChromeFrameless, RestoredSizeNeverExceedsTheAvailableArea)
{
    // Each pair is an available area and the size expected for it. Width and height are limited
    // separately: 1024 x 900 cuts the width to 1024 but keeps the default height of 768, and 1366
    // x 728 cuts only the height. The last area is a default QSize, which is invalid (-1 x -1); it
    // gives the full default instead of a negative size.
    const std::pair<QSize, QSize> cases[] = {
        {{1920, 1040}, {1366, 768}}, {{1366, 768}, {1366, 768}}, {{1366, 728}, {1366, 728}},
        {{1280, 680}, {1280, 680}},  {{1024, 900}, {1024, 768}}, {{}, {1366, 768}},
    };
    for (const auto &[area, expected] : cases)
        EXPECT_EQ(VLMFramelessWindow::normalSize(area), expected) << area.width() << "x" << area.height();
}

TEST(ChromeFrameless, MoveGuardLeavesAFittingWindowWhereItWasMoved)
{
    Shell shell;
    shell.show();
    settle();
    shell.resize(800, 600);
    // Being partly outside is no reason to restore; only a size larger than the screen is. At 800
    // x 600 the window fits, so both position and size must survive the move.
    shell.move(-300, 900); // partly off the screen, not larger than it
    settle();
    EXPECT_EQ(shell.pos(), QPoint(-300, 900));
    EXPECT_EQ(shell.size(), QSize(800, 600));
}

// The main window's docks ask for more height than a small screen has (a 1366 x 768
// laptop at 125 % gives 614 px): centred, its title bar and menus stood above the screen,
// and the guard snapped every move back, so it could be neither reached nor moved.
TEST(ChromeFrameless, AWindowWhoseLeastSizeExceedsItsScreenKeepsItsTitleBarOnItAndMoves)
{
    Shell shell;
    const QRect area = shell.screen()->availableGeometry();
    // Only the height is beyond the screen. The least width of 700 is below the default 1366, so
    // the restore should still use the default width and let the minimum raise the height alone.
    const QSize least(700, shell.screen()->geometry().height() + 67);
    shell.setMinimumSize(least);
    shell.show();
    settle();
    restoreWindow(&shell);
    settle();
    EXPECT_EQ(shell.size(), QSize(1366, least.height()));
    // On a screen 768 px high with no reserved space the least height is 835, and plain centring
    // would put the top about 33 px above the screen. The top is therefore held at the upper edge
    // of the area, while the horizontal centring stays.
    EXPECT_EQ(shell.frameGeometry().top(), area.top()) << "the title bar stays on the screen";
    EXPECT_EQ(shell.frameGeometry().center().x(), area.center().x());
    EXPECT_GE(shell.menubar->mapToGlobal(QPoint(0, 0)).y(), area.top());
    // No restore could bring it inside its screen: a move is left to the user.
    for (const QPoint to : {QPoint(40, 30), QPoint(-20, -10)}) {
        // The second target puts the title bar slightly off the screen on purpose. Even that is
        // kept, because snapping back would make the window immovable.
        shell.move(to);
        settle();
        EXPECT_EQ(shell.pos(), to);
    }
    // A window the restore does bring inside is still restored by the guard.
    shell.setMinimumSize(0, 0);
    shell.resize(800, area.height() + 200);
    shell.move(10, 0);
    settle();
    EXPECT_TRUE(isDefaultCentred(shell)) << shell.width() << "x" << shell.height();
}

TEST(ChromeFrameless, WindowIconReachesTheTitleBar)
{
    test::TempDir dir;
    // The picture is twice as wide as high so that a kept aspect ratio would show: it would give a
    // pixmap about 12 px high instead of 25 x 25.
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = dir.file(QStringLiteral("icon.png"));
    ASSERT_TRUE(image.save(path));

    Shell shell;
    // The helper gets a plain QWidget pointer and has to find out at run time that the window has
    // a title bar whose icon label needs the picture too.
    QWidget *plain = &shell;
    setWindowIconPath(plain, path);
    EXPECT_FALSE(shell.windowIcon().isNull());
    const QPixmap shown = shell.menubar->icon->pixmap();
    EXPECT_EQ(shown.size(), QSize(25, 25)); // squeezed, aspect ratio ignored
    EXPECT_EQ(shown.toImage().pixelColor(12, 12), QColor(Qt::red));
    EXPECT_TRUE(shell.menubar->icon->hasScaledContents());

    // Any other widget gets Qt's own icon.
    QWidget other;
    setWindowIconPath(&other, path);
    EXPECT_FALSE(other.windowIcon().isNull());
}

TEST(ChromeFrameless, IconBeforeTheTitleBarSetsTheWindowIconOnly)
{
    test::TempDir dir;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString path = dir.file(QStringLiteral("i.png"));
    ASSERT_TRUE(image.save(path));
    // This window has no menu bar, so there is no icon label to fill. Setting the icon and
    // computing the regions must both cope with the missing title bar.
    VLMFramelessWindow bare;
    bare.setWindowIcon(path);
    EXPECT_FALSE(bare.windowIcon().isNull());
    bare.getrect(); // no title bar yet: the regions stay empty
    EXPECT_TRUE(bare.edges().cornerRect().isEmpty());
}

// ---- frameless widget base ----

TEST(ChromeFramelessWidget, RegionsFromConstructionOnWithTheStripFromTwenty)
{
    // Without a title bar the right strip starts at the fixed row 20 instead of 20 px below a bar,
    // and the content margins are 0 rather than 4.
    BaseFramelessWindow box;
    box.resize(300, 200);
    EXPECT_EQ(box.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    EXPECT_EQ(box.contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_TRUE(box.objectName().isEmpty());

    // Built in the constructor from the size at that moment, before any resize event.
    BaseFramelessWindow fresh;
    const QSize s = fresh.size();
    EXPECT_TRUE(fresh.edges().cornerRect().contains(QPoint(s.width() - 1, s.height() - 1)));

    box.show();
    settle();
    const int w = box.width(), h = box.height();
    // Rows 20 and 19 are the first hit and the last miss at the top of the right strip. The corner
    // and bottom strip keep the same limits as in the main window, including the miss at x = 0.
    const std::pair<QPoint, Drag> cases[] = {
        {{w - 8, 20}, Drag::Right},   {{w - 8, 19}, Drag::None},      {{w - 3, h - 3}, Drag::Corner},
        {{1, h - 1}, Drag::Bottom},   {{0, h - 1}, Drag::None},
    };
    for (const auto &[p, drag] : cases) {
        sendMouse(&box, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(box.edges().drag(), drag) << p.x() << "," << p.y();
        sendMouse(&box, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    sendHover(&box, {w - 2, h / 2});
    EXPECT_EQ(box.cursor().shape(), Qt::SizeHorCursor);

    // As in the main window, the pointer position becomes the size, so the drag to (250, 120) ends
    // at 250 x 120.
    sendMouse(&box, QEvent::MouseButtonPress, {w - 2, h - 2}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&box, QEvent::MouseMove, {250, 120}, Qt::NoButton, Qt::LeftButton);
    sendMouse(&box, QEvent::MouseButtonRelease, {250, 120}, Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_EQ(box.size(), QSize(250, 120));
}

TEST(ChromeFramelessWidget, LowWidgetResizesFromCornerAndBottomOnly)
{
    // At 20 px the right strip would run from y = 20 up to y = 14: empty, not the
    // rows between.
    for (const int h : {25, 20}) {
        // The two heights fail in different ways. At 25 the strip would run from y = 20 to 19 and
        // have height 0; at 20 it would run from 20 to 14 and have height -5. QRect::contains()
        // can accept points between the swapped edges of such a negative rectangle, so it has to
        // be made truly empty.
        SCOPED_TRACE(testing::Message() << "height " << h);
        BaseFramelessWindow box;
        box.resize(200, h);
        box.show();
        settle();
        ASSERT_EQ(box.height(), h);
        EXPECT_TRUE(box.edges().rightRect().isEmpty());
        // x = 192 is w - 8, inside the columns of the right strip. At h - 3 the bottom strip must
        // answer, and at h - 6, one row above it, nothing may.
        const std::pair<QPoint, Drag> cases[] = {
            {{197, h - 3}, Drag::Corner}, {{50, h - 3}, Drag::Bottom}, {{192, h - 3}, Drag::Bottom},
            {{192, h - 6}, Drag::None},
        };
        for (const auto &[p, drag] : cases) {
            sendMouse(&box, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            EXPECT_EQ(box.edges().drag(), drag) << p.x() << "," << p.y();
            sendMouse(&box, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        }
    }
}

TEST(ChromeFramelessWidget, RestoreAndMovesAreQtsOwn)
{
    // The size and the move match the case in which the main window's guard steps in. Here nothing
    // may happen: the size stays at 2500 and the new position is kept.
    BaseFramelessWindow box;
    box.resize(2500, 300); // wider than the screen
    box.move(40, 50);
    box.show();
    settle();
    box.move(60, 70);
    settle();
    EXPECT_EQ(box.size(), QSize(2500, 300));
    EXPECT_EQ(box.pos(), QPoint(60, 70));
    // After maximising, restoreWindow() has to return to this size, which Qt remembered, and not
    // to the centred default of the main window.
    box.resize(320, 240);
    box.showMaximized();
    settle();
    restoreWindow(&box);
    settle();
    EXPECT_FALSE(box.isMaximized());
    EXPECT_EQ(box.size(), QSize(320, 240));
}

// ---- title bar ----

class ChromeTitleBarOnShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A size other than the default, so that a later restore to 1366 x 768 is visible as a
        // change.
        shell.resize(1000, 600);
        shell.move(200, 150);
        shell.show();
        settle();
        bar = shell.menubar;
        // Entry positions are known only once the bar has been laid out, so they are read after
        // settle().
        titlePos = bar->actionGeometry(shell.title).center();
        filePos = bar->actionGeometry(shell.fileMenu->menuAction()).center();
        // A point 40 px to the right of the last entry. The two assertions make sure that it hits
        // neither an entry nor the widget holding the window buttons; if one fails, the test body
        // doesn't run.
        emptyPos = QPoint(bar->actionGeometry(shell.title).right() + 40, titlePos.y());
        ASSERT_EQ(bar->actionAt(emptyPos), nullptr);
        ASSERT_FALSE(shell.menubar->_corns->geometry().contains(emptyPos));
    }
    // A pointer at global position g over the bar.
    QPoint globalOf(QPoint local) const { return bar->mapToGlobal(local); }
    // A move with no button held, as a real pointer makes before a press. It updates the bar's
    // active action, which tells an entry under the pointer from empty space, so tests send it
    // before they press or double-click.
    void hoverBar(QPoint p) { sendMouse(bar, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

    Shell shell;
    FramelessMenuBar *bar = nullptr;
    QPoint titlePos, filePos, emptyPos;
};

TEST_F(ChromeTitleBarOnShell, LayoutOfIconAndWindowButtons)
{
    EXPECT_EQ(bar->font().pointSize(), 10);
    EXPECT_TRUE(bar->hasMouseTracking());
    EXPECT_EQ(bar->icon->objectName(), "label");
    EXPECT_EQ(bar->icon->height(), 25);
    EXPECT_EQ(bar->cornerWidget(Qt::TopLeftCorner), bar->icon);
    EXPECT_EQ(bar->cornerWidget(Qt::TopRightCorner), bar->_corns);
    EXPECT_LT(bar->icon->geometry().right(), filePos.x());

    const QList<TitleBarButton *> order{bar->minimizeButton, bar->maximizeButton, bar->closeButton};
    // Each button carries one dynamic property named after its role, set to "true". The other two
    // names must be unset, which property() reports as an invalid QVariant.
    const char *roles[] = {"min", "max", "close"};
    int lastRight = -1;
    for (int i = 0; i < 3; ++i) {
        TitleBarButton *b = order[i];
        EXPECT_EQ(b->size(), QSize(50, 25));
        EXPECT_TRUE(b->isFlat());
        EXPECT_EQ(b->property(roles[i]).toString(), "true");
        for (const char *other : roles) {
            // Compares pointers, not text. That is enough here, as both come from the same array.
            if (other != roles[i]) {
                EXPECT_FALSE(b->property(other).isValid());
            }
        }
        // The buttons sit inside the corner widget, so their own geometry is relative to it.
        // Mapping to the bar makes the left-to-right order and the distance from the bar's right
        // end comparable.
        const QRect g(b->mapTo(bar, QPoint(0, 0)), b->size());
        EXPECT_GT(g.left(), lastRight);
        lastRight = g.right();
    }
    EXPECT_GT(lastRight, bar->width() - 10); // the buttons sit at the right end
}

TEST_F(ChromeTitleBarOnShell, DraggingTheTitleOrEmptySpaceMovesTheWindow)
{
    for (const QPoint start : {titlePos, emptyPos}) {
        SCOPED_TRACE(start.x());
        // Read again on each pass, since the first drag has already moved the window: the first
        // goes from (200, 150) to (230, 160) and the second starts there.
        const QPoint origin = shell.pos();
        hoverBar(start);
        const QPoint g0 = globalOf(start);
        sendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, g0);
        ASSERT_TRUE(bar->dragOffset().has_value());
        // The offset is the distance from the window's position to the pointer. Subtracting it
        // from a later global position gives the new window position, here origin + (30, 10), so
        // the window doesn't jump when the drag begins.
        EXPECT_EQ(*bar->dragOffset(), g0 - origin);
        // Only the global position changes while the local one stays at the start, so the move has
        // to be worked out from global coordinates. The two steps must not add up: the result is
        // (30, 10), not (45, 14).
        sendMouse(bar, QEvent::MouseMove, start, Qt::NoButton, Qt::LeftButton, g0 + QPoint(15, 4));
        sendMouse(bar, QEvent::MouseMove, start, Qt::NoButton, Qt::LeftButton, g0 + QPoint(30, 10));
        settle();
        EXPECT_EQ(shell.pos(), origin + QPoint(30, 10));
        sendMouse(bar, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton, g0 + QPoint(30, 10));
        EXPECT_FALSE(bar->dragOffset().has_value());
        // After the release a move with the left button held moves nothing.
        sendMouse(bar, QEvent::MouseMove, start, Qt::NoButton, Qt::LeftButton, g0 + QPoint(90, 90));
        settle();
        EXPECT_EQ(shell.pos(), origin + QPoint(30, 10));
        EXPECT_FALSE(shell.title->isEnabled());
        EXPECT_EQ(shell.title->text(), "Velmora");
    }
}

TEST_F(ChromeTitleBarOnShell, PressOnAMenuTitleOpensTheMenuAndStartsNoDrag)
{
    const QPoint origin = shell.pos();
    hoverBar(filePos);
    // The entry has to be active before the press, because this is what makes the press open a
    // menu instead of starting a drag.
    ASSERT_EQ(bar->activeAction(), shell.fileMenu->menuAction());
    const QPoint g0 = globalOf(filePos);
    sendMouse(bar, QEvent::MouseButtonPress, filePos, Qt::LeftButton, Qt::LeftButton, g0);
    settle();
    EXPECT_TRUE(shell.fileMenu->isVisible());
    EXPECT_FALSE(bar->dragOffset().has_value());
    sendMouse(bar, QEvent::MouseMove, filePos, Qt::NoButton, Qt::LeftButton, g0 + QPoint(30, 10));
    settle();
    EXPECT_EQ(shell.pos(), origin);
    // Closes the popup so that it isn't still open when the fixture is torn down.
    shell.fileMenu->close();
}

TEST_F(ChromeTitleBarOnShell, OtherButtonsNeitherOpenNorDrag)
{
    const QPoint origin = shell.pos();
    hoverBar(emptyPos);
    const QPoint g0 = globalOf(emptyPos);
    sendMouse(bar, QEvent::MouseButtonPress, emptyPos, Qt::RightButton, Qt::RightButton, g0);
    EXPECT_FALSE(bar->dragOffset().has_value());
    sendMouse(bar, QEvent::MouseMove, emptyPos, Qt::NoButton, Qt::RightButton, g0 + QPoint(30, 10));
    sendMouse(bar, QEvent::MouseButtonRelease, emptyPos, Qt::RightButton, Qt::NoButton, g0 + QPoint(30, 10));
    settle();
    EXPECT_EQ(shell.pos(), origin);

    // Left and right together do not move the window, even after a left press.
    sendMouse(bar, QEvent::MouseButtonPress, emptyPos, Qt::LeftButton, Qt::LeftButton, g0);
    // The drag has begun, so the window staying put in the next step is due to the second button
    // held during the move and not to a missing offset.
    ASSERT_TRUE(bar->dragOffset().has_value());
    sendMouse(bar, QEvent::MouseMove, emptyPos, Qt::NoButton, Qt::LeftButton | Qt::RightButton, g0 + QPoint(30, 10));
    settle();
    EXPECT_EQ(shell.pos(), origin);
    sendMouse(bar, QEvent::MouseButtonRelease, emptyPos, Qt::LeftButton, Qt::NoButton, g0);
    EXPECT_FALSE(shell.fileMenu->isVisible());
}

TEST_F(ChromeTitleBarOnShell, DoubleClickOnEmptySpaceTogglesMaximised)
{
    hoverBar(emptyPos);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, emptyPos);
    settle();
    EXPECT_TRUE(shell.isMaximized());
    // Maximising has resized the bar, so the pointer is placed again. The entries are laid out
    // from the left, and the point beside them is still empty.
    hoverBar(emptyPos);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, emptyPos);
    settle();
    EXPECT_FALSE(shell.isMaximized());
    EXPECT_TRUE(isDefaultCentred(shell));

    // With an entry under the pointer (the title entry too) the state stays.
    hoverBar(titlePos);
    // Confirms that the disabled title entry counts as an entry under the pointer, which is why
    // the double click below leaves the window as it is.
    ASSERT_EQ(bar->activeAction(), shell.title);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, titlePos);
    settle();
    EXPECT_FALSE(shell.isMaximized());
}

TEST_F(ChromeTitleBarOnShell, WindowButtons)
{
    // Kept for comparison after the round trip. Equal cache keys mean that the button shows the
    // same icon again, not just a similar one.
    const QIcon maxIcon = bar->maximizeButton->icon();
    QTest::mouseClick(bar->maximizeButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(shell.isMaximized());
    QTest::mouseClick(bar->maximizeButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(shell.isMaximized());
    EXPECT_TRUE(isDefaultCentred(shell));
    EXPECT_EQ(bar->maximizeButton->icon().cacheKey(), maxIcon.cacheKey());

    QTest::mouseClick(bar->minimizeButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(shell.isMinimized());
    // Called directly instead of through a click, because the window is minimised at this point.
    // The same button works as a toggle, and the restore ends at the centred default size here as
    // well.
    bar->minimizeButton->window_action(); // already minimised: restored
    settle();
    EXPECT_FALSE(shell.isMinimized());
    EXPECT_TRUE(isDefaultCentred(shell));

    shell.refuseClose = true; // a window that asks and keeps itself open
    QTest::mouseClick(bar->closeButton, Qt::LeftButton);
    settle();
    // The button only asks the window to close. closeEvent() ignored the request, so the window
    // must still be visible; the second click goes through once refuseClose is false.
    EXPECT_TRUE(shell.isVisible());
    shell.refuseClose = false;
    QTest::mouseClick(bar->closeButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(shell.isVisible());
}

TEST(ChromeTitleBar, OnAPlainMainWindowRestoreIsQtsOwn)
{
    // The title bar also works in a main window that isn't a VLMFramelessWindow. Its maximise
    // button then returns to the size before maximising, 640 x 480, instead of the centred
    // default.
    QMainWindow window;
    auto *bar = new FramelessMenuBar(&window);
    window.setMenuBar(bar);
    window.resize(640, 480);
    window.show();
    settle();
    QTest::mouseClick(bar->maximizeButton, Qt::LeftButton);
    settle();
    ASSERT_TRUE(window.isMaximized());
    QTest::mouseClick(bar->maximizeButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.size(), QSize(640, 480));
}

TEST(ChromeTitleBar, MissingIconPictureLeavesAnEmptyLabel)
{
    // The bar stands alone, with no window around it. A picture that can't be loaded gives a null
    // pixmap, but the label keeps its fixed height of 25, so a missing file doesn't change that
    // height.
    FramelessMenuBar bar;
    bar.seticon(QStringLiteral("/no/such/picture.png"));
    EXPECT_TRUE(bar.icon->pixmap().isNull());
    EXPECT_EQ(bar.icon->minimumHeight(), 25);
    EXPECT_EQ(bar.icon->maximumHeight(), 25);
}

} // namespace
} // namespace velmora
