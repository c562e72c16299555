// The signal view of the nanopore toolbox window: the current signal and the whole
// trace on `pw`, the level lines, manual cutting, the step lines and the hand editing of
// fitted steps with its undo.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "dsp/parallel.h"
#include "trace/minmaxpyramid.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <span>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(logger, "velmora.widget.daravevevidazod.signalview")


const QColor kPointColor(0x1f, 0x77, 0xb4, 0xff);

// Fit modes whose unextracted signals take no picked points and whose extracted ones get
// no step lines.
bool notEditable(const QString &mode)
{
    return mode == u"IDMS" || mode == u"singleStepAdept2" || mode == u"multistepKmeans";
}

bool singleStepModel(const QString &mode)
{
    return mode == u"singleStepOriginal" || mode == u"singleStepReduced" || mode == u"extremejump" ||
           mode == u"faradayStep";
}

// The ten colours of matplotlib's TABLEAU_COLORS, in its order, with alpha ff.
const std::vector<QColor> &tableauColors()
{
    static const std::vector<QColor> colors{
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
        QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
    return colors;
}

double mean(std::span<const double> v)
{
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Population standard deviation (divisor n); NaN for no values.
double pstd(std::span<const double> v)
{
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double m = mean(v);
    double s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return std::sqrt(s / double(v.size()));
}

std::vector<double> column(const frame::DataFrame &table, const char *name)
{
    if (!table.contains(frame::Scalar(name)))
        throw KeyError(QStringLiteral("'%1'").arg(QLatin1String(name)));
    return table[frame::Scalar(name)].column()->toDoubles();
}

double cell0(const frame::DataFrame &table, const char *name)
{
    const std::vector<double> v = column(table, name);
    if (v.empty())
        throw IndexError(QStringLiteral("the result table has no rows"));
    return v[0];
}

void setColumn(frame::DataFrame &table, const char *name, double value)
{
    table.set(frame::Scalar(name), frame::ColumnInput(value));
}

void setColumn(frame::DataFrame &table, const char *name, std::vector<double> values)
{
    if (qint64(values.size()) != table.rows())
        throw ValueError(QStringLiteral("Length of values (%1) does not match length of index (%2)")
                             .arg(values.size())
                             .arg(table.rows()));
    table.set(frame::Scalar(name), frame::ColumnInput(std::move(values)));
}

// (mean, minimum, maximum) of a trace, NaN skipped, read in place on all cores.
std::tuple<double, double, double> traceStats(const NdArray &samples)
{
    struct Part {
        double sum = 0;
        qint64 n = 0;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
    };
    Part total;
    std::mutex mutex;
    visitDType(samples.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = samples.template data<T>();
        dsp::parallelFor(samples.size(), 1 << 20, [&](size_t a, size_t b) {
            Part part;
            for (size_t i = a; i < b; ++i) {
                const double x = double(p[i]);
                if (std::isnan(x))
                    continue;
                part.sum += x;
                ++part.n;
                part.lo = std::min(part.lo, x);
                part.hi = std::max(part.hi, x);
            }
            const std::lock_guard<std::mutex> lock(mutex);
            total.sum += part.sum;
            total.n += part.n;
            total.lo = std::min(total.lo, part.lo);
            total.hi = std::max(total.hi, part.hi);
        });
    });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (total.n == 0)
        return {nan, nan, nan};
    return {total.sum / double(total.n), total.lo, total.hi};
}

} // namespace

// ---- refresh ------------------------------------------------------------------------------

void DaraveveVidaZod::signalviewupdate()
{
    if (!signalmodel || signalmodel->size() == 0)
        return;
    // A drag of a step line that a switch of the signal ends (a key in the list while the
    // mouse is held) is one edit of the signal it was made on, as a release makes it: it
    // used to get no undo step, and an undo and redo of the step before it lost it.
    if (dragBefore_) {
        StepState before = std::move(*dragBefore_);
        dragBefore_.reset();
        pushStepEdit(QT_TRANSLATE_NOOP("DaraveveVidaZod", "Move step line"), std::move(before));
    }
    const QStringList names = signalmodel->datalist();
    const int row = currentsignalindex();
    const QString key = row >= 0 && row < names.size() ? names[row] : names.back();
    signalmodel->setCurrentindex(key);
    tbmodel->updatedata(signalmodel->currentsignal().signal());
    updateplot();
}

void DaraveveVidaZod::clearplot()
{
    // The picked points go with the plot they were marked on, a drag of a step line with
    // its line.
    temppoint.clear();
    dragBefore_.reset();
    pw->clearplot();
    baselinecurose = nullptr;
    levelcurose = nullptr;
    scatteritem = nullptr;
    fitplotitem = nullptr;
    plotDataitem = nullptr;
    s1 = nullptr;
    signaltimeline.clear();
    signalstepline.clear();
    unplacedLines.clear();
}

namespace {

// The values read by read(a, b) for the samples [start, stop) of the trace, each paired
// with its time, read a block at a time: the window's times and values were copied out
// whole first and then paired, which for a signal of 2 x 10^7 samples made 480 MB of
// vectors (and their page faults) beside the 320 MB of its points. The pairs are the
// same: as many as the shorter of the times and the values gives.
template <class Read>
QVector<QCPGraphData> pairedWithTime(const nanoporestore::SignalModel &m, qint64 start, qint64 stop, Read read)
{
    QVector<QCPGraphData> data;
    if (stop <= start)
        return data;
    data.reserve(qsizetype(stop - start));
    constexpr qint64 block = qint64(1) << 16;
    for (qint64 a = start; a < stop; a += block) {
        const qint64 b = std::min(stop, a + block);
        const std::vector<double> t = m.rawtime(a, b);
        const std::vector<double> v = read(a, b);
        const std::size_t n = std::min(t.size(), v.size());
        for (std::size_t i = 0; i < n; ++i)
            data.append(QCPGraphData(t[i], v[i]));
        // Past the end of the times or of the values there are no pairs.
        if (qint64(n) < b - a)
            break;
    }
    return data;
}

} // namespace

