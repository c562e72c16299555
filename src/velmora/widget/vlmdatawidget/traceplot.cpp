#include "velmora/widget/vlmdatawidget/traceplot.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
// A press this close to a line drags it.
constexpr double kGrab = 6;
} // namespace

// ---- TraceLine -----------------------------------------------------------------------

TraceLine::TraceLine(TracePlot *plot, Qt::Orientation orientation, const QString &name, const QPen &pen,
                     const QColor &labelColor, double labelAt, double markerAt)
    : QObject(plot), plot_(plot), orientation_(orientation), name_(name), labelAt_(labelAt), markerAt_(markerAt)
{
    line_ = new QCPItemStraightLine(plot);
    line_->setPen(pen);
    line_->setSelectable(false);
    label_ = new QCPItemText(plot);
    label_->setColor(labelColor);
    label_->setTextAlignment(Qt::AlignCenter);
    label_->setPadding(QMargins(3, 1, 3, 1));
    label_->setSelectable(false);
    label_->setClipToAxisRect(true);
    marker_ = new QCPItemText(plot);
    marker_->setText(QStringLiteral("\u25BC"));
    marker_->setColor(pen.color());
    QFont f = marker_->font();
    f.setPixelSize(15);
    marker_->setFont(f);
    marker_->setSelectable(false);
    marker_->setClipToAxisRect(true);
    for (QCPItemPosition *p : {line_->point1, line_->point2, label_->position, marker_->position})
        p->setAxes(plot->xAxis, plot->yAxis);
    if (orientation_ == Qt::Vertical) {
        // At a time; label and marker along the line's visible height (0 bottom, 1 top).
        line_->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line_->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label_->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        marker_->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        marker_->setPositionAlignment(markerAt_ >= 0.5 ? (Qt::AlignHCenter | Qt::AlignTop)
                                                       : (Qt::AlignHCenter | Qt::AlignBottom));
    } else {
        // At a value; label and marker along the line's visible width (0 left, 1 right).
        line_->point1->setTypeX(QCPItemPosition::ptAxisRectRatio);
        line_->point2->setTypeX(QCPItemPosition::ptAxisRectRatio);
        label_->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        label_->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        marker_->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        // The triangle points down on a horizontal line too, centred on the line.
        marker_->setPositionAlignment(markerAt_ >= 0.5 ? (Qt::AlignRight | Qt::AlignVCenter)
                                                       : (Qt::AlignLeft | Qt::AlignVCenter));
    }
    place();
}

TraceLine::~TraceLine()
{
    if (plot_) {
        for (QCPAbstractItem *item : {static_cast<QCPAbstractItem *>(line_), static_cast<QCPAbstractItem *>(label_),
                                      static_cast<QCPAbstractItem *>(marker_)})
            if (plot_->hasItem(item))
                plot_->removeItem(item);
    }
}

void TraceLine::place()
{
    const double v = value_;
    if (orientation_ == Qt::Vertical) {
        line_->point1->setCoords(v, 0);
        line_->point2->setCoords(v, 1);
        // 1 is the top of the view, ratio 0 is the top of the axis rect.
        label_->position->setCoords(v, 1 - labelAt_);
        marker_->position->setCoords(v, 1 - markerAt_);
    } else {
        line_->point1->setCoords(0, v);
        line_->point2->setCoords(1, v);
        label_->position->setCoords(labelAt_, v);
        marker_->position->setCoords(markerAt_, v);
    }
}

void TraceLine::setPos(double value)
{
    if (std::isnan(value))
        return;
    value = std::clamp(value, bounds_.first, bounds_.second);
    if (value == value_)
        return;
    value_ = value;
    place();
    emit sigPositionChanged(this);
}

void TraceLine::setBounds(double lo, double hi)
{
    if (std::isnan(lo) || std::isnan(hi))
        return;
    bounds_ = {std::min(lo, hi), std::max(lo, hi)};
    setPos(value_);
}

void TraceLine::setLabelText(const QString &text) { label_->setText(text); }

void TraceLine::setLabelBackdrop(const QColor &color) { label_->setBrush(QBrush(color)); }

QString TraceLine::labelText() const { return label_->text(); }

double TraceLine::pixelDistance(const QPointF &point) const
{
    if (!line_->visible())
        return std::numeric_limits<double>::infinity();
    if (orientation_ == Qt::Vertical)
        return std::abs(plot_->xAxis->coordToPixel(value_) - point.x());
    return std::abs(plot_->yAxis->coordToPixel(value_) - point.y());
}

