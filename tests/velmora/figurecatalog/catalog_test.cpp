// The plot catalogue walked whole, the element registry and its factories, and the
// figure entrance on builders of the test's own.
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/figureobjsets.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"
#include "velmora/widget/mainpanel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/lines.h"
#include "dsp/spectral.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <QApplication>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

namespace velmora::visualization {
namespace {

// The table window's columns by role are what the builders receive.
static_assert(std::is_same_v<vlmfig::RoleData, velmora::RoleData>);

// Gathers the figure types of one table into a set. Repeated types collapse into one, so comparing
// the size of the set with the number of rows tells whether a type is listed twice.
QSet<QString> figureTypesOf(const PlotPool &pool)
{
    QSet<QString> out;
    for (const auto &[name, e] : pool.rows()) out.insert(e.figtype);
    return out;
}

TEST(PlotCatalogue, EveryPlotActionOfTheMenusResolvesToAnEntryAndEveryTypeToABuilderRow)
{
    int actions = 0;
    for (const ActionRow &row : MainPanel::figaction()) {
        // Rows of the menu table that lack an object name or a callback cannot open a figure, so
        // they are neither checked nor counted.
        if (!row.obname || !row.callback) continue;
        const QString name = QString::fromLatin1(row.obname);
        const QString callback = QString::fromLatin1(row.callback);
        // The callback decides which table an action belongs to. Both allfigureentry and
        // freqfigureentry look in the 2-D table, and the check after this line rejects a callback
        // that is none of the three, so an unknown one cannot pass as 2-D.
        const PlotPool &pool = callback == u"all3dfigureentry" ? fig3Dpool() : fig2Dpool();
        ASSERT_TRUE(callback == u"allfigureentry" || callback == u"all3dfigureentry" || callback == u"freqfigureentry")
            << name.toStdString();
        const std::optional<PlotEntry> e = pool.get(name);
        ASSERT_TRUE(e) << name.toStdString() << " has no catalogue entry";
        // The other table does not know the name.
        EXPECT_FALSE((&pool == &fig2Dpool() ? fig3Dpool() : fig2Dpool()).contains(name)) << name.toStdString();
        ++actions;
    }
    // The two tables hold 39 and 5 entries; less the one entry that no menu names, 43 actions
    // remain. A new plot action changes this number together with the table sizes checked in the
    // next test.
    EXPECT_EQ(actions, 43);
    // Only the entry without a menu action is left over.
    QSet<QString> menuNames;
    // Here a row counts as soon as it has an object name, even without a callback, so an entry is
    // called spare only if the menu table does not name it at all.
    for (const ActionRow &row : MainPanel::figaction())
        if (row.obname) menuNames.insert(QString::fromLatin1(row.obname));
    QStringList spare;
    for (const PlotPool *pool : {&fig2Dpool(), &fig3Dpool()})
        for (const auto &[name, e] : pool->rows())
            if (!menuNames.contains(name)) spare << name;
    EXPECT_EQ(spare, QStringList{"actionLineXYerror"});

    // Every figure type is drawn, or asking for it says clearly that it is not there yet.
    for (const PlotPool *pool : {&fig2Dpool(), &fig3Dpool()})
        for (const auto &[name, e] : pool->rows()) {
            EXPECT_FALSE(e.datalabel.isEmpty()) << name.toStdString();
            EXPECT_TRUE(e.axesgrid == u"s" || e.axesgrid == u"m") << name.toStdString();
            // Types with a working builder are skipped; for the others, making the entrance must
            // already throw. A row without a builder gives FigureNotAvailable, and a type with no
            // row gives KeyError. The second is accepted for the three listed types only, so a
            // mistyped figure type in the catalogue fails here.
            if (figattrsnew().available(e.figtype)) continue;
            try {
                // No data is loaded, because the error is expected from the constructor and not
                // from the drawing.
                Visual2D entrance(Record{}, e.figtype);
                ADD_FAILURE() << e.figtype.toStdString() << " built without a builder";
            } catch (const FigureNotAvailable &err) {
                EXPECT_EQ(err.message(), notAvailableText(e.figtype));
            } catch (const KeyError &err) {
                // The three entries whose types have no row at all.
                EXPECT_TRUE(QStringList({"Linexyerror1ax", "SNS_regplot", "Bar3D"}).contains(e.figtype))
                    << e.figtype.toStdString();
                EXPECT_TRUE(err.message().contains(e.figtype));
            }
        }
}

TEST(PlotCatalogue, TablesAsTheyArePublished)
{
    ASSERT_EQ(fig2Dpool().rows().size(), 39u);
    ASSERT_EQ(fig3Dpool().rows().size(), 5u);
    // The 43 builders and the frequency figure's.
    ASSERT_EQ(figattrsnew().rows().size(), 44u);
    const std::optional<PlotEntry> line = fig2Dpool().get(QStringLiteral("actionLineChart"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->figtype, "LineChart1ax");
    EXPECT_EQ(line->datalabel, (QStringList{"X", "Y"}));
    EXPECT_EQ(line->axesgrid, "s");
    // The builder row is found by the figure type, and the class name it holds need not be the
    // same text: LineChart1ax is drawn by LineChart.
    EXPECT_EQ(figattrsnew().at(QStringLiteral("LineChart1ax")).builderClass, "LineChart");
    // 44 different figure types over the two tables.
    const QSet<QString> all = figureTypesOf(fig2Dpool()) + figureTypesOf(fig3Dpool());
    // The tables have 39 + 5 = 44 rows, so 44 distinct types mean that no type is used by two
    // entries, within one table or across both.
    EXPECT_EQ(all.size(), 44);
    // Exact, case-sensitive keys.
    EXPECT_FALSE(fig2Dpool().contains(QStringLiteral("actionBar3D")));
    EXPECT_FALSE(fig3Dpool().contains(QStringLiteral("actionLineChart")));
    EXPECT_FALSE(fig2Dpool().contains(QStringLiteral("actionlinechart")));
    EXPECT_FALSE(figattrsnew().contains(QStringLiteral("linechart1ax")));
    // contains() answers false for an unknown key while at() throws, so code that is handed a type
    // from outside has to pick the one it can deal with.
    EXPECT_THROW(figattrsnew().at(QStringLiteral("Line")), KeyError);
    // Types other windows open by name; the bar types that one builder tells apart.
    for (const char *t : {"TimeFreq", "Histfitline1ax", "LineChart1ax", "1DHist", "verovudavuvo"})
        EXPECT_TRUE(figattrsnew().contains(QString::fromLatin1(t))) << t;
    // Four figure types share one builder class, so the class alone does not say which kind of bar
    // to draw. The type in the window's tag does, and that is why the entrance has to set it
    // before drawing.
    for (const char *t : {"BarPlot1ax", "BarhChart1ax", "BarstackChart1ax", "BarhstackChart1ax"})
        EXPECT_EQ(figattrsnew().at(QString::fromLatin1(t)).builderClass, "Barplot");
    // The groups of the table window's own data shapes.
    EXPECT_EQ(sampleGroupOf(QStringLiteral("1DHist")), "colData");
    EXPECT_EQ(sampleGroupOf(QStringLiteral("Event")), "meshdata");
    EXPECT_EQ(sampleGroupOf(QStringLiteral("SNS_PAIR")), "snsdata");
    // A type without a group answers with an empty text instead of throwing. The lookup takes the
    // whole name: 1DHist has a group, yet 1DHistweighted, which begins with the same letters, has
    // none.
    EXPECT_EQ(sampleGroupOf(QStringLiteral("1DHistweighted")), "");
    EXPECT_EQ(sampleGroupOf(QStringLiteral("3DLine")), "");
}

TEST(PlotCatalogue, ASavedFigureOpensInTheBuilderOfItsTypeOrInAPlainWindow)
{
    // The window is made from the type name alone. It carries that type in its tag and an empty
    // info record, and nothing has been drawn in it yet.
    std::unique_ptr<vlmfig::FigureDocument> line = windowForStoredFigure(QStringLiteral("LineChart1ax"));
    EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(line.get()));
    EXPECT_EQ(line->tag.value("figtype").asString(), "LineChart1ax");
    EXPECT_TRUE(line->info.empty());
    // The window is a temporary that lives to the end of this statement, so the cast pointer may
    // be tested here but not kept.
    EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(windowForStoredFigure(QStringLiteral("3DScattering")).get()));
    // A type without a builder still opens, as a plain figure window, and keeps the stored type
    // name in its tag unchanged.
    for (const char *t : {"Figure", "Bar3D"}) {
        std::unique_ptr<vlmfig::FigureDocument> plain = windowForStoredFigure(QString::fromLatin1(t));
        EXPECT_FALSE(dynamic_cast<vlmfig::PlotBuilder *>(plain.get())) << t;
        EXPECT_EQ(plain->tag.value("figtype").asString(), t);
    }
}

// ---- the element registry ----

TEST(ElementRegistry, KeysAndClassesPairOneToOne)
{
    const std::vector<vlmfig::ElementClass> &kinds = vlmfig::ArtistSets::obj();
    // The number of element kinds is fixed here and again in the two set sizes below; a new kind
    // has to raise all three. Since the sets drop duplicates, 29 keys and 29 class names from 29
    // kinds show that none is repeated.
    ASSERT_EQ(kinds.size(), 29u);
    QSet<QString> keys, classes;
    for (const vlmfig::ElementClass &k : kinds) {
        keys.insert(k.key);
        classes.insert(k.className);
        // The addresses are compared, not the contents: looking up by key and by class name must
        // lead to the very same object, not to two equal ones.
        EXPECT_EQ(&vlmfig::ArtistSets::get(k.key), &vlmfig::ArtistSets::member(k.className)) << k.key.toStdString();
    }
    EXPECT_EQ(keys.size(), 29);
    EXPECT_EQ(classes.size(), 29);

    // The keys do not follow from the class names, for instance quadmesh belongs to VlmImshow and
    // heatmesh to VlmHeatmap, so the pairs are written out instead of being derived.
    const std::pair<const char *, const char *> pairs[] = {
        {"Line2d", "VlmLine2d"},          {"quadmesh", "VlmImshow"},        {"colormesh", "VlmColormesh"},
        {"heatmesh", "VlmHeatmap"},       {"histmesh", "VlmFrmeHist"},      {"Hist2d", "VlmHist2d"},
        {"QuadContourSetfill", "VlmContourShade"}, {"QuadContourSet", "VlmContour"},
        {"barpatchsets", "VlmBarpatch"},  {"ev", "VlmEvent"},               {"Line2d_fill", "VlmLine2dfill"},
        {"stem", "VlmStem"},              {"wireframe3d", "Vlmwireframe"},  {"FigText", "VlmFigureText"},
    };
    for (const auto &[key, cls] : pairs)
        EXPECT_EQ(vlmfig::ArtistSets::get(QString::fromLatin1(key)).className, cls) << key;
    // Keys are matched exactly: line2d fails although Line2d exists, barpatch fails although
    // barpatchsets does, and the empty text is an unknown key like the others.
    for (const char *missing : {"line2d", "barpatch", "SNS_DIS", "polygon", "errorbar", ""})
        EXPECT_THROW(vlmfig::ArtistSets::get(QString::fromLatin1(missing)), KeyError) << missing;
}

TEST(ElementRegistry, EmptyElementsForTheReaderAndClearTextsForTheKindsStillToCome)
{
    // The loop compares two tables, the list of kinds and artistobj(), so the kinds are registered
    // before it starts.
    vlmfig::registerElementKinds();
    for (const vlmfig::ElementClass &k : vlmfig::ArtistSets::obj()) {
        // This kind cannot be made without arguments and is handled first; the checks of an empty
        // element further down would not suit it.
        if (k.key == u"FigText") {
            EXPECT_THROW(k.construct(), TypeError);   // a figure text needs its name
            continue;
        }
        if (!k.available()) {
            try {
                k.construct();
                ADD_FAILURE() << k.key.toStdString();
            } catch (const NotAvailableYet &e) {
                EXPECT_EQ(e.message(), vlmfig::elementNotAvailableText(k.className));
            }
            // A kind that cannot be made yet must also be absent from artistobj(), so that the two
            // tables agree on what is available.
            EXPECT_FALSE(vlmfig::artistobj().contains(k.key)) << k.key.toStdString();
            continue;
        }
        // An empty element of the kind, which the figure reader can also make.
        const vlmfig::VlmArtistPtr el = k.construct();
        ASSERT_TRUE(el) << k.key.toStdString();
        EXPECT_EQ(el->artisttype(), k.key);
        // The element already knows its kind but has no drawn object, so code that gets a freshly
        // constructed element must expect a null pointer here.
        EXPECT_EQ(el->drawn(), nullptr);
        EXPECT_TRUE(vlmfig::artistobj().contains(k.key)) << k.key.toStdString();
    }
}

TEST(ElementRegistry, FactoriesOfKindsStillToComeSayWhichElementIsMissing)
{
    vlmfig::Fig2DCore w;
    plot::Axes *ax = w.addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    // The record holds just an empty x, far too little for a real drawing. That is enough, because
    // the factory of a missing kind has to report the missing kind and not complain about the
    // data.
    const Record data{{"x", Value(QStringList{})}};
    // An axes has children before an element is added, so the count is taken now and compared at
    // the end, instead of expecting zero.
    const size_t drawn = ax->get_children().size();
    using F = vlmfig::ArtistSets;
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"VlmBoxPatch", [&] { F::createbox(data, ax, {}); }},
        {"VlmEvent", [&] { F::createevent(data, ax, {}); }},
        {"VlmHistPatch", [&] { F::createhistpatch(data, ax, {}, {}, QStringLiteral("horizontal")); }},
        {"VlmSurface", [&] { F::createsurface(data, ax); }},
        {"VlmContour", [&] { F::createcontour(data, ax); }},
    };
    for (const auto &[cls, call] : calls) {
        // The factories are wrapped in functions and run only from here on. A kind that has become
        // available is passed over, since its factory would now read the record, which is not made
        // for it.
        if (F::member(QString::fromLatin1(cls)).available()) continue;
        try {
            call();
            ADD_FAILURE() << cls;
        } catch (const NotAvailableYet &e) {
            EXPECT_EQ(e.message(), vlmfig::elementNotAvailableText(QString::fromLatin1(cls)));
        }
    }
    EXPECT_EQ(ax->get_children().size(), drawn);   // nothing was drawn
}