void DaraveveVidaZod::updateplot()
{
    const nanoporestore::SignalModel &m = model();
    workmodel = QStringLiteral("signalmode");
    clearplot();
    signaltimeline.clear();
    signalstepline.clear();
    temppoint.clear();
    if (!hasCurrentSignal())
        return;
    const nanoporestore::Window w = m.currentWindow();
    const QString &mode = m.fitmode();
    // The window's times and samples, paired a block at a time.
    const auto samples = [&m](qint64 a, qint64 b) { return m.rawdata()->slice(a, b).toDoubleVector(); };
    const auto fitValues = [&m](std::size_t column) {
        return [&m, column](qint64 a, qint64 b) { return m.fitColumn(a, b, column); };
    };
    // The first and last time of the window, as the times read whole held them.
    const qint64 timeStart = std::clamp<qint64>(w.start, 0, m.rawtimeSize());
    const qint64 timeStop = std::clamp<qint64>(w.stop, timeStart, m.rawtimeSize());

    // The fit trace's columns are read for the window alone: a compact one of two columns
    // is never made whole for it.
    const std::size_t fitColumns = m.fitColumnCount();
    if (mode == u"multistepKmeans" && fitColumns == 2) {
        const std::vector<double> t = m.rawtime(w.start, w.stop);
        const std::vector<double> y = samples(w.start, w.stop);
        // One colour per cluster label, in ascending order of the labels.
        const std::vector<double> labels = m.fitColumn(w.start, w.stop, 1);
        std::map<double, std::pair<std::vector<double>, std::vector<double>>> groups;
        for (size_t i = 0; i < labels.size() && i < y.size(); ++i)
            if (!std::isnan(labels[i])) {
                auto &g = groups[labels[i]];
                g.first.push_back(t[i]);
                g.second.push_back(y[i]);
            }
        size_t i = 0;
        for (const auto &[label, g] : groups)
            pw->addPoints(g.first, g.second, tableauColors()[i++ % tableauColors().size()], 2);
        scatteritem = pw->points();
    } else {
        scatteritem = pw->addPoints(pairedWithTime(m, w.start, w.stop, samples), kPointColor, 2);
    }
    pw->autorange();
    if (timeStart < timeStop) {
        const double first = m.timeAt(timeStart), last = m.timeAt(timeStop - 1);
        pw->setXLimits(first, last);
        pw->setXRange(first, last);
    }
    pw->setAxisLabels(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Current"), m.unit, DaraveveVidaZodUi::translate("DaraveveVidaZod", "Time"), QStringLiteral("s"));

    const nanoporestore::SignalArray s = m.currentsignal();
    if (!s.signal()) {
        if (!notEditable(mode))
            pw->setPickable(true);
        statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "%1, unextracted").arg(*m.currentindex()));
        return;
    }
    const QPen fitPen(QColor(0xff, 0x7f, 0x0e, 0xcc), 5, Qt::SolidLine);
    const QPen secondPen(QColor(0x2c, 0xa0, 0x2c, 0xff), 3, Qt::DashDotDotLine);
    static const QStringList curveModes{"singleStepOriginal", "singleStepReduced", "multistepsvlm", "manual",
                                        "faradayStep",        "extremejump",       "IDMS"};
    if (curveModes.contains(mode) && fitColumns) {
        fitplotitem = pw->addCurve(pairedWithTime(m, w.start, w.stop, fitValues(0)), fitPen);
    } else if (mode == u"singleStepAdept2" && fitColumns) {
        fitplotitem = pw->addCurve(pairedWithTime(m, w.start, w.stop, fitValues(0)), fitPen);
        pw->addCurve(pairedWithTime(m, w.start, w.stop, fitValues(fitColumns == 2 ? 1 : 0)), secondPen);
    }
    statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Signal%1,extracted!").arg(*m.currentindex()));
    if (editermode() && !notEditable(mode))
        buildSigLine();
}

// ---- the whole trace ----------------------------------------------------------------------------

