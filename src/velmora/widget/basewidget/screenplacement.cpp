#include "velmora/widget/basewidget/screenplacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

const char *const kPlaced = "velmoraPlacedOnScreen";

QRect availableFor(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Windows that place themselves or belong to another: menus, tool tips, the splash.
bool placeable(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::Drawer:
    case Qt::SubWindow:
        return false;
    default:
        return !w->testAttribute(Qt::WA_DontShowOnScreen);
    }
}

class ScreenPlacement final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (placeable(w) && !w->property(kPlaced).toBool()) {
                w->setProperty(kPlaced, true);
                placeOnScreen(w);
            }
        }
        return false;
    }
};

} // namespace

QRect placedInside(const QRect &frame, const QRect &available)
{
    if (!available.isValid() || !frame.isValid())
        return frame;
    QRect out(frame.topLeft(), frame.size().boundedTo(available.size()));
    out.moveLeft(std::clamp(out.left(), available.left(), available.right() - out.width() + 1));
    out.moveTop(std::clamp(out.top(), available.top(), available.bottom() - out.height() + 1));
    return out;
}

void placeOnScreen(QWidget *window, const QRect &given)
{
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    const QRect available = given.isValid() ? given : availableFor(window);
    if (!available.isValid())
        return;
    // The frame the window manager adds; before the first show it is not known yet and
    // the window's own rectangle stands for it.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect placed = placedInside(frame, available);
    if (placed == frame)
        return;
    if (placed.size() != frame.size())
        window->resize(placed.size().shrunkBy(margins).expandedTo(QSize(1, 1)));
    window->move(placed.topLeft());
}

void placeInArea(QMdiSubWindow *sub)
{
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized())
        return;
    // An area never shown has no size of its own yet (Qt's 100 x 30): a window opened
    // into it keeps its size, and the area places it when it is shown.
    if (!area->isVisible())
        return;
    const QRect available = area->viewport()->rect();
    const QRect placed = placedInside(sub->geometry(), available);
    if (placed == sub->geometry())
        return;
    sub->resize(placed.size());
    sub->move(placed.topLeft());
}

void installScreenPlacement(QApplication *app)
{
    // One filter for the application's lifetime; it goes with the application.
    static QPointer<ScreenPlacement> installed;
    if (!app || (installed && installed->parent() == app))
        return;
    installed = new ScreenPlacement(app);
    app->installEventFilter(installed);
}

} // namespace velmora
