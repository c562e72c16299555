/*
 * Turns a plain struct into the bytes of a file: build() starts from a zeroed header, writes the
 * fields at fixed offsets through put and appends the samples last. build() is const, so a test
 * can change one field and build again. Fields are mostly written as given and not checked against
 * each other, which is how a test gets a header that disagrees with its data. The ABF builders
 * derive the sample and channel counts from their vectors, so a wrong count there is patched into
 * the finished bytes with put. Version 3 SPE files also need the text from speFooter in their
 * footer field.
 */
#pragma once
// Small measurement files built byte by byte from their published layouts, for the
// reader tests, the bad-input tables and the fuzz seeds: xdat, ABF 1 and 2, SPE 2
// and 3.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora::fixtures {

// Overwrites n bytes at the offset and first grows the array with zeros if it is too short, so
// fields may be written in any order. It never shortens the array. The offset must not be
// negative.
inline void put(QByteArray &b, qint64 offset, const void *p, size_t n)
{
    if (b.size() < offset + qint64(n))
        b.resize(qsizetype(offset + qint64(n)), '\0');
    // A byte copy works at odd offsets too, such as 3183 for a double in the SPE header.
    std::memcpy(b.data() + offset, p, n);
}
// The type of v decides how many bytes are written, which is why callers name it when they pass a
// literal: put<std::int16_t> writes 2 bytes where a plain 0 would write 4. The bytes go out in the
// order of the machine, so the files are right on little-endian hosts.
template <class T> void put(QByteArray &b, qint64 offset, T v) { put(b, offset, &v, sizeof(T)); }
// Fills a text field of fixed width: a longer text is cut, a shorter one padded with spaces, so no
// zero byte ends it. "pA" in a width of 8 is followed by six spaces.
inline void putText(QByteArray &b, qint64 offset, const QByteArray &t, int width)
{
    QByteArray f = t.left(width);
    f.resize(width, ' ');
    put(b, offset, f.constData(), size_t(width));
}

// ---- xdat ------------------------------------------------------------------------------

struct Xdat {
    float version = 1.1f;
    std::int32_t start[7] = {2024, 3, 14, 9, 5, 7, 30};
    std::int32_t stop[7] = {2024, 3, 14, 10, 0, 0, 0};
    float voffset = 0.5f, ioffset = -0.25f;
    std::int32_t rate = 4, cutoff = 1;
    std::int32_t dataCount = 0, dataBytes = 0;
    std::vector<float> samples;   // current, voltage, current, ...

    QByteArray build() const
    {
        QByteArray b(96, '\0');
        put(b, 0, version);
        put<std::int32_t>(b, 4, 3);
        put<float>(b, 8, 2.5f);
        put(b, 12, start, sizeof(start));
        put(b, 40, stop, sizeof(stop));
        put(b, 68, voffset);
        put(b, 72, ioffset);
        put(b, 76, rate);
        put(b, 80, cutoff);
        // This and dataBytes are written as the caller set them and do not follow from samples; by
        // default both say 0 even when samples follow.
        put(b, 84, dataCount);
        put<std::int32_t>(b, 88, 0x7777);
        put(b, 92, dataBytes);
        // The values follow the 96-byte header directly, so four samples make a file of 112 bytes.
        for (float s : samples)
            b.append(reinterpret_cast<const char *>(&s), 4);
        return b;
    }
};

// ---- ABF 1 -------------------------------------------------------------------------------

struct AbfChannel {
    QByteArray name = "IN 0";
    QByteArray unit = "pA";
    float scaleFactor = 1, signalGain = 1, programmableGain = 1;
    float instrumentOffset = 0, signalOffset = 0, lowpass = 10000;
    bool telegraph = false;
    float telegraphGain = 1;
};

struct Abf1 {
    std::int16_t mode = 3;
    bool floats = false;
    float interval = 5;   // microseconds between multiplexed samples
    std::int32_t perEpisode = 0;
    std::int32_t episodes = 0;
    float range = 10;
    std::int32_t resolution = 32768;
    std::vector<AbfChannel> channels = {AbfChannel{}};
    std::vector<std::int16_t> raw;   // multiplexed
    std::vector<float> rawFloats;

