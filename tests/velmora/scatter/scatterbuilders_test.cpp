// The scatter builders drawn from columns: axes, element names and drawn data, the
// messages of selections they cannot draw, and every figure written to a figure file
// and read back into a fresh builder.
#include "builderfixture.h"
#include "questionfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterHstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/ellipsechart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"

#include "core/errors.h"
#include "plot/collections.h"
#include "plot/colorbar.h"
#include "plot/legend.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"
#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QInputDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

namespace velmora::vlmfig::test {
namespace {

RoleData roles(std::vector<VlmSeriers> x, std::vector<VlmSeriers> y)
{
    return RoleData{{QStringLiteral("X"), std::move(x)}, {QStringLiteral("Y"), std::move(y)}};
}

using Vec = std::vector<double>;
const Vec t{0, 1, 2, 3}, t2{10, 11, 12, 13}, a{1, 4, 2, 8}, b{5, 3, 6, 1}, c0{0, 0, 1, 1};
const VlmSeriers kT = col(t, "Time", "s", "X");
const VlmSeriers kT2 = col(t2, "Time2", "s", "X");
const VlmSeriers kA = col(a, "A", "pA");
const VlmSeriers kB = col(b, "B", "nA");
const VlmSeriers kC = col(c0, "C");

TEST(Scattering, TagAndEmptyInfoBeforeDrawing)
{
    Built<Scattering> w;
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "2DScattering1ax"}, {"fitenabled", false},
                              {"figlabel", "Scatter"}}));
    EXPECT_TRUE(w->info.empty());
    EXPECT_TRUE(axesNames(*w).isEmpty());
}

TEST(Scattering, OneSeriesPerPairOnOneAxes)
{
    struct Case {
        const char *what;
        std::vector<VlmSeriers> x, y;
        std::vector<std::pair<Vec, Vec>> drawn;
        QString xlabel, ylabel;
    };
    const std::vector<Case> cases{
        {"one X serves three Y", {kT}, {kA, kB, kC}, {{t, a}, {t, b}, {t, c0}}, "Time/s", "C"},
        {"surplus X dropped", {kT, kT2, kT}, {kA}, {{t, a}}, "Time/s", "A/pA"},
        {"pairs in order", {kT, kT2}, {kA, kB}, {{t, a}, {t2, b}}, "Time2/s", "B/nA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Built<Scattering> w;
        const RoleData data = roles(c.x, c.y);
        w->_plot(data);
        EXPECT_EQ(std::get<1>(data.at(0)).size(), c.x.size());   // the caller's list stays as it was
        ASSERT_EQ(axesNames(*w), QStringList{"ax0"});
        QStringList names;
        for (size_t i = 0; i < c.drawn.size(); ++i) names << QStringLiteral("sc%1").arg(i);
        ASSERT_EQ(w->setupio().ax_artistlist("ax0"), names);
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            auto sc = elementAs<VlmScatter>(*w, "ax0", names[int(i)]);
            ASSERT_TRUE(sc);
            EXPECT_EQ(sc->artist()->get_xdata(), c.drawn[i].first);
            EXPECT_EQ(sc->artist()->get_ydata(), c.drawn[i].second);
            EXPECT_EQ(sc->artist()->get_linestyle(), "None");
        }
        plot::Axes *ax = w->setupio().axs()[0].second;
        EXPECT_EQ(ax->get_xlabel(), c.xlabel);
        EXPECT_EQ(ax->get_ylabel(), c.ylabel);

        Built<Scattering> back;
        reopen(*w, back);
        for (const QString &n : names) {
            auto a = elementAs<VlmScatter>(*w, "ax0", n);
            auto b = elementAs<VlmScatter>(*back, "ax0", n);
            ASSERT_TRUE(b) << n.toStdString();
            EXPECT_EQ(b->xdata(), a->xdata());
            EXPECT_EQ(b->ydata(), a->ydata());
            EXPECT_EQ(b->paramfetchter(), a->paramfetchter());
        }
        plot::Axes *bax = back->setupio().axs()[0].second;
        EXPECT_EQ(bax->get_xlabel(), c.xlabel);
    }
}

