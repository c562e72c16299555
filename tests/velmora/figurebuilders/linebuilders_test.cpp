// The line builders drawn from real columns: axes, element names, drawn data and the
// messages of selections they cannot draw.
#include "builderfixture.h"
#include "questionfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/lineshadeerror.h"
#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithtwinaxis.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"
#include "velmora/apps/visualization/vlmfig/ploter/stemchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"

#include "core/errors.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"
#include "plot/image.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"
#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <tuple>

namespace velmora::vlmfig::test {
namespace {

// NaN is unequal to itself, so expectations about gaps go through std::isnan and not through a
// comparison of whole vectors.
const double NaN = std::nan("");

// A column in the X role. The defaults give the axis label "Time/s" that several tests expect.
VlmSeriers xcol(std::vector<double> v, const QString &name = "Time", const QString &unit = "s")
{
    return col(std::move(v), name, unit, "X");
}

using XY = std::vector<std::pair<double, double>>;

// The points of a line as pairs, so that one comparison covers the number of points, their order
// and both coordinates. The comparison is exact, without a tolerance.
XY lineData(const plot::Line2D *l)
{
    XY out;
    for (size_t i = 0; i < l->get_xdata().size(); ++i) out.emplace_back(l->get_xdata()[i], l->get_ydata()[i]);
    return out;
}

// The expected counterpart of lineData. It runs over x, so y must have at least as many values.
XY zipped(const std::vector<double> &x, const std::vector<double> &y)
{
    XY out;
    for (size_t i = 0; i < x.size(); ++i) out.emplace_back(x[i], y[i]);
    return out;
}

// The lines of an axes, by their label (the element name).
const plot::Line2D *line(plot::Axes *ax, const QString &label)
{
    // Returns the first match, or null when no line has the label; the tests use the result
    // directly, so a label they ask for has to be on that axes.
    for (plot::Line2D *l : ax->get_lines())
        if (l->get_label() == label) return l;
    return nullptr;
}

// The error bands of an axes in child order, found by class. Histogram bars are Rectangles and
// stems are LineCollections, so neither is counted here.
std::vector<const plot::PolyCollection *> bands(plot::Axes *ax)
{
    std::vector<const plot::PolyCollection *> out;
    for (plot::Artist *a : ax->get_children())
        if (auto *p = dynamic_cast<plot::PolyCollection *>(a)) out.push_back(p);
    return out;
}

// One visible label, major or minor, is enough for true. An axis other than "x" is read as y.
bool ticklabelsShown(plot::Axes *ax, const QString &axis)
{
    for (bool minor : {false, true})
        for (plot::Text *t : axis == u"x" ? ax->get_xticklabels(minor) : ax->get_yticklabels(minor))
            if (t->get_visible()) return true;
    return false;
}

// Expects _plot to throw a ValueError with exactly this message. Another kind of exception is not
// caught here and fails the test by itself.
template <class B>
void expectRefused(const BuilderData &data, const QString &message)
{
    Built<B> w;
    try {
        w->_plot(data);
        ADD_FAILURE() << "drew " << w->tag.value("figtype").asString().toStdString();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), message) << w->tag.value("figtype").asString().toStdString();
    }
    // The refusal has to come before the first axes is made, so that no half-built figure is left
    // in the window.
    EXPECT_EQ(w->setupio().axcount(), 0);
}

// Puts a fixed answer in place of the twin question for as long as it lives, so no modal dialog
// stops the test, and counts how often it was asked. The hook is shared by all Linetwinxy windows
// and holds a pointer to this object, so the object must stay where it is until its destructor
// puts the old hook back.
struct TwinAnswer {
    // The old hook is copied in the initializer, before the body overwrites it. An answer of
    // nullopt stands for a question closed without a choice.
    explicit TwinAnswer(std::optional<QString> answer) : old(Linetwinxy::askTwin())
    {
        Linetwinxy::askTwin() = [this, answer](QWidget *) {
            ++asked;
            return answer;
        };
    }
    ~TwinAnswer() { Linetwinxy::askTwin() = old; }
    Linetwinxy::TwinAsk old;
    int asked = 0;
};

// Bands of every axes of a window.
template <class B>
size_t allBands(Built<B> &w)
{
    size_t n = 0;
    for (const auto &[name, ax] : w->setupio().axs()) n += bands(ax).size();
    return n;
}

// Lines are counted as elements over all axes, so the same check fits one axes, one axes per line
// and a twin pair. It does not fit LineWithHstg, whose histograms are elements too: two Y columns
// would count as four.
template <class B>
void expectOneBandForTwoLines(const RoleData &d)
{
    Built<B> w;
    w->_plot(d);
    size_t lines = 0;
    for (const auto &[name, ax] : w->setupio().axs()) lines += w->setupio().ax_artistlist(name).size();
    EXPECT_EQ(lines, 2u) << w->tag.value("figtype").asString().toStdString();
    EXPECT_EQ(allBands(w), 1u) << w->tag.value("figtype").asString().toStdString();
}

// A lookup error naming the role the record lacks, before anything is drawn.
template <class B>
void expectNoKey(const BuilderData &data, const QString &key)
{
    // The counterpart of expectRefused for a role that is absent altogether: the error is a
    // KeyError and its message is just the key in single quotes, such as 'X'.
    Built<B> w;
    try {
        w->_plot(data);
        ADD_FAILURE() << "drew " << w->tag.value("figtype").asString().toStdString();
    } catch (const KeyError &e) {
        EXPECT_EQ(e.message(), "'" + key + "'") << w->tag.value("figtype").asString().toStdString();
    }
    EXPECT_EQ(w->setupio().axcount(), 0);
}

