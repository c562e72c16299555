#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "trace/minmaxpyramid.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/vlmdatawidget/gapsampledgraph.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

const QColor kBlue(QStringLiteral("#1f77b4"));
const QColor kOrange(QStringLiteral("#ff7f0e"));
const QColor kGreen(QStringLiteral("#2ca02c"));
const QColor kGold(QStringLiteral("#DAA520"));

QPen dotted(const QColor &c, double width)
{
    QPen p(c, width);
    p.setStyle(Qt::DotLine);
    return p;
}

} // namespace

Cavas2DSignalview::Cavas2DSignalview(const NdArray &data, const VlmArray &sheet) : QWidget(nullptr)
{
    setupUi(this);
    tag.insert(QStringLiteral("widgettype"), QStringLiteral("SignalFigure"));
    if (data.ndim() != 2 || data.shape()[1] < 3)
        throw ValueError(QStringLiteral("the fit data must have the columns time, current and fit"));
    const Record &attrs = sheet.attrinfo();
    model = attrs.at(QStringLiteral("model")).asString();
    range = attrs.at(QStringLiteral("Range")).toList();
    if (range.empty() || !range[0].isNumber())
        throw ValueError(QStringLiteral("the sheet's range has no start"));
    if (attrs.contains(QStringLiteral("fs")) && attrs.at(QStringLiteral("fs")).isNumber() &&
        attrs.at(QStringLiteral("fs")).toDouble() > 0)
        fs = attrs.at(QStringLiteral("fs")).toDouble();
    longname = sheet.names();
    signal = sheet.data().copy();
    if (model == u"multistepsvlm") {
        const frame::Scalar col(cnth(QStringLiteral("stageindex")));
        const std::vector<double> stage = signal[col].column()->toDoubles();
        std::vector<std::uint8_t> keep(stage.size());
        for (size_t i = 0; i < stage.size(); ++i)
            keep[i] = stage[i] == -1;
        signal = signal.filter(keep).reset_index(true);
    }
    rowcount = signal.rows();

    pw = new QCustomPlot(this);
    pw->setObjectName(QStringLiteral("pw"));
    pw->setFocusPolicy(Qt::NoFocus);
    pw->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The plot shows no legend. An item of it for every curve made the merged view of
    // thousands of events slow to leave: each curve taken off the plot took its legend
    // item out of a grid that closes up after every removal, so the step after a merged
    // view of 5000 events held the window for minutes (1000 events: 1 s).
    pw->setAutoAddPlottableToLegend(false);
    pw->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(pw, QString(), QFont(font.family(), 11, QFont::Bold));
    pw->plotLayout()->addElement(0, 0, title_);
    pw->installEventFilter(this);
    connect(pw->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] {
        refreshOverview();
        pw->replot(QCustomPlot::rpQueuedReplot);
    });
    verticalLayout->addWidget(pw);
    font.setPixelSize(20);
    font.setBold(true);
    fitdata = data.astype(DType::Float64, false);
    setFocusPolicy(Qt::StrongFocus);
}

Cavas2DSignalview::~Cavas2DSignalview() = default;

QString Cavas2DSignalview::rootitem() const { return info.at(QStringLiteral("rootitem")).toString(); }
QString Cavas2DSignalview::childitem() const { return info.at(QStringLiteral("childitem")).toString(); }
QString Cavas2DSignalview::itemname() const { return info.at(QStringLiteral("itemname")).toString(); }

QString Cavas2DSignalview::cnth(const QString &name) const
{
    const qsizetype at = longname.indexOf(name);
    if (at < 0 || at >= signal.cols())
        throw KeyError(pyQuote(name));
    return signal.columns().at(at).str();
}

double Cavas2DSignalview::eventValue(qint64 row, const QString &name) const
{
    return signal.at(frame::Scalar(row), frame::Scalar(cnth(name))).toDouble();
}