TEST(Scattering, AnEditedRecordSurvivesTheFigureFile)
{
    Built<Scattering> w;
    w->_plot(roles({kT}, {kA}));
    auto sc = elementAs<VlmScatter>(*w, "ax0", "sc0");
    Record r = sc->plotparm();
    r.insert("markerstyle", "^");
    r.insert("markersize", 14.0);
    r.insert("markeredgecolor", "#ff0000");
    ASSERT_TRUE(sc->parmsetter(r));
    Built<Scattering> back;
    reopen(*w, back);
    auto b = elementAs<VlmScatter>(*back, "ax0", "sc0");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->plotparm(), r);
    EXPECT_DOUBLE_EQ(b->artist()->get_markersize(), 14.0);
    EXPECT_EQ(b->artist()->get_marker(), Value("^"));
}

TEST(Scattering, NoXOrNoYIsRefusedBeforeAnythingIsDrawn)
{
    // An empty list: the message; a role the record lacks: a lookup error naming it.
    const std::vector<std::pair<RoleData, QString>> bad{
        {roles({kT}, {}), noXYMessage()}, {roles({}, {kA}), noXYMessage()}, {RoleData{{QStringLiteral("X"), {kT}}}, "'Y'"}};
    for (const auto &[d, said] : bad) {
        Built<Scattering> w;
        try {
            w->_plot(d);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), said);
        }
        EXPECT_TRUE(axesNames(*w).isEmpty());
    }
}

// The column question answered by the test; restored afterwards.
struct Answer {
    explicit Answer(std::optional<int> a) : saved(askColumns())
    {
        askColumns() = [this, a](QWidget *, int pairs) {
            asked.push_back(pairs);
            return a;
        };
    }
    ~Answer() { askColumns() = saved; }
    ColumnAsk saved;
    std::vector<int> asked;
};

const std::vector<double> kx{0.0, 1.0, 2.0, 3.0, 0.5, 1.5, 2.5, 1.2, 0.8, 3.5};
const std::vector<double> ky{1.0, 3.0, 2.0, 5.0, 1.5, 2.5, 2.2, 2.8, 1.1, 4.0};
const std::vector<double> ky2{4, 1, 3, 2, 5, 0.5, 2.5, 1.5, 3.5, 0.2};

// The column question is asked over a figure window not on screen yet: it takes the
// theme itself (it stayed light in the dark themes), and the number typed into it is
// the answer.
TEST(Scatteringkde, TheColumnQuestionTakesTheThemeAndAnswersTheNumberTyped)
{
    inDarkAndLightThemes([](bool dark) {
        QWidget window;   // the figure window that asks, not shown
        InputQuestion question([](QInputDialog *d) { typeNumber(d, "3"); });
        const std::optional<int> typed = askColumns()(&window, 4);
        EXPECT_EQ(typed, std::optional<int>(3));
        EXPECT_EQ(question.title, "Set columns");
        EXPECT_EQ(question.offered, 4);
        EXPECT_EQ(question.faceIsDark(), dark) << question.face.name().toStdString();
    });
}