// An empty X or Y list gives the one message of this selection; a record without the
// role at all is a lookup error naming it (the figure entrance tells the user with the
// message before a builder runs).
TEST(LineBuilders, AnEmptyRoleGivesTheOneMessageAMissingOneALookupError)
{
    // Linetwinxy would otherwise open its question; the counter also shows at the end that it was
    // not reached.
    TwinAnswer twin(QStringLiteral("x"));
    const QString message = "one X and Y must be selected at least!";
    // A BuilderData that holds nothing counts as an empty selection, not as a missing role. In the
    // last record the error column does not make up for the empty X list.
    const BuilderData empty[] = {std::monostate{}, RoleData{{"X", {xcol({1, 2})}}, {"Y", {}}},
                                 RoleData{{"X", {}}, {"Y", {col({1, 2}, "y")}}, {"yerr", {col({1, 1}, "e")}}}};
    for (const BuilderData &d : empty) {
        expectRefused<LineChart>(d, message);
        expectRefused<LineshadeError>(d, message);
        expectRefused<LineSharedX>(d, message);
        expectRefused<LineWithHstg>(d, message);
        expectRefused<Linetwinxy>(d, message);
        expectRefused<LineYoffsetplot>(d, message);
        expectRefused<StemChart>(d, message);
    }
    // The cases also fix the order of the checks. With both roles absent, X is the one named. With
    // an empty X list and no Y, the lookup error for Y wins over the message for empty lists, so
    // both roles are looked up before either is tested for being empty.
    const std::pair<BuilderData, QString> missing[] = {{RoleData{}, "X"},
                                                       {RoleData{{"X", {xcol({1, 2})}}}, "Y"},
                                                       {RoleData{{"Y", {col({1, 2}, "y")}}}, "X"},
                                                       {RoleData{{"X", {}}}, "Y"}};
    for (const auto &[d, key] : missing) {
        expectNoKey<LineChart>(d, key);
        expectNoKey<LineshadeError>(d, key);
        expectNoKey<LineSharedX>(d, key);
        expectNoKey<LineWithHstg>(d, key);
        expectNoKey<Linetwinxy>(d, key);
        expectNoKey<LineYoffsetplot>(d, key);
        expectNoKey<StemChart>(d, key);
    }
    EXPECT_EQ(twin.asked, 0);   // refused before the question
}

// A column name in math text the parser cannot read labels no axis: the figure is
// refused before anything is drawn, naming the column (the window stayed blank and
// the figure saved with it could not be read back). Balanced, readable math and a
// lone dollar are names like any other.
TEST(LineBuilders, AColumnNameThatCannotLabelAnAxisIsRefusedBeforeDrawing)
{
    TwinAnswer twin(QStringLiteral("x"));
    struct Case {
        const char *what;
        VlmSeriers x, y;
        QString said;   // the start of the message; empty: drawn
    };
    // In the unit case the name "I" is readable and the unit is not: the label is made of both, so
    // the column is refused, and the message names it by its name.
    const std::vector<Case> cases{
        {"an X name", xcol({0, 1, 2}, "$x^$"), col({1, 2, 3}, "a"), "The X column \"$x^$\" cannot label an axis: "},
        {"a Y name", xcol({0, 1, 2}), col({1, 2, 3}, "$\\frac{1$"), "The Y column \"$\\frac{1$\" cannot label an axis: "},
        {"a Y unit", xcol({0, 1, 2}), col({1, 2, 3}, "I", "$\\mu$A$^$"), "The Y column \"I\" cannot label an axis: "},
        {"readable math", xcol({0, 1, 2}, "$t_0$"), col({1, 2, 3}, "I", "$\\mu$A"), ""},
        {"a lone dollar", xcol({0, 1, 2}), col({1, 2, 3}, "cost $"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RoleData d{{"X", {c.x}}, {"Y", {c.y}}};
        // A generic lambda, because each builder gives another Built type. In the blocks below
        // each window closes before the next one opens.
        auto check = [&c, &d](auto &w) {
            const std::string type = w->tag.value("figtype").asString().toStdString();
            // Covers both outcomes. A drawn figure must be a case without a message. It is then
            // rendered, and a ValueError thrown by a label at that point lands in the same catch,
            // where the empty message makes it a failure.
            try {
                w->_plot(d);
                EXPECT_TRUE(c.said.isEmpty()) << type << " drew";
                w->fig()->render_image(40);   // every label drawn
            } catch (const ValueError &e) {
                // Only the start is compared; the reason that follows the colon is left open.
                EXPECT_TRUE(!c.said.isEmpty() && e.message().startsWith(c.said)) << type << ": " << e.message().toStdString();
                EXPECT_EQ(w->setupio().axcount(), 0) << type;
            }
        };
        { Built<LineChart> w; check(w); }
        { Built<LineshadeError> w; check(w); }
        { Built<LineSharedX> w; check(w); }
        { Built<LineWithHstg> w; check(w); }
        { Built<Linetwinxy> w; check(w); }
        { Built<LineYoffsetplot> w; check(w); }
        { Built<StemChart> w; check(w); }
    }
}

// An error column of another length than its Y column, or one not made of numbers,
// only takes that line's band away: the figure is drawn.
TEST(LineBuilders, AnUnusableErrorColumnLeavesItsLineWithoutABand)
{
    TwinAnswer twin(QStringLiteral("x"));
    const std::vector<VlmSeriers> x{xcol({0, 1, 2})};
    const std::vector<VlmSeriers> y{col({1, 2, 3}, "a"), col({3, 2, 1}, "b")};
    // In both cases "ea" is usable and "eb" is not, first with 2 values against 3 and then with
    // strings, so exactly one band is expected.
    const std::vector<VlmSeriers> cases[] = {
        {col({0.1, 0.1, 0.1}, "ea"), col({0.1, 0.1}, "eb")},
        {col({0.1, 0.1, 0.1}, "ea"), VlmSeriers(QStringList{"p", "q", "r"}, QStringList{"eb", "yerr", "", "object"})},
    };
    for (const auto &yerr : cases) {
        const RoleData d{{"X", x}, {"Y", y}, {"yerr", yerr}};
        expectOneBandForTwoLines<LineshadeError>(d);
        expectOneBandForTwoLines<LineSharedX>(d);
        expectOneBandForTwoLines<Linetwinxy>(d);
        // Only the bands are counted here, since the element count takes in the histograms.
        Built<LineWithHstg> h;   // a line and a histogram per row
        h->_plot(d);
        EXPECT_EQ(allBands(h), 1u);
    }
}

TEST(LineBuilders, AYColumnWithoutAnErrorColumnIsDrawnWithoutABand)
{
    TwinAnswer twin(QStringLiteral("x"));
    // One error column for two Y columns: columns pair up by position, so "ea" goes with "a", and
    // "b" has no partner.
    const RoleData d{{"X", {xcol({0, 1, 2})}},
                     {"Y", {col({1, 2, 3}, "a"), col({3, 2, 1}, "b")}},
                     {"yerr", {col({0.1, 0.1, 0.1}, "ea")}}};
    expectOneBandForTwoLines<LineshadeError>(d);
    expectOneBandForTwoLines<LineSharedX>(d);
    expectOneBandForTwoLines<Linetwinxy>(d);
    Built<LineWithHstg> hstg;   // its histograms are no bands
    hstg->_plot(d);
    size_t banded = 0;
    // Counts the axes that have a band, so the one band belongs to one line's axes and the
    // histogram axes have none.
    for (const auto &[name, ax] : hstg->setupio().axs()) banded += bands(ax).size() > 0 ? 1 : 0;
    EXPECT_EQ(banded, 1u);
}

TEST(LineChart, OneLinePerYColumnOnOneAxes)
{
    Built<LineChart> w;
    // The tag is complete before _plot runs.
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "LineChart1ax"}, {"fitenabled", true},
                              {"figlabel", "LineChart"}}));
    EXPECT_TRUE(w->info.empty());
    // One X column serves all three lines. "G" has no unit, so its label is the bare name without
    // a slash.
    w->_plot(RoleData{{"X", {xcol({0, 1, 2})}},
                      {"Y", {col({1, 4, 9}, "I", "pA"), col({2, 3, 4}, "V", "mV"), col({0, -1, 0}, "G")}}});
    ASSERT_EQ(axesNames(*w), QStringList{"ax0"});
    // A single cell is written as a pair of equal indexes, for the row and for the column.
    EXPECT_EQ(w->setupio().gsindexing(w->setupio().axes("ax0")),
              Value(Record{{"row", List{0, 0}}, {"col", List{0, 0}}}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"line0", "line1", "line2"}));
    plot::Axes *ax = w->setupio().axes("ax0");
    EXPECT_EQ(lineData(line(ax, "line0")), zipped({0, 1, 2}, {1, 4, 9}));
    EXPECT_EQ(lineData(line(ax, "line2")), zipped({0, 1, 2}, {0, -1, 0}));
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    EXPECT_EQ(ax->get_ylabel(), "G");   // the last line's
    // _plot also has to fill the saved parameters of the axes and of the figure.
    EXPECT_FALSE(w->setupio().axesparm("ax0").isNull());
    EXPECT_FALSE(w->setupio().figureparam().empty());

    Built<LineChart> back;
    // Writes the figure to a file and loads it into back, which was not drawn itself, so what is
    // compared below comes from the file.
    reopen(*w, back);
    plot::Axes *bax = back->setupio().axes("ax0");
    EXPECT_EQ(lineData(line(bax, "line1")), lineData(line(ax, "line1")));
    EXPECT_EQ(bax->get_ylabel(), "G");

    Built<LineChart> pairs;   // X1 with Y1, X2 with Y2; a third X is not drawn
    pairs->_plot(RoleData{{"X", {xcol({0, 1}), xcol({5, 6}), xcol({8, 9})}}, {"Y", {col({1, 2}, "a"), col({3, 4}, "b")}}});
    plot::Axes *pax = pairs->setupio().axes("ax0");
    EXPECT_EQ(pairs->setupio().ax_artistlist("ax0"), (QStringList{"line0", "line1"}));
    EXPECT_EQ(lineData(line(pax, "line1")), zipped({5, 6}, {3, 4}));
}