namespace {
// A column of a compact fit trace as a pyramid's samples: each reader holds the compact
// form it reads (the model's, made again when the model has let it go).
class FitColumnBlocks : public trace::SampleBlocks {
public:
    FitColumnBlocks(std::shared_ptr<nanoporestore::LaterFitdata> fit, size_t column)
        : fit_(std::move(fit)), column_(column), rows_(fit_->columns()->rows())
    {
    }
    size_t size() const override { return rows_; }
    Reader reader() const override
    {
        return [columns = fit_->columns(), column = column_](size_t first, size_t count, double *out) {
            columns->readColumn(column, first, count, out);
        };
    }

private:
    std::shared_ptr<nanoporestore::LaterFitdata> fit_;
    size_t column_;
    size_t rows_;
};

void drawWholeTrace(DaraveveVidaZod &w, const std::shared_ptr<trace::MinMaxPyramid> &pyramid)
{
    const nanoporestore::SignalModel &m = w.model();
    w.clearplot();
    w.pw->showTrace(pyramid, m.fs().value_or(1));
    w.plotDataitem = w.pw->curve();
    const qint64 n = w.traceSize();
    if (n > 0)
        w.pw->setXLimits(m.timeAt(0), m.timeAt(n - 1));
    w.pw->setAxisLabels(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Current"), m.unit, DaraveveVidaZodUi::translate("DaraveveVidaZod", "Time"), QStringLiteral("s"));
    w.pw->autorange();
}
} // namespace

void DaraveveVidaZod::plotrawdata()
{
    model();
    // The whole trace drawn while cutting by hand ends the cutting, as unchecking "Manual"
    // does (the region kept, off the plot): "Manual" stayed checked and the list disabled,
    // with neither the region that "addsignal" still cut from nor the marks on view.
    leaveManualMode(false);
    drawWholeTrace(*this, tracePyramid());
    // The level lines start at the trace's mean and two thirds of it.
    const auto [m, lo, hi] = traceStats(*model().rawdata());
    Q_UNUSED(lo);
    Q_UNUSED(hi);
    addlevelline(m, m - m / 3);
    workmodel = QStringLiteral("rawdatamode");
}

void DaraveveVidaZod::plotrawdatawithfitdata()
{
    model();
    // As "RawPlot": the cutting by hand ends, its region off the plot.
    leaveManualMode(false);
    drawWholeTrace(*this, tracePyramid());
    workmodel = QStringLiteral("rawdatamode");
    const nanoporestore::SignalModel &m = model();
    if (!m.fitColumnCount())
        return;
    const QString &mode = m.fitmode();
    const double rate = m.fs().value_or(1);
    auto columnPyramid = [&](int c) {
        std::shared_ptr<trace::MinMaxPyramid> p;
        if (const std::shared_ptr<nanoporestore::LaterFitdata> &later = m.laterFitdata(); later && later->isCompact()) {
            // A compact fit trace of two columns is read in blocks, the model's own way,
            // so that the drawn curve holds neither it nor its N x 2 array once the model
            // lets it go (before a run): a zoomed-in view makes it again.
            p = std::make_shared<trace::MinMaxPyramid>(std::make_shared<const FitColumnBlocks>(later, size_t(c)));
            p->build();
            return p;
        }
        // The fit trace is read in place, a column of two as well: copying the column out
        // held one more trace's worth of doubles per drawn column (the whole trace with
        // singleStepAdept2's fit came to 5.4 x the trace). One-byte elements still go over
        // as doubles, whose pyramid takes bins of another size.
        const NdArray &fit = *m.fitdata();
        if (fit.ndim() < 2)
            p = std::make_shared<trace::MinMaxPyramid>(fit);
        else if (dtypeSize(fit.dtype()) > 1 && size_t(c) < fit.shape()[1])
            p = std::make_shared<trace::MinMaxPyramid>(fit, size_t(c));
        else
            p = std::make_shared<trace::MinMaxPyramid>(
                NdArray::fromVector(nanoporestore::arrayFitColumn(fit, 0, qint64(fit.shape()[0]), size_t(c))));
        p->build();
        return p;
    };
    const QPen orange(QColor(0xff, 0x7f, 0x0e, 0xff));
    static const QStringList oneColumn{"singleStepOriginal", "singleStepReduced", "multistepsvlm",
                                       "faradayStep",        "extremejump",       "IDMS"};
    if (oneColumn.contains(mode)) {
        pw->addPyramidCurve(columnPyramid(0), rate, orange);
    } else if (mode == u"singleStepAdept2") {
        pw->addPyramidCurve(columnPyramid(0), rate, orange);
        pw->addPyramidCurve(columnPyramid(m.fitColumnCount() == 2 ? 1 : 0), rate,
                            QPen(QColor(0x2c, 0xa0, 0x2c, 0xff), 2, Qt::DotLine));
    } else if (mode == u"multistepKmeans") {
        pw->addPyramidCurve(columnPyramid(0), rate, orange);
    }
}

// ---- level lines ----------------------------------------------------------------------------------

namespace {
// The shown word of a level line ("baseline" or "threshold", its name).
QString levelLabel(const QString &name)
{
    return name == u"baseline" ? DaraveveVidaZodUi::translate("DaraveveVidaZod", "baseline")
                               : DaraveveVidaZodUi::translate("DaraveveVidaZod", "threshold");
}
} // namespace

void DaraveveVidaZod::addlevelline(double baseline, double signalstep)
{
    const QPen pen(QColor(Qt::red), 1);
    const QColor labelColor(QStringLiteral("#DAA520"));
    const auto [m, lo, hi] = traceStats(*model().rawdata());
    Q_UNUSED(m);
    const QString &unit = model().unit;
    auto make = [&](const QString &name, double value) {
        TraceLine *line = pw->addLine(Qt::Horizontal, name, pen, labelColor, 0.5, 0);
        line->setLabelText(QStringLiteral("%1 %2%3").arg(levelLabel(name), formatPyFixed(value, 2), unit));
        line->setPos(value);
        line->setBounds(lo, hi);
        return line;
    };
    baselinecurose = make(QStringLiteral("baseline"), baseline);
    levelcurose = make(QStringLiteral("threshold"), signalstep);
    for (TraceLine *line : {baselinecurose.data(), levelcurose.data()})
        connect(line, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) { updatelevelline(l); });
}

void DaraveveVidaZod::updatelevelline(TraceLine *ev)
{
    if (!ev || !signalmodel)
        return;
    if (ev->name() == u"baseline" || ev->name() == u"threshold")
        ev->setLabelText(
            QStringLiteral("%1 %2 %3").arg(levelLabel(ev->name()), formatPyFixed(ev->value(), 2), signalmodel->unit));
}

