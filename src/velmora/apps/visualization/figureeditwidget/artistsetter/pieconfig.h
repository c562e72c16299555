#pragma once
// The editors of the pie and the filled-area records:
// - PieEditor ("pie"): the wedge colours, and font and colour of the label texts and
//   of the percentage texts; form ui/artistui/pieeditor.ui ("PieEditorForm").
// - KDEPolygonEditor ("stackpolygon" and "kdePolygon"): the labels (one text, split
//   at ","), face and edge colours, edge width and, for density curves, the bandwidth
//   rule and the number of evaluation points (hidden for records without them); the
//   opacity read back is the first face colour's. Form kdepolygoneditor.ui
//   ("KDEPGForm").
// The colour and font controls go into the field rows the forms leave empty.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_kdepolygoneditor.h"
#include "ui_pieeditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;
class ColorList;
class Fontlayout;

class PieEditor : public ArtistEditor, public Ui_PieEditorForm {
    Q_OBJECT
public:
    explicit PieEditor(const Record &pieconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *wedgecolor = nullptr;
    Fontlayout *textfont = nullptr, *autotextfont = nullptr;
    ColorLayout *textcolor = nullptr, *autotextcolor = nullptr;
};

class KDEPolygonEditor : public ArtistEditor, public Ui_KDEPGForm {
    Q_OBJECT
public:
    explicit KDEPolygonEditor(const Record &polygonconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *polygonfccolor = nullptr, *polygonedgecolor = nullptr;
};

} // namespace velmora::figureeditwidget
