#include "velmora/fileio/datafileio/speio.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/mappedinput.h"
#include "velmora/fileio/datafileio/specreader.h"

#include <QCoreApplication>
#include <QByteArrayView>

#include <cstring>

namespace velmora {

namespace {

constexpr qint64 kDataStart = 4100;

// The frames in bytes, the whole file.
std::shared_ptr<VlmSpeData> readSpe(const QString &filename, std::span<const std::byte> bytes)
{
    const auto *start = reinterpret_cast<const uchar *>(bytes.data());
    const qint64 size = qint64(bytes.size());
    const SpeHeader h = fetchData(bytes);

    const qint64 frames = h.Frame.isText() ? pyint(h.Frame) : h.numFrames;
    // A version 3 footer follows the frames: they end where it begins.
    qint64 end = size;
    if (h.Frame.isText()) {
        const qsizetype at = QByteArrayView(reinterpret_cast<const char *>(start), size).lastIndexOf("<SpeFormat");
        if (at >= 0)
            end = at;
    }
    if (frames < 0)
        throw ValueError(QCoreApplication::translate("DataLoad", "negative frame count %1").arg(frames));
    const DType type = h.np_type.value_or(DType::Float64);
    const qint64 frameBytes = h.Count * h.itemsize;
    // Frames of no values take no bytes, so nothing in the file bounds their count.
    if (frames > 0 && frameBytes == 0)
        throw ValueError(QCoreApplication::translate("DataLoad", "the %1 frames of the file hold no values (%2 x %3)")
                             .arg(frames).arg(h.frameWidth).arg(h.frameHeight));
    if (frames > 0 && (end < kDataStart || frameBytes > end || frames > (end - kDataStart) / std::max<qint64>(frameBytes, 1)))
        throw ValueError(QCoreApplication::translate("DataLoad", "the file holds fewer than the %1 frames its header announces").arg(frames));

    // One copy of the sample block; every frame's region is a view on it.
    NdArray all(type, {size_t(frames), size_t(h.frameHeight), size_t(h.frameWidth)});
    if (frames * frameBytes > 0)
        std::memcpy(all.mutableRawData(), start + kDataStart, size_t(frames * frameBytes));

    std::vector<double> wl;
    wl.reserve(h.Wavedata.size());
    for (const Value &v : h.Wavedata)
        wl.push_back(v.isText() ? parsePyFloat(v.toString()) : v.toDouble());
    NdArray wavelength = NdArray::fromVector(std::move(wl));

    auto result = std::make_shared<VlmSpeData>();
    Record info;
    info.insert("filename", filename);
    info.insert("fileformat", QStringLiteral("spe"));
    info.insert("senserPixel", List{Value(h.frameWidth), Value(h.frameHeight)});
    info.insert("Version", h.Version);
    info.insert("Frame", h.Frame);
    info.insert("Width", h.Width);
    info.insert("Height", h.Height);
    info.insert("Laser", h.Laser);
    info.insert("Date", h.Date);
    info.insert("Time", h.Time);
    info.insert("ExpTime", h.ExpTime);
    info.insert("CWL", h.CWL);
    info.insert("Grating", h.Grating);
    info.insert("BG", h.BG);
    result->fileinfo(info);
    result->setWavelength(wavelength);
    for (qint64 k = 0; k < frames; ++k) {
        Record region;
        region.insert("x", 0);
        region.insert("width", h.frameWidth);
        region.insert("xBinning", 1);
        region.insert("y", 0);
        region.insert("height", h.frameHeight);
        region.insert("yBinning", 1);
        VlmROI roi(all.slice(k, k + 1).reshaped({size_t(h.frameHeight), size_t(h.frameWidth)}), std::move(region));
        roi.setWavelength(wavelength);
        RegionMap regions;
        regions.insert("roi0", std::move(roi));
        const QString name = QStringLiteral("frame%1").arg(k);
        result->insert(name, VlmSpeFrame(std::move(regions), name));
    }
    return result;
}

} // namespace

std::shared_ptr<VlmSpeData> SpeFile::read() const
{
    if (!filename)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    const auto file = mapInput(*filename);
    return readMapped(*file, [&] { return readSpe(*filename, file->bytes()); });
}

} // namespace velmora
