#pragma once
// The editor of the event-raster record, EventEditer ("ev"): the line style and width
// shared by all rows, one colour per row, and the rows' offsets and lengths in two
// one-row number tables. Form eventeditor.ui ("EventEditorForm"). It works on a copy
// of the record it is built on.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_eventeditor.h"

namespace velmora::figureeditwidget {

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

} // namespace velmora::figureeditwidget
