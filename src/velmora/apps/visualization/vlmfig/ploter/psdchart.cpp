#include "velmora/apps/visualization/vlmfig/ploter/psdchart.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "core/errors.h"
#include "dsp/spectral.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::vlmfig {

PsdChart::PsdChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/psd_blue.svg"), QStringLiteral("psdplot"), true, QStringLiteral("PSD"));
}

void PsdChart::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    std::vector<XYPair> spectra;
    for (const XYPair &p : pairs) {
        const size_t n = std::min(p.x.size(), p.y.size());
        const double span = n >= 2 ? p.x[n - 1] - p.x[0] : 0.0;
        const double fs = span > 0 ? double(n - 1) / span : 0.0;
        if (n < 2 || !std::isfinite(fs) || fs <= 0)
            throw ValueError(QCoreApplication::translate("PsdChart", "The samples of %1 have no sampling rate: select a range of at least two samples.")
                                 .arg(p.yname));
        const dsp::Spectrum s = dsp::welch(std::span<const double>(p.y.data(), n), fs);
        XYPair out;
        // The mean is removed, so the zero frequency carries nothing a log axis can show.
        out.x.assign(s.f.begin() + (s.f.size() > 1 ? 1 : 0), s.f.end());
        out.y.assign(s.pxx.begin() + (s.pxx.size() > 1 ? 1 : 0), s.pxx.end());
        out.xname = QStringLiteral("Frequency");
        out.xunit = QStringLiteral("Hz");
        out.yname = QStringLiteral("PSD of %1").arg(p.yname);
        // Joined, not formatted: "%1²" would read as the placeholder %12.
        out.yunit = p.yunit.isEmpty() ? QStringLiteral("1/Hz") : p.yunit + QStringLiteral("²/Hz");
        spectra.push_back(std::move(out));
    }
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < spectra.size(); ++i)
        creatartist(ax, makeLine(QStringLiteral("line%1").arg(i), spectra[i], ax));
    ax->set_yscale(QStringLiteral("log"));
    // Room for the powers of ten and the density's label.
    fig()->subplots_adjust(Record{{QStringLiteral("left"), 0.2}});
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
