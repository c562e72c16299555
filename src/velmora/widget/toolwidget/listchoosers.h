#pragma once
// The reference-sheet picker (velmora.widget.toolwidget.listchoosers, ListChooser) on its
// form (velmora.ui.extensions.listchooser, listchooser::Ui_Dialog): a fixed 250 x 130
// dialog with the caption "Reference Sheet", a drop-down list of sheet names and OK and
// Cancel. The form's texts are under the context "Dialog", the picker's title under
// "ListChooser". GUI thread only.
#include "velmora/ui/extensions/listchooser.h"

#include <QDialog>
#include <QStringList>

#include <optional>

namespace velmora {

class ListChooser : public QDialog, public listchooser::Ui_Dialog {
    Q_OBJECT
public:
    // The names go into the list in their order, unchanged; the first is selected.
    explicit ListChooser(const QStringList &sheets, QWidget *parent = nullptr);

    // Runs the dialog modally: the name selected when OK was pressed, or nothing for
    // Cancel, Escape or the close button.
    std::optional<QString> getValue();
};

} // namespace velmora