TEST(Scatteringkde, OneAxesPerPairOnTheChosenGrid)
{
    struct Case {
        const char *what;
        int ys;
        std::optional<int> answer;
        int rows, cols;
        bool asked;
    };
    const std::vector<Case> cases{
        {"one pair: no question", 1, 5, 1, 1, false},
        {"three pairs on two columns", 3, 2, 2, 2, true},
        {"cancelled: two columns", 3, std::nullopt, 2, 2, true},
        {"one column", 2, 1, 2, 1, true},
        {"0: one axes, the first pair only", 3, 0, 1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer answer(c.answer);
        Built<Scatteringkde> w;
        std::vector<VlmSeriers> ys;
        for (int i = 0; i < c.ys; ++i) ys.push_back(col(i % 2 ? ky2 : ky, QStringLiteral("Y%1").arg(i), "pA"));
        const RoleData data = roles({col(kx, "Time", "s", "X")}, ys);
        w->_plot(data);
        EXPECT_EQ(std::get<1>(data.at(0)).size(), 1u);   // the caller's X list stays as it was
        EXPECT_EQ(answer.asked.empty(), !c.asked);
        const auto gs = w->setupio().gridspecs();
        ASSERT_TRUE(gs);
        EXPECT_EQ(gs->nrows(), c.rows);
        EXPECT_EQ(gs->ncols(), c.cols);
        QStringList axes;
        for (int i = 0; i < std::min(c.ys, c.rows * c.cols); ++i) axes << QStringLiteral("ax%1").arg(i);
        ASSERT_EQ(axesNames(*w), axes);
        for (const QString &a : axes) {
            EXPECT_EQ(w->setupio().ax_artistlist(a), QStringList{"sckde0"});
            auto el = elementAs<VlmScatterKDE>(*w, a, "sckde0");
            ASSERT_TRUE(el && el->colorbar());
        }
    }
}

TEST(Scatteringkde, ANegativeColumnCountIsAGridTheFigureRefuses)
{
    Answer answer(-2);
    Built<Scatteringkde> w;
    try {
        w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A"), col(ky2, "B"), col(ky, "C")}));
        ADD_FAILURE() << "no error";
    } catch (const ValueError &e) {
        EXPECT_TRUE(e.message().contains("positive integer")) << e.message().toStdString();
    }
    EXPECT_TRUE(axesNames(*w).isEmpty());
}

TEST(Scatteringkde, ColourAndSizeGoToTheirPairsAndSurviveTheFigureFile)
{
    Answer answer(2);
    Built<Scatteringkde> w;
    RoleData data = roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA"), col(ky2, "B")});
    data.push_back({QStringLiteral("color"), {col(ky2, "C", "", "color")}});
    data.push_back({QStringLiteral("size"), {col(ky, "S", "", "size")}});
    w->_plot(data);
    auto first = elementAs<VlmScatterKDE>(*w, "ax0", "sckde0");
    auto second = elementAs<VlmScatterKDE>(*w, "ax1", "sckde0");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->data()->x, kx);   // a colour column keeps the point order
    EXPECT_EQ(*first->data()->color, ky2);
    EXPECT_EQ(first->artist()->get_sizes(), ky);   // sizes x scale 1
    EXPECT_NE(second->data()->x, kx);   // sorted by density
    EXPECT_EQ(second->artist()->get_sizes(), std::vector<double>{3});
    Record edited = second->plotparm();
    edited.insert("s", 15.0);
    edited.insert("marker", "^");
    edited.insert("barvis", false);
    ASSERT_TRUE(second->parmsetter(edited));

    Built<Scatteringkde> back;
    reopen(*w, back);
    auto b1 = elementAs<VlmScatterKDE>(*back, "ax0", "sckde0");
    auto b2 = elementAs<VlmScatterKDE>(*back, "ax1", "sckde0");
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(b1->data()->x, first->data()->x);
    EXPECT_EQ(*b1->data()->color, *first->data()->color);
    EXPECT_EQ(b1->artist()->get_sizes(), first->artist()->get_sizes());   // never grown on load
    EXPECT_TRUE(b1->colorbar());
    EXPECT_EQ(b2->data()->y, second->data()->y);
    EXPECT_EQ(b2->artist()->get_sizes(), std::vector<double>{15});
    EXPECT_FALSE(b2->colorbar());
    EXPECT_EQ(b2->plotparm(), second->plotparm());
}

// Deleting the axes of a density scatter takes its colour bar (an axes of its own) off
// the figure too: it stayed, out of the tree, and the figure file read back without it.
TEST(Scatteringkde, DeletingAnAxesTakesItsColourBarWithIt)
{
    Answer answer(2);
    Built<Scatteringkde> w;
    w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA"), col(ky2, "B")}));
    ASSERT_EQ(w->fig()->get_axes().size(), 4u);   // two axes, two colour bars
    w->deleteaxes("ax1");
    const std::vector<plot::Axes *> left = w->fig()->get_axes();
    ASSERT_EQ(left.size(), 2u);
    auto kept = elementAs<VlmScatterKDE>(*w, "ax0", "sckde0");
    ASSERT_TRUE(kept && kept->colorbar());
    EXPECT_TRUE(std::find(left.begin(), left.end(), kept->colorbar()->ax()) != left.end());
    Built<Scatteringkde> back;
    reopen(*w, back);
    EXPECT_EQ(back->fig()->get_axes().size(), 2u);
}