bool TraceLine::isVisible() const { return line_->visible(); }

void TraceLine::setVisible(bool visible)
{
    line_->setVisible(visible);
    label_->setVisible(visible);
    marker_->setVisible(visible);
}

// ---- TracePlot -----------------------------------------------------------------------

TracePlot::TracePlot(QWidget *parent) : QCustomPlot(parent)
{
    axisRect()->setBackground(Qt::NoBrush);
    curve_ = addGraph();
    curve_->setPen(QPen(QColor(0x1f, 0x77, 0xb4, 0xff)));
    // The curve gets at most two points per pixel column (or four samples) from the
    // pyramid's envelope already. The plot's own sampling, on top of that, took a pixel
    // whose first point was NaN (a gap) for a gap whole and dropped its other points, so
    // a spike beside a NaN sample vanished at a few samples per column.
    curve_->setAdaptiveSampling(false);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setAntialiasedElements(QCP::aePlottables);
    setNoAntialiasingOnDrag(true);
    applyPalette();
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &TracePlot::onXRangeChanged);
    // A new layout (wider tick labels, a resize) changes the number of pixel columns.
    connect(this, &QCustomPlot::afterLayout, this, [this] {
        if (pyramid_ && axisRect()->width() != columns_)
            QMetaObject::invokeMethod(this, [this] { refreshTrace(); }, Qt::QueuedConnection);
    });
}

TracePlot::~TracePlot()
{
    // The lines' items go with the plot.
    for (TraceLine *l : lines_)
        l->plot_ = nullptr;
}

void TracePlot::applyPalette()
{
    const QColor fg = palette().color(QPalette::WindowText);
    setBackground(palette().color(QPalette::Base));
    QColor grid = fg;
    grid.setAlpha(60);
    for (QCPAxis *axis : {xAxis, yAxis, xAxis2, yAxis2}) {
        axis->setBasePen(QPen(fg));
        axis->setTickPen(QPen(fg));
        axis->setSubTickPen(QPen(fg));
        axis->setTickLabelColor(fg);
        axis->setLabelColor(fg);
        axis->grid()->setPen(QPen(grid, 1, Qt::DotLine));
    }
    replot(rpQueuedReplot);
}

QColor TracePlot::labelBackdrop()
{
    // A dark chip, nearly opaque, in every theme: the lines' goldenrod labels read on
    // it over the trace and on light and dark plots alike.
    return QColor(0x2b, 0x2f, 0x36, 230);
}

void TracePlot::changeEvent(QEvent *event)
{
    QCustomPlot::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyPalette();
}

void TracePlot::setTrace(std::shared_ptr<trace::MinMaxPyramid> pyramid, double fs)
{
    pyramid_ = std::move(pyramid);
    fs_ = fs > 0 ? fs : 1;
    refreshTrace();
}

void TracePlot::clearTrace()
{
    pyramid_.reset();
    curve_->data()->clear();
    drawnPoints_ = 0;
    replot(rpQueuedReplot);
}

void TracePlot::setXLimits(double lo, double hi)
{
    if (!(hi > lo))
        hi = lo + 1 / fs_;
    xLimits_ = {lo, hi};
    limited_ = true;
    onXRangeChanged(xAxis->range());
}

void TracePlot::setXRange(double lo, double hi) { xAxis->setRange(lo, hi); }

void TracePlot::setYRange(double lo, double hi)
{
    yAxis->setRange(lo, hi);
    replot(rpQueuedReplot);
}

void TracePlot::panBy(double dx)
{
    const QCPRange r = xAxis->range();
    xAxis->setRange(r.lower + dx, r.upper + dx);
}

void TracePlot::onXRangeChanged(const QCPRange &range)
{
    if (limited_) {
        const double span = xLimits_.second - xLimits_.first;
        const double width = std::min(range.size(), span);
        const double lo = std::clamp(range.lower, xLimits_.first, xLimits_.second - width);
        if (lo != range.lower || width != range.size()) {
            // The clamped range comes back through this slot.
            xAxis->setRange(lo, lo + width);
            return;
        }
    }
    refreshTrace();
}

