#include "velmora/apps/visualization/figureentry.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include <map>

VELMORA_LOGGER("velmora.apps.visualization.figureentry")

namespace velmora::visualization {

int figureNumber(vlmfig::Fig2DCore *window)
{
    static std::map<int, QPointer<vlmfig::Fig2DCore>> open;
    int highest = 0;
    for (auto it = open.begin(); it != open.end();) {
        if (it->second.isNull()) {
            it = open.erase(it);
            continue;
        }
        if (it->second == window) return it->first;
        highest = std::max(highest, it->first);
        ++it;
    }
    open.emplace(highest + 1, QPointer<vlmfig::Fig2DCore>(window));
    return highest + 1;
}

namespace {

// The figure types drawn from an X and a Y role refuse data without either, with the
// one message every such figure gives.
void requireXY(const QString &figtype, const FigureData &data)
{
    if (!sampleGroupOf(figtype).isEmpty()) return;
    std::optional<PlotEntry> entry;
    for (const PlotPool *pool : {&fig2Dpool(), &fig3Dpool()})
        for (const auto &[name, e] : pool->rows())
            if (e.figtype == figtype) entry = e;
    if (!entry || !entry->datalabel.contains(QStringLiteral("X")) || !entry->datalabel.contains(QStringLiteral("Y")))
        return;
    const auto *roles = std::get_if<vlmfig::RoleData>(&data);
    auto has = [roles](const QString &role) {
        if (!roles) return false;
        for (const auto &[name, columns] : *roles)
            if (name == role && !columns.empty()) return true;
        return false;
    };
    if (!has(QStringLiteral("X")) || !has(QStringLiteral("Y"))) throw ValueError(noXYText());
}

} // namespace

Visual2D::Visual2D(const Record &info, const QString &figtype, const Value &, const BuilderTable &table)
    : figtype_(figtype), table_(&table)
{
    owned_ = table.make(figtype);
    window_ = owned_.get();
    // The window's number is taken when its figure is made.
    figureNumber(owned_.get());
    owned_->info = info;
    owned_->tag.insert(QStringLiteral("figtype"), figtype);
}

Visual2D::~Visual2D() = default;

vlmfig::Fig2DCore *Visual2D::figobj() const { return window_.data(); }

vlmfig::Fig2DCore *Visual2D::release() { return owned_.release(); }

DrawResult Visual2D::draw()
{
    vlmfig::Fig2DCore *window = window_.data();
    if (!window) return DrawResult{false, nullptr, QStringLiteral("the figure window is gone")};
    try {
        requireXY(figtype_, data_);
        table_->plot(figtype_, *window, data_);
        const Value label = window->tag.value(QStringLiteral("figlabel"));
        if (!label.isText()) throw KeyError(QStringLiteral("'figlabel'"));
        window->setWindowTitle(QStringLiteral("%1%2").arg(label.toString()).arg(figureNumber(window)));
        owned_.release();
        return DrawResult{true, window, QString()};
    } catch (const vlmfig::Cancelled &) {
        window->closewithoutconfirm = true;
        owned_.release()->close();
        return DrawResult{false, nullptr, QString(), true};
    } catch (const std::exception &e) {
        logging::printLine(QStringLiteral("figure %1 could not be drawn: %2").arg(figtype_, errorText(e)));
        qCWarning(logger).noquote() << "drawing" << figtype_ << "failed:" << errorText(e);
        window->closewithoutconfirm = true;
        // The window deletes itself once closed; it is no longer the entrance's.
        vlmfig::Fig2DCore *closing = owned_.release();
        closing->close();
        return DrawResult{false, nullptr, errorMessage(e)};
    }
}

} // namespace velmora::visualization
