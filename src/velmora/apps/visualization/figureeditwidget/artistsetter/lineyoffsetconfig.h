#pragma once
// The offset-line editor (LineYoffsetEditor): the line editor's eleven settings and a
// twelfth, the vertical offset of the line "yoffset", shown in the offset row 13 of
// its form (ui/artistui/lineyoffseteditor.ui, texts under "LineyoffsetEditorForm").
// readsetting() gives the twelve keys, yoffset last, whatever else the record held;
// the offset is held to the spin box's -1e40 to 1e47 with two decimals. The editor is
// built without a parent (a window of its own until a host takes it in); no element
// kind opens it.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "ui_lineyoffseteditor.h"

namespace velmora::figureeditwidget {

class LineYoffsetEditor : public ArtistEditor, public Ui_LineyoffsetEditorForm {
    Q_OBJECT
public:
    explicit LineYoffsetEditor(const Record &lineconfig);
    // The line rows as the line editor writes them, then the offset; a record without
    // "yoffset" fails at that last step, the line rows already filled.
    void writesetting() override;
    Record readsetting() const override;

    LineRows *rows = nullptr;

protected:
    void retranslate() override;

private:
    std::unique_ptr<LineRows> rows_;
};

} // namespace velmora::figureeditwidget
