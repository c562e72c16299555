#pragma once
// The about box's form (about.ui): a window of one fixed size, 450 x 480, holding the
// product name, the version and runtime lines, a two-row grid pairing six libraries
// with their versions, a separator, the rich-text about pane and the notice line.
// Every text goes through the translator in the context "DialogAbout".
#include <QString>

namespace velmora::about {

// The form's texts: QCoreApplication::translate("DialogAbout", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::about

// Ui_DialogAbout in namespace velmora::about, with setupUi/retranslateUi.
#include "ui_about.h"
