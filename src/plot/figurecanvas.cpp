#include "plot/figurecanvas.h"
#include "plot/axes3d.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/legend.h"
#include "plot/polar.h"
#include "plot/text.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRubberBand>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

VELMORA_LOGGER("velmora.plot.figurecanvas")

namespace velmora::plot {

FigureCanvas::FigureCanvas(Figure *figure, QWidget *parent) : QWidget(parent), figure_(figure)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (figure_) {
        figure_->set_canvas(this);
        figure_->set_draw_idle_callback([this]() { draw_idle(); });
        const Bbox b = figure_->bbox();
        resize(int(std::lround(b.width())), int(std::lround(b.height())));
    }
    connect_axes3d_rotation(this);
}

FigureCanvas::~FigureCanvas()
{
    if (figure_) {
        figure_->set_draw_idle_callback(nullptr);
        figure_->set_canvas(nullptr);
    }
}

QSize FigureCanvas::sizeHint() const
{
    if (!figure_)
        return QSize(640, 480);
    const Bbox b = figure_->bbox();
    return QSize(int(std::lround(b.width())), int(std::lround(b.height())));
}

void FigureCanvas::render()
{
    if (!figure_)
        return;
    if (held_) {
        dirty_ = true;
        return;
    }
    const double dpr = devicePixelRatioF();
    try {
        if (beforeDraw_)
            beforeDraw_();
        cache_ = figure_->render_image(figure_->get_dpi() * dpr);
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << QStringLiteral("figure draw failed: %1").arg(errorText(e));
        cache_ = QImage();
    }
    cache_.setDevicePixelRatio(dpr);
    dirty_ = false;
    ++drawCount_;
    CanvasEvent ev;
    ev.name = QStringLiteral("draw_event");
    process(ev);
    emit drawn();
}

void FigureCanvas::draw()
{
    idlePending_ = false;
    render();
    update();
}

void FigureCanvas::set_drawing_held(bool held)
{
    held_ = held;
    if (!held && dirty_)
        draw_idle();
}

void FigureCanvas::draw_idle()
{
    dirty_ = true;
    if (idlePending_)
        return;
    idlePending_ = true;
    QTimer::singleShot(0, this, [this]() {
        if (!idlePending_)
            return;
        idlePending_ = false;
        render();
        update();
    });
}

void FigureCanvas::paintEvent(QPaintEvent *)
{
    if (dirty_ && !idlePending_)
        render();
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!cache_.isNull())
        p.drawImage(QPointF(0, 0), cache_);
}

void FigureCanvas::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!figure_ || width() <= 0 || height() <= 0)
        return;
    const double dpi = figure_->get_dpi();
    figure_->set_size_inches(width() / dpi, height() / dpi);
    dirty_ = true;
    CanvasEvent ev;
    ev.name = QStringLiteral("resize_event");
    process(ev);
    draw_idle();
}

// ---------------------------------------------------------------------------
// Events

int FigureCanvas::mpl_connect(const QString &event, Callback cb)
{
    static const QStringList known = {"button_press_event", "button_release_event", "draw_event", "key_press_event",
                                      "key_release_event", "motion_notify_event", "pick_event", "resize_event",
                                      "scroll_event", "figure_enter_event", "figure_leave_event", "axes_enter_event",
                                      "axes_leave_event", "close_event"};
    if (!known.contains(event))
        throw ValueError(QStringLiteral("'%1' is not a valid value for s; supported values are %2").arg(event, known.join(QStringLiteral(", "))));
    const int cid = nextCid_++;
    callbacks_[event][cid] = std::move(cb);
    return cid;
}

void FigureCanvas::mpl_disconnect(int cid)
{
    for (auto &e : callbacks_)
        e.second.erase(cid);
}

void FigureCanvas::process(const CanvasEvent &e)
{
    auto it = callbacks_.find(e.name);
    if (it == callbacks_.end())
        return;
    // Callbacks may connect or disconnect: iterate over a copy.
    const std::map<int, Callback> cbs = it->second;
    for (const auto &c : cbs) {
        try {
            c.second(e);
        } catch (const std::exception &ex) {
            qCWarning(logger).noquote() << QStringLiteral("%1 callback failed: %2").arg(e.name, errorText(ex));
        }
    }
}