    QByteArray build() const
    {
        // 12 blocks of 512 bytes. The samples are appended, so this length has to agree with the
        // block number written at offset 40.
        QByteArray b(6144, '\0');
        put(b, 0, "ABF ", 4);
        put<float>(b, 4, 1.83f);
        put(b, 8, mode);
        // floats picks the vector that is counted here and appended at the end; whatever the other
        // one holds is ignored.
        const std::int32_t n = std::int32_t(floats ? rawFloats.size() : raw.size());
        put(b, 10, n);
        put<std::int16_t>(b, 14, 0);
        put(b, 16, episodes);
        put<std::int32_t>(b, 20, 20240314);
        // The start time as seconds since midnight: 09:05:07 is 32707.
        put<std::int32_t>(b, 24, 9 * 3600 + 5 * 60 + 7);
        put<float>(b, 32, 1.83f);
        put<std::int32_t>(b, 40, 12);   // data at block 12, right after the 6144-byte header
        put<std::int16_t>(b, 100, floats ? 1 : 0);
        put<std::int16_t>(b, 120, std::int16_t(channels.size()));
        put(b, 122, interval);
        put(b, 138, perEpisode);
        put(b, 244, range);
        put(b, 252, resolution);
        put<std::int16_t>(b, 366, 0);
        // All 16 slots of the sampling order are written, with -1 in the unused ones, because the
        // zeros of the blank header would name channel 0 again. Two channels give 0, 1 and then
        // fourteen times -1.
        for (int i = 0; i < 16; ++i)
            put<std::int16_t>(b, 410 + 2 * i, std::int16_t(i < int(channels.size()) ? i : -1));
        for (size_t p = 0; p < channels.size(); ++p) {
            const AbfChannel &c = channels[p];
            // Channel p gets number p in both tables, so its position is also its slot in the
            // arrays below. These have room for 16 channels: a seventeenth entry here would land
            // on offset 410, the start of the sampling order.
            put<std::int16_t>(b, 378 + 2 * qint64(p), std::int16_t(p));
            putText(b, 442 + 10 * qint64(p), c.name, 10);
            putText(b, 602 + 8 * qint64(p), c.unit, 8);
            put(b, 730 + 4 * qint64(p), c.programmableGain);
            put(b, 922 + 4 * qint64(p), c.scaleFactor);
            put(b, 986 + 4 * qint64(p), c.instrumentOffset);
            put(b, 1050 + 4 * qint64(p), c.signalGain);
            put(b, 1114 + 4 * qint64(p), c.signalOffset);
            put(b, 1178 + 4 * qint64(p), c.lowpass);
            put<std::int16_t>(b, 4512 + 2 * qint64(p), c.telegraph ? 1 : 0);
            put(b, 4576 + 4 * qint64(p), c.telegraphGain);
        }
        if (floats)
            b.append(reinterpret_cast<const char *>(rawFloats.data()), qsizetype(rawFloats.size() * 4));
        else
            b.append(reinterpret_cast<const char *>(raw.data()), qsizetype(raw.size() * 2));
        return b;
    }
};

// ---- ABF 2 -------------------------------------------------------------------------------

struct Abf2 {
    std::int16_t mode = 3;
    bool floats = false;
    float interval = 10;   // microseconds per sample of one channel
    std::int32_t perEpisode = 0;
    std::uint32_t episodes = 0;
    float range = 10;
    std::int32_t resolution = 32768;
    std::vector<AbfChannel> channels = {AbfChannel{}};
    std::vector<std::int16_t> raw;
    std::vector<float> rawFloats;

    QByteArray build() const
    {
        // One block each for the header, the protocol, the channels and the strings. The samples
        // are appended from block 4, offset 2048.
        QByteArray b(512 * 4, '\0');
        put(b, 0, "ABF2", 4);
        put<std::uint32_t>(b, 4, 0x02060000);   // 2.6.0.0
        put<std::uint32_t>(b, 8, 512);
        put(b, 12, episodes);
        put<std::uint32_t>(b, 16, 20240314);
        // Milliseconds since midnight, so 09:05:07 becomes 32707000.
        put<std::uint32_t>(b, 20, (9 * 3600 + 5 * 60 + 7) * 1000);
        put<std::int16_t>(b, 30, floats ? 1 : 0);
        // Writes entry k of the section table, 16 bytes from offset 76: first block, bytes per
        // entry, number of entries. Section 10, the samples, thus starts at 236 with its count at
        // 244, the place the bad-input test overwrites.
        auto section = [&](int k, std::uint32_t block, std::uint32_t bytes, std::int64_t count) {
            put(b, 76 + 16 * k, block);
            put(b, 76 + 16 * k + 4, bytes);
            put(b, 76 + 16 * k + 8, count);
        };
        const std::int64_t n = std::int64_t(floats ? rawFloats.size() : raw.size());
        section(0, 1, 512, 1);
        // Channel entries take 128 bytes, so four fill the block. A fifth would start at 1536 and
        // overwrite the strings, which are written earlier.
        section(1, 2, 128, std::int64_t(channels.size()));
        // Protocol.
        put(b, 512 + 0, mode);
        put(b, 512 + 2, interval);
        put(b, 512 + 22, perEpisode);
        put(b, 512 + 110, range);
        put(b, 512 + 118, resolution);
        // Strings: the section's own 44-byte header, then NUL-separated texts from 1.
        QByteArray strings(44, '\0');
        // Texts are numbered from 1 and this one takes the first number, so channel i has its name
        // at 2 + 2i and its unit at 3 + 2i. The order here must match the indices written at
        // offsets 74 and 78 of a channel entry.
        QList<QByteArray> texts{"Clampex"};
        for (const AbfChannel &c : channels)
            texts << c.name << c.unit;
        for (const QByteArray &t : texts)
            strings += t + '\0';
        // Here the size is that of the whole section, not of one text: with the default channel 44
        // + 8 + 5 + 3 = 60 bytes for 3 texts.
        section(9, 3, std::uint32_t(strings.size()), std::int64_t(texts.size()));
        put(b, 3 * 512, strings.constData(), size_t(strings.size()));
        // Long texts may have grown the array past block 3. Cutting it back to 2048 bytes keeps
        // the samples at the block that section 10 names.
        b.resize(512 * 4, '\0');
        for (size_t i = 0; i < channels.size(); ++i) {
            const AbfChannel &c = channels[i];
            const qint64 e = 2 * 512 + 128 * qint64(i);
            put<std::int16_t>(b, e + 0, std::int16_t(i));
            put<std::int16_t>(b, e + 2, c.telegraph ? 1 : 0);
            put(b, e + 6, c.telegraphGain);
            put<std::int16_t>(b, e + 26, std::int16_t(i));
            put(b, e + 28, c.programmableGain);
            put(b, e + 40, c.scaleFactor);
            put(b, e + 44, c.instrumentOffset);
            put(b, e + 48, c.signalGain);
            put(b, e + 52, c.signalOffset);
            put(b, e + 56, c.lowpass);
            put<std::int32_t>(b, e + 74, std::int32_t(2 + 2 * i));
            put<std::int32_t>(b, e + 78, std::int32_t(3 + 2 * i));
        }
        section(10, 4, floats ? 4 : 2, n);
        if (floats)
            b.append(reinterpret_cast<const char *>(rawFloats.data()), qsizetype(rawFloats.size() * 4));
        else
            b.append(reinterpret_cast<const char *>(raw.data()), qsizetype(raw.size() * 2));
        return b;
    }
};

