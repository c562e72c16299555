#pragma once
// The editor of the event-raster record, EventEditer ("ev"): the line style (the
// four names and the four codes, stored as shown) and width (0.1 to 10) shared by all
// rows, one colour per row, and the rows' offsets and lengths in two one-row number
// tables. readsetting() gives exactly the five keys. Form eventeditor.ui (texts under
// "EventEditer"; the labels are named as they read). It works on a copy of the record
// it is built on.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_eventeditor.h"

namespace velmora::figureeditwidget {

class ColorList;
class ListTableEditor;

class EventEditer : public ArtistEditor, public Ui_EventEditer {
    Q_OBJECT
public:
    explicit EventEditer(const Record &eventconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *coloredit = nullptr;
    ListTableEditor *lineoffsetsedit = nullptr, *linelengthsedit = nullptr;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
