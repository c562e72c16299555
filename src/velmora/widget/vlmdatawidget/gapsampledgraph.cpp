#include "velmora/widget/vlmdatawidget/gapsampledgraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

using Iter = QCPGraphDataContainer::const_iterator;

// Whether the range holds enough points for sampling (the library's own rule: at least
// two per pixel the keys span, plus two).
bool sampled(const QCPAxis *keyAxis, bool adaptive, Iter begin, Iter end)
{
    if (!adaptive || begin == end)
        return false;
    const double span = std::abs(keyAxis->coordToPixel(begin->key) - keyAxis->coordToPixel((end - 1)->key));
    const double maxCount = 2 * span + 2;
    return maxCount < double(std::numeric_limits<int>::max()) && double(end - begin) >= maxCount;
}

// Walks the points by pixel column of their keys: calls column(first, last) for each
// run of points whose keys fall in one pixel column. Keys are ascending.
template <typename F>
void byColumn(const QCPAxis *keyAxis, Iter begin, Iter end, F column)
{
    Iter it = begin;
    while (it != end) {
        const double p = keyAxis->coordToPixel(it->key);
        Iter last = it + 1;
        if (std::isfinite(p)) {
            const double edge = std::floor(p);
            const double k1 = keyAxis->pixelToCoord(edge);
            const double k2 = keyAxis->pixelToCoord(edge + 1);
            const double hi = std::max(k1, k2);
            while (last != end && last->key < hi)
                ++last;
        }
        column(it, last);
        it = last;
    }
}

} // namespace

GapSampledGraph::GapSampledGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

GapSampledGraph *GapSampledGraph::add(QCustomPlot *plot)
{
    // The plot owns the graph from here on (the library's own addGraph does the same).
    return new GapSampledGraph(plot->xAxis, plot->yAxis);
}

void GapSampledGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData, const Iter &begin, const Iter &end) const
{
    if (!lineData)
        return;
    const QCPAxis *keyAxis = mKeyAxis.data();
    if (!keyAxis || begin == end) {
        lineData->clear();
        return;
    }
    if (!sampled(keyAxis, mAdaptiveSampling, begin, end)) {
        lineData->resize(int(end - begin));
        std::copy(begin, end, lineData->begin());
        return;
    }
    lineData->clear();
    byColumn(keyAxis, begin, end, [&](Iter first, Iter last) {
        Iter firstValue = last, lastValue = last, lo = last, hi = last, firstGap = last, lastGap = last;
        for (Iter it = first; it != last; ++it) {
            if (std::isnan(it->value)) {
                if (firstGap == last)
                    firstGap = it;
                lastGap = it;
                continue;
            }
            if (firstValue == last)
                firstValue = it;
            lastValue = it;
            if (lo == last || it->value < lo->value)
                lo = it;
            if (hi == last || it->value > hi->value)
                hi = it;
        }
        // The kept points in data order, each once.
        std::array<Iter, 6> keep{};
        size_t kept = 0;
        for (Iter k : {firstValue, lo, hi, lastValue, firstGap, lastGap}) {
            if (k == last)
                continue;
            size_t at = kept;
            while (at > 0 && k < keep[at - 1])
                --at;
            if (at > 0 && keep[at - 1] == k)
                continue;
            std::move_backward(keep.begin() + at, keep.begin() + kept, keep.begin() + kept + 1);
            keep[at] = k;
            ++kept;
        }
        for (size_t k = 0; k < kept; ++k)
            lineData->append(*keep[k]);
    });
}

} // namespace velmora
