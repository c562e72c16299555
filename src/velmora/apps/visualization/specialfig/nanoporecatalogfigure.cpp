/*
 * Draws a one-row, three-panel summary of an event table: a scatter of Current against Time, then
 * a histogram of each. A table given to plotTable is wrapped as a sheet and takes the same path
 * through _plot as any other builder data. There the sheet is checked, the grid and sizes are set,
 * both columns are read through namedColumn, and the artists are then made axes by axes. Failures
 * leave as exceptions, with no rollback of what is already on the window.
 */
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

namespace velmora::specialfig {

namespace {

// The numbers of a column found by its label, or else by its long name.
std::vector<double> namedColumn(const VlmArray &sheet, const QString &name)
{
    // indexOf gives the first match or -1, so a column labelled "Time" wins over an earlier one
    // that has "Time" only as its long name.
    int at = int(sheet.columns().indexOf(name));
    if (at < 0) at = int(sheet.names().indexOf(name));
    if (at < 0) throw KeyError(pyQuote(name));
    const frame::DataFrame df = sheet.data();
    try {
        return df.columnAt(at)->toDoubles();
    } catch (const TypeError &) {
        // The conversion error is replaced by one that names the column; other exceptions pass
        // through unchanged.
        throw ValueError(QStringLiteral("the column %1 holds no numbers").arg(name));
    }
}

} // namespace

VerovudaVuvo::VerovudaVuvo(QWidget *parent) : PlotBuilder(parent)
{
    vlmfig::registerscatterkinds();
    settag(QStringLiteral(":/blue/line_blue.svg"), QStringLiteral("verovudavuvo"), false, QStringLiteral("nanoporeinfo"));
}

void VerovudaVuvo::plotTable(const frame::DataFrame &table) { _plot(vlmfig::BuilderData(VlmArray(frame::FrameInput(table)))); }

void VerovudaVuvo::_plot(const vlmfig::BuilderData &data)
{
    // get_if yields null when data holds another alternative, so this one test refuses both a
    // wrong kind and an empty sheet before the grid is touched.
    const auto *sheet = std::get_if<VlmArray>(&data);
    if (!sheet || !sheet->hasData()) throw ValueError(QStringLiteral("the summary figure needs the event result table"));
    setgrid(1, 3);
    plot::Axes *scatterAx = cellax(QStringLiteral("ax0"), 0, 0);
    plot::Axes *currentAx = cellax(QStringLiteral("ax1"), 0, 1);
    plot::Axes *timeAx = cellax(QStringLiteral("ax2"), 0, 2);
    fig()->set_size_inches(7.8, 2.8);
    canvas()->resize(780, 300);
    resize(1024, 400);
    // Both columns are read before the first artist is made, so a missing Time column leaves no
    // scatter behind, only the axes.
    const std::vector<double> current = namedColumn(*sheet, QStringLiteral("Current"));
    const std::vector<double> time = namedColumn(*sheet, QStringLiteral("Time"));

    auto scatter = std::make_shared<vlmfig::VlmScatter>(
        QStringLiteral("sc0"), std::make_shared<vlmfig::XYData>(vlmfig::XYData{current, time, std::nullopt, std::nullopt, std::nullopt}),
        scatterAx, QStringList{QStringLiteral("Current"), QStringLiteral("Time")}, QStringList{QStringLiteral("pA"), QStringLiteral("ms")});
    scatter->create();
    creatartist(scatterAx, scatter);
    setupio().addaxparm(scatterAx);
    // Element names are unique per axes: both histograms are "hist0".
    struct Histogram {
        plot::Axes *ax;
        // A reference, not a copy: current and time must outlive the loop.
        const std::vector<double> &values;
        QString longname, unit;
    };
    for (const Histogram &h : {Histogram{currentAx, current, QStringLiteral("Current"), QStringLiteral("pA")},
                               Histogram{timeAx, time, QStringLiteral("Time"), QStringLiteral("ms")}}) {
        auto hist = std::make_shared<vlmfig::VlmHistPatch>(QStringLiteral("hist0"), h.values, h.ax, h.longname, h.unit,
                                                           Record(), QStringLiteral("vertical"));
        hist->create();
        creatartist(h.ax, hist);
        setupio().addaxparm(h.ax);
    }
    // Three axes side by side on a figure 2.8 inches high: with the default margins the
    // x labels are cut off below and each y label runs into the axes on its left.
    fig()->tight_layout();
    getfigureparam();
}

} // namespace velmora::specialfig
