#include "velmora/apps/signalfrequency/vlmfft.h"

#include "core/errors.h"
#include "dsp/spectral.h"
#include "frame/dataframe.h"
#include "frame/ndarray.h"
#include "velmora/widget/daravevevidazod/nanoporestore.h"
#include "velmora/widget/toolwidget/psdparam.h"

namespace velmora {

namespace {

// The periodogram of x with the keyword record p.
template <class T>
dsp::Spectrum periodogram(std::span<const T> x, const Record &p)
{
    static const QStringList keys{"fs", "window", "nfft", "detrend", "return_onesided", "scaling", "axis"};
    for (const auto &[key, v] : p)
        if (!keys.contains(key))
            throw TypeError(QStringLiteral("periodogram() got an unexpected keyword argument '%1'").arg(key));
    // A column has the one axis, 0 or -1.
    if (p.contains(QStringLiteral("axis"))) {
        const qint64 axis = p.at(QStringLiteral("axis")).toInt();
        if (axis != 0 && axis != -1)
            throw IndexError(QStringLiteral("axis %1 is out of bounds for a column of one dimension").arg(axis));
    }
    const double fs = p.value(QStringLiteral("fs"), 1.0).toDouble();
    // A rate of 0 or below, or one that is not finite, would give frequencies and densities
    // of infinities and NaN without a word: it is refused naming "fs".
    if (!(fs > 0) || !std::isfinite(fs))
        throw ValueError(QStringLiteral("fs must be a positive number, not %1").arg(fs));
    std::optional<std::size_t> nfft;
    if (p.contains(QStringLiteral("nfft")) && !p.at(QStringLiteral("nfft")).isNull()) {
        const qint64 n = p.at(QStringLiteral("nfft")).toInt();
        if (n <= 0)
            throw ValueError(QStringLiteral("nfft must be a positive whole number"));
        nfft = std::size_t(n);
    }
    const dsp::Detrend detrend = dsp::parseDetrend(p.value(QStringLiteral("detrend"), QStringLiteral("constant")).asString().toStdString());
    // The periodogram's scalings are "density" and "spectrum" alone: the kit's parser also
    // takes "psd" (the STFT's name of the density), which gave densities under the unit
    // of a power spectrum.
    const QString scalingName = p.value(QStringLiteral("scaling"), QStringLiteral("density")).asString();
    if (scalingName != u"density" && scalingName != u"spectrum")
        throw ValueError(QStringLiteral("Unknown scaling: '%1'").arg(scalingName));
    const dsp::Scaling scaling = dsp::parseScaling(scalingName.toStdString());
    if (x.empty())
        return {};   // an empty column has an empty spectrum
    return dsp::periodogram(x, fs, p.value(QStringLiteral("window"), QStringLiteral("boxcar")).asString().toStdString(), nfft,
                            detrend, p.value(QStringLiteral("return_onesided"), true).truthy(), scaling);
}

// A float or double column is read where it lies: a copy of a long float column in
// doubles was twice its size.
dsp::Spectrum spectrumOf(const frame::NDArray &values, const Record &p)
{
    const frame::Column &c = values.flat();
    if (c.dtype() == frame::DType::Float32)
        return periodogram(std::span<const float>(c.f32().data(), c.f32().size()), p);
    if (c.dtype() == frame::DType::Float64)
        return periodogram(std::span<const double>(c.f64().data(), c.f64().size()), p);
    const std::vector<double> x = values.toDoubles();
    return periodogram(std::span<const double>(x), p);
}

} // namespace

FreqAnalysis::FreqAnalysis(std::vector<VlmSeriers> datas_, QString freqtype_, double fs_)
    : datas(std::move(datas_)), freqtype(std::move(freqtype_)), fs(fs_)
{
}

std::optional<FreqResult> FreqAnalysis::run() const
{
    if (freqtype != u"psd")
        return std::nullopt;
    VlmPsdParam dialog(fs);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return std::nullopt;
    return psd(*parm);
}

FreqResult FreqAnalysis::psd(const Record &parm) const
{
    std::vector<std::vector<double>> columns;
    frame::FrameInput::Rows header(4);
    for (const VlmSeriers &column : datas) {
        dsp::Spectrum s = spectrumOf(column.values(), parm);
        const QString unit = nanoporestore::SignalModel::psdUnit(column.unit(), parm.at(QStringLiteral("scaling")).asString());
        if (!columns.empty() && columns.front().size() != s.f.size())
            throw ValueError(QStringLiteral("The spectra have different lengths (%1 and %2 bins): they cannot share one sheet.")
                                 .arg(columns.front().size())
                                 .arg(s.f.size()));
        columns.push_back(std::move(s.f));
        columns.push_back(std::move(s.pxx));
        const QString rows[4][2] = {{"Frequency", "PSD"}, {"X", "Y"}, {"Hz", unit}, {"float64", "float64"}};
        for (int r = 0; r < 4; ++r)
            for (const QString &entry : rows[r])
                header[size_t(r)].push_back(frame::Scalar(frame::NDArray::cutText(entry, 20)));   // 20 code points
    }
    // One row per frequency bin, the columns side by side (lettered by the sheet).
    const size_t bins = columns.empty() ? 0 : columns.front().size();
    std::vector<double> rowMajor(bins * columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t r = 0; r < bins; ++r)
            rowMajor[r * columns.size() + c] = columns[c][r];
    FreqResult out{VlmArray(frame::NDArray::matrix(qint64(bins), qint64(columns.size()), std::move(rowMajor)), header), {}};
    out.datapool.insert(QStringLiteral("X"), {});
    out.datapool.insert(QStringLiteral("Y"), {});
    const QStringList letters = out.sheet.columns(), labels = out.sheet.xylabel();
    for (const QString &role : {QStringLiteral("X"), QStringLiteral("Y")})
        for (int c = 0; c < letters.size(); ++c)
            if (labels.value(c) == role)
                out.datapool[role].push_back(out.sheet.getcolitem(letters[c]));
    return out;
}

} // namespace velmora
