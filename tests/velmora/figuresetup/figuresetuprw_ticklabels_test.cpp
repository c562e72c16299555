// Which tick labels show, in the axis records: kept when they differ from what the
// side gives, shown as the side gives when a record does not say.
#include "setupfixture.h"

#include "core/errors.h"
#include "core/json.h"
#include "plot/axis.h"
#include "plot/text.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace velmora::vlmfig::test {
namespace {

// (first side, second side) of the axis' tick labels; all ticks agree.
std::pair<bool, bool> shown(plot::Axis *a)
{
    const std::vector<plot::Tick *> ticks = a->get_major_ticks();
    const std::pair<bool, bool> first{ticks.front()->label1->get_visible(), ticks.front()->label2->get_visible()};
    for (const plot::Tick *t : ticks)
        EXPECT_EQ(std::make_pair(t->label1->get_visible(), t->label2->get_visible()), first);
    return first;
}

struct Drawn {
    Drawn() : model(&fig)
    {
        ax = fig.add_subplot();
        ax->plot({0, 1, 2}, {1, 3, 2});
        model.addaxs(ax, "ax0");
    }
    plot::Figure fig;
    FigureSetupRw model;
    plot::Axes *ax = nullptr;
};

struct Case {
    const char *name;
    std::function<void(plot::Axes *)> setup;
    const char *key;                   // the record's key, null when the side says it all
    std::pair<bool, bool> x, y;
};

const Case kCases[] = {
    {"x labels hidden", [](plot::Axes *ax) { ax->tick_params("x", Record{{"labelbottom", false}}); }, "xtl_show",
     {false, false}, {true, false}},
    {"y labels hidden", [](plot::Axes *ax) { ax->tick_params("y", Record{{"labelleft", false}}); }, "ytl_show",
     {true, false}, {false, false}},
    {"y labels on both sides", [](plot::Axes *ax) { ax->tick_params("y", Record{{"labelright", true}}); }, "ytl_show",
     {true, false}, {true, true}},
    {"x ticks and labels on top", [](plot::Axes *ax) { ax->xaxis->tick_top(); }, nullptr, {false, true}, {true, false}},
    {"x labels on top, ticks below", [](plot::Axes *ax) { ax->tick_params("x", Record{{"labelbottom", false}, {"labeltop", true}}); },
     "xtl_show", {false, true}, {true, false}},
};

TEST(FigureSetupTickLabels, ShownLabelsTravelWithTheRecord)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Drawn src;
        c.setup(src.ax);
        const Record parm = json::readRecord(json::write(Value(src.model.get_axparm(src.ax))));
        for (const char *k : {"xtl_show", "ytl_show"}) {
            const Record &axis = parm.at(k[0] == 'x' ? "xaxisparm" : "yaxisparm").toRecord();
            EXPECT_EQ(axis.contains(k), c.key && QLatin1String(k) == QLatin1String(c.key)) << k;
        }
        Drawn dst;
        dst.model.axsetter(parm, "ax0");
        EXPECT_EQ(shown(dst.ax->xaxis.get()), c.x);
        EXPECT_EQ(shown(dst.ax->yaxis.get()), c.y);
        EXPECT_TRUE(dst.model.get_axparm(dst.ax).identical(parm));
    }
}

TEST(FigureSetupTickLabels, ARecordWithoutTheKeyShowsTheLabelsOfItsSide)
{
    Drawn plain;   // a record as files held it before: no word of shown labels
    const Record parm = plain.model.get_axparm(plain.ax);
    ASSERT_FALSE(parm.at("xaxisparm").toRecord().contains("xtl_show"));

    Drawn hidden;
    hidden.ax->tick_params("both", Record{{"labelbottom", false}, {"labelleft", false}});
    hidden.model.axsetter(parm, "ax0");
    EXPECT_EQ(shown(hidden.ax->xaxis.get()), std::make_pair(true, false));
    EXPECT_EQ(shown(hidden.ax->yaxis.get()), std::make_pair(true, false));
}

TEST(FigureSetupTickLabels, ABadValueIsRefusedAndChangesNothing)
{
    for (const Value &bad : {Value("no"), Value(List{true}), Value(List{true, 1}), Value(List{false, false, true})}) {
        SCOPED_TRACE(bad.repr().toStdString());
        Drawn d;
        Record parm = d.model.get_axparm(d.ax);
        Record x = parm.at("xaxisparm").toRecord();
        x.insert("xtl_show", bad);
        x.insert("xlabel", "changed");
        parm.insert("xaxisparm", x);
        try {
            d.model.axsetter(parm, "ax0");
            ADD_FAILURE() << "applied";
        } catch (const TypeError &e) {
            EXPECT_TRUE(e.message().contains("xaxisparm['xtl_show']")) << e.message().toStdString();
        }
        EXPECT_EQ(d.ax->get_xlabel(), "");
        EXPECT_EQ(shown(d.ax->xaxis.get()), std::make_pair(true, false));
    }
}

// A record that moves the tick labels to the other side, or shows the labels of the
// other side, sets its tick-label font on the labels shown there: the labels of the
// second side came up in the default font, and the record read back lost the font.
TEST(FigureSetupTickLabels, TheFontGoesToTheLabelsOfTheSideTheRecordShows)
{
    struct FontCase {
        const char *name;
        const char *axis, *key, *value;   // what the record changes besides the font
        bool isList;
    };
    const FontCase cases[] = {
        {"y ticks to the right", "yaxisparm", "yaxisPos", "right", false},
        {"x ticks to the top", "xaxisparm", "xaxisPos", "top", false},
        {"y ticks on both sides", "yaxisparm", "yaxisPos", "both", false},
        {"y labels on the right only", "yaxisparm", "ytl_show", nullptr, true},
    };
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d;
        Record parm = d.model.get_axparm(d.ax);
        Record axis = parm.at(c.axis).toRecord();
        const QString l = QString(QLatin1Char(c.axis[0]));
        if (c.isList)
            axis.insert(c.key, List{false, true});
        else
            axis.insert(c.key, c.value);
        axis.insert("fontname_" + l + "tl", "DejaVu Serif");
        axis.insert("fontsize_" + l + "tl", 8.0);
        axis.insert("fontweight_" + l + "tl", "bold");
        axis.insert("fontstyle_" + l + "tl", "italic");
        parm.insert(c.axis, axis);
        d.model.axsetter(parm, "ax0");
        d.fig.savefig(velmora::test::TempDir().file("f.png"));   // ticks made at the draw copy the first
        plot::Axis *a = c.axis[0] == 'x' ? d.ax->xaxis.get() : d.ax->yaxis.get();
        const std::vector<plot::Text *> labels = a->get_ticklabels();
        ASSERT_FALSE(labels.empty());
        for (const plot::Text *t : labels) {
            EXPECT_EQ(t->get_fontname(), "DejaVu Serif");
            EXPECT_EQ(t->get_fontsize(), 8.0);
            EXPECT_EQ(t->get_fontweight(), Value("bold"));
            EXPECT_EQ(t->get_fontstyle(), "italic");
        }
        const Record back = d.model.get_axparm(d.ax).at(c.axis).toRecord();
        EXPECT_EQ(back.at("fontname_" + l + "tl"), Value("DejaVu Serif"));
        EXPECT_EQ(back.at("fontsize_" + l + "tl"), Value(8.0));
    }
}

} // namespace
} // namespace velmora::vlmfig::test
