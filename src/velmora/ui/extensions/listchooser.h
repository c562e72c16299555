#pragma once
// The reference-sheet picker's form (listchooser.ui): a fixed 250 x 130 dialog with the
// caption "Reference Sheet", a drop-down list and OK and Cancel reaching the dialog's
// accept and reject slots. Texts go through the translator in the context "Dialog".
#include <QString>

namespace velmora::listchooser {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::listchooser

// Ui_Dialog in namespace velmora::listchooser (other forms have a Ui_Dialog of their own).
#include "ui_listchooser.h"
