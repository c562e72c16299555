#pragma once
// The second analysis-parameter form (velmora.widget.daravevevidazod.nptbdialog.paramfetch,
// paramfetch.ui): the pre-processing, general-setup and advanced groups of the analysis
// parameters and an OK/Cancel box, without a data-range group; texts under the context
// "Dialog". The form builds and names the widgets only: it fills no model list and checks
// no value.
#include <QString>

namespace velmora::paramfetch {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::paramfetch

// Ui_Dialog in namespace velmora::paramfetch (other forms have a Ui_Dialog of their own).
#include "ui_paramfetch.h"