std::pair<qint64, qint64> Cavas2DSignalview::eventRows(qint64 i, bool merged) const
{
    const double it = eventValue(i, QStringLiteral("InitialTime"));
    // The summed duration of a multistepKmeans event is its "Timesum"; the detector's own
    // table names that column "Time" (the sum of its levels' durations) and has no
    // "Timesum", so the step of every such table failed on the missing column and none of
    // its events could be shown. "Time" stands in for a missing "Timesum".
    const bool summed = !merged && model.contains(QStringLiteral("multistepKmeans")) &&
                        longname.contains(QStringLiteral("Timesum"));
    const QString durationName = summed ? QStringLiteral("Timesum") : QStringLiteral("Time");
    const double d = eventValue(i, durationName);
    // The rows count from the range's start. faradayStep's event times count from the
    // range's first sample too (its detector is run without the range's start, and its
    // table keeps those times), where every other model's count from the recording's
    // start. Read as the others, each of its events over a cursor range was looked for
    // range-start seconds too early, so the window showed nothing or another stretch of
    // the trace. The range's start is added to its times here, and taken off again for
    // the row: they give the row as they stand.
    const double r0 = model == u"faradayStep" ? 0.0 : range[0].toDouble();
    const qint64 rows = qint64(fitdata ? fitdata->shape()[0] : 0);
    const double margin = merged ? 0 : 100;
    // A start before the range's first row is clamped to it; an end past the last row too.
    // The clamp is taken before the rows become whole numbers: a time too large for one
    // (an infinite duration) gave an undefined row, in practice the most negative one, so
    // such an event showed an empty window where it runs to the last row. An event
    // without a start or an end (NaN) has no rows to show.
    const double first = std::trunc((it / 1000 - r0) * fs - 100);
    const double last = std::trunc(((it + d) / 1000 - r0) * fs + margin);
    if (std::isnan(first) || std::isnan(last))
        return {0, 0};
    const qint64 start = qint64(std::clamp(first, 0.0, double(rows)));
    const qint64 end = std::max(start, qint64(std::clamp(last, 0.0, double(rows))));
    return {start, end};
}

void Cavas2DSignalview::clearPlot()
{
    overview_.clear();
    pw->clearGraphs();
    pw->clearItems();
    vLine = nullptr;
    vLineLabel = nullptr;
}

void Cavas2DSignalview::setLabels(const QString &title)
{
    pw->yAxis->setLabel(tr("Cureent (pA)"));
    pw->xAxis->setLabel(tr("Time (ms)"));
    title_->setText(title);
}

QString Cavas2DSignalview::plotTitle() const { return title_ ? title_->text() : QString(); }

void Cavas2DSignalview::addCurve(qint64 start, qint64 end, int column, const QPen &pen, bool points, double shift)
{
    const qint64 cols = qint64(fitdata->shape()[1]);
    const double *v = fitdata->data<double>();
    QVector<double> x, y;
    x.reserve(end - start);
    y.reserve(end - start);
    const double origin = shift != 0 && end > start ? v[start * cols] : 0;
    for (qint64 k = start; k < end; ++k) {
        x << v[k * cols] - origin;
        y << v[k * cols + column];
    }
    // The library's own down-sampling (needed for the whole fit data of the overview) took
    // a pixel column whose first point was NaN for a gap whole, so a spike beside a NaN
    // sample vanished; this graph picks a column's extremes among the values that are not
    // NaN and keeps the NaN as a gap.
    QCPGraph *g = GapSampledGraph::add(pw);
    g->setData(x, y, true);
    g->setAdaptiveSampling(true);
    if (points) {
        // Points only, filled, without an outline of another colour.
        g->setPen(QPen(kBlue));
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kBlue, kBlue, 3));
    } else {
        g->setPen(pen);
    }
}

namespace {

// Whether the times (column 0 of rows x cols values) never fall.
bool ascendingTimes(const double *v, qint64 rows, qint64 cols)
{
    for (qint64 k = 1; k < rows; ++k)
        if (!(v[k * cols] >= v[(k - 1) * cols]))
            return false;
    return true;
}

} // namespace

