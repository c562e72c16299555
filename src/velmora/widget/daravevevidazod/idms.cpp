/*
 * Turns one multi-step trace into a stage table and a fit trace by working on the extremes of the
 * conditioned signal rather than on its samples. Jumps between neighbouring extremes give
 * candidate level ends, which are thinned, averaged into levels and merged until neighbours differ
 * by at least the fluctuation. Both reduction loops share one masking rule, so level values and
 * their end times stay paired. The raw trace comes back in only for the value of the last level.
 */
#include "velmora/widget/daravevevidazod/idms.h"

#include "core/errors.h"
#include "frame/column.h"
#include "frame/index.h"
#include "velmora/widget/daravevevidazod/arguments.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <cmath>

namespace velmora::stepreply {

const QStringList &idmsColumns()
{
    // Same names and order as the columns that idms hands to the data frame; a change to one must
    // be made in the other.
    static const QStringList c = {"Baseline",   "Current",    "I_I0",       "DeltaI", "DeltaI_I0",
                                  "Time",       "signalLabel", "stageCount", "stageindex", "marker"};
    return c;
}

namespace {

// The drop mask of a list of "close to the next" flags (r - 1 of them for r entries):
// each entry whose successor is close, except the second-to-last, which stays; when
// the last two are close the last one goes.
std::vector<bool> dropMask(const std::vector<bool> &close)
{
    // For four entries with flags {1, 1, 1} the mask becomes {1, 1, 0, 1}, so only the third entry
    // survives. A set flag always removes an entry, which is why the callers' loops end.
    std::vector<bool> mask(close.begin(), close.end());
    mask.insert(mask.end() - (mask.empty() ? 0 : 1), false);
    return mask;
}

// Compacts in place and keeps the order. The mask needs an entry for each element of v.
template <class T>
void removeMasked(std::vector<T> &v, const std::vector<bool> &mask)
{
    std::size_t j = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!mask[i])
            v[j++] = v[i];
    v.resize(j);
}

} // namespace