TEST(ElementRegistry, FactoriesDrawTheirKindUnderTheGivenOrDefaultName)
{
    vlmfig::Fig2DCore w;
    plot::Axes *ax = w.addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    // One record serves several kinds: the line reads x and y, and yerr is there for the error
    // band. The line is drawn from it all the same, so an additional field does no harm.
    const Record xy{{"x", Value(NumArray{0, 1, 2})}, {"y", Value(NumArray{4, 5, 7})}, {"yerr", Value(NumArray{1, 1, 2})}};
    const QStringList names{QStringLiteral("time"), QStringLiteral("current")};
    const QStringList units{QStringLiteral("s"), QStringLiteral("pA")};
    // A grid is a list of three columns with three numbers each, and no x or y goes with it.
    const Record grid{{"z", List{Value(NumArray{0, 1, 2}), Value(NumArray{1, 2, 4}), Value(NumArray{2, 4, 8})}}};
    using F = vlmfig::ArtistSets;
    struct Case {
        const char *kind;
        const char *name;
        std::function<vlmfig::VlmArtistPtr()> make;
    };
    // Each case names the kind, the expected element name and a call that is run later. The
    // default names follow no common pattern: the line and the stack count from 0, the contours
    // and the heat map from 1, and the stem has no number. Only the second case passes a name, and
    // it must be used as given.
    const Case cases[] = {
        {"Line2d", "line0", [&] { return F::createline2d(xy, ax, names, units); }},
        {"Line2d", "trace", [&] { return F::createline2d(xy, ax, names, units, QStringLiteral("trace")); }},
        {"Line2d_fill", "errfill0", [&] { return F::createerrorband(xy, ax, names, units); }},
        {"stem", "stem", [&] { return F::createstem(xy, ax, names, units, QStringLiteral("C1-")); }},
        {"stackpolygon", "stack0",
         [&] {
             const Record layers{{"x", Value(NumArray{0, 1})}, {"y", Value(List{Value(NumArray{1, 2}), Value(NumArray{3, 4})})}};
             return F::createstack(layers, ax, {QStringLiteral("a"), QStringLiteral("b")});
         }},
        {"histpatch", "hist0", [&] { return F::createhistpatch(xy, ax, names, units, QStringLiteral("horizontal")); }},
        {"QuadContourSet", "qcs1", [&] { return F::createcontour(grid, ax); }},
        {"QuadContourSetfill", "qscf1", [&] { return F::createcontourfill(grid, ax); }},
        {"heatmesh", "qm1", [&] { return F::createheatmap(grid, ax); }},
    };
    // The heat map's question, answered.
    struct Answered {
        // Clears the hook when the test ends, also when an ASSERT leaves it early. Otherwise this
        // answer would still be in place for the tests that run after it in the same program.
        ~Answered() { vlmfig::VlmHeatmap::askInitparm() = nullptr; }
    } answered;
    // Has to be set before the loop, because the heat map is made there and takes its settings
    // from this answer.
    vlmfig::VlmHeatmap::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", true}, {"fmt", ".2g"}});
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const vlmfig::VlmArtistPtr el = c.make();
        ASSERT_TRUE(el);
        EXPECT_EQ(el->artisttype(), c.kind);
        EXPECT_EQ(el->name(), c.name);
        EXPECT_FALSE(el->plotparm().empty());   // create() read its record back
    }
    // The line drew the data it was given and labelled the axes.
    const auto line = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(F::createline2d(xy, ax, names, units));
    ASSERT_TRUE(line && line->artist());
    EXPECT_EQ(line->artist()->get_xdata(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(line->artist()->get_ydata(), (std::vector<double>{4, 5, 7}));
    // The label joins name and unit with a slash, and the two lists are matched by position: the
    // first name and unit go to X, the second ones to Y.
    EXPECT_EQ(ax->get_xlabel(), "time/s");
    EXPECT_EQ(ax->get_ylabel(), "current/pA");
    // The smallest stack there is, one layer with one point, must still give an element that keeps
    // its column name.
    const auto stack = std::dynamic_pointer_cast<vlmfig::VlmStackPg>(
        F::createstack(Record{{"x", Value(NumArray{0})}, {"y", Value(List{Value(NumArray{1})})}}, ax, {QStringLiteral("n")}));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->longnames(), QStringList{"n"});
    // A record without the data the kind reads is refused before anything is made.
    EXPECT_THROW(F::createline2d(Record{{"x", Value(NumArray{0})}}, ax, names, units), KeyError);
    // A missing field and a field of the wrong type are told apart: without y the lookup fails
    // with KeyError, while a text under y is found but cannot be used as numbers, which gives
    // TypeError.
    EXPECT_THROW(F::createline2d(Record{{"x", Value(NumArray{0})}, {"y", Value("no")}}, ax, names, units), TypeError);
}

