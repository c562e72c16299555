// The box, violin, density-curve and event elements: drawing against matplotlib and
// seaborn (reference_stats.py), missing values, the questions asked once, records
// read, applied and refused, the figure file, copies and the editors.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"

#include "velmora/lang/lang_resources.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/distributions.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTranslator>

#include <functional>

#include <numeric>

namespace velmora::vlmfig::test {
namespace {

const std::vector<double> kX{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9, 4.1, 12.0, 3.0, 2.2, 3.7, 4.8, -3.5, 3.1, 2.9, 3.6};

std::vector<double> twice(std::vector<double> v)
{
    for (double &d : v) d *= 2;
    return v;
}

// The questions of the elements, answered by the test.
struct Answers {
    Answers()
    {
        VlmBoxPatch::askInitparm() = [this] { ++asked; return box; };
        VlmEvent::askOrientation() = [this] { ++asked; return orientation; };
    }
    ~Answers()
    {
        VlmBoxPatch::askInitparm() = nullptr;
        VlmEvent::askOrientation() = nullptr;
    }
    std::optional<Record> box;
    std::optional<QString> orientation;
    int asked = 0;
};

TEST_F(DistFigure, BoxesAreMatplotlibsAndLeaveOutMissingValues)
{
    Answers answers;
    answers.box = Record{{"notch", false}, {"showmeans", true}, {"vert", true}};
    std::vector<double> withGaps = kX;
    withGaps.insert(withGaps.begin() + 3, {NaN, INFINITY});
    LogLines log;
    auto el = std::make_shared<VlmBoxPatch>("box1", Columns{withGaps, twice(kX)}, ax0, QStringList{"a", "b"});
    el->create();
    w->addartist(ax0, el);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_TRUE(log.contains("2 of the 20 values of the column \"a\" are missing or infinite and were left out"));
    const diststats::BoxStats &s = el->stats().front();
    EXPECT_DOUBLE_EQ(s.q1, 2.8249999999999997);
    EXPECT_DOUBLE_EQ(s.whishi, 5.6);
    EXPECT_EQ(el->artist().fliers.front()->get_ydata(), (std::vector<double>{-3.5, 12.0}));
    EXPECT_EQ(el->artist().medians.front()->get_ydata(), (std::vector<double>{s.med, s.med}));
    EXPECT_EQ(el->artist().means.size(), 2u);
    EXPECT_EQ(ax0->get_xlabel(), "Items");
    EXPECT_EQ(ax0->get_ylabel(), "Values");
    QStringList ticks;
    for (plot::Text *t : ax0->get_xticklabels()) ticks << t->get_text();
    EXPECT_EQ(ticks, (QStringList{"a", "b"}));
    const Record p = el->plotparm();
    EXPECT_EQ(p.keys(), (QStringList{"box", "caps", "means", "medians", "whiskers"}));
    EXPECT_EQ(p.at("box").toRecord().at("fc"), (List{"#1f77b4ff", "#1f77b4ff"}));
    EXPECT_EQ(p.at("medians").toRecord(), (Record{{"lw", 1.0}, {"lc", "#ff7f0eff"}}));
    EXPECT_EQ(p.at("means").toRecord().at("marker"), "^");

    // A shorter colour list restyles the first box only; a record without caps fails whole.
    Record q = p;
    q["box"].record()["fc"] = List{"red"};
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_EQ(plot::to_hex(el->artist().boxes[0]->get_facecolor(), true), "#ff0000ff");
    EXPECT_EQ(plot::to_hex(el->artist().boxes[1]->get_facecolor(), true), "#1f77b4ff");
    Record bad = q;
    bad.remove("caps");
    EXPECT_FALSE(el->parmsetter(bad));
    EXPECT_EQ(el->plotparm(), q);

    // Reopened and copied without a question, with the stored options and look.
    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmBoxPatch>(back, "box1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(loaded->initparm(), *answers.box);
    EXPECT_EQ(loaded->plotparm(), q);
    EXPECT_EQ(plot::to_hex(loaded->artist().boxes[0]->get_facecolor(), true), "#ff0000ff");
    auto copied = el->copy("box1", ax1);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(copied->artist().boxes.size(), 2u);
}

// The box record is read from, and put on, any drawn box plot: a plot without means
// reads no "means", and the look of one plot put on another reads back the same.
TEST_F(DistFigure, TheBoxRecordIsReadFromAndPutOnAnyDrawnBoxPlot)
{
    Answers answers;
    answers.box = Record{{"notch", false}, {"showmeans", false}, {"vert", true}};
    auto plain = std::make_shared<VlmBoxPatch>("box1", Columns{kX, twice(kX)}, ax0, QStringList{"a", "b"});
    plain->create();
    const Record read = VlmBoxPatch::getboxparm(plain->artist());
    EXPECT_EQ(read, plain->paramfetchter());
    EXPECT_EQ(read.keys(), (QStringList{"box", "caps", "medians", "whiskers"}));
    EXPECT_THROW(VlmBoxPatch::getboxparm(BoxParts{}), ValueError);

    answers.box = Record{{"notch", false}, {"showmeans", true}, {"vert", true}};
    auto other = std::make_shared<VlmBoxPatch>("box2", Columns{kX, twice(kX)}, ax1, QStringList{"a", "b"});
    other->create();
    Record look = VlmBoxPatch::getboxparm(other->artist());
    look["box"].record()["fc"] = List{"#ff0000ff"};
    look["medians"].record()["lc"] = "#00ff00ff";
    VlmBoxPatch::setboxparm(plain->artist(), look);
    const Record now = VlmBoxPatch::getboxparm(plain->artist());
    EXPECT_EQ(now.at("box").toRecord().at("fc"), (List{"#ff0000ff", read.at("box").toRecord().at("fc").toList()[1]}));
    EXPECT_EQ(now.at("medians").toRecord().at("lc"), "#00ff00ff");
    EXPECT_FALSE(now.contains("means"));
    EXPECT_EQ(plain->plotparm(), read);   // nothing is kept
}

// Columns at the edges of the doubles and of few values: the boxes are matplotlib 3.6's
// boxplot_stats (literals from cbook.boxplot_stats), notched and drawn.
TEST_F(DistFigure, BoxesOfOneValueEqualValuesBoolsAndHugeValuesAreMatplotlibs)
{
    Answers answers;
    answers.box = Record{{"notch", true}, {"showmeans", true}, {"vert", true}};
    struct Case {
        const char *what;
        std::vector<double> x;
        // q1, med, q3, cilo, cihi, whislo, whishi, mean
        std::vector<double> stats;
        std::vector<double> fliers;
    };
    const Case cases[] = {
        {"one value", {5.0}, {5, 5, 5, 5, 5, 5, 5, 5}, {}},
        {"equal values", {3, 3, 3, 3}, {3, 3, 3, 3, 3, 3, 3, 3}, {}},
        {"bools", {0, 1, 1, 0, 1}, {0, 1, 1, 0.29787465506506605, 1.702125344934934, 0, 1, 0.6}, {}},
        {"integers", {1, 2, 3, 4, 5, 6, 7, 100}, {2.75, 4.5, 6.25, 2.5572241186899607, 6.442775881310039, 1, 7, 16}, {100}},
        {"near the largest doubles", {1.7e308, -1.7e308, 0, 1}, {-4.25e307, 0.5, 4.25e307, -6.6725e307, 6.6725e307, -1.7e308, 1.7e308, 0.25}, {}},
        {"of 1e200", {1e200, 2e200, 3e200, 5e200}, {1.75e200, 2.4999999999999998e200, 3.5e200, 1.1262499999999996e200, 3.8737499999999995e200, 1e200, 5e200, 2.75e200}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ax0->cla();
        auto el = std::make_shared<VlmBoxPatch>("box1", Columns{c.x}, ax0, QStringList{"a"});
        el->create();
        const diststats::BoxStats &s = el->stats().front();
        const std::vector<double> got{s.q1, s.med, s.q3, s.cilo, s.cihi, s.whislo, s.whishi, s.mean};
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.stats[k], std::abs(c.stats[k]) * 1e-15) << k;
        EXPECT_EQ(s.fliers, c.fliers);
        EXPECT_NO_THROW(w->fig()->render_image(40));
    }
}

// Distinct values whose spread the doubles cannot square (SciPy refuses them too) are
// said to be spread too far or too little, by column, where a violin called them one
// value and a density curve called them equal without naming the column.
TEST_F(DistFigure, ViolinsAndDensityCurvesOfASpreadBeyondTheDoublesSaySo)
{
    struct Case {
        const char *what;
        std::vector<double> x;
        const char *said;   // by both elements
    };
    const Case cases[] = {
        {"of 1e200", {1e200, 2e200, 3e200, 5e200}, "spread too far or too little"},
        {"near the largest doubles", {1.7e308, -1.7e308, 0, 1}, "spread too far or too little"},
        {"below 1e-300", {1e-310, 2e-310, 3e-310, 5e-310}, "spread too far or too little"},
        {"equal", {3, 3, 3}, nullptr},   // a line for the violin (below), refused by the curve
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto said = [&](const std::function<void()> &make, const char *otherwise) {
            try {
                make();
                ADD_FAILURE() << "drawn";
            } catch (const ValueError &e) {
                const QString text = QString::fromUtf8(e.what());
                EXPECT_TRUE(text.contains("\"gone\"")) << e.what();
                EXPECT_TRUE(text.contains(QString::fromLatin1(c.said ? c.said : otherwise))) << e.what();
            }
        };
        ax0->cla();
        if (c.said)
            said([&] { std::make_shared<VlmViolin>("violin0", Columns{kX, c.x}, ax0, Record(), QStringList{"a", "gone"})->create(); },
                 c.said);
        said([&] { std::make_shared<VlmKDEPolygons>("kde1", ax0, Columns{kX, c.x}, QStringList{"a", "gone"})->create(); },
             "it needs at least two different values");
    }
}

// A column of one value, however often it stands there, is marked as seaborn marks it:
// a line at the value as wide as a violin, in the outline's gray, beside the violins of
// the other columns (the figure was refused). Numbers from reference_stats.py.
TEST_F(DistFigure, ViolinsOfOneValueAreSeabornsLineAtTheValue)
{
    struct Case {
        const char *what;
        Columns z;
        std::vector<std::pair<double, double>> marks;   // (centre, value) of each line
        std::pair<double, double> ylim;
        const char *gray;
    };
    const Case cases[] = {
        {"beside a violin", Columns{{1, 2, 3, 4, 5}, {3, 3, 3, 3, 3}, {NaN, NaN, NaN, NaN, 7}}, {{1, 3}, {2, 7}},
         {-1.721149992891561, 7.7211499928915615}, "#3d3d3d"},
        {"alone", Columns{{3, 3, 3, 3, 3}}, {{0, 3}}, {2.835, 3.165}, "#3f3f3f"},
        {"one row", Columns{{7}}, {{0, 7}}, {6.615, 7.385}, "#3f3f3f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList names;
        for (size_t i = 0; i < c.z.size(); ++i) names << QStringLiteral("c%1").arg(i);
        auto el = std::make_shared<VlmViolin>("violin0", c.z, ax0, Record(), names);
        ASSERT_NO_THROW(el->create());
        w->addartist(ax0, el);
        const ViolinParts &parts = el->artist();
        ASSERT_EQ(parts.qline.size(), c.z.size());
        for (const auto &[at, value] : c.marks) {
            const plot::Line2D *mark = parts.qline[size_t(at)];
            EXPECT_EQ(mark->get_xdata(), (std::vector<double>{at - 0.4, at + 0.4}));
            EXPECT_EQ(mark->get_ydata(), (std::vector<double>{value, value}));
            EXPECT_EQ(plot::to_hex(plot::to_rgba(mark->get_color())), QString::fromLatin1(c.gray));
            EXPECT_DOUBLE_EQ(mark->get_linewidth(), 1.5);
            // Neither a body nor a box of its own.
            EXPECT_TRUE(parts.pygons[size_t(at)]->get_paths().empty() || parts.pygons[size_t(at)]->get_paths()[0].vertices().empty());
            EXPECT_TRUE(parts.cline[size_t(at)]->get_ydata().empty());
        }
        EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>(-0.5, double(c.z.size()) - 0.5)));
        EXPECT_NEAR(ax0->get_ylim().first, c.ylim.first, 1e-12);
        EXPECT_NEAR(ax0->get_ylim().second, c.ylim.second, 1e-12);
        EXPECT_EQ(el->plotparm().at("pygonfc").toList().size(), c.z.size());
        EXPECT_NO_THROW(w->fig()->render_image(40));
        for (const char *format : {"svg", "pdf", "eps"})
            EXPECT_NO_THROW(w->fig()->savefig(dir.file(QStringLiteral("one.%1").arg(QLatin1String(format))))) << format;

        // Restyled, written and read back: the line takes the whisker's look.
        Record q = el->plotparm();
        q.insert("qlinecolor", "#ff0000ff");
        ASSERT_TRUE(el->parmsetter(q));
        EXPECT_EQ(plot::to_hex(plot::to_rgba(el->artist().qline[size_t(c.marks[0].first)]->get_color())), "#ff0000");
        std::unique_ptr<WindowGuard> back;
        auto loaded = reopened<VlmViolin>(back, "violin0");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->plotparm(), q);
        EXPECT_EQ(loaded->artist().qline[size_t(c.marks[0].first)]->get_ydata(),
                  (std::vector<double>{c.marks[0].second, c.marks[0].second}));
        w->deleteartist("ax0", "violin0");
        ax0->cla();
    }
}

TEST_F(DistFigure, ACancelledBoxQuestionGivesNotchedUprightBoxesWithMeansAndEmptyColumnsAreNamed)
{
    Answers answers;
    auto el = std::make_shared<VlmBoxPatch>("box1", Columns{kX}, ax0, QStringList{"a"});
    el->create();
    EXPECT_EQ(el->initparm(), (Record{{"notch", true}, {"showmeans", true}, {"vert", true}}));
    EXPECT_EQ(el->artist().boxes.front()->get_path().vertices().size(), 12u);   // the notch's eleven points, closed
    auto empty = std::make_shared<VlmBoxPatch>("box2", Columns{kX, {NaN, NaN}}, ax1, QStringList{"a", "gone"});
    const size_t children = ax1->get_children().size();
    try {
        empty->create();
        FAIL() << "an all-missing column was drawn";
    } catch (const ValueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"gone\"")) << e.what();
    }
    EXPECT_EQ(ax1->get_children().size(), children);   // nothing of it stayed on the axes
}

