/*
 * Keeps recorded signals as named channels inside sweeps and items, and cuts, joins, denoises,
 * filters, evaluates, saves and loads them. Slices share the sample storage and the channel
 * record, while cuts and joins build new arrays, so samples are replaced and not written in place.
 * The storage can be a mapped file, which is why the code that reads raw samples checks the source
 * after reading and before it hands the result on. Denoising, filtering and baseline work start
 * from workingInput, which picks the whole trace or a section. Saving and loading mirror each
 * other: both sides derive the node names of sweeps and channels from the same ordered list of
 * names, and the store version decides where the channel order is read from.
 */
#include "velmora/utils/vlmbase/vlmdata.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/lowess.h"
#include "dsp/medfilt.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"
#include "frame/expr.h"
#include "h5/h5.h"
#include "velmora/apps/preprocessing/baseline.h"
#include "velmora/apps/signalfrequency/ephys_nlm.h"
#include "velmora/apps/signalfrequency/filter.h"
#include "velmora/utils/vlmbase/vlmspe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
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
    // The check follows the last read of the source, so a mapped file that changed during the copy
    // is noticed too. The other readers of raw samples keep the same order: read first, check,
    // then use the result.
    a.checkSource();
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
        // A float32 keeps its type only beside integers of at most two bytes: float32 with int16
        // stays float32, while float32 with int32 becomes float64. A float64 stays float64 with
        // any integer.
        return f == DType::Float32 && dtypeSize(i) <= 2 ? DType::Float32 : DType::Float64;
    }
    auto isSigned = [](DType t) {
        return t == DType::Int8 || t == DType::Int16 || t == DType::Int32 || t == DType::Int64;
    };
    const size_t sa = dtypeSize(a), sb = dtypeSize(b);
    // With equal signedness the wider type holds every value of the narrower one: uint8 with
    // uint32 gives uint32.
    if (isSigned(a) == isSigned(b))
        return sa >= sb ? a : b;
    const DType s = isSigned(a) ? a : b, u = isSigned(a) ? b : a;
    const size_t ss = dtypeSize(s), su = dtypeSize(u);
    // The signed type can hold the unsigned range only when it is strictly wider: uint16 with
    // int32 stays int32, but uint32 with int32 goes on to the switch and becomes int64.
    if (su < ss)
        return s;
    // The result is the next signed width above the unsigned type, so int8 with uint16 gives
    // int32. No integer type here covers both int64 and uint64, so an eight-byte unsigned type
    // ends in float64.
    switch (su) {
    case 1: return DType::Int16;
    case 2: return DType::Int32;
    case 4: return DType::Int64;
    default: return DType::Float64;
    }
}

NdArray sliceRange(const NdArray &a, const SampleRange &range)
{
    // The range is fitted to the array first, so r.start and r.count describe elements that exist.
    // The result is a slice of a, not a copy of its elements.
    const SliceRange r = adjustSlice(PySlice{range.first, range.second, 1}, qint64(a.size()));
    return a.slice(r.start, r.start + r.count);
}

} // namespace

// The arrays end to end in one new array of their common element type.
NdArray concatenate(const std::vector<NdArray> &parts)
{
    // Starting from the first part's own type lets a single part, or parts of one type, keep that
    // type. No parts at all give an empty float64 array.
    DType dtype = parts.empty() ? DType::Float64 : parts.front().dtype();
    size_t total = 0;
    for (const NdArray &p : parts) {
        dtype = promote(dtype, p.dtype());
        total += p.size();
    }
    NdArray out(dtype, {total});
    auto *dst = static_cast<std::byte *>(out.mutableRawData());
    for (const NdArray &p : parts) {
        // Each part is brought to the common type before its bytes are copied, so dst can advance
        // by same.nbytes() and the offsets add up to the size of out. An empty part adds nothing
        // and skips the memcpy.
        const NdArray same = p.astype(dtype, false);
        if (same.nbytes())
            std::memcpy(dst, same.rawData(), same.nbytes());
        same.checkSource();
        dst += same.nbytes();
    }
    return out;
}

// ---- VlmChannel ----------------------------------------------------------------------

VlmChannel::VlmChannel(NdArray data, std::shared_ptr<Record> info)
    : data_(std::move(data)), info_(info ? std::move(info) : std::make_shared<Record>())
{
}

// Takes the record by value and puts it in a shared record of its own, so this channel starts out
// sharing its information with no other. The constructor with a shared_ptr is the one slices use
// to share a record.
VlmChannel::VlmChannel(NdArray data, Record info)
    : data_(std::move(data)), info_(std::make_shared<Record>(std::move(info)))
{
}

QString VlmChannel::chname() const { return info_->at(QStringLiteral("channelname")).asString(); }
QString VlmChannel::unit() const { return info_->at(QStringLiteral("unit")).asString(); }
Value VlmChannel::offset() const { return info_->at(QStringLiteral("offset")); }
double VlmChannel::fs() const { return info_->at(QStringLiteral("fs")).toDouble(); }
// Read with value() where the accessors above use at(); concatsweep treats this key the same way,
// so do not count on every record having it.
Value VlmChannel::lowpassfilter() const { return info_->value(QStringLiteral("lowpassfilter")); }

