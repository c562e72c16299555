#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::vlmfig {

TimeFreqChart::TimeFreqChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("TimeFreq"), false, QStringLiteral("TimeFreq"));
}

void TimeFreqChart::_plot(const BuilderData &data)
{
    const TimeFreqData *tf = std::get_if<TimeFreqData>(&data);
    if (!tf) throw ValueError(QCoreApplication::translate("PlotBuilder", "No time-frequency map to draw."));
    // Refused before the map is copied.
    requireRate(tf->fs);
    plotMap(*tf);
}

void TimeFreqChart::requireRate(double fs)
{
    if (!(std::isfinite(fs) && fs > 0))
        throw ValueError(QCoreApplication::translate("PlotBuilder", "The sampling rate must be a positive number of hertz, not %1.")
                             .arg(fs));
}

void TimeFreqChart::plotMap(TimeFreqData map)
{
    requireRate(map.fs);
    setupio().setGridspec(fig()->add_gridspec(2, 1, Record{{QStringLiteral("height_ratios"), List{1, 3}}}));
    plot::Axes *lower = fig()->add_subplot((*setupio().gridspecs())(1, 0));
    plot::Axes *upper = fig()->add_subplot((*setupio().gridspecs())(0, 0), {}, lower, nullptr);
    addaxs(upper, QStringLiteral("ax0"), std::nullopt,
           Record{{QStringLiteral("row"), List{0, 0}}, {QStringLiteral("col"), List{0, 0}}});
    addaxs(lower, QStringLiteral("ax1"), std::nullopt,
           Record{{QStringLiteral("row"), List{1, 1}}, {QStringLiteral("col"), List{0, 0}}});

    XYPair trace;
    trace.y = std::move(map.y);
    trace.x.resize(trace.y.size());
    for (size_t i = 0; i < trace.x.size(); ++i) trace.x[i] = double(i) / map.fs;
    trace.xname = QStringLiteral("time");
    trace.xunit = QStringLiteral("s");
    trace.yname = QStringLiteral("signal (a.u.)");
    creatartist(upper, makeLine(QStringLiteral("line0"), std::move(trace), upper));

    auto image = std::make_shared<VlmImshow>(QStringLiteral("image1"), std::move(map.ampls), lower, Record(), map.extent);
    image->create();
    creatartist(lower, image);
    lower->set_xlabel(QStringLiteral("time (s)"));
    lower->set_ylabel(QStringLiteral("frequency (Hz)"));
    lower->margins(0.0, 0.0);
    hideticklabels(upper, QStringLiteral("x"));

    // The trace's record keeps its x axis (that of the map, so of the same limits):
    // its x label is there again when the figure is read back.
    // The frequency labels of a fast recording run to six digits: the default margins
    // would cut the y label off at the figure's edge.
    fig()->tight_layout();
    setupio().addaxparm(upper);
    setupio().addaxparm(lower);
    getfigureparam();
}

} // namespace velmora::vlmfig
