// The distribution builders: axes, grids and element names from real columns, the
// questions asked once, the messages of selections they cannot draw, and every figure
// written to a figure file and read back into a fresh builder.
#include "builderfixture.h"
#include "questionfixture.h"
#include "distfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"
#include "velmora/apps/visualization/vlmfig/ploter/barhchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/sheetcharts.h"

#include "core/errors.h"
#include "frame/dataframe.h"
#include "plot/axes.h"
#include "plot/patches.h"

#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::vlmfig::test {
namespace {

// Ten values, unsorted, with one far from the rest. The square root of 10 rounds up to 4 bins
// between 1.9 and 12.0, each 2.525 wide. The first bin holds 8 values, so its density is 8 / (10 *
// 2.525) = 0.3168, the figure checked below.
const std::vector<double> kA{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9, 4.1, 12.0};
const std::vector<double> kB{1, 2, 2, 3, 3, 3, 4, 4, 5, 9};

// Stands in for the column question while it lives: it answers with a fixed value, counts the
// calls and keeps the column count it was given. The hook is static and captures this object, so
// declare it ahead of the drawing and do not copy it or nest a second one; either destructor would
// clear the hook for both.
struct GridAnswer {
    explicit GridAnswer(std::optional<int> a)
    {
        PlotBuilder::askGridColumns() = [this, a](QWidget *, int count) {
            ++asked;
            offered = count;
            return a;
        };
    }
    ~GridAnswer() { PlotBuilder::askGridColumns() = nullptr; }
    int asked = 0, offered = 0;
};

TEST(HistoChart, GridsAndColoursFollowTheAnswer)
{
    registerDataElements();
    struct Case {
        const char *what;
        // An empty optional is a cancelled question, which is not the same as the answer 0:
        // cancelling still gives one axes per histogram, while 0 puts all of them into one.
        std::optional<int> answer;
        int columns;
        QStringList axes;
        // The last two hex digits are the opacity. Histograms in a single axes are translucent
        // (7d), even when there is only one; in a grid of several axes they are opaque (ff).
        QString firstColour;
    };
    const std::vector<Case> cases{
        {"one column, no question", 2, 1, {"ax0"}, "#1f77b47d"},
        {"three columns, two wide", 2, 3, {"ax0", "ax1", "ax2"}, "#1f77b4ff"},
        {"three columns, cancelled", std::nullopt, 3, {"ax0", "ax1", "ax2"}, "#1f77b4ff"},
        {"three columns, one axes", 0, 3, {"ax0"}, "#1f77b47d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh answer for each case starts the call count at zero. It is declared before the
        // builder, so it is destroyed after it.
        GridAnswer answer(c.answer);
        Built<HistoChart> w;
        EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "1DHist"}, {"fitenabled", true}, {"figlabel", "Hist"}}));
        std::vector<VlmSeriers> ys;
        for (int k = 0; k < c.columns; ++k) ys.push_back(col(kA, QStringLiteral("I%1").arg(k), "pA"));
        w->_plot(RoleData{{"Y", ys}});
        // A single column leaves nothing to arrange, so the question must not come up at all.
        EXPECT_EQ(answer.asked, c.columns > 1 ? 1 : 0);
        EXPECT_EQ(axesNames(*w), c.axes);
        auto h0 = elementAs<VlmHistPatch>(*w, "ax0", "hist0");
        ASSERT_TRUE(h0);
        EXPECT_EQ(h0->plotparm().at("facecolor"), Value(c.firstColour));
        if (c.axes.size() == 1 && c.columns > 1) {
            // In a shared axes the colours advance with the column: the third histogram takes the
            // third colour, at the translucent opacity.
            EXPECT_EQ(elementAs<VlmHistPatch>(*w, "ax0", "hist2")->plotparm().at("facecolor"), Value("#2ca02c7d"));
        }
        // the axes carry the labels of the last histogram drawn on them
        EXPECT_EQ(w->setupio().axes("ax0")->get_xlabel(), c.axes.size() == 1 ? QStringLiteral("I%1/pA").arg(c.columns - 1) : "I0/pA");
        // np.histogram(kA, bins="sqrt", density=True)[0][0]
        EXPECT_EQ(h0->bins().size(), 5u);
        // The tolerance is a few rounding steps of the double, so this pins the binning rule and
        // the normalisation, not just the rough shape.
        EXPECT_NEAR(h0->heights()[0], 0.31683168316831684, 1e-15);
        Built<HistoChart> back;
        reopen(*w, back);
        // Compared exactly: writing and reading the figure must not cost the heights a single bit.
        EXPECT_EQ(elementAs<VlmHistPatch>(*back, "ax0", "hist0")->heights(), h0->heights());
    }
}

