#pragma once
// The element-editor forms whose class names other forms share ("Dialog", "Form") live
// in namespaces of their own; their texts keep the context of the name they were
// designed under:
// - piechartIniteditor::Ui_Dialog (piechartIniteditor.ui): the pie chart options, in
//   the context "Dialog";
// - polygoneditorv2::Ui_Form (polygoneditorv2.ui): one polygon's label, face colour,
//   edge width and edge colour, in the context "Form".
#include <QString>

namespace velmora::piechartIniteditor {
QString formText(const char *source, const char *disambiguation);
}

namespace velmora::polygoneditorv2 {
QString formText(const char *source, const char *disambiguation);
}

#include "ui_piechartIniteditor.h"
#include "ui_polygoneditorv2.h"
