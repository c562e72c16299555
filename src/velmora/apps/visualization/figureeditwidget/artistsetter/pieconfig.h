#pragma once
// The editor of the pie record (PieEditor, kind "pie"): the wedge colours, and font
// and colour of the wedge labels ("texts") and of the percentage labels ("autotexts");
// form ui/artistui/pieeditor.ui ("pieEditorForm").
// The colour and font rows go into the field cells the form leaves empty; "Applied to
// all" emits applyall.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_pieeditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;
class ColorList;
class Fontlayout;

class PieEditor : public ArtistEditor, public Ui_pieEditorForm {
    Q_OBJECT
public:
    explicit PieEditor(const Record &pieconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *wedgecolor = nullptr;
    Fontlayout *labelfont = nullptr, *pctfont = nullptr;
    ColorLayout *labelcolor = nullptr, *pctcolor = nullptr;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
