/*
 * Draws point sets, curves, min-max pyramids, regions, markers, arrows and fixed lines on top of
 * TracePlot, and turns mouse events on them into drags, hovers and picks. A pyramid may still be
 * building while it is shown, so a timer polls it, redraws what there is and fits the view again
 * at the end, unless the user or holdRange() has set the view meanwhile. Graphs and items belong
 * to the plot and the members only point at them, so clearplot() removes them and forgets the
 * pointers together. A region keeps its edges itself and writes them to its items through place(),
 * so it can outlive those items.
 */
#include "velmora/widget/daravevevidazod/nanoporeplot.h"
#include "velmora/widget/vlmdatawidget/gapsampledgraph.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// A press or a double-click this close (pixels) to a line, an edge or a point takes it.
constexpr double kGrab = 6;

// Starts inverted (lo above hi), so valid() stays false until real numbers came in. NaN ends are
// skipped one by one, so a curve with a NaN end still contributes its other end.
struct Bounds {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double a, double b)
    {
        if (!std::isnan(a))
            lo = std::min(lo, a);
        if (!std::isnan(b))
            hi = std::max(hi, b);
    }
    void add(const QCPRange &r) { add(r.lower, r.upper); }
    bool valid() const { return lo <= hi; }
};

// Pairs x and y up to the shorter of the two and leaves the rest out: 5 times with 4 values give 4
// points.
QVector<QCPGraphData> graphData(const std::vector<double> &x, const std::vector<double> &y)
{
    const size_t n = std::min(x.size(), y.size());
    QVector<QCPGraphData> data;
    data.resize(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        data[qsizetype(i)] = QCPGraphData(x[i], y[i]);
    return data;
}

} // namespace

// ---- RegionItem -----------------------------------------------------------------------

