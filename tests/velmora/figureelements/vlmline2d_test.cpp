// The line element: drawing and its record against matplotlib, restyling and its
// rollback, the figure file, copies through the element clipboard, removal and the
// data handed to curve fitting.
//
// Reference values (Debian's matplotlib 3.6.3), from:
//   fig, ax = plt.subplots(); l, = ax.plot([0, 1, 2], [1, 3, 2], picker=True)
//   [l.get_linewidth(), l.get_linestyle(), l.get_drawstyle(),
//    to_hex(l.get_color(), keep_alpha=True), l.get_marker(), l.get_markersize(),
//    l.get_markeredgewidth(), l.get_markeredgecolor(), l.get_markerfacecolor(),
//    l.get_fillstyle()]
//   -> 1.5 '-' 'default' '#1f77b4ff' 'None' 6.0 1.0 '#1f77b4' '#1f77b4' 'full'
#include "elementfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "core/errors.h"
#include "plot/lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

// Follows VlmLine2d through the two records it deals in: plotparm() is the record held as it was
// given, paramfetchter() the style read back from the drawn line. The LineOnAxes tests use a bare
// figure and count redraws, which shows when a change reaches the canvas and when it is refused.
// The LineInWindow tests put elements into figure windows, where addartist() may rename them, and
// take them through saving, loading, copying and deleting. The table test at the end compares axis
// limits for the line, band and stem kinds.
const std::vector<double> kX{0, 1, 2}, kY{1, 3, 2};

// The full record of an unstyled line, with the label as the one varying part. The line colour
// carries its alpha digits and the two marker colours do not, as in the reference values above;
// identical() is checked against this, so the spelling matters.
Record drawnDefault(const QString &name)
{
    return Record{{"linelabel", name},         {"linewidth", 1.5},       {"linestyle", "-"},
                  {"drawstyle", "default"},    {"linecolor", "#1f77b4ff"}, {"markerstyle", "None"},
                  {"markersize", 6.0},         {"markeredgewidth", 1.0}, {"markeredgecolor", "#1f77b4"},
                  {"markerfacecolor", "#1f77b4"}, {"fillstyle", "full"}};
}

// Members are initialised in the order written: the figure has to exist before the axes are added
// and the counter is attached to it, and it is destroyed after the counter.
struct LineOnAxes : ::testing::Test {
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot(111);
    RedrawCounter redraws{fig};
};

TEST_F(LineOnAxes, CreateDrawsTheDataLabelsTheAxesAndReadsTheStyle)
{
    // An axis label is name, slash, unit, and an empty unit leaves the bare name: "Current" with
    // "pA" gives "Current/pA", "Time" with "" gives "Time".
    VlmLine2d el("line0", makeXYData(kX, kY), ax, {"Current", "Time"}, {"pA", ""});
    el.create();
    ASSERT_NE(el.artist(), nullptr);
    EXPECT_EQ(el.artist()->get_xdata(), kX);
    EXPECT_EQ(el.artist()->get_ydata(), kY);
    EXPECT_EQ(ax->get_lines().size(), 1u);
    EXPECT_EQ(ax->get_xlabel(), "Current/pA");
    EXPECT_EQ(ax->get_ylabel(), "Time");
    ASSERT_TRUE(el.heldparm());
    EXPECT_TRUE(el.plotparm().identical(drawnDefault("line0"))) << el.plotparm().repr().toStdString();
    // Right after create() the held record and the one read from the line agree; they part once a
    // record with other spellings, such as a colour name, is applied.
    EXPECT_TRUE(el.paramfetchter().identical(el.plotparm()));
}

TEST_F(LineOnAxes, AnElementWithoutArgumentsHoldsNothing)
{
    VlmLine2d el;
    EXPECT_EQ(el.name(), "line0");
    EXPECT_EQ(el.xlabel(), "X");
    EXPECT_EQ(el.ylabel(), "Y");
    EXPECT_FALSE(el.heldparm());
    EXPECT_EQ(el.artist(), nullptr);
    EXPECT_THROW(el.plot(), ValueError);   // no axes, no data
    // Two x values against three y values: plot() has to refuse before a line is added, which the
    // empty line list below confirms.
    VlmLine2d uneven("line0", makeXYData({0, 1}, {1, 2, 3}), ax);
    EXPECT_THROW(uneven.plot(), ValueError);
    EXPECT_TRUE(ax->get_lines().empty());
}