// How each kind meets the canvas: which of its drawn objects report mouse picks,
// whether its first drawing and its removal ask for a redraw (the window redraws after
// both), and whether the settings dialog's record, sent back unchanged, is applied
// again (one redraw) or passed over (none).
TEST(ElementRegistry, EachKindIsPickedRedrawnAndGivenAnUnchangedDialogRecordByItsOwnRule)
{
    vlmfig::registerElementKinds();
    // Puts fixed answers behind the three questions the kinds below may ask while they are drawn,
    // so none of them waits for a user. The hooks are shared by the whole program, so the
    // destructor clears them, also when an ASSERT ends the test early.
    struct Answered {
        Answered()
        {
            vlmfig::VlmColormesh::askInitparm() = [] {
                return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false},
                                                    {"fmt", ".2g"}, {"trs", false}});
            };
            vlmfig::VlmBoxPatch::askInitparm() = [] {
                return std::optional<Record>(Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
            };
            vlmfig::VlmEvent::askOrientation() = [] { return std::optional<QString>(QStringLiteral("horizontal")); };
        }
        ~Answered()
        {
            vlmfig::VlmColormesh::askInitparm() = nullptr;
            vlmfig::VlmBoxPatch::askInitparm() = nullptr;
            vlmfig::VlmEvent::askOrientation() = nullptr;
        }
    } answered;
    using F = vlmfig::ArtistSets;
    const Record xy{{"x", Value(NumArray{0, 1, 2, 3})}, {"y", Value(NumArray{4, 5, 7, 6})},
                    {"yerr", Value(NumArray{1, 1, 2, 1})}};
    const Record xyz{{"x", Value(NumArray{0, 1, 2})}, {"y", Value(NumArray{1, 0, 2})}, {"z", Value(NumArray{2, 3, 1})}};
    // Two samples of five values, each with a repeated value, for the kinds that summarise
    // columns: box, violin, density and events.
    const Record cols{{"z", List{Value(NumArray{1, 2, 2, 3, 5}), Value(NumArray{2, 4, 4, 5, 9})}}};
    const Record grid{{"z", List{Value(NumArray{0, 1, 2}), Value(NumArray{1, 2, 4}), Value(NumArray{2, 4, 8})}}};
    const QStringList names{QStringLiteral("a"), QStringLiteral("b")};
    const QStringList names3{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    const Record pieopts{{"explode", Value()}, {"autopct", "%1.1f%%"}, {"pctdistance", 0.6}, {"shadow", false},
                         {"normalize", true}, {"labeldistance", 1.1}, {"startangle", 0.0}, {"radius", 1.0}};
    // A negative number cannot be a real count, so -1 can mean "as many objects as the element
    // drew", a number the table need not know.
    constexpr int all = -1;
    struct Case {
        const char *kind;
        bool threeD;
        std::function<vlmfig::VlmArtistPtr(plot::Axes *)> make;
        int pickable;          // how many of the element's objects report picks (all: every one)
        bool appliesEqual;     // an unchanged dialog record is applied again
        bool removalRedraws;
    };
    // Each row gives the expected pick count, then whether an equal record is applied again, then
    // whether removal asks for a redraw. Line2d_fill, for example, reads 1, true, false: one
    // object can be picked, an unchanged record costs one redraw, a removal none. Only
    // barpatchsets and kdePolygon ask for a redraw when removed. Unlike in the test above, the
    // calls take the axes as an argument, because each case draws in a figure of its own.
    const Case cases[] = {
        {"Line2d", false, [&](plot::Axes *ax) { return F::createline2d(xy, ax, names, {}); }, all, false, false},
        {"Line2d_fill", false, [&](plot::Axes *ax) { return F::createerrorband(xy, ax, names, {}); }, 1, true, false},
        {"stem", false, [&](plot::Axes *ax) { return F::createstem(xy, ax, names, {}, QStringLiteral("C0-")); }, 0, false,
         false},
        {"scatter", false, [&](plot::Axes *ax) { return F::createscatter(xy, ax, names, {}); }, all, true, false},
        {"scatterkde2", false, [&](plot::Axes *ax) { return F::createkdescatter(xy, ax, names, {}); }, 0, true, false},
        {"barpatchsets", false, [&](plot::Axes *ax) { return F::createbarpatch(xy, ax, names, names); }, 0, true, true},
        {"pie", false,
         [&](plot::Axes *ax) {
             return F::createpie(Record{{"x", Value(QStringList{"p", "q"})}, {"y", Value(NumArray{1, 3})}}, ax, pieopts);
         },
         0, false, false},
        {"stackpolygon", false,
         [&](plot::Axes *ax) {
             return F::createstack(Record{{"x", Value(NumArray{0, 1})}, {"y", List{Value(NumArray{1, 2}), Value(NumArray{3, 4})}}},
                                   ax, names);
         },
         all, false, false},
        {"box", false, [&](plot::Axes *ax) { return F::createbox(cols, ax, names); }, 0, true, false},
        {"violin", false, [&](plot::Axes *ax) { return F::createviolin(cols, ax, names); }, 0, false, false},
        {"kdePolygon", false, [&](plot::Axes *ax) { return F::createkde(cols, ax, names, {}); }, 0, true, true},
        {"ev", false, [&](plot::Axes *ax) { return F::createevent(cols, ax, names); }, 0, true, false},
        {"colormesh", false, [&](plot::Axes *ax) { return F::createpcolor(grid, ax); }, 0, false, false},
        {"quadmesh", false, [&](plot::Axes *ax) { return F::createimshow(grid, ax); }, 0, false, false},
        {"QuadContourSet", false, [&](plot::Axes *ax) { return F::createcontour(grid, ax); }, 0, true, false},
        {"QuadContourSetfill", false, [&](plot::Axes *ax) { return F::createcontourfill(grid, ax); }, 0, true, false},
        {"surface3d", true, [&](plot::Axes *ax) { return F::createsurface(grid, ax); }, 0, false, false},
        {"wireframe3d", true, [&](plot::Axes *ax) { return F::createwireframe(grid, ax); }, 0, false, false},
        {"line3d", true, [&](plot::Axes *ax) { return F::createline3d(xyz, ax, names3, {}); }, 0, false, false},
        {"scatter3d", true, [&](plot::Axes *ax) { return F::createscatter3d(xyz, ax, names3, {}); }, 0, false, false},
    };
    // The picker is a loosely typed value. Null and false mean that no picks are reported;
    // anything else counts as pickable, including a number.
    const auto pickable = [](const plot::Artist *a) {
        const Value &p = a->get_picker();
        return !p.isNull() && !(p.isBool() && !p.toBool());
    };
    // Sends an element the record it already has, as the dialog does when nothing was edited. The
    // receiving method lives in two separate base classes, so both are tried. The record is copied
    // first, so the argument stays the same while the element works on its own.
    const auto applyset = [](const vlmfig::VlmArtistPtr &el) {
        const Record same = el->plotparm();
        if (auto d = std::dynamic_pointer_cast<vlmfig::VlmDataArtist>(el)) d->applyset(same, true);
        else if (auto r = std::dynamic_pointer_cast<vlmfig::VlmRecordArtist>(el)) r->applyset(same, true);
        else ADD_FAILURE() << "no settings dialog receiver";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        plot::Figure fig;
        int requests = 0;
        // The counter is connected before the element is made, so a redraw requested by the first
        // drawing is caught as well.
        fig.set_draw_idle_callback([&requests] { ++requests; });
        plot::Axes *ax = c.threeD ? fig.add_subplot(1, 1, 1, Record{{"projection", "3d"}}) : fig.add_subplot();
        const vlmfig::VlmArtistPtr el = c.make(ax);
        ASSERT_TRUE(el);
        EXPECT_EQ(el->artisttype(), c.kind);
        EXPECT_EQ(requests, 0) << "the first drawing asked for a redraw";

        // The axes has children of its own, so the element is asked which objects it drew; the
        // pick count must not include the others.
        std::vector<plot::Artist *> mine;
        for (plot::Artist *a : ax->get_children())
            if (el->drew(a)) mine.push_back(a);
        // Without this check a kind that drew nothing would pass as "all pickable", since 0 of 0
        // objects match.
        ASSERT_FALSE(mine.empty());
        const int picked = int(std::count_if(mine.begin(), mine.end(), pickable));
        EXPECT_EQ(picked, c.pickable == all ? int(mine.size()) : c.pickable);

        applyset(el);
        // The count is still zero from the first drawing, so the value read here belongs to the
        // unchanged record alone. It is reset afterwards for the same reason, before the removal
        // is counted.
        EXPECT_EQ(requests, c.appliesEqual ? 1 : 0) << "an unchanged dialog record";
        requests = 0;
        el->remove();
        EXPECT_EQ(requests, c.removalRedraws ? 1 : 0) << "the removal";
    }
}