TEST(HistoChart, ValuesNearTheEndsOfTheDoublesAreCountedAndShown)
{
    registerDataElements();
    // The largest double is about 1.797e308, so this value fits, but the distance from -huge to
    // huge, 3.4e308, overflows to infinity when subtracted directly. Bin widths have to be found
    // without forming that difference.
    const double huge = 1.7e308;
    const struct {
        const char *what;
        std::vector<double> values;
    } cases[] = {
        {"plus and minus 1e300", {-1e300, -5e299, 0, 3e299, 1e300}},
        {"a range wider than the largest double", {-huge, -huge / 2, 0, huge / 2, huge}},
        {"three bins over that range", {-huge, -1e308, 0, 0, 5e307, huge}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The bins of NumPy's rule, every value counted: the bars' areas add up to one.
        for (const Value &bins : {Value(QStringLiteral("sqrt")), Value(QStringLiteral("sturges")), Value(4)}) {
            // The arguments leave the range open, so the edges must come from the data. The values
            // of each case are listed in ascending order, which is why front() and back() serve as
            // minimum and maximum below.
            const std::vector<double> edges = diststats::binEdges(c.values, bins, std::nullopt, false);
            ASSERT_GE(edges.size(), 2u);
            EXPECT_EQ(edges.front(), c.values.front());
            EXPECT_EQ(edges.back(), c.values.back());
            // Strictly rising edges rule out bins of zero width, which would make a density
            // infinite, and also NaN edges, since a comparison with NaN is false.
            for (size_t k = 1; k < edges.size(); ++k) EXPECT_LT(edges[k - 1], edges[k]) << k;
            const std::vector<double> counts = diststats::binCounts(c.values, edges, nullptr);
            // The largest value lies exactly on the last edge, so the sum is only complete if the
            // last bin includes its right end. The counts are small whole numbers, so the exact
            // comparison of doubles holds.
            EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), double(c.values.size()));
            const std::vector<double> dens = diststats::densities(counts, edges);
            double area = 0;
            // Single bins can be subtracted even where the whole range cannot: with three bins
            // over 3.4e308 each is about 1.13e308 wide. The densities there are near 1 / (5 *
            // 1.13e308) = 1.8e-309, below the smallest normal double, so they carry fewer digits
            // and the area is compared with a tolerance.
            for (size_t k = 0; k < dens.size(); ++k) area += dens[k] * (edges[k + 1] - edges[k]);
            EXPECT_NEAR(area, 1.0, 1e-9);
            for (double d : dens) EXPECT_TRUE(std::isfinite(d) && d >= 0);
        }
    }
    // Drawn: the axes spans the data, not an empty axes' limits.
    Built<HistoChart> w;
    w->_plot(RoleData{{"Y", {col(cases[0].values, "wide", "pA")}}});
    auto h = elementAs<VlmHistPatch>(*w, "ax0", "hist0");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->bins().front(), -1e300);
    EXPECT_EQ(h->bins().back(), 1e300);
    const auto [x0, x1] = w->setupio().axes("ax0")->get_xlim();
    EXPECT_LE(x0, -1e300);
    EXPECT_GE(x1, 1e300);
    // The densities are near 1e-300: the value axis is fitted to them all the same.
    const double tallest = *std::max_element(h->heights().begin(), h->heights().end());
    const auto [y0, y1] = w->setupio().axes("ax0")->get_ylim();
    EXPECT_EQ(y0, 0.0);
    EXPECT_GE(y1, tallest);
    // The upper bound is what shows the fit: an axis left at 0 to 1 would also lie above the
    // tallest bar, yet would show the bars as a flat line.
    EXPECT_LE(y1, 1.1 * tallest);
}