TEST(Scatteringkde, PointsWithoutADensityAreRefusedBeforeAnythingIsAsked)
{
    Answer answer(2);
    Built<Scatteringkde> w;
    EXPECT_THROW(w->_plot(roles({col({1, 2, 3}, "T", "s", "X")}, {col({1, 2, 3}, "A"), col({2, 4, 6}, "B")})), ValueError);
    EXPECT_TRUE(answer.asked.empty());
    EXPECT_TRUE(axesNames(*w).isEmpty());
}

TEST(ScatterHstg, ScattersOnTheMainAxesAndHistogramsOnTheSharedMarginalAxes)
{
    Built<ScatterHstg> w;
    const RoleData data = roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA"), col(ky2, "B")});
    w->_plot(data);
    EXPECT_EQ(axesNames(*w), (QStringList{"ax0", "ax_twinx", "ax_twiny"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"sc0", "sc1"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax_twinx"), (QStringList{"histx", "histx0"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax_twiny"), (QStringList{"histy", "histy0"}));
    plot::Axes *main = w->setupio().axes("ax0");
    plot::Axes *top = w->setupio().axes("ax_twinx");
    plot::Axes *right = w->setupio().axes("ax_twiny");
    EXPECT_EQ(top->shared_x(), main);
    EXPECT_EQ(main->get_xlabel(), "Time/s");
    // The histograms keep the labels they gave their axes, the shared sides too.
    EXPECT_EQ(top->get_xlabel(), "Time/s");
    EXPECT_EQ(top->get_ylabel(), "Density");
    EXPECT_FALSE(right->get_xlabel().isEmpty());
    EXPECT_FALSE(right->get_ylabel().isEmpty());
    EXPECT_EQ(w->setupio().gsindexing(main), (Record{{"row", List{1, 1}}, {"col", List{0, 0}}}));
    auto h0 = elementAs<VlmHistPatch>(*w, "ax_twiny", "histy");
    auto h1 = elementAs<VlmHistPatch>(*w, "ax_twiny", "histy0");
    ASSERT_TRUE(h0 && h1);
    EXPECT_NE(h0->plotparm().value("facecolor"), h1->plotparm().value("facecolor"));   // colour i per pair
    Built<ScatterHstg> back;
    reopen(*w, back);
    EXPECT_EQ(back->setupio().gsindexing(back->setupio().axes("ax_twiny")), (Record{{"row", List{1, 1}}, {"col", List{1, 1}}}));
}

TEST(ScatterHstg, IsTheScatterDistFigureAndItsScattersGetTheColourAndSizeColumns)
{
    Built<ScatterHstg> w;
    EXPECT_EQ(w->tag.value("figlabel"), Value("ScatterDist"));
    RoleData data = roles({kT}, {kA, kB});
    data.emplace_back(QStringLiteral("color"), std::vector<VlmSeriers>{kC});
    data.emplace_back(QStringLiteral("size"), std::vector<VlmSeriers>{col({3, 4, 5, 6}, "S")});
    w->_plot(data);
    for (const char *name : {"sc0", "sc1"}) {
        auto sc = elementAs<VlmScatter>(*w, "ax0", name);
        ASSERT_TRUE(sc) << name;
        EXPECT_EQ(sc->data()->color, c0) << name;
        EXPECT_EQ(sc->data()->size, (Vec{3, 4, 5, 6})) << name;
    }
}

TEST(Scatterkdehistochart, OneDensityScatterWithItsMarginalHistograms)
{
    Built<Scatterkdehistochart> w;
    w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA")}));
    EXPECT_EQ(axesNames(*w), (QStringList{"ax0", "ax_twinx", "ax_twiny"}));
    auto el = elementAs<VlmScatterKDE>(*w, "ax0", "sckde0");
    ASSERT_TRUE(el && el->colorbar());
    EXPECT_EQ(w->setupio().ax_artistlist("ax_twinx"), QStringList{"histx"});
    Built<Scatterkdehistochart> back;
    reopen(*w, back);
    auto b = elementAs<VlmScatterKDE>(*back, "ax0", "sckde0");
    ASSERT_TRUE(b);
    EXPECT_EQ(*b->data()->color, *el->data()->color);

    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "Scatterkdehist"}, {"fitenabled", false},
                              {"figlabel", "ScatterDist"}}));
}

