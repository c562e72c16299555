#include "velmora/widget/vlmspewidget/specimageview.h"

#include "core/errors.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>

namespace velmora {

namespace imageviewerpanel {
QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Form", source, disambiguation);
}
} // namespace imageviewerpanel

namespace {

QString viewText(const char *source) { return QCoreApplication::translate("Imageview", source); }

const QColor kCrosshair(QStringLiteral("#DAA520"));

// A gradient of the level panel: a NaN pixel shows transparent, where the colour map
// would take it for the lowest level.
QCPColorGradient levelGradient(QCPColorGradient::GradientPreset preset)
{
    QCPColorGradient g(preset);
    g.setNanHandling(QCPColorGradient::nhTransparent);
    return g;
}

// The smallest and the largest finite value (NaN, NaN when there is none).
std::pair<double, double> finiteRange(const std::vector<double> &values)
{
    double lo = std::numeric_limits<double>::quiet_NaN(), hi = lo;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        if (!(v >= lo)) lo = v;
        if (!(v <= hi)) hi = v;
    }
    return {lo, hi};
}

// The profile's value axis over its finite values: one infinite column mean made the
// axis refuse the range and left the whole profile out of view.
void rangeValueAxis(QCPGraph *graph)
{
    std::vector<double> values;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) values.push_back(it->value);
    const auto [lo, hi] = finiteRange(values);
    if (!std::isfinite(lo)) return;
    QCPAxis *axis = graph->valueAxis();
    if (hi > lo) axis->setRange(lo, hi);
    else axis->setRange(lo - axis->range().size() / 2, lo + axis->range().size() / 2);
}

// The cells of the image's colour map, written in bulk: a call per cell cost as much as
// the rest of showing a frame of 4096 x 4096 pixels.
class ImageCells : public QCPColorMapData {
public:
    using QCPColorMapData::QCPColorMapData;
    // keySize() x valueSize() values, row by row of the value index.
    double *cells() { return mData; }
    // The cells were written: their bounds and the map's picture are renewed.
    void cellsWritten(double lo, double hi)
    {
        mDataBounds = QCPRange(lo, hi);
        mDataModified = true;
    }
};

// Calls f(const T *values, n) with the array's elements (booleans as bytes) and asks
// the array's source afterwards, as every reader of its values does.
template <class F> void visitPixels(const NdArray &a, F &&f)
{
    visitDType(a.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        using E = std::conditional_t<std::is_same_v<T, bool>, std::uint8_t, T>;
        f(static_cast<const E *>(a.rawData()), a.size());
    });
    a.checkSource();
}

// Fixed left margin of both plots, so that their columns line up.
void fixLeftMargin(QCustomPlot *plot, int left)
{
    plot->axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom | QCP::msRight);
    plot->axisRect()->setMargins(QMargins(left, 0, 0, 0));
}

} // namespace

// ---- region drawing ------------------------------------------------------------------

RoiGraphic::RoiGraphic(QCustomPlot *plot, RegionOfInterest *region) : QCPAbstractItem(plot), region_(region)
{
    setClipToAxisRect(true);
}