void DaraveveVidaZod::retranslateplot()
{
    // The labels are written when something is drawn: a switch of the language while the
    // window is open names them again at once, not at the next drawing.
    if (signalmodel && !pw->xAxis->label().isEmpty())
        pw->setAxisLabels(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Current"), signalmodel->unit,
                          DaraveveVidaZodUi::translate("DaraveveVidaZod", "Time"), QStringLiteral("s"));
    // The level lines' word only: the value and its form (no blank before the unit until
    // the line is first moved) stay as they are.
    for (TraceLine *line : {baselinecurose.data(), levelcurose.data()})
        if (line) {
            const QString text = line->labelText();
            const qsizetype blank = text.indexOf(u' ');
            line->setLabelText(levelLabel(line->name()) + (blank < 0 ? QString() : text.mid(blank)));
        }
}

std::optional<std::pair<double, double>> DaraveveVidaZod::initlevel() const
{
    if (!baselinecurose || !levelcurose)
        return std::nullopt;
    return std::make_pair(baselinecurose->value(), levelcurose->value());
}

// ---- time maps ----------------------------------------------------------------------------------------

std::vector<std::uint8_t> DaraveveVidaZod::timemaprawdataindex(double start, double stop) const
{
    const std::vector<double> t = model().currentrawtime();
    std::vector<std::uint8_t> mask(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        mask[i] = start < t[i] && t[i] <= stop;
    return mask;
}

std::vector<double> DaraveveVidaZod::timeMapdata(double start, double stop) const
{
    const std::vector<std::uint8_t> mask = timemaprawdataindex(start, stop);
    const std::vector<double> y = model().currentrawdata().toDoubleVector();
    std::vector<double> out;
    for (size_t i = 0; i < mask.size() && i < y.size(); ++i)
        if (mask[i])
            out.push_back(y[i]);
    return out;
}

// ---- manual cutting -------------------------------------------------------------------------------------

void DaraveveVidaZod::entrymanualsplit()
{
    QAction *manual = actioncontainer.value(QStringLiteral("actionManualAdd"));
    const bool checked = manual && manual->isChecked();
    if (!signalmodel) {
        if (manual)
            manual->setChecked(false);
        model();   // says that there is no trace
    }
    if (checked) {
        listView->setEnabled(false);
        drawManualView();
    } else {
        s1 = nullptr;
        listView->setEnabled(true);
        clearplot();
        selectRow(0);
        workmodel = QStringLiteral("signalmode");
    }
}

void DaraveveVidaZod::drawManualView(std::optional<std::pair<double, double>> region)
{
    drawWholeTrace(*this, tracePyramid());
    s1 = pw->addMarkerScatter();
    addselecter();
    if (region)
        lr->setRegion(region->first, region->second);
    const double rate = fs();
    for (const QString &key : signalmodel->datalist()) {
        const nanoporestore::SignalArray s = signalmodel->at(key);
        addsigmarker(key, {double(s.startindex()) / rate, double(s.stopindex()) / rate});
    }
    workmodel = QStringLiteral("manualmode");
}

void DaraveveVidaZod::redrawSignalMarks()
{
    if (!s1 || workmodel != u"manualmode")
        return;
    s1->data()->clear();
    const double rate = fs();
    for (const QString &key : model().datalist()) {
        const nanoporestore::SignalArray s = model().at(key);
        addsigmarker(key, {double(s.startindex()) / rate, double(s.stopindex()) / rate});
    }
    pw->replot(QCustomPlot::rpQueuedReplot);
}

void DaraveveVidaZod::leaveManualMode(bool dropRegion)
{
    QAction *manual = actioncontainer.value(QStringLiteral("actionManualAdd"));
    if (!manual || !manual->isChecked())
        return;
    manual->setChecked(false);
    s1 = nullptr;
    listView->setEnabled(true);
    // A region laid over another trace: a signal cut from it would lie anywhere on it.
    if (dropRegion)
        delete lr.data();
    workmodel = QStringLiteral("signalmode");
}

void DaraveveVidaZod::showSignalsAgain(int row)
{
    // While cutting by hand the cutting view stays, a mark at the start of every signal
    // held now: showing a signal put it in the cutting view's place with "Manual" still
    // on, the list disabled and the region off the plot.
    if (workmodel == u"manualmode") {
        refreshTable();
        redrawSignalMarks();
        return;
    }
    selectRow(row);
}

// ---- step lines -------------------------------------------------------------------------------------------

void DaraveveVidaZod::updatesteplines()
{
    // The signal shown is drawn again only when the user picks one: switching the mode
    // used to leave the step lines as they were until another signal was selected.
    if (!signalmodel || workmodel != u"signalmode" || !hasCurrentSignal())
        return;
    for (auto *lines : {&signaltimeline, &signalstepline}) {
        for (const QPointer<TraceLine> &line : *lines)
            if (line)
                pw->removeLine(line);
        lines->clear();
    }
    unplacedLines.clear();
    if (editermode() && !notEditable(signalmodel->fitmode()))
        buildSigLine();
    pw->replot(QCustomPlot::rpQueuedReplot);
}

// A level or time that is no number (a stretch holding a NaN sample has NaN for its
// level) cannot place a line: the line kept its former place (0 for a new one), and the
// editors read that place as the value, so dragging only c0 wrote a level of 0 (and I_I0
// 0) where the table held NaN. Such a line reads NaN until the user or an editor gives it
// a number.
void DaraveveVidaZod::placeLine(TraceLine *line, double value)
{
    if (std::isnan(value)) {
        if (std::none_of(unplacedLines.begin(), unplacedLines.end(), [line](const QPointer<TraceLine> &l) { return l.data() == line; }))
            unplacedLines.emplace_back(line);
        return;
    }
    forgetUnplaced(line);
    line->setPos(value);
}

double DaraveveVidaZod::lineValue(const TraceLine *line) const
{
    return std::any_of(unplacedLines.begin(), unplacedLines.end(), [line](const QPointer<TraceLine> &l) { return l.data() == line; })
               ? std::numeric_limits<double>::quiet_NaN()
               : line->value();
}

void DaraveveVidaZod::forgetUnplaced(const TraceLine *line)
{
    std::erase_if(unplacedLines, [line](const QPointer<TraceLine> &l) { return !l || l.data() == line; });
}

QString DaraveveVidaZod::cursortext(const QString &name)
{
    return QStringLiteral("<p style=\"text-align:center\">%1</p>").arg(name);
}

void DaraveveVidaZod::buildSigLine()
{
    const std::optional<frame::DataFrame> table = model().currentTable();
    if (!table)
        return;
    const double s = cell0(*table, "InitialTime") / 1000.0;
    const QPen pen(QColor(0x2c, 0xa0, 0x2c, 0xa3), 1.5, Qt::SolidLine);
    auto timeLine = [&](const QString &name, const QString &label, double x) {
        TraceLine *line = pw->addLine(Qt::Vertical, name, pen, Qt::black, 0.97, 1);
        placeLine(line, x);
        line->setLabelText(label);
        connect(line, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) {
            forgetUnplaced(l);
            updatetimesteps(l);
        });
        signaltimeline.emplace_back(line);
    };
    auto currentLine = [&](const QString &name, const QString &label, double y) {
        TraceLine *line = pw->addLine(Qt::Horizontal, name, pen, Qt::black, 0.97, 1);
        placeLine(line, y);
        line->setLabelText(label);
        connect(line, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) {
            forgetUnplaced(l);
            updatecurrentsteps();
        });
        signalstepline.emplace_back(line);
    };
    timeLine(QStringLiteral("starttime"), QStringLiteral("t0"), s);
    currentLine(QStringLiteral("currentbaseline"), QStringLiteral("c0"), cell0(*table, "Baseline"));
    if (cell0(*table, "stageCount") == 1) {
        timeLine(QStringLiteral("timestep0"), QStringLiteral("t1"), cell0(*table, "Time") / 1000.0 + s);
        currentLine(QStringLiteral("currentstep0"), QStringLiteral("c1"), cell0(*table, "Current"));
        return;
    }
    const std::vector<double> times = column(*table, "Time");
    const std::vector<double> currents = column(*table, "Current");
    double d = 0;
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        d += times[i + 1] / 1000.0;
        timeLine(QStringLiteral("timestep%1").arg(i), QStringLiteral("t%1").arg(i + 1), d + s);
        currentLine(QStringLiteral("currentstep%1").arg(i), QStringLiteral("c%1").arg(i + 1), currents[i + 1]);
    }
}

