#pragma once
// The histogram editor (HistoEditor) of a "histparm" record (kind "histpatch"): label,
// bins (a rule when "Auto" is checked, else a count, with the bin width it gives over
// the range shown beside it), range, edge width, gap ratio (the relative bar width in
// tenths), edge and face colour, density, hatch, type and orientation. readsetting()
// gives the twelve keys bins, range, density, histtype, facecolor, edgecolor,
// linewidth, label, stacked (always false), hatch, orientation and rwidth. Stands on
// the form ui/artistui/histoeditor.ui (texts under "HistoEditorForm") and puts its two
// colour pickers into the rows 6 and 7 the form leaves empty; "Applied to all hist"
// emits applyall.
//
// Bins are a rule or a count. A record whose bins are edges (a stored figure may hold
// them) shows their count, and gives back the same edges while the count and the range
// stay as shown, so that opening and confirming the editor leaves such a histogram as
// it was; an edited count or range gives a count. A range left as shown is given back
// exactly (the boxes show it rounded to three decimals).
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_histoeditor.h"

#include <optional>
#include <vector>

namespace velmora::figureeditwidget {

class ColorLayout;

class HistoEditor : public ArtistEditor, public Ui_HistoEditorForm {
    Q_OBJECT
public:
    explicit HistoEditor(const Record &histoconfig, QWidget *parent = nullptr);
    // Stops at the first missing key, the earlier controls filled; a text no list
    // holds leaves that list as it was.
    void writesetting() override;
    // ValueError for a range whose end is not above its start.
    Record readsetting() const override;
    // The bin width the count gives over the range; -1 for bins by a rule.
    void updatebinwidth();
    // The 21 hatch patterns, no hatch (null) first.
    static List hatchstyle();

    ColorLayout *egcolor = nullptr, *fccolor = nullptr;

protected:
    void retranslate() override;

private:
    // What writesetting showed, to give back exactly what was left as shown.
    struct Shown {
        double lo, hi;         // the range boxes
        double rangeLo, rangeHi;
        int count;             // the count box, for bins given as edges
        List edges;
    };
    std::optional<Shown> shown_;
};

} // namespace velmora::figureeditwidget
