#pragma once
// FigureCanvas: the widget that shows a Figure, with coalesced redraws
// (draw_idle), matplotlib's canvas events (button_press_event, pick_event,
// motion_notify_event, key_press_event, ...), pan and zoom with a view history,
// and dragging of draggable legends and annotations.
#include "plot/artist.h"

#include <QImage>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QRubberBand;

namespace velmora::plot {

class Axes;
class Figure;
class Legend;

// A canvas event, as matplotlib passes them to connected callbacks.
struct CanvasEvent {
    QString name;                 // "button_press_event", "pick_event", ...
    double x = 0, y = 0;          // display pixels, origin bottom left
    std::optional<double> xdata, ydata;
    Axes *inaxes = nullptr;
    int button = 0;               // 1 left, 2 middle, 3 right; scroll: 0 with step
    bool dblclick = false;
    QString key;                  // key events: "a", "ctrl+s", "delete", "escape", ...
    double step = 0;              // scroll: positive up
    // pick events
    Artist *artist = nullptr;
    std::vector<int> ind;
    const CanvasEvent *mouseevent = nullptr;
};

class FigureCanvas : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const CanvasEvent &)>;
    enum class Mode { None, Pan, Zoom };

    // The canvas does not own the figure (the window that makes both does).
    explicit FigureCanvas(Figure *figure, QWidget *parent = nullptr);
    ~FigureCanvas() override;

    Figure *figure() const { return figure_; }

    // Redraws now; draw_idle asks for one redraw soon (many calls, one draw).
    void draw();
    void draw_idle();
    int draw_count() const { return drawCount_; }
    // While held (another thread reads the figure: a rendering for a copy), the canvas
    // draws nothing of the figure and shows its last frame; let go, it draws again if
    // asked meanwhile.
    void set_drawing_held(bool held);
    // Called on the GUI thread just before every draw, so the owner can bring the
    // figure up to date (a window's legends follow their elements).
    void set_before_draw(std::function<void()> cb) { beforeDraw_ = std::move(cb); }

    // matplotlib's event connection: returns an id for mpl_disconnect.
    int mpl_connect(const QString &event, Callback cb);
    void mpl_disconnect(int cid);

    // Display point (origin bottom left) of a widget position and back.
    QPointF to_display(const QPointF &widgetPos) const;
    QPointF to_widget(const QPointF &displayPos) const;
    // The axes under a display point (the top one), or null.
    Axes *axes_at(double x, double y) const;
    // Pickable artists under a display point, in drawing order.
    std::vector<Artist *> artists_at(double x, double y, bool pickableOnly = false) const;

    // Navigation
    Mode mode() const { return mode_; }
    void set_mode(Mode m);
    void home();
    void back();
    void forward();
    // Records the current limits of every axes on the view stack.
    void push_current();
    // An axes about to leave the figure: its views go from the stack and no pointer
    // to it stays (a later axes at the same address takes none of its limits).
    void forget_axes(Axes *ax);

    QSize sizeHint() const override;

signals:
    // The text of the coordinates under the pointer ("x=1.2 y=3.4"), empty outside.
    void coordinatesChanged(const QString &text);
    void drawn();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    CanvasEvent mouse_event(const QString &name, const QPointF &pos, int button, bool dbl = false) const;
    void process(const CanvasEvent &e);
    void pick(const CanvasEvent &mouse);
    QString key_name(QKeyEvent *e) const;
    void render();
    // The limits of each axes, with the axes they belong to: an axes gone from the
    // figure since leaves the others' limits where they were. The axes is known by its
    // address and a number the canvas gave it: an axes deleted without a word to the
    // canvas (a colour bar's, by its element) and a new one made at its address are
    // two.
    struct View {
        Axes *ax;
        qint64 id;
        std::pair<double, double> x, y;
    };
    using Views = std::vector<View>;
    Views current_views() const;
    void apply_views(const Views &v);

    Figure *figure_;
    QImage cache_;
    bool dirty_ = true;
    bool idlePending_ = false;
    bool held_ = false;
    int drawCount_ = 0;
    std::function<void()> beforeDraw_;
    std::map<QString, std::map<int, Callback>> callbacks_;
    int nextCid_ = 1;
    Axes *lastInAxes_ = nullptr;

    Mode mode_ = Mode::None;
    std::vector<Views> viewStack_;
    int viewPos_ = -1;
    // pan/zoom state
    // The axes under the pointer at the press, with their limits then.
    struct NavStart {
        Axes *ax;
        std::pair<double, double> x, y;
        // Polar axes pan as matplotlib's: the left button drags the radial labels
        // round when pressed at their angle, the right one scales the radial maximum.
        enum class Polar { None, Labels, Radius } polar = Polar::None;
        double theta = 0, r = 0, rlabel = 0;   // at the press
    };
    std::vector<NavStart> nav_;
    int navButton_ = 0;
    QPointF navStart_;
    QRubberBand *rubber_ = nullptr;
    // dragging overlays
    Artist *dragArtist_ = nullptr;
    QPointF dragStart_;
    Point dragOrigin_;
};

// A tool bar for a canvas: home, back, forward, pan, zoom and save, with the
// pointer coordinates at its end.
class NavigationToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit NavigationToolbar(FigureCanvas *canvas, QWidget *parent = nullptr, bool coordinates = true);
    FigureCanvas *canvas() const { return canvas_; }
    QAction *action(const QString &name) const;
    // Asks for a file name and saves the figure there.
    void save_figure();
    // The same for any figure, the dialogs parented to parent.
    static void save_figure(QWidget *parent, Figure *figure);
    QLabel *location_label() const { return location_; }

private:
    FigureCanvas *canvas_;
    std::map<QString, QAction *> actions_;
    QLabel *location_ = nullptr;
};

} // namespace velmora::plot