TEST(LineshadeError, BandsWhereErrorColumnsAreGiven)
{
    // matplotlib's fill_between(x, y - e, y + e) (reference.py)
    const XY band{{0, 1.5}, {0, 0.5}, {1, 2}, {2, 1.75}, {2, 2.25}, {2, 2.25}, {1, 4}, {0, 1.5}, {0, 1.5}};
    Built<LineshadeError> w;
    EXPECT_EQ(w->tag.value("figlabel"), Value("Linefillerr"));
    // For "a" the lower edge is 0.5, 2, 1.75 and the upper edge is 1.5, 4, 2.25. The expected
    // outline starts at the first upper point, follows the lower edge to the right and comes back
    // along the upper one. The third error column has no Y column and must not add a band.
    w->_plot(RoleData{{"X", {xcol({0, 1, 2})}},
                      {"Y", {col({1, 3, 2}, "a"), col({2, 2, 2}, "b")}},
                      {"yerr", {col({0.5, 1, 0.25}, "ea"), col({0.1, 0.1, 0.1}, "eb"), col({9, 9, 9}, "surplus")}}});
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"errfill0", "errfill1"}));
    plot::Axes *ax = w->setupio().axes("ax0");
    // The one X column reaches every line whole.
    EXPECT_EQ(lineData(line(ax, "errfill0")), zipped({0, 1, 2}, {1, 3, 2}));
    EXPECT_EQ(lineData(line(ax, "errfill1")), zipped({0, 1, 2}, {2, 2, 2}));
    const auto b = bands(ax);
    ASSERT_EQ(b.size(), 2u);
    XY got;
    // Without a gap in the data the band is a single path, so its first path holds the whole
    // outline.
    for (const plot::Point &p : b[0]->get_paths().at(0).vertices()) got.emplace_back(p.x, p.y);
    // Checked before the loop, which indexes got by the positions of band.
    ASSERT_EQ(got.size(), band.size());
    for (size_t i = 0; i < band.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].first, band[i].first) << i;
        EXPECT_DOUBLE_EQ(got[i].second, band[i].second) << i;
    }

    Built<LineshadeError> plain;   // no error role: plain lines
    plain->_plot(RoleData{{"X", {xcol({0, 1, 2})}}, {"Y", {col({1, 3, 2}, "a")}}});
    EXPECT_EQ(plain->setupio().ax_artistlist("ax0"), QStringList{"errfill0"});
    EXPECT_TRUE(bands(plain->setupio().axes("ax0")).empty());
}

