/*
 * Turns a memory-mapped ABF recording into sweeps of 32-bit float channels. Abf_io::read maps the
 * file and runs readAbf inside readMapped; readAbf picks readAbf1 or readAbf2 by the first four
 * bytes, and both reduce their own header tables to one Layout. After that the format version no
 * longer matters: the data range is checked against the file size, the sample stream is cut into
 * sweeps, and the channels are picked out of the interleaved samples and scaled. Numeric header
 * fields go through the bounds-checked getters of Bytes, while the sample loop reads through a raw
 * pointer and relies on the checks made before it.
 */
#include "velmora/fileio/datafileio/axonio.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/mappedinput.h"
#include "velmora/fileio/datafileio/tdmsrw.h"

#include <cmath>
#include <cstring>

#include <QCoreApplication>

namespace velmora {

namespace {

// Section positions in both header forms count blocks of this many bytes, so block 4 starts at
// byte 2048.
constexpr qint64 kBlock = 512;

// A view that owns nothing: the mapping behind the pointer must outlive it. Values are copied out
// with memcpy in the machine's byte order, because header fields may lie at offsets unfit for a
// direct read, such as the float at byte 122.
class Bytes {
public:
    Bytes(const uchar *p, qint64 n) : p_(p), n_(n) {}
    qint64 size() const { return n_; }
    template <class T> T get(qint64 off) const
    {
        // The size of T is taken off the file size rather than added to off, so a huge offset
        // cannot overflow the test. With 8 bytes and a 4-byte T the last offset accepted is 4; a
        // file smaller than T refuses every offset.
        if (off < 0 || off > n_ - qint64(sizeof(T)))
            throw FormatError(QCoreApplication::translate("DataLoad", "ABF header field at byte %1 lies beyond the end of the file").arg(off));
        T v;
        std::memcpy(&v, p_ + off, sizeof(T));
        return v;
    }
    QString text(qint64 off, int len) const
    {
        if (off < 0 || off > n_ - len)
            throw FormatError(QCoreApplication::translate("DataLoad", "ABF header field at byte %1 lies beyond the end of the file").arg(off));
        QByteArray b(reinterpret_cast<const char *>(p_ + off), len);
        // A field filled to its full width has no NUL and is taken whole; trimmed then drops the
        // blanks that pad shorter names.
        const qsizetype nul = b.indexOf('\0');
        if (nul >= 0)
            b.truncate(nul);
        return QString::fromLatin1(b).trimmed();
    }
    // Does no bounds check: the caller must have compared the offset and length with size() first,
    // as abf2Strings does.
    const uchar *at(qint64 off) const { return p_ + off; }

private:
    const uchar *p_;
    qint64 n_;
};

struct AdcChannel {
    QString name, unit;
    double scale = 1;    // physical value = raw * scale + shift
    double shift = 0;
    double lowpass = 0;
};

struct Layout {
    QString version;
    int mode = 3;
    int channels = 0;
    // True means 4-byte float samples that are stored as they are, without scale and shift; false
    // means 2-byte integers that need both.
    bool floats = false;
    qint64 dataOffset = 0;
    qint64 samples = 0;          // all channels
    qint64 perEpisode = 0;       // all channels
    qint64 episodes = 0;
    double fs = 0;
    qint64 date = 0;
    qint64 timeMs = 0;
    std::vector<AdcChannel> adc;  // in the order of the multiplexed samples
};

// Gives the physical units per integer count. Range 10, resolution 32768 and gain 0.5 give 10 /
// 32768 / 0.5, about 0.00061. Writing the range test as a negated comparison also refuses NaN, and
// a zero gain is refused before it can be divided by.
double physicalScale(double range, qint64 resolution, double gain)
{
    if (resolution <= 0 || !(range > 0) || gain == 0 || !std::isfinite(gain))
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF scaling fields out of range (range %1, resolution %2, gain %3)")
                              .arg(range).arg(resolution).arg(gain));
    return range / double(resolution) / gain;
}

Layout readAbf1(const Bytes &b)
{
    Layout L;
    const float version = b.get<float>(4);
    L.version = QString::number(double(version), 'g', 6);
    L.mode = b.get<qint16>(8);
    L.samples = b.get<qint32>(10);
    const qint64 ignored = b.get<qint16>(14);
    L.episodes = b.get<qint32>(16);
    L.date = b.get<qint32>(20);
    // Joins whole seconds and a separate millisecond field: 3661 and 250 become 3661250.
    L.timeMs = qint64(b.get<qint32>(24)) * 1000 + b.get<qint16>(366);
    const qint64 block = b.get<qint32>(40);
    L.floats = b.get<qint16>(100) == 1;
    if (b.get<qint16>(100) != 0 && !L.floats)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF data format %1 unknown").arg(b.get<qint16>(100)));
    L.channels = b.get<qint16>(120);
    // The bound keeps the table lookups below within 16 entries and rules out a division by zero
    // when the rate is worked out.
    if (L.channels < 1 || L.channels > 16)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF channel count %1 outside 1..16").arg(L.channels));
    const double interval = b.get<float>(122);
    L.perEpisode = b.get<qint32>(138);
    const double range = b.get<float>(244);
    const qint64 resolution = b.get<qint32>(252);
    if (!(interval > 0) || !std::isfinite(interval))
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF sample interval %1 is no interval").arg(interval));
    // The interval is in microseconds between neighbouring samples of the multiplexed stream, so
    // one channel gets only its share: 10 with 2 channels gives 50000 samples per second. The ABF
    // 2 interval is already per channel and is not divided this way.
    L.fs = 1e6 / (interval * L.channels);
    // The telegraph tables are read only from version 1.6 on and only when the file reaches past
    // the 16 floats that start at byte 4576.
    const bool telegraphs = version >= 1.6f && b.size() >= 4576 + 64;
    for (int i = 0; i < L.channels; ++i) {
        // i is the place in the multiplexed stream, p the channel number the sequence names there.
        // The tables below are indexed by p, but adc is filled in the order of i: with the
        // sequence 3, 0 the entry adc[0] holds the settings of channel 3.
        const int p = b.get<qint16>(410 + 2 * i);
        if (p < 0 || p > 15)
            throw FormatError(QCoreApplication::translate("DataLoad", "ABF sampling sequence names channel %1").arg(p));
        AdcChannel c;
        c.name = b.text(442 + 10 * p, 10);
        c.unit = b.text(602 + 8 * p, 8);
        double gain = double(b.get<float>(922 + 4 * p)) * b.get<float>(1050 + 4 * p) * b.get<float>(730 + 4 * p);
        if (telegraphs && b.get<qint16>(4512 + 2 * p))
            gain *= b.get<float>(4576 + 4 * p);
        if (L.floats) {
            c.scale = 1;
        } else {
            c.scale = physicalScale(range, resolution, gain);
            c.shift = double(b.get<float>(986 + 4 * p)) - b.get<float>(1114 + 4 * p);
        }
        c.lowpass = b.get<float>(1178 + 4 * p);
        L.adc.push_back(c);
    }
    if (block < 0 || ignored < 0)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF data section pointer out of range"));
    // The ignored samples are counted in samples, not bytes. Block 4 with 10 ignored 2-byte
    // samples gives 2048 + 20 = 2068.
    L.dataOffset = block * kBlock + ignored * (L.floats ? 4 : 2);
    return L;
}

// The strings of an ABF 2 strings section: after the section's own header, separated
// by NUL bytes, counted from 1.
QStringList abf2Strings(const Bytes &b, qint64 offset, qint64 bytes)
{
    // Comparing bytes with what is left after offset avoids an overflowing sum. An empty list is
    // no error: the lookups in readAbf2 then give empty names and units.
    if (bytes <= 0 || offset < 0 || offset > b.size() || bytes > b.size() - offset)
        return {};
    const QByteArray all(reinterpret_cast<const char *>(b.at(offset)), qsizetype(bytes));
    // Used when no creator name is found. A match must follow a NUL byte, and k + 1 steps over
    // that byte so that the creator name becomes string 1. The first name in the list that occurs
    // wins, not the one that stands first in the data.
    qsizetype start = 44;
    for (const char *creator : {"clampex", "Clampex", "CLAMPEX", "axoscope", "AxoScope", "Clampfit", "AXENGN", "EDR3"}) {
        const qsizetype k = all.indexOf(QByteArray(1, '\0') + creator);
        if (k >= 0) {
            start = k + 1;
            break;
        }
    }
    if (start > all.size())
        return {};
    QStringList out;
    // The split keeps empty strings, which is needed because the header's indexes count them too.
    for (const QByteArray &s : all.mid(start).split('\0'))
        out << QString::fromLatin1(s).trimmed();
    return out;
}

Layout readAbf2(const Bytes &b)
{
    Layout L;
    const quint32 v = b.get<quint32>(4);
    // One byte per part from the highest down: 0x02060000 reads as 2.6.0.0.
    L.version = QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
    L.episodes = b.get<quint32>(12);
    L.date = b.get<quint32>(16);
    L.timeMs = b.get<quint32>(20);
    const int format = b.get<qint16>(30);
    if (format != 0 && format != 1)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF data format %1 unknown").arg(format));
    L.floats = format == 1;
    // Entry k of the section table takes 16 bytes from byte 76 on: first block, bytes per item and
    // a 64-bit item count. Entry 1 is therefore read at byte 92.
    auto section = [&](int k) {
        const qint64 at = 76 + 16 * k;
        return std::tuple<qint64, qint64, qint64>(qint64(b.get<quint32>(at)) * kBlock, b.get<quint32>(at + 4),
                                                  b.get<qint64>(at + 8));
    };
    const auto [protocol, protocolBytes, protocolCount] = section(0);
    const auto [adc, adcBytes, adcCount] = section(1);
    const auto [strings, stringBytes, stringCount] = section(9);
    const auto [data, dataBytes, dataCount] = section(10);
    (void)protocolBytes;
    (void)protocolCount;
    (void)stringCount;
    L.mode = b.get<qint16>(protocol);
    const double interval = b.get<float>(protocol + 2);
    L.perEpisode = b.get<qint32>(protocol + 22);
    const double range = b.get<float>(protocol + 110);
    const qint64 resolution = b.get<qint32>(protocol + 118);
    if (!(interval > 0) || !std::isfinite(interval))
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF sample interval %1 is no interval").arg(interval));
    L.fs = 1e6 / interval;
    // Clamped before it is narrowed to int, since a 64-bit count such as 4294967298 would
    // otherwise wrap to 2 and pass the check below.
    L.channels = int(std::clamp<qint64>(adcCount, -1, 1000));
    // The last field read from a channel entry starts at byte 78 and takes 4 bytes, hence the
    // minimum of 82. Longer entries are fine, because the loop steps by adcBytes.
    if (L.channels < 1 || L.channels > 16 || adcBytes < 82)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF channel count %1 outside 1..16").arg(adcCount));
    const QStringList texts = abf2Strings(b, strings, stringBytes);
    // String indexes count from 1; zero or an index past the list gives an empty text instead of
    // an error.
    auto text = [&](qint64 index) { return index >= 1 && index <= texts.size() ? texts[index - 1] : QString(); };
    for (int i = 0; i < L.channels; ++i) {
        const qint64 e = adc + i * adcBytes;
        AdcChannel c;
        double gain = double(b.get<float>(e + 40)) * b.get<float>(e + 48) * b.get<float>(e + 28);
        if (b.get<qint16>(e + 2))
            gain *= b.get<float>(e + 6);
        // Float recordings keep scale 1 and shift 0, so their scaling fields are not checked
        // either.
        if (!L.floats) {
            c.scale = physicalScale(range, resolution, gain);
            c.shift = double(b.get<float>(e + 44)) - b.get<float>(e + 52);
        }
        c.lowpass = b.get<float>(e + 56);
        c.name = text(b.get<qint32>(e + 74));
        c.unit = text(b.get<qint32>(e + 78));
        L.adc.push_back(c);
    }
    if (dataBytes != (L.floats ? 4 : 2))
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF sample size %1 does not fit the data format").arg(dataBytes));
    L.dataOffset = data;
    L.samples = dataCount;
    return L;
}

// The recording in the size bytes at map, the whole file.
std::shared_ptr<VlmSamData> readAbf(const QString &filename, const uchar *map, qint64 size)
{
    const Bytes b(map, size);

    Layout L;
    // These comparisons read four bytes without a bounds check and rely on the minimum of 8 bytes
    // that read() enforces.
    if (std::memcmp(map, "ABF ", 4) == 0)
        L = readAbf1(b);
    else if (std::memcmp(map, "ABF2", 4) == 0)
        L = readAbf2(b);
    else
        throw FormatError(QCoreApplication::translate("DataLoad", "not an ABF file (no ABF signature)"));

    const int width = L.floats ? 4 : 2;
    // Dividing the remaining bytes avoids an overflow of samples times width. With size 2100,
    // offset 2048 and width 2 at most 26 samples pass. The sample loop has no other protection
    // against reading past the mapping.
    if (L.samples < 0 || L.dataOffset < 0 || L.dataOffset > size || L.samples > (size - L.dataOffset) / width)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF data of %1 samples lies beyond the end of the file").arg(L.samples));
    if (L.samples % L.channels)
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF sample count %1 is no multiple of the %2 channels").arg(L.samples).arg(L.channels));

    // Sweeps as (first sample, samples) over the multiplexed stream.
    std::vector<std::pair<qint64, qint64>> sweeps;
    switch (L.mode) {
    case 3:
        sweeps.emplace_back(0, L.samples);
        break;
    case 2:
    case 4:
    case 5: {
        // perEpisode counts all channels together: 2000 with 2 channels means 1000 samples each.
        // An odd share would shift the channels against each other from the second sweep on.
        if (L.perEpisode <= 0 || L.perEpisode % L.channels)
            throw FormatError(QCoreApplication::translate("DataLoad", "ABF episode length %1 does not fit %2 channels").arg(L.perEpisode).arg(L.channels));
        // The samples are whole episodes, as many as the header counts (when it counts
        // them): episodes cut off, or a count the data do not fill, would otherwise load
        // what is left (nothing at all for data shorter than one episode) as the file.
        const qint64 held = L.samples / L.perEpisode;
        // With 6000 samples in episodes of 2000, a header count of 3 passes, 4 is refused, and 0
        // counts as not given, so the 3 episodes held are taken.
        if (L.samples % L.perEpisode || (L.episodes > 0 && L.episodes != held))
            throw FormatError(QCoreApplication::translate("DataLoad", "ABF data of %1 samples are not the %2 episodes of %3 samples the header announces")
                                  .arg(L.samples)
                                  .arg(L.episodes > 0 ? L.episodes : std::max<qint64>(held, 1))
                                  .arg(L.perEpisode));
        const qint64 n = held;
        for (qint64 k = 0; k < n; ++k)
            sweeps.emplace_back(k * L.perEpisode, L.perEpisode);
        break;
    }
    case 1:
        throw FormatError(QCoreApplication::translate("DataLoad", "event-driven variable-length ABF recordings are not supported"));
    default:
        throw FormatError(QCoreApplication::translate("DataLoad", "ABF operation mode %1 unknown").arg(L.mode));
    }

    // Channel keys: identifier-shaped names, else ch0, ch1, ... (each its own).
    QStringList keys;
    for (int c = 0; c < L.channels; ++c) {
        QString key = identifierName(L.adc[size_t(c)].name).value_or(QStringLiteral("ch%1").arg(c));
        int k = 1;
        const QString stem = key;
        // Keys index the channel map, so equal ones would collide: three channels keyed Im become
        // Im, Im_1 and Im_2.
        while (keys.contains(key))
            key = QStringLiteral("%1_%2").arg(stem).arg(k++);
        keys << key;
    }
    // A rate that is whole within rounding is stored as an integer, any other as a real number.
    // The upper bound keeps llround inside the range of qint64.
    const Value fsValue = std::abs(L.fs - std::round(L.fs)) < 1e-6 && std::abs(L.fs) < 9.0e15 ? Value(qint64(std::llround(L.fs)))
                                                                                            : Value(L.fs);

    auto result = std::make_shared<VlmSamData>();
    const uchar *base = map + L.dataOffset;
    for (size_t s = 0; s < sweeps.size(); ++s) {
        const auto [first, count] = sweeps[s];
        const qint64 n = count / L.channels;
        ChannelMap channels;
        for (int c = 0; c < L.channels; ++c) {
            const AdcChannel &a = L.adc[size_t(c)];
            std::vector<float> v(static_cast<size_t>(n));
            for (qint64 i = 0; i < n; ++i) {
                // Position in the multiplexed stream: in a sweep that starts at 2000 with 2
                // channels, sample 3 of channel 1 is 2000 + 3 * 2 + 1 = 2007.
                const qint64 pos = first + i * L.channels + c;
                if (L.floats) {
                    float x;
                    std::memcpy(&x, base + 4 * pos, 4);
                    v[size_t(i)] = x;
                } else {
                    qint16 x;
                    std::memcpy(&x, base + 2 * pos, 2);
                    // Scaled in double precision and rounded to float once, at the end.
                    v[size_t(i)] = float(x * a.scale + a.shift);
                }
            }
            Record info;
            info.insert("channelname", keys[c]);
            info.insert("unit", a.unit);
            info.insert("offset", 0);
            info.insert("fs", fsValue);
            info.insert("lowpassfilter", a.lowpass);
            channels.insert(keys[c], VlmChannel(NdArray::fromVector(std::move(v)), std::move(info)));
        }
        const QString name = QStringLiteral("sweep%1").arg(s);
        result->insert(name, VlmDataSweep(std::move(channels), name));
    }
    Record info;
    info.insert("filename", filename);
    info.insert("fileformat", QStringLiteral("abf"));
    info.insert("fileversion", L.version);
    info.insert("filedate", L.date);
    const qint64 secs = L.timeMs / 1000;
    // The hours wrap at a day: 90061 seconds give 01:01:01, not 25:01:01.
    info.insert("filetime", QStringLiteral("%1:%2:%3")
                                .arg(secs / 3600 % 24, 2, 10, QLatin1Char('0'))
                                .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(secs % 60, 2, 10, QLatin1Char('0')));
    info.insert("operationmode", L.mode);
    result->fileinfo(info);
    return result;
}

} // namespace

std::shared_ptr<VlmSamData> Abf_io::read() const
{
    if (!filename)
        throw TypeError(QStringLiteral("expected str, bytes or os.PathLike object, not NoneType"));
    const auto file = mapInput(*filename);
    const std::span<const std::byte> bytes = file->bytes();
    if (bytes.size() < 8)
        throw FormatError(QCoreApplication::translate("DataLoad", "not an ABF file (too short)"));
    // All samples are copied into vectors here, so the result does not need the mapping once this
    // returns. readMapped checks the file afterwards, which is why the whole of readAbf runs
    // inside it.
    return readMapped(*file, [&] {
        return readAbf(*filename, reinterpret_cast<const uchar *>(bytes.data()), qint64(bytes.size()));
    });
}

} // namespace velmora