RegionItem::RegionItem(ToolboxPlot *plot, double lo, double hi, const QPen &pen) : QObject(plot), plot_(plot)
{
    // The edges stay in the order given and may lie either way round; getRegion() sorts them. No
    // signal is emitted for the first placing.
    edges_[0] = lo;
    edges_[1] = hi;
    band_ = new QCPItemRect(plot);
    QColor fill = pen.color();
    fill.setAlpha(50);
    band_->setPen(Qt::NoPen);
    band_->setBrush(fill);
    band_->setSelectable(false);
    // Heights are ratios of the axis rect (0 top, 1 bottom), so the band spans the full height at
    // any y zoom. The types must be set before place() writes its 0 and 1, which would otherwise
    // be read as sample values.
    band_->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    band_->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    for (int i = 0; i < 2; ++i) {
        lines_[i] = new QCPItemStraightLine(plot);
        lines_[i]->setPen(pen);
        lines_[i]->setSelectable(false);
        lines_[i]->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
        lines_[i]->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    place();
}

RegionItem::~RegionItem() { detach(); }

// Takes the region's items off the plot and leaves the object and its edges alive, so getRegion()
// still answers. A null band_ marks the detached state, which makes a second call, place() and
// setLabel() do nothing.
void RegionItem::detach()
{
    if (!band_)
        return;
    // hasItem() only looks the pointer up in the plot's list, so an item the plot has already
    // deleted is passed over instead of being deleted twice.
    for (QCPAbstractItem *item : {static_cast<QCPAbstractItem *>(band_), static_cast<QCPAbstractItem *>(lines_[0]),
                                  static_cast<QCPAbstractItem *>(lines_[1]), static_cast<QCPAbstractItem *>(label_)})
        if (item && plot_->hasItem(item))
            plot_->removeItem(item);
    band_ = nullptr;
    lines_[0] = lines_[1] = nullptr;
    label_ = nullptr;
}

std::pair<double, double> RegionItem::getRegion() const
{
    return {std::min(edges_[0], edges_[1]), std::max(edges_[0], edges_[1])};
}

// Clamps each edge to the bounds by itself, keeps their order and emits sigRegionChanged even when
// nothing moved. NaN is refused because clamp would let it through into the edges.
void RegionItem::setRegion(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return;
    edges_[0] = std::clamp(a, bounds_.first, bounds_.second);
    edges_[1] = std::clamp(b, bounds_.first, bounds_.second);
    place();
    emit sigRegionChanged();
}

// Takes the limits in either order and runs the present edges through setRegion(), so a region
// outside the new bounds is pulled in and sigRegionChanged goes out.
void RegionItem::setBounds(double lo, double hi)
{
    if (std::isnan(lo) || std::isnan(hi))
        return;
    bounds_ = {std::min(lo, hi), std::max(lo, hi)};
    setRegion(edges_[0], edges_[1]);
}

// at is the height of the label as a fraction from the bottom of the axis rect: 0.9 becomes the
// ratio 0.1, near the top. The text item is made on the first call and reused afterwards.
void RegionItem::setLabel(const QString &text, const QColor &color, double at)
{
    if (!band_)
        return;
    if (!label_) {
        label_ = new QCPItemText(plot_);
        label_->setSelectable(false);
        label_->setClipToAxisRect(true);
        label_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label_->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    labelAt_ = at;
    label_->setText(text);
    label_->setColor(color);
    place();
}

// The single place where the edges reach the plot items. The band gets them sorted, while line i
// stays with edge i, so an edge dragged across the other keeps its own line; the label follows
// edge 0.
void RegionItem::place()
{
    if (!band_)
        return;
    band_->topLeft->setCoords(std::min(edges_[0], edges_[1]), 0);
    band_->bottomRight->setCoords(std::max(edges_[0], edges_[1]), 1);
    for (int i = 0; i < 2; ++i) {
        lines_[i]->point1->setCoords(edges_[i], 0);
        lines_[i]->point2->setCoords(edges_[i], 1);
    }
    if (label_)
        label_->position->setCoords(edges_[0], 1 - labelAt_);
    // Queued, so several placings in one pass of the event loop, as during a drag, end in one
    // drawing.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

// ---- ToolboxPlot ------------------------------------------------------------------------

ToolboxPlot::ToolboxPlot(QWidget *parent) : TracePlot(parent)
{
    setMouseTracking(true);
    // The plot shows no legend, so its curves get no items in it: a k-means signal of many
    // clusters draws a point set per cluster, and each one taken off the plot closed up the
    // legend's grid (1000 clusters: a second at every switch of the signal, 3000: 25 s).
    setAutoAddPlottableToLegend(false);
    legend->clearItems();
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] { refreshPyramidCurves(); });
    // A new layout (wider tick labels, a resize) changes the number of pixel columns; a
    // layout that leaves them as they were draws nothing again: queued after every layout,
    // the refresh's replot laid out again and the view never came to rest.
    connect(this, &QCustomPlot::afterLayout, this, [this] {
        if (!pyramidCurves_.empty() && axisRect()->width() != curveColumns_)
            QMetaObject::invokeMethod(this, [this] { refreshPyramidCurves(); }, Qt::QueuedConnection);
    });
    // Up to 25 redraws a second while a pyramid is being built; onBuildTick() stops the timer.
    buildTimer_.setInterval(40);
    connect(&buildTimer_, &QTimer::timeout, this, [this] { onBuildTick(); });
    // Once the user has moved the view, the end of a build must not pull it back to the full
    // range.
    connect(this, &TracePlot::userInteracted, this, [this] { rangePending_ = false; });
}

// Also true when there is no pyramid at all, so followBuild() leaves the timer off for plots of
// plain curves.
bool ToolboxPlot::pyramidsReady() const
{
    if (pyramid() && !pyramid()->ready())
        return false;
    for (const PyramidCurve &c : pyramidCurves_)
        if (!c.pyramid->ready())
            return false;
    return true;
}

void ToolboxPlot::followBuild()
{
    if (!pyramidsReady() && !buildTimer_.isActive())
        buildTimer_.start();
}

void ToolboxPlot::onBuildTick()
{
    // Asked once, before drawing: if a build ends after this check, the timer runs on and the next
    // tick draws the complete data. Asked after drawing, the last part could stay undrawn.
    const bool ready = pyramidsReady();
    if (ready) {
        buildTimer_.stop();
        // Fits the view before the redraw below, so the curves are thinned for the final range.
        // With all pyramids ready, autorange() clears rangePending_ itself.
        if (rangePending_)
            autorange();
    }
    // Drawn from what is built so far (all of it once ready), at the view as it is now.
    refreshTrace();
    refreshPyramidCurves();
}

ToolboxPlot::~ToolboxPlot()
{
    // The regions are QObject children and are deleted only in the QObject destructor, when the
    // plot part of this object is already gone. Detached here, their own detach() returns at once
    // and does not touch it.
    for (const QPointer<RegionItem> &r : regions_)
        if (r)
            r->detach();
}

// Forgets a drag of this line first, so the mouse release emits no lineDragFinished for a line
// that was taken off.
void ToolboxPlot::removeLine(TraceLine *line)
{
    if (draggedLine_ == line)
        draggedLine_ = nullptr;
    TracePlot::removeLine(line);
}

// Stops the timer and forgets the drags before anything is removed, so no tick or mouse move works
// on what is going away. The view range is left as it is.
void ToolboxPlot::clearplot()
{
    buildTimer_.stop();
    rangePending_ = false;
    draggedLine_ = nullptr;
    draggedRegion_ = nullptr;
    clearItems();
    clearTrace();
    // hasPlottable() compares pointers without following them, so a graph that is already gone is
    // passed over. In the loops over the lists only the loop's copy becomes null, which is why
    // each list is cleared afterwards.
    auto drop = [this](QCPGraph *&g) {
        if (g && hasPlottable(g))
            removeGraph(g);
        g = nullptr;
    };
    for (QCPGraph *g : pointGroups_)
        drop(g);
    pointGroups_.clear();
    // points_ is the first entry of pointGroups_, whose graph was just removed; it is only
    // forgotten here, not dropped again.
    points_ = nullptr;
    drop(marked_);
    drop(hover_);
    for (QCPGraph *g : curves_)
        drop(g);
    curves_.clear();
    for (QCPGraph *g : markerScatters_)
        drop(g);
    markerScatters_.clear();
    for (PyramidCurve &c : pyramidCurves_)
        drop(c.graph);
    pyramidCurves_.clear();
    pyramidGraphs_.clear();
    // The region objects stay alive, so a holder of one can still read its edges after the plot
    // was cleared.
    for (const QPointer<RegionItem> &r : regions_)
        if (r)
            r->detach();
    for (QCPItemLine *a : arrows_)
        if (hasItem(a))
            removeItem(a);
    arrows_.clear();
    for (QCPItemStraightLine *l : fixedLines_)
        if (hasItem(l))
            removeItem(l);
    fixedLines_.clear();
    pickable_ = false;
    hovered_ = -1;
    replot(rpQueuedReplot);
}

void ToolboxPlot::showTrace(std::shared_ptr<trace::MinMaxPyramid> pyramid, double fs)
{
    // A rate that is zero, negative or NaN becomes 1, so the time axis then counts samples.
    // autorange() uses the same value to turn the trace's length into time.
    traceFs_ = fs > 0 ? fs : 1;
    setTrace(std::move(pyramid), traceFs_);
    followBuild();
}

// ---- points -----------------------------------------------------------------------------

QCPGraph *ToolboxPlot::addPoints(const std::vector<double> &x, const std::vector<double> &y, const QColor &color,
                                 double size)
{
    return addPoints(graphData(x, y), color, size);
}

// data must be sorted by time, since it is handed over as already sorted and the library searches
// it by key. The first group added becomes points_, the one that hovering, picking and markPoint()
// refer to; later groups are only drawn.
QCPGraph *ToolboxPlot::addPoints(QVector<QCPGraphData> data, const QColor &color, double size)
{
    QCPGraph *g = addGraph();
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(color), QBrush(color), size));
    g->setAdaptiveSampling(true);
    g->data()->set(data, true);
    pointGroups_.push_back(g);
    if (!points_)
        points_ = g;
    replot(rpQueuedReplot);
    return g;
}