TEST(LineSharedX, OneAxesPerYColumnOnTheBottomAxesXAxis)
{
    RoleData d{{"X", {xcol({0, 1, 2})}}, {"Y", {col({1, 2, 3}, "a"), col({2, 3, 4}, "b"), col({3, 4, 5}, "c")}}};
    Built<LineSharedX> w;
    w->_plot(d);
    // Y columns fill the grid from the bottom up: the first one, errfill0, is on ax2 in row 2, and
    // the last, errfill2, on ax0 in row 0.
    EXPECT_EQ(axesNames(*w), (QStringList{"ax2", "ax1", "ax0"}));   // registered bottom first
    const QStringList expected[] = {{"errfill0"}, {"errfill1"}, {"errfill2"}};
    plot::Axes *bottom = w->setupio().axes("ax2");
    // k counts Y columns and 2 - k is the row, so k = 0 is the bottom axes, the only one that
    // shows its x tick labels.
    for (int k = 0; k < 3; ++k) {
        const QString name = QStringLiteral("ax%1").arg(2 - k);
        plot::Axes *ax = w->setupio().axes(name);
        EXPECT_EQ(w->setupio().ax_artistlist(name), expected[k]);
        EXPECT_EQ(w->setupio().gsindexing(ax), Value(Record{{"row", List{2 - k, 2 - k}}, {"col", List{0, 0}}}));
        EXPECT_EQ(ticklabelsShown(ax, "x"), k == 0) << name.toStdString();
        EXPECT_EQ(ax->get_xlabel(), "Time/s");   // only the tick labels are hidden
        const Record parm = w->setupio().axesparm(name).toRecord();
        EXPECT_TRUE(parm.contains("xaxisparm")) << name.toStdString();   // its label reads back
        if (k > 0) {
            // The upper axes point straight at the bottom one and not at their neighbour. The
            // bottom axes is the one shared, so it is left out.
            EXPECT_EQ(ax->shared_x(), bottom);
        }
    }
    // No space between the rows, so the axes stand directly on each other over the one row of tick
    // labels.
    EXPECT_EQ(w->fig()->subplotpars().hspace, 0.0);
    // Set on the top axes and read on the bottom one: the sharing also carries a change back to
    // the axes that is shared.
    w->setupio().axes("ax0")->set_xlim(10, 20);   // one x range for all
    EXPECT_EQ(bottom->get_xlim(), (std::pair<double, double>{10, 20}));
}

