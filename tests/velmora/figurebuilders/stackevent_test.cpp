// Stacked areas and event rasters: one element each, drawn from the selection.
#include "builderfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"
#include "velmora/apps/visualization/vlmfig/ploter/eventchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/stackchart.h"

#include "core/errors.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/distributions.h"
#include "plot/text.h"

#include <QApplication>

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

// A quiet NaN compares unequal even to itself, so a test that expects it in a column has to ask
// std::isnan instead of comparing lists.
const double NaN = std::nan("");

// One X and two Y columns of four rows. The second Y column is added on top of the first, so the
// upper edge of the pile is 1+2, 2+1, 3+0 and 4+1, that is 3, 3, 3, 5. The zero in Noise makes the
// second layer vanish at X = 2, a corner the expected outlines below include.
RoleData stackData()
{
    return RoleData{{"X", {col({0, 1, 2, 3}, "Time", "s", "X")}},
                    {"Y", {col({1, 2, 3, 4}, "Current", "pA"), col({2, 1, 0, 1}, "Noise")}}};
}

// Returns the outline of a drawn area as plain number pairs, which compare and print easily. The
// cast is not checked, so the argument must be a PolyCollection; at(0) throws if the collection
// holds no path.
std::vector<std::pair<double, double>> vertices(const plot::Artist *a)
{
    std::vector<std::pair<double, double>> out;
    for (const plot::Point &p : dynamic_cast<const plot::PolyCollection *>(a)->get_paths().at(0).vertices())
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(StackChart, LayersAreStackedInSelectionOrderAndSurviveTheFile)
{
    Built<StackChart> w;
    // The tag is compared before anything is drawn, so these values have to come from the
    // constructor alone.
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "StackChart"}, {"fitenabled", true},
                              {"figlabel", "StackChart"}}));
    w->_plot(stackData());
    ASSERT_EQ(axesNames(*w), QStringList{"ax0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"stack0"});
    auto el = elementAs<VlmStackPg>(*w, "ax0", "stack0");
    ASSERT_TRUE(el);
    EXPECT_EQ(el->longnames(), (QStringList{"Current", "Noise"}));
    plot::Axes *ax = w->setupio().axes("ax0");
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    // The Y axis takes its label from the first Y column; Noise shows up in longnames but not
    // here.
    EXPECT_EQ(ax->get_ylabel(), "Current/pA");
    // matplotlib's stackplot of the same columns (reference.py)
    const std::vector<std::pair<double, double>> bottom{{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 4},
                                                        {3, 4}, {2, 3}, {1, 2}, {0, 1}, {0, 1}};
    // The outline starts on the upper edge at the first X, follows the lower edge to the right and
    // comes back along the upper one. The lower edge is the Current column, 1, 2, 3, 4, and the
    // upper edge the running sum 3, 3, 3, 5. At X = 2 both edges meet at 3, so (2, 3) appears in
    // each direction.
    const std::vector<std::pair<double, double>> top{{0, 3}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 5},
                                                     {3, 5}, {2, 3}, {1, 3}, {0, 3}, {0, 3}};
    // The axes' children include more than the areas, so they are filtered by type. Their order is
    // kept, which is what makes layers[0] the lower area and layers[1] the one stacked on it.
    std::vector<plot::Artist *> layers;
    for (plot::Artist *a : ax->get_children())
        if (dynamic_cast<plot::PolyCollection *>(a)) layers.push_back(a);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(vertices(layers[0]), bottom);
    EXPECT_EQ(vertices(layers[1]), top);

    // copied through the element clipboard onto another window: the copy keeps its data
    // after the source window is gone
    Built<StackChart> other;
    // The receiving window has drawn nothing, so it is given an ax0 of its own for the paste to
    // land in. With no other stack there, the pasted element is looked up as stack0 again.
    other->setgrid(1, 1);
    other->addsubplot("ax0", 0, 1, 0, 1);
    w->copyartist(TreeSelection{QStringLiteral("ax0"), QStringLiteral("stack0")});
    {
        Built<StackChart> gone;
        gone->_plot(stackData());
        // This copy is the last one made before the paste, and its window is destroyed at the end
        // of the block.
        gone->copyartist(TreeSelection{QStringLiteral("ax0"), QStringLiteral("stack0")});
    }
    QApplication::processEvents();
    other->pasteartist(TreeSelection{QStringLiteral("ax0"), std::nullopt});
    auto pasted = elementAs<VlmStackPg>(*other, "ax0", "stack0");
    ASSERT_TRUE(pasted);
    // The copy can be compared with the element of the first window because both windows drew the
    // same stackData().
    EXPECT_EQ(pasted->ydata(), el->ydata());
    std::vector<plot::Artist *> copiedLayers;
    for (plot::Artist *a : other->setupio().axes("ax0")->get_children())
        if (dynamic_cast<plot::PolyCollection *>(a)) copiedLayers.push_back(a);
    ASSERT_EQ(copiedLayers.size(), 2u);
    EXPECT_EQ(vertices(copiedLayers[1]), top);

    Built<StackChart> back;
    reopen(*w, back);
    auto again = elementAs<VlmStackPg>(*back, "ax0", "stack0");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->xdata(), el->xdata());
    EXPECT_EQ(again->ydata(), el->ydata());
    EXPECT_EQ(again->longnames(), el->longnames());
}

