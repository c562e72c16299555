// The contour elements: the first drawing and its record, records applied and
// refused whole, missing cells masked, the colour bar kept single and tied to its
// element through the figure file and copies; the grid builders from a sheet.
#include "builderfixture.h"
#include "distfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/ploter/contourchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/imshowchart.h"

#include "core/errors.h"
#include "plot/cm.h"
#include "plot/colorbar.h"
#include "plot/contour.h"
#include "plot/figurecanvas.h"
#include "plot/image.h"
#include "plot/text.h"

#include <cmath>
#include <functional>

namespace velmora::vlmfig::test {
namespace {

// 5 x 6 values rising to the top right, one cell missing in the middle.
Matrix sample()
{
    Matrix z(5, std::vector<double>(6));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) z[r][c] = 1 + r * r + 0.5 * c;
    z[2][3] = NaN;
    return z;
}

template <class E>
std::shared_ptr<E> drawn(plot::Axes *ax, Matrix z = sample())
{
    auto el = std::make_shared<E>(E().name(), std::move(z), ax);
    el->create();
    return el;
}

int colourBars(Fig2DCore &w) { return int(w.fig()->get_axes().size()) - 2; }

// Runs the test body for both contour kinds.
template <class Body>
void forBothKinds(DistFigure &f, Body body)
{
    {
        SCOPED_TRACE("lines");
        auto el = drawn<VlmContour>(f.ax0);
        f.w->addartist(f.ax0, el);
        body(std::static_pointer_cast<VlmContour>(el), false);
        f.w->deleteartist(QStringLiteral("ax0"), el->name());
    }
    {
        SCOPED_TRACE("filled");
        auto el = drawn<VlmContourShade>(f.ax0);
        f.w->addartist(f.ax0, el);
        body(std::static_pointer_cast<VlmContour>(el), true);
        f.w->deleteartist(QStringLiteral("ax0"), el->name());
    }
}

struct Contours : DistFigure {};

TEST_F(Contours, FirstDrawingHasItsRecordLabelsAndOneColourBar)
{
    forBothKinds(*this, [&](const std::shared_ptr<VlmContour> &el, bool filled) {
        EXPECT_EQ(el->name(), filled ? "qscf1" : "qcs1");
        EXPECT_EQ(el->artisttype(), filled ? "QuadContourSetfill" : "QuadContourSet");
        const Record p = el->plotparm();
        EXPECT_EQ(p.at("cmap"), (Record{{"name", "jet"}, {"lut", 256}}));
        // The limits are the extremes of the finite cells: the missing one is not the lowest.
        EXPECT_EQ(p.at("norm"), (Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 19.5}, {"vmin", 1.0}}}}));
        for (const auto &[k, v] : Record{{"alpha", 1}, {"location", "right"}, {"pad", 0.05}, {"fraction", 0.1},
                                         {"aspect", 20}, {"barvis", true}, {"ylabel", "Value"}, {"legend", el->name()}})
            EXPECT_EQ(p.at(k), v) << k.toStdString();
        EXPECT_EQ(p.contains("clineparm"), !filled);
        ASSERT_TRUE(p.at("clabelparm").isRecord());
        EXPECT_EQ(p.at("clabelparm").toRecord().at("fmt"), "%g");
        ASSERT_TRUE(el->contourset());
        EXPECT_EQ(el->contourset()->filled(), filled);
        ASSERT_TRUE(el->colorbar());
        EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Value");
        EXPECT_EQ(colourBars(*w), 1);
        EXPECT_FALSE(el->labels().empty());
        for (plot::Text *t : el->labels()) EXPECT_EQ(plot::to_hex(t->get_color(), true), "#000000ff");
        // The contours keep away from the missing cell (row 2, column 3).
        for (const auto &level : el->contourset()->allsegs())
            for (const auto &seg : level)
                for (const plot::Point &pt : seg) EXPECT_GE(std::hypot(pt.x - 3, pt.y - 2), 0.7) << pt.x << "," << pt.y;
        // The record read back is one the element takes again as it stands.
        Record again = p;
        again.insert("alpha", 0.5);
        EXPECT_TRUE(el->parmsetter(again));
    });
}