TEST(HistoChartWeighted, TheKthWeightsCountTheKthColumn)
{
    // Three columns wide, so every histogram gets an axes of its own and starts again at the first
    // colour.
    GridAnswer answer(3);
    Built<HistoChartWeighted> w;
    std::vector<double> weights(kA.size(), -2.0);   // their absolute values count
    // Row 9 is the 12.0 of the first column, its largest value. By absolute value the total is 9 *
    // 2 + 8 = 26; summed with their signs the weights would give -10, so the share checked below
    // also proves that the signs are dropped.
    weights[9] = 8;
    // One weights column for three data columns: they are paired by position, so only the first
    // histogram is weighted and the others are drawn as plain ones.
    w->_plot(RoleData{{"Y", {col(kA, "a"), col(kB, "b"), col(kB, "c")}}, {"weights", {col(weights, "w")}}});
    EXPECT_EQ(axesNames(*w), (QStringList{"ax0", "ax1", "ax2"}));
    auto h0 = elementAs<VlmHistPatch>(*w, "ax0", "histmesh0");
    auto h1 = elementAs<VlmHistPatch>(*w, "ax1", "histmesh1");
    ASSERT_TRUE(h0 && h1);
    EXPECT_TRUE(h0->weightdata());
    EXPECT_FALSE(h1->weightdata());
    // Weighted histograms start with 100 bins, not with the square-root rule of the plain ones.
    EXPECT_EQ(h0->plotparm().at("bins"), Value(100));
    EXPECT_EQ(h1->plotparm().at("facecolor"), Value("#1f77b4ff"));
    // the last bin holds the value 12 of weight 8 among a total of 26
    EXPECT_NEAR(h0->heights().back() * (h0->bins()[1] - h0->bins()[0]), 8.0 / 26.0, 1e-12);
    Built<HistoChartWeighted> back;
    reopen(*w, back);
    EXPECT_EQ(*elementAs<VlmHistPatch>(*back, "ax0", "histmesh0")->weightdata(), *h0->weightdata());
}

// A figure of weighted histograms needs its "weights" role; the lengths of a column and
// its weights are the element's to compare (the grid is laid out by then).
TEST(HistoChartWeighted, WithoutItsWeightsRoleTheFigureFails)
{
    GridAnswer answer(2);
    Built<HistoChartWeighted> none;
    try {
        none->_plot(RoleData{{"Y", {col(kA, "a")}}});
        FAIL() << "drawn without weights";
    } catch (const KeyError &e) {
        EXPECT_STREQ(e.what(), "'weights'");
    }
    // The role is looked up before the layout, so the failure leaves a figure without any axes.
    EXPECT_TRUE(axesNames(*none).isEmpty());
    Built<HistoChartWeighted> empty;
    // A role that is present but empty is not an error: there is no weights column at position 0,
    // so the histogram is drawn unweighted.
    empty->_plot(RoleData{{"Y", {col(kA, "a")}}, {"weights", {}}});
    EXPECT_FALSE(elementAs<VlmHistPatch>(*empty, "ax0", "histmesh0")->weightdata());
    Built<HistoChartWeighted> shorter;
    // Two weights against ten values. The mismatch surfaces only when the element is made, which
    // is why ax0 is already there afterwards.
    EXPECT_THROW(shorter->_plot(RoleData{{"Y", {col(kA, "a")}}, {"weights", {col({1, 2}, "w")}}}), ValueError);
    EXPECT_EQ(axesNames(*shorter), (QStringList{"ax0"}));
}