// Twelve columns: seaborn gives each violin its own HUSL hue once the colour cycle
// has no colour left for it, where the eleventh and twelfth violins repeated the first two.
TEST_F(DistFigure, ViolinsBeyondTheColourCycleEachHaveTheirOwnColour)
{
    const QStringList expected{"#ea96a3ff", "#e19153ff", "#b89c49ff", "#98a246ff", "#60ae47ff", "#4aae8aff",
                               "#4baba4ff", "#4fabbcff", "#6daee2ff", "#b6a8ebff", "#df8fe7ff", "#e890c6ff"};
    Columns z;
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        std::vector<double> c = kX;
        for (double &d : c) d += i;
        z.push_back(c);
        names << QStringLiteral("c%1").arg(i);
    }
    auto el = std::make_shared<VlmViolin>("violin0", z, ax0, Record(), names);
    el->create();
    const List fc = el->plotparm().at("pygonfc").toList();
    ASSERT_EQ(fc.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fc[size_t(i)].toString(), expected[i]) << i;
    EXPECT_EQ(el->plotparm().at("edgecolor"), "#464646ff");
}

TEST_F(DistFigure, ViolinsAreSeabornsAndTheirRecordRoundTrips)
{
    auto el = std::make_shared<VlmViolin>("violin0", Columns{kX, twice(kX)}, ax0, Record(), QStringList{"a", "b"});
    el->create();
    w->addartist(ax0, el);
    const ViolinParts &parts = el->artist();
    ASSERT_EQ(parts.pygons.size(), 2u);
    const auto verts = parts.pygons[0]->get_paths().at(0).vertices();
    EXPECT_NEAR(verts[0].x, 0.003970076322245185, 1e-12);
    EXPECT_NEAR(verts[0].y, -6.6762254448603535, 1e-12);
    EXPECT_NEAR(verts[60].x, -0.11631386886005846, 1e-12);
    EXPECT_NEAR(verts[60].y, 6.346952358104511, 1e-12);
    EXPECT_EQ(parts.qline[0]->get_ydata(), (std::vector<double>{1.9, 5.6}));
    EXPECT_EQ(parts.cline[0]->get_ydata(), (std::vector<double>{2.8249999999999997, 4.05}));
    EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>(-0.5, 1.5)));
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("pygonfc").toList().front(), "#3274a1ff");
    EXPECT_EQ(p.at("edgecolor"), "#3f3f3fff");
    EXPECT_DOUBLE_EQ(p.at("edgewidth").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(p.at("clinewidth").toDouble(), 4.5);
    EXPECT_EQ(p.at("centercolor"), "#ffffffff");

    // A colour at half opacity makes the body half transparent; fewer colours than
    // violins are refused whole.
    Record q = p;
    q.insert("pygonfc", List{"#ff000080", "#00ff00ff", "#0000ffff"});
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_EQ(plot::to_hex(parts.pygons.size() ? el->artist().pygons[0]->get_facecolors().front() : plot::Rgba{}, true), "#ff000080");
    Record bad = q;
    bad.insert("pygonfc", List{"red"});
    EXPECT_FALSE(el->parmsetter(bad));
    EXPECT_EQ(el->plotparm(), q);

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmViolin>(back, "violin0");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->plotparm(), q);
    EXPECT_EQ(loaded->longnames(), (QStringList{"a", "b"}));
    EXPECT_EQ(plot::to_hex(loaded->artist().pygons[0]->get_facecolors().front(), true), "#ff000080");

    auto editor = std::unique_ptr<QWidget>(el->getuiparmsetter());
    auto *ve = qobject_cast<figureeditwidget::ViolinEditor *>(editor.get());
    ASSERT_TRUE(ve);
    EXPECT_EQ(ve->readsetting(), q);
    ve->clinewidth->setValue(6);
    el->applyset(ve->readsetting(), true);
    EXPECT_DOUBLE_EQ(el->artist().cline[1]->get_linewidth(), 6);
}

