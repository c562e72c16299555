#pragma once
// The plot catalogue (velmora.apps.visualization.figurecatalog): read-only tables through
// which every figure request resolves.
//
// - fig2Dpool / fig3Dpool: object name of a plot action of the main window -> PlotEntry
//   (figure type, data roles, axes layout).
// - figattrsnew: figure type -> the builder window that draws it. Figure types are
//   stored with every saved figure and name its builder when it is reopened, so their
//   texts never change. A figure type whose builder this build does not have yet is
//   still listed: asking for it gives the clear "not available yet" error
//   (FigureNotAvailable), never a crash or a silent nothing.
// - figuresamplestype: the figure types for which the table window hands over a sheet
//   or every selected column instead of the columns by role.
//
// Lookups are exact, case-sensitive text matches. The tables are built once, on first
// use, and are shared by every reader; GUI thread only.
#include "core/errors.h"
#include "core/record.h"
#include "velmora/apps/visualization/vlmfig/figureobjsets.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

namespace vlmfig {
class FigureDocument;
} // namespace vlmfig

namespace visualization {

// The data a figure receives: by role (each role with its columns, in the entry's role
// order; a role no column carries has no key), a sheet, the transform of a sampled
// signal, or nothing.
using FigureData = vlmfig::BuilderData;

// A figure type that the catalogue lists but whose builder is not in this build.
using FigureNotAvailable = NotAvailableYet;
// The user's text for a figure type that cannot be drawn yet.
QString notAvailableText(const QString &figtype);

// The message of every figure drawn from an X and a Y role when either has no column.
QString noXYText();

// One plot action's record.
struct PlotEntry {
    QString figtype;
    QStringList datalabel;   // the data roles taken from the selected columns, in order
    QString axesgrid;        // "s" one axes (with fixed companions), "m" a grid of axes
};

// An ordered table of plot actions.
class PlotPool {
public:
    explicit PlotPool(std::vector<std::pair<QString, PlotEntry>> rows) : rows_(std::move(rows)) {}
    // The entry of an action object name; nothing for a name that is not a key.
    std::optional<PlotEntry> get(const QString &obname) const;
    bool contains(const QString &obname) const { return get(obname).has_value(); }
    const std::vector<std::pair<QString, PlotEntry>> &rows() const { return rows_; }

private:
    std::vector<std::pair<QString, PlotEntry>> rows_;
};
const PlotPool &fig2Dpool();
const PlotPool &fig3Dpool();

// How a builder window is made and draws: a new hidden window with its own tag
// ({"widgettype": "figure", "figtype", "fitenabled", "figlabel"}) and an empty info,
// and its drawing from the data (raises with a text meant for the user when it cannot).
struct BuilderBinding {
    QString builderClass;
    std::function<std::unique_ptr<vlmfig::FigureDocument>()> make;
    std::function<void(vlmfig::FigureDocument &, const FigureData &)> plot;
};

// One row of figattrsnew.
struct BuilderEntry {
    QString figtype;
    QString builderClass;   // the builder's class name
    BuilderBinding binding; // empty make: not in this build
    bool available() const { return bool(binding.make); }
};

class BuilderTable {
public:
    explicit BuilderTable(std::vector<BuilderEntry> rows) : rows_(std::move(rows)) {}
    bool contains(const QString &figtype) const { return find(figtype) != nullptr; }
    // The row of a figure type; KeyError naming it for a type that is not a key.
    const BuilderEntry &at(const QString &figtype) const;
    const BuilderEntry *find(const QString &figtype) const;
    // Whether a figure type can be drawn in this build (a key with its builder).
    bool available(const QString &figtype) const;
    const std::vector<BuilderEntry> &rows() const { return rows_; }
    // A new builder window of the figure type, hidden, with its own tag and an empty
    // info. KeyError for a type that is not a key, FigureNotAvailable for one whose
    // builder is not in this build.
    std::unique_ptr<vlmfig::FigureDocument> make(const QString &figtype) const;
    // Runs the builder's drawing on a window made by make(figtype).
    void plot(const QString &figtype, vlmfig::FigureDocument &window, const FigureData &data) const;

private:
    std::vector<BuilderEntry> rows_;
};
const BuilderTable &figattrsnew();

// The figure types for which the table window collects its own shape of data, by
// group ("meshdata", "colData", "snsdata"), in that order.
const std::vector<std::pair<QString, QStringList>> &figuresamplestype();
// The group of a figure type ("colData", "meshdata", "snsdata" tested in that order),
// empty for the role-based types.
QString sampleGroupOf(const QString &figtype);

// A window for a saved figure of a figure type: its builder, or a plain figure window
// (tag figtype set) when the type has no builder in this build, so the saved figure
// still opens with every element kind that is known.
std::unique_ptr<vlmfig::FigureDocument> windowForStoredFigure(const QString &figtype);

} // namespace visualization
} // namespace velmora
