#pragma once
// The editor of a histogram drawn with a fitted line (HistfitLineEditor): the bars'
// record "barparm" (label, edge width and style, edge and face colour, hatch, fill)
// and the fitted line's record "lineparm" (the eleven keys of a line). readsetting()
// gives {barparm, lineparm} with exactly these keys. Stands on the form
// ui/artistui/histfitlineeditor.ui (texts under "histfitlineEditorForm"): the bar
// colours go into rows 4 and 5 of formLayout_2, the line and marker colours into rows
// 5, 10 and 11 of formLayout. Built without a parent; no element kind opens it yet,
// velmora_histlinefitconfig shows it on its own.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "ui_histfitlineeditor.h"

namespace velmora::figureeditwidget {

class HistfitLineEditor : public ArtistEditor, public Ui_histfitlineEditorForm {
    Q_OBJECT
public:
    explicit HistfitLineEditor(const Record &histfitlineconfig);
    // The bar part, then the line part; stops at the first missing key or line code
    // outside its list, the earlier controls filled.
    void writesetting() override;
    Record readsetting() const override;

    BarRows *bar = nullptr;
    LineRows *line = nullptr;

protected:
    void retranslate() override;

private:
    std::unique_ptr<BarRows> bar_;
    std::unique_ptr<LineRows> line_;
};

} // namespace velmora::figureeditwidget
