#pragma once
// The colour normalisation form (drawnormedit.ui): a fixed 360 x 265 dialog with the
// kind list comboBox_normype, the parameter fields vmin, vmax, gamma, vcenter, halfrange
// and ncolors, the boundaries line normrange and OK and Cancel reaching the dialog's
// accept and reject. Texts go through the translator in the context "Dialog".
#include <QString>

namespace velmora::drawnormedit {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::drawnormedit

// Ui_Dialog in namespace velmora::drawnormedit (other forms have a Ui_Dialog of their own).
#include "ui_drawnormedit.h"
