#include "velmora/widget/vlmspewidget/spectrumaxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

void SpectrumAxis::setfunc(std::function<double(double)> func, std::vector<double> wavelength)
{
    wavefunc_ = std::move(func);
    wavelength_ = std::move(wavelength);
}

std::vector<std::pair<double, double>> SpectrumAxis::tickSpacing(double minVal, double maxVal, double size) const
{
    const double span = std::abs(maxVal - minVal);
    if (!(span > 0) || !std::isfinite(span)) return {{1.0, 0.0}};
    const double wanted = std::max(2.0, size / 100.0);
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double mantissa = 10;
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) { mantissa = m; break; }
    const double major = mantissa * power;
    const double minor = major / (mantissa == 2 ? 2 : 5);
    return {{major, 0.0}, {minor, 0.0}};
}

std::vector<SpectrumAxis::Level> SpectrumAxis::tickValues(double minVal, double maxVal, double size) const
{
    if (minVal > maxVal) std::swap(minVal, maxVal);
    minVal *= scale;
    maxVal *= scale;
    std::vector<Level> result;
    std::vector<double> all;
    for (const auto &[spacing, offset] : tickSpacing(minVal, maxVal, size)) {
        const double start = std::ceil((minVal - offset) / spacing) * spacing + offset;
        const qint64 count = qint64(std::trunc((maxVal - start) / spacing)) + 1;
        std::vector<double> kept;
        for (qint64 i = 0; i < std::min<qint64>(count, 10000); ++i) {
            const double x = (double(i) * spacing + start) / scale;
            const double tolerance = spacing / scale * 0.01;
            const bool clash = std::any_of(all.begin(), all.end(), [&](double y) { return std::abs(y - x) <= tolerance; });
            if (!clash) kept.push_back(x);
        }
        all.insert(all.end(), kept.begin(), kept.end());
        result.emplace_back(spacing / scale, std::move(kept));
    }
    return result;
}

QStringList SpectrumAxis::tickStrings(const std::vector<double> &values, double scale, double spacing) const
{
    // The decimals follow the step between two labels in the labels' own unit (a
    // wavelength step of 0.6 nm needs one), so neighbouring labels never read alike.
    // Decimals taken from the spacing in columns named ticks with values they do not
    // stand at: for 532.25 + 0.1 x at a spacing of 5 columns the ticks at 532.75 and
    // 533.25 nm both read "533".
    double step = std::abs(spacing * scale);
    if (wavefunc_ && !values.empty()) {
        const double at = values.front() * scale;
        const double labelStep = std::abs(wavefunc_(at + spacing * scale) - wavefunc_(at));
        if (labelStep > 0 && std::isfinite(labelStep)) step = labelStep;
    }
    // (A step read off the function as 0.9999999999999999 is a step of 1.)
    const int least = step > 0 && std::isfinite(step) ? std::max(0, int(std::ceil(-std::log10(step) - 1e-9))) : 0;
    // Labels also read within a twentieth of the step of their value (a step of 1.2 nm
    // labels 501.2, not 501): one decimal more than the step's own always does.
    bool close = true;
    const auto format = [&](int decimals) {
        QStringList out;
        close = true;
        char buf[64];
        for (double v : values) {
            const double vs = wavefunc_ ? wavefunc_(v * scale) : v * scale;
            if (std::abs(vs) < 0.001 || std::abs(vs) >= 10000) {
                std::snprintf(buf, sizeof buf, "%g", vs);
            } else {
                std::snprintf(buf, sizeof buf, "%0.*f", decimals, vs);
                close = close && std::abs(std::strtod(buf, nullptr) - vs) <= step / 20;
            }
            out << QString::fromLatin1(buf);
        }
        return out;
    };
    const auto repeats = [](const QStringList &labels) {
        for (qsizetype i = 1; i < labels.size(); ++i)
            if (labels[i] == labels[i - 1]) return true;
        return false;
    };
    int places = least;
    QStringList out = format(places);
    while ((!close || repeats(out)) && places < least + 1) out = format(++places);
    return out;
}

void SpectrumAxis::generate(const QCPRange &range, const QLocale &, QChar, int, QVector<double> &ticks,
                            QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    const std::vector<Level> levels = tickValues(range.lower, range.upper, length_);
    ticks.clear();
    if (levels.empty()) return;
    ticks = QVector<double>(levels[0].second.begin(), levels[0].second.end());
    if (subTicks) {
        subTicks->clear();
        if (levels.size() > 1) *subTicks = QVector<double>(levels[1].second.begin(), levels[1].second.end());
    }
    if (tickLabels) {
        const QStringList labels = tickStrings(levels[0].second, scale, levels[0].first);
        *tickLabels = QVector<QString>(labels.begin(), labels.end());
    }
}

} // namespace velmora
