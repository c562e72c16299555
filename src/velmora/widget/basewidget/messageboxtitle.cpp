#include "velmora/widget/basewidget/messageboxtitle.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace velmora {

namespace {

// Room of the title bar that is not the title: the window icon on the left and the
// minimise, maximise and close buttons on the right, with their margins.
constexpr int kTitleBarRoom = 160;

// The spacer that holds a box's width; found again when the box is shown once more.
class TitleSpacer final : public QSpacerItem {
public:
    explicit TitleSpacer(int width) : QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum) {}
};

TitleSpacer *spacerOf(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (auto *s = dynamic_cast<TitleSpacer *>(layout->itemAt(i)))
            return s;
    return nullptr;
}

class MessageBoxTitleFit final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the box's own show handler, which sizes it from its layout.
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                fitMessageBoxTitle(box);
        return false;
    }
};

} // namespace

int messageBoxTitleWidth(const QMessageBox *box)
{
    // Title bars commonly set their text in bold and somewhat larger than the
    // interface's font.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 6 / 5);
    const int wanted = QFontMetrics(font).horizontalAdvance(box->windowTitle()) + kTitleBarRoom;
    const QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    return screen ? std::min(wanted, screen->availableGeometry().width()) : wanted;
}

void fitMessageBoxTitle(QMessageBox *box)
{
    auto *grid = box ? qobject_cast<QGridLayout *>(box->layout()) : nullptr;
    if (!grid)
        return;
    const QMargins m = grid->contentsMargins();
    const int width = std::max(0, messageBoxTitleWidth(box) - m.left() - m.right());
    if (TitleSpacer *spacer = spacerOf(grid)) {
        spacer->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        grid->invalidate();
    } else {
        grid->addItem(new TitleSpacer(width), grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    }
}

void installMessageBoxTitleFit(QApplication *app)
{
    // One filter for the application's lifetime; it goes with the application.
    static QPointer<MessageBoxTitleFit> installed;
    if (!app || (installed && installed->parent() == app))
        return;
    installed = new MessageBoxTitleFit(app);
    app->installEventFilter(installed);
}

} // namespace velmora