TEST(StackChart, RefusesSelectionsItCannotStack)
{
    const QString tooFew = "one X and more than two Y column must be selected at least!";
    const QString oneX = "Only one X column is supported for this plot!";
    // Makes n X columns of two rows, named x0, x1 and so on. With n = 0 the list is empty but the
    // role is still in the record, which leads to the "too few" message and not to the lookup
    // error tested further down.
    auto x = [](int n) {
        std::vector<VlmSeriers> out;
        for (int i = 0; i < n; ++i) out.push_back(col({0, 1}, QStringLiteral("x%1").arg(i), "", "X"));
        return out;
    };
    auto y = [](int n) {
        std::vector<VlmSeriers> out;
        for (int i = 0; i < n; ++i) out.push_back(col({1, 2}, QStringLiteral("y%1").arg(i)));
        return out;
    };
    const struct {
        int xs, ys;
        // Two X columns with one Y break both rules, and the message about too few columns wins.
        // The message about the single X column therefore needs enough Y columns to appear, as in
        // the last case with 2 X and 3 Y.
        QString message;
    } cases[] = {{1, 1, tooFew}, {0, 3, tooFew}, {2, 1, tooFew}, {2, 3, oneX}};
    for (const auto &c : cases) {
        Built<StackChart> w;
        try {
            w->_plot(RoleData{{"X", x(c.xs)}, {"Y", y(c.ys)}});
            ADD_FAILURE() << c.xs << " X, " << c.ys << " Y drew";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A refusal has to come before the first axes is made, so the window stays as empty as it
        // was.
        EXPECT_EQ(w->setupio().axcount(), 0);
    }
    // A role the record lacks is a lookup error naming it.
    for (const auto &[d, key] : {std::pair{RoleData{{"Y", y(3)}}, QString("'X'")}, std::pair{RoleData{{"X", x(1)}}, QString("'Y'")}}) {
        Built<StackChart> w;
        try {
            w->_plot(d);
            ADD_FAILURE() << "drew without " << key.toStdString();
        } catch (const KeyError &e) {
            EXPECT_EQ(e.message(), key);
        }
        EXPECT_EQ(w->setupio().axcount(), 0);
    }
    Built<StackChart> w;
    // Y columns of two and three rows cannot be added row by row, so unequal lengths are refused,
    // again before an axes exists.
    EXPECT_THROW(w->_plot(RoleData{{"X", x(1)}, {"Y", {col({1, 2}, "a"), col({1, 2, 3}, "b")}}}), ValueError);
    EXPECT_EQ(w->setupio().axcount(), 0);

    // A column named in math text the parser cannot read would label an area whose every
    // record is refused (its settings dialog's, the figure file's): it is named before
    // anything is drawn. Math it can read labels its area.
    {
        Built<StackChart> bad;
        try {
            bad->_plot(RoleData{{"X", x(1)}, {"Y", {col({1, 2}, "$x^2$"), col({1, 2}, "$x^$")}}});
            ADD_FAILURE() << "drew";
        } catch (const ValueError &e) {
            // Only the start of the message is fixed here, since the words after the colon give
            // the parser's own reason.
            EXPECT_TRUE(e.message().startsWith("The column \"$x^$\" cannot label its stacked area: ")) << e.message().toStdString();
        }
        // This refusal is checked more loosely than the ones above: an axes may exist by now, but
        // it must hold neither an element nor a filled area.
        for (const auto &[name, ax] : bad->setupio().axs()) {
            EXPECT_TRUE(bad->setupio().ax_artistlist(name).isEmpty());
            for (plot::Artist *a : ax->get_children()) EXPECT_FALSE(dynamic_cast<plot::PolyCollection *>(a));
        }
        Built<StackChart> good;
        good->_plot(RoleData{{"X", x(1)}, {"Y", {col({1, 2}, "$x^2$"), col({1, 2}, "b")}}});
        auto el = elementAs<VlmStackPg>(*good, "ax0", "stack0");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->plotparm().at("label"), (List{"$x^2$", "b"}));
        // Sending the element its own record back must succeed, which shows that the labels it was
        // drawn with can also be read again.
        EXPECT_TRUE(el->parmsetter(el->plotparm()));
    }
}