// The tick labels each axes shows: per axes, those of the x and the y axis.
template <class B>
std::vector<std::pair<QStringList, QStringList>> shownTickLabels(Built<B> &w)
{
    std::vector<std::pair<QStringList, QStringList>> out;
    w->fig()->render_image(40);   // places the labels
    for (const auto &[name, ax] : w->setupio().axs()) {
        QStringList x, y;
        for (plot::Text *t : ax->get_xticklabels())
            if (t->get_visible() && !t->get_text().isEmpty()) x << t->get_text();
        for (plot::Text *t : ax->get_yticklabels())
            if (t->get_visible() && !t->get_text().isEmpty()) y << t->get_text();
        out.emplace_back(x, y);
    }
    return out;
}

// The marginal axes show none of the shared tick labels, also once the figure is read
// back from its file (their records hold no part of the shared axis).
TEST(MarginalBuilders, TheSharedTickLabelsStayHiddenInAReopenedFigure)
{
    auto check = [](auto &w, auto &back) {
        const auto shown = shownTickLabels(w);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_TRUE(shown[1].first.isEmpty());    // the top axes: no x labels
        EXPECT_TRUE(shown[2].second.isEmpty());   // the right axes: no y labels
        EXPECT_FALSE(shown[0].first.isEmpty());
        reopen(*w, back);
        EXPECT_EQ(shownTickLabels(back), shown);
    };
    {
        Built<ScatterHstg> w, back;
        w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA"), col(ky2, "B")}));
        check(w, back);
    }
    {
        Built<Scatterkdehistochart> w, back;
        w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA")}));
        check(w, back);
    }
}

// The marginal axes keep the labels the histograms gave them, the shared sides too (the
// column's name under the top histogram, beside the right one), once the figure is read
// back from its file: their records hold no part of the shared axis, and the reopened
// histograms had no name there.
TEST(MarginalBuilders, TheMarginalAxesKeepTheirLabelsInAReopenedFigure)
{
    auto labels = [](auto &w) {
        QStringList out;   // x and y label of the main, top and right axes
        for (const auto &[name, ax] : w->setupio().axs()) out << ax->get_xlabel() << ax->get_ylabel();
        return out;
    };
    auto check = [&](auto &w, auto &back, const QString &ylabel) {
        const QStringList built = labels(w);
        EXPECT_EQ(built, (QStringList{"Time/s", ylabel, "Time/s", "Density", "Density", ylabel}));
        reopen(*w, back);
        EXPECT_EQ(labels(back), built);
    };
    {
        Built<ScatterHstg> w, back;
        w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA"), col(ky2, "B")}));
        check(w, back, "B");   // the last pair's
    }
    {
        Built<Scatterkdehistochart> w, back;
        w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA")}));
        check(w, back, "A/pA");
    }
}

// What the marginal builders refuse, in the order they look: a missing role, an empty
// one, more than one group, an empty colour or size role; nothing is drawn.
TEST(Scatterkdehistochart, RefusalsComeInTheirOrderBeforeAnythingIsDrawn)
{
    const QString oneGroup = "This scatter plot only support one group of data!";
    const VlmSeriers x = col(kx, "Time", "s", "X"), y = col(ky, "A"), y2 = col(ky2, "B");
    RoleData emptyColor = roles({x}, {y});
    emptyColor.emplace_back(QStringLiteral("color"), std::vector<VlmSeriers>{});
    const std::vector<std::pair<RoleData, QString>> cases{
        {RoleData{{QStringLiteral("Y"), {y, y2}}}, "'X'"},
        {roles({x, x}, {}), noXYMessage()},   // empty before more than one
        {roles({x}, {y, y2}), oneGroup},
        {roles({x, x}, {y}), oneGroup},
        {emptyColor, "list index out of range"},
    };
    for (const auto &[d, said] : cases) {
        SCOPED_TRACE(said.toStdString());
        Built<Scatterkdehistochart> w;
        try {
            w->_plot(d);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), said);
        }
        EXPECT_TRUE(axesNames(*w).isEmpty());
    }
}

TEST(ScatterNlabel, TagNamesTheScatterNFigure)
{
    Built<ScatterNlabel> w;
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "Scatternlabel"}, {"fitenabled", false},
                              {"figlabel", "ScatterN"}}));
    EXPECT_TRUE(w->info.empty());
}

