// Figures that hide tick labels when drawn show the same labels when their figure
// file is read back into a fresh window.
#include "../figurebuilders/builderfixture.h"

#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"

#include "plot/axis.h"
#include "plot/text.h"

#include <set>
#include <string>

namespace velmora::vlmfig::test {
namespace {

// Whether the first-side and the second-side labels show, as the distinct states of
// the major ticks, then of the minor ones ("1-" is a label on the bottom or left only).
std::string labelsShown(plot::Axis *a)
{
    std::string out;
    for (bool minor : {false, true}) {
        std::set<std::string> states;
        for (plot::Tick *t : minor ? a->get_minor_ticks() : a->get_major_ticks())
            states.insert({t->label1->get_visible() ? '1' : '-', t->label2->get_visible() ? '2' : '-'});
        for (const std::string &st : states) out += st + ' ';
        out += minor ? "" : "| ";
    }
    return out;
}

template <class B>
void expectSameLabelsAfterReopen(const BuilderData &data, int hiddenAxes)
{
    Built<B> w;
    w->_plot(data);
    w->fig()->render_image(40);
    Built<B> back;
    reopen(*w, back);
    back->fig()->render_image(40);
    int hidden = 0;
    for (const auto &[name, ax] : w->setupio().axs()) {
        SCOPED_TRACE(w->tag.value("figtype").asString().toStdString() + " " + name.toStdString());
        plot::Axes *bax = back->setupio().axes(name);
        for (bool x : {true, false}) {
            plot::Axis *a = x ? ax->xaxis.get() : ax->yaxis.get();
            plot::Axis *b = x ? bax->xaxis.get() : bax->yaxis.get();
            const std::string drawn = labelsShown(a);
            EXPECT_EQ(labelsShown(b), drawn) << (x ? "x" : "y");
            if (drawn.find('1') == std::string::npos && drawn.find('2') == std::string::npos) ++hidden;
        }
    }
    EXPECT_EQ(hidden, hiddenAxes);   // the builder did hide some
}

VlmSeriers xcol(std::vector<double> v) { return col(std::move(v), "Time", "s", "X"); }

TEST(TickLabelsReopen, HiddenTickLabelsStayHiddenInTheFigureFile)
{
    const RoleData d{{"X", {xcol({0, 1, 2, 3})}},
                     {"Y", {col({1, 3, 2, 4}, "a", "pA"), col({2, 2, 1, 0}, "b"), col({0, 1, 0, 1}, "c")}}};
    expectSameLabelsAfterReopen<LineSharedX>(d, 2);    // the x labels of the upper two
    expectSameLabelsAfterReopen<LineWithHstg>(d, 3);   // the y labels of the three histograms

    TimeFreqData tf;
    tf.ampls = {{1, 2, 3}, {4, 5, 6}};
    tf.extent = {0, 0.3, 10, 100};
    tf.y = {0.5, -0.5, 1, 0};
    tf.fs = 10;
    expectSameLabelsAfterReopen<TimeFreqChart>(tf, 1);   // the x labels of the trace
}

} // namespace
} // namespace velmora::vlmfig::test
