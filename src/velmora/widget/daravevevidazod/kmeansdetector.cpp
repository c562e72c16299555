// The k-means multi-step detector ("multistepKmeans"): every event's samples split
// into a fixed number of levels by k-means clustering.
#include "velmora/widget/daravevevidazod/multistep.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/eventwalk.h"
#include "velmora/widget/daravevevidazod/levelcluster.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>

VELMORA_LOGGER("velmora.widget.daravevevidazod.stepreply")

namespace velmora::stepreply {

std::optional<FittedDetectorResult> multistepsKmeans(SignalExtraction &engine, double initialTime, SampleView data,
                                                     double stepThrehold, double baseLine, double fluctuation,
                                                     qint64 fs, qint64 n_cluster, qint64 kernel_size, bool is_up,
                                                     const Record &prepareparm)
{
    requirePositiveRate(fs);
    // Without a level to cluster into, every event's clustering would fail and the run
    // give nothing without saying why; a negative count has no table (6k + 5 columns).
    if (n_cluster < 1)
        throw ValueError(QCoreApplication::translate("SignalExtraction",
                                                     "multistepKmeans needs at least one level per event, not %1")
                             .arg(n_cluster));
    // The fit trace: N rows of the conditioned trace with the levels written over it,
    // and each sample's level number (-1 outside the events), filled from the
    // conditioned trace's stretches as they go by; the samples are read in place.
    // Left to be made later, the fit trace is kept as runs of levels and level numbers.
    const PrepareOptions options = PrepareOptions::fromRecord(prepareparm);
    const bool later = engine.makesFitTraceLater();
    std::vector<double> fit;
    if (!later)
        fit = dsp::newArray(2 * data.size());
    std::vector<LevelPaint> levels, numbers;
    const auto paintBoth = [&](qint64 i, double level, double number) {
        if (!later) {
            fit[2 * std::size_t(i)] = level;
            fit[2 * std::size_t(i) + 1] = number;
            return;
        }
        for (auto [runs, v] : {std::pair{&levels, level}, std::pair{&numbers, number}}) {
            if (!runs->empty() && runs->back().to + 1 == i && runs->back().value == v &&
                std::signbit(runs->back().value) == std::signbit(v))
                runs->back().to = i;
            else
                runs->push_back({i, i, v});
        }
    };
    const FrontEnd f = frontEnd(data, options, stepThrehold, fluctuation, is_up,
                                later ? StretchFn() : copyIntoFirst(fit, -1.0));
    const std::vector<Group> &groups = f.groups;
    const std::span<const qint64> pt = f.pt();
    ClippedSamples current(data);   // read only: this detector clips nothing
    const auto read = [&current](qint64 from, qint64 to) { return current.read(from, to); };
    // Downward events only: upward ones give nothing (the model's row refuses the run).
    if (is_up)
        return std::nullopt;
    const double tol = fluctuation / 3.0, dfs = double(fs);
    const std::size_t k = std::size_t(n_cluster);

    // A trace without events gives a table of no rows, as the other detectors do: it is
    // a run that found nothing, not a failure (assembled from no rows, the table failed
    // with an index error).
    FittedDetectorResult out;
    out.detector.table.columns = 6 * k + 5;
    qint64 vartualendpoint = 0;
    bool first = true;
    double prevStart = 0.0, prevTotal = 0.0;
    WalkBack walkBack;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        engine.reportProgress(int(double(g) / double(groups.size()) * 100.0));
        const EventWalk w = walkEvent(pt, f.pc(), groups[g], read, baseLine, tol, stepThrehold, vartualendpoint, &walkBack);
        // An event that starts before the previous one ends gives no row (it would hold
        // NaN: its baseline window is empty) and writes nothing over the fit trace (its
        // samples may lie inside the previous event, whose levels and level numbers they
        // would overwrite), but when its clustering gives levels it is the row made last:
        // the next row's gap counts from its start and total dwell.
        const bool kept = keepEvent(w, out.detector.skipped, vartualendpoint);
        if (!kept && !w.hasStart)
            continue;
        const double b = w.temp_base;
        if (kept && later)
            levels.push_back({w.baseusedvalue, w.startpoint, b});
        else if (kept)
            paintColumn(fit, 0, w.baseusedvalue, w.startpoint, b);
        const qint64 segStart = pt[w.p0], segEnd = w.endpoint;   // both included
        const std::span<const double> segment = current.read(segStart, segEnd);
        const std::vector<double> event(segment.begin(), segment.end());   // samples segStart ..
        std::vector<double> rows;
        rows.reserve(std::size_t(2 * (segEnd - segStart + 1)));
        for (qint64 i = segStart; i <= segEnd; ++i) {
            rows.push_back(double(i) / dfs);
            rows.push_back(event[std::size_t(i - segStart)]);
        }
        const std::optional<ClusterLevels> clusters = signal_cluster(rows, fs, n_cluster, kernel_size, fluctuation);
        if (!clusters) {
            if (kept) {
                ++out.fits.noRecord;
                // Left out, so not measured up to the trace end either (keepEvent counted it so).
                if (w.ranToEnd)
                    --out.detector.skipped.runsToTraceEnd;
            }
            continue;
        }
        // the levels of the event by their clusters, numbered from the highest down
        std::vector<std::vector<qint64>> members(k);
        for (std::size_t r = 0; r < clusters->labels.size(); ++r) {
            const int c = clusters->labels[r];
            if (c >= 0 && std::size_t(c) < k)
                members[std::size_t(c)].push_back(segStart + qint64(r));
        }
        std::vector<double> level(k, std::nan(""));
        for (std::size_t c = 0; c < k; ++c)
            if (!members[c].empty()) {
                double s = 0.0;
                for (qint64 i : members[c])
                    s += event[std::size_t(i - segStart)];
                level[c] = s / double(members[c].size());
            }
        std::vector<std::size_t> order(k);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            const bool ex = !members[x].empty(), ey = !members[y].empty();
            if (ex != ey)
                return ex;   // levels the event has come first
            return ex && level[x] > level[y];
        });

        std::vector<double> row = {b, w.temp_base_std};
        double total = 0.0;
        for (std::size_t slot = 0; slot < k; ++slot) {
            const std::size_t c = order[slot];
            if (members[c].empty()) {
                row.insert(row.end(), 6, 0.0);
                continue;
            }
            std::vector<double> v;
            for (qint64 i : members[c]) {
                v.push_back(event[std::size_t(i - segStart)]);
                if (kept)
                    paintBoth(i, level[c], double(slot));
            }
            const double L = level[c], d = double(members[c].size()) / dfs * 1000.0;
            total += d;
            row.insert(row.end(), {L, L / b, b - L, (b - L) / b, d, pstd(v)});
        }
        const double start = double(w.startpoint) / dfs * 1000.0 + initialTime;
        row.push_back(total);
        row.push_back(start);
        row.push_back(first ? 0.0 : start - prevStart - prevTotal);
        if (kept)
            out.detector.table.appendRow(row);
        prevStart = start;
        prevTotal = total;
        first = false;
    }
    if (later)
        out.detector.fitLater = FitRecipe{options, std::move(levels), 2, {}, -1.0, std::move(numbers)};
    else
        out.detector.fitdata = NdArray::fromVector(std::move(fit), {data.size(), 2});
    if (out.fits.noRecord)
        qCWarning(logger).noquote() << QStringLiteral("model multistepKmeans: %1 events left out, their clustering "
                                                      "gave no levels")
                                           .arg(out.fits.noRecord);
    return out;
}