// A histogram asks for one deferred redraw when it is first drawn (a builder drawing
// several is repainted once), none for a removal or an unchanged dialog record.
TEST(ElementRegistry, AHistogramsFirstDrawingAsksForOneRedraw)
{
    vlmfig::registerElementKinds();
    plot::Figure fig;
    int requests = 0;
    fig.set_draw_idle_callback([&requests] { ++requests; });
    plot::Axes *ax = fig.add_subplot();
    const Record xy{{"x", Value(NumArray{0, 1, 2, 3})}, {"y", Value(NumArray{4, 5, 7, 6})}};
    // Made in a figure without a window, so the request counted below comes from the element's own
    // drawing and not from a builder.
    const vlmfig::VlmArtistPtr el = vlmfig::ArtistSets::createhistpatch(
        xy, ax, {QStringLiteral("a"), QStringLiteral("b")}, {}, QStringLiteral("vertical"));
    ASSERT_TRUE(el);
    EXPECT_EQ(requests, 1);
    requests = 0;
    // The histogram takes its dialog record as a VlmDataArtist, and the cast result is used
    // directly, so the test depends on that base class.
    std::dynamic_pointer_cast<vlmfig::VlmDataArtist>(el)->applyset(el->plotparm(), true);
    EXPECT_EQ(requests, 0) << "an unchanged dialog record";
    el->remove();
    EXPECT_EQ(requests, 0) << "the removal";
}