void ToolboxPlot::setPickable(bool pickable)
{
    pickable_ = pickable;
    if (!pickable)
        setHovered(-1);
}

// Returns the row in points_ of the nearest point within kGrab pixels, or -1. selectTest() gives a
// negative distance when it has no hit and puts the index of the nearest point into details.
int ToolboxPlot::pointAt(const QPointF &pos) const
{
    if (!points_ || points_->dataCount() == 0)
        return -1;
    QVariant details;
    const double distance = points_->selectTest(pos, false, &details);
    if (distance < 0 || distance > kGrab)
        return -1;
    const QCPDataSelection selection = details.value<QCPDataSelection>();
    if (selection.isEmpty())
        return -1;
    return selection.dataRange().begin();
}

void ToolboxPlot::setHovered(int index)
{
    // Mouse moves call this constantly; an unchanged index ends here without a replot.
    if (index == hovered_)
        return;
    hovered_ = index;
    if (!hover_) {
        if (index < 0)
            return;
        hover_ = addGraph();
        hover_->setLineStyle(QCPGraph::lsNone);
        hover_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::green), QBrush(Qt::red), 10));
    }
    hover_->data()->clear();
    if (index >= 0 && points_ && index < points_->dataCount()) {
        const auto it = points_->data()->at(index);
        hover_->addData(it->key, it->value);
    }
    replot(rpQueuedReplot);
}

