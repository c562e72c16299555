#pragma once
// A small writer of TDMS segments for tests, fuzz seeds and benchmarks: builds the
// bytes of the published layout exactly as told (lead-in, metadata, raw data), so
// that tests can make regular files as well as odd and broken ones.
#include "tdms/tdms.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace velmora::tdms::test {

class Bytes {
public:
    explicit Bytes(bool big = false) : big_(big) {}
    template <class T> Bytes &put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        if (big_)
            std::reverse(b, b + sizeof(T));
        data.append(b, sizeof(T));
        return *this;
    }
    Bytes &str(const QString &s)
    {
        const QByteArray u = s.toUtf8();
        put<std::uint32_t>(std::uint32_t(u.size()));
        data.append(u);
        return *this;
    }
    Bytes &raw(const QByteArray &b)
    {
        data.append(b);
        return *this;
    }
    QByteArray data;

private:
    bool big_;
};

struct Property {
    QString name;
    DataType type;
    QByteArray value;   // encoded in the segment's byte order (see the helpers below)
};

// Property helpers (little-endian unless big is set).
template <class T> Property prop(const QString &name, DataType type, T v, bool big = false)
{
    return {name, type, Bytes(big).put(v).data};
}
inline Property propString(const QString &name, const QString &v, bool big = false)
{
    return {name, DataType::String, Bytes(big).str(v).data};
}
inline Property propTime(const QString &name, std::int64_t seconds1904, std::uint64_t fractions, bool big = false)
{
    Bytes b(big);
    if (big)
        b.put(seconds1904).put(fractions);
    else
        b.put(fractions).put(seconds1904);
    return {name, DataType::TimeStamp, b.data};
}

struct Index {
    DataType type = DataType::DoubleFloat;
    std::uint64_t count = 0;
    std::uint64_t totalBytes = 0;   // strings only
};

// A DAQmx raw data scaler: the DAQmx type code of its values, its raw buffer, its
// offset in each sample of the buffer (in bits for a digital line), its scale id.
struct Scaler {
    std::uint32_t daqmxType = 3;   // int16
    std::uint32_t buffer = 0;
    std::uint32_t offset = 0;
    std::uint32_t scaleId = 0;
};

// The raw data index of DAQmx raw data (tag 0x69120000, or 0x69130000 for digital
// line scalers).
struct DaqmxIndex {
    std::uint64_t count = 0;
    std::vector<Scaler> scalers;
    std::vector<std::uint32_t> widths;
    bool digitalLine = false;
};

struct Object {
    Object() = default;
    Object(QString p, std::optional<Index> i, bool r, std::vector<Property> props, std::optional<DaqmxIndex> d = std::nullopt)
        : path(std::move(p)), index(std::move(i)), reuse(r), properties(std::move(props)), daqmx(std::move(d))
    {
    }
    QString path;
    // nothing: no raw data (0xFFFFFFFF); an Index: its description; reuse: 0 ("same
    // as the previous segment"); daqmx: a DAQmx index in place of the Index.
    std::optional<Index> index;
    bool reuse = false;
    std::vector<Property> properties;
    std::optional<DaqmxIndex> daqmx;
};

struct Segment {
    bool bigEndian = false;
    bool interleaved = false;
    bool newObjList = true;
    bool metadata = true;
    bool rawdata = true;
    std::uint32_t version = 4713;
    bool unsetNextOffset = false;   // writer stopped: next-segment offset left at all ones
    std::vector<Object> objects;
    QByteArray raw;

    QByteArray build() const
    {
        Bytes meta(bigEndian);
        if (metadata) {
            meta.put<std::uint32_t>(std::uint32_t(objects.size()));
            for (const Object &o : objects) {
                meta.str(o.path);
                if (o.reuse) {
                    meta.put<std::uint32_t>(0);
                } else if (o.daqmx) {
                    const DaqmxIndex &d = *o.daqmx;
                    meta.put<std::uint32_t>(d.digitalLine ? 0x69130000u : 0x69120000u);
                    meta.put<std::uint32_t>(0xFFFFFFFFu);
                    meta.put<std::uint32_t>(1);
                    meta.put<std::uint64_t>(d.count);
                    meta.put<std::uint32_t>(std::uint32_t(d.scalers.size()));
                    for (const Scaler &sc : d.scalers) {
                        meta.put<std::uint32_t>(sc.daqmxType).put<std::uint32_t>(sc.buffer).put<std::uint32_t>(sc.offset);
                        if (d.digitalLine)
                            meta.put<std::uint8_t>(0);   // sample format bitmap
                        else
                            meta.put<std::uint32_t>(0);
                        meta.put<std::uint32_t>(sc.scaleId);
                    }
                    meta.put<std::uint32_t>(std::uint32_t(d.widths.size()));
                    for (std::uint32_t w : d.widths)
                        meta.put<std::uint32_t>(w);
                } else if (!o.index) {
                    meta.put<std::uint32_t>(0xFFFFFFFFu);
                } else {
                    const bool isString = o.index->type == DataType::String;
                    meta.put<std::uint32_t>(isString ? 28 : 20);
                    meta.put<std::uint32_t>(std::uint32_t(o.index->type));
                    meta.put<std::uint32_t>(1);
                    meta.put<std::uint64_t>(o.index->count);
                    if (isString)
                        meta.put<std::uint64_t>(o.index->totalBytes);
                }
                meta.put<std::uint32_t>(std::uint32_t(o.properties.size()));
                for (const Property &p : o.properties) {
                    meta.str(p.name);
                    meta.put<std::uint32_t>(std::uint32_t(p.type));
                    meta.raw(p.value);
                }
            }
        }
        std::uint32_t toc = 0;
        if (metadata)
            toc |= 1u << 1;
        if (newObjList)
            toc |= 1u << 2;
        if (rawdata)
            toc |= 1u << 3;
        if (interleaved)
            toc |= 1u << 5;
        if (bigEndian)
            toc |= 1u << 6;
        if (std::any_of(objects.begin(), objects.end(), [](const Object &o) { return o.daqmx.has_value(); }))
            toc |= 1u << 7;   // DAQmx raw data
        // The table of contents is always little-endian, the rest of the lead-in in
        // the segment's byte order.
        Bytes lead(bigEndian);
        lead.data.append("TDSm", 4);
        lead.data += Bytes().put<std::uint32_t>(toc).data;
        lead.put<std::uint32_t>(version);
        const std::uint64_t next = std::uint64_t(meta.data.size() + raw.size());
        lead.put<std::uint64_t>(unsetNextOffset ? ~std::uint64_t(0) : next);
        lead.put<std::uint64_t>(std::uint64_t(meta.data.size()));
        return lead.data + meta.data + raw;
    }
};

// Raw values in a byte order.
template <class T> QByteArray values(const std::vector<T> &v, bool big = false)
{
    Bytes b(big);
    for (const T &x : v)
        b.put(x);
    return b.data;
}

// A string block: end offsets, then the UTF-8 bytes.
inline QByteArray stringBlock(const QStringList &strings, bool big = false)
{
    Bytes b(big);
    QByteArray text;
    for (const QString &s : strings) {
        text += s.toUtf8();
        b.put<std::uint32_t>(std::uint32_t(text.size()));
    }
    return b.data + text;
}

} // namespace velmora::tdms::test