QPointF FigureCanvas::to_display(const QPointF &p) const
{
    const double h = figure_ ? figure_->bbox().height() : height();
    return {p.x(), h - p.y()};
}

QPointF FigureCanvas::to_widget(const QPointF &d) const
{
    const double h = figure_ ? figure_->bbox().height() : height();
    return {d.x(), h - d.y()};
}

Axes *FigureCanvas::axes_at(double x, double y) const
{
    if (!figure_)
        return nullptr;
    Axes *hit = nullptr;
    for (Axes *a : figure_->get_axes())
        if (a->get_visible() && a->contains_point({x, y}))
            hit = a;   // the last one drawn is on top
    return hit;
}

CanvasEvent FigureCanvas::mouse_event(const QString &name, const QPointF &pos, int button, bool dbl) const
{
    CanvasEvent e;
    e.name = name;
    const QPointF d = to_display(pos);
    e.x = d.x();
    e.y = d.y();
    e.button = button;
    e.dblclick = dbl;
    e.inaxes = axes_at(e.x, e.y);
    if (e.inaxes) {
        const Point p = e.inaxes->transData()->inverted()->transform(Point{e.x, e.y});
        e.xdata = p.x;
        e.ydata = p.y;
    }
    return e;
}

static int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    case Qt::BackButton: return 8;
    case Qt::ForwardButton: return 9;
    default: return 0;
    }
}

std::vector<Artist *> FigureCanvas::artists_at(double x, double y, bool pickableOnly) const
{
    std::vector<Artist *> out;
    if (!figure_)
        return out;
    const MouseEventInfo mi{x, y};
    Axes *inaxes = axes_at(x, y);
    auto consider = [&](Artist *a) {
        if (!a || !a->get_visible())
            return;
        if (pickableOnly && !a->pickable())
            return;
        if (a->contains(mi))
            out.push_back(a);
    };
    // In the order they are drawn (by z-order, as the figure and each axes draw), so
    // that the artist drawn on top comes last: a receiver that keeps the last pick
    // takes the one the user sees. The figure's own texts came before every axes,
    // and a line under a text was taken for it.
    const auto drawOrder = [](std::vector<Artist *> v) {
        std::stable_sort(v.begin(), v.end(), [](Artist *a, Artist *b) {
            const bool axesA = dynamic_cast<Axes *>(a) != nullptr, axesB = dynamic_cast<Axes *>(b) != nullptr;
            if (a->get_zorder() != b->get_zorder()) return a->get_zorder() < b->get_zorder();
            return axesA && !axesB;   // at one z-order the figure draws its axes first
        });
        return v;
    };
    for (Artist *a : drawOrder(figure_->get_children())) {
        if (auto *ax = dynamic_cast<Axes *>(a)) {
            // Artists of an axes count when the pointer is over that axes (and
            // the ones drawn outside it: texts and legends).
            for (Artist *c : drawOrder(ax->get_children())) {
                if (dynamic_cast<Axis *>(c) || dynamic_cast<Spine *>(c) || c == ax->patch())
                    continue;
                const bool outside = dynamic_cast<Text *>(c) || dynamic_cast<Legend *>(c);
                if (inaxes == ax || outside)
                    consider(c);
            }
            continue;
        }
        if (a == figure_->patch())
            continue;
        consider(a);
    }
    return out;
}

void FigureCanvas::pick(const CanvasEvent &mouse)
{
    for (Artist *a : artists_at(mouse.x, mouse.y, true)) {
        CanvasEvent pe;
        pe.name = QStringLiteral("pick_event");
        pe.x = mouse.x;
        pe.y = mouse.y;
        pe.xdata = mouse.xdata;
        pe.ydata = mouse.ydata;
        pe.inaxes = mouse.inaxes;
        pe.button = mouse.button;
        pe.dblclick = mouse.dblclick;
        pe.artist = a;
        pe.mouseevent = &mouse;
        if (auto *c = dynamic_cast<Collection *>(a))
            pe.ind = c->contains_indices({mouse.x, mouse.y});
        process(pe);
    }
}