TEST(LineWithHstg, EachLineWithTheHistogramOfItsValuesBeside)
{
    Built<LineWithHstg> w;
    EXPECT_EQ(w->tag.value("figlabel"), Value("LineSharedX"));
    w->_plot(RoleData{{"X", {xcol({0, 1, 2})}}, {"Y", {col({1, 3, 2}, "a", "pA"), col({5, 5, 6}, "b")}}});
    // The names give row and then column. The first Y column is in the bottom row, with its line
    // in ax10 and its histogram in ax11.
    EXPECT_EQ(axesNames(*w), (QStringList{"ax10", "ax11", "ax00", "ax01"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax10"), QStringList{"line0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax11"), QStringList{"histmesh0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax01"), QStringList{"histmesh1"});
    EXPECT_EQ(w->setupio().gsindexing(w->setupio().axes("ax01")), Value(Record{{"row", List{0, 0}}, {"col", List{1, 1}}}));
    // The line column is two and a half times as wide as the histogram column.
    EXPECT_EQ(w->setupio().gridspecs()->get_width_ratios(), (std::vector<double>{5, 2}));
    plot::Axes *lineax = w->setupio().axes("ax10"), *histax = w->setupio().axes("ax11");
    // With a common y axis each bar lies level with the values it counts, which is why the
    // histogram's own y tick labels can be hidden.
    EXPECT_EQ(histax->shared_y(), lineax);
    EXPECT_FALSE(ticklabelsShown(histax, "y"));
    EXPECT_TRUE(w->setupio().axesparm("ax11").toRecord().contains("yaxisparm"));
    // np.histogram([1, 3, 2], bins="sqrt", density=True) (reference.py)
    auto hist = elementAs<VlmHistPatch>(*w, "ax11", "histmesh0");
    ASSERT_TRUE(hist);
    // Three values give the root 1.73, rounded up to 2 bins, from 1 to 3 with width 1. The first
    // holds the value 1 and the second holds 2 and 3, since the last edge belongs to the last bin.
    // As densities they are 1/3 and 2/3.
    EXPECT_EQ(hist->bins(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(hist->heights().size(), 2u);
    EXPECT_DOUBLE_EQ(hist->heights()[0], 1.0 / 3);
    EXPECT_DOUBLE_EQ(hist->heights()[1], 2.0 / 3);
    // The axes background is a Rectangle as well and has to be skipped, or there would be three
    // bars.
    std::vector<std::pair<double, double>> bars;   // horizontal: bins along y, heights along x
    for (plot::Artist *a : histax->get_children())
        if (auto *r = dynamic_cast<plot::Rectangle *>(a); r && r != histax->patch())
            bars.emplace_back(r->get_y(), r->get_width());
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_DOUBLE_EQ(bars[1].first, 2.0);
    EXPECT_DOUBLE_EQ(bars[1].second, 2.0 / 3);
    EXPECT_EQ(histax->get_ylabel(), "a/pA");

    // a copy on other axes draws the same bins and goes its own way
    Built<LineWithHstg> other;
    // This window is not plotted; it only gets a grid of one cell and an empty axes to receive the
    // copy.
    other->setgrid(1, 1);
    plot::Axes *oax = other->addsubplot("ax0", 0, 1, 0, 1);
    auto copied = std::dynamic_pointer_cast<VlmHistPatch>(hist->copy(oax));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->bins(), hist->bins());
    Record parm = copied->plotparm();
    // A number of bins in place of the rule name: 4 bins have 5 edges. The original must keep its
    // 3 edges and its "sqrt", which shows that the two share no parameters.
    parm.insert("bins", 4);
    copied->setPlotparm(parm);
    EXPECT_EQ(copied->bins().size(), 5u);
    EXPECT_EQ(hist->bins().size(), 3u);
    EXPECT_EQ(hist->plotparm().value("bins"), Value("sqrt"));
}

TEST(Linetwinxy, TheSecondAxesSharesTheChosenAxis)
{
    // The letter has to match exactly: "x" and no answer share the x axis, and another answer,
    // even a capital "X", shares y.
    const struct {
        std::optional<QString> answer;
        QString letter;
    } cases[] = {{QStringLiteral("x"), "x"}, {QStringLiteral("y"), "y"}, {std::nullopt, "x"}, {QStringLiteral("X"), "y"}};
    for (const auto &c : cases) {
        // Made anew for each case, so the count starts at 0 and the former hook is back before the
        // next answer is set.
        TwinAnswer twin(c.answer);
        Built<Linetwinxy> w;
        w->_plot(RoleData{{"X", {xcol({0, 1})}}, {"Y", {col({1, 2}, "a"), col({10, 20}, "b"), col({5, 6}, "c")}}});
        EXPECT_EQ(twin.asked, 1);
        ASSERT_EQ(axesNames(*w), (QStringList{"ax0", "ax1"}));
        plot::Axes *first = w->setupio().axes("ax0"), *second = w->setupio().axes("ax1");
        // A twin is described by the name of its partner and the letter of the axis they share.
        EXPECT_EQ(w->setupio().twinedax(second), (std::optional<std::pair<QString, QString>>{{"ax0", c.letter}}));
        EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"line0"});
        // The first Y column stays on the first axes and all later ones go to the second, whose y
        // label is then that of its last line.
        EXPECT_EQ(w->setupio().ax_artistlist("ax1"), (QStringList{"line1", "line2"}));
        const Record parm = w->setupio().axesparm("ax1").toRecord();
        EXPECT_TRUE(parm.contains("yaxisparm"));
        EXPECT_TRUE(parm.contains("xaxisparm"));
        // The twin's parameters hold both of its axes but no entry for a face.
        EXPECT_FALSE(parm.contains("faceparm"));
        EXPECT_EQ(second->get_ylabel(), "c");
        EXPECT_EQ(first->get_ylabel(), "a");
    }
}

// The twin question is asked over a figure window not on screen yet: it takes the
// theme itself (it stayed light in the dark themes), and the axis picked in it is the
// answer.
TEST(Linetwinxy, TheTwinQuestionTakesTheThemeAndAnswersTheAxisPicked)
{
    inDarkAndLightThemes([](bool dark) {
        QWidget window;   // the figure window that asks, not shown
        // Made before the question is asked, because the call below only returns once the question
        // is answered. It picks the next item and keeps the title and face colour that are read
        // afterwards.
        InputQuestion question(pickNextItem);
        // No TwinAnswer is set in this test, so the question really opens.
        const std::optional<QString> picked = Linetwinxy::askTwin()(&window);
        EXPECT_EQ(picked, std::optional<QString>(QStringLiteral("y")));
        EXPECT_EQ(question.title, "Set twin x or y");
        EXPECT_EQ(question.faceIsDark(), dark) << question.face.name().toStdString();
    });
}

TEST(Linetwinxy, TheLinesOfTheSecondScaleGoOnInTheColourCycle)
{
    for (const char *letter : {"x", "y"}) {
        TwinAnswer twin(QString::fromLatin1(letter));
        Built<Linetwinxy> w;
        w->_plot(RoleData{{"X", {xcol({0, 1, 2})}},
                          {"Y", {col({1, 2, 3}, "a"), col({10, 20, 30}, "b"), col({5, 6, 7}, "c")}},
                          {"yerr", {col({0.1, 0.1, 0.1}, "ea"), col({1, 1, 1}, "eb"), col({1, 1, 1}, "ec")}}});
        plot::Axes *first = w->setupio().axes("ax0"), *second = w->setupio().axes("ax1");
        // Converted to Rgba so that colours are compared by value and not by the way they are
        // written.
        const plot::Rgba c0 = plot::to_rgba(line(first, "line0")->get_color());
        const plot::Rgba c1 = plot::to_rgba(line(second, "line1")->get_color());
        const plot::Rgba c2 = plot::to_rgba(line(second, "line2")->get_color());
        EXPECT_NE(c0, c1) << letter;
        EXPECT_NE(c0, c2) << letter;
        EXPECT_NE(c1, c2) << letter;
        // Each band has the colour of its line.
        ASSERT_EQ(bands(second).size(), 2u);
        // line0 has its band on the first axes, so band 0 of the second axes belongs to line1 and
        // band 1 to line2.
        for (size_t k = 0; k < 2; ++k) {
            // The cast is needed because get_facecolors cannot be called on the const pointer that
            // bands returns.
            const plot::Rgba band = const_cast<plot::PolyCollection *>(bands(second)[k])->get_facecolors().at(0);
            const plot::Rgba of = k == 0 ? c1 : c2;
            // Red, green and blue must agree with the line; the alpha value is left out of the
            // comparison.
            EXPECT_EQ(std::tuple(band.r, band.g, band.b), std::tuple(of.r, of.g, of.b)) << letter << " band " << k;
        }

        // A twin the user adds later goes on from the lines already on its partner.
        const auto [ok, added] = w->setupio().add_twinax("ax0", letter);
        ASSERT_TRUE(ok);
        plot::Axes *third = w->setupio().axes(added);
        // Plotted directly on the axes, without a colour and without the builder, so the colour
        // comes from the state of the axes' own cycle.
        const plot::Rgba c3 = plot::to_rgba(third->plot(std::vector<double>{0, 1}, std::vector<double>{0, 1})->get_color());
        EXPECT_NE(c3, c0) << letter;
    }
}

TEST(LineYoffsetplot, ColumnsScaledAndStackedByTwiceTheRange)
{
    Built<LineYoffsetplot> w;
    EXPECT_EQ(w->tag.value("fitenabled"), Value(false));
    w->_plot(RoleData{{"X", {xcol({0, 1, 2})}}, {"Y", {col({0, 5, 10}, "first"), col({100, 300, 200}, "second")}}});
    plot::Axes *ax = w->setupio().axes("ax0");
    // (v - min) / (max - min) + 2k (reference.py)
    EXPECT_EQ(lineData(line(ax, "line0")), zipped({0, 1, 2}, {0, 0.5, 1}));
    // For "second" the minimum is 100 and the range 200, which gives 0, 1, 0.5 and, raised by 2,
    // the values 2, 3, 2.5. Each column is 1 high at most, so a gap of 1 stays between neighbours.
    EXPECT_EQ(lineData(line(ax, "line1")), zipped({0, 1, 2}, {2, 3, 2.5}));
    // The ticks lie halfway up the columns, at 0.5 for the band 0 to 1 and at 2.5 for 2 to 3, and
    // carry the column names in place of numbers.
    EXPECT_EQ(ax->get_yticks(), (std::vector<double>{0.5, 2.5}));
    QStringList labels;
    for (plot::Text *t : ax->get_yticklabels()) labels << t->get_text();
    EXPECT_EQ(labels, (QStringList{"first", "second"}));

    Built<LineYoffsetplot> odd;   // a constant column lies flat, a missing value stays a gap
    odd->_plot(RoleData{{"X", {xcol({0, 1, 2})}}, {"Y", {col({4, 4, 4}, "flat"), col({1, NaN, 3}, "gap")}}});
    // "flat" has a range of 0, which cannot be divided by, so its values are expected at the base
    // of its band.
    plot::Axes *oax = odd->setupio().axes("ax0");
    EXPECT_EQ(line(oax, "line0")->get_ydata(), (std::vector<double>{0, 0, 0}));
    // Minimum and maximum leave the NaN out: 1 and 3 become 0 and 1, raised to 2 and 3. The values
    // are checked one by one because the NaN would make a comparison of whole vectors fail.
    const std::vector<double> gap = line(oax, "line1")->get_ydata();
    EXPECT_EQ(gap[0], 2);
    EXPECT_TRUE(std::isnan(gap[1]));
    EXPECT_EQ(gap[2], 3);
    // A flat column has its tick on the line itself, at 0.
    EXPECT_EQ(oax->get_yticks(), (std::vector<double>{0, 2.5}));

    Built<LineYoffsetplot> back;
    reopen(*w, back);
    EXPECT_EQ(lineData(line(back->setupio().axes("ax0"), "line1")), zipped({0, 1, 2}, {2, 3, 2.5}));

    // A column of NaN alone has neither minimum nor maximum, so it is refused with its name and no
    // axes is made.
    expectRefused<LineYoffsetplot>(RoleData{{"X", {xcol({0, 1})}}, {"Y", {col({NaN, NaN}, "none")}}},
                                   "The Y column \"none\" has no values to draw.");
}

TEST(StemChart, OneStemElementPerPairInTheColourCycle)
{
    Built<StemChart> w;
    RoleData d{{"X", {xcol({1, 2, 3})}}, {"Y", {col({3, 1, 2}, "a"), col({-1, 0, 1}, "b")}}};
    w->_plot(d);
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), (QStringList{"stem0", "stem1"}));
    plot::Axes *ax = w->setupio().axes("ax0");
    // Each stem element draws its stems as one LineCollection, with one segment per point, so the
    // outer index is the Y column and the inner one the point.
    std::vector<std::vector<std::vector<plot::Point>>> stems;
    for (plot::Artist *a : ax->get_children())
        if (auto *lc = dynamic_cast<plot::LineCollection *>(a)) stems.push_back(lc->get_segments());
    ASSERT_EQ(stems.size(), 2u);
    ASSERT_EQ(stems[1].size(), 3u);
    EXPECT_EQ(stems[1][0].at(0).x, 1);   // the stem of (1, -1) runs from the base 0 to -1
    EXPECT_EQ(stems[1][0].at(0).y, 0);
    EXPECT_EQ(stems[1][0].at(1).y, -1);
    EXPECT_EQ(stems[1][2].at(1).y, 1);
}