// Each call adds a point, with no check for duplicates: marking index 4 twice makes markedCount()
// 2. An index outside points_ is ignored.
void ToolboxPlot::markPoint(int index)
{
    if (!points_ || index < 0 || index >= points_->dataCount())
        return;
    if (!marked_) {
        marked_ = addGraph();
        marked_->setLineStyle(QCPGraph::lsNone);
        marked_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::blue, 1), QBrush(Qt::red), 10));
    }
    const auto it = points_->data()->at(index);
    marked_->addData(it->key, it->value);
    replot(rpQueuedReplot);
}

int ToolboxPlot::markedCount() const { return marked_ ? marked_->dataCount() : 0; }

// ---- curves -----------------------------------------------------------------------------

QCPGraph *ToolboxPlot::addCurve(const std::vector<double> &x, const std::vector<double> &y, const QPen &pen)
{
    return addCurve(graphData(x, y), pen);
}

QCPGraph *ToolboxPlot::addCurve(QVector<QCPGraphData> data, const QPen &pen)
{
    // Thinned to the screen with NaN samples taken for gaps: the library's own sampling
    // took a pixel column whose first sample was NaN for a gap whole, so a spike beside a
    // NaN sample vanished from the curve.
    QCPGraph *g = GapSampledGraph::add(this);
    g->setPen(pen);
    g->setAdaptiveSampling(true);
    g->data()->set(data, true);
    curves_.push_back(g);
    replot(rpQueuedReplot);
    return g;
}

// Swaps the samples and leaves the pen and the view as they are. x must be ascending, as in
// addCurve().
void ToolboxPlot::setCurveData(QCPGraph *curve, const std::vector<double> &x, const std::vector<double> &y)
{
    if (!curve)
        return;
    curve->data()->set(graphData(x, y), true);
    curve->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

// pyramid must not be null, as pyramidsReady() and the refresh use it unchecked. What is built so
// far is drawn at once, and followBuild() brings in the rest.
QCPGraph *ToolboxPlot::addPyramidCurve(std::shared_ptr<trace::MinMaxPyramid> pyramid, double fs, const QPen &pen)
{
    QCPGraph *g = addGraph();
    g->setPen(pen);
    // envelope() already thins the samples to the pixel columns, so the library need not do it
    // again.
    g->setAdaptiveSampling(false);
    pyramidCurves_.push_back({g, std::move(pyramid), fs > 0 ? fs : 1});
    pyramidGraphs_.push_back(g);
    refreshPyramidCurves();
    followBuild();
    return g;
}

void ToolboxPlot::refreshPyramidCurves()
{
    if (pyramidCurves_.empty())
        return;
    const QCPRange r = xAxis->range();
    // Kept as the real width, not raised to 1 like columns: the afterLayout check compares it with
    // the width, and a plot of zero width would otherwise ask for a refresh after every layout.
    curveColumns_ = axisRect()->width();
    const int columns = std::max(1, curveColumns_);
    for (PyramidCurve &c : pyramidCurves_) {
        // envelope() works in sample positions: at 10000 samples a second a view from 0.5 to 1 s
        // asks for 5000 to 10000, and the division by fs below turns positions back into time.
        // pos_ and val_ are buffers shared by the curves and refilled for each.
        c.pyramid->envelope(r.lower * c.fs, r.upper * c.fs, columns, pos_, val_);
        QVector<QCPGraphData> points;
        points.resize(qsizetype(pos_.size()));
        for (size_t i = 0; i < pos_.size(); ++i)
            points[qsizetype(i)] = QCPGraphData(pos_[i] / c.fs, val_[i]);
        c.graph->data()->set(points, true);
    }
    replot(rpQueuedReplot);
}

// ---- regions, markers, arrows ---------------------------------------------------------------

RegionItem *ToolboxPlot::addRegion(double lo, double hi, const QPen &pen)
{
    // Owned by the plot as its QObject parent; the list holds guarded pointers and goes null for a
    // region deleted elsewhere.
    auto *region = new RegionItem(this, lo, hi, pen);
    regions_.emplace_back(region);
    return region;
}

QCPGraph *ToolboxPlot::addMarkerScatter()
{
    QCPGraph *g = addGraph();
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, QPen(Qt::red), QBrush(Qt::red), 15));
    markerScatters_.push_back(g);
    return g;
}

