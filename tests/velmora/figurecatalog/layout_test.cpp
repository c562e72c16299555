// The layout of the line-family figures as drawn: every axis label and tick label lies
// inside the figure and clear of the neighbouring axes, also after a label is edited,
// and a figure written to its file reads back laid out as it was shown.
#include "builderfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"
#include "velmora/apps/visualization/vlmfig/ploter/psdchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterHstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmsurface.h"

#include "plot/colorbar.h"

#include "plot/axis.h"
#include "plot/figurecanvas.h"
#include "plot/text.h"

#include <QApplication>

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

VlmSeriers xcol(std::vector<double> v, const QString &name = "Time", const QString &unit = "s")
{
    return col(std::move(v), name, unit, "X");
}

std::vector<double> wave(size_t n, double f, double scale)
{
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = scale * (std::sin(f * double(i)) + 0.3 * std::cos(7.1 * f * double(i)));
    return out;
}

std::vector<double> times(size_t n)
{
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = double(i) * 1e-4;
    return out;
}

// Columns of a recording: long names and units, values in the thousands so that the
// tick labels are wide.
RoleData recording(int ycolumns)
{
    const size_t n = 512;
    RoleData d{{"X", {xcol(times(n))}}, {"Y", {}}};
    for (int k = 0; k < ycolumns; ++k)
        d[1].second.push_back(col(wave(n, 0.05 * (k + 1), 12000.0 * (k + 1)),
                                  QStringLiteral("Ionic current of channel %1").arg(k + 1), "pA"));
    return d;
}

RoleData histfit()
{
    std::vector<double> centres, counts, x, fit;
    for (int i = 0; i < 30; ++i) {
        const double c = -3 + 0.2 * i;
        centres.push_back(c);
        counts.push_back(std::round(25000 * std::exp(-c * c / 2)));
    }
    for (int i = 0; i < 200; ++i) {
        x.push_back(-3 + 0.03 * i);
        fit.push_back(25000 * std::exp(-x.back() * x.back() / 2));
    }
    return RoleData{{"X", {xcol(centres, "Dwell time of the events", "ms"), xcol(x, "Dwell time of the events", "ms")}},
                    {"Y", {col(counts, "Counts of the events"), col(fit, "Gaussian fit")}}};
}

// Labelled scatters of several Y columns, each against the X column.
RoleData labelled(int ycolumns)
{
    RoleData d = recording(ycolumns);
    std::vector<double> labels(d[0].second[0].shape());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = double(i % 3);
    d.emplace_back(QStringLiteral("label"), std::vector<VlmSeriers>(size_t(ycolumns), col(labels, "group", "", "label")));
    return d;
}

// The grid the builders of several axes ask for: two columns.
struct TwoColumns {
    TwoColumns() : oldGrid(PlotBuilder::askGridColumns()), oldScatter(askColumns())
    {
        PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(2); };
        askColumns() = [](QWidget *, int) { return std::optional<int>(2); };
    }
    ~TwoColumns()
    {
        PlotBuilder::askGridColumns() = oldGrid;
        askColumns() = oldScatter;
    }
    PlotBuilder::ColumnsAsk oldGrid;
    ColumnAsk oldScatter;
};

void drawNow(Fig2DCore &w)
{
    w.show();
    QApplication::processEvents();
    w.canvas()->repaint();
    QApplication::processEvents();
    w.fig()->render_image();
}

// What a user would find wrong: decorations cut at the figure's edge, or running
// into another axes (a twin shares its partner's frame and is left out). The boxes are
// those the layout works with: tick labels whole, an axis label across its axis (a label
// longer than its axes is the user's to shorten).
void expectLaidOut(Fig2DCore &w, const std::string &what)
{
    plot::Figure *fig = w.fig();
    const plot::Bbox page = fig->bbox();
    const double tol = 1.0;
    const auto &axs = w.setupio().axs();
    for (const auto &[name, ax] : axs) {
        const plot::Bbox b = ax->get_tightbbox_for_layout(nullptr);
        const std::string where = what + " " + name.toStdString();
        EXPECT_GE(b.xmin(), page.xmin() - tol) << where << " cut at the left";
        EXPECT_GE(b.ymin(), page.ymin() - tol) << where << " cut at the bottom";
        EXPECT_LE(b.xmax(), page.xmax() + tol) << where << " cut at the right";
        EXPECT_LE(b.ymax(), page.ymax() + tol) << where << " cut at the top";
        for (const auto &[other, oax] : axs) {
            if (oax == ax || w.setupio().twinedax(oax) || w.setupio().twinedax(ax)) continue;
            const plot::Bbox f = oax->bbox();
            const double dx = std::min(b.xmax(), f.xmax()) - std::max(b.xmin(), f.xmin());
            const double dy = std::min(b.ymax(), f.ymax()) - std::max(b.ymin(), f.ymin());
            EXPECT_FALSE(dx > tol && dy > tol) << where << " runs into " << other.toStdString();
        }
    }
}

