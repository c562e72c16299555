// The nanopore summary figure: current against dwell time beside the histograms of
// both, from a result table with further columns, and its figure file reopened through
// the catalogue without drawing again.
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using velmora::specialfig::VerovudaVuvo;

namespace {

// The two columns share no value, so swapped axes or histograms cannot pass the checks. The same
// vectors feed the table and the expected results.
const std::vector<double> kCurrent{-40.5, -38.0, -80.25, -41.0};
const std::vector<double> kTime{0.3, 1.2, 0.8, 2.5};

// Result columns in the toolbox's order, "Current" in nA to show its unit is not read.
frame::DataFrame resultTable(bool withTime = true)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols{
        {frame::Scalar("Baseline"), frame::ColumnInput(std::vector<double>{120, 121, 119, 120})},
        {frame::Scalar("Current"), frame::ColumnInput(kCurrent)},
        {frame::Scalar("DeltaI"), frame::ColumnInput(std::vector<double>{80, 83, 39, 79})}};
    // Left out on request, to try a table that lacks a needed column.
    if (withTime) cols.emplace_back(frame::Scalar("Time"), frame::ColumnInput(kTime));
    return frame::DataFrame::fromColumns(cols);
}

// Holds the general document type, so it also takes a window that comes from the catalogue. The
// confirmation is switched off before closing, and a window already destroyed is skipped.
struct Closer {
    explicit Closer(vlmfig::FigureDocument *w) : w(w) {}
    ~Closer()
    {
        if (w) {
            w->closewithoutconfirm = true;
            w->close();
        }
    }
    QPointer<vlmfig::FigureDocument> w;
};

// Used on a freshly drawn figure and on a reopened one, so both must meet the same expectations. A
// failing ASSERT leaves only this helper; the calling test goes on.
void expectSummary(vlmfig::Fig2DCore &w)
{
    const auto &axs = w.setupio().axs();
    ASSERT_EQ(axs.size(), 3u);
    EXPECT_EQ(axs[0].first, "ax0");
    // The lookup is by axes name and element name. The cast gives null for a missing element or
    // one of another type, and the assertion catches both before the data are read.
    auto sc = std::dynamic_pointer_cast<vlmfig::VlmScatter>(w.element(QStringLiteral("ax0"), QStringLiteral("sc0")));
    ASSERT_TRUE(sc);
    // Current across, dwell time up.
    EXPECT_EQ(sc->xdata(), kCurrent);
    EXPECT_EQ(sc->ydata(), kTime);
    EXPECT_EQ(axs[0].second->get_xlabel(), "Current/pA");
    EXPECT_EQ(axs[0].second->get_ylabel(), "Time/ms");
    // Pairs each histogram's axes with the column it must count: current in ax1, time in ax2.
    const std::pair<const char *, const std::vector<double> *> hists[] = {{"ax1", &kCurrent}, {"ax2", &kTime}};
    for (const auto &[ax, values] : hists) {
        auto h = std::dynamic_pointer_cast<vlmfig::VlmHistPatch>(w.element(QString::fromLatin1(ax), QStringLiteral("hist0")));
        ASSERT_TRUE(h) << ax;
        EXPECT_EQ(h->ydata(), *values) << ax;
    }
    EXPECT_NEAR(w.fig()->get_size_inches().first, 7.8, 1e-9);
    EXPECT_NEAR(w.fig()->get_size_inches().second, 2.8, 1e-9);
}

} // namespace

TEST(SummaryFigure, CurrentAgainstDwellTimeBesideBothHistograms)
{
    auto *w = new VerovudaVuvo;
    Closer guard(w);
    EXPECT_EQ(w->tag.at(QStringLiteral("figtype")).asString(), "verovudavuvo");
    EXPECT_EQ(w->tag.at(QStringLiteral("figlabel")).asString(), "nanoporeinfo");
    // The table also has Baseline and DeltaI columns ahead of and after Current, so the right data
    // can only be found by column name, not by position.
    w->plotTable(resultTable());
    expectSummary(*w);
    EXPECT_EQ(w->canvas()->size(), QSize(780, 300));
    EXPECT_EQ(w->size(), QSize(1024, 400));

    // A table without the dwell time names the column.
    auto *bad = new VerovudaVuvo;
    Closer guard2(bad);
    try {
        bad->plotTable(resultTable(false));
        ADD_FAILURE() << "no error";
    } catch (const KeyError &e) {
        // The single quotes are part of the message.
        EXPECT_EQ(e.message(), "'Time'");
    }
}

