// The axes and element registries of the figure setup model.
#include "setupfixture.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

// The four top records exist from construction, in this order, so code may look up
// parm().at("axesparm") before an axes is registered. Without a grid spec isgrid() answers false,
// while axgs() has no rows and columns to return and throws.
TEST(FigureSetupAxes, NewModelIsEmpty)
{
    plot::Figure fig;
    FigureSetupRw m(&fig);
    EXPECT_EQ(m.axcount(), 0);
    EXPECT_FALSE(m.gridspecs());
    EXPECT_FALSE(m.isgrid());
    EXPECT_THROW(m.axgs(), ValueError);
    EXPECT_EQ(m.parm().keys(), (QStringList{"figureparam", "axesparm", "artristparm", "initdrawparm"}));
    for (const auto &[k, v] : m.parm()) EXPECT_TRUE(v.isRecord() && v.toRecord().empty()) << k.toStdString();
}

TEST(FigureSetupAxes, TakenNamesGetTheNextFreeName)
{
    plot::Figure fig;
    FigureSetupRw m(&fig);
    // Three separate subplots are needed, because one axes can be registered just once.
    plot::Axes *a = fig.add_subplot(2, 2, 1), *b = fig.add_subplot(2, 2, 2), *c = fig.add_subplot(2, 2, 3);
    EXPECT_EQ(m.addaxs(a, "ax0"), "ax0");
    // The name asked for is a wish and the returned one counts. With "ax0" taken the trailing
    // number goes up, giving "ax1" and then "ax2", not "ax00".
    EXPECT_EQ(m.addaxs(b, "ax0", QStringLiteral("3d")), "ax1");
    EXPECT_EQ(m.addaxs(c, "ax0"), "ax2");
    EXPECT_EQ(m.obname(a), "ax0");
    EXPECT_EQ(m.axtype(a), "default");
    EXPECT_EQ(m.axtype(b), "3d");
    // Registering reads nothing from the axes: its record stays null until it is read or set. A
    // registered axes without elements gives an empty list, whereas an unknown name throws
    // KeyError.
    EXPECT_TRUE(m.axesparm("ax1").isNull());
    EXPECT_TRUE(m.ax_artistlist("ax1").isEmpty());
    // Registration order is kept.
    QStringList names;
    for (const auto &[n, ax] : m.axs()) names << n;
    EXPECT_EQ(names, (QStringList{"ax0", "ax1", "ax2"}));
    // An axes registered twice, an empty name and an axes of another figure are refused.
    plot::Figure other;
    EXPECT_THROW(m.addaxs(a, "again"), ValueError);
    EXPECT_THROW(m.addaxs(fig.add_subplot(2, 2, 4), ""), ValueError);
    EXPECT_THROW(m.addaxs(other.add_subplot(), "ax9"), ValueError);
    EXPECT_EQ(m.axcount(), 3);
}

TEST(FigureSetupAxes, TwinsAreNamedAfterTheirPartner)
{
    plot::Figure fig;
    FigureSetupRw m(&fig);
    m.addaxs(fig.add_subplot(), "ax0", std::nullopt, List{0, 0});
    // The twin's name is the partner's name plus "_twin" and the shared axis. A second x twin
    // finds "ax0_twinx" taken, and as that name ends in no digit a 0 is appended: "ax0_twinx0".
    EXPECT_EQ(m.add_twinax("ax0", "x"), std::make_pair(true, QStringLiteral("ax0_twinx")));
    EXPECT_EQ(m.add_twinax("ax0", "x"), std::make_pair(true, QStringLiteral("ax0_twinx0")));
    EXPECT_EQ(m.add_twinax("ax0", "y"), std::make_pair(true, QStringLiteral("ax0_twiny")));
    plot::Axes *tx = m.axes("ax0_twinx"), *ty = m.axes("ax0_twiny");
    EXPECT_EQ(m.twinedax(tx), std::make_pair(QStringLiteral("ax0"), QStringLiteral("x")));
    // A twin takes over its partner's grid position, so both claim cell (0, 0).
    EXPECT_EQ(m.gsindexing(tx), Value(List{0, 0}));
    EXPECT_EQ(m.axtype(tx), "default");
    EXPECT_EQ(tx->shared_x(), m.axes("ax0"));   // twinx shares x
    EXPECT_EQ(ty->shared_y(), m.axes("ax0"));
    EXPECT_EQ(m.axcount(), 4);
    EXPECT_THROW(m.add_twinax("nope", "x"), KeyError);
    // The unknown partner is refused before anything is registered, so the count stays at one axes
    // plus three twins.
    EXPECT_EQ(m.axcount(), 4);
}