IdmsResult idms(SampleView data, const Value &fluctuationValue, const Value &fsValue,
                const QString &unit, qint64 signallabel, const Value &initialTime, const Record &prepareparm)
{
    Q_UNUSED(unit);
    Q_UNUSED(initialTime);
    // Arguments are checked before any work on the trace, so a bad one throws at once.
    const qint64 fs = requireInt(fsValue, QStringLiteral("fs"));
    const double f = requireReal(fluctuationValue, QStringLiteral("fluctuation"));
    const std::vector<double> current = copyTrace(data);
    const std::vector<double> smoothdata = predenoise(data, PrepareOptions::fromRecord(prepareparm, &fsValue));
    const std::size_t n = data.size();
    const Extremes peaks = find_extreme(smoothdata);
    const std::size_t m = peaks.size();

    // Level candidates, by their position in the extremes list.
    std::vector<std::size_t> pos;
    // The first and last extremes are never candidates, since each test needs both neighbours.
    // Writing q + 1 < m also keeps an empty list from wrapping below zero.
    for (std::size_t q = 1; q + 1 < m; ++q)
        if (std::abs(peaks.current[q] - peaks.current[q - 1]) >= f ||
            std::abs(peaks.current[q] - peaks.current[q + 1]) >= f)
            pos.push_back(q);
    // Thinning of close candidates.
    for (;;) {
        std::vector<bool> tq;
        bool any = false;
        for (std::size_t k = 0; k + 1 < pos.size(); ++k) {
            tq.push_back(std::abs(peaks.current[pos[k]] - peaks.current[pos[k + 1]]) < f);
            any = any || tq.back();
        }
        if (!any)
            break;
        removeMasked(pos, dropMask(tq));
    }
    // Extents and level values.
    std::vector<std::size_t> t1(pos.size()), t2(pos.size());
    std::vector<double> L(pos.size());
    std::vector<qint64> ends(pos.size());
    for (std::size_t k = 0; k < pos.size(); ++k) {
        // t2 to t1 is a half-open range in the extremes list: candidates at 2 and 5 give the means
        // of extremes 0 to 2 and 3 to 5.
        t1[k] = pos[k] + 1;
        t2[k] = k == 0 ? 0 : t1[k - 1];
        L[k] = mean(std::span<const double>(peaks.current.data() + t2[k], t1[k] - t2[k]));
        ends[k] = peaks.time[pos[k]];
    }
    // Merging of close levels; the weights stay those of the positions (t1, t2 are
    // never shortened).
    for (;;) {
        std::vector<bool> t3;
        bool any = false;
        for (std::size_t k = 0; k + 1 < L.size(); ++k) {
            t3.push_back(std::abs(L[k] - L[k + 1]) < f);
            any = any || t3.back();
        }
        if (!any)
            break;
        auto w = [&](std::size_t k) { return double(t1[k] - t2[k]); };
        // Runs left to right, so a chain of close levels carries its running mean forward. Values
        // 10 and 12 with weights 3 and 1 give 10.5.
        for (std::size_t i = 0; i < t3.size(); ++i)
            if (t3[i])
                L[i + 1] = (L[i] * w(i) + L[i + 1] * w(i + 1)) / (w(i) + w(i + 1));
        // One mask for both lists keeps each level beside its end time.
        const std::vector<bool> mask = dropMask(t3);
        removeMasked(L, mask);
        removeMasked(ends, mask);
    }
    const std::size_t R = L.size();
    // The code below reads the last two ends, so two levels must exist here.
    if (R < 2)
        throw IndexError(QStringLiteral("the signal splits into %1 level(s); at least three are needed").arg(R));
    // Fit trace.
    std::vector<double> re_current(n, 0.0);
    std::size_t j = 0;
    for (std::size_t i = 0; i < R; ++i) {
        // Ends are inclusive: ends 99 and 349 fill samples 0 to 99 and 100 to 349.
        const std::size_t v = std::size_t(ends[i]);
        for (; j <= v && j < n; ++j)
            re_current[j] = L[i];
        j = v + 1;
    }
    const std::size_t lastEnd = std::size_t(ends[R - 1]);
    // The last level takes the mean of the raw samples after the last end, and its fit runs from
    // the end of the level before it to the end of the trace.
    const double mu = mean(std::span<const double>(current.data() + lastEnd + 1, n - lastEnd - 1));
    for (std::size_t k = std::size_t(ends[R - 2]) + 1; k < n; ++k)
        re_current[k] = mu;
    L[R - 1] = mu;
    std::vector<double> scat(R);
    // Durations in milliseconds: 250 samples at an fs of 100000 are 2.5.
    for (std::size_t k = 0; k < R; ++k)
        scat[k] = double(ends[k] - (k == 0 ? 0 : ends[k - 1])) * 1000.0 / double(fs);
    if (R < 3)
        throw ValueError(QStringLiteral("the signal has no stage between its first and last level"));

    // Stages are levels 1 to S; the check above keeps S from being zero in the division below.
    const std::size_t S = R - 2;
    const double baseline = L[0];
    double avgI = 0.0, timesum = 0.0;
    for (std::size_t k = 1; k <= S; ++k) {
        avgI += L[k];
        timesum += scat[k];
    }
    // A plain mean over the stages, not weighted by their durations.
    avgI /= double(S);
    std::vector<double> cb, cc, ci, cd, cdi, ct, cs, cx;
    auto row = [&](double b, double c, double i, double d, double di, double t, double s, double x) {
        cb.push_back(b); cc.push_back(c); ci.push_back(i); cd.push_back(d);
        cdi.push_back(di); ct.push_back(t); cs.push_back(s); cx.push_back(x);
    };
    // The summary row carries stage index -1, while stages count from 0. With a baseline of 100
    // and stages of 60 and 40, its DeltaI is 50 and the first stage's is 40.
    row(baseline, avgI, 1.0, baseline - avgI, (baseline - avgI) / baseline, timesum, double(S), -1.0);
    for (std::size_t k = 1; k <= S; ++k)
        row(baseline, L[k], L[k] / L[0], baseline - L[k], (baseline - L[k]) / baseline, scat[k], double(S),
            double(k - 1));
    const std::int64_t rows = std::int64_t(S + 1);
    IdmsResult out;
    out.result = frame::DataFrame::fromColumns(
        {{"Baseline", std::move(cb)},
         {"Current", std::move(cc)},
         {"I_I0", std::move(ci)},
         {"DeltaI", std::move(cd)},
         {"DeltaI_I0", std::move(cdi)},
         {"Time", std::move(ct)},
         {"signalLabel", frame::Column::int64(std::vector<std::int64_t>(std::size_t(rows), signallabel))},
         {"stageCount", std::move(cs)},
         {"stageindex", std::move(cx)},
         {"marker", frame::Column::int64(std::vector<std::int64_t>(std::size_t(rows), 0))}},
        frame::Index::range(rows));
    out.fitdata = std::move(re_current);
    return out;
}

} // namespace velmora::stepreply