void FigureCanvas::mousePressEvent(QMouseEvent *e)
{
    const int b = buttonOf(e->button());
    const CanvasEvent me = mouse_event(QStringLiteral("button_press_event"), e->position(), b);
    // Picking comes first (the figure's own pick dispatch is connected first).
    pick(me);
    // Draggable overlays
    if (b == 1 && mode_ == Mode::None) {
        for (Artist *a : artists_at(me.x, me.y)) {
            if (auto *lg = dynamic_cast<Legend *>(a); lg && lg->get_draggable()) {
                dragArtist_ = lg;
                dragOrigin_ = lg->display_offset(figure_->get_dpi());
            } else if (auto *an = dynamic_cast<Annotation *>(a); an && an->get_draggable()) {
                dragArtist_ = an;
                dragOrigin_ = an->xy_display();
            }
        }
        if (dragArtist_)
            dragStart_ = QPointF(me.x, me.y);
    }
    if (mode_ != Mode::None && me.inaxes && me.inaxes->get_navigate() && (b == 1 || b == 3)) {
        if (viewStack_.empty())
            push_current();
        // Every axes under the pointer navigates, as in matplotlib: a twin and its
        // partner pan and zoom together (only the twin on top moved, and the data on
        // the partner's scale stayed where it was).
        nav_.clear();
        // 3-D axes are left alone, as matplotlib's toolbar leaves them (they can
        // neither pan nor zoom): the flat pan and zoom moved their x and y limits by
        // what the pointer covered on the projected picture.
        // Polar axes cannot be zoomed to a rectangle, as in matplotlib (a rectangle
        // across the circle set the radial limits from its corners, inverted where
        // the far corner came first).
        for (Axes *a : figure_->get_axes()) {
            if (!a->get_visible() || !a->get_navigate() || dynamic_cast<Axes3D *>(a) || !a->contains_point({me.x, me.y}))
                continue;
            auto *polar = dynamic_cast<PolarAxes *>(a);
            if (polar && mode_ == Mode::Zoom)
                continue;
            NavStart n{a, a->get_xlim(), a->get_ylim()};
            if (polar) {
                const Point p = a->transData()->inverted()->transform(Point{me.x, me.y});
                n.theta = p.x;
                n.r = p.y;
                n.rlabel = polar->get_rlabel_position();
                // Within 4 degrees either side of the labels' angle.
                const double off = std::remainder(p.x - n.rlabel * M_PI / 180, 2 * M_PI);
                if (b == 3)
                    n.polar = NavStart::Polar::Radius;
                else if (std::fabs(off) <= M_PI / 45)
                    n.polar = NavStart::Polar::Labels;
            }
            nav_.push_back(n);
        }
        navButton_ = b;
        navStart_ = QPointF(me.x, me.y);
        if (mode_ == Mode::Zoom && !nav_.empty()) {
            if (!rubber_)
                rubber_ = new QRubberBand(QRubberBand::Rectangle, this);
            rubber_->setGeometry(QRect(e->position().toPoint(), QSize()));
            rubber_->show();
        }
    }
    process(me);
}

void FigureCanvas::mouseDoubleClickEvent(QMouseEvent *e)
{
    const CanvasEvent me = mouse_event(QStringLiteral("button_press_event"), e->position(), buttonOf(e->button()), true);
    pick(me);
    process(me);
}

namespace {

// A pan or zoom step whose limits run past the largest double (a view zoomed out
// again and again, a log axis panned past 1e308) is not taken: the axes stay where
// the last step left them. Handed to the axes, such limits were refused with an
// exception thrown out of the mouse handler, which ended the program.
bool finiteLimits(std::pair<double, double> x, std::pair<double, double> y)
{
    return std::isfinite(x.first) && std::isfinite(x.second) && std::isfinite(y.first) && std::isfinite(y.second);
}

} // namespace

namespace {

// What the image drawn on top under the pointer holds there (the last drawn of those
// of the highest z-order, as matplotlib's toolbar picks it), or empty.
QString imageValueAt(Axes *ax, const CanvasEvent &me)
{
    AxesImage *top = nullptr;
    const MouseEventInfo at{me.x, me.y};
    for (Artist *a : ax->get_children()) {
        auto *im = dynamic_cast<AxesImage *>(a);
        if (im && im->get_visible() && im->contains(at) && (!top || im->get_zorder() >= top->get_zorder()))
            top = im;
    }
    return top ? top->format_cursor_data(*me.xdata, *me.ydata) : QString();
}

} // namespace

void FigureCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const CanvasEvent me = mouse_event(QStringLiteral("motion_notify_event"), e->position(), 0);
    if (me.inaxes != lastInAxes_) {
        if (lastInAxes_) {
            CanvasEvent l = me;
            l.name = QStringLiteral("axes_leave_event");
            l.inaxes = lastInAxes_;
            process(l);
        }
        if (me.inaxes) {
            CanvasEvent en = me;
            en.name = QStringLiteral("axes_enter_event");
            process(en);
        }
        lastInAxes_ = me.inaxes;
    }
    // Without the padding a log axis's short form ends in, as matplotlib's toolbar
    // strips it: a right-aligned readout stood away from its edge. Over an image the
    // value under the pointer follows on a line of its own. Axes that do not navigate
    // (a colour bar's) read nothing, as in matplotlib.
    if (me.inaxes && me.inaxes->get_navigate() && me.xdata) {
        QString shown = me.inaxes->format_coord(*me.xdata, *me.ydata).remove(QRegularExpression(QStringLiteral("\\s+$")));
        const QString value = imageValueAt(me.inaxes, me);
        if (!value.isEmpty())
            shown += QLatin1Char('\n') + value;
        emit coordinatesChanged(shown);
    } else
        emit coordinatesChanged(QString());

    if (dragArtist_ && (e->buttons() & Qt::LeftButton)) {
        const Point to{dragOrigin_.x + me.x - dragStart_.x(), dragOrigin_.y + me.y - dragStart_.y()};
        if (auto *lg = dynamic_cast<Legend *>(dragArtist_))
            lg->move_to(to);
        else if (auto *an = dynamic_cast<Annotation *>(dragArtist_))
            an->move_text_to_display(to);
        draw_idle();
    } else if (!nav_.empty()) {
        if (mode_ == Mode::Pan) {
            const double dx = me.x - navStart_.x(), dy = me.y - navStart_.y();
            for (const NavStart &n : nav_) {
                Axes *ax = n.ax;
                if (auto *polar = dynamic_cast<PolarAxes *>(ax)) {
                    // As matplotlib pans polar axes: the radial labels turn with the
                    // pointer, or the radial maximum scales by how far the pointer
                    // moved out or in (the radius read with the limits of the press);
                    // the angular limits stay. The flat pan shifted the radial limits
                    // by the vertical distance the pointer covered.
                    const Point p = ax->transData()->inverted()->transform(Point{me.x, me.y});
                    if (n.polar == NavStart::Polar::Labels) {
                        polar->set_rlabel_position(n.rlabel - (n.theta - p.x) * 180 / M_PI);
                    } else if (n.polar == NavStart::Polar::Radius) {
                        const auto [r0, r1] = ax->get_ylim();
                        const double r = n.y.first + (p.y - r0) / (r1 - r0) * (n.y.second - n.y.first);
                        const double rmax = n.y.second / (r / n.r);
                        if (std::isfinite(rmax) && rmax != n.y.first)
                            polar->set_rmax(rmax);
                    }
                    continue;
                }
                const Bbox bb = ax->bbox();
                const Scale &xs = ax->xaxis->scale(), &ys = ax->yaxis->scale();
                std::pair<double, double> nx, ny;
                if (navButton_ == 1) {
                    auto shift = [](const Scale &s, std::pair<double, double> lim, double d, double size) {
                        const double a = s.forward(lim.first), b = s.forward(lim.second);
                        const double k = (b - a) / size * d;
                        return std::make_pair(s.inverse(a - k), s.inverse(b - k));
                    };
                    nx = shift(xs, n.x, dx, bb.width());
                    ny = shift(ys, n.y, dy, bb.height());
                } else {
                    // Right button: scale about the press point, ten times per axes size.
                    const Point c = ax->transScale()->transform(
                        ax->transData()->inverted()->transform(Point{navStart_.x(), navStart_.y()}));
                    const double cx = c.x, cy = c.y;
                    // The pointer's travel as a fraction of the axes' size; an axes of
                    // fixed aspect (an image's, "equal") scales both ways by the mean of
                    // the two, as matplotlib's pan does, so the aspect holds (scaled
                    // apart, the limits lost the aspect and the box was squeezed to a
                    // sliver to restore it).
                    double fx = dx / bb.width(), fy = dy / bb.height();
                    if (!(ax->get_aspect().isText() && ax->get_aspect().toString() == QLatin1String("auto")))
                        fx = fy = 0.5 * (fx + fy);
                    auto zoom = [](const Scale &s, std::pair<double, double> lim, double c, double f) {
                        const double alpha = std::pow(10.0, f);
                        const double a = s.forward(lim.first), b = s.forward(lim.second);
                        return std::make_pair(s.inverse(c + (a - c) / alpha), s.inverse(c + (b - c) / alpha));
                    };
                    nx = zoom(xs, n.x, cx, fx);
                    ny = zoom(ys, n.y, cy, fy);
                }
                if (finiteLimits(nx, ny)) {
                    ax->set_xlim(nx.first, nx.second, true, std::nullopt);
                    ax->set_ylim(ny.first, ny.second, true, std::nullopt);
                }
            }
            draw_idle();
        } else if (rubber_) {
            // The rectangle stays within the axes pressed on, as it zooms.
            const Bbox bb = nav_.front().ax->bbox();
            const QPointF a = to_widget(navStart_);
            const QPointF b = to_widget(QPointF(std::clamp(me.x, bb.xmin(), bb.xmax()), std::clamp(me.y, bb.ymin(), bb.ymax())));
            rubber_->setGeometry(QRectF(a, b).normalized().toRect());
        }
    }
    process(me);
}

void FigureCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    const CanvasEvent me = mouse_event(QStringLiteral("button_release_event"), e->position(), buttonOf(e->button()));
    if (dragArtist_) {
        dragArtist_ = nullptr;
        draw_idle();
    }
    if (!nav_.empty()) {
        const std::vector<NavStart> nav = std::move(nav_);
        nav_.clear();
        if (mode_ == Mode::Zoom && rubber_) {
            rubber_->hide();
            const double rx0 = std::min(navStart_.x(), me.x), rx1 = std::max(navStart_.x(), me.x);
            const double ry0 = std::min(navStart_.y(), me.y), ry1 = std::max(navStart_.y(), me.y);
            if (rx1 - rx0 >= 5 && ry1 - ry0 >= 5) {
                for (size_t i = 0; i < nav.size(); ++i) {
                    Axes *ax = nav[i].ax;
                    // The rectangle is cut to the axes' box, as matplotlib cuts it to
                    // the limits: one let go past the edge zoomed into what lay
                    // beyond it (and zoomed out by less).
                    const Bbox box = ax->bbox();
                    const double x0 = std::clamp(rx0, box.xmin(), box.xmax()), x1 = std::clamp(rx1, box.xmin(), box.xmax());
                    const double y0 = std::clamp(ry0, box.ymin(), box.ymax()), y1 = std::clamp(ry1, box.ymin(), box.ymax());
                    if (x1 <= x0 || y1 <= y0)
                        continue;
                    // A direction this axes shares with one zoomed before it (a twin's
                    // partner) has been zoomed already.
                    bool sharedX = false, sharedY = false;
                    for (size_t j = 0; j < i; ++j) {
                        const auto sx = ax->shared_x_siblings(), sy = ax->shared_y_siblings();
                        sharedX = sharedX || std::find(sx.begin(), sx.end(), nav[j].ax) != sx.end();
                        sharedY = sharedY || std::find(sy.begin(), sy.end(), nav[j].ax) != sy.end();
                    }
                    const TransformPtr inv = ax->transData()->inverted();
                    const Point p0 = inv->transform(Point{x0, y0}), p1 = inv->transform(Point{x1, y1});
                    const bool keepX = sharedX;
                    if (navButton_ == 1) {
                        // p0 and p1 are the data under the rectangle's left-bottom and
                        // right-top corners, so an inverted axis already has them the
                        // other way round: the limits go in that order and the axis
                        // stays inverted, as matplotlib's set_xbound keeps it (swapping
                        // them for an inverted axis turned it the right way up).
                        if (finiteLimits({p0.x, p1.x}, {p0.y, p1.y})) {
                            if (!keepX)
                                ax->set_xlim(p0.x, p1.x, true, std::nullopt);
                            if (!sharedY)
                                ax->set_ylim(p0.y, p1.y, true, std::nullopt);
                        }
                    } else {
                        // Zoom out: the current view shrinks into the rectangle.
                        const Bbox bb = ax->bbox();
                        const Scale &xs = ax->xaxis->scale(), &ys = ax->yaxis->scale();
                        auto out = [](const Scale &s, std::pair<double, double> lim, double r0, double r1, double b0, double b1) {
                            const double a = s.forward(lim.first), b = s.forward(lim.second);
                            const double k = (b - a) / (r1 - r0);
                            return std::make_pair(s.inverse(a - (r0 - b0) * k), s.inverse(b + (b1 - r1) * k));
                        };
                        const auto nx = out(xs, ax->get_xlim(), x0, x1, bb.xmin(), bb.xmax());
                        const auto ny = out(ys, ax->get_ylim(), y0, y1, bb.ymin(), bb.ymax());
                        if (finiteLimits(nx, ny)) {
                            if (!keepX)
                                ax->set_xlim(nx.first, nx.second, true, std::nullopt);
                            if (!sharedY)
                                ax->set_ylim(ny.first, ny.second, true, std::nullopt);
                        }
                    }
                }
                push_current();
                draw_idle();
            }
        } else if (mode_ == Mode::Pan) {
            push_current();
        }
    }
    process(me);
}