// ---- the figure entrance ----

// A builder of the test's own: one axes and a line of the first X and Y columns.
class TestBuilder : public vlmfig::Fig2DCore {
public:
    // The type set here differs on purpose from the key the table uses, LineChart1ax, so a test
    // can see that the entrance replaced it. The label "Test" becomes the start of the window
    // title.
    TestBuilder()
    {
        setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
        tag = Record{{"widgettype", "figure"}, {"figtype", "TestChart"}, {"fitenabled", true}, {"figlabel", "Test"}};
        info = Record();
    }
    // Filled in by the drawing function of the table below with the type in the tag at that
    // moment, which shows whether the type was replaced before the drawing or only after it.
    QString seenFigtype;
};

// A small builder table for the entrance. A binding has three parts: the class name, a function
// that makes the window, and one that draws data in it. The rows cover a builder that works, one
// that always throws, the real 3-D line, and a type that has a row but no builder.
BuilderTable testTable()
{
    BuilderBinding line{QStringLiteral("TestBuilder"), [] { return std::make_unique<TestBuilder>(); },
                        [](vlmfig::FigureDocument &window, const FigureData &data) {
                            // The cast needs no check, because the maker in the same binding
                            // created the window as a TestBuilder.
                            auto &w = static_cast<TestBuilder &>(window);
                            w.seenFigtype = w.tag.value("figtype").asString();
                            // The roles as the line builders read them.
                            const std::vector<vlmfig::XYPair> pairs = vlmfig::xyPairs(data);
                            // The roles are read before this line, so a record that lacks one
                            // throws while the window still has no axes.
                            plot::Axes *ax = w.addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
                            ax->plot(pairs[0].x, pairs[0].y, {}, {});
                        }};
    BuilderBinding line3d{QStringLiteral("Line3D"), [] { return std::make_unique<vlmfig::Line3D>(); },
                          [](vlmfig::FigureDocument &window, const FigureData &data) {
                              static_cast<vlmfig::Line3D &>(window)._plot(data);
                          }};
    // Throws as soon as it is asked to draw, whatever the data, the way a builder does when its
    // dialog is cancelled.
    BuilderBinding broken{QStringLiteral("TestBuilder"), [] { return std::make_unique<TestBuilder>(); },
                          [](vlmfig::FigureDocument &, const FigureData &) { throw ValueError(QStringLiteral("Cancel plot")); }};
    // Event has an empty binding, so its type is known but cannot be built. That is a different
    // failure from a type the table does not list, and the end of the failure test checks both.
    return BuilderTable({BuilderEntry{QStringLiteral("LineChart1ax"), QStringLiteral("TestBuilder"), line},
                         BuilderEntry{QStringLiteral("customplot"), QStringLiteral("TestBuilder"), broken},
                         BuilderEntry{QStringLiteral("3DLine"), QStringLiteral("Line3D"), line3d},
                         BuilderEntry{QStringLiteral("Event"), QStringLiteral("EventChart"), {}}});
}

