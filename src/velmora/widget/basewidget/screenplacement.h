#pragma once
// Where new windows open: wholly inside the space they may use.
//
// A window is placed once, when it is first shown: a top-level window inside the
// available geometry of its screen (the desktop without task bars and docks), a
// sub-window of a document area inside the area's viewport. One too large for that
// space is made smaller; its size hints and minimum sizes give way only as far as
// Qt lets them. Later moves and resizes by the user are left alone.
#include <QRect>

class QApplication;
class QMdiSubWindow;
class QWidget;

namespace velmora {

// The frame moved, and shrunk where it is larger, so that it lies inside available.
QRect placedInside(const QRect &frame, const QRect &available);

// A top-level window into the given rectangle (global coordinates), its frame
// included; with a null rectangle, the available geometry of the window's screen.
void placeOnScreen(QWidget *window, const QRect &available = QRect());

// A sub-window into the viewport of its document area.
void placeInArea(QMdiSubWindow *sub);

// Places every top-level window of the application on its first show. Installing
// it again does nothing.
void installScreenPlacement(QApplication *app);

} // namespace velmora
