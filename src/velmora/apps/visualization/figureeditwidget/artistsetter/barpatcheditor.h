#pragma once
// The editor of a bar-set record (BarPatchSetsEditer, kind "barpatchsets"): one series
// at a time, chosen in "Series": the bars' face and edge colour, edge width and style,
// hatch, fill and width; the value labels (shown or not, font, place, padding, colour,
// number format); and, for a series drawn with error bars, their line width and colour
// and the caps' size and line width. readsetting() gives the whole record, every
// series with the edits made to it. A bar width the width box cannot show (bars at
// numeric X values finer or wider than its three decimals and range) is given back
// exactly while the box still shows what it was filled with. Form ui/artistui/barpatchsetseditor.ui
// ("BarPatchEditorForm"); the colour and font controls go into its empty field rows.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_barpatchsetseditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

class BarPatchSetsEditer : public ArtistEditor, public Ui_BarPatchEditorForm {
    Q_OBJECT
public:
    explicit BarPatchSetsEditer(const Record &barconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorLayout *fccolor = nullptr, *egcolor = nullptr, *labelcolor = nullptr, *errcolor = nullptr;
    Fontlayout *labelfont = nullptr;

protected:
    void retranslate() override;

private:
    void show(const QString &key);
    void keepShown() const;
    mutable Record edited_;
    QString shown_;
    // The width box as show() filled it: (what it shows, the series' exact width).
    std::pair<double, Value> shownWidth_;
};

} // namespace velmora::figureeditwidget
