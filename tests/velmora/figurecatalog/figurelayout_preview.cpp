// Renders the figures whose layout follows their texts, for looking at them (under
// xvfb-run or the offscreen platform):
//     figurelayout_preview <out-prefix> [--chinese] [--theme <name>]
// writes <prefix>_<figtype>.png as drawn and <prefix>_<figtype>_edited.png after a
// longer y label in a larger font, <prefix>_twin.png (three lines on two scales) and
// <prefix>_hist1e300.png (a histogram of values up to plus and minus 1e300),
// <prefix>_surface.png and <prefix>_scatterkdehist.png (a surface and a density scatter
// with their colour bars), <prefix>_longlabel.png (a line chart whose y label was edited
// to a text taller than its axes).
#include "../distribution/sheetkit.h"
#include "../signalwindow/previewstart.h"

#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithtwinaxis.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"
#include "velmora/apps/visualization/vlmfig/ploter/psdchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterHstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/ui/stylesheet/theme.h"

#include "plot/figurecanvas.h"

#include <QApplication>
#include <QTranslator>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// The four strings go in the order name, role, unit, data type. The role defaults to "Y", so X and
// label columns have to pass their own.
VlmSeriers col(std::vector<double> v, const QString &name, const QString &unit, const QString &role = "Y")
{
    return VlmSeriers(std::move(v), QStringList{name, role, unit, QStringLiteral("float64")});
}

// One X column of 512 samples, 0 to 0.0511 s, shared by all Y columns. Column k swings at 0.05 *
// (k + 1) rad per sample with a factor of 12000 * (k + 1), so the first stays within 1.3 * 12000 =
// 15600 and the third within 46800. The large values make wide tick labels.
RoleData recording(int ycolumns)
{
    const size_t n = 512;
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = double(i) * 1e-4;
    // X has to be entry 0 and Y entry 1: the loop below, labelled() and main() reach them by
    // position, not by name.
    RoleData d{{"X", {col(t, "Time", "s", "X")}}, {"Y", {}}};
    for (int k = 0; k < ycolumns; ++k) {
        std::vector<double> y(n);
        const double f = 0.05 * (k + 1);
        for (size_t i = 0; i < n; ++i) y[i] = 12000.0 * (k + 1) * (std::sin(f * double(i)) + 0.3 * std::cos(7.1 * f * double(i)));
        d[1].second.push_back(col(y, QStringLiteral("Ionic current of channel %1").arg(k + 1), "pA"));
    }
    return d;
}

// Two X/Y pairs matched by position: 30 bin centres from -3 to 2.8 with rounded counts, then a
// finer curve of 200 points from -3 to 2.97. Both follow 25000 * exp(-x * x / 2), so the bars peak
// at 25000 near x = 0 and the curve runs along their tops.
RoleData histfit()
{
    std::vector<double> centres, counts, x, fit;
    for (int i = 0; i < 30; ++i) {
        centres.push_back(-3 + 0.2 * i);
        counts.push_back(std::round(25000 * std::exp(-centres.back() * centres.back() / 2)));
    }
    for (int i = 0; i < 200; ++i) {
        x.push_back(-3 + 0.03 * i);
        fit.push_back(25000 * std::exp(-x.back() * x.back() / 2));
    }
    return RoleData{{"X", {col(centres, "Dwell time of the events", "ms", "X"), col(x, "Dwell time of the events", "ms", "X")}},
                    {"Y", {col(counts, "Counts of the events", ""), col(fit, "Gaussian fit", "")}}};
}

// Adds a third entry to recording() with one label column per Y column. All are copies of the same
// pattern 0, 1, 2, 0, ... and as long as the X column, so each sample has a group.
RoleData labelled(int ycolumns)
{
    RoleData d = recording(ycolumns);
    std::vector<double> labels(d[0].second[0].shape());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = double(i % 3);
    d.emplace_back(QStringLiteral("label"), std::vector<VlmSeriers>(size_t(ycolumns), col(labels, "group", "", "label")));
    return d;
}

// The first processEvents() delivers the pending show and resize events, so the repaint works at
// the final size; the second handles what the repaint itself posted. Grabbing earlier could save a
// picture of a stale layout.
void show(PlotBuilder *w, const QString &path)
{
    w->show();
    QApplication::processEvents();
    w->canvas()->repaint();
    QApplication::processEvents();
    w->grab().save(path);
}

// Each axes' stored record is copied, two y entries are replaced and the whole record is handed
// back, so the other parameters keep their stored values.
void editLabels(PlotBuilder *w)
{
    for (const auto &[name, ax] : w->setupio().axs()) {
        const Value stored = w->setupio().axesparm(name);
        // Axes without a stored record, or whose record has no y part, are left as drawn; the at()
        // below relies on the key being there.
        if (!stored.isRecord() || !stored.toRecord().contains(QStringLiteral("yaxisparm"))) continue;
        Record r = stored.toRecord();
        // y refers into r, so the inserts change the record that axsetter() receives, not the
        // stored one.
        Record &y = r.at(QStringLiteral("yaxisparm")).record();
        y.insert(QStringLiteral("ylabel"), QStringLiteral("Edited current/pA"));
        y.insert(QStringLiteral("fontsize_yl"), 16.0);
        w->setupio().axsetter(r, name);
    }
}