// The column question takes what the toolkit's number box takes: no column at all puts
// every histogram in one axes and fails a pie figure; fewer fail the figure: either is
// said in words, not as the "division by zero" of a grid without columns.
TEST(GridQuestion, CountsBelowOneFailOrGiveOneAxes)
{
    registerDataElements();
    // The pie options are answered up front, so that the number of grid columns is the only thing
    // that can make a pie case fail.
    PieChart::askOptions() = [](QWidget *, int) { return std::optional<Record>(Record{{"autopct", "%1.0f%%"}}); };
    const struct {
        const char *what;
        // The table mixes two builder classes, so each row brings its own way to make the builder
        // and to feed it, and the loop works through the base class.
        std::function<void(PlotBuilder &)> draw;
        std::function<PlotBuilder *()> make;
        int answer;
        int axes;   // -1: the figure fails
    } cases[]{
        {"histograms, 0", [](PlotBuilder &b) { b._plot(RoleData{{"Y", {col(kA, "a"), col(kB, "b")}}}); },
         []() -> PlotBuilder * { return new HistoChart; }, 0, 1},
        {"histograms, -2", [](PlotBuilder &b) { b._plot(RoleData{{"Y", {col(kA, "a"), col(kB, "b")}}}); },
         []() -> PlotBuilder * { return new HistoChart; }, -2, -1},
        {"pies, 0", [](PlotBuilder &b) { b._plot(RoleData{{"X", {textcol({"p", "q"}, "k")}}, {"Y", {col({1, 2}, "a"), col({2, 1}, "b")}}}); },
         []() -> PlotBuilder * { return new PieChart; }, 0, -1},
        {"pies, 2", [](PlotBuilder &b) { b._plot(RoleData{{"X", {textcol({"p", "q"}, "k")}}, {"Y", {col({1, 2}, "a"), col({2, 1}, "b")}}}); },
         []() -> PlotBuilder * { return new PieChart; }, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GridAnswer answer(c.answer);
        // The class differs from row to row, so the window is made and closed by hand here. The
        // QPointer turns null by itself should the window be deleted.
        QPointer<PlotBuilder> w = c.make();
        if (c.axes < 0) {
            try {
                c.draw(*w);
                ADD_FAILURE() << "laid out";
            } catch (const ValueError &e) {
                // The answer is quoted in the message as given, so the same text is expected with
                // 0 for the pies and with -2 for the histograms.
                EXPECT_EQ(e.message(), QStringLiteral("The figure cannot be laid out on %1 grid columns: a grid needs at "
                                                      "least one column.").arg(c.answer));
            }
        } else {
            c.draw(*w);
            EXPECT_EQ(axesNames(*w).size(), c.axes);
        }
        w->closewithoutconfirm = true;
        w->close();
    }
    // The hook is static and would go on answering in the tests that follow, so it has to be put
    // back.
    PieChart::askOptions() = nullptr;
}

TEST(PieChart, AsksTheOptionsOnceAndLabelsEveryPieWithItsX)
{
    GridAnswer answer(1);
    int asked = 0, dim = 0;
    // The hook captures local variables by reference, so it must be removed or replaced before
    // this test returns. It stays in force for the figures below until the next assignment.
    PieChart::askOptions() = [&](QWidget *, int d) -> std::optional<Record> {
        ++asked;
        dim = d;
        return Record{{"explode", Value()}, {"autopct", "%1.0f%%"}};
    };
    Built<PieChart> w;
    w->_plot(RoleData{{"X", {textcol({"p", "q", "r"}, "kind")}}, {"Y", {col({1, 2, 3}, "a"), col({3, 3, 3}, "b")}}});
    EXPECT_EQ(asked, 1);
    // The options are asked for the number of rows, three here, not for the number of pies.
    EXPECT_EQ(dim, 3);
    EXPECT_EQ(axesNames(*w), (QStringList{"ax0", "ax1"}));
    auto p1 = elementAs<VlmPie>(*w, "ax1", "pie1");
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->xdata(), (QStringList{"p", "q", "r"}));
    EXPECT_EQ(p1->initparm().at("autopct"), "%1.0f%%");
    // Pie axes write no x axis settings into their record.
    EXPECT_FALSE(w->setupio().axesparm("ax1").toRecord().contains("xaxisparm"));
    Built<PieChart> back;
    reopen(*w, back);
    EXPECT_EQ(asked, 1);   // the reopened figure asks nothing

    // Numbers label the wedges by their shortest text, float32 ones too (by their own,
    // not the widened double's: "0.3", not "0.30000001192092896").
    frame::Array<float> f32(std::vector<float>{0.1f, 0.3f, 2.5f});
    const VlmSeriers single(frame::ColumnInput(frame::Column::float32(std::move(f32))),
                            QStringList{"x32", "X", QString(), "float32"});
    // The same three numbers once as float32 and once as double must give identical labels.
    for (const VlmSeriers &x : {single, col({0.1, 0.3, 2.5}, "x64", QString(), "X")}) {
        Built<PieChart> numbers;
        numbers->_plot(RoleData{{"X", {x}}, {"Y", {col({1, 2, 3}, "a")}}});
        auto pie = elementAs<VlmPie>(*numbers, "ax0", "pie0");
        ASSERT_TRUE(pie);
        EXPECT_EQ(pie->xdata(), (QStringList{"0.1", "0.3", "2.5"}));
    }
    // Wedges of sizes that are not finite are left out with their labels.
    {
        const double inf = std::numeric_limits<double>::infinity();
        Built<PieChart> some;
        some->_plot(RoleData{{"X", {textcol({"p", "q", "r", "s", "t"}, "kind")}}, {"Y", {col({inf, 2, NaN, 4, 5}, "a")}}});
        auto pie = elementAs<VlmPie>(*some, "ax0", "pie0");
        ASSERT_TRUE(pie);
        EXPECT_EQ(pie->xdata(), (QStringList{"q", "s", "t"}));
        EXPECT_EQ(pie->ydata(), (std::vector<double>{2, 4, 5}));
    }
    // The explode entries follow the wedges of their rows: a later column that leaves a
    // wedge out pulls out the same row's wedge, not the next one (entries were taken by
    // position, so the pulled-out wedge moved up onto its neighbour).
    {
        const double inf = std::numeric_limits<double>::infinity();
        PieChart::askOptions() = [&](QWidget *, int d) -> std::optional<Record> {
            dim = d;
            return Record{{"explode", List{0.0, 0.0, 0.3, 0.0}}, {"autopct", "%1.0f%%"}};
        };
        Built<PieChart> pulled;
        // Each column is filtered on its own. Column b loses row p, so the entries of q, r and s
        // remain: 0, 0.3, 0. Column c loses row s and keeps 0, 0, 0.3. Cutting the list by
        // position would give b the entries 0, 0, 0.3 and pull out s instead of r.
        pulled->_plot(RoleData{{"X", {textcol({"p", "q", "r", "s"}, "kind")}},
                               {"Y", {col({1, 2, 3, 4}, "a"), col({inf, 2, 3, 4}, "b"), col({1, 2, 3, NaN}, "c")}}});
        // Four rows, although two of the pies have only three wedges: the entries belong to rows
        // and are thinned out afterwards for each pie.
        EXPECT_EQ(dim, 4);
        const std::vector<std::pair<QString, List>> expected{
            {"pie0", List{0.0, 0.0, 0.3, 0.0}}, {"pie1", List{0.0, 0.3, 0.0}}, {"pie2", List{0.0, 0.0, 0.3}}};
        for (size_t i = 0; i < expected.size(); ++i) {
            auto pie = elementAs<VlmPie>(*pulled, QStringLiteral("ax%1").arg(i), expected[i].first);
            ASSERT_TRUE(pie) << i;
            EXPECT_EQ(pie->initparm().at("explode"), Value(expected[i].second)) << i;
        }
        PieChart::askOptions() = nullptr;
    }

    PieChart::askOptions() = [](QWidget *, int) { return std::optional<Record>(); };
    Built<PieChart> cancelled;
    try {
        cancelled->_plot(RoleData{{"X", {textcol({"p"}, "kind")}}, {"Y", {col({1}, "a")}}});
        FAIL() << "drawn although cancelled";
    } catch (const ValueError &e) {
        EXPECT_STREQ(e.what(), "Cancel plot");
    }
    // Cancelling ends the drawing before the grid is laid out, so nothing half made stays in the
    // figure.
    EXPECT_TRUE(axesNames(*cancelled).isEmpty());
    // The hook still cancels here, so getting a KeyError and not "Cancel plot" shows that the
    // missing X role is noticed before the options are asked.
    EXPECT_THROW(cancelled->_plot(RoleData{{"Y", {col({1}, "a")}}}), KeyError);
    PieChart::askOptions() = nullptr;

    // A pie without one wedge is named before the options are asked.
    asked = 0;
    PieChart::askOptions() = [&](QWidget *, int) { ++asked; return std::optional<Record>(); };
    Built<PieChart> gaps;
    try {
        // Column a could be drawn, but b has no finite size at all. One such column fails the
        // whole figure, and the message has to name it.
        gaps->_plot(RoleData{{"X", {textcol({"p", "q"}, "kind")}}, {"Y", {col({1, 2}, "a"), col({NAN, INFINITY}, "b")}}});
        FAIL() << "drawn without wedges";
    } catch (const ValueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"b\"")) << e.what();
    }
    // The user is not made to fill in options for a figure that cannot be drawn anyway.
    EXPECT_EQ(asked, 0);
    PieChart::askOptions() = nullptr;
}

