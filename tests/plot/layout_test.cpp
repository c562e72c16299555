// Figure layout: grid positions with ratios, spans and nested grids, subplot
// parameters, tight layout, legend placement and tight output boxes, against
// matplotlib 3.6 (tests/plot/plot_reference.py, section "layout").
#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/collections.h"
#include "plot/image.h"
#include "plot/colorbar.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/legend.h"
#include "plot/lines.h"
#include "plot/text.h"

#include "core/errors.h"

#include <QImage>

#include <array>
#include <functional>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::plot;

namespace {

::testing::AssertionResult nearBox(const Bbox &b, std::initializer_list<double> e, double tol)
{
    // The edges run x0, y0, x1, y1, so the expected list has to follow that order. It may hold at
    // most four values, since i indexes v with no bound of its own; a shorter list checks just the
    // leading edges.
    const double v[4] = {b.x0, b.y0, b.x1, b.y1};
    int i = 0;
    for (double x : e) {
        // The first edge outside the tolerance ends the check, and the message carries the whole
        // box, so a shifted box can be told from one of the wrong size.
        if (std::abs(v[i] - x) > tol)
            return ::testing::AssertionFailure() << "edge " << i << ": got " << v[i] << ", expected " << x << " (box "
                                                 << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << ")";
        ++i;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(GridLayout, RatiosSpansNestedGridsAndAdjust)
{
    Figure fig;
    // The gap is a share of the mean cell width, and the ratios divide what is left. Across 0.125
    // to 0.9 the mean cell is 0.775 / (3 + 2 * 0.3) = 0.215278 and a gap is 0.064583. The columns
    // then take 1, 2 and 1 quarters of 0.645833, which makes 0.161458, 0.322917 and 0.161458.
    auto gs = fig.add_gridspec(2, 3, {{"width_ratios", List{1, 2, 1}}, {"height_ratios", List{2, 1}}, {"wspace", 0.3}});
    // Spans are given as first row, end row, first column, end column, with the ends left out.
    // This one is row 0 with columns 0 and 1, so its right edge is 0.125 + 0.161458 + 0.064583 +
    // 0.322917 = 0.673958: the gap between spanned columns belongs to the span.
    Axes *a = fig.add_subplot(gs->span(0, 1, 0, 2));
    Axes *b = fig.add_subplot((*gs)(1, 2));
    Axes *c = fig.add_subplot(gs->span(0, 2, 2, 3));
    EXPECT_TRUE(nearBox(a->get_position(), {0.125, 0.413333, 0.673958, 0.88}, 1e-6));
    EXPECT_TRUE(nearBox(b->get_position(), {0.738542, 0.11, 0.9, 0.343333}, 1e-6));
    EXPECT_TRUE(nearBox(c->get_position(), {0.738542, 0.11, 0.9, 0.88}, 1e-6));
    // The nested grid divides the cell of its parent, here x from 0.125 to 0.286458, and does not
    // take over the parent's wspace of 0.3. With a gap of 0.2 each half is 0.161458 / 2.2 =
    // 0.073390 wide, which puts the second at 0.213068.
    auto sub = (*gs)(1, 0)->subgridspec(1, 2);
    Axes *d = fig.add_subplot((*sub)(0, 1));
    EXPECT_TRUE(nearBox(d->get_position(), {0.213068, 0.11, 0.286458, 0.343333}, 1e-6));
    // Axes already placed must follow the new margins, while the grid's own ratios and wspace stay
    // in force: the mean cell becomes 0.75 / 3.6 = 0.208333, and the right edge of a lands on
    // 0.73125.
    fig.subplots_adjust({{"left", 0.2}, {"right", 0.95}});
    EXPECT_TRUE(nearBox(a->get_position(), {0.2, 0.413333, 0.73125, 0.88}, 1e-6));

    EXPECT_EQ(gs->get_width_ratios(), (std::vector<double>{1, 2, 1}));
    gs->set_height_ratios({1, 1});
    // New ratios reach existing axes through this call, so it has to come before the position is
    // read.
    gs->update_axes();
    // Equal rows meet around the middle of 0.11 to 0.88, which is 0.495, and the upper one starts
    // half a gap higher, at 0.53. The tolerance takes that in, yet still rejects the 0.413333 of
    // the old ratios.
    EXPECT_NEAR(a->get_position().y0, (0.11 + 0.88) / 2 + 0.0, 0.05);
    // The number of ratios has to match the number of columns, here three.
    EXPECT_THROW(gs->set_width_ratios({1, 2}), ValueError);
    // Cells count from 0, so a grid of two rows ends at row 1. The span after it is empty, because
    // its end row equals its first, and that is an IndexError as well.
    EXPECT_THROW((*gs)(2, 0), IndexError);
    EXPECT_THROW(gs->span(1, 1, 0, 1), IndexError);
    EXPECT_THROW(fig.subplots_adjust({{"left", 0.9}, {"right", 0.5}}), ValueError);
    // Unlike grid cells, the subplot index counts from 1 and runs row by row, so a 2 by 2 grid
    // ends at 4.
    EXPECT_THROW(fig.add_subplot(2, 2, 5), ValueError);
    EXPECT_THROW(std::make_shared<GridSpec>(0, 1), ValueError);
}

TEST(GridLayout, AThreeDigitNumberIsReadAsRowsColumnsAndIndex)
{
    Figure fig;
    // matplotlib: fig.add_subplot(111).get_position().bounds, then 222 and 212
    EXPECT_TRUE(nearBox(fig.add_subplot(111)->get_position(), {0.125, 0.11, 0.9, 0.88}, 1e-6));
    // Index 2 of a 2 by 2 grid is the upper right cell. With the default gap of 0.2 a cell is
    // 0.775 / 2.2 = 0.352273 wide, so it starts at 0.9 - 0.352273 = 0.547727.
    EXPECT_TRUE(nearBox(fig.add_subplot(222)->get_position(), {0.547727, 0.53, 0.9, 0.88}, 1e-6));
    EXPECT_TRUE(nearBox(fig.add_subplot(212)->get_position(), {0.125, 0.11, 0.9, 0.46}, 1e-6));
    // Numbers of two or four digits have no reading as rows, columns and index, so they are
    // refused and not padded or cut.
    EXPECT_THROW(fig.add_subplot(99), ValueError);
    EXPECT_THROW(fig.add_subplot(1000), ValueError);
}

TEST(GridLayout, TightLayoutMatchesMatplotlib)
{
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1000}, {0, 1});
        ax->set_xlabel("Time (s)");
        ax->set_ylabel("Current (pA)");
        ax->set_title("Title");
        // The parameters below mean something only if the layout was applied, so a refusal ends
        // the test here.
        ASSERT_TRUE(fig.tight_layout());
        const SubplotParams &p = fig.subplotpars();
        // The margins are fractions of a 640 by 480 pixel figure, so 0.006 allows about 4 pixels
        // across and 3 up. Where nothing sticks out, just the 15 pixel pad remains, as on the
        // right: 1 - 15 / 640 = 0.9766.
        EXPECT_NEAR(p.left, 0.1038, 0.006);
        EXPECT_NEAR(p.bottom, 0.1214, 0.006);
        EXPECT_NEAR(p.right, 0.9766, 0.006);
        EXPECT_NEAR(p.top, 0.9264, 0.006);
    }
    {
        Figure fig;
        for (Axes *ax : fig.subplots(2, 2)) {
            ax->plot({0, 1}, {0, 1});
            ax->set_xlabel("x label");
            ax->set_ylabel("y label");
            ax->set_title("t");
        }
        fig.suptitle("Super");
        ASSERT_TRUE(fig.tight_layout());
        const SubplotParams &p = fig.subplotpars();
        EXPECT_NEAR(p.left, 0.1038, 0.006);
        EXPECT_NEAR(p.bottom, 0.1214, 0.006);
        EXPECT_NEAR(p.right, 0.9684, 0.006);
        // The figure title takes its room above the top row, which puts this edge well below the
        // 0.9264 of the single titled axes.
        EXPECT_NEAR(p.top, 0.8639, 0.006);
        // The two spacings are fractions of the mean axes size and not of the figure. They have to
        // hold the decorations between neighbours: tick labels and y labels across, tick labels, x
        // labels and titles up.
        EXPECT_NEAR(p.wspace, 0.2975, 0.02);
        EXPECT_NEAR(p.hspace, 0.566, 0.03);
    }
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1}, {0, 1});
        Axes *t = ax->twinx();
        t->plot({0, 1}, {0, 100});
        t->set_ylabel("right");
        ax->set_ylabel("left");
        ASSERT_TRUE(fig.tight_layout());
        const SubplotParams &p = fig.subplotpars();
        EXPECT_NEAR(p.left, 0.1038, 0.006);
        EXPECT_NEAR(p.bottom, 0.0807, 0.006);
        // The label of the twin stands on the right, so room is kept on that side too, although
        // the twin shares the grid cell of its partner.
        EXPECT_NEAR(p.right, 0.8892, 0.006);
        EXPECT_NEAR(p.top, 0.9688, 0.006);
        // The twin keeps the position of its partner.
        EXPECT_EQ(t->get_position(), ax->get_position());
    }
    {
        // Decorations that cannot fit: the layout is left alone.
        Figure fig({{"figsize", List{1.0, 0.5}}});
        Axes *ax = fig.add_subplot();
        // At 40 points and 100 dpi a line of text is about 55 pixels high, more than the 50 pixels
        // of the whole figure, so no margins can satisfy it.
        ax->set_ylabel("a very long label that cannot fit", {{"fontsize", 40}});
        ax->set_xlabel("another long label", {{"fontsize", 40}});
        // This has to be a copy: a reference would show the parameters after the call and the
        // comparison would prove nothing.
        const SubplotParams before = fig.subplotpars();
        EXPECT_FALSE(fig.tight_layout());
        EXPECT_DOUBLE_EQ(fig.subplotpars().left, before.left);
    }
}