void FigureCanvas::wheelEvent(QWheelEvent *e)
{
    CanvasEvent me = mouse_event(QStringLiteral("scroll_event"), e->position(), 0);
    me.step = e->angleDelta().y() / 120.0;
    me.button = me.step >= 0 ? 4 : 5;   // "up" / "down"
    process(me);
}

QString FigureCanvas::key_name(QKeyEvent *e) const
{
    static const std::map<int, const char *> special = {
        {Qt::Key_Escape, "escape"}, {Qt::Key_Tab, "tab"}, {Qt::Key_Backspace, "backspace"}, {Qt::Key_Return, "enter"},
        {Qt::Key_Enter, "enter"}, {Qt::Key_Insert, "insert"}, {Qt::Key_Delete, "delete"}, {Qt::Key_Pause, "pause"},
        {Qt::Key_SysReq, "sysreq"}, {Qt::Key_Clear, "clear"}, {Qt::Key_Home, "home"}, {Qt::Key_End, "end"},
        {Qt::Key_Left, "left"}, {Qt::Key_Up, "up"}, {Qt::Key_Right, "right"}, {Qt::Key_Down, "down"},
        {Qt::Key_PageUp, "pageup"}, {Qt::Key_PageDown, "pagedown"}, {Qt::Key_Shift, "shift"}, {Qt::Key_Control, "control"},
        {Qt::Key_Meta, "meta"}, {Qt::Key_Alt, "alt"}, {Qt::Key_CapsLock, "caps_lock"}, {Qt::Key_F1, "f1"},
        {Qt::Key_F2, "f2"}, {Qt::Key_F3, "f3"}, {Qt::Key_F4, "f4"}, {Qt::Key_F5, "f5"}, {Qt::Key_F6, "f6"},
        {Qt::Key_F7, "f7"}, {Qt::Key_F8, "f8"}, {Qt::Key_F9, "f9"}, {Qt::Key_F10, "f10"}, {Qt::Key_F11, "f11"},
        {Qt::Key_F12, "f12"}, {Qt::Key_Super_L, "super"}, {Qt::Key_Super_R, "super"}};
    QString key;
    auto it = special.find(e->key());
    bool isSpecial = it != special.end();
    if (isSpecial)
        key = QLatin1String(it->second);
    else if (!e->text().isEmpty() && e->text()[0].isPrint())
        key = e->text();
    else if (e->key() >= 0x20 && e->key() < 0x110000)
        key = QString(QChar(e->key())).toLower();
    else
        return {};
    const Qt::KeyboardModifiers m = e->modifiers();
    QStringList mods;
    if ((m & Qt::ControlModifier) && e->key() != Qt::Key_Control)
        mods << QStringLiteral("ctrl");
    if ((m & Qt::AltModifier) && e->key() != Qt::Key_Alt)
        mods << QStringLiteral("alt");
    if ((m & Qt::ShiftModifier) && isSpecial && e->key() != Qt::Key_Shift)
        mods << QStringLiteral("shift");
    if (!mods.isEmpty()) {
        if (!isSpecial && (m & Qt::ControlModifier))
            key = QString(QChar(e->key())).toLower();
        key = mods.join(QLatin1Char('+')) + QLatin1Char('+') + key;
    }
    return key;
}

