// The scatter builders drawn from columns: axes, element names and drawn data, the
// messages of selections they cannot draw, and every figure written to a figure file
// and read back into a fresh builder.
#include "builderfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchart.h"

#include "core/errors.h"
#include "plot/lines.h"

#include <gtest/gtest.h>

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
    const std::vector<RoleData> bad{roles({kT}, {}), roles({}, {kA}), RoleData{{QStringLiteral("X"), {kT}}}};
    for (const RoleData &d : bad) {
        Built<Scattering> w;
        try {
            w->_plot(d);
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), noXYMessage());
        }
        EXPECT_TRUE(axesNames(*w).isEmpty());
    }
}

} // namespace
} // namespace velmora::vlmfig::test