TEST(LegendLayout, LocationCodesBestAndAnchors)
{
    struct Case {
        Value loc;
        std::initializer_list<double> box;
    };
    // The boxes are in pixels. The axes span 80 to 576 by 52.8 to 422.4, and a legend keeps 5
    // points, or 6.944 pixels, from their edges, so "upper right" ends at 576 - 6.944 = 569.056.
    // Names and number codes are mixed on purpose: "right" and 7 give the same box.
    const Case cases[] = {
        {"upper right", {463.931, 369.4, 569.056, 415.456}},
        {"upper left", {86.944, 369.4, 192.069, 415.456}},
        {3, {86.944, 59.744, 192.069, 105.8}},
        {"lower right", {463.931, 59.744, 569.056, 105.8}},
        {"right", {463.931, 214.572, 569.056, 260.628}},
        {"center left", {86.944, 214.572, 192.069, 260.628}},
        {7, {463.931, 214.572, 569.056, 260.628}},
        {"lower center", {275.438, 59.744, 380.562, 105.8}},
        {"upper center", {275.438, 369.4, 380.562, 415.456}},
        {"center", {275.438, 214.572, 380.562, 260.628}},
    };
    for (const Case &c : cases) {
        // The location is put into the failure message, as the cases have no names.
        SCOPED_TRACE(c.loc.repr().toStdString());
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1}, {0, 1}, {}, {{"label", "line one"}});
        ax->bar({0.5}, {0.3}, 0.2, Value(), {{"label", "bars"}});
        Legend *lg = ax->legend({{"loc", c.loc}});
        EXPECT_TRUE(nearBox(lg->get_window_extent(), c.box, 2.0));
        // The size is asserted because the next line indexes the second text. Entries stand in the
        // order line, then bars.
        ASSERT_EQ(lg->get_texts().size(), 2u);
        EXPECT_EQ(lg->get_texts()[1]->get_text(), "bars");
    }
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1}, {0, 1}, {}, {{"label", "diag"}});
        // With no location given, the legend looks for a free corner. The rising line runs through
        // the upper right, so the box lands in the upper left.
        EXPECT_TRUE(nearBox(ax->legend()->get_window_extent(), {86.944, 390.344, 167.194, 415.456}, 2.0));
        // The stored location stays 0, the code for the search, and is not replaced by the corner
        // found, so a later search remains possible.
        EXPECT_EQ(ax->get_legend()->loc_value(), Value(0));
    }
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1}, {1, 0}, {}, {{"label", "anti"}});
        // The falling line leaves the upper right free, so the legend goes there.
        EXPECT_TRUE(nearBox(ax->legend()->get_window_extent(), {492.306, 390.344, 569.056, 415.456}, 2.0));
    }
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1}, {0, 1}, {}, {{"label", "a"}});
        ax->plot({0, 1}, {1, 0}, {}, {{"label", "b"}});
        ax->plot({0, 1}, {0.5, 0.5}, {}, {{"label", "c"}});
        // Distances scale with the legend's font: at 12 points the edge distance is 6 points or
        // 8.333 pixels, which puts the left edge at 80 + 8.333. Three entries in two columns make
        // two rows below the title.
        Legend *lg = ax->legend({{"ncol", 2}, {"loc", "upper left"}, {"title", "Legend"}, {"fontsize", 12}});
        EXPECT_TRUE(nearBox(lg->get_window_extent(), {88.333, 340.067, 248.083, 414.067}, 4.0));
        EXPECT_EQ(lg->get_ncols(), 2);
    }
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 1}, {0, 1}, {}, {{"label", "a"}});
        // A pair places the lower left corner in fractions of the axes, with no edge distance: x
        // is 80 + 0.2 * 496 = 179.2 and y is 52.8 + 0.3 * 369.6 = 163.68.
        Legend *lg = ax->legend({{"loc", List{0.2, 0.3}}});
        EXPECT_TRUE(nearBox(lg->get_window_extent(), {179.2, 163.68, 237.825, 188.791}, 2.0));
        // An anchor pair is a point, and the location names the legend corner held against it. The
        // edge distance still applies: 80 + 1.02 * 496 + 6.944 = 592.864, just outside the axes.
        Legend *out = ax->legend({{"bbox_to_anchor", List{1.02, 1}}, {"loc", "upper left"}});
        EXPECT_TRUE(nearBox(out->get_window_extent(), {592.864, 390.344, 651.489, 415.456}, 2.0));
        // Dragging leaves the location as a pair in the anchor box.
        out->move_to({200, 150});
        const Value l = out->loc_value();
        ASSERT_TRUE(l.isList());
        EXPECT_NEAR(out->get_window_extent().x0, 200, 1e-6);
        EXPECT_NEAR(out->get_window_extent().y0, 150, 1e-6);
    }
    Figure fig;
    Axes *ax = fig.add_subplot();
    EXPECT_THROW(ax->legend({{"loc", "top"}}), ValueError);
    EXPECT_THROW(ax->legend({{"loc", 11}}), ValueError);
    // An unknown keyword is a TypeError, whereas a known keyword with a bad value, as in the two
    // lines above, is a ValueError.
    EXPECT_THROW(ax->legend({{"colour", "red"}}), TypeError);
    // Removing a labelled artist drops its legend entry.
    Line2D *l1 = ax->plot({0, 1}, {0, 1}, {}, {{"label", "one"}});
    ax->plot({0, 1}, {1, 0}, {}, {{"label", "two"}});
    Legend *lg = ax->legend();
    // The legend already exists at this point, so an entry has to leave a finished legend, and lg
    // must remain valid. l1 is not used after it is removed.
    l1->remove();
    ASSERT_EQ(lg->get_texts().size(), 1u);
    EXPECT_EQ(lg->get_texts()[0]->get_text(), "two");
}