void RoiGraphic::draw(QCPPainter *painter)
{
    if (!region_) return;
    QCPAxis *x = parentPlot()->xAxis, *y = parentPlot()->yAxis;
    auto toPixel = [&](const QPointF &p) { return QPointF(x->coordToPixel(p.x()), y->coordToPixel(p.y())); };
    QPolygonF outline;
    for (const QPointF &p : region_->outline()) outline << toPixel(p);
    outline << outline.front();
    painter->setPen(region_->pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(outline);
    if (region_->kind() == RegionOfInterest::Kind::Line) {
        QPen centre = region_->pen;
        centre.setStyle(Qt::DashLine);
        centre.setWidth(1);
        painter->setPen(centre);
        const auto *line = static_cast<LineROI *>(region_.data());
        painter->drawLine(toPixel(line->pos1()), toPixel(line->pos2()));
    }
    const double s = region_->handleSize;
    painter->setPen(QPen(region_->pen.color(), 1));
    painter->setBrush(region_->pen.color());
    for (int i = 0; i < int(region_->handles().size()); ++i) {
        const QPointF c = toPixel(region_->handlePos(i));
        if (region_->handles()[size_t(i)].kind == HandleKind::Scale)
            painter->drawRect(QRectF(c.x() - s / 2, c.y() - s / 2, s, s));
        else
            painter->drawEllipse(c, s / 2, s / 2);
    }
}

// ---- image plot ------------------------------------------------------------------------

ImagePlot::ImagePlot(QWidget *parent) : QCustomPlot(parent)
{
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
}

QPointF ImagePlot::toImage(const QPointF &pixel) const
{
    return {xAxis->pixelToCoord(pixel.x()), yAxis->pixelToCoord(pixel.y())};
}

QPointF ImagePlot::toPixel(const QPointF &point) const
{
    return {xAxis->coordToPixel(point.x()), yAxis->coordToPixel(point.y())};
}

void ImagePlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && regions) {
        const QPointF at = event->position();
        const std::vector<RegionOfInterest *> all = regions();
        for (RegionOfInterest *r : all) {
            for (int i = 0; i < int(r->handles().size()); ++i) {
                const QPointF d = toPixel(r->handlePos(i)) - at;
                if (std::hypot(d.x(), d.y()) <= r->handleSize / 2.0 + 3) {
                    dragged_ = r;
                    handle_ = i;
                    start_ = toImage(at);
                    startState_ = r->state();
                    event->accept();
                    return;
                }
            }
        }
        for (RegionOfInterest *r : all) {
            QPolygonF outline;
            for (const QPointF &p : r->outline()) outline << toPixel(p);
            if (outline.containsPoint(at, Qt::OddEvenFill)) {
                dragged_ = r;
                handle_ = -1;
                start_ = toImage(at);
                startState_ = r->state();
                event->accept();
                return;
            }
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void ImagePlot::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragged_) {
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    const QPointF p = toImage(event->position());
    const bool snap = dragged_->kind() == RegionOfInterest::Kind::Rect;
    auto snapped = [snap](QPointF q) { return snap ? QPointF(std::round(q.x()), std::round(q.y())) : q; };
    if (handle_ >= 0 && snap && dragged_->handles()[size_t(handle_)].kind == HandleKind::Translate) {
        // The move handle sits mid-edge, half a pixel off the grid on a rectangle of odd
        // width: the pointer snapped to whole pixels put the rectangle there, and its
        // readout took a column more. The rectangle snaps, as in a drag by its body.
        if (dragged_->checkPointMove(handle_, snapped(p))) {
            const QPointF target = snapped(startState_.pos + (p - start_));
            dragged_->translate(target - dragged_->state().pos);
        }
    } else if (handle_ >= 0) {
        dragged_->moveHandle(handle_, snapped(p));
    } else {
        const QPointF target = snapped(startState_.pos + (p - start_));
        dragged_->translate(target - dragged_->state().pos);
    }
    replot(rpQueuedReplot);
    event->accept();
}

void ImagePlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (dragged_) {
        dragged_ = nullptr;
        handle_ = -1;
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

// ---- level panel -----------------------------------------------------------------------

LevelPanel::LevelPanel(QWidget *parent) : QCustomPlot(parent)
{
    gradientBar = new QCPColorScale(this);
    gradientBar->setType(QCPAxis::atLeft);
    gradientBar->setBarWidth(12);
    gradientBar->axis()->setTickLabels(false);
    gradientBar->setGradient(levelGradient(QCPColorGradient::gpGrayscale));
    plotLayout()->insertColumn(0);
    plotLayout()->addElement(0, 0, gradientBar);
    plotLayout()->setColumnStretchFactor(0, 0.01);
    yAxis->setTickLabels(false);
    xAxis->setTickLabels(false);
    xAxis->setVisible(false);
    axisRect()->setAutoMargins(QCP::msNone);
    axisRect()->setMargins(QMargins(0, 4, 2, 4));
    gradientBar->setAutoMargins(QCP::msNone);
    gradientBar->setMargins(QMargins(2, 4, 0, 4));
    histogram_ = new QCPGraph(yAxis, xAxis);
    histogram_->setLineStyle(QCPGraph::lsStepCenter);
    histogram_->setPen(QPen(QColor(90, 90, 90)));
    histogram_->setBrush(QColor(120, 120, 120, 90));
    low_ = new QCPItemStraightLine(this);
    high_ = new QCPItemStraightLine(this);
    for (QCPItemStraightLine *l : {low_, high_}) l->setPen(QPen(QColor(30, 110, 220), 2));
    // The gradient's axis and the histogram's value axis show the same values.
    connect(yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), gradientBar->axis(),
            qOverload<const QCPRange &>(&QCPAxis::setRange));
}

void LevelPanel::setHistogram(const std::vector<double> &edges, const std::vector<double> &counts)
{
    QVector<double> keys, values;
    for (size_t i = 0; i < counts.size(); ++i) {
        keys << (edges[i] + edges[i + 1]) / 2;
        values << counts[i];
    }
    histogram_->setData(keys, values, true);
    const double top = counts.empty() ? 1 : *std::max_element(counts.begin(), counts.end());
    xAxis->setRange(0, std::max(1.0, top) * 1.05);
    xAxis->setRangeReversed(true);
    if (!edges.empty()) {
        const double lo = edges.front(), hi = edges.back();
        const double pad = hi > lo ? (hi - lo) * 0.02 : 1;
        yAxis->setRange(lo - pad, hi + pad);
    }
}

void LevelPanel::setLevels(double low, double high)
{
    gradientBar->setDataRange(QCPRange(low, high));
    placeLines();
}

QCPRange LevelPanel::levels() const { return gradientBar->dataRange(); }

void LevelPanel::placeLines()
{
    const QCPRange r = levels();
    low_->point1->setCoords(0, r.lower);
    low_->point2->setCoords(1, r.lower);
    high_->point1->setCoords(0, r.upper);
    high_->point2->setCoords(1, r.upper);
}

void LevelPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const double y = event->position().y();
        const double dl = std::abs(yAxis->coordToPixel(levels().lower) - y);
        const double dh = std::abs(yAxis->coordToPixel(levels().upper) - y);
        if (std::min(dl, dh) <= 6) {
            dragging_ = dl <= dh ? 1 : 2;
            event->accept();
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void LevelPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_) {
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    const double v = yAxis->pixelToCoord(event->position().y());
    QCPRange r = levels();
    // A line dragged past the other becomes the other end of the levels, and the other
    // line stays where it is: the colour scale keeps its levels ordered, so the dragged
    // end, written as it was, turned the other line into the mouse's last place and the
    // two lines ran after the mouse.
    if (dragging_ == 1 && v > r.upper) {
        r.lower = r.upper;
        dragging_ = 2;
    } else if (dragging_ == 2 && v < r.lower) {
        r.upper = r.lower;
        dragging_ = 1;
    }
    if (dragging_ == 1) r.lower = v;
    else r.upper = v;
    setLevels(r.lower, r.upper);
    emit levelsChanged(r.lower, r.upper);
    replot(rpQueuedReplot);
}

void LevelPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (dragging_) {
        dragging_ = 0;
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void LevelPanel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const std::pair<const char *, QCPColorGradient::GradientPreset> presets[] = {
        {QT_TRANSLATE_NOOP("Imageview", "Grey"), QCPColorGradient::gpGrayscale},
        {QT_TRANSLATE_NOOP("Imageview", "Thermal"), QCPColorGradient::gpThermal},
        {QT_TRANSLATE_NOOP("Imageview", "Hot"), QCPColorGradient::gpHot},
        {QT_TRANSLATE_NOOP("Imageview", "Jet"), QCPColorGradient::gpJet},
        {QT_TRANSLATE_NOOP("Imageview", "Polar"), QCPColorGradient::gpPolar},
        {QT_TRANSLATE_NOOP("Imageview", "Spectrum"), QCPColorGradient::gpSpectrum}};
    for (const auto &[text, preset] : presets) {
        const QCPColorGradient::GradientPreset p = preset;
        menu.addAction(viewText(text), this, [this, p] {
            gradientBar->setGradient(levelGradient(p));
            replot();
            emit levelsChanged(levels().lower, levels().upper);
        });
    }
    menu.exec(event->globalPos());
}

// ---- the view --------------------------------------------------------------------------

Imageview::Imageview(QWidget *parent) : QWidget(parent)
{
    setupUi(this);

    imageplot = new ImagePlot(this);
    fixLeftMargin(imageplot, 50);
    imageplot->yAxis->setRangeReversed(true);
    horizontalLayout_image->addWidget(imageplot);
    splitter->setSizes({200, 100});
    imgitem = new QCPColorMap(imageplot->xAxis, imageplot->yAxis);
    imgitem->setData(new ImageCells(2, 2, QCPRange(0.5, 1.5), QCPRange(0.5, 1.5)), false);
    imgitem->setInterpolate(false);
    imgitem->setTightBoundary(false);
    imageplot->regions = [this] {
        std::vector<RegionOfInterest *> out;
        if (roi) out.push_back(roi);
        if (rfroi) out.push_back(rfroi);
        return out;
    };

    histochart = new LevelPanel(this);
    histochart->setFixedWidth(100);
    imgitem->setColorScale(histochart->gradientBar);
    horizontalLayout_image->addWidget(histochart);
    connect(histochart, &LevelPanel::levelsChanged, this, [this] { imageplot->replot(QCustomPlot::rpQueuedReplot); });

    linechart = new QCustomPlot(this);
    lineDataitem = linechart->addGraph();
    lineDataitem->setPen(QPen(Qt::blue));
    linplotaxis = QSharedPointer<SpectrumAxis>::create();
    linechart->xAxis->setTicker(linplotaxis);
    fixLeftMargin(linechart, 50);
    horizontalLayout_plot->addWidget(linechart);
    // The two plots show the same columns.
    auto link = [this](QCPAxis *from, QCPAxis *to) {
        connect(from, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this, from, to](const QCPRange &r) {
            applyLimits(from, r);
            if (linking_) return;
            linking_ = true;
            to->setRange(from->range());
            to->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
            linking_ = false;
        });
    };
    link(imageplot->xAxis, linechart->xAxis);
    link(linechart->xAxis, imageplot->xAxis);
    // The ticks follow the axis's length on screen. The plot places its ticks before it
    // lays itself out, so a length that changed (the window was resized) is taken for
    // the next frame, which is asked for at once.
    connect(linechart, &QCustomPlot::afterLayout, this, [this] {
        const int length = std::max(100, linechart->axisRect()->width());
        if (length == int(linplotaxis->axisLength())) return;
        linplotaxis->setAxisLength(length);
        linechart->replot(QCustomPlot::rpQueuedReplot);
    });
    linechart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    const QPen crosshair(kCrosshair, 1);
    vertical_line = new QCPItemStraightLine(linechart);
    horizontal_line = new QCPItemStraightLine(linechart);
    for (QCPItemStraightLine *l : {vertical_line, horizontal_line}) l->setPen(crosshair);
    vertical_line->point1->setCoords(0, 0);
    vertical_line->point2->setCoords(0, 1);
    horizontal_line->point1->setCoords(0, 0);
    horizontal_line->point2->setCoords(1, 0);
    crosshairLabel = new QCPItemText(linechart);
    crosshairLabel->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    crosshairLabel->position->setCoords(0, 0.1);
    crosshairLabel->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    crosshairLabel->setText(QString());
    QFont labelFont = crosshairLabel->font();
    labelFont.setPointSize(12);
    crosshairLabel->setFont(labelFont);
    // Mouse moves reach the crosshair at most 60 times a second, the latest one each time.
    crosshairTimer_.setSingleShot(true);
    crosshairTimer_.setInterval(1000 / 60);
    connect(&crosshairTimer_, &QTimer::timeout, this, [this] { update_crosshair(crosshairPending_); });
    connect(linechart, &QCustomPlot::mouseMove, this, [this](QMouseEvent *e) {
        crosshairPending_ = e->position();
        if (!crosshairTimer_.isActive()) crosshairTimer_.start();
    });

    roitype = QStringLiteral("rectROI");
    toolwidget = new QWidget(this);
    toolwidget->setFixedWidth(100);
    horizontalLayout_plot->addWidget(toolwidget);
    vbox_toolwidget = new QVBoxLayout(toolwidget);
    rbt_rectroi = new QRadioButton;
    rbt_rectroi->setObjectName(QStringLiteral("rectROI"));
    rbt_rectroi->setFixedHeight(25);
    rbt_lineroi = new QRadioButton;
    rbt_lineroi->setObjectName(QStringLiteral("lineROI"));
    rbt_lineroi->setFixedHeight(25);
    vbox_toolwidget->addWidget(rbt_rectroi);
    vbox_toolwidget->addWidget(rbt_lineroi);
    rbt_rectroi->setChecked(true);
    for (QRadioButton *b : {rbt_rectroi, rbt_lineroi})
        connect(b, &QRadioButton::toggled, this, [this, b](bool checked) {
            if (checked) changeroitype(b->objectName());
        });
    cbt_rfroi = new QCheckBox;
    cbt_rfroi->setObjectName(QStringLiteral("rfROI"));
    cbt_rfroi->setFixedHeight(25);
    vbox_toolwidget->addWidget(cbt_rfroi);
    rfoffsetlabel = new QLabel;
    rfoffsetlabel->setFixedHeight(25);
    vbox_toolwidget->addWidget(rfoffsetlabel);
    rfoffset = new QSpinBox;
    rfoffset->setObjectName(QStringLiteral("rfROIoffset"));
    rfoffset->setFixedHeight(25);
    rfoffset->setRange(-20, 20);
    rfoffset->setValue(5);
    rfoffset->setEnabled(false);
    vbox_toolwidget->addWidget(rfoffset);
    vbox_toolwidget->addStretch(1);
    connect(cbt_rfroi, &QCheckBox::stateChanged, this, [this] { addrfROI(); });
    connect(rfoffset, &QSpinBox::valueChanged, this, [this] { updatePlot(); });
    retranslate();
}

