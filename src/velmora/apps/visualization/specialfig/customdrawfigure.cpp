#include "velmora/apps/visualization/specialfig/customdrawfigure.h"

#include "velmora/apps/tools/sizetranslator.h"
#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"

#include <cmath>

namespace velmora::specialfig {

namespace {

// The grid indexes an extent pair selects: equal values that one index, else the
// range from the first up to the second.
std::pair<int, int> cellRange(std::pair<int, int> pair, int count)
{
    if (pair.first != pair.second) return pair;
    const int index = pair.first < 0 ? pair.first + count : pair.first;
    if (index < 0 || index >= count) throw IndexError(QStringLiteral("index %1 is out of bounds for a grid of %2").arg(pair.first).arg(count));
    return {index, index + 1};
}

List pairList(std::pair<int, int> p) { return List{p.first, p.second}; }

} // namespace

CustomPlot::CustomPlot(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/line_blue.svg"), QStringLiteral("customplot"), false, QStringLiteral("customplot"));
}

CustomPlot::LayoutAsk &CustomPlot::askLayout()
{
    static LayoutAsk ask = [](QWidget *parent) {
        // The wizard stays with the window, hidden.
        auto *wizard = new AxesWizard(parent);
        return wizard->getValue();
    };
    return ask;
}

void CustomPlot::_plot(const vlmfig::BuilderData &)
{
    const auto [flag, layout] = askLayout()(this);
    if (!flag || !layout) throw ValueError(snsfig::cancelPlotText());
    buildfig(flag, layout->axesinfo, layout->axtype, layout->gridspec, layout->figsize);
}

void CustomPlot::buildfig(bool, const AxesInfo &axdict, const QStringList &axtype, std::pair<int, int> gridspec,
                          std::pair<double, double> figsize)
{
    auto gs = setgrid(gridspec.first, gridspec.second);
    for (std::size_t i = 0; i < axdict.size(); ++i) {
        const auto &[name, extent] = axdict[i];
        if (qsizetype(i) >= axtype.size()) throw IndexError(QStringLiteral("the axes %1 has no type").arg(name));
        const QString &type = axtype[qsizetype(i)];
        const auto [r0, r1] = cellRange(extent.row, gridspec.first);
        const auto [c0, c1] = cellRange(extent.col, gridspec.second);
        Record kwargs;
        if (type == u"3d" || type == u"polar") kwargs.insert(QStringLiteral("projection"), type);
        plot::Axes *ax = fig()->add_subplot(gs->span(r0, r1, c0, c1), kwargs);
        addaxs(ax, name, type, Record{{QStringLiteral("row"), pairList(extent.row)}, {QStringLiteral("col"), pairList(extent.col)}});
        setupio().addaxparm(ax);
    }
    const auto [width, height] = cmtoinch(figsize);
    fig()->set_size_inches(width, height);
    // As many pixels per inch as the figure has dots, where the description takes 100
    // whatever the resolution: the canvas gives the figure the widget's size at the
    // figure's resolution, so a figure made at another figdpi than 100 came out smaller
    // (150 dpi) or larger (72 dpi) than the centimetres of its layout, and its record so.
    const double dpi = fig()->get_dpi();
    canvas()->resize(int(std::lround(width * dpi)), int(std::lround(height * dpi)));
    fig()->tight_layout();
    canvas()->draw_idle();
    getfigureparam();
}

} // namespace velmora::specialfig