TEST_F(Contours, RecordsRedrawColoursBarAndLabels)
{
    forBothKinds(*this, [&](const std::shared_ptr<VlmContour> &el, bool filled) {
        Record p = el->plotparm();
        p.insert("cmap", Record{{"name", "viridis"}, {"lut", 16}});
        p.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{}}});
        p.insert("barvis", false);
        Record labels = p.at("clabelparm").toRecord();
        labels.insert("fmt", "%.1f");
        labels.insert("color", "#ff0000ff");
        p.insert("clabelparm", labels);
        ASSERT_TRUE(el->parmsetter(p));
        EXPECT_EQ(el->plotparm(), p);
        EXPECT_EQ(el->contourset()->get_norm().class_name(), "LogNorm");
        EXPECT_EQ(el->contourset()->get_cmap().N(), 16);
        EXPECT_FALSE(el->colorbar());
        EXPECT_EQ(colourBars(*w), 0);
        ASSERT_FALSE(el->labels().empty());
        EXPECT_TRUE(el->labels().front()->get_text().contains('.')) << el->labels().front()->get_text().toStdString();
        EXPECT_EQ(plot::to_hex(el->labels().front()->get_color(), true), "#ff0000ff");
        // The bar back, twice: one bar beside the axes.
        p.insert("barvis", true);
        p.insert("ylabel", "Depth");
        ASSERT_TRUE(el->parmsetter(p));
        p.insert("alpha", 0.7);
        ASSERT_TRUE(el->parmsetter(p));
        EXPECT_EQ(colourBars(*w), 1);
        EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Depth");
        // No labels.
        p.insert("clabelparm", Value());
        const size_t children = ax0->get_children().size();
        ASSERT_TRUE(el->parmsetter(p));
        EXPECT_TRUE(el->labels().empty());
        EXPECT_LT(ax0->get_children().size(), children);
        (void)filled;
    });
}

