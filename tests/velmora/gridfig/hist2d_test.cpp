// The two-dimensional histogram: its numbers against NumPy's histogram2d, the first
// record, records applied and refused, the figure file and copies; the builder's grid
// and its question.
#include "builderfixture.h"
#include "distfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/ploter/hist2dchart.h"

#include "core/errors.h"
#include "plot/colorbar.h"
#include "plot/image.h"
#include "plot/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::vlmfig::test {
namespace {

// numpy.histogram2d of these pairs, the NaN pair left out:
//   bins=2                         -> [[1, 1], [0, 3]]
//   bins=2, density=True           -> [[0.2, 0.2], [0, 0.6]]
//   bins=[1, 2], range=[[0, 1], [0, 2]] -> [[1, 3]]
//   bins=2, range=[[1, 1], [0, 2]]      -> [[0, 1], [0, 2]] (an empty span is widened by 0.5 each way)
const std::vector<double> kX{0, 0.5, 1, 1, 2, NaN};
const std::vector<double> kY{0, 1, 1, 2, 2, 1};

struct Hist2d : DistFigure {
    std::shared_ptr<VlmHist2d> drawn()
    {
        auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0, Record(),
                                              QStringList{"depth", "dwell"});
        el->create();
        w->addartist(ax0, el);
        return el;
    }
};

TEST_F(Hist2d, CountsAsNumPyDoes)
{
    auto el = drawn();
    struct Case {
        const char *what;
        Record change;
        std::vector<std::vector<double>> h;
    };
    const std::vector<Case> cases{
        {"counts", {{"bins", List{2, 2}}, {"density", false}, {"range", Value()}}, {{1, 1}, {0, 3}}},
        {"density", {{"bins", List{2, 2}}, {"density", true}, {"range", Value()}}, {{0.2, 0.2}, {0, 0.6}}},
        {"range", {{"bins", List{1, 2}}, {"density", false}, {"range", List{List{0, 1}, List{0, 2}}}}, {{1, 3}}},
        {"empty x range", {{"bins", List{2, 2}}, {"density", false}, {"range", List{List{1, 1}, List{0, 2}}}}, {{0, 1}, {0, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record p = el->plotparm();
        for (const auto &[k, v] : c.change) p.insert(k, v);
        ASSERT_TRUE(el->parmsetter(p));
        ASSERT_EQ(el->counts().size(), c.h.size());
        for (size_t i = 0; i < c.h.size(); ++i)
            for (size_t j = 0; j < c.h[i].size(); ++j) EXPECT_NEAR(el->counts()[i][j], c.h[i][j], 1e-12) << i << "," << j;
    }
}

TEST_F(Hist2d, PairsLeftOutBoundNothingWhereverTheyLie)
{
    // Pairs over several blocks of the one pass that finds the finite pairs and their
    // extremes; the left-out pairs carry values beyond the others. Counted again
    // without a range, the bins spread over the finite pairs' extremes only.
    constexpr size_t n = 700000;
    const double Inf = std::numeric_limits<double>::infinity();
    std::vector<double> x(n), y(n);
    for (size_t k = 0; k < n; ++k) {
        x[k] = std::sin(k * 0.37) * 3;
        y[k] = std::cos(k * 0.23) * 2 + k * 1e-6;
    }
    x[5] = -9;   // kept: the lowest x
    x[300000] = NaN, y[300000] = 50;
    y[500001] = Inf, x[500001] = -50;
    x[699999] = -Inf;
    double xlo = Inf, xhi = -Inf, ylo = Inf, yhi = -Inf;
    for (size_t k = 0; k < n; ++k)
        if (std::isfinite(x[k]) && std::isfinite(y[k])) {
            xlo = std::min(xlo, x[k]), xhi = std::max(xhi, x[k]);
            ylo = std::min(ylo, y[k]), yhi = std::max(yhi, y[k]);
        }
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), x, y, ax0);
    el->create();
    w->addartist(ax0, el);
    const List range{List{xlo, xhi}, List{ylo, yhi}};
    EXPECT_EQ(el->plotparm().at("range"), range);
    Record p = el->plotparm();
    p.insert("bins", List{3, 2});
    p.insert("density", false);
    p.insert("range", Value());
    ASSERT_TRUE(el->parmsetter(p));
    EXPECT_EQ((List{List{el->xedges().front(), el->xedges().back()}, List{el->yedges().front(), el->yedges().back()}}), range);
    double total = 0;
    for (const auto &row : el->counts())
        for (double c : row) total += c;
    EXPECT_EQ(total, double(n - 3));
}

TEST_F(Hist2d, FirstRecordLabelsAndColourBar)
{
    LogLines log;
    auto el = drawn();
    EXPECT_TRUE(log.contains("1 of the 6 pairs of \"depth\" and \"dwell\" are missing or infinite"));
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("bins"), (List{100, 100}));
    EXPECT_EQ(p.at("density"), true);
    EXPECT_EQ(p.at("range"), (List{List{0.0, 2.0}, List{0.0, 2.0}}));
    EXPECT_EQ(p.at("cmap"), (Record{{"name", "jet"}, {"lut", 256}}));
    const Record limits = p.at("norm").toRecord().at("value").toRecord();
    EXPECT_EQ(limits.at("vmin").toDouble(), 0.0);
    EXPECT_GT(limits.at("vmax").toDouble(), 0.0);
    EXPECT_EQ(p.at("ylabel"), "Density");
    EXPECT_EQ(ax0->get_xlabel(), "depth");
    EXPECT_EQ(ax0->get_ylabel(), "dwell");
    ASSERT_TRUE(el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Density");
    // Empty bins under a log normalisation are left without colour; the bins above 0 bound it.
    Record logp = p;
    logp.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{}}});
    EXPECT_TRUE(el->parmsetter(logp));
    EXPECT_EQ(el->mesh()->get_norm().class_name(), "LogNorm");
}

