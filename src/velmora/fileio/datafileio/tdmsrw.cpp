#include "velmora/fileio/datafileio/tdmsrw.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/puredatarw.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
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
    std::printf("%s\n", info.repr().toUtf8().constData());
    std::fflush(stdout);
    if (!info.contains("unit"))
        info.insert("unit", QStringLiteral("unit"));
    info.insert("offset", 0);
    info.insert("channelname", channelname);
    return VlmChannel(std::move(channel.data), std::move(info));
}

std::shared_ptr<VlmSamData> Tdms_io::read() const
{
    if (!filename)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    auto result = std::make_shared<VlmSamData>();
    tdms::File file = tdms::readFile(*filename);
    if (file.groups.empty())
        throw IOError(QStringLiteral("Not data exist in this file!"));
    for (size_t index = 0; index < file.groups.size(); ++index) {
        tdms::Group &group = file.groups[index];
        const QString sweepname = identifierName(group.name).value_or(QStringLiteral("sweep%1").arg(index));
        ChannelMap channels;
        for (tdms::Channel &ch : group.channels) {
            if (ch.dataType == tdms::DataType::String)
                throw FormatError(QStringLiteral("channel '%1' of group '%2' holds texts, not samples").arg(ch.name, group.name));
            QString key;
            if (auto name = identifierName(ch.name)) {
                key = *name;
            } else {
                // Several channels without a usable name each keep a key of their own.
                key = QStringLiteral("ch%1").arg(index);
                int k = 1;
                while (channels.contains(key))
                    key = QStringLiteral("ch%1_%2").arg(index).arg(k++);
            }
            channels.insert(key, getchanne(ch, key));
        }
        result->insert(sweepname, VlmDataSweep(std::move(channels), sweepname));
    }
    Record info = fileTimes(*filename);
    info.update(file.properties);
    result->setFileinfo(info);
    return result;
}

} // namespace velmora