// ---- hand editing of steps -----------------------------------------------------------------------------------

void DaraveveVidaZod::updatetimesteps(TraceLine *)
{
    qCDebug(logger) << "update times";
    if (!hasCurrentSignal() || signaltimeline.empty())
        return;
    std::optional<frame::DataFrame> table = signalmodel->currentTable();
    if (!table)
        return;
    std::vector<double> T;
    for (const QPointer<TraceLine> &l : signaltimeline)
        if (l)
            T.push_back(lineValue(l));
    const double rate = fs();
    const double t0 = T.front(), tl = T.back();
    try {
        setColumn(*table, "InitialTime", t0 * 1000);
        const std::vector<double> b = timeMapdata(t0 - 100.0 / rate, t0);
        setColumn(*table, "Baseline_std", pstd(b));
        const double m = mean(b);
        const std::vector<double> e = timeMapdata(t0, tl);
        double charge = 0;
        for (double x : e)
            charge += m - x;
        setColumn(*table, "Charge", charge / rate);
        if (cell0(*table, "stageCount") == 1) {
            setColumn(*table, "Time", (tl - t0) * 1000);
            setColumn(*table, "std", pstd(timeMapdata(t0, tl)));
        } else {
            std::vector<double> D;
            for (size_t k = 1; k < T.size(); ++k)
                D.push_back((T[k] - T[k - 1]) * 1000);
            const double total = std::accumulate(D.begin(), D.end(), 0.0);
            std::vector<double> S;
            for (size_t i = 0; i + 1 < T.size(); ++i) {
                const auto [level, spread] = findstep(timeMapdata(T[i], T[i + 1]));
                S.push_back(spread);
                if (i + 1 < signalstepline.size() && signalstepline[i + 1])
                    placeLine(signalstepline[i + 1], level);
            }
            S.insert(S.begin(), mean(S));
            setColumn(*table, "std", S);
            D.insert(D.begin(), total);
            setColumn(*table, "Time", D);
        }
    } catch (const std::exception &e) {
        // A stage dragged empty: the table keeps what this run wrote before it; the next
        // move of a line runs the editor again.
        const QString message = DaraveveVidaZodUi::translate("DaraveveVidaZod", "A stage holds no samples; move its time line back.");
        qCInfo(logger).noquote() << message << (dynamic_cast<const Error *>(&e) ? static_cast<const Error &>(e).message() : QString());
        statusbar->showMessage(message);
        return;
    }
    // Every stage holds samples again: the note of an empty one goes (it stayed on after
    // the line was moved back and the table repaired).
    if (statusbar->currentMessage() == DaraveveVidaZodUi::translate("DaraveveVidaZod", "A stage holds no samples; move its time line back."))
        statusbar->clearMessage();
    tbmodel->updatedata(table);
    updatecurrentsteps();
}

