/*
 * Keeps combo boxes and spin boxes without the focus from acting on the wheel. guardWheel finds
 * them in a widget tree and passes each to guard, which narrows its focus policy and installs one
 * event filter shared by them all.
 */
#include "velmora/widget/basewidget/wheelguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace velmora {

namespace {

class WheelFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel) return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->hasFocus()) return false;
        // Not the control's: left unaccepted, the wheel goes on to its parents.
        event->ignore();
        return true;
    }
};

QObject *filter()
{
    // The filter is deleted with qApp, its parent; the QPointer then reads null, so a later
    // application object gets a new filter.
    static QPointer<WheelFilter> f;
    if (!f) f = new WheelFilter(qApp);
    return f;
}

void guard(QWidget *w)
{
    if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    // Removing first, which does nothing on an unguarded widget, keeps a single entry however
    // often guard runs.
    w->removeEventFilter(filter());
    w->installEventFilter(filter());
}

} // namespace

void guardWheel(QWidget *root)
{
    // A null root is accepted and does nothing.
    if (!root) return;
    // findChildren searches descendants at every depth but leaves out root itself.
    if (qobject_cast<QComboBox *>(root) || qobject_cast<QAbstractSpinBox *>(root)) guard(root);
    for (QComboBox *box : root->findChildren<QComboBox *>()) guard(box);
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>()) guard(box);
}

} // namespace velmora