TEST_F(LineOnAxes, ARecordIsAppliedAndKeptAsGiven)
{
    VlmLine2d el("line0", makeXYData(kX, kY), ax);
    el.create();
    Record r = el.plotparm();
    r.insert("linecolor", "red");
    r.insert("linestyle", "--");
    // An integer on purpose: the held record keeps it as given, while the drawn line reports the
    // double 3.0. In the same way "red" is held as "red" and read back as "#ff0000ff".
    r.insert("linewidth", 3);
    r.insert("markerstyle", "o");
    r.insert("linelabel", "trace A");
    r.insert("note", "kept");   // a key the line does not read
    const int before = redraws.count;
    EXPECT_TRUE(el.parmsetter(r));
    // Five changed settings cost one redraw, not one per key.
    EXPECT_EQ(redraws.count, before + 1);
    EXPECT_TRUE(el.plotparm().identical(r));
    const Record drawn = el.paramfetchter();
    EXPECT_EQ(drawn.at("linecolor"), Value("#ff0000ff"));
    EXPECT_EQ(drawn.at("linestyle"), Value("--"));
    EXPECT_EQ(drawn.at("linewidth").toDouble(), 3.0);
    EXPECT_EQ(drawn.at("markerstyle"), Value("o"));
    EXPECT_EQ(el.artist()->get_label(), "trace A");
}