void Imageview::retranslate()
{
    rbt_rectroi->setText(viewText("Rect ROI"));
    rbt_lineroi->setText(viewText("Line ROI"));
    cbt_rfroi->setText(viewText("rfROI"));
    rfoffsetlabel->setText(viewText("rfOffset"));
    linechart->xAxis->setLabel(viewText("Wavelength/nm"));
    linechart->replot(QCustomPlot::rpQueuedReplot);
}

void Imageview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        retranslate();
    }
}

Imageview::~Imageview()
{
    crosshairTimer_.stop();
}

void Imageview::applyLimits(QCPAxis *axis, const QCPRange &range)
{
    if (!(limits_.second > limits_.first)) return;
    QCPRange r = range;
    const double span = limits_.second - limits_.first;
    if (r.size() > span) r = QCPRange(limits_.first, limits_.second);
    else if (r.lower < limits_.first) r = QCPRange(limits_.first, limits_.first + range.size());
    else if (r.upper > limits_.second) r = QCPRange(limits_.second - range.size(), limits_.second);
    if (r.lower != range.lower || r.upper != range.upper) axis->setRange(r);
}

std::function<double(double)> Imageview::wavelengthfunc() const
{
    if (!data) throw AttributeError(QStringLiteral("'Imageview' object has no attribute 'data'"));
    const std::vector<double> wl = data->wavelength().toDoubleVector();
    if (wl.empty()) return [](double x) { return x; };
    const qint64 columns = qint64(data->dim()[1]);
    double m = 0, c = (wl.front() + wl.back()) / 2;
    if (columns > 1) {
        m = (wl.back() - wl.front()) / double(columns - 1);
        c = wl.front();
    }
    return [m, c](double x) { return m * x + c; };
}

