#pragma once
// The editor of one series of bars (BarPatchEditor, kind "barpatch"): the bar record
// "barparm" (label, edge width and style, edge and face colour, hatch, fill, width) and
// the value-label record "barlabelparm" (shown, place, padding, colour, font, number
// format). readsetting() gives {barparm, barlabelparm} with exactly these keys; other
// entries of the record (a series' error bars) are left out. A number format that does
// not format one number is taken back as soon as it is typed. Stands on the form
// ui/artistui/barpatcheditor.ui (texts under "barpatchEditorForm") and puts its three
// colour pickers and its font picker into the rows 3, 4, 10 and 9 of the form's
// formLayout_2.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_barpatcheditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

class BarPatchEditor : public ArtistEditor, public Ui_barpatchEditorForm {
    Q_OBJECT
public:
    explicit BarPatchEditor(const Record &barconfig, QWidget *parent = nullptr);
    // Stops at the first missing key, the earlier controls filled; a line style,
    // hatch or label place no entry has leaves its box as it was.
    void writesetting() override;
    Record readsetting() const override;
    // Takes back the last edit of the number format when it does not format one number.
    void checkstringvalid();

    ColorLayout *barec = nullptr, *barfc = nullptr, *blcolor = nullptr;
    Fontlayout *blfont = nullptr;
};

// Whether text formats one number the way printf-style formatting does: exactly one
// conversion taking a whole or a fractional number ("%g", "%.2f", "%5d", "%s"; "%%" is
// a percent sign), no keys and no "*" widths.
bool formatsOneNumber(const QString &text);

} // namespace velmora::figureeditwidget