// The column question is asked by a figure window not on screen yet: it takes the
// theme itself (it stayed light in the dark themes), and the number typed into it lays
// out the grid.
TEST(HistoChart, TheColumnQuestionTakesTheThemeAndLaysOutTheGridTyped)
{
    registerDataElements();
    inDarkAndLightThemes([](bool dark) {
        // The real dialog takes the place of a canned answer, because its colours and its number
        // box are what is tested.
        PlotBuilder::askGridColumns() = PlotBuilder::gridColumnsDialog;
        // Set up before the drawing, since the dialog opens and is answered inside the call to
        // _plot.
        InputQuestion question([](QInputDialog *d) { typeNumber(d, "3"); });
        Built<HistoChart> w;
        w->_plot(RoleData{{"Y", {col(kA, "a", "pA"), col(kB, "b", "pA"), col(kA, "c", "pA")}}});
        PlotBuilder::askGridColumns() = nullptr;
        EXPECT_EQ(question.title, "Set columns");
        EXPECT_EQ(question.offered, 3);
        EXPECT_EQ(question.faceIsDark(), dark) << question.face.name().toStdString();
        // Rows come first: three histograms on three columns need a single row.
        EXPECT_EQ(w->setupio().gridspecs()->get_geometry(), std::make_pair(1, 3));
        EXPECT_EQ(axesNames(*w), (QStringList{"ax0", "ax1", "ax2"}));
    });
}