void Imageview::setimage(const VlmROI &newdata)
{
    if (newdata.data().ndim() != 2)
        throw ValueError(QStringLiteral("a region image has two dimensions, not %1").arg(newdata.data().ndim()));
    // What can refuse the frame (no wavelengths, no pixel) is asked before anything of
    // the view changes: a refused frame was kept as the view's data, and the region's
    // profile was drawn from its pixels under the image of the frame still shown.
    const std::vector<double> newWavelengths = newdata.wavelength().toDoubleVector();
    const double newMin = newdata.min(), newMax = newdata.max();
    data = newdata;
    linplotaxis->setfunc(wavelengthfunc(), newWavelengths);
    const qint64 rows = qint64(data->dim()[0]), cols = qint64(data->dim()[1]);
    limits_ = {0 - double(cols) / 10, double(cols) + double(cols) / 10};

    // Pixel (r, c) covers [c, c + 1) x [r, r + 1). The map's range names the centres of
    // its outer cells, which reach half a cell beyond; a side of one pixel is held in two
    // cells, since one cell has no extent (a single row showed no image at all), and the
    // map is not clipped to the centres (the pixels of the edges showed half).
    const qint64 mapCols = std::max<qint64>(cols, 2), mapRows = std::max<qint64>(rows, 2);
    QCPColorMapData *cells = imgitem->data();
    if (cells->keySize() != mapCols || cells->valueSize() != mapRows) cells->setSize(int(mapCols), int(mapRows));
    auto centres = [](qint64 n) { return n > 1 ? QCPRange(0.5, double(n) - 0.5) : QCPRange(0.25, 0.75); };
    cells->setRange(centres(cols), centres(rows));
    // The levels and the histogram span the finite values: the array's minimum and
    // maximum are NaN for one NaN pixel and infinite for one infinite pixel, and levels
    // of those showed no pixel of the image at all. A NaN pixel shows transparent, an
    // infinite one the colour of the largest or smallest finite value.
    //
    // The pixels go straight from the array into the map's cells and the histogram, in
    // one pass: a copy of the whole frame as doubles first (128 MB for 4096 x 4096) and a
    // call per cell made a frame step over such frames take twice as long.
    const NdArray &pixels = data->data();
    double lo = newMin, hi = newMax;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = std::numeric_limits<double>::quiet_NaN(), hi = lo;
        visitPixels(pixels, [&](const auto *p, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                const double v = double(p[i]);
                if (!std::isfinite(v)) continue;
                if (!(v >= lo)) lo = v;
                if (!(v <= hi)) hi = v;
            }
        });
        if (!std::isfinite(lo)) lo = 0, hi = 1;   // no finite pixel
    }
    // The histogram of the values, 256 bins between minimum and maximum.
    const int bins = 256;
    std::vector<double> edges(bins + 1), counts(bins, 0.0);
    // (hi - lo) / bins overflows for values near the largest doubles.
    const double width = hi > lo ? hi / bins - lo / bins : 1;
    for (int i = 0; i <= bins; ++i)
        edges[size_t(i)] = hi > lo ? lo * (1 - double(i) / bins) + hi * (double(i) / bins) : lo + i;
    double *cell = static_cast<ImageCells *>(cells)->cells();
    if (!rows || !cols) {
        std::fill(cell, cell + mapCols * mapRows, std::nan(""));
    } else {
        visitPixels(pixels, [&](const auto *p, size_t) {
            for (qint64 r = 0; r < mapRows; ++r) {
                const auto *row = p + std::min(r, rows - 1) * cols;
                double *out = cell + r * mapCols;
                for (qint64 c = 0; c < cols; ++c) {
                    const double v = double(row[c]);
                    if (std::isfinite(v)) {
                        out[c] = v;
                        if (r < rows) counts[size_t(std::clamp((v - lo) / width, 0.0, double(bins - 1)))] += 1;
                    } else {
                        out[c] = std::isinf(v) ? (v > 0 ? hi : lo) : v;
                    }
                }
                for (qint64 c = cols; c < mapCols; ++c) out[c] = out[cols - 1];
            }
        });
    }
    static_cast<ImageCells *>(cells)->cellsWritten(lo, hi);
    histochart->setHistogram(edges, counts);
    setLevels(lo, hi);
    if (shownDim_ != std::pair<qint64, qint64>{rows, cols}) {
        // A new shape: show the whole image.
        imageplot->xAxis->setRange(0, double(cols));
        imageplot->yAxis->setRange(0, double(rows));
        shownDim_ = {rows, cols};
    }
    updateroi();
    imageplot->replot(QCustomPlot::rpQueuedReplot);
    histochart->replot(QCustomPlot::rpQueuedReplot);
}