TEST(ScatterNlabel, SplitsByLabelValueWithoutEmptyGroups)
{
    Answer answer(1);
    Built<ScatterNlabel> w;
    const double nan = std::nan("");
    RoleData data = roles({col(kx, "Time", "s", "X")}, {col(ky, "A"), col(ky2, "B")});
    data.push_back({QStringLiteral("label"), {col({1, 2, 1, nan, 2, 1, nan, 3, 3, 1}, "L", "", "label")}});
    w->_plot(data);
    EXPECT_EQ(answer.asked, std::vector<int>{2});
    EXPECT_EQ(axesNames(*w), (QStringList{"ax0", "ax1"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"label_1.0", "label_2.0", "label_3.0"}));
    auto one = elementAs<VlmScatter>(*w, "ax0", "label_1.0");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->xdata(), (std::vector<double>{0.0, 2.0, 1.5, 3.5}));
    EXPECT_EQ(one->ydata(), (std::vector<double>{1.0, 2.0, 2.5, 4.0}));
    EXPECT_FALSE(w->setupio().axes("ax0")->get_legend());
    // the second pair has no label column: one series with a legend
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"sc1"});
    EXPECT_TRUE(w->setupio().axes("ax1")->get_legend());
    Built<ScatterNlabel> back;
    reopen(*w, back);

    // text labels
    Built<ScatterNlabel> t;
    RoleData text = roles({col(kx, "Time", "s", "X")}, {col(ky, "A")});
    text.push_back({QStringLiteral("label"), {VlmSeriers(QStringList{"a", "b", "a", "a", "b", "b", "a", "a", "b", "a"},
                                                         QStringList{"L", "label", "", "object"})}});
    t->_plot(text);
    EXPECT_EQ(t->setupio().ax_artistlist("ax0"), (QStringList{"label_a", "label_b"}));

    // a label column of another length selects no group
    Built<ScatterNlabel> shorter;
    RoleData cut = roles({col(kx, "Time", "s", "X")}, {col(ky, "A")});
    cut.push_back({QStringLiteral("label"), {col({1, 2, 1}, "L", "", "label")}});
    EXPECT_THROW(shorter->_plot(cut), IndexError);
    EXPECT_TRUE(shorter->setupio().ax_artistlist("ax0").isEmpty());
}

// Pairs beyond the colour cycle take its colours again instead of ending the figure.
TEST(ScatterHstg, PairsBeyondTheColourCycleTakeItsColoursAgain)
{
    Built<ScatterHstg> w;
    std::vector<VlmSeriers> ys;
    for (int i = 0; i < 12; ++i) ys.push_back(col(i % 2 ? ky2 : ky, QStringLiteral("Y%1").arg(i)));
    w->_plot(roles({col(kx, "Time", "s", "X")}, ys));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0").size(), 12);
    const QStringList hists = w->setupio().ax_artistlist("ax_twinx");
    ASSERT_EQ(hists.size(), 12);
    auto first = elementAs<VlmHistPatch>(*w, "ax_twinx", hists[0]);
    auto eleventh = elementAs<VlmHistPatch>(*w, "ax_twinx", hists[10]);
    ASSERT_TRUE(first && eleventh);
    EXPECT_EQ(first->plotparm().value("facecolor"), eleventh->plotparm().value("facecolor"));
}

TEST(ConfidenceEllipse, EqualsTheEigenDecompositionOfNumpy)
{
    // np.cov and np.linalg.eigh of the reference points (reference.py), 2 standard deviations
    const ConfidenceEllipse e = confidenceEllipse(kx, ky, 2);
    EXPECT_NEAR(e.cx, 1.6, 1e-12);
    EXPECT_NEAR(e.cy, 2.51, 1e-12);
    EXPECT_NEAR(e.width, 6.410948742334762, 1e-12);
    EXPECT_NEAR(e.height, 2.211124048191253, 1e-12);
    EXPECT_NEAR(e.angle, 49.105428585583944, 1e-10);
    EXPECT_THROW(confidenceEllipse({1}, {2}, 2), ValueError);
}

