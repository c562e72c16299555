#pragma once
// The stem editor (StemEditor) of a stem record "stemparm" (kind "stem"): the legend
// label, the markers (style, size, edge width, edge and face colour, fill style), the
// stem lines and the base line (width, style, colour each).
// The editor is built on the form ui/artistui/stemeditor.ui (texts under the context
// "stemEditorForm") and puts its four colour buttons into the colour rows 5, 6, 11 and
// 15 that the form leaves empty.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_stemeditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;

class StemEditor : public ArtistEditor, public Ui_stemEditorForm {
    Q_OBJECT
public:
    explicit StemEditor(const Record &stemconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorLayout *eccolor = nullptr, *fccolor = nullptr, *stemlinecolor = nullptr, *baselinecolor = nullptr;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