void Cavas2DSignalview::_initplot()
{
    if (!pw)
        return;
    clearPlot();
    const qint64 rows = qint64(fitdata->shape()[0]);
    const qint64 cols = qint64(fitdata->shape()[1]);
    const bool fourth = model.contains(QStringLiteral("singleStepAdept2")) && cols > 3;
    const double *v = fitdata->data<double>();
    if (rows > 1 && ascendingTimes(v, rows, cols)) {
        // The whole fit data was handed to the curves: at 10^8 rows the overview took
        // several seconds and gigabytes to draw, and every pan or zoom walked every row
        // again (0.2 s a redraw at 2 * 10^7 rows). The curves now get each pixel column's
        // extremes from a min/max pyramid of their column, read in place, for the range
        // on view; the times of the rows place them.
        const std::vector<std::pair<int, QPen>> curves = [&] {
            std::vector<std::pair<int, QPen>> c{{1, dotted(kBlue, 1)}, {2, QPen(kOrange)}};
            if (fourth)
                c.emplace_back(3, QPen(kGreen));
            return c;
        }();
        for (const auto &[column, pen] : curves) {
            auto pyramid = std::make_shared<trace::MinMaxPyramid>(*fitdata, size_t(column));
            pyramid->buildNow();
            QCPGraph *g = GapSampledGraph::add(pw);
            g->setAdaptiveSampling(true);
            g->setPen(pen);
            overview_.push_back({g, std::move(pyramid)});
        }
        setLabels(tr("Overall Preview"));
        const QSignalBlocker quiet(pw->xAxis);
        pw->xAxis->setRange(v[0], v[(rows - 1) * cols]);
        refreshOverview();
        pw->rescaleAxes();
        pw->xAxis->setRange(v[0], v[(rows - 1) * cols]);
        refreshOverview();
        pw->replot();
        pw->show();
        return;
    }
    addCurve(0, rows, 1, dotted(kBlue, 1));
    addCurve(0, rows, 2, QPen(kOrange));
    if (fourth)
        addCurve(0, rows, 3, QPen(kGreen));
    setLabels(tr("Overall Preview"));
    pw->rescaleAxes();
    pw->replot();
    pw->show();
}

double Cavas2DSignalview::timeAt(double row) const
{
    const qint64 rows = qint64(fitdata->shape()[0]);
    const qint64 cols = qint64(fitdata->shape()[1]);
    const double *v = fitdata->data<double>();
    const double at = std::clamp(row, 0.0, double(rows - 1));
    const qint64 k = std::min<qint64>(qint64(at), rows - 1);
    if (k + 1 >= rows)
        return v[k * cols];
    return v[k * cols] + (at - double(k)) * (v[(k + 1) * cols] - v[k * cols]);
}

