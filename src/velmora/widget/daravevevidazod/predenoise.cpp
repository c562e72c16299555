#include "velmora/widget/daravevevidazod/predenoise.h"

#include "core/errors.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/parallel.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"
#include "velmora/widget/daravevevidazod/arguments.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <algorithm>
#include <cstring>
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

// dwt outputs [o0, o1) of a signal of which `in` holds the stretch st; the
// approximations into cA, the details into cD (when given).
void dwtPart(std::span<const double> in, Stretch st, long o0, long o1, const dsp::Wavelet &w, double *cA,
             double *cD)
{
    const dsp::DwtBands b = dsp::dwt(in.first(std::size_t(st.e - st.s)), w, dsp::ExtensionMode::Symmetric);
    const long off = st.s / 2;
    std::copy(b.cA.begin() + (o0 - off), b.cA.begin() + (o1 - off), cA);
    if (cD)
        std::copy(b.cD.begin() + (o0 - off), b.cD.begin() + (o1 - off), cD);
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

std::vector<double> wavelet_denoising(SampleView data)
{
    if (data.empty())
        return {};
    const dsp::Wavelet &w = dsp::wavelet("db4");
    const long F = w.dec_len();
    const long n = long(data.size());
    const int levels = dsp::dwt_max_level(data.size(), int(F));
    if (levels < 3)
        return waveletDenoisingWhole(data);
    // The two finest levels are removed, so the result is the reconstruction from the
    // coarser levels alone. Their coefficients (a quarter of the trace) are made and
    // reconstructed whole; the two finest levels are then made and undone block by
    // block, each block from the stretch of the trace it needs, with the same sums in
    // the same order as the whole-trace transform, so every value stays the same.
    const long len1 = long(dsp::dwt_coeff_len(data.size(), int(F), dsp::ExtensionMode::Symmetric));
    const long len2 = long(dsp::dwt_coeff_len(std::size_t(len1), int(F), dsp::ExtensionMode::Symmetric));
    const long block = long(g_waveletBlock);
    // Level-1 coefficients [k0, k1) of the trace, with their stretch of the trace (float32
    // samples taken as doubles into the thread's scratch first).
    auto level1 = [&](long k0, long k1, std::vector<double> &cA1, std::vector<double> *cD1) {
        const Stretch st = dwtStretch(k0, k1, n, F);
        cA1.resize(std::size_t(k1 - k0));
        if (cD1)
            cD1->resize(std::size_t(k1 - k0));
        thread_local std::vector<double> scratch;
        const std::span<const double> in = data.read(std::size_t(st.s), std::size_t(st.e - st.s), scratch);
        dwtPart(in, st, k0, k1, w, cA1.data(), cD1 ? cD1->data() : nullptr);
    };
    // Level-2 coefficients [r0, r1) from the level-1 approximations they need.
    auto level2 = [&](long r0, long r1, double *cA2, double *cD2) {
        const Stretch st = dwtStretch(r0, r1, len1, F);
        std::vector<double> cA1;
        level1(st.s, st.e, cA1, nullptr);
        dwtPart(cA1, st, r0, r1, w, cA2, cD2);
    };

    std::vector<double> approx2 = dsp::newArray(std::size_t(len2));
    dsp::parallelFor(std::size_t((len2 + block - 1) / block), 1, [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) {
            const long r0 = long(i) * block, r1 = std::min(len2, r0 + block);
            std::vector<double> cD2(std::size_t(r1 - r0));
            level2(r0, r1, approx2.data() + r0, cD2.data());
        }
    });
    // The level-2 approximation rebuilt from the coarser levels, one level at a time (as
    // wavedec and waverec do, without the buffers they keep for the thread's later
    // calls): each approximation is let go once the next level is made from it.
    std::vector<double> coarse = std::move(approx2);
    {
        std::vector<std::vector<double>> details;
        for (int level = 2; level < levels; ++level) {
            dsp::DwtBands bands = dsp::dwt(coarse, w, dsp::ExtensionMode::Symmetric);
            std::vector<double>().swap(coarse);
            details.push_back(std::move(bands.cD));
            coarse = std::move(bands.cA);
        }
        while (!details.empty()) {
            const std::vector<double> &d = details.back();
            std::span<const double> a = coarse;
            if (a.size() == d.size() + 1)
                a = a.first(d.size());
            else if (a.size() != d.size())
                throw ValueError(QStringLiteral("coefficient shape mismatch"));
            std::vector<double> rebuilt = dsp::idwt(a, d, w, dsp::ExtensionMode::Symmetric);
            details.pop_back();
            coarse = std::move(rebuilt);
        }
    }
    if (long(coarse.size()) != len2 && long(coarse.size()) != len2 + 1)
        throw ValueError(QStringLiteral("coefficient shape mismatch"));

    const long half = F / 2;
    const long pairs = len1 - half + 1;   // of the last reconstruction
    std::vector<double> out = dsp::newArray(std::size_t(2 * pairs));
    dsp::parallelFor(std::size_t((pairs + block - 1) / block), 1, [&](std::size_t a, std::size_t b) {
        std::vector<double> cD2, approx1, cA1, cD1;
        for (std::size_t i = a; i < b; ++i) {
            const long p0 = long(i) * block, p1 = std::min(pairs, p0 + block);
            // The rebuilt level-1 approximations [q0, q1) these pairs read, from the
            // level-2 pairs [h0, h1): the rebuilt level-2 approximation and the level-2
            // details, removed.
            const long q0 = p0, q1 = p1 + half - 1;
            const long h0 = q0 / 2, h1 = (q1 + 1) / 2;
            cD2.resize(std::size_t(h1 + half - 1 - h0));
            std::vector<double> scratch(cD2.size());
            level2(h0, h1 + half - 1, scratch.data(), cD2.data());
            for (double &v : cD2)
                v *= 0.0;
            approx1 = dsp::idwt({coarse.data() + h0, cD2.size()}, cD2, w, dsp::ExtensionMode::Symmetric);
            // The level-1 details of these pairs, removed.
            level1(q0, q1, cA1, &cD1);
            for (double &v : cD1)
                v *= 0.0;
            const std::vector<double> part =
                dsp::idwt({approx1.data() + (q0 - 2 * h0), cD1.size()}, cD1, w, dsp::ExtensionMode::Symmetric);
            std::copy(part.begin(), part.end(), out.begin() + 2 * p0);
        }
    });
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
// of 0 or an order out of range.
dsp::Ba lowpassDesign(qint64 cutoff, qint64 fs, qint64 order)
{
    if (fs == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate of the low-pass filter is 0"));
    if (order < 1 || order > 1000)
        throw ValueError(QStringLiteral("The low-pass filter order must be between 1 and 1000, not %1").arg(order));
    const double nyq = 0.5 * double(fs);
    dsp::IirDesign d;
    d.order = int(order);
    d.wn = {double(cutoff) / nyq};
    d.btype = dsp::BandType::Lowpass;
    d.kind = dsp::FilterKind::Butter;
    return dsp::iirfilter_ba(d);
}

} // namespace

std::vector<double> butter_lowpass_filter(std::span<const double> data, qint64 cutoff, qint64 fs, qint64 order)
{
    return dsp::lfilter(lowpassDesign(cutoff, fs, order), data);
}

std::vector<double> predenoise(SampleView data, const Record &prepareparm)
{
    return predenoise(data, PrepareOptions::fromRecord(prepareparm));
}

namespace {

// The low-pass filter over data in place, block by block with its state carried on,
// which is the one forward pass of the whole trace.
void lowpassInPlace(std::vector<double> &data, qint64 cutoff, qint64 fs)
{
    if (data.size() <= g_filterBlock) {
        data = butter_lowpass_filter(data, cutoff, fs, 5);
        return;
    }
    const dsp::Ba ba = lowpassDesign(cutoff, fs, 5);
    std::vector<double> state;
    for (std::size_t a = 0; a < data.size(); a += g_filterBlock) {
        const std::size_t len = std::min(g_filterBlock, data.size() - a);
        std::vector<double> next;
        const std::vector<double> y = dsp::lfilter(ba, {data.data() + a, len}, state, &next);
        std::copy(y.begin(), y.end(), data.begin() + qsizetype(a));
        state = std::move(next);
    }
}

// Savitzky-Golay smoothing ("interp" mode) of data in place. A block's values are
// those of the whole trace when its stretch reaches half a window beyond it on either
// side (or to the trace's end): the inside is the same sums in the same order, and
// the fitted edges come from the trace's own first and last windows. The blocks of
// one chunk go in order; the samples a block needs that an earlier block of the chunk
// has overwritten are kept aside, and those a chunk needs of its neighbours are
// copied before any chunk writes.
void savgolInPlace(std::vector<double> &data, int window, int order)
{
    const long n = long(data.size());
    const long block = std::max(long(g_filterBlock), 2L * window);
    // Short traces, and settings the filter refuses (it says why before it starts).
    if (n <= 2 * block || order >= window || order < 0) {
        data = dsp::savgol_filter(data, window, order, 0, 1.0, dsp::SavgolMode::Interp);
        return;
    }
    const long half = window / 2;
    // Blocks of `block` samples, the last one taking the rest (at most 2 blocks long).
    const long blocks = n / block;
    auto blockStart = [&](long i) { return i >= blocks ? n : i * block; };
    const long chunks = std::min<long>(blocks, std::max(1, dsp::workerCount()) * 4L);
    const long perChunk = (blocks + chunks - 1) / chunks;
    auto chunkStart = [&](long c) { return blockStart(std::min(blocks, c * perChunk)); };
    // The samples within half a window outside each chunk, as they were.
    std::vector<std::vector<double>> before(static_cast<std::size_t>(chunks)), after(before.size());
    for (long c = 0; c < chunks; ++c) {
        const long s = chunkStart(c), e = chunkStart(c + 1);
        before[std::size_t(c)].assign(data.begin() + std::max(0L, s - half), data.begin() + s);
        after[std::size_t(c)].assign(data.begin() + e, data.begin() + std::min(n, e + half));
    }
    dsp::parallelFor(std::size_t(chunks), 1, [&](std::size_t ca, std::size_t cb) {
        std::vector<double> in, lead;
        for (std::size_t c = ca; c < cb; ++c) {
            lead = before[c];   // the inputs just before the next block
            const long last = std::min(blocks, long(c + 1) * perChunk);
            for (long i = long(c) * perChunk; i < last; ++i) {
                const long s = blockStart(i), e = blockStart(i + 1);
                in.assign(lead.begin(), lead.end());
                in.insert(in.end(), data.begin() + s, data.begin() + e);
                if (i + 1 < last)
                    in.insert(in.end(), data.begin() + e, data.begin() + std::min(n, e + half));
                else
                    in.insert(in.end(), after[c].begin(), after[c].end());
                lead.assign(data.begin() + std::max(s, e - half), data.begin() + e);
                const std::vector<double> y = dsp::savgol_filter(in, window, order, 0, 1.0, dsp::SavgolMode::Interp);
                const long first = s - std::max(0L, s - half);   // lead samples before s
                std::copy(y.begin() + first, y.begin() + first + (e - s), data.begin() + s);
            }
        }
    });
}

} // namespace

std::vector<double> predenoise(SampleView data, const PrepareOptions &o)
{
    const std::size_t datasize = data.size();
    // The stages after the first work in place on one array of the trace's length.
    std::vector<double> newdata;
    // A run asked to stop stops between the stages.
    if (o.waveletChecked) {
        newdata = wavelet_denoising(data);
        if (newdata.size() > datasize)
            newdata.resize(datasize);
        throwIfStopped();
    } else {
        newdata = copyTrace(data);
    }
    if (o.filterChecked) {
        const int cutoff = cutoffFrequency(o.filterNum);
        lowpassInPlace(newdata, cutoff, requireInt(o.fs, QStringLiteral("fs")));
        throwIfStopped();
    }
    if (o.savgolfilterchecked) {
        const qint64 wl = requireInt(o.window_length, QStringLiteral("window_length"));
        const qint64 po = requireInt(o.polyorder, QStringLiteral("polyorder"));
        if (wl < 1 || wl > 1000000 || po < 0 || po > 1000000)
            throw ValueError(QStringLiteral("Savitzky-Golay window %1 and degree %2 are out of range").arg(wl).arg(po));
        savgolInPlace(newdata, int(wl), int(po));
    }
    return newdata;
}

} // namespace velmora::stepreply