// A labelled colour mesh has no legend handler in matplotlib 3.6, so it is no entry:
// get_legend_handles_labels() of a mesh, a band and a line gives ['band', 'line'].
TEST(LegendLayout, AColourMeshIsNoEntry)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->pcolormesh({0, 1, 2}, {0, 1}, Grid2D(std::vector<std::vector<double>>{{0, 1, 2}, {3, 4, 5}}), {{"label", "qm1"}});
    ax->fill_between({0, 1}, Value(List{0.0, 1.0}), 0.0, {{"label", "band"}});
    ax->plot({0, 1}, {1, 0}, {}, {{"label", "line"}});
    std::vector<Artist *> handles;
    QStringList labels;
    ax->get_legend_handles_labels(handles, labels);
    // The band comes before the line because it was added first; entries are not sorted by kind.
    EXPECT_EQ(labels, (QStringList{"band", "line"}));
    // The list still holds the two names from the call above, so finding two again shows that it
    // is refilled and not appended to.
    ax->legend_entries(labels);
    EXPECT_EQ(labels, (QStringList{"band", "line"}));
    Legend *lg = ax->legend();
    ASSERT_TRUE(lg);
    QStringList shown;
    for (Text *t : lg->get_texts()) shown << t->get_text();
    EXPECT_EQ(shown, (QStringList{"band", "line"}));
}