void DaraveveVidaZod::updatecurrentsteps()
{
    qCDebug(logger) << "update current steps";
    if (!hasCurrentSignal() || signalstepline.empty() || !signalstepline[0])
        return;
    std::optional<frame::DataFrame> table = signalmodel->currentTable();
    if (!table)
        return;
    const double b = lineValue(signalstepline[0]);
    std::vector<double> L;
    for (size_t k = 1; k < signalstepline.size(); ++k)
        if (signalstepline[k])
            L.push_back(lineValue(signalstepline[k]));
    setColumn(*table, "Baseline", b);
    if (signalmodel->currentsignal().stepsize() == 1 && !L.empty()) {
        setColumn(*table, "Current", L[0]);
        setColumn(*table, "I_I0", L[0] / b);
        setColumn(*table, "DeltaI", std::abs(b - L[0]));
        setColumn(*table, "DeltaI_I0", std::abs((b - L[0]) / b));
    } else {
        L.insert(L.begin(), mean(L));
        std::vector<double> ratio, delta, relative;
        for (double c : L) {
            ratio.push_back(c / b);
            delta.push_back(std::abs(b - c));
            relative.push_back(std::abs((b - c) / b));
        }
        setColumn(*table, "Current", L);
        setColumn(*table, "I_I0", ratio);
        setColumn(*table, "DeltaI", delta);
        setColumn(*table, "DeltaI_I0", relative);
    }
    tbmodel->updatedata(table);
    updatefitdata();
}

void DaraveveVidaZod::updatefitdata()
{
    const nanoporestore::SignalModel &m = model();
    const std::optional<frame::DataFrame> table = m.currentTable();
    if (!table || m.fitColumnCount() == 0)
        return;
    std::vector<double> fit = m.currentrawdata().toDoubleVector();
    const auto masks = m.stepslice();
    if (!masks || masks->empty())
        return;
    auto fill = [&fit](const std::vector<std::uint8_t> &mask, double level) {
        for (size_t i = 0; i < mask.size() && i < fit.size(); ++i)
            if (mask[i])
                fit[i] = level;
    };
    fill((*masks)[0], cell0(*table, "Baseline"));
    const std::vector<double> current = column(*table, "Current");
    if (cell0(*table, "stageCount") == 1) {
        if (masks->size() > 1)
            fill((*masks)[1], current[0]);
    } else {
        for (size_t k = 1; k < masks->size() && k < current.size(); ++k)
            fill((*masks)[k], current[k]);
    }
    // A fit trace of two columns (the one an ADEPT or k-means analysis left, kept by a
    // cutting run) takes the rebuilt rows in both, as the rows of one: the edits used to
    // stop short of it, and the fit curve kept the analysis's levels under the lines.
    for (std::size_t c = 0; c < m.fitColumnCount(); ++c)
        signalmodel->setCurrentfitdata(fit, c);
    if (fitplotitem)
        ToolboxPlot::setCurveData(fitplotitem, m.currentrawtime(), fit);
}

// ---- boundary points and step generation ----------------------------------------------------------------------

void DaraveveVidaZod::pointdbclicked(int index)
{
    const nanoporestore::SignalModel &m = model();
    if (!scatteritem || index < 0 || index >= scatteritem->dataCount())
        return;
    if (singleStepModel(m.fitmode()) && temppoint.size() >= 2) {
        alert(DaraveveVidaZodUi::translate("DaraveveVidaZod", "In single step model only 2 boundary point needed!"));
        return;
    }
    pw->markPoint(index);
    const auto point = scatteritem->data()->at(index);
    temppoint.emplace_back(QStringLiteral("time%1").arg(temppoint.size()), BoundaryPoint{point->key, point->value, index});
}

void DaraveveVidaZod::updatetimeline(const QString &name, double value)
{
    for (auto &[key, point] : temppoint)
        if (key == name)
            point.x = value;
}

void DaraveveVidaZod::autostep(bool) {}

namespace {

// The level and spread of a stretch of samples, read in place (the stretches of a confirmed
// event were copied out of a copy of the whole window first).
std::pair<double, double> measureStretch(std::span<const double> data)
{
    const size_t n = data.size();
    if (n == 0)
        throw IndexError(QStringLiteral("index -1 is out of bounds for axis 0 with size 0"));
    // The picked samples: the last one first, then the strict local maxima and minima in
    // position order. Their population standard deviation is summed in that order in two
    // passes over the stretch (mean, then squares), the sums of pstd over a vector of them
    // without the vector, which for a noisy stretch held nearly the whole stretch again.
    auto extreme = [&data](size_t j) {
        return (data[j] > data[j - 1] && data[j] > data[j + 1]) || (data[j] < data[j - 1] && data[j] < data[j + 1]);
    };
    double sum = 0.0 + data[n - 1];
    size_t count = 1;
    for (size_t j = 1; j + 1 < n; ++j)
        if (extreme(j)) {
            sum += data[j];
            ++count;
        }
    const double m = sum / double(count);
    double squares = 0;
    squares += (data[n - 1] - m) * (data[n - 1] - m);
    for (size_t j = 1; j + 1 < n; ++j)
        if (extreme(j))
            squares += (data[j] - m) * (data[j] - m);
    return {mean(data), std::sqrt(squares / double(count))};
}

} // namespace

std::pair<double, double> DaraveveVidaZod::findstep(const std::vector<double> &data) { return measureStretch(data); }

