#pragma once
// The band editor (LineshadeEditor) of a band record "line2dfillparm" (kind
// "Line2d_fill"): the line rows of the line editor and the band's face colour. Whether
// there is a band is not edited: "exist" goes back as it came, and without a band the
// band colour is disabled and reads back as the line colour with alpha 0.2.
// The editor is built on the form ui/artistui/lineshadeeditor.ui (texts under the
// context "LineshadeEditorForm"); its colour pickers go into the rows the form leaves
// empty and beside the band's "facecolor".
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "ui_lineshadeeditor.h"

namespace velmora::figureeditwidget {

class LineshadeEditor : public ArtistEditor, public Ui_LineshadeEditorForm {
    Q_OBJECT
public:
    explicit LineshadeEditor(const Record &lineshadeconfig, QWidget *parent = nullptr);
    void writesetting() override;
    // ValueError when the band colour is no colour.
    Record readsetting() const override;

    LineRows *rows = nullptr;
    ColorLayout *pgfc = nullptr;

protected:
    void retranslate() override;

private:
    std::unique_ptr<LineRows> rows_;
};

} // namespace velmora::figureeditwidget
