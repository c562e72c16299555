#pragma once
// The about box's form (about.ui): a window of one fixed size, 450 x 480, holding the
// product name, the version and runtime lines, an empty grid that the box fills with
// the libraries the program is built on and their versions, a separator, the
// rich-text about pane (drawn on the box's own background, so it reads in every
// theme) and the notice line. Every translated text goes through the translator in
// the context "DialogAbout"; the product name and the lines the box fills in are not
// translated.
#include <QString>

namespace velmora::about {

// The form's texts: QCoreApplication::translate("DialogAbout", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::about

// Ui_DialogAbout in namespace velmora::about, with setupUi/retranslateUi.
#include "ui_about.h"