// RoleData is an ordered list of role and columns. X is placed at index 0 and Y at index 1, and
// the tests below rely on this when they rename or replace roles[1].
RoleData xy(const std::vector<double> &x, const std::vector<double> &y)
{
    RoleData out;
    out.emplace_back(QStringLiteral("X"), std::vector<VlmSeriers>{VlmSeriers(frame::ColumnInput{x})});
    out.emplace_back(QStringLiteral("Y"), std::vector<VlmSeriers>{VlmSeriers(frame::ColumnInput{y})});
    return out;
}

TEST(FigureEntrance, DrawsTitlesAndNumbersTheWindowWithTheRequestedType)
{
    const BuilderTable table = testTable();
    const Record info{{"rootitem", "Folder1"}, {"childitem", "Figure"}, {"itemname", "Book1"}};
    Visual2D first(info, QStringLiteral("LineChart1ax"), QStringLiteral("default"), table);
    ASSERT_TRUE(first.figobj());
    // The requested type replaces the builder's own before it draws.
    EXPECT_EQ(first.figobj()->tag.value("figtype").asString(), "LineChart1ax");
    EXPECT_EQ(first.figobj()->info, info);
    EXPECT_FALSE(first.figobj()->isVisible());
    // Data first, then draw(): the entrance draws what was loaded last, and its result holds
    // either the window or the message.
    first.loaddata(xy({0, 1, 2}, {3, 4, 5}));
    const DrawResult a = first.draw();
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    QPointer<vlmfig::FigureDocument> wa = a.window;
    EXPECT_EQ(static_cast<TestBuilder *>(a.window)->seenFigtype, "LineChart1ax");
    EXPECT_FALSE(a.window->isVisible());
    // The finished window is handed over hidden and without a parent, so showing it and destroying
    // it is left to the caller.
    EXPECT_EQ(a.window->parentWidget(), nullptr);
    // The number is read, not assumed to be 1, because other figure windows of the program may
    // already have taken some. The rest of the test compares with it: the second window gets n +
    // 1.
    const int n = figureNumber(a.window);
    EXPECT_EQ(a.window->windowTitle(), QStringLiteral("Test%1").arg(n));

    Visual2D second(info, QStringLiteral("LineChart1ax"), QStringLiteral("ggplot"), table);
    second.loaddata(xy({0, 1}, {1, 0}));
    const DrawResult b = second.draw();
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.window->windowTitle(), QStringLiteral("Test%1").arg(n + 1));
    // Closing the highest one frees its number for the next figure.
    QPointer<vlmfig::FigureDocument> wb = b.window;
    // Skips the question a figure window asks on closing, which would otherwise wait for an
    // answer.
    b.window->closewithoutconfirm = true;
    b.window->close();
    // The window is destroyed a little later by the event loop. Its number has to be free before
    // the third figure is made, so the test waits here; the third then gets n + 1 again, not n +
    // 2.
    QTRY_VERIFY(wb.isNull());
    Visual2D third(info, QStringLiteral("LineChart1ax"), QStringLiteral("default"), table);
    third.loaddata(xy({0, 1}, {1, 0}));
    const DrawResult c = third.draw();
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.window->windowTitle(), QStringLiteral("Test%1").arg(n + 1));
    // The second window is already gone, so only the first and the third are left to close.
    for (vlmfig::FigureDocument *w : {a.window, c.window}) {
        w->closewithoutconfirm = true;
        w->close();
    }
}