// An Apply keeps the labels where and as they stand, whatever the layout has done
// since they were made: they were placed again in the layout of the moment, so the
// first Apply that changed nothing turned them (350.7 degrees to 346.4).
TEST_F(Contours, AnApplyKeepsTheLabelsAsTheyStand)
{
    struct Change {
        const char *name;
        std::function<void(DistFigure &)> apply;
    };
    const Change changes[] = {
        {"nothing", [](DistFigure &) {}},
        {"figure resized", [](DistFigure &f) { f.w->fig()->set_size_inches(9, 3); }},
        {"axes moved", [](DistFigure &f) { f.ax0->set_position(plot::Bbox::from_bounds(0.1, 0.1, 0.3, 0.8)); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        forBothKinds(*this, [&](const std::shared_ptr<VlmContour> &el, bool) {
            struct Label {
                QString text;
                plot::Point at;
                double rotation;
            };
            std::vector<Label> before;
            for (const plot::Text *t : el->labels()) before.push_back({t->get_text(), t->get_position(), t->get_rotation()});
            ASSERT_FALSE(before.empty());
            c.apply(*this);
            w->canvas()->draw();
            ASSERT_TRUE(el->parmsetter(el->plotparm()));
            ASSERT_EQ(el->labels().size(), before.size());
            for (size_t k = 0; k < before.size(); ++k) {
                const plot::Text *t = el->labels()[k];
                EXPECT_EQ(t->get_text(), before[k].text) << k;
                EXPECT_EQ(t->get_position().x, before[k].at.x) << k;
                EXPECT_EQ(t->get_position().y, before[k].at.y) << k;
                EXPECT_EQ(t->get_rotation(), before[k].rotation) << k;
            }
        });
    }
}

TEST_F(Contours, RefusedRecordsChangeNothing)
{
    Matrix withZero = sample();
    withZero[0][0] = 0;
    auto el = drawn<VlmContour>(ax0, withZero);
    w->addartist(ax0, el);
    const Record held = el->plotparm();
    const auto with = [&](const char *key, const Value &v) {
        Record r = held;
        r.insert(QString::fromLatin1(key), v);
        return r;
    };
    const auto withAll = [&](const Record &changes) {
        Record r = held;
        for (const auto &[k, v] : changes) r.insert(k, v);
        return r;
    };
    Record badLine = held;
    badLine.insert("clineparm", Record{{"linewidth", 1}, {"linestyle", "wavy"}});
    Record badFmt = held;
    Record l = held.at("clabelparm").toRecord();
    l.insert("fmt", "%s%s");
    badFmt.insert("clabelparm", l);
    const std::pair<const char *, Record> cases[] = {
        {"log of values down to 0", with("norm", Record{{"normtype", "LogNorm"}, {"value", Record{}}})},
        {"unknown map", with("cmap", Record{{"name", "nosuchmap"}, {"lut", 256}})},
        {"unknown norm", with("norm", Record{{"normtype", "Squashed"}, {"value", Record{}}})},
        {"opacity 2", with("alpha", 2)},
        // Drawn in one colour, the record taken, before.
        {"limits the wrong way round", with("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 1.0}, {"vmin", 5.0}}}})},
        {"bar without room", with("fraction", 0.99)},
        {"bar nowhere", with("location", "inside")},
        {"line style", badLine},
        {"label format", badFmt},
        {"tick colour", with("color_ytl", "notacolour")},
        // matplotlib cannot take the logarithm to base 0 or divide by a 100% of 0; the
        // bar was labelled "0^0" and "inf%" and the record taken.
        {"log ticks to base 0", withAll({{"ylocator", "LogLocator"}, {"ylctvalue", Record{{"numticks", 5}, {"base", 0}}},
                                         {"yfmt", "LogFormatterSciNotation"}, {"yfmtvalue", Record{{"base", 10}}}})},
        {"log labels to base 0", withAll({{"ylocator", "AutoLocator"}, {"ylctvalue", Record{}},
                                          {"yfmt", "LogFormatterMathtext"}, {"yfmtvalue", Record{{"base", 0}}}})},
        {"log labels to base 1", withAll({{"yfmt", "LogFormatterExponent"}, {"yfmtvalue", Record{{"base", 1}}}})},
        {"percent of 0", withAll({{"yfmt", "PercentFormatter"}, {"yfmtvalue", Record{{"xmax", 0}}}})},
    };
    plot::ContourSet *before = el->contourset();
    plot::Colorbar *bar = el->colorbar();
    for (const auto &[what, record] : cases) {
        SCOPED_TRACE(what);
        LogLines log;
        EXPECT_FALSE(el->parmsetter(record));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        EXPECT_EQ(el->plotparm(), held);
        EXPECT_EQ(el->contourset(), before);
        EXPECT_EQ(el->colorbar(), bar);
    }
    // The log normalisation of values that reach 0 says why.
    try {
        gridparm::check(cases[0].second, 0);
        ADD_FAILURE() << "refused nothing";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), gridparm::logNormMessage(0));
    }
}

TEST_F(Contours, MatricesThatCannotBeDrawnAreNamed)
{
    const std::pair<const char *, Matrix> cases[] = {
        {"empty", {}},
        {"only missing cells", Matrix(3, std::vector<double>(3, NaN))},
        {"ragged rows", Matrix{{1, 2, 3}, {4, 5}}},
    };
    for (const auto &[what, z] : cases) {
        SCOPED_TRACE(what);
        const size_t children = ax0->get_children().size(), axes = w->fig()->get_axes().size();
        VlmContour el(QStringLiteral("qcs1"), z, ax0);
        EXPECT_THROW(el.create(), ValueError);
        EXPECT_EQ(ax0->get_children().size(), children);
        EXPECT_EQ(w->fig()->get_axes().size(), axes);
    }
    EXPECT_THROW(VlmContour().create(), ValueError);
}

// The colour bar of contours ticks the levels drawn, whatever record drew them: a
// record read back from the first drawing names the fixed places of that drawing's
// levels, which a logarithmic normalisation or another figure's values do not share.
// The levels and ticks are matplotlib 3.6's (contour(z, norm=LogNorm()) and colorbar).
TEST_F(Contours, TheColourBarTicksTheLevelsOfTheRecordApplied)
{
    const auto rising = [](double scale) {
        Matrix z(5, std::vector<double>(6));
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c) z[r][c] = scale * (0.2 + r * r + 0.5 * c);
        return z;
    };
    WindowGuard other{emptyFigure("other")};
    plot::Axes *bx = other->setupio().axes("ax0");
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "lines");
        const auto make = [&](const QString &name, Matrix z, plot::Axes *ax) {
            std::shared_ptr<VlmContour> el = filled ? std::make_shared<VlmContourShade>(name, std::move(z), ax)
                                                    : std::make_shared<VlmContour>(name, std::move(z), ax);
            el->create();
            return el;
        };
        auto el = make(QStringLiteral("log%1").arg(filled), rising(1), ax0);
        w->addartist(ax0, el);
        EXPECT_EQ(el->colorbar()->get_ticks(), (std::vector<double>{0, 2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20}));
        Record p = el->plotparm();
        ASSERT_EQ(p.at("ylocator"), "FixedLocator");
        p.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{}}});
        ASSERT_TRUE(el->parmsetter(p));
        const std::vector<double> logLevels{0.1, 1, 10, 100};
        EXPECT_EQ(el->contourset()->levels(), logLevels);
        EXPECT_EQ(el->colorbar()->get_ticks(), logLevels);
        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmContour>(back, el->name());
        ASSERT_TRUE(again && again->colorbar());
        EXPECT_EQ(again->colorbar()->get_ticks(), logLevels);

        // The first record of contours of values a hundred times larger, given to these.
        auto big = make(QStringLiteral("big%1").arg(filled), rising(100), bx);
        other->addartist(bx, big);
        const std::vector<double> bigTicks = big->colorbar()->get_ticks();
        auto small = make(QStringLiteral("small%1").arg(filled), rising(1), ax1);
        w->addartist(ax1, small);
        ASSERT_TRUE(big->parmsetter(small->plotparm()));
        EXPECT_EQ(big->colorbar()->get_ticks(), bigTicks);
        EXPECT_EQ(big->colorbar()->get_ticks(), big->contourset()->levels());
        other->deleteartist(QStringLiteral("ax0"), big->name());
        w->deleteartist(QStringLiteral("ax1"), small->name());
        w->deleteartist(QStringLiteral("ax0"), el->name());
    }
}