QCPRange Imageview::levels() const { return histochart->levels(); }

void Imageview::setLevels(double low, double high)
{
    histochart->setLevels(low, high);
}

void Imageview::updatePlot()
{
    if (!data || !roi) return;
    updaterfroi();
    std::vector<double> x, y;
    try {
        if (roitype == u"rectROI") {
            const ArraySlice s = getArraySlice(*roi, qint64(data->dim()[0]), qint64(data->dim()[1]));
            for (qint64 c = s.col0; c < s.col1; ++c) x.push_back(double(c));
            y = reduceRows(readBlock(data->data(), s), true);
        } else if (roitype == u"lineROI") {
            x = sampleColumns(*roi);
            y = reduceRows(resampleRegion(*roi, data->data()), true);
        } else {
            return;
        }
        if (rfroi) {
            // The reference region is the region moved in rows, so it has as many
            // columns; the check keeps a mismatch from reading past the profile.
            const std::vector<double> bg = backgrounddata();
            if (bg.size() == y.size())
                for (size_t i = 0; i < y.size(); ++i) y[i] -= bg[i];
        }
    } catch (const Error &) {
        // A region or a background off the image shows what it covers: nothing.
        x.clear();
        y.clear();
    }
    if (!x.empty()) bounds_ = {std::min(x.front(), x.back()), std::max(x.front(), x.back())};
    // A line drawn from right to left runs backwards over the columns.
    lineDataitem->setData(QVector<double>(x.begin(), x.end()), QVector<double>(y.begin(), y.end()),
                          x.size() < 2 || x.front() <= x.back());
    // A profile of one column is a dot: a line through a single point draws nothing.
    lineDataitem->setScatterStyle(x.size() == 1 ? QCPScatterStyle(QCPScatterStyle::ssDisc, 7)
                                                : QCPScatterStyle(QCPScatterStyle::ssNone));
    // Only the value axis follows the profile: its x axis is linked to the image's
    // columns, and ranging it to the region's columns zoomed the image at every drag.
    rangeValueAxis(lineDataitem);
    ++redraws_;
    linechart->replot(QCustomPlot::rpQueuedReplot);
}

