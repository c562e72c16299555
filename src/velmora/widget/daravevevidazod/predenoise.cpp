#include "velmora/widget/daravevevidazod/predenoise.h"

#include "core/errors.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/parallel.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"
#include "velmora/widget/daravevevidazod/arguments.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace velmora::stepreply {

const std::vector<std::pair<QString, int>> &cutofffreq()
{
    static const std::vector<std::pair<QString, int>> table = {
        {QStringLiteral("100 Hz"), 100}, {QStringLiteral("500 Hz"), 500}, {QStringLiteral("1k Hz"), 1000},
        {QStringLiteral("3k Hz"), 3000}, {QStringLiteral("5k Hz"), 5000}};
    return table;
}

int cutoffFrequency(const QString &name)
{
    for (const auto &[key, hz] : cutofffreq())
        if (key == name)
            return hz;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

namespace {

const char *const kEntries[] = {"waveletChecked", "filterChecked", "filterNum", "fs",
                                "savgolfilterchecked", "window_length", "polyorder"};

bool isTrue(const Value &v) { return v.isBool() && v.toBool(); }

} // namespace

PrepareOptions PrepareOptions::fromRecord(const Record &prepareparm, const Value *fs)
{
    for (const auto &[key, value] : prepareparm) {
        bool known = false;
        for (const char *e : kEntries)
            known = known || key == QLatin1String(e);
        if (!known)
            throw TypeError(QStringLiteral("predenoise() got an unexpected keyword argument '%1'").arg(key));
        if (fs && key == QLatin1String("fs"))
            throw TypeError(QStringLiteral("predenoise() got multiple values for argument 'fs'"));
    }
    for (const char *e : kEntries) {
        const QString name = QLatin1String(e);
        if (!prepareparm.contains(name) && !(fs && name == QLatin1String("fs")))
            throw TypeError(QStringLiteral("predenoise() missing required argument '%1'").arg(name));
    }
    PrepareOptions o;
    o.waveletChecked = isTrue(prepareparm.at(QStringLiteral("waveletChecked")));
    o.filterChecked = isTrue(prepareparm.at(QStringLiteral("filterChecked")));
    const Value &num = prepareparm.at(QStringLiteral("filterNum"));
    o.filterNum = num.isText() ? num.toString() : num.repr();
    o.fs = fs ? *fs : prepareparm.at(QStringLiteral("fs"));
    o.savgolfilterchecked = prepareparm.at(QStringLiteral("savgolfilterchecked")).truthy();
    o.window_length = prepareparm.at(QStringLiteral("window_length"));
    o.polyorder = prepareparm.at(QStringLiteral("polyorder"));
    return o;
}

std::vector<double> copyTrace(SampleView data)
{
    std::vector<double> out = dsp::newArray(data.size());
    data.visit([&](auto samples) {
        dsp::parallelFor(samples.size(), 1 << 18, [&](std::size_t a, std::size_t b) {
            std::copy(samples.begin() + a, samples.begin() + b, out.begin() + a);
        });
    });
    return out;
}

namespace {

// The whole-trace form of the wavelet stage, for traces too short to have levels below
// the two that are removed.
std::vector<double> waveletDenoisingWhole(SampleView data)
{
    const dsp::Wavelet &w = dsp::wavelet("db4");
    std::vector<double> scratch;
    std::vector<std::vector<double>> coeffs =
        dsp::wavedec(data.read(0, data.size(), scratch), w, dsp::ExtensionMode::Symmetric);
    // Multiplied rather than assigned, so a NaN or infinite coefficient stays NaN.
    auto zero = [](std::vector<double> &c) {
        for (double &v : c)
            v *= 0.0;
    };
    zero(coeffs.back());
    zero(coeffs.size() >= 2 ? coeffs[coeffs.size() - 2] : coeffs.back());
    if (coeffs.size() == 1)
        return coeffs.front();   // level 0: the zeroed signal itself
    return dsp::waverec(coeffs, w, dsp::ExtensionMode::Symmetric);
}

// A stretch [s, e) of a signal of length len from which dwt gives the whole signal's
// outputs [o0, o1): the taps of those outputs lie inside it or at the signal's own ends,
// where the stretch is extended as the signal is. At least 2F long (or the whole
// signal), so that an extension never reaches the stretch's other end.
struct Stretch {
    long s = 0, e = 0;
};
Stretch dwtStretch(long o0, long o1, long len, long F)
{
    const long lead = F / 2 - 1;   // outputs below it reach past the signal's start
    long s = o0 > lead ? 2 * (o0 - lead) : 0;
    s = std::min(s, std::max(0L, (len - 2 * F) & ~1L));
    const long e = std::min(len, std::max(2 * o1, s + 2 * F));
    return {s, e};
}

// Output pairs handled by one block of the wavelet stage, and samples by one block of
// the low-pass and Savitzky-Golay stages.
std::size_t g_waveletBlock = 1 << 14;
std::size_t g_filterBlock = 1 << 16;

} // namespace

namespace detail {

std::size_t setWaveletBlock(std::size_t pairs) { return std::exchange(g_waveletBlock, std::max<std::size_t>(pairs, 1)); }
std::size_t setFilterBlock(std::size_t samples) { return std::exchange(g_filterBlock, std::max<std::size_t>(samples, 1)); }

} // namespace detail

namespace {

// Values not set when made (every one is written before it is read), grown as needed
// and reused: the wavelet blocks' scratch and the stream's units.
struct Buffer {
    std::unique_ptr<double[]> data;
    std::size_t size = 0, capacity = 0;
    void resize(std::size_t n)
    {
        if (n > capacity) {
            data.reset(new double[n]);
            capacity = n;
        }
        size = n;
    }
    std::span<double> span() const { return {data.get(), size}; }
    // Resized to n, as a span.
    std::span<double> take(std::size_t n)
    {
        resize(n);
        return span();
    }
};

// The wavelet stage of a trace with at least three levels. The two finest levels are
// removed, so the result is the reconstruction from the coarser levels alone. The
// coefficients from level 3 on (an eighth of the trace each for the level-3 ones, made
// by blocks from the trace) are decomposed and rebuilt to the level-3 approximation,
// which is held with the level-3 details; the level-2 approximation and the two
// finest levels are made and undone a block of output pairs at a time, each
// block from the stretch of the trace it needs, with the same sums in the same order as
// the whole-trace transform, so every value stays the same.
class WaveletLevels {
public:
    explicit WaveletLevels(SampleView data);
    // Output pairs: 2 * pairs() values, one more than the trace for some odd lengths.
    long pairs() const { return pairs_; }
    // Output pairs [p0, p1) into out (2 * (p1 - p0) values), blocks of `block` pairs on
    // the worker threads (any block size gives the same values).
    void pairsInto(long p0, long p1, double *out, long block) const;

private:
    // Level-3 coefficients [t0, t1), from the level-2 approximations they need, made from
    // the level-1 ones of the stretch of the trace they read (in place: float32 samples
    // taken as doubles as the transform reads them), through the chunk's scratch.
    void level3(long t0, long t1, double *cA3, double *cD3, Buffer (&scratch)[6]) const;

    // Coefficients of a coarse level, every value written before it is read: the array
    // is not zeroed first (for the longest levels a pass over an eighth of the trace in
    // doubles on one thread, with the pool idle).
    struct Band {
        dsp::PreparedArray<double> values;
        std::size_t size = 0;
        explicit Band(std::size_t n = 0) : values(dsp::preparedArray<double>(n)), size(n) {}
        double *data() const { return values.get(); }
        std::span<double> span() const { return {values.get(), size}; }
    };

    SampleView data_;
    const dsp::Wavelet &w_;
    long F_ = 0, n_ = 0, len1_ = 0, len2_ = 0, len3_ = 0, half_ = 0, pairs_ = 0;
    Band approx3_;   // the level-3 approximation rebuilt from the coarser levels
    Band detail3_;   // the level-3 details
};

WaveletLevels::WaveletLevels(SampleView data) : data_(data), w_(dsp::wavelet("db4"))
{
    F_ = w_.dec_len();
    n_ = long(data.size());
    const int levels = dsp::dwt_max_level(data.size(), int(F_));
    len1_ = long(dsp::dwt_coeff_len(data.size(), int(F_), dsp::ExtensionMode::Symmetric));
    len2_ = long(dsp::dwt_coeff_len(std::size_t(len1_), int(F_), dsp::ExtensionMode::Symmetric));
    half_ = F_ / 2;
    pairs_ = len1_ - half_ + 1;   // of the last reconstruction
    len3_ = long(dsp::dwt_coeff_len(std::size_t(len2_), int(F_), dsp::ExtensionMode::Symmetric));
    const long block = long(g_waveletBlock);
    Band coarse{std::size_t(len3_)};
    detail3_ = Band(std::size_t(len3_));
    dsp::parallelFor(std::size_t((len3_ + block - 1) / block), 1, [&](std::size_t a, std::size_t b) {
        Buffer scratch[6];
        for (std::size_t i = a; i < b; ++i) {
            const long t0 = long(i) * block, t1 = std::min(len3_, t0 + block);
            level3(t0, t1, coarse.data() + t0, detail3_.data() + t0, scratch);
        }
    });
    // Rebuilt one level at a time (as wavedec and waverec do, without the buffers they
    // keep for the thread's later calls): each approximation is let go once the next
    // level is made from it.
    const auto mode = dsp::ExtensionMode::Symmetric;
    std::vector<Band> details;
    for (int level = 3; level < levels; ++level) {
        const std::size_t bands = dsp::dwt_coeff_len(coarse.size, int(F_), mode);
        Band approx(bands), detail(bands);
        dsp::dwt_into(std::span<const double>(coarse.span()), w_, mode, approx.span(), detail.span());
        coarse = std::move(approx);
        details.push_back(std::move(detail));
    }
    auto matched = [](std::span<const double> a, std::size_t details) {
        if (a.size() == details + 1)
            return a.first(details);
        if (a.size() != details)
            throw ValueError(QStringLiteral("coefficient shape mismatch"));
        return a;
    };
    while (!details.empty()) {
        const Band &d = details.back();
        const std::span<const double> a = matched(coarse.span(), d.size);
        Band rebuilt(dsp::idwt_len(a, d.span(), w_, mode));
        dsp::idwt_into(a, d.span(), w_, mode, rebuilt.span());
        details.pop_back();
        coarse = std::move(rebuilt);
    }
    matched(coarse.span(), detail3_.size);
    approx3_ = std::move(coarse);
    // The rebuilt level-2 approximation, as long as its level-2 details or one longer.
    const long approx2 = 2 * (len3_ - half_ + 1);
    if (approx2 != len2_ && approx2 != len2_ + 1)
        throw ValueError(QStringLiteral("coefficient shape mismatch"));
}

void WaveletLevels::level3(long t0, long t1, double *cA3, double *cD3, Buffer (&scratch)[6]) const
{
    // The stretches each level reads; coefficient k of a transform of the stretch st lies
    // at k - st.s / 2 of its bands.
    const auto mode = dsp::ExtensionMode::Symmetric;
    const Stretch st3 = dwtStretch(t0, t1, len2_, F_);
    const Stretch st2 = dwtStretch(st3.s, st3.e, len1_, F_);
    const Stretch st1 = dwtStretch(st2.s, st2.e, n_, F_);
    const auto bands = [&](const Stretch &st) { return dsp::dwt_coeff_len(std::size_t(st.e - st.s), int(F_), mode); };
    const auto part = [](std::span<double> band, const Stretch &of, const Stretch &st) {
        return std::span<const double>(band).subspan(std::size_t(st.s - of.s / 2), std::size_t(st.e - st.s));
    };
    const std::span<double> cA1 = scratch[0].take(bands(st1));
    data_.visit([&](auto samples) {
        dsp::dwt_into(samples.subspan(std::size_t(st1.s), std::size_t(st1.e - st1.s)), w_, mode, cA1,
                      scratch[1].take(cA1.size()));
    });
    const std::span<double> cA2 = scratch[2].take(bands(st2));
    dsp::dwt_into(part(cA1, st1, st2), w_, mode, cA2, scratch[3].take(cA2.size()));
    const std::span<double> a3 = scratch[4].take(bands(st3)), d3 = scratch[5].take(a3.size());
    dsp::dwt_into(part(cA2, st2, st3), w_, mode, a3, d3);
    std::copy(a3.begin() + (t0 - st3.s / 2), a3.begin() + (t1 - st3.s / 2), cA3);
    std::copy(d3.begin() + (t0 - st3.s / 2), d3.begin() + (t1 - st3.s / 2), cD3);
}

void WaveletLevels::pairsInto(long from, long to, double *out, long block) const
{
    const long half = half_;
    const auto mode = dsp::ExtensionMode::Symmetric;
    dsp::parallelFor(std::size_t((to - from + block - 1) / block), 1, [&](std::size_t a, std::size_t b) {
        Buffer a1, d1s, a2, d2s, r2, r1;
        for (std::size_t i = a; i < b; ++i) {
            const long p0 = from + long(i) * block, p1 = std::min(to, p0 + block);
            // The rebuilt level-1 approximations [q0, q1) these pairs read, from the
            // level-2 pairs [h0, h1): the rebuilt level-2 approximation and the level-2
            // details, removed.
            const long q0 = p0, q1 = p1 + half - 1;
            const long h0 = q0 / 2, h1 = (q1 + 1) / 2;
            // The level-1 coefficients both the level-2 details and the level-1 details
            // of these pairs come from, made once from the stretch of the trace they
            // need: [k0, k1) covers the stretch the level-2 transform reads and [q0, q1).
            // Coefficient k of a transform of the stretch st lies at k - st.s / 2.
            const Stretch st2 = dwtStretch(h0, h1 + half - 1, len1_, F_);
            const long k0 = std::min(st2.s, q0), k1 = std::max(st2.e, q1);
            const Stretch st1 = dwtStretch(k0, k1, n_, F_);
            const std::size_t bands1 = dsp::dwt_coeff_len(std::size_t(st1.e - st1.s), int(F_), mode);
            const std::span<double> cA1 = a1.take(bands1), cD1 = d1s.take(bands1);
            data_.visit([&](auto samples) {
                dsp::dwt_into(samples.subspan(std::size_t(st1.s), std::size_t(st1.e - st1.s)), w_, mode, cA1, cD1);
            });
            const std::size_t bands2 = dsp::dwt_coeff_len(std::size_t(st2.e - st2.s), int(F_), mode);
            const std::span<double> cD2all = d2s.take(bands2);
            dsp::dwt_into(std::span<const double>(cA1).subspan(std::size_t(st2.s - st1.s / 2), std::size_t(st2.e - st2.s)),
                          w_, mode, a2.take(bands2), cD2all);
            const std::span<double> cD2 = cD2all.subspan(std::size_t(h0 - st2.s / 2), std::size_t(h1 + half - 1 - h0));
            for (double &v : cD2)
                v *= 0.0;
            // The rebuilt level-2 approximations [h0, h0 + m) from the level-3 pairs
            // [g0, g1): the rebuilt level-3 approximation and its details.
            const long m = long(cD2.size());
            const long g0 = h0 / 2, g1 = (h0 + m + 1) / 2;
            const std::size_t taps = std::size_t(g1 + half - 1 - g0);
            const std::span<const double> a3(approx3_.data() + g0, taps), d3(detail3_.data() + g0, taps);
            const std::span<double> approx2 = r2.take(dsp::idwt_len(a3, d3, w_, mode));
            dsp::idwt_into(a3, d3, w_, mode, approx2);
            const std::span<const double> a2part = std::span<const double>(approx2).subspan(std::size_t(h0 - 2 * g0), cD2.size());
            const std::span<double> approx1 = r1.take(dsp::idwt_len(a2part, cD2, w_, mode));
            dsp::idwt_into(a2part, cD2, w_, mode, approx1);
            // The level-1 details of these pairs, removed, and the pairs rebuilt in place.
            const std::span<double> d1 = cD1.subspan(std::size_t(q0 - st1.s / 2), std::size_t(q1 - q0));
            for (double &v : d1)
                v *= 0.0;
            const std::span<const double> a1part = std::span<const double>(approx1).subspan(std::size_t(q0 - 2 * h0), d1.size());
            dsp::idwt_into(a1part, d1, w_, mode, {out + 2 * (p0 - from), std::size_t(2 * (p1 - p0))});
        }
    });
}

bool hasThreeLevels(std::size_t n)
{
    return dsp::dwt_max_level(n, dsp::wavelet("db4").dec_len()) >= 3;
}

} // namespace

std::vector<double> wavelet_denoising(SampleView data)
{
    if (data.empty())
        return {};
    if (!hasThreeLevels(data.size()))
        return waveletDenoisingWhole(data);
    const WaveletLevels levels(data);
    std::vector<double> out = dsp::newArray(std::size_t(2 * levels.pairs()));
    levels.pairsInto(0, levels.pairs(), out.data(), long(g_waveletBlock));
    return out;
}

std::vector<double> butter_lowpass_filter(std::span<const double> data, const Value &cutoff, const Value &fs,
                                          const Value &order)
{
    const qint64 c = requireInt(cutoff, QStringLiteral("cutoff"));
    const qint64 f = requireInt(fs, QStringLiteral("fs"));
    const qint64 o = requireInt(order, QStringLiteral("order"));
    return butter_lowpass_filter(data, c, f, o);
}

namespace {

// The Butterworth low-pass of that order at cutoff / (fs / 2); ValueError for a rate
// of 0 or an order out of range. The filter runs as its cascade of second-order
// sections, not as one transfer-function polynomial (SciPy's butter + lfilter): the
// same filter from the same zero state, but at a cutoff far below the sampling rate
// the polynomial's poles are lost to rounding, and its recursion on a constant of 100
// swung to -5000 at 1 MHz and 100 Hz and settled at 99.59 at 250 kHz.
dsp::Sos lowpassDesign(qint64 cutoff, qint64 fs, qint64 order)
{
    if (fs == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate of the low-pass filter is 0"));
    // The designs stop at order 1000, and one of order 0 would hand the trace back
    // unfiltered without a word.
    if (order < 1 || order > 1000)
        throw ValueError(QStringLiteral("The low-pass filter order must be between 1 and 1000, not %1").arg(order));
    const double nyq = 0.5 * double(fs);
    // The design refuses such a cutoff in its own words ("critical frequencies must be
    // 0 < Wn < 1"), which left the user to work out that the chosen cutoff is too high for
    // the recording's rate (the 5k Hz choice at 10 kHz, for one).
    if (fs > 0 && double(cutoff) >= nyq)
        throw ValueError(QCoreApplication::translate("SignalExtraction",
                                                     "The low-pass cutoff of %1 Hz is not below half the sampling "
                                                     "rate of %2 Hz: choose a lower cutoff or switch the low-pass "
                                                     "filter off.")
                             .arg(cutoff)
                             .arg(fs));
    dsp::IirDesign d;
    d.order = int(order);
    d.wn = {double(cutoff) / nyq};
    d.btype = dsp::BandType::Lowpass;
    d.kind = dsp::FilterKind::Butter;
    return dsp::iirfilter_sos(d);
}

} // namespace

std::vector<double> butter_lowpass_filter(std::span<const double> data, qint64 cutoff, qint64 fs, qint64 order)
{
    return dsp::sosfilt(lowpassDesign(cutoff, fs, order), data);
}

std::vector<double> predenoise(SampleView data, const Record &prepareparm)
{
    return predenoise(data, PrepareOptions::fromRecord(prepareparm));
}

namespace {

// Pieces of the low-pass filter over x, which starts at sample `at` of the trace, in
// place: pieces of the filter block from the trace's start, the state carried on from
// piece to piece (empty before the first), which is the one forward pass of the whole
// trace.
void lowpassPieces(const dsp::Sos &sos, std::span<double> x, std::size_t at, std::vector<dsp::SectionState> &state)
{
    for (std::size_t a = 0; a < x.size();) {
        const std::size_t len = std::min(g_filterBlock - (at + a) % g_filterBlock, x.size() - a);
        std::vector<dsp::SectionState> next;
        const std::vector<double> y =
            dsp::sosfilt(sos, std::span<const double>(x.data() + a, len), state.empty() ? nullptr : &state, &next);
        std::copy(y.begin(), y.end(), x.begin() + qsizetype(a));
        state = std::move(next);
        a += len;
    }
}

// The settings of the stages read and checked, in the order the stages run.
struct Stages {
    bool wavelet = false;
    std::optional<dsp::Sos> lowpass;
    bool savgol = false;
    int window = 0, order = 0;

    explicit Stages(const PrepareOptions &o)
    {
        wavelet = o.waveletChecked;
        if (o.filterChecked)
            lowpass = lowpassDesign(cutoffFrequency(o.filterNum), requireInt(o.fs, QStringLiteral("fs")), 5);
        if (o.savgolfilterchecked) {
            const qint64 wl = requireInt(o.window_length, QStringLiteral("window_length"));
            const qint64 po = requireInt(o.polyorder, QStringLiteral("polyorder"));
            // The filter takes its window and degree as ints, and its coefficients need a
            // window-by-degree matrix: longer windows, and negative sizes, are refused.
            if (wl < 1 || wl > 1000000 || po < 0 || po > 1000000)
                throw ValueError(
                    QStringLiteral("Savitzky-Golay window %1 and degree %2 are out of range").arg(wl).arg(po));
            savgol = true;
            window = int(wl);
            order = int(po);
        }
    }
    // Samples of one Savitzky-Golay block: its values are those of the whole trace when
    // its stretch reaches half a window beyond it on either side (or to the trace's end).
    long savgolBlock() const { return std::max(long(g_filterBlock), 2L * window); }
    // Whether a trace of n samples goes through the stages a stretch at a time: the
    // wavelet stage needs three levels, the low-pass filter more than one piece, the
    // Savitzky-Golay filter a trace of more than two blocks and settings it takes (a
    // shorter trace is smoothed whole, and a refused setting says why before the
    // filter starts).
    bool streams(std::size_t n) const
    {
        if ((wavelet && !hasThreeLevels(n)) || (lowpass && n <= g_filterBlock))
            return false;
        return !savgol || (order < window && long(n) > 2 * savgolBlock());
    }
};

// The stages on the whole trace at once, for the traces that do not stream.
std::vector<double> conditionWhole(SampleView data, const Stages &stages)
{
    const std::size_t datasize = data.size();
    std::vector<double> newdata;
    // A run asked to stop stops between the stages.
    if (stages.wavelet) {
        newdata = wavelet_denoising(data);
        if (newdata.size() > datasize)
            newdata.resize(datasize);
        throwIfStopped();
    } else {
        newdata = copyTrace(data);
    }
    if (stages.lowpass) {
        std::vector<dsp::SectionState> state;
        if (newdata.size() <= g_filterBlock)
            newdata = dsp::sosfilt(*stages.lowpass, newdata);
        else
            lowpassPieces(*stages.lowpass, newdata, 0, state);
        throwIfStopped();
    }
    if (stages.savgol)
        newdata = dsp::savgol_filter(newdata, stages.window, stages.order, 0, 1.0, dsp::SavgolMode::Interp);
    return newdata;
}

std::size_t g_streamStretch = 1 << 20;

} // namespace

namespace detail {

std::size_t setStreamStretch(std::size_t samples)
{
    return std::exchange(g_streamStretch, std::max<std::size_t>(samples, 1));
}

} // namespace detail

struct ConditionedStream::Impl {
    SampleView data;
    std::size_t n = 0;
    Stages stages;
    std::size_t given = 0;   // samples handed out

    // Traces conditioned whole: the one stretch.
    bool whole = false;
    std::vector<double> wholeTrace;

    // The wavelet stage (or the samples as doubles) and the low-pass filter, made a unit
    // at a time, in order; the units the Savitzky-Golay filter still reads are kept.
    std::optional<WaveletLevels> wavelet;
    std::vector<dsp::SectionState> lowpassState;
    std::size_t unit = 0;
    std::size_t made = 0;   // samples of the first stages made
    struct Unit {
        std::size_t start;
        Buffer values;
    };
    std::deque<Unit> units;
    std::vector<Buffer> spare;

    // Savitzky-Golay blocks: blocks of `block` samples, the last one taking the rest;
    // each stretch handed out is `perStretch` of them.
    long block = 0, blocks = 0, half = 0;
    long perStretch = 1, nextBlock = 0;
    std::vector<double> out;
    // The filter's weights in window order, and the samples a window reaches back.
    std::vector<double> savgolCoeffs;
    long savgolOffset = 0;

    Impl(SampleView d, const PrepareOptions &o) : data(d), n(d.size()), stages(o) {}

    void dropUnit()
    {
        spare.push_back(std::move(units.front().values));
        units.pop_front();
    }

    void makeUnit()
    {
        const std::size_t u0 = made, u1 = std::min(n, made + unit);
        Unit u{u0, {}};
        if (!spare.empty()) {
            u.values = std::move(spare.back());
            spare.pop_back();
        }
        if (wavelet) {
            const long p0 = long(u0 / 2), p1 = std::min(wavelet->pairs(), long((u1 + 1) / 2));
            u.values.resize(std::size_t(2 * (p1 - p0)));
            // Blocks small enough to keep every thread busy on one unit.
            wavelet->pairsInto(p0, p1, u.values.data.get(), long(std::min<std::size_t>(g_waveletBlock, 4096)));
            u.values.resize(u1 - u0);
        } else {
            u.values.resize(u1 - u0);
            double *to = u.values.data.get();
            data.visit([&](auto samples) {
                dsp::parallelFor(u1 - u0, 1 << 16, [&](std::size_t a, std::size_t b) {
                    std::copy(samples.begin() + qsizetype(u0 + a), samples.begin() + qsizetype(u0 + b), to + a);
                });
            });
        }
        if (stages.lowpass)
            lowpassPieces(*stages.lowpass, u.values.span(), u0, lowpassState);
        made = u1;
        units.push_back(std::move(u));
    }

    // Samples [from, to) of the first stages' output where one unit holds them all, else null.
    const double *madeAt(std::size_t from, std::size_t to) const
    {
        for (const Unit &u : units)
            if (from >= u.start && to <= u.start + u.values.size)
                return u.values.data.get() + (from - u.start);
        return nullptr;
    }

    // Samples [from, to) of the first stages' output, which the units hold, into dst.
    void copyMade(std::size_t from, std::size_t to, double *dst) const
    {
        for (const Unit &u : units) {
            const std::size_t s = std::max(from, u.start), e = std::min(to, u.start + u.values.size);
            if (s < e)
                dst = std::copy(u.values.data.get() + (s - u.start), u.values.data.get() + (e - u.start), dst);
        }
    }

    std::span<const double> nextSmoothed()
    {
        if (nextBlock >= blocks)
            return {};
        const long last = std::min(blocks, nextBlock + perStretch);
        auto blockStart = [&](long i) { return i >= blocks ? long(n) : i * block; };
        const long s = blockStart(nextBlock), e = blockStart(last);
        const std::size_t need = std::min(n, std::size_t(e + half));
        while (made < need)
            makeUnit();
        while (!units.empty() && long(units.front().start + units.front().values.size) <= s - half)
            dropUnit();
        out.resize(std::size_t(e - s));
        const long firstBlock = nextBlock;
        dsp::parallelFor(std::size_t(last - firstBlock), 1, [&](std::size_t a, std::size_t b) {
            std::vector<double> in;
            for (std::size_t k = a; k < b; ++k) {
                const long i = firstBlock + long(k);
                const long bs = blockStart(i), be = blockStart(i + 1);
                const long from = std::max(0L, bs - half), to = std::min(long(n), be + half);
                if (from == bs - half && to == be + half) {
                    // Every window of the block lies inside the trace: the filter's own
                    // sums, read where the first stages left the samples (copied only
                    // for a block whose windows reach into two units), into the stretch.
                    const long w0 = bs - savgolOffset, w1 = be - savgolOffset + long(savgolCoeffs.size()) - 1;
                    const double *x = madeAt(std::size_t(w0), std::size_t(w1));
                    if (!x) {
                        in.resize(std::size_t(w1 - w0));
                        copyMade(std::size_t(w0), std::size_t(w1), in.data());
                        x = in.data();
                    }
                    dsp::savgol_dot(x, std::size_t(be - bs), savgolCoeffs, out.data() + (bs - s));
                    continue;
                }
                in.resize(std::size_t(to - from));
                copyMade(std::size_t(from), std::size_t(to), in.data());
                const std::vector<double> y =
                    dsp::savgol_filter(in, stages.window, stages.order, 0, 1.0, dsp::SavgolMode::Interp);
                std::copy(y.begin() + (bs - from), y.begin() + (be - from), out.begin() + (bs - s));
            }
        });
        nextBlock = last;
        return out;
    }
};

ConditionedStream::ConditionedStream(SampleView data, const PrepareOptions &options)
    : impl_(std::make_unique<Impl>(data, options))
{
    Impl &m = *impl_;
    if (!m.stages.streams(m.n)) {
        m.whole = true;
        m.wholeTrace = conditionWhole(data, m.stages);
        return;
    }
    // Units of the first stages start at multiples of the low-pass filter's pieces, and
    // at even samples, where the wavelet stage's output pairs start.
    const std::size_t piece = g_filterBlock % 2 ? 2 * g_filterBlock : g_filterBlock;
    m.unit = std::max<std::size_t>(1, (g_streamStretch + piece - 1) / piece) * piece;
    if (m.stages.wavelet) {
        m.wavelet.emplace(data);
        throwIfStopped();
    }
    if (m.stages.savgol) {
        // Blocks small enough to keep every thread busy on one stretch, and at least two
        // windows long, so that the last one's stretch holds the trace's last window.
        m.block = std::min(m.stages.savgolBlock(), std::max(8192L, 2L * m.stages.window));
        m.blocks = long(m.n) / m.block;
        m.half = m.stages.window / 2;
        m.perStretch = std::max(1L, long(g_streamStretch) / m.block);
        m.savgolCoeffs = dsp::savgol_coeffs(m.stages.window, m.stages.order, 0, 1.0, {}, "dot");
        m.savgolOffset = (m.stages.window - 1) / 2;
    }
}

ConditionedStream::~ConditionedStream() = default;

std::size_t ConditionedStream::size() const { return impl_->n; }

std::size_t ConditionedStream::position() const { return impl_->given; }

std::span<const double> ConditionedStream::next()
{
    Impl &m = *impl_;
    std::span<const double> s;
    if (m.whole) {
        if (m.given == 0)
            s = m.wholeTrace;
        else
            std::vector<double>().swap(m.wholeTrace);
    } else if (m.given < m.n) {
        throwIfStopped();
        if (m.stages.savgol) {
            s = m.nextSmoothed();
        } else {
            while (!m.units.empty())
                m.dropUnit();
            m.makeUnit();
            s = m.units.back().values.span();
        }
    }
    m.given += s.size();
    return s;
}

std::vector<double> predenoise(SampleView data, const PrepareOptions &o)
{
    const Stages stages(o);
    if (!stages.streams(data.size()))
        return conditionWhole(data, stages);
    std::vector<double> out = dsp::newArray(data.size());
    ConditionedStream stream(data, o);
    for (std::span<const double> s = stream.next(); !s.empty(); s = stream.next())
        std::copy(s.begin(), s.end(), out.begin() + qsizetype(stream.position() - s.size()));
    return out;
}

} // namespace velmora::stepreply
