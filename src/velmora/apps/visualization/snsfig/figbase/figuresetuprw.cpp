#include "velmora/apps/visualization/snsfig/figbase/figuresetuprw.h"

#include "plot/figure.h"

#include <cmath>

namespace velmora::snsfig {

namespace {

// The largest side the figure record takes, in centimetres.
constexpr double kRecordMaxCm = 500;

bool sameSize(const Value &a, const Value &b)
{
    if (!a.isList() || !b.isList() || a.toList().size() != 2 || b.toList().size() != 2) return false;
    for (size_t i = 0; i < 2; ++i) {
        const Value &x = a.toList()[i], &y = b.toList()[i];
        if (!x.isNumber() || !y.isNumber()) return false;
        if (std::abs(x.toDouble() - y.toDouble()) > 1e-9 * std::max(1.0, std::abs(y.toDouble()))) return false;
    }
    return true;
}

bool beyondRecord(const Value &size)
{
    for (const Value &v : size.toList())
        if (v.toDouble() > kRecordMaxCm) return true;
    return false;
}

} // namespace

FigureSetupRw::FigureSetupRw(plot::Figure *fig, vlmfig::FigureSetupOwner *parent) : fig_(fig), parent_(parent), figure_(fig, parent) {}

Record FigureSetupRw::getfigureparam() { return figure_.getfigureparm(); }

void FigureSetupRw::setFigureParam(const Record &figureparam)
{
    const Value stored = figureparam.value(QStringLiteral("figsize"));
    const Value drawn = figure_.getfigureparm().value(QStringLiteral("figsize"));
    if (!sameSize(stored, drawn) || !beyondRecord(drawn)) {
        figure_.setFigureParam(figureparam);
        return;
    }
    // A grid of many facets or pairs is drawn again at the size it was saved with,
    // beyond what the figure record takes (seaborn gives each facet 5 inches): the
    // rest of the record is applied and the figure keeps its own size, where the
    // record's check refused the figure it had saved.
    const auto [width, height] = fig_->get_size_inches();
    Record rest = figureparam;
    rest.insert(QStringLiteral("figsize"), List{std::min(stored.toList()[0].toDouble(), kRecordMaxCm),
                                                std::min(stored.toList()[1].toDouble(), kRecordMaxCm)});
    figure_.setFigureParam(rest);
    fig_->set_size_inches(width, height);
    if (parent_) parent_->resizeCanvas(int(std::lround(width * 100)), int(std::lround(height * 100)));
}

} // namespace velmora::snsfig