void Cavas2DSignalview::refreshOverview()
{
    if (overview_.empty() || !fitdata)
        return;
    const qint64 rows = qint64(fitdata->shape()[0]);
    const qint64 cols = qint64(fitdata->shape()[1]);
    const double *v = fitdata->data<double>();
    const QCPRange r = pw->xAxis->range();
    // The rows on view, and one beyond either edge (the line runs on to it).
    auto firstAtOrAfter = [&](double t, bool after) {
        qint64 lo = 0, hi = rows;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (after ? v[mid * cols] <= t : v[mid * cols] < t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const qint64 first = std::max<qint64>(firstAtOrAfter(r.lower, false) - 1, 0);
    const qint64 last = std::min<qint64>(firstAtOrAfter(r.upper, true) + 1, rows);
    // At least one column a pixel: the widget is as wide as the axis rect and more.
    const int columns = std::max(1, pw->width());
    std::vector<double> pos, val;
    for (OverviewCurve &c : overview_) {
        c.pyramid->envelope(double(first), double(last), columns, pos, val);
        QVector<QCPGraphData> points(qsizetype(pos.size()));
        for (size_t i = 0; i < pos.size(); ++i)
            points[qsizetype(i)] = QCPGraphData(timeAt(pos[i]), val[i]);
        c.graph->data()->set(points, true);
    }
}

void Cavas2DSignalview::updateview()
{
    if (rowcount == 0 || !pw)
        return;
    const auto [start, end] = eventRows(viewindex);
    clearPlot();
    const bool multistep = model.contains(QStringLiteral("multistep"));
    const QPen p = dotted(kGreen, 2);
    addCurve(start, end, 1, p, !multistep);
    addCurve(start, end, 2, QPen(kOrange));
    if (model.contains(QStringLiteral("singleStepAdept2")) && fitdata->shape()[1] > 3)
        addCurve(start, end, 3, p);
    if (!multistep) {
        const double current = eventValue(viewindex, QStringLiteral("Current"));
        const double time = eventValue(viewindex, QStringLiteral("Time"));
        vLine = new QCPItemStraightLine(pw);
        vLine->setPen(QPen(kGold, 2));
        vLineLabel = new QCPItemText(pw);
        vLineLabel->setFont(font);
        vLineLabel->setColor(Qt::black);
        vLineLabel->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        vLineLabel->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        vLineLabel->setText(QStringLiteral("I= %1 pA\nt=%2 ms").arg(formatPyFixed(current, 2), formatPyFixed(time, 4)));
        // The two-line label stays until the user moves the marker.
        setMarkerLevel(current);
        vLineLabel->setText(QStringLiteral("I= %1 pA\nt=%2 ms").arg(formatPyFixed(current, 2), formatPyFixed(time, 4)));
    }
    setLabels(tr("signal index %1").arg(viewindex));
    pw->rescaleAxes();
    pw->replot();
    pw->show();
}

double Cavas2DSignalview::markerLevel() const { return vLine ? vLine->point1->coords().y() : 0.0; }

void Cavas2DSignalview::setMarkerLevel(double level)
{
    if (!vLine)
        return;
    vLine->point1->setCoords(0, level);
    vLine->point2->setCoords(1, level);
    vLineLabel->position->setCoords(0.02, level);
    updateVLINE();
}

void Cavas2DSignalview::updateVLINE()
{
    if (vLineLabel)
        vLineLabel->setText(QStringLiteral("I= %1 pA").arg(formatPyFixed(markerLevel(), 2)));
}

void Cavas2DSignalview::mergeviewsignal()
{
    if (!pw)
        return;
    clearPlot();
    for (qint64 i = 0; i < rowcount; ++i) {
        const auto [start, end] = eventRows(i, true);
        addCurve(start, end, 1, dotted(kGreen, 0.5), false, 1);
        setLabels(tr("signal index %1").arg(viewindex));
    }
    pw->rescaleAxes();
    pw->replot();
}

void Cavas2DSignalview::keyPressEvent(QKeyEvent *ev)
{
    ev->accept();
    if (model.contains(QStringLiteral("merged")) || !pw)
        return;
    // An event table without the columns a view needs: the view says so in its title and
    // what was drawn before stays.
    try {
        step(ev->key());
    } catch (const std::exception &e) {
        title_->setText(tr("This event table cannot be shown: %1").arg(errorMessage(e)));
        pw->replot();
    }
}

void Cavas2DSignalview::step(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        viewindex = 0;
        updateview();
        break;
    case Qt::Key_Right:
        viewindex = viewindex + 1 > rowcount - 1 ? 0 : viewindex + 1;
        updateview();
        break;
    case Qt::Key_Left:
        viewindex = viewindex - 1 < 0 ? std::max<qint64>(rowcount - 1, 0) : viewindex - 1;
        updateview();
        break;
    case Qt::Key_Escape: _initplot(); break;
    case Qt::Key_A: mergeviewsignal(); break;
    default: break;
    }
}

bool Cavas2DSignalview::eventFilter(QObject *watched, QEvent *event)
{
    // The overview is drawn for the plot's width.
    if (watched == pw && event->type() == QEvent::Resize && !overview_.empty())
        refreshOverview();
    // Dragging the level marker: a press within 6 pixels of it takes it along.
    if (watched == pw && vLine) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            const double y = pw->yAxis->coordToPixel(markerLevel());
            if (me->button() == Qt::LeftButton && std::abs(me->position().y() - y) <= 6) {
                dragging_ = true;
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && dragging_) {
            auto *me = static_cast<QMouseEvent *>(event);
            setMarkerLevel(pw->yAxis->pixelToCoord(me->position().y()));
            pw->replot();
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Cavas2DSignalview::closeEvent(QCloseEvent *event)
{
    if (pw) {
        pw->removeEventFilter(this);
        overview_.clear();
        pw->deleteLater();
        pw = nullptr;
        title_ = nullptr;
        vLine = nullptr;
        vLineLabel = nullptr;
    }
    fitdata.reset();
    emit closeSignal(info, windowTitle());
    event->accept();
}

void Cavas2DSignalview::setItemPath(const ItemPath &path)
{
    path_ = path;
    info[QStringLiteral("rootitem")] = path.folder;
    info[QStringLiteral("childitem")] = path.group;
    info[QStringLiteral("itemname")] = path.item;
    setWindowTitle(QStringLiteral("SignalView_") + path.item);
}

void Cavas2DSignalview::activateWindow()
{
    show();
    raise();
    QWidget::activateWindow();
}

void Cavas2DSignalview::closeWindow(bool) { close(); }

} // namespace velmora
