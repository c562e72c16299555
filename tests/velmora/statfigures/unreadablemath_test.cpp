// The statistical figures of a sheet whose column names and levels are math the
// parser cannot read: each figure draws them as typed, is written to a figure file
// and drawn again from it.
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"

#include "statfixture.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/legend.h"
#include "plot/text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velmora;
using namespace velmora::snsfig;

namespace {

// A numeric column "$x^$", one named "time" and a text column "$p^$" of the levels
// "$a^$" and "b".
VlmArray mathNamedSheet()
{
    std::vector<double> x, t;
    QStringList p;
    for (int i = 0; i < 24; ++i) {
        x.push_back(std::sin(i * 0.7) * 3.0 + i * 0.1);
        t.push_back(std::cos(i * 0.3) + i * 0.05);
        p << (i % 2 == 0 ? "$a^$" : "b");
    }
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(x)},
                                                                 {frame::Scalar("B"), frame::Column::float64(t)},
                                                                 {frame::Scalar("C"), frame::Column::texts(p)}})));
    s.setNames(QStringList{QStringLiteral("$x^$"), QStringLiteral("time"), QStringLiteral("$p^$")});
    return s;
}

struct MathCase {
    const char *name;
    const char *label;   // an axis label the figure shows as typed
    std::function<Fig2DCoreSNS *()> make;
    Record options;
};

void PrintTo(const MathCase &c, std::ostream *os) { *os << c.name; }

// Every label, tick label and legend text of the figure holding the given string, with whether it is read as math.
std::vector<std::pair<QString, bool>> textsHolding(plot::Figure &fig, const QString &s)
{
    std::vector<std::pair<QString, bool>> out;
    auto look = [&](plot::Text *t) {
        if (t && t->get_text() == s) out.emplace_back(t->get_text(), t->get_parse_math());
    };
    auto lookLegend = [&](const plot::Legend *lg) {
        if (!lg) return;
        look(lg->get_title());
        for (plot::Text *t : lg->get_texts()) look(t);
    };
    for (plot::Axes *ax : fig.get_axes()) {
        look(ax->xaxis->get_label());
        look(ax->yaxis->get_label());
        for (plot::Axis *a : {ax->xaxis.get(), ax->yaxis.get()})
            for (plot::Tick *t : a->get_major_ticks()) look(t->label1.get());
        lookLegend(ax->get_legend());
    }
    for (const plot::Legend *lg : fig.legends()) lookLegend(lg);
    return out;
}

class UnreadableMathNames : public ::testing::TestWithParam<MathCase> {};

} // namespace

TEST_P(UnreadableMathNames, AreDrawnAsTypedAndTheFigureFileDrawsAgain)
{
    const MathCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("math.vlmfig");
    {
        Fig2DCoreSNS *w = c.make();
        test::StandInCloser guard(w);
        w->drawparm = c.options;
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(mathNamedSheet())));
        ASSERT_NE(w->fig(), nullptr);
        // A column name as an axis label and the text column's name and level (in the
        // legend or as tick labels), each as typed.
        for (const QString &s : {QString::fromUtf8(c.label), QStringLiteral("$p^$"), QStringLiteral("$a^$")}) {
            const auto found = textsHolding(*w->fig(), s);
            EXPECT_FALSE(found.empty()) << s.toStdString();
            for (const auto &[text, math] : found) EXPECT_FALSE(math) << text.toStdString();
        }
        const QImage img = w->fig()->render_image(40);
        EXPECT_FALSE(img.isNull());
        w->setWindowTitle("math1");
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    Fig2DCoreSNS *again = c.make();
    test::StandInCloser guard(again);
    ASSERT_NO_THROW(again->loadfig(hf, hf.group("math1")));
    ASSERT_NE(again->fig(), nullptr);
    EXPECT_EQ(again->drawparm, Value(c.options));
    EXPECT_FALSE(textsHolding(*again->fig(), QString::fromUtf8(c.label)).empty());
    EXPECT_FALSE(again->fig()->render_image(40).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    StatFigures, UnreadableMathNames,
    ::testing::Values(
        MathCase{"displot", "$x^$", [] { return static_cast<Fig2DCoreSNS *>(new Displot); },
                 Record{{"x", "$x^$"}, {"y", Value()}, {"hue", "$p^$"}, {"row", Value()}, {"col", Value()},
                        {"kind", "hist"}, {"rug", false}, {"color", "#1f77b4ff"},
                        {"hue_norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0}, {"vmin", 1}}}}},
                        {"palette", "tab10"}, {"log_scale", false}, {"bins", 4}, {"stat", "count"}, {"kde", false}}},
        MathCase{"pairplot", "$x^$", [] { return static_cast<Fig2DCoreSNS *>(new Pairplot); },
                 Record{{"hue", "$p^$"}, {"hue_order", Value()}, {"palette", "tab10"}, {"vars", Value()},
                        {"x_vars", Value()}, {"y_vars", Value()}, {"kind", "scatter"}, {"diag_kind", "auto"},
                        {"markers", Value()}, {"height", 2.5}, {"aspect", 1}, {"corner", false}, {"dropna", false}}},
        MathCase{"violin", "$x^$", [] { return static_cast<Fig2DCoreSNS *>(new StatViolinChart); },
                 Record{{"x", "time"}, {"y", "$x^$"}, {"hue", "$p^$"}}},
        // The levels as the violins' tick labels.
        MathCase{"violinlevels", "$x^$", [] { return static_cast<Fig2DCoreSNS *>(new StatViolinChart); },
                 Record{{"x", "$p^$"}, {"y", "$x^$"}, {"hue", Value()}}},
        // The levels on a category axis.
        MathCase{"displotlevels", "$p^$", [] { return static_cast<Fig2DCoreSNS *>(new Displot); },
                 Record{{"x", "$p^$"}, {"y", Value()}, {"hue", "$p^$"}, {"row", Value()}, {"col", Value()},
                        {"kind", "hist"}, {"rug", false}, {"color", "#1f77b4ff"},
                        {"hue_norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0}, {"vmin", 1}}}}},
                        {"palette", "tab10"}, {"log_scale", false}, {"bins", 4}, {"stat", "count"}, {"kde", false}}}),
    [](const ::testing::TestParamInfo<MathCase> &i) { return std::string(i.param.name); });