TEST(StemChart, StemsBeyondTheTenthColourTakeTheCycleAgain)
{
    // Twelve Y columns: stems 10 and 11 in the cycle's first and second colours (a
    // format string names one digit only: "C10-" ended the figure).
    Built<StemChart> w;
    std::vector<VlmSeriers> ys;
    // Column j holds j and j + 1, two points being enough for a stem element.
    for (int j = 0; j < 12; ++j) ys.push_back(col({double(j), j + 1.0}, QStringLiteral("y%1").arg(j)));
    ASSERT_NO_THROW(w->_plot(RoleData{{"X", {xcol({0, 1})}}, {"Y", ys}}));
    plot::Axes *ax = w->setupio().axes("ax0");
    ASSERT_EQ(w->setupio().ax_artistlist("ax0").size(), 12);
    std::vector<plot::Rgba> colours;
    for (plot::Artist *a : ax->get_children())
        if (auto *lc = dynamic_cast<plot::LineCollection *>(a)) colours.push_back(lc->get_color());
    ASSERT_EQ(colours.size(), 12u);
    const QStringList cycle = ax->rc().color_cycle();
    // The expected colour wraps round with the length of the cycle; with ten colours, stem 10
    // takes entry 0 and stem 11 entry 1.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(colours[i], plot::to_rgba(cycle[int(i % size_t(cycle.size()))])) << i;
}

