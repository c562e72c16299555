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

// The bytes from one frame's start to the next as the version 3 footer's frame block
// gives them (its "stride" attribute), or 0 when it gives none. A frame is followed by
// its metadata (time stamps, frame tracking numbers) when the acquisition recorded any.
qint64 footerFrameStride(QByteArrayView footer)
{
    const qsizetype type = footer.indexOf("type=\"Frame\"");
    if (type < 0)
        return 0;
    const qsizetype open = footer.first(type).lastIndexOf('<');
    const qsizetype close = footer.indexOf('>', type);
    if (open < 0 || close < 0)
        return 0;
    const QByteArrayView tag = footer.sliced(open, close - open);
    const qsizetype at = tag.indexOf(" stride=\"");
    if (at < 0)
        return 0;
    const QByteArrayView rest = tag.sliced(at + 9);
    const qsizetype end = rest.indexOf('"');
    bool ok = false;
    const qint64 stride = end < 0 ? 0 : rest.first(end).toLongLong(&ok);
    return ok && stride > 0 ? stride : 0;
}

// The frames in bytes, the whole file.
std::shared_ptr<VlmSpeData> readSpe(const QString &filename, std::span<const std::byte> bytes)
{
    const auto *start = reinterpret_cast<const uchar *>(bytes.data());
    const qint64 size = qint64(bytes.size());
    // A version 3 file describes its frames in the XML footer behind them: without one
    // (a file cut short) every value cut from the footer is empty, and the failure read
    // "invalid literal for int() with base 10: ''".
    const bool version3 = pyround(from_bytes(bytes, "f", 1992).toDouble(), 1) >= 3;
    const QByteArrayView whole(reinterpret_cast<const char *>(start), size);
    // Only a version 3 file has a footer: searched for in a version 2 file, whose bytes
    // hold none, the search went over every sample and took half of a large file's read.
    const qsizetype footerAt = version3 ? whole.lastIndexOf("<SpeFormat") : -1;
    if (version3 && footerAt < 0)
        throw ValueError(QCoreApplication::translate("DataLoad", "the SPE 3 file has no XML footer after its frames "
                                                                 "(it may have been cut short)"));
    // A version 2 header's list of the converter has a wavelength for each of the
    // frame's width x height values; the frame's axis is made below, one wavelength per
    // column. Made and dropped, the list cost 740 MB and 4 s for one 4096 x 4096 frame,
    // and a 1 x 1 frame failed to load with a division by zero.
    SpeHeader h;
    try {
        h = fetchData(bytes, false);
    } catch (const ValueError &) {
        // A file of a camera without a spectrograph's calibration lists no wavelengths;
        // the list read as empty failed with "could not convert string to float: ''".
        if (version3 && !whole.sliced(footerAt).contains("<Wavelength "))
            throw ValueError(QCoreApplication::translate("DataLoad", "the SPE 3 file gives no wavelengths of its columns "
                                                                     "(its footer has no wavelength calibration)"));
        throw;
    }

    const qint64 frames = h.Frame.isText() ? pyint(h.Frame) : h.numFrames;
    // A version 3 footer follows the frames: they end where it begins.
    qint64 end = size;
    if (h.Frame.isText()) {
        const qsizetype at = footerAt >= 0 ? footerAt : whole.lastIndexOf("<SpeFormat");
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
    // Frames with metadata behind them lie a stride apart, which the footer gives; read
    // back to back, every frame after the first took its predecessor's metadata for
    // samples and lost as many of its own (a stride shorter than a frame is no layout
    // and is left to the frames back to back).
    qint64 stride = frameBytes;
    if (h.Frame.isText() && end < size)
        stride = std::max(stride, footerFrameStride(QByteArrayView(reinterpret_cast<const char *>(start) + end, size - end)));
    if (frames > 0 && (end < kDataStart || frameBytes > end - kDataStart
                       || frames - 1 > (end - kDataStart - frameBytes) / std::max<qint64>(stride, 1)))
        throw ValueError(QCoreApplication::translate("DataLoad", "the file holds fewer than the %1 frames its header announces").arg(frames));

    // One copy of the samples; every frame's region is a view on it.
    NdArray all(type, {size_t(frames), size_t(h.frameHeight), size_t(h.frameWidth)});
    if (frames * frameBytes > 0) {
        auto *to = static_cast<uchar *>(all.mutableRawData());
        if (stride == frameBytes)
            std::memcpy(to, start + kDataStart, size_t(frames * frameBytes));
        else
            for (qint64 k = 0; k < frames; ++k)
                std::memcpy(to + k * frameBytes, start + kDataStart + k * stride, size_t(frameBytes));
    }

    std::vector<double> wl;
    if (h.Frame.isText()) {
        wl.reserve(h.Wavedata.size());
        for (const Value &v : h.Wavedata)
            wl.push_back(v.isText() ? parsePyFloat(v.toString()) : v.toDouble());
    } else if (h.frameWidth > 0) {
        // A version 2 header gives the wavelengths of the first and the last column:
        // one wavelength per column from the one to the other. The header's list has a
        // value for each of the frame's width x height values, so for a frame of
        // several rows its first `width` values covered only the start of the range
        // (a 3 x 2 frame from 500 to 600 nm read 500, 520, 540 nm across its columns).
        const double first = from_bytes(bytes, "d", 3183).toDouble();
        const double last = from_bytes(bytes, "d", 3199).toDouble();
        const qint64 w = h.frameWidth;
        wl.reserve(size_t(w));
        for (qint64 j = 0; j < w; ++j)
            wl.push_back(w == 1 ? first : first + double(j) * ((last - first) / double(w - 1)));
    }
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