TEST_F(LineOnAxes, ARecordTheLineCannotTakeLeavesItAsItWas)
{
    VlmLine2d el("line0", makeXYData(kX, kY), ax);
    el.create();
    // The line first gets a style that is not the default, so a rollback to the defaults would not
    // pass for a rollback to the last good record.
    Record styled = el.plotparm();
    styled.insert("linecolor", "green");
    ASSERT_TRUE(el.parmsetter(styled));
    const Record look = el.paramfetchter();
    struct Case {
        const char *what;
        QString key;
        Value value;   // null: the key is left out
    };
    // One case leaves a key out and the others give a key a value the line cannot take. All of
    // them start from the accepted green record, so the named key alone is the reason for the
    // refusal.
    const Case cases[] = {{"missing last key", "fillstyle", Value()},
                          {"unknown line style", "linestyle", "wavy"},
                          {"unknown draw style", "drawstyle", "zigzag"},
                          {"not a colour", "linecolor", "not-a-colour"},
                          {"not a marker colour", "markerfacecolor", "#12"},
                          {"width not a number", "linewidth", "thick"},
                          {"width beyond 1000 points", "linewidth", 1e9},
                          {"unknown fill style", "fillstyle", "striped"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record bad = styled;
        // In the "unknown line style" case this value is itself replaced by "wavy" below; in the
        // others it stays and must be undone.
        bad.insert("linestyle", ":");   // would be applied before the bad key
        if (c.value.isNull()) bad.remove(c.key);
        else bad.insert(c.key, c.value);
        velmora::test::LogCapture log;
        // Counted per case, since a refused record must not trigger a redraw even though the line
        // may have been changed and restored in between.
        const int before = redraws.count;
        EXPECT_FALSE(el.parmsetter(bad));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        // Both sides are checked: the drawn line looks as before, and the held record is still the
        // last accepted one.
        EXPECT_TRUE(el.paramfetchter().identical(look)) << el.paramfetchter().repr().toStdString();
        EXPECT_TRUE(el.plotparm().identical(styled));
        EXPECT_EQ(ax->get_lines().size(), 1u);
        EXPECT_EQ(redraws.count, before);
    }
}

TEST_F(LineOnAxes, ABadRecordWithNothingHeldIsAnError)
{
    VlmLine2d el("line0", makeXYData(kX, kY), ax);
    // plot() draws but leaves no record held, unlike create(). With nothing to fall back on,
    // parmsetter() lets the KeyError out instead of logging it and returning false.
    el.plot();
    Record bad = drawnDefault("line0");
    bad.remove("fillstyle");
    EXPECT_THROW(el.parmsetter(bad), KeyError);
    EXPECT_FALSE(el.heldparm());
}

TEST_F(LineOnAxes, FitDataAreTheElementsOwnColumns)
{
    VlmLine2d named("line0", makeXYData(kX, kY), ax, {"Time", "Current"}, {"s", "pA"});
    VlmLine2d plain("line1", makeXYData(kX, kY), ax);
    // Without names given, the columns are called "X" and "Y".
    const std::pair<VlmLine2d *, QStringList> cases[] = {{&named, {"Time", "Current"}}, {&plain, {"X", "Y"}}};
    for (const auto &[el, names] : cases) {
        SCOPED_TRACE(el->name().toStdString());
        const auto fit = el->fitobjdata();
        ASSERT_TRUE(fit);
        ASSERT_EQ(fit->size(), 2u);
        EXPECT_EQ((*fit)[0].name, names[0]);
        EXPECT_EQ((*fit)[1].name, names[1]);
        // Addresses are compared, not contents: the fit columns point at the element's own
        // vectors, so no copy is made.
        EXPECT_EQ((*fit)[0].data.get(), &el->xdata());
        EXPECT_EQ((*fit)[1].data.get(), &el->ydata());
    }
}

// Removal takes the line off without a redraw and changes nothing else of the element;
// without a drawn line (never drawn, or removed already) it fails.
TEST_F(LineOnAxes, RemovalTakesTheLineOffAndFailsWithoutOne)
{
    VlmLine2d undrawn("line9", makeXYData(kX, kY), ax);
    EXPECT_THROW(undrawn.remove(), ValueError);

    VlmLine2d el("line0", makeXYData(kX, kY), ax);
    el.create();
    // Taken before the removal so that the held record can be compared afterwards; it outlives the
    // drawn line.
    const Record held = el.plotparm();
    const int before = redraws.count;
    el.remove();
    EXPECT_TRUE(ax->get_lines().empty());
    EXPECT_EQ(redraws.count, before);
    EXPECT_EQ(el.name(), "line0");
    EXPECT_EQ(el.xdata(), kX);
    EXPECT_TRUE(el.plotparm().identical(held));
    EXPECT_THROW(el.remove(), ValueError);
}

// ---- in a figure window ------------------------------------------------------------

struct LineInWindow : ::testing::Test {
    // Runs before each test of the fixture, so the line kinds are registered before a window is
    // made and the call is repeated within one test run.
    void SetUp() override { registerlinekinds(artistobj()); }
    // Draws the element first and then hands it to the window. The name passed in is only a wish:
    // addartist() may change it when the axes already hold an element of that name, so callers
    // should ask the returned element.
    std::shared_ptr<VlmLine2d> addLine(Fig2DCore &w, const QString &axname, const QString &name,
                                       const std::vector<double> &x, const std::vector<double> &y)
    {
        plot::Axes *ax = w.setupio().axes(axname);
        auto el = std::make_shared<VlmLine2d>(name, makeXYData(x, y), ax, QStringList{"Time", "Current"},
                                              QStringList{"s", "pA"});
        el->create();
        w.addartist(ax, el);
        return el;
    }
};

TEST_F(LineInWindow, TheFigureFileGivesBackNameDataAndRecord)
{
    velmora::test::TempDir dir;
    WindowGuard a(emptyFigure("lines"));
    auto first = addLine(*a, "ax0", "line0", kX, kY);
    auto second = addLine(*a, "ax0", "line0", {5, 6, 7, 8}, {-1, 0.5, 1e-300, 2});   // renamed line1
    EXPECT_EQ(second->name(), "line1");
    Record r = second->plotparm();
    r.insert("linecolor", "purple");
    r.insert("markerstyle", "s");
    // A list under a key the line does not read: the file has to carry it back unchanged along
    // with the style.
    r.insert("extra", List{1, "two"});
    ASSERT_TRUE(second->parmsetter(r));

    const auto empty = addLine(*a, "ax0", "line2", {}, {});   // an empty selection's series

    WindowGuard b(roundTrip(*a, dir));
    EXPECT_EQ(b->setupio().ax_artistlist("ax0"), (QStringList{"line0", "line1", "line2"}));
    for (const auto &src : {first, second, empty}) {
        // The cast gives null when the element is absent or came back as another kind, so this
        // checks the kind as well.
        const auto back = std::dynamic_pointer_cast<VlmLine2d>(b->element("ax0", src->name()));
        ASSERT_TRUE(back) << src->name().toStdString();
        // Compared exactly, with no tolerance; 1e-300 in the second series would show a loss of
        // range or precision in the file.
        EXPECT_EQ(back->xdata(), src->xdata());
        EXPECT_EQ(back->ydata(), src->ydata());
        EXPECT_TRUE(back->plotparm().identical(src->plotparm())) << back->plotparm().repr().toStdString();
        // The held record alone would not prove that it was applied: "purple" must also be the
        // colour of the line drawn in the reopened window.
        EXPECT_TRUE(back->paramfetchter().identical(src->paramfetchter()));
        EXPECT_EQ(back->artist()->get_xdata(), src->xdata());
        // Long names and units are not stored.
        EXPECT_EQ(back->xname(), "X");
        EXPECT_EQ(back->yunits(), "");
    }
    // The axis labels come back with the axes, not from the elements.
    EXPECT_EQ(b->setupio().axes("ax0")->get_lines().size(), 3u);
}

TEST_F(LineInWindow, ADamagedElementGroupIsLeftOutAndDrawsNothing)
{
    velmora::test::TempDir dir;
    WindowGuard a(emptyFigure("damaged"));
    addLine(*a, "ax0", "line0", kX, kY);
    // A style that is no record at all reaches the file only when written by hand (a
    // record the drawing refuses keeps the element: refusedrecord_test.cpp).
    const Value bad("wide");
    const QString path = dir.file("damaged.vlmfig");
    // The returned path equals the requested one when the export succeeded.
    ASSERT_EQ(a->exportvlmfigAs(path), path);
    {
        // The inner block ends the writable handle's life before the same file is opened again for
        // reading.
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group g = hf.root().group("damaged").group("ax0").group("line0");
        // The attribute is read, changed in one key and written back, so everything else in the
        // group stays valid and "plotparm" is the only cause of the failure.
        Record info = g.attrs().readValue("artistinfo").toRecord();
        info.insert("plotparm", bad);
        g.attrs().writeJson("artistinfo", info);
    }
    const h5::File hf = h5::File::open(path);
    WindowGuard b(new Fig2DCore);
    // Loading does not stop at the damaged element: it returns a list of messages, here one that
    // names the key, and the axes still come back, without the element or a leftover line.
    const QStringList problems = b->loadfig(hf, hf.root().group("damaged"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("plotparm")) << problems[0].toStdString();
    EXPECT_TRUE(b->setupio().ax_artistlist("ax0").isEmpty());
    EXPECT_TRUE(b->setupio().axes("ax0")->get_lines().empty());
}

TEST_F(LineInWindow, ACopyIsIndependentAndOutlivesItsWindow)
{
    WindowGuard b(emptyFigure("target"));
    // Held by a bare pointer and closed by hand below, where the target window is under a guard.
    // src shares ownership of its element, so it can still be used once the source window is gone.
    auto *a = emptyFigure("source");
    auto src = addLine(*a, "ax0", "line0", kX, kY);
    TreeSelection from;
    from.rootitem = QStringLiteral("ax0");
    from.childitem = QStringLiteral("line0");
    a->copyartist(from);
    a->closewithoutconfirm = true;
    a->close();
    // Lets events posted by the close run before the paste, so the copy is taken from the
    // clipboard with the source window already closed.
    QCoreApplication::processEvents();

    addLine(*b, "ax1", "line0", {0, 1}, {0, 1});   // "line0" is taken there
    TreeSelection to;
    to.rootitem = QStringLiteral("ax1");
    b->pasteartist(to);
    // The pasted element keeps its name only if it is free; "line0" exists in ax1, so the copy
    // becomes "line1".
    const auto copy = std::dynamic_pointer_cast<VlmLine2d>(b->element("ax1", "line1"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->xdata(), kX);
    EXPECT_EQ(copy->ydata(), kY);
    EXPECT_EQ(copy->artist()->get_ydata(), kY);
    // The clipboard copy carries the long names, which the figure file does not.
    EXPECT_EQ(copy->xname(), "Time");

    // Restyling the copy leaves a second paste of the same source untouched.
    Record r = copy->plotparm();
    r.insert("linecolor", "black");
    ASSERT_TRUE(copy->parmsetter(r));
    // Copied straight onto the axes and never passed to addartist(), so the window does not know
    // it and it keeps the name "line0".
    auto again = std::dynamic_pointer_cast<VlmLine2d>(src->copy(b->setupio().axes("ax0")));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name(), "line0");
    EXPECT_EQ(again->plotparm().at("linecolor"), src->plotparm().at("linecolor"));
    EXPECT_NE(again->plotparm().at("linecolor"), copy->plotparm().at("linecolor"));
    // As the window does not hold this copy, its line has to be taken off here.
    again->remove();
}

TEST_F(LineInWindow, DeletingTakesTheLineOffAndFitDataFollowTheElements)
{
    WindowGuard a(emptyFigure("fit"));
    addLine(*a, "ax0", "line0", kX, kY);
    addLine(*a, "ax1", "line0", {1, 2}, {3, 4});
    auto fit = a->getfittingdata();
    EXPECT_EQ(fit.size(), 2u);
    // Keys are the axes name, an underscore and the element name, so the two elements called
    // "line0" stay apart as "ax0_line0" and "ax1_line0".
    ASSERT_TRUE(fit.count("ax1_line0"));
    EXPECT_EQ(*fit.at("ax1_line0")[1].data, (std::vector<double>{3, 4}));
    EXPECT_EQ(fit.at("ax1_line0")[1].name, "Current");

    a->deleteartist("ax0", "line0");
    EXPECT_TRUE(a->setupio().axes("ax0")->get_lines().empty());
    // The map is a result of the moment and does not follow later changes, so it is fetched again
    // after the deletion.
    fit = a->getfittingdata();
    EXPECT_EQ(fit.size(), 1u);
    EXPECT_FALSE(fit.count("ax0_line0"));
}

// Columns with empty cells (NaN), infinities, one point, equal values, nothing, and
// values a log axis cannot show: the three line kinds are framed as matplotlib 3.6
// frames plot, fill_between and stem of the same data (reference_values.py, "limits").
// A point is left out of the limits whole when either of its coordinates is no finite
// number.
TEST(LineKindLimits, EdgeCaseDataIsFramedAsMatplotlibFramesIt)
{
    const double nan = std::nan(""), inf = INFINITY;
    // yerr is given for bands only, logy switches the y axis to log, and lim holds the expected
    // left, right, bottom and top.
    struct Case {
        const char *what, *kind;
        std::vector<double> x, y;
        std::optional<std::vector<double>> yerr;
        bool logy;
        std::array<double, 4> lim;
    };
    // Limits are the data range plus 5% on both sides. In the first case (0,1) and (2,3) remain,
    // so x runs -0.1 to 2.1 and y 0.9 to 3.1. A range of zero width is widened first: x = 1
    // becomes 0.95 to 1.05, then 0.945 to 1.055. On a log axis the 5% is of the decades, so 1 to
    // 10 ends at 10^1.05, about 11.22. Non-positive values there still count for x, hence -0.15 to
    // 3.15. Stems include their baseline at 0.
    const std::vector<Case> cases{
        {"NaN and inf in y", "line", {0, 1, 2, 3}, {1, nan, 3, inf}, {}, false, {-0.1, 2.1, 0.9, 3.1}},
        {"NaN in x", "line", {nan, 1, 2}, {1, 2, 3}, {}, false, {0.95, 2.05, 1.95, 3.05}},
        {"-inf in x", "line", {0, -inf, 2}, {4, 5, 6}, {}, false, {-0.1, 2.1, 3.9, 6.1}},
        {"one point", "line", {1}, {2}, {}, false, {0.945, 1.055, 1.89, 2.11}},
        {"equal values", "line", {0, 1, 2}, {5, 5, 5}, {}, false, {-0.1, 2.1, 4.725, 5.275}},
        {"no points", "line", {}, {}, {}, false, {-0.055, 0.055, -0.055, 0.055}},
        {"non-positive on log", "line", {0, 1, 2, 3}, {-1, 0, 1, 10}, {}, true,
         {-0.15, 3.15, 0.8912509381337456, 11.220184543019636}},
        {"NaN on log", "line", {0, 1, 2}, {nan, 10, 100}, {}, true, {0.95, 2.05, 8.912509381337454, 112.2018454301963}},
        {"band, NaN in y", "band", {0, 1, 2, 3}, {1, 2, nan, 4}, std::vector<double>{.5, .5, .5, .5}, false,
         {-0.15, 3.15, 0.3, 4.7}},
        {"band, NaN in x", "band", {nan, 1, 2, 3}, {9, 2, 3, 4}, std::vector<double>{.5, .5, .5, .5}, false,
         {0.9, 3.1, 1.35, 4.65}},
        {"stem, NaN in y", "stem", {0, 1, 2}, {1, nan, 3}, {}, false, {-0.1, 2.1, -0.15, 3.15}},
        {"stem, inf in y", "stem", {0, 1, 2}, {1, inf, 3}, {}, false, {-0.1, 2.1, -0.15, 3.15}},
        {"stem at an empty x", "stem", {0, nan, 2}, {1, 9, 3}, {}, false, {-0.1, 2.1, -0.15, 3.15}},
        {"stems at empty x only", "stem", {nan, nan}, {1, 2}, {}, false, {-0.055, 0.055, -0.055, 0.055}},
        {"stem on log", "stem", {0, 1, 2}, {1, 10, 100}, {}, true, {-0.1, 2.1, 0.7943282347242815, 125.89254117941675}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plot::Figure fig;
        plot::Axes *ax = fig.add_subplot(111);
        // Set before the element is created, so it is drawn on the scale it is measured on.
        if (c.logy) ax->set_yscale("log");
        // Owns the element beyond its branch, so it is still alive when the figure is rendered and
        // the limits are read.
        std::unique_ptr<VlmArtist> el;
        const QString kind = QString::fromLatin1(c.kind);
        if (kind == "line") {
            auto l = std::make_unique<VlmLine2d>("line0", makeXYData(c.x, c.y), ax);
            l->create();
            el = std::move(l);
        } else if (kind == "band") {
            auto b = std::make_unique<VlmLine2dfill>("errfill1", makeXYData(c.x, c.y, c.yerr), ax);
            b->create();
            el = std::move(b);
        } else {
            auto s = std::make_unique<VlmStem>("stem0", makeXYData(c.x, c.y), ax);
            s->create();
            el = std::move(s);
        }
        // The limits are read after a render, so they are the ones the image was drawn with.
        fig.render_image(40);
        const auto [x0, x1] = ax->get_xlim();
        const auto [y0, y1] = ax->get_ylim();
        const std::array<double, 4> got{x0, x1, y0, y1};
        // The tolerance is 1e-9 for limits up to 1 in size and grows with larger ones: about
        // 1.26e-7 for 125.89.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.lim[i], 1e-9 * std::max(1.0, std::abs(c.lim[i]))) << "limit " << i;
    }
}

} // namespace
} // namespace velmora::vlmfig::test