TEST_F(Hist2d, RefusedRecordsChangeNothing)
{
    auto el = drawn();
    const Record held = el->plotparm();
    plot::QuadMesh *mesh = el->mesh();
    const auto with = [&](const char *key, const Value &v) {
        Record r = held;
        r.insert(QString::fromLatin1(key), v);
        return r;
    };
    for (const Record &r : {with("bins", List{0, 5}), with("bins", List{2.5, 5}), with("bins", List{20000, 20000}),
                            with("range", List{List{1, 0}, List{0, 2}}), with("range", List{List{0, 1}}),
                            with("alpha", -1),
                            // Colour limits the wrong way round (the mesh was drawn all in one colour).
                            with("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0.1}, {"vmin", 0.5}}}}),
                            with("clim", List{0.5, 0.1})}) {
        EXPECT_FALSE(el->parmsetter(r)) << Value(r).repr().toStdString();
        EXPECT_EQ(el->plotparm(), held);
        EXPECT_EQ(el->mesh(), mesh);
    }
    VlmHist2d none(QStringLiteral("h"), {NaN, 1}, {1, NaN}, ax0);
    EXPECT_THROW(none.create(), ValueError);
}

// Columns of no values draw an empty histogram as matplotlib's hist2d does: bins over 0
// to 1 on both axes, colours from 0 to 0 (the bar widens them to -0.1 to 0.1), NaN
// densities, zero counts; the figure file gives it back. They had been refused as
// having no pair to count, which pairs that are all missing still are.
TEST_F(Hist2d, ColumnsOfNoValuesDrawAnEmptyHistogramAndReopen)
{
    Record p;
    {
        auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), std::vector<double>{}, std::vector<double>{}, ax0);
        el->create();
        w->addartist(ax0, el);
        EXPECT_EQ(el->plotparm().at("range"), (List{List{0.0, 1.0}, List{0.0, 1.0}}));
        EXPECT_EQ(el->plotparm().at("norm"), Value(Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0.0}, {"vmin", 0.0}}}}));
        EXPECT_EQ(el->plotparm().at("clim"), (List{-0.1, 0.1}));
        ASSERT_EQ(el->counts().size(), 100u);
        EXPECT_TRUE(std::all_of(el->counts().begin(), el->counts().end(),
                                [](const std::vector<double> &row) { return std::all_of(row.begin(), row.end(), [](double v) { return std::isnan(v); }); }));
        p = el->plotparm();
        p.insert("density", false);
        p.insert("bins", List{2, 3});
        ASSERT_TRUE(el->parmsetter(p));
        EXPECT_EQ(el->counts(), (std::vector<std::vector<double>>(2, std::vector<double>(3, 0.0))));
        p = el->plotparm();
    }
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmHist2d>(back, "histmesh0");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->plotparm(), p);
    EXPECT_EQ(again->counts(), (std::vector<std::vector<double>>(2, std::vector<double>(3, 0.0))));

    auto missing = std::make_shared<VlmHist2d>(QStringLiteral("histmesh1"), std::vector<double>{NaN, 1}, std::vector<double>{1, NaN}, ax1);
    EXPECT_THROW(missing->create(), ValueError);
}