// Draws one builder type, saves it, edits its labels and saves it again. The same window is used
// for both pictures, so the second shows how an existing layout reacts to the edit.
template <class B>
void shots(const BuilderData &data, const QString &prefix)
{
    auto *w = new B;
    w->_plot(data);
    // Read after _plot(), from the window's own tag, so the file names follow the figure type and
    // not the C++ class.
    const QString type = w->tag.value(QStringLiteral("figtype")).asString();
    w->setWindowTitle(w->tag.value(QStringLiteral("figlabel")).asString() + QStringLiteral("1"));
    w->expandall();
    w->resize(900, 600);
    show(w, prefix + QStringLiteral("_") + type + QStringLiteral(".png"));
    editLabels(w);
    show(w, prefix + QStringLiteral("_") + type + QStringLiteral("_edited.png"));
    w->closewithoutconfirm = true;
    w->close();
}

} // namespace

// The translator is declared here so that it outlives every window drawn below. An empty prefix
// ends the run with code 2 before any figure is built.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    const QString prefix = velmora::test::startPreview(zh);
    if (prefix.isEmpty()) return 2;
    // The bound on t + 1 ignores a --theme that is the last argument. With the arguments program,
    // out, --theme, name, t is 2 and the name is at 3, below the size of 4.
    if (const qsizetype t = app.arguments().indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < app.arguments().size()) {
        // The style has to be chosen before readstyle() is called, and both come before the first
        // window is created.
        vlmtheme().style = app.arguments()[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }
    // These hooks return references, so assigning to them swaps the question for a fixed answer:
    // two columns for a grid, "x" for the twin. They must be in place before the first _plot(), or
    // a builder could stop to wait for a user.
    PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(2); };
    askColumns() = [](QWidget *, int) { return std::optional<int>(2); };
    Linetwinxy::askTwin() = [](QWidget *) { return std::optional<QString>(QStringLiteral("x")); };
    shots<PsdChart>(recording(1), prefix);
    shots<HistFitLineChart>(histfit(), prefix);
    shots<LineYoffsetplot>(recording(3), prefix);
    shots<LineSharedX>(recording(3), prefix);
    shots<LineWithHstg>(recording(2), prefix);
    shots<HistoChart>(recording(4), prefix);
    shots<ScatterNlabel>(labelled(4), prefix);

    auto *twin = new Linetwinxy;
    twin->_plot(recording(3));
    twin->resize(900, 600);
    show(twin, prefix + QStringLiteral("_twin.png"));

    auto *e300 = new HistoChart;
    // The span of these values, 2e300, still fits a double, but the square of one of them would
    // overflow to infinity. The picture therefore shows whether binning and tick labels cope with
    // such a range.
    e300->_plot(RoleData{{"Y", {col({-1e300, -5e299, 0, 0, 3e299, 1e300}, "wide", "pA")}}});
    e300->resize(900, 600);
    show(e300, prefix + QStringLiteral("_hist1e300.png"));
    // A fixed answer for the colour mesh parameters, set before the surface is plotted.
    VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    std::vector<std::vector<double>> grid(12, std::vector<double>(12));
    // The outer index is the column and the inner one the row, matching the one name per outer
    // vector made below. Values stay within plus and minus 15000, which gives wide colour bar
    // labels.
    for (size_t c = 0; c < grid.size(); ++c)
        for (size_t r = 0; r < grid[c].size(); ++r) grid[c][r] = 15000.0 * std::sin(0.4 * double(c)) * std::cos(0.3 * double(r));
    QStringList names;
    for (size_t c = 0; c < grid.size(); ++c) names << QStringLiteral("c%1").arg(c);
    auto *surface = new Surface3DChart;
    surface->_plot(velmora::vlmfig::test::sheetOf(grid, names));
    surface->resize(900, 600);
    show(surface, prefix + QStringLiteral("_surface.png"));
    auto *marginal = new Scatterkdehistochart;
    RoleData one = recording(1);
    marginal->_plot(one);
    marginal->resize(900, 600);
    show(marginal, prefix + QStringLiteral("_scatterkdehist.png"));
    auto *longlabel = new LineChart;
    RoleData line = recording(1);
    // The ramp takes its length from the X column, keeping the pair equally long: 512 points from
    // 0 to 5110.
    std::vector<double> ramp(size_t(line[0].second[0].shape()));
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 10.0 * double(i);
    // Replacing the whole series also replaces its name and unit, so the figure is first laid out
    // with a short label.
    line[1].second[0] = col(ramp, QStringLiteral("Current"), QStringLiteral("pA"));
    longlabel->_plot(line);
    longlabel->resize(900, 600);
    // Taken after _plot() and as a copy; nothing changes on the figure until axsetter() gets it
    // back.
    Record r = longlabel->setupio().axesparm(QStringLiteral("ax0")).toRecord();
    r.at(QStringLiteral("yaxisparm")).record().insert(QStringLiteral("ylabel"), QStringLiteral("Ionic current through the nanopore in the membrane (pA)"));
    r.at(QStringLiteral("yaxisparm")).record().insert(QStringLiteral("fontsize_yl"), 16.0);
    longlabel->setupio().axsetter(r, QStringLiteral("ax0"));
    show(longlabel, prefix + QStringLiteral("_longlabel.png"));
    // The casts give the list a single element type, which the loop needs because the five windows
    // are of different classes.
    for (PlotBuilder *w : {static_cast<PlotBuilder *>(twin), static_cast<PlotBuilder *>(e300), static_cast<PlotBuilder *>(surface),
                           static_cast<PlotBuilder *>(marginal), static_cast<PlotBuilder *>(longlabel)}) {
        w->closewithoutconfirm = true;
        w->close();
    }
    return 0;
}