// Answers the orientation question for as long as it lives and counts how often it was asked. The
// hook is shared by the whole program, so the previous one is kept in the initialiser list, before
// the body replaces it, and is put back by the destructor. The installed function holds this
// object's address, so the object must stay where it is until then.
struct OrientationAnswer {
    explicit OrientationAnswer(std::optional<QString> answer) : old(VlmEvent::askOrientation())
    {
        VlmEvent::askOrientation() = [this, answer] {
            ++asked;
            return answer;
        };
    }
    ~OrientationAnswer() { VlmEvent::askOrientation() = old; }
    VlmEvent::OrientationAsk old;
    int asked = 0;
};

// A sheet of three columns, with a NaN in the middle of B. The second frame describes the columns
// row by row: long name, role, an empty unit and the number type. The long names differ from the
// headings A, B, C, so a test can tell which of the two an element took.
VlmArray eventSheet()
{
    return VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(
                        {{frame::Scalar(QStringLiteral("A")), std::vector<double>{1, 2, 3}},
                         {frame::Scalar(QStringLiteral("B")), std::vector<double>{0.5, NaN, 2.5}},
                         {frame::Scalar(QStringLiteral("C")), std::vector<double>{4, 5, 6}}})),
                    frame::FrameInput(frame::DataFrame::fromRows({{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")},
                                                                  {QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")},
                                                                  {QString(), QString(), QString()},
                                                                  {QStringLiteral("float64"), QStringLiteral("float64"), QStringLiteral("float64")}})));
}

