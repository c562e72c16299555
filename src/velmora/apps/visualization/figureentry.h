#pragma once
// The figure entrance (velmora.apps.visualization.figureentry): Visual2D turns a figure
// type and its data into a drawn, titled figure window.
//
//   Visual2D entrance(info, figtype);   // builds the builder window (hidden)
//   entrance.loaddata(data);
//   const DrawResult r = entrance.draw();
//
// - Construction builds the builder the catalogue names for the figure type, gives it
//   the item record and the requested figure type (a builder serving several types
//   reads it while it draws). A type that is no key of figattrsnew is a KeyError naming
//   it, a type whose builder is not in this build FigureNotAvailable ("... is not
//   available yet."); no window exists then.
// - draw() runs the builder's drawing and titles the window "<figlabel><number>", the
//   number being the figure's number among the open figures (one more than the highest
//   one open, 1 when none is). On failure the window is closed without a question, an
//   error report is printed to standard output and the answer carries the error's
//   message; no window is left behind. A drawing the user cancelled (Cancelled) closes
//   the window the same way, quietly: the answer is marked cancelled, with no message
//   and no report. Data that would draw an empty figure (columns without rows, a
//   column of numbers without one finite value, a sheet without rows) is refused the
//   same way before the builder draws, without a report: the answer is marked
//   nothingToPlot and says why, for the caller to tell the user and the log. The
//   window is never shown here.
//
// GUI thread only.
#include "velmora/apps/visualization/figurecatalog.h"

#include "core/record.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace velmora::vlmfig {
class FigureDocument;
} // namespace velmora::vlmfig

namespace velmora::visualization {

// The number of an open figure window, given the first time it is asked for: one more
// than the highest number of the figure windows still open, 1 when none is. A closed
// window frees its number.
int figureNumber(vlmfig::FigureDocument *window);

struct DrawResult {
    bool ok = false;
    vlmfig::FigureDocument *window = nullptr;   // the drawn window (ok), owned by the caller
    QString error;                          // the message of the failure (not ok)
    bool cancelled = false;                 // not ok because the user stopped it
    bool nothingToPlot = false;             // not ok because the data leaves nothing to draw
};

// Why the chosen columns (positions) of a sheet leave nothing for a figure of the type
// to draw, as the user is told it: the sheet has no rows, or a column of numbers among
// those the type takes by role holds no finite value (named, with its role); empty when
// neither is so. The table hands a figure only the rows without a missing value, so an
// empty selection comes from either. figtype empty: every chosen column counts.
QString nothingToPlot(const QString &figtype, const VlmArray &sheet, const std::vector<int> &columns);

class Visual2D {
public:
    // style is accepted for the callers' sake; the window takes its plotting style
    // from the settings. table: the builders to take the figure type's from.
    Visual2D(const Record &info, const QString &figtype, const Value &style = QStringLiteral("default"),
             const BuilderTable &table = figattrsnew());
    ~Visual2D();
    Visual2D(const Visual2D &) = delete;
    Visual2D &operator=(const Visual2D &) = delete;

    // The builder window: until a successful draw owned by the entrance; after a failed
    // one closed (null).
    vlmfig::FigureDocument *figobj() const;
    QString figtype() const { return figtype_; }

    // Keeps the data for draw; a second call replaces the first.
    void loaddata(FigureData data) { data_ = std::move(data); }
    DrawResult draw();
    // Hands the undrawn window to the caller (a loader that reads a saved figure into
    // it instead of drawing).
    vlmfig::FigureDocument *release();

private:
    QString figtype_;
    const BuilderTable *table_;
    FigureData data_;
    std::unique_ptr<vlmfig::FigureDocument> owned_;
    QPointer<vlmfig::FigureDocument> window_;
};

} // namespace velmora::visualization
