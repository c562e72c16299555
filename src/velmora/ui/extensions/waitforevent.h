#pragma once
// The wait box's form (waitforevent.ui): one line of text over centred OK and Cancel
// buttons, 84 px high and 200 to 300 px wide. The buttons reach the dialog's accept
// and reject slots. Texts go through the translator in the context "Dialog".
#include <QString>

namespace velmora::waitforevent {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::waitforevent

// Ui_Dialog in namespace velmora::waitforevent (other forms have a Ui_Dialog of their own).
#include "ui_waitforevent.h"