void DaraveveVidaZod::generatesteps()
{
    const nanoporestore::SignalModel &m = model();
    if (!hasCurrentSignal())
        return;
    nanoporestore::SignalArray signal = m.currentsignal();
    if (signal.signal())
        return;
    if (temppoint.size() < 2) {
        alert(DaraveveVidaZodUi::translate("DaraveveVidaZod", "only one boundary!"));
        return;
    }
    std::vector<qint64> P;
    for (const auto &[name, point] : temppoint)
        P.push_back(point.index);
    std::sort(P.begin(), P.end());
    P.erase(std::unique(P.begin(), P.end()), P.end());
    const qint64 n = qint64(P.size());
    const nanoporestore::Window w = m.currentWindow();
    // Only the rows from the baseline window to the last boundary are read, once; every
    // stretch is a view of them.
    const qint64 first = std::max<qint64>(0, P[0] - 100);
    const NdArray samples = m.rawdata()->slice(w.start + first, w.start + P[size_t(n - 1)] + 1);
    // Samples of float64 are read in place, others as doubles.
    std::vector<double> converted;
    const bool inPlace = samples.ndim() == 1 && samples.dtype() == DType::Float64;
    if (!inPlace)
        converted = samples.toDoubleVector();
    const std::span<const double> x = inPlace ? samples.span<double>() : std::span<const double>(converted);
    const double rate = fs();
    auto stretch = [x, first](qint64 a, qint64 b) { return x.subspan(size_t(a - first), size_t(b - a + 1)); };
    // The 101 samples ending with the first boundary, as far as the shown rows reach: a
    // window reaching before row 0 read as empty gave a baseline, and a table, of NaN.
    const std::span<const double> base = stretch(first, P[0]);
    const double b = mean(base), sb = pstd(base);
    const std::span<const double> event = stretch(P[0], P[size_t(n - 1)]);
    double charge = 0;
    for (double v : event)
        charge += b - v;
    // The charge of an event is a fraction of a pC: kept as it is, not cut to a whole
    // number (which made every hand-confirmed event's charge 0).
    charge /= rate;
    std::pair<double, double> level;
    try {
        level = measureStretch(event);
        // Samples read in place from a mapped file that changed meanwhile are refused,
        // as a copy of them is.
        if (inPlace)
            samples.checkSource();
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << (dynamic_cast<const Error *>(&e) ? static_cast<const Error &>(e).message()
                                                                         : QString::fromUtf8(e.what()));
        return;
    }
    StepState before = captureSteps();
    // The start of the event is the earliest boundary, wherever the marking began.
    const double initialTime = m.timeAt(w.start + P[0]) * 1000;
    // The fit rows written, in order: the event, then each stage.
    std::vector<std::tuple<qint64, qint64, double>> levels{{P[0], P[size_t(n - 1)], level.first}};
    std::vector<std::vector<double>> rows;
    auto row = [&](double current, double spread, double time, double rowCharge, double stageindex) {
        rows.push_back({b, sb, current, current / b, std::abs(b - current), std::abs(b - current) / b, time, rowCharge,
                        spread, initialTime, -1, -1, -1, double(signal.name()), double(n - 1), stageindex, 0});
    };
    row(level.first, level.second, double(P[size_t(n - 1)] - P[0]) / rate * 1000, charge, -1);
    if (temppoint.size() >= 3)
        for (qint64 i = 0; i + 1 < n; ++i) {
            const auto [li, si] = measureStretch(stretch(P[size_t(i)], P[size_t(i + 1)]));
            levels.emplace_back(P[size_t(i)], P[size_t(i + 1)], li);
            row(li, si, double(P[size_t(i + 1)] - P[size_t(i)]) / rate * 1000, -1, double(i));
        }
    const QStringList &names = nanoporestore::head();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (qsizetype j = 0; j < names.size(); ++j) {
        std::vector<double> values;
        for (const auto &r : rows)
            values.push_back(r[size_t(j)]);
        columns.emplace_back(frame::Scalar(names[j]), frame::ColumnInput(std::move(values)));
    }
    signal.setSignal(frame::DataFrame::fromColumns(columns));
    // Every column of the rows takes the levels: a fit trace of two columns (left by an
    // ADEPT or k-means analysis before a cutting run) used to keep the analysis's levels,
    // drawn as the confirmed signal's fit curve.
    // Only the rows of the event are written (the whole window was read and written back).
    for (std::size_t c = 0; c < m.fitColumnCount(); ++c)
        for (const auto &[a, b, value] : levels)
            signalmodel->setFitRows(w.start + a, w.start + b + 1, value, c);
    tbmodel->updatedata(signal.signal());
    updatestatus();
    listView->viewport()->update();
    updateplot();
    pushStepEdit(QT_TRANSLATE_NOOP("DaraveveVidaZod", "Confirm steps"), std::move(before));
}

// ---- undo of hand edits of steps ------------------------------------------------------------------------------
//
// Kept on purpose although hand edits are otherwise plain changes of the signal: one slip
// of the mouse over a step line overwrote the analysis's value of that step with no way
// back. Each drag and each confirmation is one step on the window's undo stack.

DaraveveVidaZod::StepState DaraveveVidaZod::captureSteps() const
{
    StepState state;
    if (!hasCurrentSignal())
        return state;
    const nanoporestore::SignalModel &m = model();
    state.key = *m.currentindex();
    if (const std::optional<frame::DataFrame> table = m.currentTable())
        state.table = table->copy();
    const nanoporestore::Window w = m.currentWindow();
    state.start = w.start;
    // Each column of the window, a second one too (read in place, its compact form kept).
    for (std::size_t c = 0; c < m.fitColumnCount(); ++c)
        state.fit.push_back(m.fitColumn(w.start, w.stop, c));
    return state;
}

