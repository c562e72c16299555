// The "Scale Factor" tick formatter and the marker path table.
#include "velmora/apps/visualization/vlmfig/base/drawmarkpaths.h"
#include "velmora/apps/visualization/vlmfig/base/tickformatter.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>

namespace velmora::vlmfig {
namespace {

// A label is the product of factor and tick value, written with as many digits as are needed to
// read the same double back. That is why 3 times 0.1 is expected as "0.30000000000000004" and not
// rounded to "0.3".
TEST(ScaleFactorFormatter, LabelsAreTheScaledValueInFull)
{
    struct Case {
        // Held as a Value so that integers, doubles and booleans reach the formatter as the kind
        // they are; true multiplies as 1. As x is a double in this table, even an integer factor
        // gives a label with a decimal point or an exponent: 1 times 2.0 is "2.0".
        Value factor;
        double x;
        const char *label;
    };
    // The plain form ends at 1e16 and starts at 1e-4: 9999999999999998.0 is written out while 1e16
    // becomes "1e+16", and 0.0001 stays while the next smaller double takes an exponent. The sign
    // of a zero is kept, so -1 times 0.0 is "-0.0".
    const Case cases[] = {
        {1, 2.0, "2.0"},           {1, 0.5, "0.5"},     {1, -2.5, "-2.5"},   {100.0, 0.02, "2.0"},
        {3, 0.1, "0.30000000000000004"},                 {0.001, 2.5, "0.0025"}, {1, 1e-05, "1e-05"},
        {1, 0.0001, "0.0001"},     {1, 1e16, "1e+16"},  {1, 12.25, "12.25"}, {-1, 0.0, "-0.0"},
        {true, 3.0, "3.0"},
        // Either side of the switch to exponent form, the extremes of a double, and
        // products that overflow or are no number, as Python's str writes them.
        {1, 9999999999999998.0, "9999999999999998.0"}, {1, 9.999999999999999e-05, "9.999999999999999e-05"},
        {1, 5e-324, "5e-324"},     {1, 1e22, "1e+22"},  {1, 123456789012345678.0, "1.2345678901234568e+17"},
        {1e300, 1e300, "inf"},     {0.0, INFINITY, "nan"}, {-1, INFINITY, "-inf"}, {1e-3, 1e-3, "1e-06"},
        {10.0, 0.07, "0.7000000000000001"},
    };
    for (const Case &c : cases) {
        // A new formatter for each case, so no factor, prefix or suffix carries over from the case
        // before.
        FuncFormater s;
        s.scalfactor = c.factor;
        EXPECT_EQ(scalling(s, c.x), QLatin1String(c.label)) << c.factor.repr().toStdString() << " " << c.x;
        EXPECT_EQ(scalling(s, c.x, 3), scalling(s, c.x));   // the position is not used
    }
    // A tick value of any kind: integers times an integer factor stay integers.
    struct ValueCase {
        // Here x is a Value too, so its kind decides the text together with the factor's: 3 times
        // -2 is "-6" without a decimal point, while 1 times 2.0 is "2.0" and 0.5 times 3 is "1.5".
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
    // Prefix and suffix are put directly around the number, so the space before "ms" has to be
    // part of the suffix. The factor was not set here and leaves 2.0 as it is.
    EXPECT_EQ(scalling(s, 2.0), "~2.0 ms");
    s.scalfactor = QStringLiteral("10");
    // A factor given as text is refused, not converted: "10" does not count as 10.
    EXPECT_THROW(scalling(s, 2.0), TypeError);
}

// Each formatter holds its settings through a shared pointer and reads them when a label is asked
// for. Two axes can therefore scale differently, and a changed factor shows without a new
// formatter.
TEST(ScaleFactorFormatter, AxesReadTheirOwnSettingsAtEveryDraw)
{
    EXPECT_EQ(vlmfuncformater(), QStringList{"Scale Factor"});
    // The name has to match in case as well; an unknown one throws instead of falling back to a
    // default.
    EXPECT_THROW(makeFuncFormatter("scale factor"), KeyError);
    plot::Figure fig;
    plot::Axes *a = fig.add_subplot(1, 2, 1), *b = fig.add_subplot(1, 2, 2);
    auto sa = std::make_shared<FuncFormater>(), sb = std::make_shared<FuncFormater>();
    sa->scalfactor = 10;
    sb->scalfactor = 100;
    a->xaxis->set_major_formatter(makeFuncFormatter("Scale Factor", sa));
    b->xaxis->set_major_formatter(makeFuncFormatter("Scale Factor", sb));
    // With limits 0 to 1 the last tick lies at 1.0, so the last label is the factor itself: 10
    // times 1.0 reads "10.0".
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
    // Changed after the formatter was made, to show that the shared settings are also read at the
    // draw and not copied when the formatter is created.
    funcparm().scalfactor = 2;
    EXPECT_EQ(c->get_xticklabels().back()->get_text(), "2.0");
    // The shared settings outlive this test, so the factor goes back to 1; otherwise later
    // formatters made without settings would show doubled labels.
    funcparm().scalfactor = 1;
}

TEST(MarkerPathTable, OneEntryPerMarkerName)
{
    const MarkerPathTable &table = mplpaths();
    std::set<QString> names;
    // Several codes can map to one name; the set keeps each name once, which gives the number of
    // entries the table should have.
    for (const auto &[code, name] : plot::MarkerStyle::markers()) names.insert(name);
    // Equal sizes here and the membership check below together show that the table and the marker
    // list hold the same names, given that no name occurs twice in the table.
    ASSERT_EQ(table.size(), names.size());
    EXPECT_LT(table.size(), plot::MarkerStyle::markers().size());   // codes share names ("nothing")
    for (const auto &[name, paths] : table) {
        EXPECT_TRUE(names.count(name)) << name.toStdString();
    }
    // A name's entry is what a scatter with a code of that name carries.
    plot::Figure fig;
    plot::PathCollection *sc = fig.add_subplot()->scatter({1}, {1}, Value(), Value(), Record{{"marker", "o"}});
    const std::vector<plot::Path> *circle = markerPaths("circle");
    // An unknown name gives a null pointer, so this has to stop the test before the pointer is
    // followed.
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->size(), sc->get_paths().size());
    // Comparing the vertex counts is enough here, as the coordinates are checked against reference
    // values in the next test.
    EXPECT_EQ(circle->front().vertices().size(), sc->get_paths().front().vertices().size());
    EXPECT_FALSE(markerPaths("o"));   // keyed by name, not by code
    EXPECT_EQ(&mplpaths(), &table);  // built once
}

// Each entry against matplotlib 3.6 (plt.scatter([1], [1], marker=code).get_paths() for
// the last code of each name): vertex count, codes (a path without codes written as
// MOVETO then LINETOs), and sums and extremes of the vertices.
TEST(MarkerPathTable, EachNamesPathIsMatplotlibsScatterMarker)
{
    // The sums show a moved vertex and the extremes a shifted or resized shape. For "square" the
    // four corners at 0.5 from the centre cancel out and the closing vertex repeats (-0.5, -0.5),
    // so both sums are -0.5; each of the five vertices adds 0.25 + 0.25 to sumsq, which makes 2.5.
    struct Ref {
        const char *name;
        size_t vertices;
        const char *codes;
        double sumx, sumy, sumsq, minx, maxy;
    };
    const Ref refs[] = {
    {"point", 26, "MCCCCCCCCCCCCCCCCCCCCCCCCZ", 0, -0.5, 1.69533268425, -0.25, 0.25},
    {"pixel", 5, "MLLLZ", -0.49995, -0.49995, 2.499980001, -0.49999, 0.50001},
    {"circle", 26, "MCCCCCCCCCCCCCCCCCCCCCCCCZ", 0, -1, 6.781330737, -0.5, 0.5},
    {"triangle_down", 4, "MLLZ", -5.72118872611e-18, 0, 1.5, -0.5, 0.5},
    {"triangle_up", 4, "MLLZ", 0, 0, 1.5, -0.5, 0.5},
    {"triangle_left", 4, "MLLZ", -5.55111512313e-17, 3.06161699787e-17, 1.5, -0.5, 0.5},
    {"triangle_right", 4, "MLLZ", 0, 1.91737925265e-17, 1.5, -0.5, 0.5},
    {"tri_down", 6, "MLMLML", 0, 0, 0.695, -0.4, 0.25},
    {"tri_up", 6, "MLMLML", -5.55111512313e-17, 0, 0.695, -0.4, 0.5},
    {"tri_left", 6, "MLMLML", -5.55111512313e-17, 0, 0.695, -0.5, 0.4},
    {"tri_right", 6, "MLMLML", 0, -5.55111512313e-17, 0.695, -0.25, 0.4},
    {"octagon", 9, "MLLLLLLLZ", -0.191341716183, 0.461939766256, 2.25, -0.461939766256, 0.461939766256},
    {"square", 5, "MLLLZ", -0.5, -0.5, 2.5, -0.5, 0.5},
    {"pentagon", 6, "MLLLLZ", 1.53080849893e-16, 0.5, 1.5, -0.475528258148, 0.5},
    {"star", 11, "MLLLLLLLLLZ", 5.59363352387e-17, 0.5, 1.68237253145, -0.475528258148, 0.5},
    {"hexagon1", 7, "MLLLLLZ", 1.53080849893e-16, 0.5, 1.75, -0.433012701892, 0.5},
    {"hexagon2", 7, "MLLLLLZ", -0.25, 0.433012701892, 1.75, -0.5, 0.433012701892},
    {"plus", 4, "MLML", 0, 0, 1, -0.5, 0.5},
    {"x", 4, "MLML", 0, 0, 2, -0.5, 0.5},
    {"diamond", 5, "MLLLZ", -5.55111512313e-17, -0.707106781187, 2.5, -0.707106781187, 0.707106781187},
    {"thin_diamond", 5, "MLLLZ", -1.44328993201e-16, -0.707106781187, 1.86, -0.424264068712, 0.707106781187},
    {"vline", 2, "ML", 0, 0, 0.5, 0, 0.5},
    {"hline", 2, "ML", 0, 0, 0.5, -0.5, 3.06161699787e-17},
    {"plus_filled", 13, "MLLLLLLLLLLLZ", -0.166666666667, -0.5, 2.72222222222, -0.5, 0.5},
    {"x_filled", 13, "MLLLLLLLLLLLZ", -0.25, -0.5, 3.0625, -0.5, 0.5},
    {"tickleft", 2, "ML", -1, 0, 1, -1, 0},
    {"tickright", 2, "ML", 1, 0, 1, 0, 0},
    {"tickup", 2, "ML", 0, 1, 1, 0, 1},
    {"tickdown", 2, "ML", 0, -1, 1, 0, 0},
    {"caretleft", 3, "MLL", 1.5, -2.22044604925e-16, 1.625, 0, 0.5},
    {"caretright", 3, "MLL", -1.5, 5.55111512313e-17, 1.625, -0.75, 0.5},
    {"caretup", 3, "MLL", -2.22044604925e-16, -1.5, 1.625, -0.5, 0},
    {"caretdown", 3, "MLL", 0, 1.5, 1.625, -0.5, 0.75},
    {"caretleftbase", 3, "MLL", -0.75, 1.11022302463e-16, 1.0625, -0.75, 0.5},
    {"caretrightbase", 3, "MLL", 0.75, 0, 1.0625, -3.06161699787e-17, 0.5},
    {"caretupbase", 3, "MLL", 1.11022302463e-16, 0.75, 1.0625, -0.5, 0.75},
    {"caretdownbase", 3, "MLL", 0, -0.75, 1.0625, -0.5, 0},
    {"nothing", 0, "", 0, 0, 0, 0, 0},
    };
    // With equal counts, and each row looked up by name below, a marker added to the table without
    // a reference row fails here.
    ASSERT_EQ(std::size(refs), mplpaths().size());
    for (const Ref &r : refs) {
        SCOPED_TRACE(r.name);
        const std::vector<plot::Path> *paths = markerPaths(QString::fromLatin1(r.name));
        ASSERT_TRUE(paths);
        // Each name has exactly one path. That includes "nothing", whose path is there but has no
        // vertices.
        ASSERT_EQ(paths->size(), 1u);
        const plot::Path &p = paths->front();
        ASSERT_EQ(p.vertices().size(), r.vertices);
        std::string codes;
        for (size_t i = 0; i < p.vertices().size(); ++i) {
            // A path may come without codes, and indexing the empty list would read past its end.
            // Its first vertex then counts as MOVETO and the others as LINETO, so the two vertices
            // of "vline" give "ML".
            const int c = p.codes().empty() ? int(i ? plot::Path::LINETO : plot::Path::MOVETO) : int(p.codes()[i]);
            // An unexpected code becomes '?', which no reference string contains, so it fails the
            // comparison.
            codes += c == plot::Path::MOVETO ? 'M' : c == plot::Path::LINETO ? 'L' : c == plot::Path::CURVE3 ? 'Q'
                   : c == plot::Path::CURVE4 ? 'C' : c == plot::Path::CLOSEPOLY ? 'Z' : '?';
        }
        EXPECT_EQ(codes, r.codes);
        // Without vertices the extremes would stay at plus and minus infinity and not match the
        // zeros in the "nothing" row.
        if (!r.vertices) continue;
        double sx = 0, sy = 0, sq = 0, minx = INFINITY, maxy = -INFINITY;
        for (const plot::Point &v : p.vertices()) {
            sx += v.x;
            sy += v.y;
            sq += v.x * v.x + v.y * v.y;
            minx = std::min(minx, v.x);
            maxy = std::max(maxy, v.y);
        }
        // The references are written with about twelve digits, and values such as 3.06e-17 are
        // rounding residue of a zero, so an exact comparison would fail on correct paths.
        EXPECT_NEAR(sx, r.sumx, 1e-9);
        EXPECT_NEAR(sy, r.sumy, 1e-9);
        EXPECT_NEAR(sq, r.sumsq, 1e-9);
        EXPECT_NEAR(minx, r.minx, 1e-9);
        EXPECT_NEAR(maxy, r.maxy, 1e-9);
    }
}

} // namespace
} // namespace velmora::vlmfig
