#include "velmora/apps/visualization/vlmfig/ploter/psdchart.h"

#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"
#include "velmora/widget/basewidget/progressrun.h"

#include "core/errors.h"
#include "dsp/spectral.h"
#include "dsp/stop.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <QApplication>

#include <cmath>

namespace velmora::vlmfig {

namespace {

// From this many samples on, the spectra are worked out on a thread of their own under
// a progress dialog with Cancel: the columns' copies and the averaged periodogram of
// 10^8 samples held the window for seconds without a word.
constexpr size_t kLongSamples = size_t(1) << 22;

QString trp(const char *source) { return QCoreApplication::translate("PsdChart", source); }

// The samples of the Y columns together; 0 when the record does not say (the spectra
// are then worked out in place, and fail there as they would).
size_t sampleCount(const BuilderData &data)
{
    try {
        size_t n = 0;
        for (const VlmSeriers &c : rolelist(data, QStringLiteral("Y")))
            n += size_t(std::max<qint64>(c.shape(), 0));
        return n;
    } catch (const std::exception &) {
        return 0;
    }
}

// Each pair's spectrum, its line named and in its units; the pair's columns go once
// its spectrum is made.
std::vector<XYPair> spectraOf(const BuilderData &data)
{
    std::vector<XYPair> pairs = xyPairs(data);
    std::vector<XYPair> spectra;
    for (XYPair &p : pairs) {
        const size_t n = std::min(p.x.size(), p.y.size());
        const double span = n >= 2 ? p.x[n - 1] - p.x[0] : 0.0;
        const double fs = span > 0 ? double(n - 1) / span : 0.0;
        if (n < 2 || !std::isfinite(fs) || fs <= 0)
            throw ValueError(trp("The samples of %1 have no sampling rate: select a range of at least two samples.")
                                 .arg(p.yname));
        const dsp::Spectrum s = dsp::welch(std::span<const double>(p.y.data(), n), fs);
        std::vector<double>().swap(p.x);
        std::vector<double>().swap(p.y);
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
    return spectra;
}

} // namespace

PsdChart::PsdChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/psd_blue.svg"), QStringLiteral("psdplot"), true, QStringLiteral("PSD"));
}

void PsdChart::_plot(const BuilderData &data)
{
    std::vector<XYPair> spectra;
    if (sampleCount(data) < kLongSamples) {
        spectra = spectraOf(data);
    } else if (!runUnderProgress(QApplication::activeWindow(),   // a window of the theme (this one is not shown yet)
                                 {QStringLiteral("psdProgress"), trp("PSD"), trp("Computing the power spectral density..."), 0},
                                 [&](const std::atomic<bool> &stop, RunProgress &) {
                                     // The periodogram's passes stop at their next chunk.
                                     const dsp::StopScope scope(&stop);
                                     spectra = spectraOf(data);
                                 })) {
        throw Cancelled();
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
