#include "velmora/fileio/datafileio/puredatarw.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/mappedinput.h"
#include "core/mappedfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace velmora {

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
    QFile file(*filename);
    if (!file.open(QIODevice::ReadOnly))
        throw readerOpenError(*filename);
    const qint64 size = file.size();
    if (size == 0)
        throw ValueError(QCoreApplication::translate("DataLoad", "cannot mmap an empty file"));
    if (size % 4)
        throw ValueError(QCoreApplication::translate("DataLoad", "Size of available data is not a multiple of the data-type size."));
    file.close();
    // The samples stay mapped while a channel holds them; pages another program cuts
    // off the file later read as zeros instead of ending the process.
    std::shared_ptr<const MappedFile> map = MappedFile::open(*filename);
    const std::span<const std::byte> bytes = map->bytes();
    if (bytes.size() != size_t(size) || bytes.empty())
        throw IOError(QCoreApplication::translate("DataLoad", "%1 changed while it was opened").arg(*filename));
    // A change from here until the item is made is refused now, as the readers that
    // copy their samples refuse it; one after that when the samples are used.
    const MappedFile &mapped = *map;
    NdArray samples = NdArray::readOnlyView(std::move(map), bytes.data(), DType::Float32, {bytes.size() / 4});

    auto result = std::make_shared<VlmSamData>();
    result->fileinfo(fileTimes(*filename));
    Record info;
    info.insert("channelname", QStringLiteral("Current"));
    info.insert("unit", unit);
    info.insert("offset", 0);
    info.insert("fs", fs);
    info.insert("lowpassfilter", 0);
    ChannelMap channels;
    channels.insert("Current", VlmChannel(std::move(samples), std::move(info)));
    result->insert("sweep0", VlmDataSweep(std::move(channels), "sweep0"));
    checkUnchanged(mapped);
    return result;
}

} // namespace velmora
