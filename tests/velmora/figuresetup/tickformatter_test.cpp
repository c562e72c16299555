// The "Scale Factor" tick formatter and the marker path table.
#include "velmora/apps/visualization/vlmfig/base/drawmarkpaths.h"
#include "velmora/apps/visualization/vlmfig/base/tickformatter.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/markers.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::vlmfig {
namespace {

TEST(ScaleFactorFormatter, LabelsAreTheScaledValueInFull)
{
    struct Case {
        Value factor;
        double x;
        const char *label;
    };
    const Case cases[] = {
        {1, 2.0, "2.0"},           {1, 0.5, "0.5"},     {1, -2.5, "-2.5"},   {100.0, 0.02, "2.0"},
        {3, 0.1, "0.30000000000000004"},                 {0.001, 2.5, "0.0025"}, {1, 1e-05, "1e-05"},
        {1, 0.0001, "0.0001"},     {1, 1e16, "1e+16"},  {1, 12.25, "12.25"}, {-1, 0.0, "-0.0"},
        {true, 3.0, "3.0"},
    };
    for (const Case &c : cases) {
        FuncFormater s;
        s.scalfactor = c.factor;
        EXPECT_EQ(scalling(s, c.x), QLatin1String(c.label)) << c.factor.repr().toStdString() << " " << c.x;
        EXPECT_EQ(scalling(s, c.x, 3), scalling(s, c.x));   // the position is not used
    }
    // A tick value of any kind: integers times an integer factor stay integers.
    struct ValueCase {
        Value factor, x;
        const char *label;
    };
    const ValueCase valueCases[] = {
        {1, 2, "2"}, {3, -2, "-6"}, {true, 4, "4"}, {1, 2.0, "2.0"}, {0.5, 3, "1.5"}, {-1, 0.0, "-0.0"},
    };
    for (const ValueCase &c : valueCases) {
        FuncFormater s;
        s.scalfactor = c.factor;
        EXPECT_EQ(scalling(s, c.x), QLatin1String(c.label)) << c.factor.repr().toStdString() << " " << c.x.repr().toStdString();
    }
    FuncFormater s;
    s.prefix = QStringLiteral("~");
    s.suffix = QStringLiteral(" ms");
    EXPECT_EQ(scalling(s, 2.0), "~2.0 ms");
    s.scalfactor = QStringLiteral("10");
    EXPECT_THROW(scalling(s, 2.0), TypeError);
}

TEST(ScaleFactorFormatter, AxesReadTheirOwnSettingsAtEveryDraw)
{
    EXPECT_EQ(vlmfuncformater(), QStringList{"Scale Factor"});
    EXPECT_THROW(makeFuncFormatter("scale factor"), KeyError);
    plot::Figure fig;
    plot::Axes *a = fig.add_subplot(1, 2, 1), *b = fig.add_subplot(1, 2, 2);
    auto sa = std::make_shared<FuncFormater>(), sb = std::make_shared<FuncFormater>();
    sa->scalfactor = 10;
    sb->scalfactor = 100;
    a->xaxis->set_major_formatter(makeFuncFormatter("Scale Factor", sa));
    b->xaxis->set_major_formatter(makeFuncFormatter("Scale Factor", sb));
    a->set_xlim(0.0, 1.0);
    b->set_xlim(0.0, 1.0);
    EXPECT_EQ(a->get_xticklabels().back()->get_text(), "10.0");
    EXPECT_EQ(b->get_xticklabels().back()->get_text(), "100.0");
    EXPECT_EQ(a->xaxis->get_major_formatter()->class_name(), "FuncFormatter");
    sa->scalfactor = 0.5;   // no new formatter needed
    EXPECT_EQ(a->get_xticklabels().back()->get_text(), "0.5");
    // Formatters made without settings share funcparm().
    plot::Figure other;
    plot::Axes *c = other.add_subplot();
    c->xaxis->set_major_formatter(makeFuncFormatter("Scale Factor"));
    c->set_xlim(0.0, 1.0);
    funcparm().scalfactor = 2;
    EXPECT_EQ(c->get_xticklabels().back()->get_text(), "2.0");
    funcparm().scalfactor = 1;
}

TEST(MarkerPathTable, OneEntryPerMarkerName)
{
    const MarkerPathTable &table = mplpaths();
    std::set<QString> names;
    for (const auto &[code, name] : plot::MarkerStyle::markers()) names.insert(name);
    ASSERT_EQ(table.size(), names.size());
    EXPECT_LT(table.size(), plot::MarkerStyle::markers().size());   // codes share names ("nothing")
    for (const auto &[name, paths] : table) {
        EXPECT_TRUE(names.count(name)) << name.toStdString();
    }
    // A name's entry is what a scatter with a code of that name carries.
    plot::Figure fig;
    plot::PathCollection *sc = fig.add_subplot()->scatter({1}, {1}, Value(), Value(), Record{{"marker", "o"}});
    const std::vector<plot::Path> *circle = markerPaths("circle");
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->size(), sc->get_paths().size());
    EXPECT_EQ(circle->front().vertices().size(), sc->get_paths().front().vertices().size());
    EXPECT_FALSE(markerPaths("o"));   // keyed by name, not by code
    EXPECT_EQ(&mplpaths(), &table);  // built once
}

} // namespace
} // namespace velmora::vlmfig