TEST(FigureSetupAxes, GridQueries)
{
    struct Case {
        int rows, cols;
        bool grid;
    };
    // A 1 x 1 grid spec is set but does not count as a grid; a second row or a second column is
    // enough. axgs() answers (rows, columns) in both situations.
    for (const Case &c : {Case{1, 1, false}, Case{2, 1, true}, Case{1, 3, true}}) {
        GridFigure g(c.rows, c.cols);
        EXPECT_EQ(g.model->isgrid(), c.grid);
        EXPECT_EQ(g.model->axgs(), std::make_pair(c.rows, c.cols));
    }
}

TEST(FigureSetupAxes, ClearEmptiesTheModelNotTheFigure)
{
    GridFigure g(1, 2);
    // The next three lines put an element, a figure record and a figure text into the model, so
    // that the checks after clear() have something to find gone.
    g.model->addartist(g.ax(0), "line0", std::make_shared<LineElement>(g.ax(0), "line0"));
    g.model->getfigureparm();
    g.model->text().emplace_back("t0", std::make_shared<LineElement>(g.ax(0), "t0", "FigText"));
    g.model->clear();
    EXPECT_EQ(g.model->axcount(), 0);
    EXPECT_FALSE(g.model->gridspecs());
    EXPECT_TRUE(g.model->text().empty());
    EXPECT_TRUE(g.model->figureparam().empty());
    EXPECT_TRUE(g.model->parm().at("axesparm").toRecord().empty());
    // The figure still owns both subplots; clear() drops just the model's knowledge of them. The
    // additional axes settings go back to a single entry, frameon.
    EXPECT_EQ(g.fig->get_axes().size(), 2u);
    EXPECT_EQ(g.model->axAdditional(), (Record{{"frameon", true}}));
}

TEST(FigureSetupElements, NamesAreFreePerAxes)
{
    GridFigure g(1, 2);
    auto l0 = std::make_shared<LineElement>(g.ax(0), "line0");
    auto l1 = std::make_shared<LineElement>(g.ax(0), "line0");
    auto l2 = std::make_shared<LineElement>(g.ax(0), "line0");
    auto fit = std::make_shared<LineElement>(g.ax(0), "fit");
    auto fit2 = std::make_shared<LineElement>(g.ax(0), "fit");
    auto other = std::make_shared<LineElement>(g.ax(1), "line0");
    // Names are unique within one axes. "line0" counts up to "line1" and "line2", "fit" has no
    // number and becomes "fit0", and the second axes can hold its own "line0".
    EXPECT_EQ(g.model->addartist(g.ax(0), "line0", l0), "line0");
    EXPECT_EQ(g.model->addartist(g.ax(0), "line0", l1), "line1");
    EXPECT_EQ(g.model->addartist(g.ax(0), "line0", l2), "line2");
    EXPECT_EQ(g.model->addartist(g.ax(0), "fit", fit), "fit");
    EXPECT_EQ(g.model->addartist(g.ax(0), "fit", fit2), "fit0");
    EXPECT_EQ(g.model->addartist(g.ax(1), "line0", other), "line0");
    // addartist writes the granted name back into the element, so element and registry agree even
    // when the wish was not met.
    EXPECT_EQ(l1->name(), "line1");
    EXPECT_EQ(fit2->name(), "fit0");
    EXPECT_EQ(other->name(), "line0");
    EXPECT_EQ(g.model->ax_artistlist("ax0"), (QStringList{"line0", "line1", "line2", "fit", "fit0"}));
    EXPECT_EQ(g.model->getartist("ax0", "line2"), l2);
    EXPECT_THROW(g.model->getartist("ax0", "nope"), KeyError);
    EXPECT_THROW(g.model->ax_artistlist("nope"), KeyError);
}

TEST(FigureSetupElements, KindsAndSameKindLookups)
{
    GridFigure g(1, 2);
    auto a = std::make_shared<LineElement>(g.ax(0), "a");
    auto b = std::make_shared<LineElement>(g.ax(0), "b");
    auto s = std::make_shared<LineElement>(g.ax(0), "s", "scatter");
    auto elsewhere = std::make_shared<LineElement>(g.ax(1), "e", "stem");
    for (auto &e : {a, b, s}) g.model->addartist(g.ax(0), e->name(), e);
    g.model->addartist(g.ax(1), "e", elsewhere);
    // The answer is a set: a and b share the kind "Line2d" and give one entry.
    EXPECT_EQ(g.model->get_artisttype("ax0"), (QSet<QString>{"Line2d", "scatter"}));
    // The lookup goes by kind and includes the element passed in, in registration order.
    const auto same = g.model->get_sameartist("ax0", *a);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, (std::vector<ElementPtr>{a, b}));
    EXPECT_FALSE(g.model->get_sameartist("ax0", *elsewhere));   // none, not an empty list
    GridFigure empty(1, 1);
    EXPECT_TRUE(empty.model->get_artisttype("ax0").isEmpty());
}

