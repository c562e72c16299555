/*
 * Decodes an xdat recording by two routes: the header fields are read one at a time through
 * StructFile, which seeks to each absolute position, while the samples are copied out of a memory
 * mapping of the same file. Xdat_io::read ties the two together: it maps the file, reads the
 * header, checks the size of the sample block, splits the pairs into two arrays, and only then
 * turns the header's codes and times into channel and file information. Problems are reported by
 * throwing, so a caller gets either a whole object or none.
 */
#include "velmora/fileio/datafileio/xdatrw.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/fileio/datafileio/mappedinput.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cstring>

namespace velmora {

// Offsets are absolute and the widths follow from the codes: "7i" takes 28 bytes, so StartTime
// fills 12 to 39 and StopTime begins at 40. Bytes 88 to 91 belong to no field and are not read.
const std::vector<XdatField> xdata_header = {
    {"Version", "f", 0},       {"DeviceSeries", "i", 4}, {"Vref", "f", 8},
    {"StartTime", "7i", 12},   {"StopTime", "7i", 40},   {"Voffset", "f", 68},
    {"Ioffset", "f", 72},      {"SamplingRate", "i", 76}, {"CutoffFrequency", "i", 80},
    {"DataCount", "i", 84},    {"DataByteLength", "i", 92},
};
// The header's code is the position in the table, so code 2 means 50000; reordering or inserting
// entries changes the meaning of existing files.
const std::vector<qint64> sampling = {1000, 10000, 50000, 100000, 250000, 500000};
const std::vector<qint64> CutOffFreq = {0, 10000, 5000};

namespace {

// Equals the end of the last header field (92 + 4). It is both subtracted from the file size and
// used as the start of the samples, so it must change together with the layout.
constexpr qint64 kHeaderSize = 96;

struct Code {
    int count = 1;
    char type = 'f';
};

// The last character is the type and whatever stands before it is the count: "7i" gives 7 and 'i',
// a bare "f" keeps the count of 1. A count of 0 is accepted and describes no values.
Code parseCode(const QString &fmt)
{
    Code c;
    if (fmt.isEmpty())
        throw ValueError(QStringLiteral("bad char in struct format"));
    c.type = fmt.back().toLatin1();
    if (c.type != 'f' && c.type != 'i')
        throw ValueError(QStringLiteral("bad char in struct format"));
    if (fmt.size() > 1) {
        bool ok = false;
        c.count = fmt.left(fmt.size() - 1).toInt(&ok);
        if (!ok || c.count < 0)
            throw ValueError(QStringLiteral("bad char in struct format"));
    }
    return c;
}

// The caller owns the QFile and must keep it alive as long as the returned pointer is in use,
// because that pointer is the address of the same object.
QFile *openFile(const std::optional<QString> &name, QFile &file)
{
    if (!name)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    file.setFileName(*name);
    if (!file.open(QIODevice::ReadOnly))
        throw readerOpenError(*name);
    return &file;
}

// Python's table lookup by position; negative codes are refused.
qint64 lookup(const std::vector<qint64> &table, qint64 code)
{
    if (code < 0 || code >= qint64(table.size()))
        throw IndexError(QCoreApplication::translate("DataLoad", "list index out of range"));
    return table[size_t(code)];
}

} // namespace

// Takes all values in one read of 4 * count bytes, so a short stream is noticed before any value
// is decoded. Floats widen to double and integers to 64 bits.
List StructFile::read_f(const QString &fmt, std::optional<qint64> offset)
{
    const Code c = parseCode(fmt);
    if (offset && !stream_->seek(*offset))
        throw ValueError(QCoreApplication::translate("DataLoad", "unpack requires a buffer of %1 bytes").arg(4 * c.count));
    const QByteArray b = stream_->read(4 * c.count);
    if (b.size() != 4 * c.count)
        throw ValueError(QCoreApplication::translate("DataLoad", "unpack requires a buffer of %1 bytes").arg(4 * c.count));
    List out;
    for (int k = 0; k < c.count; ++k) {
        if (c.type == 'f') {
            float f;
            // Copied rather than cast, since the bytes in the buffer need not be aligned for a
            // float.
            std::memcpy(&f, b.constData() + 4 * k, 4);
            out.emplace_back(double(f));
        } else {
            qint32 i;
            std::memcpy(&i, b.constData() + 4 * k, 4);
            out.emplace_back(qint64(i));
        }
    }
    return out;
}

// Packs everything into memory before touching the stream, so a wrong number of arguments leaves
// the stream as it was.
void StructFile::write_f(const QString &fmt, std::optional<qint64> offset, const List &args)
{
    const Code c = parseCode(fmt);
    if (int(args.size()) != c.count)
        throw ValueError(QStringLiteral("pack expected %1 items for packing (got %2)").arg(c.count).arg(args.size()));
    QByteArray b;
    for (const Value &v : args) {
        if (c.type == 'f') {
            const float f = float(v.toDouble());
            b.append(reinterpret_cast<const char *>(&f), 4);
        } else {
            const qint32 i = qint32(v.toInt());
            b.append(reinterpret_cast<const char *>(&i), 4);
        }
    }
    if (offset && !stream_->seek(*offset))
        throw IOError(QStringLiteral("cannot seek to %1").arg(*offset));
    if (stream_->write(b) != b.size())
        throw IOError(QStringLiteral("write failed"));
}

Record Xdat_io::read_header() const
{
    QFile file;
    StructFile s(openFile(filename, file));
    Record header;
    for (const XdatField &f : xdata_header) {
        List v = s.read_f(f.fmt, f.offset);
        // Single values are stored bare and repeated ones as a list; read() counts on this when it
        // calls toInt() on the codes and toList() on StartTime.
        header.insert(f.key, v.size() == 1 ? v.front() : Value(std::move(v)));
    }
    return header;
}

std::shared_ptr<VlmSamData> Xdat_io::read() const
{
    auto result = std::make_shared<VlmSamData>();
    if (!filename)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    // Mapped before the header is read: a change of the file from then on shows in
    // the mapping's check, also one that makes the header fail.
    const auto file = mapInput(*filename);
    const Record header = readMapped(*file, [&] { return read_header(); });
    // The size is made signed before the subtraction, so a file of 90 bytes gives -6 and is caught
    // below instead of wrapping round to a huge number.
    const qint64 blockBytes = qint64(file->bytes().size()) - kHeaderSize;
    if (blockBytes < 0)   // shorter than the header just read
        throw IOError(QCoreApplication::translate("DataLoad", "%1 changed while it was read").arg(*filename));
    if (blockBytes % 4)
        throw ValueError(QCoreApplication::translate("DataLoad", "size of available data is not a multiple of the data-type size"));
    const qint64 values = blockBytes / 4;
    // A block of 12 bytes holds 3 values, which leaves one current without its voltage, so it is
    // refused; 16 bytes give 2 pairs.
    if (values % 2)
        throw ValueError(QCoreApplication::translate("DataLoad", "cannot reshape array of size %1 into shape (%2,2)").arg(values).arg(values / 2));
    const size_t pairs = size_t(values / 2);
    std::vector<float> current(pairs), voltage(pairs);
    // A file that ends right after its header is valid and gives two empty channels.
    if (pairs) {
        // One pass from the read-only mapping straight into the two channels.
        const std::byte *block = file->bytes().data() + kHeaderSize;
        for (size_t i = 0; i < pairs; ++i) {
            // Pair i starts 8 * i bytes into the block, current first: pair 1 has its current at
            // bytes 8 to 11 and its voltage at 12 to 15.
            std::memcpy(&current[i], block + 8 * i, 4);
            std::memcpy(&voltage[i], block + 8 * i + 4, 4);
        }
        // Comes after the loop so that the time spent copying is covered by the check as well.
        checkUnchanged(*file);
    }

    logging::printLine(header.repr());

    const qint64 fs = lookup(sampling, header.at("SamplingRate").toInt());
    const qint64 lowpass = lookup(CutOffFreq, header.at("CutoffFrequency").toInt());
    // Both channels share the rate and the filter value. The header's offset is recorded as
    // information here; the samples are not shifted by it.
    auto channel = [&](std::vector<float> data, const char *name, const char *unit, const char *offsetKey) {
        Record info;
        info.insert("channelname", QString::fromLatin1(name));
        info.insert("unit", QString::fromLatin1(unit));
        info.insert("offset", header.at(QString::fromLatin1(offsetKey)));
        info.insert("fs", fs);
        info.insert("lowpassfilter", lowpass);
        return VlmChannel(NdArray::fromVector(std::move(data)), std::move(info));
    };
    ChannelMap channels;
    channels.insert("Current", channel(std::move(current), "Current", "pA", "Ioffset"));
    channels.insert("Voltage", channel(std::move(voltage), "Voltage", "mV", "Voffset"));
    result->insert("sweep0", VlmDataSweep(std::move(channels), "sweep0"));

    const List &start = header.at("StartTime").toList();
    // The three numbers are joined without padding, so 2024, 3, 7 becomes 202437.
    const QString dateText = QString::number(start[0].toInt()) + QString::number(start[1].toInt()) +
                             QString::number(start[2].toInt());
    bool ok = false;
    Value filedate = dateText.toLongLong(&ok);
    if (!ok) {
        // Digits past what 64 bits hold (a start time of stray values in a damaged
        // header) still name the date the file gives: they are kept as their text,
        // where the recording was refused for its date alone.
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        // A minus sign is accepted only in front: 2024, -3, 7 gives "2024-37", which fails here.
        if (!digits.match(dateText).hasMatch())
            throw ValueError(QCoreApplication::translate("DataLoad", "invalid literal for int() with base 10: '%1'").arg(dateText));
        filedate = dateText;
    }
    const QString filetime = QStringLiteral("%1:%2:%3.%4")
                                 .arg(start[3].toInt())
                                 .arg(start[4].toInt())
                                 .arg(start[5].toInt())
                                 .arg(start[6].toInt());
    Record info;
    info.insert("filename", *filename);
    info.insert("fileformat", QStringLiteral("xdat"));
    info.insert("fileversion", header.at("Version"));
    info.insert("filedate", filedate);
    info.insert("filetime", filetime);
    result->fileinfo(info);
    return result;
}

} // namespace velmora