TEST_F(Hist2d, FigureFileAndCopiesKeepDataAndRecord)
{
    Record p;
    {
        auto el = drawn();
        p = el->plotparm();
        p.insert("bins", List{4, 3});
        p.insert("ylabel", "Events");
        ASSERT_TRUE(el->parmsetter(p));
        p = el->plotparm();   // the colour limits follow the new bins
        auto copy = std::dynamic_pointer_cast<VlmHist2d>(el->copy(ax1));
        ASSERT_TRUE(copy && copy->colorbar());
        EXPECT_EQ(copy->counts(), el->counts());
        copy->remove();
    }
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmHist2d>(back, "histmesh0");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->plotparm(), p);
    EXPECT_EQ(again->longnames(), (QStringList{"depth", "dwell"}));
    EXPECT_EQ(again->counts().size(), 4u);
    EXPECT_TRUE(std::isnan(again->xdata().back()));
    EXPECT_EQ(again->colorbar()->long_axis()->get_label()->get_text(), "Events");
}

TEST(Hist2dBuilder, PanelsOnTheirGridAndTheQuestionFromFourUp)
{
    registerDataElements();
    struct Case {
        int pairs;
        std::optional<int> answer;
        int rows, cols, asked;
    };
    const Case cases[] = {{1, 5, 1, 1, 0}, {2, 5, 1, 2, 0}, {3, 5, 2, 2, 0}, {4, std::nullopt, 2, 2, 1}, {5, 3, 2, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pairs);
        int asked = 0;
        PlotBuilder::askGridColumns() = [&](QWidget *, int) { ++asked; return c.answer; };
        std::vector<VlmSeriers> ys;
        for (int i = 0; i < c.pairs; ++i) ys.push_back(col({1, 2, 3, 2, 1.0 + i}, QStringLiteral("y%1").arg(i)));
        const BuilderData data = RoleData{{"X", {col({0, 1, 2, 3, 4}, "x", "", "X")}}, {"Y", ys}};
        Built<Hist2dChart> w;
        EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "Hist2d"}, {"fitenabled", false}, {"figlabel", "Hist2d"}}));
        w->_plot(data);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(w->setupio().axgs(), std::make_pair(c.rows, c.cols));
        EXPECT_EQ(int(axesNames(*w).size()), c.rows * c.cols);
        for (int i = 0; i < c.pairs; ++i) {
            auto el = elementAs<VlmHist2d>(*w, QStringLiteral("ax%1").arg(i), QStringLiteral("histmesh%1").arg(i));
            ASSERT_TRUE(el);
            EXPECT_EQ(el->longnames(), (QStringList{"x", QStringLiteral("y%1").arg(i)}));
        }
        if (c.pairs == 3) {
            Built<Hist2dChart> back;
            reopen(*w, back);
        }
    }
    PlotBuilder::askGridColumns() = nullptr;
    Built<Hist2dChart> w;
    // A record without "X" is a lookup error naming it; an empty X list the message.
    EXPECT_THROW(w->_plot(RoleData{{"Y", {col({1, 2}, "y")}}}), KeyError);
    EXPECT_THROW(w->_plot(RoleData{{"X", {}}, {"Y", {col({1, 2}, "y")}}}), ValueError);
}

} // namespace
} // namespace velmora::vlmfig::test