void ToolboxPlot::addMarkerPoint(QCPGraph *scatter, double x, double y)
{
    scatter->addData(x, y);
    scatter->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

QCPItemLine *ToolboxPlot::addArrow(double x, double y, const QColor &color)
{
    auto *arrow = new QCPItemLine(this);
    arrow->setPen(QPen(color, 2));
    arrow->setHead(QCPLineEnding::esSpikeArrow);
    arrow->start->setParentAnchor(nullptr);
    arrow->end->setCoords(x, y);
    // The start hangs on the tip, so its coordinates become a pixel offset: 25 pixels above, since
    // pixel y grows downwards. The arrow thus keeps its length at any zoom. The anchor and type
    // must come before setCoords().
    arrow->start->setParentAnchor(arrow->end);
    arrow->start->setType(QCPItemPosition::ptAbsolute);
    arrow->start->setCoords(0, -25);
    arrow->setSelectable(false);
    arrows_.push_back(arrow);
    replot(rpQueuedReplot);
    return arrow;
}

QCPItemStraightLine *ToolboxPlot::addFixedLine(Qt::Orientation orientation, double value)
{
    auto *line = new QCPItemStraightLine(this);
    line->setSelectable(false);
    // One coordinate is the value on its axis, the other a ratio of the axis rect, so the two
    // points stay apart and the line keeps its direction at any zoom.
    if (orientation == Qt::Vertical) {
        line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
        line->point1->setCoords(value, 0);
        line->point2->setCoords(value, 1);
    } else {
        line->point1->setTypeX(QCPItemPosition::ptAxisRectRatio);
        line->point2->setTypeX(QCPItemPosition::ptAxisRectRatio);
        line->point1->setCoords(0, value);
        line->point2->setCoords(1, value);
    }
    fixedLines_.push_back(line);
    replot(rpQueuedReplot);
    return line;
}

// ---- view -----------------------------------------------------------------------------------

void ToolboxPlot::autorange()
{
    // Fits the view to the points, curves, marker scatters and pyramids. Regions, arrows and fixed
    // lines do not count, and an axis for which no number was found keeps its range.
    Bounds x, y;
    auto addGraphBounds = [&](const QCPGraph *g) {
        if (!g || g->dataCount() == 0)
            return;
        bool ok = false;
        const QCPRange k = g->getKeyRange(ok);
        if (ok)
            x.add(k);
        const QCPRange v = g->getValueRange(ok);
        if (ok)
            y.add(v);
    };
    for (const QCPGraph *g : pointGroups_)
        addGraphBounds(g);
    for (const QCPGraph *g : curves_)
        addGraphBounds(g);
    for (const QCPGraph *g : markerScatters_)
        addGraphBounds(g);
    // Measured on the pyramid, because the graph of a pyramid curve holds only the part in view.
    // 10001 samples at 1000 a second span 0 to 10 s.
    auto addPyramid = [&](const trace::MinMaxPyramid &p, double fs) {
        if (p.size() == 0)
            return;
        x.add(0, double(p.size() - 1) / fs);
        const auto [mn, mx] = p.range(0, p.size());
        y.add(mn, mx);
    };
    if (pyramid())
        addPyramid(*pyramid(), traceFs_);
    for (const PyramidCurve &c : pyramidCurves_)
        addPyramid(*c.pyramid, c.fs);
    // The values of a pyramid still being built are not all known yet.
    rangePending_ = !pyramidsReady();
    if (rangePending_)
        followBuild();
    if (x.valid())
        setXRange(x.lo, x.hi > x.lo ? x.hi : x.lo + 1);
    if (y.valid()) {
        // Values from 0 to 50 get a margin of 1 on each side. A flat curve at 20 gets 2, showing
        // 18 to 22, and one at 0 gets the tiny minimum, so the range is never empty.
        const double pad = y.hi > y.lo ? (y.hi - y.lo) * 0.02 : std::max(std::abs(y.lo) * 0.1, 1e-12);
        setYRange(y.lo - pad, y.hi + pad);
    }
    replot(rpQueuedReplot);
}

// Sets a view that lasts: the pending fit is dropped, so the end of a build does not replace it.
void ToolboxPlot::holdRange(const QCPRange &x, const QCPRange &y)
{
    rangePending_ = false;
    setXRange(x.lower, x.upper);
    setYRange(y.lower, y.upper);
    replot(rpQueuedReplot);
}

void ToolboxPlot::setAxisLabels(const QString &yName, const QString &yUnit, const QString &xName, const QString &xUnit)
{
    yAxis->setLabel(yUnit.isEmpty() ? yName : QStringLiteral("%1 (%2)").arg(yName, yUnit));
    xAxis->setLabel(xUnit.isEmpty() ? xName : QStringLiteral("%1 (%2)").arg(xName, xUnit));
    replot(rpQueuedReplot);
}

// ---- mouse -----------------------------------------------------------------------------------

TraceLine *ToolboxPlot::nearLine(const QPointF &pos) const
{
    // The limit starts at kGrab and shrinks with each hit, so the nearest line within 6 pixels
    // wins and null means none. At equal distance the later line in lines() is taken.
    TraceLine *best = nullptr;
    double bestDistance = kGrab;
    for (TraceLine *l : lines()) {
        const double d = l->pixelDistance(pos);
        if (d <= bestDistance) {
            best = l;
            bestDistance = d;
        }
    }
    return best;
}

void ToolboxPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPointF p = event->position();
        if (TraceLine *line = nearLine(p)) {
            draggedLine_ = line;
            // Emitted before TracePlot handles the press, so a receiver can still record the state
            // from before the drag.
            emit lineDragStarted(line);
            TracePlot::mousePressEvent(event);
            return;
        }
        // The newest region on the plot takes the press: an edge first, then the band.
        for (auto it = regions_.rbegin(); it != regions_.rend(); ++it) {
            RegionItem *r = *it;
            if (!r || !r->onPlot() || !r->movable())
                continue;
            // draggedPart_ is 0 or 1 for an edge and 2 for the band. Where both edges are within
            // reach, edge 0 is taken.
            for (int i = 0; i < 2; ++i)
                if (std::abs(xAxis->coordToPixel(r->edges_[i]) - p.x()) <= kGrab) {
                    draggedRegion_ = r;
                    draggedPart_ = i;
                    event->accept();
                    return;
                }
            const auto [lo, hi] = r->getRegion();
            const double x = xAxis->pixelToCoord(p.x());
            if (x > lo && x < hi && axisRect()->rect().contains(p.toPoint())) {
                draggedRegion_ = r;
                draggedPart_ = 2;
                dragStart_ = x;
                // The band is moved from its place at the press, not from the last move, so after
                // being held at a bound it meets the pointer again at the same spot.
                regionAtStart_ = {r->edges_[0], r->edges_[1]};
                event->accept();
                return;
            }
        }
    }
    TracePlot::mousePressEvent(event);
}

void ToolboxPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (draggedRegion_) {
        const double x = xAxis->pixelToCoord(event->position().x());
        RegionItem *r = draggedRegion_;
        if (draggedPart_ < 2) {
            double e[2] = {r->edges_[0], r->edges_[1]};
            e[draggedPart_] = x;
            r->setRegion(e[0], e[1]);
        } else {
            // The band keeps its width inside the bounds.
            double dx = x - dragStart_;
            const double lo = std::min(regionAtStart_.first, regionAtStart_.second);
            const double hi = std::max(regionAtStart_.first, regionAtStart_.second);
            // With bounds 0 to 10 and a band from 2 to 5, dx may run from -2 to 5, so a pull of 8
            // ends at 7 to 10. Left to setRegion(), both edges would be clamped singly and the
            // band squeezed to 10.
            dx = std::clamp(dx, r->bounds_.first - lo, r->bounds_.second - hi);
            r->setRegion(regionAtStart_.first + dx, regionAtStart_.second + dx);
        }
        event->accept();
        return;
    }
    if (pickable_ && event->buttons() == Qt::NoButton)
        setHovered(pointAt(event->position()));
    TracePlot::mouseMoveEvent(event);
}

void ToolboxPlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (draggedRegion_) {
        draggedRegion_ = nullptr;
        draggedPart_ = -1;
        event->accept();
        return;
    }
    // TracePlot ends its part first, so lineDragFinished reports the line as the release left it.
    // draggedLine_ is cleared before the signal, so a receiver that redraws the plot finds no drag
    // going on.
    TracePlot::mouseReleaseEvent(event);
    if (TraceLine *line = draggedLine_) {
        draggedLine_ = nullptr;
        emit lineDragFinished(line);
    }
}

// A double-click on a pickable point is reported by its row in points_ and goes no further; any
// other goes on to TracePlot.
void ToolboxPlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (pickable_ && event->button() == Qt::LeftButton) {
        const int index = pointAt(event->position());
        if (index >= 0) {
            event->accept();
            emit pointDoubleClicked(index);
            return;
        }
    }
    TracePlot::mouseDoubleClickEvent(event);
}

} // namespace velmora
