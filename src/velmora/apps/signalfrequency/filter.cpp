#include "velmora/apps/signalfrequency/filter.h"

#include "core/errors.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

int readOrder(const Value &v)
{
    if (!v.isNumber())
        throw TypeError(QStringLiteral("filter order must be a number, not %1").arg(v.typeName()));
    const double d = v.toDouble();
    if (!(d >= 1.0) || d != std::floor(d) || d > 500.0)
        throw ValueError(QStringLiteral("filter order must be a whole number from 1 to 500, not %1").arg(v.repr()));
    return int(d);
}

double readFrequency(const Record &parm, const QString &key)
{
    const Value &v = parm.at(key);
    if (!v.isNumber())
        throw TypeError(QStringLiteral("filter frequency \"%1\" must be a number, not %2").arg(key, v.typeName()));
    return v.toDouble();
}

// None of the filter kinds passes more than it is given (a gain of at most 1, twice):
// a result far larger than the samples is the rounding of a design of high order with
// band edges close together (a band-stop of order 50, say), whose sections amplify far
// beyond what double precision carries. Such a result (values of 1e8 to 1e40 from
// samples of 100) was written into the channel as a filtered trace.
// The root mean square of the finite values, scaled by their largest magnitude before
// they are squared: samples beyond 1e154 squared overflowed to infinity (below 1e-162
// they vanished to 0), and every filter of such a trace was refused as a result far
// larger than its samples.
template <class T>
double finiteRms(std::span<const T> values)
{
    double peak = 0;
    for (const T v : values)
        if (std::isfinite(double(v)))
            peak = std::max(peak, std::abs(double(v)));
    if (peak == 0)
        return 0;
    double sum = 0;
    size_t n = 0;
    for (const T v : values)
        if (std::isfinite(double(v))) {
            const double r = double(v) / peak;
            sum += r * r;
            ++n;
        }
    return peak * std::sqrt(sum / double(n));
}

template <class T>
void checkMagnitude(std::span<const T> samples, const std::vector<double> &out, int order)
{
    const double rmsIn = finiteRms(samples), rmsOut = finiteRms(std::span<const double>(out));
    constexpr double limit = 100;
    if (rmsOut > limit * rmsIn)
        // Said in the language of the interface: the filter dialog shows it beside its fields.
        throw ValueError(QCoreApplication::translate(
                             "VlmFilter", "order %1 is too high for these band edges: choose a lower order")
                             .arg(order));
}

template <class T>
std::vector<double> runFilter(std::span<const T> samples, const Record &parm, double fs)
{
    const QString type = parm.at(QStringLiteral("filtertype")).toString();
    const QString pad = parm.at(QStringLiteral("padmethod")).toString();
    const QString band = parm.at(QStringLiteral("btype")).toString();
    const int order = readOrder(parm.at(QStringLiteral("order")));
    if (!(fs > 0.0) || !std::isfinite(fs))
        throw ValueError(QStringLiteral("sampling rate must be a positive number, not %1").arg(fs));
    if (!VlmFilter::filtertypes().contains(type))
        throw ValueError(QStringLiteral("unknown filter type '%1'; expected one of %2")
                             .arg(type, VlmFilter::filtertypes().join(", ")));
    if (!VlmFilter::padmethods().contains(pad))
        throw ValueError(QStringLiteral("unknown padding method '%1'; expected one of %2")
                             .arg(pad, VlmFilter::padmethods().join(", ")));

    dsp::IirDesign design;
    design.order = order;
    design.btype = dsp::parseBandType(band.toStdString());
    design.kind = dsp::parseFilterKind(type.toStdString());
    design.fs = fs;
    if (design.kind == dsp::FilterKind::Cheby1 || design.kind == dsp::FilterKind::Ellip)
        design.rp = VlmFilter::passbandRipple;
    if (design.kind == dsp::FilterKind::Cheby2 || design.kind == dsp::FilterKind::Ellip)
        design.rs = VlmFilter::stopbandAttenuation;
    switch (design.btype) {
    case dsp::BandType::Lowpass:
        design.wn = {readFrequency(parm, QStringLiteral("high"))};
        break;
    case dsp::BandType::Highpass:
        design.wn = {readFrequency(parm, QStringLiteral("low"))};
        break;
    case dsp::BandType::Bandpass:
    case dsp::BandType::Bandstop:
        design.wn = {readFrequency(parm, QStringLiteral("low")), readFrequency(parm, QStringLiteral("high"))};
        break;
    }
    if (samples.empty())
        throw ValueError("there are no samples to filter");
    const dsp::Sos sos = dsp::iirfilter_sos(design);
    std::vector<double> out = dsp::sosfiltfilt(sos, samples, dsp::parsePadType(pad.toStdString()));
    checkMagnitude(samples, out, order);
    return out;
}

} // namespace

VlmFilter::VlmFilter(std::span<const double> samples, Record parm, double fs)
    : doubles_(samples), parm_(std::move(parm)), fs_(fs)
{
}

VlmFilter::VlmFilter(std::span<const float> samples, Record parm, double fs)
    : floats_(samples), isFloat_(true), parm_(std::move(parm)), fs_(fs)
{
}

std::vector<double> VlmFilter::run() const
{
    return isFloat_ ? runFilter(floats_, parm_, fs_) : runFilter(doubles_, parm_, fs_);
}

QStringList VlmFilter::filtertypes()
{
    return {QStringLiteral("butter"), QStringLiteral("bessel"), QStringLiteral("cheby1"), QStringLiteral("cheby2"),
            QStringLiteral("ellip")};
}

QStringList VlmFilter::padmethods()
{
    return {QStringLiteral("odd"), QStringLiteral("even"), QStringLiteral("constant"), QStringLiteral("None")};
}

QStringList VlmFilter::btypes()
{
    return {QStringLiteral("lowpass"), QStringLiteral("highpass"), QStringLiteral("bandpass"), QStringLiteral("bandstop")};
}

} // namespace velmora