TEST_F(DistFigure, DensityCurvesAreScipysAndEstimateAgainForAnotherPointCountOrRule)
{
    auto el = std::make_shared<VlmKDEPolygons>("kde1", ax0, Columns{kX}, QStringList{"a"}, QStringList{"pA"});
    el->create();
    w->addartist(ax0, el);
    EXPECT_EQ(ax0->get_xlabel(), "values");
    EXPECT_EQ(ax0->get_ylabel(), "Density");
    ASSERT_EQ(el->kderesult().size(), 2u);
    EXPECT_EQ(el->kderesult()[0].size(), 200u);
    EXPECT_DOUBLE_EQ(el->kderesult()[0].front(), -3.5);
    EXPECT_DOUBLE_EQ(el->kderesult()[0].back(), 12.0);
    EXPECT_NEAR(el->kderesult()[1].front(), 0.014068380664584441, 1e-15);
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("label"), (List{"a"}));
    EXPECT_EQ(p.at("num"), 200);
    EXPECT_EQ(p.at("bw_method"), "scott");
    EXPECT_EQ(p.at("fc"), (List{"#1f77b480"}));

    Record q = p;
    q.insert("bw_method", "silverman");   // alone: the curve follows the rule
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_NEAR(el->kderesult()[1].front(), 0.013392029862650817, 1e-15);
    q.insert("num", 7);
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_EQ(el->kderesult()[0].size(), 7u);
    EXPECT_NEAR(el->kderesult()[1][3], 0.16484492967667222, 1e-15);

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmKDEPolygons>(back, "kde1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->kderesult(), el->kderesult());
    EXPECT_EQ(loaded->plotparm(), q);
    EXPECT_EQ(loaded->units(), (QStringList{"pA"}));

    auto flat = std::make_shared<VlmKDEPolygons>("kde2", ax1, Columns{{1, 1, 1}}, QStringList{"flat"});
    EXPECT_THROW(flat->create(), ValueError);
}