// Times run evenly from 0 to (n - 1) / rate. With 5 samples at a rate of 2, stop is 2.0 and step
// is 0.5, which gives 0, 0.5, 1, 1.5 and 2. timevalues repeats this arithmetic for a section, so
// the two must be changed together.
std::vector<double> VlmChannel::timeseq() const
{
    const double rate = fs();
    if (rate == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate is 0"));
    const size_t n = data_.size();
    std::vector<double> t(n);
    // Fewer than two samples would make the step below 0 / 0. A single sample gets time 0.
    if (n < 2)
        return t;
    const double stop = double(n - 1) / rate;
    const double step = stop / double(n - 1);
    for (size_t k = 0; k < n; ++k)
        t[k] = double(k) * step;
    // The last time is set to stop itself, since (n - 1) * step can differ from it in the last
    // bits after rounding.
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
    data_.checkSource();
    return text + QLatin1Char(' ') + unit();
}

void VlmChannel::dropdata(qint64 start, qint64 end) { drop({{start, end}}); }

void VlmChannel::dropmanydata(const std::vector<std::pair<qint64, qint64>> &index) { drop(index); }

// gaps marks further positions to remove besides the ranges, one flag per sample. Both are counted
// in the samples as they stand before this call.
void VlmChannel::dropmanydata(const std::vector<std::pair<qint64, qint64>> &index, const std::vector<bool> &gaps)
{
    drop(index, &gaps);
}

// Removes the samples in the ranges, those flagged in gaps and, in a floating channel, those that
// are NaN, then closes up the rest. A floating channel therefore loses its NaN samples even when
// ranges is empty. Positions refer to the trace before the cut, so ranges taken from one view of
// it belong in one call: after a first call the later samples have moved.
void VlmChannel::drop(const std::vector<std::pair<qint64, qint64>> &ranges, const std::vector<bool> *gaps)
{
    const DType dtype = data_.dtype();
    // Only the presence of a range is looked at, so an integer or bool channel refuses even a
    // range that would turn out empty. It accepts a call without ranges, which lets a sweep pass
    // it the gaps of its neighbours.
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
    // With n = 10 and marks (2, 4), (3, 6) and (8, 10), the first mark yields the stretch (0, 2),
    // the second starts inside what is already passed and yields none, and the third yields (6,
    // 8). Nothing is left after position 10.
    std::vector<std::pair<qint64, qint64>> keep;   // the unmarked stretches
    qint64 pos = 0;
    for (const auto &[s, e] : marks) {
        if (s > pos)
            keep.emplace_back(pos, s);
        // The maximum matters for a mark inside an earlier one: after (2, 8), the mark (3, 4) must
        // not pull pos back to 4, or samples 4 to 7 would be kept again.
        pos = std::max(pos, e);
    }
    if (pos < n)
        keep.emplace_back(pos, n);

    // A new array of the kept samples; the old storage (maybe a read-only mapping, maybe
    // shared with other channels) is only read. So ranges drop from a raw recording
    // (samples mapped read-only from its file) as from any other: marking them with NaN
    // in the storage itself would refuse every drop from such a file.
    NdArray out = visitDType(dtype, [&](auto *p) -> NdArray {
        using T = std::remove_pointer_t<decltype(p)>;
        using E = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
        const E *v = static_cast<const E *>(data_.rawData());
        const qint64 gapCount = gaps ? qint64(gaps->size()) : 0;
        // A flag list shorter than the channel counts as unflagged past its end, and a null gaps
        // gives gapCount 0, so the pointer is not followed then.
        auto gap = [&](qint64 i) { return i < gapCount && (*gaps)[size_t(i)]; };
        auto kept = [&](qint64 i) {
            if constexpr (std::is_floating_point_v<E>)
                return !std::isnan(v[i]) && !gap(i);
            else
                return !gap(i);
        };
        if constexpr (!std::is_floating_point_v<E>) {
            // Nothing is marked and nothing can be NaN: a plain copy, unless another
            // channel's gaps go from this one too.
            if (!gaps || std::none_of(gaps->begin(), gaps->end(), [](bool b) { return b; }))
                return data_.copy();
        }
        // A first pass counts the survivors so that the vector is allocated once at its final
        // size. Both passes must use the same test, kept, for the count to fit.
        size_t count = 0;
        for (const auto &[s, e] : keep)
            for (qint64 i = s; i < e; ++i)
                count += kept(i);
        // Bool samples are handled as uint8_t here, because std::vector<bool> packs its elements
        // and has no data() to copy from. That is also why the bool result is built by hand below
        // instead of through fromVector.
        std::vector<E> values;
        values.reserve(count);
        for (const auto &[s, e] : keep)
            for (qint64 i = s; i < e; ++i)
                if (kept(i))
                    values.push_back(v[i]);
        if constexpr (std::is_same_v<T, bool>) {
            NdArray flags(DType::Bool, {values.size()});
            if (!values.empty())
                std::memcpy(flags.mutableRawData(), values.data(), values.size());
            return flags;
        } else {
            return NdArray::fromVector(std::move(values));
        }
    });
    // Checked while data_ is still the old array. If the check throws, the channel keeps its
    // samples and the new array is discarded.
    data_.checkSource();
    data_ = std::move(out);
}

// A slice with step 1 is a view on the same storage, while any other step copies the chosen
// samples. In both cases the new channel shares this channel's record, so a change to the record
// shows in both; deepcopy is the way to separate them.
VlmChannel VlmChannel::operator[](const PySlice &item) const
{
    const SliceRange r = adjustSlice(item, size());
    if (r.step == 1)
        return VlmChannel(data_.slice(r.start, r.start + r.count), info_);
    std::vector<size_t> positions(size_t(r.count));
    // The step may be negative: start 9, step -3 and count 4 give the positions 9, 6, 3 and 0. The
    // sum is formed in signed arithmetic and converted to size_t only when it is a valid position.
    for (qint64 k = 0; k < r.count; ++k)
        positions[size_t(k)] = size_t(r.start + k * r.step);
    return VlmChannel(gather(data_, positions), info_);
}

// Samples come in the order asked for and may repeat: positions 2, 0, 2 give three samples. Each
// position passes through adjustIndex before gather, which does no bounds check of its own.
VlmChannel VlmChannel::take(const std::vector<qint64> &positions) const
{
    std::vector<size_t> flat(positions.size());
    for (size_t k = 0; k < positions.size(); ++k)
        flat[k] = size_t(adjustIndex(positions[k], size()));
    return VlmChannel(gather(data_, flat), info_);
}

// Keeps the samples whose flag is true, in their order: the mask true, false, true gives samples 0
// and 2. The mask must have one flag per sample; without that check a longer mask would send
// gather past the end of the storage.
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

// Copies the record as well as the samples, so neither a drop nor a change of the record reaches
// the original.
VlmChannel VlmChannel::deepcopy() const { return VlmChannel(data_.copy(), std::make_shared<Record>(*info_)); }

// ---- conditioning --------------------------------------------------------------------

namespace {

// Calls f with the samples as a span of float or double where they lie; other element
// types are read into doubles first.
template <class F>
auto withSamples(const NdArray &a, F &&f)
{
    // The three branches must return one type, so f has to give the same result type for a span of
    // float and a span of double. That result must not refer to the span, since the converted
    // vector ends with this lambda.
    const auto read = [&] {
        if (a.dtype() == DType::Float64)
            return f(std::span<const double>(static_cast<const double *>(a.rawData()), a.size()));
        if (a.dtype() == DType::Float32)
            return f(std::span<const float>(static_cast<const float *>(a.rawData()), a.size()));
        const std::vector<double> converted = a.toDoubleVector();
        return f(std::span<const double>(converted));
    };
    // The result is held back until the source has been checked, so a failed check replaces it
    // with an error.
    auto result = read();
    a.checkSource();
    return result;
}

// The samples as doubles: a span over them (float64 in place) and the converted copy
// it points into otherwise.
struct Doubles {
    // For samples that are not float64 this span points into owned below. Moving the struct keeps
    // the vector's buffer and so the span, but in a copy the span would still point into the
    // original's buffer.
    std::span<const double> values;
    std::vector<double> owned;
};
// Does not check the source itself, as float64 samples are read only later through the span. The
// callers do so after their computation, and the array must outlive the returned struct.
Doubles doublesOf(const NdArray &a)
{
    Doubles d;
    if (a.dtype() == DType::Float64) {
        d.values = {static_cast<const double *>(a.rawData()), a.size()};
    } else {
        d.owned = a.toDoubleVector();
        d.values = d.owned;
    }
    return d;
}

int intParm(const Record &parm, const char *key) { return int(parm.at(QString::fromLatin1(key)).toInt()); }
double doubleParm(const Record &parm, const char *key) { return parm.at(QString::fromLatin1(key)).toDouble(); }

// Keeps what an estimator reads alive for as long as the estimator lives (a child is
// deleted with its parent and moves to the parent's thread with it).
class SampleHolder : public QObject {
public:
    // samples: float64 samples read in place, or nothing when converted holds them.
    SampleHolder(QObject *parent, std::optional<NdArray> samples, std::vector<double> converted,
                 std::vector<double> time)
        : QObject(parent), samples_(std::move(samples)), converted_(std::move(converted)), time_(std::move(time))
    {
    }
    std::span<const double> samples() const
    {
        if (samples_)
            return {static_cast<const double *>(samples_->rawData()), samples_->size()};
        return converted_;
    }
    std::span<const double> time() const { return time_; }

private:
    // Whether this is set decides which member samples() reads. An empty optional means converted_
    // holds the values, which is different from an array that is set but has no elements.
    std::optional<NdArray> samples_;
    std::vector<double> converted_;
    std::vector<double> time_;
};

} // namespace

// Returns the samples to work on and the position of the first of them in the whole trace, which
// timevalues needs to give a section its real times. The flag "index" in parm chooses between
// trace and section: when it is false, a given section is ignored.
std::pair<NdArray, qint64> VlmChannel::workingInput(const Record &parm,
                                                    const std::optional<std::pair<qint64, qint64>> &index) const
{
    if (!parm.at(QStringLiteral("index")).truthy())
        return {data_, 0};
    if (!index)
        throw ValueError(QStringLiteral("a section of the trace is asked for, but no section is given"));
    const SliceRange r = adjustSlice(PySlice{index->first, index->second, 1}, size());
    // A view of the samples where they lie (NdArray shares the storage).
    return {data_.slice(r.start, r.start + r.count), r.start};
}

// Gives count times starting at sample first, equal to the matching part of timeseq. With 5
// samples at a rate of 2, first 3 and count 2 give 1.5 and 2.0. The step comes from the full size,
// not from count, so a section keeps the time axis of the whole trace.
std::vector<double> VlmChannel::timevalues(qint64 first, qint64 count) const
{
    const double rate = fs();
    if (rate == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate is 0"));
    const qint64 n = size();
    std::vector<double> t(size_t(std::max<qint64>(count, 0)));
    if (n < 2)
        return t;
    const double stop = double(n - 1) / rate;
    const double step = stop / double(n - 1);
    for (qint64 k = 0; k < count; ++k) {
        // i is the position in the whole trace. Only its last sample takes stop directly, as
        // timeseq does.
        const qint64 i = first + k;
        t[size_t(k)] = i == n - 1 ? stop : double(i) * step;
    }
    return t;
}

// Picks the denoiser by the text under "method" and passes it the nested record under "parm". The
// functions called are the ones of this namespace defined further down, which read their settings
// from that record and then call the dsp code. The channel itself stays unchanged, and the caller
// gets the new samples as doubles.
std::vector<double> VlmChannel::rundenoise(const Record &parm,
                                           const std::optional<std::pair<qint64, qint64>> &index) const
{
    const auto [samples, first] = workingInput(parm, index);
    const QString method = parm.at(QStringLiteral("method")).asString();
    if (method == QLatin1String("savgol_filter"))
        return savgol_filter(samples, parm.at(QStringLiteral("parm")).toRecord());
    if (method == QLatin1String("wavelets"))
        return wavelet_denoising(samples, parm.at(QStringLiteral("parm")).toRecord());
    if (method == QLatin1String("lowess")) {
        const Record &methodparm = parm.at(QStringLiteral("parm")).toRecord();
        // This method also takes the time of each sample, so a section needs first to land on its
        // own stretch of the axis.
        return lowess(samples, timevalues(first, qint64(samples.size())), methodparm);
    }
    if (method == QLatin1String("medfilt"))
        return medfilt(samples, parm.at(QStringLiteral("parm")).toRecord());
    if (method == QLatin1String("nlm"))
        return nlmdenioise(samples, fs(), parm.at(QStringLiteral("parm")).toRecord());
    throw ValueError(QStringLiteral("unknown denoising method %1").arg(pyQuote(method)));
}

std::vector<double> VlmChannel::runfilter(const Record &parm, const std::optional<std::pair<qint64, qint64>> &index) const
{
    // Held in a local so that the view stays alive while the filter reads through a span.
    const NdArray samples = workingInput(parm, index).first;
    const double rate = fs();
    return withSamples(samples, [&](auto span) { return VlmFilter(span, parm, rate).run(); });
}

// Prepares an estimator without running it: the input is chosen, its times computed, and both are
// handed to a holder that the estimator owns. The caller owns the estimator and through it the
// samples.
std::unique_ptr<Vlmbaseline> VlmChannel::runbaselineadjust(const std::shared_ptr<Record> &parm,
                                                           const std::optional<std::pair<qint64, qint64>> &index) const
{
    if (!parm)
        throw TypeError(QStringLiteral("the baseline parameters must be a record"));
    auto [samples, first] = workingInput(*parm, index);
    std::vector<double> time = timevalues(first, qint64(samples.size()));
    // The estimator reads on its own thread: the whole trace goes as a copy (the view
    // may change the channel afterwards), a section of float64 samples in place.
    const bool section = parm->at(QStringLiteral("index")).truthy();
    std::optional<NdArray> inPlace;
    std::vector<double> converted;
    // Converting already makes a private copy, so only float64 samples need the choice between
    // sharing and copying that follows.
    if (samples.dtype() != DType::Float64)
        converted = samples.toDoubleVector();
    else
        inPlace = section ? samples : samples.copy();
    // The key may go only now, after workingInput and section have read it. parm is shared, so the
    // key disappears from the caller's record as well.
    parm->remove(QStringLiteral("index"));
    auto estimator = std::make_unique<Vlmbaseline>(std::nullopt, std::nullopt, parm);
    // The estimator is the parent and deletes the holder, so the raw pointer needs no delete here.
    // The data is moved into the holder, which is why xdata and ydata are taken from the holder
    // and not from the local variables.
    auto *holder = new SampleHolder(estimator.get(), std::move(inPlace), std::move(converted), std::move(time));
    estimator->xdata = holder->time();
    estimator->ydata = holder->samples();
    return estimator;
}

std::vector<double> savgol_filter(const NdArray &data, const Record &parm)
{
    const int window = intParm(parm, "window_length");
    const int polyorder = intParm(parm, "polyorder");
    const int deriv = intParm(parm, "deriv");
    const double delta = doubleParm(parm, "delta");
    const dsp::SavgolMode mode = dsp::parseSavgolMode(parm.at(QStringLiteral("mode")).toString().toStdString());
    return withSamples(data, [&](auto span) { return dsp::savgol_filter(span, window, polyorder, deriv, delta, mode); });
}

std::vector<double> wavelet_denoising(const NdArray &data, const Record &parm)
{
    const dsp::Wavelet &w = dsp::wavelet(parm.at(QStringLiteral("wavelet")).toString().toStdString());
    const dsp::ExtensionMode mode = dsp::parseExtensionMode(parm.at(QStringLiteral("mode")).toString().toStdString());
    const Value &levelValue = parm.at(QStringLiteral("level"));
    // A null level leaves the depth of the decomposition to wavedec; any other value is passed on
    // as an integer.
    const std::optional<int> level = levelValue.isNull() ? std::nullopt : std::optional<int>(int(levelValue.toInt()));
    std::vector<std::vector<double>> coeffs =
        withSamples(data, [&](auto span) { return dsp::wavedec(span, w, mode, level); });
    // A single entry is the approximation alone, so the fill below would erase the signal itself.
    if (coeffs.size() < 2)
        throw IndexError(QStringLiteral("list index out of range: a decomposition of level 0 has no detail band"));
    // The two finest detail bands go whole; the others pass unchanged. A decomposition of
    // one level (asked for, or the deepest a short stretch allows) has one detail band
    // only: the band before it is the approximation, and zeroing that too turned the
    // samples into a trace of zeros.
    std::fill(coeffs.back().begin(), coeffs.back().end(), 0.0);
    // The bands run from the approximation to the finest detail. Level 3 gives four entries, of
    // which the last two are zeroed; level 1 gives two, and only the last is zeroed.
    if (coeffs.size() > 2)
        std::fill(coeffs[coeffs.size() - 2].begin(), coeffs[coeffs.size() - 2].end(), 0.0);
    std::vector<double> out = dsp::waverec(coeffs, w, mode);
    // Reconstruction can return one value more than went in when the length is odd, for example
    // 102 for 101 samples. The minimum only trims and never pads a shorter result with zeros.
    out.resize(std::min(out.size(), data.size()));
    return out;
}

// time must hold one entry for each sample of data, as rundenoise arranges by asking timevalues
// for samples.size() entries.
std::vector<double> lowess(const NdArray &data, const std::vector<double> &time, const Record &parm)
{
    const double frac = doubleParm(parm, "frac");
    const Doubles y = doublesOf(data);
    std::vector<double> out = dsp::lowess(y.values, time, frac, 3, 0.0);
    data.checkSource();
    return out;
}

std::vector<double> medfilt(const NdArray &data, const Record &parm)
{
    const int kernel = intParm(parm, "kernel_size");
    return withSamples(data, [&](auto span) { return dsp::medfilt(span, kernel); });
}

std::vector<double> nlmdenioise(const NdArray &data, double fs, const Record &parm)
{
    const Doubles samples = doublesOf(data);
    // The recording is built on a span, so samples has to stay in scope until the traces have been
    // copied out. The sampling rate goes along because the block size below is given in seconds.
    NumpyRecordingExtractor recording(samples.values, 1, fs, {{1.0, 0.0}});
    recording.is_filtered = true;
    ephys_nlm_v1_opts opts;
    opts.multi_neighborhood = false;
    opts.block_size_sec = doubleParm(parm, "block_size_sec");
    opts.clip_size = intParm(parm, "clip_size");
    opts.sigma = QStringLiteral("auto");
    opts.sigma_scale_factor = 1;
    opts.whitening = QStringLiteral("auto");
    opts.whitening_pctvar = doubleParm(parm, "whitening_pctvar");
    opts.denom_threshold = doubleParm(parm, "denom_threshold");
    const auto result = ephys_nlm_v1(recording, opts, QStringLiteral("cuda"), 1);
    // One channel: the traces are the samples in order.
    const std::span<const double> traces = result.first.traces();
    // traces is a view into result, so the values are copied before result goes out of scope.
    std::vector<double> out(traces.begin(), traces.end());
    data.checkSource();
    logging::printLine(QStringLiteral("Traces done"));
    return out;
}

// The filter is fixed and the record is not read. It is a fourth-order elliptic design whose band
// edge is a fraction of half the sampling rate: at 1000 samples per second, 0.125 means 62.5 Hz.
// Running it forward and backward cancels the phase shift and applies the attenuation twice.
std::vector<double> filtfilt(const NdArray &data, const Record &)
{
    dsp::IirDesign design;
    design.order = 4;
    design.kind = dsp::FilterKind::Ellip;
    design.rp = 0.01;
    design.rs = 120;
    design.wn = {0.125};
    const dsp::Ba ba = dsp::iirfilter_ba(design);
    return withSamples(data, [&](auto span) { return dsp::filtfilt(ba, span); });
}

// Low-pass run forward and backward, so features keep their place in time. cutoff and fs share one
// unit.
std::vector<double> butter_lowpass_filter(const NdArray &data, const Value &cutoff, const Value &fs, const Value &order)
{
    // All three values must be held as integers; the first that is not is named in the error,
    // before any filter is designed.
    for (const auto &[name, v] : {std::pair<const char *, const Value *>{"cutoff", &cutoff}, {"fs", &fs}, {"order", &order}})
        if (!v->isInt())
            throw TypeError(QStringLiteral("%1 must be an integer, not %2").arg(QLatin1String(name), QLatin1String(v->typeName())));
    const double nyq = 0.5 * double(fs.toInt());
    dsp::IirDesign design;
    design.order = int(order.toInt());
    design.kind = dsp::FilterKind::Butter;
    // The design takes the cutoff as a fraction of half the sampling rate: 100 at fs 1000 gives
    // 100 / 500 = 0.2.
    design.wn = {double(cutoff.toInt()) / nyq};
    const dsp::Ba ba = dsp::iirfilter_ba(design);
    return withSamples(data, [&](auto span) { return dsp::filtfilt(ba, span); });
}

// ---- VlmDataSweep --------------------------------------------------------------------

VlmDataSweep::VlmDataSweep(ChannelMap channels, QString name) : channels_(std::move(channels)), name_(std::move(name)) {}

qint64 VlmDataSweep::memusage() const
{
    qint64 total = 0;
    for (const auto &[name, channel] : channels_)
        total += channel.memusage();
    return total;
}

// The first channel's rate stands for the whole sweep, so the sweep needs at least one channel and
// its channels are expected to share a rate.
double VlmDataSweep::fs() const { return channels_.first().second.fs(); }

// Stores the ordered list of channel names as an attribute, each channel's samples as a dataset,
// and its record as an attribute under the channel's own name. loadsampdataitem reads the same
// three places, so the layout must change on both sides together.
void VlmDataSweep::tosweepgroup(const h5::Group &sweepgroup) const
{
    const h5::Attributes attrs = sweepgroup.attrs();
    // A channel's record is the attribute of the channel's name: one named like the
    // list attribute would overwrite the list and leave the sweep unreadable.
    if (channels_.contains(kChannelList))
        throw ValueError(QStringLiteral("cannot store channel \"%1\" of sweep %2: the name is reserved for the "
                                        "sweep's list of channels")
                             .arg(kChannelList, pyQuote(name_)));
    const QStringList names = channels();
    attrs.write(kChannelList, Value(names));
    // The node names are derived from the whole list, and index walks them in step with channels_.
    // The loader derives them again from the stored list, so the list must hold the same names in
    // the same order.
    const QStringList nodes = storenodenames(names);
    qsizetype index = 0;
    for (const auto &[name, channel] : channels_) {
        // A mapped file cut short meanwhile can fail the write itself ("Bad
        // address"): what happened to the file is the error then.
        try {
            createndarray(sweepgroup, nodes[index++], channel.data());
        } catch (const Error &) {
            channel.data().checkSource();
            throw;
        }
        channel.data().checkSource();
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

// Cuts the same ranges from every channel while keeping channels of equal length aligned. It works
// in three steps: find a channel that would refuse, gather the NaN positions of all channels, then
// cut. The gathering must end before the first cut, because a cut moves the positions.
void VlmDataSweep::dropmanydata(const std::vector<std::pair<qint64, qint64>> &index)
{
    // A channel that cannot take the marks refuses them before any channel is cut: the
    // sweep is never left half cut.
    if (!index.empty())
        for (const auto &[name, channel] : channels_)
            if (!isFloating(channel.data().dtype())) {
                VlmChannel probe = channel;   // a copy: only its refusal is wanted
                probe.dropmanydata(index);
            }
    // The channels of a sweep share one time axis. Each dropping only its own NaN
    // samples, a channel with a gap came out shorter than the others and every later
    // sample stood against another time (and another sample of its neighbours): a
    // position that one channel lacks goes from every channel of the same length.
    qint64 length = -1;
    bool sameLength = true;
    for (const auto &[name, channel] : channels_) {
        if (length >= 0 && channel.size() != length)
            sameLength = false;
        length = channel.size();
    }
    // Channels of different lengths have no common positions to line up, so each drops the ranges
    // and its own NaN samples alone. This path also covers a sweep with no channels or with empty
    // ones.
    if (!sameLength || length <= 0) {
        for (auto &[name, channel] : channels_)
            channel.dropmanydata(index);
        return;
    }
    // A position is flagged if any channel has NaN there. For two channels of 5 samples with NaN
    // at 1 in one and at 3 in the other, and the range (4, 5), both keep samples 0 and 2.
    std::vector<bool> gaps(size_t(length), false);
    bool anyGap = false;
    for (const auto &[name, channel] : channels_) {
        const NdArray &a = channel.data();
        visitDType(a.dtype(), [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            // Integer and bool channels cannot hold NaN and add no flags, but they still lose the
            // positions flagged by the others.
            if constexpr (std::is_floating_point_v<T>) {
                const T *p = static_cast<const T *>(a.rawData());
                for (qint64 i = 0; i < length; ++i)
                    if (std::isnan(p[i])) {
                        gaps[size_t(i)] = true;
                        anyGap = true;
                    }
            }
        });
        a.checkSource();
    }
    for (auto &[name, channel] : channels_) {
        if (anyGap)
            channel.dropmanydata(index, gaps);
        else
            channel.dropmanydata(index);
    }
}

// Evaluates the expression with each channel's samples bound to the channel's name, cut to the
// same range if one is given. A missing expression or an error during evaluation comes back as a
// message in the result and is not thrown.
EvalResult VlmDataSweep::rundataeval(const std::optional<std::pair<qint64, qint64>> &index,
                                     const std::optional<QString> &exper) const
{
    std::vector<std::pair<QString, NdArray>> vardict;
    vardict.reserve(size_t(channels_.size()));
    for (const auto &[name, channel] : channels_) {
        const NdArray &samples = channel.data();
        vardict.emplace_back(name, index ? sliceRange(samples, SampleRange{index->first, index->second}) : samples);
    }
    EvalResult answer;
    try {
        if (!exper)
            throw TypeError(QStringLiteral("no expression to evaluate"));
        answer.result = frame::evaluate(*exper, vardict);
        for (const auto &[name, samples] : vardict)
            samples.checkSource();
        // Set last, after the sources have been checked. result may already be filled when a check
        // fails, so callers must look at ok before they use it.
        answer.ok = true;
    } catch (const Error &e) {
        answer.message = e.message();
    } catch (const std::exception &e) {
        answer.message = QString::fromLocal8Bit(e.what());
    }
    return answer;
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

// Writes the sweep names in order as an attribute and one group per sweep. loadsampdataitem finds
// the groups again by deriving the node names from that same list.
void VlmSamData::todf(const h5::Group &itemgroup, const h5::Filters &filters) const
{
    const QStringList names = sweeps();
    itemgroup.attrs().write(kSweepList, Value(names));
    const QStringList nodes = storenodenames(names);
    qsizetype index = 0;
    for (const auto &[name, sweep] : *this) {
        const h5::Group sweepgroup = itemgroup.createGroup(nodes[index++], filters);
        sweep.tosweepgroup(sweepgroup);
    }
}

// Joins each channel's samples from all sweeps into one sweep named "sweepAll", which replaces the
// others. The range applies to every sweep separately: two sweeps of 1000 samples with the range
// 100 to 300 give 400 samples, not 200. A channel that some sweep lacks is joined from the sweeps
// that have it.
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
        // The new record takes these five entries from the first sweep that holds the channel;
        // other entries are not carried over.
        const Record &first = list.front()->info();
        Record info{{QStringLiteral("channelname"), first.at(QStringLiteral("channelname"))},
                    {QStringLiteral("unit"), first.at(QStringLiteral("unit"))},
                    {QStringLiteral("offset"), first.at(QStringLiteral("offset"))},
                    {QStringLiteral("fs"), first.at(QStringLiteral("fs"))},
                    {QStringLiteral("lowpassfilter"), first.value(QStringLiteral("lowpassfilter"))}};
        joined.insert(name, VlmChannel(concatenate(parts), std::move(info)));
    }

    const QString all = QStringLiteral("sweepAll");
    // collected points at channels inside the sweeps, so they may be cleared only after joined
    // holds its own arrays. An error during the joining also leaves the item as it was.
    clear();
    insert(all, VlmDataSweep(std::move(joined), all));
    return true;
}

VlmSamData VlmSamData::deepcopy() const
{
    // The plain copy brings the file information and the sweeps along, but its channels still
    // share their records with this item. The loop replaces each sweep with a deep copy to end
    // that sharing.
    VlmSamData copy(*this);
    for (auto &[name, sweep] : copy)
        sweep = sweep.deepcopy();
    return copy;
}

std::unique_ptr<VlmDataItem> VlmSamData::clone() const { return std::make_unique<VlmSamData>(deepcopy()); }

// ---- the data store ------------------------------------------------------------------

std::vector<NdArray> mappedArrays(const VlmDataItem &item)
{
    std::vector<NdArray> out;
    const auto keep = [&out](const NdArray &a) {
        if (a.mappedFile())
            out.push_back(a);
    };
    // The two known kinds are told apart by their dynamic type, and any other item gives an empty
    // list. A new kind that can hold mapped arrays needs a branch here, or its arrays go
    // unreported.
    if (const auto *samples = dynamic_cast<const VlmSamData *>(&item)) {
        for (const auto &[sweepname, sweep] : *samples)
            for (const auto &[name, channel] : sweep.channelmap())
                keep(channel.data());
    } else if (const auto *spectra = dynamic_cast<const VlmSpeData *>(&item)) {
        if (spectra->wavelength())
            keep(*spectra->wavelength());
        for (const auto &[framename, frame] : *spectra)
            for (const auto &[name, region] : frame.regionmap())
                keep(region.data());
    }
    return out;
}

// Turns a dotted version into one integer by dropping the dots, so "1.2.3" becomes 123. The
// loaders compare this kind of number with kListedStoreVersion.
qint64 storeversion(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    return pyint(Value(digits));
}

// The item names are written first as "datalist", which preserves their order for the reader. Each
// item then gets a group with its file information, its kind and the content written by its own
// todf. An entry without an item ends the save with an error when its turn comes.
void savedatafolder(const QString &path, const DataItemList &items, const QString &shownAs)
{
    h5::File file = h5::File::create(path, shownAs);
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
        // readdatafolder chooses the loader by this text, so a new kind must be added there as
        // well.
        itemgroup.attrs().writeText(QStringLiteral("vlmtype"), item->vlmtype());
        item->todf(itemgroup, filters);
    }
    file.close();
}

// Rebuilds what todf and tosweepgroup wrote: the sweep list, then each sweep's channels with
// samples and records. Stores without a sweep list fall back to the child groups in numeric order.
std::shared_ptr<VlmSamData> loadsampdataitem(const h5::Group &itemgroup, qint64 version)
{
    auto item = std::make_shared<VlmSamData>();
    const h5::Attributes attrs = itemgroup.attrs();
    item->fileinfo(attrs.readRecord(QStringLiteral("fileinfo")));
    const QStringList sweepnames = attrs.contains(kSweepList)
                                       ? attrs.readTexts(kSweepList)
                                       : numericorder(itemgroup.childNames(h5::NodeKind::Group), 5);
    const QStringList sweepnodes = storenodenames(sweepnames);
    for (qsizetype s = 0; s < sweepnames.size(); ++s) {
        const QString &sweepname = sweepnames[s];
        const h5::Group sweepgroup = storedgroup(itemgroup, sweepname, sweepnodes[s], "sweep");
        const h5::Attributes sweepattrs = sweepgroup.attrs();
        // Below kListedStoreVersion the channel names come from the datasets in the group instead
        // of a stored list. This test uses the version, while the sweep list above is looked for
        // directly.
        const QStringList names = version >= kListedStoreVersion ? sweepattrs.readTexts(kChannelList)
                                                                 : sweepgroup.childNames(h5::NodeKind::Dataset);
        const QStringList nodes = storenodenames(names);
        ChannelMap channels;
        for (qsizetype c = 0; c < names.size(); ++c) {
            const QString &name = names[c];
            const h5::Dataset dataset = storeddataset(sweepgroup, name, nodes[c], "channel");
            NdArray samples = readndarray(dataset);
            // A channel counts its samples with size() and indexes them flat, so an array of more
            // dimensions is refused here.
            if (samples.ndim() != 1)
                throw FormatError(QStringLiteral("channel %1 in %2 is not one-dimensional")
                                      .arg(dataset.path(), dataset.fileName()));
            channels.insert(name, VlmChannel(std::move(samples), sweepattrs.readRecord(name)));
        }
        item->insert(sweepname, VlmDataSweep(std::move(channels), sweepname));
    }
    return item;
}

DataItemList loaddatafolder(const QString &path, qint64 version, std::vector<LeftOutItem> *leftOut)
{
    DataItemList items;
    loaddatafolder(path, version, leftOut, items);
    return items;
}

static void readdatafolder(const h5::Group &root, const QString &path, qint64 version, std::vector<LeftOutItem> *leftOut,
                           DataItemList &items);

// Runs read and replaces a FormatError with a clearer message when the root carries the PyTables
// marker. Without the marker the original error goes on unchanged, as do errors of other types.
void readOwnStore(const h5::Group &root, const QString &path, const std::function<void()> &read)
{
    try {
        read();
    } catch (const FormatError &) {
        // A store of the same layout written through PyTables (as by pandas) holds its
        // lists and records as pickles: the reader met one of them and said that an
        // attribute "holds no JSON value", which told the user nothing of the file.
        if (!root.attrs().contains(QStringLiteral("PYTABLES_FORMAT_VERSION")))
            throw;
        throw FormatError(QCoreApplication::translate("VLMModel",
                                                      "%1 was written by PyTables or pandas (its lists and records are "
                                                      "Python pickles), which this program does not read: only stores "
                                                      "written by this program are read")
                              .arg(path));
    }
}

// Fills the caller's list as the items are read, so those loaded before an error remain in it. The
// overload that returns a list loses them when an error is thrown.
void loaddatafolder(const QString &path, qint64 version, std::vector<LeftOutItem> *leftOut, DataItemList &items)
{
    const h5::File file = h5::File::open(path);
    const h5::Group root = file.root();
    readOwnStore(root, path, [&] { readdatafolder(root, path, version, leftOut, items); });
}

static void readdatafolder(const h5::Group &root, const QString &path, qint64 version, std::vector<LeftOutItem> *leftOut,
                           DataItemList &items)
{
    QStringList order;
    if (version >= kListedStoreVersion) {
        try {
            order = root.attrs().readTexts(QStringLiteral("datalist"));
        } catch (const Error &e) {
            // The safe way: the items as the store lists them.
            qCWarning(logger).noquote() << "the data list of" << path << "cannot be read, items follow the store:"
                                        << e.message();
            qCWarning(logger).noquote() << QStringLiteral("错误重新排序保存的顺序，使用安全方法打开");
            order = root.childNames(h5::NodeKind::Group);
        }
    } else {
        order = numericorder(root.childNames(h5::NodeKind::Group), 4);
    }
    logging::printLine(QStringLiteral("Datalist: ") + Value(order).repr());

    for (const QString &name : order) {
        // Item groups are opened under the item name itself, as savedatafolder creates them. This
        // stands outside the try block, so a failure to open a group ends the load and does not
        // lead to the second attempt.
        const h5::Group itemgroup = root.group(name);
        std::shared_ptr<VlmDataItem> item;
        try {
            const QString vlmtype = itemgroup.attrs().readText(QStringLiteral("vlmtype"));
            if (vlmtype == QLatin1String("sampleData"))
                item = loadsampdataitem(itemgroup, version);
            else if (vlmtype == QLatin1String("speData"))
                item = loadspedataitem(itemgroup, version);
            logging::printLine(vlmtype);
            if (!item) {
                // An item kind this program does not know: left out, and said so.
                qCWarning(logger).noquote() << QStringLiteral("data item %1 in %2 is of a kind this program does not know "
                                                              "(%3) and is left out")
                                                   .arg(pyQuote(name), path, pyQuote(vlmtype));
                // leftOut may be null when the caller does not want the list; the warning above is
                // logged either way.
                if (leftOut)
                    leftOut->push_back({name, vlmtype});
                continue;
            }
        } catch (const Error &e) {
            // No kind recorded, or its loader failed: once more as a sampled-signal item.
            qCWarning(logger).noquote() << "data item" << name << "is read as a sampled-signal item:" << e.message();
            // An error in this second attempt is not caught here and ends the load. An item
            // recorded as "sampleData" whose loader failed is thus read twice before its error
            // reaches the caller.
            item = loadsampdataitem(itemgroup, version);
        }
        items.emplace_back(name, std::move(item));
    }
}

} // namespace velmora