namespace {

const Record &emptyRecord()
{
    static const Record empty;
    return empty;
}

DetectorResult runKmeans(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"initialTime", "data", "stepThrehold", "baseLine", "fluctuation", "fs", "n_cluster",
                     "kernel_size", "is_up", "prepareparm"});
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    const qint64 n_cluster = args.integer(QStringLiteral("n_cluster"), 2);
    const qint64 kernel_size = args.integer(QStringLiteral("kernel_size"), 51);
    return downwardOnly(multistepsKmeans(engine, args.real(QStringLiteral("initialTime")),
                                         args.samples(QStringLiteral("data")), args.real(QStringLiteral("stepThrehold")),
                                         args.real(QStringLiteral("baseLine")),
                                         args.real(QStringLiteral("fluctuation"), 100.0), fs, n_cluster, kernel_size,
                                         args.truth(QStringLiteral("is_up"), false),
                                         args.record(QStringLiteral("prepareparm"), &emptyRecord())),
                        "multistepKmeans")
        .reported();
}

} // namespace

ModelEntry multistepKmeansModel()
{
    return {"multistepKmeans", &runKmeans,
            {{"initialTime"}, {"data"}, {"stepThrehold"}, {"baseLine"}, {"fluctuation"}, {"fs"},
             {"n_cluster", "clusterNum"}, {"kernel_size"}, {"is_up"}, {"prepareparm"}},
            HeaderKind::KMeans};
}

} // namespace velmora::stepreply
