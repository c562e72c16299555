#include "velmora/apps/visualization/figureentry.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

VELMORA_LOGGER("velmora.apps.visualization.figureentry")

namespace velmora::visualization {

int figureNumber(vlmfig::FigureDocument *window)
{
    static std::map<int, QPointer<vlmfig::FigureDocument>> open;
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
    open.emplace(highest + 1, QPointer<vlmfig::FigureDocument>(window));
    return highest + 1;
}

namespace {

QString entryText(const char *text) { return QCoreApplication::translate("Visual2D", text); }

// Data that would draw an empty figure: the user is told why, and no window is made.
class NothingToPlot : public ValueError {
public:
    using ValueError::ValueError;
};

QString columnTitle(const VlmSeriers &column)
{
    try {
        const QString name = column.longname();
        if (!name.isEmpty()) return name;
    } catch (const Error &) {
    }
    const frame::Scalar label = column.data().name();
    return label.isMissing() ? QString() : label.str();
}

// Whether a column of numbers holds none that can be drawn; columns of other kinds
// (texts, categories) are the builders' to judge. The values are read where they lie,
// up to the first finite one: copied whole into doubles first, two columns of 3 x 10^7
// rows held the window 0.4 s and took 480 MB before their figure was begun.
bool noFiniteValue(const frame::Column &values)
{
    const auto noneFinite = [](const auto &a) {
        return std::none_of(a.begin(), a.end(), [](auto d) { return std::isfinite(d); });
    };
    switch (values.dtype()) {
    case frame::DType::Float64: return noneFinite(values.f64());
    case frame::DType::Float32: return noneFinite(values.f32());
    default: return false;
    }
}

bool noFiniteValue(const frame::NDArray &values) { return noFiniteValue(values.flat()); }

// The roles a figure type takes from the selected columns (none: not from roles).
std::optional<QStringList> rolesOf(const QString &figtype)
{
    for (const PlotPool *pool : {&fig2Dpool(), &fig3Dpool()})
        for (const auto &[name, e] : pool->rows())
            if (e.figtype == figtype) return e.datalabel;
    return std::nullopt;
}

// Refuses data without rows, and columns without one finite value, naming them.
void requireValues(const QString &figtype, const FigureData &data)
{
    if (const auto *roles = std::get_if<vlmfig::RoleData>(&data)) {
        for (const auto &[role, columns] : *roles)
            for (const VlmSeriers &column : columns) {
                // The table hands over each column's rows without a missing value only,
                // so an empty column is named when it has a title.
                const bool empty = column.shape() == 0;
                if (empty && columnTitle(column).isEmpty())
                    throw NothingToPlot(entryText("The selected columns have no row to plot."));
                if (empty || noFiniteValue(column.values()))
                    throw NothingToPlot(
                        entryText("The %1 column \"%2\" holds no finite value to plot.").arg(role, columnTitle(column)));
            }
    } else if (const auto *sheet = std::get_if<VlmArray>(&data)) {
        if (!sheet->hasData()) return;
        // A statistical figure gets the whole sheet and draws the columns its options
        // name: it judges those itself, the others do not count.
        if (sampleGroupOf(figtype) == u"snsdata") {
            if (sheet->rowcount() == 0) throw NothingToPlot(entryText("The sheet \"%1\" has no rows to plot.").arg(sheet->sheetname()));
            return;
        }
        // A figure of the sheet as a matrix (or as rows of events) draws whatever holds a
        // value, a column without one staying blank as in matplotlib: only a sheet with
        // nothing finite at all is refused. One such column refused the whole figure.
        static const QStringList cellwise{QStringLiteral("PcolormeshChart"), QStringLiteral("Heatmap"),
                                          QStringLiteral("Imshow"),          QStringLiteral("ContourChart"),
                                          QStringLiteral("ContourShadeChart"), QStringLiteral("Wireframe3D"),
                                          QStringLiteral("Surface3D"),       QStringLiteral("Event")};
        if (cellwise.contains(figtype) && sheet->rowcount() > 0) {
            const frame::DataFrame values = sheet->data();
            for (int c = 0; c < sheet->colcount(); ++c)
                if (!noFiniteValue(values.icolumn(c).values())) return;
        }
        std::vector<int> all(size_t(sheet->colcount()));
        std::iota(all.begin(), all.end(), 0);
        const QString why = nothingToPlot(QString(), *sheet, all);
        if (!why.isEmpty()) throw NothingToPlot(why);
    }
}

} // namespace

QString nothingToPlot(const QString &figtype, const VlmArray &sheet, const std::vector<int> &columns)
{
    if (!sheet.hasData()) return {};
    if (sheet.rowcount() == 0) return entryText("The sheet \"%1\" has no rows to plot.").arg(sheet.sheetname());
    const std::optional<QStringList> wanted = figtype.isEmpty() ? std::nullopt : rolesOf(figtype);
    const frame::DataFrame values = sheet.data();
    const QStringList names = sheet.names(), roles = sheet.xylabel(), letters = sheet.columns();
    for (int c : columns) {
        if (c < 0 || c >= letters.size()) continue;
        if (wanted && !wanted->contains(roles.value(c))) continue;
        if (!noFiniteValue(values.icolumn(c).values())) continue;
        const QString name = names.value(c).isEmpty() ? letters[c] : names[c];
        return wanted ? entryText("The %1 column \"%2\" holds no finite value to plot.").arg(roles.value(c), name)
                      : entryText("The column \"%1\" holds no finite value to plot.").arg(name);
    }
    return {};
}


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

vlmfig::FigureDocument *Visual2D::figobj() const { return window_.data(); }

vlmfig::FigureDocument *Visual2D::release() { return owned_.release(); }

DrawResult Visual2D::draw()
{
    vlmfig::FigureDocument *window = window_.data();
    if (!window) return DrawResult{false, nullptr, QStringLiteral("the figure window is gone")};
    try {
        // Which roles a builder needs, and what it says when one is missing (a lookup
        // error naming the role, or "one X and Y must be selected at least!" for a role
        // without columns), is the builder's own.
        requireValues(figtype_, data_);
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
    } catch (const NothingToPlot &e) {
        // Not a fault of the figure: the data leaves nothing to draw (the caller says so).
        window->closewithoutconfirm = true;
        owned_.release()->close();
        return DrawResult{false, nullptr, e.message(), false, true};
    } catch (const std::exception &e) {
        logging::printLine(QStringLiteral("figure %1 could not be drawn: %2").arg(figtype_, errorText(e)));
        qCWarning(logger).noquote() << "drawing" << figtype_ << "failed:" << errorText(e);
        window->closewithoutconfirm = true;
        // The window deletes itself once closed; it is no longer the entrance's.
        vlmfig::FigureDocument *closing = owned_.release();
        closing->close();
        return DrawResult{false, nullptr, errorMessage(e)};
    }
}

} // namespace velmora::visualization
