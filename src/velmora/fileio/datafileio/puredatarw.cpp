#include "velmora/fileio/datafileio/puredatarw.h"

#include "core/errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

// Keeps a read-only mapping of a file alive; the last array holding it unmaps it.
struct Mapping {
    QFile file;
    uchar *bytes = nullptr;
    ~Mapping()
    {
        if (bytes)
            file.unmap(bytes);
    }
};

} // namespace

Record fileTimes(const QString &filename)
{
    const QDateTime m = QFileInfo(filename).lastModified();
    Record r;
    r.insert("filename", filename);
    r.insert("filedate", m.toString(QStringLiteral("yyyyMMdd")));
    r.insert("filetime", m.toString(QStringLiteral("HH:mm:ss")));
    return r;
}

std::shared_ptr<VlmSamData> PureData_io::read() const
{
    if (!filename)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    auto map = std::make_shared<Mapping>();
    map->file.setFileName(*filename);
    if (!map->file.open(QIODevice::ReadOnly))
        throw openError(*filename);
    const qint64 size = map->file.size();
    if (size == 0)
        throw ValueError(QStringLiteral("cannot mmap an empty file"));
    if (size % 4)
        throw ValueError(QStringLiteral("Size of available data is not a multiple of the data-type size."));
    map->bytes = map->file.map(0, size);
    if (!map->bytes)
        throw IOError(QStringLiteral("cannot map %1: %2").arg(*filename, map->file.errorString()));
    const uchar *bytes = map->bytes;
    NdArray samples = NdArray::readOnlyView(std::move(map), bytes, DType::Float32, {size_t(size / 4)});

    auto result = std::make_shared<VlmSamData>();
    result->setFileinfo(fileTimes(*filename));
    Record info;
    info.insert("channelname", QStringLiteral("Current"));
    info.insert("unit", unit);
    info.insert("offset", 0);
    info.insert("fs", fs);
    info.insert("lowpassfilter", 0);
    ChannelMap channels;
    channels.insert("Current", VlmChannel(std::move(samples), std::move(info)));
    result->insert("sweep0", VlmDataSweep(std::move(channels), "sweep0"));
    return result;
}

} // namespace velmora
