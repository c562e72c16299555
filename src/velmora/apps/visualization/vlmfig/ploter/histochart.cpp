/*
 * Draws histograms of the Y columns, plain or weighted, on a grid of axes. Both _plot methods work
 * in two passes: the first reads each column and hands it to VlmHistPatch::countable, the second
 * lays out the grid and draws, so an exception from the first leaves the figure without new axes.
 * Every element is created and registered, then its axes recorded, and getfigureparam runs once at
 * the end.
 */
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"

#include "core/errors.h"
#include "plot/axes.h"


namespace velmora::vlmfig {

namespace {

// Taken modulo the list size, so the eleventh histogram (k = 10) has the first colour again.
// Entries carry no alpha, which lets a caller append one: "#1f77b4" + "7d" is "#1f77b47d".
const QStringList kTableau{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                           "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// The Y columns: a record without "Y" is the lookup error naming it; an empty list
// fails when its grid of no rows is laid out.
const std::vector<VlmSeriers> &yColumns(const BuilderData &data) { return rolelist(data, QStringLiteral("Y")); }

// The axes of a grid of rows x cols holding count axes, row by row.
std::vector<plot::Axes *> gridAxes(PlotBuilder &w, int rows, int cols, int count)
{
    // Cell k sits in row k / cols and column k % cols, given as half-open spans: with cols = 3, k
    // = 4 is "ax4" over rows 1 to 2 and columns 1 to 2. The result holds the smaller of count and
    // rows * cols entries, so it can be shorter than count and callers must limit their index.
    w.setgrid(rows, cols);
    std::vector<plot::Axes *> out;
    for (int k = 0; k < count && k < rows * cols; ++k)
        out.push_back(w.addsubplot(QStringLiteral("ax%1").arg(k), k / cols, k / cols + 1, k % cols, k % cols + 1));
    return out;
}

// The unit or long name of a column, or an empty text when reading it throws an Error, so a
// missing header does not stop the drawing. Other exception types pass through.
QString header(const VlmSeriers &c, bool unit)
{
    try {
        return unit ? c.unit() : c.longname();
    } catch (const Error &) {
        return QString();
    }
}

} // namespace

HistoChart::HistoChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/histogram_blue.svg"), QStringLiteral("1DHist"), true, QStringLiteral("Hist"));
}

void HistoChart::creatartist(const QString &name, std::vector<double> values, plot::Axes *ax, const QString &longname,
                             const QString &unit, const QString &initcolor)
{
    auto el = std::make_shared<VlmHistPatch>(name, std::move(values), ax, longname, unit, Record(),
                                             QStringLiteral("vertical"), initcolor);
    el->create();
    // Qualified because this class's own creatartist hides the base overloads.
    PlotBuilder::creatartist(ax, el);
}

void HistoChart::plotsingle(std::vector<double> values, const QString &longname, const QString &unit, const QString &initcolor)
{
    plot::Axes *ax = gridAxes(*this, 1, 1, 1).front();
    creatartist(QStringLiteral("hist0"), std::move(values), ax, longname, unit, initcolor);
    setupio().addaxparm(ax);
    getfigureparam();
}

void HistoChart::_plot(const BuilderData &data)
{
    const std::vector<VlmSeriers> &ys = yColumns(data);
    std::vector<std::vector<double>> values;
    for (const VlmSeriers &c : ys) {
        values.push_back(columnValues(c, QStringLiteral("Y")));
        // The null pointer means no weights. The values are only read here; they are moved out
        // when drawn.
        VlmHistPatch::countable(values.back(), nullptr, header(c, false));
    }
    const int n = int(ys.size());
    const auto [rows, cols] = gridshape(n);
    const std::vector<plot::Axes *> axes = gridAxes(*this, rows, cols, n);
    const bool single = rows == 1 && cols == 1;
    for (int k = 0; k < n; ++k) {
        // Limits the index to the last axes: five columns on a single axes all get index 0.
        plot::Axes *ax = axes[std::min<size_t>(size_t(k), axes.size() - 1)];
        // Overlapping histograms must show through each other, hence the alpha on a one-cell grid.
        // A lone Y column also counts as single.
        const QString color = single ? kTableau[k % kTableau.size()] + QStringLiteral("7d") : QStringLiteral("#1f77b4ff");
        creatartist(QStringLiteral("hist%1").arg(k), std::move(values[size_t(k)]), ax, header(ys[size_t(k)], false),
                    header(ys[size_t(k)], true), color);
        setupio().addaxparm(ax);
    }
    getfigureparam();
}

HistoChartWeighted::HistoChartWeighted(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/histogram_blue.svg"), QStringLiteral("1DHistweighted"), true, QStringLiteral("HistWeighted"));
}

void HistoChartWeighted::_plot(const BuilderData &data)
{
    const std::vector<VlmSeriers> &ys = yColumns(data);
    // A figure of weighted histograms needs its "weights" role (an empty one draws every
    // column unweighted); the lengths are the element's to compare.
    const std::vector<VlmSeriers> *ws = &rolelist(data, QStringLiteral("weights"));
    std::vector<std::vector<double>> values;
    std::vector<std::optional<std::vector<double>>> weights;
    for (size_t k = 0; k < ys.size(); ++k) {
        values.push_back(columnValues(ys[k], QStringLiteral("Y")));
        // With three Y columns and two weight columns, the third entry is nullopt. One entry is
        // pushed per Y column either way, which keeps weights[k] in step with values[k].
        weights.push_back(k < ws->size() ? std::optional(columnValues((*ws)[k], QStringLiteral("weights"))) : std::nullopt);
        VlmHistPatch::countable(values.back(), weights.back() ? &*weights.back() : nullptr, header(ys[k], false));
    }
    const int n = int(ys.size());
    const auto [rows, cols] = gridshape(n);
    const std::vector<plot::Axes *> axes = gridAxes(*this, rows, cols, n);
    for (int k = 0; k < n; ++k) {
        plot::Axes *ax = axes[std::min<size_t>(size_t(k), axes.size() - 1)];
        // Built here directly since the weights are a further constructor argument. The values are
        // moved, so each values[k] can be used only once; the weights are copied.
        auto el = std::make_shared<VlmHistPatch>(QStringLiteral("histmesh%1").arg(k), std::move(values[size_t(k)]), ax,
                                                 header(ys[size_t(k)], false), header(ys[size_t(k)], true), Record(),
                                                 QStringLiteral("vertical"), QStringLiteral("#1f77b4ff"), weights[size_t(k)]);
        el->create();
        creatartist(ax, el);
        setupio().addaxparm(ax);
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