// ---- SPE ---------------------------------------------------------------------------------

struct Spe {
    float version = 2.5f;
    std::uint16_t width = 3, height = 1;
    std::int16_t datatype = 3;   // uint16
    std::int32_t frames = 2;
    QByteArray date = "05Mar2019";
    QByteArray time = "143005";
    double xstart = 500, xstop = 600, laser = 632.8;
    QByteArray data;      // the sample block
    QByteArray footer;    // appended after the data (version 3)

    QByteArray build() const
    {
        QByteArray b(4100, '\0');
        put<float>(b, 10, 1.5f);
        // The copy is padded with zeros, or cut, to exactly the 16 bytes that are copied out of
        // it; a shorter buffer would be read past its end.
        QByteArray d = date;
        d.resize(16, '\0');
        put(b, 20, d.constData(), 16);
        put(b, 42, width);
        put<float>(b, 72, 550.0f);
        put(b, 108, datatype);
        put<std::int16_t>(b, 150, 1);
        QByteArray t = time;
        t.resize(6, '\0');
        put(b, 172, t.constData(), 6);
        put<float>(b, 650, 1200.0f);
        put(b, 656, height);
        put(b, 1446, frames);
        put(b, 1992, version);
        put(b, 3183, xstart);
        put(b, 3199, xstop);
        put(b, 3311, laser);
        // The data is appended as it is, so its length has to be width x height x frames x bytes
        // per value for a valid file.
        return b + data + footer;
    }
};

// A version 3 footer in the published layout, on one line.
// `frameAttributes` are further attributes of the frame block (size="..." stride="...").
inline QByteArray speFooter(int width = 2, const QByteArray &waves = "500.123,500.456", const QByteArray &exposure = "1500",
                            int frames = 12, const QByteArray &frameAttributes = {})
{
    // The arguments go into the text unescaped and unchecked: the number of wavelengths need not
    // equal the width, and the frame count is separate from the one in the header. Extra
    // attributes get a leading blank only if there are some.
    return "<SpeFormat version=\"3.0\" xmlns=\"x\"><DataFormat><DataBlock type=\"Frame\" count=\"" + QByteArray::number(frames) +
           "\" pixelFormat=\"x\"" + (frameAttributes.isEmpty() ? QByteArray() : " " + frameAttributes) + ">"
           "<DataBlock type=\"Region\" width=\"" +
           QByteArray::number(width) +
           "\" height=\"1\"/></DataBlock></DataFormat><Calibrations><WavelengthMapping><Wavelength xml:space=\"x\">" + waves +
           "</Wavelength></WavelengthMapping></Calibrations><DataHistories><Origin created=\"2021-05-06T07:08:09.123+02:00\"/>"
           "</DataHistories><Experiment><Laser><WavelengthLaserLine type=\"Double\">785</WavelengthLaserLine></Laser>"
           "<ExposureTime type=\"Double\">" +
           exposure +
           "</ExposureTime><CenterWavelength type=\"Double\">820.5</CenterWavelength>"
           "<BackgroundCorrection><Enabled type=\"Boolean\">True</Enabled></BackgroundCorrection>"
           "<Grating><Selected type=\"x\">[500nm,1200][600nm,300][x]</Selected></Grating></Experiment></SpeFormat>";
}

} // namespace velmora::fixtures