TEST(LegendLayout, EntriesAreMadeAgainInPlaceKeepingTheSettings)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    Line2D *a = ax->plot({0, 1}, {0, 1}, {}, {{"label", "a"}, {"color", "blue"}});
    ax->plot({0, 1}, {1, 0}, {}, {{"label", "b"}});
    // The label colour is a rule here and not a fixed colour: each text takes the colour of its
    // line, so it has to be worked out again when the entries change.
    Legend *lg = ax->legend({{"ncol", 2}, {"loc", "upper left"}, {"fontsize", 12}, {"frameon", false},
                             {"labelcolor", "linecolor"}});
    EXPECT_TRUE(lg->auto_entries());
    a->set_label("first");
    a->set_color("red");
    a->set_linewidth(5);
    QStringList labels;
    lg->set_entries(ax->legend_entries(labels), labels);
    // The same object must remain, since callers hold pointers to it and the settings checked
    // below were given just once, when it was made.
    EXPECT_EQ(ax->get_legend(), lg);
    ASSERT_EQ(lg->get_texts().size(), 2u);
    EXPECT_EQ(lg->get_texts()[0]->get_text(), "first");
    EXPECT_EQ(to_hex(lg->get_texts()[0]->get_color()), "#ff0000");   // the label colour rule again
    EXPECT_DOUBLE_EQ(lg->get_texts()[0]->get_fontsize(), 12);
    // The handle shown is an artist of the legend for entry 0. Its width of 5 shows that it was
    // made from the line as it is now, not as it was when the legend was created.
    const auto *h = dynamic_cast<const Line2D *>(lg->legend_handles(0).front());
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(h->get_linewidth(), 5);
    EXPECT_EQ(lg->get_ncols(), 2);
    // A location given by name reads back as its number.
    EXPECT_EQ(lg->loc_value(), Value(2));
    EXPECT_FALSE(lg->get_frame_on());
    // A legend given its handles is not one made from the labelled artists.
    EXPECT_FALSE(ax->legend({a}, {"x"})->auto_entries());
}