TEST_F(DistFigure, AxisNamesAreInTheInterfacesLanguage)
{
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&chinese);
    const QString items = QString::fromUtf8("项目"), values = QString::fromUtf8("数值");
    Answers answers;
    answers.box = Record{{"notch", false}, {"showmeans", true}, {"vert", true}};
    answers.orientation = "horizontal";
    struct Case {
        const char *what;
        std::function<void(plot::Axes *)> make;   // makes the element and draws it
        QString x, y;
    };
    const Case cases[] = {
        {"boxes", [](plot::Axes *ax) {
             auto el = std::make_shared<VlmBoxPatch>("box1", Columns{kX}, ax, QStringList{"a"});
             el->create();
         }, items, values},
        {"violins", [](plot::Axes *ax) {
             auto el = std::make_shared<VlmViolin>("violin0", Columns{kX}, ax, Record(), QStringList{"a"});
             el->create();
         }, items, values},
        {"event rows", [](plot::Axes *ax) {
             auto el = std::make_shared<VlmEvent>("ev1", Columns{{1, 2, 3}}, ax, QStringList{"a"});
             el->create();
         }, values, items},
        {"density curves", [](plot::Axes *ax) {
             auto el = std::make_shared<VlmKDEPolygons>("kde1", ax, Columns{kX}, QStringList{"a"}, QStringList{"pA"});
             el->create();
         }, values, QString::fromUtf8("密度")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ax0->cla();
        c.make(ax0);
        EXPECT_EQ(ax0->get_xlabel(), c.x);
        EXPECT_EQ(ax0->get_ylabel(), c.y);
    }
    QCoreApplication::removeTranslator(&chinese);
}