void TracePlot::autoRange()
{
    if (limited_)
        xAxis->setRange(xLimits_.first, xLimits_.second);
    autoRangePending_ = true;
    if (pyramid_) {
        const auto [mn, mx] = pyramid_->range(0, pyramid_->size());
        if (!std::isnan(mn)) {
            // The pad is taken of each end on its own, since the span of samples near
            // the largest doubles overflows. The axis holds no bound beyond
            // QCPRange::maxRange (nor a span as wide) and keeps its old range when asked
            // for one, which left a trace of samples of 1e300 outside the view: the range
            // is kept within what the axis holds, so the curve is drawn up to its edges.
            const double pad = mx > mn ? mx * 0.02 - mn * 0.02 : std::max(std::abs(mn) * 0.1, 1e-12);
            const double reach = QCPRange::maxRange * 0.25;   // the span, too, stays below it
            double lo = std::clamp(mn - pad, -reach, reach), hi = std::clamp(mx + pad, -reach, reach);
            if (!(hi > lo)) {
                // Every sample beyond the reach on one side: the edge of the reach nearest them.
                lo = hi > 0 ? reach * 0.5 : -reach;
                hi = hi > 0 ? reach : -reach * 0.5;
            }
            yAxis->setRange(lo, hi);
            if (pyramid_->ready())
                autoRangePending_ = false;
        }
    }
    replot(rpQueuedReplot);
}

void TracePlot::refreshTrace()
{
    if (!pyramid_) {
        replot(rpQueuedReplot);
        return;
    }
    const QCPRange r = xAxis->range();
    const int columns = std::max(1, axisRect()->width());
    columns_ = axisRect()->width();
    pyramid_->envelope(r.lower * fs_, r.upper * fs_, columns, pos_, val_);
    QVector<QCPGraphData> points(qsizetype(pos_.size()));
    for (size_t i = 0; i < pos_.size(); ++i)
        points[qsizetype(i)] = QCPGraphData(pos_[i] / fs_, val_[i]);
    curve_->data()->set(points, true);
    drawnPoints_ = int(points.size());
    replot(rpQueuedReplot);
}

TraceLine *TracePlot::addLine(Qt::Orientation orientation, const QString &name, const QPen &pen,
                              const QColor &labelColor, double labelAt, double markerAt)
{
    auto *line = new TraceLine(this, orientation, name, pen, labelColor, labelAt, markerAt);
    line->setLabelBackdrop(labelBackdrop());
    lines_.push_back(line);
    return line;
}

void TracePlot::clearItems()
{
    for (TraceLine *l : lines_)
        delete l;
    lines_.clear();
    dragged_ = nullptr;
    curve_->data()->clear();
    drawnPoints_ = 0;
    replot(rpQueuedReplot);
}

void TracePlot::removeLine(TraceLine *line)
{
    const auto it = std::find(lines_.begin(), lines_.end(), line);
    if (it == lines_.end())
        return;
    lines_.erase(it);
    if (dragged_ == line)
        dragged_ = nullptr;
    delete line;
    replot(rpQueuedReplot);
}

TraceLine *TracePlot::lineAt(const QPointF &point) const
{
    TraceLine *best = nullptr;
    double bestDistance = kGrab;
    for (TraceLine *l : lines_) {
        const double d = l->pixelDistance(point);
        if (d <= bestDistance) {
            best = l;
            bestDistance = d;
        }
    }
    return best;
}

void TracePlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (TraceLine *l = lineAt(event->position())) {
            dragged_ = l;
            event->accept();
            return;
        }
    }
    autoRangePending_ = false;
    emit userInteracted();
    QCustomPlot::mousePressEvent(event);
}

void TracePlot::mouseMoveEvent(QMouseEvent *event)
{
    if (dragged_) {
        const QPointF p = event->position();
        dragged_->setPos(dragged_->orientation() == Qt::Vertical ? xAxis->pixelToCoord(p.x())
                                                                 : yAxis->pixelToCoord(p.y()));
        replot(rpQueuedReplot);
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        const TraceLine *l = lineAt(event->position());
        if (!l)
            unsetCursor();
        else
            setCursor(l->orientation() == Qt::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    QCustomPlot::mouseMoveEvent(event);
}

void TracePlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (dragged_) {
        dragged_ = nullptr;
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void TracePlot::wheelEvent(QWheelEvent *event)
{
    autoRangePending_ = false;
    emit userInteracted();
    QCustomPlot::wheelEvent(event);
}

void TracePlot::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    refreshTrace();
}

} // namespace velmora