TEST(OutputBox, TightBoundingBoxAndResolution)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->plot({0, 1}, {0, 1});
    ax->set_xlabel("x");
    // A resolution of 0 stands for the figure's own. The tight image is narrower than the 640
    // pixel page: 496 pixels of axes plus the tick labels and the padding.
    const QImage tight = fig.render_image(0, false, {{"bbox_inches", "tight"}});
    EXPECT_NEAR(tight.width(), 547, 3);
    EXPECT_NEAR(tight.height(), 432, 3);
    const QImage big = fig.render_image(200);
    EXPECT_EQ(big.size(), QSize(1280, 960));
    // Qt stores the resolution per metre as a whole number: 200 / 0.0254 is 7874.02.
    EXPECT_EQ(big.dotsPerMeterX(), 7874);   // 200 dpi
    // The figure keeps its own resolution after saving at another.
    EXPECT_DOUBLE_EQ(fig.get_dpi(), 100.0);

    Figure f2({{"figsize", List{3, 2}}});
    f2.add_subplot()->set_title("A title");
    // The padding goes around the drawn content, not the page, so the image may outgrow the 300 by
    // 200 pixel figure: 0.2 inch adds 20 pixels on each side.
    const QImage t2 = f2.render_image(0, false, {{"bbox_inches", "tight"}, {"pad_inches", 0.2}});
    EXPECT_NEAR(t2.width(), 315, 3);
    EXPECT_NEAR(t2.height(), 238, 3);
}