// Quantities in SI units spread over many decades (dwell times in seconds against
// currents in amperes): the minor axis is NumPy's, where it came out 0 and the ellipse
// was drawn as a line (the smaller eigenvalue was taken as the difference of two
// numbers of the larger one's size). Angles are compared modulo 180 degrees, as an
// ellipse turned half round is the same.
TEST(ConfidenceEllipse, QuantitiesOfManyDecadesApartKeepTheMinorAxisOfNumpy)
{
    const struct {
        std::vector<double> x, y;
        double cx, cy, width, height, angle;   // np.cov, np.linalg.eigh, 2 standard deviations
    } table[] = {
        {{0.9, 1.1, 1.3, 0.8, 1.0, 1.2, 0.95},
         {1.0e-10, 1.3e-10, 1.1e-10, 0.9e-10, 1.2e-10, 1.05e-10, 0.98e-10},
         1.0357142857142858, 1.0757142857142855e-10, 0.6996597812678742, 4.7462457004486434e-11, -179.99999999775054},
        {{2.1e-3, 1.4e-3, 3.3e-3, 2.8e-3, 1.9e-3, 2.4e-3},
         {-41e-12, -38e-12, -47e-12, -40e-12, -44e-12, -39e-12},
         0.0023166666666666665, -4.1500000000000005e-11, 0.0026941912824940003, 1.094183405785319e-11,
         179.99999982950192},
        {{1.0e-10, 1.3e-10, 1.1e-10, 0.9e-10, 1.2e-10, 1.05e-10, 0.98e-10},
         {0.9, 1.1, 1.3, 0.8, 1.0, 1.2, 0.95},
         1.0757142857142855e-10, 1.0357142857142858, 0.6996597812678742, 4.7462457004486434e-11, 89.99999999775054},
    };
    for (const auto &c : table) {
        SCOPED_TRACE(c.height);
        const ConfidenceEllipse e = confidenceEllipse(c.x, c.y, 2);
        EXPECT_NEAR(e.cx, c.cx, 1e-12 * std::fabs(c.cx));
        EXPECT_NEAR(e.cy, c.cy, 1e-12 * std::fabs(c.cy));
        EXPECT_NEAR(e.width, c.width, 1e-10 * c.width);
        EXPECT_NEAR(e.height, c.height, 1e-8 * c.height);
        EXPECT_NEAR(std::remainder(e.angle - c.angle, 180.0), 0.0, 1e-7);
    }
}