TEST(EventChart, OneRowPerColumnInTheChosenOrientation)
{
    const struct {
        std::optional<QString> answer;
        // An empty answer does not stop the drawing; it falls back to horizontal. The value axis
        // turns with the rows, so X is labelled Items when they are vertical and Values when they
        // are horizontal.
        QString orientation, xlabel;
    } cases[] = {{QStringLiteral("vertical"), "vertical", "Items"}, {std::nullopt, "horizontal", "Values"}};
    for (const auto &c : cases) {
        // Made anew for each case, so the count starts at zero, and declared before the windows so
        // that the answer outlives them.
        OrientationAnswer answer(c.answer);
        Built<EventChart> w;
        EXPECT_EQ(w->tag.value("fitenabled"), Value(false));
        EXPECT_EQ(w->tag.value("figtype"), Value("Event"));
        w->_plot(eventSheet());
        EXPECT_EQ(answer.asked, 1);
        ASSERT_EQ(axesNames(*w), QStringList{"ax0"});
        auto el = elementAs<VlmEvent>(*w, "ax0", "ev1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->orientation(), c.orientation);
        EXPECT_EQ(el->zdata().size(), 3u);
        EXPECT_TRUE(std::isnan(el->zdata()[1][1]));   // the builder drops nothing
        plot::Axes *ax = w->setupio().axes("ax0");
        EXPECT_EQ(ax->get_xlabel(), c.xlabel);
        std::vector<std::vector<double>> rows;
        for (plot::Artist *a : ax->get_children())
            if (auto *e = dynamic_cast<plot::EventCollection *>(a)) rows.push_back(e->get_positions());
        // The NaN of the second column is left out of the drawn positions, giving 0.5 and 2.5,
        // while the element's own data above still holds it.
        EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1, 2, 3}, {0.5, 2.5}, {4, 5, 6}}));

        Built<EventChart> back;
        reopen(*w, back);
        EXPECT_EQ(answer.asked, 1);   // a reopened figure asks nothing
        auto again = elementAs<VlmEvent>(*back, "ax0", "ev1");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->orientation(), c.orientation);
        EXPECT_EQ(again->longnames(), (QStringList{"first", "second", "third"}));
    }
}

// setevparm applies a record to the drawn rows, row by row, and keeps nothing; a list
// shorter than the rows fails at the first row it lacks, the earlier rows changed.
TEST(EventChart, SetevparmAppliesARecordRowByRow)
{
    OrientationAnswer answer(QStringLiteral("horizontal"));
    Built<EventChart> w;
    w->_plot(eventSheet());
    auto el = elementAs<VlmEvent>(*w, "ax0", "ev1");
    ASSERT_TRUE(el);
    // Kept from before the change, so the end of the test can show that the element's record did
    // not follow what was done to its rows.
    const Record held = el->plotparm();
    const std::vector<plot::EventCollection *> rows = el->artist();
    ASSERT_EQ(rows.size(), 3u);
    const Record parm{{"linestyles", "dashed"},
                      {"colors", List{"#ff0000ff", "#00ff00ff", "#0000ffff"}},
                      {"lineoffsets", List{10, 20, 30}},
                      {"linelengths", List{0.5, 1.5, 2.5}},
                      {"linewidths", 3.0}};
    // The record mixes single values and lists. Style and width are shared by the three rows,
    // while colours, offsets and lengths are taken by row index: row 1 gets offset 20 and length
    // 1.5.
    VlmEvent::setevparm(rows, parm);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->get_lineoffset(), 10.0 * double(i + 1));
        EXPECT_EQ(rows[i]->get_linelength(), 0.5 + double(i));
        EXPECT_EQ(rows[i]->get_linewidths(), std::vector<double>{3.0});
        ASSERT_EQ(rows[i]->get_dashes().size(), 1u);
        EXPECT_FALSE(rows[i]->get_dashes()[0].pattern.empty());   // dashed, no longer solid
        EXPECT_EQ(rows[i]->get_edgecolors().front(), plot::to_rgba(parm.at("colors").toList()[i]));
    }
    el->paramfetchter();
    EXPECT_EQ(el->plotparm(), held);   // nothing is kept or read back

    Record shortList = parm;
    // Only the offsets are shortened. Row 0 still finds its 7, row 1 asks for a second entry and
    // throws, and so keeps the 20 it was given by the full record.
    shortList["lineoffsets"] = List{7};
    EXPECT_THROW(VlmEvent::setevparm(rows, shortList), IndexError);
    EXPECT_EQ(rows[0]->get_lineoffset(), 7.0);
    EXPECT_EQ(rows[1]->get_lineoffset(), 20.0);
}

TEST(EventChart, WantsASheet)
{
    Built<EventChart> w;
    // std::monostate stands for no data at all; it is refused as a wrong value before an axes is
    // made.
    EXPECT_THROW(w->_plot(std::monostate{}), ValueError);
    EXPECT_EQ(w->setupio().axcount(), 0);
}

} // namespace
} // namespace velmora::vlmfig::test
