#pragma once
// The baseline-correction form (bslfitset.ui): a 215 wide dialog, 193 to 195 high, with
// "lamp" spinBox (0 to 200, 12), "p" doubleSpinBox (0.001 to 0.01, three decimals,
// 0.01), "niter" spinBox_2 (0 to 200, 10) and "overlay" comboBox (↑, ↓) above OK and
// Cancel reaching the dialog's accept and reject. Texts go through the translator in
// the context "Dialog".
#include <QString>

namespace velmora::bslfitset {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::bslfitset

// Ui_Dialog in namespace velmora::bslfitset (other forms have a Ui_Dialog of their own).
#include "ui_bslfitset.h"
