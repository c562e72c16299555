#pragma once
// The main window's form (main_form.ui): the document area in the centre; on the
// right the console dock (Open/Restart/Close buttons, the working-folder row and the
// "No Kernel Opened" placeholder); on the left the project dock, whose tab widget
// holds the Project Explorer page (an empty vertical splitter that the window fills
// with the project tree and the item table) and the Log page (a text browser, the
// page disabled). setupUi names every widget and layout after its member, sets the
// window title "MainWindow" untranslated, and ends with retranslateUi, the first tab
// current and connectSlotsByName. Every text goes through the translator in the
// context "MainWindow".
#include <QString>

namespace velmora::mainform {

// The form's texts: QCoreApplication::translate("MainWindow", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::mainform

// Ui_MainWindow in namespace velmora::mainform, with setupUi/retranslateUi.
#include "ui_main_form.h"