TEST_F(Contours, FigureFileAndCopiesKeepDataRecordAndColourBar)
{
    forBothKinds(*this, [&](const std::shared_ptr<VlmContour> &el, bool filled) {
        Record p = el->plotparm();
        p.insert("cmap", Record{{"name", "magma"}, {"lut", 64}});
        p.insert("ylabel", "Dwell");
        p.insert("location", "left");
        ASSERT_TRUE(el->parmsetter(p));
        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmContour>(back, el->name());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->artisttype(), el->artisttype());
        EXPECT_EQ(again->plotparm(), p);
        ASSERT_EQ(again->zdata().size(), 5u);
        EXPECT_TRUE(std::isnan(again->zdata()[2][3]));
        EXPECT_EQ(again->zdata()[4][5], el->zdata()[4][5]);
        ASSERT_TRUE(again->colorbar());
        EXPECT_EQ(again->colorbar()->long_axis()->get_label()->get_text(), "Dwell");
        EXPECT_EQ(again->contourset()->levels(), el->contourset()->levels());
        // A copy onto the other axes draws its own contours and its own bar.
        auto copy = std::dynamic_pointer_cast<VlmContour>(el->copy(ax1));
        ASSERT_TRUE(copy && copy->colorbar());
        EXPECT_NE(copy->colorbar(), el->colorbar());
        EXPECT_EQ(copy->plotparm(), p);
        EXPECT_EQ(copy->contourset()->filled(), filled);
        copy->remove();
        EXPECT_EQ(colourBars(*w), 1);
    });
}

// ---- the builders ----

