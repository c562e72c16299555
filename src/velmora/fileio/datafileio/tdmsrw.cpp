#include "velmora/fileio/datafileio/tdmsrw.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/fileio/datafileio/puredatarw.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

std::optional<QString> identifierName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*$"));
    QString s = name;
    s.remove(QLatin1Char(' '));
    if (re.match(s).hasMatch())
        return s;
    return std::nullopt;
}

VlmChannel Tdms_io::getchanne(tdms::Channel &channel, const QString &channelname) const
{
    Record info = channel.properties;
    if (!info.contains("fs")) {
        const Value &inc = info.at("wf_increment");
        if (!inc.isNumber())
            throw TypeError(QStringLiteral("unsupported operand type(s) for /: 'int' and '%1'").arg(inc.typeName()));
        const double x = inc.toDouble();
        if (x == 0)
            throw ValueError(QStringLiteral("float division by zero"));
        const double rate = std::ceil(1.0 / x);
        if (!std::isfinite(rate) || std::abs(rate) > 9.0e18)
            throw ValueError(QStringLiteral("cannot convert float %1 to integer").arg(rate));
        info.insert("fs", qint64(rate));
    }
    if (info.contains("NI_UnitDescription")) {
        info.insert("unit", info.at("NI_UnitDescription"));
        info.insert("Unit", info.at("unit"));
    } else if (info.contains("unit")) {
        info.insert("Unit", info.at("unit"));
    } else if (info.contains("Unit")) {
        info.insert("unit", info.at("Unit"));
    }
    logging::printLine(info.repr());
    if (!info.contains("unit"))
        info.insert("unit", QStringLiteral("unit"));
    info.insert("offset", 0);
    info.insert("channelname", channelname);
    return VlmChannel(std::move(channel.data), std::move(info));
}

namespace {
bool holdsComplexValues(const tdms::Channel &ch)
{
    return ch.dataType == tdms::DataType::ComplexSingleFloat || ch.dataType == tdms::DataType::ComplexDoubleFloat;
}
} // namespace

namespace {
// Where a file that ended early stops.
QString endedEarlyText(const tdms::File &file)
{
    const QString bytes = QString::number(file.fileSize);
    return file.announcedSize > file.fileSize
               ? QCoreApplication::translate("DataLoad", "The file ended early: it holds %1 of the %2 bytes its last segment announces.")
                     .arg(bytes, QString::number(file.announcedSize))
               : QCoreApplication::translate("DataLoad", "The file ended early: it stops after %1 bytes, inside its last segment.")
                     .arg(bytes);
}
} // namespace

QString incompleteFileText(const tdms::File &file)
{
    // A segment whose raw data stop inside a chunk, in a file that is whole, is read as
    // far as its values go, as the last one of a file cut short is: that some channels
    // then hold fewer values than the segment announces is said the same way (it was
    // loaded as a success without a word).
    if (file.complete && !file.partialChunk)
        return QString();
    std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max(), most = 0;
    for (const tdms::Group &group : file.groups)
        for (const tdms::Channel &ch : group.channels) {
            if (ch.dataType == tdms::DataType::String || holdsComplexValues(ch))
                continue;   // not loaded
            const std::uint64_t n = ch.data.ndim() ? std::uint64_t(ch.data.shape().front()) : 0;
            fewest = std::min(fewest, n);
            most = std::max(most, n);
        }
    if (most == 0)
        fewest = 0;
    QString text = file.complete
                       ? QCoreApplication::translate("DataLoad", "A segment of the file holds fewer values than its channels announce.")
                       : endedEarlyText(file);
    text += u' ';
    text += fewest == most
                ? QCoreApplication::translate("DataLoad", "%1 samples per channel were read.").arg(most)
                : QCoreApplication::translate("DataLoad", "%1 to %2 samples per channel were read.").arg(fewest).arg(most);
    return text;
}

std::shared_ptr<VlmSamData> Tdms_io::read(QString *shortfall) const
{
    if (!filename)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    auto result = std::make_shared<VlmSamData>();
    tdms::File file;
    try {
        file = tdms::readFile(*filename);
    } catch (const tdms::FileChanged &) {
        // Worded as the readers that map their files word it.
        throw IOError(QCoreApplication::translate("DataLoad", "%1 changed while it was read").arg(*filename));
    }
    if (file.groups.empty()) {
        // A file cut short inside its first segment's metadata holds no group that can
        // be read either; it says so beside the words of an empty file, which alone
        // read as if the file had been written without data.
        if (!file.complete)
            throw IOError(QStringLiteral("Not data exist in this file! ") + endedEarlyText(file));
        throw IOError(QStringLiteral("Not data exist in this file!"));
    }
    // Channels of texts or of complex values have no samples a channel's one row of
    // numbers can hold: each is left out and named, as a channel whose scales cannot be
    // applied, and the file's other channels load. A channel of texts used to refuse the
    // whole file (a log with a channel of comments could not be read at all); one of
    // complex values gave its (real, imaginary) pairs as twice as many samples. A file of
    // nothing but such channels is still refused, with the first one's reason.
    QStringList notSamples;
    bool anySamples = false;
    for (const tdms::Group &group : file.groups)
        for (const tdms::Channel &ch : group.channels) {
            if (ch.dataType == tdms::DataType::String)
                notSamples << QStringLiteral("channel '%1' of group '%2' holds texts, not samples").arg(ch.name, group.name);
            else if (holdsComplexValues(ch))
                notSamples << QStringLiteral("channel '%1' of group '%2' holds complex values, not samples").arg(ch.name, group.name);
            else
                anySamples = true;
        }
    if (!anySamples && !notSamples.isEmpty())
        throw FormatError(notSamples.first());
    // Counted before the channels hand their samples over. Channels whose scales cannot
    // be applied were left out by the reader; the others load, and each refused one is
    // named with its reason.
    if (shortfall) {
        QStringList lines;
        if (const QString text = incompleteFileText(file); !text.isEmpty())
            lines << text;
        for (const tdms::RefusedChannel &r : file.refused)
            lines << QCoreApplication::translate("DataLoad", "Not loaded: %1").arg(r.reason);
        for (const QString &reason : notSamples)
            lines << QCoreApplication::translate("DataLoad", "Not loaded: %1").arg(reason);
        *shortfall = lines.join(u'\n');
    }
    for (size_t index = 0; index < file.groups.size(); ++index) {
        tdms::Group &group = file.groups[index];
        const QString sweepname = identifierName(group.name).value_or(QStringLiteral("sweep%1").arg(index));
        ChannelMap channels;
        // The next number to try for a channel without a usable name: keys are only
        // ever added, so the numbers below it stay taken. Trying again from 1 for each
        // such channel took time growing with the square of their number (a group of
        // 10000 channels named "0", "1", ... took 15 s to load, against 0.2 s).
        int next = 1;
        for (tdms::Channel &ch : group.channels) {
            if (ch.dataType == tdms::DataType::String || holdsComplexValues(ch))
                continue;   // left out and named above
            QString key;
            if (auto name = identifierName(ch.name)) {
                key = *name;
            } else {
                // Several channels without a usable name each keep a key of their own.
                key = QStringLiteral("ch%1").arg(index);
                if (channels.contains(key))
                    do
                        key = QStringLiteral("ch%1_%2").arg(index).arg(next++);
                    while (channels.contains(key));
            }
            channels.insert(key, getchanne(ch, key));
        }
        result->insert(sweepname, VlmDataSweep(std::move(channels), sweepname));
    }
    Record info = fileTimes(*filename);
    info.update(file.properties);
    result->fileinfo(info);
    return result;
}

} // namespace velmora
