#pragma once
// The toolbar of the figure windows (velmora.apps.visualization.figureeditwidget.mpltool.
// figtoolbar): it shows nothing of its own; the window adds its actions (addAction,
// entered in _actions by name), then the pointer's data coordinates at the end
// (addlocallabel). The operations the actions reach:
// - home, back, forward: the canvas's view history;
// - pan, zoom: the canvas's pan and zoom-to-rectangle modes, each a toggle; the check
//   marks of the actions "Pan" and "Zoom" of _actions follow the canvas's mode;
// - configure_subplots: the subplot margins and spacings in a small dialog (margins
//   set there stay: the figure stops laying itself out; subplotsAdjusted tells);
// - save_figure: the figure saved as an image file the user names.
// GUI thread only.
#include <QHash>
#include <QPointer>
#include <QToolBar>

class QAction;
class QDialog;
class QLabel;

namespace velmora::plot {
class FigureCanvas;
} // namespace velmora::plot

namespace velmora::figureeditwidget {

class FigToolbar : public QToolBar {
    Q_OBJECT
public:
    FigToolbar(plot::FigureCanvas *canvas, QWidget *parent = nullptr);

    plot::FigureCanvas *canvas() const { return canvas_; }
    // The window's actions on the toolbar, by name.
    QHash<QString, QAction *> _actions;
    // The label of the pointer's data coordinates, placed after the actions.
    QLabel *addlocallabel();
    QLabel *locLabel = nullptr;

    void home();
    void back();
    void forward();
    void pan();
    void zoom();
    // The subplot-spacing dialog, shown (one per toolbar) with the figure's margins now.
    QDialog *configure_subplots();
    void save_figure();

signals:
    // The subplot dialog set the figure's margins (automatic false: they stay, the
    // figure no longer lays itself out) or laid the figure out (automatic true).
    void subplotsAdjusted(bool automatic);

private:
    void updateChecks();
    plot::FigureCanvas *canvas_;
    QPointer<QDialog> subplots_;
};

} // namespace velmora::figureeditwidget