void FigureCanvas::keyPressEvent(QKeyEvent *e)
{
    const QString k = key_name(e);
    if (k.isEmpty())
        return QWidget::keyPressEvent(e);
    CanvasEvent ke = mouse_event(QStringLiteral("key_press_event"), mapFromGlobal(QCursor::pos()), 0);
    ke.key = k;
    process(ke);
}

void FigureCanvas::keyReleaseEvent(QKeyEvent *e)
{
    const QString k = key_name(e);
    if (k.isEmpty())
        return QWidget::keyReleaseEvent(e);
    CanvasEvent ke = mouse_event(QStringLiteral("key_release_event"), mapFromGlobal(QCursor::pos()), 0);
    ke.key = k;
    process(ke);
}

void FigureCanvas::enterEvent(QEnterEvent *e)
{
    CanvasEvent ev = mouse_event(QStringLiteral("figure_enter_event"), e->position(), 0);
    process(ev);
}

void FigureCanvas::leaveEvent(QEvent *)
{
    CanvasEvent ev;
    ev.name = QStringLiteral("figure_leave_event");
    process(ev);
    emit coordinatesChanged(QString());
}

// ---------------------------------------------------------------------------
// Navigation

void FigureCanvas::set_mode(Mode m)
{
    mode_ = mode_ == m ? Mode::None : m;
    setCursor(mode_ == Mode::Pan ? Qt::OpenHandCursor : mode_ == Mode::Zoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

namespace {

// The number that tells an axes from one made later at the same address, given at
// its first view.
const QString kViewId = QStringLiteral("_canvas_view_id");

qint64 viewId(Axes *a)
{
    static qint64 next = 0;
    const Value v = a->attrs().value(kViewId);
    if (v.isNumber())
        return qint64(v.toDouble());
    const qint64 id = ++next;
    a->attrs().insert(kViewId, double(id));
    return id;
}

} // namespace

FigureCanvas::Views FigureCanvas::current_views() const
{
    Views v;
    if (figure_)
        for (Axes *a : figure_->get_axes())
            v.push_back({a, viewId(a), a->get_xlim(), a->get_ylim()});
    return v;
}

void FigureCanvas::apply_views(const Views &v)
{
    // Each view goes back to its own axes. Taken by position, the views of an axes
    // deleted since went to the axes after it (their limits on another's data).
    const std::vector<Axes *> axs = figure_->get_axes();
    for (const View &view : v) {
        if (std::find(axs.begin(), axs.end(), view.ax) == axs.end() || viewId(view.ax) != view.id)
            continue;
        // The axes sharing a limit follow, as matplotlib's _set_view has them follow: a
        // twin added after a view has none of its own there, and kept the limits of
        // its partner's later view, its data on a shared axis drawn against other values.
        view.ax->set_xlim(view.x.first, view.x.second, true, std::nullopt);
        view.ax->set_ylim(view.y.first, view.y.second, true, std::nullopt);
    }
    draw_idle();
}

void FigureCanvas::forget_axes(Axes *ax)
{
    for (Views &views : viewStack_)
        views.erase(std::remove_if(views.begin(), views.end(), [ax](const View &v) { return v.ax == ax; }), views.end());
    const auto navHeld = std::find_if(nav_.begin(), nav_.end(), [ax](const NavStart &n) { return n.ax == ax; });
    if (navHeld != nav_.end()) {
        nav_.clear();
        if (rubber_) rubber_->hide();
    }
    if (lastInAxes_ == ax)
        lastInAxes_ = nullptr;
}

void FigureCanvas::push_current()
{
    if (!figure_)
        return;
    viewStack_.resize(size_t(viewPos_ + 1));
    viewStack_.push_back(current_views());
    viewPos_ = int(viewStack_.size()) - 1;
}

void FigureCanvas::home()
{
    if (viewStack_.empty())
        return;
    // As matplotlib's: the first views go on top of the history up to the current
    // one, so Back returns to where Home was pressed (the history was cut at the first
    // views, and what lay after them was lost).
    const Views first = viewStack_.front();
    viewStack_.resize(size_t(std::max(viewPos_ + 1, 1)));
    viewPos_ = int(viewStack_.size()) - 1;
    apply_views(first);
    push_current();
}

void FigureCanvas::back()
{
    if (viewPos_ <= 0)
        return;
    --viewPos_;
    apply_views(viewStack_[size_t(viewPos_)]);
}

void FigureCanvas::forward()
{
    if (viewPos_ + 1 >= int(viewStack_.size()))
        return;
    ++viewPos_;
    apply_views(viewStack_[size_t(viewPos_)]);
}

// ---------------------------------------------------------------------------
// Tool bar

namespace {

// The style's standard icons, read once for each style rather than for every tool bar
// (each read decodes all the sizes of its pictures).
QIcon standardIcon(QStyle *style, QStyle::StandardPixmap which)
{
    static QHash<QPair<QString, int>, QIcon> icons;
    const QPair<QString, int> key(QString::fromLatin1(style->metaObject()->className()) + QLatin1Char('/') + style->name() +
                                      QLatin1Char('/') + QIcon::themeName(),
                                  int(which));
    auto it = icons.constFind(key);
    if (it == icons.constEnd()) it = icons.insert(key, style->standardIcon(which));
    return *it;
}

} // namespace

NavigationToolbar::NavigationToolbar(FigureCanvas *canvas, QWidget *parent, bool coordinates)
    : QToolBar(parent), canvas_(canvas)
{
    auto add = [&](const char *name, QStyle::StandardPixmap icon, const QString &tip, auto slot, bool checkable = false) {
        QAction *a = addAction(standardIcon(style(), icon), QString::fromLatin1(name));
        a->setToolTip(tip);
        a->setCheckable(checkable);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        actions_[QString::fromLatin1(name)] = a;
        return a;
    };
    add("Home", QStyle::SP_DirHomeIcon, tr("Reset original view"), [this]() { canvas_->home(); });
    add("Back", QStyle::SP_ArrowBack, tr("Back to previous view"), [this]() { canvas_->back(); });
    add("Forward", QStyle::SP_ArrowForward, tr("Forward to next view"), [this]() { canvas_->forward(); });
    addSeparator();
    add("Pan", QStyle::SP_ArrowUp, tr("Left button pans, Right button zooms"), [this]() {
        canvas_->set_mode(FigureCanvas::Mode::Pan);
        actions_[QStringLiteral("Zoom")]->setChecked(false);
        actions_[QStringLiteral("Pan")]->setChecked(canvas_->mode() == FigureCanvas::Mode::Pan);
    }, true);
    add("Zoom", QStyle::SP_FileDialogContentsView, tr("Zoom to rectangle"), [this]() {
        canvas_->set_mode(FigureCanvas::Mode::Zoom);
        actions_[QStringLiteral("Pan")]->setChecked(false);
        actions_[QStringLiteral("Zoom")]->setChecked(canvas_->mode() == FigureCanvas::Mode::Zoom);
    }, true);
    addSeparator();
    add("Save", QStyle::SP_DialogSaveButton, tr("Save the figure"), [this]() { save_figure(); });
    if (coordinates) {
        location_ = new QLabel(this);
        location_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        location_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        addWidget(location_);
        connect(canvas_, &FigureCanvas::coordinatesChanged, location_, &QLabel::setText);
    }
}

QAction *NavigationToolbar::action(const QString &name) const
{
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void NavigationToolbar::save_figure() { save_figure(this, canvas_->figure()); }

void NavigationToolbar::save_figure(QWidget *parent, Figure *figure)
{
    const QString filters = tr("Portable Network Graphics (*.png);;JPEG (*.jpg *.jpeg);;Tagged Image File Format (*.tif *.tiff);;"
                               "WebP (*.webp);;Scalable Vector Graphics (*.svg);;Portable Document Format (*.pdf);;"
                               "Encapsulated PostScript (*.eps);;PostScript (*.ps)");
    const QString f = QFileDialog::getSaveFileName(parent, tr("Choose a filename to save to"), QStringLiteral("image.png"), filters);
    if (f.isEmpty())
        return;
    try {
        // Under the wait cursor: an image at a high resolution takes seconds on the
        // window's thread, and the arrow stayed over a window that did not answer.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        figure->savefig(f);
    } catch (const std::exception &e) {
        QMessageBox::critical(parent, tr("Error saving file"), errorText(e));
    }
}

} // namespace velmora::plot