TEST(TimeFreqChart, MapUnderItsTraceOnOneTimeAxis)
{
    Built<TimeFreqChart> w;
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "TimeFreq"}, {"fitenabled", false},
                              {"figlabel", "TimeFreq"}}));
    // The trace has 4 samples and the map 3 columns; the two need not match, since the samples are
    // placed by fs and the map by its extent. At 10 samples per second the times are 0, 0.1, 0.2
    // and 0.3.
    TimeFreqData d;
    d.ampls = {{1, 2, 3}, {4, 5, 6}};
    d.extent = {0, 0.3, 10, 100};
    d.y = {0.5, -0.5, 1, 0};
    d.fs = 10;
    w->_plot(d);
    ASSERT_EQ(axesNames(*w), (QStringList{"ax0", "ax1"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"line0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"image1"});
    plot::Axes *upper = w->setupio().axes("ax0"), *lower = w->setupio().axes("ax1");
    // The trace above gets one part of the height and the map three.
    EXPECT_EQ(w->setupio().gridspecs()->get_height_ratios(), (std::vector<double>{1, 3}));
    EXPECT_EQ(lineData(line(upper, "line0")), zipped({0, 0.1, 0.2, 0.3}, {0.5, -0.5, 1, 0}));
    // The map owns the time axis and the trace shares it, so the trace can go without tick labels
    // of its own.
    EXPECT_EQ(upper->shared_x(), lower);
    EXPECT_FALSE(ticklabelsShown(upper, "x"));
    EXPECT_EQ(upper->get_xlabel(), "time/s");
    EXPECT_EQ(upper->get_ylabel(), "signal (a.u.)");
    EXPECT_EQ(lower->get_xlabel(), "time (s)");
    EXPECT_EQ(lower->get_ylabel(), "frequency (Hz)");
    EXPECT_TRUE(w->setupio().axesparm("ax0").toRecord().contains("xaxisparm"));
    auto image = elementAs<VlmImshow>(*w, "ax1", "image1");
    ASSERT_TRUE(image && image->image());
    EXPECT_EQ(image->image()->get_extent(), (std::vector<double>{0, 0.3, 10, 100}));
    // Row 1, column 2 of the input is 6, so the rows are neither flipped nor transposed on the way
    // to the image.
    EXPECT_EQ(image->image()->get_data()(1, 2), 6);

    Built<TimeFreqChart> back;
    reopen(*w, back);
    auto again = elementAs<VlmImshow>(*back, "ax1", "image1");
    ASSERT_TRUE(again && again->image());
    // The map values and the extent have to come back from the file together, since the extent is
    // what gives the values their times and frequencies.
    EXPECT_EQ(again->zdata(), image->zdata());
    EXPECT_EQ(again->image()->get_extent(), (std::vector<double>{0, 0.3, 10, 100}));
    EXPECT_EQ(lineData(line(back->setupio().axes("ax0"), "line0")), lineData(line(upper, "line0")));
    EXPECT_EQ(back->setupio().gridspecs()->get_height_ratios(), (std::vector<double>{1, 3}));

    Built<TimeFreqChart> empty;   // no samples: an empty trace over the map
    d.y.clear();
    empty->_plot(d);
    EXPECT_TRUE(line(empty->setupio().axes("ax0"), "line0")->get_xdata().empty());
    EXPECT_EQ(empty->setupio().ax_artistlist("ax1"), QStringList{"image1"});

    // Sample times are found by dividing by fs, so zero, negative and NaN rates are refused. NaN
    // is a case of its own because it fails every ordered comparison. The samples were cleared
    // above, so the rate is checked even when there is no trace to place.
    for (double fs : {0.0, -5.0, NaN}) {
        Built<TimeFreqChart> z;
        d.fs = fs;
        EXPECT_THROW(z->_plot(d), ValueError);
        EXPECT_EQ(z->setupio().axcount(), 0);
    }
}

TEST(TimeFreqChart, AMapHandedOverDrawsAsTheSameMapGiven)
{
    TimeFreqData d;
    // A map of 3 by 3 with 5 samples, whose last time, 0.4, lies beyond the map's end at 0.3, so
    // the limits compared below depend on both parts.
    d.ampls = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    d.extent = {0, 0.3, 10, 100};
    d.y = {0.5, -0.5, 1, 0, 2};
    d.fs = 10;
    // The pass without samples has to come second, because it clears d itself and d is not filled
    // again.
    for (const bool noSamples : {false, true}) {
        SCOPED_TRACE(noSamples);
        if (noSamples) d.y.clear();
        Built<TimeFreqChart> given, handed;
        given->_plot(d);
        // plotMap gets a copy to take over, so that d is still whole for the next pass and for the
        // rates tried at the end.
        TimeFreqData moved = d;
        handed->plotMap(std::move(moved));
        ASSERT_EQ(axesNames(*handed), axesNames(*given));
        EXPECT_EQ(handed->setupio().ax_artistlist("ax0"), given->setupio().ax_artistlist("ax0"));
        EXPECT_EQ(handed->setupio().ax_artistlist("ax1"), given->setupio().ax_artistlist("ax1"));
        EXPECT_EQ(lineData(line(handed->setupio().axes("ax0"), "line0")), lineData(line(given->setupio().axes("ax0"), "line0")));
        auto a = elementAs<VlmImshow>(*given, "ax1", "image1"), b = elementAs<VlmImshow>(*handed, "ax1", "image1");
        ASSERT_TRUE(a && b && a->image() && b->image());
        EXPECT_EQ(b->zdata(), a->zdata());
        EXPECT_EQ(b->image()->get_extent(), a->image()->get_extent());
        // Compares the data held by the image as well as the element's own values, which are
        // checked just above.
        EXPECT_EQ(b->image()->get_data().data, a->image()->get_data().data);
        for (const char *ax : {"ax0", "ax1"}) {
            EXPECT_EQ(handed->setupio().axes(ax)->get_xlim(), given->setupio().axes(ax)->get_xlim()) << ax;
            EXPECT_EQ(handed->setupio().axes(ax)->get_ylim(), given->setupio().axes(ax)->get_ylim()) << ax;
            EXPECT_EQ(handed->setupio().axes(ax)->get_xlabel(), given->setupio().axes(ax)->get_xlabel()) << ax;
        }
        // The saved parameters must agree too, so that a figure file does not depend on which of
        // the two ways drew the map.
        EXPECT_EQ(handed->setupio().axesparm("ax1"), given->setupio().axesparm("ax1"));
    }
    for (double fs : {0.0, -5.0, NaN}) {
        Built<TimeFreqChart> z;
        d.fs = fs;
        EXPECT_THROW(z->plotMap(d), ValueError);
        EXPECT_EQ(z->setupio().axcount(), 0);
    }
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// What the axes draw: every line's points and every polygon's vertices, in order.
std::vector<XY> drawnData(plot::Axes *ax)
{
    // One entry per line, band or stem collection, in child order, so a missing or swapped element
    // shows up as a difference. Other children, such as texts and histogram bars, are left out.
    std::vector<XY> out;
    for (plot::Artist *a : ax->get_children()) {
        if (auto *l = dynamic_cast<plot::Line2D *>(a)) out.push_back(lineData(l));
        if (auto *p = dynamic_cast<plot::PolyCollection *>(a)) {
            XY v;
            for (const plot::Path &path : p->get_paths())
                for (const plot::Point &q : path.vertices()) v.emplace_back(q.x, q.y);
            out.push_back(v);
        }
        if (auto *lc = dynamic_cast<plot::LineCollection *>(a)) {
            XY v;
            for (const auto &seg : lc->get_segments())
                for (const plot::Point &q : seg) v.emplace_back(q.x, q.y);
            out.push_back(v);
        }
    }
    return out;
}

// Adds the drawn result to what reopen compares: reopen checks the structure and the element
// parameters, this the points, labels and limits on screen.
template <class B>
void roundTrip(const BuilderData &data)
{
    Built<B> w;
    w->_plot(data);
    Built<B> back;
    reopen(*w, back);
    for (const auto &[name, ax] : w->setupio().axs()) {
        plot::Axes *bax = back->setupio().axes(name);
        // The numbers are compared exactly, so the file has to keep full precision. A NaN in the
        // data would make this fail even after a perfect round trip.
        EXPECT_EQ(drawnData(ax), drawnData(bax)) << w->tag.value("figtype").asString().toStdString() << " "
                                                 << name.toStdString();
        EXPECT_EQ(ax->get_xlabel(), bax->get_xlabel()) << name.toStdString();
        EXPECT_EQ(ax->get_ylabel(), bax->get_ylabel()) << name.toStdString();
        EXPECT_EQ(ax->get_xlim(), bax->get_xlim()) << name.toStdString();
        EXPECT_EQ(ax->get_ylim(), bax->get_ylim()) << name.toStdString();
    }
}

TEST(TimeFreqChart, TheLabelsOfAFastRecordingsMapShowWholeInTheWindow)
{
    // A superlet map of a 500 kHz recording: frequencies to 250 kHz, six-digit labels.
    Built<TimeFreqChart> w;
    TimeFreqData d;
    d.ampls.assign(40, std::vector<double>(120, 1.0));
    // 120 samples at 500000 per second last 0.00024 s, so the trace and the map cover the same
    // time.
    d.extent = {0, 0.00024, 1000, 250000};
    d.y.assign(120, 100.0);
    d.fs = 500000;
    w->_plot(d);
    // A smaller window than the fixture's 800 by 600 leaves less room for the labels beside the
    // long tick numbers.
    w->resize(640, 480);
    w->show();
    QApplication::processEvents();
    // The canvas is repainted at the window's size before anything is measured, so that the boxes
    // belong to the figure as shown.
    w->canvas()->repaint();
    QApplication::processEvents();
    plot::Figure *fig = w->fig();
    // Rendered before the boxes are read, because the place of an axis label depends on the tick
    // labels laid out while drawing.
    fig->render_image();
    const plot::Bbox page = fig->bbox();
    for (const auto &[name, ax] : w->setupio().axs()) {
        SCOPED_TRACE(name.toStdString());
        for (plot::Text *label : {ax->yaxis->get_label(), ax->xaxis->get_label()}) {
            // An empty or hidden label has no text that could be cut off.
            if (label->get_text().isEmpty() || !label->get_visible()) continue;
            const plot::Bbox b = label->window_extent(fig->get_dpi());
            // The box must lie inside the page on all four sides; the message names the label that
            // sticks out.
            EXPECT_GE(b.xmin(), page.xmin()) << label->get_text().toStdString();
            EXPECT_GE(b.ymin(), page.ymin()) << label->get_text().toStdString();
            EXPECT_LE(b.xmax(), page.xmax()) << label->get_text().toStdString();
            EXPECT_LE(b.ymax(), page.ymax()) << label->get_text().toStdString();
        }
    }
}

TEST(LineBuilders, EveryFigureReadsBackFromItsFile)
{
    // The twin shares y here, so this covers the reading back of a y twin.
    TwinAnswer twin(QStringLiteral("y"));
    // Both Y columns have an error column, so bands are written and read as well. LineChart,
    // LineYoffsetplot and TimeFreqChart are not in the list below because their own tests reopen
    // them.
    const RoleData d{{"X", {xcol({0, 1, 2, 3})}},
                     {"Y", {col({1, 3, 2, 4}, "a", "pA"), col({2, 2, 1, 0}, "b")}},
                     {"yerr", {col({0.5, 1, 0.25, 0.1}, "ea"), col({0.1, 0.2, 0.3, 0.4}, "eb")}}};
    roundTrip<LineshadeError>(d);
    roundTrip<LineSharedX>(d);
    roundTrip<LineWithHstg>(d);
    roundTrip<Linetwinxy>(d);
    roundTrip<StemChart>(d);
}

} // namespace
} // namespace velmora::vlmfig::test
