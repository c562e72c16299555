#include "velmora/apps/signalfrequency/superlets.h"

#include "core/errors.h"
#include "dsp/superlet.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace velmora {

namespace {

qint64 whole(const Record &s, const char *key)
{
    if (!s.contains(QLatin1String(key)))
        throw KeyError(QStringLiteral("%1: the setting is missing").arg(QLatin1String(key)));
    return s.at(QLatin1String(key)).toInt();
}

} // namespace

void checkSuperletSettings(double f, const Record &s, std::size_t n)
{
    static const QStringList known{"ds", "endfs", "basenorm", "adaptive", "order_max", "order_min", "c_1"};
    for (const auto &[key, v] : s)
        if (!known.contains(key))
            throw TypeError(QStringLiteral("superletsrun() got an unexpected keyword argument '%1'").arg(key));
    if (!(f > 0))
        throw ValueError(QStringLiteral("f: the sampling rate must be positive"));
    const qint64 ds = whole(s, "ds"), endfs = whole(s, "endfs");
    if (ds < 1)
        throw ValueError(QStringLiteral("ds: the number of frequencies must be at least 1, not %1").arg(ds));
    if (endfs <= 0 || double(endfs) > f / 2)
        throw ValueError(QStringLiteral("endfs: %1 Hz is outside 0 .. %2 Hz (half the sampling rate)").arg(endfs).arg(f / 2));
    const qint64 omin = whole(s, "order_min"), omax = whole(s, "order_max"), c1 = whole(s, "c_1");
    if (omin < 1)
        throw ValueError(QStringLiteral("order_min: the order must be at least 1, not %1").arg(omin));
    if (omax < omin)
        throw ValueError(QStringLiteral("order_max: %1 is below order_min (%2)").arg(omax).arg(omin));
    if (c1 < 1)
        throw ValueError(QStringLiteral("c_1: the cycles must be at least 1, not %1").arg(c1));
    if (n == 0)
        throw ValueError(QStringLiteral("the signal holds no samples"));
    if (double(ds) * double(n) > double(std::size_t(1) << 27))
        throw ValueError(QStringLiteral("ds: %1 frequencies of %2 samples make a map too large to hold").arg(ds).arg(n));
}

SuperletMap superletsrun(std::span<const double> data, double f, const Record &s)
{
    return superletsrun(data, f, s, nullptr);
}

SuperletMap superletsrun(std::span<const double> data, double f, const Record &s, const std::atomic<bool> *stop)
{
    checkSuperletSettings(f, s, data.size());
    // A sample that is no number spreads through every frequency's transform (the
    // responses are taken in the frequency domain), so the map was NaN throughout: a batch
    // wrote it as an empty figure and said it had finished, a window said only that the
    // map's image held no finite value.
    for (double v : data)
        if (!std::isfinite(v))
            throw ValueError(QCoreApplication::translate(
                "Superlets", "The signal holds samples that are not numbers (NaN or infinite); it has no superlet map."));
    const qint64 ds = whole(s, "ds");
    const double endfs = double(whole(s, "endfs"));
    SuperletMap out;
    for (qint64 k = 1; k <= ds; ++k)
        out.freqs.push_back(endfs * double(k) / double(ds));
    dsp::SuperletOrders orders;
    orders.order_min = int(whole(s, "order_min"));
    orders.order_max = int(whole(s, "order_max"));
    orders.c1 = double(whole(s, "c_1"));
    orders.adaptive = s.value(QStringLiteral("adaptive"), true).truthy();
    out.amp = dsp::superlet(data, f, out.freqs, orders, stop);
    out.columns = data.size();
    if (s.value(QStringLiteral("basenorm"), true).truthy())
        for (std::size_t r = 0; r < out.freqs.size(); ++r) {
            double *row = out.amp.data() + r * out.columns;
            double mean = 0;
            for (std::size_t t = 0; t < out.columns; ++t)
                mean += row[t];
            mean /= double(out.columns);
            if (mean > 0)
                for (std::size_t t = 0; t < out.columns; ++t)
                    row[t] /= mean;
        }
    out.extent = {0.0, double(data.size()) / f, out.freqs.front(), out.freqs.back()};
    // A single frequency spans no height from its first to its last frequency, and its
    // map was drawn as nothing: its row is a band of the frequencies' spacing about it.
    if (out.freqs.size() == 1) {
        const double half = endfs / double(ds) / 2;
        out.extent[2] = endfs - half;
        out.extent[3] = endfs + half;
    }
    return out;
}

} // namespace velmora