TEST(FigureSetupElements, DeletingTakesTheDrawingOff)
{
    GridFigure g(1, 1);
    auto a = std::make_shared<LineElement>(g.ax(0), "a");
    g.model->addartist(g.ax(0), "a", a);
    // Counted after the element has drawn itself. The fixture already plots a line in each
    // subplot, so the count goes from 2 to 1 here, not to 0.
    const size_t lines = g.ax(0)->get_lines().size();
    g.model->deleteartist(g.ax(0), "a");
    EXPECT_EQ(a->removed, 1);
    EXPECT_EQ(g.ax(0)->get_lines().size(), lines - 1);
    EXPECT_TRUE(g.model->ax_artistlist("ax0").isEmpty());
    EXPECT_THROW(g.model->deleteartist(g.ax(0), "a"), KeyError);
    // A deleted element's name is free again; the names still held are not.
    auto again = std::make_shared<LineElement>(g.ax(0), "a");
    auto b = std::make_shared<LineElement>(g.ax(0), "a");
    EXPECT_EQ(g.model->addartist(g.ax(0), "a", again), "a");
    EXPECT_EQ(g.model->addartist(g.ax(0), "a", b), "a0");
    g.model->deleteartist(g.ax(0), "a");
    // At this point "a" is free and "a0" is held by b. Asking for "a0" counts up from there to
    // "a1"; it does not fall back to the free "a".
    auto c = std::make_shared<LineElement>(g.ax(0), "a0");
    EXPECT_EQ(g.model->addartist(g.ax(0), "a0", c), "a1");
    EXPECT_EQ(g.model->ax_artistlist("ax0"), (QStringList{"a0", "a1"}));
}

TEST(FigureSetupElements, DeletingAxesKeepsTheLastOne)
{
    GridFigure g(1, 3);
    g.model->add_twinax("ax0", "x");
    // Reading stores a record under "ax1". Without it, the later check that the record is gone
    // would pass with nothing deleted.
    g.model->get_axparm(g.ax(1));
    // g.ax(i) counts by registration order, so after this deletion index 1 means "ax2". The later
    // deletions go by name for that reason. Three subplots and a twin less two deletions leave 2.
    g.model->deleteaxes(g.ax(1));   // by the axes
    g.model->deleteaxes("ax0");     // by name; its twin stays
    EXPECT_EQ(g.model->axcount(), 2);
    EXPECT_THROW(g.model->axes("ax0"), KeyError);
    EXPECT_FALSE(g.model->parm().at("axesparm").toRecord().contains("ax1"));
    EXPECT_NO_THROW(g.model->axes("ax0_twinx"));
    EXPECT_EQ(g.fig->get_axes().size(), 2u);
    EXPECT_THROW(g.model->deleteaxes("nope"), KeyError);
    g.model->deleteaxes("ax2");
    try {
        // The rule counts registered axes, twins included: the twin is the last one left and may
        // not go. FAIL() catches the case where nothing is thrown.
        g.model->deleteaxes("ax0_twinx");
        FAIL();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "Only one ax exists, you could delete this figure directly!");
    }
    EXPECT_EQ(g.model->axcount(), 1);
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

TEST(FigureSetupRedraws, ChangesAskForOneDeferredRedrawEach)
{
    GridFigure g(1, 2);
    int redraws = 0;
    // Set after the fixture is built, so the requests made while registering its subplots are not
    // counted.
    g.fig->set_draw_idle_callback([&] { ++redraws; });
    auto a = std::make_shared<LineElement>(g.ax(0), "a");
    g.model->addartist(g.ax(0), "a", a);
    EXPECT_EQ(redraws, 1);
    g.model->ax_artistlist("ax0");
    g.model->get_artisttype("ax0");
    // These two reads also fill the stored records that the setters below are given.
    g.model->get_axparm(g.ax(0));
    g.model->getfigureparm();
    EXPECT_EQ(redraws, 1);   // reading draws nothing
    // Applying a record asks for a redraw even when its values equal what is already drawn.
    g.model->axsetter(g.model->axesparm("ax0").toRecord(), "ax0");
    EXPECT_EQ(redraws, 2);
    g.model->setFigureParam(g.model->figureparam());
    EXPECT_EQ(redraws, 3);
    g.model->deleteartist(g.ax(0), "a");
    g.model->deleteaxes("ax1");
    // Two deletions, one of an element and one of an axes, add one request each: 3 + 2 = 5.
    EXPECT_EQ(redraws, 5);
}

} // namespace
} // namespace velmora::vlmfig::test
