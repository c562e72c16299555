#pragma once
// Helpers for the chrome tests: mouse and hover events with explicit window and
// screen positions, as a pointer would deliver them.
#include <QCoreApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace velmora::test {

// Sends a mouse event to w at local position p; the global position is taken from
// the widget's place on screen unless given.
inline bool sendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                      std::optional<QPoint> global = std::nullopt)
{
    QMouseEvent e(type, QPointF(p), QPointF(global ? *global : w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

inline void sendHover(QWidget *w, QPoint p)
{
    QHoverEvent e(QEvent::HoverMove, QPointF(p), QPointF(w->mapToGlobal(p)), QPointF(p));
    QCoreApplication::sendEvent(w, &e);
}

inline void sendLeave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// Lets queued window-system events (geometry and state changes) arrive.
void settle();

} // namespace velmora::test
