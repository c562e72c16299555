#pragma once
// The editors of the event-raster and histogram records:
// - EventEditer ("ev"): the line style and width shared by all rows, one colour per
//   row, and the rows' offsets and lengths in two one-row number tables. Form
//   eventeditor.ui ("EventEditorForm").
// - HistoEditor ("histpatch"): label, bins (a rule or a count, and whether the count
//   is spread evenly over the logarithm of the range), range, density, type,
//   orientation, face and edge colour, edge width, bar width and hatch. Log-spaced
//   bins are handed on as their edges. Form histoeditor.ui ("HistoEditorForm").
// Both work on a copy of the record they are built on.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_eventeditor.h"
#include "ui_histoeditor.h"

#include <array>
#include <cmath>

namespace velmora::figureeditwidget {

class ColorLayout;
class ColorList;
class ListTableEditor;

class EventEditer : public ArtistEditor, public Ui_EventEditorForm {
    Q_OBJECT
public:
    explicit EventEditer(const Record &eventconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *colors = nullptr;
    ListTableEditor *lineoffsets = nullptr, *linelengths = nullptr;
};

class HistoEditor : public ArtistEditor, public Ui_HistoEditorForm {
    Q_OBJECT
public:
    explicit HistoEditor(const Record &histconfig, QWidget *parent = nullptr);
    void writesetting() override;
    // ValueError for bins that are neither a rule nor a positive count, for a range
    // whose end is not above its start, and for log-spaced bins over a range that
    // does not lie above zero.
    Record readsetting() const override;

    ColorLayout *facecolor = nullptr, *edgecolor = nullptr;

private:
    // The range as the boxes show it, then as the record holds it.
    std::array<double, 4> shownRange_{NAN, NAN, NAN, NAN};
};

// The edges of `count` bins spread evenly over the logarithm of [lo, hi] (NumPy's
// geomspace); ValueError unless 0 < lo < hi and count >= 1.
std::vector<double> logbinedges(double lo, double hi, int count);

} // namespace velmora::figureeditwidget
