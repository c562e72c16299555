#include "velmora/utils/vlmbase/vlmdata.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "velmora/utils/vlmbase/vlmspe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

VELMORA_LOGGER("velmora.utils.vlmbase.vlmdata")

namespace velmora {

namespace {

const QString kChannelList = QStringLiteral("channellist");
const QString kSweepList = QStringLiteral("sweeplist");

bool isFloating(DType t) { return t == DType::Float32 || t == DType::Float64; }

// The elements at the given (valid, flat) positions, copied into a new 1-D array.
NdArray gather(const NdArray &a, const std::vector<size_t> &positions)
{
    NdArray out(a.dtype(), {positions.size()});
    const size_t width = dtypeSize(a.dtype());
    const auto *src = static_cast<const std::byte *>(a.rawData());
    auto *dst = static_cast<std::byte *>(out.mutableRawData());
    for (size_t k = 0; k < positions.size(); ++k)
        std::memcpy(dst + k * width, src + positions[k] * width, width);
    return out;
}

// numpy's promote_types for the element types of joined arrays.
DType promote(DType a, DType b)
{
    if (a == b)
        return a;
    if (a == DType::Bool)
        return b;
    if (b == DType::Bool)
        return a;
    const bool fa = isFloating(a), fb = isFloating(b);
    if (fa && fb)
        return DType::Float64;
    if (fa || fb) {
        const DType f = fa ? a : b, i = fa ? b : a;
        return f == DType::Float32 && dtypeSize(i) <= 2 ? DType::Float32 : DType::Float64;
    }
    auto isSigned = [](DType t) {
        return t == DType::Int8 || t == DType::Int16 || t == DType::Int32 || t == DType::Int64;
    };
    const size_t sa = dtypeSize(a), sb = dtypeSize(b);
    if (isSigned(a) == isSigned(b))
        return sa >= sb ? a : b;
    const DType s = isSigned(a) ? a : b, u = isSigned(a) ? b : a;
    const size_t ss = dtypeSize(s), su = dtypeSize(u);
    if (su < ss)
        return s;
    switch (su) {
    case 1: return DType::Int16;
    case 2: return DType::Int32;
    case 4: return DType::Int64;
    default: return DType::Float64;
    }
}

// The arrays end to end in one new array of their common element type.
NdArray concatenate(const std::vector<NdArray> &parts)
{
    DType dtype = parts.empty() ? DType::Float64 : parts.front().dtype();
    size_t total = 0;
    for (const NdArray &p : parts) {
        dtype = promote(dtype, p.dtype());
        total += p.size();
    }
    NdArray out(dtype, {total});
    auto *dst = static_cast<std::byte *>(out.mutableRawData());
    for (const NdArray &p : parts) {
        const NdArray same = p.astype(dtype, false);
        if (same.nbytes())
            std::memcpy(dst, same.rawData(), same.nbytes());
        dst += same.nbytes();
    }
    return out;
}

NdArray sliceRange(const NdArray &a, const SampleRange &range)
{
    const SliceRange r = adjustSlice(PySlice{range.first, range.second, 1}, qint64(a.size()));
    return a.slice(r.start, r.start + r.count);
}

} // namespace

// ---- VlmChannel ----------------------------------------------------------------------

VlmChannel::VlmChannel(NdArray data, std::shared_ptr<Record> info)
    : data_(std::move(data)), info_(info ? std::move(info) : std::make_shared<Record>())
{
}

VlmChannel::VlmChannel(NdArray data, Record info)
    : data_(std::move(data)), info_(std::make_shared<Record>(std::move(info)))
{
}

QString VlmChannel::chname() const { return info_->at(QStringLiteral("channelname")).asString(); }
QString VlmChannel::unit() const { return info_->at(QStringLiteral("unit")).asString(); }
Value VlmChannel::offset() const { return info_->at(QStringLiteral("offset")); }
double VlmChannel::fs() const { return info_->at(QStringLiteral("fs")).toDouble(); }
Value VlmChannel::lowpassfilter() const { return info_->value(QStringLiteral("lowpassfilter")); }

std::vector<double> VlmChannel::timeseq() const
{
    const double rate = fs();
    if (rate == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate is 0"));
    const size_t n = data_.size();
    std::vector<double> t(n);
    if (n < 2)
        return t;
    const double stop = double(n - 1) / rate;
    const double step = stop / double(n - 1);
    for (size_t k = 0; k < n; ++k)
        t[k] = double(k) * step;
    t[n - 1] = stop;
    return t;
}

QString VlmChannel::info_totext() const
{
    QStringList lines;
    for (const auto &[key, value] : *info_)
        lines << key + QStringLiteral(" : ") + value.asString();
    return lines.join(QLatin1Char('\n'));
}

QString VlmChannel::valuestr(qint64 index) const
{
    QString text = chname() + QStringLiteral(": ");
    text += pyfixed(data_.at(size_t(adjustIndex(index, size()))), 2);
    return text + QLatin1Char(' ') + unit();
}

void VlmChannel::dropdata(qint64 start, qint64 end) { drop({{start, end}}); }

void VlmChannel::dropmanydata(const std::vector<std::pair<qint64, qint64>> &index) { drop(index); }

void VlmChannel::drop(const std::vector<std::pair<qint64, qint64>> &ranges)
{
    const DType dtype = data_.dtype();
    if (!isFloating(dtype) && !ranges.empty())
        throw ValueError(QStringLiteral("cannot convert float NaN to integer: the %1 samples of channel %2 "
                                        "cannot be marked as missing")
                             .arg(data_.dtypeName(), pyQuote(info_->value(QStringLiteral("channelname")).asString())));
    const qint64 n = size();
    // The marked ranges, clamped, sorted and merged.
    std::vector<std::pair<qint64, qint64>> marks;
    for (const auto &[s, e] : ranges) {
        const SliceRange r = adjustSlice(PySlice{s, e, 1}, n);
        if (r.count > 0)
            marks.emplace_back(r.start, r.start + r.count);
    }
    std::sort(marks.begin(), marks.end());
    std::vector<std::pair<qint64, qint64>> keep;   // the unmarked stretches
    qint64 pos = 0;
    for (const auto &[s, e] : marks) {
        if (s > pos)
            keep.emplace_back(pos, s);
        pos = std::max(pos, e);
    }
    if (pos < n)
        keep.emplace_back(pos, n);

    // A new array of the kept samples; the old storage (maybe a read-only mapping, maybe
    // shared with other channels) is only read.
    NdArray out = visitDType(dtype, [&](auto *p) -> NdArray {
        using T = std::remove_pointer_t<decltype(p)>;
        using E = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
        const E *v = static_cast<const E *>(data_.rawData());
        if constexpr (std::is_floating_point_v<E>) {
            size_t count = 0;
            for (const auto &[s, e] : keep)
                for (qint64 i = s; i < e; ++i)
                    count += !std::isnan(v[i]);
            std::vector<E> kept;
            kept.reserve(count);
            for (const auto &[s, e] : keep)
                for (qint64 i = s; i < e; ++i)
                    if (!std::isnan(v[i]))
                        kept.push_back(v[i]);
            return NdArray::fromVector(std::move(kept));
        } else {
            // Nothing is marked and nothing can be NaN: a plain copy.
            return data_.copy();
        }
    });
    data_ = std::move(out);
}

VlmChannel VlmChannel::operator[](const PySlice &item) const
{
    const SliceRange r = adjustSlice(item, size());
    if (r.step == 1)
        return VlmChannel(data_.slice(r.start, r.start + r.count), info_);
    std::vector<size_t> positions(size_t(r.count));
    for (qint64 k = 0; k < r.count; ++k)
        positions[size_t(k)] = size_t(r.start + k * r.step);
    return VlmChannel(gather(data_, positions), info_);
}

VlmChannel VlmChannel::take(const std::vector<qint64> &positions) const
{
    std::vector<size_t> flat(positions.size());
    for (size_t k = 0; k < positions.size(); ++k)
        flat[k] = size_t(adjustIndex(positions[k], size()));
    return VlmChannel(gather(data_, flat), info_);
}

VlmChannel VlmChannel::compress(const std::vector<bool> &mask) const
{
    if (qint64(mask.size()) != size())
        throw IndexError(QStringLiteral("boolean index did not match indexed array along dimension 0; "
                                        "dimension is %1 but corresponding boolean dimension is %2")
                             .arg(size()).arg(mask.size()));
    std::vector<size_t> flat;
    for (size_t k = 0; k < mask.size(); ++k)
        if (mask[k])
            flat.push_back(k);
    return VlmChannel(gather(data_, flat), info_);
}

VlmChannel VlmChannel::deepcopy() const { return VlmChannel(data_.copy(), std::make_shared<Record>(*info_)); }

// ---- VlmDataSweep --------------------------------------------------------------------

VlmDataSweep::VlmDataSweep(ChannelMap channels, QString name) : channels_(std::move(channels)), name_(std::move(name)) {}

qint64 VlmDataSweep::memusage() const
{
    qint64 total = 0;
    for (const auto &[name, channel] : channels_)
        total += channel.memusage();
    return total;
}

double VlmDataSweep::fs() const { return channels_.first().second.fs(); }

void VlmDataSweep::tosweepgroup(const h5::Group &sweepgroup) const
{
    const h5::Attributes attrs = sweepgroup.attrs();
    // A channel's record is the attribute of the channel's name: one named like the
    // list attribute would overwrite the list and leave the sweep unreadable.
    if (channels_.contains(kChannelList))
        throw ValueError(QStringLiteral("cannot store channel \"%1\" of sweep %2: the name is reserved for the "
                                        "sweep's list of channels")
                             .arg(kChannelList, pyQuote(name_)));
    attrs.write(kChannelList, Value(channels()));
    for (const auto &[name, channel] : channels_) {
        createndarray(sweepgroup, name, channel.data());
        attrs.write(name, Value(channel.info()));
    }
}

QString VlmDataSweep::valuestrs(qint64 index) const
{
    QStringList texts;
    for (const auto &[name, channel] : channels_)
        texts << channel.valuestr(index);
    return texts.join(QLatin1Char(' '));
}

void VlmDataSweep::dropdata(qint64 start, qint64 end)
{
    for (auto &[name, channel] : channels_)
        channel.dropdata(start, end);
}

void VlmDataSweep::dropmanydata(const std::vector<std::pair<qint64, qint64>> &index)
{
    for (auto &[name, channel] : channels_)
        channel.dropmanydata(index);
}

VlmDataSweep VlmDataSweep::deepcopy() const
{
    ChannelMap copies;
    for (const auto &[name, channel] : channels_)
        copies.insert(name, channel.deepcopy());
    return VlmDataSweep(std::move(copies), name_);
}

// ---- VlmSamData ----------------------------------------------------------------------

QString VlmSamData::fileinfo_totext() const
{
    QStringList lines;
    for (const auto &[key, value] : info_)
        lines << key + QLatin1Char(':') + value.asString();
    return lines.join(QLatin1Char('\n'));
}

QString VlmSamData::memusage() const
{
    qint64 total = 0;
    for (const auto &[name, sweep] : *this)
        total += sweep.memusage();
    return memorysizetext(total);
}

void VlmSamData::todf(const h5::Group &itemgroup, const h5::Filters &filters) const
{
    itemgroup.attrs().write(kSweepList, Value(sweeps()));
    for (const auto &[name, sweep] : *this) {
        const h5::Group sweepgroup = itemgroup.createGroup(name, filters);
        sweep.tosweepgroup(sweepgroup);
    }
}

bool VlmSamData::concatsweep(const std::optional<SampleRange> &index)
{
    // Channels by name in the order first met, each with its objects in sweep order.
    NamedMap<std::vector<const VlmChannel *>> collected;
    for (const auto &[sweepname, sweep] : *this)
        for (const auto &[name, channel] : sweep.channelmap()) {
            if (auto *list = collected.find(name))
                list->push_back(&channel);
            else
                collected.insert(name, {&channel});
        }

    ChannelMap joined;
    for (const auto &[name, list] : collected) {
        std::vector<NdArray> parts;
        parts.reserve(list.size());
        for (const VlmChannel *channel : list)
            parts.push_back(index ? sliceRange(channel->data(), *index) : channel->data());
        const Record &first = list.front()->info();
        Record info{{QStringLiteral("channelname"), first.at(QStringLiteral("channelname"))},
                    {QStringLiteral("unit"), first.at(QStringLiteral("unit"))},
                    {QStringLiteral("offset"), first.at(QStringLiteral("offset"))},
                    {QStringLiteral("fs"), first.at(QStringLiteral("fs"))},
                    {QStringLiteral("lowpassfilter"), first.value(QStringLiteral("lowpassfilter"))}};
        joined.insert(name, VlmChannel(concatenate(parts), std::move(info)));
    }

    const QString all = QStringLiteral("sweepAll");
    clear();
    insert(all, VlmDataSweep(std::move(joined), all));
    return true;
}

VlmSamData VlmSamData::deepcopy() const
{
    VlmSamData copy(*this);
    for (auto &[name, sweep] : copy)
        sweep = sweep.deepcopy();
    return copy;
}

std::unique_ptr<VlmDataItem> VlmSamData::clone() const { return std::make_unique<VlmSamData>(deepcopy()); }

// ---- the data store ------------------------------------------------------------------

qint64 storeversion(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    return pyint(Value(digits));
}

void savedatafolder(const QString &path, const DataItemList &items)
{
    h5::File file = h5::File::create(path);
    const h5::Filters filters = h5::Filters::blosc(9);
    QStringList names;
    for (const auto &[name, item] : items)
        names << name;
    file.attrs().write(QStringLiteral("datalist"), Value(names));
    for (const auto &[name, item] : items) {
        if (!item)
            throw ValueError(QStringLiteral("cannot store data item %1: there is no item").arg(pyQuote(name)));
        const h5::Group itemgroup = file.root().createGroup(name, filters);
        itemgroup.attrs().write(QStringLiteral("fileinfo"), Value(item->fileinfo()));
        itemgroup.attrs().writeText(QStringLiteral("vlmtype"), item->vlmtype());
        item->todf(itemgroup, filters);
    }
    file.close();
}

std::shared_ptr<VlmSamData> loadsampdataitem(const h5::Group &itemgroup, qint64 version)
{
    auto item = std::make_shared<VlmSamData>();
    const h5::Attributes attrs = itemgroup.attrs();
    item->setFileinfo(attrs.readRecord(QStringLiteral("fileinfo")));
    const QStringList sweepnames = attrs.contains(kSweepList)
                                       ? attrs.readTexts(kSweepList)
                                       : numericorder(itemgroup.childNames(h5::NodeKind::Group), 5);
    for (const QString &sweepname : sweepnames) {
        const h5::Group sweepgroup = itemgroup.group(sweepname);
        const h5::Attributes sweepattrs = sweepgroup.attrs();
        const QStringList names = version >= kListedStoreVersion ? sweepattrs.readTexts(kChannelList)
                                                                 : sweepgroup.childNames(h5::NodeKind::Dataset);
        ChannelMap channels;
        for (const QString &name : names) {
            const h5::Dataset dataset = sweepgroup.dataset(name);
            NdArray samples = readndarray(dataset);
            if (samples.ndim() != 1)
                throw FormatError(QStringLiteral("channel %1 in %2 is not one-dimensional")
                                      .arg(dataset.path(), dataset.fileName()));
            channels.insert(name, VlmChannel(std::move(samples), sweepattrs.readRecord(name)));
        }
        item->insert(sweepname, VlmDataSweep(std::move(channels), sweepname));
    }
    return item;
}

DataItemList loaddatafolder(const QString &path, qint64 version)
{
    const h5::File file = h5::File::open(path);
    const h5::Group root = file.root();
    QStringList order;
    if (version >= kListedStoreVersion) {
        try {
            order = root.attrs().readTexts(QStringLiteral("datalist"));
        } catch (const Error &e) {
            qCWarning(logger).noquote() << "the data list of" << path << "cannot be read, items follow the store:"
                                        << e.message();
            order = root.childNames(h5::NodeKind::Group);
        }
    } else {
        order = numericorder(root.childNames(h5::NodeKind::Group), 4);
    }

    DataItemList items;
    for (const QString &name : order) {
        const h5::Group itemgroup = root.group(name);
        std::shared_ptr<VlmDataItem> item;
        try {
            const QString vlmtype = itemgroup.attrs().readText(QStringLiteral("vlmtype"));
            if (vlmtype == QLatin1String("sampleData"))
                item = loadsampdataitem(itemgroup, version);
            else if (vlmtype == QLatin1String("speData"))
                item = loadspedataitem(itemgroup, version);
            else
                continue;   // an item kind this program does not know
        } catch (const Error &e) {
            // No kind recorded, or its loader failed: once more as a sampled-signal item.
            qCWarning(logger).noquote() << "data item" << name << "is read as a sampled-signal item:" << e.message();
            item = loadsampdataitem(itemgroup, version);
        }
        items.emplace_back(name, std::move(item));
    }
    return items;
}

} // namespace velmora
