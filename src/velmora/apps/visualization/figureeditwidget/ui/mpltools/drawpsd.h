#pragma once
// The PSD set-up form (drawpsd.ui): a 400 x 240 dialog, its height held, with the rows
// "Sample Frequency" (lineEdit_fs), "Window" (comboBox_window, left empty), "nfft"
// (lineEdit_nfft), "detrend" (comboBox_detrend) and "sides" (comboBox_side) and OK and
// Cancel reaching the dialog's accept and reject. Texts go through the translator in the
// context "Dialog".
#include <QString>

namespace velmora::drawpsd {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::drawpsd

// Ui_Dialog in namespace velmora::drawpsd (other forms have a Ui_Dialog of their own).
#include "ui_drawpsd.h"