TEST(GetPieInitParm, GivesTheOptionsItShows)
{
    GetPieInitParm d(nullptr, 3);
    EXPECT_EQ(d.windowTitle(), "Set Plot InitParm");
    EXPECT_EQ(d.value(), (Record{{"explode", Value()}, {"autopct", "%1.1f%%"}, {"pctdistance", 0.6}, {"shadow", false},
                                 {"normalize", true}, {"labeldistance", 1.1}, {"startangle", 90.0}, {"radius", 1.0}}));
    // While the box is checked there is no explode list: the value is null and the entries cannot
    // be edited. Unchecking it enables them and puts a list into the options, with one entry for
    // each of the 3 wedges given to the constructor.
    EXPECT_FALSE(d.explodlist->isEnabled());
    d.checkBox->setChecked(false);
    EXPECT_TRUE(d.explodlist->isEnabled());
    // Entries left as they are the integer 0.
    EXPECT_EQ(Value(d.value().at("explode")).repr(), "[0, 0, 0]");
    d.explodlist->setDatalist({0, 0.2, 0});
    EXPECT_EQ(d.value().at("explode"), (List{0.0, 0.2, 0.0}));
}

TEST(Barplot, TheFigureTypeChoosesOrientationAndStacking)
{
    struct Case {
        const char *figtype;
        QString orientation;
        bool stacked;
    };
    const std::vector<Case> cases{{"BarPlot1ax", "vertical", false}, {"BarhChart1ax", "horizontal", false},
                                  {"BarstackChart1ax", "vertical", true}, {"BarhstackChart1ax", "horizontal", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.figtype);
        Built<Barplot> w;
        EXPECT_FALSE(w->tag.contains("fitenabled"));
        // The figure type is read from the tag while drawing, so it has to be set before _plot is
        // called.
        w->tag.insert("figtype", c.figtype);
        // The second series has no height in row q. The row is dropped for both series, because
        // they share one list of x positions.
        w->_plot(RoleData{{"X", {textcol({"p", "q", "r"}, "kind")}},
                          {"Y", {col({1, 2, 3}, "a"), col({3, NaN, 1}, "b")}},
                          {"yerr", {col({0.1, 0.2, 0.3}, "e")}}});
        auto el = elementAs<VlmBarpatch>(*w, "ax0", "barpatch1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->orientation(), c.orientation);
        EXPECT_EQ(el->stacked(), c.stacked);
        EXPECT_EQ(el->data().labels, (QStringList{"p", "r"}));   // the row without a height is left out
        // The name of the X column is repeated for each series, although only one X column was
        // selected.
        EXPECT_EQ(el->xname(), (QStringList{"kind", "kind"}));
        // Error columns are paired with the series by position: one column gives error bars to the
        // first series, and the second has none.
        EXPECT_TRUE(el->artist()[0]->errorbar);
        EXPECT_FALSE(el->artist()[1]->errorbar);
        Built<Barplot> back;
        reopen(*w, back);
    }
    Built<Barplot> w;
    // Exactly one X column is accepted: two are a wrong value, a missing role is a missing key.
    // Both calls use the same builder, and neither may leave an axes behind.
    EXPECT_THROW(w->_plot(RoleData{{"X", {col({1}, "x"), col({2}, "y")}}, {"Y", {col({1}, "a")}}}), ValueError);
    EXPECT_THROW(w->_plot(RoleData{{"Y", {col({1}, "a")}}}), KeyError);
    EXPECT_TRUE(axesNames(*w).isEmpty());
}

TEST(Barplot, RowsWithoutAHeightAreLeftOutWithTheirXAndErrors)
{
    const double inf = std::numeric_limits<double>::infinity();
    Built<Barplot> w;
    w->tag.insert("figtype", "BarstackChart1ax");
    // Rows 2 and 5 fall out because of the first series and row 3 because of the second, so rows
    // 1, 4 and 6 remain in x, in both series and in the errors. Filtering each column separately
    // would shift the values against each other.
    w->_plot(RoleData{{"X", {col({1, 2, 3, 4, 5, 6}, "x", "", "X")}},
                      {"Y", {col({1, inf, 3, 4, -inf, 6}, "a"), col({10, 20, NaN, 40, 50, 60}, "b")}},
                      {"yerr", {col({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, "e")}}});
    auto el = elementAs<VlmBarpatch>(*w, "ax0", "barpatch1");
    ASSERT_TRUE(el);
    EXPECT_EQ(el->data().x, (std::vector<double>{1, 4, 6}));
    EXPECT_EQ(el->data().y, (Columns{{1, 4, 6}, {10, 40, 60}}));
    EXPECT_EQ(el->data().yerr, (Columns{{0.1, 0.4, 0.6}}));
    // The second series stands on the first.
    std::vector<double> bottoms;
    for (const plot::Rectangle *r : el->artist()[1]->patches) bottoms.push_back(r->get_y());
    EXPECT_EQ(bottoms, (std::vector<double>{1, 4, 6}));
}

// A blank or infinite cell of a numeric X column has no place for its bar: the row is
// left out as one without a height is. Among the first two rows it had made every bar
// as wide as NaN, so the figure stood empty.
TEST(Barplot, RowsWithoutAnXAreLeftOutWithTheirHeightsAndErrors)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> x;
        std::vector<double> keptX, keptY;
        double width;
    };
    // The bar width is the distance between the first two positions that remain, not the smallest
    // gap: 1, 3, 4 gives 3 - 1 = 2, though 3 and 4 are only 1 apart. The rows put the missing or
    // infinite cell first, second, third and at both ends.
    for (const Case &c : std::vector<Case>{{{1, NaN, 3, 4}, {1, 3, 4}, {10, 30, 40}, 2},
                                           {{NaN, 2, 3, 4}, {2, 3, 4}, {20, 30, 40}, 1},
                                           {{1, 2, inf, 4}, {1, 2, 4}, {10, 20, 40}, 1},
                                           {{-inf, 5, 7, NaN}, {5, 7}, {20, 30}, 2}}) {
        Built<Barplot> w;
        w->tag.insert("figtype", "BarPlot1ax");
        w->_plot(RoleData{{"X", {col(c.x, "x", "", "X")}},
                          {"Y", {col({10, 20, 30, 40}, "a")}},
                          {"yerr", {col({1, 2, 3, 4}, "e")}}});
        auto el = elementAs<VlmBarpatch>(*w, "ax0", "barpatch1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->data().x, c.keptX);
        EXPECT_EQ(el->data().y, (Columns{c.keptY}));
        std::vector<double> errs;
        // Each error in the input is a tenth of the height in its row, so the expected errors
        // follow from the kept heights, and an error taken from the wrong row would show.
        for (double y : c.keptY) errs.push_back(y / 10);
        EXPECT_EQ(el->data().yerr, (Columns{errs}));
        std::vector<double> heights;
        for (const plot::Rectangle *r : el->artist()[0]->patches) {
            EXPECT_DOUBLE_EQ(r->get_width(), c.width);
            heights.push_back(r->get_height());
        }
        EXPECT_EQ(heights, c.keptY);
        // The limits must enclose the kept positions, which also fails if a NaN or an infinity had
        // reached the axis.
        const auto [lo, hi] = w->setupio().axes("ax0")->get_xlim();
        EXPECT_LT(lo, c.keptX.front());
        EXPECT_GT(hi, c.keptX.back());
    }
    Built<Barplot> none;
    none->tag.insert("figtype", "BarPlot1ax");
    try {
        // With no usable position left there is nothing to draw: the column is named in the error
        // and no axes is made.
        none->_plot(RoleData{{"X", {col({NaN, NaN}, "Position", "", "X")}}, {"Y", {col({1, 2}, "a")}}});
        ADD_FAILURE() << "an X column without a number was drawn";
    } catch (const ValueError &e) {
        EXPECT_TRUE(e.message().contains("\"Position\"")) << e.message().toStdString();
    }
    EXPECT_TRUE(none->setupio().axs().empty());
}

TEST(HistFitLineChart, TheLineLiesOverTheBarsWithItsLabels)
{
    Built<HistFitLineChart> w;
    // The first X and Y pair becomes the bars and the second the line. The line is drawn last, so
    // the axes ends up with its labels, "Current/pA" and "Density".
    w->_plot(RoleData{{"X", {col({1, 2, 3}, "a", "pA", "X"), col({1, 2, 3}, "Current", "pA", "X")}},
                      {"Y", {col({1, 4, 2}, "n"), col({1.5, 3.5, 2.5}, "Density")}}});
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"barpatch1", "line1"}));
    plot::Axes *ax = w->setupio().axes("ax0");
    EXPECT_EQ(ax->get_xlabel(), "Current/pA");
    EXPECT_EQ(ax->get_ylabel(), "Density");
    Built<HistFitLineChart> back;
    reopen(*w, back);
    Built<HistFitLineChart> one;
    // One pair gives bars but no line, so it is refused.
    EXPECT_THROW(one->_plot(RoleData{{"X", {col({1}, "a", "", "X")}}, {"Y", {col({1}, "n")}}}), ValueError);
}