TEST(FigureEntrance, AFailedDrawingLeavesNoWindowAndAnswersTheMessage)
{
    const BuilderTable table = testTable();
    // The data is given as a function, so each record is built when its case runs. nothingToPlot
    // is false unless a case sets it; it marks records whose roles are all there but which have no
    // row or no finite value to draw.
    struct Case {
        const char *what;
        const char *figtype;
        std::function<FigureData()> data;
        QString message;
        bool nothingToPlot = false;
    };
    const Case cases[] = {
        {"no data", "LineChart1ax", [] { return FigureData{}; }, noXYText()},
        // A role the record lacks is the builder's lookup error naming it, as its
        // drawing raises it; the entrance adds no message of its own.
        {"no X", "LineChart1ax",
         [] { return FigureData{RoleData{{QStringLiteral("Y"), {VlmSeriers(frame::ColumnInput(std::vector<double>{1}))}}}}; },
         QStringLiteral("'X'")},
        {"an empty Y list", "LineChart1ax",
         [] { return FigureData{RoleData{{QStringLiteral("X"), {VlmSeriers(frame::ColumnInput(std::vector<double>{1}))}},
                                       {QStringLiteral("Y"), {}}}}; },
         noXYText()},
        {"a cancelled dialog", "customplot", [] { return FigureData{}; }, QStringLiteral("Cancel plot")},
        // The 3-D lines and scatters name the first role they miss.
        {"a 3-D line without Z", "3DLine", [] { return FigureData{xy({0, 1}, {1, 0})}; }, QStringLiteral("'Z'")},
        {"a 3-D line without Y", "3DLine",
         [] {
             RoleData roles = xy({0, 1}, {1, 0});
             // Renames the Y role to Z, which leaves a record with X and Z. The message must then
             // name Y, the first role that is missing, and not simply the last one the builder
             // reads.
             roles[1].first = QStringLiteral("Z");
             return FigureData{roles};
         },
         QStringLiteral("'Y'")},
        {"no rows", "LineChart1ax", [] { return FigureData{xy({}, {})}; },
         QStringLiteral("The selected columns have no row to plot."), true},
        {"a Y of NaN", "LineChart1ax",
         [] {
             RoleData roles = xy({0, 1}, {});
             // The empty Y column from xy() is replaced by one of NaN that also carries a
             // description: name, role, unit and type. The message quotes the name from its first
             // entry, "current".
             roles[1].second = {VlmSeriers(frame::ColumnInput(std::vector<double>{NAN, NAN}),
                                           frame::ColumnInput(QStringList{"current", "Y", "pA", ""}))};
             return FigureData{roles};
         },
         QStringLiteral("The Y column \"current\" holds no finite value to plot."), true},
        // Float samples (a recording's) are judged as they lie, infinities as NaN.
        {"a float Y of NaN and infinities", "LineChart1ax",
         [] {
             RoleData roles = xy({0, 1, 2}, {});
             // A 32-bit column holding NaN and both infinities: none of the three counts as a
             // value to plot, so the answer is the same as for a column of NaN alone.
             roles[1].second = {VlmSeriers(frame::ColumnInput(frame::Column::float32({NAN, INFINITY, -INFINITY})),
                                           frame::ColumnInput(QStringList{"current", "Y", "pA", ""}))};
             return FigureData{roles};
         },
         QStringLiteral("The Y column \"current\" holds no finite value to plot."), true},
    };
    for (const Case &c : cases) {
        Visual2D entrance(Record{}, QString::fromLatin1(c.figtype), QStringLiteral("default"), table);
        // Taken before draw(), because a failed result returns no window. The pointer clears
        // itself when the window is destroyed, which is how the last check of the loop sees that
        // nothing was left behind.
        QPointer<vlmfig::FigureDocument> window = entrance.figobj();
        entrance.loaddata(c.data());
        const DrawResult r = entrance.draw();
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.message) << c.what;
        EXPECT_EQ(r.nothingToPlot, c.nothingToPlot) << c.what;
        EXPECT_EQ(r.window, nullptr) << c.what;
        QTRY_VERIFY(window.isNull());
    }
    // A type without its builder and one that is no key build nothing.
    EXPECT_THROW(Visual2D(Record{}, QStringLiteral("Event"), QStringLiteral("default"), table), FigureNotAvailable);
    EXPECT_THROW(Visual2D(Record{}, QStringLiteral("Nothing"), QStringLiteral("default"), table), KeyError);
}

// A column of numbers with one finite value, whatever its place and type, is drawn.
TEST(FigureEntrance, AColumnWithOneFiniteValueIsDrawn)
{
    const BuilderTable table = testTable();
    // The finite value stands last in one column and first in the other, so a check that looked at
    // one end only would refuse one of them.
    const std::vector<std::pair<const char *, frame::ColumnPtr>> columns{
        {"float, finite last", frame::Column::float32({NAN, INFINITY, 2.5f})},
        {"double, finite first", frame::Column::float64({1.0, NAN, -INFINITY})},
    };
    for (const auto &[what, column] : columns) {
        RoleData roles = xy({0, 1, 2}, {});
        roles[1].second = {VlmSeriers(frame::ColumnInput(column))};
        Visual2D entrance(Record{}, QStringLiteral("LineChart1ax"), QStringLiteral("default"), table);
        entrance.loaddata(FigureData{roles});
        const DrawResult r = entrance.draw();
        EXPECT_TRUE(r.ok) << what << ": " << r.error.toStdString();
        // A drawn window has no parent and is never shown here, so the test deletes it directly.
        // After a failed drawing the pointer is null and the delete does nothing.
        delete r.window;
    }
}