namespace {

const char *const kLongY = "Ionic current through the pore (pA)";
const char *const kLongX = "Dwell time of the translocation events (ms)";

using Box = std::array<double, 4>;

struct LabelBox {
    // An index into the figure's axes in the order they were made, in which twins and colour bars
    // count as axes of their own.
    size_t axes;
    bool x;   // the x label, else the y label
    Box box;
};

struct LabelCase {
    const char *name;
    double width, height;   // inches, at 100 dpi
    std::function<void(Figure &)> build;
    // One box for each axes of the figure is required, while the labels below may be a selection.
    std::vector<Box> axes;          // ax.bbox.extents
    std::vector<LabelBox> labels;   // label.get_window_extent().extents
};

} // namespace

// Axis labels longer than their axes, laid out by tight_layout, against matplotlib 3.6
// (tests/plot/plot_reference.py, section "labels"). matplotlib leaves a label's length
// along its axis out of the layout and makes room for its thickness across it: such a
// label stands centred on its axes, runs past the figure's edges, and the long y labels
// of two stacked axes run into each other there too.
TEST(GridLayout, LongAxisLabelsAreLaidOutAsMatplotlibDoes)
{
    const std::vector<LabelCase> cases = {
        {"long y label on a short axes", 4, 2,
         [](Figure &fig) {
             Axes *ax = fig.add_subplot();
             ax->plot({0, 1}, {0, 1});
             ax->set_xlabel("Time (s)");
             // The label is about 243 pixels long on a page 200 high. It is centred on the axes,
             // (0.3 + 243.0) / 2 = (58.28 + 185.0) / 2, and passes the top edge.
             ax->set_ylabel(kLongY);
         },
         {{75.28, 58.28, 385.0, 185.0}},
         {{0, true, {201.9, 15.0, 258.4, 29.0}}, {0, false, {23.9, 0.3, 37.9, 243.0}}}},
        {"long x labels on narrow axes in a row of three", 6, 3,
         [](Figure &fig) {
             for (Axes *ax : fig.subplots(1, 3)) {
                 ax->plot({0, 1000}, {0, 1});
                 ax->set_xlabel(kLongX);
                 ax->set_ylabel("Counts");
             }
         },
         {{66.4, 58.28, 183.47, 285.0}, {261.4, 58.28, 378.47, 285.0}, {456.4, 58.28, 573.47, 285.0}},
         {{0, true, {-25.8, 15.0, 275.6, 29.0}}, {1, true, {169.2, 15.0, 470.6, 29.0}},
          {2, true, {364.2, 15.0, 665.6, 29.0}}, {2, false, {405.0, 147.5, 419.0, 195.8}}}},
        {"two stacked axes with long y labels", 4, 3,
         [](Figure &fig) {
             // Axes 0 is the upper one. Its label reaches down to 116.3 while the lower label
             // reaches up to 226.3, so they overlap in the expected boxes too.
             std::vector<Axes *> axs = fig.subplots(2, 1);
             for (Axes *ax : axs) {
                 ax->plot({0, 1}, {0, 1});
                 ax->set_ylabel(kLongY);
             }
             axs[1]->set_xlabel("Time (s)");
         },
         {{66.4, 191.0, 385.0, 284.27}, {66.4, 58.28, 385.0, 151.55}},
         {{0, false, {15.0, 116.3, 29.0, 359.0}}, {1, false, {15.0, -16.5, 29.0, 226.3}},
          {1, true, {197.5, 15.0, 254.0, 29.0}}}},
        {"twin axes with long y labels", 4, 2,
         [](Figure &fig) {
             Axes *ax = fig.add_subplot();
             ax->plot({0, 1}, {0, 1});
             Axes *t = ax->twinx();
             t->plot({0, 1}, {0, 100});
             ax->set_ylabel(kLongY);
             t->set_ylabel("Conductance of the pore (nS)");
             ax->set_xlabel("Time (s)");
         },
         {{75.28, 58.28, 329.1, 185.0}, {75.28, 58.28, 329.1, 185.0}},
         {{0, false, {23.9, 0.3, 37.9, 243.0}}, {1, false, {371.0, 19.3, 385.0, 224.0}}}},
        {"colour bar with a long label", 4, 2.5,
         [](Figure &fig) {
             Axes *ax = fig.add_subplot();
             QuadMesh *m = ax->pcolormesh(Grid2D(3, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
             // The colour bar becomes axes 1, with its label on the right. Its width follows its
             // height, 171.22 / 20 = 8.56 pixels.
             fig.colorbar(m, ax)->set_label(kLongY);
             ax->set_ylabel("Row");
             ax->set_xlabel("Column");
         },
         {{66.4, 58.28, 313.16, 229.5}, {328.58, 58.28, 337.14, 229.5}},
         {{0, false, {15.0, 129.4, 29.0, 158.4}}, {1, false, {370.2, 22.5, 384.2, 265.3}}}},
        {"twin with a long x label on top", 4, 3,
         [](Figure &fig) {
             Axes *ax = fig.add_subplot();
             ax->plot({0, 1}, {0, 1});
             Axes *t = ax->twiny();
             t->plot({0, 100}, {0, 1});
             // The first operand has to be a QString, since two plain character pointers cannot be
             // added.
             t->set_xlabel(QString(kLongX) + " " + kLongX);
             ax->set_xlabel("Time (s)");
         },
         {{46.85, 58.28, 385.0, 244.72}, {46.85, 58.28, 385.0, 244.72}},
         {{0, true, {187.7, 15.0, 244.2, 29.0}}, {1, true, {-87.6, 271.0, 519.5, 285.0}}}},
    };
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{c.width, c.height}}, {"dpi", 100}});
        c.build(fig);
        // Success is required although the labels pass the page edges, because length along the
        // axis does not count against the layout.
        ASSERT_TRUE(fig.tight_layout());
        fig.render_image();   // the labels take their places when drawn
        const std::vector<Axes *> axs = fig.get_axes();
        // This guards the indexing below, both into the expected boxes and by the label's axes
        // number.
        ASSERT_EQ(axs.size(), c.axes.size());
        for (size_t i = 0; i < axs.size(); ++i) {
            const Box &e = c.axes[i];
            EXPECT_TRUE(nearBox(axs[i]->bbox(), {e[0], e[1], e[2], e[3]}, 1.0)) << "axes " << i;
        }
        const Bbox page = fig.bbox();
        for (const LabelBox &l : c.labels) {
            Axis *axis = l.x ? axs[l.axes]->xaxis.get() : axs[l.axes]->yaxis.get();
            const Bbox lb = axis->get_label()->window_extent(fig.get_dpi());
            const Box &e = l.box;
            const std::string which = "axes " + std::to_string(l.axes) + (l.x ? " x" : " y") + " label";
            // Where it stands across its axis, and its centre along it (its length
            // follows the text's width, which may differ by a few pixels on long texts).
            if (l.x) {
                EXPECT_NEAR(lb.y0, e[1], 1.5) << which;
                EXPECT_NEAR(lb.y1, e[3], 1.5) << which;
                EXPECT_NEAR((lb.x0 + lb.x1) / 2, (e[0] + e[2]) / 2, 1.0) << which;
            } else {
                EXPECT_NEAR(lb.x0, e[0], 1.5) << which;
                EXPECT_NEAR(lb.x1, e[2], 1.5) << which;
                EXPECT_NEAR((lb.y0 + lb.y1) / 2, (e[1] + e[3]) / 2, 1.0) << which;
            }
            // Whatever its length, the label is inside the figure across its axis.
            EXPECT_GE(l.x ? lb.ymin() : lb.xmin(), (l.x ? page.ymin() : page.xmin()) - 1.0);
            // An x label is checked up and down and a y label from side to side, with one pixel
            // allowed for rounding.
            EXPECT_LE(l.x ? lb.ymax() : lb.xmax(), (l.x ? page.ymax() : page.xmax()) + 1.0);
        }
    }
}