TEST(SummaryFigure, FigureFileReopensWithoutDrawingAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summary.vlmfig"));
    {
        auto *w = new VerovudaVuvo;
        Closer guard(w);
        w->plotTable(resultTable());
        // The title set here is the name under which the group is opened in the file below.
        w->setWindowTitle(QStringLiteral("infofig_1"));
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    const h5::Group g = hf.group(QStringLiteral("infofig_1"));
    EXPECT_EQ(g.attrs().readText(QStringLiteral("figtype")), "verovudavuvo");
    std::unique_ptr<vlmfig::FigureDocument> again = visualization::windowForStoredFigure(QStringLiteral("verovudavuvo"));
    auto *reopened = dynamic_cast<VerovudaVuvo *>(again.get());
    ASSERT_NE(reopened, nullptr);
    // Ownership passes from the unique_ptr to the guard, which closes the window at the end. The
    // assertion comes first, while the unique_ptr still owns the window and would free it on
    // failure.
    Closer guard(again.release());
    EXPECT_TRUE(reopened->loadfig(hf, g).isEmpty());
    // plotTable is not called on this window, so the data, labels and size checked here come from
    // loading the file.
    expectSummary(*reopened);
}

TEST(SummaryFigure, EveryLabelShowsWholeAndKeepsClearOfTheNeighbouringAxes)
{
    // A run's worth of events: currents of a hundred picoamperes, dwell times up to 12 ms.
    std::vector<double> current, time;
    // Taking the fractional part of a growing multiple scatters the values without randomness.
    // Currents run from -120 to just under -40 and times from 0.05 to just under 12.05. For i = 1
    // they are -70.56 and 4.574; for i = 2 the current is -120 + 80 * 0.236 = -101.12.
    for (int i = 0; i < 300; ++i) {
        current.push_back(-120.0 + 80.0 * std::fmod(i * 0.618, 1.0));
        time.push_back(0.05 + 12.0 * std::fmod(i * 0.377, 1.0));
    }
    auto *w = new VerovudaVuvo;
    Closer guard(w);
    w->plotTable(frame::DataFrame::fromColumns(
        {{frame::Scalar("Current"), frame::ColumnInput(current)}, {frame::Scalar("Time"), frame::ColumnInput(time)}}));
    // Showing the window and handling its events lets the canvas take its final size. The boxes
    // are measured only after that and after a full render, so they belong to the layout as shown.
    w->show();
    QApplication::processEvents();
    w->canvas()->repaint();
    QApplication::processEvents();
    plot::Figure *fig = w->fig();
    fig->render_image();
    const plot::Bbox page = fig->bbox();
    std::vector<plot::Bbox> boxes;
    for (const auto &[name, ax] : w->setupio().axs()) {
        SCOPED_TRACE(name.toStdString());
        const plot::Bbox b = ax->get_tightbbox();
        // Half a pixel of slack on each side allows for rounding at the page edge.
        EXPECT_GE(b.xmin(), page.xmin() - 0.5);
        EXPECT_GE(b.ymin(), page.ymin() - 0.5);
        EXPECT_LE(b.xmax(), page.xmax() + 0.5);
        EXPECT_LE(b.ymax(), page.ymax() + 0.5);
        // Each axes is compared with the one before it, which relies on the store listing them
        // from left to right. The first has no neighbour, so three axes give two comparisons.
        if (!boxes.empty()) {
            EXPECT_LE(boxes.back().xmax(), b.xmin()) << "runs into the axes on its left";
        }
        boxes.push_back(b);
    }
}

// A run without events: the summary shows its axes with nothing counted, each histogram
// one bin over 0 to 1 as the plotting library lays it, and its figure file reopens so.
// It had been refused with the current column having no values to count.
TEST(SummaryFigure, ARunOfNoEventsShowsEmptyHistogramsAndReopens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.vlmfig"));
    const std::vector<double> none;
    // Run on the drawn figure and again on the reopened one. It returns nothing, which the ASSERT
    // macros need, and a failure inside ends only the lambda.
    const auto expectEmpty = [](vlmfig::Fig2DCore &w) {
        ASSERT_EQ(w.setupio().axs().size(), 3u);
        for (const char *ax : {"ax1", "ax2"}) {
            SCOPED_TRACE(ax);
            auto h = std::dynamic_pointer_cast<vlmfig::VlmHistPatch>(w.element(QString::fromLatin1(ax), QStringLiteral("hist0")));
            ASSERT_TRUE(h);
            EXPECT_TRUE(h->ydata().empty());
            EXPECT_EQ(h->bins(), (std::vector<double>{0, 1}));
            // One bin has two edges, 0 and 1, and a single height. That height is tested with
            // isnan because NaN does not compare equal even to itself.
            ASSERT_EQ(h->heights().size(), 1u);
            EXPECT_TRUE(std::isnan(h->heights()[0]));   // a density of nothing
        }
    };
    {
        auto *w = new VerovudaVuvo;
        Closer guard(w);
        // Both columns are present but have no rows, which is a different case from a table
        // without the column.
        w->plotTable(frame::DataFrame::fromColumns(
            {{frame::Scalar("Current"), frame::ColumnInput(none)}, {frame::Scalar("Time"), frame::ColumnInput(none)}}));
        expectEmpty(*w);
        w->setWindowTitle(QStringLiteral("infofig_1"));
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    std::unique_ptr<vlmfig::FigureDocument> again = visualization::windowForStoredFigure(QStringLiteral("verovudavuvo"));
    auto *reopened = dynamic_cast<VerovudaVuvo *>(again.get());
    ASSERT_NE(reopened, nullptr);
    Closer guard(again.release());
    EXPECT_TRUE(reopened->loadfig(hf, hf.group(QStringLiteral("infofig_1"))).isEmpty());
    expectEmpty(*reopened);
}