// The edit of the axes editor: a longer y label in a larger font on every axes.
void editLabels(Fig2DCore &w)
{
    for (const auto &[name, ax] : w.setupio().axs()) {
        const Value stored = w.setupio().axesparm(name);
        if (!stored.isRecord() || !stored.toRecord().contains(QStringLiteral("yaxisparm"))) continue;
        Record r = stored.toRecord();
        Record &y = r.at(QStringLiteral("yaxisparm")).record();
        y.insert(QStringLiteral("ylabel"), QStringLiteral("Edited current/pA"));
        y.insert(QStringLiteral("fontsize_yl"), 16.0);
        w.setupio().axsetter(r, name);
    }
}

std::vector<plot::Bbox> positions(Fig2DCore &w)
{
    std::vector<plot::Bbox> out;
    for (const auto &[name, ax] : w.setupio().axs()) out.push_back(ax->get_position());
    return out;
}

template <class B>
void expectLayoutKept(const BuilderData &data)
{
    Built<B> w;
    w->_plot(data);
    const std::string what = w->tag.value(QStringLiteral("figtype")).asString().toStdString();
    drawNow(*w);
    expectLaidOut(*w, what + " drawn");
    editLabels(*w);
    drawNow(*w);
    expectLaidOut(*w, what + " edited");
    const std::vector<plot::Bbox> shown = positions(*w);
    Built<B> back;
    reopen(*w, back);
    back->resize(800, 600);
    drawNow(*back);
    const std::vector<plot::Bbox> reread = positions(*back);
    ASSERT_EQ(shown.size(), reread.size());
    for (size_t i = 0; i < shown.size(); ++i)
        for (auto [a, b] : {std::pair{shown[i].x0, reread[i].x0}, std::pair{shown[i].y0, reread[i].y0},
                            std::pair{shown[i].x1, reread[i].x1}, std::pair{shown[i].y1, reread[i].y1}})
            EXPECT_NEAR(a, b, 1e-4) << what << " axes " << i << " moved when the figure was reopened";
}

TEST(FigureLayout, LabelsFitTheFigureAndKeepClearOfTheOtherAxes)
{
    TwoColumns grid;
    expectLayoutKept<PsdChart>(recording(1));
    expectLayoutKept<HistFitLineChart>(histfit());
    expectLayoutKept<LineYoffsetplot>(recording(3));
    expectLayoutKept<LineSharedX>(recording(3));
    expectLayoutKept<LineWithHstg>(recording(2));
    expectLayoutKept<HistoChart>(recording(4));
    expectLayoutKept<ScatterNlabel>(labelled(4));
}

TEST(FigureLayout, TheMarginalHistogramsLineUpWithTheScatterBesideItsColourBar)
{
    // The density scatter narrows its axes for the colour bar: the histogram above it
    // keeps the scatter's x extent, also when the figure is reopened.
    Built<Scatterkdehistochart> w;
    w->_plot(recording(1));
    const auto expectLinedUp = [](Fig2DCore &win, const std::string &what) {
        drawNow(win);
        plot::Axes *main = win.setupio().axes("ax0"), *top = win.setupio().axes("ax_twinx");
        const plot::Bbox m = main->bbox(), t = top->bbox();
        EXPECT_NEAR(t.xmin(), m.xmin(), 1.0) << what;
        EXPECT_NEAR(t.xmax(), m.xmax(), 1.0) << what;
        EXPECT_GT(t.ymin(), m.ymax()) << what;   // still above it
    };
    expectLinedUp(*w, "drawn");
    Built<Scatterkdehistochart> back;
    reopen(*w, back);
    back->resize(800, 600);
    expectLinedUp(*back, "reopened");
    expectLaidOut(*back, "Scatterkdehist reopened");
}

