#include "velmora/widget/daravevevidazod/predenoise.h"

#include "core/errors.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/parallel.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"
#include "velmora/widget/daravevevidazod/arguments.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <algorithm>
#include <cstring>

namespace velmora::stepreply {

const std::vector<std::pair<QString, int>> &cutofffreq()
{
    static const std::vector<std::pair<QString, int>> table = {
        {QStringLiteral("100 Hz"), 100}, {QStringLiteral("500 Hz"), 500}, {QStringLiteral("1k Hz"), 1000},
        {QStringLiteral("3k Hz"), 3000}, {QStringLiteral("5k Hz"), 5000}};
    return table;
}

int cutoffFrequency(const QString &name)
{
    for (const auto &[key, hz] : cutofffreq())
        if (key == name)
            return hz;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

namespace {

const char *const kEntries[] = {"waveletChecked", "filterChecked", "filterNum", "fs",
                                "savgolfilterchecked", "window_length", "polyorder"};

bool isTrue(const Value &v) { return v.isBool() && v.toBool(); }

} // namespace

PrepareOptions PrepareOptions::fromRecord(const Record &prepareparm, const Value *fs)
{
    for (const auto &[key, value] : prepareparm) {
        bool known = false;
        for (const char *e : kEntries)
            known = known || key == QLatin1String(e);
        if (!known)
            throw TypeError(QStringLiteral("predenoise() got an unexpected keyword argument '%1'").arg(key));
        if (fs && key == QLatin1String("fs"))
            throw TypeError(QStringLiteral("predenoise() got multiple values for argument 'fs'"));
    }
    for (const char *e : kEntries) {
        const QString name = QLatin1String(e);
        if (!prepareparm.contains(name) && !(fs && name == QLatin1String("fs")))
            throw TypeError(QStringLiteral("predenoise() missing required argument '%1'").arg(name));
    }
    PrepareOptions o;
    o.waveletChecked = isTrue(prepareparm.at(QStringLiteral("waveletChecked")));
    o.filterChecked = isTrue(prepareparm.at(QStringLiteral("filterChecked")));
    const Value &num = prepareparm.at(QStringLiteral("filterNum"));
    o.filterNum = num.isText() ? num.toString() : num.repr();
    o.fs = fs ? *fs : prepareparm.at(QStringLiteral("fs"));
    o.savgolfilterchecked = prepareparm.at(QStringLiteral("savgolfilterchecked")).truthy();
    o.window_length = prepareparm.at(QStringLiteral("window_length"));
    o.polyorder = prepareparm.at(QStringLiteral("polyorder"));
    return o;
}

std::vector<double> copyTrace(std::span<const double> data)
{
    std::vector<double> out = dsp::newArray(data.size());
    dsp::parallelFor(data.size(), 1 << 18, [&](std::size_t a, std::size_t b) {
        std::memcpy(out.data() + a, data.data() + a, (b - a) * sizeof(double));
    });
    return out;
}

std::vector<double> wavelet_denoising(std::span<const double> data)
{
    if (data.empty())
        return {};
    const dsp::Wavelet &w = dsp::wavelet("db4");
    std::vector<std::vector<double>> coeffs = dsp::wavedec(data, w, dsp::ExtensionMode::Symmetric);
    // Multiplied rather than assigned, so a NaN or infinite coefficient stays NaN.
    auto zero = [](std::vector<double> &c) {
        for (double &v : c)
            v *= 0.0;
    };
    zero(coeffs.back());
    zero(coeffs.size() >= 2 ? coeffs[coeffs.size() - 2] : coeffs.back());
    if (coeffs.size() == 1)
        return coeffs.front();   // level 0: the zeroed signal itself
    return dsp::waverec(coeffs, w, dsp::ExtensionMode::Symmetric);
}

std::vector<double> butter_lowpass_filter(std::span<const double> data, const Value &cutoff, const Value &fs,
                                          const Value &order)
{
    const qint64 c = requireInt(cutoff, QStringLiteral("cutoff"));
    const qint64 f = requireInt(fs, QStringLiteral("fs"));
    const qint64 o = requireInt(order, QStringLiteral("order"));
    return butter_lowpass_filter(data, c, f, o);
}

std::vector<double> butter_lowpass_filter(std::span<const double> data, qint64 cutoff, qint64 fs, qint64 order)
{
    if (fs == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate of the low-pass filter is 0"));
    if (order < 1 || order > 1000)
        throw ValueError(QStringLiteral("The low-pass filter order must be between 1 and 1000, not %1").arg(order));
    const double nyq = 0.5 * double(fs);
    dsp::IirDesign d;
    d.order = int(order);
    d.wn = {double(cutoff) / nyq};
    d.btype = dsp::BandType::Lowpass;
    d.kind = dsp::FilterKind::Butter;
    const dsp::Ba ba = dsp::iirfilter_ba(d);
    return dsp::lfilter(ba, data);
}

std::vector<double> predenoise(std::span<const double> data, const Record &prepareparm)
{
    return predenoise(data, PrepareOptions::fromRecord(prepareparm));
}

std::vector<double> predenoise(std::span<const double> data, const PrepareOptions &o)
{
    const std::size_t datasize = data.size();
    std::vector<double> newdata = copyTrace(data);
    // A run asked to stop stops between the stages.
    if (o.waveletChecked) {
        newdata = wavelet_denoising(newdata);
        if (newdata.size() > datasize)
            newdata.resize(datasize);
        throwIfStopped();
    }
    if (o.filterChecked) {
        const int cutoff = cutoffFrequency(o.filterNum);
        newdata = butter_lowpass_filter(newdata, Value(cutoff), o.fs, Value(5));
        throwIfStopped();
    }
    if (o.savgolfilterchecked) {
        const qint64 wl = requireInt(o.window_length, QStringLiteral("window_length"));
        const qint64 po = requireInt(o.polyorder, QStringLiteral("polyorder"));
        if (wl < 1 || wl > 1000000 || po < 0 || po > 1000000)
            throw ValueError(QStringLiteral("Savitzky-Golay window %1 and degree %2 are out of range").arg(wl).arg(po));
        newdata = dsp::savgol_filter(newdata, int(wl), int(po), 0, 1.0, dsp::SavgolMode::Interp);
    }
    return newdata;
}

} // namespace velmora::stepreply