void Imageview::update_crosshair(const QPointF &pixel)
{
    if (!data) return;
    const double mx = linechart->xAxis->pixelToCoord(pixel.x());
    const auto profile = lineDataitem->data();
    if (profile->isEmpty()) return;
    const double first = profile->constBegin()->key, last = (profile->constEnd() - 1)->key;
    if (!(first <= mx && mx < last)) return;
    // The sample nearest to the mouse (exact halves to the even column).
    const double rounded = std::nearbyint(mx);
    int index = -1;
    double best = 0;
    for (int i = 0; i < profile->size(); ++i) {
        const double d = std::abs(profile->at(i)->key - rounded);
        if (index < 0 || d < best) {
            index = i;
            best = d;
        }
    }
    const double xcol = profile->at(index)->key, v = profile->at(index)->value;
    vertical_line->point1->setCoords(xcol, 0);
    vertical_line->point2->setCoords(xcol, 1);
    horizontal_line->point1->setCoords(0, v);
    horizontal_line->point2->setCoords(1, v);
    // A column past the wavelength table (a region wider than its calibration) has no
    // wavelength, as an extraction gives it NaN: the table's last one named them all.
    const std::vector<double> table = data->wavelength().toDoubleVector();
    const double wl = table.empty() || xcol > double(table.size() - 1) ? std::nan("") : interpolateAt(table, xcol);
    crosshairLabel->position->setCoords(xcol, 0.1);
    // "{:.1f}" as Python writes it: an exact tie goes to the even digit (a column mean of
    // 7.25 reads 7.2), where Qt's fixed form rounded it away from zero and read 7.3.
    crosshairLabel->setText(QStringLiteral("x=%1,y=%2").arg(pyfixed(wl, 1), pyfixed(v, 1)));
    linechart->replot(QCustomPlot::rpQueuedReplot);
}