TEST(FigureLayout, TheSurfacesColourBarLeavesTheZTicksInSight)
{
    const auto old = VlmColormesh::askInitparm();
    VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    std::vector<std::vector<double>> grid(12, std::vector<double>(12));
    QStringList names;
    for (size_t c = 0; c < grid.size(); ++c) {
        names << QStringLiteral("c%1").arg(c);
        for (size_t r = 0; r < grid[c].size(); ++r) grid[c][r] = 15000.0 * std::sin(0.4 * double(c)) * std::cos(0.3 * double(r));
    }
    Built<Surface3DChart> w;
    w->_plot(sheetOf(grid, names));
    drawNow(*w);
    plot::Axes *ax = w->setupio().axes("ax0");
    auto el = elementAs<VlmSurface>(*w, "ax0", "surface0");
    ASSERT_TRUE(el && el->colorbar());
    // The texts the 3-D axes drew (its tick labels and axis labels) end left of the bar.
    EXPECT_LE(ax->get_tightbbox(nullptr).xmax(), el->colorbar()->ax()->bbox().xmin() + 1.0);
    EXPECT_LE(el->colorbar()->ax()->get_tightbbox(nullptr).xmax(), w->fig()->bbox().xmax() + 1.0);
    VlmColormesh::askInitparm() = old;
}

// A y label edited to a text taller than its axes: the window lays the figure out as
// matplotlib's tight_layout does, room for the label's thickness and none along its
// length, so the label stands centred on its axes and runs past the figure's top and
// bottom edges. matplotlib 3.6, the same figure (12 x 10 cm at 100 dpi, the line
// 0..1000 over 0..1, x label "Time/s"):
//   ax.set_ylabel('Ionic current through the nanopore in the membrane (pA)', fontsize=16)
//   fig.tight_layout(); ax.bbox.extents -> 88.78 58.28 457.44 378.7 (before: 79.78)
TEST(FigureLayout, ALabelEditedLongerThanItsAxesIsCentredOnItAsMatplotlibLaysItOut)
{
    Built<LineChart> w;
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(i * 0.01);
        y.push_back(i * 10.0);
    }
    w->_plot(RoleData{{"X", {xcol(x)}}, {"Y", {col(y, "Current", "pA")}}});
    drawNow(*w);
    plot::Axes *ax = w->setupio().axes("ax0");
    EXPECT_NEAR(ax->bbox().x0, 79.78, 1.0);

    Record r = w->setupio().axesparm("ax0").toRecord();
    Record &yr = r.at(QStringLiteral("yaxisparm")).record();
    yr.insert(QStringLiteral("ylabel"), QStringLiteral("Ionic current through the nanopore in the membrane (pA)"));
    yr.insert(QStringLiteral("fontsize_yl"), 16.0);
    w->setupio().axsetter(r, "ax0");
    drawNow(*w);

    const plot::Bbox b = ax->bbox();
    for (auto [got, want] : {std::pair{b.x0, 88.78}, std::pair{b.y0, 58.28}, std::pair{b.x1, 457.44}, std::pair{b.y1, 378.7}})
        EXPECT_NEAR(got, want, 1.0) << "axes box (" << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << ")";
    plot::Figure *fig = w->fig();
    const plot::Bbox page = fig->bbox();
    const plot::Bbox lb = ax->yaxis->get_label()->window_extent(fig->get_dpi());
    EXPECT_GE(lb.xmin(), page.xmin());
    EXPECT_LT(lb.xmax(), b.xmin());
    EXPECT_NEAR((lb.ymin() + lb.ymax()) / 2, (b.ymin() + b.ymax()) / 2, 1.0);
    EXPECT_LT(lb.ymin(), page.ymin());
    EXPECT_GT(lb.ymax(), page.ymax());

    // On the canvas the label's ink fills its strip from the top of the figure to the
    // bottom, left of the tick labels.
    const QImage shot = w->canvas()->grab().toImage();
    const double scale = shot.width() / w->canvas()->width();
    auto inkInRows = [&](int r0, int r1) {
        for (int py = r0; py < r1; ++py)
            for (int px = int(lb.xmin() * scale); px < int(lb.xmax() * scale); ++px)
                if (qGray(shot.pixel(px, py)) < 128) return true;
        return false;
    };
    const int top = 0, bottom = int(page.height() * scale);
    EXPECT_TRUE(inkInRows(top, top + int(10 * scale))) << "no label at the figure's top";
    EXPECT_TRUE(inkInRows(bottom - int(10 * scale), bottom)) << "no label at the figure's bottom";
}

} // namespace
} // namespace velmora::vlmfig::test