TEST(SheetCharts, DensityViolinAndBoxFiguresOfTheSelectedColumns)
{
    int asked = 0;
    // The answer is always empty. For a box figure that does not cancel the drawing, as it does
    // for a pie: the element falls back to its default options, checked below.
    VlmBoxPatch::askInitparm() = [&] { ++asked; return std::optional<Record>(); };
    const BuilderData sheet = sheetOf({kA, kB}, {"a", "b"});
    {
        Built<KdeChart> w;
        EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "KdeChart"}, {"fitenabled", false}, {"figlabel", "kdechart"}}));
        w->_plot(sheet);
        auto el = elementAs<VlmKDEPolygons>(*w, "ax0", "kde1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->units(), (QStringList{"pA", "pA"}));
        Built<KdeChart> back;
        reopen(*w, back);
    }
    {
        Built<ViolinChart> w;
        w->_plot(sheet);
        auto el = elementAs<VlmViolin>(*w, "ax0", "violin0");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->artist().pygons.size(), 2u);
        Built<ViolinChart> back;
        reopen(*w, back);
    }
    {
        Built<BoxChart> w;
        w->_plot(sheet);
        EXPECT_EQ(asked, 1);
        auto el = elementAs<VlmBoxPatch>(*w, "ax0", "box1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->initparm(), (Record{{"notch", true}, {"showmeans", true}, {"vert", true}}));
        Built<BoxChart> back;
        reopen(*w, back);
        // The count stays at one, so the options come back from the file without a second
        // question.
        EXPECT_EQ(asked, 1);
    }
    Built<BoxChart> none;
    EXPECT_THROW(none->_plot(RoleData{}), ValueError);
    Built<ViolinChart> gone;
    try {
        // The missing column has the same length as the other one, so only its lack of values can
        // be the cause of the failure.
        gone->_plot(BuilderData(sheetOf({kA, std::vector<double>(kA.size(), NaN)}, {"a", "empty"})));
        FAIL() << "an all-missing column was drawn";
    } catch (const ValueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"empty\"")) << e.what();
    }
    VlmBoxPatch::askInitparm() = nullptr;
}