TEST(ConfidenceellipseChart, OneEllipsePerPairOnOneAxesThroughTheFigureFile)
{
    Built<ConfidenceellipseChart> w;
    w->_plot(roles({col(kx, "Time", "s", "X")}, {col(ky, "A", "pA"), col(ky2, "B")}));
    EXPECT_EQ(axesNames(*w), QStringList{"ax0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"ellipse0", "ellipse1"}));
    auto el = elementAs<VlmEllipse>(*w, "ax0", "ellipse0");
    ASSERT_TRUE(el && el->ellipse());
    EXPECT_NEAR(el->ellipse()->get_width(), 6.410948742334762, 1e-12);
    Record r = el->plotparm();
    EXPECT_EQ(r.at("nstd").toDouble(), 2.0);
    r.insert("nstd", 1.0);
    r.insert("ec", "#ff0000ff");
    ASSERT_TRUE(el->parmsetter(r));
    EXPECT_NEAR(el->ellipse()->get_width(), 6.410948742334762 / 2, 1e-12);
    Record bad = r;
    bad.insert("linestyle", "wiggly");
    EXPECT_FALSE(el->parmsetter(bad));
    EXPECT_EQ(el->plotparm(), r);
    Built<ConfidenceellipseChart> back;
    reopen(*w, back);
    auto b = elementAs<VlmEllipse>(*back, "ax0", "ellipse0");
    ASSERT_TRUE(b && b->ellipse());
    EXPECT_NEAR(b->ellipse()->get_width(), 6.410948742334762 / 2, 1e-12);
    EXPECT_NEAR(b->ellipse()->get_angle(), 49.105428585583944, 1e-10);
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// NumPy's mean and cov of such points are NaN or inf, so no ellipse could be drawn:
// the figure is refused, naming the pair, before any axes is made (it showed the
// points and no ellipse, without a word).
TEST(ConfidenceellipseChart, PointsWithoutAFiniteEllipseAreRefusedBeforeDrawing)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        Vec x, y;
        const char *said;
    };
    const std::vector<Case> cases{
        {"an infinite y", {1, 2, 3, 4}, {1, inf, 0, 5}, "point 2 of 4 is not finite (x = 2, y = inf)"},
        {"a missing x", {1, nan, 3, 4}, {1, 2, 0, 5}, "point 2 of 4 is not finite (x = nan, y = 2)"},
        {"a spread whose square overflows", {1e200, -1e200, 3e200, 2e200}, {1, 2, 0, 5},
         "the spread of the points is too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Built<ConfidenceellipseChart> w;
        try {
            // the good pair first: nothing of it may be drawn either
            w->_plot(roles({col({0, 1, 2, 3}, "S", "s", "X"), col(c.x, "T", "s", "X")}, {col({1, 4, 2, 8}, "A"), col(c.y, "B")}));
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().startsWith("The confidence ellipse of \"T\" and \"B\" cannot be drawn: "))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.said))) << e.message().toStdString();
        }
        EXPECT_TRUE(axesNames(*w).isEmpty());
    }
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// A column name in math text the parser cannot read labels no axis: every scatter
// figure refuses it before anything is asked or drawn, naming the column (its window
// stayed blank, and the figure saved with it could not be read back).
TEST(ScatterBuilders, AColumnNameThatCannotLabelAnAxisIsRefusedBeforeDrawing)
{
    Answer answer(1);
    const RoleData d = roles({col(kx, "Time", "s", "X")}, {col(ky, "$x^$", "pA")});
    const QString said = "The Y column \"$x^$\" cannot label an axis: ";
    auto check = [&](auto &w) {
        const std::string type = w->tag.value("figtype").asString().toStdString();
        try {
            w->_plot(d);
            ADD_FAILURE() << type << " drew";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().startsWith(said)) << type << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(axesNames(*w).isEmpty()) << type;
    };
    { Built<Scattering> w; check(w); }
    { Built<Scatteringkde> w; check(w); }
    { Built<ScatterHstg> w; check(w); }
    { Built<Scatterkdehistochart> w; check(w); }
    { Built<ScatterNlabel> w; check(w); }
    { Built<ConfidenceellipseChart> w; check(w); }
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// A series is named and labelled after its label value: a value in math text the
// parser cannot read is refused, naming it, before anything is asked or drawn (the
// series' record could not be given back by the figure file, which reopened with a
// warning). Readable math and plain texts name series as they are.
TEST(ScatterNlabel, ALabelValueThatCannotNameASeriesIsRefusedBeforeDrawing)
{
    Answer answer(1);
    const VlmSeriers x = col({0, 1, 2, 3}, "T", "s", "X"), y = col({1, 2, 3, 4}, "A");
    auto labels = [](QStringList texts) {
        return VlmSeriers(std::move(texts), QStringList{"group", "label", "", "object"});
    };
    struct Case {
        const char *what;
        QStringList values;
        QStringList names;   // the series drawn; empty: refused
    };
    const std::vector<Case> cases{
        {"math the parser cannot read", {"a", "$a^$", "a", "b"}, {}},
        {"readable math", {"$a_1$", "b", "$a_1$", "b"}, {"label_$a_1$", "label_b"}},
        {"a lone dollar", {"5 $", "b", "5 $", "b"}, {"label_5 $", "label_b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Built<ScatterNlabel> w;
        RoleData d = roles({x}, {y, col({4, 3, 2, 1}, "B")});
        d.emplace_back(QStringLiteral("label"), std::vector<VlmSeriers>{labels(c.values)});
        answer.asked.clear();
        try {
            w->_plot(d);
            EXPECT_EQ(w->setupio().ax_artistlist("ax0"), c.names);
            w->fig()->render_image(40);
        } catch (const ValueError &e) {
            EXPECT_TRUE(c.names.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("The label $a^$ of the column \"group\" cannot name a series: "))
                << e.message().toStdString();
            EXPECT_TRUE(axesNames(*w).isEmpty());
            EXPECT_TRUE(answer.asked.empty());
        }
    }
}

} // namespace
} // namespace velmora::vlmfig::test