void DaraveveVidaZod::restoreSteps(const StepState &state)
{
    if (!signalmodel || !signalmodel->contains(state.key))
        return;
    // Only the signal view shows a signal's table: manual cutting and the whole trace
    // ("RawPlot", "FitPlot") keep their view. An undo used to wipe the cutting view, or put
    // the signal in its place with "Manual" still on; it put the signal in the whole
    // trace's place, the level lines gone, or left "FitPlot"'s plot empty when another
    // signal had been shown since the edit.
    const bool signalView = workmodel == u"signalmode";
    // No pyramid may read the fit trace while it is written: "FitPlot" is drawn again.
    const bool fitCurves = !pw->pyramidCurves().empty();
    const QCPRange xRange = pw->xRange(), yRange = pw->yRange();
    if (fitCurves)
        clearplot();
    nanoporestore::SignalArray signal = signalmodel->at(state.key);
    std::optional<frame::DataFrame> table;
    if (state.table) {
        table = state.table->copy();
        // Marks are no step edit: the table keeps the marks it has now.
        const std::optional<frame::DataFrame> &now = signal.signal();
        if (now && now->rows() == table->rows() && now->contains(frame::Scalar("marker")) &&
            table->contains(frame::Scalar("marker")))
            table->set(frame::Scalar("marker"), frame::ColumnInput(column(*now, "marker")));
    }
    signal.setSignal(table);
    ++revision_;
    if (!state.fit.empty() && signalmodel->fitColumnCount() == state.fit.size())
        for (std::size_t c = 0; c < state.fit.size(); ++c)
            signalmodel->updatefitdata(state.start, state.start + qint64(state.fit[c].size()), state.fit[c], c);
    listView->viewport()->update();
    updatestatus();
    if (signalmodel->currentindex() == state.key) {
        refreshTable();
        if (signalView) {
            updateplot();
            // The view the user zoomed to stays: the redraw put the whole window back, so
            // an undo of a slip made while zoomed in to place a line lost the place.
            pw->holdRange(xRange, yRange);
        }
    } else if (signalView && fitplotitem && hasCurrentSignal() && !state.fit.empty()) {
        // The signal shown beside it shares the rows their windows have in common: its fit
        // curve is drawn again from them (it kept the undone levels there), the view and
        // the points picked left as they are.
        const nanoporestore::Window w = signalmodel->currentWindow();
        if (w.start < state.start + qint64(state.fit.front().size()) && state.start < w.stop)
            ToolboxPlot::setCurveData(fitplotitem, signalmodel->currentrawtime(), signalmodel->fitColumn(w.start, w.stop, 0));
    }
    if (!signalView && fitCurves) {
        plotrawdatawithfitdata();
        pw->holdRange(xRange, yRange);
    }
}

class StepEditCommand : public QUndoCommand {
public:
    // source: the English text, kept so the command's text follows a switch of the language.
    StepEditCommand(DaraveveVidaZod *window, const char *source, std::weak_ptr<nanoporestore::SignalModel> model,
                    DaraveveVidaZod::StepState before, DaraveveVidaZod::StepState after)
        : QUndoCommand(DaraveveVidaZodUi::translate("DaraveveVidaZod", source)), source_(source), window_(window),
          model_(std::move(model)), before_(std::move(before)), after_(std::move(after))
    {
    }
    void retranslate() { setText(DaraveveVidaZodUi::translate("DaraveveVidaZod", source_)); }
    void undo() override { restore(before_); }
    void redo() override
    {
        // The edit itself has been made already.
        if (first_) {
            first_ = false;
            return;
        }
        restore(after_);
    }

private:
    void restore(const DaraveveVidaZod::StepState &state)
    {
        if (window_ && !model_.expired() && model_.lock() == window_->signalmodel)
            window_->guard(QStringLiteral("undo"), [this, &state] { window_->restoreSteps(state); });
    }
    const char *source_;
    QPointer<DaraveveVidaZod> window_;
    std::weak_ptr<nanoporestore::SignalModel> model_;
    DaraveveVidaZod::StepState before_, after_;
    bool first_ = true;
};

void DaraveveVidaZod::pushStepEdit(const char *text, StepState before)
{
    StepState after = captureSteps();
    if (after.key != before.key)
        return;
    const bool sameTable = bool(after.table) == bool(before.table) && (!after.table || after.table->equals(*before.table));
    if (sameTable && after.fit == before.fit)
        return;
    ++revision_;
    undoStack.push(new StepEditCommand(this, text, signalmodel, std::move(before), std::move(after)));
}

void DaraveveVidaZod::retranslateEdits()
{
    for (int i = 0; i < undoStack.count(); ++i)
        if (auto *edit = dynamic_cast<StepEditCommand *>(const_cast<QUndoCommand *>(undoStack.command(i))))
            edit->retranslate();
    updateUndoActions();
}

void DaraveveVidaZod::updateUndoActions()
{
    // The action's text is "Undo" or "Redo" and the edit's text, in the interface's
    // language at the time it is shown.
    const auto named = [](const char *prefix, const QString &edit) {
        const QString action = DaraveveVidaZodUi::translate("DaraveveVidaZod", prefix);
        return edit.isEmpty() ? action : action + u' ' + edit;
    };
    undoAction->setEnabled(undoStack.canUndo());
    undoAction->setText(named(QT_TRANSLATE_NOOP("DaraveveVidaZod", "Undo"), undoStack.undoText()));
    redoAction->setEnabled(undoStack.canRedo());
    redoAction->setText(named(QT_TRANSLATE_NOOP("DaraveveVidaZod", "Redo"), undoStack.redoText()));
}

} // namespace velmora