TEST_F(DistFigure, EventRowsAskTheirOrientationOnceAndTakeTheirRecord)
{
    Answers answers;
    answers.orientation = "vertical";
    auto el = std::make_shared<VlmEvent>("ev1", Columns{{1, 2, NaN}, {1.5, 2.5, 3.5}, {2, 3, 4}}, ax0,
                                         QStringList{"a", "b", "c"});
    el->create();
    w->addartist(ax0, el);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(el->orientation(), "vertical");
    EXPECT_EQ(ax0->get_xlabel(), "Items");
    EXPECT_EQ(el->plotparm(), (Record{{"linestyles", "solid"}, {"colors", List{"#1f77b4ff", "#ff7f0eff", "#2ca02cff"}},
                                      {"lineoffsets", List{2, 4, 6}}, {"linelengths", List{1, 1, 1}}, {"linewidths", 1.5}}));
    EXPECT_EQ(el->artist()[0]->get_positions(), (std::vector<double>{1, 2}));   // no mark for the missing value

    Record q = el->plotparm();
    q.insert("lineoffsets", List{1, 2, 3, 4});   // longer lists are taken
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_DOUBLE_EQ(el->artist()[2]->get_lineoffset(), 3);
    Record bad = q;
    bad.insert("colors", List{"red", "blue"});
    EXPECT_FALSE(el->parmsetter(bad));
    EXPECT_EQ(el->plotparm(), q);

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmEvent>(back, "ev1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(loaded->orientation(), "vertical");
    EXPECT_EQ(loaded->plotparm(), q);

    auto *d = openByDoubleClick(*w, "ax0", "ev1");
    ASSERT_TRUE(d);
    auto *ee = qobject_cast<figureeditwidget::EventEditer *>(d->setwidget);
    ASSERT_TRUE(ee);
    ee->lw->setValue(3);
    d->accept();
    EXPECT_DOUBLE_EQ(el->plotparm().at("linewidths").toDouble(), 3);
}

// The orientation question takes a typed answer too: one that is neither orientation
// fails the drawing (the figure is not made). A column without a value is an empty row.
TEST_F(DistFigure, EventRowsOfATypedOrientationFailAndAnEmptyColumnIsAnEmptyRow)
{
    Answers answers;
    answers.orientation = "diagonal";
    const size_t children = ax1->get_children().size();
    auto typed = std::make_shared<VlmEvent>("ev1", Columns{{1, 2}}, ax1, QStringList{"a"});
    EXPECT_THROW(typed->create(), ValueError);
    EXPECT_EQ(ax1->get_children().size(), children);

    answers.orientation = "horizontal";
    auto el = std::make_shared<VlmEvent>("ev1", Columns{{1, 2, 3}, {NaN, NaN, NaN}}, ax0, QStringList{"a", "gap"});
    el->create();
    ASSERT_EQ(el->artist().size(), 2u);
    EXPECT_TRUE(el->artist()[1]->get_positions().empty());
    EXPECT_EQ(el->artist()[0]->get_positions(), (std::vector<double>{1, 2, 3}));
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// The settings dialog of each kind, opened from the element tree: its editor shows the
// record and gives it back as shown; a change goes to the element with Apply, and
// Cancel afterwards keeps what Apply applied.
TEST_F(DistFigure, TheSettingsDialogsOfPiesDensityCurvesAndHistogramsApplyTheirEdits)
{
    const Record options{{"autopct", "%1.1f%%"}};
    auto pie = std::make_shared<VlmPie>("pie0", QStringList{"a", "b"}, std::vector<double>{1, 3}, ax0, Record(), options);
    pie->create();
    w->addartist(ax0, pie);
    auto *d = openByDoubleClick(*w, "ax0", "pie0");
    ASSERT_TRUE(d);
    auto *pe = qobject_cast<figureeditwidget::PieEditor *>(d->setwidget);
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->readsetting(), pie->plotparm());
    pe->wedgecolor->setColors(List{"#000000ff", "#ff0000ff"});
    d->apply();
    d->reject();
    EXPECT_EQ(plot::to_hex(pie->wedges()[1]->get_facecolor(), true), "#ff0000ff");

    auto kde = std::make_shared<VlmKDEPolygons>("kde1", ax1, Columns{kX}, QStringList{"a"});
    kde->create();
    w->addartist(ax1, kde);
    d = openByDoubleClick(*w, "ax1", "kde1");
    ASSERT_TRUE(d);
    auto *ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(ke);
    EXPECT_TRUE(ke->comboBox_method->isVisibleTo(ke));
    ke->spinBox_evnum->setValue(50);
    d->accept();
    EXPECT_EQ(kde->kderesult()[0].size(), 50u);
}

// A new density curve has no outline of its own; its record names the face colour as
// the edge colour. An OK in its dialog without an edit keeps the curves as they are
// drawn (outlined, they grew half a line each time the unchanged record came back, as at
// every reopen); an edit draws the outline the record names.
TEST_F(DistFigure, ADensityCurveGetsItsOutlineWhenAnEditedRecordIsApplied)
{
    auto kde = std::make_shared<VlmKDEPolygons>("kde1", ax0, Columns{kX, kX}, QStringList{"a", "b"});
    kde->create();
    w->addartist(ax0, kde);
    const auto edges = [&kde] {
        QStringList out;
        for (plot::PolyCollection *p : kde->artist()) {
            const std::vector<plot::Rgba> e = p->get_edgecolors();
            out << (e.empty() ? QStringLiteral("none") : plot::to_hex(e.front(), true));
        }
        return out;
    };
    EXPECT_EQ(edges(), (QStringList{"none", "none"}));
    EXPECT_EQ(kde->plotparm().at("ec"), kde->plotparm().at("fc"));
    auto *d = openByDoubleClick(*w, "ax0", "kde1");
    ASSERT_TRUE(d);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(edges(), (QStringList{"none", "none"}));
    d = openByDoubleClick(*w, "ax0", "kde1");
    ASSERT_TRUE(d);
    auto *ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(ke);
    ke->edgewidth->setValue(2);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(edges(), kde->plotparm().at("fc").asStringList());
    EXPECT_EQ(kde->artist().back()->get_linewidths(), std::vector<double>{2.0});
}

// Every value of a column goes into its estimate: a missing or infinite value, or a
// column without two distinct values, has no density and fails the drawing by the
// column's name. One point gives one row per curve, at the column's smallest value.
TEST_F(DistFigure, DensityCurvesTakeEveryValueOfTheirColumns)
{
    const struct {
        const char *what;
        std::vector<double> column;
        const char *said;
    } refused[]{
        {"missing value", {1, 2, NaN, 4}, "missing or infinite"},
        {"infinite value", {1, 2, INFINITY, 4}, "missing or infinite"},
        {"equal values", {3, 3, 3}, "two different values"},
        {"one value", {3}, "two different values"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        const size_t children = ax1->get_children().size();
        auto el = std::make_shared<VlmKDEPolygons>("kde2", ax1, Columns{kX, c.column}, QStringList{"a", "gappy"});
        try {
            el->create();
            ADD_FAILURE() << "drawn";
        } catch (const ValueError &e) {
            EXPECT_TRUE(errorText(e).contains("\"gappy\"")) << errorText(e).toStdString();
            EXPECT_TRUE(errorText(e).contains(c.said)) << errorText(e).toStdString();
        }
        EXPECT_EQ(ax1->get_children().size(), children);
    }
    auto el = std::make_shared<VlmKDEPolygons>("kde1", ax0, Columns{kX, {2, 5, 9}}, QStringList{"a", "b"});
    el->create();
    Record one = el->plotparm();
    one.insert("num", 1);
    ASSERT_TRUE(el->parmsetter(one)) << el->refusal().toStdString();
    ASSERT_EQ(el->kderesult().size(), 4u);
    EXPECT_EQ(el->kderesult()[0], (std::vector<double>{-3.5}));
    EXPECT_EQ(el->kderesult()[2], (std::vector<double>{2}));
    EXPECT_EQ(el->kderesult()[3].size(), 1u);
    std::unique_ptr<WindowGuard> back;
    w->addartist(ax0, el);
    auto loaded = reopened<VlmKDEPolygons>(back, "kde1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->kderesult(), el->kderesult());
}

// Density curves of columns of differing lengths, read back from the figure file (which
// pads the shorter column with missing values), take another point count and another
// rule and copy, where every new estimate was refused for the padding.
TEST_F(DistFigure, DensityCurvesOfColumnsOfDifferingLengthsEstimateAgainWhenReadBack)
{
    auto el = std::make_shared<VlmKDEPolygons>("kde1", ax0, Columns{kX, {2, 5, 9}}, QStringList{"a", "b"});
    el->create();
    w->addartist(ax0, el);
    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmKDEPolygons>(back, "kde1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->zdata(), el->zdata());
    EXPECT_EQ(loaded->kderesult(), el->kderesult());
    Record p = loaded->plotparm();
    p.insert("num", 7);
    p.insert("bw_method", "silverman");
    ASSERT_TRUE(loaded->parmsetter(p)) << loaded->refusal().toStdString();
    ASSERT_TRUE(el->parmsetter(p)) << el->refusal().toStdString();
    EXPECT_EQ(loaded->kderesult(), el->kderesult());
    auto copied = loaded->copy("kde1", (*back)->setupio().axes("ax1"));
    Record q = p;
    q.insert("num", 9);
    EXPECT_TRUE(copied->parmsetter(q)) << copied->refusal().toStdString();
    EXPECT_EQ(copied->kderesult()[2].size(), 9u);
}

// Only the rule changed in the density curve's dialog: the curve is estimated again
// with it, and the figure file gives back the curve and the rule together.
TEST_F(DistFigure, ADensityCurvesRuleChangedAloneInItsDialogRedrawsTheCurve)
{
    auto kde = std::make_shared<VlmKDEPolygons>("kde1", ax0, Columns{kX}, QStringList{"a"});
    kde->create();
    w->addartist(ax0, kde);
    // SciPy's densities at the column's smallest value under the two rules.
    const double scott = 0.014068380664584441, silverman = 0.013392029862650817;
    EXPECT_NEAR(kde->kderesult()[1].front(), scott, 1e-15);
    const auto drawnTop = [&kde] {
        double top = 0;
        for (const plot::Point &v : kde->artist().front()->get_paths().front().vertices()) top = std::max(top, v.y);
        return top;
    };
    const double scottTop = drawnTop();

    auto *d = openByDoubleClick(*w, "ax0", "kde1");
    ASSERT_TRUE(d);
    auto *ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(ke);
    EXPECT_EQ(ke->comboBox_method->currentText(), "scott");
    ke->comboBox_method->setFocus();
    QTest::keyClick(ke->comboBox_method, Qt::Key_Down);
    ASSERT_EQ(ke->comboBox_method->currentText(), "silverman");
    d->accept();
    EXPECT_NEAR(kde->kderesult()[1].front(), silverman, 1e-15);
    EXPECT_EQ(kde->kderesult()[1].size(), 200u);
    // What is drawn is the new curve: silverman's wider bandwidth, a lower peak.
    const double top = drawnTop();
    EXPECT_DOUBLE_EQ(top, *std::max_element(kde->kderesult()[1].begin(), kde->kderesult()[1].end()));
    EXPECT_LT(top, scottTop);
    EXPECT_EQ(kde->plotparm().at("bw_method"), "silverman");

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmKDEPolygons>(back, "kde1");
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(loaded->kderesult()[1].front(), silverman, 1e-15);
    d = openByDoubleClick(**back, "ax0", "kde1");
    ASSERT_TRUE(d);
    ke = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(ke);
    EXPECT_EQ(ke->comboBox_method->currentText(), "silverman");
    d->reject();
}

// The value axis names what the bars show after Density is ticked off or on in the
// dialog, also in the figure file; a name of the user's own stays.
TEST_F(DistFigure, AHistogramsValueAxisFollowsDensityInItsDialog)
{
    auto hist = std::make_shared<VlmHistPatch>("hist0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax0, "Depth", "pA");
    hist->create();
    w->addartist(ax0, hist);
    w->setupio().addaxparm(ax0);   // as the builders record it
    EXPECT_EQ(ax0->get_ylabel(), "Density");
    const auto untick = [](Fig2DCore &win) {
        auto *d = openByDoubleClick(win, "ax0", "hist0");
        ASSERT_TRUE(d);
        auto *he = qobject_cast<figureeditwidget::HistoEditor *>(d->setwidget);
        ASSERT_TRUE(he);
        QTest::mouseClick(he->density, Qt::LeftButton, {}, QPoint(5, he->density->height() / 2));
        d->accept();
    };
    untick(*w);
    ASSERT_FALSE(hist->plotparm().at("density").truthy());
    EXPECT_EQ(std::accumulate(hist->heights().begin(), hist->heights().end(), 0.0), 6.0);   // counts
    EXPECT_EQ(ax0->get_ylabel(), "Counts");
    EXPECT_EQ(ax0->get_xlabel(), "Depth/pA");

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmHistPatch>(back, "hist0");
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*back)->setupio().axes("ax0")->get_ylabel(), "Counts");

    ax0->set_ylabel("Events");
    untick(*w);   // ticked on again
    EXPECT_TRUE(hist->plotparm().at("density").truthy());
    EXPECT_EQ(ax0->get_ylabel(), "Events");
}

// Bars turned to the other orientation in the dialog take the names of the two axes
// with them, Density ticked off at once or not, and turned back they return; names of
// the user's own stay where they are. A histogram read back from its figure file no
// longer knows its column's name: the names go with its bars while the value axis holds
// the name it gave it and nothing else is drawn there (they stayed, and horizontal bars
// stood along "Density").
TEST_F(DistFigure, AHistogramsAxisNamesFollowItsOrientationInItsDialog)
{
    struct Case {
        const char *what;
        bool untickDensity;
        QString ownX, ownY;   // names the user gave the axes first
        bool reopen;    // turned in the figure read back from the file
        bool beside;    // a second histogram drawn on the same axes
        QString x, y;   // the names after turning the bars horizontal
    };
    const std::vector<Case> cases{
        {"turned", false, {}, {}, false, false, "Density", "Depth/pA"},
        {"turned and counted", true, {}, {}, false, false, "Counts", "Depth/pA"},
        {"a name of the user's own", false, "Current", {}, false, false, "Current", "Density"},
        {"turned, read back", false, {}, {}, true, false, "Density", "Depth/pA"},
        {"turned and counted, read back", true, {}, {}, true, false, "Counts", "Depth/pA"},
        {"a value axis of the user's own, read back", false, {}, "Events", true, false, "Depth/pA", "Events"},
        {"beside another histogram, read back", false, {}, {}, true, true, "Depth/pA", "Density"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WindowGuard made{emptyFigure("dist")};
        plot::Axes *ax = made->setupio().axes("ax0");
        auto hist = std::make_shared<VlmHistPatch>("hist0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax, "Depth", "pA");
        hist->create();
        made->addartist(ax, hist);
        if (c.beside) {
            auto other = std::make_shared<VlmHistPatch>("hist1", std::vector<double>{2, 4, 4, 5}, ax, "Depth", "pA");
            other->create();
            made->addartist(ax, other);
        }
        if (!c.ownX.isEmpty()) ax->set_xlabel(c.ownX);
        if (!c.ownY.isEmpty()) ax->set_ylabel(c.ownY);
        made->setupio().addaxparm(ax);   // as the builders record it
        std::unique_ptr<WindowGuard> back;
        if (c.reopen) {
            back = std::make_unique<WindowGuard>(roundTrip(*made, dir));
            ax = (**back).setupio().axes("ax0");
            hist = std::dynamic_pointer_cast<VlmHistPatch>((**back).element("ax0", "hist0"));
            ASSERT_TRUE(hist);
            ASSERT_EQ(ax->get_xlabel(), c.ownX.isEmpty() ? "Depth/pA" : c.ownX);
        }
        Fig2DCore &fig = c.reopen ? **back : *made;
        const auto turn = [&](const QString &orientation, bool untick) {
            auto *d = openByDoubleClick(fig, "ax0", "hist0");
            ASSERT_TRUE(d);
            auto *he = qobject_cast<figureeditwidget::HistoEditor *>(d->setwidget);
            ASSERT_TRUE(he);
            he->comboBox_fs->setCurrentIndex(orientation == "horizontal" ? 1 : 0);
            if (untick) QTest::mouseClick(he->density, Qt::LeftButton, {}, QPoint(5, he->density->height() / 2));
            d->accept();
        };
        turn("horizontal", c.untickDensity);
        ASSERT_EQ(hist->plotparm().at("orientation"), Value("horizontal"));
        EXPECT_EQ(ax->get_xlabel(), c.x);
        EXPECT_EQ(ax->get_ylabel(), c.y);
        turn("vertical", false);
        EXPECT_EQ(ax->get_xlabel(), c.ownX.isEmpty() ? "Depth/pA" : c.ownX);
        EXPECT_EQ(ax->get_ylabel(), !c.ownY.isEmpty() ? c.ownY : c.untickDensity ? "Counts" : "Density");
    }
}

// The value axis spans the bars drawn, counts or densities, however often Density is
// ticked off and on, also in the figure read back; limits the user set stay.
TEST_F(DistFigure, AHistogramsValueLimitsFollowWhatIsDrawnUnlessTheUserSetThem)
{
    auto hist = std::make_shared<VlmHistPatch>("hist0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax0, "Depth", "pA");
    hist->create();
    w->addartist(ax0, hist);
    w->setupio().addaxparm(ax0);   // as the builders record it
    const auto toggle = [](Fig2DCore &win) {
        auto *d = openByDoubleClick(win, "ax0", "hist0");
        ASSERT_TRUE(d);
        auto *he = qobject_cast<figureeditwidget::HistoEditor *>(d->setwidget);
        ASSERT_TRUE(he);
        QTest::mouseClick(he->density, Qt::LeftButton, {}, QPoint(5, he->density->height() / 2));
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    };
    // The top of the value axis: the tallest bar and the axes' margin above it.
    const auto spans = [](plot::Axes *ax, double tallest) {
        const auto [lo, hi] = ax->get_ylim();
        EXPECT_EQ(lo, 0.0);
        EXPECT_NEAR(hi, tallest * 1.05, 1e-9);
    };
    // The axes dialog of the window, opened and left as it is.
    const auto axesDialog = [](Fig2DCore &win) {
        win.expandall();
        QTreeWidgetItem *node = win.mapobjtoitem("ax0");
        win.figtree->setCurrentItem(node);
        const QRect r = win.figtree->visualItemRect(node);
        QTest::mouseClick(win.figtree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(win.figtree->viewport(), Qt::LeftButton, {}, r.center());
        return win.axediter.data();
    };
    spans(ax0, 0.75);   // densities 0.25, 0.5, 0.75
    toggle(*w);
    spans(ax0, 3);      // counts 1, 2, 3
    auto *unchanged = axesDialog(*w);
    ASSERT_TRUE(unchanged);
    QTest::mouseClick(unchanged->bt_ok, Qt::LeftButton);
    toggle(*w);
    spans(ax0, 0.75);

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmHistPatch>(back, "hist0");
    ASSERT_TRUE(loaded);
    plot::Axes *again = (*back)->setupio().axes("ax0");
    spans(again, 0.75);
    toggle(**back);
    spans(again, 3);

    // Limits of the user's own, typed in the axes dialog, stay through a change of Density.
    auto *axes = axesDialog(**back);
    ASSERT_TRUE(axes);
    axes->setwidget->ylimmax->setText("10");
    QTest::mouseClick(axes->bt_ok, Qt::LeftButton);
    EXPECT_EQ(again->get_ylim(), (std::pair<double, double>{0, 10}));
    toggle(**back);
    EXPECT_EQ(again->get_ylim(), (std::pair<double, double>{0, 10}));
}

TEST_F(DistFigure, AHistogramDialogLeftAsShownKeepsTheBinsExactly)
{
    // Ends with more places than the range boxes show.
    const std::vector<double> x{0.12345678, 1.5, 2.25, 2.5, 3.1, 3.98765432};
    auto hist = std::make_shared<VlmHistPatch>("hist0", x, ax0, "Depth", "pA");
    hist->create();
    w->addartist(ax0, hist);
    const std::vector<double> bins = hist->bins();
    auto *d = openByDoubleClick(*w, "ax0", "hist0");
    ASSERT_TRUE(d);
    auto *he = qobject_cast<figureeditwidget::HistoEditor *>(d->setwidget);
    ASSERT_TRUE(he);
    d->accept();   // nothing edited
    EXPECT_EQ(hist->bins(), bins);
}

// Every keyword of a histogram record against matplotlib 3.6's hist of the same values
// (ax.hist(y, bins=4, density=False, histtype="bar", rwidth=1, **extra), each on a new
// axes): the bins, the heights, the first bar and the axes limits; then the figure file
// gives back the record, the bins and the heights.
TEST_F(DistFigure, EveryHistogramKeywordDrawsWhatMatplotlibDraws)
{
    const std::vector<double> y{1, 2, 2, 3, 3, 3, 7.5, -1};
    const std::vector<double> quarters{-1, 1.125, 3.25, 5.375, 7.5};
    struct Bar {
        double x, y, w, h;
    };
    struct Case {
        const char *what;
        std::vector<double> values;
        Record extra;
        std::vector<double> bins, n;
        Bar first;
        std::pair<double, double> xlim, ylim;
    };
    const std::pair<double, double> xq{-1.425, 7.925};
    const std::vector<Case> cases{
        {"counts", y, {}, quarters, {2, 5, 0, 1}, {-1, 0, 2.125, 2}, xq, {0, 5.25}},
        {"density", y, {{"density", true}}, quarters, {2 / 17.0, 5 / 17.0, 0, 1 / 17.0}, {-1, 0, 2.125, 2 / 17.0}, xq, {0, 0.3088235294117647}},
        {"cumulative", y, {{"cumulative", true}}, quarters, {2, 7, 7, 8}, {-1, 0, 2.125, 2}, xq, {0, 8.4}},
        {"cumulative density", y, {{"cumulative", true}, {"density", true}}, quarters, {0.25, 0.875, 0.875, 1}, {-1, 0, 2.125, 0.25}, xq, {0, 1.05}},
        {"cumulative from the right", y, {{"cumulative", -1}}, quarters, {8, 6, 1, 1}, {-1, 0, 2.125, 8}, xq, {0, 8.4}},
        {"horizontal", y, {{"orientation", "horizontal"}}, quarters, {2, 5, 0, 1}, {0, -1, 2, 2.125}, {0, 5.25}, xq},
        {"edges", y, {{"bins", List{0.0, 1.0, 2.5, 8.0}}}, {0, 1, 2.5, 8}, {0, 3, 4}, {0, 0, 1, 0}, {-0.4, 8.4}, {0, 4.2}},
        {"a rule", y, {{"bins", "auto"}}, {-1, 0.2142857142857142, 1.4285714285714284, 2.6428571428571423, 3.8571428571428568, 5.071428571428571, 6.285714285714285, 7.5},
         {1, 1, 2, 3, 0, 0, 1}, {-1, 0, 1.2142857142857142, 1}, xq, {0, 3.15}},
        {"a range of no value", y, {{"range", List{100.0, 200.0}}}, {100, 125, 150, 175, 200}, {0, 0, 0, 0}, {100, 0, 25, 0}, {95, 205}, {-0.055, 0.055}},
        {"a range", y, {{"range", List{0.0, 4.0}}}, {0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 0, 1, 0}, {-0.2, 4.2}, {0, 3.15}},
        {"no value", {}, {}, {0, 0.25, 0.5, 0.75, 1}, {0, 0, 0, 0}, {0, 0, 0.25, 0}, {-0.05, 1.05}, {-0.055, 0.055}},
        {"one value", {5}, {}, {4.5, 4.75, 5, 5.25, 5.5}, {0, 0, 1, 0}, {4.5, 0, 0.25, 0}, {4.45, 5.55}, {0, 1.05}},
        {"equal values", {2, 2, 2}, {}, {1.5, 1.75, 2, 2.25, 2.5}, {0, 0, 3, 0}, {1.5, 0, 0.25, 0}, {1.45, 2.55}, {0, 3.15}},
        {"far apart", {1e300, -1e300}, {}, {-1e300, -5e299, 0, 5e299, 1e300}, {1, 0, 0, 1}, {-1e300, 0, 5e299, 1}, {-1.1e300, 1.1e300}, {0, 1.05}},
        {"bar width", y, {{"rwidth", 0.5}}, quarters, {2, 5, 0, 1}, {-0.46875, 0, 1.0625, 2}, {-0.840625, 7.340625}, {0, 5.25}},
        {"stacked bar width", y, {{"rwidth", 0.5}, {"histtype", "barstacked"}}, quarters, {2, 5, 0, 1}, {-0.46875, 0, 1.0625, 2}, {-0.840625, 7.340625}, {0, 5.25}},
        {"aligned left", y, {{"align", "left"}}, quarters, {2, 5, 0, 1}, {-2.0625, 0, 2.125, 2}, {-2.4875, 6.8625}, {0, 5.25}},
        {"bottom", y, {{"bottom", 1.0}}, quarters, {2, 5, 0, 1}, {-1, 1, 2.125, 2}, xq, {1, 6.25}},
        {"log", y, {{"log", true}}, quarters, {2, 5, 0, 1}, {-1, 0, 2.125, 2}, xq, {0.9226808345905884, 5.418991933671841}},
        {"log horizontal", y, {{"log", true}, {"orientation", "horizontal"}}, quarters, {2, 5, 0, 1}, {0, -1, 2, 2.125}, {0.9226808345905884, 5.418991933671841}, xq},
    };
    const auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-12 * std::max(1.0, std::fabs(want)); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record parm{{"bins", 4}, {"density", false}, {"histtype", "bar"}, {"facecolor", "#1f77b4ff"}, {"edgecolor", "#1f77b4ff"},
                    {"linewidth", 0.2}, {"rwidth", 1}, {"orientation", "vertical"}, {"hatch", Value()}, {"label", "hist0"}};
        for (const auto &[k, v] : c.extra) parm.insert(k, v);
        WindowGuard fig{emptyFigure("dist")};
        plot::Axes *ax = fig->setupio().axes("ax0");
        auto hist = std::make_shared<VlmHistPatch>("hist0", c.values, ax, "Depth", "pA", parm);
        hist->create();
        fig->addartist(ax, hist);
        ASSERT_EQ(hist->bins().size(), c.bins.size());
        for (size_t k = 0; k < c.bins.size(); ++k) EXPECT_TRUE(near(hist->bins()[k], c.bins[k])) << k << " " << hist->bins()[k];
        ASSERT_EQ(hist->heights().size(), c.n.size());
        for (size_t k = 0; k < c.n.size(); ++k) EXPECT_TRUE(near(hist->heights()[k], c.n[k])) << k << " " << hist->heights()[k];
        const plot::Rectangle *first = nullptr;
        for (plot::Artist *a : ax->get_children())
            if (auto *r = dynamic_cast<plot::Rectangle *>(a); r && hist->drew(a)) {
                first = r;
                break;
            }
        ASSERT_TRUE(first);
        EXPECT_TRUE(near(first->get_x(), c.first.x)) << first->get_x();
        EXPECT_TRUE(near(first->get_y(), c.first.y)) << first->get_y();
        EXPECT_TRUE(near(first->get_width(), c.first.w)) << first->get_width();
        EXPECT_TRUE(near(first->get_height(), c.first.h)) << first->get_height();
        const auto [x0, x1] = ax->get_xlim();
        const auto [y0, y1] = ax->get_ylim();
        EXPECT_TRUE(near(x0, c.xlim.first) && near(x1, c.xlim.second)) << x0 << " " << x1;
        EXPECT_TRUE(near(y0, c.ylim.first) && near(y1, c.ylim.second)) << y0 << " " << y1;

        WindowGuard back{roundTrip(*fig, dir)};
        auto again = std::dynamic_pointer_cast<VlmHistPatch>(back->element("ax0", "hist0"));
        ASSERT_TRUE(again);
        EXPECT_EQ(Value(again->plotparm()), Value(hist->plotparm()));
        EXPECT_EQ(again->bins(), hist->bins());
        EXPECT_EQ(again->heights(), hist->heights());
        EXPECT_EQ(again->ydata(), hist->ydata());
    }
}

// Weights against numpy.histogram(y, 100, weights=|w|), the pairs with a missing or
// infinite value left out; weights of nothing but 0 give NumPy's NaN densities.
TEST_F(DistFigure, WeightedHistogramsAreNumpys)
{
    const std::vector<double> y{1, 2, 2, 3, 3, 3, 7.5, -1, NaN, 4};
    const std::vector<double> w{0.5, -2, 1, 1, 3, 0, 2, 1, 5, NaN};
    struct Case {
        const char *what;
        std::vector<double> weights;
        Record extra;
        std::vector<double> nonzero;   // the heights that are not 0, in order
    };
    const std::vector<Case> cases{
        {"densities", w, {}, {1.1204481792717091, 0.56022408963585457, 3.3613445378151274, 4.4817927170868366, 2.2408963585434418}},
        {"counts", w, {{"density", false}}, {1, 0.5, 3, 4, 2}},
        {"three bins over a range", w, {{"bins", 3}, {"density", false}, {"range", List{0.0, 3.0}}}, {0.5, 7}},
        {"no weight", std::vector<double>(10, 0.0), {{"bins", 3}}, {NaN, NaN, NaN}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto hist = std::make_shared<VlmHistPatch>("hw", y, ax0, "Depth", "pA", Record(), "vertical", QString(), c.weights);
        hist->create();
        if (!c.extra.empty()) {
            Record p = hist->plotparm();
            p.remove("range");
            for (const auto &[k, v] : c.extra) p.insert(k, v);
            hist->parmsetter(p);
        }
        std::vector<double> nonzero;
        for (double h : hist->heights())
            if (h != 0) nonzero.push_back(h);
        ASSERT_EQ(nonzero.size(), c.nonzero.size());
        for (size_t k = 0; k < nonzero.size(); ++k)
            if (std::isnan(c.nonzero[k])) EXPECT_TRUE(std::isnan(nonzero[k])) << k;
            else EXPECT_NEAR(nonzero[k], c.nonzero[k], 1e-12 * c.nonzero[k]) << k;
        hist->remove();
    }
}

// A figure set-up pasted onto a figure of more columns: a record the element's drawing
// refuses (a colour list one short) is logged and the element keeps its own, and the
// paste goes on with the axes and the figure, where it stopped at the element.
TEST_F(DistFigure, APastedSetupAnElementRefusesLeavesItAndPastesTheRest)
{
    const Columns two{{1, 2, 3, 4, 2.5}, {3, 4, 5, 6, 1}}, three{{1, 2, 3, 4, 2.5}, {3, 4, 5, 6, 1}, {7, 8, 9, 7.5, 6}};
    const QStringList n2{"a", "b"}, n3{"a", "b", "c"};
    using Make = std::function<std::shared_ptr<VlmDataArtist>(const Columns &, const QStringList &, plot::Axes *)>;
    const std::pair<const char *, Make> kinds[] = {
        {"violins", [](const Columns &z, const QStringList &n, plot::Axes *ax) {
             auto el = std::make_shared<VlmViolin>("violin0", z, ax, Record{}, n);
             el->create();
             return std::shared_ptr<VlmDataArtist>(el);
         }},
        {"event rows", [](const Columns &z, const QStringList &, plot::Axes *ax) {
             VlmEvent::askOrientation() = [] { return std::optional<QString>("vertical"); };
             auto el = std::make_shared<VlmEvent>("ev1", z, ax);
             el->create();
             VlmEvent::askOrientation() = nullptr;
             return std::shared_ptr<VlmDataArtist>(el);
         }},
        {"density curves", [](const Columns &z, const QStringList &n, plot::Axes *ax) {
             auto el = std::make_shared<VlmKDEPolygons>("kde1", ax, z, n);
             el->create();
             return std::shared_ptr<VlmDataArtist>(el);
         }},
    };
    for (const auto &[what, make] : kinds) {
        SCOPED_TRACE(what);
        WindowGuard from{emptyFigure("from")}, to{emptyFigure("to")};
        plot::Axes *src = from->setupio().axes("ax0"), *dst = to->setupio().axes("ax0");
        auto mine = make(two, n2, src);
        from->addartist(src, mine);
        auto theirs = make(three, n3, dst);
        to->addartist(dst, theirs);
        for (Fig2DCore *f : {&*from, &*to})
            for (const char *ax : {"ax0", "ax1"}) f->setupio().get_axparm(f->setupio().axes(ax));
        Record axes = from->setupio().axesparm("ax0").toRecord();
        axes["faceparm"].record().insert("title", "pasted");
        from->setupio().axsetter(axes, "ax0");
        Record fig = from->setupio().getfigureparm();
        fig.insert("facecolor", "#ff000080");
        from->setupio().setFigureParam(fig);
        to->setupio().getfigureparm();
        const Record before = theirs->plotparm();

        LogLines log;
        from->copysetup();
        ASSERT_NO_THROW(EXPECT_TRUE(to->pastesetup()));
        EXPECT_EQ(theirs->plotparm(), before);
        EXPECT_TRUE(theirs->refusal().contains("3 are needed")) << theirs->refusal().toStdString();
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        EXPECT_EQ(dst->get_title(), "pasted");
        EXPECT_EQ(plot::to_hex(to->fig()->get_facecolor(), true), "#ff000080");
    }
}

} // namespace
} // namespace velmora::vlmfig::test