void Imageview::autoscale()
{
    rangeValueAxis(lineDataitem);
    linechart->replot(QCustomPlot::rpQueuedReplot);
    if (data) {
        imageplot->xAxis->setRange(0, double(data->dim()[1]));
        imageplot->yAxis->setRange(0, double(data->dim()[0]));
    }
    imageplot->replot(QCustomPlot::rpQueuedReplot);
}

// ---- regions ---------------------------------------------------------------------------

void Imageview::dropRegion(RegionOfInterest *&region)
{
    if (!region) return;
    for (int i = imageplot->itemCount() - 1; i >= 0; --i) {
        auto *g = dynamic_cast<RoiGraphic *>(imageplot->item(i));
        if (g && g->region() == region) imageplot->removeItem(g);
    }
    region->deleteLater();
    region->disconnect(this);
    region = nullptr;
    // The image shows at once that the region is gone.
    imageplot->replot(QCustomPlot::rpQueuedReplot);
}

RegionOfInterest *Imageview::makeRegion(bool reference)
{
    const qint64 rows = qint64(data->dim()[0]), cols = qint64(data->dim()[1]);
    const double h = rows > 10 ? 10.0 : double(rows);
    const QString name = reference ? QStringLiteral("rf") : roitype;
    RegionOfInterest *r = nullptr;
    if (roitype == u"lineROI") {
        const double y = reference ? double(rows) - h / 2 : h / 2;
        r = new LineROI(QPointF(0, y), QPointF(double(cols), y), h, name, this);
    } else {
        const double y = reference ? double(rows) - h : 0;
        r = new QuadROI(QPointF(0, y), QSizeF(double(cols), h), false, false, name, this);
    }
    r->pen = reference ? QPen(QColor(Qt::red), 1) : QPen(QColor(255, 165, 0), 2);
    // A region offers no removal: nothing takes a region away on request, and an entry
    // "Remove" that left the region in place would say it did what it does not.
    new RoiGraphic(imageplot, r);
    connect(r, &RegionOfInterest::sigRegionChanged, this, [this] { imageplot->replot(QCustomPlot::rpQueuedReplot); });
    imageplot->replot(QCustomPlot::rpQueuedReplot);
    return r;
}

