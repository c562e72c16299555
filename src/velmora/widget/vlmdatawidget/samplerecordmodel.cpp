#include "velmora/widget/vlmdatawidget/samplerecordmodel.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace velmora {

SampleRecordModel::SampleRecordModel(std::shared_ptr<VlmSamData> samdata) : model(std::move(samdata)) {}

void SampleRecordModel::updateview(const QString &sweep, const QString &channel)
{
    currentviewchannel = channel;
    currentviewsweep = sweep;
    emit viewchanged(true);
}

VlmDataSweep &SampleRecordModel::viewsweep() const
{
    if (!currentviewsweep)
        throw KeyError(QStringLiteral("None"));
    return (*model)[*currentviewsweep];
}

VlmChannel &SampleRecordModel::viewdata() const
{
    VlmDataSweep &sweep = viewsweep();
    if (!currentviewchannel)
        throw KeyError(QStringLiteral("None"));
    return sweep[*currentviewchannel];
}

double SampleRecordModel::fs() const { return viewdata().fs(); }

std::pair<qint64, qint64> SampleRecordModel::gettempmask(double starttime, double endtime) const
{
    const double rate = fs();
    const double n = double(viewdata().size());
    // Truncated toward zero, each on its own and not put in order: cursors in reverse
    // order select nothing. Kept inside the channel (so a time far out cannot overflow
    // the index), which selects the same samples.
    auto index = [&](double t) {
        const double i = std::trunc(t * rate);
        return qint64(std::isnan(i) ? 0.0 : std::clamp(i, 0.0, n));
    };
    return {index(starttime), index(endtime)};
}

void SampleRecordModel::updatemask(double starttime, double endtime)
{
    const auto [a, b] = gettempmask(starttime, endtime);
    mask = {a, b};
}

std::pair<qint64, qint64> SampleRecordModel::maskRange() const
{
    const qint64 n = viewdata().size();
    const qint64 a = std::clamp<qint64>(mask.first.value_or(0), 0, n);
    const qint64 b = std::clamp<qint64>(mask.second.value_or(n), a, n);
    return {a, b};
}

NdArray SampleRecordModel::maskdata() const
{
    const auto [a, b] = maskRange();
    return viewdata().data().slice(a, b);
}

std::vector<double> SampleRecordModel::masktime() const
{
    // The times of the channel's time axis (numpy's linspace from 0 to (n - 1) / fs),
    // made for the range only.
    const auto [a, b] = maskRange();
    return rangeTimes(a, b, viewdata().size(), fs());
}

std::vector<double> SampleRecordModel::rangeTimes(qint64 a, qint64 b, qint64 n, double rate)
{
    std::vector<double> t;
    t.reserve(size_t(b - a));
    const double step = n < 2 ? 0.0 : (double(n - 1) / rate) / double(n - 1);
    for (qint64 k = a; k < b; ++k)
        t.push_back(double(k) * step);
    return t;
}

QString SampleRecordModel::fileinfo_totext() const
{
    QStringList lines;
    for (const auto &[key, value] : fileinfo())
        lines << key + QStringLiteral(" : ") + value.asString();
    return lines.join(u'\n');
}

} // namespace velmora