// The spectrum of a long recording is worked out under a progress dialog: the figure
// is the one a short range gives (SciPy's Welch densities of the same samples), and its
// Cancel leaves no window and no message.
TEST(FigureEntrance, ALongSpectrumIsWorkedOutUnderAProgressDialogWithCancel)
{
    // 2^22 is 4194304 samples, about 42 seconds of recording at the rate below. It has to be long
    // enough for the spectrum to be worked out under the progress dialog; with a short range the
    // test would not see one.
    const size_t n = size_t(1) << 22;
    const double fs = 1e5;
    std::vector<double> t(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        t[i] = double(i) / fs;
        // An offset of 3, a sine with a period of exactly 64 samples (100000 / 1562.5) and a small
        // ripple repeating every 7 samples. The signal is the same in every run, so the result can
        // be compared exactly.
        y[i] = 3.0 + std::sin(2 * M_PI * 1562.5 * t[i]) + 0.01 * double(i % 7);
    }
    // The reference is computed in one call from the same samples, with no dialog involved. The
    // figure must match it bit for bit, so splitting the work up must not change the arithmetic.
    const dsp::Spectrum ref = dsp::welch(std::span<const double>(y.data(), n), fs);
    const auto data = [&] {
        RoleData roles;
        roles.emplace_back(QStringLiteral("X"), std::vector<VlmSeriers>{VlmSeriers(frame::ColumnInput(t))});
        roles.emplace_back(QStringLiteral("Y"),
                           std::vector<VlmSeriers>{VlmSeriers(frame::ColumnInput(y),
                                                              frame::ColumnInput(QStringList{"Current", "Y", "pA", "float64"}))});
        return FigureData{roles};
    };
    // Looks for the dialog while the spectrum is worked out, and cancels it when asked.
    const auto watch = [](bool cancel, bool *seen) {
        // draw() does not return until the spectrum is done or cancelled, so the dialog can only
        // be observed from a timer that fires while draw() is running. This works because the
        // events are handled during the calculation.
        auto *poll = new QTimer;
        poll->setInterval(1);
        // The captures are copies, including the address of seen. The caller's variable must
        // therefore outlive the timer, which is why both blocks below delete the timer right after
        // draw().
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                // Other top-level widgets may be open, so the dialog is recognised by its type and
                // object name, and a hidden one is passed over until it is on screen.
                if (!d || d->objectName() != u"psdProgress" || !d->isVisible()) continue;
                *seen = true;
                // The first button found in the dialog is taken as its Cancel and clicked like a
                // user's click. Without cancel the dialog is only noted and the calculation goes
                // on.
                if (cancel)
                    if (auto *button = d->findChild<QPushButton *>()) button->click();
                // The timer is still in its own signal here, so it is not deleted at once but by
                // the event loop later.
                poll->deleteLater();
                return;
            }
        });
        poll->start();
        // The timer may be gone by the time draw() returns. The guarded pointer is then null and
        // the caller's delete does nothing; if the dialog never appeared, the delete ends the
        // polling.
        return QPointer<QTimer>(poll);
    };
    {
        bool seen = false;
        const QPointer<QTimer> poll = watch(false, &seen);
        Visual2D entrance(Record{}, QStringLiteral("psdplot"), QStringLiteral("default"), figattrsnew());
        entrance.loaddata(data());
        const DrawResult r = entrance.draw();
        delete poll.data();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(seen);
        auto *fig = dynamic_cast<vlmfig::Fig2DCore *>(r.window);
        ASSERT_NE(fig, nullptr);
        const auto line = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(fig->element(QStringLiteral("ax0"), QStringLiteral("line0")));
        ASSERT_TRUE(line && line->artist());
        const std::vector<double> &f = line->artist()->get_xdata();
        const std::vector<double> &p = line->artist()->get_ydata();
        // The line leaves out the first bin, the one at frequency zero, so both comparisons start
        // one entry later in the reference.
        EXPECT_EQ(f, std::vector<double>(ref.f.begin() + 1, ref.f.end()));
        EXPECT_EQ(p, std::vector<double>(ref.pxx.begin() + 1, ref.pxx.end()));
        delete r.window;
    }
    {
        bool seen = false;
        const QPointer<QTimer> poll = watch(true, &seen);
        Visual2D entrance(Record{}, QStringLiteral("psdplot"), QStringLiteral("default"), figattrsnew());
        QPointer<vlmfig::FigureDocument> window = entrance.figobj();
        entrance.loaddata(data());
        const DrawResult r = entrance.draw();
        delete poll.data();
        EXPECT_TRUE(seen);
        // A cancelled calculation is a third outcome: not ok, but without an error text, so the
        // caller has nothing to report. The "Cancel plot" error thrown by a builder, tested above,
        // does come back as a message.
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.window, nullptr);
        // The unfinished window was made by the entrance before the drawing, so after a cancel it
        // has to disappear too, again with the help of the event loop.
        QTRY_VERIFY(window.isNull());
    }
}

// Every builder that reads roles, whatever its family, answers a record that lacks one
// of them with the lookup error naming that role, through the entrance, before it asks
// anything or draws; no window is left. The roles the record holds are good columns,
// so the message can come from the missing role only.
TEST(FigureEntrance, EveryBuilderNamesTheRoleItsRecordLacks)
{
    // The table the program itself uses, not the test's small one, since the real builders are
    // under test here.
    const BuilderTable &table = figattrsnew();
    struct Case {
        const char *figtype;
        QStringList held;
        const char *missing;
    };
    // Each row lists the roles the record holds and the one role the message must name. Some rows
    // also hold optional roles such as yerr, color or size, which must not hide the missing one.
    // Pie appears twice, once without X and once without Y, and 1DHist gets a record with no role
    // at all.
    const Case cases[] = {
        // lines, stems and scatters
        {"LineChart1ax", {"Y"}, "X"},
        {"StemChart1ax", {"X"}, "Y"},
        {"LineYoffset", {"Y"}, "X"},
        {"LineshadeError1ax", {"Y", "yerr"}, "X"},
        {"Linetwinxy", {"X", "yerr"}, "Y"},
        {"LineSharedX", {"Y"}, "X"},
        {"LineWithHstg", {"X"}, "Y"},
        {"2DScattering1ax", {"X"}, "Y"},
        {"ConfidenceEllipse", {"Y"}, "X"},
        {"Scatteringkde", {"Y", "color", "size"}, "X"},
        {"Scatternlabel", {"X", "label"}, "Y"},
        {"ScatterHstg", {"Y"}, "X"},
        {"Scatterkdehist", {"X", "color"}, "Y"},
        // bars, pies, stacked areas
        {"BarPlot1ax", {"Y", "yerr"}, "X"},
        {"BarhstackChart1ax", {"X"}, "Y"},
        {"Pie", {"Y"}, "X"},
        {"Pie", {"X"}, "Y"},
        {"StackChart", {"X"}, "Y"},
        // histograms
        {"1DHist", {}, "Y"},
        {"1DHistweighted", {"Y"}, "weights"},
        {"1DHistweighted", {"weights"}, "Y"},
        {"Histfitline1ax", {"Y"}, "X"},
        {"Hist2d", {"X"}, "Y"},
        // 3-D lines and scatters
        {"3DLine", {"X", "Y"}, "Z"},
        {"3DScattering", {"Y", "Z"}, "X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.figtype) + " without " + c.missing);
        // Each held role gets one described column with the values 1 to 4, so the checks for
        // missing rows or finite values have nothing to object to and only the absent role can be
        // reported.
        RoleData roles;
        for (const QString &role : c.held)
            roles.emplace_back(role, std::vector<VlmSeriers>{VlmSeriers(
                                         frame::ColumnInput(std::vector<double>{1, 2, 3, 4}),
                                         frame::ColumnInput(QStringList{QStringLiteral("c_") + role, role, QStringLiteral("pA"), ""}))});
        Visual2D entrance(Record{}, QString::fromLatin1(c.figtype), QStringLiteral("default"), table);
        QPointer<vlmfig::FigureDocument> window = entrance.figobj();
        entrance.loaddata(FigureData{roles});
        const DrawResult r = entrance.draw();
        EXPECT_FALSE(r.ok);
        // The lookup error's text is just the role in single quotes, for example 'X', and the
        // entrance passes it on without adding words.
        EXPECT_EQ(r.error, QStringLiteral("'%1'").arg(QString::fromLatin1(c.missing)));
        EXPECT_EQ(r.window, nullptr);
        // The role has to be looked up before a builder asks its question, so no modal dialog may
        // be open at this point.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QTRY_VERIFY(window.isNull());
    }
}

} // namespace
} // namespace velmora::visualization