void Imageview::changeroitype(const QString &type)
{
    if (type == roitype) return;
    roitype = type;
    dropRegion(roi);
    dropRegion(rfroi);
    if (!data) return;
    addroi(roitype);
    if (cbt_rfroi->isChecked()) addrfROI();
    updateroi();
}

void Imageview::addroi(const QString &type)
{
    if (!data) return;
    roitype = type;
    roi = makeRegion(false);
    connect(roi, &RegionOfInterest::sigRegionChanged, this, [this] { updatePlot(); });
}

void Imageview::addrfROI()
{
    // The box puts the reference region on the image or takes it away; the profile is
    // drawn anew with the next change of the region or of the offset.
    if (!cbt_rfroi->isChecked() && rfroi) {
        dropRegion(rfroi);
        rfoffset->setEnabled(false);
        return;
    }
    if (!cbt_rfroi->isChecked()) return;
    rfoffset->setEnabled(true);
    if (!data) return;
    dropRegion(rfroi);
    rfroi = makeRegion(true);
    const QRectF image(0, 0, double(data->dim()[1]), double(data->dim()[0]));
    rfroi->maxBounds = image;
    rfroi->viewbound = image;
    updaterfroi();
    imageplot->replot(QCustomPlot::rpQueuedReplot);
}

void Imageview::updaterfroi()
{
    if (!rfroi || !roi) return;
    RoiState s = roi->state();
    s.pos += QPointF(0, rfoffset->value());
    rfroi->setState(s);
}

void Imageview::updateroi()
{
    if (!data) return;
    const std::pair<qint64, qint64> dim{qint64(data->dim()[0]), qint64(data->dim()[1])};
    if (!roi) {
        addroi(roitype);
        if (cbt_rfroi->isChecked() && !rfroi) {
            dropRegion(rfroi);
            rfroi = makeRegion(true);
        }
    } else if (roi->dim != dim) {
        dropRegion(roi);
        addroi(roitype);
        if (cbt_rfroi->isChecked()) {
            dropRegion(rfroi);
            rfroi = makeRegion(true);
        }
    }
    roi->dim = dim;
    const QRectF image(0, 0, double(dim.second), double(dim.first));
    roi->maxBounds = image;
    roi->viewbound = image;
    if (rfroi) {
        rfroi->dim = dim;
        rfroi->maxBounds = image;
        rfroi->viewbound = image;
    }
    updatePlot();
}

// ---- region data ----------------------------------------------------------------------

RegionValues Imageview::getroidata() const
{
    if (!data || !roi) throw ValueError(QStringLiteral("no region is drawn on an image yet"));
    return cutRegion(*roi, *data);
}

RegionValues Imageview::getArrayRegion(const VlmROI &other) const
{
    if (!roi) throw ValueError(QStringLiteral("no region is drawn on an image yet"));
    return cutRegion(*roi, other);
}

std::vector<double> Imageview::backgrounddata(const VlmROI *other, const QString &method) const
{
    if (!rfroi) throw ValueError(QStringLiteral("no background region is drawn"));
    const VlmROI *source = other ? other : (data ? &*data : nullptr);
    if (!source) throw ValueError(QStringLiteral("no image is shown yet"));
    return backgroundSpectrum(*rfroi, *source, method == u"mean");
}

} // namespace velmora