// The columns' names label the density curves and stay in their record: a name in
// math text the parser cannot read is refused by name before anything is drawn (the
// figure read back had lost its curves); one it can read is drawn and read back.
TEST(KdeChart, ColumnNamesMustBeLabelsTheCurvesCanCarry)
{
    const struct {
        QString name;
        bool drawn;
    } cases[] = {{"$x^$", false}, {"$\\frac{1$ (pA)", false}, {"$\\alpha$ µ", true}, {"50% $", true}};
    // The first name has a superscript with nothing after it, the second a brace that is never
    // closed. The last has a single dollar sign, which opens no math text and is therefore drawn
    // as ordinary characters.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Built<KdeChart> w;
        try {
            w->_plot(BuilderData(sheetOf({kA, kB}, {"a", c.name})));
            EXPECT_TRUE(c.drawn) << "drawn";
        } catch (const ValueError &e) {
            EXPECT_FALSE(c.drawn) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The column \"%1\" cannot label its density curve: ").arg(c.name))) << e.what();
            // Either state is accepted after a refusal: no axes at all, or an axes that holds no
            // elements.
            EXPECT_TRUE(w->setupio().axs().empty() || w->setupio().ax_artistlist("ax0").isEmpty());
            continue;
        }
        auto el = elementAs<VlmKDEPolygons>(*w, "ax0", "kde1");
        ASSERT_TRUE(el);
        // The labels keep the names exactly as they were given, markup included, so the file can
        // reproduce them.
        EXPECT_EQ(el->plotparm().at("label"), (List{"a", c.name}));
        Built<KdeChart> back;
        reopen(*w, back);
        ASSERT_TRUE(elementAs<VlmKDEPolygons>(*back, "ax0", "kde1"));
    }
}

} // namespace
} // namespace velmora::vlmfig::test