template <class B>
void checkBuilder(const char *figtype, const char *label, const char *element, const char *xlabel, const char *ylabel)
{
    SCOPED_TRACE(figtype);
    registerDataElements();
    // 3 rows, 4 columns, a missing cell kept where it is.
    const BuilderData sheet = sheetOf({{1, 2, 3}, {2, 4, NaN}, {3, 6, 9}, {4, 8, 12}}, {"a", "b", "c", "d"});
    Built<B> w;
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", figtype}, {"fitenabled", false}, {"figlabel", label}}));
    EXPECT_TRUE(w->info.empty());
    w->_plot(sheet);
    EXPECT_EQ(axesNames(*w), QStringList{"ax0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{element});
    plot::Axes *ax = w->setupio().axes("ax0");
    EXPECT_EQ(ax->get_xlabel(), xlabel);
    EXPECT_EQ(ax->get_ylabel(), ylabel);
    Matrix z;
    if (auto c = elementAs<VlmContour>(*w, "ax0", element)) z = c->zdata();
    else if (auto i = elementAs<VlmImshow>(*w, "ax0", element)) z = i->zdata();
    ASSERT_EQ(z.size(), 3u);
    ASSERT_EQ(z[0].size(), 4u);
    EXPECT_EQ(z[2][3], 12);
    EXPECT_EQ(z[1][0], 2);
    EXPECT_TRUE(std::isnan(z[2][1]));
    Built<B> back;
    reopen(*w, back);
    Built<B> none;
    EXPECT_THROW(none->_plot(RoleData{}), ValueError);
}

TEST(GridBuilders, ASheetBecomesOneAxesWithItsElement)
{
    checkBuilder<ContourChart>("ContourChart", "contour", "qcs1", "X", "Y");
    checkBuilder<ContourShadeChart>("ContourShadeChart", "contourf", "qscf1", "X", "Y");
    checkBuilder<ImshowChart>("Imshow", "imageshow", "image1", "xpixel", "ypixel");
}

// A table of one value: matplotlib 3.6 finds no level inside it for lines (and its
// colour bar then fails on a single boundary), while filled contours take the levels
// [v, v, v]. The lines are refused by name, where the message spoke of the colour bar.
TEST(GridBuilders, OneValueRefusesLinesByNameAndFillsBands)
{
    registerDataElements();
    struct Case {
        const char *what;
        std::vector<std::vector<double>> columns;
        const char *value;
    };
    const Case cases[] = {
        {"all equal", {{3, 3, 3}, {3, 3, 3}}, "3"},
        {"one finite value among missing cells", {{NaN, -0.25, NaN}, {NaN, -0.25, -0.25}}, "-0.25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Built<ContourChart> w;
            try {
                w->_plot(sheetOf(c.columns, {"a", "b"}));
                ADD_FAILURE() << "contour lines of one value drawn";
            } catch (const ValueError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Every value of the matrix of \"qcs1\" is %1: contour lines need "
                                                      "values that differ.").arg(c.value));
            }
            EXPECT_TRUE(w->setupio().ax_artistlist("ax0").isEmpty());
        }
        Built<ContourShadeChart> f;
        ASSERT_NO_THROW(f->_plot(sheetOf(c.columns, {"a", "b"})));
        auto el = elementAs<VlmContourShade>(*f, "ax0", "qscf1");
        ASSERT_TRUE(el && el->contourset());
        const double v = QString::fromLatin1(c.value).toDouble();
        // matplotlib widens the one value by a hair (nonsingular): 3 - 2.5e-14, 3, 3 + 4e-14.
        ASSERT_EQ(el->contourset()->levels().size(), 3u);
        for (double l : el->contourset()->levels()) EXPECT_NEAR(l, v, 1e-12);
        EXPECT_TRUE(el->colorbar());
    }
}

TEST(GridBuilders, MissingCellsOfAnImageHaveNoColour)
{
    const BuilderData sheet = sheetOf({{1, 2}, {NaN, 4}}, {"a", "b"});
    Built<ImshowChart> w;
    w->_plot(sheet);
    auto image = elementAs<VlmImshow>(*w, "ax0", "image1");
    ASSERT_TRUE(image && image->image());
    EXPECT_EQ(image->image()->get_cmap().get_bad().a, 0.0);
}

} // namespace
} // namespace velmora::vlmfig::test
