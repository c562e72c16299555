#pragma once
// The collapsible section (velmora.widget.toolwidget.configparam, CollapsibleBox): a
// flat header button with an arrow over a content area that opens and closes when the
// header is pressed, animating the heights of the section and of the area together in
// 10 ms. The arrow points right while the section is closed or closing and down while
// it is open or opening; the open state is the header's checked state. The content is
// handed over as a layout already holding its widgets (setContentLayout), whose size
// hint fixes the open height at that call. GUI thread only.
#include <QWidget>

class QLayout;
class QMainWindow;
class QParallelAnimationGroup;
class QScrollArea;
class QToolButton;

namespace velmora {

class CollapsibleBox : public QWidget {
    Q_OBJECT
public:
    explicit CollapsibleBox(const QString &title = QString(), QWidget *parent = nullptr);

    void on_pressed();
    void setContentLayout(QLayout *layout);

    QToolButton *toggle_button = nullptr;
    QParallelAnimationGroup *toggle_animation = nullptr;
    QScrollArea *content_area = nullptr;
};

// The demonstration window: ten folded sections of eight coloured labels each in a
// dock of a 640 x 480 main window, shown; the caller owns it.
QMainWindow *collapsibleDemo();

} // namespace velmora
